/*
 * Exercises a pool that runs tasks on one worker thread per task type and hands each finished
 * task's callback to a Scheduler, which calls it during update on the test's thread. Gates hold a
 * task at a known point, a locked event log records what happened on any thread, and the fixture
 * pumps the scheduler until an expected event appears. Most waits have a 20 second limit, but a
 * Gate has none, so a test must open it before the pool can be destroyed. The last test drives a
 * single worker directly, without the pool.
 */
#include "engine/base/AsyncTaskPool.h"

#include "engine/base/Scheduler.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tess {
namespace {

using Type = AsyncTaskPool::TaskType;

// A one-shot gate a task can wait on.
class Gate {
public:
    // The flag is set under the lock and never cleared, so a task that reaches wait() after the
    // gate was opened passes straight through.
    void open() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _condition.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(_mutex);
        // The predicate covers both spurious wake-ups and a gate opened earlier. There is no time
        // limit, so a gate left closed would block the worker, and with it whoever joins that
        // worker.
        _condition.wait(lock, [this]() { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _condition;
    bool _open = false;
};

// What happened, from any thread, in order.
class Events {
public:
    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(_mutex);
        _events.push_back(event);
        _condition.notify_all();
    }
    // Returns a copy, so callers can search and compare while workers go on adding.
    std::vector<std::string> all() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _events;
    }
    // Waits (bounded, so a broken pool fails instead of hanging) until the
    // event has happened.
    bool waitFor(const std::string& event) {
        std::unique_lock<std::mutex> lock(_mutex);
        // Yields the predicate's last value: true as soon as the event is found, even if it was
        // logged before the call, and false on timeout.
        return _condition.wait_for(lock, std::chrono::seconds(20), [&]() {
            return std::find(_events.begin(), _events.end(), event) != _events.end();
        });
    }

private:
    // Mutable so that the const all() can lock it.
    mutable std::mutex _mutex;
    std::condition_variable _condition;
    std::vector<std::string> _events;
};

// Calls a function when destroyed: shows when the pool drops a task.
struct DropSignal {
    explicit DropSignal(std::function<void()> onDrop) : _onDrop(std::move(onDrop)) {}
    // Runs for each destroyed object, copies included. The tests therefore hold it in a
    // shared_ptr: copies of a task's lambda share one object, and the signal comes when the last
    // copy is gone.
    ~DropSignal() { _onDrop(); }
    std::function<void()> _onDrop;
};

// Gives each test a fresh scheduler and event log. The pool is a singleton created on demand by
// getInstance and torn down here, so no workers carry over into the next test.
class AsyncTaskPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        scheduler = new Scheduler();
        AsyncTaskPool::setCallbackScheduler(scheduler);
    }
    void TearDown() override {
        // The pool goes first, because destroying it joins the workers. After that no thread can
        // still hand a callback to the scheduler or write to events, and the scheduler can be
        // unset and released.
        AsyncTaskPool::destoryInstance();
        AsyncTaskPool::setCallbackScheduler(nullptr);
        scheduler->release();
    }

    // Runs scheduler passes until the event shows up (bounded).
    bool pumpUntil(const std::string& event) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            // Callbacks run inside this call, on the test's thread. The deadline is checked after
            // the pass, so at least one pass happens however late it is.
            scheduler->update(0.0f);
            const auto seen = events.all();
            if (std::find(seen.begin(), seen.end(), event) != seen.end()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // A callback that records its name and whether it ran on this thread.
    std::function<void(void*)> callback(const std::string& name) {
        // Taken when the callback is made, which is on the test's thread. If the callback later
        // runs elsewhere it logs "cb off-main" instead of "cb", so a test waiting for the plain
        // name fails.
        const std::thread::id mainThread = std::this_thread::get_id();
        return [this, name, mainThread](void*) {
            events.add(std::this_thread::get_id() == mainThread ? name : name + " off-main");
        };
    }

    Scheduler* scheduler = nullptr;
    Events events;
};

