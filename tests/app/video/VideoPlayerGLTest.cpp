// The live player node in a real window: the one-slot hand-off, what the
// camera view is told each frame, the sprite and program a picture makes,
// the fitting, and pictures of real clips (made by gst-launch-1.0, decoded
// by the test media helper) drawn through the YUV programs and compared
// with the frame python3 computes from the same bytes with the player's
// matrix and GL's linear filtering of the chroma planes. Screenshots go to
// test-artifacts/.
#include "tests/app/video/VideoPlayerGLFixture.h"

#include "app/account/AccountData.h"
#include "app/account/CameraThumbnail.h"
#include "app/common/Crypto.h"
#include "app/common/Globals.h"
#include "app/net/LinuxNetMgr.h"
#include "app/video/CodecOptions.h"
#include "app/video/LiveStream.h"
#include "app/video/MemoryInput.h"
#include "engine/base/Clock.h"
#include "engine/base/FrameDirty.h"
#include "engine/base/RefPtr.h"
#include "engine/renderer/Image.h"
#include "tests/app/video/StreamRecordFixture.h"
#include "tests/support/Wait.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace tess::test {
namespace {

using VideoPlayerGLTest = VideoPlayerWindowTest;

TEST_F(VideoPlayerGLTest, ANewPlayerShowsThePlaceholderAndConnectingUntilItsFirstPicture) {
    ASSERT_NE(addPlayer(320, 240, Vec2(200, 150)), nullptr);
    Node* loading = player->getChildByTag(VideoPlayer::kLoadingTextTag);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getLocalZOrder(), VideoPlayer::kLoadingTextZOrder);
    EXPECT_EQ(loading->getPosition(), Vec2(160, 120)); // placed again on entering
    Sprite* placeholder = player->getVideoImage();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(player->getChildByTag(VideoPlayer::kVideoSpriteTag), placeholder);
    EXPECT_SIZE_EQ(640, 360, placeholder->getContentSize());
    EXPECT_FLOAT_EQ(placeholder->getScaleX(), 0.5f); // fitted by setLandscape
    Node* badge = player->getChildByTag(VideoPlayer::kBadgeTag);
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(badge->getPosition(), Vec2(220, 140));
    player->showImage();
    EXPECT_TRUE(badge->isVisible());
    player->hideTmage();
    EXPECT_FALSE(badge->isVisible());
    EXPECT_TRUE(player->isStopped());
    EXPECT_FALSE(player->getIsShowPicture());
    EXPECT_FALSE(player->getIsRecording());
    EXPECT_TRUE(player->m_canSaveInfo);
    frame();
    window->savePNG(artifact("video-player-connecting.png"));
}

TEST_F(VideoPlayerGLTest, TheHandOffKeepsOnlyTheNewestPicture) {
    ASSERT_NE(addPlayer(64, 64, Vec2(32, 32)), nullptr);
    EXPECT_EQ(player->getVideoPlayerData(), nullptr);
    VideoPlayer::VideoPlayerData* first = flatRecord(16, 16, AV_PIX_FMT_YUV420P, 10, 128, 128);
    VideoPlayer::VideoPlayerData* second = flatRecord(16, 16, AV_PIX_FMT_YUV420P, 20, 128, 128);
    player->pushVideoPlayerData(first); // freed by the next push
    player->pushVideoPlayerData(second);
    VideoPlayer::VideoPlayerData* taken = player->getVideoPlayerData();
    EXPECT_EQ(taken, second);
    EXPECT_EQ(player->getVideoPlayerData(), nullptr);
    VideoPlayer::freeVideoPlayerData(taken);
    player->pushVideoPlayerData(flatRecord(16, 16, AV_PIX_FMT_NV12, 30, 128, 128));
    player->clearVideoPlayerData();
    EXPECT_EQ(player->getVideoPlayerData(), nullptr);
    // Pictures that arrive while the node is stopped wait in the hand-off
    // and are freed by the next stop.
    player->pushVideoPlayerData(flatRecord(16, 16, AV_PIX_FMT_NV12, 30, 128, 128));
    player->stopVideo();
    EXPECT_EQ(player->getVideoPlayerData(), nullptr);
}

TEST_F(VideoPlayerGLTest, TheViewHearsOfEveryFrameOnlyWhileThePlayerRuns) {
    ASSERT_NE(addPlayer(64, 64, Vec2(32, 32)), nullptr);
    frame(); // stopped: nothing taken, nothing told
    player->pushVideoPlayerData(flatRecord(16, 16, AV_PIX_FMT_YUV420P, 100, 128, 128));
    frame();
    EXPECT_TRUE(reports.reports.empty());

    player->startVideo(false);
    EXPECT_FALSE(player->isStopped());
    EXPECT_EQ(_pVideoPlayer.load(), player);
    frame(); // the waiting picture, pts 0
    VideoPlayer::VideoPlayerData* timed = flatRecord(16, 16, AV_PIX_FMT_YUV420P, 100, 128, 128);
    timed->pts = 1.0;
    player->pushVideoPlayerData(timed);
    frame();
    frame(); // nothing new
    EXPECT_EQ(reports.reports, (std::vector<double>{0.0, 1.0, -1.0}));
    EXPECT_TRUE(player->getIsShowPicture());
    EXPECT_EQ(player->getChildByTag(VideoPlayer::kLoadingTextTag), nullptr);
}

