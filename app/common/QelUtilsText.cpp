// Text, number, hex and bit-mask helpers, placeholder substitution, the
// filter-list tests, and random codes, keys and UUIDs.
#include "app/common/QelUtils.h"
#include "app/common/HexDigit.h"

#include "engine/base/Log.h"

#include <openssl/rand.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr int randKeyCapacity = 19;
constexpr size_t authCodeLength = 12;
const char* const rule =
    "---------------------------------------------------------------------------------";
const char* const headTail = "-------------------------------------------------------------------";

// A uniform number below bound (2 to 256) from OpenSSL's generator, drawing
// again past the largest multiple of bound so no value is favoured. False
// when the generator fails.
bool randomBelow(unsigned bound, unsigned* value) {
    const unsigned limit = 256 - 256 % bound;
    for (;;) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1) {
            tess::log("random generator failed");
            return false;
        }
        if (byte < limit) {
            *value = byte % bound;
            return true;
        }
    }
}

char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

template <typename Mask>
void setBit(Mask& mask, unsigned n, bool on) {
    if (n == 0 || n > sizeof(Mask) * 8) {
        return;
    }
    const Mask bit = static_cast<Mask>(1u << (n - 1));
    mask = static_cast<Mask>(on ? (mask | bit) : (mask & ~bit));
}

template <typename Mask>
bool testBit(Mask mask, unsigned n) {
    if (n == 0 || n > sizeof(Mask) * 8) {
        return false;
    }
    return (mask & (1u << (n - 1))) != 0;
}

} // namespace

std::string QelUtils::generateAuthCode() {
    static const char alphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string code;
    while (code.size() < authCodeLength) {
        unsigned index = 0;
        if (!randomBelow(62, &index)) {
            return "";
        }
        const char c = alphabet[index];
        if (std::strchr("01IOlo", c) == nullptr) {
            code += c;
        }
    }
    return code;
}

std::string QelUtils::getRandKey(int n) {
    if (n <= 0) {
        return "";
    }
    const int count = n < randKeyCapacity ? n : randKeyCapacity;
    unsigned char bytes[randKeyCapacity];
    if (RAND_bytes(bytes, count) != 1) {
        tess::log("random generator failed");
        return "";
    }
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
}

std::string QelUtils::getUUID() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        tess::log("random generator failed");
        return "";
    }
    bytes[6] = static_cast<unsigned char>(0x40 | (bytes[6] & 0x0F)); // version 4
    bytes[8] = static_cast<unsigned char>(0x80 | (bytes[8] & 0x3F)); // variant 8, 9, a or b
    std::string text;
    for (int i = 0; i < 16; ++i) {
        appendHex(text, bytes + i, 1);
        if (i == 3 || i == 5 || i == 7 || i == 9) {
            text += '-';
        }
    }
    return text;
}

std::vector<std::string> QelUtils::split(std::string text, std::string separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    text += separator;
    size_t at = 0;
    while (at < text.size()) {
        size_t found = text.find(separator, at);
        if (found == std::string::npos) {
            break;
        }
        pieces.push_back(text.substr(at, found - at));
        at = found + separator.size();
    }
    return pieces;
}

std::string QelUtils::itoa(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, width == 2 ? "%02d" : "%d", value);
    return text;
}

std::string QelUtils::uitoa(unsigned int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, width == 2 ? "%02u" : "%u", value);
    return text;
}

std::string QelUtils::ftoa(float value, int precision) {
    char text[64];
    std::snprintf(text, sizeof text, precision == 2 ? "%.2f" : "%f", static_cast<double>(value));
    return text;
}

std::string QelUtils::moneyText(const std::string& currency, float value) {
    const bool letters = !currency.empty() && std::isalpha(static_cast<unsigned char>(currency.back())) != 0;
    return currency + (letters ? " " : "") + ftoa(value, 2);
}

