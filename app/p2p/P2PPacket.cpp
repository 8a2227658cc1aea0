#include "app/p2p/P2PPacket.h"

#include "engine/base/ByteOrder.h"
#include <cstdio>

namespace p2p {

std::string u32(uint32_t value) {
    std::string bytes;
    tess::bytes::appendU32BE(bytes, value);
    return bytes;
}

std::string u16(uint16_t value) {
    std::string bytes;
    tess::bytes::appendU16BE(bytes, value);
    return bytes;
}

std::string header(uint8_t type, uint32_t source, uint32_t destination) {
    std::string bytes;
    bytes.reserve(kResponseDatagramSize);
    bytes.push_back(static_cast<char>(type));
    bytes += u32(source);
    bytes += u32(destination);
    return bytes;
}

uint32_t readU32(const std::string& packet, size_t offset) {
    return tess::bytes::loadU32BE(packet.data() + offset);
}

uint16_t readU16(const std::string& packet, size_t offset) {
    return tess::bytes::loadU16BE(packet.data() + offset);
}

std::string readAddress(const std::string& packet, size_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", readU8(packet, offset),
                  readU8(packet, offset + 1), readU8(packet, offset + 2),
                  readU8(packet, offset + 3));
    return text;
}

size_t minimumLength(uint8_t type) {
    switch (type) {
    case kRegisterDone:
        return kRegisterDoneLength;
    case kPunchRequest:
    case kPeerReady:
        return kPeerAddressLength;
    case kServerRelayReady:
    case kRemoteOffline:
    case kPeerOffline:
        return kNamedPeerLength;
    case kDetectInternalPeer:
        return kDetectInternalLength;
    case kDataRequest:
        return kDataRequestLength;
    case kResponseData:
        return kResponseDataMinLength;
    case kDataConfirm:
        return kDataConfirmLength;
    case kRequestClosed:
    case kPause:
        return kCookieOnlyLength;
    default:
        return kHeaderSize;
    }
}

bool isWhole(const std::string& packet) {
    return packet.size() >= kHeaderSize && packet.size() >= minimumLength(readU8(packet, 0));
}

bool isServerMessage(uint8_t type) {
    switch (type) {
    case kRegisterDone:
    case kPunchRequest:
    case kPeerReady:
    case kServerRelayReady:
    case kRemoteOffline:
    case kReRegister:
    case kDetectInternalPeer:
        return true;
    default:
        return false;
    }
}

bool isPeerMessage(uint8_t type) {
    switch (type) {
    case kPunch:
    case kRemoteReady:
    case kInternalDetect:
    case kDataRequest:
    case kResponseData:
    case kDataConfirm:
    case kRequestClosed:
    case kPeerOffline:
    case kPause:
        return true;
    default:
        return false;
    }
}

std::string streamKey(uint32_t peerId, uint32_t cookieId) {
    char text[24];
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(peerId), static_cast<int>(cookieId));
    return text;
}

} // namespace p2p
