// The conversions under their usual global names: each converts the known
// byte and unit sequences, and stops on bad input, as the routine it
// stands for does.
#include "engine/base/ConvertUTF.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using tess::unicode::ConversionMode;
using tess::unicode::ConversionStatus;
using tess::unicode::lenientMode;
using tess::unicode::strictMode;
using tess::unicode::UTF16;
using tess::unicode::UTF32;
using tess::unicode::UTF8;
using Units = std::vector<uint32_t>;

struct Outcome {
    ConversionStatus status;
    size_t consumed;
    Units written;
};

// One call with `room` target units followed by a guard unit that must stay.
template <typename Source, typename Target>
Outcome call(ConversionStatus (*convert)(const Source*&, const Source*, Target*&, Target*, ConversionMode),
             const Units& input, ConversionMode mode, size_t room) {
    const std::vector<Source> source(input.begin(), input.end());
    constexpr Target kGuard = static_cast<Target>(0x5A);
    std::vector<Target> target(room + 1, kGuard);
    const Source* sourceCursor = source.data();
    Target* targetCursor = target.data();
    const ConversionStatus status =
        convert(sourceCursor, source.data() + source.size(), targetCursor, target.data() + room, mode);
    EXPECT_EQ(target[room], kGuard) << "wrote past the target end";
    return {status, static_cast<size_t>(sourceCursor - source.data()), Units(target.data(), targetCursor)};
}

using Runner = Outcome (*)(const Units&, ConversionMode, size_t);

Outcome utf8to16(const Units& in, ConversionMode mode, size_t room) { return call(ConvertUTF8toUTF16, in, mode, room); }
Outcome utf8to32(const Units& in, ConversionMode mode, size_t room) { return call(ConvertUTF8toUTF32, in, mode, room); }
Outcome utf16to8(const Units& in, ConversionMode mode, size_t room) { return call(ConvertUTF16toUTF8, in, mode, room); }
Outcome utf16to32(const Units& in, ConversionMode mode, size_t room) { return call(ConvertUTF16toUTF32, in, mode, room); }
Outcome utf32to8(const Units& in, ConversionMode mode, size_t room) { return call(ConvertUTF32toUTF8, in, mode, room); }
Outcome utf32to16(const Units& in, ConversionMode mode, size_t room) { return call(ConvertUTF32toUTF16, in, mode, room); }

std::string hex(const Units& units) {
    std::string text;
    for (uint32_t unit : units) {
        char digits[12];
        std::snprintf(digits, sizeof digits, "%X ", unit);
        text += digits;
    }
    return text;
}

struct Case {
    const char* what;
    Runner run;
    Units input;
    ConversionMode mode;
    size_t room;
    ConversionStatus status;
    size_t consumed;
    Units written;
};

