// A real recording end to end: the H.264 and AAC packets of a clip made by
// gst-launch-1.0 (x264enc, avenc_aac, mp4mux) are cut into records per
// second, stored by the python writer, played back through the ranged
// reader from the store, and must equal the records written and decode to
// the pictures of the original clip.
#include "app/recordings/NetCameraFileService.h"

#include "engine/base/AutoreleasePool.h"
#include "tests/app/recordings/ClipFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tess::test {
namespace {

struct Demuxed {
    std::string videoExtradata;
    std::string audioExtradata;
    std::vector<ClipRecord> records;
};

// The clip's packets in file order with their times in milliseconds.
bool demux(const std::string& path, Demuxed* out) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    bool ok = avformat_find_stream_info(format, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    while (ok && packet && av_read_frame(format, packet) >= 0) {
        const AVStream* stream = format->streams[packet->stream_index];
        const bool audio = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        std::string& extradata = audio ? out->audioExtradata : out->videoExtradata;
        if (extradata.empty() && stream->codecpar->extradata_size > 0) {
            extradata.assign(reinterpret_cast<const char*>(stream->codecpar->extradata),
                             static_cast<size_t>(stream->codecpar->extradata_size));
        }
        ClipRecord record;
        record.flags = static_cast<uint8_t>((audio ? 0x01 : 0x00) | ((packet->flags & AV_PKT_FLAG_KEY) && !audio ? 0x02 : 0));
        const int64_t pts = packet->pts == AV_NOPTS_VALUE ? packet->dts : packet->pts;
        record.time = static_cast<uint32_t>(av_rescale_q(pts, stream->time_base, AVRational{1, 1000}));
        record.payload.assign(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
        out->records.push_back(record);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return ok && !out->records.empty();
}

TEST(RecordedClipMediaTest, AGstreamerClipPlaysBackAsWrittenAndDecodes) {
    TempHome home;
    media::ClipSpec made;
    made.width = 320;
    made.height = 240;
    made.videoFrames = 75; // three seconds
    made.audioBuffers = 45;
    const std::string source = home.file("source.mp4");
    ASSERT_TRUE(media::makeClip(made, source));
    Demuxed demuxed;
    ASSERT_TRUE(demux(source, &demuxed));

    // Seconds by the times, in file order (a second never goes back, so the
    // decoding order stays); each second's first record is its key unit.
    ClipSpecification spec;
    spec.videoExtradata = demuxed.videoExtradata;
    spec.audioExtradata = demuxed.audioExtradata;
    size_t second = 0;
    for (const ClipRecord& record : demuxed.records) {
        second = std::max<size_t>(second, record.time / 1000);
        if (spec.seconds.size() <= second) {
            spec.seconds.resize(second + 1);
        }
        spec.seconds[second].push_back(record);
    }
    MemoryStore store;
    store.files["clip.fm"] = writeClip(spec, home.file("clip.fm")).bytes;
    ASSERT_FALSE(store.files["clip.fm"].empty());

    AutoreleasePool pool;
    NetCameraFileV3* played = NetCameraFileV3::createFile(std::string("http://") + kDefaultLocalStorageHost + ":3",
                                                          "/clip.fm", 3, kTestServerKey, kTestCameraKey, 0, 0, false);
    ASSERT_NE(nullptr, played);
    LogCapture log;
    played->start(0, 0, nullptr);
    std::vector<std::string> records;
    std::string packet;
    while (played->getPacket(packet) == GetPacket_Success) {
        records.push_back(packet);
    }
    EXPECT_EQ(storedRecords(spec), records);
    EXPECT_EQ(demuxed.videoExtradata, played->getVideoExtradata());

    std::vector<std::string> units;
    for (const std::string& record : records) {
        if ((record[0] & 0x01) == 0) {
            units.push_back(record.substr(kVideoPacketHeaderSize));
        }
    }
    media::VideoDecode fromRecords;
    media::VideoDecode fromFile;
    ASSERT_TRUE(media::decodeH264Units(played->getVideoExtradata(), units, &fromRecords));
    ASSERT_TRUE(media::decodeVideo(source, &fromFile));
    EXPECT_EQ(fromFile.pictures.size(), fromRecords.pictures.size());
    EXPECT_TRUE(fromFile.pictures == fromRecords.pictures);
}

} // namespace
} // namespace tess::test