TEST_F(AsyncTaskPoolTest, TasksOfOneTypeRunOneAfterAnotherAndCallBackInOrder) {
    Gate gate;
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    pool->enqueue(Type::Type0, callback("cb1"), nullptr, [this, &gate]() {
        events.add("task1 start");
        gate.wait();
        events.add("task1 end");
    });
    pool->enqueue(Type::Type0, callback("cb2"), nullptr, [this]() { events.add("task2 start"); });
    // Deliberately not an ASSERT: returning here would leave the gate closed and task 1 waiting on
    // it, and TearDown could then never join the worker.
    EXPECT_TRUE(events.waitFor("task1 start"));
    // Give a wrongly parallel worker every chance to start task 2 now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.open();
    ASSERT_TRUE(pumpUntil("cb2"));
    // The first callback may run before or after the second task starts;
    // the tasks and the callbacks each keep their own order.
    const auto seen = events.all();
    // Sorts events by the prefix "cb", so names of tasks in this test must not begin with it.
    // Checking the two lists separately leaves their interleaving free, which is not fixed.
    std::vector<std::string> tasks;
    std::vector<std::string> callbacks;
    for (const auto& event : seen) {
        (event.rfind("cb", 0) == 0 ? callbacks : tasks).push_back(event);
    }
    EXPECT_EQ(tasks, (std::vector<std::string>{"task1 start", "task1 end", "task2 start"}));
    EXPECT_EQ(callbacks, (std::vector<std::string>{"cb1", "cb2"}));
}

TEST_F(AsyncTaskPoolTest, CallbacksWaitForTheNextSchedulerPass) {
    AsyncTaskPool::getInstance()->enqueue(Type::Type2, callback("cb"), nullptr,
                                          [this]() { events.add("task"); });
    ASSERT_TRUE(events.waitFor("task"));
    // Nobody calls update during this pause, so a callback run directly by the worker would have
    // time to show up in the log.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(events.all(), std::vector<std::string>{"task"});
    ASSERT_TRUE(pumpUntil("cb"));
}

TEST_F(AsyncTaskPoolTest, ATaskOfAnotherTypeOvertakesALongTaskAndCallsBackFirst) {
    Gate gate;
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    pool->enqueue(Type::Type0, callback("long cb"), nullptr, [this, &gate]() {
        events.add("long start");
        gate.wait();
    });
    // The second task is queued only once the first occupies its worker; otherwise the test could
    // pass without any overtaking.
    EXPECT_TRUE(events.waitFor("long start"));
    pool->enqueue(Type::Type1, callback("short cb"), nullptr, [this]() { events.add("short"); });
    EXPECT_TRUE(pumpUntil("short cb"));
    gate.open();
    ASSERT_TRUE(pumpUntil("long cb"));
    // The complete order can be compared here, because the gate stays closed until the short
    // callback has been seen.
    EXPECT_EQ(events.all(),
              (std::vector<std::string>{"long start", "short", "short cb", "long cb"}));
}

