// The standalone player end to end: started through the media layer's
// dormant entry on a clip served over RTSP (GStreamer's RTSP server) and
// HTTP (python3's http.server) on loopback, or on a camera view's own
// header and packets; its pictures reach the hand-off and match a decode
// of the same clip made apart from the player; then it is stopped and torn
// down.
#include "app/tvplay/TvPlay.h"

#include "app/video/LiveFeed.h"
#include "app/video/MediaLayer.h"
#include "app/video/TvPlayEntry.h"
#include "app/video/VideoPlayer.h"
#include "tests/app/tvplay/TvPlayTestViews.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"
#include "tests/support/media/MediaReference.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace media = tess::test::media;

namespace {

constexpr auto kPictureDeadline = std::chrono::seconds(60);

// A camera view as the player module reaches it: wants sound, counts what
// the player tells it, and is the feed that hands out the packets a test
// queued.
class TestView : public tvplaytest::IdleView, public video::LiveFeed {
public:
    video::LiveFeed* getLiveFeed() override { return this; }
    ~TestView() override {
        for (t_VideoPacket& packet : packets) {
            std::free(packet.data);
        }
    }
    t_VideoHeader getVideoHeader() override { return header; }
    t_VideoPacket getVideoPacket() override {
        std::lock_guard<std::mutex> guard(lock);
        if (packets.empty()) {
            return t_VideoPacket();
        }
        t_VideoPacket packet = packets.front();
        packets.pop_front();
        return packet;
    }
    bool getIsHaveSound() override { return true; }
    void playFailed() override { failures++; }
    uint8_t* getExtradata1() override { return videoExtradata.empty() ? nullptr : videoExtradata.data(); }
    void setRecorderInfo(AVCodecContext*, int, AVRational, AVCodecContext*, int, AVRational) override {
        recorderInfos++;
    }
    void setRecorderInfo2(int, uint32_t, int, int, AVRational, const std::string&, int, uint32_t, int, int, AVRational,
                          const std::string&) override {
        recorderInfos++;
    }
    void addPacket(AVPacket* packet) override {
        if (packet && packet->size > 0) {
            tapped++;
        } else {
            emptyTaps++;
        }
    }
    void addPacket2(int, int64_t, int, const std::string& payload) override {
        if (!payload.empty()) {
            tapped++;
        }
    }

    std::mutex lock;
    std::deque<t_VideoPacket> packets;  // guarded by lock
    t_VideoHeader header{};
    std::vector<uint8_t> videoExtradata;
    std::atomic<int> failures{0};
    std::atomic<int> recorderInfos{0};
    std::atomic<int> tapped{0};
    std::atomic<int> emptyTaps{0};
};

struct Picture {
    std::string bytes;
    int width = 0;
    int height = 0;
    int format = -1;
    double pts = 0;
};

class TvPlayE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { registerTvPlayArea(); }
    void TearDown() override {
        tvPlayStop();
        tvPlayShutdown();
        setTvPlayHooks(TvPlayHooks{});
    }

    bool makeClip(const std::string& name, bool audio, std::string* path,
                  media::Container container = media::Container::Mp4) {
        media::ClipSpec spec;
        spec.container = container;
        spec.width = 320;
        spec.height = 240;
        spec.videoFrames = 50;
        // The player drops what it reads while probing a URL input (no
        // buffering), so it needs a key frame after that.
        spec.keyFrameInterval = 5;
        spec.audio = audio;
        *path = home.file(name);
        return media::makeClip(spec, *path) && media::decodeVideo(*path, &reference);
    }

    // True while a player runs with its picture queue.
    static bool playerRuns() {
        VideoState* is = tvplay_state.load();
        return is && is->pictq.mutex && is->pictq.cond;
    }

    // Polls the hand-off as the live player does, until a picture comes;
    // false at the deadline or once no player runs.
    bool waitForPicture(Picture* out) {
        bool got = false;
        (void)tess::test::waitUntil([&] {
            uint8_t* data = nullptr;
            uint64_t size = 0;
            int taken = 0;
            tvPlayUIUpdate(&data, &size, &out->width, &out->height, &taken, &out->pts, &out->format);
            if (taken) {
                out->bytes.assign(reinterpret_cast<char*>(data), size);
                std::free(data);
                got = true;
            }
            return got || !playerRuns();
        }, kPictureDeadline);
        return got;
    }

