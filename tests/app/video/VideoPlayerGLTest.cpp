// The live player node in a real window: the one-slot hand-off, what the
// camera view is told each frame, the sprite and program a picture makes,
// the fitting, and pictures of real clips (made by gst-launch-1.0, decoded
// by the test media helper) drawn through the YUV programs and compared
// with the frame python3 computes from the same bytes with the player's
// matrix and GL's linear filtering of the chroma planes. Screenshots go to
// test-artifacts/.
#include "app/video/VideoPlayer.h"

#include "app/i18n/Language.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/MediaReference.h"

#include <GLFW/glfw3.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// The camera view's side: what the player tells it after each frame.
class ReportingView : public video::LivePlayViewLink {
public:
    void updatePtsTime(double pts) override { reports.push_back(pts); }
    t_VideoHeader getVideoHeader() override { return t_VideoHeader{}; }
    t_VideoPacket getVideoPacket() override { return t_VideoPacket(); }
    bool getIsHaveSound() override { return false; }
    bool getIsRealTime() override { return true; }
    void playFailed() override {}
    uint8_t* getExtradata1() override { return nullptr; }
    uint8_t* getExtradata2() override { return nullptr; }
    void setRecorderInfo(AVCodecContext*, int, AVRational, AVCodecContext*, int, AVRational) override {}
    void setRecorderInfo2(int, uint32_t, int, int, AVRational, const std::string&, int, uint32_t, int, int,
                          AVRational, const std::string&) override {}
    void addPacket(AVPacket*) override {}
    void addPacket2(int, int64_t, int, const std::string&) override {}

    std::vector<double> reports;
};

// A record of one flat colour: luma y, chroma u and v, in the layout of
// the format; `size` overrides the record's size when not 0.
VideoPlayer::VideoPlayerData* flatRecord(int width, int height, int format, uint8_t y, uint8_t u, uint8_t v,
                                         uint64_t size = 0) {
    const YuvPictureLayout layout = yuvPictureLayout(width, height, format);
    auto* record = new VideoPlayer::VideoPlayerData();
    record->data = static_cast<unsigned char*>(std::malloc(layout.recordSize));
    std::memset(record->data, y, layout.uOffset);
    for (uint64_t i = layout.uOffset; i < layout.usedBytes; ++i) {
        const uint64_t chroma = i - layout.uOffset;
        if (layout.planar) {
            record->data[i] = i < layout.vOffset ? u : v;
        } else {
            record->data[i] = chroma % 2 == 0 ? u : v;
        }
    }
    record->size = size != 0 ? size : layout.recordSize;
    record->width = width;
    record->height = height;
    record->format = format;
    return record;
}

struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

// The decoded picture (planes back to back, rows unpadded) as a frame,
// in its own format or, for NV12, with its I420 chroma interleaved.
FramePtr frameOf(const media::VideoDecode& decode, const std::string& picture, bool asNv12) {
    FramePtr frame(av_frame_alloc());
    const int w = decode.width;
    const int h = decode.height;
    frame->width = w;
    frame->height = h;
    if (!asNv12) {
        frame->format = decode.pixelFormat;
        if (av_frame_get_buffer(frame.get(), 32) < 0) return nullptr;
        uint8_t* planes[4] = {};
        int strides[4] = {};
        av_image_fill_arrays(planes, strides, reinterpret_cast<const uint8_t*>(picture.data()),
                             static_cast<AVPixelFormat>(decode.pixelFormat), w, h, 1);
        av_image_copy(frame->data, frame->linesize, const_cast<const uint8_t**>(planes), strides,
                      static_cast<AVPixelFormat>(decode.pixelFormat), w, h);
        return frame;
    }
    EXPECT_EQ(decode.pixelFormat, AV_PIX_FMT_YUV420P);
    frame->format = AV_PIX_FMT_NV12;
    if (av_frame_get_buffer(frame.get(), 32) < 0) return nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(picture.data());
    for (int row = 0; row < h; ++row) {
        std::memcpy(frame->data[0] + row * frame->linesize[0], bytes + row * w, size_t(w));
    }
    const int cw = w / 2;
    const int ch = h / 2;
    const uint8_t* u = bytes + w * h;
    const uint8_t* v = u + cw * ch;
    for (int row = 0; row < ch; ++row) {
        for (int column = 0; column < cw; ++column) {
            frame->data[1][row * frame->linesize[1] + 2 * column] = u[row * cw + column];
            frame->data[1][row * frame->linesize[1] + 2 * column + 1] = v[row * cw + column];
        }
    }
    return frame;
}

