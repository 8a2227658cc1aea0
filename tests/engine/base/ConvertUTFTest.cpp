/*
 * Checks the conversions between UTF-8, UTF-16 and UTF-32 and the character count for status,
 * consumed units and written units. One template runs a conversion over widened uint32_t units and
 * returns a Result, so that a single table row can serve several target forms. Hand-written tables
 * cover well-formed and ill-formed sources, the two modes and targets that are too small. The last
 * test writes pseudo-random cases to a file, lets python3 decode them and compares its answers
 * with the strict conversions. The cases carry units as numbers until they are turned into
 * little-endian hex for that exchange.
 */
#include "engine/base/ConvertUTF.h"

#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tess::unicode {
namespace {

using Units = std::vector<uint32_t>;

// Both counts are taken from the cursors the conversion moved, so a test sees where it stopped as
// well as why. A malformed source at unit 1 shows as consumed 1, with the units of the first
// character in written.
struct Result {
    ConversionStatus status;
    size_t consumed;  // source units before the source cursor
    Units written;    // target units before the target cursor
};

// Runs one conversion with `room` target units (a generous default) and a
// guard unit after them that must stay untouched.
template <typename Source, typename Target, typename Convert>
Result run(Convert convert, const Units& input, ConversionMode mode, size_t room = SIZE_MAX) {
    // Each uint32_t is narrowed to the source type here, so a table must list values that fit: a
    // UTF-8 row holds bytes, a UTF-16 row values up to 0xFFFF.
    std::vector<Source> source(input.begin(), input.end());
    if (room == SIZE_MAX) {
        // Four target units for each source unit cover the worst case, a UTF-32 value that becomes
        // four UTF-8 bytes. Empty input gives room 0, which leaves just the guard unit in the
        // target.
        room = input.size() * 4;
    }
    constexpr Target kGuard = static_cast<Target>(0x5A);
    // All units start with the guard's value, but the check below reads the one at index room,
    // just past the end the conversion is told about. The value fits in a byte, so the same
    // constant serves all three target types.
    std::vector<Target> target(room + 1, kGuard);
    const Source* sourceCursor = source.data();
    Target* targetCursor = target.data();
    ConversionStatus status =
        convert(sourceCursor, source.data() + source.size(), targetCursor, target.data() + room, mode);
    EXPECT_EQ(target[room], kGuard) << "wrote past the target end";
    // The cursors are passed by reference and have moved by now. Building Units from the pointer
    // range widens every target unit back to uint32_t, so results of different widths compare with
    // the same tables.
    return {status, static_cast<size_t>(sourceCursor - source.data()),
            Units(target.data(), targetCursor)};
}

// This wrapper and the five after it fix the source and target types, which the template cannot
// deduce from Units. The types must match the conversion's own pointer types or the call does not
// compile.
Result utf8to16(const Units& in, ConversionMode mode, size_t room = SIZE_MAX) {
    return run<UTF8, UTF16>(convertUTF8toUTF16, in, mode, room);
}
Result utf8to32(const Units& in, ConversionMode mode, size_t room = SIZE_MAX) {
    return run<UTF8, UTF32>(convertUTF8toUTF32, in, mode, room);
}
Result utf16to8(const Units& in, ConversionMode mode, size_t room = SIZE_MAX) {
    return run<UTF16, UTF8>(convertUTF16toUTF8, in, mode, room);
}
Result utf16to32(const Units& in, ConversionMode mode, size_t room = SIZE_MAX) {
    return run<UTF16, UTF32>(convertUTF16toUTF32, in, mode, room);
}
Result utf32to8(const Units& in, ConversionMode mode, size_t room = SIZE_MAX) {
    return run<UTF32, UTF8>(convertUTF32toUTF8, in, mode, room);
}
Result utf32to16(const Units& in, ConversionMode mode, size_t room = SIZE_MAX) {
    return run<UTF32, UTF16>(convertUTF32toUTF16, in, mode, room);
}

// Each unit becomes upper-case hex and a space, so 0x41 and 0x20AC give "41 20AC ". An empty
// vector gives an empty string.
std::string hex(const Units& units) {
    std::string text;
    for (uint32_t unit : units) {
        // A 32-bit value needs at most eight digits, which with the space and the ending zero
        // makes ten characters.
        char digits[12];
        std::snprintf(digits, sizeof digits, "%X ", unit);
        text += digits;
    }
    return text;
}

// Written units are compared as hex text, so a failure prints the two sequences in the notation of
// the tables. The label names the row, since the line number is the same for all of them.
void expectResult(const Result& actual, ConversionStatus status, size_t consumed, const Units& written,
                  const std::string& label) {
    EXPECT_EQ(actual.status, status) << label;
    EXPECT_EQ(actual.consumed, consumed) << label;
    EXPECT_EQ(hex(actual.written), hex(written)) << label;
}

const ConversionMode kModes[] = {strictMode, lenientMode};

// UTF-8 input gets the same answer in strict and lenient mode, so rows carry no mode and each is
// run in both. The same status and consumed count are also expected for both target forms; only
// the written units differ.
TEST(ConvertUTF, Utf8SourcesFollowTheTableOfWellFormedSequencesInBothModes) {
    struct Row {
        Units bytes;
        ConversionStatus status;
        size_t consumed;
        Units utf16, utf32;
    };
    // As an example of a row, E2 82 AC holds the bits 2, 02 and 2C, which join to 0x2000 + 0x80 +
    // 0x2C = 0x20AC. F0 90 80 80 gives 0x10000, whose offset above 0x10000 is 0, hence the pair
    // D800 DC00. A lone FF is truncated while FF with five more bytes is malformed: the announced
    // length is compared with what is left before the bytes are judged.
    const Row rows[] = {
        {{}, converted, 0, {}, {}},
        {{0x41, 0x00, 0x7F}, converted, 3, {0x41, 0, 0x7F}, {0x41, 0, 0x7F}},
        {{0xC2, 0x80, 0xDF, 0xBF}, converted, 4, {0x80, 0x7FF}, {0x80, 0x7FF}},
        {{0xE0, 0xA0, 0x80}, converted, 3, {0x800}, {0x800}},
        {{0xE2, 0x82, 0xAC}, converted, 3, {0x20AC}, {0x20AC}},
        {{0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80}, converted, 6, {0xD7FF, 0xE000}, {0xD7FF, 0xE000}},
        {{0xEF, 0xBF, 0xBF}, converted, 3, {0xFFFF}, {0xFFFF}},
        {{0xF0, 0x90, 0x80, 0x80}, converted, 4, {0xD800, 0xDC00}, {0x10000}},
        {{0xF4, 0x8F, 0xBF, 0xBF}, converted, 4, {0xDBFF, 0xDFFF}, {0x10FFFF}},
        // Ill-formed: stop at the lead byte, keep what came before.
        {{0xED, 0xA0, 0x80}, sourceMalformed, 0, {}, {}},        // encoded surrogate
        {{0xED, 0xBF, 0xBF}, sourceMalformed, 0, {}, {}},        // encoded surrogate
        {{0x41, 0xC0, 0x80}, sourceMalformed, 1, {0x41}, {0x41}}, // overlong NUL
        {{0xC1, 0xBF}, sourceMalformed, 0, {}, {}},               // overlong
        {{0xE0, 0x9F, 0xBF}, sourceMalformed, 0, {}, {}},         // overlong
        {{0xF0, 0x8F, 0xBF, 0xBF}, sourceMalformed, 0, {}, {}},   // overlong
        {{0xF4, 0x90, 0x80, 0x80}, sourceMalformed, 0, {}, {}},   // above U+10FFFF
        {{0xF5, 0x80, 0x80, 0x80}, sourceMalformed, 0, {}, {}},   // above U+10FFFF
        {{0x80}, sourceMalformed, 0, {}, {}},                     // stray continuation
        {{0x41, 0xBF, 0x42}, sourceMalformed, 1, {0x41}, {0x41}}, // stray continuation
        {{0xC2, 0x41}, sourceMalformed, 0, {}, {}},               // missing continuation
        {{0xE2, 0x82, 0x41}, sourceMalformed, 0, {}, {}},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, sourceMalformed, 0, {}, {}},       // five bytes
        {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, sourceMalformed, 0, {}, {}}, // six bytes
        {{0xFF, 0x80, 0x80, 0x80, 0x80, 0x80}, sourceMalformed, 0, {}, {}},
        // Cut off by the end: truncated, even when also ill-formed.
        {{0xE2, 0x82}, sourceTruncated, 0, {}, {}},
        {{0x78, 0xE2, 0x82}, sourceTruncated, 1, {0x78}, {0x78}},
        {{0xF0, 0x90, 0x80}, sourceTruncated, 0, {}, {}},
        {{0xC2}, sourceTruncated, 0, {}, {}},
        {{0xFF}, sourceTruncated, 0, {}, {}},  // its table length is 6
        {{0xED, 0xA0}, sourceTruncated, 0, {}, {}},
    };
    for (const Row& row : rows) {
        for (ConversionMode mode : kModes) {
            // The mode is part of the label because both runs of a row expect the same values, and
            // a failure would otherwise not tell which run it came from.
            const std::string label = hex(row.bytes) + (mode == strictMode ? "strict" : "lenient");
            expectResult(utf8to16(row.bytes, mode), row.status, row.consumed, row.utf16, label);
            expectResult(utf8to32(row.bytes, mode), row.status, row.consumed, row.utf32, label);
        }
    }
}

