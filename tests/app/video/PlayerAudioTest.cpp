// The sound path and clocks: what audio_open asks of the output, the fill
// callback's silence, muting and clock, the correction towards a master
// clock, and the clocks themselves.
#include "app/video/PlayerAudio.h"

#include "app/video/FfmpegLog.h"
#include "app/video/MediaAudio.h"
#include "tests/app/platform/AlsaTestConfig.h"
#include "tests/app/video/PlayerStateFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using tess::test::PlayerState;

// The output is redirected before the body runs, so opening audio writes to a file in the
// temporary home. A failed assertion in SetUp skips the body, while TearDown still closes the
// output, also after a test that stopped half way.
class PlayerAudioOpenTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_TRUE(tess::test::useAlsaFileSink(home, home.file("played.raw"))); }
    void TearDown() override { MP_CloseAudio(); }
    PlayerState state;
};

TEST(PlayerAudioSamplesTest, TheOutputIsAskedForAboutAThirtiethOfASecond) {
    struct Case {
        int rate;
        int samples;
    };
    // Each expected size is a power of two no smaller than a thirtieth of the rate: 16000 / 30 is
    // 533, which gives 1024. The last case shows the floor: 4000 / 30 is 133, for which 256 would
    // do, yet 512 is asked for.
    for (const Case& c : {Case{8000, 512}, Case{11025, 512}, Case{16000, 1024}, Case{44100, 2048},
                          Case{48000, 2048}, Case{96000, 4096}, Case{4000, 512}}) {
        EXPECT_EQ(audio_callback_samples(c.rate), c.samples) << c.rate;
    }
}

TEST_F(PlayerAudioOpenTest, OpensSixteenBitOutputInTheWantedRateAndLayout) {
    struct Case {
        int64_t layout;
        int channels;
        int rate;
        uint64_t expectedLayout;
    };
    const Case cases[] = {
        {0, 1, 8000, AV_CH_LAYOUT_MONO},
        {AV_CH_LAYOUT_STEREO, 2, 16000, AV_CH_LAYOUT_STEREO},
        {AV_CH_LAYOUT_MONO, 2, 48000, AV_CH_LAYOUT_STEREO},  // the count wins over a layout that disagrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        AudioStreamParams target;
        std::memset(&target, 0, sizeof target);
        // The return value is the same 1024 in the three cases, although audio_callback_samples
        // asks for 512, 1024 and 2048 samples at these rates, so it follows neither the rate nor
        // the channel count.
        EXPECT_EQ(audio_open(state.is, c.layout, c.channels, c.rate, &target), 1024);
        MP_CloseAudio();
        EXPECT_EQ(target.fmt, AV_SAMPLE_FMT_S16);
        EXPECT_EQ(target.freq, c.rate);
        EXPECT_EQ(target.channels, c.channels);
        EXPECT_EQ(target.channel_layout, c.expectedLayout);
        EXPECT_EQ(target.frame_size, 2 * c.channels);
        EXPECT_EQ(target.bytes_per_sec, 2 * c.channels * c.rate);
    }
}

TEST_F(PlayerAudioOpenTest, NoChannelsOrNoRateIsRefusedWithItsMessage) {
    installFfmpegLogCallback();
    for (auto [channels, rate] : {std::pair{0, 16000}, std::pair{1, 0}, std::pair{2, -8000}}) {
        tess::test::LogCapture log;
        AudioStreamParams target;
        std::memset(&target, 0, sizeof target);
        EXPECT_EQ(audio_open(state.is, 0, channels, rate, &target), -1);
        EXPECT_TRUE(log.contains("Invalid sample rate or channel count!")) << channels << " " << rate;
    }
}

// A state whose output format is S16 mono at 8 kHz, with its audio packet
// queue running, fed frames by hand.
class PlayerAudioCallbackTest : public ::testing::Test {
protected:
    static constexpr int kRate = 8000;

    void SetUp() override {
        VideoState* is = state.is;
        is->audio_tgt.fmt = AV_SAMPLE_FMT_S16;
        is->audio_tgt.freq = kRate;
        is->audio_tgt.channels = 1;
        is->audio_tgt.channel_layout = AV_CH_LAYOUT_MONO;
        is->audio_tgt.frame_size = 2;
        is->audio_tgt.bytes_per_sec = 2 * kRate;
        // With source and output alike, 16-bit frames need no resampler; a frame in another format
        // differs from audio_src and makes the callback set one up.
        is->audio_src = is->audio_tgt;
        is->audio_hw_buf_size = 1024;
        is->audio_clock = NAN;
        // Starting the queue clears its abort flag and moves its serial to 1. Reads from a frame
        // queue return null while its packet queue is aborted, and frames pushed with an earlier
        // serial are skipped.
        packet_queue_start(&is->audioq);
    }

