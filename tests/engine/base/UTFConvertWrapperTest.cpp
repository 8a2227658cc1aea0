// The UTF wrappers and the UTF-8 legality checks under them: tables of
// well-formed and ill-formed input with the cursor and error positions the
// callers rely on.
#include "engine/base/UTFConvertWrapper.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::utf {
namespace {

// Builds input from byte values. Ints avoid the narrowing error that values above 0x7F can give in
// a list of char, and each byte stands alone, while a hex escape in a literal would swallow a
// following letter such as A. Zero bytes are kept.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TEST(UTF8Legality, SequencesAndStringsFollowTheWellFormedTable) {
    struct Case {
        const char* name;
        std::string input;
        bool legalFirstSequence;
        bool legalString;
        size_t stopAt; // cursor after isLegalUTF8String
    };
    // The first flag judges only the sequence at the start, the second the whole input. With 41 80
    // the first sequence is a good letter, yet the string is not legal and the cursor stops at 1.
    const std::vector<Case> cases = {
        {"ascii", "Ab", true, true, 2},
        {"two-byte", bytes({0xC3, 0xA9}), true, true, 2},
        {"three-byte then ascii", bytes({0xE2, 0x82, 0xAC, 0x41}), true, true, 4},
        {"four-byte", bytes({0xF0, 0x90, 0x80, 0x80}), true, true, 4},
        {"encoded surrogate", bytes({0xED, 0xA0, 0x80}), false, false, 0},
        {"overlong", bytes({0xC0, 0x80}), false, false, 0},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), false, false, 0},
        {"stray continuation after ascii", bytes({0x41, 0x80}), true, false, 1},
        {"cut off at the end", bytes({0x41, 0xE2, 0x82}), true, false, 1},
        {"lone FF", bytes({0xFF}), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* begin = reinterpret_cast<const UTF8*>(c.input.data());
        const UTF8* end = begin + c.input.size();
        EXPECT_EQ(unicode::isLegalUTF8Sequence(begin, end), c.legalFirstSequence);
        // The check moves this cursor over each legal sequence and leaves it at the start of the
        // first bad one. For 41 E2 82 that is 1, where the incomplete sequence begins, and not the
        // end of the input.
        const UTF8* cursor = begin;
        EXPECT_EQ(unicode::isLegalUTF8String(cursor, end), c.legalString);
        EXPECT_EQ(size_t(cursor - begin), c.stopAt);
    }
}

