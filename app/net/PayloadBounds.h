// How much a received JSON payload may hold before it is parsed: a count of
// values and a depth of nesting. One server frame may carry 4 MiB; parsed
// whole, a 4 MiB array of small numbers takes half a gigabyte and most of a
// minute. The link measures a payload with one pass over its bytes and drops
// a frame past either bound.
//
// The measure reads the text in the grammar of the program's reader of
// bytes from outside (MYJson::Features::commentsRefused, which every parse
// of a received payload goes through): blanks between tokens are skipped;
// strings are skipped with their escapes honoured; nothing after the outer
// value counts, since the reader reads nothing there. A payload whose first
// token is not an object or an array (a bare value, or bytes that are not
// JSON, such as a stream's) gives the reader one value at most and measures
// zero. Inside the outer value, a '/' outside a string (the service's JSON
// never holds a comment) or a closing mark that does not close the
// container it stands in is text the measure does not follow: such a
// payload is out of bounds.
//
// The bounds leave room for the largest account a sign-in reply carries
// whole (20,000 cameras of a dozen members each).
//
// Pure functions: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace netlink {

constexpr size_t kMaxPayloadValues = 500000; // values (member values, elements, containers; not names)
constexpr size_t kMaxPayloadDepth = 64;      // nested objects and arrays

struct PayloadShape {
    size_t values = 0;
    size_t depth = 0;    // the deepest nesting met
    bool followed = true; // false: a mark the measure does not follow
};

// The shape of a payload as the reader would read it (above). The count
// stops once it is past a bound or at a mark it does not follow.
[[nodiscard]] PayloadShape measurePayload(std::string_view payload);

// Whether the payload was followed to its end and is within both bounds.
[[nodiscard]] bool payloadWithinBounds(const PayloadShape& shape);

// The JSON text of a received frame's payload, as its readers take it: for
// a stream record (command 84, any type: bytes for the camera view's
// intake, never JSON) nothing; for a reply of the storage-frame protocol
// (commands 86 and 93, type 1: one length byte L, L bytes of JSON text,
// then binary data) the L bytes, or nothing when L is not below the
// payload's length (such a reply is malformed and its JSON not read); for
// every other frame the whole payload. A view into `payload`. What this
// gives is all that is measured and all that the bus parses.
[[nodiscard]] std::string_view jsonTextOf(uint8_t cmd, uint8_t type, const std::string& payload);

// Whether a received frame's JSON text (above) may be read: followed to its
// end and within both bounds. Every road a frame from outside takes to a
// reader asks this first.
[[nodiscard]] bool jsonTextWithinBounds(uint8_t cmd, uint8_t type, const std::string& payload);

} // namespace netlink