    // Queues a frame of ramp samples, as audio_thread queues decoded ones.
    void pushFrame(int samples, double pts, int serial, AVSampleFormat format = AV_SAMPLE_FMT_S16) {
        // The slot stays private to the writer until frame_queue_push, so samples, pts, serial and
        // duration are filled in first. The call waits while the queue is full, so a test has to
        // pull before it pushes more than fits.
        QueuedFrame* slot = frame_queue_peek_writable(&state.is->sampq);
        ASSERT_NE(slot, nullptr);
        AVFrame* frame = slot->frame;
        frame->format = format;
        frame->sample_rate = kRate;
        frame->nb_samples = samples;
        av_channel_layout_default(&frame->ch_layout, 1);
        ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
        for (int index = 0; index < samples; ++index) {
            if (format == AV_SAMPLE_FMT_S16) {
                reinterpret_cast<int16_t*>(frame->data[0])[index] = static_cast<int16_t>(100 + index);
            } else {
                reinterpret_cast<float*>(frame->data[0])[index] = static_cast<float>(100 + index) / 32768.0f;
            }
        }
        slot->pts = pts;
        slot->serial = serial;
        slot->duration = static_cast<double>(samples) / kRate;
        frame_queue_push(&state.is->sampq);
    }

    std::vector<uint8_t> pull(int bytes) {
        // The buffer starts as 0x55 rather than zero, so a byte the callback leaves untouched
        // cannot pass for silence. The callback runs here on the test's own thread, with no output
        // open.
        std::vector<uint8_t> buffer(static_cast<size_t>(bytes), 0x55);
        sdl_audio_callback(state.is, buffer.data(), bytes);
        return buffer;
    }
    static std::vector<int16_t> samplesOf(const std::vector<uint8_t>& bytes) {
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    PlayerState state;
};

TEST_F(PlayerAudioCallbackTest, AnEmptyQueuePlaysSilenceAndHoldsTheClock) {
    VideoState* is = state.is;
    // The expected reading is the end of the sound played so far less what the output still holds:
    // 5.0 - 0.128 = 4.872. The second call must give it again, since silence does not move
    // audio_clock on.
    is->audio_clock = 5.0;
    is->audio_clock_serial = is->audioq.serial;
    for (int call = 0; call < 2; ++call) {
        const std::vector<uint8_t> played = pull(1024);
        EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](uint8_t b) { return b == 0; }));
        // 2 x 1024 bytes in the output and nothing left unplayed, at 16000 bytes a second.
        EXPECT_DOUBLE_EQ(is->audclk.pts.load(), 5.0 - 2048.0 / 16000.0);
        EXPECT_EQ(is->audio_write_buf_size, 0);
        if (call == 0) {
            // The external clock follows the audio clock it was far from:
            // both run at speed 1 from the same drift, the same reading at
            // every moment. (Two readings a moment apart differ by as long
            // as the thread waited between them; after the next call the
            // held audio clock is some time behind.)
            EXPECT_EQ(is->extclk.serial.load(), is->audclk.serial.load());
            EXPECT_DOUBLE_EQ(is->extclk.speed.load(), 1.0);
            EXPECT_NEAR(is->extclk.pts_drift.load(), is->audclk.pts_drift.load(), 1e-9);
        }
    }
    EXPECT_GT(audio_callback_time.load(), 0);
}

