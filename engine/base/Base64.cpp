/*
 * Converts between bytes and Base64 text through a 32-bit group: four 6-bit values become three
 * bytes when decoding, three bytes become four characters when encoding. Both functions set `out`
 * to null first and fill it in only once the result is complete. A decode result of 0 can mean
 * empty input or failure; a non-null `out` marks the former.
 */
#include "engine/base/Base64.h"

#include "engine/base/Log.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr int kNotInAlphabet = -1;

// Inverse of kAlphabet: the result is the character's index there, so the two must change
// together.
int sextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return kNotInAlphabet;
}

} // namespace

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    TESS_CHECK(out != nullptr, "base64Decode needs somewhere to put its result", 0);
    *out = nullptr;
    TESS_CHECK(in != nullptr || inLength == 0, "base64Decode was given no text", 0);

    // 64-bit arithmetic: inLength * 3 must not wrap for inputs near 4 GB.
    const uint64_t capacity = static_cast<uint64_t>(inLength) * 3 / 4 + 1;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (buffer == nullptr) {
        return 0;
    }

    uint64_t written = 0;
    uint32_t group = 0;
    int groupCount = 0;
    unsigned int i = 0;
    for (; i < inLength && in[i] != kPad; ++i) {
        int sextet = sextetOf(in[i]);
        if (sextet == kNotInAlphabet) {
            // The group is left untouched, so a line break inside "TWFu" does not alter the
            // result.
            continue;
        }
        // "TWFu" gives 19, 22, 5, 46, which pack into the bytes 77, 97, 110 ("Man").
        group = (group << 6) | static_cast<uint32_t>(sextet);
        if (++groupCount == 4) {
            buffer[written++] = static_cast<unsigned char>(group >> 16);
            buffer[written++] = static_cast<unsigned char>(group >> 8);
            buffer[written++] = static_cast<unsigned char>(group);
            group = 0;
            groupCount = 0;
        }
    }
    // One "=" is enough: "TQ=" decodes like "TQ==".
    const bool padded = i < inLength;

    // Two characters carry one byte, three carry two; one carries none, and a
    // short group must be completed by "=".
    if (groupCount == 1 || (groupCount > 1 && !padded) || written > static_cast<uint64_t>(INT_MAX) - 2) {
        std::fputs("Base64Utils: error decoding\n", stdout);
        std::fflush(stdout);
        std::free(buffer);
        return 0;
    }
    // 12 bits are held, the low 4 being filler: "TQ==" gives 1232, and 1232 >> 4 is 77 ("M").
    if (groupCount == 2) {
        buffer[written++] = static_cast<unsigned char>(group >> 4);
    } else if (groupCount == 3) {
        // 18 bits are held, the low 2 being filler: "TWE=" yields 77 and 97 ("Ma").
        buffer[written++] = static_cast<unsigned char>(group >> 10);
        buffer[written++] = static_cast<unsigned char>(group >> 2);
    }
    *out = buffer;
    return static_cast<int>(written);
}

int base64Encode(const unsigned char* in, unsigned int inLength, char** out) {
    TESS_CHECK(out != nullptr, "base64Encode needs somewhere to put its result", 0);
    *out = nullptr;
    TESS_CHECK(in != nullptr || inLength == 0, "base64Encode was given no bytes", 0);

    // One byte reserves 1 + 4 = 5 for 4 characters; three bytes reserve exactly 4.
    const uint64_t reserved =
        static_cast<uint64_t>(inLength) * 4 / 3 + (inLength % 3 != 0 ? 4 : 0);
    TESS_CHECK(reserved <= static_cast<uint64_t>(INT_MAX), "base64Encode input too long", 0);
    auto* text = static_cast<char*>(std::malloc(reserved + 1));
    if (text == nullptr) {
        return static_cast<int>(reserved);
    }

    char* cursor = text;
    unsigned int i = 0;
    // The INT_MAX check above also keeps i + 3 from wrapping.
    for (; i + 3 <= inLength; i += 3) {
        uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        *cursor++ = kAlphabet[(group >> 18) & 63];
        *cursor++ = kAlphabet[(group >> 12) & 63];
        *cursor++ = kAlphabet[(group >> 6) & 63];
        *cursor++ = kAlphabet[group & 63];
    }
    const unsigned int rest = inLength - i;
    if (rest != 0) {
        // Absent bytes stay zero: the single byte 77 gives the values 19 and 16, hence "TQ==".
        uint32_t group = uint32_t{in[i]} << 16;
        if (rest == 2) {
            group |= uint32_t{in[i + 1]} << 8;
        }
        *cursor++ = kAlphabet[(group >> 18) & 63];
        *cursor++ = kAlphabet[(group >> 12) & 63];
        *cursor++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : kPad;
        *cursor++ = kPad;
    }
    *cursor = '\0';
    *out = text;
    return static_cast<int>(reserved);
}
