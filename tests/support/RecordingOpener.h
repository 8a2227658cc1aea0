// A stand-in for the desktop's opener: an xdg-open first on PATH (for the
// object's lifetime) that records each call in a file of its own under the
// given home, "<argument count>\n" and then each argument on a line, at
// most kRecordBytes of it. A call's file appears whole (written aside,
// then moved in), so waiting for the calls folder to hold the bytes
// expected is waiting for an event (inotify), never polling.
//
// The stand-in itself is a shell script; what it proves is what the
// program handed it: the argument count and each argument as received.
#pragma once

#include "tests/support/FolderGrowth.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tess::test {

class RecordingOpener {
public:
    // A call's record is cut here, so no caller can fill the disk.
    static constexpr int kRecordBytes = 4096;
    // A failure bound only: the wait ends at the call's record.
    static constexpr std::chrono::seconds kCallWait{10};

    explicit RecordingOpener(const TempHome& home)
        : bin(home.file("opener-bin")), calls(home.file("opener-calls")), parts(home.file("opener-parts")) {
        for (const std::string& folder : {bin, calls, parts}) {
            EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder;
        }
        const std::string script = "#!/bin/sh\n"
                                   "printf '%s\\n' \"$#\" \"$@\" | head -c " +
                                   std::to_string(kRecordBytes) + " > \"" + parts + "/$$\"\n" + "mv \"" + parts +
                                   "/$$\" \"" + calls + "/$$\"\n";
        EXPECT_TRUE(writeFile(program(), script));
        EXPECT_EQ(::chmod(program().c_str(), 0700), 0);
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
        ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    }
    ~RecordingOpener() { ::setenv("PATH", savedPath.c_str(), 1); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    std::string program() const { return bin + "/xdg-open"; }

    // The record a call with these arguments leaves.
    static std::string record(const std::vector<std::string>& arguments) {
        std::string text = std::to_string(arguments.size()) + "\n";
        for (const std::string& argument : arguments) {
            text += argument + "\n";
        }
        return text;
    }

    // The records once they hold `bytes` bytes together (or the failure
    // bound passed), sorted, since the callers' openers run on their own.
    std::vector<std::string> waitForRecords(uintmax_t bytes) const {
        uintmax_t size = 0;
        EXPECT_TRUE(waitForFolderBytes(calls, bytes, kCallWait, &size)) << size << " of " << bytes << " bytes";
        return records();
    }

    std::vector<std::string> records() const {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(calls, error)) {
            found.push_back(readFile(entry.path().string()));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // The process ids of the openers that left a record.
    std::vector<int> openerIds() const {
        std::vector<int> ids;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(calls, error)) {
            ids.push_back(std::atoi(entry.path().filename().c_str()));
        }
        return ids;
    }

private:
    std::string bin;
    std::string calls;
    std::string parts;
    std::string savedPath;
};

} // namespace tess::test
