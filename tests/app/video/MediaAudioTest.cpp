#include "app/video/MediaAudio.h"

#include "tests/app/platform/AlsaTestConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>

namespace {

using tess::test::LogCapture;
using tess::test::PullRecorder;

MP_AudioSpec wantedSpec(int rate, uint8_t channels, PullRecorder* recorder) {
    MP_AudioSpec spec;
    std::memset(&spec, 0, sizeof spec);
    spec.freq = rate;
    spec.format = MP_AUDIO_S16SYS;
    spec.channels = channels;
    spec.silence = 0;
    spec.samples = 512;
    spec.callback = &PullRecorder::pull;
    spec.userdata = recorder;
    return spec;
}

class MediaAudioTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_TRUE(tess::test::useAlsaFileSink(home, rawPath())); }
    // The output is closed before the recorders it pulls from go, also when
    // a test stops early.
    void TearDown() override { MP_CloseAudio(); }
    std::string rawPath() const { return home.file("played.raw"); }
    PullRecorder& newRecorder() { return _recorders.emplace_back(); }

private:
    std::deque<PullRecorder> _recorders;
};

TEST(MediaAudioFormatTest, DescribesSixteenBitInterleavedLinearPcm) {
    struct Case {
        int rate;
        uint8_t channels;
        uint32_t bytesPerFrame;
    };
    for (const Case& c : {Case{8000, 1, 2}, Case{16000, 2, 4}, Case{48000, 6, 12}}) {
        MP_AudioSpec spec = wantedSpec(c.rate, c.channels, nullptr);
        const AudioStreamFormat format = mediaAudioStreamFormat(spec);
        EXPECT_EQ(format.sampleRate, c.rate);
        EXPECT_EQ(format.formatId, kAudioFormatLinearPCM);
        EXPECT_EQ(format.formatFlags, 4u);
        EXPECT_EQ(format.framesPerPacket, 1u);
        EXPECT_EQ(format.bytesPerFrame, c.bytesPerFrame);
        EXPECT_EQ(format.bytesPerPacket, c.bytesPerFrame);
        EXPECT_EQ(format.channelsPerFrame, c.channels);
        EXPECT_EQ(format.bitsPerChannel, 16u);
    }
}

TEST_F(MediaAudioTest, ObtainedRecordIsTheDesiredOneWithA1024ByteSize) {
    for (uint8_t channels : {1, 2}) {
        PullRecorder& recorder = newRecorder();
        MP_AudioSpec desired = wantedSpec(8000, channels, &recorder);
        MP_AudioSpec obtained;
        std::memset(&obtained, 0xAB, sizeof obtained);
        ASSERT_EQ(MP_OpenAudio(&desired, &obtained), 0);
        EXPECT_EQ(obtained.freq, desired.freq);
        EXPECT_EQ(obtained.format, MP_AUDIO_S16SYS);
        EXPECT_EQ(obtained.channels, channels);
        EXPECT_EQ(obtained.silence, 0);
        EXPECT_EQ(obtained.samples, desired.samples);
        EXPECT_EQ(obtained.callback, desired.callback);
        EXPECT_EQ(obtained.userdata, desired.userdata);
        EXPECT_EQ(obtained.size, 1024u);

        // The output pulls channels x 1024 bytes at a time from the
        // record's callback and user pointer.
        ASSERT_TRUE(recorder.waitForCalls(3));
        MP_CloseAudio();
        for (int length : recorder.lengths()) {
            ASSERT_EQ(length, 1024 * channels);
        }
    }
}

TEST_F(MediaAudioTest, PulledSoundReachesTheDeviceAfterThreeSilentBuffers) {
    PullRecorder& recorder = newRecorder();
    MP_AudioSpec desired = wantedSpec(16000, 2, &recorder);
    MP_AudioSpec obtained;
    ASSERT_EQ(MP_OpenAudio(&desired, &obtained), 0);
    ASSERT_TRUE(recorder.waitForCalls(6));
    MP_CloseAudio();

    const std::vector<int16_t> samples = tess::test::readSamples(rawPath());
    const size_t silent = 3 * 2048 / 2;
    ASSERT_GT(samples.size(), silent);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + silent,
                            [](int16_t sample) { return sample == 0; }));
    for (size_t index = silent; index < samples.size(); ++index) {
        ASSERT_EQ(samples[index], PullRecorder::rampSample(index - silent)) << "sample " << index;
    }
}

TEST_F(MediaAudioTest, CloseStopsThePullsAndASecondCloseDoesNothing) {
    LogCapture log;
    PullRecorder& recorder = newRecorder();
    MP_AudioSpec desired = wantedSpec(16000, 1, &recorder);
    MP_AudioSpec obtained;
    ASSERT_EQ(MP_OpenAudio(&desired, &obtained), 0);
    MP_PauseAudio(1); // sound plays on regardless
    ASSERT_TRUE(recorder.waitForCalls(2));
    MP_CloseAudio();
    const size_t callsAtClose = recorder.calls();
    log.clear();

    MP_CloseAudio();
    stop_audio_echo();
    EXPECT_FALSE(log.contains("AudioQueueStop for playing"));
    EXPECT_FALSE(recorder.waitForCalls(callsAtClose + 1, std::chrono::milliseconds(100)));

    // The next open makes a new output that pulls again.
    PullRecorder& again = newRecorder();
    desired.userdata = &again;
    ASSERT_EQ(MP_OpenAudio(&desired, &obtained), 0);
    EXPECT_TRUE(again.waitForCalls(2));
}

TEST_F(MediaAudioTest, OpeningAgainWithoutACloseLeavesOnlyTheNewCallbackPulling) {
    PullRecorder& first = newRecorder();
    PullRecorder& second = newRecorder();
    MP_AudioSpec desired = wantedSpec(16000, 1, &first);
    MP_AudioSpec obtained;
    ASSERT_EQ(MP_OpenAudio(&desired, &obtained), 0);
    ASSERT_TRUE(first.waitForCalls(2));

    desired.userdata = &second;
    ASSERT_EQ(MP_OpenAudio(&desired, &obtained), 0);
    const size_t firstCalls = first.calls();
    ASSERT_TRUE(second.waitForCalls(3));
    EXPECT_EQ(first.calls(), firstCalls);
}

TEST_F(MediaAudioTest, ANullRecordIsRefused) {
    LogCapture::expectBrokenPrecondition("MP_OpenAudio needs a desired and an obtained record");
    MP_AudioSpec spec = wantedSpec(8000, 1, nullptr);
    EXPECT_EQ(MP_OpenAudio(nullptr, &spec), -1);
    EXPECT_EQ(MP_OpenAudio(&spec, nullptr), -1);
}

} // namespace
