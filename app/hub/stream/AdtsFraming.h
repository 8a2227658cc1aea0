// ADTS framing of AAC sound from a camera stream: cameras deliver raw AAC
// access units with the codec configuration once, as the stream's
// extradata; the system's streams and clips carry every sound packet in an
// ADTS frame (7-byte header, no CRC), so that each decodes on its own.
// Only used when the sound codec is AAC.
//
//     ADTSContext* adts = adts_parse_header(input, audioCodec);
//     int length = 0;
//     uint8_t* framed = packet_add_adts(adts, packet, nullptr, &length);
//     ... av_free(framed); ... av_free(adts);
//
// A configuration that ADTS cannot carry leaves framing off: the packets
// then come out as plain copies. Errors are logged through FFmpeg's logger
// with the format context given. Plain state: one thread per context.
#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

constexpr int kAdtsHeaderSize = 7;
constexpr int kAdtsMaxFrameSize = 8191; // the 13-bit frame length field
constexpr int kAdtsPceCapacity = 320;

struct ADTSContext {
    int writeAdts;       // nonzero once the configuration was accepted
    int objectType;      // MPEG-4 audio object type minus 1 (the profile field), 0 to 3
    int sampleRateIndex; // 0 to 14
    int channelConf;     // 0: the layout travels in the program config element
    int pceSize;         // bytes of pceData still to send; 0 once sent or when none
    uint8_t pceData[kAdtsPceCapacity]; // element id 5, then the copied element, byte-padded
};

// A new cleared state (framing off), filled from the codec context's
// extradata when there is one; null only when allocation fails. The caller
// frees it with av_free. A rejected configuration leaves framing off.
[[nodiscard]] ADTSContext* adts_parse_header(AVFormatContext* s, AVCodecContext* codec);

// Fills `adts` from an AudioSpecificConfig of `size` bytes. 0 on success,
// else AVERROR_INVALIDDATA (a configuration cut short, or one ADTS cannot
// carry: object types other than 1 to 4, an explicit sampling frequency,
// 960-sample frames, scalable or extension configurations); `adts` is then
// left as it was except for its fields before the failed check.
[[nodiscard]] int adts_decode_extradata(AVFormatContext* s, ADTSContext* adts, const uint8_t* config, int size);

// Writes the 7-byte header for a payload of `size` bytes with `pce_size`
// PCE bytes after the header into `buf`. 0, or AVERROR_INVALIDDATA when the
// frame would be longer than 8191 bytes (or a size is negative).
[[nodiscard]] int adts_write_frame_header(ADTSContext* ctx, uint8_t* buf, int size, int pce_size);

// The packet's payload in a new buffer (av_malloc; free with av_free):
// framed when framing is on (the pending PCE goes with the first packet
// only), a plain copy otherwise; its length in *length. Null with *length 0
// for an empty packet, a frame too long for ADTS, or allocation failure.
// `buf` is not used (pass null).
[[nodiscard]] uint8_t* packet_add_adts(ADTSContext* ctx, const AVPacket* pkt, uint8_t* buf, int* length);
