// The timelapse player node in a real window, fed by a camera view of the
// test's own with the header, set-up data and packets of real clips (made
// by gst-launch-1.0, taken apart by the media helper): its stream thread
// decodes them, and the drawn picture is compared with the frame python3
// computes from the helper's raw YUV with the programs' matrix. Recordings
// are stamped with the stepped engine clock and read back with libavformat,
// mediainfo and the helper.
#include "app/video/TimelapsePlayer.h"

#include "app/common/Globals.h"
#include "app/video/LiveFeed.h"
#include "app/video/MemoryInput.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Clock.h"
#include "engine/base/RefPtr.h"
#include "tests/app/video/VideoNodeGLTest.h"
#include "tests/app/video/VideoTestFrames.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/Wait.h"
#include "tests/support/media/ClipPackets.h"
#include "tests/support/media/MediaReference.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace tess::test {
namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine; every wait ends at its event.
constexpr auto kEventTimeout = 30s;

// The camera view's side: a header, set-up data and a packet queue that the
// test fills, and what the player asked of it. Every call comes from the
// player's stream thread except showSpeedVideo (main thread).
class ClipView : public video::TimelapseViewLink, public video::LiveFeed {
public:
    void setClip(const media::ClipPackets& clip) {
        stream.change([&](Stream& now) {
            now.header = clip.header;
            now.extradata = clip.videoExtradata;
        });
    }
    void setHeader(const t_VideoHeader& given) {
        stream.change([&](Stream& now) { now.header = given; });
    }
    void queue(const media::ClipPacket& packet) { queueRecord(media::viewPacket(packet)); }
    // A record as it stands (its data, if any, malloc'd: the taker frees it).
    void queueRecord(const t_VideoPacket& record) {
        stream.change([&](Stream& now) {
            now.packets.push_back(record);
            now.handedSinceEmpty = true;
        });
    }
    // Until the queue is empty and the player came back for more after the
    // last packet: that packet's turn (recording, decoding, publishing) is
    // done.
    bool waitDrained() {
        return stream.waitFor([](const Stream& now) { return now.packets.empty() && !now.handedSinceEmpty; },
                              kEventTimeout);
    }
    // Until the player asked for the header `count` times in all.
    bool waitHeaderAsks(int count) {
        return stream.waitFor([&](const Stream& now) { return now.headerAsks >= count; }, kEventTimeout);
    }
    // Until a run is in its packet loop and found the queue empty.
    bool waitEmptyAsk() {
        const int seen = stream.read([](const Stream& now) { return now.emptyAsks; });
        return stream.waitFor([&](const Stream& now) { return now.emptyAsks > seen; }, kEventTimeout);
    }
    int headerAskCount() {
        return stream.read([](const Stream& now) { return now.headerAsks; });
    }
    ~ClipView() override {
        stream.change([](Stream& now) {
            for (t_VideoPacket& packet : now.packets) {
                std::free(packet.data);
            }
        });
    }

    t_VideoHeader getVideoHeader() override {
        t_VideoHeader header{};
        stream.change([&](Stream& now) {
            ++now.headerAsks;
            header = now.header;
        });
        return header;
    }
    t_VideoPacket getVideoPacket() override {
        t_VideoPacket first{};
        stream.change([&](Stream& now) {
            if (now.packets.empty()) {
                now.handedSinceEmpty = false;
                ++now.emptyAsks;
                return;
            }
            first = now.packets.front();
            now.packets.pop_front();
        });
        return first;
    }
    uint8_t* getExtradata1() override {
        uint8_t* data = nullptr;
        stream.change([&](Stream& now) {
            data = now.extradata.empty() ? nullptr : reinterpret_cast<uint8_t*>(now.extradata.data());
        });
        return data;
    }
    void showSpeedVideo() override { ++speedVideoShown; }
    uint8_t* getExtradata2() override { return nullptr; }

    int speedVideoShown = 0; // main thread

private:
    // What the test hands the player and what the player asked of it.
    struct Stream {
        t_VideoHeader header{};
        std::string extradata;
        std::deque<t_VideoPacket> packets;
        bool handedSinceEmpty = false;
        int headerAsks = 0;
        int emptyAsks = 0;
    };
    Awaited<Stream> stream;
};

