// The dormant standalone entry: the command line it gives the standalone
// player, the started flag that gates the poll, one event-loop pass per
// poll; and the AAC decoding example, compared against an independent
// decode of the same clip.
#include "app/video/TvPlayEntry.h"

#include "app/video/MediaDisplay.h"
#include "app/video/MediaLayer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace media = tess::test::media;

namespace {

// What the standalone player was given, as a stand-in for it records.
struct StandaloneCall {
    std::vector<std::string> argv;
    bool nullAfterLast = false;
    // Points at the command line the entry passed, not at a copy, so that a test can read it after
    // the call has returned.
    char** rawArgv = nullptr;
    video::PlayViewLink* view = nullptr;
    int startedDuringCall = -1;
};
// The hooks have no access to the fixture, so they record into these globals, which SetUp resets
// for each test.
std::vector<StandaloneCall> standaloneCalls;
int eventLoopPasses = 0;

int recordingTvplay(int argc, char** argv, video::PlayViewLink* view) {
    StandaloneCall call;
    for (int i = 0; i < argc; ++i) {
        call.argv.emplace_back(argv[i]);
    }
    // This reads one element past the last argument, so the entry has to pass argc + 1 pointers,
    // as main gets them.
    call.nullAfterLast = argv[argc] == nullptr;
    call.rawArgv = argv;
    call.view = view;
    call.startedDuringCall = m_video_started.load();
    standaloneCalls.push_back(call);
    return 0;
}

void countingEventLoop() { ++eventLoopPasses; }

class TvPlayEntry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MP_Init(0), 0);
        MP_Quit();
        standaloneCalls.clear();
        eventLoopPasses = 0;
        setTvPlayHooks(TvPlayHooks{recordingTvplay, countingEventLoop});
    }
    void TearDown() override {
        MP_Quit();
        setTvPlayHooks(TvPlayHooks{});
    }
    int poll() {
        uint8_t* data = nullptr;
        uint64_t size = 0;
        // -7 marks values the call did not write, so a result of 0 is one that tvPlayUIUpdate set
        // itself. Each out-value gets a real address because the call refuses null ones.
        int width = -7, height = -7, got = -7, format = -7;
        double pts = -7;
        tvPlayUIUpdate(&data, &size, &width, &height, &got, &pts, &format);
        std::free(data);
        return got;
    }
};

