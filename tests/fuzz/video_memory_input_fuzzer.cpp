// A received in-memory stream: the 589 header bytes (big-endian), the video
// and the audio codec set-up data the header's lengths claim, then wire
// packets to the end. The header is converted, streams and recorder values
// are built from it with only the bytes that are really there, and every
// packet is read and taken as the player would. Nothing may read past the
// input, and every packet taken must carry exactly the bytes it claimed.
#include "app/video/MemoryInput.h"

#include "engine/base/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        tess::setLogSink([](const std::string&) {});
        std::freopen("/dev/null", "w", stdout);
        return true;
    }();
    (void)quiet;

    t_VideoHeader header;
    std::memset(&header, 0, sizeof header);
    const size_t headerBytes = size < kVideoHeaderSize ? size : kVideoHeaderSize;
    std::memcpy(&header, data, headerBytes);
    (void)video_read_header(&header);
    const uint8_t* rest = data + headerBytes;
    size_t left = size - headerBytes;

    // The set-up data blocks: the pointers say where they would start, the
    // available counts what is really there.
    const uint8_t* videoBlock = rest;
    const size_t videoAvailable = left;
    const size_t videoTaken = header.video_extra_size < left ? header.video_extra_size : left;
    const uint8_t* audioBlock = rest + videoTaken;
    const size_t audioAvailable = left - videoTaken;
    const size_t audioTaken = header.audio_extra_size < audioAvailable ? header.audio_extra_size : audioAvailable;
    rest += videoTaken + audioTaken;
    left -= videoTaken + audioTaken;

    AVFormatContext* ic = avformat_alloc_context();
    if (video_build_streams(ic, &header, videoBlock, videoAvailable, audioBlock, audioAvailable, 1) == 0 &&
        ic->nb_streams != 2) {
        std::abort();
    }
    avformat_free_context(ic);
    t_VideoRecorderInfo info;
    if (video_recorder_info(&header, videoBlock, videoAvailable, audioBlock, audioAvailable, &info) &&
        (info.videoExtradata.size() > videoAvailable || info.audioExtradata.size() > audioAvailable)) {
        std::abort();
    }

    // The in-place record converter on the next nine bytes.
    if (left >= kVideoPacketHeaderSize) {
        uint8_t record[kVideoPacketRecordSize] = {};
        std::memcpy(record, rest, kVideoPacketHeaderSize);
        if (video_read_packet(record) == 0) {
            uint8_t* buffer = nullptr;
            std::memcpy(&buffer, record + kVideoPacketHeaderSize, sizeof buffer);
            std::free(buffer);
        }
    }

    AVPacket* packet = av_packet_alloc();
    while (left > 0) {
        t_VideoPacket viewPacket;
        const long taken = video_parse_packet(rest, left, &viewPacket);
        if (taken < 0) {
            break;
        }
        if (size_t(taken) > left || size_t(taken) != kVideoPacketHeaderSize + viewPacket.data_size) {
            std::abort();
        }
        const std::string payload(reinterpret_cast<const char*>(rest + kVideoPacketHeaderSize), viewPacket.data_size);
        const int answer = video_take_packet(&viewPacket, packet);
        if (answer == kVideoTakeTaken) {
            if (packet->size != int(payload.size()) || std::memcmp(packet->data, payload.data(), payload.size()) != 0 ||
                (packet->stream_index != kMemoryVideoStream && packet->stream_index != kMemoryAudioStream)) {
                std::abort();
            }
            av_packet_unref(packet);
        } else if (answer != kVideoTakeNone) {
            std::abort(); // a parsed packet always has its data
        }
        rest += taken;
        left -= size_t(taken);
    }
    av_packet_free(&packet);
    return 0;
}