TEST_F(PlayerAudioCallbackTest, SoundPlaysOnlyUnmutedAtFullVolumeWhileTheClockRunsOn) {
    struct Case {
        int muted;
        int volume;
        bool audible;
    };
    // 128 is full volume. The lower volumes give silence and not quieter sound: 64 yields zeros
    // just as 0 and the mute flag do. The cases share one state, which works because each pull of
    // 512 bytes uses up the one frame pushed before it.
    for (const Case& c : {Case{0, 128, true}, Case{1, 128, false}, Case{0, 64, false}, Case{0, 0, false}}) {
        SCOPED_TRACE("muted " + std::to_string(c.muted) + ", volume " + std::to_string(c.volume));
        VideoState* is = state.is;
        is->muted = c.muted;
        is->audio_volume = c.volume;
        pushFrame(256, 2.0, is->audioq.serial);
        const std::vector<int16_t> played = samplesOf(pull(512));
        for (size_t index = 0; index < played.size(); ++index) {
            ASSERT_EQ(played[index], c.audible ? 100 + static_cast<int>(index) : 0) << index;
        }
        // audio_clock stands at the end of the frame taken, 2.0 + 256 / 8000 = 2.032, and audclk
        // is behind it by the 2048 bytes in the output: 2.032 - 0.128 = 1.904. Muted frames are
        // consumed and timed the same, so the clock keeps running with the sound off.
        EXPECT_DOUBLE_EQ(is->audio_clock, 2.0 + 256.0 / kRate);
        EXPECT_EQ(is->audio_clock_serial, is->audioq.serial.load());
        EXPECT_DOUBLE_EQ(is->audclk.pts.load(), 2.0 + 256.0 / kRate - 2048.0 / (2 * kRate));
    }
}

TEST_F(PlayerAudioCallbackTest, FramesOfAnEarlierSerialAreSkipped) {
    VideoState* is = state.is;
    const int current = is->audioq.serial;
    pushFrame(128, 1.0, current - 1);
    pushFrame(256, 3.0, current);
    const std::vector<int16_t> played = samplesOf(pull(512));
    EXPECT_EQ(played[0], 100);
    // Both frames begin their ramp at 100, so the first sample alone cannot tell them apart. The
    // last one can: had the stale 128 samples been played first, the ramp would have restarted and
    // index 255 would hold 227.
    EXPECT_EQ(played[255], 355);
    EXPECT_DOUBLE_EQ(is->audio_clock, 3.0 + 256.0 / kRate);
}

TEST_F(PlayerAudioCallbackTest, FramesInAnotherFormatAreConvertedToTheOutputsSixteenBits) {
    VideoState* is = state.is;
    pushFrame(256, 0.5, is->audioq.serial, AV_SAMPLE_FMT_FLT);
    const std::vector<int16_t> played = samplesOf(pull(512));
    ASSERT_NE(is->swr_ctx, nullptr);
    EXPECT_EQ(is->audio_src.fmt, AV_SAMPLE_FMT_FLT);
    for (size_t index = 0; index < played.size(); ++index) {
        ASSERT_NEAR(played[index], 100 + static_cast<int>(index), 1) << index;
    }
    EXPECT_EQ(is->audio_buf, is->audio_buf1);
    swr_free(&is->swr_ctx);
    av_freep(&is->audio_buf1);
}

TEST_F(PlayerAudioCallbackTest, WhilePausedNothingIsTakenFromTheQueue) {
    VideoState* is = state.is;
    is->paused = 1;
    pushFrame(256, 1.0, is->audioq.serial);
    const std::vector<uint8_t> played = pull(512);
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(frame_queue_nb_remaining(&is->sampq), 1);
}

TEST(PlayerSampleDisplayTest, SamplesWrapAroundTheRing) {
    PlayerState state;
    VideoState* is = state.is;
    is->sample_array_index = SAMPLE_ARRAY_SIZE - 3;
    short samples[5] = {1, 2, 3, 4, 5};
    // The size is in bytes: 10 here, for five samples. Three fill the ring up to its end, two go
    // on from index 0, and the write index ends at 2.
    update_sample_display(is, samples, sizeof samples);
    EXPECT_EQ(is->sample_array[SAMPLE_ARRAY_SIZE - 3], 1);
    EXPECT_EQ(is->sample_array[SAMPLE_ARRAY_SIZE - 1], 3);
    EXPECT_EQ(is->sample_array[0], 4);
    EXPECT_EQ(is->sample_array[1], 5);
    EXPECT_EQ(is->sample_array_index, 2);
}

// Audio at 8 kHz against a video master, with a 20 ms correction threshold.
class PlayerAudioSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        VideoState* is = state.is;
        context = avformat_alloc_context();
        is->video_st = avformat_new_stream(context, nullptr);
        is->audio_st = avformat_new_stream(context, nullptr);
        is->av_sync_type = AV_SYNC_VIDEO_MASTER;
        is->audio_src.freq = 8000;
        is->audio_diff_avg_coef = std::exp(std::log(0.01) / AUDIO_DIFF_AVG_NB);
        is->audio_diff_threshold = 0.020;
    }
    void TearDown() override { avformat_free_context(context); }
    // The audio clock `lead` seconds ahead of the video clock.
    void lead(double seconds) {
        // One reading of the time serves both clocks, so they differ by the lead and keep doing so
        // as they run on, however long the test takes.
        const double now = av_gettime_relative() / 1000000.0;
        set_clock_at(&state.is->vidclk, 100.0, state.is->videoq.serial, now);
        set_clock_at(&state.is->audclk, 100.0 + seconds, state.is->audioq.serial, now);
    }

    PlayerState state;
    AVFormatContext* context = nullptr;
};

