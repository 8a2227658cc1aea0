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

// XOR of length bytes: sixteen at a time as one vector of two words (four
// vectors to a step, folded side by side), then eight at a time, the last
// few singly. XOR is associative, so folding the words' bytes together at
// the end gives the same byte as a walk over every byte. The four vectors
// of a step go into four named accumulators, which the compiler keeps in
// registers (an array of them went through memory on every step). The
// vectors are the baseline SSE2 registers: twice the bytes of a word per
// load, which about halves the time the checksum of a big frame takes.
uint8_t xorOfBytes(const char* bytes, size_t length) {
    using Vector = uint64_t __attribute__((vector_size(16)));
    constexpr size_t kWord = sizeof(uint64_t);
    constexpr size_t kVector = sizeof(Vector);
    constexpr size_t kStep = 4 * kVector;
    Vector lane0 = {0, 0}, lane1 = {0, 0}, lane2 = {0, 0}, lane3 = {0, 0};
    size_t at = 0;
    for (; at + kStep <= length; at += kStep) {
        Vector vector0, vector1, vector2, vector3;
        std::memcpy(&vector0, bytes + at, kVector);
        std::memcpy(&vector1, bytes + at + kVector, kVector);
        std::memcpy(&vector2, bytes + at + 2 * kVector, kVector);
        std::memcpy(&vector3, bytes + at + 3 * kVector, kVector);
        lane0 ^= vector0;
        lane1 ^= vector1;
        lane2 ^= vector2;
        lane3 ^= vector3;
    }
    const Vector lanes = (lane0 ^ lane1) ^ (lane2 ^ lane3);
    uint64_t folded = lanes[0] ^ lanes[1];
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
    // copied once per frame. A frame still incomplete goes back into the
    // buffer it came from rather than being copied out again: a big frame
    // read in many chunks then costs one append per chunk into room made
    // once for the whole frame, not one copy of all its pending bytes per
    // chunk. Its checksum is summed a chunk at a time too, while the
    // chunk's bytes are still in the cache.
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
    const bool fromBuffer = !joined.empty();
    const std::string& data = fromBuffer ? joined : chunk;
    // The pending frame's checksum so far, over its bytes before this chunk.
    const uint8_t xorBefore = fromBuffer ? pendingXor : 0;
    const size_t xorEndBefore = fromBuffer ? pendingXorEnd : 0;
    // Whether the frame pending before this chunk is still at the front of
    // the working bytes.
    bool pendingAtFront = fromBuffer;
    size_t start = 0;
    // frameLength, once the header is in, is room for the whole frame
    // (bounded by kMaxBodyLength), so the chunks still to come never make
    // the buffer move its bytes to grow.
    auto keepFrom = [&](size_t offset, size_t frameLength) {
        const bool sameFrame = pendingAtFront && offset == 0;
        if (!fromBuffer) {
            recvBuffer.reserve(frameLength);
            recvBuffer.assign(data, offset, std::string::npos);
        } else {
            joined.erase(0, offset);
            joined.reserve(frameLength);
            recvBuffer.swap(joined);
        }
        size_t from = 1; // the checksum starts at the crypto byte
        uint8_t folded = 0;
        if (sameFrame && xorEndBefore >= from) {
            from = xorEndBefore;
            folded = xorBefore;
        }
        if (recvBuffer.size() > from) {
            folded ^= xorOfBytes(recvBuffer.data() + from, recvBuffer.size() - from);
        }
        pendingXor = folded;
        pendingXorEnd = std::max(from, recvBuffer.size());
    };
    // 0xFF XOR the frame's bytes from its crypto byte to checksumAt, the
    // pending ones taken from the sum kept as they came.
    auto frameChecksum = [&](size_t checksumAt) {
        if (pendingAtFront && start == 0 && xorEndBefore >= 1 && xorEndBefore <= checksumAt) {
            return static_cast<uint8_t>(0xFF ^ xorBefore ^
                                        xorOfBytes(data.data() + xorEndBefore, checksumAt - xorEndBefore));
        }
        return checksum(data, start + 1, checksumAt);
    };
    while (true) {
        while (start < data.size() && byteAt(data, start) == kKeepAliveByte) {
            ++start;
        }
        if (start < data.size() && byteAt(data, start) != kStartByte) {
            return;
        }
        const size_t available = data.size() - start;
        if (available < heardSize + 1) {
            keepFrom(start, 0);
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
            keepFrom(start, frameLength);
            return;
        }
        const size_t bodyStart = start + heardSize;
        const size_t checksumAt = bodyStart + bodyLength;
        if (frameChecksum(checksumAt) != byteAt(data, checksumAt)) {
            tess::log("\n*****checksum error!!******\n");
            start += frameLength;
            continue;
        }
        // A plain frame that came in pieces fills the front of the parser's
        // own buffer: its body is moved down over the frame's first bytes
        // and handed on there, not copied out, and the bytes behind the
        // frame (at most one chunk) become the working bytes.
        if (cryptoByte == kCryptoNone && pendingAtFront && start == 0) {
            std::string behind = joined.substr(frameLength);
            joined.resize(checksumAt);
            joined.erase(0, heardSize);
            if (joined.size() > heardSize2 && sink) {
                sink(cryptoByte, joined);
            }
            joined = std::move(behind);
            pendingAtFront = false;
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