// One flat colour as a YUV420P frame.
FramePtr flatFrame(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
    FramePtr frame = paddedFrame(AV_PIX_FMT_YUV420P, width, height);
    for (int row = 0; row < height; ++row) {
        std::memset(frame->data[0] + row * frame->linesize[0], y, size_t(width));
    }
    for (int row = 0; row < height / 2; ++row) {
        std::memset(frame->data[1] + row * frame->linesize[1], u, size_t(width / 2));
        std::memset(frame->data[2] + row * frame->linesize[2], v, size_t(width / 2));
    }
    return frame;
}

// The picture bytes of a frame the way the drawing packs them, through the
// same converter the player uses for formats it does not carry.
std::string packedOf(const AVFrame* frame) {
    YuvFrameConverter converter;
    const AVFrame* carried = converter.carried(frame);
    if (carried == nullptr) {
        return std::string();
    }
    const YuvPictureLayout layout = yuvPictureLayout(carried->width, carried->height, carried->format);
    std::string bytes(layout.usedBytes, '\0');
    if (!copyYuvFrame(carried, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())) {
        return std::string();
    }
    return bytes;
}

// The packets' times of a file's first video stream, in milliseconds, and
// its stream count.
// The recording files (temp-XXXXXX.mp4) a player left in a folder.
std::vector<std::string> recordingFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, std::regex("temp-[A-Za-z0-9]{6}\\.mp4"))) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

bool recordedTimes(const std::string& path, std::vector<int64_t>* times, unsigned* streams) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) != 0) {
        return false;
    }
    bool ok = avformat_find_stream_info(input, nullptr) >= 0;
    *streams = input->nb_streams;
    AVPacket* packet = av_packet_alloc();
    while (ok && av_read_frame(input, packet) >= 0) {
        times->push_back(av_rescale_q(packet->pts, input->streams[packet->stream_index]->time_base, {1, 1000}));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return ok;
}

