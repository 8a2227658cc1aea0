// The mutex object and its scope guard, with real threads.
#include "app/common/LinuxLock.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// True when another thread manages to take the lock within a few seconds.
// The lock is left locked by that thread only while it checks, so a lock
// that is wrongly still held makes this false instead of hanging the test.
bool anotherThreadCanLock(LinuxLock* lock) {
    auto taken = std::make_shared<std::atomic<bool>>(false);
    std::thread([lock, taken] {
        lock->Lock();
        taken->store(true);
        lock->UnLock();
    }).detach();
    for (int i = 0; i < 500 && !taken->load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return taken->load();
}

} // namespace

TEST(LinuxLockTest, ANewLockIsFreeForAnyThread) {
    static LinuxLock lock; // outlives a helper thread that might hang on it
    EXPECT_TRUE(anotherThreadCanLock(&lock));
    lock.Lock();
    lock.UnLock();
}

TEST(LinuxLockTest, ASecondThreadWaitsUntilTheHolderUnlocks) {
    LinuxLock lock;
    std::atomic<bool> entered{false};
    lock.Lock();
    std::thread waiter([&] {
        AutoLinuxLock guard(&lock);
        entered.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    lock.UnLock();
    waiter.join();
    EXPECT_TRUE(entered.load());
}

TEST(LinuxLockTest, GuardedBlocksNeverOverlap) {
    LinuxLock lock;
    long counter = 0; // plain on purpose: only the lock protects it
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                AutoLinuxLock guard(&lock);
                if (inside.fetch_add(1) != 0) {
                    overlapped.store(true);
                }
                ++counter;
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(counter, 80000);
}

TEST(LinuxLockTest, AGuardLeftByAnExceptionFreesTheLock) {
    static LinuxLock lock;
    try {
        AutoLinuxLock guard(&lock);
        throw std::runtime_error("leave the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(anotherThreadCanLock(&lock));
}

TEST(LinuxLockTest, AGuardOverNullIsReportedAndDoesNothing) {
    tess::test::LogCapture log;
    {
        AutoLinuxLock guard(nullptr);
    }
    EXPECT_TRUE(log.contains("Assert failed: AutoLinuxLock needs a lock"));
}

TEST(LinuxLockTest, DestroyingAnUnusedLockIsHarmless) {
    auto* lock = new LinuxLock();
    delete lock;
    SUCCEED();
}