TEST_F(AsyncTaskPoolTest, EachTypeHasItsOwnThreadAndTheTypesRunAtTheSameTime) {
    // Each task waits until all three are running: only three threads at
    // once get past this.
    std::mutex mutex;
    std::condition_variable allThere;
    int running = 0;
    std::vector<std::thread::id> threads;
    auto task = [&]() {
        std::unique_lock<std::mutex> lock(mutex);
        ++running;
        threads.push_back(std::this_thread::get_id());
        allThere.notify_all();
        // The time limit lets the test fail rather than hang if the tasks share a thread.
        allThere.wait_for(lock, std::chrono::seconds(20), [&]() { return running == 3; });
    };
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    pool->enqueue(Type::Type0, callback("cb0"), nullptr, task);
    pool->enqueue(Type::Type1, callback("cb1"), nullptr, task);
    pool->enqueue(Type::Type2, callback("cb2"), nullptr, task);
    ASSERT_TRUE(pumpUntil("cb0"));
    ASSERT_TRUE(pumpUntil("cb1"));
    ASSERT_TRUE(pumpUntil("cb2"));
    std::lock_guard<std::mutex> lock(mutex);
    // The count never goes down, so it would also reach 3 if the tasks ran one after another. The
    // thread ids below are what prove separate workers, none of them the test's own thread.
    EXPECT_EQ(running, 3);
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_NE(threads[0], threads[1]);
    EXPECT_NE(threads[1], threads[2]);
    EXPECT_NE(threads[0], threads[2]);
    for (const auto& thread : threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST_F(AsyncTaskPoolTest, DestroyingThePoolFinishesTheRunningTaskAndDropsTheWaitingOnes) {
    Gate release;
    std::promise<void> firstDropped;
    std::promise<void> secondDropped;
    // Guards the first promise: a second set_value would throw, and from a destructor that would
    // end the program.
    bool firstDropSignalled = false;
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    pool->enqueue(Type::Type0, callback("running cb"), nullptr, [this, &release]() {
        events.add("running start");
        release.wait();
        events.add("running end");
    });
    EXPECT_TRUE(events.waitFor("running start"));
    {
        // The local pointer dies with this scope, leaving the queued task as the sole owner. The
        // promise is thus fulfilled when the pool lets go of that task.
        auto signal = std::make_shared<DropSignal>([&]() {
            if (!firstDropSignalled) {
                firstDropSignalled = true;
                firstDropped.set_value();
            }
        });
        pool->enqueue(Type::Type0, callback("waiting cb 1"), nullptr,
                      [this, signal]() { events.add("waiting 1 ran"); });
    }
    {
        auto signal = std::make_shared<DropSignal>([&]() { secondDropped.set_value(); });
        pool->enqueue(Type::Type0, callback("waiting cb 2"), nullptr,
                      [this, signal]() { events.add("waiting 2 ran"); });
    }

    // Destruction blocks until the running task ends, and that task waits for a gate this thread
    // opens, so it needs a thread of its own.
    std::thread destroyer([]() { AsyncTaskPool::destoryInstance(); });
    // The waiting tasks are dropped as soon as the pool is told to stop,
    // while the running one still waits.
    EXPECT_EQ(firstDropped.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(secondDropped.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // Opened only after both drop signals were awaited, which shows that waiting tasks are
    // discarded before the running one finishes.
    release.open();
    destroyer.join();

    // The finished task's callback was handed to the scheduler before the pool went away, so it
    // still arrives.
    ASSERT_TRUE(pumpUntil("running cb"));
    // Extra passes give callbacks of the dropped tasks a chance to appear, if any had been queued
    // by mistake.
    for (int i = 0; i < 5; ++i) {
        scheduler->update(0.0f);
    }
    EXPECT_EQ(events.all(),
              (std::vector<std::string>{"running start", "running end", "running cb"}));
}

TEST_F(AsyncTaskPoolTest, TheCallbackParameterArrivesUnchanged) {
    int value = 0;
    // Starts from a non-null dummy pointer, so that receiving null can be told apart from a
    // callback that never ran.
    void* received[2] = {reinterpret_cast<void*>(1), reinterpret_cast<void*>(1)};
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    pool->enqueue(Type::Type0, [&](void* parameter) { received[0] = parameter; }, &value, []() {});
    pool->enqueue(Type::Type0,
                  [&](void* parameter) {
                      received[1] = parameter;
                      // Callbacks of one type keep their order, so once this event is logged the
                      // first callback has run as well.
                      events.add("done");
                  },
                  nullptr, []() {});
    ASSERT_TRUE(pumpUntil("done"));
    EXPECT_EQ(received[0], &value);
    EXPECT_EQ(received[1], nullptr);
}

TEST_F(AsyncTaskPoolTest, ATaskWithoutCallbackStillRuns) {
    AsyncTaskPool::getInstance()->enqueue(Type::Type1, nullptr, nullptr, [this]() { events.add("task"); });
    // Queued on the same type, so its callback shows that the worker got past the task without
    // one.
    AsyncTaskPool::getInstance()->enqueue(Type::Type1, callback("after"), nullptr, []() {});
    ASSERT_TRUE(pumpUntil("after"));
    EXPECT_EQ(events.all(), (std::vector<std::string>{"task", "after"}));
}

TEST_F(AsyncTaskPoolTest, APoolDestroyedAndRequestedAgainIsANewWorkingPool) {
    AsyncTaskPool* first = AsyncTaskPool::getInstance();
    EXPECT_EQ(AsyncTaskPool::getInstance(), first);
    first->enqueue(Type::Type0, callback("first cb"), nullptr, []() {});
    ASSERT_TRUE(pumpUntil("first cb"));
    AsyncTaskPool::destoryInstance();
    AsyncTaskPool::destoryInstance(); // nothing left: no effect

    // The pointer is not compared with the first one, since a new pool may be given the same
    // address. Running a task of each type shows instead that the workers are alive.
    AsyncTaskPool* second = AsyncTaskPool::getInstance();
    for (Type type : {Type::Type0, Type::Type1, Type::Type2}) {
        const std::string name = "second cb " + std::to_string(static_cast<int>(type));
        second->enqueue(type, callback(name), nullptr, []() {});
        ASSERT_TRUE(pumpUntil(name));
    }
}

TEST_F(AsyncTaskPoolTest, AnUnknownTypeIsRefused) {
    test::LogCapture log;
    tess::test::LogCapture::expectBrokenPrecondition("Invalid task type");
    bool ran = false;
    // The value 3 is one past Type2, the last type used here.
    AsyncTaskPool::getInstance()->enqueue(static_cast<Type>(3), nullptr, nullptr, [&ran]() { ran = true; });
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Assert failed: Invalid task type"});
    // A normal task afterwards shows that the refusal left the pool usable.
    AsyncTaskPool::getInstance()->enqueue(Type::Type0, callback("later"), nullptr, []() {});
    ASSERT_TRUE(pumpUntil("later"));
    EXPECT_FALSE(ran);
}

TEST_F(AsyncTaskPoolTest, WithoutASchedulerTheCallbackIsDroppedWithALogLine) {
    AsyncTaskPool::setCallbackScheduler(nullptr);
    test::LogCapture log;
    AsyncTaskPool::getInstance()->enqueue(Type::Type0, callback("cb"), nullptr,
                                          [this]() { events.add("task"); });
    ASSERT_TRUE(events.waitFor("task"));
    // Joining also guarantees that the log line has been written before it is looked for.
    AsyncTaskPool::destoryInstance(); // joins: the running task is handed over first
    EXPECT_TRUE(log.contains("AsyncTaskPool: no scheduler to run a finished task's callback on"));
    // The fixture still owns the scheduler, so a pass shows that no callback reached it by another
    // way.
    scheduler->update(0.0f);
    EXPECT_EQ(events.all(), std::vector<std::string>{"task"});
}

TEST(AsyncTaskPoolThreadTasks, ATaskPostedToAStoppedWorkerIsRefused) {
    // A worker refuses work once its destruction has begun; the only way to
    // reach that window from outside is a task that posts to its own worker
    // while the destructor waits for it.
    Scheduler* scheduler = new Scheduler();
    AsyncTaskPool::setCallbackScheduler(scheduler);
    test::LogCapture log;
    bool lateRan = false;
    {
        auto* worker = new AsyncTaskPool::ThreadTasks();
        Gate stopping;
        std::promise<void> dropped;
        std::promise<void> started;
        // The pointer is captured by value and stays valid inside the task, because the destructor
        // waits for this task to return.
        worker->enqueue(nullptr, nullptr, [&, worker]() {
            started.set_value();
            stopping.wait();
            worker->enqueue(nullptr, nullptr, [&lateRan]() { lateRan = true; });
        });
        // Without this wait the first task could itself still be queued when the worker stops, and
        // be dropped instead of run.
        started.get_future().wait();
        {
            // Serves as the sign that destruction has begun: this queued task is dropped when the
            // worker is told to stop. Opening the gate after that makes the inner enqueue meet a
            // stopped worker.
            auto signal = std::make_shared<DropSignal>([&]() { dropped.set_value(); });
            worker->enqueue(nullptr, nullptr, [signal]() {});
        }
        std::thread destroyer([worker]() { delete worker; });
        EXPECT_EQ(dropped.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
        stopping.open();
        destroyer.join();
    }
    // Read after the join, so no worker can still be writing it.
    EXPECT_FALSE(lateRan);
    EXPECT_TRUE(log.contains("Assert failed: already stop"));
    scheduler->update(0.0f);
    AsyncTaskPool::setCallbackScheduler(nullptr);
    scheduler->release();
}

} // namespace
} // namespace tess
