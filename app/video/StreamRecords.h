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
// it with free()). On the wire a packet is a 9-byte header (type, then the
// timestamp and the data size big-endian) and the payload.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kVideoHeaderSize = 589;
constexpr size_t kVideoHeaderSecondSlots = 70; // slots of each per-second table
constexpr size_t kVideoPacketHeaderSize = 9;

// Bits of a packet's type.
constexpr uint8_t kVideoPacketAudio = 0x01;    // clear: video
constexpr uint8_t kVideoPacketKeyFrame = 0x02;

// Packed: read and write its fields by value; never bind a reference or a
// pointer to one (most are not aligned).
#pragma pack(push, 1)
struct t_VideoHeader {
    uint8_t header_type;          // 0: 0xF1 in a stream header, 0xF2 in a finished clip's
    uint8_t reserved1;            // 1: 0
    uint8_t version;              // 2: 2; kept, not read
    uint8_t reserved3;            // 3: 0
    uint32_t video_codec_tag;     // 4: MOV or RIFF four-character code
    uint16_t width;               // 8
    uint16_t height;              // 10
    uint32_t audio_codec_tag;     // 12: MOV or RIFF four-character code
    uint8_t audio_channels;       // 16
    uint32_t audio_sample_rate;   // 17
    uint16_t time_base;           // 21: ticks per second of the packet times (1000 as written)
    uint16_t video_extra_size;    // 23: bytes of video extradata after the header
    uint16_t audio_extra_size;    // 25: bytes of audio extradata after those
    uint16_t length;              // 27: the last second slot in use (0 in a stream header)
    uint32_t key_offset[kVideoHeaderSecondSlots]; // 29: where second s's key-frame chunk starts
    uint32_t key_size[kVideoHeaderSecondSlots];   // 309: that chunk's length
};
#pragma pack(pop)
static_assert(sizeof(t_VideoHeader) == kVideoHeaderSize, "the stream header is 589 bytes");
static_assert(offsetof(t_VideoHeader, time_base) == 21 && offsetof(t_VideoHeader, key_offset) == 29 &&
                  offsetof(t_VideoHeader, key_size) == 309,
              "the stream header's fields sit at their wire offsets");

// Empties both per-second tables (every slot out of use).
inline void clearKeyIndex(t_VideoHeader& header) {
    for (size_t s = 0; s < kVideoHeaderSecondSlots; ++s) {
        header.key_offset[s] = 0;
        header.key_size[s] = 0;
    }
}

struct t_VideoPacket {
    uint8_t type = 0;          // kVideoPacketAudio, kVideoPacketKeyFrame
    uint32_t timestamp = 0;    // milliseconds
    uint32_t data_size = 0;    // bytes of data
    uint8_t* data = nullptr;   // malloc'd; the holder frees it
};
