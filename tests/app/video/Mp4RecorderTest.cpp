// The MP4 recorders, checked through the files they write: read back with
// libavformat, by mediainfo and by the media helper's decode, fed with the
// packets of real clips and with packets whose timestamps a table gives.
#include "app/video/Mp4Recorder.h"

#include "app/common/Globals.h"
#include "engine/base/Clock.h"
#include "tests/support/RunProgram.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

namespace media = tess::test::media;

// av_packet_free wants the address of a pointer so that it can null it. Here that is the by-value
// parameter, which is enough because the unique_ptr is giving the pointer up anyway. The packet's
// reference to its data buffer is dropped with it.
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

struct ParametersFree {
    void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersFree>;

// Closes the file as well as freeing the context, so it fits a context that avformat_open_input
// has opened, which is how readFile uses it.
struct InputClose {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;

// One stream of a file, as a demuxer gives it.
struct StreamRead {
    // Stays -1 when the file has no stream of this kind. readFile relies on it to take only the
    // first stream of a kind, and tests compare against it to show that a file has no sound track.
    int index = -1;
    AVRational timeBase {0, 1};
    ParametersPtr parameters;
};

// A whole file read with libavformat: its first video and audio streams
// and every packet in file order.
struct FileRead {
    StreamRead video;
    StreamRead audio;
    std::vector<PacketPtr> packets;

    // The pointers are borrowed from `packets` and stay valid while this FileRead, or one it is
    // moved into, keeps its packets. An index of -1, a missing stream, gives an empty list.
    std::vector<const AVPacket*> packetsOf(int streamIndex) const {
        std::vector<const AVPacket*> found;
        for (const PacketPtr& packet : packets) {
            if (packet->stream_index == streamIndex) {
                found.push_back(packet.get());
            }
        }
        return found;
    }
};

// Adds to `out` without clearing it, so it needs a fresh FileRead. False means the file could not
// be opened or probed. A read error later on ends the loop as the end of the file does, so a
// damaged file can return true with the packets read up to there.
bool readFile(const std::string& path, FileRead* out) {
    AVFormatContext* raw = nullptr;
    // On failure libavformat frees the context itself and leaves `raw` null, so ownership is taken
    // only after this check.
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    InputPtr input(raw);
    // Probing may read packets ahead to fill in the codec parameters. libavformat buffers them and
    // av_read_frame still returns them, so the packet list starts at the file's beginning.
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return false;
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* stream = input->streams[i];
        StreamRead* target = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO   ? &out->video
                             : stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? &out->audio
                                                                                  : nullptr;
        // Skips streams that are neither video nor audio, and a second stream of a kind already
        // found. Their packets are still collected below, under their own stream index.
        if (target == nullptr || target->index >= 0) {
            continue;
        }
        target->index = static_cast<int>(i);
        target->timeBase = stream->time_base;
        // A deep copy, extradata included, because the stream's own parameters are freed with the
        // input context when this function returns.
        target->parameters.reset(avcodec_parameters_alloc());
        avcodec_parameters_copy(target->parameters.get(), stream->codecpar);
    }
    for (;;) {
        // A new packet for each read, since the previous one is now owned by the list. The one
        // allocated for the failing last read is freed on leaving the loop.
        PacketPtr packet(av_packet_alloc());
        if (av_read_frame(input.get(), packet.get()) < 0) {
            break;
        }
        out->packets.push_back(std::move(packet));
    }
    return true;
}

// Appends value by value, so a zero byte counts like any other: bytes({0x0D, 0x88, 0x00}) is three
// bytes long, where a string made from a C literal would stop at the zero.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) {
        text += static_cast<char>(value);
    }
    return text;
}

// Built from pointer and size because extradata is binary and can hold zero bytes.
std::string extradataOf(const AVCodecParameters* parameters) {
    return std::string(reinterpret_cast<const char*>(parameters->extradata),
                       static_cast<size_t>(parameters->extradata_size));
}

std::string payloadOf(const AVPacket* packet) {
    return std::string(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
}

// mediainfo's formats of a file's video and audio tracks, "" where there is none.
struct MediaInfo {
    std::string video;
    std::string audio;
};

// Asks mediainfo once for each kind of track. Its answer ends in a line break, which is trimmed so
// that callers can compare with "AVC", "AAC" or "" directly.
MediaInfo mediainfoOf(const std::string& path) {
    MediaInfo info;
    info.video = tess::test::runProgram({"mediainfo", "--Inform=Video;%Format%", path}).output;
    info.audio = tess::test::runProgram({"mediainfo", "--Inform=Audio;%Format%", path}).output;
    for (std::string* text : {&info.video, &info.audio}) {
        while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) {
            text->pop_back();
        }
    }
    return info;
}

// True for a folder as well as a file: the tests ask it about the album folder too. Any failure of
// stat counts as absent.
bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The writable path and the clock are process-wide, so both are put back after each test. A test
// may therefore change either one and return early from a failed ASSERT without leaking into the
// next test.
class Mp4RecorderTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { savedWritablePath = WRITABLEPATH; }
    void TearDown() override {
        tess::Clock::useSystem();
        WRITABLEPATH = savedWritablePath;
    }

    std::string savedWritablePath;

    // One fixed path per test home. Tests that record several times to it write over the previous
    // file, so they read each result back before the next take.
    std::string output() const { return home.file("record.mp4"); }

    // A 320 x 240 clip; no sound for 0 buffers.
    static media::ClipSpec smallSpec(int videoFrames, int audioBuffers) {
        media::ClipSpec spec;
        spec.width = 320;
        spec.height = 240;
        spec.videoFrames = videoFrames;
        spec.audio = audioBuffers > 0;
        spec.audioBuffers = audioBuffers;
        return spec;
    }

    // A clip made once per test and read back.
    FileRead clip(const media::ClipSpec& spec, const std::string& name) {
        // Failures here are EXPECTs, because an ASSERT cannot be used in a function that returns a
        // value. The result can thus be empty, which is why callers check packet counts before
        // indexing.
        const std::string path = home.file(name);
        EXPECT_TRUE(media::makeClip(spec, path));
        FileRead read;
        EXPECT_TRUE(readFile(path, &read));
        return read;
    }

    // Reads the file at output(), so it belongs after the recorder has been stopped and the file
    // is complete.
    FileRead recorded() const {
        FileRead read;
        EXPECT_TRUE(readFile(output(), &read));
        return read;
    }

    // A copy of a packet on another stream index with other times. The
    // duration matters: the muxer ends the track's edit with the last
    // packet's, and a reader drops a packet past the edit.
    static PacketPtr packetLike(const AVPacket* source, int streamIndex, int64_t pts, int64_t dts, int flags,
                                int64_t duration = 1) {
        // The clone shares the source's data but has its own fields, so one source packet can be
        // fed again and again with different times while the source stays as it was read.
        PacketPtr packet(av_packet_clone(source));
        packet->stream_index = streamIndex;
        packet->pts = pts;
        packet->dts = dts;
        packet->flags = flags;
        packet->duration = duration;
        return packet;
    }
};

