// The run loop's pace on a stepped engine clock: the wait the application
// takes after a tick before the next one (the frame interval at least;
// longer while the Director says the next tick has no work, up to the
// loop's longest wait), told to the Director as the loop tells it.
#pragma once

#include "engine/base/Director.h"
#include "engine/platform/Application.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tess::test {

// Microseconds of the loop's wait, with a frame interval of frameMicros;
// the Director's next frame takes what is past the frame interval as the
// loop's idle wait.
inline int64_t loopWaitMicros(Director& director, int64_t frameMicros) {
    const double until = director.secondsUntilNextTick(Application::kLongestIdleWait);
    const double frame = static_cast<double>(frameMicros) / 1e6;
    director.setIdleWait(static_cast<float>(Application::idleWait(frame, until)));
    return std::max<int64_t>(frameMicros, static_cast<int64_t>(std::ceil(until * 1e6)));
}

} // namespace tess::test
