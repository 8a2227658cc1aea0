// How much a received JSON payload may hold before it is parsed: a count of
// values and a depth of nesting. One server frame may carry 4 MiB; parsed
// whole, a 4 MiB array of small numbers takes half a gigabyte and most of a
// minute. The link measures a payload with one pass over its bytes and drops
// a frame past either bound.
//
// The measure reads the text as the program's JSON reader does (MYJson::
// Reader, which every parse of a server payload goes through): blanks and
// /* */ and // comments between tokens are skipped wherever they stand, also
// before the first value; strings are skipped with their escapes honoured,
// so a comment's marks inside a string are text; nothing after the outer
// value counts, since the reader reads nothing there. A payload whose first
// token is not an object or an array (a bare value, or bytes that are not
// JSON, such as a stream's) gives the reader one value at most and measures
// zero. A comment that never closes, or a '/' that opens none, is text the
// measure cannot follow: such a payload is out of bounds (the service's JSON
// never holds either).
//
// The bounds leave room for the largest account a sign-in reply carries
// whole (20,000 cameras of a dozen members each).
//
// Pure functions: any thread.
#pragma once

#include <cstddef>
#include <string>

namespace netlink {

constexpr size_t kMaxPayloadValues = 500000; // values (member values, elements, containers; not names)
constexpr size_t kMaxPayloadDepth = 64;      // nested objects and arrays

struct PayloadShape {
    size_t values = 0;
    size_t depth = 0;    // the deepest nesting met
    bool followed = true; // false: a comment mark the measure could not follow
};

// The shape of a payload as the reader would read it (above). The count
// stops once it is past a bound or at a mark it cannot follow.
[[nodiscard]] PayloadShape measurePayload(const std::string& payload);

// Whether the payload was followed to its end and is within both bounds.
[[nodiscard]] bool payloadWithinBounds(const PayloadShape& shape);

} // namespace netlink
