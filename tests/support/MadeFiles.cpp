/*
 * Runs a command that makes files, or copies its results from an earlier run out of a folder named
 * by an environment variable. keyOf turns the command into a name for the kept files, and
 * makeFilesOnce looks them up, runs the command if they cannot be used, then stores the new
 * outputs. Without the variable the command runs on each call.
 */
#include "tests/support/MadeFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace tess::test {

namespace {

// FNV-1a: stable across processes and builds, unlike std::hash.
std::string keyOf(const std::vector<std::string>& argv, const std::vector<std::string>& outputs) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    auto add = [&hash](const std::string& text) {
        for (const unsigned char c : text) {
            hash = (hash ^ c) * 0x100000001b3ULL;
        }
        // Keeps argument borders in the key, so "ab", "c" and "a", "bc" differ.
        hash = (hash ^ 0xFFu) * 0x100000001b3ULL; // the argument's end
    };
    for (std::string argument : argv) {
        for (size_t i = 0; i < outputs.size(); ++i) {
            if (outputs[i].empty()) {
                // An empty text would be found at every position.
                continue;
            }
            // An output path counts only by its index, so the same command writing to another
            // temporary folder gets the same key: "-o=/tmp/a/x" becomes "-o=", the byte 1 and "0".
            const std::string mark = "\x01" + std::to_string(i);
            for (size_t at = argument.find(outputs[i]); at != std::string::npos;
                 at = argument.find(outputs[i], at + mark.size())) {
                argument.replace(at, outputs[i].size(), mark);
            }
        }
        add(argument);
    }
    // 16 hex digits and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool nonEmptyFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    // Closed before the check, so a failed final flush shows in the stream's state.
    out.close();
    return static_cast<bool>(out) && nonEmptyFile(to);
}

} // namespace

bool makeFilesOnce(const std::vector<std::string>& argv, const std::vector<std::string>& outputs,
                   const std::function<bool(const std::vector<std::string>&)>& run) {
    const char* folder = std::getenv(kMadeFilesVariable);
    std::vector<std::string> kept;
    if (folder != nullptr && *folder != '\0') {
        const std::string stem = std::string(folder) + "/" + keyOf(argv, outputs) + "-";
        bool all = true;
        for (size_t i = 0; i < outputs.size(); ++i) {
            kept.push_back(stem + std::to_string(i));
            all = all && nonEmptyFile(kept.back());
        }
        if (all) {
            bool copied = true;
            for (size_t i = 0; i < outputs.size() && copied; ++i) {
                copied = copyFile(kept[i], outputs[i]);
            }
            // If a copy failed, the command below makes all the outputs anew.
            if (copied) {
                return true;
            }
        }
    }
    if (!run(argv)) {
        return false;
    }
    // Checked before storing, so an incomplete result is never kept.
    for (const std::string& output : outputs) {
        if (!nonEmptyFile(output)) {
            return false;
        }
    }
    // Copied under a name of this process, then renamed within the folder, so another process
    // finds a kept file whole or not at all. A failure here only loses the kept copy; the caller's
    // outputs are already made.
    for (size_t i = 0; i < kept.size(); ++i) {
        const std::string partial = kept[i] + ".part" + std::to_string(::getpid());
        if (!copyFile(outputs[i], partial) || std::rename(partial.c_str(), kept[i].c_str()) != 0) {
            std::remove(partial.c_str());
        }
    }
    return true;
}

} // namespace tess::test