// Here the mode decides the outcome, so each row names the one it is run in. Both target forms
// must agree on status and consumed units, and a pair counts as two consumed units.
TEST(ConvertUTF, Utf16SourcesPairSurrogatesAndTreatLoneOnesByMode) {
    struct Row {
        Units units;
        ConversionMode mode;
        ConversionStatus status;
        size_t consumed;
        Units utf8, utf32;
    };
    // In D800 D800 DC00 the first unit is followed by another high surrogate and so stands alone.
    // Strict mode stops at it with nothing consumed; lenient mode writes it as ED A0 80 and then
    // still joins the other two to 0x10000. In DC00 D800 the lenient run passes the low surrogate
    // and then stops at the last unit, which might be half of a pair, so consumed is 1.
    const Row rows[] = {
        {{}, strictMode, converted, 0, {}, {}},
        {{0x41, 0x7F, 0x80}, strictMode, converted, 3, {0x41, 0x7F, 0xC2, 0x80}, {0x41, 0x7F, 0x80}},
        {{0x7FF, 0x800}, strictMode, converted, 2, {0xDF, 0xBF, 0xE0, 0xA0, 0x80}, {0x7FF, 0x800}},
        {{0xFFFF, 0xFEFF}, strictMode, converted, 2, {0xEF, 0xBF, 0xBF, 0xEF, 0xBB, 0xBF}, {0xFFFF, 0xFEFF}},
        {{0xD800, 0xDC00}, strictMode, converted, 2, {0xF0, 0x90, 0x80, 0x80}, {0x10000}},
        {{0xDBFF, 0xDFFF}, lenientMode, converted, 2, {0xF4, 0x8F, 0xBF, 0xBF}, {0x10FFFF}},
        // A high surrogate as the last unit is truncated in both modes.
        {{0xD800}, strictMode, sourceTruncated, 0, {}, {}},
        {{0xD800}, lenientMode, sourceTruncated, 0, {}, {}},
        {{0x41, 0xDBFF}, lenientMode, sourceTruncated, 1, {0x41}, {0x41}},
        // Lone surrogates: malformed in strictMode, their own value in lenientMode.
        {{0xD800, 0x41}, strictMode, sourceMalformed, 0, {}, {}},
        {{0xD800, 0x41}, lenientMode, converted, 2, {0xED, 0xA0, 0x80, 0x41}, {0xD800, 0x41}},
        {{0x41, 0xDC00, 0x42}, strictMode, sourceMalformed, 1, {0x41}, {0x41}},
        {{0x41, 0xDC00, 0x42}, lenientMode, converted, 3, {0x41, 0xED, 0xB0, 0x80, 0x42}, {0x41, 0xDC00, 0x42}},
        {{0xD800, 0xD800, 0xDC00}, strictMode, sourceMalformed, 0, {}, {}},
        {{0xD800, 0xD800, 0xDC00}, lenientMode, converted, 3, {0xED, 0xA0, 0x80, 0xF0, 0x90, 0x80, 0x80},
         {0xD800, 0x10000}},
        {{0xDC00, 0xD800}, lenientMode, sourceTruncated, 1, {0xED, 0xB0, 0x80}, {0xDC00}},
    };
    for (const Row& row : rows) {
        const std::string label = hex(row.units) + (row.mode == strictMode ? "strict" : "lenient");
        expectResult(utf16to8(row.units, row.mode), row.status, row.consumed, row.utf8, label);
        expectResult(utf16to32(row.units, row.mode), row.status, row.consumed, row.utf32, label);
    }
}

