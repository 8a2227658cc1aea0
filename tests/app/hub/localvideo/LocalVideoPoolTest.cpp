// The local video server's worker pool over a task type of the test's own.
#include "app/hub/localvideo/LocalVideoPool.h"

#include "tests/support/LogCapture.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct Job {
    std::function<void()> work;
    void doit() { work(); }
};

// A gate the test opens once; jobs wait on it.
class Gate {
public:
    void open() {
        m_open.change([](bool& open) { open = true; });
    }
    void wait() {
        EXPECT_TRUE(m_open.waitFor([](bool open) { return open; })) << "the gate was never opened";
    }

private:
    tess::test::Awaited<bool> m_open{false};
};

using tess::test::waitUntil;

TEST(LocalVideoPoolTest, OneWorkerServesTasksInTheOrderTheyCame) {
    std::mutex lock;
    std::vector<int> order;
    threadpool<Job> pool(1);
    pool.start();
    for (int index = 0; index < 20; ++index) {
        EXPECT_TRUE(pool.append_task(new Job{[&, index] {
            std::lock_guard<std::mutex> guard(lock);
            order.push_back(index);
        }}));
    }
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return order.size() == 20;
    }));
    pool.stop();
    pool.join();
    for (int index = 0; index < 20; ++index) {
        EXPECT_EQ(index, order[static_cast<size_t>(index)]);
    }
}

TEST(LocalVideoPoolTest, NoTaskIsLostBetweenManyProducersAndSevenWorkers) {
    constexpr int kProducers = 4;
    constexpr int kTasksEach = 500;
    std::atomic<int> done{0};
    threadpool<Job> pool(7);
    pool.start();
    std::vector<std::thread> producers;
    for (int producer = 0; producer < kProducers; ++producer) {
        producers.emplace_back([&] {
            for (int index = 0; index < kTasksEach; ++index) {
                (void)pool.append_task(new Job{[&] { done.fetch_add(1); }});
            }
        });
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    EXPECT_TRUE(waitUntil([&] { return done.load() == kProducers * kTasksEach; })) << done.load();
}

TEST(LocalVideoPoolTest, StopLetsBusyWorkersFinishAndLeavesQueuedTasksUnserved) {
    Gate gate;
    std::atomic<int> started{0};
    std::atomic<int> served{0};
    threadpool<Job> pool(2);
    pool.start();
    for (int index = 0; index < 2; ++index) {
        (void)pool.append_task(new Job{[&] {
            started.fetch_add(1);
            gate.wait();
            served.fetch_add(1);
        }});
    }
    ASSERT_TRUE(waitUntil([&] { return started.load() == 2; }));
    for (int index = 0; index < 3; ++index) {
        (void)pool.append_task(new Job{[&] { served.fetch_add(100); }});
    }
    EXPECT_EQ(3u, pool.queued());
    pool.stop();
    gate.open();
    pool.join();
    EXPECT_EQ(2, served.load()) << "the queued tasks were never run";
    int unserved = 0;
    while (Job* job = pool.getTask()) {
        delete job;
        ++unserved;
    }
    EXPECT_EQ(3, unserved);
    EXPECT_EQ(nullptr, pool.getTask());
}

TEST(LocalVideoPoolTest, AFullQueueRefusesATaskAndLeavesItWithTheCaller) {
    Gate gate;
    std::atomic<int> started{0};
    std::atomic<int> served{0};
    threadpool<Job> pool(1, 2);
    pool.start();
    ASSERT_TRUE(pool.append_task(new Job{[&] {
        started.fetch_add(1);
        gate.wait();
        served.fetch_add(1);
    }}));
    ASSERT_TRUE(waitUntil([&] { return started.load() == 1; }));
    EXPECT_TRUE(pool.append_task(new Job{[&] { served.fetch_add(1); }}));
    EXPECT_TRUE(pool.append_task(new Job{[&] { served.fetch_add(1); }}));
    auto refused = std::make_unique<Job>(Job{[&] { served.fetch_add(100); }});
    EXPECT_FALSE(pool.append_task(refused.get()));
    EXPECT_EQ(2u, pool.queued());
    gate.open();
    EXPECT_TRUE(waitUntil([&] { return served.load() == 3; }));
    EXPECT_TRUE(pool.append_task(new Job{[&] { served.fetch_add(1); }})) << "room again";
    EXPECT_TRUE(waitUntil([&] { return served.load() == 4; }));
}

TEST(LocalVideoPoolTest, APoolOfNoWorkersSaysSoAndServesNothing) {
    tess::test::LogCapture log;
    std::atomic<int> served{0};
    {
        threadpool<Job> pool(0);
        EXPECT_TRUE(log.contains("threadpool can't init because thread_number = 0"));
        pool.start();
        (void)pool.append_task(new Job{[&] { served.fetch_add(1); }});
        EXPECT_EQ(1u, pool.queued());
        Job* job = pool.getTask();
        ASSERT_NE(nullptr, job);
        delete job;
    }
    EXPECT_EQ(0, served.load());
}

// What the child that may start no thread ends with.
enum ChildEnd { kPoolSaidSo = 0, kPoolDidNotSaySo = 1, kLimitDoesNotHold = 2 };

bool aThreadStarts() {
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr) != 0) {
        return false;
    }
    pthread_join(thread, nullptr);
    return true;
}

// Run in a child that may start no thread (a user's process limit of 0):
// the pool says why it cannot start and throws. A user's own limit holds for
// the user; root is exempt from it and takes another user's identity, where
// one can be taken (not inside a user namespace that maps root alone).
[[noreturn]] void startWithoutThreads() {
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) {
        _exit(kLimitDoesNotHold);
    }
    if (getuid() == 0) {
        (void)!setgid(65534);
        (void)!setuid(65534);
    }
    if (aThreadStarts()) {
        _exit(kLimitDoesNotHold);
    }
    tess::test::LogCapture log;
    threadpool<Job> pool(2);
    bool thrown = false;
    try {
        pool.start();
    } catch (const std::system_error&) {
        thrown = true;
    }
    _exit(thrown && log.contains("can't init threadpool because thread array can't new") ? kPoolSaidSo
                                                                                        : kPoolDidNotSaySo);
}

TEST(LocalVideoPoolTest, APoolWhoseThreadsCannotStartSaysSo) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        startWithoutThreads();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kLimitDoesNotHold) {
        GTEST_SKIP() << "a process limit of no threads does not hold here (root with no other user to become)";
    }
    EXPECT_EQ(WEXITSTATUS(status), kPoolSaidSo) << "the pool did not say why it could not start";
}

TEST(LocalVideoPoolTest, IdleWorkersLeaveAtStop) {
    threadpool<Job> pool(7);
    pool.start();
    pool.stop();
    pool.join(); // returns: no worker was left waiting for work
    SUCCEED();
}

} // namespace
