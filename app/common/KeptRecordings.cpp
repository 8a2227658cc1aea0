#include "app/common/KeptRecordings.h"

#include "app/common/Utils.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keptrecordings {

namespace {

constexpr const char* kAlbumStem = "temp";
constexpr const char* kAlbumTimeFormat = " %Y-%m-%d %H-%M-%S";

bool isRecordingName(const std::string& name) {
    const std::string pattern = kFilePattern;
    if (name.size() != pattern.size()) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const bool unique = pattern[i] == 'X';
        if (unique ? std::isalnum(static_cast<unsigned char>(name[i])) == 0 : name[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

// Whether a running program still writes the file (it holds its lock).
bool isHeldElsewhere(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return true; // nothing this program can read or move
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The saves of one start: `settled` runs when the last one ends.
struct Saves {
    std::mutex lock;
    size_t pending = 1; // lock; the walk itself holds one until it is done
    size_t saved = 0;   // lock
    std::function<void(size_t)> settled;

    void end(bool wasSaved) {
        size_t total = 0;
        {
            std::lock_guard<std::mutex> hold(lock);
            saved += wasSaved ? 1 : 0;
            if (--pending != 0) {
                return;
            }
            total = saved;
        }
        if (settled) {
            settled(total);
        }
    }
};

} // namespace

std::string albumName(std::time_t modified) {
    std::tm local {};
    char when[32] = "";
    if (::localtime_r(&modified, &local) != nullptr) {
        (void)std::strftime(when, sizeof when, kAlbumTimeFormat, &local);
    }
    return std::string(kAlbumStem) + when + ".mp4";
}

std::vector<std::string> findKept(const std::string& folder) {
    std::vector<std::string> kept;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return kept;
    }
    while (const struct dirent* entry = ::readdir(directory)) {
        const std::string path = folder + entry->d_name;
        struct stat info {};
        if (isRecordingName(entry->d_name) && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            !isHeldElsewhere(path)) {
            kept.push_back(path);
        }
    }
    ::closedir(directory);
    std::sort(kept.begin(), kept.end());
    return kept;
}

size_t saveToAlbum(const std::string& folder, std::function<void(size_t saved)> settled) {
    auto saves = std::make_shared<Saves>();
    saves->settled = std::move(settled);
    size_t started = 0;
    for (const std::string& path : findKept(folder)) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            continue;
        }
        if (info.st_size == 0) {
            // Killed before the first fragment: nothing was recorded.
            (void)::unlink(path.c_str());
            continue;
        }
        const std::string name = albumName(info.st_mtime);
        tess::log("Kept recording %s goes to the album as \"%s\"", path.c_str(), name.c_str());
        {
            std::lock_guard<std::mutex> hold(saves->lock);
            ++saves->pending;
        }
        ++started;
        const Utils::AlbumSave save = Utils::saveToAlbumInBackground(
            path.c_str(), [saves](bool saved) { saves->end(saved); }, name);
        if (save != Utils::AlbumSave::Copying) {
            saves->end(save == Utils::AlbumSave::Saved);
        }
    }
    if (started == 0) {
        return 0;
    }
    saves->end(false);
    return started;
}

} // namespace keptrecordings
