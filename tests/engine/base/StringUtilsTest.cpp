/*
 * Checks the string helpers: printf-style formatting, conversion between UTF-8 and UTF-16 both
 * ways, counting the characters of a UTF-8 text, and two tests on single UTF-16 units. Most tests
 * walk a table of rows that pair an input with its result, and a failed row prints its text or
 * name. The conversions report success as a bool and write to an output argument, so each row
 * checks both. The unit tests try all 65536 values against a list of ranges.
 */
#include "engine/base/StringUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace tess {
namespace {

TEST(StringUtils, FormatAppliesPrintfFormats) {
    EXPECT_EQ(StringUtils::format("<Layer | Tag = %d>", 5), "<Layer | Tag = 5>");
    // The width in %5.2f counts the whole number: 3.14 has four characters, so one space goes in
    // front.
    EXPECT_EQ(StringUtils::format("%s|%5.2f|%x|%%|%c", "ab", 3.14159, 255u, 'z'), "ab| 3.14|ff|%|z");
    EXPECT_EQ(StringUtils::format("%08zX", static_cast<size_t>(0xBEEF)), "0000BEEF");
    EXPECT_EQ(StringUtils::format("%d", INT_MIN), "-2147483648");
    EXPECT_EQ(StringUtils::format("%s", ""), "");
    EXPECT_EQ(StringUtils::format("%s", "a\xC3\xA9"), "a\xC3\xA9");
}

TEST(StringUtils, FormatProducesTextsOfAnyLength) {
    // Around the first buffer's size, and far beyond it.
    for (size_t length : {0u, 1u, 510u, 511u, 512u, 513u, 1023u, 4096u, 100000u, 3000000u}) {
        // The brackets and the 7 add three characters, so a length of 510 gives 513. The y in the
        // middle makes a text that was cut, shifted or pieced together wrongly differ from the
        // right one.
        std::string text(length, 'x');
        if (length > 0) {
            text[length / 2] = 'y';
        }
        const std::string formatted = StringUtils::format("[%s]%d", text.c_str(), 7);
        EXPECT_EQ(formatted, "[" + text + "]7") << length;
    }
    // The star takes the width from the arguments: 20000 columns for 42 means 19998 spaces and two
    // digits, a long result from a very short format.
    const std::string padded = StringUtils::format("%*d", 20000, 42);
    EXPECT_EQ(padded.size(), 20000u);
    EXPECT_EQ(padded.substr(padded.size() - 3), " 42");
}

TEST(StringUtils, Utf8ToUtf16ConvertsWholeTextsOrNothing) {
    struct Row {
        std::string utf8;
        bool ok;
        std::u16string utf16;
    };
    // The refused rows are, in order, an overlong zero, an encoded surrogate, a sequence cut off
    // by the end, a value above U+10FFFF and a continuation byte without a lead. The good "ok" in
    // front of three of them must not reach the output either.
    const Row rows[] = {
        {"", true, u""},
        {"Label", true, u"Label"},
        {"h\xC3\xA9llo \xE6\x97\xA5\xE6\x9C\xAC", true, u"h\u00E9llo \u65E5\u672C"},
        {"\xF0\x9F\x98\x80!", true, std::u16string{0xD83D, 0xDE00, u'!'}},
        {std::string("a\0b", 3), true, std::u16string(u"a\0b", 3)},
        {"\xEF\xBB\xBF" "A", true, u"\uFEFFA"},  // a mark in UTF-8 stays a character
        {"ok\xC0\x80", false, u""},
        {"ok\xED\xA0\x80", false, u""},
        {"ok\xE2\x82", false, u""},
        {"\xF4\x90\x80\x80", false, u""},
        {"\x80", false, u""},
    };
    for (const Row& row : rows) {
        // The old content shows two rules at once: a success replaces it instead of appending, and
        // a failure leaves it as it was.
        std::u16string out = u"previous";
        EXPECT_EQ(StringUtils::UTF8ToUTF16(row.utf8, out), row.ok) << row.utf8;
        EXPECT_EQ(out, row.ok ? row.utf16 : u"previous") << row.utf8;
    }
}

TEST(StringUtils, Utf16ToUtf8HonoursOneLeadingByteOrderMark) {
    struct Row {
        const char* name;
        std::u16string utf16;
        bool ok;
        std::string utf8;
    };
    // A leading 0xFFFE means that every unit has its bytes exchanged: 0x4100 is read as 0x0041,
    // the letter A, and 0x3DD8 as 0xD83D. Only the first unit acts as a mark, so a second one
    // comes out as the three bytes EF BB BF.
    const Row rows[] = {
        {"empty", u"", true, ""},
        {"plain", u"h\u00E9 \u65E5", true, "h\xC3\xA9 \xE6\x97\xA5"},
        {"pair", std::u16string{0xD83D, 0xDE00}, true, "\xF0\x9F\x98\x80"},
        {"mark dropped", std::u16string{0xFEFF, u'A'}, true, "A"},
        {"mark alone", std::u16string{0xFEFF}, true, ""},
        {"only the first mark", std::u16string{0xFEFF, 0xFEFF}, true, "\xEF\xBB\xBF"},
        {"mark later kept", std::u16string{u'A', 0xFEFF}, true, "A\xEF\xBB\xBF"},
        {"swapped", std::u16string{0xFFFE, 0x4100}, true, "A"},
        {"swapped pair", std::u16string{0xFFFE, 0x3DD8, 0x00DE}, true, "\xF0\x9F\x98\x80"},
        {"swapped mark then mark", std::u16string{0xFFFE, 0xFFFE}, true, "\xEF\xBB\xBF"},
        {"lone high", std::u16string{u'A', 0xD800}, false, ""},
        {"lone low", std::u16string{0xDC00, u'A'}, false, ""},
        {"swapped lone high", std::u16string{0xFFFE, 0x00D8}, false, ""},
    };
    for (const Row& row : rows) {
        std::string out = "previous";
        EXPECT_EQ(StringUtils::UTF16ToUTF8(row.utf16, out), row.ok) << row.name;
        EXPECT_EQ(out, row.ok ? row.utf8 : "previous") << row.name;
    }
}

TEST(StringUtils, Utf8AndUtf16RoundTripEveryScalarValue) {
    std::string utf8;
    // Up to 0x3000 each value is taken, above it every 97th. Zero is left out, and surrogates are
    // skipped because UTF-8 cannot encode them.
    for (char32_t c = 1; c <= 0x10FFFF; c += (c < 0x3000 ? 1 : 97)) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        // The bytes are built by hand, so the converters are not tested against themselves. For
        // 0xE9 the upper bits give 0xC0 | 3 = 0xC3 and the lower six give 0x80 | 0x29 = 0xA9.
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    std::u16string utf16;
    ASSERT_TRUE(StringUtils::UTF8ToUTF16(utf8, utf16));
    std::string back;
    // The text starts with U+0001, so no leading mark is dropped on the way back and the bytes can
    // match in full.
    ASSERT_TRUE(StringUtils::UTF16ToUTF8(utf16, back));
    EXPECT_EQ(back, utf8);
}

TEST(StringUtils, CharacterCountCountsUtf8Characters) {
    struct Row {
        std::string text;
        int count;
    };
    // One ill-formed sequence makes the whole count 0: "abc" followed by a broken byte does not
    // give 3.
    const Row rows[] = {
        {"", 0},
        {"abc", 3},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 4},
        {std::string("ab\0cd", 5), 2},  // counting ends at the first zero byte
        {"abc\xFF", 0},
        {"abc\xE2\x82", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(StringUtils::getCharacterCountInUTF8String(row.text), row.count) << row.text;
    }
}

// Every unit is checked against the ranges, so a wrong bound shows.
void expectExactly(bool (*test)(char16_t), const std::vector<std::pair<char16_t, char16_t>>& ranges) {
    // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and keep the loop
    // running forever.
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        bool expected = false;
        for (const auto& range : ranges) {
            expected = expected || (unit >= range.first && unit <= range.second);
        }
        EXPECT_EQ(test(static_cast<char16_t>(unit)), expected) << std::hex << unit;
    }
}

TEST(StringUtils, UnicodeSpacesAreExactlyTheListedUnits) {
    // Neighbours of a range count as well: 0x200B, just after 0x200A, must not be taken for a
    // space.
    expectExactly(StringUtils::isUnicodeSpace,
                  {{0x09, 0x0D}, {0x20, 0x20}, {0x85, 0x85}, {0xA0, 0xA0}, {0x1680, 0x1680},
                   {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F},
                   {0x3000, 0x3000}});
}

TEST(StringUtils, CjkUnitsAreExactlyTheListedRanges) {
    // Five of the ranges join into one run from 0x2FF0 to 0x9FBF, while 0x2FE0 to 0x2FEF stays
    // outside. Surrogates are in no range, so a character written as a pair is refused in both
    // halves.
    expectExactly(StringUtils::isCJKUnicode,
                  {{0x4E00, 0x9FBF}, {0x2E80, 0x2FDF}, {0x2FF0, 0x30FF}, {0x3100, 0x31BF},
                   {0x31C0, 0x4DFF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}});
}

} // namespace
} // namespace tess
