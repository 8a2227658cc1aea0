#include "engine/platform/linux/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tess {

namespace {
constexpr mode_t kNewFileMode = 0644;
constexpr mode_t kOwnerOnlyMode = 0600;
constexpr mode_t kPermissionBits = 07777;

bool writeAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
} // namespace

bool readWholeFile(const std::string& path, std::string* bytes) {
    if (path.empty()) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes->clear();
    char chunk[65536];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes->append(chunk, count);
    }
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size,
                         FileAccess access) {
    if (path.empty() || path.back() == '/' || (bytes == nullptr && size > 0)) {
        return false;
    }
    mode_t mode = kNewFileMode;
    struct stat existing;
    if (access == FileAccess::OwnerOnly) {
        mode = kOwnerOnlyMode;
    } else if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & kPermissionBits;
    }
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    // mkstemp makes the file 0600, so nothing readable by others ever exists.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    bool ok = writeAll(fd, static_cast<const unsigned char*>(bytes), size) &&
              ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        ok = ::rename(temporary.data(), path.c_str()) == 0;
    }
    if (!ok) {
        ::unlink(temporary.data());
    }
    return ok;
}

} // namespace tess
