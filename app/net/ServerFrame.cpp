#include "app/net/ServerFrame.h"

#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"
#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace serverframe {

namespace {

constexpr size_t kAesPadCapacity = 16; // the most an AES body grows by

uint8_t byteAt(const std::string& data, size_t offset) {
    return static_cast<uint8_t>(data[offset]);
}

// XOR of length bytes: eight at a time as one word (four words to a step,
// folded side by side), the last few singly. XOR is associative, so
// folding the word's bytes together at the end gives the same byte as a
// walk over every byte. The four words of a step go into four named
// accumulators, which the compiler keeps in registers (an array of them
// went through memory on every step).
uint8_t xorOfBytes(const char* bytes, size_t length) {
    constexpr size_t kWord = sizeof(uint64_t);
    constexpr size_t kStep = 4 * kWord;
    uint64_t lane0 = 0, lane1 = 0, lane2 = 0, lane3 = 0;
    size_t at = 0;
    for (; at + kStep <= length; at += kStep) {
        uint64_t word0, word1, word2, word3;
        std::memcpy(&word0, bytes + at, kWord);
        std::memcpy(&word1, bytes + at + kWord, kWord);
        std::memcpy(&word2, bytes + at + 2 * kWord, kWord);
        std::memcpy(&word3, bytes + at + 3 * kWord, kWord);
        lane0 ^= word0;
        lane1 ^= word1;
        lane2 ^= word2;
        lane3 ^= word3;
    }
    uint64_t folded = (lane0 ^ lane1) ^ (lane2 ^ lane3);
    for (; at + kWord <= length; at += kWord) {
        uint64_t word;
        std::memcpy(&word, bytes + at, kWord);
        folded ^= word;
    }
    folded ^= folded >> 32;
    folded ^= folded >> 16;
    folded ^= folded >> 8;
    uint8_t sum = static_cast<uint8_t>(folded);
    for (; at < length; ++at) {
        sum ^= static_cast<uint8_t>(bytes[at]);
    }
    return sum;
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

namespace {

// The inner header's bytes, big-endian, ahead of a payload of payloadLength.
using InnerHeaderBytes = std::array<unsigned char, heardSize2>;

InnerHeaderBytes innerHeaderBytes(const InnerHeader& header, size_t payloadLength) {
    InnerHeaderBytes bytes{};
    tess::bytes::storeU32BE(bytes.data() + kSequenceOffset, header.sequence);
    tess::bytes::storeU32BE(bytes.data() + kSourceOffset, header.source);
    tess::bytes::storeU32BE(bytes.data() + kDestinationOffset, header.destination);
    bytes[kCommandOffset] = header.command;
    bytes[kTypeOffset] = header.type;
    tess::bytes::storeU32BE(bytes.data() + kPayloadLengthOffset, static_cast<uint32_t>(payloadLength));
    return bytes;
}

// Start byte, crypto byte and a body length to be filled in by finishFrame.
std::string startFrame(uint8_t cryptoByte, size_t bodyCapacity) {
    std::string frame;
    frame.reserve(kFrameOverhead + bodyCapacity);
    frame.push_back(static_cast<char>(kStartByte));
    frame.push_back(static_cast<char>(cryptoByte));
    frame.append(heardSize - 2, '\0');
    return frame;
}

// Writes the length of the body that now follows the frame's first bytes
// and appends the checksum.
void finishFrame(std::string& frame) {
    unsigned char length[4];
    tess::bytes::storeU32BE(length, static_cast<uint32_t>(frame.size() - heardSize));
    frame.replace(2, sizeof length, reinterpret_cast<const char*>(length), sizeof length);
    frame.push_back(static_cast<char>(checksum(frame, 1, frame.size())));
}

} // namespace

std::string buildInnerBlock(const InnerHeader& header, const std::string& payload) {
    const InnerHeaderBytes head = innerHeaderBytes(header, payload.size());
    std::string block;
    block.reserve(heardSize2 + payload.size());
    block.append(reinterpret_cast<const char*>(head.data()), head.size());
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
    to = std::min(to, data.size());
    if (from >= to) {
        return 0xFF;
    }
    return 0xFF ^ xorOfBytes(data.data() + from, to - from);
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
    std::string frame = startFrame(cryptoByte, body.size());
    frame += body;
    finishFrame(frame);
    return frame;
}

std::string buildFrame(int crypto, const InnerHeader& header, const std::string& payload,
                       const std::string& rsaPublicKey, const std::string& aesKey) {
    const uint8_t cryptoByte = cryptoByteFor(crypto);
    if (cryptoByte == kCryptoRSA) {
        const std::string body =
            protectBody(cryptoByte, buildInnerBlock(header, payload), rsaPublicKey, aesKey);
        return body.empty() ? std::string() : wrapBody(cryptoByte, body);
    }
    // AES and plain bodies are written straight behind the frame's first
    // bytes: the payload is read once, by the cipher or by one append.
    const InnerHeaderBytes head = innerHeaderBytes(header, payload.size());
    const size_t innerLength = heardSize2 + payload.size();
    std::string frame = startFrame(cryptoByte, innerLength + kAesPadCapacity);
    if (cryptoByte == kCryptoAES) {
        if (!AppendEncodedAES(aesKey, head.data(), head.size(), payload, true, frame)) {
            return "";
        }
    } else {
        frame.append(reinterpret_cast<const char*>(head.data()), head.size());
        frame += payload;
    }
    finishFrame(frame);
    return frame;
}

void FrameParser::onSocketData(const std::string& chunk, const std::string& aesKey,
                               const FrameSink& sink) {
    // The working bytes are the chunk itself when nothing is pending, so a
    // chunk of whole frames is never copied; otherwise they are taken out of
    // the buffer. Either way a handler that clears the parser cannot pull
    // them away mid-walk. Consumed bytes are counted and only the front of
    // an incomplete frame is kept, so a chunk of many small frames is not
    // copied once per frame.
    std::string joined;
    if (recvBuffer.empty()) {
        if (chunk.empty()) {
            return;
        }
        const uint8_t first = byteAt(chunk, 0);
        if (first != kStartByte && first != kKeepAliveByte) {
            return;
        }
    } else {
        recvBuffer += chunk;
        joined.swap(recvBuffer);
    }
    const std::string& data = joined.empty() ? chunk : joined;
    size_t start = 0;
    auto keepFrom = [&](size_t offset) { recvBuffer.assign(data, offset, std::string::npos); };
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
            ++lengthRefusals;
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
            const std::string body =
                cryptoByte == kCryptoAES
                    ? DecodeAES(aesKey, data.data() + bodyStart, bodyLength, true)
                    : data.substr(bodyStart, bodyLength);
            if (body.size() > heardSize2 && sink) {
                sink(cryptoByte, body);
            }
        }
        start += frameLength;
    }
}

} // namespace serverframe
