/*
 * Turns stream headers and packets in the big-endian wire layout into host-order records, and
 * those records into FFmpeg streams, packets and recorder values. A header goes through
 * video_read_header first; video_build_streams and video_recorder_info then take its host-order
 * fields and share one check, headerFits, before using the stated lengths. video_read_packet and
 * video_parse_packet give a packet a malloc'd buffer, and video_take_packet releases such a buffer
 * with free once its bytes are in an AVPacket. No state is kept between calls, so keeping to this
 * order is up to the caller.
 */
#include "app/video/MemoryInput.h"

#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

namespace {

// Wire offsets of the header fields the converter touches.
constexpr size_t kVideoTagOffset = 4;
constexpr size_t kWidthOffset = 8;
constexpr size_t kHeightOffset = 10;
constexpr size_t kAudioTagOffset = 12;
// The single byte at offset 16 puts this field and those after it on odd offsets, so they are
// reached through byte loads and memcpy, not through a cast to a wider pointer.
constexpr size_t kSampleRateOffset = 17;
constexpr size_t kTimeScaleOffset = 21;
constexpr size_t kVideoExtradataLengthOffset = 23;
constexpr size_t kAudioExtradataLengthOffset = 25;
constexpr size_t kEntryCountOffset = 27;
constexpr size_t kIndexOffset = 29;
// With 140 words of 4 bytes from offset 29, the tables end at 29 + 560 = 589, the header's full
// size.
constexpr size_t kIndexEntries = 2 * kVideoHeaderSecondSlots; // both tables, one run of words

// Wire offsets of a packet's header.
constexpr size_t kPacketFlagsOffset = 0;
constexpr size_t kPacketTimeOffset = 1;
constexpr size_t kPacketSizeOffset = 5;
constexpr size_t kPacketDataOffset = kVideoPacketHeaderSize;

constexpr int kBitsPerCodedSample = 16;

// In place: the big-endian field at `p` becomes its host-order value.
void swapU32(uint8_t* p) {
    // The value is loaded in full before the same bytes are overwritten. On a little-endian host a
    // second call would reverse the field again, so a record must be converted exactly once.
    const uint32_t value = tess::bytes::loadU32BE(p);
    std::memcpy(p, &value, sizeof value);
}

void swapU16(uint8_t* p) {
    const uint16_t value = tess::bytes::loadU16BE(p);
    std::memcpy(p, &value, sizeof value);
}

bool refuse(const char* why) {
    tess::log("stream header refused: %s", why);
    return false;
}

// The checks both the streams and the recorder values need before they
// trust the header's lengths.
bool headerFits(const t_VideoHeader& header, const uint8_t* videoExtradata, size_t videoAvailable,
                const uint8_t* audioExtradata, size_t audioAvailable) {
    if (header.time_base == 0) {
        return refuse("time scale 0");
    }
    const size_t videoLength = header.video_extra_size;
    const size_t audioLength = header.audio_extra_size;
    if (videoLength > kVideoExtradataMaxLength || audioLength > kVideoExtradataMaxLength) {
        return refuse("codec set-up data longer than the limit");
    }
    // A null pointer counts as nothing available: null with length 0 passes, null with length 10
    // is refused. setExtradata and the string copies rely on this when they read the stated length
    // from the pointer.
    if (videoLength > (videoExtradata != nullptr ? videoAvailable : 0) ||
        audioLength > (audioExtradata != nullptr ? audioAvailable : 0)) {
        return refuse("codec set-up data longer than what was received");
    }
    return true;
}

const AVCodec* findDecoder(AVCodecID id, int hwDecode) {
    // The hardware lookup finds the same decoders as the plain one.
    (void)hwDecode;
    return id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
}

// A zero-filled copy of `length` bytes with FFmpeg's read slack after it,
// allocated even for no bytes, as the decoders expect.
bool setExtradata(AVCodecParameters* par, const uint8_t* bytes, size_t length) {
    par->extradata = static_cast<uint8_t*>(av_mallocz(length + AV_INPUT_BUFFER_PADDING_SIZE));
    if (par->extradata == nullptr) {
        return false;
    }
    // `bytes` may be null when the length is 0, and memcpy must not be given a null pointer even
    // for no bytes.
    if (length > 0) {
        std::memcpy(par->extradata, bytes, length);
    }
    par->extradata_size = int(length);
    return true;
}

AVStream* newStream(AVFormatContext* ic, AVMediaType wanted, uint32_t tag, const AVCodecTag* const* tags,
                    int hwDecode) {
    // The tables are searched in order, and a tag found in neither gives AV_CODEC_ID_NONE, which
    // leads to no decoder and an unknown media type. The stream is still added, so the stream
    // indexes do not shift.
    const AVCodecID id = av_codec_get_id(tags, tag);
    const AVCodec* decoder = findDecoder(id, hwDecode);
    AVStream* stream = avformat_new_stream(ic, decoder);
    if (stream == nullptr) {
        return nullptr;
    }
    stream->codecpar->codec_id = id;
    // Without a decoder the stream has no type, and the stream thread finds
    // no stream of that kind.
    stream->codecpar->codec_type =
        decoder != nullptr && decoder->type == wanted ? wanted : AVMEDIA_TYPE_UNKNOWN;
    return stream;
}

} // namespace

