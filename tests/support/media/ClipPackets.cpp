/*
 * Reads a media file through libavformat in one pass and copies what it finds into plain C++
 * values, so nothing in the result points back into the library. The stream header is filled from
 * the codec parameters before the packet loop; its length and index follow the loop, because they
 * depend on the latest packet time. A ClipPacket can then be turned into a t_VideoPacket with a
 * buffer of its own.
 */
#include "tests/support/media/ClipPackets.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tess::test::media {

namespace {

constexpr AVRational kMilliseconds{1, 1000};
constexpr uint16_t kTimeScale = 1000;

std::string bytesOf(const uint8_t* data, int size) {
    return data != nullptr && size > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(size))
                                       : std::string();
}

} // namespace

bool demuxClip(const std::string& path, ClipPackets* out, uint32_t timeOffsetMs) {
    if (out == nullptr) {
        return false;
    }
    *out = ClipPackets();
    AVFormatContext* input = nullptr;
    // A failed open leaves input null, so this path has nothing to close.
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) != 0) {
        return false;
    }
    // Failure to read the stream details becomes -1 here instead of an early return, so the frees
    // at the end still run.
    const int videoIndex = avformat_find_stream_info(input, nullptr) >= 0
                               ? av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                               : -1;
    const int audioIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    const bool ok = videoIndex >= 0 && packet != nullptr;
    if (ok) {
        const AVCodecParameters* video = input->streams[videoIndex]->codecpar;
        const AVCodecParameters* audio = audioIndex >= 0 ? input->streams[audioIndex]->codecpar : nullptr;
        out->videoExtradata = bytesOf(video->extradata, video->extradata_size);
        t_VideoHeader& h = out->header;
        h.video_codec_tag = MKTAG('a', 'v', 'c', '1');
        h.width = uint16_t(video->width);
        h.height = uint16_t(video->height);
        h.time_base = kTimeScale;
        h.video_extra_size = uint16_t(out->videoExtradata.size());
        if (audio != nullptr) {
            out->audioExtradata = bytesOf(audio->extradata, audio->extradata_size);
            h.audio_codec_tag = MKTAG('m', 'p', '4', 'a');
            h.audio_channels = uint8_t(audio->ch_layout.nb_channels);
            h.audio_sample_rate = uint32_t(audio->sample_rate);
            h.audio_extra_size = uint16_t(out->audioExtradata.size());
        }
        uint32_t last = 0;
        while (av_read_frame(input, packet) >= 0) {
            const bool isVideo = packet->stream_index == videoIndex;
            if (isVideo || packet->stream_index == audioIndex) {
                const AVRational timeBase = input->streams[packet->stream_index]->time_base;
                const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
                ClipPacket one;
                // The key frame bit is kept for video only, since demuxers mark ordinary audio
                // packets as key packets too.
                one.flags = uint8_t((isVideo ? 0 : kVideoPacketAudio) |
                                    ((packet->flags & AV_PKT_FLAG_KEY) != 0 && isVideo ? kVideoPacketKeyFrame : 0));
                // In a time base of 1/90000 a dts of 3600 becomes 40 ms; an offset of 500 makes
                // that 540.
                one.time = uint32_t(av_rescale_q(time, timeBase, kMilliseconds) + timeOffsetMs);
                // The bytes must be copied before av_packet_unref releases them.
                one.payload = bytesOf(packet->data, packet->size);
                last = std::max(last, one.time);
                out->packets.push_back(std::move(one));
            }
            av_packet_unref(packet);
        }
        // A last time of 2500 gives 3 seconds, indexed as 0, 1000 and 2000. The time already
        // includes timeOffsetMs, so an offset lengthens the index too.
        const uint32_t seconds = last / 1000 + 1;
        h.length = uint16_t(std::min<uint32_t>(seconds, kVideoHeaderSecondSlots));
        for (uint32_t i = 0; i < h.length; ++i) {
            h.key_offset[i] = i * 1000;
        }
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return ok && !out->packets.empty();
}

t_VideoPacket viewPacket(const ClipPacket& packet) {
    t_VideoPacket made;
    made.type = packet.flags;
    made.timestamp = packet.time;
    made.data_size = uint32_t(packet.payload.size());
    // malloc(0) may return null, so an empty payload asks for one byte.
    made.data = static_cast<uint8_t*>(std::malloc(packet.payload.empty() ? 1 : packet.payload.size()));
    std::memcpy(made.data, packet.payload.data(), packet.payload.size());
    return made;
}

} // namespace tess::test::media
