/*
 * Works out each path afresh on every call, from environment variables first and otherwise from
 * the build tree around the running executable. Setting TESS_BUILD_ROOT also moves the source root
 * and the artifact folder, unless their own variables are set.
 */
#include "tests/support/Paths.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tess::test {

namespace {
// An unset variable and an empty one give the same "", so callers test only empty().
std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

// The build folder holding this program: the nearest parent of the
// executable that has a CMakeCache.txt.
std::string buildFolderOfExecutable() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return ".";
    }
    // readlink writes no terminating null, so the length it returned bounds the string.
    std::string dir(path, static_cast<size_t>(n));
    // For /w/build/tests/unit the looks go to /w/build/tests, then /w/build; the program's own
    // name is cut off before the first one.
    while (!dir.empty()) {
        size_t slash = dir.rfind('/');
        if (slash == std::string::npos || slash == 0) {
            break;
        }
        dir.resize(slash);
        struct stat st;
        if (::stat((dir + "/CMakeCache.txt").c_str(), &st) == 0) {
            return dir;
        }
    }
    return ".";
}
} // namespace

std::string buildRoot() {
    std::string root = fromEnvironment("TESS_BUILD_ROOT");
    return root.empty() ? buildFolderOfExecutable() : root;
}

std::string sourceRoot() {
    std::string root = fromEnvironment("TESS_SOURCE_ROOT");
    if (!root.empty()) {
        return root;
    }
    std::ifstream cache(buildRoot() + "/CMakeCache.txt");
    std::string line;
    // The key includes the type and "=", so the rest of the line is the value.
    const std::string key = "Tessaview_SOURCE_DIR:STATIC=";
    while (std::getline(cache, line)) {
        if (line.compare(0, key.size(), key) == 0) {
            return line.substr(key.size());
        }
    }
    return buildRoot() + "/..";
}

std::string inputPath(const std::string& area, const std::string& name) {
    return sourceRoot() + "/tests/" + area + "/inputs/" + name;
}

std::string artifactPath(const std::string& name) {
    std::string folder = fromEnvironment("TESS_TEST_ARTIFACTS");
    if (folder.empty()) {
        // Only the last folder of the path is made; when it exists already, mkdir changes nothing.
        folder = buildRoot() + "/test-artifacts";
    }
    ::mkdir(folder.c_str(), 0755);
    return folder + "/" + name;
}

} // namespace tess::test
