// The LAN discovery frame: what every datagram on UDP port 6161 carries,
// one or more frames back to back, in both directions.
//
//   offset 0  start byte 0xFF
//          1  crypto: 0xFF the payload is raw RSA blocks for the receiver,
//             0xFD plain JSON text (other values are passed on as they are)
//          2  command
//          3  type: 1 request, 2 reply or report, 3 announcement
//          4  payload length, 32-bit big-endian
//          8  payload
//
// No checksum, sequence or address id. A datagram is cut while the rest
// starts with 0xFF and holds at least kMinFrameSize bytes; a frame whose
// length passes the datagram's end stops the cut, so only frames whole
// within their datagram are delivered. Free of state; any thread.
#pragma once

#include "app/net/FrameCommands.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace lanframe {

constexpr uint16_t kPort = 6161;
constexpr uint8_t kStartByte = 0xFF;
constexpr uint8_t kCryptoRsa = kCryptoRSA;    // the server frame's crypto bytes
constexpr uint8_t kCryptoPlain = kCryptoNone;
constexpr size_t kCryptoOffset = 1;
constexpr size_t kCommandOffset = 2;
constexpr size_t kTypeOffset = 3;
constexpr size_t kLengthOffset = 4;
constexpr size_t kHeadSize = 8;
constexpr size_t kMinFrameSize = 10; // the head and "{}"
constexpr size_t kDatagramSize = 4096;
constexpr int kRsaBlockLength = 128;

struct Frame {
    uint8_t crypto = 0;
    uint8_t command = 0;
    uint8_t type = 0;
    std::string payload;
};

[[nodiscard]] std::string buildFrame(uint8_t command, uint8_t type, uint8_t crypto, const std::string& payload);

// Calls onFrame for each whole frame of the datagram, in order; returns
// how many were delivered.
size_t forEachFrame(const char* datagram, size_t length, const std::function<void(const Frame&)>& onFrame);

} // namespace lanframe
