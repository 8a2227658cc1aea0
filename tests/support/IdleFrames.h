// Waiting out a page's own time-out on a stepped engine clock: frames of
// 3/16 s, an exact binary fraction of a second, which the director still
// takes as they come (a longer frame counts as 1/60 s). While a busy sign
// turns every frame draws at least its box, so a long wait costs a fraction
// of the frames of a 1/60 s or 1/8 s step.
#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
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

// One frame of such a wait for a fixture whose frames are of another
// length: the last one (or one with a scene switch due) is the fixture's
// drawn frame, step(micros); any other moves the clock on and runs the tick
// alone, its autoreleased objects let go.
template <class Step>
void idleTickOrFrame(Director& director, int64_t micros, bool last, Step step) {
    if (last || director.getNextScene() != nullptr) {
        step(micros);
        return;
    }
    Clock::advance(micros);
    director.tickFrame();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// The same wait with only its last frame drawn: each frame before it moves
// the clock on and runs the tick alone (the window's events, the
// scheduler's timers, updates and actions, the main-thread queue) and lets
// go of the frame's autoreleased objects. A scene switch, which only a drawn
// frame makes, is drawn as it comes; whatever else changed meanwhile is
// drawn at once in the last frame. Drawing the busy sign's box at each step
// was two thirds of a long wait's processor time, for pictures no test
// looks at. step(micros) is the fixture's drawn frame: the clock moved on
// by that much and the loop run once.
template <class Step>
void inIdleTicks(Director& director, double seconds, Step step) {
    int64_t left = std::llround(seconds * 1e6);
    inIdleFrames(seconds, [&](int64_t micros) {
        left -= micros;
        idleTickOrFrame(director, micros, left <= 0, step);
    });
}

} // namespace tess::test
