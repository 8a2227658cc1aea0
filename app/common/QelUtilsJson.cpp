// JSON text, byte-order texts and the millisecond clock.
#include "app/common/QelUtils.h"

#include "engine/base/Clock.h"

#include <cstdio>

MYJson::Value QelUtils::getJsonFromString(const std::string& text) {
    MYJson::Reader reader;
    MYJson::Value root;
    if (!reader.parse(text, root, true)) {
        // Callers test the value, not a status: what the reader built before
        // the error must not pass for data.
        if (root.isArray() || root.isObject()) {
            root.clear();
        } else {
            root = MYJson::Value();
        }
    }
    return root;
}

std::string QelUtils::getFastString(const MYJson::Value& value) {
    MYJson::FastWriter writer;
    return writer.write(value);
}

std::string QelUtils::uint32ToNetworkString(unsigned int value) {
    const char bytes[4] = {static_cast<char>((value >> 24) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF),
                           static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
    return std::string(bytes, sizeof bytes);
}

std::string QelUtils::uint16ToNetworkString(unsigned short value) {
    const char bytes[2] = {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
    return std::string(bytes, sizeof bytes);
}

unsigned int QelUtils::networkStringPointToUint32(const std::string& bytes, unsigned long offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4) {
        return 0;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    return (static_cast<unsigned int>(at[0]) << 24) | (static_cast<unsigned int>(at[1]) << 16) |
           (static_cast<unsigned int>(at[2]) << 8) | static_cast<unsigned int>(at[3]);
}

unsigned short QelUtils::networkStringPointToUint16(const std::string& bytes, size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2) {
        return 0;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    return static_cast<unsigned short>((at[0] << 8) | at[1]);
}

std::string QelUtils::byteArrayToIp(const std::string& bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        char part[8];
        std::snprintf(part, sizeof part, "%d.", byte);
        text += part;
    }
    if (!text.empty()) {
        text.pop_back();
    }
    if (text == "0.0.0.0" || text.size() < 7) {
        return "";
    }
    return text;
}

long long QelUtils::getMillTimestmap() {
    const tess::Clock::WallTime now = tess::Clock::wallNow();
    return static_cast<long long>(now.seconds) * 1000 + now.microseconds / 1000;
}