TEST_F(TvPlayEntry, CommandLineDependsOnTheAddressKind) {
    const std::vector<std::string> plain = {"tvplay", "-framedrop", "-loglevel", "error"};
    // The match is on the leading letters and on lower case: rtspx counts as a stream and https
    // matches through its http start, while RTSP, rtmp and the too short rts do not. The address
    // goes last in either form.
    const struct {
        const char* url;
        bool unbuffered;
    } cases[] = {
        {"rtsp://127.0.0.1:8554/live", true}, {"http://127.0.0.1:8080/clip.ts", true},
        {"https://127.0.0.1/clip.mp4", true}, {"rtspx", true},
        {"/local/play.fm", false},            {"RTSP://127.0.0.1/live", false},
        {"HTTP://127.0.0.1/", false},         {"rtmp://127.0.0.1/live", false},
        {"rts", false},                       {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        standaloneCalls.clear();
        video::PlayViewLink* view = reinterpret_cast<video::PlayViewLink*>(0x1234);
        tvPlayVideo(c.url, view);
        ASSERT_EQ(standaloneCalls.size(), 1u);
        std::vector<std::string> expected = plain;
        if (c.unbuffered) {
            expected.push_back("-fflags");
            expected.push_back("nobuffer");
        }
        expected.push_back(c.url);
        EXPECT_EQ(standaloneCalls[0].argv, expected);
        EXPECT_EQ(standaloneCalls[0].argv.size(), c.unbuffered ? 7u : 5u);
        EXPECT_TRUE(standaloneCalls[0].nullAfterLast);
        EXPECT_EQ(standaloneCalls[0].view, view);
        // The entry marks itself started once the player has returned.
        EXPECT_EQ(standaloneCalls[0].startedDuringCall, 0);
        EXPECT_EQ(m_video_started.load(), 1);
        // Without this the flag would still be 1 in the next pass, and startedDuringCall would not
        // be 0.
        MP_Quit();
    }
}

TEST_F(TvPlayEntry, TheCommandLineOutlivesTheCall) {
    std::string url = "rtsp://127.0.0.1:8554/first";
    tvPlayVideo(url.c_str(), nullptr);
    // Overwrites the caller's buffer at the same length, so a command line that pointed into it
    // would now read as x's.
    url.assign(url.size(), 'x');
    tvPlayVideo("/local/play.fm", nullptr);
    ASSERT_EQ(standaloneCalls.size(), 2u);
    // The player may keep pointers into its command line while it plays.
    EXPECT_STREQ(standaloneCalls[0].rawArgv[6], "rtsp://127.0.0.1:8554/first");
    EXPECT_STREQ(standaloneCalls[1].rawArgv[4], "/local/play.fm");
}

TEST_F(TvPlayEntry, APollBeforeTheEntryGetsNothingAndLeavesTheEventQueue) {
    MP_Event event{};
    event.type = 24;
    ASSERT_EQ(MP_PushEvent(&event), 0);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(eventLoopPasses, 0);
    // MP_PEEKEVENT looks without removing, so a count of 1 means the poll left the event queued.
    EXPECT_EQ(MP_PeepEvents(nullptr, 1, MP_PEEKEVENT, MP_EVENTMASK(24)), 1);
}

TEST_F(TvPlayEntry, EachPollAfterTheEntryRunsOneEventLoopPass) {
    tvPlayVideo("/local/play.fm", nullptr);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(eventLoopPasses, 2);
    MP_Quit();
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(eventLoopPasses, 2);
}

TEST_F(TvPlayEntry, WithoutAStandalonePlayerTheEntryStillStarts) {
    // With empty hooks no player runs, yet the flag is set, and a poll without an event loop still
    // writes 0 over the -7.
    setTvPlayHooks(TvPlayHooks{});
    tvPlayVideo("rtsp://127.0.0.1/live", nullptr);
    EXPECT_TRUE(standaloneCalls.empty());
    EXPECT_EQ(m_video_started.load(), 1);
    EXPECT_EQ(poll(), 0);
}

TEST_F(TvPlayEntry, NullArgumentsAreBrokenPreconditions) {
    tess::test::LogCapture log;
    tvPlayVideo(nullptr, nullptr);
    EXPECT_TRUE(log.contains("Assert failed: tvPlayVideo: no address"));
    EXPECT_TRUE(standaloneCalls.empty());
    EXPECT_EQ(m_video_started.load(), 0);

    tvPlayVideo("/local/play.fm", nullptr);
    int got = 5;
    // The flag is 1 by now, so a count of 0 passes shows that the out-values are checked before
    // the event loop runs.
    tvPlayUIUpdate(nullptr, nullptr, nullptr, nullptr, &got, nullptr, nullptr);
    EXPECT_TRUE(log.contains("Assert failed: tvPlayUIUpdate: an out-value is null"));
    EXPECT_EQ(eventLoopPasses, 0);
}

TEST(AudioDecodeExample, SamplesAreClampedScaledAndRoundedHalfAwayFromZero) {
    // The scale is 32767 at both ends, so -32768 does not occur: 1.5 is clamped to 1 and gives
    // 32767, 0.5 gives 16383.5 and rounds to 16384, -0.5 rounds away from zero to -16384, and 1e-5
    // gives 0.33 and becomes 0.
    const struct {
        float in;
        int16_t out;
    } cases[] = {
        {1.5f, 32767}, {-1.5f, -32767}, {0.5f, 16384}, {-0.5f, -16384}, {1.0f, 32767},  {-1.0f, -32767},
        {0.0f, 0},     {-0.0f, 0},      {1e-5f, 0},    {0.25f, 8192},   {-0.25f, -8192}, // 8191.75
    };
    for (const auto& c : cases) {
        EXPECT_EQ(audioExampleSample(c.in), c.out) << c.in;
    }
}

// The clip's AAC frames behind ADTS headers, as the example reads them.
bool remuxToAdts(const std::string& in, const std::string& out) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, in.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    AVFormatContext* output = nullptr;
    bool done = false;
    int audio = -1;
    if (avformat_find_stream_info(input, nullptr) >= 0 &&
        (audio = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)) >= 0 &&
        avformat_alloc_output_context2(&output, nullptr, "adts", out.c_str()) >= 0) {
        AVStream* stream = avformat_new_stream(output, nullptr);
        AVPacket* packet = av_packet_alloc();
        // The header needs the stream's codec parameters and an open file, so the order of this
        // chain matters.
        done = stream && packet && avcodec_parameters_copy(stream->codecpar, input->streams[audio]->codecpar) >= 0 &&
               avio_open(&output->pb, out.c_str(), AVIO_FLAG_WRITE) >= 0 &&
               avformat_write_header(output, nullptr) >= 0;
        while (done && av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == audio) {
                // The output has a single stream, number 0. Its time base may be changed by
                // avformat_write_header, so timestamps are rescaled to it after the header is
                // written.
                packet->stream_index = 0;
                av_packet_rescale_ts(packet, input->streams[audio]->time_base, stream->time_base);
                done = av_write_frame(output, packet) >= 0;
            }
            av_packet_unref(packet);
        }
        done = done && av_write_trailer(output) >= 0;
        // Reached after a failure too: a packet or pb that is still null is accepted here, and the
        // file is closed before the context that holds pb is freed.
        av_packet_free(&packet);
        avio_closep(&output->pb);
        avformat_free_context(output);
    }
    avformat_close_input(&input);
    return done;
}

