// The stream records that travel between the transports, the camera view,
// the players and the recording store, copied by value.
//
// t_VideoHeader is the packed 589-byte stream and clip header. On the wire
// and in clip files its multi-byte fields are big-endian; the camera view
// converts a received header to host order before anybody reads it. The
// codec set-up data (extradata) blocks follow it on the wire but are not
// part of it.
//
// t_VideoPacket is one media packet as the camera view hands it out; its
// data is a malloc'd buffer that belongs to whoever holds the record (free
// it with free()). On the wire a packet is a 9-byte header (flags, then the
// time and the size big-endian) and the payload.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kVideoHeaderSize = 589;
constexpr size_t kVideoHeaderIndexEntries = 140;
constexpr size_t kVideoPacketHeaderSize = 9;

// Packet flags.
constexpr uint8_t kVideoPacketAudio = 0x01;    // clear: video
constexpr uint8_t kVideoPacketKeyFrame = 0x02;

// Packed: read and write its fields by value; never bind a reference or a
// pointer to one (most are not aligned).
#pragma pack(push, 1)
struct t_VideoHeader {
    uint8_t lead[4];              // 0: not read by the players
    uint32_t videoCodecTag;       // 4: MOV or RIFF four-character code
    uint16_t width;               // 8
    uint16_t height;              // 10
    uint32_t audioCodecTag;       // 12: MOV or RIFF four-character code
    uint8_t audioChannels;        // 16
    uint32_t audioSampleRate;     // 17
    uint16_t timeScale;           // 21: ticks per second of the packet times (1000 as written)
    uint16_t videoExtradataLength; // 23
    uint16_t audioExtradataLength; // 25
    uint16_t length;              // 27: index entries (a clip's length in seconds)
    uint32_t index[kVideoHeaderIndexEntries]; // 29
};
#pragma pack(pop)
static_assert(sizeof(t_VideoHeader) == kVideoHeaderSize, "the stream header is 589 bytes");
static_assert(offsetof(t_VideoHeader, timeScale) == 21 && offsetof(t_VideoHeader, index) == 29,
              "the stream header's fields sit at their wire offsets");

struct t_VideoPacket {
    uint8_t flags = 0;    // kVideoPacketAudio, kVideoPacketKeyFrame
    uint32_t time = 0;    // milliseconds
    uint32_t size = 0;    // bytes of data
    uint8_t* data = nullptr; // malloc'd; the holder frees it
};