std::string QelUtils::trim(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string QelUtils::stringtocapital(std::string text) {
    for (char& c : text) {
        c = asciiUpper(c);
    }
    return text;
}

std::string QelUtils::stringtolower(std::string text) {
    for (char& c : text) {
        c = asciiLower(c);
    }
    return text;
}

void QelUtils::bitArithmeticOn(unsigned short& mask, unsigned short n) {
    setBit(mask, n, true);
}

void QelUtils::bitArithmeticOff(unsigned short& mask, unsigned short n) {
    setBit(mask, n, false);
}

bool QelUtils::bitCheck(unsigned short& mask, unsigned short n) {
    return testBit(mask, n);
}

void QelUtils::bit8ArithmeticOn(unsigned char& mask, unsigned char n) {
    setBit(mask, n, true);
}

void QelUtils::bit8ArithmeticOff(unsigned char& mask, unsigned char n) {
    setBit(mask, n, false);
}

bool QelUtils::bit8Check(unsigned char& mask, unsigned char n) {
    return testBit(mask, n);
}

void QelUtils::show_vector_string(std::vector<std::string> items, std::string title) {
    tess::log("%s", rule);
    tess::log("*****%s*****", title.c_str());
    tess::log("%s", rule);
    if (items.empty()) {
        tess::log("Size = 0");
        tess::log("%s", rule);
        return;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        tess::log("*****%d*****%s", static_cast<int>(i), headTail);
        tess::log("%s", items[i].c_str());
        tess::log("%s", rule);
    }
}

void QelUtils::show_map(std::map<std::string, std::string> items, std::string title) {
    tess::log("*****%s*****%s", title.c_str(), headTail);
    for (const auto& [key, value] : items) {
        tess::log("%16.16s=%-64.64s", key.c_str(), value.c_str());
    }
    tess::log("%s", rule);
}

void QelUtils::show_vector_map(std::vector<std::map<std::string, std::string>> items,
                               std::string title) {
    tess::log("%s", rule);
    tess::log("*****%s*****", title.c_str());
    tess::log("%s", rule);
    if (items.empty()) {
        tess::log("Size = 0");
        tess::log("%s", rule);
        return;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        show_map(items[i], "No." + std::to_string(i));
    }
}

std::string QelUtils::aToHexString(const std::string& bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    appendHex(hex, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return hex;
}

std::string QelUtils::HexStringtoString(const std::string& hex) {
    for (char c : hex) {
        if (hexDigitValue(c) < 0) {
            return "";
        }
    }
    std::string bytes;
    bytes.reserve((hex.size() + 1) / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int value = hexDigitValue(hex[i]);
        if (i + 1 < hex.size()) {
            value = value * 16 + hexDigitValue(hex[i + 1]);
        }
        bytes += static_cast<char>(value);
    }
    return bytes;
}

std::string QelUtils::replaceUrlParameter(std::string& url, const std::string& name,
                                          const std::string& value) {
    const std::string placeholder = "{" + name + "}";
    const size_t found = url.find(placeholder);
    if (found == std::string::npos) {
        tess::log("replaceUrlParameter error");
    } else {
        url.replace(found, placeholder.size(), value);
    }
    return url;
}

std::string QelUtils::replaceUrlParameter(std::string url,
                                          std::map<std::string, std::string>& parameters) {
    for (const auto& [name, value] : parameters) {
        replaceUrlParameter(url, name, value);
    }
    return url;
}

std::string QelUtils::replaceParameter(std::string& text, const std::string& from,
                                       const std::string& to) {
    // The search goes on after each inserted replacement, so a replacement
    // that holds the searched text (or forms it with what follows) cannot
    // make the walk endless.
    if (!from.empty()) {
        size_t at = 0;
        for (;;) {
            const size_t found = text.find(from, at);
            if (found == std::string::npos) {
                break;
            }
            text.replace(found, from.size(), to);
            at = found + to.size();
        }
    }
    tess::log("replaceUrlParameter error");
    return text;
}

bool QelUtils::matchingParameter(std::string item, std::string filter) {
    return stringtolower(item).find(stringtolower(filter)) != std::string::npos;
}

bool QelUtils::matchingParameter2(std::string item, std::string filter) {
    return stringtolower(item).rfind(stringtolower(filter), 0) == 0;
}
