// The server frame: how every exchange with the registration and
// application servers is laid out on the TCP stream, built and cut back out.
//
// Frame: start byte 0xFF, crypto byte, 4-byte big-endian body length N, the
// protected body, then a checksum byte (0xFF XOR every byte from the crypto
// byte to the end of the body). The body, before protection, is the 18-byte
// inner header (sequence, source id, destination id, command, type, payload
// length, big-endian) followed by the payload. A lone 0xFE between frames
// is a keep-alive. The crypto bytes (kCryptoRSA, kCryptoAES, kCryptoNone)
// and the command codes are named in FrameCommands.h.
//
// Building is free of state and may run on any thread. A FrameParser keeps
// the bytes of one incomplete frame between chunks; it belongs to the one
// thread that reads the socket.
//
// Failure: buildFrame gives "" when the body cannot be protected; the
// parser logs the faults of the stream and never stops on bytes it is given.
#pragma once

#include "app/net/FrameCommands.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace serverframe {

constexpr size_t heardSize = 6;    // start byte, crypto byte, body length
constexpr size_t heardSize2 = 18;  // the inner header before the payload
constexpr size_t kChecksumSize = 1;
constexpr size_t kFrameOverhead = heardSize + kChecksumSize;
constexpr uint32_t kMaxBodyLength = 4194304; // 4 MiB, receiving side only
constexpr int kRsaBlockSize = 128;

constexpr uint8_t kStartByte = 0xFF;
constexpr uint8_t kKeepAliveByte = 0xFE;

constexpr uint32_t kNoDestination = 0xFFFFFFFF;

// Offsets inside the inner block.
constexpr size_t kSequenceOffset = 0;
constexpr size_t kSourceOffset = 4;
constexpr size_t kDestinationOffset = 8;
constexpr size_t kCommandOffset = 12;
constexpr size_t kTypeOffset = 13;
constexpr size_t kPayloadLengthOffset = 14;

// 255 gives the RSA byte, 254 the AES byte, anything else "none".
[[nodiscard]] uint8_t cryptoByteFor(int crypto);

struct InnerHeader {
    uint32_t sequence = 0;
    uint32_t source = 0;
    uint32_t destination = 0;
    uint8_t command = 0;
    uint8_t type = 0;
};

[[nodiscard]] std::string buildInnerBlock(const InnerHeader& header, const std::string& payload);

// Reads the header of an unprotected inner block and its payload: the
// payload length field, bounded by the bytes that follow the header (an RSA
// body keeps its zero fill behind the payload). False for a block shorter
// than the header.
[[nodiscard]] bool parseInnerBlock(const std::string& block, InnerHeader& header,
                                   std::string& payload);

// 0xFF XOR the bytes [from, to) of data.
[[nodiscard]] uint8_t checksum(const std::string& data, size_t from, size_t to);

// Protects the inner block as the crypto byte says: RSA with the server's
// PEM key in 128-byte blocks, AES-CBC with the account key and padding, or
// unchanged. "" when the protection fails.
[[nodiscard]] std::string protectBody(uint8_t cryptoByte, const std::string& innerBlock,
                                      const std::string& rsaPublicKey,
                                      const std::string& aesKey);

// Start byte, crypto byte, length, body and checksum around a protected body.
[[nodiscard]] std::string wrapBody(uint8_t cryptoByte, const std::string& body);

// The whole frame in one step; "" when the body cannot be protected.
[[nodiscard]] std::string buildFrame(int crypto, const InnerHeader& header,
                                     const std::string& payload,
                                     const std::string& rsaPublicKey,
                                     const std::string& aesKey);

// Cuts frames out of the received byte stream, chunk by chunk.
class FrameParser {
public:
    // Called once per accepted frame with its crypto byte (0xFE or 0xFD)
    // and the unprotected inner block, longer than the inner header.
    using FrameSink = std::function<void(uint8_t cryptoByte, const std::string& innerBlock)>;

    // Parses one chunk as read from the socket. AES bodies are opened with
    // aesKey. A checksum fault or an RSA body skips just that frame, since
    // its length still marks where the next one starts; a bad lead byte,
    // crypto byte or length drops the rest of the data, because looking for
    // a header inside encrypted bytes can lock onto garbage.
    void onSocketData(const std::string& chunk, const std::string& aesKey,
                      const FrameSink& sink);

    // Forgets a partial frame (the link's disconnect).
    void clear() {
        recvBuffer.clear();
        pendingXor = 0;
        pendingXorEnd = 0;
    }
    [[nodiscard]] const std::string& pending() const { return recvBuffer; }
    // How many frames were refused for their announced length so far.
    [[nodiscard]] uint64_t refusedForLength() const { return lengthRefusals; }

private:
    std::string recvBuffer; // empty, or the front of one frame from 0xFF
    // While recvBuffer holds a frame: the XOR of its bytes [1, pendingXorEnd).
    uint8_t pendingXor = 0;
    size_t pendingXorEnd = 0;
    uint64_t lengthRefusals = 0;
};

} // namespace serverframe
