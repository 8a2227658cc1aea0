// Waiting out a page's own time-out on a stepped engine clock: frames of
// 3/16 s, an exact binary fraction of a second, which the director still
// takes as they come (a longer frame counts as 1/60 s). While a busy sign
// turns every frame draws at least its box, so a long wait costs a fraction
// of the frames of a 1/60 s or 1/8 s step.
#pragma once

#include "engine/base/Director.h"

#include <cmath>
#include <cstdint>

namespace tess::test {

constexpr int64_t kIdleFrameMicros = 187500; // 3/16 s
static_assert(kIdleFrameMicros < static_cast<int64_t>(Director::kMaxDeltaTime * 1000000));

// Calls step(micros) for each frame of `seconds`, the last one shorter.
template <class Step>
void inIdleFrames(double seconds, Step step) {
    for (int64_t left = std::llround(seconds * 1e6); left > 0; left -= kIdleFrameMicros) {
        step(left < kIdleFrameMicros ? left : kIdleFrameMicros);
    }
}

} // namespace tess::test