TEST(ConvertUTFNames, EachConvertsKnownSequencesAndStopsOnBadInput) {
    using tess::unicode::converted;
    using tess::unicode::sourceMalformed;
    using tess::unicode::sourceTruncated;
    using tess::unicode::targetExhausted;
    const Case cases[] = {
        // UTF-8 to UTF-16
        {"8>16 U+10000 as a pair", utf8to16, {0xF0, 0x90, 0x80, 0x80}, strictMode, 8, converted, 4, {0xD800, 0xDC00}},
        {"8>16 mixed", utf8to16, {0x41, 0xC3, 0xA9, 0xE6, 0x97, 0xA5}, strictMode, 8, converted, 6, {0x41, 0xE9, 0x65E5}},
        {"8>16 encoded surrogate", utf8to16, {0x41, 0xED, 0xA0, 0x80}, lenientMode, 8, sourceMalformed, 1, {0x41}},
        {"8>16 overlong", utf8to16, {0xC0, 0x80}, strictMode, 8, sourceMalformed, 0, {}},
        {"8>16 cut at the end", utf8to16, {0xE2, 0x82}, strictMode, 8, sourceTruncated, 0, {}},
        {"8>16 pair with one unit left", utf8to16, {0xF0, 0x90, 0x80, 0x80}, strictMode, 1, targetExhausted, 0, {}},
        // UTF-8 to UTF-32
        {"8>32 U+10000", utf8to32, {0xF0, 0x90, 0x80, 0x80}, strictMode, 4, converted, 4, {0x10000}},
        {"8>32 above U+10FFFF", utf8to32, {0xF4, 0x90, 0x80, 0x80}, lenientMode, 4, sourceMalformed, 0, {}},
        {"8>32 lone FF at the end", utf8to32, {0xFF}, strictMode, 4, sourceTruncated, 0, {}},
        {"8>32 FF and five more", utf8to32, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80}, strictMode, 8, sourceMalformed, 0, {}},
        // UTF-16 to UTF-8
        {"16>8 pair", utf16to8, {0xD800, 0xDC00}, strictMode, 8, converted, 2, {0xF0, 0x90, 0x80, 0x80}},
        {"16>8 high surrogate last", utf16to8, {0x41, 0xD800}, lenientMode, 8, sourceTruncated, 1, {0x41}},
        {"16>8 lone high, strict", utf16to8, {0xD800, 0x41}, strictMode, 8, sourceMalformed, 0, {}},
        {"16>8 lone high, lenient", utf16to8, {0xD800, 0x41}, lenientMode, 8, converted, 2, {0xED, 0xA0, 0x80, 0x41}},
        {"16>8 no room for three bytes", utf16to8, {0x41, 0x65E5}, strictMode, 3, targetExhausted, 1, {0x41}},
        // UTF-16 to UTF-32
        {"16>32 pair", utf16to32, {0xDBFF, 0xDFFF}, strictMode, 2, converted, 2, {0x10FFFF}},
        {"16>32 lone low, strict", utf16to32, {0xDC00}, strictMode, 2, sourceMalformed, 0, {}},
        {"16>32 lone high, lenient", utf16to32, {0xD800, 0x41}, lenientMode, 2, converted, 2, {0xD800, 0x41}},
        {"16>32 high surrogate alone", utf16to32, {0xD800}, strictMode, 2, sourceTruncated, 0, {}},
        // UTF-32 to UTF-8
        {"32>8 four lengths", utf32to8, {0x41, 0xE9, 0x65E5, 0x1F600}, strictMode, 16, converted, 4,
         {0x41, 0xC3, 0xA9, 0xE6, 0x97, 0xA5, 0xF0, 0x9F, 0x98, 0x80}},
        {"32>8 above U+10FFFF goes on", utf32to8, {0x110000, 0x41}, strictMode, 8, sourceMalformed, 2,
         {0xEF, 0xBF, 0xBD, 0x41}},
        {"32>8 surrogate, strict", utf32to8, {0xD800}, strictMode, 8, sourceMalformed, 0, {}},
        {"32>8 surrogate, lenient", utf32to8, {0xD800}, lenientMode, 8, converted, 1, {0xED, 0xA0, 0x80}},
        // UTF-32 to UTF-16
        {"32>16 above U+10FFFF, strict, skipped", utf32to16, {0x110000, 0x41}, strictMode, 4, sourceMalformed, 2, {0x41}},
        {"32>16 above U+10FFFF, lenient", utf32to16, {0x110000, 0x41}, lenientMode, 4, converted, 2, {0xFFFD, 0x41}},
        {"32>16 surrogate, lenient", utf32to16, {0xDC00}, lenientMode, 4, converted, 1, {0xFFFD}},
        {"32>16 pair with one unit left", utf32to16, {0x10000}, strictMode, 1, targetExhausted, 0, {}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = c.run(c.input, c.mode, c.room);
        EXPECT_EQ(outcome.status, c.status) << c.what;
        EXPECT_EQ(outcome.consumed, c.consumed) << c.what;
        EXPECT_EQ(hex(outcome.written), hex(c.written)) << c.what;
    }
}

} // namespace
