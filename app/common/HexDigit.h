// Hexadecimal digits both ways: the value of one digit, and bytes written
// as two digits each. Shared by the hex-text helpers, the DES key readers,
// the MD5 digest text and the machine identifier.
#pragma once

#include <cstddef>
#include <string>

inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Appends the bytes as two hexadecimal digits each, most significant first;
// lower case unless asked otherwise.
inline void appendHex(std::string& out, const unsigned char* bytes, size_t count,
                      bool upperCase = false) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
}
