/*
 * Plays 16-bit sound through AudioQueuePlayer and checks what came out, in the raw file an ALSA
 * sink writes or in the counters of the null sink. The fixtures choose the sink in SetUp, before
 * the test body makes a player. A test then sets up a queue with PullRecorder as its callback,
 * starts it, waits for a number of pulls and stops it. The pulls come on a thread other than the
 * test's, so a test waits on the recorder. The samples are read after the stop, when nothing more
 * is being written.
 */
#include "app/platform/AudioQueuePlayer.h"

#include "tests/app/platform/AlsaTestConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using tess::test::LogCapture;
using tess::test::PullRecorder;

// Describes packed, interleaved signed 16-bit samples. A packet is one frame, so both byte counts
// are 2 * channels: 4 for stereo.
AudioStreamFormat pcmFormat(double rate, uint32_t channels) {
    AudioStreamFormat format;
    format.sampleRate = rate;
    format.formatId = kAudioFormatLinearPCM;
    format.formatFlags = kAudioFormatFlagIsSignedInteger;
    format.framesPerPacket = 1;
    format.bytesPerPacket = 2 * channels;
    format.bytesPerFrame = 2 * channels;
    format.channelsPerFrame = channels;
    format.bitsPerChannel = 16;
    return format;
}

class AudioQueuePlayerFileTest : public tess::test::TempHomeTest {
protected:
    // A failed assertion here is fatal, so googletest skips the test body and no player is opened
    // on another sink.
    void SetUp() override { ASSERT_TRUE(tess::test::useAlsaFileSink(home, rawPath())); }
    std::string rawPath() const { return home.file("played.raw"); }
};

// bufferBytes is the expected size of one queue buffer. It comes to 512 frames at each listed
// rate: 512 * 2 bytes = 1024 for mono and 2048 for stereo.
struct LayoutCase {
    double rate;
    uint32_t channels;
    uint32_t bufferBytes;
};

class AudioQueuePlayerLayoutTest : public AudioQueuePlayerFileTest,
                                   public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(AudioQueuePlayerLayoutTest, PlaysThreeSilentBuffersThenThePulledSoundByteForByte) {
    const LayoutCase layout = GetParam();
    LogCapture log;
    // Declared before the player, so it is destroyed after it: the callback is given the
    // recorder's bare address and runs on another thread.
    PullRecorder recorder;
    AudioQueuePlayer player;
    AudioStreamFormat format = pcmFormat(layout.rate, layout.channels);
    player.SetupAudioQueueForPlaying(&format, &PullRecorder::pull, &recorder);
    EXPECT_EQ(player.getBufferByteSize(), layout.bufferBytes);
    EXPECT_FALSE(player.isUsingNullSink());
    EXPECT_EQ(recorder.calls(), 0u) << "nothing is pulled before the start";

    player.StartPlaying();
    ASSERT_TRUE(recorder.waitForCalls(8));
    player.StopPlaying();
    // Read after the stop, so that the count stands still while the bounds below are worked out
    // from it.
    const size_t callsAtStop = recorder.calls();

    for (int length : recorder.lengths()) {
        ASSERT_EQ(length, static_cast<int>(layout.bufferBytes));
    }
    EXPECT_TRUE(recorder.calledOnlyOffThread(std::this_thread::get_id()));

    // The file holds the three primed buffers of silence, then the ramp as
    // the callback wrote it, in whole buffers; the last buffers filled may
    // not have played before the stop.
    const std::vector<int16_t> samples = tess::test::readSamples(rawPath());
    // Bytes to int16 samples, counted over all channels: a stereo buffer of 2048 bytes holds 1024
    // samples, or 512 frames.
    const size_t samplesPerBuffer = layout.bufferBytes / 2;
    ASSERT_EQ(samples.size() % samplesPerBuffer, 0u);
    const size_t buffersPlayed = samples.size() / samplesPerBuffer;
    // A pull refills a buffer that has finished playing, so the eighth pull means eight buffers
    // have played: the three silent ones and five filled by the callback.
    ASSERT_GE(buffersPlayed, 3 + 5u);
    // No more can have played than was queued: with 8 pulls, at most 3 + 8 = 11 buffers.
    EXPECT_LE(buffersPlayed, 3 + callsAtStop);
    // The other bound: the stop may drop filled buffers that have not played, but no more than the
    // queue has buffers.
    EXPECT_GE(buffersPlayed + AudioQueuePlayer::kBufferCount, 3 + callsAtStop);
    for (size_t index = 0; index < 3 * samplesPerBuffer; ++index) {
        ASSERT_EQ(samples[index], 0) << "sample " << index;
    }
    // The ramp counts from the first pulled sample, not from the start of the file. It runs on
    // across buffer borders, so a lost, repeated or swapped buffer shows up as a mismatch at its
    // first sample.
    for (size_t index = 3 * samplesPerBuffer; index < samples.size(); ++index) {
        ASSERT_EQ(samples[index], PullRecorder::rampSample(index - 3 * samplesPerBuffer))
            << "sample " << index;
    }

    EXPECT_TRUE(log.contains("APlayer: playing through ALSA device \"default\" (" +
                             std::to_string(static_cast<int>(layout.rate)) + " Hz, " +
                             std::to_string(layout.channels) + " channels)"));
    // The device was readied before the first buffer, without an error.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(std::string::npos, line.find("AudioQueuePrime() error")) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, AudioQueuePlayerLayoutTest,
                         ::testing::Values(LayoutCase{8000, 1, 1024}, LayoutCase{16000, 2, 2048},
                                           LayoutCase{48000, 1, 1024}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // googletest accepts only letters, digits and underscores in these
                             // names, and each must be unique. The cast drops the decimals
                             // std::to_string would print for a double, whose point is not
                             // allowed; the first case becomes "8000Hz1Channels".
                             return std::to_string(static_cast<int>(info.param.rate)) + "Hz" +
                                    std::to_string(info.param.channels) + "Channels";
                         });

