// The worker pool of the local video server: a fixed number of threads
// taking owned tasks from one first-in first-out queue of bounded length
// and running each task's doit() to its end, then deleting it.
//
//     threadpool<task> pool(7, 16);  // 7 workers, at most 16 tasks waiting
//     pool.start();                 // throws std::system_error when a thread cannot start
//     if (!pool.append_task(t)) { ...the queue is full: t stays the caller's... }
//     pool.stop();                  // idle workers leave now, busy ones after their task
//     pool.join();                  // waits for every worker (the destructor does both)
//     while (task* t = pool.getTask()) { ...never served: the owner disposes of it... }
//
// Waiting for work takes the queue lock, checks the queue and the stop flag
// and waits on the condition under that same lock, so no append or stop is
// missed. The workers are joined, not detached: the pool outlives them.
#pragma once

#include "engine/base/Log.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

class mutex_locker {
public:
    mutex_locker() {
        if (pthread_mutex_init(&m_mutex, nullptr) != 0) {
            tess::log("mutex init error!");
        }
    }
    ~mutex_locker() { pthread_mutex_destroy(&m_mutex); }
    mutex_locker(const mutex_locker&) = delete;
    mutex_locker& operator=(const mutex_locker&) = delete;

    bool mutex_lock() { return pthread_mutex_lock(&m_mutex) == 0; }
    bool mutex_unlock() { return pthread_mutex_unlock(&m_mutex) == 0; }
    pthread_mutex_t* native() { return &m_mutex; }

private:
    pthread_mutex_t m_mutex;
};

class cond_locker {
public:
    cond_locker() {
        if (pthread_cond_init(&m_cond, nullptr) != 0) {
            tess::log("cond init error");
        }
    }
    ~cond_locker() { pthread_cond_destroy(&m_cond); }
    cond_locker(const cond_locker&) = delete;
    cond_locker& operator=(const cond_locker&) = delete;

    // Waits on the condition; the caller holds `locked`, which is released
    // while waiting and held again on return.
    bool wait(mutex_locker& locked) { return pthread_cond_wait(&m_cond, locked.native()) == 0; }
    bool signal() { return pthread_cond_signal(&m_cond) == 0; }
    bool broadcast() { return pthread_cond_broadcast(&m_cond) == 0; }

private:
    pthread_cond_t m_cond;
};

template <class T>
class threadpool {
public:
    explicit threadpool(int thread_number, size_t max_queued = SIZE_MAX)
        : m_thread_number(thread_number), m_max_queued(max_queued) {
        if (thread_number <= 0) {
            tess::log("threadpool can't init because thread_number = 0");
        }
    }
    ~threadpool() {
        stop();
        join();
    }
    threadpool(const threadpool&) = delete;
    threadpool& operator=(const threadpool&) = delete;

    void start() {
        try {
            for (int index = 0; index < m_thread_number; ++index) {
                m_threads.emplace_back(&threadpool::worker, this);
            }
        } catch (const std::exception& error) {
            // The thread table grows here, a thread at a time, so a table
            // that cannot be allocated fails here too: the one line stands
            // for both, a failed allocation and a thread that cannot start.
            tess::log("can't init threadpool because thread array can't new");
            tess::log("threadpool: %zu of %d workers started: %s", m_threads.size(), m_thread_number, error.what());
            stop();
            join();
            throw;
        }
    }

    // False when max_queued tasks wait already: the task is not taken.
    [[nodiscard]] bool append_task(T* t) {
        m_queue_locker.mutex_lock();
        const bool taken = m_task_queue.size() < m_max_queued;
        if (taken) {
            m_task_queue.push_back(t);
        }
        m_queue_locker.mutex_unlock();
        if (taken) {
            m_queue_cond.signal();
        }
        return taken;
    }

    void stop() {
        m_queue_locker.mutex_lock();
        m_is_stop.store(true);
        m_queue_locker.mutex_unlock();
        m_queue_cond.broadcast();
    }

    // Waits until every worker has left its loop; call after stop().
    void join() {
        for (std::thread& thread : m_threads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
        m_threads.clear();
    }

    // The task at the front, or null when the queue is empty.
    T* getTask() {
        m_queue_locker.mutex_lock();
        T* t = takeFrontLocked();
        m_queue_locker.mutex_unlock();
        return t;
    }

    size_t queued() {
        m_queue_locker.mutex_lock();
        const size_t count = m_task_queue.size();
        m_queue_locker.mutex_unlock();
        return count;
    }

    static void* worker(void* pool) {
        static_cast<threadpool*>(pool)->run();
        return pool;
    }

    void run() {
        while (true) {
            m_queue_locker.mutex_lock();
            while (!m_is_stop.load() && m_task_queue.empty()) {
                m_queue_cond.wait(m_queue_locker);
            }
            if (m_is_stop.load()) {
                m_queue_locker.mutex_unlock();
                return;
            }
            T* t = takeFrontLocked();
            m_queue_locker.mutex_unlock();
            t->doit();
            delete t;
        }
    }

private:
    T* takeFrontLocked() {
        if (m_task_queue.empty()) {
            return nullptr;
        }
        T* t = m_task_queue.front();
        m_task_queue.pop_front();
        return t;
    }

    const int m_thread_number;
    const size_t m_max_queued;
    std::vector<std::thread> m_threads; // started and joined by the owner's thread
    std::deque<T*> m_task_queue;        // guarded by m_queue_locker
    mutex_locker m_queue_locker;
    cond_locker m_queue_cond;
    std::atomic<bool> m_is_stop{false};
};
