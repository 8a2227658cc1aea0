/*
 * Wraps the unicode conversion routines for callers holding strings or raw buffers. The strict
 * converters work on local cursors, and the caller's output pointer moves only on success. The
 * replacing decoder runs the same strict UTF-8 converter in a loop: where it stops, one U+FFFD is
 * written, the ill-formed part is measured and skipped, and conversion resumes behind it.
 */
#include "engine/base/UTFConvertWrapper.h"

#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"

#include <cstring>

namespace tess::utf {
namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr size_t kMaxUTF8Bytes = 4;

// How many bytes at `source` begin a well-formed sequence that the data then
// breaks off (at least the lead byte): the maximal subpart that one U+FFFD
// stands for.
size_t illFormedPartLength(const UTF8* source, const UTF8* end) {
    const UTF8 lead = *source;
    size_t expected = 0;
    // The second byte has tighter limits after some leads: below A0 after E0, or below 90 after
    // F0, would be an overlong form, above 9F after ED a surrogate, and above 8F after F4 a value
    // past U+10FFFF.
    UTF8 secondLow = 0x80;
    UTF8 secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        expected = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        expected = 3;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        expected = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        // Continuation bytes, C0, C1 and F5 to FF cannot start a sequence, so the byte is skipped
        // alone.
        return 1;
    }
    size_t length = 1;
    while (length < expected && source + length < end) {
        const UTF8 byte = source[length];
        const UTF8 low = length == 1 ? secondLow : 0x80;
        const UTF8 high = length == 1 ? secondHigh : 0xBF;
        // For E2 82 41 the loop takes 82 and stops at 41, giving 2, and 41 is then decoded afresh.
        // For ED A0 it stops at once, giving 1.
        if (byte < low || byte > high) break;
        ++length;
    }
    return length;
}

} // namespace

bool ConvertUTF8toWide(unsigned wideCharWidth, const std::string& source, char*& resultPtr,
                       const UTF8*& errorPtr) {
    TESS_CHECK(wideCharWidth == 1 || wideCharWidth == 2 || wideCharWidth == 4,
               "WideCharWidth == 1 || WideCharWidth == 2 || WideCharWidth == 4", false);
    const auto* begin = reinterpret_cast<const UTF8*>(source.data());
    const UTF8* end = begin + source.size();
    const UTF8* cursor = begin;
    unicode::ConversionStatus status = unicode::converted;
    if (wideCharWidth == 1) {
        if (unicode::isLegalUTF8String(cursor, end)) {
            std::memcpy(resultPtr, source.data(), source.size());
            resultPtr += source.size();
            return true;
        }
        status = unicode::sourceMalformed;
    } else if (wideCharWidth == 2) {
        auto* target = reinterpret_cast<UTF16*>(resultPtr);
        // The limit counts units, not bytes. It suffices because a UTF-8 sequence has at least as
        // many bytes as UTF-16 units: 4 bytes give one surrogate pair.
        status = unicode::convertUTF8toUTF16(cursor, end, target, target + source.size(),
                                             unicode::strictMode);
        if (status == unicode::converted) resultPtr = reinterpret_cast<char*>(target);
    } else {
        auto* target = reinterpret_cast<UTF32*>(resultPtr);
        status = unicode::convertUTF8toUTF32(cursor, end, target, target + source.size(),
                                             unicode::strictMode);
        if (status == unicode::converted) resultPtr = reinterpret_cast<char*>(target);
    }
    TESS_ASSERT(status != unicode::targetExhausted,
                "(result != targetExhausted) && \"ConvertUTF8toUTFXX exhausted target buffer\"");
    if (status != unicode::converted) {
        errorPtr = cursor;
        return false;
    }
    return true;
}

bool ConvertCodePointToUTF8(unsigned codePoint, char*& resultPtr) {
    const UTF32 value = codePoint;
    // The converter advances the pointers it is given, so these are locals and resultPtr keeps its
    // place on failure.
    const UTF32* source = &value;
    auto* target = reinterpret_cast<UTF8*>(resultPtr);
    const unicode::ConversionStatus status = unicode::convertUTF32toUTF8(
        source, source + 1, target, target + kMaxUTF8Bytes, unicode::strictMode);
    if (status != unicode::converted) {
        return false;
    }
    resultPtr = reinterpret_cast<char*>(target);
    return true;
}

bool hasUTF16ByteOrderMark(const char* bytes, unsigned long count) {
    if (count < 2) return false;
    // Plain char may be signed, and then FF would read as -1 and match neither mark.
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    return (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF);
}

bool convertUTF16ToUTF8String(const std::u16string& utf16, std::string& out) {
    TESS_CHECK(out.empty(), "Out.empty()", false);
    // The string helper applies the same byte-order rules and leaves its
    // output as it was (here: empty) when the text does not convert.
    return StringUtils::UTF16ToUTF8(utf16, out);
}

uint16_t SwapByteOrder_16(uint16_t value) {
    // The shift is done in int: 0x1234 gives 0x123400 | 0x12 = 0x123412, and the cast keeps
    // 0x3412.
    return static_cast<uint16_t>((value << 8) | (value >> 8));
}

std::u16string UTF8ToUTF16WithReplacement(const std::string& utf8) {
    std::u16string result(utf8.size(), u'\0');
    const auto* cursor = reinterpret_cast<const UTF8*>(utf8.data());
    const UTF8* end = cursor + utf8.size();
    UTF16* target = result.data();
    UTF16* targetEnd = target + result.size();
    while (cursor < end) {
        const unicode::ConversionStatus status =
            unicode::convertUTF8toUTF16(cursor, end, target, targetEnd, unicode::strictMode);
        if (status == unicode::converted) break;
        // One unit per source byte always suffices, so only bad input stops
        // the conversion; the cursor is at the offending lead byte.
        *target++ = kReplacementCharacter;
        // The length is at least 1, so the loop advances and ends even on a lone bad byte.
        cursor += illFormedPartLength(cursor, end);
    }
    // Drops the unused units: the bytes E2 82 41 reserve 3 but yield U+FFFD and 'A', so 2 remain.
    result.resize(static_cast<size_t>(target - result.data()));
    return result;
}

} // namespace tess::utf
