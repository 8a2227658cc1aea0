// The in-memory stream input: a camera stream that reaches the camera view
// as a stream header and media packets (server relay, peer-to-peer or local
// link, recordings) instead of an address FFmpeg opens.
//
//   video_read_header       a received header, big-endian, to host order
//   video_read_packet       a packed 9-byte packet record to host order,
//                           with a data buffer of its size
//   video_parse_packet      one packet out of received bytes (bounded)
//   video_build_streams     FFmpeg streams on a bare format context that is
//                           never opened: video index 0, audio index 1
//   video_take_packet       a queued view packet as a reference-counted
//                           AVPacket (the view's buffer is freed)
//   video_recorder_info     the header values for the header-fed recorder
//
// The header and packets come from the network, so every length is checked
// against a stated maximum below and against the bytes that are really
// there before anything is allocated or copied; what does not fit is
// refused, never read or written past.
//
// Threads: the converters touch only the record they are given (any
// thread); building streams and taking packets run on the player thread
// that owns the format context. Nothing here keeps state.
#pragma once

#include "app/video/StreamRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// Limits of what a received stream may state.
constexpr uint32_t kVideoPacketMaxSize = 4194304;  // bytes; a packet travels in one server frame (4 MiB)
constexpr uint16_t kVideoExtradataMaxLength = 4096; // bytes of codec set-up data per stream
constexpr uint32_t kAudioSampleRateMax = 768000;    // Hz

// The packed packet record video_read_packet converts: the 9 wire bytes
// (flags, time, size) followed by the data pointer, unaligned.
constexpr size_t kVideoPacketRecordSize = kVideoPacketHeaderSize + sizeof(uint8_t*);

// Stream indexes of the in-memory input, in the order they are created.
constexpr int kMemoryVideoStream = 0;
constexpr int kMemoryAudioStream = 1;

// video_take_packet's answers.
constexpr int kVideoTakeTaken = 0;      // `out` holds the packet
constexpr int kVideoTakeNone = 1;       // nothing was queued: wait and ask again
constexpr int kVideoTakeNoData = -1;    // a size without data: dropped
constexpr int kVideoTakeRefused = -2;   // larger than kVideoPacketMaxSize, or no memory: dropped

// The values setRecorderInfo2 receives for an in-memory stream.
struct t_VideoRecorderInfo {
    int videoStream = kMemoryVideoStream;
    uint32_t videoCodecTag = 0;
    int width = 0;
    int height = 0;
    AVRational videoTimeBase{0, 1};
    std::string videoExtradata;
    int audioStream = kMemoryAudioStream;
    uint32_t audioCodecTag = 0;
    int channels = 0;
    int sampleRate = 0;
    AVRational audioTimeBase{0, 1};
    std::string audioExtradata; // empty when the stream has none
};

extern "C" {

// Converts a received header from big-endian to host order in place: the
// codec tags, sizes, sample rate, time scale, both extradata lengths, the
// entry count and then the first min(count, 140) index entries. Nothing
// past the header's 589 bytes is touched. Always returns null.
void* video_read_header(t_VideoHeader* h);

// Converts a packed record of kVideoPacketRecordSize bytes in place: size
// (bytes 5-8), then time (bytes 1-4), from big-endian; then stores a
// malloc'd buffer of that size (uninitialised; the payload is not copied)
// at byte 9. 0 on success; -1, with a null data pointer, when the size is
// above kVideoPacketMaxSize or the buffer cannot be had. A size of 0
// stores null and succeeds.
[[nodiscard]] int video_read_packet(void* record);

// Reads one wire packet (9-byte header, then the payload) from the first
// `length` bytes at `bytes` into `out`, with its payload copied into a
// malloc'd buffer the caller frees. Returns the bytes it took (9 + size),
// or -1, leaving `out` all zero, when fewer bytes are there than the header
// states or the size is above kVideoPacketMaxSize.
[[nodiscard]] long video_parse_packet(const uint8_t* bytes, size_t length, t_VideoPacket* out);

// Adds the video stream (index 0) and the audio stream (index 1) that
// `header` (host order) describes to the bare context `ic`, and gives it
// the "mp4" input format so the decoders can ask about its flags. The
// extradata pointers may be null; `...Available` are the bytes that are
// really at them. Each stream's codec parameters get the codec id from its
// tag (MOV tags, then RIFF tags), a media type only when a decoder exists
// for it (`hwDecode` chooses the hardware lookup, which finds the same
// decoders), the picture size and YUV420P or the sample rate, channels and
// 16 bits per coded sample, and a zero-padded copy of the extradata; the
// stream's time base is 1/time scale. An audio sample rate above
// kAudioSampleRateMax leaves the audio stream without a media type.
// 0 on success; a negative AVERROR with no stream added when `ic` already
// has streams, the time scale is 0, an extradata length is above
// kVideoExtradataMaxLength or above what is available; AVERROR(ENOMEM)
// when memory runs out (streams added so far stay on `ic`).
[[nodiscard]] int video_build_streams(AVFormatContext* ic, const t_VideoHeader* header,
                                      const uint8_t* videoExtradata, size_t videoExtradataAvailable,
                                      const uint8_t* audioExtradata, size_t audioExtradataAvailable,
                                      int hwDecode);

// Turns a packet taken from the camera view into `out` (an allocated,
// empty AVPacket): its own reference-counted copy of the bytes, pts = dts =
// the time in milliseconds, duration 0, position -1, stream index 1 for
// audio (flag bit 0), else 0 and the key flag for a video key frame (flag
// bit 1). The view packet's buffer is freed in every case and its record
// zeroed, since the caller owned it. Prints "vpacket.data NULL" for a size
// without data. Returns one of the kVideoTake... answers; `out` is left
// empty unless the answer is kVideoTakeTaken.
[[nodiscard]] int video_take_packet(t_VideoPacket* viewPacket, AVPacket* out);

// Fills `out` with the values for setRecorderInfo2 from `header` (host
// order) and the extradata, under the same checks as video_build_streams
// (a sample rate above kAudioSampleRateMax gives 0); false, leaving `out`
// untouched, when they fail.
[[nodiscard]] bool video_recorder_info(const t_VideoHeader* header, const uint8_t* videoExtradata,
                                       size_t videoExtradataAvailable, const uint8_t* audioExtradata,
                                       size_t audioExtradataAvailable, t_VideoRecorderInfo* out);

} // extern "C"
