// LinuxLock: the mutex object of the application's threaded code, and
// AutoLinuxLock, the guard that holds one for the length of a scope.
//
// A LinuxLock wraps one plain, non-recursive mutex, unlocked when built and
// destroyed with its owner (a member or a file-level static). Any thread may
// use it; a thread that holds it must not lock it again, so an operation that
// holds a lock never calls another that takes the same lock. It is neither
// copied nor moved.
//
// AutoLinuxLock locks in its constructor and unlocks in its destructor, also
// when the scope is left by an exception. It does not own the lock, which
// must outlive it. A null lock is a programming error: it is reported and
// the guard then does nothing.
#pragma once

#include "engine/base/Log.h"

#include <pthread.h>

class ILock {
public:
    virtual void Lock() = 0;
    virtual void UnLock() = 0;

protected:
    // Never destroyed through this interface.
    ~ILock() = default;
};

class LinuxLock final : public ILock {
public:
    LinuxLock() = default;
    ~LinuxLock() { pthread_mutex_destroy(&_mutex); }
    LinuxLock(const LinuxLock&) = delete;
    LinuxLock& operator=(const LinuxLock&) = delete;

    // Blocks until the calling thread holds the mutex.
    void Lock() override { pthread_mutex_lock(&_mutex); }
    // Releases the mutex; only the holding thread calls it.
    void UnLock() override { pthread_mutex_unlock(&_mutex); }

private:
    pthread_mutex_t _mutex = PTHREAD_MUTEX_INITIALIZER;
};

class AutoLinuxLock {
public:
    explicit AutoLinuxLock(LinuxLock* lock) : lock(lock) {
        if (lock == nullptr) {
            tess::assertFailed("AutoLinuxLock needs a lock");
            return;
        }
        static_cast<ILock*>(lock)->Lock();
    }
    ~AutoLinuxLock() {
        if (lock != nullptr) {
            static_cast<ILock*>(lock)->UnLock();
        }
    }
    AutoLinuxLock(const AutoLinuxLock&) = delete;
    AutoLinuxLock& operator=(const AutoLinuxLock&) = delete;

private:
    LinuxLock* lock;
};