// The two target forms treat bad values differently, so each row holds a separate status, count
// and output for UTF-8 and UTF-16.
TEST(ConvertUTF, Utf32SourcesReplaceOrSkipValuesAboveTheLastCodePoint) {
    struct Row {
        Units values;
        ConversionMode mode;
        ConversionStatus utf8Status;
        size_t utf8Consumed;
        Units utf8;
        ConversionStatus utf16Status;
        size_t utf16Consumed;
        Units utf16;
    };
    // U+FFFD in UTF-8: the bits of 0xFFFD split into F, 3F and 3D, and with the marker bits they
    // become EF BF BD.
    const Units fffd8 = {0xEF, 0xBF, 0xBD};
    // Malformed does not always mean that the conversion stopped. For 110000 41 in strict mode the
    // status is sourceMalformed although both values are consumed and 0x41 is written, whereas for
    // a strict D800 the cursor stays in front of the value. The consumed count is what tells the
    // two apart.
    const Row rows[] = {
        {{0x41, 0x10000, 0x10FFFF}, strictMode, converted, 3, {0x41, 0xF0, 0x90, 0x80, 0x80, 0xF4, 0x8F, 0xBF, 0xBF},
         converted, 3, {0x41, 0xD800, 0xDC00, 0xDBFF, 0xDFFF}},
        // Above U+10FFFF: UTF-8 writes U+FFFD and goes on, malformed in both
        // modes; UTF-16 skips it (strict) or writes U+FFFD (lenient).
        {{0x110000}, strictMode, sourceMalformed, 1, fffd8, sourceMalformed, 1, {}},
        {{0x110000}, lenientMode, sourceMalformed, 1, fffd8, converted, 1, {0xFFFD}},
        {{0x110000, 0x41}, strictMode, sourceMalformed, 2, {0xEF, 0xBF, 0xBD, 0x41}, sourceMalformed, 2, {0x41}},
        {{0xFFFFFFFF, 0x41}, lenientMode, sourceMalformed, 2, {0xEF, 0xBF, 0xBD, 0x41}, converted, 2, {0xFFFD, 0x41}},
        // Surrogate values: stop in strictMode; lenient UTF-8 keeps the
        // three-byte form, lenient UTF-16 writes U+FFFD.
        {{0xD800}, strictMode, sourceMalformed, 0, {}, sourceMalformed, 0, {}},
        {{0x41, 0xDFFF, 0x42}, strictMode, sourceMalformed, 1, {0x41}, sourceMalformed, 1, {0x41}},
        {{0xD800}, lenientMode, converted, 1, {0xED, 0xA0, 0x80}, converted, 1, {0xFFFD}},
        // A later stop replaces the carried-on status.
        {{0x110000, 0xD800}, strictMode, sourceMalformed, 1, fffd8, sourceMalformed, 1, {}},
    };
    for (const Row& row : rows) {
        const std::string label = hex(row.values) + (row.mode == strictMode ? "strict" : "lenient");
        expectResult(utf32to8(row.values, row.mode), row.utf8Status, row.utf8Consumed, row.utf8, label);
        expectResult(utf32to16(row.values, row.mode), row.utf16Status, row.utf16Consumed, row.utf16, label);
    }
}