extern "C" {

void* video_read_header(t_VideoHeader* h) {
    if (h == nullptr) {
        tess::assertFailed("video_read_header needs a header");
        return nullptr;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(h);
    swapU32(bytes + kVideoTagOffset);
    swapU16(bytes + kWidthOffset);
    swapU16(bytes + kHeightOffset);
    swapU32(bytes + kAudioTagOffset);
    swapU32(bytes + kSampleRateOffset);
    swapU16(bytes + kTimeScaleOffset);
    swapU16(bytes + kEntryCountOffset);
    swapU16(bytes + kVideoExtradataLengthOffset);
    swapU16(bytes + kAudioExtradataLengthOffset);
    uint16_t count = 0;
    std::memcpy(&count, bytes + kEntryCountOffset, sizeof count);
    // The count is a 16-bit value from the wire, so it is cut to the room in the tables: 200 gives
    // 140 swaps, the last on bytes 585 to 588.
    const size_t entries = count < kIndexEntries ? count : kIndexEntries;
    for (size_t i = 0; i < entries; ++i) {
        swapU32(bytes + kIndexOffset + 4 * i);
    }
    return nullptr;
}

int video_read_packet(void* record) {
    if (record == nullptr) {
        tess::assertFailed("video_read_packet needs a record");
        return -1;
    }
    auto* bytes = static_cast<uint8_t*>(record);
    swapU32(bytes + kPacketSizeOffset);
    swapU32(bytes + kPacketTimeOffset);
    uint32_t size = 0;
    std::memcpy(&size, bytes + kPacketSizeOffset, sizeof size);
    uint8_t* data = nullptr;
    int result = 0;
    // Checked before malloc, so a stated size cannot ask for more than 4 MiB. Both the refusal and
    // a size of 0 keep `data` null.
    if (size > kVideoPacketMaxSize) {
        tess::log("stream packet refused: %u bytes", size);
        result = -1;
    } else if (size > 0) {
        data = static_cast<uint8_t*>(std::malloc(size));
        result = data != nullptr ? 0 : -1;
    }
    // Stored on success and failure alike, so the record does not keep an old pointer that a later
    // free would act on. Byte 9 is not aligned for a pointer, hence the memcpy.
    std::memcpy(bytes + kPacketDataOffset, &data, sizeof data);
    return result;
}

long video_parse_packet(const uint8_t* bytes, size_t length, t_VideoPacket* out) {
    if (out == nullptr) {
        tess::assertFailed("video_parse_packet needs a packet to fill");
        return -1;
    }
    *out = t_VideoPacket();
    if (bytes == nullptr || length < kVideoPacketHeaderSize) {
        return -1;
    }
    const uint32_t size = tess::bytes::loadU32BE(bytes + kPacketSizeOffset);
    // The subtraction cannot wrap because `length` is at least 9 here. With 20 bytes received, a
    // size of 11 fits and the call returns 20; a size of 12 is refused as cut short.
    if (size > kVideoPacketMaxSize || size > length - kVideoPacketHeaderSize) {
        return -1;
    }
    uint8_t* data = nullptr;
    if (size > 0) {
        data = static_cast<uint8_t*>(std::malloc(size));
        if (data == nullptr) {
            return -1;
        }
        std::memcpy(data, bytes + kPacketDataOffset, size);
    }
    out->type = bytes[kPacketFlagsOffset];
    out->timestamp = tess::bytes::loadU32BE(bytes + kPacketTimeOffset);
    out->data_size = size;
    out->data = data;
    return long(kVideoPacketHeaderSize + size);
}

int video_build_streams(AVFormatContext* ic, const t_VideoHeader* header, const uint8_t* videoExtradata,
                        size_t videoExtradataAvailable, const uint8_t* audioExtradata,
                        size_t audioExtradataAvailable, int hwDecode) {
    // Streams already on the context would push the new ones to other indexes than
    // kMemoryVideoStream and kMemoryAudioStream, which video_take_packet writes into packets.
    if (ic == nullptr || header == nullptr || ic->nb_streams != 0) {
        tess::assertFailed("video_build_streams needs a header and a bare context without streams");
        return AVERROR(EINVAL);
    }
    const t_VideoHeader h = *header;
    if (!headerFits(h, videoExtradata, videoExtradataAvailable, audioExtradata, audioExtradataAvailable)) {
        return AVERROR_INVALIDDATA;
    }
    // One tick is one part of the time scale, so 1000 gives ticks of a millisecond. headerFits has
    // ruled out 0, and the 16-bit field fits an int.
    const AVRational timeBase{1, int(h.time_base)};
    ic->iformat = av_find_input_format("mp4");

    const AVCodecTag* const videoTags[] = {avformat_get_mov_video_tags(), avformat_get_riff_video_tags(),
                                           nullptr};
    AVStream* video = newStream(ic, AVMEDIA_TYPE_VIDEO, h.video_codec_tag, videoTags, hwDecode);
    if (video == nullptr) {
        return AVERROR(ENOMEM);
    }
    video->codecpar->width = h.width;
    video->codecpar->height = h.height;
    video->codecpar->format = AV_PIX_FMT_YUV420P;
    video->time_base = timeBase;
    if (!setExtradata(video->codecpar, videoExtradata, h.video_extra_size)) {
        return AVERROR(ENOMEM);
    }
    tess::logToStdout("v_stream width %d height %d\n", int(h.width), int(h.height));

    const AVCodecTag* const audioTags[] = {avformat_get_mov_audio_tags(), avformat_get_riff_audio_tags(),
                                           nullptr};
    AVStream* audio = newStream(ic, AVMEDIA_TYPE_AUDIO, h.audio_codec_tag, audioTags, hwDecode);
    if (audio == nullptr) {
        return AVERROR(ENOMEM);
    }
    // Too high a rate does not fail the whole input: at 768001 the audio stream keeps index 1 but
    // loses its media type and its rate stays 0, while the video stream is unaffected.
    if (h.audio_sample_rate > kAudioSampleRateMax) {
        tess::log("stream header: audio sample rate %u left out", h.audio_sample_rate);
        audio->codecpar->codec_type = AVMEDIA_TYPE_UNKNOWN;
    } else {
        audio->codecpar->sample_rate = int(h.audio_sample_rate);
    }
    av_channel_layout_default(&audio->codecpar->ch_layout, h.audio_channels);
    audio->codecpar->bits_per_coded_sample = kBitsPerCodedSample;
    audio->time_base = timeBase;
    if (!setExtradata(audio->codecpar, audioExtradata, h.audio_extra_size)) {
        return AVERROR(ENOMEM);
    }
    return 0;
}

int video_take_packet(t_VideoPacket* viewPacket, AVPacket* out) {
    if (viewPacket == nullptr || out == nullptr) {
        tess::assertFailed("video_take_packet needs a view packet and a packet to fill");
        return kVideoTakeRefused;
    }
    // Copying the record and then clearing it moves the buffer here, so the caller's record cannot
    // lead to a second free. From this point each return path frees the buffer or has none.
    const t_VideoPacket taken = *viewPacket;
    *viewPacket = t_VideoPacket();
    if (taken.data_size == 0) {
        std::free(taken.data);
        return kVideoTakeNone;
    }
    if (taken.data == nullptr) {
        tess::logToStdout("vpacket.data NULL\n");
        return kVideoTakeNoData;
    }
    if (taken.data_size > kVideoPacketMaxSize || av_new_packet(out, int(taken.data_size)) < 0) {
        tess::log("stream packet refused: %u bytes", taken.data_size);
        std::free(taken.data);
        return kVideoTakeRefused;
    }
    std::memcpy(out->data, taken.data, taken.data_size);
    std::free(taken.data);
    out->pts = int64_t(taken.timestamp);
    out->dts = out->pts;
    out->duration = 0;
    out->pos = -1;
    // The audio bit decides first: type 3 is sound and its key bit is ignored, type 2 is a video
    // key frame, type 0 another video frame. av_new_packet has cleared the flags, so the last one
    // stays without the key flag.
    if ((taken.type & kVideoPacketAudio) != 0) {
        out->stream_index = kMemoryAudioStream;
    } else {
        out->stream_index = kMemoryVideoStream;
        if ((taken.type & kVideoPacketKeyFrame) != 0) {
            out->flags |= AV_PKT_FLAG_KEY;
        }
    }
    return kVideoTakeTaken;
}

bool video_recorder_info(const t_VideoHeader* header, const uint8_t* videoExtradata,
                         size_t videoExtradataAvailable, const uint8_t* audioExtradata,
                         size_t audioExtradataAvailable, t_VideoRecorderInfo* out) {
    if (header == nullptr || out == nullptr) {
        tess::assertFailed("video_recorder_info needs a header and a record to fill");
        return false;
    }
    const t_VideoHeader h = *header;
    if (!headerFits(h, videoExtradata, videoExtradataAvailable, audioExtradata, audioExtradataAvailable)) {
        return false;
    }
    const AVRational timeBase{1, int(h.time_base)};
    t_VideoRecorderInfo info;
    info.videoCodecTag = h.video_codec_tag;
    info.width = h.width;
    info.height = h.height;
    info.videoTimeBase = timeBase;
    if (h.video_extra_size > 0) {
        // Assigned with an explicit length because the set-up data may hold zero bytes, at which a
        // C string would end.
        info.videoExtradata.assign(reinterpret_cast<const char*>(videoExtradata), h.video_extra_size);
    }
    info.audioCodecTag = h.audio_codec_tag;
    info.channels = h.audio_channels;
    info.sampleRate = h.audio_sample_rate > kAudioSampleRateMax ? 0 : int(h.audio_sample_rate);
    info.audioTimeBase = timeBase;
    if (h.audio_extra_size > 0) {
        info.audioExtradata.assign(reinterpret_cast<const char*>(audioExtradata), h.audio_extra_size);
    }
    *out = std::move(info);
    return true;
}

} // extern "C"
