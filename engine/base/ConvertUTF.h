// Conversions between the three encoding forms of Unicode (UTF-8, UTF-16,
// UTF-32), written from the standard's definitions: well-formed UTF-8 is
// exactly the byte sequences of its table of well-formed sequences (no
// overlong forms, no encoded surrogates, nothing above U+10FFFF); UTF-16
// pairs a high surrogate (D800-DBFF) with a low one (DC00-DFFF).
//
// Each conversion works on a half-open source range and a target range given
// by cursors and ends, and moves both cursors: the source cursor to the first
// unit not consumed, the target cursor past the last unit written. A
// character is written whole or not at all; the character that stops a
// conversion leaves the source cursor at its first unit. Nothing allocates,
// nothing reads or writes a terminating zero. Any thread.
#pragma once

#include <cstdint>

namespace tess::unicode {

enum ConversionStatus : int {
    converted = 0,        // the whole source was converted
    sourceTruncated = 1,  // the source ends inside a character
    targetExhausted = 2,  // the next character does not fit the target
    sourceMalformed = 3,  // an ill-formed or disallowed source character
};

enum ConversionMode : int {
    strictMode = 0,
    // Lone UTF-16 surrogates pass as their own values; UTF-32 surrogates and
    // values above U+10FFFF become U+FFFD in UTF-16.
    lenientMode = 1,
};

using UTF8 = unsigned char;
using UTF16 = char16_t;
using UTF32 = char32_t;

// The mode does not matter for UTF-8 sources: well-formed UTF-8 never holds
// a surrogate or a value above U+10FFFF. A sequence cut off by the end of the
// source is reported as truncated even when its bytes are also ill-formed.
ConversionStatus convertUTF8toUTF16(const UTF8*& source, const UTF8* sourceEnd, UTF16*& target,
                                    UTF16* targetEnd, ConversionMode mode);
ConversionStatus convertUTF8toUTF32(const UTF8*& source, const UTF8* sourceEnd, UTF32*& target,
                                    UTF32* targetEnd, ConversionMode mode);

// A high surrogate as the last unit is truncated in both modes. A lone
// surrogate is malformed in strictMode; in lenientMode it is taken as its own
// value (three UTF-8 bytes, or the value itself in UTF-32).
ConversionStatus convertUTF16toUTF8(const UTF16*& source, const UTF16* sourceEnd, UTF8*& target,
                                    UTF8* targetEnd, ConversionMode mode);
ConversionStatus convertUTF16toUTF32(const UTF16*& source, const UTF16* sourceEnd, UTF32*& target,
                                     UTF32* targetEnd, ConversionMode mode);

// A surrogate value stops as malformed in strictMode and is written in its
// three-byte form in lenientMode. A value above U+10FFFF is written as
// U+FFFD and makes the result sourceMalformed, but the conversion goes on.
ConversionStatus convertUTF32toUTF8(const UTF32*& source, const UTF32* sourceEnd, UTF8*& target,
                                    UTF8* targetEnd, ConversionMode mode);

// strictMode: a surrogate value stops as malformed; a value above U+10FFFF
// is skipped and makes the result sourceMalformed, the conversion going on.
// lenientMode: both become one U+FFFD.
ConversionStatus convertUTF32toUTF16(const UTF32*& source, const UTF32* sourceEnd, UTF16*& target,
                                     UTF16* targetEnd, ConversionMode mode);

// The length a UTF-8 lead byte announces, 1 to 6, looking at no other byte:
// stray continuation bytes count 1, the obsolete five- and six-byte forms
// keep their lengths (which the legality checks refuse).
unsigned getNumBytesForUTF8(UTF8 lead);

// Whether the sequence that starts at `source` (at least one byte) is
// well-formed and whole before `sourceEnd`.
bool isLegalUTF8Sequence(const UTF8* source, const UTF8* sourceEnd);

// Whether the whole range is well-formed UTF-8. On false the cursor is left
// at the lead byte of the first cut-off or ill-formed sequence; on true it
// is at the end.
bool isLegalUTF8String(const UTF8*& source, const UTF8* sourceEnd);

// The number of characters of a zero-terminated UTF-8 text; 0 for the empty
// text and for any text holding an ill-formed or cut-off sequence.
int getUTF8StringLength(const UTF8* text);

} // namespace tess::unicode

// The six conversions under their usual names, outside any namespace, for
// code written against them. Each forwards to the one above.
inline tess::unicode::ConversionStatus ConvertUTF8toUTF16(const tess::unicode::UTF8*& source,
                                                          const tess::unicode::UTF8* sourceEnd,
                                                          tess::unicode::UTF16*& target,
                                                          tess::unicode::UTF16* targetEnd,
                                                          tess::unicode::ConversionMode mode) {
    return tess::unicode::convertUTF8toUTF16(source, sourceEnd, target, targetEnd, mode);
}
inline tess::unicode::ConversionStatus ConvertUTF8toUTF32(const tess::unicode::UTF8*& source,
                                                          const tess::unicode::UTF8* sourceEnd,
                                                          tess::unicode::UTF32*& target,
                                                          tess::unicode::UTF32* targetEnd,
                                                          tess::unicode::ConversionMode mode) {
    return tess::unicode::convertUTF8toUTF32(source, sourceEnd, target, targetEnd, mode);
}
inline tess::unicode::ConversionStatus ConvertUTF16toUTF8(const tess::unicode::UTF16*& source,
                                                          const tess::unicode::UTF16* sourceEnd,
                                                          tess::unicode::UTF8*& target,
                                                          tess::unicode::UTF8* targetEnd,
                                                          tess::unicode::ConversionMode mode) {
    return tess::unicode::convertUTF16toUTF8(source, sourceEnd, target, targetEnd, mode);
}
inline tess::unicode::ConversionStatus ConvertUTF16toUTF32(const tess::unicode::UTF16*& source,
                                                           const tess::unicode::UTF16* sourceEnd,
                                                           tess::unicode::UTF32*& target,
                                                           tess::unicode::UTF32* targetEnd,
                                                           tess::unicode::ConversionMode mode) {
    return tess::unicode::convertUTF16toUTF32(source, sourceEnd, target, targetEnd, mode);
}
inline tess::unicode::ConversionStatus ConvertUTF32toUTF8(const tess::unicode::UTF32*& source,
                                                          const tess::unicode::UTF32* sourceEnd,
                                                          tess::unicode::UTF8*& target,
                                                          tess::unicode::UTF8* targetEnd,
                                                          tess::unicode::ConversionMode mode) {
    return tess::unicode::convertUTF32toUTF8(source, sourceEnd, target, targetEnd, mode);
}
inline tess::unicode::ConversionStatus ConvertUTF32toUTF16(const tess::unicode::UTF32*& source,
                                                           const tess::unicode::UTF32* sourceEnd,
                                                           tess::unicode::UTF16*& target,
                                                           tess::unicode::UTF16* targetEnd,
                                                           tess::unicode::ConversionMode mode) {
    return tess::unicode::convertUTF32toUTF16(source, sourceEnd, target, targetEnd, mode);
}
