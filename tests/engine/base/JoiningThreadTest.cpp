/*
 * Checks that a thread wrapper stops and joins its body on destruction, on join and on a second
 * start, and that its stop flag and joinable state change at the right moments. Bodies receive the
 * flag by reference and either poll it or block at a gate, which the test or the stop callback
 * opens.
 */
#include "engine/base/JoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tess {
namespace {

using namespace std::chrono_literals;

// A gate a body waits at and the test opens; it counts the waiters.
class Gate {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            opened = true;
        }
        changed.notify_all();
    }
    // Waits until opened; never times out (the test's stop must wake it).
    void pass() {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        // One condition variable serves both bodies waiting for the opening and tests waiting for
        // arrivals, so all waiters are woken and each checks its own condition.
        changed.notify_all();
        // A gate that is already open lets the caller straight through, so opening it before the
        // body arrives loses nothing.
        changed.wait(lock, [&] { return opened; });
    }
    bool waitForWaiters(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        // The time limit turns a body that never arrives into a failed assertion instead of a
        // hanging test.
        return changed.wait_for(lock, 10s, [&] { return waiting >= count; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool opened = false;
    // Never lowered, so it counts arrivals, including those already let through.
    int waiting = 0;
};

TEST(JoiningThreadTest, TheDestructorStopsAndJoinsTheBody) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto started = std::make_shared<std::atomic<bool>>(false);
    {
        JoiningThread thread;
        thread.start([finished, started](const std::atomic<bool>& stop) {
            started->store(true);
            while (!stop.load()) {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(20ms); // still busy when the owner goes
            finished->store(true);
        });
        EXPECT_TRUE(thread.joinable());
        // Waiting for the body to start ensures that the destructor meets a running body, not one
        // that has yet to begin.
        while (!started->load()) {
            std::this_thread::yield();
        }
    }
    // The destructor waited for the body to return.
    EXPECT_TRUE(finished->load());
}

TEST(JoiningThreadTest, OnStopWakesABodyBlockedInAWait) {
    Gate gate;
    // A plain bool is enough, because it is read only after the join, which orders the body's
    // write before the read.
    bool returned = false;
    JoiningThread thread;
    thread.start(
        [&](const std::atomic<bool>&) {
            gate.pass();
            returned = true;
        },
        [&] { gate.open(); });
    ASSERT_TRUE(gate.waitForWaiters(1));
    EXPECT_FALSE(thread.stopRequested());
    thread.join(); // would hang without onStop
    EXPECT_TRUE(returned);
    EXPECT_TRUE(thread.stopRequested());
    EXPECT_FALSE(thread.joinable());
}

TEST(JoiningThreadTest, RequestStopSetsTheFlagWithoutWaiting) {
    std::atomic<bool> sawStop{false};
    Gate release;
    JoiningThread thread;
    thread.start([&](const std::atomic<bool>& stop) {
        while (!stop.load()) {
            std::this_thread::yield();
        }
        sawStop.store(true);
        release.pass(); // held until the test lets it go
    });
    thread.requestStop();
    EXPECT_TRUE(thread.stopRequested());
    EXPECT_TRUE(thread.joinable()); // asked, not joined
    // The body stores its flag before it reaches the gate, so one waiter means the check below
    // sees the stored value.
    ASSERT_TRUE(release.waitForWaiters(1));
    EXPECT_TRUE(sawStop.load());
    // No stop callback was given here, so the gate must open before the join, which would
    // otherwise wait forever.
    release.open();
    thread.join();
    EXPECT_FALSE(thread.joinable());
}

TEST(JoiningThreadTest, StartAgainJoinsTheRunningBodyAndClearsTheFlag) {
    std::atomic<int> runs{0};
    std::atomic<bool> firstDone{false};
    JoiningThread thread;
    thread.start([&](const std::atomic<bool>& stop) {
        while (!stop.load()) {
            std::this_thread::yield();
        }
        firstDone.store(true);
        ++runs;
    });
    // Declared after the thread and so destroyed before it: the explicit join below has to end the
    // second body while these still exist.
    bool secondSawStopAtStart = true;
    bool firstWasDoneWhenSecondStarted = false;
    std::atomic<bool> secondStarted{false};
    thread.start([&](const std::atomic<bool>& stop) {
        // False only if the second start cleared the flag that had been set to stop the first
        // body.
        secondSawStopAtStart = stop.load();
        firstWasDoneWhenSecondStarted = firstDone.load();
        secondStarted.store(true);
        while (!stop.load()) {
            std::this_thread::yield();
        }
        ++runs;
    });
    // Without this wait the flag could be checked before the second body has begun.
    while (!secondStarted.load()) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(thread.stopRequested());
    thread.join();
    EXPECT_FALSE(secondSawStopAtStart);
    EXPECT_TRUE(firstWasDoneWhenSecondStarted);
    EXPECT_EQ(runs.load(), 2);
}

TEST(JoiningThreadTest, JoinWithoutAThreadIsHarmless) {
    JoiningThread thread;
    EXPECT_FALSE(thread.joinable());
    // With no thread started, both calls must return without effect, and the wrapper stays not
    // joinable.
    thread.join();
    thread.requestStop();
    EXPECT_FALSE(thread.joinable());
}

TEST(JoiningThreadTest, ABodyThatReturnsOnItsOwnIsJoinedLater) {
    std::atomic<bool> done{false};
    JoiningThread thread;
    thread.start([&](const std::atomic<bool>&) { done.store(true); });
    while (!done.load()) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(thread.joinable()); // returned but not yet joined
    thread.join();
    EXPECT_FALSE(thread.joinable());
}

} // namespace
} // namespace tess
