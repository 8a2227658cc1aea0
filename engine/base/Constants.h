// Small engine-wide constants.
#pragma once

#include <string>
#include <sys/types.h>

namespace tess {

// The "no index" answer of the array and container searches.
constexpr ssize_t TS_INVALID_INDEX = -1;

} // namespace tess

// A process-wide empty text, answered by reference where no text is meant.
inline const std::string STD_STRING_EMPTY;