// Running out of room must leave both cursors at the last whole character, so that a caller can go
// on from there with a new target. The rows cover each of the six conversions with a target that
// is one or more units too short.
TEST(ConvertUTF, ACharacterThatDoesNotFitIsNotWrittenAndNotConsumed) {
    struct Row {
        const char* name;
        // The conversion has already run when the row is built, because each row needs its own
        // function and room. The loop below just compares.
        Result result;
        size_t consumed;
        Units written;
    };
    // Traced for "16to8 three bytes into two": 0x41 takes one of the three bytes, 0x20AC needs
    // three and finds two, so one unit is consumed and 41 is all that is written. In "32to8 stop
    // replaces malformed" the replacement fills the target, and the status is then the later stop
    // rather than sourceMalformed. The last row expects a stop even for a value that strict UTF-16
    // would skip without writing.
    const Row rows[] = {
        {"8to16 pair into one unit", utf8to16({0xF0, 0x90, 0x80, 0x80}, strictMode, 1), 0, {}},
        {"8to16 second character", utf8to16({0x41, 0xF0, 0x90, 0x80, 0x80}, strictMode, 2), 1, {0x41}},
        {"8to16 no room", utf8to16({0x41}, strictMode, 0), 0, {}},
        {"8to32 no room after one", utf8to32({0x41, 0x42}, strictMode, 1), 1, {0x41}},
        {"16to8 pair into three bytes", utf16to8({0xD800, 0xDC00}, strictMode, 3), 0, {}},
        {"16to8 three bytes into two", utf16to8({0x41, 0x20AC}, strictMode, 3), 1, {0x41}},
        {"16to32 pair no room", utf16to32({0xD800, 0xDC00}, strictMode, 0), 0, {}},
        {"32to8 four bytes into three", utf32to8({0x10000}, strictMode, 3), 0, {}},
        {"32to8 replacement into two", utf32to8({0x110000}, strictMode, 2), 0, {}},
        {"32to8 stop replaces malformed", utf32to8({0x110000, 0x41}, strictMode, 3), 1, {0xEF, 0xBF, 0xBD}},
        {"32to16 pair into one unit", utf32to16({0x10000}, strictMode, 1), 0, {}},
        {"32to16 no room before a skipped value", utf32to16({0x110000}, strictMode, 0), 0, {}},
    };
    for (const Row& row : rows) {
        expectResult(row.result, targetExhausted, row.consumed, row.written, row.name);
    }
}

