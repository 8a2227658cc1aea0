/*
 * Decides where one visible character ends and the next begins, and which characters allow or
 * forbid a line break beside them. UTF-8 and UTF-16 texts both run through characterStarts, which
 * decodes one code point at a time and asks a ClusterWalker whether it begins a new character. The
 * walker carries state from one code point to the next, so it needs them in text order and a fresh
 * instance for each text. The remaining queries are binary searches in constant tables, which work
 * only while those tables stay sorted.
 */
#include "engine/2d/LabelCharacters.h"

#include "engine/base/StringUtils.h"

#include <algorithm>
#include <iterator>

namespace tess::labelchars {
namespace {

// Both ends belong to the range, so a single code point has first equal to last, as in {0x05BF,
// 0x05BF}.
struct Range {
    char32_t first;
    char32_t last;
};

// Combining marks (nonspacing, enclosing and the spacing vowel signs of
// the Indic scripts), joiners, variation selectors, emoji modifiers and
// tags, in code order.
constexpr Range kExtending[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x07EB, 0x07F3}, {0x0816, 0x0819}, {0x081B, 0x0823},
    {0x0825, 0x0827}, {0x0829, 0x082D}, {0x0859, 0x085B}, {0x08D3, 0x08E1}, {0x08E3, 0x0903},
    {0x093A, 0x093C}, {0x093E, 0x094F}, {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0981, 0x0983},
    {0x09BC, 0x09BC}, {0x09BE, 0x09C4}, {0x09C7, 0x09C8}, {0x09CB, 0x09CD}, {0x09D7, 0x09D7},
    {0x09E2, 0x09E3}, {0x09FE, 0x09FE}, {0x0A01, 0x0A03}, {0x0A3C, 0x0A3C}, {0x0A3E, 0x0A42},
    {0x0A47, 0x0A48}, {0x0A4B, 0x0A4D}, {0x0A51, 0x0A51}, {0x0A70, 0x0A71}, {0x0A75, 0x0A75},
    {0x0A81, 0x0A83}, {0x0ABC, 0x0ABC}, {0x0ABE, 0x0AC5}, {0x0AC7, 0x0AC9}, {0x0ACB, 0x0ACD},
    {0x0AE2, 0x0AE3}, {0x0AFA, 0x0AFF}, {0x0B01, 0x0B03}, {0x0B3C, 0x0B3C}, {0x0B3E, 0x0B44},
    {0x0B47, 0x0B48}, {0x0B4B, 0x0B4D}, {0x0B55, 0x0B57}, {0x0B62, 0x0B63}, {0x0B82, 0x0B82},
    {0x0BBE, 0x0BC2}, {0x0BC6, 0x0BC8}, {0x0BCA, 0x0BCD}, {0x0BD7, 0x0BD7}, {0x0C00, 0x0C04},
    {0x0C3C, 0x0C3C}, {0x0C3E, 0x0C44}, {0x0C46, 0x0C48}, {0x0C4A, 0x0C4D}, {0x0C55, 0x0C56},
    {0x0C62, 0x0C63}, {0x0C81, 0x0C83}, {0x0CBC, 0x0CBC}, {0x0CBE, 0x0CC4}, {0x0CC6, 0x0CC8},
    {0x0CCA, 0x0CCD}, {0x0CD5, 0x0CD6}, {0x0CE2, 0x0CE3}, {0x0D00, 0x0D03}, {0x0D3B, 0x0D3C},
    {0x0D3E, 0x0D44}, {0x0D46, 0x0D48}, {0x0D4A, 0x0D4D}, {0x0D57, 0x0D57}, {0x0D62, 0x0D63},
    {0x0D81, 0x0D83}, {0x0DCA, 0x0DCA}, {0x0DCF, 0x0DD4}, {0x0DD6, 0x0DD6}, {0x0DD8, 0x0DDF},
    {0x0DF2, 0x0DF3}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1},
    {0x0EB4, 0x0EBC}, {0x0EC8, 0x0ECD}, {0x0F18, 0x0F19}, {0x0F35, 0x0F35}, {0x0F37, 0x0F37},
    {0x0F39, 0x0F39}, {0x0F3E, 0x0F3F}, {0x0F71, 0x0F84}, {0x0F86, 0x0F87}, {0x0F8D, 0x0FBC},
    {0x0FC6, 0x0FC6}, {0x102B, 0x103E}, {0x1056, 0x1059}, {0x105E, 0x1060}, {0x1062, 0x1064},
    {0x1067, 0x106D}, {0x1071, 0x1074}, {0x1082, 0x108D}, {0x108F, 0x108F}, {0x109A, 0x109D},
    {0x135D, 0x135F}, {0x1712, 0x1714}, {0x1732, 0x1734}, {0x1752, 0x1753}, {0x1772, 0x1773},
    {0x17B4, 0x17D3}, {0x17DD, 0x17DD}, {0x180B, 0x180D}, {0x180F, 0x180F}, {0x1885, 0x1886},
    {0x18A9, 0x18A9}, {0x1920, 0x192B}, {0x1930, 0x193B}, {0x1A17, 0x1A1B}, {0x1A55, 0x1A7F},
    {0x1AB0, 0x1AFF}, {0x1B00, 0x1B04}, {0x1B34, 0x1B44}, {0x1B6B, 0x1B73}, {0x1B80, 0x1B82},
    {0x1BA1, 0x1BAD}, {0x1BE6, 0x1BF3}, {0x1C24, 0x1C37}, {0x1CD0, 0x1CD2}, {0x1CD4, 0x1CE8},
    {0x1CED, 0x1CED}, {0x1CF4, 0x1CF4}, {0x1CF7, 0x1CF9}, {0x1DC0, 0x1DFF}, {0x200C, 0x200D},
    {0x20D0, 0x20FF}, {0x2CEF, 0x2CF1}, {0x2D7F, 0x2D7F}, {0x2DE0, 0x2DFF}, {0x302A, 0x302F},
    {0x3099, 0x309A}, {0xA66F, 0xA672}, {0xA674, 0xA67D}, {0xA69E, 0xA69F}, {0xA6F0, 0xA6F1},
    {0xA802, 0xA802}, {0xA806, 0xA806}, {0xA80B, 0xA80B}, {0xA823, 0xA827}, {0xA82C, 0xA82C},
    {0xA880, 0xA881}, {0xA8B4, 0xA8C5}, {0xA8E0, 0xA8F1}, {0xA8FF, 0xA8FF}, {0xA926, 0xA92D},
    {0xA947, 0xA953}, {0xA980, 0xA983}, {0xA9B3, 0xA9C0}, {0xA9E5, 0xA9E5}, {0xAA29, 0xAA36},
    {0xAA43, 0xAA43}, {0xAA4C, 0xAA4D}, {0xAA7B, 0xAA7D}, {0xAAB0, 0xAAB0}, {0xAAB2, 0xAAB4},
    {0xAAB7, 0xAAB8}, {0xAABE, 0xAABF}, {0xAAC1, 0xAAC1}, {0xAAEB, 0xAAEF}, {0xAAF5, 0xAAF6},
    {0xABE3, 0xABEA}, {0xABEC, 0xABED}, {0xFB1E, 0xFB1E}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFF9E, 0xFF9F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

// Breaking on either side, beyond what StringUtils::isCJKUnicode takes:
// full-width and half-width forms, the kana supplements, pictographs and
// emoji, and the ideographs beyond the Basic Multilingual Plane.
constexpr Range kBreakingAround[] = {
    {0xFF01, 0xFF60}, {0xFF61, 0xFFDC}, {0xFFE0, 0xFFE6}, {0x1B000, 0x1B16F},
    {0x1F000, 0x1FAFF}, {0x20000, 0x3FFFD},
};

constexpr Range kNonspacingAccents[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE20, 0xFE2F},
};

