// How much a received JSON payload may hold before it is parsed: a count of
// values and a depth of nesting. One server frame may carry 4 MiB; parsed
// whole, a 4 MiB array of small numbers takes half a gigabyte and most of a
// minute. The link measures a payload with one pass over its bytes (strings
// skipped, escapes honoured) and drops a frame past either bound.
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
    size_t depth = 0; // the deepest nesting met
};

// The shape of a payload that begins (after blanks) with '{' or '['; a
// payload that does not is not JSON text to be bounded and measures zero.
// The count stops once it is past a bound.
[[nodiscard]] PayloadShape measurePayload(const std::string& payload);

// Whether the payload is within both bounds.
[[nodiscard]] bool payloadWithinBounds(const PayloadShape& shape);

} // namespace netlink