// The count is of characters, not bytes, and one ill-formed sequence makes the whole answer 0
// instead of the count so far. An empty text also gives 0, so the result alone does not tell these
// cases apart.
TEST(ConvertUTF, CharacterCountStopsAtZeroAndIsZeroForIllFormedText) {
    struct Row {
        std::string text;
        int count;
    };
    // The third text has 1 + 2 + 3 + 4 = 10 bytes and four characters. Rows with a zero inside
    // pass their length to std::string, since the constructor from a plain literal would end at
    // that zero.
    const Row rows[] = {
        {"", 0},
        {"hello", 5},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 4},
        {std::string("ab\0cd", 5), 2},
        {"ab\x80", 0},
        {"ab\xE2\x82", 0},
        {std::string("\xE2\0\x82", 3), 0},
        {"\xED\xA0\x80", 0},
        {"\xC0\x80", 0},
        {"\xF4\x90\x80\x80", 0},
    };
    for (const Row& row : rows) {
        // The function gets a pointer and no length, so it depends on the zero that c_str() puts
        // at the end. That zero is also what cuts off the sequence E2 82 in "ab\xE2\x82".
        EXPECT_EQ(getUTF8StringLength(reinterpret_cast<const UTF8*>(row.text.c_str())), row.count)
            << hex(Units(row.text.begin(), row.text.end()));
    }
}

// Random texts in every form, built mostly from the units around the
// boundaries of the encodings, checked in strictMode against python3's own
// codecs: a text converts exactly when python accepts it, and to the same
// units in every other form.
struct PythonCase {
    int width;  // bytes per source unit: 1, 2 or 4
    Units units;
};