// Searched by inList, so a new entry has to go in at its place in ascending order; one out of
// place could hide itself and its neighbours from the search.
constexpr char32_t kClosingMarks[] = {
    U'!', U'%', U')', U',', U'.', U':', U';', U'?', U']', U'}',
    0x00B0, 0x2010, 0x2013, 0x2019, 0x201D, 0x2025, 0x2026, 0x2032, 0x2033, 0x2103,
    0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017,
    0x3019, 0x301B, 0x301C, 0x301E, 0x301F, 0x303B, 0x3041, 0x3043, 0x3045, 0x3047,
    0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x309D, 0x309E,
    0x30A0, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7,
    0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xFF01, 0xFF05, 0xFF09,
    0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60, 0xFF61, 0xFF63,
    0xFF64, 0xFF65, 0xFF67, 0xFF68, 0xFF69, 0xFF6A, 0xFF6B, 0xFF6C, 0xFF6D, 0xFF6E,
    0xFF6F, 0xFF70, 0xFFE0,
};

constexpr char32_t kOpeningMarks[] = {
    U'(', U'[', U'{', 0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010,
    0x3014, 0x3016, 0x3018, 0x301A, 0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62,
};

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr Range kRegionalIndicators = {0x1F1E6, 0x1F1FF};
constexpr Range kSmallKatakanaExtension = {0x31F0, 0x31FF};
constexpr Range kIndicScripts = {0x0900, 0x0DFF};
// Each of these is in kExtending too: the virama itself continues its cluster, and this list then
// lets the letter after it do so as well.
constexpr char32_t kIndicViramas[] = {0x094D, 0x09CD, 0x0A4D, 0x0ACD, 0x0B4D, 0x0BCD, 0x0C4D, 0x0CCD, 0x0D4D};
constexpr Range kHangulJamo = {0x1100, 0x11FF};
constexpr Range kHangulVowelsAndFinals = {0x1160, 0x11FF};
constexpr Range kHangulSyllables = {0xAC00, 0xD7A3};

