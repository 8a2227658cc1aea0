#pragma once

// What the camera view's program tests read back of a saved clip: the
// files of a folder and what mediainfo says of one.
#include "tests/support/RunProgram.h"

#include <dirent.h>

#include <string>
#include <vector>

namespace cameraviewtest {

// The paths of the entries in the folder; none when it cannot be read.
inline std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(folder + "/" + name);
            }
        }
        closedir(dir);
    }
    return names;
}

// mediainfo's answer to the --Inform template for the file, without its
// line ending.
inline std::string mediainfo(const std::string& inform, const std::string& path) {
    std::string text = tess::test::runProgram({"mediainfo", "--Inform=" + inform, path}).output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

} // namespace cameraviewtest
