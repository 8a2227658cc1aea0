// Runs the Director's scheduler on the calling (main) thread until a
// condition holds: what other threads hand to the main thread (the HTTP
// client's answers, the console's tasks) runs at the end of each pass.
#pragma once

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

#include <chrono>
#include <functional>
#include <thread>

namespace tess::test {

constexpr float kPumpFrameSeconds = 1.0f / 60.0f;

// False when the deadline passed before done() answered true.
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        Director::getInstance()->getScheduler()->update(kPumpFrameSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace tess::test
