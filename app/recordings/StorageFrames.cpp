/*
 * Packs replies as length byte, JSON text and binary bytes, splits them again, and passes outgoing
 * frames to the session.
 */
#include "app/recordings/StorageFrames.h"

#include "app/common/QelUtils.h"

namespace storageframes {

std::string buildReply(const MYJson::Value& json, const std::string& binary) {
    const std::string text = QelUtils::getFastString(json);
    if (text.size() > kMaxJsonBytes) {
        return std::string();
    }
    return std::string(1, static_cast<char>(text.size())) + text + binary;
}

bool parseReply(const std::string& payload, MYJson::Value& json, std::string& binary) {
    if (payload.empty()) {
        return false;
    }
    // The cast to uint8_t matters where char is signed: a length of 200 would otherwise turn
    // negative and become a huge size_t.
    const size_t length = static_cast<uint8_t>(payload[0]);
    // The length byte counts itself out, so a length of 5 needs at least 6 payload bytes.
    if (length >= payload.size()) {
        return false;
    }
    json = QelUtils::getJsonFromWire(payload.substr(1, length));
    if (!json.isObject()) {
        json = MYJson::Value(MYJson::objectValue);
    }
    binary = payload.substr(1 + length);
    return true;
}

bool sendFrame(uint8_t command, uint8_t type, const std::string& payload, int crypto, uint32_t destination) {
    return netlink::session().sendFrame(command, type, payload, crypto, destination);
}

} // namespace storageframes
