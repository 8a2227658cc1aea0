// Waiting in a test for what another thread, another process or the
// program's own queues do: a condition looked at until it holds or a
// deadline passes, never a fixed sleep standing in for an event.
//
//     ASSERT_TRUE(tess::test::waitUntil([&] { return peer.requests() > 0; }));
//     // A main-thread queue that only runs when pumped:
//     ASSERT_TRUE(tess::test::waitUntil([&] { return page->shown(); }, 10s,
//                                       [&] { scheduler.update(0.02f); }, 20ms));
//
//     tess::test::Awaited<std::vector<int>> seen;     // other threads:
//     seen.change([&](std::vector<int>& all) { all.push_back(7); });
//     ASSERT_TRUE(seen.waitFor([](const std::vector<int>& all) { return !all.empty(); }));
//
// The deadlines are generous: a wait ends as soon as its condition holds,
// and the machine running the tests may be busy. Frames sent through the
// session are waited for with RecordingSession's own waitFor.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace tess::test {

// How long a wait lasts when the test names no deadline, and how far
// apart the looks at a condition nobody announces are.
inline constexpr std::chrono::milliseconds kWaitDeadline{30000};
inline constexpr std::chrono::milliseconds kWaitLook{5};

// True once done() holds, false when the deadline passes first. Before
// each look pump() runs (when given: a scheduler stepped, a bus drained),
// and after the deadline once more before the last look. Any thread.
[[nodiscard]] inline bool waitUntil(const std::function<bool()>& done,
                                    std::chrono::milliseconds deadline = kWaitDeadline,
                                    const std::function<void()>& pump = nullptr,
                                    std::chrono::milliseconds look = kWaitLook) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (pump) {
            pump();
        }
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(look);
    }
    if (pump) {
        pump();
    }
    return done();
}

// A value other threads change and a test waits on: every change runs
// under the one lock and wakes the waiters. Any thread; the functions
// given run under the lock and must not call back into the object.
template <typename T>
class Awaited {
public:
    Awaited() = default;
    explicit Awaited(T initial) : value(std::move(initial)) {}
    Awaited(const Awaited&) = delete;
    Awaited& operator=(const Awaited&) = delete;

    // Runs change(value) under the lock, then wakes every waiter.
    template <typename Change>
    void change(Change&& change) {
        {
            std::lock_guard<std::mutex> hold(lock);
            change(value);
        }
        changed.notify_all();
    }
    // What read(value) gives, under the lock.
    template <typename Read>
    auto read(Read&& read) const {
        std::lock_guard<std::mutex> hold(lock);
        return read(value);
    }
    // A copy of the value now.
    T get() const {
        std::lock_guard<std::mutex> hold(lock);
        return value;
    }
    // True once done(value) holds, looked at under the lock on every change;
    // false when the deadline passes first.
    template <typename Done>
    [[nodiscard]] bool waitFor(Done&& done, std::chrono::milliseconds deadline = kWaitDeadline) const {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, deadline, [&] { return done(value); });
    }

private:
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    T value{}; // guarded by lock
};

} // namespace tess::test
