// What the labels need to know of a character beyond its glyph: where one
// character as a reader sees it ends (a letter with its combining marks,
// an emoji with its modifiers and joined emoji, a flag's pair, an Indic
// consonant cluster), so that a text is cut and wrapped between such
// characters and never inside one; and the line-breaking classes of
// Japanese and Chinese text (ideographs and emoji break on either side,
// closing marks never begin a line, opening marks never end one).
//
// The tables cover the scripts and marks a person is likely to type in a
// name (Latin, Greek and Cyrillic accents, Hebrew, Arabic, the Indic and
// South-East Asian scripts, kana sound marks, emoji sequences); a rarer
// mark counts as a character of its own. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tess::labelchars {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point starting at `index` of UTF-16 text and the units it takes
// (2 for a surrogate pair; a lone surrogate stands for itself, 1 unit).
[[nodiscard]] char32_t codePointAt(const std::u16string& text, size_t index, size_t* units = nullptr);

// Walks a text's code points in order and tells, for each, whether it
// begins a new character or continues the one before it.
class ClusterWalker {
public:
    // True when `next` begins a new character (always for the first one).
    [[nodiscard]] bool startsCharacter(char32_t next);

private:
    char32_t _previous = 0;
    bool _first = true;
    bool _oddRegionalIndicator = false; // the previous ends a flag's first half
};

// Byte offsets of UTF-8 text where a character (as above) begins, then the
// text's size: a cut at any of them keeps whole characters.
[[nodiscard]] std::vector<size_t> utf8CharacterStarts(const std::string& utf8);

// The same for UTF-16 text, in units.
[[nodiscard]] std::vector<size_t> utf16CharacterStarts(const std::u16string& text);

// A combining mark, variation selector, joiner or emoji modifier: part of
// the character before it.
[[nodiscard]] bool isExtending(char32_t c);

// A nonspacing accent of the Latin, Greek and Cyrillic letters (and the
// kana sound marks): drawn over its letter, whatever advance a face gives
// it.
[[nodiscard]] bool isNonspacingAccent(char32_t c);

// An ideograph, kana, Hangul syllable or emoji: a line may break before
// and after it even without a space.
[[nodiscard]] bool breaksAround(char32_t c);

// Closing brackets and quotes, commas and full stops, middle dots, small
// kana, the prolonged sound and iteration marks, ellipses: never the first
// of a line.
[[nodiscard]] bool isClosingMark(char32_t c);

// Opening brackets and quotes: never the last of a line.
[[nodiscard]] bool isOpeningMark(char32_t c);

} // namespace tess::labelchars
