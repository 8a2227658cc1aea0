#include "app/lan/LanFrame.h"

#include "engine/base/ByteOrder.h"

namespace lanframe {

std::string buildFrame(uint8_t command, uint8_t type, uint8_t crypto, const std::string& payload) {
    std::string frame;
    frame.reserve(kHeadSize + payload.size());
    frame.push_back(static_cast<char>(kStartByte));
    frame.push_back(static_cast<char>(crypto));
    frame.push_back(static_cast<char>(command));
    frame.push_back(static_cast<char>(type));
    tess::bytes::appendU32BE(frame, static_cast<uint32_t>(payload.size()));
    frame += payload;
    return frame;
}

size_t forEachFrame(const char* datagram, size_t length, const std::function<void(const Frame&)>& onFrame) {
    size_t offset = 0;
    size_t delivered = 0;
    Frame frame;
    while (length - offset >= kMinFrameSize && static_cast<uint8_t>(datagram[offset]) == kStartByte) {
        const char* head = datagram + offset;
        uint32_t payloadLength = 0;
        if (!tess::bytes::readU32BE(datagram, length, offset + kLengthOffset, &payloadLength)) {
            break;
        }
        if (length - offset - kHeadSize < payloadLength) {
            break;
        }
        frame.crypto = static_cast<uint8_t>(head[kCryptoOffset]);
        frame.command = static_cast<uint8_t>(head[kCommandOffset]);
        frame.type = static_cast<uint8_t>(head[kTypeOffset]);
        frame.payload.assign(head + kHeadSize, payloadLength);
        offset += kHeadSize + payloadLength;
        ++delivered;
        if (onFrame) {
            onFrame(frame);
        }
    }
    return delivered;
}

} // namespace lanframe
