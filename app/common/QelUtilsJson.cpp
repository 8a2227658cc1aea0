// JSON text, byte-order texts and the millisecond clock.
#include "app/common/QelUtils.h"

#include "engine/base/ByteOrder.h"
#include "engine/base/Clock.h"

#include <cstdio>

namespace {

// Converts between JSON text and values, compares values, and moves numbers and addresses in and
// out of byte texts. Both public parsers run through this one function and differ only in the
// feature set they pass, so a parse error looks the same from either. The number helpers leave the
// byte layout to tess::bytes and turn a refused read into 0. No state is kept between calls.
MYJson::Value jsonOf(const MYJson::Features& features, std::string_view text) {
    MYJson::Reader reader(features);
    MYJson::Value root;
    if (!reader.parse(text.data(), text.data() + text.size(), root, true)) {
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

} // namespace

MYJson::Value QelUtils::getJsonFromString(const std::string& text) {
    return jsonOf(MYJson::Features::all(), text);
}

MYJson::Value QelUtils::getJsonFromWire(std::string_view text) {
    return jsonOf(MYJson::Features::commentsRefused(), text);
}

std::string QelUtils::getFastString(const MYJson::Value& value) {
    MYJson::FastWriter writer;
    return writer.write(value);
}

std::string QelUtils::uint32ToNetworkString(unsigned int value) {
    std::string bytes;
    tess::bytes::appendU32BE(bytes, static_cast<uint32_t>(value));
    return bytes;
}

std::string QelUtils::uint16ToNetworkString(unsigned short value) {
    std::string bytes;
    tess::bytes::appendU16BE(bytes, static_cast<uint16_t>(value));
    return bytes;
}

unsigned int QelUtils::networkStringPointToUint32(const std::string& bytes, unsigned long offset) {
    uint32_t value = 0;
    // A result of 0 stands both for a stored zero and for too few bytes; a caller that must tell
    // them apart has to check the size itself. Bytes 00 00 01 02 at offset 0 give 258.
    return tess::bytes::readU32BE(bytes, offset, &value) ? value : 0;
}

unsigned short QelUtils::networkStringPointToUint16(const std::string& bytes, size_t offset) {
    uint16_t value = 0;
    return tess::bytes::readU16BE(bytes, offset, &value) ? value : 0;
}

std::string QelUtils::byteArrayToIp(const std::string& bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        char part[8];
        // The loop variable is unsigned so that byte 200 prints as "200." and not as a negative
        // number. The longest part, "255.", fits the buffer with its terminator.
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
    // Widened before the multiplication so that the product is computed in long long. Microseconds
    // are cut, not rounded: 5 s and 678900 us give 5678.
    return static_cast<long long>(now.seconds) * 1000 + now.microseconds / 1000;
}

bool QelUtils::sameJsonValue(const MYJson::Value& sent, const MYJson::Value& listed) {
    if (sent.isNumeric() && listed.isNumeric()) {
        if (sent.isIntegral() && listed.isIntegral()) {
            // Signs are compared first, so asUInt64 is only asked of values that are not negative.
            // A number too large for a signed 64-bit integer fails isInt64 and so counts as
            // non-negative.
            const bool sentNegative = sent.isInt64() && sent.asInt64() < 0;
            const bool listedNegative = listed.isInt64() && listed.asInt64() < 0;
            return sentNegative == listedNegative &&
                   (sentNegative ? sent.asInt64() == listed.asInt64() : sent.asUInt64() == listed.asUInt64());
        }
        // Reached when at least one side is not integral, so the comparison has the precision of a
        // double.
        return sent.asDouble() == listed.asDouble();
    }
    if (sent.isObject() && listed.isObject()) {
        if (sent.size() != listed.size()) {
            return false;
        }
        for (const std::string& key : sent.getMemberNames()) {
            // With equal sizes, finding each key of one side in the other proves the key sets
            // equal, so no second pass is needed. isMember comes first so that a missing key is
            // not taken for a null member. Member order does not matter; array order below does.
            if (!listed.isMember(key) || !sameJsonValue(sent[key], listed[key])) {
                return false;
            }
        }
        return true;
    }
    if (sent.isArray() && listed.isArray()) {
        if (sent.size() != listed.size()) {
            return false;
        }
        for (MYJson::ArrayIndex i = 0; i < sent.size(); ++i) {
            if (!sameJsonValue(sent[i], listed[i])) {
                return false;
            }
        }
        return true;
    }
    // Strings, booleans, nulls and pairs of different kinds are left to the value's own equality.
    return sent == listed;
}
