/*
 * Saves by writing aside and renaming: the constructor opens a temporary beside the target, the
 * caller writes through file(), and commit moves it into place, while the destructor discards what
 * was not committed.
 */
#include "engine/renderer/image/ImageCodec.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tess::imagecodec {

AtomicFile::AtomicFile(const std::string& path) : _path(path) {
    std::string pattern = path + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        return;
    }
    _temporaryPath = pattern;
    _file = fdopen(fd, "wb");
    if (_file == nullptr) {
        close(fd);
        unlink(_temporaryPath.c_str());
        _temporaryPath.clear();
    }
}

AtomicFile::~AtomicFile() {
    if (_file != nullptr) {
        fclose(_file);
    }
    if (!_temporaryPath.empty()) {
        unlink(_temporaryPath.c_str());
    }
}

bool AtomicFile::commit() {
    if (_file == nullptr) {
        return false;
    }
    // Data reaches the disk before the rename, so a write error shows up while the earlier target
    // is still in place.
    bool ok = fflush(_file) == 0 && fsync(fileno(_file)) == 0;
    // fclose stands left of the && so that the stream is closed even after a failed flush.
    ok = fclose(_file) == 0 && ok;
    _file = nullptr;
    if (ok) {
        // mkstemp makes the file 0600; a saved picture is an ordinary file.
        mode_t mask = umask(0);
        umask(mask);
        ok = chmod(_temporaryPath.c_str(), 0666 & ~mask) == 0 &&
             rename(_temporaryPath.c_str(), _path.c_str()) == 0;
    }
    if (ok) {
        // An empty path tells the destructor that nothing is left to unlink.
        _temporaryPath.clear();
    }
    return ok;
}

} // namespace tess::imagecodec
