#include "app/tvplay/TvPlay.h"

#include "app/video/PlayerAudio.h"
#include "app/video/PlayerDecoders.h"
#include "app/video/PlayerQueues.h"
#include "tests/app/tvplay/CmdUtilsTestSupport.h"
#include "tests/app/tvplay/TvPlayTestViews.h"
#include "tests/support/StdoutCapture.h"

extern "C" {
#include <libavutil/time.h>
}

#include <cmath>
#include <csignal>
#include <functional>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <string>

using tvplaytest::Argv;
using tvplaytest::exitStatusOf;

namespace {

class TvPlayOptionsTest : public tvplaytest::OptionLayerTest {
protected:
    void SetUp() override {
        OptionLayerTest::SetUp();
        reset_tvplay_settings();
    }
    void TearDown() override {
        reset_tvplay_settings();
        OptionLayerTest::TearDown();
    }
    // The status the command line unwound with, or nothing.
    std::optional<int> parse(Argv args) {
        return exitStatusOf([&] { parse_options(nullptr, args.argc(), args.argv(), options, opt_input_file); });
    }
};

TEST_F(TvPlayOptionsTest, TheTableHoldsTheCommonRowsThenThePlayersOwn) {
    int rows = 0;
    while (options[rows].name) {
        ++rows;
    }
    EXPECT_EQ(rows, TVPLAY_OPTION_ROWS);
    EXPECT_STREQ(options[0].name, "L");
    EXPECT_STREQ(options[26].name, "sinks");
    EXPECT_STREQ(options[27].name, "x");
    EXPECT_STREQ(options[rows - 1].name, "autorotate");
    EXPECT_STREQ(find_option(options, "t")->help, "play  \"duration\" seconds of audio/video");
}

TEST_F(TvPlayOptionsTest, OptionsSetTheirSettingsAndBadValuesUnwindWithoutEndingTheProcess) {
    struct Case {
        Argv args;
        std::optional<int> status;
        std::string logLine;
        std::function<bool()> holds;
    };
    std::vector<Case> cases;
    cases.push_back({{"tvplay", "-x", "800", "-y", "600"}, std::nullopt, "",
                     [] { return screen_width == 800 && screen_height == 600; }});
    cases.push_back({{"tvplay", "-x", "0"}, 1, "", [] { return screen_width == 0; }});
    cases.push_back({{"tvplay", "-sync", "audio"}, std::nullopt, "", [] { return av_sync_type == AV_SYNC_AUDIO_MASTER; }});
    cases.push_back({{"tvplay", "-sync", "ext"}, std::nullopt, "", [] { return av_sync_type == AV_SYNC_EXTERNAL_CLOCK; }});
    cases.push_back({{"tvplay", "-sync", "bogus"}, std::nullopt, "Unknown value for sync: bogus",
                     [] { return av_sync_type == AV_SYNC_VIDEO_MASTER; }});
    cases.push_back({{"tvplay", "-codec:v", "h264"}, std::nullopt, "",
                     [] { return video_codec_name && std::string(video_codec_name) == "h264"; }});
    cases.push_back({{"tvplay", "-codec:a", "aac"}, std::nullopt, "",
                     [] { return audio_codec_name && std::string(audio_codec_name) == "aac"; }});
    cases.push_back({{"tvplay", "-codec", "h264"}, 1, "No media specifier was specified in 'h264' in option 'codec'",
                     [] { return video_codec_name == nullptr; }});
    cases.push_back({{"tvplay", "-codec:x", "h264"}, 1, "Invalid media specifier 'x' in option 'codec:x'",
                     [] { return video_codec_name == nullptr; }});
    cases.push_back({{"tvplay", "-f", "nosuchformat"}, 1, "Unknown input format: nosuchformat",
                     [] { return file_iformat == nullptr; }});
    cases.push_back({{"tvplay", "-f", "mpegts"}, std::nullopt, "",
                     [] { return file_iformat && std::string(file_iformat->name) == "mpegts"; }});
    cases.push_back({{"tvplay", "-showmode", "waves"}, std::nullopt, "", [] { return show_mode == SHOW_MODE_WAVES; }});
    cases.push_back({{"tvplay", "-showmode", "2"}, std::nullopt, "", [] { return show_mode == SHOW_MODE_RDFT; }});
    cases.push_back({{"tvplay", "-showmode", "3"}, 1, "", [] { return show_mode == SHOW_MODE_NONE; }});
    cases.push_back({{"tvplay", "-ss", "1.5", "-t", "2"}, std::nullopt, "",
                     [] { return start_time == 1500000 && duration == 2000000; }});
    cases.push_back({{"tvplay", "-an", "-framedrop", "-nodisp", "-loop", "0"}, std::nullopt, "",
                     [] { return audio_disable == 1 && framedrop == 1 && display_disable == 1 && loop == 0; }});
    cases.push_back({{"tvplay", "-fflags", "nobuffer", "-threads", "2"}, std::nullopt, "", [] {
                         const AVDictionaryEntry* f = av_dict_get(format_opts, "fflags", nullptr, 0);
                         const AVDictionaryEntry* t = av_dict_get(codec_opts, "threads", nullptr, 0);
                         return f && std::string(f->value) == "nobuffer" && t && std::string(t->value) == "2";
                     }});
    cases.push_back({{"tvplay", "-vst", "v:0", "-window_title", "Hall"}, std::nullopt, "", [] {
                         return wanted_stream_spec[AVMEDIA_TYPE_VIDEO] &&
                                std::string(wanted_stream_spec[AVMEDIA_TYPE_VIDEO]) == "v:0" && window_title &&
                                std::string(window_title) == "Hall";
                     }});
    cases.push_back({{"tvplay", "a.mp4", "b.mp4"}, std::nullopt,
                     "Argument 'b.mp4' provided as input filename, but 'a.mp4' was already specified.",
                     [] { return input_filename && std::string(input_filename) == "a.mp4"; }});
    cases.push_back({{"tvplay", "-"}, std::nullopt, "",
                     [] { return input_filename && std::string(input_filename) == "pipe:"; }});
    for (Case& c : cases) {
        const std::string line = c.args.storage.size() > 1 ? c.args.storage[1] + " " + c.args.storage.back() : "";
        EXPECT_EQ(parse(c.args), c.status) << line;
        if (!c.logLine.empty()) {
            EXPECT_TRUE(logged(c.logLine)) << line;
        }
        EXPECT_TRUE(c.holds()) << line;
        reset_tvplay_settings();
        uninit_opts();
    }
}

TEST_F(TvPlayOptionsTest, AnInformationRowReturnsFromTheEntryWithoutAPlayer) {
    Argv args{"tvplay", "-loglevel", "error", "-version", "clip.mp4"};
    std::string printed = tess::test::captureStdout([&] { EXPECT_EQ(tvplay(args.argc(), args.argv(), nullptr), 0); });
    EXPECT_EQ(tvplay_state.load(), nullptr);
    EXPECT_EQ(input_filename, nullptr);
    EXPECT_NE(printed.find("tvplay version"), std::string::npos) << printed;
}

TEST_F(TvPlayOptionsTest, OnceEnteredInterruptAndTerminateEndTheProcessWith123) {
    for (int signalNumber : {SIGINT, SIGTERM}) {
        auto enterThenSignal = [signalNumber] {
            Argv args{"tvplay", "-loglevel", "quiet", "-version", "clip.mp4"};
            tess::test::captureStdout([&] { tvplay(args.argc(), args.argv(), nullptr); });
            std::raise(signalNumber);
        };
        EXPECT_EXIT(enterThenSignal(), ::testing::ExitedWithCode(kSignalExitStatus), "") << "signal " << signalNumber;
    }
}

// Inside the program the signals end it in order: the entry leaves a
// handler the process has alone.
TEST_F(TvPlayOptionsTest, EnteredInsideAProgramThatHandlesTheSignalsTheProgramsHandlersStay) {
    constexpr int kProgramsStatus = 7;
    for (int signalNumber : {SIGINT, SIGTERM}) {
        auto handleThenEnterThenSignal = [signalNumber] {
            struct sigaction own {};
            own.sa_handler = +[](int) { _exit(kProgramsStatus); };
            sigemptyset(&own.sa_mask);
            if (sigaction(signalNumber, &own, nullptr) != 0) {
                _exit(2);
            }
            Argv args{"tvplay", "-loglevel", "quiet", "-version", "clip.mp4"};
            tess::test::captureStdout([&] { tvplay(args.argc(), args.argv(), nullptr); });
            std::raise(signalNumber);
            _exit(3);
        };
        EXPECT_EXIT(handleThenEnterThenSignal(), ::testing::ExitedWithCode(kProgramsStatus), "")
            << "signal " << signalNumber;
    }
}

TEST(TvPlayDisplayRect, PicturesAreFittedAndCentredInTheArea) {
    struct Case {
        int areaW, areaH, picW, picH;
        AVRational sar;
        MP_Rect want;
    };
    const Case cases[] = {
        {640, 480, 1920, 1080, {1, 1}, {0, 60, 640, 360}},
        {640, 480, 1920, 1080, {0, 1}, {0, 60, 640, 360}},
        {640, 480, 480, 640, {1, 1}, {140, 0, 360, 480}},
        {640, 480, 720, 576, {16, 15}, {0, 0, 640, 480}},
        {100, 100, 1, 1000, {1, 1}, {50, 0, 1, 100}},
    };
    for (const Case& c : cases) {
        MP_Rect rect{};
        calculate_display_rect(&rect, 0, 0, c.areaW, c.areaH, c.picW, c.picH, c.sar);
        EXPECT_EQ(rect.x, c.want.x) << c.picW << "x" << c.picH;
        EXPECT_EQ(rect.y, c.want.y) << c.picW << "x" << c.picH;
        EXPECT_EQ(rect.w, c.want.w) << c.picW << "x" << c.picH;
        EXPECT_EQ(rect.h, c.want.h) << c.picW << "x" << c.picH;
    }
}

// A state with free-running clocks, as the refresh step sees it.
struct TimingState {
    TimingState() {
        init_clock(&is.vidclk, &is.vidclk.serial);
        init_clock(&is.audclk, &is.audclk.serial);
        init_clock(&is.extclk, &is.extclk.serial);
        is.max_frame_duration = 10.0;
    }
    VideoState is{};
    AVStream stream{};
};

// The audio and the video clock set at one instant: the clocks run in real
// time, so set one after the other they would differ by the time between
// the two calls as well (a millisecond and more on a loaded machine).
void setClocks(VideoState& is, double audio, double video) {
    const double now = av_gettime_relative() / 1000000.0;
    set_clock_at(&is.audclk, audio, 0, now);
    set_clock_at(&is.vidclk, video, 0, now);
}

TEST(TvPlayTiming, TheDelayFollowsTheMasterClock) {
    TimingState t;
    t.is.av_sync_type = AV_SYNC_VIDEO_MASTER;
    t.is.video_st = &t.stream;
    EXPECT_DOUBLE_EQ(compute_target_delay(0.03, &t.is), 0.03);

    t.is.av_sync_type = AV_SYNC_AUDIO_MASTER;
    t.is.audio_st = &t.stream;
    setClocks(t.is, 100.0, 100.2);
    EXPECT_NEAR(compute_target_delay(0.04, &t.is), 0.08, 1e-3);
    setClocks(t.is, 100.0, 99.8);
    EXPECT_NEAR(compute_target_delay(0.04, &t.is), 0.0, 1e-3);
    // A long delay is lengthened by the difference rather than doubled.
    setClocks(t.is, 100.0, 100.2);
    EXPECT_NEAR(compute_target_delay(0.2, &t.is), 0.4, 1e-3);
    // Too far apart to correct.
    setClocks(t.is, 100.0, 120.0);
    EXPECT_DOUBLE_EQ(compute_target_delay(0.04, &t.is), 0.04);
}

TEST(TvPlayTiming, APicturesDurationIsTheStepToTheNextUnlessThatIsImplausible) {
    TimingState t;
    QueuedFrame first{};
    QueuedFrame next{};
    first.duration = 0.04;
    first.pts = 1.0;
    next.pts = 1.03;
    EXPECT_NEAR(vp_duration(&t.is, &first, &next), 0.03, 1e-9);
    next.pts = 21.0;
    EXPECT_DOUBLE_EQ(vp_duration(&t.is, &first, &next), 0.04);
    next.pts = NAN;
    EXPECT_DOUBLE_EQ(vp_duration(&t.is, &first, &next), 0.04);
    next.pts = 0.5;
    EXPECT_DOUBLE_EQ(vp_duration(&t.is, &first, &next), 0.04);
    next.serial = 1;
    EXPECT_DOUBLE_EQ(vp_duration(&t.is, &first, &next), 0.0);
}

TEST(TvPlayTiming, PauseStopsEveryClockAndStepUnpausesForOnePicture) {
    TimingState t;
    stream_toggle_pause(&t.is);
    EXPECT_EQ(t.is.paused.load(), 1);
    EXPECT_EQ(t.is.vidclk.paused.load(), 1);
    EXPECT_EQ(t.is.audclk.paused.load(), 1);
    EXPECT_EQ(t.is.extclk.paused.load(), 1);
    step_to_next_frame(&t.is);
    EXPECT_EQ(t.is.paused.load(), 0);
    EXPECT_EQ(t.is.vidclk.paused.load(), 0);
    EXPECT_EQ(t.is.step, 1);
}

// Two queued pictures 30 ms apart, video master, as the refresh step finds
// them once the decoder thread has pushed them.
struct RefreshState {
    RefreshState() {
        EXPECT_EQ(MP_Init(0), 0);
        savedStatus = show_status;
        show_status = 0;
        EXPECT_EQ(packet_queue_init(&is.videoq), 0);
        EXPECT_EQ(frame_queue_init(&is.pictq, &is.videoq, VIDEO_PICTURE_QUEUE_SIZE, 1), 0);
        packet_queue_start(&is.videoq);
        init_clock(&is.vidclk, &is.videoq.serial);
        init_clock(&is.extclk, &is.extclk.serial);
        is.av_sync_type = AV_SYNC_VIDEO_MASTER;
        is.video_st = &stream;
        is.max_frame_duration = 10.0;
        is.show_mode = SHOW_MODE_VIDEO;
        is.play_view.store(&view);
        for (double pts : {1.0, 1.03}) {
            QueuedFrame* vp = frame_queue_peek_writable(&is.pictq);
            vp->bmp = MP_CreateYUVOverlay(16, 16, 0, nullptr);
            vp->allocated = 1;
            vp->width = vp->height = 16;
            vp->sar = AVRational{1, 1};
            vp->pts = pts;
            vp->duration = 0.04;
            vp->serial = is.videoq.serial.load();
            frame_queue_push(&is.pictq);
        }
        MP_ForgetDisplayedPicture();
    }
    ~RefreshState() {
        frame_queue_destory(&is.pictq);
        packet_queue_destroy(&is.videoq);
        av_free(screen);
        screen = nullptr;
        show_status = savedStatus;
    }
    // The pts of the picture the step handed off, or NaN when none.
    double shownPts() {
        uint8_t* data = nullptr;
        uint64_t size = 0;
        int width = 0, height = 0, format = 0;
        double pts = NAN;
        if (!MP_TakeDisplayedPicture(&data, &size, &width, &height, &pts, &format)) {
            return NAN;
        }
        std::free(data);
        return pts;
    }

