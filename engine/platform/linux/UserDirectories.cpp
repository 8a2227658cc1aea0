/*
 * Builds folder paths from environment variables and falls back step by step when one is missing
 * or relative. The data, cache and config functions each hand a variable and its default to
 * baseDirectory, which asks homeDirectory only when the variable cannot be used.
 */
#include "engine/platform/linux/UserDirectories.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tess::linuxdirs {

namespace {
constexpr const char* kProgramFolder = "Tessaview/";
} // namespace

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // A user without an account entry gives result 0 with found null, so both are tested. The
    // strings live in buffer, so the return copies the path out.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return "/tmp";
}

std::string baseDirectory(const char* variable, const char* defaultUnderHome) {
    const char* value = std::getenv(variable);
    std::string base;
    // The rules ignore relative values.
    if (value != nullptr && value[0] == '/') {
        base = value;
    } else {
        base = homeDirectory() + "/" + defaultUnderHome;
    }
    // "/data" and "/data/" both end as "/data/". The path holds at least one "/" here, so back()
    // is valid.
    if (base.back() != '/') {
        base += '/';
    }
    return base;
}

std::string dataDirectory() { return baseDirectory("XDG_DATA_HOME", ".local/share") + kProgramFolder; }
std::string cacheDirectory() { return baseDirectory("XDG_CACHE_HOME", ".cache") + kProgramFolder; }
std::string configDirectory() { return baseDirectory("XDG_CONFIG_HOME", ".config") + kProgramFolder; }

std::string executableDirectory() {
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "./";
    }
    // readlink writes no terminating null; the length bounds the text.
    std::string full(path, static_cast<size_t>(length));
    // "/opt/app/run" has its last slash at 8, so 9 characters stay: "/opt/app/".
    return full.substr(0, full.rfind('/') + 1);
}

} // namespace tess::linuxdirs