// Through the run loop's way of drawing only changed frames: each picture
// the player is handed (here 25 a second, the loop ticking 60 times a
// second) is drawn once and shows, and between pictures nothing is drawn;
// a hand-off from another thread wakes a loop that waits.
TEST_F(VideoPlayerGLTest, EachNewPictureIsDrawnOnceByTheLoopThatSkipsUnchangedFrames) {
    ASSERT_NE(addPixelExactPlayer(64, 64), nullptr);
    director->setFrameCheck(false); // whatever the environment asks
    player->startVideo(false);
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    auto loop = [&] {
        Clock::advance(16000);
        return director->mainLoopIfChanged();
    };
    static std::atomic<int> wakes{0};
    FrameDirty::setWaker([] { wakes.fetch_add(1); });
    int drawn = 0;
    int pictures = 0;
    int64_t nextPicture = 0;
    for (int64_t t = 0; t < 1000000; t += 16000) {
        if (t >= nextPicture) {
            const uint8_t y = pictures % 2 == 0 ? 60 : 200;
            std::thread worker([&] { player->pushVideoPlayerData(flatRecord(16, 16, AV_PIX_FMT_YUV420P, y, 128, 128)); });
            worker.join();
            ++pictures;
            nextPicture += 40000;
            const bool shownNow = loop();
            EXPECT_TRUE(shownNow) << "picture " << pictures;
            drawn += shownNow ? 1 : 0;
            const uint8_t shown = window->pixelAt(32, 32).r;
            EXPECT_EQ(shown > 128, y > 128) << "picture " << pictures << " shows";
        } else {
            drawn += loop() ? 1 : 0;
        }
    }
    FrameDirty::setWaker(nullptr);
    EXPECT_EQ(pictures, 25);
    EXPECT_GE(wakes.load(), 25) << "every hand-off wakes the loop";
    EXPECT_EQ(drawn, 25) << "one frame a picture, none between";
}

TEST_F(VideoPlayerGLTest, AFirstPictureMakesASpriteOfItsSizeWithTheProgramOfItsFormat) {
    ASSERT_NE(addPlayer(64, 64, Vec2(32, 32)), nullptr);
    Sprite* placeholder = player->getVideoImage();
    player->startVideo(false);
    player->pushVideoPlayerData(flatRecord(32, 16, AV_PIX_FMT_NV12, 100, 128, 128));
    frame();
    Sprite* sprite = player->getVideoImage();
    ASSERT_NE(sprite, nullptr);
    EXPECT_NE(sprite, placeholder);
    EXPECT_EQ(player->getChildByTag(VideoPlayer::kVideoSpriteTag), nullptr); // the placeholder is gone
    EXPECT_SIZE_EQ(32, 16, sprite->getContentSize());
    EXPECT_EQ(sprite->getGLProgramState(), VideoPlayer::sharedProgramState());
    EXPECT_EQ(VideoPlayer::sharedProgramFormat(), AV_PIX_FMT_NV12);
    for (int i = 0; i < kYuvPlaneCount; ++i) {
        EXPECT_NE(VideoPlayer::sharedPlaneTextures()[i], 0u);
    }

    // The same size in another format keeps sprite and program.
    player->pushVideoPlayerData(flatRecord(32, 16, AV_PIX_FMT_YUV420P, 100, 128, 128));
    frame();
    EXPECT_EQ(player->getVideoImage(), sprite);
    EXPECT_EQ(VideoPlayer::sharedProgramFormat(), AV_PIX_FMT_NV12);
    // A new size makes both again. The old sprite is held meanwhile, so
    // that the new one cannot be made at the address it leaves free.
    RefPtr<Sprite> old(sprite);
    player->pushVideoPlayerData(flatRecord(16, 16, AV_PIX_FMT_YUV420P, 100, 128, 128));
    frame();
    EXPECT_NE(player->getVideoImage(), sprite);
    EXPECT_SIZE_EQ(16, 16, player->getVideoImage()->getContentSize());
    EXPECT_EQ(VideoPlayer::sharedProgramFormat(), AV_PIX_FMT_YUV420P);
}

// One colour through each program: the chroma bytes sit in each layout's
// own order, and every program gives the matrix's colour. Each picture has
// a size of its own, so that each builds its program.
TEST_F(VideoPlayerGLTest, EveryProgramReadsItsChromaInItsOwnOrder) {
    struct Case {
        const char* name;
        int format, side;
        uint8_t first, second; // the chroma bytes as the layout stores them
    };
    const uint8_t y = 120, u = 60, v = 200;
    const Case cases[] = {{"I420", AV_PIX_FMT_YUV420P, 16, u, v},
                          {"YUVJ420P", AV_PIX_FMT_YUVJ420P, 18, u, v},
                          {"NV12", AV_PIX_FMT_NV12, 20, u, v},
                          {"NV21", AV_PIX_FMT_NV21, 22, v, u}};
    auto channel = [](double value) { return int(std::lround(std::min(std::max(value, 0.0), 1.0) * 255)); };
    const double Y = y / 255.0, U = u / 255.0 - 0.5, V = v / 255.0 - 0.5;
    const int red = channel(Y + 1.13983 * V), green = channel(Y - 0.39465 * U - 0.58060 * V),
              blue = channel(Y + 2.03211 * U);
    ASSERT_NE(addPixelExactPlayer(32, 32), nullptr);
    player->startVideo(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->pushVideoPlayerData(flatRecord(c.side, c.side, c.format, y, c.first, c.second));
        frame();
        EXPECT_EQ(VideoPlayer::sharedProgramFormat(), c.format);
        const Vec2 centre = player->getVideoImage()->convertToWorldSpace(Vec2(c.side / 2.0f, c.side / 2.0f));
        const Rgba pixel = window->pixelAt(int(centre.x), int(centre.y));
        EXPECT_NEAR(pixel.r, red, 2);
        EXPECT_NEAR(pixel.g, green, 2);
        EXPECT_NEAR(pixel.b, blue, 2);
    }
}

TEST_F(VideoPlayerGLTest, PicturesAreFittedIntoTheNodeAndStretchedInMiniScreenMode) {
    ASSERT_NE(addPlayer(640, 853, Vec2(200, 150)), nullptr);
    player->startVideo(false);
    player->pushVideoPlayerData(flatRecord(1280, 720, AV_PIX_FMT_YUV420P, 100, 128, 128));
    frame();
    Sprite* sprite = player->getVideoImage();
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.5f); // create() leaves mini-screen on
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 853.0f / 720.0f);
    EXPECT_EQ(sprite->getPosition(), Vec2(320, 426));

    player->setMiniScreen(false);
    player->setOvertrunCamera(true);
    player->pushVideoPlayerData(flatRecord(1280, 720, AV_PIX_FMT_YUV420P, 100, 128, 128));
    frame();
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
    EXPECT_EQ(sprite->getPosition(), Vec2(320, 426));
    EXPECT_FLOAT_EQ(sprite->getRotation(), 180.0f);
    // Clearing the flag later does not turn it back.
    player->setOvertrunCamera(false);
    player->pushVideoPlayerData(flatRecord(1280, 720, AV_PIX_FMT_YUV420P, 100, 128, 128));
    frame();
    EXPECT_FLOAT_EQ(sprite->getRotation(), 180.0f);

    // setLandscape fits the sprite's own size, whatever its argument.
    player->setLandscape(true);
    const float landscapeScale = sprite->getScaleX();
    player->setLandscape(false);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), landscapeScale);
    EXPECT_FLOAT_EQ(landscapeScale, 0.5f);
}

