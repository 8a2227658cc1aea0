// A camera's RTSP stream as the hub's stream clients and recorders read it:
// which streams carry the picture and the sound, the stream header's codec
// fields, AAC sound framing, and each demuxed packet as a record (flags,
// payload, time in milliseconds). Plain functions; the reading thread uses
// them.
#pragma once

#include "app/hub/stream/AdtsFraming.h"
#include "app/video/StreamRecords.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

constexpr uint8_t kRecordFlagsVideo = 0x80;
constexpr uint8_t kRecordFlagsAudio = 0x81;
constexpr uint8_t kRecordFlagsVideoKey = 0x82;

// The streams of a camera's input the records come from (the last video
// and the last audio stream); -1 where there is none.
struct CameraStreams {
    int videoIndex = -1;
    int audioIndex = -1;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    bool motionJpeg = false;
};

// Chooses the streams and fills the header's codec fields (tags, picture
// size, channels, sample rate) in host order.
CameraStreams chooseCameraStreams(const AVFormatContext* input, t_VideoHeader* header);

// ADTS framing of the chosen sound when it is AAC (free with av_free);
// null when there is no AAC sound or its codec context could not be made.
[[nodiscard]] ADTSContext* cameraSoundFraming(AVFormatContext* input, const CameraStreams& streams);

// Fills the record's flags, data and size from a demuxed packet: a picture
// (key-marked or not) as it came, sound ADTS-framed when `adts` is given
// (the framed copy goes to *framed: free it with av_free once the record is
// written), else as it came. False for a packet of another stream and for
// sound whose framing failed: such a packet gives no record.
[[nodiscard]] bool recordFromPacket(const AVPacket* packet, int videoIndex, int audioIndex, ADTSContext* adts,
                                    t_VideoPacket* record, uint8_t** framed);

// A record as the stream and the clips carry it: the flags byte, the time
// and the payload size as 32-bit big-endian values, then the payload. The
// packet (in host order) is left as it is.
[[nodiscard]] std::string streamRecord(const t_VideoPacket& packet);

// The packet's time (its pts, else its dts) in milliseconds of the stream's
// time base; false when it has neither.
[[nodiscard]] bool packetTimeMs(const AVPacket* packet, AVRational timeBase, uint32_t* timeMs);
