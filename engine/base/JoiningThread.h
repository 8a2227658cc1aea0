// A thread that is always joined: the one thread type for new code.
//
// `tess::JoiningThread` runs a body that receives a stop token (a reference
// to the thread's own atomic flag) and should return soon after it reads
// true. `requestStop()` sets the flag; `join()` sets it and waits; the
// destructor joins, so a thread can never outlive the object that owns it,
// nor the objects its body captured as long as they are declared before it
// (members are destroyed in reverse order: declare the thread last).
//
//     tess::JoiningThread m_worker;   // last member
//     m_worker.start([this](const std::atomic<bool>& stop) {
//         while (!stop.load()) { ... }
//     });
//
// A body that blocks in a call (a socket read, a condition wait) needs its
// owner to wake it as well: `onStop` runs after the flag is set, on the
// thread that asks for the stop (shutdown a socket, notify a condition).
//
// Threads: start, requestStop, join and the destructor are called by the
// owner's thread; the body runs on the new thread. Joining from the body
// itself is refused (it would deadlock): the thread is then detached at the
// last moment instead, which only a misuse can reach.
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace tess {

class JoiningThread {
public:
    using Body = std::function<void(const std::atomic<bool>& stop)>;

    JoiningThread() = default;
    ~JoiningThread() { join(); }
    JoiningThread(const JoiningThread&) = delete;
    JoiningThread& operator=(const JoiningThread&) = delete;

    // Starts the body on a new thread; a running one is joined first.
    // `onStop` (may be empty) wakes a blocked body when a stop is asked for.
    // (In JoiningThread.cpp: the thread's start-up code is compiled once
    // there, not in every file that starts a thread.)
    void start(Body body, std::function<void()> onStop = {});

    // Sets the stop flag and wakes the body; does not wait.
    void requestStop() {
        m_stop.store(true);
        if (m_onStop) {
            m_onStop();
        }
    }

    // Asks the body to stop and waits for it; nothing when none runs.
    void join() {
        if (!m_thread.joinable()) {
            return;
        }
        requestStop();
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
            return;
        }
        m_thread.join();
    }

    [[nodiscard]] bool joinable() const { return m_thread.joinable(); }
    [[nodiscard]] bool stopRequested() const { return m_stop.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::function<void()> m_onStop;
    std::thread m_thread;
};

} // namespace tess
