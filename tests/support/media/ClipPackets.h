// A real clip taken apart into what a camera view hands the players: a
// stream header in host order, the codec set-up data blocks and the media
// packets as the view queues them (flags, millisecond time, payload).
//
//     tess::test::media::ClipPackets clip;
//     ASSERT_TRUE(tess::test::media::demuxClip(home.file("clip.mp4"), &clip));
//     view.queue(tess::test::media::viewPacket(clip.packets[0]));
#pragma once

#include "app/video/StreamRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess::test::media {

struct ClipPacket {
    uint8_t flags = 0; // kVideoPacketAudio, kVideoPacketKeyFrame
    uint32_t time = 0; // milliseconds
    std::string payload;
};

struct ClipPackets {
    // Codec tags "avc1" and "mp4a", the picture size, the sound's channels
    // and rate, time scale 1000, the set-up data lengths and one index
    // entry per started second of the clip (at least one).
    t_VideoHeader header{};
    std::string videoExtradata;
    std::string audioExtradata; // empty for a clip without sound
    std::vector<ClipPacket> packets; // in file order; times are dts
};

// Demuxes the clip's first video stream and, when there is one, its first
// audio stream. `timeOffsetMs` is added to every packet's time.
bool demuxClip(const std::string& path, ClipPackets* out, uint32_t timeOffsetMs = 0);

// A view packet of the clip packet: its payload in a malloc'd copy, which
// the taker frees.
t_VideoPacket viewPacket(const ClipPacket& packet);

} // namespace tess::test::media
