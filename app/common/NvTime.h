// Timestamp texts: the present Unix time in seconds or milliseconds,
// optionally shifted, and a millisecond time as a local-time text through a
// strftime format in which "%s" stands for the three-digit millisecond part
// (never for seconds since the epoch).
//
// The clock is tess::Clock. Any thread may call. A text longer than 79
// characters, or a time the C library cannot break down, gives "".
#pragma once

#include <string>

namespace Nv {

// The clock's whole seconds plus offsetSeconds.
long getTimestmap(long offsetSeconds);
// (whole seconds + offsetSeconds) * 1000 + the clock's milliseconds.
long long getMillTimestmap(long long offsetSeconds);

// The local time of a Unix time in milliseconds, by format.
std::string getTimestmapString(std::string format, long long unixMilliseconds);
// The same for a Unix time in seconds (millisecond part 000).
std::string getTimestmapString(std::string format, long unixSeconds);
// The present moment, by format.
std::string getTimestmapString(std::string format);
// The present moment as "%F %T" (2024-05-06 21:30:05).
std::string getTimestmapString();

} // namespace Nv
