/*
 * Turns what FFmpeg demuxes into the hub's records. The stream choice yields the indices and the
 * sound framing that recordFromPacket needs for each packet; packetTimeMs supplies the time
 * separately, and streamRecord then writes the finished record as bytes. Nothing is kept between
 * calls, and a record only borrows its payload until streamRecord copies it.
 */
#include "app/hub/stream/CameraStreamRecords.h"

#include "app/hub/stream/RelayClientStream.h"
#include "engine/base/ByteOrder.h"

CameraStreams chooseCameraStreams(const AVFormatContext* input, t_VideoHeader* header) {
    CameraStreams streams;
    // The loop runs to the end, so a later stream replaces an earlier one: with video at 0 and 2,
    // both the index and the header's size come from stream 2.
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters* par = input->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            streams.videoIndex = static_cast<int>(i);
            streams.motionJpeg = par->codec_id == AV_CODEC_ID_MJPEG;
            header->video_codec_tag = streamCodecTag(AVMEDIA_TYPE_VIDEO, par->codec_id);
            header->width = static_cast<uint16_t>(par->width);
            header->height = static_cast<uint16_t>(par->height);
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            streams.audioIndex = static_cast<int>(i);
            streams.audioCodec = par->codec_id;
            header->audio_codec_tag = streamCodecTag(AVMEDIA_TYPE_AUDIO, par->codec_id);
            header->audio_channels = static_cast<uint8_t>(par->ch_layout.nb_channels);
            header->audio_sample_rate = static_cast<uint32_t>(par->sample_rate);
        }
    }
    return streams;
}

ADTSContext* cameraSoundFraming(AVFormatContext* input, const CameraStreams& streams) {
    ADTSContext* adts = nullptr;
    if (streams.audioIndex >= 0 && streams.audioCodec == AV_CODEC_ID_AAC) {
        // The codec context only carries the parameters into adts_parse_header and is freed before
        // the return, whether or not the parsing worked.
        AVCodecContext* codec = avcodec_alloc_context3(nullptr);
        if (codec != nullptr &&
            avcodec_parameters_to_context(codec, input->streams[streams.audioIndex]->codecpar) >= 0) {
            adts = adts_parse_header(input, codec);
        }
        avcodec_free_context(&codec);
    }
    return adts;
}

bool recordFromPacket(const AVPacket* packet, int videoIndex, int audioIndex, ADTSContext* adts,
                      t_VideoPacket* record, uint8_t** framed) {
    if (packet->stream_index == videoIndex) {
        record->type = (packet->flags & AV_PKT_FLAG_KEY) ? kRecordFlagsVideoKey : kRecordFlagsVideo;
        // The payload is not copied, so the record is valid only while the packet keeps its data.
        record->data = packet->data;
        record->data_size = static_cast<uint32_t>(packet->size);
        return true;
    }
    // A missing sound stream has index -1, which no packet carries.
    if (packet->stream_index != audioIndex) {
        return false;
    }
    record->type = kRecordFlagsAudio;
    if (adts == nullptr) {
        record->data = packet->data;
        record->data_size = static_cast<uint32_t>(packet->size);
        return true;
    }
    int length = 0;
    *framed = packet_add_adts(adts, packet, nullptr, &length);
    // If the framing failed, the type and size are already written here, so the caller must go by
    // the result.
    record->data = *framed;
    record->data_size = static_cast<uint32_t>(length);
    return *framed != nullptr;
}

std::string streamRecord(const t_VideoPacket& packet) {
    std::string record;
    // A key picture of 5 bytes at 1000 ms becomes 82 00 00 03 E8 00 00 00 05 and then the payload,
    // 14 bytes in all.
    record.reserve(kVideoPacketHeaderSize + packet.data_size);
    tess::bytes::appendU8(record, packet.type);
    tess::bytes::appendU32BE(record, packet.timestamp);
    tess::bytes::appendU32BE(record, packet.data_size);
    if (packet.data != nullptr) {
        record.append(reinterpret_cast<const char*>(packet.data), packet.data_size);
    }
    return record;
}

bool packetTimeMs(const AVPacket* packet, AVRational timeBase, uint32_t* timeMs) {
    // The decoding time stands in only when the packet has no presentation time.
    const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (pts == AV_NOPTS_VALUE) {
        return false;
    }
    *timeMs = streamTimeMs(pts, timeBase);
    return true;
}
