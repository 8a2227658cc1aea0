/*
 * Worker threads run queued tasks and route each completion callback to a scheduler. A worker
 * sleeps until a task or the stop flag arrives, takes the front task and its callback under the
 * lock, then runs the task unlocked so that others can go on queueing. Both queues are pushed,
 * popped and emptied together under that lock, which keeps each task paired with its callback.
 */
#include "engine/base/AsyncTaskPool.h"

#include "engine/base/Scheduler.h"

namespace tess {

AsyncTaskPool* AsyncTaskPool::s_asyncTaskPool = nullptr;
// Atomic, since workers read it while another thread may be replacing it.
std::atomic<Scheduler*> AsyncTaskPool::s_callbackScheduler{nullptr};

AsyncTaskPool* AsyncTaskPool::getInstance() {
    if (s_asyncTaskPool == nullptr) {
        s_asyncTaskPool = new AsyncTaskPool();
    }
    return s_asyncTaskPool;
}

void AsyncTaskPool::destoryInstance() {
    delete s_asyncTaskPool;
    s_asyncTaskPool = nullptr;
}

void AsyncTaskPool::setCallbackScheduler(Scheduler* scheduler) {
    s_callbackScheduler.store(scheduler);
}

Scheduler* AsyncTaskPool::getCallbackScheduler() {
    return s_callbackScheduler.load();
}

AsyncTaskPool::ThreadTasks::ThreadTasks() : _thread([this]() { workerLoop(); }) {}


AsyncTaskPool::ThreadTasks::~ThreadTasks() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        // Dropped here, under the lock: a waiting task never starts once the
        // worker is told to stop.
        std::queue<std::function<void()>>().swap(_tasks);
        std::queue<AsyncTaskCallBack>().swap(_taskCallbacks);
    }
    _condition.notify_all();
    _thread.join();
}

void AsyncTaskPool::ThreadTasks::workerLoop() {
    for (;;) {
        std::function<void()> task;
        AsyncTaskCallBack callback;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _condition.wait(lock, [this]() { return _stop || !_tasks.empty(); });
            if (_stop && _tasks.empty()) {
                return;
            }
            task = std::move(_tasks.front());
            callback = std::move(_taskCallbacks.front());
            _tasks.pop();
            _taskCallbacks.pop();
        }

        task();

        // Read only after the task has run, so a scheduler registered or cleared meanwhile counts.
        Scheduler* scheduler = s_callbackScheduler.load();
        if (scheduler == nullptr) {
            log("AsyncTaskPool: no scheduler to run a finished task's callback on");
            continue;
        }
        // The closure holds its own copy because the local callback ends with this loop pass.
        scheduler->performFunctionInMainThread([callback]() {
            if (callback.callback) {
                callback.callback(callback.callbackParam);
            }
        });
    }
}

} // namespace tess
