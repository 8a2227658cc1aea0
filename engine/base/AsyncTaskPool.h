// Runs work off the main thread and hands each task's completion callback
// back to the main thread.
//
// Three long-lived workers, one per TaskType; the tasks of one type run one
// after another in the order they were queued, tasks of different types run
// side by side. When a task has run, its callback (with the parameter given
// at enqueue, unchanged) is queued on the main-thread queue of the
// Scheduler registered with setCallbackScheduler (the Director's), and so
// runs on the main thread at the end of a later scheduler pass, in the order
// the tasks finished.
//
// Threads: enqueue from any thread that is not one of the pool's workers;
// getInstance and destoryInstance from the main thread. The pool owns its
// workers; the caller owns nothing it gets back.
//
// Failure: a task posted to a worker that is being destroyed, or with an
// unknown type, is refused (logged as a failed precondition) and neither
// the task nor its callback runs. Tasks still waiting when the pool is
// destroyed never run and their callbacks are never called; a task that is
// running finishes and its callback is still handed over.
#pragma once

#include "engine/base/Log.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <utility>

namespace tess {

class Scheduler;

class AsyncTaskPool {
public:
    // Each type has its own worker. The screen capture uses Type0.
    enum class TaskType {
        Type0 = 0,
        Type1 = 1,
        Type2 = 2,
    };

    // One worker thread with its own queue of tasks and callbacks.
    class ThreadTasks {
    public:
        struct AsyncTaskCallBack {
            std::function<void(void*)> callback;
            void* callbackParam = nullptr;
        };

        // Starts the worker thread at once.
        ThreadTasks();
        // Stops accepting tasks, drops the waiting ones (neither they nor
        // their callbacks run) and joins the thread after its running task.
        ~ThreadTasks();
        ThreadTasks(const ThreadTasks&) = delete;
        ThreadTasks& operator=(const ThreadTasks&) = delete;

        template <class F>
        void enqueue(const std::function<void(void*)>& callback, void* callbackParam, F&& task) {
            std::function<void()> taskCopy(std::forward<F>(task));
            {
                std::unique_lock<std::mutex> lock(_queueMutex);
                if (_stop) {
                    lock.unlock();
                    TESS_ASSERT(false, "already stop");
                    return;
                }
                _taskCallbacks.push(AsyncTaskCallBack{callback, callbackParam});
                _tasks.emplace([taskCopy]() { taskCopy(); });
            }
            _condition.notify_one();
        }

    private:
        void workerLoop();

        std::queue<std::function<void()>> _tasks;       // guarded by _queueMutex
        std::queue<AsyncTaskCallBack> _taskCallbacks;   // guarded by _queueMutex
        std::mutex _queueMutex;
        std::condition_variable _condition;
        bool _stop = false;                             // guarded by _queueMutex
        // Last, so that the thread starts only once everything it touches
        // has been built.
        std::thread _thread;
    };

    // The pool, created with its three workers on first use.
    static AsyncTaskPool* getInstance();
    // Destroys the pool, if any (workers 2, 1, 0 in that order); a later
    // getInstance builds a fresh one. Never call from a worker.
    static void destoryInstance();

    // Where finished tasks' callbacks go: the main-thread queue of this
    // scheduler (not retained). The owner of the scheduler registers it and
    // clears it (null) before destroying it. With none registered a
    // callback is dropped, with a log line.
    static void setCallbackScheduler(Scheduler* scheduler);
    static Scheduler* getCallbackScheduler();

    // Queues `task` (run on the worker of `type` with no arguments) and its
    // callback (run on the main thread with `callbackParam`).
    template <class F>
    void enqueue(TaskType type, const std::function<void(void*)>& callback, void* callbackParam,
                 F&& task) {
        const int index = static_cast<int>(type);
        TESS_CHECK(index >= 0 && index < kWorkerCount, "Invalid task type");
        _threadTasks[index].enqueue(callback, callbackParam, std::forward<F>(task));
    }

    AsyncTaskPool(const AsyncTaskPool&) = delete;
    AsyncTaskPool& operator=(const AsyncTaskPool&) = delete;

private:
    static constexpr int kWorkerCount = 3;

    AsyncTaskPool() = default;
    ~AsyncTaskPool() = default;

    // Members are destroyed from the last to the first: workers 2, 1, 0.
    ThreadTasks _threadTasks[kWorkerCount];

    static AsyncTaskPool* s_asyncTaskPool;
    static std::atomic<Scheduler*> s_callbackScheduler;
};

} // namespace tess
