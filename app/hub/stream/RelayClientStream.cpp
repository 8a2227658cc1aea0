#include "app/hub/stream/RelayClientStream.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace {

constexpr uint8_t kHeaderLead[4] = {0xF1, 0x00, 0x02, 0x00};
constexpr uint16_t kTimeScaleMs = 1000;

} // namespace

t_VideoHeader completeStreamHeader(const t_VideoHeader& host) {
    t_VideoHeader wire = host;
    wire.header_type = kHeaderLead[0];
    wire.reserved1 = kHeaderLead[1];
    wire.version = kHeaderLead[2];
    wire.reserved3 = kHeaderLead[3];
    wire.time_base = htons(kTimeScaleMs);
    wire.length = 0;
    wire.video_codec_tag = htonl(host.video_codec_tag);
    wire.width = htons(host.width);
    wire.height = htons(host.height);
    wire.audio_codec_tag = htonl(host.audio_codec_tag);
    wire.audio_sample_rate = htonl(host.audio_sample_rate);
    wire.video_extra_size = htons(host.video_extra_size);
    wire.audio_extra_size = htons(host.audio_extra_size);
    std::memset(reinterpret_cast<uint8_t*>(&wire) + offsetof(t_VideoHeader, key_offset), 0,
                sizeof(wire.key_offset));
    return wire;
}

std::string streamHeaderBody(const t_VideoHeader& header, const std::string& videoExtradata,
                             const std::string& audioExtradata) {
    if (videoExtradata.size() > kStreamExtradataMax || audioExtradata.size() > kStreamExtradataMax) {
        return "";
    }
    std::string body(reinterpret_cast<const char*>(&header), kVideoHeaderSize);
    body += videoExtradata;
    body += audioExtradata;
    // The fill only pads the block; the viewer reads by the lengths and skips it.
    while (body.size() < kStreamHeaderBodyMin) {
        body.push_back(static_cast<char>(std::rand() % 256));
    }
    return body;
}

bool KeyRecordChooser::take(uint32_t timeMs) {
    const uint32_t second = timeMs / 1000;
    if (m_lastSecond != 0 && (second == m_lastSecond || timeMs - m_lastTime <= kKeyRecordMinGapMs)) {
        return false;
    }
    m_lastTime = timeMs;
    m_lastSecond = second;
    return true;
}

uint32_t streamTimeMs(int64_t time, AVRational timeBase) {
    const int64_t ms = av_rescale_q_rnd(time, timeBase, AVRational{1, 1000},
                                        static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    return static_cast<uint32_t>(ms);
}

uint32_t streamCodecTag(AVMediaType type, AVCodecID id) {
    const AVCodecTag* const videoTables[] = {avformat_get_mov_video_tags(), avformat_get_riff_video_tags(), nullptr};
    const AVCodecTag* const audioTables[] = {avformat_get_mov_audio_tags(), avformat_get_riff_audio_tags(), nullptr};
    return av_codec_get_tag(type == AVMEDIA_TYPE_VIDEO ? videoTables : audioTables, id);
}

std::string streamExtradata(const AVCodecParameters* par) {
    if (par == nullptr || par->extradata == nullptr || par->extradata_size <= 0) {
        return "";
    }
    return std::string(reinterpret_cast<const char*>(par->extradata), static_cast<size_t>(par->extradata_size));
}

bool GroupStartChooser::take(uint32_t timeMs) {
    const uint32_t second = timeMs / 1000;
    if (m_lastSecond != 0 && (second == m_lastSecond || timeMs <= m_lastTime || timeMs - m_lastTime <= kKeyRecordMinGapMs)) {
        return false;
    }
    m_lastTime = timeMs;
    m_lastSecond = second;
    return true;
}
