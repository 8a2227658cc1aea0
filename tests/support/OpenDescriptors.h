// The descriptors this process holds open, read from
// /proc/self/fd, for tests that check nothing is left behind.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <set>
#include <string>

namespace tess::test {

inline int openDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

// Each open descriptor as "<number> <what it names>" (a file's path, or
// "socket:[inode]"), so one closed and another opened under its number differ.
inline std::set<std::string> openDescriptorSet() {
    std::set<std::string> open;
    if (DIR* dir = opendir("/proc/self/fd")) {
        const int own = dirfd(dir);
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || name == std::to_string(own)) {
                continue;
            }
            char target[512];
            const ssize_t length = readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1);
            open.insert(name + " " + (length > 0 ? std::string(target, static_cast<size_t>(length)) : "?"));
        }
        closedir(dir);
    }
    return open;
}

// The descriptors open now that were not in `before`: what a piece of work
// left behind. One that closed meanwhile (another thread's, say) is no leak.
inline std::set<std::string> descriptorsOpenedSince(const std::set<std::string>& before) {
    std::set<std::string> opened;
    for (const std::string& descriptor : openDescriptorSet()) {
        if (before.count(descriptor) == 0) {
            opened.insert(descriptor);
        }
    }
    return opened;
}

} // namespace tess::test