TEST_F(PlayerAudioSyncTest, AudioAheadOfTheVideoMasterAsksForMoreSamplesClippedToTenPercent) {
    lead(0.050);
    // Until AUDIO_DIFF_AVG_NB differences have been gathered the count comes back unchanged,
    // whatever the lead. The next call corrects: 0.050 s at 8000 Hz is 400 samples, and ten
    // percent of 1000 allows only 100.
    for (int frame = 0; frame < AUDIO_DIFF_AVG_NB; ++frame) {
        ASSERT_EQ(synchronize_audio(state.is, 1000), 1000) << "frame " << frame;
    }
    EXPECT_EQ(synchronize_audio(state.is, 1000), 1100);  // 1000 + 400, clipped
    lead(-0.050);
    // The running sum still leans ahead; then behind, clipped the other way.
    int wanted = 0;
    // Forty calls let the old lead fade to about a ten-thousandth, so the average turns negative
    // and passes the threshold. The wish is then 1000 - 400 = 600, held at 900.
    for (int frame = 0; frame < 40; ++frame) {
        wanted = synchronize_audio(state.is, 1000);
    }
    EXPECT_EQ(wanted, 900);
}

TEST_F(PlayerAudioSyncTest, SmallDifferencesAreLeftAlone) {
    lead(0.005);
    // 5 ms would be 40 samples, but the average stays below the 20 ms threshold. The 40 calls go
    // past the gathering phase, so it is the threshold that leaves the count alone and not a
    // missing average.
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_EQ(synchronize_audio(state.is, 1000), 1000);
    }
}

TEST_F(PlayerAudioSyncTest, ADifferenceOfTwelveSecondsStartsTheSumOver) {
    lead(0.050);
    for (int frame = 0; frame < 5; ++frame) {
        synchronize_audio(state.is, 1000);
    }
    lead(12.0);
    EXPECT_EQ(synchronize_audio(state.is, 1000), 1000);
    EXPECT_EQ(state.is->audio_diff_avg_count, 0);
    EXPECT_EQ(state.is->audio_diff_cum, 0.0);
}

TEST_F(PlayerAudioSyncTest, TheAudioMasterPlaysEverySampleAsDecoded) {
    state.is->av_sync_type = AV_SYNC_AUDIO_MASTER;
    lead(0.5);
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_EQ(synchronize_audio(state.is, 1000), 1000);
    }
}

TEST(PlayerMasterClockTest, TheMasterFollowsTheRequestAndTheStreamsThatExist) {
    PlayerState state;
    VideoState* is = state.is;
    AVStream* stream = reinterpret_cast<AVStream*>(&state);  // only tested for presence
    struct Case {
        int requested;
        bool video;
        bool audio;
        int master;
    };
    // A missing video stream hands over to audio, but a missing audio stream hands over to the
    // external clock even when there is video.
    const Case cases[] = {
        {AV_SYNC_VIDEO_MASTER, true, true, AV_SYNC_VIDEO_MASTER},
        {AV_SYNC_VIDEO_MASTER, false, true, AV_SYNC_AUDIO_MASTER},
        {AV_SYNC_AUDIO_MASTER, true, true, AV_SYNC_AUDIO_MASTER},
        {AV_SYNC_AUDIO_MASTER, true, false, AV_SYNC_EXTERNAL_CLOCK},
        {AV_SYNC_EXTERNAL_CLOCK, true, true, AV_SYNC_EXTERNAL_CLOCK},
    };
    set_clock(&is->vidclk, 1.0, is->videoq.serial);
    set_clock(&is->audclk, 2.0, is->audioq.serial);
    set_clock(&is->extclk, 3.0, is->extclk.serial);
    for (const Case& c : cases) {
        is->av_sync_type = c.requested;
        is->video_st = c.video ? stream : nullptr;
        is->audio_st = c.audio ? stream : nullptr;
        EXPECT_EQ(get_master_sync_type(is), c.master);
        const double readings[] = {2.0, 1.0, 3.0};  // audio, video, external
        EXPECT_NEAR(get_master_clock(is), readings[c.master], 0.5);
    }
    // The pointer cast from the state is not a stream, so both fields are cleared before the
    // state's destructor can look at them.
    is->video_st = is->audio_st = nullptr;
}

