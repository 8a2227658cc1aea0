// Text helpers: printf-style formatting into a std::string, and the UTF-8 /
// UTF-16 conversions and character tests the labels and the text layout use.
// Pure functions; any thread.
#pragma once

#include <cstdarg>
#include <string>

namespace tess::StringUtils {

// printf-style formatting into a string of any length; a format the C
// library cannot apply (an invalid multibyte text) gives "".
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same for arguments already gathered in a va_list, which is left as it
// was (the caller still ends it).
std::string formatv(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The whole UTF-8 text as UTF-16, assigned to the output only on success. An
// empty input gives an empty output and true; ill-formed or cut-off UTF-8
// gives false and leaves the output as it was. A zero byte inside the text
// converts like any other character.
[[nodiscard]] bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);

// The whole UTF-16 text as UTF-8, assigned to the output only on success. A
// leading byte-swapped mark (0xFFFE) makes every unit read byte-swapped; one
// leading mark (0xFEFF) is then dropped. An empty input gives an empty
// output and true; a lone surrogate gives false and leaves the output as it
// was.
[[nodiscard]] bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8);

// The number of characters of the UTF-8 text up to its first zero byte; 0
// when it holds an ill-formed or cut-off sequence.
int getCharacterCountInUTF8String(const std::string& utf8);

// White space: 9 to 13, 32, 0x85, 0xA0, 0x1680, 0x2000 to 0x200A, 0x2028,
// 0x2029, 0x202F, 0x205F and 0x3000.
bool isUnicodeSpace(char16_t ch);

// CJK ideographs, kana, Hangul syllables and their punctuation and
// compatibility blocks, each taken as one word when text is wrapped.
bool isCJKUnicode(char16_t ch);

} // namespace tess::StringUtils
