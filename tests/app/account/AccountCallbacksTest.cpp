// Delayed named callbacks: counted down by the tick (32-bit float seconds),
// run in queuing order after the list's lock is released, cancelled by name.
#include "tests/app/account/AccountTestSupport.h"

#include <atomic>
#include <thread>

using namespace accounttest;

namespace {

// Each test gets a store from makeStore, queues named callbacks with pushSchedule, and then drives
// time by hand, through account.update or the tick helper, so no test waits on a clock. Callbacks
// write into locals captured by reference, and the tests check which ran, in what order and at
// which tick. The last test checks the same mechanism through the doorbell, whose reaction is
// itself delayed.
class AccountCallbacksTest : public AccountStoreTest {};

TEST_F(AccountCallbacksTest, AnEntryRunsAtTheFirstTickThatTakesItsDelayBelowZero) {
    struct Case {
        float delay;
        int runsAtTick;
    };
    // A delay must fall below zero, not just reach it: 0.1 is exactly zero after one 0.1f tick and
    // so runs at the second, while 0.25 goes 0.15, 0.05, -0.05 and runs at the third.
    const Case cases[] = {{0.0f, 1}, {-1.0f, 1}, {0.1f, 2}, {0.25f, 3}, {3.0f, 31}};
    AccountData& account = makeStore();
    std::vector<int> ranAt(std::size(cases), 0);
    int tickNumber = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // tickNumber is captured by reference so the callback records the tick it runs in; i is
        // copied because the loop changes it. A result of 0 would mean the entry never ran.
        account.pushSchedule("entry", [&ranAt, &tickNumber, i] { ranAt[i] = tickNumber; }, cases[i].delay);
    }
    for (tickNumber = 1; tickNumber <= 40; ++tickNumber) {
        account.update(0.1f);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ranAt[i], cases[i].runsAtTick) << "delay " << cases[i].delay;
    }
}

TEST_F(AccountCallbacksTest, SameNamedEntriesRunInQueuingOrderAndCancelFromTheFront) {
    AccountData& account = makeStore();
    std::vector<std::string> order;
    account.pushSchedule("job", [&order] { order.push_back("first"); }, 0.1f);
    account.pushSchedule("job", [&order] { order.push_back("second"); }, 0.1f);
    account.pushSchedule("job", [&order] { order.push_back("third"); }, 0.1f);
    // One removal cancels one entry, the oldest of that name, so the other two jobs stay queued.
    account.removeSchedule("job");
    account.removeSchedule("nothing by this name");
    tick(2);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "third"}));
    account.removeSchedule("job"); // already run: nothing left to cancel
    tick(2);
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(AccountCallbacksTest, ACallbackMayQueueAndCancelEntriesItself) {
    AccountData& account = makeStore();
    std::vector<std::string> order;
    account.pushSchedule("victim", [&order] { order.push_back("victim"); }, 0.5f);
    account.pushSchedule("leaving", [&] {
        order.push_back("leaving");
        account.removeSchedule("victim");
        // Queued during a tick with no delay, this entry still waits for a later tick, which is
        // why the first check sees "leaving" alone.
        account.pushSchedule("VideoPlayViewrelease", [&order] { order.push_back("release"); }, 0.0f);
    }, 0.0f);
    tick(1);
    EXPECT_EQ(order, (std::vector<std::string>{"leaving"}));
    tick(10);
    EXPECT_EQ(order, (std::vector<std::string>{"leaving", "release"}));
}

TEST_F(AccountCallbacksTest, AnEmptyCallbackIsDroppedWhenDue) {
    AccountData& account = makeStore();
    account.pushSchedule("empty", nullptr, 0.0f);
    bool ran = false;
    // Queued behind the empty entry, this one shows that the tick carries on past it.
    account.pushSchedule("after", [&ran] { ran = true; }, 0.0f);
    tick(1);
    EXPECT_TRUE(ran);
}

TEST_F(AccountCallbacksTest, OtherThreadsQueueAndCancelWhileTheMainThreadTicks) {
    AccountData& account = makeStore();
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&account, &ran, t] {
            for (int i = 0; i < 200; ++i) {
                account.pushSchedule("n" + std::to_string(t), [&ran] { ++ran; }, 0.0f);
                // Each thread cancels under its own name after every second push, 100 times in
                // all. A removal finds nothing if the main thread has already run the entries, so
                // between 400 and 800 of the 800 callbacks run.
                if (i % 2 == 1) {
                    account.removeSchedule("n" + std::to_string(t));
                }
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        account.update(0.1f);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // With the pushing threads joined, this tick drains what is still queued before the count is
    // read.
    tick(1);
    // Every push either ran or was cancelled by one of the removals.
    EXPECT_GE(ran.load(), 4 * 100);
    EXPECT_LE(ran.load(), 4 * 200);
}

TEST_F(AccountCallbacksTest, TheDoorbellOpensTheCameraOnlyForASignedInUser) {
    int opened = 0;
    account::registry().openCameraPlayView = [&opened] { ++opened; };
    AccountData& account = makeStore();
    account.androidstartRingView(7);
    // The flag and the camera id are set by the call itself, before any tick; only opening the
    // view is delayed.
    EXPECT_TRUE(SHOW_DOORBELL);
    EXPECT_EQ(CAMERAID, 7);
    tick(1);
    tick(1); // the callback runs here and finds nobody signed in
    EXPECT_EQ(opened, 0);

    account.setContactNbr(345);
    account.androidstartRingView(8);
    tick(1);
    EXPECT_EQ(opened, 0);
    tick(1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(CAMERAID, 8);
}

} // namespace