    // The index of the reference picture the hand-off's equals, or -1.
    int referenceIndexOf(const Picture& picture) const {
        for (size_t i = 0; i < reference.pictures.size(); ++i) {
            if (reference.pictures[i] == picture.bytes) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    void expectPicturesOfTheClip() {
        int matched = 0;
        for (int i = 0; i < 3; ++i) {
            Picture picture;
            ASSERT_TRUE(waitForPicture(&picture));
            EXPECT_EQ(picture.width, 320);
            EXPECT_EQ(picture.height, 240);
            EXPECT_EQ(picture.format, AV_PIX_FMT_YUV420P);
            EXPECT_EQ(picture.bytes.size(), 320u * 240u * 3u / 2u);
            matched += referenceIndexOf(picture) >= 0 ? 1 : 0;
        }
        EXPECT_EQ(matched, 3);
    }

    // Plays on (polling the hand-off) until the stream thread has met the
    // end of its input.
    bool playToTheEnd() {
        bool ended = false;
        (void)tess::test::waitUntil([&] {
            VideoState* is = tvplay_state.load();
            if (!is) {
                return true;
            }
            if (is->eof.load()) {
                ended = true;
                return true;
            }
            Picture picture;
            uint8_t* data = nullptr;
            uint64_t size = 0;
            int got = 0;
            tvPlayUIUpdate(&data, &size, &picture.width, &picture.height, &got, &picture.pts, &picture.format);
            if (got) {
                std::free(data);
            }
            return !playerRuns();
        }, kPictureDeadline);
        return ended;
    }

    // Stops and tears the player down, as the camera view does.
    void tearDownPlayer() {
        tvPlayStop();
        tvPlayShutdown();
        EXPECT_EQ(tvplay_state.load(), nullptr);
        uint8_t* data = nullptr;
        uint64_t size = 0;
        int width = 0, height = 0, got = 1, format = 0;
        double pts = 0;
        tvPlayUIUpdate(&data, &size, &width, &height, &got, &pts, &format);
        EXPECT_EQ(got, 0);
    }

    // Makes the MPEG-TS clip and serves the test home over python3's HTTP
    // server, which answers no ranges, so the player reads it front to back.
    // The server listens on a port the system picks and prints it.
    void serveClipOverHttp(tess::test::ProgramRunner& server, const char* log, std::string* url) {
        std::string clip;
        ASSERT_TRUE(makeClip("clip.ts", true, &clip, media::Container::Ts));
        const char* const script = "import functools, http.server, sys\n"
                                   "handler = functools.partial(http.server.SimpleHTTPRequestHandler, "
                                   "directory=sys.argv[1])\n"
                                   "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)\n"
                                   "print('serving on %d' % server.server_address[1], flush=True)\n"
                                   "server.serve_forever()\n";
        ASSERT_TRUE(server.start({"/usr/bin/python3", "-u", "-c", script, home.path()}, tess::test::artifactPath(log)));
        const uint16_t port = server.waitForPort("serving on ");
        ASSERT_NE(port, 0) << server.output();
        *url = "http://127.0.0.1:" + std::to_string(port) + "/clip.ts";
    }

    media::VideoDecode reference;
};

TEST_F(TvPlayE2ETest, PicturesOfAClipServedOverHttpReachTheHandOffAndASecondEntryReturns) {
    tess::test::ProgramRunner server;
    std::string url;
    ASSERT_NO_FATAL_FAILURE(serveClipOverHttp(server, "tvplay-http.log", &url));

    TestView view;
    tvPlayVideo(url.c_str(), &view);
    VideoState* running = tvplay_state.load();
    ASSERT_NE(running, nullptr);
    expectPicturesOfTheClip();

    // A second entry while one plays changes nothing.
    std::vector<std::string> items = {"tvplay", url};
    std::vector<char*> argv = {items[0].data(), items[1].data(), nullptr};
    EXPECT_EQ(tvplay(2, argv.data(), &view), 0);
    EXPECT_EQ(tvplay_state.load(), running);

    EXPECT_GT(view.tapped.load(), 0);
    EXPECT_EQ(view.recorderInfos.load(), 1);
    // Reads at the end of the input fail; the recording tap never sees them.
    ASSERT_TRUE(playToTheEnd());
    EXPECT_EQ(view.emptyTaps.load(), 0);
    tearDownPlayer();
    EXPECT_EQ(view.failures.load(), 0);  // detached before its thread ended
}

TEST_F(TvPlayE2ETest, TheLivePlayersThreadHandsOnEachPictureOfTheStandalonePlayerAsARecord) {
    tess::test::ProgramRunner server;
    std::string url;
    ASSERT_NO_FATAL_FAILURE(serveClipOverHttp(server, "tvplay-poll-http.log", &url));
    TestView view;
    tvPlayVideo(url.c_str(), &view);
    ASSERT_NE(tvplay_state.load(), nullptr);

    // The poll the live player's thread runs while the standalone player
    // draws: it ends when the player stops running.
    std::vector<VideoPlayer::VideoPlayerData*> records;
    const auto deadline = std::chrono::steady_clock::now() + kPictureDeadline;
    VideoPlayer::pollStandalonePictures(
        [&] { return records.size() < 3 && std::chrono::steady_clock::now() < deadline; },
        [&](VideoPlayer::VideoPlayerData* record) { records.push_back(record); });
    ASSERT_EQ(records.size(), 3u);
    for (VideoPlayer::VideoPlayerData* record : records) {
        EXPECT_EQ(record->width, 320);
        EXPECT_EQ(record->height, 240);
        EXPECT_EQ(record->format, AV_PIX_FMT_YUV420P);
        ASSERT_EQ(record->size, 320u * 240u * 3u / 2u);
        Picture picture;
        picture.bytes.assign(reinterpret_cast<char*>(record->data), record->size);
        EXPECT_GE(referenceIndexOf(picture), 0) << "a picture of the clip";
        VideoPlayer::freeVideoPlayerData(record);
    }
    tearDownPlayer();
}

TEST_F(TvPlayE2ETest, PicturesOfAClipServedOverRtspReachTheHandOffAndThePlayerStartsAgainAfterTeardown) {
    std::string clip;
    ASSERT_TRUE(makeClip("clip.mp4", false, &clip));
    tess::test::ProgramRunner server;
    ASSERT_TRUE(server.start({"/usr/bin/python3", "-u", tess::test::inputPath("app/tvplay", "rtsp_server.py"), clip},
                             tess::test::artifactPath("tvplay-rtsp.log")));
    const uint16_t port = server.waitForPort("rtsp server ready on ");
    ASSERT_NE(port, 0) << server.output();

    const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/clip";
    for (int run = 0; run < 2; ++run) {
        TestView view;
        tvPlayVideo(url.c_str(), &view);
        ASSERT_NE(tvplay_state.load(), nullptr);
        expectPicturesOfTheClip();
        tearDownPlayer();
    }
}

TEST_F(TvPlayE2ETest, PicturesOfTheCameraViewsOwnStreamReachTheHandOff) {
    std::string clip;
    ASSERT_TRUE(makeClip("clip.mp4", false, &clip));
    TestView view;
    // The view's header and packets, as a camera stream brings them.
    AVFormatContext* ic = nullptr;
    ASSERT_EQ(avformat_open_input(&ic, clip.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(ic, nullptr), 0);
    const AVStream* st = ic->streams[0];
    ASSERT_EQ(st->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
    view.header.video_codec_tag = MKTAG('a', 'v', 'c', '1');
    view.header.width = 320;
    view.header.height = 240;
    view.header.time_base = 1000;
    view.header.video_extra_size = static_cast<uint16_t>(st->codecpar->extradata_size);
    view.videoExtradata.assign(st->codecpar->extradata, st->codecpar->extradata + st->codecpar->extradata_size);
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(ic, pkt) >= 0) {
        if (pkt->stream_index == 0) {
            t_VideoPacket packet;
            packet.type = (pkt->flags & AV_PKT_FLAG_KEY) ? kVideoPacketKeyFrame : 0;
            packet.timestamp = static_cast<uint32_t>(av_rescale_q(pkt->pts, st->time_base, AVRational{1, 1000}));
            packet.data_size = static_cast<uint32_t>(pkt->size);
            packet.data = static_cast<uint8_t*>(std::malloc(pkt->size));
            std::memcpy(packet.data, pkt->data, pkt->size);
            view.packets.push_back(packet);
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ic);

    tvPlayVideo("/local/play.fm", &view);
    ASSERT_NE(tvplay_state.load(), nullptr);
    expectPicturesOfTheClip();
    EXPECT_EQ(view.recorderInfos.load(), 1);
    EXPECT_GT(view.tapped.load(), 0);
    tearDownPlayer();
}

}  // namespace
