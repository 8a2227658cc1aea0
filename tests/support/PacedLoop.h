// The run loop's pace on a stepped engine clock: the wait the application
// takes after a tick before the next one (the frame interval at least;
// longer while the Director says the next tick has no work, up to the
// loop's longest wait).
#pragma once

#include "engine/base/Director.h"
#include "engine/platform/Application.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tess::test {

// Microseconds of the loop's wait, with a frame interval of frameMicros.
inline int64_t loopWaitMicros(const Director& director, int64_t frameMicros) {
    const double until = director.secondsUntilNextTick(Application::kLongestIdleWait);
    return std::max<int64_t>(frameMicros, static_cast<int64_t>(std::ceil(until * 1e6)));
}

} // namespace tess::test
