/*
 * Reads whole regular files, and saves files through a locked temporary file that is renamed over
 * the target. A read goes from readRegularFile through openRegularFileForReading to readToEnd;
 * failures travel back in errno until readRegularFile turns them into a FileRead and a reason. A
 * save first settles the permission bits, then saveThroughTemporary makes, locks, fills, syncs and
 * renames one temporary file. removeAbandonedTemporaries depends on the same name pattern and the
 * same flock, so a change to either must be made on both sides.
 */
#include "engine/platform/linux/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tess {

namespace {
constexpr mode_t kNewFileMode = 0644;
constexpr mode_t kOwnerOnlyMode = 0600;
constexpr mode_t kPermissionBits = 07777;
constexpr const char* kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryUniqueChars = 6; // mkstemp's XXXXXX
// A cleaner of another process may take a temporary file between its
// making and its lock; the save then starts again with a new one.
constexpr int kSaveAttempts = 2;

bool writeAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A return of zero counts as a failure too; trying again on it could loop without end.
        if (written <= 0) {
            return false;
        }
        // write may take only part of the bytes: when 60 of 100 are taken, the next round offers
        // the last 40.
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
} // namespace

int openRegularFileForReading(const std::string& path, bool followLinks) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the fstat below
    // can refuse it. O_NOFOLLOW refuses a link only as the last part of the path; links among the
    // folders are still followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after the close, which may change errno itself. A failed fstat is reported as EINVAL
        // as well.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::FILE* openRegularFileStream(const std::string& path, const char* mode) {
    // Only plain read modes get the regular-file check; "r+", "w" or "a" go straight to fopen.
    if (mode == nullptr || mode[0] != 'r' || std::strchr(mode, '+') != nullptr) {
        return path.empty() || mode == nullptr ? nullptr : std::fopen(path.c_str(), mode);
    }
    const int fd = openRegularFileForReading(path);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode);
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

std::string openFailureReason(int error) {
    return error == EINVAL ? "not a regular file" : std::strerror(error);
}

// Appends to what *bytes already holds, and leaves the part read so far there when a read fails;
// readRegularFile clears it before and after for that reason.
bool readToEnd(int fd, std::string* bytes) {
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        bytes->append(chunk, static_cast<size_t>(count));
    }
}

FileRead readRegularFile(const std::string& path, std::string* bytes, std::string* reason, bool followLinks) {
    bytes->clear();
    const int fd = openRegularFileForReading(path, followLinks);
    if (fd < 0) {
        // An empty path ends here too, and so does a dangling link when links are followed.
        if (errno == ENOENT) {
            return FileRead::Missing;
        }
        if (reason != nullptr) {
            *reason = openFailureReason(errno);
        }
        return FileRead::Unreadable;
    }
    const bool read = readToEnd(fd, bytes);
    // Kept before the close, which may overwrite errno.
    const int readError = errno;
    ::close(fd);
    if (!read) {
        bytes->clear();
        if (reason != nullptr) {
            *reason = std::strerror(readError);
        }
        return FileRead::Unreadable;
    }
    return FileRead::Read;
}

bool readWholeFile(const std::string& path, std::string* bytes) {
    return readRegularFile(path, bytes) == FileRead::Read;
}

namespace {
// TemporaryTaken is kept apart from Failed because it is the one outcome that writeFileAtomically
// answers with another attempt.
enum class SaveStep { Done, Failed, TemporaryTaken };

SaveStep saveThroughTemporary(const std::string& path, const void* bytes, size_t size, mode_t mode) {
    // The temporary file sits beside the target so that the rename stays within one file system.
    // mkostemp writes the unique characters over the X's in place, hence the writable,
    // null-terminated copy below.
    std::string pattern = path + kTemporaryMark + std::string(kTemporaryUniqueChars, 'X');
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    // The file is made 0600, so nothing readable by others ever exists.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return SaveStep::Failed;
    }
    // Held until the file is closed (or the process ends): the mark of a
    // save still running, which removeAbandonedTemporaries leaves alone.
    bool ok = ::flock(fd, LOCK_EX) == 0 && writeAll(fd, static_cast<const unsigned char*>(bytes), size) &&
              ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // Closes even after a failed step, and counts a close error as a failed save, since some file
    // systems report a lost write only here. The close also drops the lock, so a cleaner can still
    // take the file before the rename.
    ok = (::close(fd) == 0) && ok;
    int renameError = 0;
    if (ok && ::rename(temporary.data(), path.c_str()) != 0) {
        // Saved before the unlink below can change errno.
        renameError = errno;
        ok = false;
    }
    if (ok) {
        return SaveStep::Done;
    }
    ::unlink(temporary.data());
    return renameError == ENOENT ? SaveStep::TemporaryTaken : SaveStep::Failed;
}

bool isTemporaryOf(const std::string& name, const std::string& base) {
    const std::string prefix = base + kTemporaryMark;
    // For the base "a.cfg" the prefix has 10 characters, so only names of 16 pass, such as
    // "a.cfg.tmp-Ab12Cd".
    if (name.size() != prefix.size() + kTemporaryUniqueChars || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) {
            return false;
        }
    }
    return true;
}
} // namespace

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size,
                         FileAccess access) {
    if (path.empty() || path.back() == '/' || (bytes == nullptr && size > 0)) {
        return false;
    }
    mode_t mode = kNewFileMode;
    struct stat existing;
    // OwnerOnly never looks at the existing file, so a save also narrows a target that was open to
    // others.
    if (access == FileAccess::OwnerOnly) {
        mode = kOwnerOnlyMode;
    } else if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & kPermissionBits;
    }
    for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
        const SaveStep step = saveThroughTemporary(path, bytes, size, mode);
        if (step != SaveStep::TemporaryTaken) {
            return step == SaveStep::Done;
        }
    }
    return false;
}

size_t removeAbandonedTemporaries(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A path ending in a slash names no file, so there is no base name to look for.
    if (path.empty() || slash == path.size() - 1) {
        return 0;
    }
    // "cfg/a.ini" splits into "cfg/" and "a.ini"; a bare "a.ini" is looked for in the current
    // folder.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return 0;
    }
    size_t removed = 0;
    while (const struct dirent* entry = ::readdir(directory)) {
        if (!isTemporaryOf(entry->d_name, base)) {
            continue;
        }
        // Opened relative to the folder being listed, so the lock and the unlink below act there
        // even if that folder is renamed meanwhile.
        const int fd = ::openat(::dirfd(directory), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info;
        // Unlocked: its writer is gone, or has not locked it yet or has
        // closed it already; such a writer finds it gone at its rename and
        // saves again.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlinkat(::dirfd(directory), entry->d_name, 0) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(directory);
    return removed;
}

} // namespace tess