// ---------------------------------------------------------------------------
// Timestamps

struct TimestampCase {
    const char* name;
    AVRational videoTimeBase;
    int64_t keyPts;        // the first key frame, in the video time base (pts = dts)
    int64_t laterVideoPts; // a second video packet (pts = dts)
    int64_t audioPts;      // an audio packet in 1/8000, after the key frame's instant; 0: none
    // A negative value means not checked: the muxer may give a 1/1000 stream a finer time base,
    // and then only the seconds below can be compared.
    int64_t expectVideoTicks; // the second video packet in the file, in the file's video time base
    double expectVideoSeconds;
    int64_t expectAudioTicks; // the audio packet in the file, in 1/8000
};

// Each row feeds a key frame, a second picture and perhaps a sound packet to a new recorder, then
// reads the file. In the late start, the key at 3600000 ms is 28800000 in 1/8000, so sound at
// 28800400 becomes 400, and the picture at 3600040 ms lands at 0.040 s.
TEST_F(Mp4RecorderTest, StreamTimeMeasuresBothStreamsFromTheFirstKeyFrame) {
    media::ClipSpec spec = smallSpec(2, 2);
    // The muxer uses the sample rate as the time scale of a sound track, so 8000 Hz lets the
    // expected sound ticks be compared without rescaling.
    spec.sampleRate = 8000;
    const FileRead source = clip(spec, "source.mp4");
    ASSERT_GE(source.packetsOf(source.video.index).size(), 2u);
    ASSERT_FALSE(source.packetsOf(source.audio.index).empty());
    // The vector is a temporary, but the packet it points to belongs to `source`, so the pointer
    // outlives it.
    const AVPacket* key = source.packetsOf(source.video.index)[0];
    const AVPacket* other = source.packetsOf(source.video.index)[1];
    const AVPacket* sound = source.packetsOf(source.audio.index)[0];

    const TimestampCase cases[] = {
        // Equal time bases (1/90000 is kept by the muxer): 150 after a key at 90 is 60.
        {"equal time bases", {1, 90000}, 90, 150, 0, 60, 60.0 / 90000, 0},
        // A key at 90 ms is 720 in the audio's 1/8000; audio at 800 becomes 80.
        {"milliseconds against 1/8000", {1, 1000}, 90, 130, 800, -1, 0.040, 80},
        {"a late start", {1, 1000}, 3600000, 3600040, 28800400, -1, 0.040, 400},
    };
    for (const TimestampCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The recorder lives in its own block so that it is stopped and gone before the file
            // is read back. Pictures are stream 0 and sound is stream 1 here, whatever their
            // indexes in the clip, so packetLike sets the index of each packet.
            VideoRecorder recorder(output(), VideoRecorder::StreamTime, source.video.parameters.get(),
                                   c.videoTimeBase, 0, source.audio.parameters.get(), AVRational {1, 8000}, 1);
            recorder.startRecording();
            ASSERT_TRUE(recorder.isStarted());
            recorder.addPacket(packetLike(key, 0, c.keyPts, c.keyPts, AV_PKT_FLAG_KEY).get());
            recorder.addPacket(packetLike(other, 0, c.laterVideoPts, c.laterVideoPts, 0).get());
            if (c.audioPts != 0) {
                recorder.addPacket(packetLike(sound, 1, c.audioPts, c.audioPts, AV_PKT_FLAG_KEY).get());
            }
            // stopRecording returns the number of packets written: the two pictures, and the sound
            // packet where the row has one.
            EXPECT_EQ(recorder.stopRecording(), c.audioPts != 0 ? 3 : 2);
        }
        const FileRead file = recorded();
        const std::vector<const AVPacket*> video = file.packetsOf(file.video.index);
        ASSERT_EQ(video.size(), 2u);
        EXPECT_EQ(video[0]->pts, 0);
        EXPECT_EQ(video[0]->dts, 0);
        EXPECT_TRUE(video[0]->flags & AV_PKT_FLAG_KEY);
        if (c.expectVideoTicks >= 0) {
            EXPECT_EQ(video[1]->pts, c.expectVideoTicks);
        }
        EXPECT_NEAR(video[1]->pts * av_q2d(file.video.timeBase), c.expectVideoSeconds, 1e-9);
        if (c.audioPts != 0) {
            const std::vector<const AVPacket*> audio = file.packetsOf(file.audio.index);
            ASSERT_EQ(audio.size(), 1u);
            // Checked before the ticks, which mean what the table says only in a time base of
            // 1/8000.
            EXPECT_EQ(file.audio.timeBase.den, 8000);
            EXPECT_EQ(audio[0]->pts, c.expectAudioTicks);
        }
    }
}

