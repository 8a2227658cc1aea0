// The engine's one clock: wall time and a monotonic time.
//
// Everything timed reads it: the log's stamp, the Director's frame delta,
// the server link's time-outs, the account store's tick and every timed
// page. By default it follows the system clocks; a test can take it over
// (setManual) and step it (advance) so timed behaviour runs without waiting.
// Any thread may read it; the manual settings are atomic.
#pragma once

#include <cstdint>

namespace tess {

class Clock {
public:
    struct WallTime {
        int64_t seconds = 0;      // since the Unix epoch, UTC
        int64_t microseconds = 0; // 0 to 999999
    };

    // Wall time (may jump when the user changes the system clock).
    static WallTime wallNow();
    // Wall time in microseconds since the Unix epoch.
    static int64_t wallMicros();
    // Monotonic seconds since an arbitrary start; never goes back.
    static double monotonicSeconds();
    // Monotonic microseconds since an arbitrary start.
    static int64_t monotonicMicros();

    // Test control: from now on both clocks stand still at the given values
    // until advanced; useSystem() returns to the real clocks.
    static void setManual(int64_t wallMicrosSinceEpoch, int64_t monotonicMicros);
    static void advance(int64_t micros);
    static void useSystem();
    static bool isManual();
};

} // namespace tess