// The frame the player should draw for a record of w x h: per pixel
// (bottom row first, as GL reads it) the matrix applied to the luma texel
// and to the chroma planes sampled as GL_LINEAR samples them (texel centres
// at half steps, clamped at the edges). With "444" the chroma is read at
// full size from a three-plane 4:4:4 picture instead. Writes RGB bytes.
const char* const kExpectedFrameScript = R"(
import math, sys
path, w, h, kind, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
d = open(path, 'rb').read()
lum = w * h
if kind == '444':
    cw, ch = w, h
    def U(x, y): return d[lum + y * w + x]
    def V(x, y): return d[2 * lum + y * w + x]
elif kind == 'nv12':
    cw, ch = w // 2, h // 2
    def U(x, y): return d[lum + 2 * (y * cw + x)]
    def V(x, y): return d[lum + 2 * (y * cw + x) + 1]
else:
    cw, ch = w // 2, h // 2
    def U(x, y): return d[lum + y * cw + x]
    def V(x, y): return d[lum + cw * ch + y * cw + x]
def linear(plane, s, t):
    x = s * cw - 0.5
    y = t * ch - 0.5
    x0 = math.floor(x); y0 = math.floor(y)
    fx = x - x0; fy = y - y0
    def at(i, j):
        return plane(min(max(i, 0), cw - 1), min(max(j, 0), ch - 1))
    top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx
    bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx
    return (top * (1 - fy) + bottom * fy) / 255.0
def byte(value):
    return int(round(min(max(value, 0.0), 1.0) * 255))
rows = []
for py in range(h):
    r = h - 1 - py
    t = (r + 0.5) / h
    line = bytearray()
    for px in range(w):
        s = (px + 0.5) / w
        y = d[r * w + px] / 255.0
        u = linear(U, s, t) - 0.5
        v = linear(V, s, t) - 0.5
        line += bytes((byte(y + 1.13983 * v), byte(y - 0.39465 * u - 0.58060 * v), byte(y + 2.03211 * u)))
    rows.append(bytes(line))
open(out, 'wb').write(b''.join(rows))
)";

class VideoPlayerGLTest : public DirectorGLTest {
protected:
    static constexpr int kWindowWidth = 400;
    static constexpr int kWindowHeight = 300;

    void SetUp() override {
        DirectorGLTest::SetUp();
        if (!window) return;
        resizeWindow(kWindowWidth, kWindowHeight);
        window->swapBuffers(); // the driver takes the new size over at a swap
        window->makeCurrent();
        view->fit(kWindowWidth, kWindowHeight, ResolutionPolicy::EXACT_FIT);
        director->setProjection(Director::Projection::_2D);
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        if (player != nullptr) {
            player->removeFromParentAndCleanup(true);
            player = nullptr;
        }
        VideoPlayer::purgeSharedDrawing();
        DirectorGLTest::TearDown();
        if (window) {
            FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
            FileUtils::getInstance()->purgeCachedEntries();
            resizeWindow(GLTestWindow::kDefaultWidth, GLTestWindow::kDefaultHeight);
        }
    }
    void resizeWindow(int width, int height) {
        glfwSetWindowSize(window->handle(), width, height);
        for (int i = 0; i < 500 && (window->framebufferWidth() != width || window->framebufferHeight() != height);
             ++i) {
            glfwWaitEventsTimeout(0.01);
        }
    }

    // A player of the given content size in the scene, reporting to `view`.
    VideoPlayer* addPlayer(float width, float height, Vec2 position) {
        player = VideoPlayer::create();
        EXPECT_NE(player, nullptr);
        if (player == nullptr) return nullptr;
        player->setVideoPlayView(&reports);
        player->setContentSize(Size(width, height));
        player->setPosition(position);
        scene->addChild(player);
        player->setLandscape(true);
        frame(); // a new per-frame callback first runs on the frame after this one
        return player;
    }
    // A player whose picture of w x h lands pixel for pixel on the window
    // from its bottom-left corner: content size w x h, scale 1, the sprite's
    // left and bottom edges on whole pixels.
    VideoPlayer* addPixelExactPlayer(int w, int h) {
        return addPlayer(float(w), float(h), Vec2(float(w - w / 2), float(h - h / 2)));
    }

