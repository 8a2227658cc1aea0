// Where a character as a reader sees it begins, in UTF-8 and UTF-16 texts,
// and the line-breaking classes of Japanese and Chinese marks.
#include "engine/2d/LabelCharacters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::test {
namespace {

// Feeds short texts to the label character functions and compares the results with tables. The
// first test expects the offset at which each visible character begins, closed by the length of
// the text, so an empty text gives just 0. The second checks the line-breaking classes one code
// point at a time, and how many units a code point takes in UTF-16.
TEST(LabelCharactersTest, CharactersBeginWhereNoMarkJoinerOrPairHoldsThemTogether) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<size_t> starts; // byte offsets, then the size
    };
    // In the accent case the letter is byte 0, the mark bytes 1 and 2, and x byte 3, which gives
    // 0, 3 and the size 4. Some literals are split because a hex escape would otherwise swallow a
    // following a or b as another digit.
    const Case cases[] = {
        {"empty", "", {0}},
        {"letters", "ab", {0, 1, 2}},
        {"a combining accent stays with its letter", "e\xCC\x81x", {0, 3, 4}},
        {"two marks on one letter", "a\xCC\x8A\xCC\x81", {0, 5}},
        {"Devanagari vowel signs", "\xE0\xA4\x97\xE0\xA5\x88\xE0\xA4\xB0", {0, 6, 9}}, // गै र
        {"a conjunct through a virama", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBE", {0, 12}}, // क्षा
        {"a pair beyond the plane", "\xF0\xA0\x80\x8Bz", {0, 4, 5}},
        {"a family joined by joiners",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7!", {0, 18, 19}},
        {"a skin tone and a variation selector", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xE2\x9D\xA4\xEF\xB8\x8F",
         {0, 8, 14}},
        {"two flags of two indicators each",
         "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", {0, 8, 16}},
        {"a kana sound mark", "\xE3\x81\x8B\xE3\x82\x99\xE3\x81\x8B", {0, 6, 9}},
        {"a Hangul syllable of jamo", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8" "a", {0, 9, 10}},
        {"a line end of two bytes", "a\r\nb", {0, 1, 3, 4}},
        {"a stray continuation byte stays with what it follows", "a\x80" "b", {0, 2, 3}},
        {"a bad lead byte is a character of its own", "\xFF" "a", {0, 1, 2}},
        {"a text beginning with a stray byte", "\x80" "a", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labelchars::utf8CharacterStarts(c.text), c.starts);
    }
    // The same rule counted in 16-bit units: one for a, two for the surrogate pair, two for e with
    // its accent, so 1 + 2 + 2 = 5.
    EXPECT_EQ(labelchars::utf16CharacterStarts(u"a\U0002000Be\u0301"), (std::vector<size_t>{0, 1, 3, 5}));
}

TEST(LabelCharactersTest, JapaneseAndChineseMarksHaveTheirLineBreakingClasses) {
    // Small kana, the long vowel mark and the repetition mark belong to this class along with the
    // punctuation.
    for (char32_t c : std::u32string(U"、。，．」』）】〉》！？ー々ゃッ…")) {
        EXPECT_TRUE(labelchars::isClosingMark(c)) << int(c);
        EXPECT_FALSE(labelchars::isOpeningMark(c)) << int(c);
    }
    for (char32_t c : std::u32string(U"「『（【〈《")) {
        EXPECT_TRUE(labelchars::isOpeningMark(c)) << int(c);
        EXPECT_FALSE(labelchars::isClosingMark(c)) << int(c);
    }
    for (char32_t c : std::u32string(U"漢かカ한\U0002000B\U0001F600Ａ")) {
        EXPECT_TRUE(labelchars::breaksAround(c)) << int(c);
    }
    // Combining marks and the skin tone are here because a break beside them would part them from
    // the character they modify.
    for (char32_t c : std::u32string(U"a1 \u0301\U0001F3FD\u0917")) {
        EXPECT_FALSE(labelchars::breaksAround(c)) << int(c);
    }
    size_t units = 0;
    EXPECT_EQ(labelchars::codePointAt(u"\U0001F600", 0, &units), U'\U0001F600');
    EXPECT_EQ(units, 2u);
    // Half a pair is handed back as it is and counts as one unit, so a caller stepping by units
    // still moves on.
    EXPECT_EQ(labelchars::codePointAt(u"\xD800" "a", 0, &units), char32_t(0xD800)) << "a lone surrogate";
    EXPECT_EQ(units, 1u);
}

} // namespace
} // namespace tess::test
