// Scratch folders and homes for programs that run without a test home
// (fuzzers, benchmarks): a fresh folder under $TMPDIR (else /tmp), removed
// with what it holds when the program exits normally. Test programs use
// their home (tests/support/TempHome.h) instead.
//
// Main thread only (the folders are noted in one list, removed by one
// exit handler).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tess::test {

inline std::vector<std::string>& scratchFolders() {
    static std::vector<std::string> folders;
    return folders;
}

// A new folder named <prefix>-XXXXXX; empty when none can be made.
inline std::string scratchFolder(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    if (scratchFolders().empty()) {
        std::atexit([] {
            for (const std::string& folder : scratchFolders()) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        });
    }
    scratchFolders().push_back(pattern);
    return pattern;
}

// Points HOME and the XDG folders at a scratch folder of the program's own
// (its name begins with the prefix), so that what the program saves
// (settings, the file secret store, recordings) never reaches the user's
// own files. Once per process: later calls keep the first home. Call before
// anything reads those variables (a static initialiser of the program's
// file will do); aborts when no folder can be made.
inline const std::string& useScratchHome(const std::string& prefix) {
    static const std::string home = [&prefix] {
        std::string folder = scratchFolder(prefix);
        if (folder.empty()) {
            std::abort();
        }
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder + "/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (folder + "/.cache").c_str(), 1);
        return folder;
    }();
    return home;
}

} // namespace tess::test