    // Draws the record and compares the window with python's frame for the
    // same bytes (kind: "i420", "nv12" or "444" for a reference picture).
    void drawAndCompare(VideoPlayer::VideoPlayerData* record, const std::string& name, int tolerance,
                        const std::string& referenceKind = "", const std::string& referenceBytes = "",
                        double looseShare = 0.0) {
        const int w = record->width;
        const int h = record->height;
        const std::string kind = record->format == AV_PIX_FMT_NV12 ? "nv12" : "i420";
        const std::string recordPath = home.file(name + ".yuv");
        std::ofstream(recordPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(record->data), std::streamsize(record->size));
        ASSERT_NE(addPixelExactPlayer(w, h), nullptr);
        player->startVideo(false);
        player->pushVideoPlayerData(record);
        frame();
        window->savePNG(artifact("video-player-" + name + ".png"));
        const std::vector<Rgba> pixels = window->readPixels();
        const int stride = window->framebufferWidth();
        ASSERT_TRUE(stride >= w && window->framebufferHeight() >= h)
            << "the window is " << stride << "x" << window->framebufferHeight();

        auto compare = [&](const std::string& bytesPath, const std::string& pythonKind, int allowed,
                           double share) {
            const std::string expectedPath = home.file(name + "-" + pythonKind + ".rgb");
            RunResult python = runPython(kExpectedFrameScript,
                                         {bytesPath, std::to_string(w), std::to_string(h), pythonKind, expectedPath});
            ASSERT_EQ(python.exitCode, 0);
            std::ifstream in(expectedPath, std::ios::binary);
            const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_EQ(expected.size(), size_t(w) * size_t(h) * 3);
            int worst = 0;
            size_t over = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const Rgba& got = pixels[size_t(y) * size_t(stride) + size_t(x)];
                    const auto* want = reinterpret_cast<const uint8_t*>(expected.data()) + (size_t(y) * w + x) * 3;
                    const int diff = std::max({std::abs(got.r - want[0]), std::abs(got.g - want[1]),
                                               std::abs(got.b - want[2])});
                    worst = std::max(worst, diff);
                    over += diff > allowed ? 1 : 0;
                }
            }
            SCOPED_TRACE(name + " against " + pythonKind + ", worst difference " + std::to_string(worst));
            RecordProperty("worst_difference_" + pythonKind, worst);
            EXPECT_LE(double(over), share * double(w) * double(h)) << over << " pixels differ by more than " << allowed;
        };
        compare(recordPath, kind, tolerance, 0.0);
        if (!referenceKind.empty()) {
            const std::string referencePath = home.file(name + "-reference.yuv");
            std::ofstream(referencePath, std::ios::binary).write(referenceBytes.data(), std::streamsize(referenceBytes.size()));
            compare(referencePath, referenceKind, 24, looseShare);
        }
    }

    // A clip of w x h and one of its decoded pictures.
    void decodeClip(int w, int h, media::VideoDecode* decode) {
        media::ClipSpec spec;
        spec.width = w;
        spec.height = h;
        spec.audio = false;
        spec.videoFrames = 3;
        const std::string path = home.file("clip-" + std::to_string(w) + "x" + std::to_string(h) + ".mp4");
        ASSERT_TRUE(media::makeClip(spec, path));
        ASSERT_TRUE(media::decodeVideo(path, decode));
        ASSERT_FALSE(decode->pictures.empty());
    }

    // The hand-off's record of a clip's first picture (as NV12 when asked).
    void recordOfClip(int w, int h, bool asNv12, media::VideoDecode* decode, VideoPlayer::VideoPlayerData** record) {
        ASSERT_NO_FATAL_FAILURE(decodeClip(w, h, decode));
        FramePtr picture = frameOf(*decode, decode->pictures[0], asNv12);
        ASSERT_TRUE(picture);
        *record = VideoPlayer::makeVideoPlayerData(picture.get(), 0.0, nullptr);
        ASSERT_NE(*record, nullptr);
    }

    TempHome home;
    Scene* scene = nullptr;
    VideoPlayer* player = nullptr;
    ReportingView reports;
    std::vector<std::string> savedSearchPaths;
};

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
    // A new size makes both again.
    player->pushVideoPlayerData(flatRecord(16, 16, AV_PIX_FMT_YUV420P, 100, 128, 128));
    frame();
    EXPECT_NE(player->getVideoImage(), sprite);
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
    EXPECT_FALSE(player->isStopped());
    EXPECT_EQ(_pVideoPlayer.load(), player);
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

} // namespace
} // namespace tess::test