std::string mediainfoField(const std::string& inform, const std::string& path) {
    std::string text = runProgram({"mediainfo", "--Inform=" + inform, path}).output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

class TimelapsePlayerGLTest : public VideoNodeGLTest {
protected:
    void SetUp() override {
        VideoNodeGLTest::SetUp();
        savedWritablePath = WRITABLEPATH;
        WRITABLEPATH = home.path() + "/";
    }
    void TearDown() override {
        removePlayer();
        Clock::useSystem();
        WRITABLEPATH = savedWritablePath;
        VideoSpeedPlay::purgeSharedDrawing();
        VideoNodeGLTest::TearDown();
    }
    void removePlayer() {
        if (player != nullptr) {
            player->removeFromParentAndCleanup(true);
            player = nullptr;
        }
    }

    // A player of the given content size in the scene, reading `clipView`.
    VideoSpeedPlay* addPlayer(float width, float height, Vec2 position) {
        removePlayer();
        strTag_Camera_Info camera;
        camera.id = 77;
        player = VideoSpeedPlay::layer(camera);
        EXPECT_NE(player, nullptr);
        if (player == nullptr) return nullptr;
        player->setVideoPlayView(&clipView);
        player->setLiveFeed(&clipView);
        player->setVideoSize(Size(width, height));
        player->setPosition(position);
        scene->addChild(player);
        player->setLandscape(true);
        frame(); // a new per-frame callback first runs on the frame after this one
        return player;
    }
    // A player whose picture of w x h lands pixel for pixel on the window
    // from its bottom-left corner.
    VideoSpeedPlay* addPixelExactPlayer(int w, int h) {
        return addPlayer(float(w), float(h), Vec2(float(w - w / 2), float(h - h / 2)));
    }

    // A clip of w x h (no sound unless asked) taken apart for the view, and
    // the helper's reference decode of it.
    void makeClip(int w, int h, int frames, bool audio, media::ClipPackets* clip, media::VideoDecode* decode,
                  uint32_t timeOffsetMs = 0) {
        media::ClipSpec spec;
        spec.width = w;
        spec.height = h;
        spec.audio = audio;
        spec.videoFrames = frames;
        const std::string path = home.file("clip-" + std::to_string(w) + "x" + std::to_string(h) + ".mp4");
        ASSERT_TRUE(media::makeClip(spec, path));
        ASSERT_TRUE(media::demuxClip(path, clip, timeOffsetMs));
        ASSERT_TRUE(media::decodeVideo(path, decode));
        ASSERT_FALSE(decode->pictures.empty());
    }

    VideoSpeedPlay* player = nullptr;
    ClipView clipView;
    std::string savedWritablePath;
};

TEST_F(TimelapsePlayerGLTest, ANewPlayerIsIdleBehindItsHiddenPlaceholderAndEmptyText) {
    ASSERT_NE(addPlayer(320, 240, Vec2(200, 150)), nullptr);
    EXPECT_EQ(player->getCameraInfo().id, 77u);
    EXPECT_FALSE(player->isMiniScreen());
    Node* text = player->getChildByTag(VideoSpeedPlay::kLoadingTextTag);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getLocalZOrder(), VideoSpeedPlay::kLoadingTextZOrder);
    EXPECT_EQ(text->getPosition(), Vec2(160, 120));
    Sprite* placeholder = player->getVideoImage();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(player->getChildByTag(VideoSpeedPlay::kPlaceholderTag), placeholder);
    EXPECT_EQ(placeholder->getLocalZOrder(), VideoSpeedPlay::kPlaceholderZOrder);
    EXPECT_FALSE(placeholder->isVisible());
    // setLandscape fits the placeholder, whatever its argument.
    EXPECT_SIZE_EQ(640, 360, placeholder->getContentSize());
    EXPECT_FLOAT_EQ(placeholder->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(placeholder->getScaleY(), 0.5f);
    EXPECT_EQ(placeholder->getPosition(), Vec2(160, 120));
    player->setLandscape(false);
    EXPECT_FLOAT_EQ(placeholder->getScaleX(), 0.5f);
    EXPECT_TRUE(player->isClippingEnabled());

    EXPECT_TRUE(player->isStopped());
    EXPECT_TRUE(player->isThreadRunning());
    EXPECT_FALSE(player->getIsShowImage());
    EXPECT_EQ(player->getRunCount(), 0);
    // No run has its stream set up: nothing to record.
    player->startRecording();
    EXPECT_FALSE(player->getIsRecording());
    EXPECT_EQ(player->stopRecording().packets, 0);
    // The fit preferences are only kept.
    player->setFitToHeight();
    player->setScaleToFitSize(true);
    EXPECT_EQ(player->getFitMode(), VideoSpeedPlay::kFitToHeight);
    player->setVideoSize(Size(200, 100));
    EXPECT_EQ(text->getPosition(), Vec2(100, 50));
    frame();
    window->savePNG(artifact("timelapse-idle.png"));
}

// Real clips through the stream thread: an even I420 clip, one whose width
// and half width are no multiples of 4, and an odd 4:4:4 clip, which the
// player carries as I420.
TEST_F(TimelapsePlayerGLTest, AClipsPacketsAreDecodedAndTheNewestPictureIsDrawnAsTheMatrixGivesIt) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{320, 240}, {318, 238}, {321, 241}};
    int runs = 0;
    for (const Case& c : cases) {
        const std::string name = "timelapse-" + std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(name);
        media::ClipPackets clip;
        media::VideoDecode decode;
        ASSERT_NO_FATAL_FAILURE(makeClip(c.width, c.height, 4, false, &clip, &decode));
        clipView.setClip(clip);
        clipView.speedVideoShown = 0;
        ASSERT_NE(addPixelExactPlayer(c.width, c.height), nullptr);
        player->startVideo();
        // Packet by packet: once the decoder's delay is filled, each packet
        // sent brings out the next picture, and the frame after it shows
        // that picture exactly as python computes it.
        size_t shown = 0;
        for (const media::ClipPacket& packet : clip.packets) {
            clipView.queue(packet);
            ASSERT_TRUE(clipView.waitDrained());
            frame();
            if (!player->getIsShowImage()) {
                EXPECT_EQ(shown, 0u);
                continue;
            }
            ASSERT_LT(shown, decode.pictures.size());
            FramePtr picture = frameOfPicture(decode, decode.pictures[shown]);
            const std::string packed = packedOf(picture.get());
            ASSERT_FALSE(packed.empty());
            const std::string label = name + "-" + std::to_string(shown);
            ASSERT_NO_FATAL_FAILURE(compareWindow(label, packed, c.width, c.height, "i420", 3));
            if (decode.pixelFormat == AV_PIX_FMT_YUV444P) {
                // Close to the full-chroma picture but along the colour
                // edges that 4:2:0 blurs.
                ASSERT_NO_FATAL_FAILURE(
                    compareWindow(label, decode.pictures[shown], c.width, c.height, "444", 24, 0.08));
            }
            ++shown;
        }
        window->savePNG(artifact(name + ".png"));
        // The decoder holds back at most its reorder delay; nothing is
        // drained at the end.
        EXPECT_GE(shown, 1u);
        EXPECT_LT(shown, clip.packets.size());
        EXPECT_EQ(player->getRunCount(), 1);
        ++runs;

        int width = 0, height = 0, format = -1;
        player->getPictureInfo(&width, &height, &format);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(format, AV_PIX_FMT_YUV420P);
        Sprite* sprite = player->getVideoImage();
        ASSERT_NE(sprite, nullptr);
        EXPECT_SIZE_EQ(float(c.width), float(c.height), sprite->getContentSize());
        EXPECT_TRUE(sprite->isVisible());
        EXPECT_EQ(sprite->getGLProgramState(), VideoSpeedPlay::sharedProgramState());
        EXPECT_EQ(VideoSpeedPlay::sharedProgramFormat(), AV_PIX_FMT_YUV420P);
        EXPECT_EQ(clipView.speedVideoShown, 1);
        EXPECT_EQ(player->getChildByTag(VideoSpeedPlay::kLoadingTextTag), nullptr);
        EXPECT_EQ(player->getChildByTag(VideoSpeedPlay::kPlaceholderTag), nullptr);
        // Later pictures do not tell the view again.
        frame();
        EXPECT_EQ(clipView.speedVideoShown, 1);
        player->stopVideo();
    }
    EXPECT_EQ(runs, 3);
}

