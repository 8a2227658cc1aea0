// UTF helpers over the conversions of engine/base/ConvertUTF.h: UTF-8 into
// a caller's buffer of 8-, 16- or 32-bit units with the position of the
// first bad sequence, one code point as UTF-8, byte-order marks, UTF-16 text
// into a UTF-8 string, and UTF-8 text decoded with U+FFFD in place of every
// ill-formed part (for text that is shown whatever it holds).
//
// Pure functions, any thread. Misuse of the buffer rules below is a broken
// precondition: logged as "Assert failed: %s", the call then fails.
#pragma once

#include "engine/base/ConvertUTF.h"

#include <cstdint>
#include <string>

namespace tess::utf {

using unicode::UTF16;
using unicode::UTF32;
using unicode::UTF8;

// Converts the whole of `source` (its length bounds it, a zero byte is a
// character) to units of `wideCharWidth` bytes (1, 2 or 4) written at
// `resultPtr`, which must have room for one unit per source byte. True only
// when everything converted: `resultPtr` then points past the last unit.
// Otherwise `resultPtr` is unchanged (units already written mean nothing)
// and `errorPtr` points at the lead byte of the offending sequence. Width 1
// copies the bytes unchanged, and only when the whole text is well-formed.
[[nodiscard]] bool ConvertUTF8toWide(unsigned wideCharWidth, const std::string& source,
                                     char*& resultPtr, const UTF8*& errorPtr);

// Writes one code point as 1 to 4 UTF-8 bytes at `resultPtr` (room for 4)
// and advances it. False for a surrogate value or one above U+10FFFF, the
// cursor unchanged (in the second case U+FFFD's three bytes were written).
[[nodiscard]] bool ConvertCodePointToUTF8(unsigned codePoint, char*& resultPtr);

// Whether the first two of `count` bytes are FF FE or FE FF.
bool hasUTF16ByteOrderMark(const char* bytes, unsigned long count);

// The UTF-16 text as UTF-8 into the empty string `out`: a leading 0xFFFE
// makes every unit read byte-swapped, then one leading 0xFEFF is dropped.
// False (with `out` left empty) for an unpaired surrogate or a high surrogate
// at the end, and when `out` was not empty.
[[nodiscard]] bool convertUTF16ToUTF8String(const std::u16string& utf16, std::string& out);

uint16_t SwapByteOrder_16(uint16_t value);

// The UTF-8 text as UTF-16, never failing: each maximal ill-formed part (a
// bad lead byte, a sequence cut short by a bad byte or by the end) becomes
// one U+FFFD, as the Unicode standard recommends for substitution.
std::u16string UTF8ToUTF16WithReplacement(const std::string& utf8);

} // namespace tess::utf
