// A file locked (flock, exclusive) by another process for the object's
// lifetime: a child process opens the file, takes the lock, says so, and
// holds it until the object goes, as a program still writing the file
// would. `held()` is false when the child could not take it.
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tess::test {

class HeldFileLock {
public:
    explicit HeldFileLock(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        if (::pipe(_release) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        _holder = ::fork();
        if (_holder == 0) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            (void)!::write(ready[1], &locked, 1);
            char done;
            (void)!::read(_release[0], &done, 1);
            ::_exit(0);
        }
        char locked = 0;
        _held = _holder > 0 && ::read(ready[0], &locked, 1) == 1 && locked == 1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~HeldFileLock() {
        if (_holder > 0) {
            const char done = 1;
            (void)!::write(_release[1], &done, 1);
            int status = 0;
            ::waitpid(_holder, &status, 0);
        }
        for (int end : _release) {
            if (end >= 0) {
                ::close(end);
            }
        }
    }
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

    bool held() const { return _held; }

private:
    pid_t _holder = -1;
    int _release[2] = {-1, -1};
    bool _held = false;
};

} // namespace tess::test