TEST_F(TimelapsePlayerGLTest, AnOddNv12PictureIsPublishedInWholePairsAndDrawnWithTheNv12Program) {
    media::ClipPackets clip;
    media::VideoDecode decode;
    ASSERT_NO_FATAL_FAILURE(makeClip(320, 240, 1, false, &clip, &decode));
    ASSERT_EQ(decode.pixelFormat, AV_PIX_FMT_YUV420P);
    const int w = 317, h = 239; // odd sides, half width 158: no multiple of 4
    std::string packed;
    FramePtr nv12 = nv12Crop(decode.pictures[0], 320, 240, w, h, &packed);
    ASSERT_TRUE(nv12);
    EXPECT_EQ(packedOf(nv12.get()), packed);

    ASSERT_NE(addPixelExactPlayer(w, h), nullptr);
    player->startVideo(); // the run waits for a header; nothing else publishes
    player->publishFrame(nv12.get());
    frame();
    window->savePNG(artifact("timelapse-nv12-317x239.png"));
    EXPECT_EQ(VideoSpeedPlay::sharedProgramFormat(), AV_PIX_FMT_NV12);
    ASSERT_NO_FATAL_FAILURE(compareWindow("nv12-317x239", packed, w, h, "nv12", 3));

    // The same size in another format keeps the sprite and its program; an
    // empty frame leaves the screen as it is.
    Sprite* sprite = player->getVideoImage();
    FramePtr flat = flatFrame(w, h, 100, 128, 128);
    player->publishFrame(flat.get());
    frame();
    EXPECT_EQ(player->getVideoImage(), sprite);
    EXPECT_EQ(VideoSpeedPlay::sharedProgramFormat(), AV_PIX_FMT_NV12);
    const Rgba before = window->pixelAt(w / 2, h / 2);
    FramePtr empty(av_frame_alloc());
    player->publishFrame(empty.get());
    int width = -1;
    player->getPictureInfo(&width, nullptr, nullptr);
    EXPECT_EQ(width, 0);
    frame();
    EXPECT_EQ(window->pixelAt(w / 2, h / 2), before);
    // A new size makes both again. The old sprite is held meanwhile, so
    // that the new one cannot be made at the address it leaves free.
    RefPtr<Sprite> old(sprite);
    FramePtr other = flatFrame(64, 48, 100, 128, 128);
    player->publishFrame(other.get());
    frame();
    EXPECT_NE(player->getVideoImage(), sprite);
    EXPECT_EQ(VideoSpeedPlay::sharedProgramFormat(), AV_PIX_FMT_YUV420P);
    EXPECT_NEAR(window->pixelAt(32, 24).g, 100, 2);
}