TEST_F(AudioQueuePlayerFileTest, NothingIsPulledOrPlayedAfterTheStop) {
    PullRecorder recorder;
    AudioQueuePlayer player;
    AudioStreamFormat format = pcmFormat(16000, 1);
    player.SetupAudioQueueForPlaying(&format, &PullRecorder::pull, &recorder);
    player.StartPlaying();
    ASSERT_TRUE(recorder.waitForCalls(4));
    player.StopPlaying();
    // The count and the file are both taken after the stop as the state that must not change. A
    // buffer of 512 frames at 16000 Hz lasts 32 ms, so three take 96 ms, just under the 100 ms
    // waits below.
    const size_t callsAtStop = recorder.calls();
    const std::string bytesAtStop = tess::test::readFile(rawPath());

    // Three buffers' time: a late refill would have come by then.
    EXPECT_FALSE(recorder.waitForCalls(callsAtStop + 1, std::chrono::milliseconds(100)));
    EXPECT_EQ(tess::test::readFile(rawPath()), bytesAtStop);
    EXPECT_FALSE(player.getAudioQueuePlayerRunningStatus());

    // Stopping again, or starting the disposed queue, plays nothing.
    player.StopPlaying();
    player.StartPlaying();
    EXPECT_FALSE(recorder.waitForCalls(callsAtStop + 1, std::chrono::milliseconds(100)));
}

TEST_F(AudioQueuePlayerFileTest, ReportsItsRunningStateAndTimeWhilePlaying) {
    LogCapture log;
    PullRecorder recorder;
    AudioQueuePlayer player;
    AudioStreamFormat format = pcmFormat(8000, 1);
    player.SetupAudioQueueForPlaying(&format, &PullRecorder::pull, &recorder);
    EXPECT_FALSE(player.getAudioQueuePlayerRunningStatus());
    // -1 means that no queue is running. It differs from the 0 that a queue reports right after
    // its start, so a caller can tell the two apart.
    EXPECT_EQ(player.TimeGet(), -1);

    player.StartPlaying();
    EXPECT_TRUE(player.getAudioQueuePlayerRunningStatus());
    EXPECT_EQ(player.TimeGet(), 0);
    ASSERT_TRUE(recorder.waitForCalls(1));
    player.StopPlaying();

    EXPECT_FALSE(player.getAudioQueuePlayerRunningStatus());
    EXPECT_EQ(player.TimeGet(), -1);
    EXPECT_EQ(player.getStatus(), 0);
    AudioQueuePlayer::StopEcho();
    EXPECT_TRUE(log.contains("APlayer: AudioQueueRunningStatus : start"));
    EXPECT_TRUE(log.contains("AudioQueueStop for playing"));
    EXPECT_TRUE(log.contains("APlayer: AudioQueueRunningStatus : stop"));
}

