/*
 * Each read first looks at the manual flag, then returns either the stored value or a fresh
 * reading of the system clock. setManual fills both values before it raises the flag, so a reader
 * that sees the flag also sees them. wallNow and monotonicSeconds only convert the microsecond
 * reads.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <chrono>

namespace tess {

namespace {
std::atomic<bool> manual{false};
std::atomic<int64_t> manualWall{0};
std::atomic<int64_t> manualMono{0};
} // namespace

int64_t Clock::wallMicros() {
    if (manual.load()) {
        return manualWall.load();
    }
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

Clock::WallTime Clock::wallNow() {
    int64_t micros = wallMicros();
    WallTime t;
    t.seconds = micros / 1000000;
    t.microseconds = micros % 1000000;
    // Division truncates toward zero: -1 microsecond gives 0 and -1, which this turns into second
    // -1 plus 999999.
    if (t.microseconds < 0) {
        t.microseconds += 1000000;
        t.seconds -= 1;
    }
    return t;
}

int64_t Clock::monotonicMicros() {
    if (manual.load()) {
        return manualMono.load();
    }
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

double Clock::monotonicSeconds() {
    return static_cast<double>(monotonicMicros()) / 1e6;
}

void Clock::setManual(int64_t wallMicrosSinceEpoch, int64_t monotonic) {
    manualWall.store(wallMicrosSinceEpoch);
    manualMono.store(monotonic);
    manual.store(true);
}

void Clock::advance(int64_t micros) {
    manualWall.fetch_add(micros);
    manualMono.fetch_add(micros);
}

void Clock::useSystem() {
    manual.store(false);
}

bool Clock::isManual() {
    return manual.load();
}

} // namespace tess