std::vector<int16_t> readSamples(const std::string& path) {
    std::string bytes = tess::test::readFile(path);
    // An odd last byte is dropped by the division. The samples are taken in the byte order of the
    // machine.
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    return samples;
}

class AudioDecodeClip : public tess::test::TempHomeTest {};

TEST_F(AudioDecodeClip, DecodesAnAacFileLikeTheReferenceDecode) {
    const struct {
        int rate, channels;
    } cases[] = {{8000, 1}, {16000, 1}, {48000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        media::ClipSpec spec;
        spec.video = false;
        spec.sampleRate = c.rate;
        spec.channels = c.channels;
        std::string clip = home.file("clip" + std::to_string(c.rate) + ".mp4");
        std::string aac = home.file("beep" + std::to_string(c.rate) + ".aac");
        std::string pcm = home.file("test" + std::to_string(c.rate) + ".pcm");
        ASSERT_TRUE(media::makeClip(spec, clip));
        ASSERT_TRUE(remuxToAdts(clip, aac));

        // The output path comes first. The example decodes the ADTS file, while the reference
        // decodes the MP4 clip it was remuxed from.
        ASSERT_EQ(audio_decode_example(pcm.c_str(), aac.c_str()), 0);
        std::vector<int16_t> decoded = readSamples(pcm);
        media::AudioDecode reference;
        ASSERT_TRUE(media::decodeAudio(clip, &reference));
        ASSERT_EQ(reference.sampleRate, c.rate);
        ASSERT_EQ(reference.channels, c.channels);

        // Every frame, the encoder's priming frame included, on both roads.
        ASSERT_EQ(decoded.size(), reference.samples.size());
        // The example scales by 32767 where the resampler scales by 32768:
        // at most one step apart, plus rounding.
        int worst = 0;
        int loudest = 0;
        for (size_t i = 0; i < decoded.size(); ++i) {
            // At 0.9 the two scales give 29490.3 and 29491.2, one step apart after rounding. The
            // subtraction is done in int and cannot overflow.
            worst = std::max(worst, std::abs(decoded[i] - reference.samples[i]));
            loudest = std::max(loudest, std::abs(static_cast<int>(decoded[i])));
        }
        EXPECT_LE(worst, 2);
        EXPECT_GT(loudest, 8000);  // the sine, not silence
        // Two empty decodes would agree as well, so the clip has to yield more than rate / 2
        // samples, 4000 at 8000 Hz.
        EXPECT_GT(reference.samples.size(), static_cast<size_t>(c.rate / 2));
    }
}

TEST_F(AudioDecodeClip, AMissingInputFailsAndWritesNothing) {
    std::string pcm = home.file("test.pcm");
    EXPECT_EQ(audio_decode_example(pcm.c_str(), home.file("beep.aac").c_str()), 1);
    struct stat written {};
    // stat has to fail: no output may be left behind, not even an empty file.
    EXPECT_NE(::stat(pcm.c_str(), &written), 0);
}

TEST_F(AudioDecodeClip, AnUnwritableOutputFails) {
    media::ClipSpec spec;
    spec.video = false;
    std::string clip = home.file("clip.mp4");
    std::string aac = home.file("beep.aac");
    ASSERT_TRUE(media::makeClip(spec, clip));
    ASSERT_TRUE(remuxToAdts(clip, aac));
    // The input is of the kind that decodes above, so the 1 comes from the output folder, which
    // was not created.
    EXPECT_EQ(audio_decode_example(home.file("no-such-folder/test.pcm").c_str(), aac.c_str()), 1);
}

}  // namespace