// The seed is fixed and the numbers are taken straight from the generator with %, not through a
// distribution, whose results may differ between standard libraries. Every run therefore checks
// the same 4000 cases. Adding or removing one call of random() changes all cases after it.
std::vector<PythonCase> randomCases() {
    std::mt19937 random(2024);
    // Three times out of four the value comes from the given list, otherwise it is a number from 0
    // to randomLimit inclusive.
    auto pick = [&](const Units& interesting, uint32_t randomLimit) {
        if (random() % 4 != 0) {
            return interesting[random() % interesting.size()];
        }
        // The sum is made in 64 bits: with a limit of 0xFFFFFFFF, adding 1 in 32 bits would wrap
        // to 0 and the remainder would divide by zero.
        return static_cast<uint32_t>(random() % (uint64_t{randomLimit} + 1));
    };
    // UTF-8 is built from sequences: a lead byte followed by about as many
    // continuation bytes as it announces, so near misses are common.
    const Units leads = {0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF,
                         0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFC, 0xFF};
    const Units continuations = {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF};
    // A quarter of the calls add one ASCII byte and a quarter add any byte at all. The other half
    // add a lead byte with its continuation bytes.
    auto appendSequence = [&](Units& out) {
        switch (random() % 4) {
        case 0: out.push_back(random() % 0x80); return;
        case 1: out.push_back(random() % 0x100); return;
        default: break;
        }
        const uint32_t lead = leads[random() % leads.size()];
        out.push_back(lead);
        // The ranges follow the length the lead announces, also for leads that are not legal: C0
        // gets 1 byte, E1 gets 2, F5 gets 3, F8 gets 4 and FF gets 5.
        int trailing = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
        // One sequence in eight is a byte short, so the next sequence or the end of the text
        // follows too early. A lead such as C2 then has no continuation byte.
        if (random() % 8 == 0) {
            --trailing;
        }
        for (int t = 0; t < trailing; ++t) {
            out.push_back(random() % 2 ? continuations[random() % continuations.size()] : 0x80 + random() % 0x40);
        }
    };
    // Four of the fourteen units are surrogates, so whole pairs, lone halves and halves in the
    // wrong order can all turn up.
    const Units units16 = {0x0000, 0x0041, 0x00E9, 0x07FF, 0x0800, 0xD7FF, 0xD800, 0xDBFF,
                           0xDC00, 0xDFFF, 0xE000, 0xFEFF, 0xFFFE, 0xFFFF};
    const Units values32 = {0x0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xD800, 0xDFFF, 0xE000, 0xFFFF,
                            0x10000, 0x10FFFF, 0x110000, 0x7FFFFFFF, 0xFFFFFFFF};
    std::vector<PythonCase> cases;
    for (int i = 0; i < 4000; ++i) {
        PythonCase c{1, {}};
        // Lengths run from 0 to 6, so empty texts are among the cases. For UTF-8 the length counts
        // calls of appendSequence, which may each add up to six bytes.
        const size_t length = random() % 7;
        const int kind = i % 3;
        for (size_t n = 0; n < length; ++n) {
            if (kind == 0) {
                appendSequence(c.units);
            } else if (kind == 1) {
                c.width = 2;
                c.units.push_back(pick(units16, 0xFFFF));
            } else {
                c.width = 4;
                // Half of the random values are limited to 0x10FFFF, because numbers from the full
                // 32-bit range would almost all lie above the last code point and be rejected.
                c.units.push_back(pick(values32, random() % 2 ? 0x10FFFF : 0xFFFFFFFF));
            }
        }
        // The loop above does not run for an empty text and would leave its width at 1, so the
        // width is set again from the kind.
        c.width = kind == 0 ? 1 : kind == 1 ? 2 : 4;
        cases.push_back(c);
    }
    return cases;
}

// The lowest byte comes first, as in Python's -le codecs, and the digits are lower case, as
// bytes.hex() writes them. The unit 0x20AC with width 2 gives "ac20".
std::string littleEndianHex(const Units& units, int width) {
    std::string text;
    for (uint32_t unit : units) {
        for (int b = 0; b < width; ++b) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", (unit >> (8 * b)) & 0xFF);
            text += digits;
        }
    }
    return text;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    // getline reports no part after a final separator, so it is added here. An empty text comes
    // back from python as ",,", which getline splits into two empty parts; this makes it the three
    // forms the caller asks for. An empty input string gives no parts.
    if (!text.empty() && text.back() == separator) {
        parts.push_back("");
    }
    return parts;
}