    VideoState is{};
    AVStream stream{};
    tvplaytest::IdleView view;
    int savedStatus = 1;
};

TEST(TvPlayRefresh, PicturesAreShownWhenDueAndAForcedRefreshShowsTheLastAgainWithoutMovingTheTimer) {
    RefreshState t;
    auto now = [] { return av_gettime_relative() / 1000000.0; };
    double remaining = REFRESH_RATE;
    video_refresh(&t.is, &remaining);
    EXPECT_DOUBLE_EQ(t.shownPts(), 1.0);
    EXPECT_FALSE(std::isnan(get_clock(&t.is.vidclk)));

    // The next picture is due 30 ms after the timer: not yet.
    t.is.frame_timer = now() + 10.0;
    const double timer = t.is.frame_timer;
    remaining = 100.0;
    video_refresh(&t.is, &remaining);
    EXPECT_TRUE(std::isnan(t.shownPts()));
    EXPECT_LE(remaining, 10.03 + 1e-9);
    EXPECT_GT(remaining, 9.9);

    t.is.force_refresh = 1;
    remaining = REFRESH_RATE;
    video_refresh(&t.is, &remaining);
    EXPECT_DOUBLE_EQ(t.shownPts(), 1.0);
    EXPECT_DOUBLE_EQ(t.is.frame_timer, timer);
    EXPECT_EQ(t.is.force_refresh, 0);

    // Once its 30 ms have passed it is shown, and the timer moves by them.
    t.is.frame_timer = now() - 0.031;
    const double due = t.is.frame_timer + 0.03;
    remaining = REFRESH_RATE;
    video_refresh(&t.is, &remaining);
    EXPECT_DOUBLE_EQ(t.shownPts(), 1.03);
    EXPECT_NEAR(t.is.frame_timer, due, 1e-9);
    EXPECT_EQ(t.is.frame_drops_late, 0);
}

TEST(TvPlayRefresh, ADetachedViewEndsTheStepAtOnce) {
    RefreshState t;
    t.is.play_view.store(nullptr);
    double remaining = REFRESH_RATE;
    video_refresh(&t.is, &remaining);
    EXPECT_TRUE(std::isnan(t.shownPts()));
    EXPECT_EQ(frame_queue_nb_remaining(&t.is.pictq), 2);
}

TEST(TvPlayHelpers, NamesAndArithmetic) {
    EXPECT_STREQ(AVPixelFormat_to_string(AV_PIX_FMT_YUV420P), "AV_PIX_FMT_YUV420P");
    EXPECT_STREQ(AVPixelFormat_to_string(AV_PIX_FMT_YUVJ420P), "AV_PIX_FMT_YUVJ420P");
    EXPECT_STREQ(AVPixelFormat_to_string(AV_PIX_FMT_NV12), "AV_PIX_FMT_NV12");
    EXPECT_STREQ(AVPixelFormat_to_string(AV_PIX_FMT_NV21), "AV_PIX_FMT_NV21");
    EXPECT_STREQ(AVPixelFormat_to_string(AV_PIX_FMT_YUV444P), "Please add supporting to AVPixelFormat!");
    EXPECT_EQ(compute_mod(-3, 524288), 524285);
    EXPECT_EQ(compute_mod(524290, 524288), 2);
}

TEST(TvPlayTeardown, WithoutAPlayerTheEntriesOnlyCloseTheOptionLayer) {
    av_dict_set(&codec_opts, "threads", "2", 0);
    stop_video_play();
    std::string printed = tess::test::captureStdout([] {
        event_loop();
        stop_event_loop();
    });
    EXPECT_EQ(printed.rfind("stream_close ", 0), 0u) << printed;
    EXPECT_EQ(codec_opts, nullptr);
    EXPECT_EQ(tvplay_state.load(), nullptr);
}

TEST(TvPlayInput, RealTimeInputsAreKnownByFormatOrAddress) {
    AVFormatContext* ic = avformat_alloc_context();
    ASSERT_NE(ic, nullptr);
    ic->iformat = av_find_input_format("rtsp");
    EXPECT_EQ(is_realtime(ic), 1);
    ic->iformat = av_find_input_format("mp4");
    EXPECT_EQ(is_realtime(ic), 0);
    avformat_free_context(ic);
}

}  // namespace
