// A worker's running flag: the starting and stopping threads set it, the
// worker reads it between its steps, each under the flag's own lock.
#pragma once

#include <mutex>

namespace hub {

class RunFlag {
public:
    void set(bool on) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_on = on;
    }
    bool get() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_on;
    }

private:
    std::mutex m_lock;
    bool m_on = false; // m_lock
};

} // namespace hub
