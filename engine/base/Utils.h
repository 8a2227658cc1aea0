// Small engine utilities that need nothing above the object model.
#pragma once

#include <cstdint>

namespace tess {

// The smallest power of two not below the value (a power of two is
// returned unchanged); 0 gives 0.
int tsNextPOT(int value);

namespace utils {

// The leading number of the text, read from a copy of at most 256
// characters cut 7 digits after its first '.'; 0 for a null text.
double atof(const char* text);

// The engine clock's wall time in milliseconds since the Unix epoch.
int64_t getTimeInMilliseconds();

} // namespace utils
} // namespace tess