TEST(PlayerClockTest, AClockReadsNanOnceItsQueueSerialMovesOnAndThenTakesTheSlavesTime) {
    std::atomic<int> serial{3};
    Clock clock;
    Clock slave;
    std::atomic<int> slaveSerial{1};
    init_clock(&clock, &serial);
    init_clock(&slave, &slaveSerial);
    EXPECT_TRUE(std::isnan(get_clock(&clock)));
    set_clock(&clock, 10.0, 3);
    EXPECT_NEAR(get_clock(&clock), 10.0, 0.5);
    serial = 4;
    EXPECT_TRUE(std::isnan(get_clock(&clock)));
    set_clock(&slave, 42.0, 1);
    // The clock reads NaN and the slave does not, so the slave's time and serial are copied over.
    // The queue serial is still 4, so get_clock would go on giving NaN, which is why pts is read
    // directly below.
    sync_clock_to_slave(&clock, &slave);
    EXPECT_EQ(clock.serial.load(), 1);
    EXPECT_NEAR(clock.pts.load(), 42.0, 0.5);
    // A clock within ten seconds of its slave is left as it is.
    serial = 1;
    set_clock(&slave, 45.0, 1);
    sync_clock_to_slave(&clock, &slave);
    EXPECT_NEAR(get_clock(&clock), 42.0, 0.5);
}

TEST(PlayerClockTest, APausedClockStandsAndASlowClockFallsBehind) {
    std::atomic<int> serial{0};
    Clock clock;
    init_clock(&clock, &serial);
    const double start = av_gettime_relative() / 1000000.0;
    set_clock_at(&clock, 7.0, 0, start - 10.0);  // set ten seconds ago
    clock.paused = 1;
    EXPECT_EQ(get_clock(&clock), 7.0);
    clock.paused = 0;
    EXPECT_NEAR(get_clock(&clock), 17.0, 0.5);
    set_clock_at(&clock, 7.0, 0, start - 10.0);
    clock.speed = 0.5;
    EXPECT_NEAR(get_clock(&clock), 12.0, 0.5);
    // The speed change first stores the current reading, 12, as the new pts and then applies the
    // new speed. Changing the speed alone would recount the past ten seconds at the new rate and
    // jump to 27.
    set_clock_speed(&clock, 2.0);
    EXPECT_EQ(clock.speed.load(), 2.0);
    EXPECT_NEAR(clock.pts.load(), 12.0, 0.5);
}

TEST(PlayerExternalClockTest, SpeedFollowsHowFullTheQueuesAre) {
    struct Case {
        int videoStream;
        int videoPackets;
        int audioStream;
        int audioPackets;
        double speedBefore;
        double speedAfter;
    };
    // Speed moves in steps of 0.001 between 0.9 and 1.01. In these cases 1 or 2 packets count as
    // low, 11 and 30 as well filled, 5 as in between. One low queue is enough to slow the clock,
    // while a full one next to one in between does not speed it up. A stream index of -1 leaves
    // that queue out, so its 0 packets do not count as low.
    const Case cases[] = {
        {0, 2, 1, 50, 1.0, 0.999},     // video runs low
        {-1, 0, 1, 1, 0.9, 0.9},       // audio low, already at the slowest
        {0, 11, 1, 11, 1.0, 1.001},    // every queue well filled
        {-1, 0, 1, 30, 1.01, 1.01},    // already at the fastest
        {0, 5, 1, 50, 0.995, 0.996},   // in between: back towards 1.0
        {0, 5, 1, 50, 1.005, 1.004},
        {0, 5, -1, 0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        PlayerState state;
        VideoState* is = state.is;
        is->video_stream = c.videoStream;
        is->audio_stream = c.audioStream;
        is->videoq.nb_packets = c.videoPackets;
        is->audioq.nb_packets = c.audioPackets;
        is->extclk.speed = c.speedBefore;
        check_external_clock_speed(is);
        EXPECT_NEAR(is->extclk.speed.load(), c.speedAfter, 1e-9) << c.speedBefore;
        // The counts were set without any packets behind them, so they go back to zero before the
        // state and its queues are destroyed.
        is->videoq.nb_packets = 0;
        is->audioq.nb_packets = 0;
    }
}

}  // namespace
