// Form encoding and hand-back parsing of the social sign-in.
#include "app/signin/OauthText.h"

#include "app/common/QelUtils.h"

#include <vector>

// Turns text into form encoding and back, and reads the two named values out of a hand-back text.
// ToHex and FromHex convert one digit, and UrlEncode and UrlDecode use them in pairs, high half of
// the byte first. Nothing is kept between calls. readOauthInfo works apart from these: it splits
// the text but does not decode it, so escapes stay in the values it writes.
unsigned char ToHex(unsigned char value) {
    if (value < 10) {
        return static_cast<unsigned char>('0' + value);
    }
    if (value < 16) {
        return static_cast<unsigned char>('A' + (value - 10));
    }
    return '?';
}

// A result of 0 stands both for the digit '0' and for a character that is no digit, so a caller
// must test with isHexDigit first, as UrlDecode does.
unsigned char FromHex(unsigned char digit) {
    if (digit >= '0' && digit <= '9') {
        return static_cast<unsigned char>(digit - '0');
    }
    if (digit >= 'A' && digit <= 'F') {
        return static_cast<unsigned char>(digit - 'A' + 10);
    }
    if (digit >= 'a' && digit <= 'f') {
        return static_cast<unsigned char>(digit - 'a' + 10);
    }
    return 0;
}

namespace {

bool isHexDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

} // namespace

std::string UrlEncode(const std::string& text) {
    std::string out;
    // Three characters per byte is the longest result, when every byte is escaped.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // The byte 0x2F ("/") splits into 2 and 15 and comes out as "%2F". The loop variable
            // is unsigned, so bytes from 0x80 up shift to 8 to 15 and stay in ToHex's range.
            out += '%';
            out += static_cast<char>(ToHex(static_cast<unsigned char>(c >> 4)));
            out += static_cast<char>(ToHex(static_cast<unsigned char>(c & 0x0F)));
        }
    }
    return out;
}

std::string UrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() &&
                   isHexDigit(static_cast<unsigned char>(text[i + 1])) &&
                   isHexDigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(FromHex(static_cast<unsigned char>(text[i + 1])) * 16 +
                                     FromHex(static_cast<unsigned char>(text[i + 2])));
            // Steps over the two digits just used; the loop's own step passes the '%'.
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace signin {

void readOauthInfo(const std::string& text, std::string* type, std::string* uuid) {
    for (const std::string& piece : QelUtils::split(text, "&")) {
        const std::vector<std::string> parts = QelUtils::split(piece, "=");
        if (parts.size() < 2) {
            continue; // a name without "=" carries no value
        }
        if (parts[0] == "type" && type != nullptr) {
            *type = parts[1];
        } else if (parts[0] == "uuid" && uuid != nullptr) {
            *uuid = parts[1];
        }
    }
}

} // namespace signin
