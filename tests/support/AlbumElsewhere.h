// A Videos folder on another file system than the test's home, so that a
// clip saved into the album must be copied rather than renamed: a fresh
// folder under /dev/shm (a memory file system), named in the home's
// user-dirs.dirs for the object's lifetime and removed with what it holds
// afterwards. `available()` is false (and nothing is made) where /dev/shm
// is missing or shares the home's file system; such a test skips.
#pragma once

#include "tests/support/TempHome.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tess::test {

class AlbumElsewhere {
public:
    AlbumElsewhere() {
        const char* home = std::getenv("HOME");
        const char* config = std::getenv("XDG_CONFIG_HOME");
        struct stat homeInfo {};
        struct stat shmInfo {};
        if (home == nullptr || config == nullptr || stat(home, &homeInfo) != 0 ||
            stat("/dev/shm", &shmInfo) != 0 || homeInfo.st_dev == shmInfo.st_dev) {
            return;
        }
        char pattern[] = "/dev/shm/tess-album-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        _folder = pattern;
        mkdir(config, 0700);
        _dirsFile = std::string(config) + "/user-dirs.dirs";
        if (!writeFile(_dirsFile, "XDG_VIDEOS_DIR=\"" + _folder + "\"\n")) {
            removeTree(_folder);
            _folder.clear();
        }
    }
    ~AlbumElsewhere() {
        if (!_folder.empty()) {
            removeTree(_folder);
            unlink(_dirsFile.c_str());
        }
    }
    AlbumElsewhere(const AlbumElsewhere&) = delete;
    AlbumElsewhere& operator=(const AlbumElsewhere&) = delete;

    bool available() const { return !_folder.empty(); }
    const std::string& folder() const { return _folder; }
    std::string file(const std::string& name) const { return _folder + "/" + name; }

private:
    std::string _folder;
    std::string _dirsFile;
};

} // namespace tess::test
