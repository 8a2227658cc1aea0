/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and checks UTF-8 for well-formedness, one
 * character at a time. UTF-8 and UTF-16 sources run through one template loop that pairs a decoder
 * with a writer: the decoder yields a value and a unit count or a stopping status, and the source
 * cursor moves only after the writer has accepted the value. UTF-32 sources have loops of their
 * own, because a value above U+10FFFF can mark the result without ending the conversion. The UTF-8
 * checks use the same length and legality helpers as the decoder, so both accept the same
 * sequences.
 */
#include "engine/base/ConvertUTF.h"

#include <cstring>

namespace tess::unicode {
namespace {

constexpr UTF32 kReplacementCharacter = 0xFFFD;
constexpr UTF32 kMaxCodePoint = 0x10FFFF;
constexpr UTF32 kMaxBMP = 0xFFFF;
constexpr UTF32 kHighSurrogateFirst = 0xD800;
constexpr UTF32 kHighSurrogateLast = 0xDBFF;
constexpr UTF32 kLowSurrogateFirst = 0xDC00;
constexpr UTF32 kLowSurrogateLast = 0xDFFF;
constexpr UTF32 kFirstSupplementary = 0x10000;

bool isHighSurrogate(UTF32 value) { return value >= kHighSurrogateFirst && value <= kHighSurrogateLast; }
bool isLowSurrogate(UTF32 value) { return value >= kLowSurrogateFirst && value <= kLowSurrogateLast; }
// One range test is enough because the low surrogates start right after the high ones (DBFF,
// DC00).
bool isSurrogate(UTF32 value) { return value >= kHighSurrogateFirst && value <= kLowSurrogateLast; }
bool inRange(UTF8 byte, UTF8 low, UTF8 high) { return byte >= low && byte <= high; }

// The length a lead byte announces, 1 to 6. Stray continuation bytes count
// as one-byte sequences and the obsolete five- and six-byte forms keep their
// lengths: the legality check refuses all of them.
int sequenceLength(UTF8 lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    return 6;
}

// The rows of the standard's table of well-formed UTF-8 byte sequences.
bool isLegalUTF8(const UTF8* bytes, int length) {
    // Callers pass the length announced by this lead byte and have already checked that so many
    // bytes are there to read.
    const UTF8 lead = bytes[0];
    switch (length) {
    case 1:
        return lead <= 0x7F;
    case 2:
        // C0 and C1 are left out because they could only encode values below 0x80, which fit one
        // byte.
        return inRange(lead, 0xC2, 0xDF) && inRange(bytes[1], 0x80, 0xBF);
    case 3: {
        if (!inRange(lead, 0xE0, 0xEF)) return false;
        // After E0, a second byte below A0 would be an overlong form of a value under U+0800.
        // After ED, one above 9F would encode a surrogate: ED A0 80 would give D800.
        const UTF8 low = lead == 0xE0 ? 0xA0 : 0x80;
        const UTF8 high = lead == 0xED ? 0x9F : 0xBF;
        return inRange(bytes[1], low, high) && inRange(bytes[2], 0x80, 0xBF);
    }
    case 4: {
        if (!inRange(lead, 0xF0, 0xF4)) return false;
        // After F0, a second byte below 90 would be an overlong form of a value under U+10000.
        // After F4, one above 8F would pass U+10FFFF: F4 90 80 80 would give 0x110000.
        const UTF8 low = lead == 0xF0 ? 0x90 : 0x80;
        const UTF8 high = lead == 0xF4 ? 0x8F : 0xBF;
        return inRange(bytes[1], low, high) && inRange(bytes[2], 0x80, 0xBF) &&
               inRange(bytes[3], 0x80, 0xBF);
    }
    default:
        return false;
    }
}

// One character read from a source: its value and how many units it took,
// or the status that stops the conversion there.
struct Decoded {
    // Unless this is converted, the other two fields are zero and the loop does not use them.
    ConversionStatus status;
    UTF32 value;
    int units;
};

// Needs at least one byte in the range. The mode is unnamed and unused; it is there so that the
// shared loop can call both decoders alike.
Decoded decodeUTF8(const UTF8* source, const UTF8* sourceEnd, ConversionMode) {
    const int length = sequenceLength(*source);
    // Must come before the legality check, which reads the continuation bytes without knowing
    // where the source ends.
    if (sourceEnd - source < length) {
        return {sourceTruncated, 0, 0};
    }
    if (!isLegalUTF8(source, length)) {
        return {sourceMalformed, 0, 0};
    }
    static constexpr UTF8 kLeadPayloadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // Only lengths 1 to 4 get past the legality check, so the mask index stays in the table. For
    // E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    UTF32 value = source[0] & kLeadPayloadMask[length];
    for (int i = 1; i < length; ++i) {
        value = (value << 6) | (source[i] & 0x3F);
    }
    return {converted, value, length};
}

Decoded decodeUTF16(const UTF16* source, const UTF16* sourceEnd, ConversionMode mode) {
    const UTF32 unit = *source;
    if (isHighSurrogate(unit)) {
        if (source + 1 == sourceEnd) {
            return {sourceTruncated, 0, 0};
        }
        const UTF32 next = source[1];
        if (isLowSurrogate(next)) {
            // Each surrogate carries ten bits of the value less 0x10000: D83D DE00 gives 0xF400 +
            // 0x200 + 0x10000 = 0x1F600.
            return {converted, ((unit - kHighSurrogateFirst) << 10) + (next - kLowSurrogateFirst) + kFirstSupplementary, 2};
        }
    }
    // Reached by a low surrogate with no high one before it, or a high one followed by something
    // else. In lenientMode just this unit is consumed, and the next is decoded on its own.
    if (isSurrogate(unit) && mode == strictMode) {
        return {sourceMalformed, 0, 0};
    }
    return {converted, unit, 1};
}

// Writers: false when the character does not fit, nothing written then.
bool putUTF8(UTF32 value, UTF8*& target, UTF8* targetEnd) {
    static constexpr UTF8 kFirstByteMark[] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
    int length;
    if (value < 0x80) {
        length = 1;
    } else if (value < 0x800) {
        length = 2;
    } else if (value < kFirstSupplementary) {
        length = 3;
    } else if (value <= kMaxCodePoint) {
        length = 4;
    } else {
        // Only UTF-32 sources can bring such a value here; their loop reports it, since this
        // writer still returns true.
        value = kReplacementCharacter;
        length = 3;
    }
    if (targetEnd - target < length) {
        return false;
    }
    // Filled from the last byte back, as each step strips the lowest six bits; what remains
    // belongs in the lead byte. 0x20AC gives AC, then 82, then E2.
    for (int i = length - 1; i > 0; --i) {
        target[i] = static_cast<UTF8>(0x80 | (value & 0x3F));
        value >>= 6;
    }
    target[0] = static_cast<UTF8>(value | kFirstByteMark[length]);
    target += length;
    return true;
}

bool putUTF16(UTF32 value, UTF16*& target, UTF16* targetEnd) {
    // The value must not exceed U+10FFFF, or the high surrogate computed below would leave its
    // range. The decoders and the UTF-32 loop ensure this.
    if (value <= kMaxBMP) {
        if (target >= targetEnd) {
            return false;
        }
        *target++ = static_cast<UTF16>(value);
        return true;
    }
    // Room for both units is checked before either is written, so a pair is never split.
    if (targetEnd - target < 2) {
        return false;
    }
    // 0x1F600 becomes 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits 0x200 give
    // DE00.
    value -= kFirstSupplementary;
    *target++ = static_cast<UTF16>((value >> 10) + kHighSurrogateFirst);
    *target++ = static_cast<UTF16>((value & 0x3FF) + kLowSurrogateFirst);
    return true;
}

bool putUTF32(UTF32 value, UTF32*& target, UTF32* targetEnd) {
    if (target >= targetEnd) {
        return false;
    }
    *target++ = value;
    return true;
}

// The loop shared by the UTF-8 and UTF-16 sources, whose decoders settle
// every source problem before anything is written.
template <typename Source, typename Target, typename Decode, typename Put>
ConversionStatus convert(const Source*& source, const Source* sourceEnd, Target*& target,
                         Target* targetEnd, ConversionMode mode, Decode decode, Put put) {
    while (source < sourceEnd) {
        const Decoded character = decode(source, sourceEnd, mode);
        if (character.status != converted) {
            return character.status;
        }
        // A refusal leaves the source on this character, so a caller can go on from the same
        // cursor with a new target.
        if (!put(character.value, target, targetEnd)) {
            return targetExhausted;
        }
        source += character.units;
    }
    return converted;
}

} // namespace

ConversionStatus convertUTF8toUTF16(const UTF8*& source, const UTF8* sourceEnd, UTF16*& target,
                                    UTF16* targetEnd, ConversionMode mode) {
    return convert(source, sourceEnd, target, targetEnd, mode, decodeUTF8, putUTF16);
}

ConversionStatus convertUTF8toUTF32(const UTF8*& source, const UTF8* sourceEnd, UTF32*& target,
                                    UTF32* targetEnd, ConversionMode mode) {
    return convert(source, sourceEnd, target, targetEnd, mode, decodeUTF8, putUTF32);
}

ConversionStatus convertUTF16toUTF8(const UTF16*& source, const UTF16* sourceEnd, UTF8*& target,
                                    UTF8* targetEnd, ConversionMode mode) {
    // In lenientMode a lone D800 comes out as ED A0 80, which the UTF-8 checks here refuse.
    return convert(source, sourceEnd, target, targetEnd, mode, decodeUTF16, putUTF8);
}

ConversionStatus convertUTF16toUTF32(const UTF16*& source, const UTF16* sourceEnd, UTF32*& target,
                                     UTF32* targetEnd, ConversionMode mode) {
    return convert(source, sourceEnd, target, targetEnd, mode, decodeUTF16, putUTF32);
}

ConversionStatus convertUTF32toUTF8(const UTF32*& source, const UTF32* sourceEnd, UTF8*& target,
                                    UTF8* targetEnd, ConversionMode mode) {
    // Remembers an oversized value until the end; an early return gives its own status instead.
    ConversionStatus status = converted;
    for (; source < sourceEnd; ++source) {
        const UTF32 value = *source;
        if (isSurrogate(value) && mode == strictMode) {
            return sourceMalformed;
        }
        if (!putUTF8(value, target, targetEnd)) {
            return targetExhausted;
        }
        if (value > kMaxCodePoint) {
            status = sourceMalformed;  // written as U+FFFD; the rest still converts
        }
    }
    return status;
}

ConversionStatus convertUTF32toUTF16(const UTF32*& source, const UTF32* sourceEnd, UTF16*& target,
                                     UTF16* targetEnd, ConversionMode mode) {
    ConversionStatus status = converted;
    for (; source < sourceEnd; ++source) {
        // Tested before the value is looked at, so a full target ends the conversion even where
        // the next value would be skipped or refused.
        if (target >= targetEnd) {
            return targetExhausted;
        }
        UTF32 value = *source;
        if (isSurrogate(value) || value > kMaxCodePoint) {
            if (mode != strictMode) {
                value = kReplacementCharacter;
            } else if (isSurrogate(value)) {
                return sourceMalformed;
            } else {
                status = sourceMalformed;  // skipped; the rest still converts
                // The loop step still moves the source past the value, and nothing is written for
                // it.
                continue;
            }
        }
        // Can still fail after the test above: a value over U+FFFF needs two units, and only one
        // may be left.
        if (!putUTF16(value, target, targetEnd)) {
            return targetExhausted;
        }
    }
    return status;
}

unsigned getNumBytesForUTF8(UTF8 lead) { return static_cast<unsigned>(sequenceLength(lead)); }

bool isLegalUTF8Sequence(const UTF8* source, const UTF8* sourceEnd) {
    const int length = sequenceLength(*source);
    // The length test short-circuits, keeping the legality check inside the range.
    return sourceEnd - source >= length && isLegalUTF8(source, length);
}

bool isLegalUTF8String(const UTF8*& source, const UTF8* sourceEnd) {
    while (source < sourceEnd) {
        if (!isLegalUTF8Sequence(source, sourceEnd)) {
            return false;
        }
        source += sequenceLength(*source);
    }
    return true;
}

// The text must not be null. Characters are counted, not bytes: 61 E2 82 AC is four bytes and
// gives 2.
int getUTF8StringLength(const UTF8* text) {
    const UTF8* cursor = text;
    const UTF8* end = text + std::strlen(reinterpret_cast<const char*>(text));
    int count = 0;
    while (cursor < end) {
        const int length = sequenceLength(*cursor);
        if (end - cursor < length || !isLegalUTF8(cursor, length)) {
            // Drops the count reached so far, so a bad sequence at the very end also gives 0.
            return 0;
        }
        cursor += length;
        ++count;
    }
    return count;
}

} // namespace tess::unicode