bool within(const Range& range, char32_t c) {
    return c >= range.first && c <= range.last;
}

template <size_t N>
bool inRanges(const Range (&ranges)[N], char32_t c) {
    // The search is on the upper ends, so the ranges must ascend and must not overlap. It finds
    // the first range that ends at or after c, the only one that can hold it. For 0x05BE in
    // kExtending that is {0x05BF, 0x05BF}, which starts too late, so the answer is false.
    const Range* found = std::lower_bound(std::begin(ranges), std::end(ranges), c,
                                          [](const Range& range, char32_t value) { return range.last < value; });
    return found != std::end(ranges) && within(*found, c);
}

template <size_t N>
bool inList(const char32_t (&list)[N], char32_t c) {
    return std::binary_search(std::begin(list), std::end(list), c);
}

// The well-formed UTF-8 sequence at `at` and its length; 0 bytes long when
// there is none (a stray or cut-off byte).
char32_t decodeUtf8(const std::string& text, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // Set before any test so that each failing return reports no sequence. Callers must look at
    // the length, since the returned 0 is also what a real NUL byte decodes to, with length 1.
    length = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    size_t trailing = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    for (size_t i = 1; i <= trailing; ++i) {
        if (at + i >= text.size() || (byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        // Each trailing byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // Some sequences have the right shape but no valid value: E0 80 80 gives 0, below the smallest
    // three-byte value 0x800; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000,
    // past the last code point.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    length = trailing + 1;
    return value;
}

} // namespace

char32_t codePointAt(const std::u16string& text, size_t index, size_t* units) {
    const char16_t unit = text[index];
    if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < text.size()) {
        const char16_t low = text[index + 1];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            if (units != nullptr) *units = 2;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
        }
    }
    if (units != nullptr) *units = 1;
    return unit;
}