// Feeds unusable packets before and after the start. addPacket returns 0 for the dropped and the
// written ones alike here, so what was written is judged by the stop's count, the printed lines
// and the file.
TEST_F(Mp4RecorderTest, NothingStartsBeforeAUsableKeyFrameAndBadTimesAreDropped) {
    media::ClipSpec spec = smallSpec(3, 2);
    const FileRead source = clip(spec, "source.mp4");
    const std::vector<const AVPacket*> frames = source.packetsOf(source.video.index);
    ASSERT_GE(frames.size(), 3u);
    const AVPacket* sound = source.packetsOf(source.audio.index).at(0);

    std::string printed;
    {
        VideoRecorder recorder(output(), VideoRecorder::StreamTime, source.video.parameters.get(), {1, 1000}, 0,
                               source.audio.parameters.get(), {1, 16000}, 1);
        recorder.startRecording();
        printed = tess::test::captureStdout([&] {
            // Before the start: sound, a frame that is not a key, a key at 0.
            EXPECT_EQ(recorder.addPacket(packetLike(sound, 1, 10, 10, AV_PKT_FLAG_KEY).get()), 0);
            EXPECT_EQ(recorder.addPacket(packetLike(frames[1], 0, 20, 20, 0).get()), 0);
            // A key frame is not enough: with times of 0 it is reported as a timestamp error and
            // the recorder keeps waiting.
            EXPECT_EQ(recorder.addPacket(packetLike(frames[0], 0, 0, 0, AV_PKT_FLAG_KEY).get()), 0);
            EXPECT_EQ(recorder.getRecordState(), VideoRecorder::StateWaitingKey);
            // The next key frame starts it; a packet at 0 then and another
            // stream are not written.
            EXPECT_EQ(recorder.addPacket(packetLike(frames[0], 0, 100, 100, AV_PKT_FLAG_KEY).get()), 0);
            // One time of 0 is enough to drop a packet, even with a usable dts of 140 beside it.
            EXPECT_EQ(recorder.addPacket(packetLike(frames[1], 0, 0, 140, 0).get()), 0);
            // Index 7 is neither the video's 0 nor the audio's 1. The packet is reported with both
            // known indexes and left out.
            EXPECT_EQ(recorder.addPacket(packetLike(frames[1], 7, 140, 140, 0).get()), 0);
            EXPECT_EQ(recorder.addPacket(packetLike(frames[2], 0, 180, 180, 0).get()), 0);
        });
        // The two written are the key frame at 100 and the picture at 180, which is why the second
        // is expected at 80 ms below.
        EXPECT_EQ(recorder.stopRecording(), 2);
        EXPECT_EQ(recorder.stopRecording(), 2); // the second stop only counts
        EXPECT_EQ(recorder.getRecordState(), VideoRecorder::StateClosed);
    }
    EXPECT_NE(printed.find("Timestamp Error: [pts:0, dts:0]\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Timestamp Error: [pts:0, dts:140]\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("start_st@ video[flags:1,pts:100,dts:100]\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("io_st@[index:7](video:0,audio:1)@[pts:140,dts:140]\n"), std::string::npos) << printed;
    const FileRead file = recorded();
    ASSERT_EQ(file.packets.size(), 2u);
    EXPECT_TRUE(file.packetsOf(file.audio.index).empty());
    const std::vector<const AVPacket*> video = file.packetsOf(file.video.index);
    EXPECT_EQ(payloadOf(video[0]), payloadOf(frames[0]));
    EXPECT_EQ(payloadOf(video[1]), payloadOf(frames[2]));
    EXPECT_NEAR(video[1]->pts * av_q2d(file.video.timeBase), 0.080, 1e-9);
}

// In this mode the file's times come from the clock and not from the packets, so the packets get
// times that even run backwards: 5000, then 1, then 9.
TEST_F(Mp4RecorderTest, WallClockStampsPacketsWithTheTimeSinceTheKeyFrame) {
    media::ClipSpec spec = smallSpec(3, 0);
    const FileRead source = clip(spec, "source.mp4");
    const std::vector<const AVPacket*> frames = source.packetsOf(source.video.index);
    ASSERT_GE(frames.size(), 3u);
    // A manual clock stands still between calls to advance, which makes the expected times exact
    // however long the test takes.
    tess::Clock::setManual(1800000000LL * 1000000LL, 0);
    {
        // Null sound parameters and index -1 make a recording without sound. The file then has no
        // audio track at all, as the last check shows.
        VideoRecorder recorder(output(), VideoRecorder::WallClock, source.video.parameters.get(), {1, 1000}, 0,
                               static_cast<const AVCodecParameters*>(nullptr), {1, 1000}, -1);
        recorder.startRecording();
        // Their own times say nothing; only the clock counts.
        recorder.addPacket(packetLike(frames[0], 0, 5000, 5000, AV_PKT_FLAG_KEY).get());
        tess::Clock::advance(2500 * 1000);
        recorder.addPacket(packetLike(frames[1], 0, 1, 1, 0).get());
        // The clock counts in microseconds: 2500000 + 1500 is 2501.5 ms since the key frame. The
        // part below a millisecond is cut off, not rounded up, so the picture lands at 2.501 s.
        tess::Clock::advance(1500);
        recorder.addPacket(packetLike(frames[2], 0, 9, 9, 0).get());
        EXPECT_EQ(recorder.stopRecording(), 3);
    }
    const FileRead file = recorded();
    const std::vector<const AVPacket*> video = file.packetsOf(file.video.index);
    ASSERT_EQ(video.size(), 3u);
    EXPECT_EQ(video[0]->pts, 0);
    EXPECT_NEAR(video[1]->pts * av_q2d(file.video.timeBase), 2.500, 1e-9);
    EXPECT_NEAR(video[2]->pts * av_q2d(file.video.timeBase), 2.501, 1e-9); // whole milliseconds of the clock
    EXPECT_EQ(file.audio.index, -1);
}

// ---------------------------------------------------------------------------
// Real clips, checked by mediainfo and the media helper's decode

// Feeds every packet of a file, shifted by `offset` ticks as a live
// stream's positive times would be, and returns the file's decode.
void recordWhole(const FileRead& source, VideoRecorder& recorder, int64_t videoOffset, int64_t audioOffset) {
    // Packets go in as the file has them, streams interleaved. The shift matters because a clip's
    // first times can be 0, which the recorder drops.
    for (const PacketPtr& packet : source.packets) {
        // The shift is made on a copy, since some tests feed the same source twice and the offsets
        // would otherwise add up.
        PacketPtr copy(av_packet_clone(packet.get()));
        // Each stream has its own offset because the same span is a different number of ticks in
        // each time base.
        const int64_t offset = copy->stream_index == source.video.index ? videoOffset : audioOffset;
        copy->pts += offset;
        copy->dts += offset;
        recorder.addPacket(copy.get());
    }
}

// Goes the whole way of a recording: a new temporary file, the clip's packets, the stop and the
// move into the album. Packets are copied without encoding again, so the decoded pictures must
// equal the clip's exactly.
TEST_F(Mp4RecorderTest, ARecordingOfAClipHoldsItsPicturesAndSoundAndReachesTheAlbum) {
    media::ClipSpec spec; // 721 x 405 (4:4:4), 16 kHz mono
    const std::string sourcePath = home.file("source.mp4");
    ASSERT_TRUE(media::makeClip(spec, sourcePath));
    FileRead source;
    ASSERT_TRUE(readFile(sourcePath, &source));
    // The trailing slash is part of the value: newRecordingFile is expected to give a path
    // directly inside this folder.
    WRITABLEPATH = home.path() + "/";
    // The file already exists when its name is returned, before any recorder opens it, so the name
    // is taken from that moment on.
    const std::string path = newRecordingFile();
    EXPECT_TRUE(std::regex_match(path, std::regex(home.path() + "/temp-[A-Za-z0-9]{6}\\.mp4"))) << path;
    EXPECT_TRUE(exists(path));

    RecordingResult result;
    std::string printed = tess::test::captureStdout([&] {
        // The clip's own stream indexes are passed, so its packets can be fed without changing
        // stream_index.
        VideoRecorder recorder(path, VideoRecorder::StreamTime, source.video.parameters.get(),
                               source.video.timeBase, source.video.index, source.audio.parameters.get(),
                               source.audio.timeBase, source.audio.index);
        recorder.startRecording();
        // Inside the lambda a failed ASSERT leaves only the lambda. `result` then keeps its
        // defaults and the checks after it run all the same.
        ASSERT_TRUE(recorder.isStarted());
        // One second later than the clip, as a live stream's times are.
        recordWhole(source, recorder, av_rescale_q(1, {1, 1}, source.video.timeBase),
                    av_rescale_q(1, {1, 1}, source.audio.timeBase));
        // finishRecording stops the recorder and also moves the file into the album, where
        // stopRecording alone leaves it at its path.
        result = finishRecording(recorder);
    });
    // Equal counts mean that no packet of the clip was dropped, neither for its time nor for its
    // stream.
    EXPECT_EQ(result.packets, static_cast<int64_t>(source.packets.size()));
    EXPECT_TRUE(result.finished);
    EXPECT_TRUE(result.saved);
    EXPECT_NE(printed.find("record file:" + path + "\n"), std::string::npos);
    // Renamed into the album: the clip is read there.
    EXPECT_FALSE(exists(path));
    // The album is the Videos folder of the test's home. The random part of the temporary name is
    // not carried over.
    const std::string saved = home.file("Videos/temp.mp4");

    const MediaInfo info = mediainfoOf(saved);
    EXPECT_EQ(info.video, "AVC");
    EXPECT_EQ(info.audio, "AAC");
    media::VideoDecode expected;
    media::VideoDecode made;
    ASSERT_TRUE(media::decodeVideo(sourcePath, &expected));
    ASSERT_TRUE(media::decodeVideo(saved, &made));
    EXPECT_EQ(made.width, 721);
    EXPECT_EQ(made.height, 405);
    // The counts must match before the pictures are compared, so that a missing picture is
    // reported as a count.
    ASSERT_EQ(made.pictures.size(), expected.pictures.size());
    EXPECT_TRUE(made.pictures == expected.pictures);
    media::AudioDecode sound;
    ASSERT_TRUE(media::decodeAudio(saved, &sound));
    EXPECT_EQ(sound.sampleRate, 16000);

}

// Both recordings get the plain name temp.mp4 in the album. The second finds it taken and becomes
// "temp (1).mp4" instead of replacing the first.
TEST_F(Mp4RecorderTest, TwoRecordingsInARowKeepBothInTheAlbum) {
    media::ClipSpec spec = smallSpec(2, 0);
    FileRead source = clip(spec, "source.mp4");
    WRITABLEPATH = home.path() + "/";
    std::vector<std::string> paths;
    for (int take = 0; take < 2; ++take) {
        const std::string path = newRecordingFile();
        // The first file has been moved away by the second take, and still the new name must
        // differ from it.
        EXPECT_EQ(std::find(paths.begin(), paths.end(), path), paths.end()) << "a file of its own";
        paths.push_back(path);
        VideoRecorder recorder(path, VideoRecorder::StreamTime, source.video.parameters.get(), source.video.timeBase,
                               source.video.index, static_cast<const AVCodecParameters*>(nullptr), {1, 1000}, -1);
        recorder.startRecording();
        // The takes start at different ticks, 1000 and 2000, and each is measured from its own key
        // frame. The sound offset has no effect, as this clip has no sound.
        recordWhole(source, recorder, 1000 * (take + 1), 0);
        const RecordingResult result = finishRecording(recorder);
        EXPECT_TRUE(result.saved);
        EXPECT_EQ(mediainfoOf(home.file(take == 0 ? "Videos/temp.mp4" : "Videos/temp (1).mp4")).audio,
                  ""); // video only
        EXPECT_FALSE(exists(path)) << "moved into the album";
    }
    // Looked at again after both takes, to show that the second left the first where it was.
    EXPECT_TRUE(exists(home.file("Videos/temp.mp4")));
    EXPECT_TRUE(exists(home.file("Videos/temp (1).mp4")));
}

// The file as it stands while a recording runs is what a killed program
// leaves: with 6 s of a stream written and no trailer, mediainfo reads
// about 6 s of pictures and sound, and every picture up to the last
// fragment decodes.
TEST_F(Mp4RecorderTest, AFileCutShortKeepsWhatWasRecorded) {
    // The lengths agree so that both streams can be cut at the same instant: 200 pictures at 25 a
    // second are 8 s, and 125 buffers of 1024 samples are 128000 samples, 8 s at 16000 Hz.
    media::ClipSpec spec = smallSpec(200, 125); // 8 s at 25 pictures a second, 8 s of 16 kHz sound
    spec.keyFrameInterval = 25;
    const FileRead source = clip(spec, "source.mp4");
    // The recorder still has output() open when the copy is made and may write to it afterwards.
    // The checks therefore read this copy, which keeps the state of that moment.
    const std::string cut = home.file("cut.mp4");
    {
        VideoRecorder recorder(output(), VideoRecorder::StreamTime, source.video.parameters.get(),
                               source.video.timeBase, source.video.index, source.audio.parameters.get(),
                               source.audio.timeBase, source.audio.index);
        recorder.startRecording();
        ASSERT_TRUE(recorder.isStarted());
        const int64_t videoOffset = av_rescale_q(1, {1, 1}, source.video.timeBase);
        const int64_t audioOffset = av_rescale_q(1, {1, 1}, source.audio.timeBase);
        for (const PacketPtr& packet : source.packets) {
            const bool video = packet->stream_index == source.video.index;
            const AVRational timeBase = video ? source.video.timeBase : source.audio.timeBase;
            // Compared in seconds because the two time bases differ. Packets past 6 s are skipped
            // one by one instead of ending the loop, since the streams are interleaved and the
            // other one may still have earlier packets to come.
            if (packet->dts != AV_NOPTS_VALUE && packet->dts * av_q2d(timeBase) >= 6.0) {
                continue; // 6 s of both streams
            }
            PacketPtr copy(av_packet_clone(packet.get()));
            copy->pts += video ? videoOffset : audioOffset;
            copy->dts += video ? videoOffset : audioOffset;
            recorder.addPacket(copy.get());
        }
        // What is on the disk now, before any trailer.
        ASSERT_TRUE(tess::test::runTool({"cp", output(), cut}));
    }
    // mediainfo gives the duration in milliseconds. If it prints nothing, atof gives 0 and the
    // lower bound below fails, so a file without a readable duration cannot pass.
    const double seconds = std::atof(
        tess::test::runProgram({"mediainfo", "--Inform=Video;%Duration%", cut}).output.c_str()) / 1000.0;
    EXPECT_GE(seconds, 5.4) << "at most the last half second is still in the muxer";
    EXPECT_LE(seconds, 6.1);
    EXPECT_EQ(mediainfoOf(cut).audio, "AAC");
    media::VideoDecode made;
    ASSERT_TRUE(media::decodeVideo(cut, &made));
    EXPECT_GE(made.pictures.size(), 135u); // 5.4 s of 25 a second
    // 6 s of 25 pictures a second: no more than was fed.
    EXPECT_LE(made.pictures.size(), 150u);
}

// Uses the constructor that takes codec contexts, and feeds pictures only, though the clip has
// sound. The file must show no audio track and decode to the clip's pictures.
TEST_F(Mp4RecorderTest, TheTimelapseRecordingFromADecoderContextIsVideoOnly) {
    media::ClipSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.videoFrames = 10;
    FileRead source = clip(spec, "source.mp4");
    // The timelapse player hands over its decoder's context.
    const AVCodec* decoder = avcodec_find_decoder(source.video.parameters->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    // Fills the context with the stream's parameters, extradata included. It is never opened as a
    // decoder, as the recorder needs nothing but the parameters.
    ASSERT_EQ(avcodec_parameters_to_context(context, source.video.parameters.get()), 0);
    tess::Clock::setManual(1800000000LL * 1000000LL, 0);
    {
        VideoRecorder recorder(output(), VideoRecorder::WallClock, context, source.video.timeBase,
                               source.video.index, static_cast<const AVCodecContext*>(nullptr), {1, 1000}, -1);
        // Freed before startRecording, so the header has to be written from the recorder's own
        // copy.
        avcodec_free_context(&context); // copied at construction
        recorder.startRecording();
        for (const AVPacket* packet : source.packetsOf(source.video.index)) {
            const int64_t second = av_rescale_q(1, {1, 1}, source.video.timeBase);
            PacketPtr copy = packetLike(packet, packet->stream_index, packet->pts + second, packet->dts + second,
                                        packet->flags, packet->duration);
            recorder.addPacket(copy.get());
            // One picture's length at 25 a second. The file's times come from the clock in this
            // mode, so without this step the pictures would share a single instant.
            tess::Clock::advance(40 * 1000);
        }
        // finishFile completes the file but does not move it into the album, so the checks below
        // find it at output().
        ASSERT_TRUE(recorder.finishFile());
    }
    const MediaInfo info = mediainfoOf(output());
    EXPECT_EQ(info.video, "AVC");
    EXPECT_EQ(info.audio, "");
    media::VideoDecode expected;
    media::VideoDecode made;
    ASSERT_TRUE(media::decodeVideo(home.file("source.mp4"), &expected));
    ASSERT_TRUE(media::decodeVideo(output(), &made));
    EXPECT_EQ(made.pictures.size(), expected.pictures.size());
    EXPECT_TRUE(made.pictures == expected.pictures);
}

// ---------------------------------------------------------------------------
// Stopping early and failing to start

TEST_F(Mp4RecorderTest, AStopBeforeTheFirstKeyFrameFinishesAnEmptyFileAndSavesNothing) {
    media::ClipSpec spec = smallSpec(2, 16);
    FileRead source = clip(spec, "source.mp4");
    RecordingResult result;
    const std::string printed = tess::test::captureStdout([&] {
        VideoRecorder recorder(output(), VideoRecorder::StreamTime, source.video.parameters.get(),
                               source.video.timeBase, source.video.index, source.audio.parameters.get(),
                               source.audio.timeBase, source.audio.index);
        recorder.startRecording();
        // Sound and a later frame only: no key frame yet.
        for (const AVPacket* packet : source.packetsOf(source.audio.index)) {
            // The flag 1 is AV_PKT_FLAG_KEY. Sound marked as key must not start a recording; that
            // takes a key frame of the video stream. Adding 100 keeps the times away from 0, so
            // that they are not the reason for the drop.
            recorder.addPacket(packetLike(packet, packet->stream_index, packet->pts + 100, packet->dts + 100, 1).get());
        }
        // Flags of 0 make sure that this picture does not count as a key frame. `at` throws if the
        // clip has fewer pictures than asked for.
        recorder.addPacket(packetLike(source.packetsOf(source.video.index).at(1), source.video.index, 100, 100, 0).get());
        result = finishRecording(recorder);
    });
    EXPECT_EQ(result.packets, 0);
    // Finished and saved are separate answers: the file is complete, but with no packet in it
    // there is nothing to put into the album.
    EXPECT_TRUE(result.finished);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(printed.find("record file:"), std::string::npos);
    FileRead file;
    ASSERT_TRUE(readFile(output(), &file)); // a whole MP4, with no packet
    EXPECT_TRUE(file.packets.empty());
    // The album folder is not even created when nothing is saved.
    EXPECT_FALSE(exists(home.file("Videos")));
}

// A player's recording that wrote nothing leaves no file behind: neither
// one whose header was refused nor one stopped before its first key frame.
TEST_F(Mp4RecorderTest, APlayersRecordingWithoutAPacketLeavesNoFile) {
    // Covers both ways a player's recording can end with nothing written: keepStartedRecorder
    // refusing a recorder that did not start, and endRecorder closing one that started but got no
    // key frame. Both delete the file that newRecordingFile had created, where finishRecording
    // alone keeps it.
    media::ClipSpec spec = smallSpec(2, 0);
    FileRead source = clip(spec, "source.mp4");
    WRITABLEPATH = home.path() + "/";
    {
        const std::string path = newRecordingFile();
        ASSERT_TRUE(exists(path));
        VideoRecorder2* slot = nullptr;
        // Begins as true so that the false checked below can only come from the call.
        bool recording = true;
        int64_t count = 7;
        (void)tess::test::captureStdout([&] {
            // The sound codec tag is 0, which the muxer has no codec for, so the header fails. The
            // recorder is handed over with a bare new and the test does not delete it: after a
            // failed start the slot must stay null.
            EXPECT_FALSE(keepStartedRecorder(slot, new VideoRecorder2(path, VideoRecorder::StreamTime, 0,
                                                                      MKTAG('a', 'v', 'c', '1'), 320, 240, {1, 1000},
                                                                      "", 1, 0, 1, 8000, {1, 1000}, ""),
                                             &recording, &count));
        });
        EXPECT_EQ(slot, nullptr);
        EXPECT_FALSE(recording);
        EXPECT_FALSE(exists(path)) << "the header was refused";
    }
    {
        const std::string path = newRecordingFile();
        VideoRecorder* slot = nullptr;
        bool recording = false;
        int64_t count = 0;
        // An ASSERT because the slot is dereferenced right below, which is valid only if the start
        // succeeded.
        ASSERT_TRUE(keepStartedRecorder(slot,
                                        new VideoRecorder(path, VideoRecorder::StreamTime,
                                                          source.video.parameters.get(), source.video.timeBase,
                                                          source.video.index,
                                                          static_cast<const AVCodecParameters*>(nullptr), {1, 1000},
                                                          -1),
                                        &recording, &count));
        EXPECT_TRUE(exists(path));
        // A picture without the key flag: the recorder goes on waiting and writes no packet.
        slot->addPacket(packetLike(source.packetsOf(source.video.index).at(1), source.video.index, 100, 100, 0).get());
        const RecordingResult result = endRecorder(slot, &recording, &count);
        EXPECT_EQ(result.packets, 0);
        EXPECT_FALSE(result.saved);
        EXPECT_FALSE(exists(path)) << "stopped before its first key frame";
        EXPECT_FALSE(exists(home.file("Videos")));
    }
}

TEST_F(Mp4RecorderTest, ARecorderThatCouldNotOpenItsFileIsNotRecording) {
    media::ClipSpec spec = smallSpec(1, 0);
    FileRead source = clip(spec, "source.mp4");
    // A folder that cannot hold the file: its parent is a regular file.
    ASSERT_TRUE(tess::test::runTool({"touch", home.file("not-a-folder")}));
    // Opening a path below a regular file fails for any user, where a folder without write
    // permission would not stop root.
    const std::string path = home.file("not-a-folder/temp.mp4");
    RecordingResult result;
    const std::string printed = tess::test::captureStdout([&] {
        VideoRecorder recorder(path, VideoRecorder::StreamTime, source.video.parameters.get(), source.video.timeBase,
                               0, static_cast<const AVCodecParameters*>(nullptr), {1, 1000}, -1);
        recorder.startRecording();
        EXPECT_FALSE(recorder.isStarted());
        EXPECT_EQ(recorder.getRecordState(), VideoRecorder::StateFailed);
        // In the failed state a packet is refused with a printed line, but the return value is
        // still 0, as for a written one. Callers have to ask isStarted to tell the two apart.
        EXPECT_EQ(recorder.addPacket(packetLike(source.packets.at(0).get(), 0, 100, 100, 1).get()), 0);
        // Starting again does not bring a failed recorder back, as the result of the finish shows:
        // no packets, not finished, not saved.
        recorder.startRecording();
        result = finishRecording(recorder);
    });
    EXPECT_NE(printed.find("Could not open '" + path + "'\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Could not write packet\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Error status\n"), std::string::npos) << printed;
    EXPECT_EQ(result.packets, 0);
    EXPECT_FALSE(result.finished);
    EXPECT_FALSE(result.saved);
}

TEST_F(Mp4RecorderTest, ParametersTheMuxerCannotStoreOrPlaceInTimeNeverStart) {
    struct Case {
        const char* name;
        unsigned int audioTag;
        AVRational timeBase;
        const char* printed;
    };
    // Each row has a single fault. The first pairs a usable 1/1000 with a sound tag of 0; the
    // others pair the known tag mp4a with a time base that has 0 as its denominator. The expected
    // text tells which check stopped the start.
    const Case cases[] = {
        {"a sound codec no table knows", 0, {1, 1000}, "Could not write header\n"},
        // A header whose time scale is 0 would otherwise hang the muxer.
        {"a time base over 0", MKTAG('m', 'p', '4', 'a'), {1, 0}, "Invalid time base"},
        {"the reset header's 0/0", MKTAG('m', 'p', '4', 'a'), {0, 0}, "Invalid time base"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string printed = tess::test::captureStdout([&] {
            VideoRecorder2 recorder(output(), VideoRecorder::WallClock, 0, MKTAG('a', 'v', 'c', '1'), 320, 240,
                                    c.timeBase, "", 1, c.audioTag, 1, 8000, c.timeBase, bytes({0x15, 0x88}));
            recorder.startRecording();
            // The header-fed recorder wraps a VideoRecorder, which holds the started state.
            EXPECT_FALSE(recorder.innerRecorder()->isStarted());
            EXPECT_EQ(finishRecording(recorder).finished, false);
        });
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    }
}

TEST_F(Mp4RecorderTest, AClosedRecorderWritesANewFileWhenStartedAgain) {
    media::ClipSpec spec = smallSpec(2, 0);
    FileRead source = clip(spec, "source.mp4");
    // Built once, outside the loop, so the second take depends on the parameters surviving the
    // first stop.
    VideoRecorder recorder(output(), VideoRecorder::StreamTime, source.video.parameters.get(), source.video.timeBase,
                           source.video.index, static_cast<const AVCodecParameters*>(nullptr), {1, 1000}, -1);
    for (int take = 0; take < 2; ++take) {
        recorder.startRecording();
        ASSERT_TRUE(recorder.isStarted());
        recordWhole(source, recorder, 1000, 0);
        // The recorder is still alive when the file is read next, so the stop itself has to
        // complete the file.
        EXPECT_EQ(recorder.stopRecording(), 2);
        const FileRead file = recorded();
        // Two packets again and not four: the second take replaces the file instead of adding to
        // it.
        EXPECT_EQ(file.packets.size(), 2u);
    }
}

// ---------------------------------------------------------------------------
// The header-fed recorder

TEST(Mp4RecorderAudioConfig, TheCamerasAacMainConfigBecomesAacLc) {
    // In the layout configFromAdts writes, 0x0D88 and 0x1588 differ only in the object type, the
    // top five bits, which goes from 1 to 2; frequency and channels stay the same. Any other
    // config must come back unchanged.
    const struct {
        std::string given;
        std::string stored;
    } cases[] = {
        {bytes({0x0D, 0x88}), bytes({0x15, 0x88})},
        {bytes({0x12, 0x10}), bytes({0x12, 0x10})},             // AAC LC, 44100 Hz, stereo
        {bytes({0x0D, 0x88, 0x00}), bytes({0x0D, 0x88, 0x00})}, // only the exact two bytes
        {bytes({0x0D}), bytes({0x0D})},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recorderAudioExtradata(c.given), c.stored);
    }
}

// The length is how many bytes to strip before the sound is stored. The lowest bit of the second
// byte decides: set means 7 bytes, clear means 9 with the CRC. The sync word is twelve set bits,
// so 0xFF 0xE1 is refused.
TEST(Mp4RecorderAdts, TheHeaderIsSevenBytesOrNineWithItsCrc) {
    const struct {
        const char* name;
        int streamIndex;
        std::string data;
        // 0 means that nothing is to be stripped. Data shorter than the header it announces gets 0
        // too: with the CRC bit clear, 2 + 7 bytes are just enough for 9, while 2 + 6 are not.
        size_t header;
    } cases[] = {
        {"no CRC", 1, bytes({0xFF, 0xF1}) + std::string(105, 'a'), 7},
        {"MPEG-2 id, no CRC", 1, bytes({0xFF, 0xF9}) + std::string(105, 'a'), 7},
        {"with CRC", 1, bytes({0xFF, 0xF0}) + std::string(105, 'a'), 9},
        {"with CRC, exactly the header", 1, bytes({0xFF, 0xF0}) + std::string(7, 'a'), 9},
        {"no sync word", 1, bytes({0xFF, 0xE1}) + std::string(105, 'a'), 0},
        {"video", 0, bytes({0xFF, 0xF1}) + std::string(105, 'a'), 0},
        {"another sound index", 2, bytes({0xFF, 0xF1}) + std::string(105, 'a'), 0},
        {"one byte", 1, bytes({0xFF}), 0},
        {"shorter than its header", 1, bytes({0xFF, 0xF1, 0x50}), 0},
        {"shorter than its CRC", 1, bytes({0xFF, 0xF0}) + std::string(6, 'a'), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(adtsHeaderLength(c.streamIndex, c.data), c.header) << c.name;
    }
}

// The ADTS frame with a CRC field (of any value: nothing checks it) after
// its fixed header, and the frame length grown by two.
std::string withCrc(const std::string& frame) {
    // The frame needs at least 7 bytes, or the second substr throws. The two new bytes make the
    // header 9 long and the sound data follows unchanged.
    std::string out = frame.substr(0, 7) + bytes({0x12, 0x34}) + frame.substr(7);
    // A clear lowest bit is what announces the CRC; left set, a reader would take the two new
    // bytes for sound.
    out[1] = static_cast<char>(out[1] & ~0x01);
    const size_t length = out.size();
    // The frame length has 13 bits spread over three bytes: two here, eight in the next and three
    // at the top of the one after. A length of 300 gives 0, 37 and 4. The masks keep the
    // neighbouring fields that share the first and last of these bytes.
    out[3] = static_cast<char>((out[3] & ~0x03) | ((length >> 11) & 0x03));
    out[4] = static_cast<char>((length >> 3) & 0xFF);
    out[5] = static_cast<char>((out[5] & 0x1F) | ((length & 0x07) << 5));
    return out;
}

// The AudioSpecificConfig an ADTS header describes.
std::string configFromAdts(const std::string& frame) {
    // Read as unsigned, since a char above 0x7F may be negative and its shifts would then carry
    // sign bits into the fields.
    const auto b2 = static_cast<unsigned char>(frame[2]);
    const auto b3 = static_cast<unsigned char>(frame[3]);
    // ADTS stores the object type less one. With bytes 0x60 and 0x40 the type is 2, the frequency
    // index 8 and the channel count 1, so the config is 4096 + 1024 + 8 = 0x1408, stored high byte
    // first.
    const int objectType = (b2 >> 6) + 1;
    const int frequency = (b2 >> 2) & 0x0F;
    const int channels = ((b2 & 0x01) << 2) | (b3 >> 6);
    const int config = (objectType << 11) | (frequency << 7) | (channels << 3);
    return bytes({config >> 8, config & 0xFF});
}

// recordTs leaves its recorder open in the member, so each test chooses how to stop it. The tests
// reset it before they read the finished file.
class Mp4HeaderRecorderTest : public Mp4RecorderTest {
protected:
    // A transport stream clip (Annex B pictures, ADTS sound) handed to the
    // header-fed recorder as the stream thread hands a camera's packets:
    // millisecond times, flags 1 for key frames, raw bytes.
    void recordTs(const media::ClipSpec& spec, bool crc, std::string audioConfig = "") {
        // The ASSERTs in this helper return only from the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(media::makeClip(spec, home.file("source.ts")));
        FileRead source;
        ASSERT_TRUE(readFile(home.file("source.ts"), &source));
        const AVPacket* firstSound = source.packetsOf(source.audio.index).at(0);
        const std::string adts = payloadOf(firstSound);
        // withCrc inserts a CRC field and would put a second one into a frame that had one
        // already.
        ASSERT_EQ(static_cast<unsigned char>(adts[1]) & 0x01, 1) << "the clip's ADTS frames carry no CRC";
        // Without a given config, the one the clip's own ADTS header describes is used, so that
        // header and sound agree.
        if (audioConfig.empty()) {
            audioConfig = configFromAdts(adts);
        }
        // Both streams get a time base of 1/1000 to match the millisecond times fed below, with 0
        // as the video index and 1 as the audio index.
        recorder = std::make_unique<VideoRecorder2>(
            output(), VideoRecorder::StreamTime, 0, MKTAG('a', 'v', 'c', '1'), spec.width, spec.height,
            AVRational {1, 1000}, extradataOf(source.video.parameters.get()), 1, MKTAG('m', 'p', '4', 'a'),
            spec.channels, spec.sampleRate, AVRational {1, 1000}, audioConfig);
        recorder->startRecording();
        ASSERT_TRUE(recorder->innerRecorder()->isStarted());
        for (const PacketPtr& packet : source.packets) {
            const bool video = packet->stream_index == source.video.index;
            const AVRational timeBase = video ? source.video.timeBase : source.audio.timeBase;
            // A camera stamps its packets in decoding order.
            const long long milliseconds = av_rescale_q(packet->dts, timeBase, {1, 1000});
            std::string data = payloadOf(packet.get());
            if (!video && crc) {
                data = withCrc(data);
            }
            // The streams are renumbered to the 0 and 1 the recorder was given, as the transport
            // stream may number them otherwise.
            recorder->addPacket(video ? 0 : 1, milliseconds, (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 0, data);
        }
        packetsFed = source.packets.size();
    }

    std::unique_ptr<VideoRecorder2> recorder;
    size_t packetsFed = 0;
};

// Records the same kind of clip twice, with and without a CRC in its ADTS headers, and compares
// each recording with its clip and the two sounds with each other. A header stripped at the wrong
// length would leave stray bytes in the sound and show in both comparisons.
TEST_F(Mp4HeaderRecorderTest, ACamerasStreamIsRecordedWithItsPicturesAndSound) {
    std::vector<std::vector<int16_t>> sounds;
    for (const bool crc : {false, true}) {
        SCOPED_TRACE(crc ? "ADTS with CRC" : "ADTS without CRC");
        media::ClipSpec spec;
        spec.container = media::Container::Ts;
        spec.width = 640;
        spec.height = 360;
        spec.videoFrames = 10;
        spec.audioBuffers = 10;
        ASSERT_NO_FATAL_FAILURE(recordTs(spec, crc));
        WRITABLEPATH = home.path() + "/";
        const RecordingResult result = finishRecording(*recorder);
        EXPECT_EQ(recorder->getFilename(), output()); // after the stop too
        recorder.reset();
        // The clip has 10 pictures, so a larger count means that sound was written too.
        EXPECT_GT(result.packets, 10);
        EXPECT_TRUE(result.finished);
        EXPECT_TRUE(result.saved);
        // Renamed into the album as a recording is named there, whatever
        // its file's own name: the clip is read there, the second under a
        // name of its own.
        const std::string saved = home.file(crc ? "Videos/temp (1).mp4" : "Videos/temp.mp4");

        const MediaInfo info = mediainfoOf(saved);
        EXPECT_EQ(info.video, "AVC");
        EXPECT_EQ(info.audio, "AAC");
        media::VideoDecode expected;
        media::VideoDecode made;
        ASSERT_TRUE(media::decodeVideo(home.file("source.ts"), &expected));
        ASSERT_TRUE(media::decodeVideo(saved, &made));
        // The camera's packets carry no duration; every picture, the last
        // one too, is read back.
        ASSERT_EQ(made.pictures.size(), expected.pictures.size());
        // Compared one by one so that a failure names the picture.
        for (size_t i = 0; i < made.pictures.size(); ++i) {
            EXPECT_TRUE(made.pictures[i] == expected.pictures[i]) << "picture " << i;
        }
        // The sound decodes as the clip's does from the recording's start
        // on (past its first two frames, which miss the frames before them):
        // no header byte was left in it.
        media::AudioDecode soundExpected;
        ASSERT_TRUE(media::decodeAudio(home.file("source.ts"), &soundExpected));
        media::AudioDecode soundMade;
        ASSERT_TRUE(media::decodeAudio(saved, &soundMade));
        // Sound before the first key frame is dropped, so the recording may hold less than the
        // clip. More than half has to be there, which also leaves enough samples to skip 2048
        // below.
        ASSERT_GT(soundMade.samples.size(), soundExpected.samples.size() / 2);
        // 2048 samples are two AAC frames of 1024.
        const std::vector<int16_t> settled(soundMade.samples.begin() + 2048, soundMade.samples.end());
        // Starts at infinity, so the check after the loop fails if no offset could be tried.
        double best = INFINITY;
        // How many frames were dropped at the start is not known here, so the recording is tried
        // at each whole frame of the clip and the closest fit is kept. The same 2048 samples are
        // skipped on the clip's side to keep the two aligned.
        for (size_t offset = 0; offset + 2048 < soundExpected.samples.size(); offset += 1024) {
            best = std::min(best, media::rmsDifference(settled, soundExpected.samples, offset + 2048));
        }
        // The limit is one step of a 16-bit sample on average. A wrong alignment or damaged frames
        // would be far above it.
        EXPECT_LT(best, 1.0);
        sounds.push_back(soundMade.samples);
    }
    // With or without the CRC, the same sound.
    EXPECT_TRUE(sounds[0] == sounds[1]);
}

TEST_F(Mp4HeaderRecorderTest, TheCamerasAacConfigReachesTheFileAsAacLc) {
    media::ClipSpec spec;
    spec.container = media::Container::Ts;
    spec.width = 320;
    spec.height = 240;
    // 8000 Hz and one channel are what the config passed below describes.
    spec.sampleRate = 8000;
    spec.channels = 1;
    // The given config replaces the one from the clip's headers, so the file has to show the
    // conversion that recorderAudioExtradata makes.
    ASSERT_NO_FATAL_FAILURE(recordTs(spec, false, bytes({0x0D, 0x88})));
    EXPECT_GT(recorder->stopRecording(), 0);
    recorder.reset();
    const FileRead file = recorded();
    ASSERT_GE(file.audio.index, 0);
    EXPECT_EQ(extradataOf(file.audio.parameters.get()), bytes({0x15, 0x88}));
    EXPECT_EQ(file.audio.parameters->sample_rate, 8000);
    // Video first: the file opens with the key frame at time 0.
    ASSERT_FALSE(file.packets.empty());
    EXPECT_EQ(file.packets[0]->stream_index, file.video.index);
    EXPECT_TRUE(file.packets[0]->flags & AV_PKT_FLAG_KEY);
    EXPECT_EQ(file.packets[0]->pts, 0);
}

TEST_F(Mp4HeaderRecorderTest, MillisecondTimesAreKeptFromTheFirstKeyFrame) {
    media::ClipSpec spec = smallSpec(3, 1);
    const FileRead source = clip(spec, "source.mp4");
    const std::vector<const AVPacket*> frames = source.packetsOf(source.video.index);
    const AVPacket* sound = source.packetsOf(source.audio.index).at(0);
    {
        // The mode is WallClock and no manual clock is set, yet the times expected below are the
        // differences of the given milliseconds. The packets come from an MP4, so the sound goes
        // in without ADTS headers.
        VideoRecorder2 header(output(), VideoRecorder::WallClock, 0, MKTAG('a', 'v', 'c', '1'), 320, 240, {1, 1000},
                              extradataOf(source.video.parameters.get()), 1, MKTAG('m', 'p', '4', 'a'), 1, 16000,
                              {1, 1000}, extradataOf(source.audio.parameters.get()));
        header.startRecording();
        header.addPacket(1, 900, 1, payloadOf(sound)); // before the key frame: dropped
        header.addPacket(0, 1000, 1, payloadOf(frames[0]));
        header.addPacket(1, 1020, 1, payloadOf(sound));
        header.addPacket(0, 1040, 0, payloadOf(frames[1]));
        header.addPacket(0, 1080, 0, payloadOf(frames[2])); // the last, without a duration
        // Five packets were fed, and the sound at 900 came before the key frame.
        EXPECT_EQ(header.stopRecording(), 4);
    }
    const FileRead file = recorded();
    const std::vector<const AVPacket*> video = file.packetsOf(file.video.index);
    const std::vector<const AVPacket*> audio = file.packetsOf(file.audio.index);
    ASSERT_EQ(video.size(), 3u);
    ASSERT_EQ(audio.size(), 1u);
    // Measured from the key frame at 1000: the pictures at 1040 and 1080 land at 40 and 80 ms, and
    // the sound at 1020 lands at 20 ms in its own time base.
    EXPECT_NEAR(video[1]->pts * av_q2d(file.video.timeBase), 0.040, 1e-9);
    EXPECT_NEAR(video[2]->pts * av_q2d(file.video.timeBase), 0.080, 1e-9);
    EXPECT_NEAR(audio[0]->pts * av_q2d(file.audio.timeBase), 0.020, 1e-9);
    EXPECT_EQ(payloadOf(video[0]), payloadOf(frames[0]));
}

} // namespace