TEST_F(TimelapsePlayerGLTest, PicturesAreFittedIntoTheNodeStretchedInMiniScreenModeAndTurnedUpsideDown) {
    ASSERT_NE(addPlayer(640, 853, Vec2(200, 150)), nullptr);
    player->startVideo();
    FramePtr picture = flatFrame(1280, 720, 100, 128, 128);
    player->publishFrame(picture.get());
    frame();
    Sprite* sprite = player->getVideoImage();
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.5f); // layer leaves mini-screen off
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
    EXPECT_EQ(sprite->getPosition(), Vec2(320, 426));
    EXPECT_FLOAT_EQ(sprite->getRotation(), 0.0f);

    player->setMiniScreen(true);
    player->setOvertrunCamera(true);
    frame();
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 853.0f / 720.0f);
    EXPECT_EQ(sprite->getPosition(), Vec2(320, 426));
    EXPECT_FLOAT_EQ(sprite->getRotation(), 180.0f);
    // setLandscape fits the sprite's own size, never stretched.
    player->setLandscape(true);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
    player->setLandscape(false);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);

    // Stopped, the node draws nothing new.
    player->stopVideo();
    frame();
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
}

TEST_F(TimelapsePlayerGLTest, ARecordingHoldsTheVideoPacketsStampedWithTheEngineClock) {
    media::ClipPackets clip;
    media::VideoDecode decode;
    // Times from 1 s on: the recorder starts at a key frame with a
    // positive time.
    ASSERT_NO_FATAL_FAILURE(makeClip(320, 240, 6, true, &clip, &decode, 1000));
    clipView.setClip(clip);
    ASSERT_NE(addPixelExactPlayer(320, 240), nullptr);
    Clock::setManual(1800000000LL * 1000000LL, 0);
    player->startVideo();
    ASSERT_TRUE(clipView.waitEmptyAsk()); // the run's stream is set up
    player->startRecording();
    ASSERT_TRUE(player->getIsRecording());
    player->startRecording(); // keeps the first recorder

    constexpr int64_t kStepMs = 40;
    int videoPackets = 0;
    for (const media::ClipPacket& packet : clip.packets) {
        clipView.queue(packet);
        ASSERT_TRUE(clipView.waitDrained());
        if ((packet.flags & kVideoPacketAudio) == 0) {
            ++videoPackets;
            Clock::advance(kStepMs * 1000);
        }
    }
    EXPECT_EQ(player->getRecordPacketCount(), int64_t(clip.packets.size())); // sound offered too
    RecordingResult result;
    const std::string printed = captureStdout([&] { result = player->stopRecording(); });
    EXPECT_FALSE(player->getIsRecording());
    EXPECT_EQ(result.packets, videoPackets);
    EXPECT_TRUE(result.finished);
    EXPECT_TRUE(result.saved);
    // Written to a file of its own in the writable folder, then renamed
    // into the album (one file system): the album holds the clip.
    std::smatch announced;
    ASSERT_TRUE(std::regex_search(printed, announced, std::regex("record file:(" + home.path() +
                                                                 "/temp-[A-Za-z0-9]{6}\\.mp4)\n")))
        << printed;
    const std::string path = home.file("Videos/temp.mp4");
    EXPECT_FALSE(readFile(path).empty());
    EXPECT_FALSE(std::filesystem::exists(announced[1].str()));
    EXPECT_TRUE(recordingFilesIn(home.path()).empty());
    EXPECT_EQ(player->stopRecording().packets, 0); // nothing left to stop

    EXPECT_EQ(mediainfoField("Video;%Format%", path), "AVC");
    EXPECT_EQ(mediainfoField("Audio;%Format%", path), "");
    std::vector<int64_t> times;
    unsigned streams = 0;
    ASSERT_TRUE(recordedTimes(path, &times, &streams));
    EXPECT_EQ(streams, 1u);
    ASSERT_EQ(times.size(), size_t(videoPackets));
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i], int64_t(i) * kStepMs) << "packet " << i;
    }
    media::VideoDecode recorded;
    ASSERT_TRUE(media::decodeVideo(path, &recorded));
    // Every picture as the source has it, the last one too (a fragmented
    // file gives a last packet without duration the one before it).
    ASSERT_EQ(recorded.pictures.size(), decode.pictures.size());
    EXPECT_TRUE(std::equal(recorded.pictures.begin(), recorded.pictures.end(), decode.pictures.begin()));

    // The next recording has a file of its own too; the album keeps both.
    player->startRecording();
    ASSERT_TRUE(player->getIsRecording());
    for (const media::ClipPacket& packet : clip.packets) {
        clipView.queue(packet);
    }
    ASSERT_TRUE(clipView.waitDrained());
    (void)captureStdout([&] { result = player->stopRecording(); });
    EXPECT_EQ(result.packets, videoPackets);
    EXPECT_FALSE(readFile(home.file("Videos/temp (1).mp4")).empty());
    EXPECT_FALSE(readFile(path).empty());
}