TEST_F(VideoPlayerGLTest, APictureShorterThanItsLayoutIsNotUploaded) {
    ASSERT_NE(addPixelExactPlayer(32, 32), nullptr);
    player->startVideo(false);
    player->pushVideoPlayerData(flatRecord(32, 32, AV_PIX_FMT_YUV420P, 200, 128, 128));
    frame();
    const Rgba before = window->pixelAt(16, 16);
    EXPECT_NEAR(before.r, 199, 2);
    EXPECT_NEAR(before.g, 200, 2);
    const YuvPictureLayout layout = yuvPictureLayout(32, 32, AV_PIX_FMT_YUV420P);
    player->pushVideoPlayerData(flatRecord(32, 32, AV_PIX_FMT_YUV420P, 50, 128, 128, layout.usedBytes - 1));
    frame();
    EXPECT_EQ(window->pixelAt(16, 16), before);
    player->pushVideoPlayerData(flatRecord(32, 32, AV_PIX_FMT_YUV420P, 50, 128, 128));
    frame();
    EXPECT_NEAR(window->pixelAt(16, 16).g, 50, 2);
}

TEST_F(VideoPlayerGLTest, StartAndStopKeepTheFlagsAndTheCurrentPlayer) {
    strTag_Camera_Info camera;
    camera.id = 4242;
    camera.name = "porch";
    player = VideoPlayer::layer(camera);
    ASSERT_NE(player, nullptr);
    RefPtr<VideoPlayer> keep(player); // past its removal below
    scene->addChild(player);
    EXPECT_EQ(player->getCameraId(), 4242);
    EXPECT_EQ(player->getCameraInfo().name, "porch");

    player->startVideo(true);
    EXPECT_TRUE(player->isLocalPlay());
    EXPECT_EQ(_pVideoPlayer.load(), player);
    // The camera has no address, so its stream run ends as soon as it has
    // begun, and the end of a run sets the stop flag again: the flag is
    // looked at once the run is over, not while the thread may be ending it.
    ASSERT_TRUE(tess::test::waitUntil([&] { return !player->IsRunning(); }));
    EXPECT_TRUE(player->isStopped());
    player->stopVideo();
    EXPECT_FALSE(player->IsRunning());
    EXPECT_TRUE(player->isStopped());
    EXPECT_EQ(_pVideoPlayer.load(), nullptr);
    player->stopVideo(); // no thread: only the flags
    EXPECT_TRUE(player->isStopped());
    // The player plays again after a stop.
    player->startVideo(false);
    EXPECT_FALSE(player->isLocalPlay());
    EXPECT_EQ(_pVideoPlayer.load(), player);
    player->stopVideo();

    player->stopAni();
    EXPECT_EQ(player->getChildByTag(VideoPlayer::kLoadingTextTag), nullptr);
    EXPECT_TRUE(player->isStopped());

    EXPECT_FALSE(player->getIsSnapshotDone());
    player->setIsRecordVideo();
    EXPECT_TRUE(player->getIsSnapshotDone());

    Sprite* image = player->getVideoImage();
    const Vec2 position = image->getPosition();
    player->setImage(nullptr);
    EXPECT_FALSE(player->getIsShowPicture());
    EXPECT_EQ(image->getPosition(), position);

    // Leaving the scene stops the player and drops every child.
    player->startVideo(false);
    player->removeFromParentAndCleanup(true);
    EXPECT_TRUE(player->isStopped());
    EXPECT_EQ(player->getVideoImage(), nullptr);
    EXPECT_TRUE(player->getChildren().empty());
    EXPECT_EQ(_pVideoPlayer.load(), nullptr);
    player = nullptr;
    // Local play asked the server link for this computer's address: its
    // threads end before the program's statics go.
    LinuxNetMgr::getInstance()->stopThreads();
}

TEST_F(VideoPlayerGLTest, APlayerDestroyedWhilePlayingStopsAndJoinsItsThread) {
    {
        RefPtr<VideoPlayer> playing(VideoPlayer::create());
        ASSERT_TRUE(playing);
        playing->startVideo(false);
        playing->pushVideoPlayerData(flatRecord(16, 16, AV_PIX_FMT_NV12, 30, 128, 128));
        EXPECT_EQ(_pVideoPlayer.load(), playing.get());
    }
    PoolManager::getInstance()->getCurrentPool()->clear(); // the last reference: the destructor runs
    EXPECT_EQ(_pVideoPlayer.load(), nullptr); // no dangling current player
}

// Real pictures: an even I420 clip, the same picture as NV12 at a width
// that is no multiple of 4, and an odd 4:4:4 clip, which the hand-off
// carries as I420.
TEST_F(VideoPlayerGLTest, AnI420PictureOfARealClipIsDrawnAsTheMatrixGivesIt) {
    media::VideoDecode decode;
    VideoPlayer::VideoPlayerData* record = nullptr;
    ASSERT_NO_FATAL_FAILURE(recordOfClip(320, 240, false, &decode, &record));
    EXPECT_EQ(decode.pixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(record->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record->data), record->size), decode.pictures[0]);
    drawAndCompare(record, "i420-320x240", 3);
}

TEST_F(VideoPlayerGLTest, AnNv12PictureOfARealClipIsDrawnAsTheMatrixGivesIt) {
    media::VideoDecode decode;
    VideoPlayer::VideoPlayerData* record = nullptr;
    ASSERT_NO_FATAL_FAILURE(recordOfClip(318, 238, true, &decode, &record));
    EXPECT_EQ(record->format, AV_PIX_FMT_NV12);
    drawAndCompare(record, "nv12-318x238", 3);
}