TEST(ConvertUTF, StrictConversionsAgreeWithPythonsCodecs) {
    tess::test::TempHome home;
    const std::vector<PythonCase> cases = randomCases();
    const std::string path = home.file("cases.txt");
    {
        // The stream lives in its own block so that it is closed, and its contents written out,
        // before python opens the file.
        std::ofstream file(path);
        for (const PythonCase& c : cases) {
            file << c.width << " " << littleEndianHex(c.units, c.width) << "\n";
        }
    }
    // Python prints one line for each line it reads, either ERR or the text in the three forms,
    // and the loop below matches them by index. The codec names state the byte order, so an FEFF
    // at the start stays a character instead of being taken as a byte order mark. An empty case is
    // a width and no digits, which decodes to an empty text.
    const tess::test::RunResult python = tess::test::runPython(
        "import sys\n"
        "codecs = {'1': 'utf-8', '2': 'utf-16-le', '4': 'utf-32-le'}\n"
        "for line in open(sys.argv[1]):\n"
        "    width, _, data = line.strip().partition(' ')\n"
        "    try:\n"
        "        text = bytes.fromhex(data).decode(codecs[width])\n"
        "    except UnicodeDecodeError:\n"
        "        print('ERR')\n"
        "        continue\n"
        "    print(','.join(text.encode(c).hex() for c in ('utf-8', 'utf-16-le', 'utf-32-le')))\n",
        {path});
    ASSERT_EQ(python.exitCode, 0);
    const std::string& output = python.output;

    const std::vector<std::string> lines = split(output, '\n');
    // The output ends with a line break, after which split adds an empty part, so there may be
    // more lines than cases.
    ASSERT_GE(lines.size(), cases.size());
    int accepted = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const PythonCase& c = cases[i];
        const std::string label = std::to_string(c.width) + ": " + hex(c.units);
        Result a, b;
        // Each source form has two targets, and the widths tell which of python's forms belongs to
        // which result.
        int widthA, widthB;
        if (c.width == 1) {
            a = utf8to16(c.units, strictMode), widthA = 2;
            b = utf8to32(c.units, strictMode), widthB = 4;
        } else if (c.width == 2) {
            a = utf16to8(c.units, strictMode), widthA = 1;
            b = utf16to32(c.units, strictMode), widthB = 4;
        } else {
            a = utf32to8(c.units, strictMode), widthA = 1;
            b = utf32to16(c.units, strictMode), widthB = 2;
        }
        // Python's refusal has no counterpart to the separate statuses, so any status other than
        // converted agrees with it.
        if (lines[i] == "ERR") {
            EXPECT_NE(a.status, converted) << label;
            EXPECT_NE(b.status, converted) << label;
            continue;
        }
        ++accepted;
        const std::vector<std::string> forms = split(lines[i], ',');
        ASSERT_EQ(forms.size(), 3u) << lines[i];
        // Python prints the forms in the order UTF-8, UTF-16, UTF-32, which puts widths 1, 2 and 4
        // at indexes 0, 1 and 2.
        auto expected = [&](int width) { return forms[width == 1 ? 0 : width == 2 ? 1 : 2]; };
        EXPECT_EQ(a.status, converted) << label;
        EXPECT_EQ(b.status, converted) << label;
        EXPECT_EQ(a.consumed, c.units.size()) << label;
        EXPECT_EQ(littleEndianHex(a.written, widthA), expected(widthA)) << label;
        EXPECT_EQ(littleEndianHex(b.written, widthB), expected(widthB)) << label;
    }
    // Both outcomes must be well represented for the comparison to mean much.
    EXPECT_GT(accepted, 800) << "of " << cases.size();
    // With 4000 cases the two bounds ask for more than a fifth accepted and more than a fifth
    // refused.
    EXPECT_LT(accepted, 3200);
}

} // namespace
} // namespace tess::unicode