bool ClusterWalker::startsCharacter(char32_t next) {
    const char32_t previous = _previous;
    const bool first = _first;
    const bool pairsFlag = _oddRegionalIndicator && within(kRegionalIndicators, next);
    // A flag takes two indicators, so the second clears the mark and a third begins a new
    // character: four in a row give true, false, true, false. All state is updated before the
    // first return, because the next answer depends on this code point whatever the answer for it
    // is.
    _oddRegionalIndicator = within(kRegionalIndicators, next) && !pairsFlag;
    _previous = next;
    _first = false;
    // Even a combining mark begins a character when nothing stands before it.
    if (first) {
        return true;
    }
    if (pairsFlag || isExtending(next) || previous == kZeroWidthJoiner) {
        return false;
    }
    if (previous == U'\r' && next == U'\n') {
        return false;
    }
    // A virama joins the consonant after it into one cluster.
    if (inList(kIndicViramas, previous) && within(kIndicScripts, next)) {
        return false;
    }
    // A leading consonant with a vowel and a final, 0x1100 0x1161 0x11A8, stays one character, as
    // does a ready syllable such as 0xAC00 followed by 0x11A8.
    if (within(kHangulVowelsAndFinals, next) && (within(kHangulJamo, previous) || within(kHangulSyllables, previous))) {
        return false;
    }
    return true;
}

namespace {

// The starts of a text of `size` units, `next(at, length)` giving the code
// point at `at` and its length (0 for a unit that continues what is
// before it), then the size.
template <typename Next>
std::vector<size_t> characterStarts(size_t size, const Next& next) {
    std::vector<size_t> starts;
    ClusterWalker walker;
    for (size_t at = 0; at < size;) {
        size_t length = 0;
        const char32_t c = next(at, length);
        if (length > 0 && walker.startsCharacter(c)) {
            starts.push_back(at);
        }
        // A unit reported with length 0 still moves the walk on by one; otherwise the loop would
        // never end.
        at += std::max<size_t>(length, 1);
    }
    if (starts.empty() || starts.front() != 0) {
        starts.insert(starts.begin(), 0); // a text may begin with a stray byte
    }
    // The bytes 65 CC 81 61, an e with a combining acute and then an a, give 0, 3, 4. An empty
    // text gives the single entry 0, which is both start and size.
    if (starts.back() != size) {
        starts.push_back(size);
    }
    return starts;
}

} // namespace

// E2 82 41 gives 0, 2, 3: the cut-off lead counts as one replacement character, 82 stays with it,
// and the letter begins the next.
std::vector<size_t> utf8CharacterStarts(const std::string& utf8) {
    return characterStarts(utf8.size(), [&](size_t at, size_t& length) {
        const char32_t c = decodeUtf8(utf8, at, length);
        // An ill-formed byte: a lead begins a character of its own (shown as
        // one mark), a continuation byte stays with what it follows.
        if (length == 0 && (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) {
            length = 1;
            return kReplacementCharacter;
        }
        return c;
    });
}

std::vector<size_t> utf16CharacterStarts(const std::u16string& text) {
    return characterStarts(text.size(), [&](size_t at, size_t& length) { return codePointAt(text, at, &length); });
}

bool isExtending(char32_t c) {
    return inRanges(kExtending, c);
}

bool isNonspacingAccent(char32_t c) {
    return inRanges(kNonspacingAccents, c);
}

bool breaksAround(char32_t c) {
    // The bound comes before the narrowing cast: 0x14E00 would otherwise be cut to 0x4E00 and
    // looked up as that ideograph.
    if (c <= 0xFFFF && StringUtils::isCJKUnicode(char16_t(c))) {
        return true;
    }
    // The ranges also hold modifiers, such as 0x1F3FB to 0x1F3FF and the half-width sound marks
    // 0xFF9E and 0xFF9F; these belong to the character before them, so they are taken out again.
    return inRanges(kBreakingAround, c) && !isExtending(c);
}

bool isClosingMark(char32_t c) {
    return inList(kClosingMarks, c) || within(kSmallKatakanaExtension, c);
}

bool isOpeningMark(char32_t c) {
    return inList(kOpeningMarks, c);
}

} // namespace tess::labelchars
