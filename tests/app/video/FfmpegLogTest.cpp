#include "app/video/FfmpegLog.h"

#include "tests/support/LogCapture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <thread>

namespace {

class FfmpegLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        installFfmpegLogCallback();
        savedLevel = av_log_get_level();
        av_log_set_level(AV_LOG_INFO);
    }
    void TearDown() override { av_log_set_level(savedLevel); }
    int savedLevel = AV_LOG_INFO;
};

TEST_F(FfmpegLogTest, SecretsInFfmpegLinesReachTheLogMasked) {
    const std::pair<const char*, const char*> cases[] = {
        {"Failed to open rtsp://admin:hunter2@127.0.0.1:8554/live",
         "Failed to open rtsp://***@127.0.0.1:8554/live"},
        {"option password=hunter2 set", "option password=*** set"},
        {"http://127.0.0.1/a?user=me&Auth_Token=abc123&x=1",
         "http://127.0.0.1/a?user=me&Auth_Token=***&x=1"},
        {R"(reply {"user":"a","password":"hunter2"})", R"(reply {"user":"a","password":"***"})"},
        {"not_a_password =x", "not_a_password =x"},
        {"plain line", "plain line"},
    };
    for (const auto& [input, expected] : cases) {
        tess::test::LogCapture capture;
        av_log(nullptr, AV_LOG_ERROR, "%s\n", input);
        EXPECT_EQ(capture.lines(), std::vector<std::string>{expected}) << input;
    }
}

TEST_F(FfmpegLogTest, ALineSplitOverCallsIsMaskedWhole) {
    tess::test::LogCapture capture;
    av_log(nullptr, AV_LOG_WARNING, "open rtsp://admin:hun");
    av_log(nullptr, AV_LOG_WARNING, "ter2@127.0.0.1/");
    EXPECT_TRUE(capture.lines().empty());
    av_log(nullptr, AV_LOG_WARNING, "live\nsecond ");
    av_log(nullptr, AV_LOG_WARNING, "line\n");
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"open rtsp://***@127.0.0.1/live", "second line"}));
}

TEST_F(FfmpegLogTest, MessagesCarryTheirContextPrefix) {
    AVCodecContext* ctx = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
    ASSERT_NE(ctx, nullptr);
    tess::test::LogCapture capture;
    av_log(ctx, AV_LOG_ERROR, "bad slice\n");
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string line = capture.lines()[0];
    EXPECT_EQ(line.rfind("[h264 @ ", 0), 0u) << line;
    EXPECT_NE(line.find("] bad slice"), std::string::npos) << line;
    avcodec_free_context(&ctx);
}

TEST_F(FfmpegLogTest, MessagesAboveTheLogLevelAreDropped) {
    tess::test::LogCapture capture;
    av_log_set_level(AV_LOG_ERROR);
    av_log(nullptr, AV_LOG_INFO, "info dropped\n");
    av_log(nullptr, AV_LOG_ERROR, "error kept\n");
    av_log(nullptr, AV_LOG_ERROR | AV_LOG_C(134), "coloured error kept\n");
    av_log(nullptr, AV_LOG_INFO | AV_LOG_C(134), "coloured info dropped\n");
    av_log_set_level(AV_LOG_DEBUG);
    av_log(nullptr, AV_LOG_DEBUG, "debug kept\n");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"error kept", "coloured error kept", "debug kept"}));
}

TEST_F(FfmpegLogTest, EachThreadKeepsItsOwnUnfinishedLine) {
    tess::test::LogCapture capture;
    av_log(nullptr, AV_LOG_ERROR, "main ");
    std::thread other([] { av_log(nullptr, AV_LOG_ERROR, "other line\n"); });
    other.join();
    av_log(nullptr, AV_LOG_ERROR, "line\n");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"other line", "main line"}));
}

TEST_F(FfmpegLogTest, InstallingAgainKeepsTheFirstInstallation) {
    av_log_set_callback(av_log_default_callback);
    installFfmpegLogCallback();
    tess::test::LogCapture capture;
    av_log(nullptr, AV_LOG_ERROR, "to stderr\n");
    EXPECT_TRUE(capture.lines().empty());
    av_log_set_callback(ffmpeg_log_callback);
}

} // namespace
