#include "app/common/NvTime.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <cstdio>
#include <ctime>

namespace Nv {

namespace {

constexpr long long kMsPerSecond = 1000;
constexpr long long kMicrosPerMs = 1000;
constexpr size_t kTextBufferBytes = 80; // 79 characters and the zero
const char kMillisecondMarker[] = "%s";
const char kDefaultFormat[] = "%F %T";

} // namespace

long getTimestmap(long offsetSeconds) {
    long seconds = 0;
    TESS_CHECK(!__builtin_add_overflow(static_cast<long>(tess::Clock::wallNow().seconds),
                                       offsetSeconds, &seconds),
               "getTimestmap: offset out of range", 0);
    return seconds;
}

long long getMillTimestmap(long long offsetSeconds) {
    tess::Clock::WallTime now = tess::Clock::wallNow();
    long long milliseconds = 0;
    TESS_CHECK(!__builtin_add_overflow(now.seconds, offsetSeconds, &milliseconds) &&
                   !__builtin_mul_overflow(milliseconds, kMsPerSecond, &milliseconds),
               "getMillTimestmap: offset out of range", 0);
    return milliseconds + now.microseconds / kMicrosPerMs;
}

std::string getTimestmapString(std::string format, long long unixMilliseconds) {
    char millisecondText[8];
    std::snprintf(millisecondText, sizeof millisecondText, "%03d",
                  static_cast<int>(unixMilliseconds % kMsPerSecond));
    const std::string marker = kMillisecondMarker;
    // Resuming at the replacement's start is safe: the inserted digits
    // (and a minus sign) never form the marker again.
    std::string::size_type position = 0;
    while ((position = format.find(marker, position)) != std::string::npos) {
        format.replace(position, marker.size(), millisecondText);
    }

    time_t seconds = static_cast<time_t>(unixMilliseconds / kMsPerSecond);
    struct tm broken {};
    tzset();
    if (!localtime_r(&seconds, &broken)) {
        return std::string();
    }
    char text[kTextBufferBytes];
    size_t length = std::strftime(text, sizeof text, format.c_str(), &broken);
    return std::string(text, length);
}

std::string getTimestmapString(std::string format, long unixSeconds) {
    long long milliseconds = 0;
    if (__builtin_mul_overflow(static_cast<long long>(unixSeconds), kMsPerSecond, &milliseconds)) {
        return std::string();
    }
    return getTimestmapString(std::move(format), milliseconds);
}

std::string getTimestmapString(std::string format) {
    return getTimestmapString(std::move(format), getMillTimestmap(0));
}

std::string getTimestmapString() {
    return getTimestmapString(kDefaultFormat);
}

} // namespace Nv