TEST_F(TimelapsePlayerGLTest, ARecorderThatCannotOpenItsFileLeavesTheNodeNotRecording) {
    media::ClipPackets clip;
    media::VideoDecode decode;
    ASSERT_NO_FATAL_FAILURE(makeClip(320, 240, 1, false, &clip, &decode));
    clipView.setClip(clip);
    ASSERT_NE(addPixelExactPlayer(320, 240), nullptr);
    player->startVideo();
    ASSERT_TRUE(clipView.waitEmptyAsk());
    WRITABLEPATH = home.path() + "/no such folder/";
    (void)captureStdout([&] { player->startRecording(); });
    EXPECT_FALSE(player->getIsRecording());
    EXPECT_EQ(player->stopRecording().packets, 0);
}

TEST_F(TimelapsePlayerGLTest, EveryStartMakesAFreshRunAndAStopDuringTheHeaderWaitOpensNoDecoder) {
    LogCapture log;
    ASSERT_NE(addPixelExactPlayer(64, 48), nullptr);
    // An empty header: the run waits for index entries.
    player->startVideo();
    ASSERT_TRUE(clipView.waitHeaderAsks(2));
    player->stopVideo();
    // A stop that a start follows at once still ends that run: the start
    // gets a new one, which asks for the header afresh.
    media::ClipPackets clip;
    media::VideoDecode decode;
    ASSERT_NO_FATAL_FAILURE(makeClip(64, 48, 3, false, &clip, &decode));
    clipView.setClip(clip);
    player->startVideo();
    ASSERT_TRUE(clipView.waitEmptyAsk());
    EXPECT_EQ(player->getRunCount(), 2);
    EXPECT_TRUE(log.contains("RTSP URL opened"));
    EXPECT_TRUE(log.contains("v_stream width 64 height 48"));
    EXPECT_FALSE(log.contains("timelapse: no decoder opens for codec tag 0x00000000"));
    for (const media::ClipPacket& packet : clip.packets) {
        clipView.queue(packet);
    }
    ASSERT_TRUE(clipView.waitDrained());
    frame();
    EXPECT_TRUE(player->getIsShowImage());

    // A header whose codec no decoder knows ends the run with the stop set;
    // the last picture stays.
    t_VideoHeader unknown = clip.header;
    unknown.video_codec_tag = MKTAG('Z', 'Z', 'Z', 'Z');
    clipView.setHeader(unknown);
    const int asked = clipView.headerAskCount();
    player->stopVideo();
    player->startVideo();
    ASSERT_TRUE(clipView.waitHeaderAsks(asked + 1));
    EXPECT_TRUE(waitUntil([&] { return player->isStopped(); }, kEventTimeout));
    EXPECT_EQ(player->getRunCount(), 3);
    EXPECT_TRUE(log.contains("timelapse: no decoder opens for codec tag 0x5a5a5a5a"));
    player->startRecording();
    EXPECT_FALSE(player->getIsRecording()); // no stream set up

    // Set-up data longer than the limit is refused the same way.
    t_VideoHeader oversized = clip.header;
    oversized.video_extra_size = kVideoExtradataMaxLength + 1;
    clipView.setHeader(oversized);
    player->startVideo();
    ASSERT_TRUE(clipView.waitHeaderAsks(asked + 2));
    EXPECT_TRUE(waitUntil([&] { return player->isStopped(); }, kEventTimeout));
    EXPECT_TRUE(player->getIsShowImage());
}

