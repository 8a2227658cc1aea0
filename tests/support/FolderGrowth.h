#pragma once

// Waits for the files of a folder to reach a size, woken by the kernel's
// notice of each write into the folder (inotify) rather than by polling.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace tess::test {

// The bytes of the regular files directly in the folder.
inline uintmax_t folderBytes(const std::string& folder) {
    uintmax_t size = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            size += entry.file_size(error);
        }
    }
    return size;
}

// True once the folder's files hold at least minBytes; false when the
// deadline passes first. Returns the last size seen in *size.
inline bool waitForFolderBytes(const std::string& folder, uintmax_t minBytes, std::chrono::milliseconds deadline,
                               uintmax_t* size) {
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd >= 0) {
        (void)inotify_add_watch(fd, folder.c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool reached = false;
    while (true) {
        *size = folderBytes(folder);
        if (*size >= minBytes) {
            reached = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || fd < 0) {
            break;
        }
        pollfd wake{fd, POLLIN, 0};
        if (poll(&wake, 1, static_cast<int>(left.count())) > 0) {
            char events[4096];
            while (read(fd, events, sizeof(events)) > 0) {
            }
        }
    }
    if (fd >= 0) {
        close(fd);
    }
    return reached;
}

} // namespace tess::test
