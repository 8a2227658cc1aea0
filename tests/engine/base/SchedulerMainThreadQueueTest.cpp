// The Scheduler's main-thread queue, fed from several threads at once.
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tess {
namespace {

// Gives each test a new scheduler holding one reference, which TearDown releases. Functions still
// queued at that point would refer to locals of a finished test, so the tests run a pass before
// they return.
class SchedulerMainThreadQueue : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new Scheduler(); }
    void TearDown() override { scheduler->release(); }

    Scheduler* scheduler = nullptr;
};

// What a queued function notes about its own run: who queued it, as which one, and the thread it
// ran on.
struct QueuedRun {
    int producer;
    int sequence;
    std::thread::id thread;
};

TEST_F(SchedulerMainThreadQueue, FunctionsFromManyThreadsRunOnceOnTheMainThreadInQueueOrder) {
    constexpr int kProducers = 8;
    constexpr int kPerProducer = 500;
    std::vector<QueuedRun> runs; // touched only by the functions, on the main thread
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // The producer number is captured by value because the loop goes on changing p while the
        // thread runs. The vector may be captured by reference, since the threads are joined
        // before it goes out of scope.
        producers.emplace_back([this, p, &runs]() {
            for (int i = 0; i < kPerProducer; ++i) {
                scheduler->performFunctionInMainThread(
                    [p, i, &runs]() { runs.push_back(QueuedRun{p, i, std::this_thread::get_id()}); });
            }
        });
    }
    // With the producers finished, the queue holds all 8 * 500 = 4000 functions before the pass
    // starts.
    for (auto& producer : producers) {
        producer.join();
    }
    EXPECT_TRUE(runs.empty()); // nothing runs before the pass

    scheduler->update(0.0f);
    ASSERT_EQ(runs.size(), static_cast<size_t>(kProducers * kPerProducer));
    // Holds the sequence number expected next from each producer. Threads interleave freely, so
    // order is checked within a producer only: after 0 and 1, a 3 fails against the expected 2.
    std::vector<int> next(kProducers, 0);
    for (const QueuedRun& run : runs) {
        EXPECT_EQ(run.thread, std::this_thread::get_id());
        EXPECT_EQ(run.sequence, next[run.producer]) << "producer " << run.producer;
        next[run.producer] = run.sequence + 1;
    }

    // The first pass emptied the queue, so another one must add nothing.
    scheduler->update(0.0f);
    EXPECT_EQ(runs.size(), static_cast<size_t>(kProducers * kPerProducer));
}

TEST_F(SchedulerMainThreadQueue, FunctionsQueuedWhileFramesRunAreEachRunExactlyOnce) {
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 2000;
    std::vector<int> counts(kProducers * kPerProducer, 0);
    std::atomic<int> producersDone{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([this, p, &counts, &producersDone]() {
            for (int i = 0; i < kPerProducer; ++i) {
                // Gives each function its own counter: producer 1 with i = 2 uses slot 1 * 2000 +
                // 2 = 2002.
                const int slot = p * kPerProducer + i;
                // The counters need no lock, as the increments happen inside update on the main
                // thread and the producers merely queue them.
                scheduler->performFunctionInMainThread([slot, &counts]() { ++counts[slot]; });
                if (i % 64 == 0) {
                    std::this_thread::yield();
                }
            }
            producersDone.fetch_add(1);
        });
    }
    // Passes overlap with queueing until the last producer has reported. Functions queued after
    // the last of these passes took its work are left for the update after the joins.
    while (producersDone.load() < kProducers) {
        scheduler->update(1.0f / 60.0f);
    }
    for (auto& producer : producers) {
        producer.join();
    }
    scheduler->update(1.0f / 60.0f);
    for (size_t slot = 0; slot < counts.size(); ++slot) {
        ASSERT_EQ(counts[slot], 1) << "slot " << slot;
    }
}

TEST_F(SchedulerMainThreadQueue, AFunctionQueuedByAFunctionRunsOnePassLater) {
    std::vector<std::string> runs;
    scheduler->performFunctionInMainThread([this, &runs]() {
        runs.push_back("outer");
        // Queued while the pass is running the outer function, so it must wait for the second
        // update.
        scheduler->performFunctionInMainThread([&runs]() { runs.push_back("inner"); });
    });
    scheduler->update(0.0f);
    EXPECT_EQ(runs, std::vector<std::string>{"outer"});
    scheduler->update(0.0f);
    EXPECT_EQ(runs, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(SchedulerMainThreadQueue, AFunctionQueuedFromAnotherThreadDuringAFunctionWaitsForTheNextPass) {
    std::vector<std::string> runs;
    scheduler->performFunctionInMainThread([this, &runs]() {
        runs.push_back("first");
        // Another thread queues while the queue's functions run: the lock is
        // free, so this returns, and the new function waits for a pass.
        std::thread([this, &runs]() {
            scheduler->performFunctionInMainThread([&runs]() { runs.push_back("from-thread"); });
        }).join();
    });
    scheduler->update(0.0f);
    EXPECT_EQ(runs, std::vector<std::string>{"first"});
    scheduler->update(0.0f);
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "from-thread"}));
}

TEST_F(SchedulerMainThreadQueue, EmptyFunctionsAreSkipped) {
    int ran = 0;
    // Calling an empty std::function throws, so the queue has to pass over it and still reach the
    // next one.
    scheduler->performFunctionInMainThread(std::function<void()>());
    scheduler->performFunctionInMainThread([&ran]() { ++ran; });
    scheduler->update(0.0f);
    EXPECT_EQ(ran, 1);
}

TEST_F(SchedulerMainThreadQueue, QueuedFunctionRunsEvenWhenEveryTargetIsPaused) {
    // Serves as a target by its address alone; the value plays no part.
    int target = 0;
    bool ran = false;
    scheduler->schedulePerFrame([](float) {}, &target, 0, false);
    scheduler->pauseAllTargets();
    scheduler->performFunctionInMainThread([&ran]() { ran = true; });
    scheduler->update(0.0f);
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace tess
