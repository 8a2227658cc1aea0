// A test's separate presses on one place at a person's pace. Two presses
// within the engine's double-click time and radius are a double click
// (engine/base/DoubleClick.h), whose second press reaches nothing that
// appeared since the first. A test that taps a button and then the box it
// brought up in the same place means two clicks of their own: under a
// stepped engine clock, `before` moves the clock on past the double-click
// time when a press comes too soon where the last one was let go, as a
// person's next click would. Tests that mean a double click press without
// it. Does nothing under the system clock. One thread uses an object.
#pragma once

#include "engine/base/Clock.h"
#include "engine/base/DoubleClick.h"
#include "engine/math/Vec2.h"

#include <cstdint>

namespace tess::test {

class PressPace {
public:
    // Before a press at a point (design units, any origin used throughout).
    void before(Vec2 at) const {
        if (!_released || !Clock::isManual() || at.getDistance(_at) > 2 * DoubleClick::kRadius) {
            return;
        }
        const int64_t since = Clock::monotonicMicros() - _releasedAt;
        if (since < kDoubleClickMicros) {
            Clock::advance(kDoubleClickMicros - since);
        }
    }
    // When a press is let go at a point.
    void released(Vec2 at) {
        _released = true;
        _at = at;
        _releasedAt = Clock::monotonicMicros();
    }

private:
    static constexpr int64_t kDoubleClickMicros = static_cast<int64_t>(DoubleClick::kSeconds * 1000000);
    bool _released = false;
    Vec2 _at;
    int64_t _releasedAt = 0;
};

} // namespace tess::test
