// Things that stand where a file is expected and do not read as one: a
// file its reader may not open, a FIFO that nobody writes.
//
//     tess::test::WithoutPermissionOverride asUser; // mode 000 really refuses
//     EXPECT_TRUE(tess::test::endsWithoutWaitingOn(fifo, [&] { store.load(); }));
//
// Tests may run as root, which opens a file of mode 000 anyway: the guard
// sets aside, for the calling thread and the threads it starts meanwhile,
// the capabilities that override file permissions, and puts them back.
#pragma once

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace tess::test {

class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        _header.version = _LINUX_CAPABILITY_VERSION_3;
        _header.pid = 0;
        if (::syscall(SYS_capget, &_header, _saved) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2] = {_saved[0], _saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        _lowered = ::syscall(SYS_capset, &_header, lowered) == 0;
    }
    ~WithoutPermissionOverride() {
        if (_lowered) {
            (void)::syscall(SYS_capset, &_header, _saved);
        }
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct _header{};
    __user_cap_data_struct _saved[2]{};
    bool _lowered = false;
};

// Runs work on a thread of its own and tells whether it ended within the
// deadline. When it did not (stopped opening or reading the FIFO at
// fifoPath), the FIFO is opened for writing and closed, which lets such a
// reader go on to an end of file, and the work is waited for.
[[nodiscard]] inline bool endsWithoutWaitingOn(const std::string& fifoPath, const std::function<void()>& work,
                                               std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        work();
        ended = true;
    });
    const bool inTime = waitUntil([&] { return ended.load(); }, deadline);
    while (!ended) {
        const int writer = ::open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            ::close(writer);
        }
        (void)waitUntil([&] { return ended.load(); }, std::chrono::milliseconds(200));
    }
    worker.join();
    return inTime;
}

} // namespace tess::test
