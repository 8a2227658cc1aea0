/*
 * Joins any earlier body before clearing the stop flag, which that body still reads.
 */
#include "engine/base/JoiningThread.h"

namespace tess {

void JoiningThread::start(Body body, std::function<void()> onStop) {
    join();
    m_stop.store(false);
    m_onStop = std::move(onStop);
    m_thread = std::thread([this, body = std::move(body)] { body(m_stop); });
}

} // namespace tess