TEST(UTF8Legality, LeadByteLengthsComeFromTheLeadAlone) {
    // The length says nothing about legality. A continuation byte such as 0x80 gives 1, 0xC0 gives
    // 2, and leads from 0xF8 up give 5 or 6, although none of them can start a well-formed
    // sequence.
    const std::vector<std::pair<int, unsigned>> cases = {
        {0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
        {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6}};
    for (const auto& [lead, length] : cases) {
        EXPECT_EQ(unicode::getNumBytesForUTF8(static_cast<UTF8>(lead)), length) << lead;
    }
}

TEST(ConvertUTF8toWide, ConvertsAtEveryWidthAndReportsTheBadLeadByte) {
    struct Case {
        const char* name;
        std::string input;
        bool ok;
        std::vector<uint32_t> units16;
        std::vector<uint32_t> units32;
        size_t errorAt;
    };
    // U+10000 needs two units in UTF-16, D800 and DC00, but one in UTF-32, hence the two lists.
    // The error offset counts input bytes and is used only in the rows that fail.
    const std::vector<Case> cases = {
        {"mixed", bytes({0x41, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xF0, 0x90, 0x80, 0x80}), true,
         {0x41, 0xE9, 0x4E2D, 0xD800, 0xDC00}, {0x41, 0xE9, 0x4E2D, 0x10000}, 0},
        {"embedded zero", std::string("a\0b", 3), true, {0x61, 0, 0x62}, {0x61, 0, 0x62}, 0},
        {"illegal in the middle", bytes({0x41, 0x42, 0xC0, 0x80, 0x43}), false, {}, {}, 2},
        {"cut off", bytes({0x41, 0xE2, 0x82}), false, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (unsigned width : {1u, 2u, 4u}) {
            // One input byte gives at most one output unit, so input size times width is always
            // enough. The filler byte makes an unwanted write visible.
            std::vector<char> buffer(c.input.size() * width + 8, '\x5A');
            char* cursor = buffer.data();
            const UTF8* error = nullptr;
            const bool ok = ConvertUTF8toWide(width, c.input, cursor, error);
            EXPECT_EQ(ok, c.ok) << width;
            if (!c.ok) {
                EXPECT_EQ(cursor, buffer.data()) << "cursor stays on failure, width " << width;
                // The error points into the caller's own input, so it is good only as long as that
                // text lives unchanged. In 41 42 C0 80 43 it is the C0 at offset 2, the lead of
                // the bad sequence.
                EXPECT_EQ(error, reinterpret_cast<const UTF8*>(c.input.data()) + c.errorAt);
                // Only a width of 1 promises an untouched buffer here; for the wider forms a
                // failure is judged by the cursor and the error alone.
                if (width == 1) {
                    EXPECT_EQ(buffer[0], '\x5A') << "nothing copied";
                }
                continue;
            }
            if (width == 1) {
                EXPECT_EQ(std::string(buffer.data(), cursor), c.input);
            } else if (width == 2) {
                const auto* u = reinterpret_cast<const char16_t*>(buffer.data());
                // After a success the cursor stands one past the last unit written, so it serves
                // as the end of the range. No terminator is needed, and the embedded zero counts
                // as a unit.
                EXPECT_EQ(std::vector<uint32_t>(u, reinterpret_cast<const char16_t*>(cursor)),
                          c.units16);
            } else {
                const auto* u = reinterpret_cast<const char32_t*>(buffer.data());
                EXPECT_EQ(std::vector<uint32_t>(u, reinterpret_cast<const char32_t*>(cursor)),
                          c.units32);
            }
        }
    }
}

TEST(ConvertUTF8toWide, RefusesAnUnsupportedWidth) {
    // The capture has to exist before the call whose message it should catch.
    test::LogCapture log;
    std::string text = "a";
    char buffer[8];
    char* cursor = buffer;
    const UTF8* error = nullptr;
    EXPECT_FALSE(ConvertUTF8toWide(3, text, cursor, error));
    // The expected message is the text of the condition itself, so rewording that condition means
    // changing this string too.
    EXPECT_TRUE(log.contains(
        "Assert failed: WideCharWidth == 1 || WideCharWidth == 2 || WideCharWidth == 4"));
}

TEST(ConvertCodePointToUTF8, WritesOneToFourBytesAndRefusesNonCharacters) {
    struct Case {
        unsigned codePoint;
        bool ok;
        std::string expected; // the bytes at the cursor's old place
    };
    // For 0x4E2D the top four bits give E0 | 4 = E4, the middle six 80 | 38 = B8 and the low six
    // 80 | 2D = AD. The value above 0x10FFFF is refused, yet the replacement character EF BF BD is
    // left in the buffer.
    const std::vector<Case> cases = {
        {0x41, true, "A"},
        {0xE9, true, bytes({0xC3, 0xA9})},
        {0x4E2D, true, bytes({0xE4, 0xB8, 0xAD})},
        {0x1F600, true, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {0xD800, false, ""},
        {0x110000, false, bytes({0xEF, 0xBF, 0xBD})},
    };
    for (const Case& c : cases) {
        // Four bytes are the most that one code point can need.
        char buffer[4] = {};
        char* cursor = buffer;
        EXPECT_EQ(ConvertCodePointToUTF8(c.codePoint, cursor), c.ok) << c.codePoint;
        if (c.ok) {
            EXPECT_EQ(std::string(buffer, cursor), c.expected);
        } else {
            // The cursor decides what counts as output: it does not move on a refusal, so bytes
            // left behind it are overwritten by the next write.
            EXPECT_EQ(cursor, buffer);
            EXPECT_EQ(std::string(buffer, c.expected.size()), c.expected);
        }
    }
}

TEST(HasUTF16ByteOrderMark, RecognisesBothOrdersOnly) {
    EXPECT_TRUE(hasUTF16ByteOrderMark("\xFF\xFE", 2));
    // The literal is split because the hex escape would otherwise take the letter a as another
    // digit.
    EXPECT_TRUE(hasUTF16ByteOrderMark("\xFE\xFF" "a", 3));
    // A single byte is too short for a mark, whatever its value.
    EXPECT_FALSE(hasUTF16ByteOrderMark("\xFF", 1));
    EXPECT_FALSE(hasUTF16ByteOrderMark("\xFF\xFF", 2));
    EXPECT_FALSE(hasUTF16ByteOrderMark("ab", 2));
}

TEST(ConvertUTF16ToUTF8String, HandlesMarksAndRefusesUnpairedSurrogates) {
    struct Case {
        const char* name;
        std::u16string input;
        bool ok;
        std::string expected;
    };
    // A swapped mark applies to all units after it, so 0x4100 is read as 0x0041. A refused input
    // leaves the output empty, even when good text came before the lone surrogate.
    const std::vector<Case> cases = {
        {"empty", u"", true, ""},
        {"swapped mark", std::u16string{0xFFFE, 0x4100}, true, "A"},
        {"mark alone", std::u16string{0xFEFF}, true, ""},
        {"only one mark dropped", std::u16string{0xFEFF, 0xFEFF}, true, bytes({0xEF, 0xBB, 0xBF})},
        {"pair", std::u16string{0xD83D, 0xDE00}, true, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"lone high at end", std::u16string{0x41, 0xD800}, false, ""},
        {"lone low", std::u16string{0xDC00, 0x41}, false, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(convertUTF16ToUTF8String(c.input, out), c.ok) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
    test::LogCapture log;
    std::string used = "x";
    // The output has to be empty on entry. Otherwise the call logs the broken condition, returns
    // false and keeps the old text, while StringUtils::UTF16ToUTF8 accepts a filled string and
    // replaces it.
    EXPECT_FALSE(convertUTF16ToUTF8String(u"a", used));
    EXPECT_EQ(used, "x");
    EXPECT_TRUE(log.contains("Assert failed: Out.empty()"));
}

TEST(SwapByteOrder16, ExchangesTheBytes) {
    EXPECT_EQ(SwapByteOrder_16(0x1234), 0x3412);
    EXPECT_EQ(SwapByteOrder_16(0xFFFE), 0xFEFF);
}

TEST(UTF8ToUTF16WithReplacement, EachIllFormedPartBecomesOneReplacement) {
    constexpr char16_t R = 0xFFFD;
    struct Case {
        const char* name;
        std::string input;
        std::u16string expected;
    };
    // A part is the longest start of a sequence that could still have become legal. E2 82 is one
    // such part and gives one replacement. After ED the byte A0 is not allowed, so ED, A0 and 80
    // each count alone and give three; F4 90 80 80 gives four in the same way. The good byte that
    // cuts a sequence short is kept.
    const std::vector<Case> cases = {
        {"well-formed", bytes({0x41, 0xE4, 0xB8, 0xAD, 0xF0, 0x90, 0x80, 0x80}),
         std::u16string{0x41, 0x4E2D, 0xD800, 0xDC00}},
        {"stray continuation", bytes({0x41, 0x80, 0x42}), std::u16string{0x41, R, 0x42}},
        {"two stray continuations", bytes({0x80, 0x80}), std::u16string{R, R}},
        {"cut by a good byte", bytes({0xE2, 0x82, 0x41}), std::u16string{R, 0x41}},
        {"cut by the end", bytes({0x41, 0xF0, 0x9F, 0x98}), std::u16string{0x41, R}},
        {"overlong lead is one part per byte", bytes({0xC0, 0xAF}), std::u16string{R, R}},
        {"encoded surrogate", bytes({0xED, 0xA0, 0x80}), std::u16string{R, R, R}},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), std::u16string{R, R, R, R}},
        {"FF", bytes({0xFF, 0x41}), std::u16string{R, 0x41}},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UTF8ToUTF16WithReplacement(c.input), c.expected) << c.name;
    }
}

} // namespace
} // namespace tess::utf