TEST_F(TimelapsePlayerGLTest, BrokenPacketRecordsAreSkippedAndGarbageDoesNotStopTheRun) {
    media::ClipPackets clip;
    media::VideoDecode decode;
    ASSERT_NO_FATAL_FAILURE(makeClip(64, 48, 3, false, &clip, &decode));
    clipView.setClip(clip);
    ASSERT_NE(addPixelExactPlayer(64, 48), nullptr);
    player->startVideo();
    ASSERT_TRUE(clipView.waitEmptyAsk());
    std::string printed = captureStdout([&] {
        t_VideoPacket noData;
        noData.data_size = 100; // a size without its data
        clipView.queueRecord(noData);
        t_VideoPacket oversized;
        oversized.data_size = kVideoPacketMaxSize + 1; // never read: refused on its size
        oversized.data = static_cast<uint8_t*>(std::malloc(16));
        clipView.queueRecord(oversized);
        // Bytes that are no H.264, marked as a key frame and not.
        std::string noise(4096, '\0');
        uint32_t seed = 12345;
        for (char& byte : noise) {
            seed = seed * 1103515245u + 12345u;
            byte = char(seed >> 24);
        }
        for (uint8_t flags : {uint8_t(kVideoPacketKeyFrame), uint8_t(0), uint8_t(kVideoPacketAudio)}) {
            media::ClipPacket garbage;
            garbage.flags = flags;
            garbage.time = 5;
            garbage.payload = noise;
            clipView.queue(garbage);
        }
        ASSERT_TRUE(clipView.waitDrained());
    });
    EXPECT_NE(printed.find("vpacket.data NULL"), std::string::npos);
    // The run goes on: the clip's own packets still make pictures.
    for (const media::ClipPacket& packet : clip.packets) {
        clipView.queue(packet);
    }
    ASSERT_TRUE(clipView.waitDrained());
    frame();
    EXPECT_FALSE(player->isStopped());
    EXPECT_TRUE(player->getIsShowImage());
    EXPECT_EQ(player->getRunCount(), 1);
}

TEST_F(TimelapsePlayerGLTest, TheInterruptCallbackAbortsWithoutAPlayerAndOnStopButNotForTimeOnceInstalled) {
    EXPECT_EQ(VideoSpeedPlay::interrupt_cb(nullptr), 1);
    ASSERT_NE(addPixelExactPlayer(64, 48), nullptr);
    EXPECT_EQ(VideoSpeedPlay::interrupt_cb(player), 1); // stopped
    Clock::setManual(0, VideoSpeedPlay::kOpenTimeoutMicros);
    player->startVideo();
    ASSERT_TRUE(clipView.waitHeaderAsks(1)); // the run installed the callback at 10 s and waits
    EXPECT_EQ(VideoSpeedPlay::interrupt_cb(player), 0);
    Clock::advance(2 * VideoSpeedPlay::kOpenTimeoutMicros); // installed in time: time no longer counts
    EXPECT_EQ(VideoSpeedPlay::interrupt_cb(player), 0);
    player->stopVideo();
    EXPECT_EQ(VideoSpeedPlay::interrupt_cb(player), 1);
}

TEST_F(TimelapsePlayerGLTest, APlayerDestroyedWhilePlayingStopsAndJoinsItsThread) {
    media::ClipPackets clip;
    media::VideoDecode decode;
    ASSERT_NO_FATAL_FAILURE(makeClip(160, 120, 12, true, &clip, &decode, 1000));
    clipView.setClip(clip);
    {
        RefPtr<VideoSpeedPlay> playing(VideoSpeedPlay::create());
        ASSERT_TRUE(playing);
        playing->setVideoPlayView(&clipView);
        playing->setLiveFeed(&clipView);
        playing->startVideo();
        ASSERT_TRUE(clipView.waitEmptyAsk());
        playing->startRecording();
        EXPECT_TRUE(playing->getIsRecording());
        for (const media::ClipPacket& packet : clip.packets) {
            clipView.queue(packet);
        }
    }
    // The last reference goes while packets may still be decoding: the
    // destructor stops the run, joins the thread and finishes the file.
    (void)captureStdout([] { PoolManager::getInstance()->getCurrentPool()->clear(); });
    // Finished: in the album when a packet reached it, else removed; no
    // recording file is left behind either way.
    EXPECT_TRUE(recordingFilesIn(home.path()).empty());

    // A node removed from its scene while it plays ends its thread there.
    ASSERT_NE(addPixelExactPlayer(160, 120), nullptr);
    player->startVideo();
    ASSERT_TRUE(clipView.waitHeaderAsks(2));
    for (const media::ClipPacket& packet : clip.packets) {
        clipView.queue(packet);
    }
    RefPtr<VideoSpeedPlay> keep(player);
    removePlayer();
    EXPECT_FALSE(keep->isThreadRunning());
    EXPECT_TRUE(keep->isStopped());
    EXPECT_EQ(keep->getVideoImage(), nullptr);
    EXPECT_TRUE(keep->getChildren().empty());
}

} // namespace
} // namespace tess::test
