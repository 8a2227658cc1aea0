/*
 * Formats text and converts between UTF-8 and UTF-16. Both conversions work the same way: they
 * fill an oversized local buffer, let the converter move the target pointer, cut the buffer to
 * what was written and only then hand it to the output. The character tests look at one UTF-16
 * unit at a time.
 */
#include "engine/base/StringUtils.h"

#include "engine/base/ConvertUTF.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace tess::StringUtils {

std::string formatv(const char* format, va_list args) {
    char stackBuffer[512];
    va_list measuring;
    // vsnprintf uses up the list it is given, so each pass works on a copy and args stays usable
    // for the second one.
    va_copy(measuring, args);
    const int length = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, measuring);
    va_end(measuring);

    std::string result;
    // The returned length leaves out the closing zero: 511 characters still fit the 512-byte
    // buffer, 512 do not. A negative length matches neither branch and leaves the result empty.
    if (length >= 0 && static_cast<size_t>(length) < sizeof stackBuffer) {
        result.assign(stackBuffer, static_cast<size_t>(length));
    } else if (length >= 0) {
        result.resize(static_cast<size_t>(length));
        va_list retry;
        va_copy(retry, args);
        // The size counts the closing zero, which lands on the string's own terminator just past
        // its last character.
        std::vsnprintf(result.data(), static_cast<size_t>(length) + 1, format, retry);
        va_end(retry);
    }
    return result;
}

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = formatv(format, args);
    va_end(args);
    return result;
}

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16) {
    if (utf8.empty()) {
        outUtf16.clear();
        return true;
    }
    // One UTF-16 unit per UTF-8 byte is the most any text needs.
    std::u16string converted(utf8.size(), u'\0');
    const auto* source = reinterpret_cast<const unicode::UTF8*>(utf8.data());
    unicode::UTF16* target = converted.data();
    const unicode::ConversionStatus status = unicode::convertUTF8toUTF16(
        source, source + utf8.size(), target, target + converted.size(), unicode::strictMode);
    if (status != unicode::converted) {
        return false;
    }
    // The target now points past the last unit written. "a" and one four-byte character take 5
    // bytes but give 3 units, so 2 spare units are cut off.
    converted.resize(static_cast<size_t>(target - converted.data()));
    outUtf16 = std::move(converted);
    return true;
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8) {
    constexpr char16_t kByteOrderMark = 0xFEFF;
    constexpr char16_t kSwappedByteOrderMark = 0xFFFE;
    if (utf16.empty()) {
        outUtf8.clear();
        return true;
    }
    std::u16string swapped;
    const std::u16string* units = &utf16;
    if (utf16.front() == kSwappedByteOrderMark) {
        swapped.reserve(utf16.size());
        for (char16_t unit : utf16) {
            // The shift works on a wider int, and the cast drops the excess: 0x4100 becomes
            // 0x410041, then 0x0041. The leading 0xFFFE turns into 0xFEFF, which the check below
            // then skips.
            swapped.push_back(static_cast<char16_t>((unit << 8) | (unit >> 8)));
        }
        units = &swapped;
    }
    const unicode::UTF16* source = units->data();
    const unicode::UTF16* sourceEnd = source + units->size();
    if (*source == kByteOrderMark) {
        ++source;
    }
    // Four bytes per unit is more than any UTF-16 text needs.
    std::string converted(units->size() * 4, '\0');
    auto* target = reinterpret_cast<unicode::UTF8*>(converted.data());
    const unicode::ConversionStatus status = unicode::convertUTF16toUTF8(
        source, sourceEnd, target, target + converted.size(), unicode::strictMode);
    if (status != unicode::converted) {
        return false;
    }
    converted.resize(static_cast<size_t>(reinterpret_cast<char*>(target) - converted.data()));
    outUtf8 = std::move(converted);
    return true;
}

int getCharacterCountInUTF8String(const std::string& utf8) {
    return unicode::getUTF8StringLength(reinterpret_cast<const unicode::UTF8*>(utf8.c_str()));
}

bool isUnicodeSpace(char16_t ch) {
    // The ranges are exact: 0x200A counts as a space, while the zero-width 0x200B does not.
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 ||
           ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 ||
           ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

bool isCJKUnicode(char16_t ch) {
    // Characters above 0xFFFF arrive as two surrogates (0xD800 to 0xDFFF), which lie in none of
    // these ranges, so their halves give false.
    return (ch >= 0x4E00 && ch <= 0x9FBF)     // CJK unified ideographs
           || (ch >= 0x2E80 && ch <= 0x2FDF)  // radicals
           || (ch >= 0x2FF0 && ch <= 0x30FF)  // description characters, punctuation, kana
           || (ch >= 0x3100 && ch <= 0x31BF)  // bopomofo, Hangul compatibility jamo, kanbun
           || (ch >= 0x31C0 && ch <= 0x4DFF)  // strokes to extension A
           || (ch >= 0xAC00 && ch <= 0xD7AF)  // Hangul syllables
           || (ch >= 0xF900 && ch <= 0xFAFF)  // compatibility ideographs
           || (ch >= 0xFE30 && ch <= 0xFE4F); // compatibility forms
}

} // namespace tess::StringUtils
