#include "engine/base/Utils.h"

#include "engine/base/Clock.h"

#include <cstdlib>
#include <cstring>

namespace tess {

namespace {
constexpr size_t kNumberCopyLength = 256;
// The copy keeps the '.' and this many characters after it.
constexpr size_t kFractionDigitsKept = 7;
} // namespace

int tsNextPOT(int value) {
    uint32_t x = static_cast<uint32_t>(value) - 1u;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return static_cast<int>(x + 1u);
}

namespace utils {

double atof(const char* text) {
    if (text == nullptr) {
        return 0.0;
    }
    // One more than the copy, so the copy is always terminated.
    char copy[kNumberCopyLength + 1];
    std::strncpy(copy, text, kNumberCopyLength);
    copy[kNumberCopyLength] = '\0';
    if (const char* dot = std::strchr(copy, '.')) {
        const size_t end = static_cast<size_t>(dot - copy) + 1 + kFractionDigitsKept;
        if (end < kNumberCopyLength) {
            copy[end] = '\0';
        }
    }
    return std::atof(copy);
}

int64_t getTimeInMilliseconds() {
    const Clock::WallTime now = Clock::wallNow();
    return now.seconds * 1000 + now.microseconds / 1000;
}

} // namespace utils
} // namespace tess
