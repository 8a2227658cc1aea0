// Scratch folders for programs that run without a test home (fuzzers,
// benchmarks): a fresh folder under $TMPDIR (else /tmp), removed with what
// it holds when the program exits normally. Test programs use their home
// (tests/support/TempHome.h) instead.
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

} // namespace tess::test
