// The peer-to-peer packet: one UDP datagram per packet, a 9-byte header
// (type, source peer id, destination peer id, big-endian) and a payload laid
// out per type. Codes, offsets, sizes and the shortest datagram of each type
// are named here once; the socket, the client and both stream ends build and
// read their packets through these helpers.
//
// Free of state; any thread.
//
// Reading: a datagram shorter than the header or than its type's layout
// (minimumLength) is dropped before any field is read, so the fixed-offset
// readers below are only used on datagrams that hold the field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace p2p {

// ----- Header ---------------------------------------------------------------

constexpr size_t kTypeOffset = 0;
constexpr size_t kSourceOffset = 1;
constexpr size_t kDestinationOffset = 5;
constexpr size_t kHeaderSize = 9;
constexpr size_t kPayloadOffset = kHeaderSize;

constexpr uint32_t kNoPeerId = 0xFFFFFFFF; // the source id before registration
constexpr uint32_t kServerId = 0;          // the destination id of the rendezvous server

// ----- Packet types ---------------------------------------------------------

enum PacketType : uint8_t {
    kHeartBeat = 0x00,
    kRegister = 0x01,
    kRegisterDone = 0x02,
    kConnectRequest = 0x03,
    kPunchRequest = 0x04,
    kPunch = 0x05,
    kPunchSent = 0x06,
    kPeerReady = 0x07,
    kRemoteReady = 0x08,
    kServerRelayReady = 0x09,
    kRemoteOffline = 0x10,
    kReRegister = 0x11,
    kDetectInternalPeer = 0x12,
    kInternalDetect = 0x13,
    kDataRequest = 0x90,
    kResponseData = 0x91,
    kDataConfirm = 0x92,
    kRequestClosed = 0x93,
    kPeerOffline = 0x94,
    kPause = 0x95,
    kSignOff = 0xFF,
};

// ----- Payload offsets (from the start of the datagram) ---------------------

// 0x01 register: client type, address id, local port; 16 bytes in all.
constexpr size_t kRegisterTypeOffset = 9;
constexpr size_t kRegisterAddressIdOffset = 10;
constexpr size_t kRegisterPortOffset = 14;
constexpr size_t kRegisterLength = 16;

// 0x02 register done: public address (4 bytes a.b.c.d), public port, NAT kind.
constexpr size_t kPublicAddressOffset = 9;
constexpr size_t kPublicPortOffset = 13;
constexpr size_t kNatKindOffset = 15;
constexpr size_t kRegisterDoneLength = 16;

// 0x04 punch request and 0x07 peer ready: the peer's address, port and id.
constexpr size_t kPeerAddressOffset = 9;
constexpr size_t kPeerPortOffset = 13;
constexpr size_t kPeerIdOffset = 15;
constexpr size_t kPeerAddressLength = 19;

// 0x09, 0x10, 0x94: the peer id right after the header.
constexpr size_t kNamedPeerOffset = 9;
constexpr size_t kNamedPeerLength = 13;

// 0x12 detect internal peer: the peer's local port and its id (9-12 unread).
constexpr size_t kInternalPortOffset = 13;
constexpr size_t kInternalPeerIdOffset = 15;
constexpr size_t kDetectInternalLength = 19;

// The stream packets: cookie id first, then per type.
constexpr size_t kCookieOffset = 9;
constexpr size_t kRequestSourceOffset = 9; // 0x90: source id, then cookie id
constexpr size_t kRequestCookieOffset = 13;
constexpr size_t kDataRequestLength = 17;
constexpr size_t kChunkPositionOffset = 13; // 0x91: cookie id, position, chunk
constexpr size_t kChunkDataOffset = 17;
constexpr size_t kResponseDataMinLength = 17;
constexpr size_t kConfirmPositionOffset = 13; // 0x92: cookie id, position, lost
constexpr size_t kConfirmLostOffset = 17;
constexpr size_t kDataConfirmLength = 21;
constexpr size_t kCookieOnlyLength = 13; // 0x93 and 0x95

// ----- Stream constants -----------------------------------------------------

constexpr size_t kChunkSize = 1380;
constexpr size_t kRingSlots = 1000;
constexpr size_t kRingSize = kChunkSize * kRingSlots; // 1,380,000 bytes
constexpr size_t kResponseDatagramSize = kChunkDataOffset + kChunkSize; // 1397
constexpr uint32_t kMaxRecordSize = 1380000;
// The largest position a stream may reach: positions are 32-bit signed.
constexpr int64_t kMaxStreamPosition = 2147483647;

// ----- Ports ----------------------------------------------------------------

constexpr int kBasePort = 41527; // plus the client type
constexpr int kServerPort = 9000;

// ----- Building and reading -------------------------------------------------

// The header for a packet of `type` from `source` to `destination`.
[[nodiscard]] std::string header(uint8_t type, uint32_t source, uint32_t destination);
[[nodiscard]] std::string u32(uint32_t value);
[[nodiscard]] std::string u16(uint16_t value);

// Big-endian numbers at an offset the caller has checked (minimumLength).
[[nodiscard]] uint32_t readU32(const std::string& packet, size_t offset);
[[nodiscard]] uint16_t readU16(const std::string& packet, size_t offset);
[[nodiscard]] inline uint8_t readU8(const std::string& packet, size_t offset) {
    return static_cast<uint8_t>(packet[offset]);
}
// Four address bytes as dotted text ("203.0.113.5").
[[nodiscard]] std::string readAddress(const std::string& packet, size_t offset);

// The shortest datagram a type may be: the header alone for types without a
// payload that is read, the layout above for the others.
[[nodiscard]] size_t minimumLength(uint8_t type);
// True when the datagram holds the header and its type's fields.
[[nodiscard]] bool isWhole(const std::string& packet);

// Types the rendezvous server sends (0x02, 0x04, 0x07, 0x09, 0x10, 0x11,
// 0x12), and those peers send each other (0x05, 0x08, 0x13, 0x90 to 0x95).
[[nodiscard]] bool isServerMessage(uint8_t type);
[[nodiscard]] bool isPeerMessage(uint8_t type);

// The key of a stream: "%d/%d" of a peer id and a cookie id (signed).
[[nodiscard]] std::string streamKey(uint32_t peerId, uint32_t cookieId);

} // namespace p2p
