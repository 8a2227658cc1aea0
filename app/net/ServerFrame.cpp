#include "app/net/ServerFrame.h"

#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"
#include "engine/base/Log.h"

namespace serverframe {

namespace {

uint8_t byteAt(const std::string& data, size_t offset) {
    return static_cast<uint8_t>(data[offset]);
}

} // namespace

uint8_t cryptoByteFor(int crypto) {
    if (crypto == kCryptoRSA) {
        return kCryptoRSA;
    }
    if (crypto == kCryptoAES) {
        return kCryptoAES;
    }
    return kCryptoNone;
}

std::string buildInnerBlock(const InnerHeader& header, const std::string& payload) {
    std::string block;
    block.reserve(heardSize2 + payload.size());
    block += QelUtils::uint32ToNetworkString(header.sequence);
    block += QelUtils::uint32ToNetworkString(header.source);
    block += QelUtils::uint32ToNetworkString(header.destination);
    block.push_back(static_cast<char>(header.command));
    block.push_back(static_cast<char>(header.type));
    block += QelUtils::uint32ToNetworkString(static_cast<uint32_t>(payload.size()));
    block += payload;
    return block;
}

bool parseInnerBlock(const std::string& block, InnerHeader& header, std::string& payload) {
    if (block.size() < heardSize2) {
        return false;
    }
    header.sequence = QelUtils::networkStringPointToUint32(block, kSequenceOffset);
    header.source = QelUtils::networkStringPointToUint32(block, kSourceOffset);
    header.destination = QelUtils::networkStringPointToUint32(block, kDestinationOffset);
    header.command = byteAt(block, kCommandOffset);
    header.type = byteAt(block, kTypeOffset);
    const size_t declared = QelUtils::networkStringPointToUint32(block, kPayloadLengthOffset);
    const size_t available = block.size() - heardSize2;
    payload = block.substr(heardSize2, declared < available ? declared : available);
    return true;
}

uint8_t checksum(const std::string& data, size_t from, size_t to) {
    uint8_t sum = 0xFF;
    for (size_t i = from; i < to && i < data.size(); ++i) {
        sum ^= byteAt(data, i);
    }
    return sum;
}

std::string protectBody(uint8_t cryptoByte, const std::string& innerBlock,
                        const std::string& rsaPublicKey, const std::string& aesKey) {
    switch (cryptoByte) {
    case kCryptoRSA:
        return EncodeRSAData(rsaPublicKey, innerBlock, kRsaBlockSize);
    case kCryptoAES:
        return EncodeAES(aesKey, innerBlock, true);
    default:
        return innerBlock;
    }
}

std::string wrapBody(uint8_t cryptoByte, const std::string& body) {
    std::string frame;
    frame.reserve(kFrameOverhead + body.size());
    frame.push_back(static_cast<char>(kStartByte));
    frame.push_back(static_cast<char>(cryptoByte));
    frame += QelUtils::uint32ToNetworkString(static_cast<uint32_t>(body.size()));
    frame += body;
    frame.push_back(static_cast<char>(checksum(frame, 1, frame.size())));
    return frame;
}

std::string buildFrame(int crypto, const InnerHeader& header, const std::string& payload,
                       const std::string& rsaPublicKey, const std::string& aesKey) {
    const uint8_t cryptoByte = cryptoByteFor(crypto);
    const std::string body =
        protectBody(cryptoByte, buildInnerBlock(header, payload), rsaPublicKey, aesKey);
    if (body.empty()) {
        return "";
    }
    return wrapBody(cryptoByte, body);
}

void FrameParser::onSocketData(const std::string& chunk, const std::string& aesKey,
                               const FrameSink& sink) {
    if (recvBuffer.empty()) {
        if (chunk.empty()) {
            return;
        }
        const uint8_t first = byteAt(chunk, 0);
        if (first != kStartByte && first != kKeepAliveByte) {
            return;
        }
        recvBuffer = chunk;
    } else {
        recvBuffer += chunk;
    }

    // The working bytes are taken out of the buffer, so a handler that
    // clears the parser cannot pull them away mid-walk. Consumed bytes are
    // counted and cut once, so a chunk of many small frames is not copied
    // once per frame.
    std::string data;
    data.swap(recvBuffer);
    size_t start = 0;
    auto keepFrom = [&](size_t offset) { recvBuffer = data.substr(offset); };
    while (true) {
        while (start < data.size() && byteAt(data, start) == kKeepAliveByte) {
            ++start;
        }
        if (start < data.size() && byteAt(data, start) != kStartByte) {
            return;
        }
        const size_t available = data.size() - start;
        if (available < heardSize + 1) {
            keepFrom(start);
            return;
        }
        const uint8_t cryptoByte = byteAt(data, start + 1);
        if (cryptoByte < kCryptoNone) {
            tess::log("\n*****加密 type error!!******\n");
            return;
        }
        const uint32_t bodyLength = QelUtils::networkStringPointToUint32(data, start + 2);
        if (bodyLength > kMaxBodyLength) {
            tess::log("\n*****len error!!****** announced %u bytes, the limit is %u\n", bodyLength, kMaxBodyLength);
            return;
        }
        const size_t frameLength = static_cast<size_t>(bodyLength) + kFrameOverhead;
        if (available < frameLength) {
            keepFrom(start);
            return;
        }
        const size_t bodyStart = start + heardSize;
        const size_t checksumAt = bodyStart + bodyLength;
        if (checksum(data, start + 1, checksumAt) != byteAt(data, checksumAt)) {
            tess::log("\n*****checksum error!!******\n");
            start += frameLength;
            continue;
        }
        // This side never holds the server's private key, so an RSA body
        // cannot be opened; it is passed over whole.
        if (cryptoByte != kCryptoRSA) {
            std::string body = data.substr(bodyStart, bodyLength);
            if (cryptoByte == kCryptoAES) {
                body = DecodeAES(aesKey, body, true);
            }
            if (body.size() > heardSize2 && sink) {
                sink(cryptoByte, body);
            }
        }
        start += frameLength;
    }
}

} // namespace serverframe