// expectedFrame holds one sample per channel, in channel order: what must come out when the frame
// 1000, or 1000 and -2000 for stereo, goes in.
struct GainCase {
    const char* name;
    uint32_t channels;
    float volume;
    float pan;
    std::vector<int16_t> expectedFrame;
};

class AudioQueuePlayerGainTest : public AudioQueuePlayerFileTest,
                                 public ::testing::WithParamInterface<GainCase> {};

TEST_P(AudioQueuePlayerGainTest, ScalesEachChannelByVolumeAndPan) {
    const GainCase gain = GetParam();
    PullRecorder recorder;
    // Each pulled frame is the same, so a sample can be judged by its channel alone, wherever it
    // lies in the file.
    recorder.fillWithFrame(gain.channels == 1 ? std::vector<int16_t>{1000}
                                              : std::vector<int16_t>{1000, -2000});
    AudioQueuePlayer player;
    AudioStreamFormat format = pcmFormat(16000, gain.channels);
    player.SetupAudioQueueForPlaying(&format, &PullRecorder::pull, &recorder);
    // Volume and pan are set between the set up and the start, so the first pulled buffer is
    // already scaled; the check below begins with its first sample.
    player.SetVolume(gain.volume);
    player.SetupAudioQueuePan(gain.pan);
    player.StartPlaying();
    ASSERT_TRUE(recorder.waitForCalls(6));
    player.StopPlaying();

    const std::vector<int16_t> samples = tess::test::readSamples(rawPath());
    const size_t silent = 3 * player.getBufferByteSize() / 2;
    // Without at least one pulled frame behind the silence, the loop below would have nothing to
    // compare and would pass unnoticed.
    ASSERT_GT(samples.size(), silent + gain.channels);
    for (size_t index = silent; index < samples.size(); ++index) {
        // The remainder picks the channel. This works because the silent part is a whole number of
        // frames: for stereo 3 * 2048 / 2 = 3072 samples, so index 3072 is a left sample again.
        ASSERT_EQ(samples[index], gain.expectedFrame[index % gain.channels])
            << "sample " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gains, AudioQueuePlayerGainTest,
    ::testing::Values(GainCase{"Unchanged", 2, 1.0f, 0.0f, {1000, -2000}},
                      GainCase{"HalfVolume", 2, 0.5f, 0.0f, {500, -1000}},
                      GainCase{"Silent", 2, 0.0f, 0.0f, {0, 0}},
                      GainCase{"LeftOnly", 2, 1.0f, -1.0f, {1000, 0}},
                      GainCase{"RightOnly", 2, 1.0f, 1.0f, {0, -2000}},
                      GainCase{"HalfRight", 2, 1.0f, 0.5f, {500, -2000}},
                      GainCase{"HalfVolumeHalfLeft", 2, 0.5f, -0.5f, {500, -500}},
                      GainCase{"ClampedAboveFullVolume", 2, 3.0f, -4.0f, {1000, 0}},
                      GainCase{"MonoIgnoresPan", 1, 1.0f, 1.0f, {1000}},
                      GainCase{"MonoHalfVolume", 1, 0.25f, -1.0f, {250}}),
    [](const ::testing::TestParamInfo<GainCase>& info) { return info.param.name; });

TEST_F(AudioQueuePlayerFileTest, AFormatItCannotPlayEndsTheSetUpWithoutSound) {
    LogCapture log;
    PullRecorder recorder;
    AudioQueuePlayer player;
    AudioStreamFormat format = pcmFormat(16000, 1);
    // Only the sample width changes. A frame still counts 2 bytes, which cannot hold a 32-bit
    // sample.
    format.bitsPerChannel = 32;
    player.SetupAudioQueueForPlaying(&format, &PullRecorder::pull, &recorder);
    // Starting after the failed set up must do no more than log its own error: the status stays
    // off and the callback is not called.
    player.StartPlaying();
    EXPECT_TRUE(log.contains("Error creating audio output queue: -22"));
    EXPECT_TRUE(log.contains("Error: Could not allocate audio queue buffer: -19"));
    EXPECT_TRUE(log.contains("AudioQueueStart() error -19"));
    EXPECT_FALSE(player.getAudioQueuePlayerRunningStatus());
    EXPECT_FALSE(recorder.waitForCalls(1, std::chrono::milliseconds(100)));
    player.StopPlaying();
}

TEST_F(AudioQueuePlayerFileTest, ASecondSetUpReplacesTheQueueThatStillPlays) {
    PullRecorder first;
    PullRecorder second;
    AudioQueuePlayer player;
    AudioStreamFormat format = pcmFormat(16000, 1);
    player.SetupAudioQueueForPlaying(&format, &PullRecorder::pull, &first);
    player.StartPlaying();
    ASSERT_TRUE(first.waitForCalls(2));

    AudioStreamFormat stereo = pcmFormat(16000, 2);
    player.SetupAudioQueueForPlaying(&stereo, &PullRecorder::pull, &second);
    // Counted after the second set up, since the first queue may go on pulling until it is
    // replaced. From here on its recorder must stay still.
    const size_t firstCalls = first.calls();
    player.StartPlaying();
    ASSERT_TRUE(second.waitForCalls(4));
    player.StopPlaying();
    EXPECT_EQ(first.calls(), firstCalls);
    for (int length : second.lengths()) {
        // 512 frames of 4 bytes. The first, mono format would give 1024, so the size shows that
        // the stereo format has taken over.
        ASSERT_EQ(length, 2048);
    }
}

class AudioQueuePlayerNullSinkTest : public tess::test::TempHomeTest {
protected:
    // With the configured ALSA device missing, the player falls back on the null sink, and the
    // tests below need no sound hardware.
    void SetUp() override { ASSERT_TRUE(tess::test::useMissingAlsaDevice(home)); }
};

TEST_F(AudioQueuePlayerNullSinkTest, PlaysIntoTheNullSinkAtTheDevicesPace) {
    LogCapture log;
    PullRecorder recorder;
    AudioQueuePlayer player;
    AudioStreamFormat format = pcmFormat(48000, 2);
    player.SetupAudioQueueForPlaying(&format, &PullRecorder::pull, &recorder);
    EXPECT_TRUE(player.isUsingNullSink());
    EXPECT_TRUE(log.contains("APlayer: playing into the null sink (48000 Hz, 2 channels)"));

    player.StartPlaying();
    ASSERT_TRUE(recorder.waitForCalls(20));
    const AudioSinkCounters counters = player.sinkCounters();
    player.StopPlaying();

    for (int length : recorder.lengths()) {
        ASSERT_EQ(length, 2048);
    }
    // Each buffer is 512 frames: it ends no sooner than its playing time
    // after the first began.
    ASSERT_GE(counters.buffersPlayed, 20u);
    EXPECT_EQ(counters.framesPlayed, counters.buffersPlayed * 512);
    // About 10.67 ms. Multiplying before dividing keeps the precision, and the ll suffix is needed
    // because 512 * 1000000000 does not fit in 32 bits. For 20 buffers the lower bound is about
    // 213 ms and the upper one about 2.85 s.
    const auto bufferTime = std::chrono::nanoseconds(512 * 1000000000ll / 48000);
    EXPECT_GE(counters.playingTime, bufferTime * counters.buffersPlayed);
    // Loosely: it keeps up with the device it stands in for.
    EXPECT_LT(counters.playingTime,
              bufferTime * counters.buffersPlayed * 4 + std::chrono::seconds(2));
    EXPECT_LE(recorder.calls(), counters.buffersPlayed);
}

TEST_F(AudioQueuePlayerNullSinkTest, StopCutsAWaitingBufferShort) {
    PullRecorder recorder;
    AudioQueuePlayer player;
    // At 8 Hz one buffer lasts 64 seconds: the stop must not wait for it.
    AudioStreamFormat format = pcmFormat(8, 1);
    player.SetupAudioQueueForPlaying(&format, &PullRecorder::pull, &recorder);
    player.StartPlaying();
    const auto before = std::chrono::steady_clock::now();
    player.StopPlaying();
    // Far below the 64 seconds of one buffer, yet roomy enough for a slow machine. As no buffer
    // reaches its end, nothing is pulled and none is counted as played.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_EQ(recorder.calls(), 0u);
    EXPECT_EQ(player.sinkCounters().buffersPlayed, 0u);
}

} // namespace