TEST_F(VideoPlayerGLTest, AnOddSizedPictureOfARealClipIsDrawnAsI420) {
    media::VideoDecode decode;
    VideoPlayer::VideoPlayerData* record = nullptr;
    ASSERT_NO_FATAL_FAILURE(recordOfClip(321, 241, false, &decode, &record));
    EXPECT_EQ(decode.pixelFormat, AV_PIX_FMT_YUV444P);
    EXPECT_EQ(record->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(record->size, uint64_t(321 * 241 * 3 / 2));
    // Exactly as its own bytes give it; and close to the full-chroma
    // picture except along the colour edges that 4:2:0 blurs.
    drawAndCompare(record, "odd-321x241", 3, "444", decode.pictures[0], 0.08);
}

// ---------------------------------------------------------------- streams the view queues

// A clip with sound as a camera view queues it: the player builds the
// streams from the header, decodes and paces the packets and draws the
// last picture as python's matrix gives it from the helper's raw bytes.
// An even clip is drawn exactly; an odd one (4:4:4, drawn as I420) close
// to its full-chroma picture outside 4:2:0's colour edges.
TEST_F(VideoPlayerGLTest, AQueuedStreamWithSoundPlaysAndShowsItsPictures) {
    struct Case {
        const char* name;
        int width, height;
        const char* kind;
        int allowed;
        double share;
    };
    const Case cases[] = {{"queued-320x240", 320, 240, "i420", 3, 0.0}, {"queued-321x241", 321, 241, "444", 24, 0.08}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media::ClipSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.videoFrames = 5;
        const std::string path = home.file(std::string(c.name) + ".mp4");
        ASSERT_TRUE(media::makeClip(spec, path));
        media::VideoDecode decode;
        ASSERT_TRUE(media::decodeVideo(path, &decode));
        ReportingView& view = newView();
        view.sound = true;
        ASSERT_GT(view.loadClip(path), 5);
        const uint32_t sampleRate = view.header.audio_sample_rate; // packed: read by value
        ASSERT_GT(sampleRate, 0u);
        reports.reports.clear();
        ASSERT_NE(addPixelExactPlayer(c.width, c.height), nullptr);
        player->setVideoPlayView(&view);
        player->setLiveFeed(&view);
        player->startVideo(false);
        EXPECT_TRUE(view.waitUntilDrained());
        // The last pictures come out of the pacing within a frame rate's time.
        ASSERT_TRUE(framesUntil([&] { return player->getIsShowPicture(); }));
        size_t quiet = 0;
        ASSERT_TRUE(framesUntil([&] {
            quiet = !view.reports.empty() && view.reports.back() < 0 ? quiet + 1 : 0;
            return quiet > 30;
        }));
        EXPECT_TRUE(windowShowsOneOf(c.name, decode, c.kind, c.allowed, c.share));
        EXPECT_TRUE(player->IsRunning()); // a live source that pauses keeps the run
        EXPECT_EQ(view.failures, 0);
        player->stopVideo();
        player->removeFromParentAndCleanup(true);
        player = nullptr;
    }
}

TEST_F(VideoPlayerGLTest, ARecordingOfAQueuedStreamIsAnH264AndAacFileStartingAtAKeyFrame) {
    media::ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.videoFrames = 25;
    spec.audioBuffers = 16;
    const std::string path = home.file("recorded.mp4");
    ASSERT_TRUE(media::makeClip(spec, path));
    ReportingView& view = newView();
    view.realTime = false;
    ASSERT_GT(view.loadClip(path), 25);
    view.setFlowing(false);
    ASSERT_NE(addPixelExactPlayer(320, 240), nullptr);
    player->setVideoPlayView(&view);
    player->setLiveFeed(&view);
    EXPECT_FALSE(player->startRecording2()); // nothing to record yet: no stream
    player->startVideo(false);
    // The stream thread asks for packets once the recorder has the header.
    ASSERT_TRUE(view.waitForCalls(1));
    EXPECT_TRUE(player->startRecording2());
    EXPECT_TRUE(player->getIsRecording());
    view.setFlowing(true);
    EXPECT_TRUE(view.waitUntilDrained());
    const RecordingResult result = player->stopRecording2();
    EXPECT_FALSE(player->getIsRecording());
    EXPECT_GT(result.packets, 25);
    EXPECT_TRUE(result.finished);
    EXPECT_TRUE(result.saved);
    const std::string file = home.file("Videos/temp.mp4"); // renamed into the album
    expectH264AndAac(file, "320x240");
    media::VideoDecode decoded;
    ASSERT_TRUE(media::decodeVideo(file, &decoded));
    // Every picture from the key frame on decodes, the last one too (a
    // fragmented file gives a last packet without duration the one before it).
    EXPECT_EQ(decoded.pictures.size(), 25u);
    AVFormatContext* ic = nullptr;
    ASSERT_EQ(avformat_open_input(&ic, file.c_str(), nullptr, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    bool sawVideo = false;
    while (!sawVideo && av_read_frame(ic, packet) >= 0) {
        if (ic->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            sawVideo = true;
            EXPECT_NE(packet->flags & AV_PKT_FLAG_KEY, 0) << "the file's first picture is a key frame";
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&ic);
    EXPECT_TRUE(sawVideo);
    EXPECT_EQ(player->stopRecording2().packets, 0); // a second stop has nothing to end
}

// A header the player cannot play ends the run: the view hears of it once,
// on the main thread, and the player can be started again.
TEST_F(VideoPlayerGLTest, AStreamThatCannotBeSetUpEndsTheRunAndTellsTheViewOnce) {
    struct Case {
        const char* name;
        void (*spoil)(ReportingView*);
    };
    const Case cases[] = {
        {"set-up data longer than what the view holds",
         [](ReportingView* v) { v->extradata1.resize(v->extradata1.size() / 2); }},
        {"a video codec no table knows", [](ReportingView* v) { v->header.video_codec_tag = MKTAG('z', 'z', 'z', 'z'); }},
        {"no time scale", [](ReportingView* v) { v->header.time_base = 0; }},
        {"no view at all", nullptr},
    };
    const std::string path = makeTestClip("spoilt.mp4", 64, 48, 2);
    ASSERT_FALSE(path.empty());
    ASSERT_NE(addPixelExactPlayer(64, 48), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportingView& view = newView();
        ASSERT_GT(view.loadClip(path), 0);
        if (c.spoil != nullptr) {
            c.spoil(&view);
            player->setVideoPlayView(&view);
            player->setLiveFeed(&view);
        } else {
            player->setVideoPlayView(nullptr);
            player->setLiveFeed(nullptr);
        }
        player->startVideo(false);
        if (c.spoil == nullptr) {
            // Nobody to tell: the run ends all the same.
            ASSERT_TRUE(framesUntil([&] { return !player->IsRunning(); }));
        } else {
            ASSERT_TRUE(framesUntil([&] { return view.failures > 0; }));
            EXPECT_FALSE(player->IsRunning());
        }
        EXPECT_TRUE(player->isStopped());
        for (int i = 0; i < 10; ++i) frame();
        EXPECT_EQ(view.failures, c.spoil != nullptr ? 1 : 0);
        player->stopVideo();
    }
}

// Packets that are no H.264, one whose stated size is far past its data,
// and the player goes on to draw the real stream that follows.
TEST_F(VideoPlayerGLTest, CorruptPacketsAndImpossibleSizesLeaveTheStreamPlaying) {
    const std::string path = makeTestClip("after-garbage.mp4", 64, 48, 5, false);
    ASSERT_FALSE(path.empty());
    ReportingView& clip = newView();
    ASSERT_GT(clip.loadClip(path, 2200), 0);
    ReportingView& view = newView();
    view.realTime = false; // a recording's playback: nothing is dropped for lateness
    view.header = clip.header;
    view.extradata1 = clip.extradata1;
    uint32_t seed = 12345;
    for (int i = 0; i < 30; ++i) {
        std::string garbage(size_t(50 + i * 37), '\0');
        for (char& byte : garbage) {
            seed = seed * 1103515245u + 12345u;
            byte = char(seed >> 24);
        }
        view.queuePacket(i % 5 == 0 ? kVideoPacketKeyFrame : 0, uint32_t(1000 + i * 40), garbage);
        view.queuePacket(kVideoPacketAudio, uint32_t(1000 + i * 40), garbage); // no sound stream: dropped
    }
    view.queuePacketWithStatedSize(kVideoPacketKeyFrame, 2300, "short", kVideoPacketMaxSize + 1);
    ASSERT_GT(view.loadClip(path, 2200), 0); // the same header again, and the real packets
    ASSERT_NE(addPixelExactPlayer(64, 48), nullptr);
    player->setVideoPlayView(&view);
    player->setLiveFeed(&view);
    player->startVideo(false);
    EXPECT_TRUE(view.waitUntilDrained());
    EXPECT_TRUE(framesUntil([&] { return player->getIsShowPicture(); }));
    EXPECT_TRUE(player->IsRunning());
    EXPECT_EQ(view.failures, 0);
}

// The clip's packets with every slice's bytes after its first four turned
// over (its header among them): none decodes into a picture.
void flipSliceBytes(ReportingView& view, const media::ClipPackets& clip, uint32_t firstTime) {
    for (const media::ClipPacket& packet : clip.packets) {
        std::string bytes = packet.payload;
        // Length-prefixed NAL units; slices are types 1 and 5.
        for (size_t at = 0; at + 4 < bytes.size();) {
            const size_t length = (size_t(uint8_t(bytes[at])) << 24) | (size_t(uint8_t(bytes[at + 1])) << 16) |
                                  (size_t(uint8_t(bytes[at + 2])) << 8) | size_t(uint8_t(bytes[at + 3]));
            const size_t nal = at + 4;
            if (length == 0 || nal + length > bytes.size()) break;
            const int type = bytes[nal] & 0x1f;
            if (type == 1 || type == 5) {
                for (size_t i = nal + 4; i < nal + length; ++i) bytes[i] = char(~uint8_t(bytes[i]));
            }
            at = nal + length;
        }
        view.queuePacket(packet.flags, firstTime + packet.time - clip.packets.front().time, bytes);
    }
}

// Twenty packets of random bytes 40 ms apart from `firstTime`, every tenth
// marked a key frame: a stream in which no picture decodes.
void queueRandomPackets(ReportingView& view, uint32_t firstTime) {
    uint32_t seed = 70 + firstTime;
    for (int i = 0; i < 20; ++i) {
        std::string bytes(size_t(200 + i * 13), '\0');
        for (char& byte : bytes) {
            seed = seed * 1103515245u + 12345u;
            byte = char(seed >> 24);
        }
        view.queuePacket(i % 10 == 0 ? kVideoPacketKeyFrame : 0, firstTime + uint32_t(i * 40), bytes);
    }
}

// A live run watched by the engine's clock: packets that bring no picture
// for 10 s, no packet for 10 s, and camera records that bring no packet for
// 10 s each end it, and the view hears once, with the reason; a
// recording's playback that gets nothing is left waiting for its playlist.
TEST_F(VideoPlayerGLTest, ALiveRunWithoutAPacketOrAPictureForTenSecondsEndsOnceWithItsReason) {
    const std::string path = makeTestClip("header.mp4", 64, 48, 30, false);
    ASSERT_FALSE(path.empty());
    media::ClipPackets clip;
    ASSERT_TRUE(media::demuxClip(path, &clip, 1000));
    ReportingView& described = newView();
    ASSERT_GT(described.loadClip(path), 0);
    ASSERT_NE(addPixelExactPlayer(64, 48), nullptr);
    enum class Fed { RandomBytes, FlippedSlices, Nothing, UnreadableRecords };
    struct Case {
        const char* name;
        Fed fed;
        bool live;
        bool ends;
        video::StreamEnd reason;
    };
    const Case cases[] = {
        {"random bytes", Fed::RandomBytes, true, true, video::StreamEnd::Undecodable},
        {"flipped slice bytes", Fed::FlippedSlices, true, true, video::StreamEnd::Undecodable},
        {"nothing", Fed::Nothing, true, true, video::StreamEnd::Silent},
        {"records the feed cannot read", Fed::UnreadableRecords, true, true, video::StreamEnd::Undecodable},
        {"nothing, playing a recording", Fed::Nothing, false, false, video::StreamEnd::Stopped},
    };
    // What comes in each half of the 10 s: random bytes or the clip's
    // damaged packets, or the camera's records into the feed.
    auto feed = [&clip](ReportingView& view, Fed fed, uint32_t firstTime) {
        if (fed == Fed::RandomBytes) {
            queueRandomPackets(view, firstTime);
        }
        if (fed == Fed::FlippedSlices) {
            flipSliceBytes(view, clip, firstTime);
        }
        for (int i = 0; fed == Fed::UnreadableRecords && i < 3; ++i) {
            view.pushVideoPacket(std::string(64, char(0x5a + i)), i == 0, video::FeedGate{true, true, false});
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clock::setManual(1800000000LL * 1000000LL, 0);
        ReportingView& view = newView();
        view.realTime = c.live;
        view.header = described.header;
        view.extradata1 = described.extradata1;
        feed(view, c.fed, 1000);
        player->setVideoPlayView(&view);
        player->setLiveFeed(&view);
        player->startVideo(false);
        ASSERT_TRUE(view.waitUntilDrained());
        // Two more asks: the reader has looked at the clock since it moved.
        auto readerLooked = [&view] { return view.waitUntilDrained() && view.waitUntilDrained(); };
        Clock::advance(kNoPacketDeadlineMicros / 2);
        feed(view, c.fed, 6000);
        ASSERT_TRUE(readerLooked());
        Clock::advance(kNoPacketDeadlineMicros / 2 - 100000);
        ASSERT_TRUE(readerLooked());
        for (int i = 0; i < 10; ++i) frame();
        EXPECT_EQ(view.failures, 0) << "not before 10 s";
        EXPECT_TRUE(player->IsRunning());
        Clock::advance(200000);
        if (c.ends) {
            ASSERT_TRUE(framesUntil([&] { return view.failures > 0; }));
            EXPECT_FALSE(player->IsRunning());
        } else {
            ASSERT_TRUE(readerLooked());
        }
        for (int i = 0; i < 10; ++i) frame();
        EXPECT_EQ(view.failures, c.ends ? 1 : 0);
        if (c.ends) {
            ASSERT_EQ(view.endings.size(), 1u);
            EXPECT_EQ(int(view.endings[0]), int(c.reason));
        }
        EXPECT_EQ(player->IsRunning(), !c.ends);
        EXPECT_FALSE(player->getIsShowPicture());
        player->stopVideo();
        Clock::useSystem();
    }
}

// The relay's last run before it stopped held the start of a record: the
// live run ends 10 s after its last packet as a silence, which the view
// answers by asking again, not as a stream that cannot be read. Runs that
// still come through the later half of those 10 s, none completing a
// record, are one that cannot be read.
TEST_F(VideoPlayerGLTest, ALiveRunWhoseRelayStopsInTheMiddleOfARecordEndsAsASilence) {
    const std::string path = makeTestClip("cut.mp4", 64, 48, 6, false);
    ASSERT_FALSE(path.empty());
    const std::string cameraKey = "0123456789abcdef";
    AccountData::getInstance()->setCameraKey(cameraKey);
    // The chain's first block: a picture record's head and its first bytes.
    unsigned char iv[16] = {0};
    const std::string cut =
        EncodeCBCAES(cameraKey, cameraviewtest::packetRecord(kVideoPacketKeyFrame | 0x80, 5000, std::string(400, 'p')).substr(0, 16), iv);
    ASSERT_EQ(cut.size(), 16u);
    struct Case {
        const char* name;
        int64_t runsUntilMicros; // after the last packet, a run each second
        video::StreamEnd reason;
    };
    const Case cases[] = {
        {"a record cut short, then nothing", 0, video::StreamEnd::Silent},
        {"runs for 4 s more, none completing it", 4000000, video::StreamEnd::Silent},
        {"runs for 6 s more, none completing it", 6000000, video::StreamEnd::Undecodable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clock::setManual(1800000000LL * 1000000LL, 0);
        ReportingView& view = newView();
        ASSERT_GT(view.loadClip(path), 0);
        ASSERT_NE(addPixelExactPlayer(64, 48), nullptr);
        player->setVideoPlayView(&view);
        player->setLiveFeed(&view);
        player->startVideo(false);
        ASSERT_TRUE(view.waitUntilDrained()) << "every packet read";
        ASSERT_TRUE(framesUntil([&] { return player->getIsShowPicture(); }));
        const int64_t lastPacket = player->lastPacketMicros();
        auto readerLooked = [&view] { return view.waitUntilDrained() && view.waitUntilDrained(); };
        const video::FeedGate live{true, true, false};
        view.pushVideoPacket(cut, false, live);
        EXPECT_EQ(view.intakeBuffered(), 16u) << "the record's start waits for its rest";
        for (int64_t at = 1000000; at <= c.runsUntilMicros; at += 1000000) {
            Clock::advance(lastPacket + at - Clock::monotonicMicros());
            unsigned char more[16] = {0};
            view.pushVideoPacket(EncodeCBCAES(cameraKey, std::string(16, char(at / 1000000)), more), false, live);
            ASSERT_TRUE(readerLooked());
        }
        Clock::advance(lastPacket + kNoPacketDeadlineMicros - 100000 - Clock::monotonicMicros());
        ASSERT_TRUE(readerLooked());
        for (int i = 0; i < 5; ++i) frame();
        EXPECT_EQ(view.failures, 0) << "not before 10 s";
        Clock::advance(200000);
        ASSERT_TRUE(framesUntil([&] { return view.failures > 0; }));
        ASSERT_EQ(view.endings.size(), 1u);
        EXPECT_EQ(int(view.endings[0]), int(c.reason));
        EXPECT_FALSE(player->IsRunning());
        player->stopVideo();
        player->removeFromParentAndCleanup(true);
        player = nullptr;
        Clock::useSystem();
    }
    AccountData::getInstance()->setCameraKey("");
}

// A recording's playback that waited a minute for its clip (the fetch held
// up by a stopped server, say): the next clip that comes then is decoded
// and drawn like the first, and the run goes on; the 10 s of the picture
// watch count from the first packet queued after the wait, so a clip of
// random bytes that comes only then still ends the run as undecodable, 10 s
// after it came and not before.
//
// The clips are handed to the player a packet at a time, each picture seen
// on the screen before the next packet goes. The player hands the drawing
// only its newest picture, so with a clip handed over whole the pictures
// drawn would depend on how many frames fall between the decoder's (a busy
// machine spreads the frames out), and the stepped clock could pass the
// watch's 10 s while the decoder was still at the clip's last packet. The
// decoding of the test clip gives a packet's picture once two more packets
// have come, so the first clip's first two packets bring none, and each
// packet after them brings one (the first clip's last two pictures come
// with the next clip's first two packets).
TEST_F(VideoPlayerGLTest, ARecordingsClipAfterAMinutesSilencePlaysOrFailsAsItWouldAtOnce) {
    const std::string path = makeTestClip("next-clip.mp4", 64, 48, 5, false);
    ASSERT_FALSE(path.empty());
    ReportingView described;
    ASSERT_GT(described.loadClip(path), 0);
    struct Case {
        const char* name;
        bool realClip; // a clip played before the wait, and the clip again after it; else random bytes
    };
    const Case cases[] = {{"the next clip", true}, {"random bytes", false}};
    constexpr int64_t kSilenceMicros = 60'000'000;
    constexpr int kPacketsBeforeAPicture = 2;
    const uint32_t afterSilence = uint32_t(1000 + kSilenceMicros / 1000);
    auto picturesDrawn = [](const ReportingView& view) {
        return std::count_if(view.reports.begin(), view.reports.end(), [](double pts) { return pts >= 0; });
    };
    // Hands out the clip queued from `firstMs` a packet at a time: once the
    // player has taken the packet, a picture is drawn before the next goes,
    // but for the first `withoutPicture` packets. True when each came.
    auto playEachPicture = [&](ReportingView& view, uint32_t firstMs, int withoutPicture) {
        view.handOutOnly(0);
        const int packets = view.loadClip(path, firstMs);
        if (packets <= withoutPicture) {
            ADD_FAILURE() << "the clip has " << packets << " packets";
            return false;
        }
        for (int i = 0; i < packets; ++i) {
            const int taken = view.takenCount();
            view.handOutOnly(1);
            if (!view.waitForTaken(taken + 1)) {
                ADD_FAILURE() << "packet " << i + 1 << " of " << packets << " not taken";
                return false;
            }
            const auto drawn = picturesDrawn(view);
            if (i >= withoutPicture && !framesUntil([&] { return picturesDrawn(view) > drawn; })) {
                ADD_FAILURE() << "no picture drawn after packet " << i + 1 << " of " << packets;
                return false;
            }
        }
        view.handOutAll();
        return true;
    };
    // Each packet's decoding on the player's own thread, so a packet's
    // picture never waits for a later packet to come out.
    struct OneDecodingThread {
        OneDecodingThread() {
            av_dict_copy(&saved, codec_opts, 0);
            av_dict_set(&codec_opts, "threads", "1", 0);
        }
        ~OneDecodingThread() {
            av_dict_free(&codec_opts);
            codec_opts = saved;
        }
        AVDictionary* saved = nullptr;
    } oneDecodingThread;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clock::setManual(1800000000LL * 1000000LL, 0);
        ReportingView& view = newView();
        view.realTime = false;
        view.header = described.header;
        view.extradata1 = described.extradata1;
        ASSERT_NE(addPixelExactPlayer(64, 48), nullptr);
        player->setVideoPlayView(&view);
        player->setLiveFeed(&view);
        player->startVideo(false);
        if (c.realClip) {
            ASSERT_TRUE(playEachPicture(view, 1000, kPacketsBeforeAPicture));
            EXPECT_TRUE(player->getIsShowPicture());
        }
        ASSERT_TRUE(view.waitUntilDrained());
        auto readerLooked = [&view] { return view.waitUntilDrained() && view.waitUntilDrained(); };
        Clock::advance(kSilenceMicros);
        ASSERT_TRUE(readerLooked());
        if (c.realClip) {
            // The clip's pictures are drawn: the play goes on.
            ASSERT_TRUE(playEachPicture(view, afterSilence, 0));
        } else {
            queueRandomPackets(view, afterSilence);
        }
        ASSERT_TRUE(view.waitUntilDrained());
        Clock::advance(kNoPictureDeadlineMicros - 100000);
        ASSERT_TRUE(readerLooked());
        for (int i = 0; i < 10; ++i) frame();
        EXPECT_EQ(view.failures, 0) << "not before 10 s from the packets that came";
        EXPECT_TRUE(player->IsRunning());
        Clock::advance(200000);
        if (c.realClip) {
            ASSERT_TRUE(readerLooked());
            for (int i = 0; i < 10; ++i) frame();
            EXPECT_EQ(view.failures, 0) << "a recording waits for its playlist";
            EXPECT_TRUE(player->IsRunning());
        } else {
            ASSERT_TRUE(framesUntil([&] { return view.failures > 0; }));
            for (int i = 0; i < 10; ++i) frame();
            EXPECT_EQ(view.failures, 1);
            ASSERT_EQ(view.endings.size(), 1u);
            EXPECT_EQ(int(view.endings[0]), int(video::StreamEnd::Undecodable));
            EXPECT_FALSE(player->IsRunning());
        }
        player->stopVideo();
        player->removeFromParentAndCleanup(true);
        player = nullptr;
        Clock::useSystem();
    }
}

// A recording's playback may hold a packet back for seconds; a stop or the
// player's destruction does not wait for it.
TEST_F(VideoPlayerGLTest, APlayerStoppedOrDestroyedWhilePacingEndsAtOnce) {
    const std::string path = makeTestClip("paced.mp4", 64, 48, 3);
    ASSERT_FALSE(path.empty());
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "stopped");
        ReportingView& view = newView();
        view.realTime = false;
        ASSERT_GT(view.loadClip(path), 0);
        // The next packet is 9 s ahead of the one before: a 9 s wait.
        view.queuePacket(kVideoPacketKeyFrame, 11000, "late");
        // Never in a scene, so that only its destructor ends the destroyed one.
        RefPtr<VideoPlayer> playing(VideoPlayer::create());
        ASSERT_TRUE(playing);
        playing->setVideoPlayView(&view);
        playing->setLiveFeed(&view);
        playing->startVideo(false);
        EXPECT_TRUE(view.waitUntilDrained());
        const auto before = std::chrono::steady_clock::now();
        if (destroy) {
            playing = nullptr;
            PoolManager::getInstance()->getCurrentPool()->clear(); // the last reference: the destructor stops and joins
        } else {
            playing->stopVideo();
            EXPECT_FALSE(playing->IsRunning());
        }
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
        EXPECT_EQ(view.failures, 0);
    }
}

// ---------------------------------------------------------------- the camera's thumbnail

TEST_F(VideoPlayerGLTest, TheFirstPictureBecomesTheCamerasRoundThumbnail) {
    struct Case {
        const char* name;
        int width, height, format;
        bool recordedStream; // setIsRecordVideo first: no thumbnail
        int side;            // of the PNG; 0: none written
    };
    const Case cases[] = {
        {"1280x720 NV12", 1280, 720, AV_PIX_FMT_NV12, false, 720},
        {"480x640 I420", 480, 640, AV_PIX_FMT_YUV420P, false, 480},
        {"641x481 I420, cropped to even sides", 641, 481, AV_PIX_FMT_YUV420P, false, 480},
        {"321x241 NV21", 321, 241, AV_PIX_FMT_NV21, false, 240},
        {"a recorded stream", 1280, 720, AV_PIX_FMT_NV12, true, 0},
        {"too small to be round", 30, 30, AV_PIX_FMT_YUV420P, false, 0},
    };
    ACCOUNT_ID = "5001";
    uint32_t cameraId = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strTag_Camera_Info camera;
        camera.id = ++cameraId;
        camera.addrId = 345;
        player = VideoPlayer::layer(camera);
        ASSERT_NE(player, nullptr);
        player->setVideoPlayView(&reports);
        player->setLiveFeed(&reports);
        player->setContentSize(Size(400, 300));
        scene->addChild(player);
        if (c.recordedStream) {
            player->setIsRecordVideo();
        }
        player->startVideo(false);
        // Flat Y 120, U 60, V 200: OpenCV's video-range BT.601 gives (236, 89, 0).
        // NV21 stores its chroma pairs as V, U.
        const bool vFirst = c.format == AV_PIX_FMT_NV21;
        player->pushVideoPlayerData(flatRecord(c.width, c.height, c.format, 120, vFirst ? 200 : 60, vFirst ? 60 : 200));
        frame();
        frame(); // the renderer writes the file in the pass after
        EXPECT_TRUE(player->getIsSnapshotDone());
        const std::string file = cameraThumbnailPath(camera.id, camera.addrId);
        EXPECT_EQ(file, FileUtils::getInstance()->getWritablePath() + "5001_pub_" + std::to_string(camera.id) + "_345.png");
        if (c.side == 0) {
            EXPECT_FALSE(FileUtils::getInstance()->isFileExist(file));
        } else {
            RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
            ASSERT_TRUE(image->initWithImageFile(file)) << file;
            EXPECT_EQ(image->getWidth(), c.side);
            EXPECT_EQ(image->getHeight(), c.side);
            const uint8_t* pixels = image->getData();
            const auto at = [&](int x, int y) { return pixels + (size_t(y) * size_t(c.side) + size_t(x)) * 4; };
            const uint8_t* centre = at(c.side / 2, c.side / 2);
            EXPECT_NEAR(centre[0], 236, 2);
            EXPECT_NEAR(centre[1], 89, 2);
            EXPECT_NEAR(centre[2], 0, 2);
            EXPECT_EQ(centre[3], 255);
            EXPECT_EQ(at(0, 0)[3], 0); // outside the circle
            if (c.width == 1280) {
                std::filesystem::copy_file(file, artifact("video-player-thumbnail-1280x720.png"),
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
        // A second picture makes no new thumbnail; snapshot asks for one.
        std::remove(file.c_str());
        player->pushVideoPlayerData(flatRecord(c.width, c.height, c.format, 120, 60, 200));
        frame();
        frame();
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(file));
        player->stopVideo();
        player->removeFromParentAndCleanup(true);
        player = nullptr;
    }
}

TEST_F(VideoPlayerGLTest, SaveInfoMakesTheThumbnailFromAnImageOnlyWhenAllowed) {
    ACCOUNT_ID = "5001";
    strTag_Camera_Info camera;
    camera.id = 77;
    camera.addrId = 8;
    player = VideoPlayer::layer(camera);
    ASSERT_NE(player, nullptr);
    scene->addChild(player);
    const std::string file = cameraThumbnailPath(camera.id, camera.addrId);
    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    std::vector<uint8_t> opaque(64 * 48 * 4, 255);
    ASSERT_TRUE(image->initWithRawData(opaque.data(), int64_t(opaque.size()), 64, 48, 8, false));
    player->saveInfo("ignored", nullptr);
    EXPECT_FALSE(player->getIsSnapshotDone());
    player->m_canSaveInfo = false;
    player->saveInfo("ignored", image.get());
    EXPECT_FALSE(player->getIsSnapshotDone());
    player->m_canSaveInfo = true;
    player->saveInfo("ignored", image.get());
    EXPECT_TRUE(player->getIsSnapshotDone());
    frame();
    frame();
    RefPtr<Image> saved = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(saved->initWithImageFile(file));
    EXPECT_EQ(saved->getWidth(), 48);
}

} // namespace
} // namespace tess::test
