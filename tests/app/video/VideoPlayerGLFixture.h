// The live player's window tests' shared parts: a camera view that reports
// what the player tells it and hands out a stream (header, set-up data and
// packets, as a real view queues them), flat and real-clip picture records,
// and a fixture with a scene in a window of 400 x 300 that draws a record
// or a stream and compares the window with the frame python3 computes from
// the same bytes with the player's matrix and GL's linear filtering of the
// chroma planes. Screenshots go to test-artifacts/.
#pragma once

#include "app/video/VideoPlayer.h"

#include "app/common/Globals.h"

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
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tess::test {

// The camera view's side. It records what the player tells it (main
// thread) and hands out a stream the way a camera view queues one: a
// header in host order, the set-up data that followed it and the packets,
// one per call, while `flowing` is set. Everything the player thread
// reads is set before the player starts, or guarded by `mutex`.
class ReportingView : public video::LivePlayViewLink {
public:
    ReportingView() { header = idleHeader(); }
    ~ReportingView() override {
        for (t_VideoPacket& packet : packets) {
            std::free(packet.data);
        }
    }

    // A stream that opens and then waits: an H.264 stream of 16 x 16
    // without set-up data, and no packets.
    static t_VideoHeader idleHeader() {
        t_VideoHeader idle{};
        idle.videoCodecTag = MKTAG('a', 'v', 'c', '1');
        idle.width = 16;
        idle.height = 16;
        idle.timeScale = 1000;
        return idle;
    }

    void updatePtsTime(double pts) override { reports.push_back(pts); }
    t_VideoHeader getVideoHeader() override { return header; }
    t_VideoPacket getVideoPacket() override {
        std::lock_guard<std::mutex> guard(mutex);
        ++packetCalls;
        if (!flowing || packets.empty()) {
            changed.notify_all();
            return t_VideoPacket();
        }
        t_VideoPacket packet = packets.front();
        packets.pop_front();
        ++taken;
        changed.notify_all();
        return packet;
    }
    bool getIsHaveSound() override { return sound; }
    bool getIsRealTime() override { return realTime; }
    void playFailed() override { ++failures; }
    uint8_t* getExtradata1() override { return extradata1.empty() ? nullptr : extradata1.data(); }
    uint8_t* getExtradata2() override { return extradata2.empty() ? nullptr : extradata2.data(); }
    size_t getExtradata1Size() override { return extradata1.size(); }
    size_t getExtradata2Size() override { return extradata2.size(); }
    void setRecorderInfo(AVCodecContext*, int, AVRational, AVCodecContext*, int, AVRational) override {}
    void setRecorderInfo2(int, uint32_t, int, int, AVRational, const std::string&, int, uint32_t, int, int,
                          AVRational, const std::string&) override {}
    void addPacket(AVPacket*) override {}
    void addPacket2(int, int64_t, int, const std::string&) override {}

    // Test side. A packet of these flags and time with a copy of `bytes`.
    void queuePacket(uint8_t flags, uint32_t time, const std::string& bytes) {
        t_VideoPacket packet;
        packet.flags = flags;
        packet.time = time;
        packet.size = static_cast<uint32_t>(bytes.size());
        packet.data = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
        std::memcpy(packet.data, bytes.data(), bytes.size());
        std::lock_guard<std::mutex> guard(mutex);
        packets.push_back(packet);
    }
    // A record whose stated size is not what its buffer holds (a broken
    // view or intake): the player must refuse it without reading it.
    void queuePacketWithStatedSize(uint8_t flags, uint32_t time, const std::string& bytes, uint32_t statedSize) {
        queuePacket(flags, time, bytes);
        std::lock_guard<std::mutex> guard(mutex);
        packets.back().size = statedSize;
    }
    void setFlowing(bool on) {
        std::lock_guard<std::mutex> guard(mutex);
        flowing = on;
    }
    // Waits until the player has asked for a packet `calls` times in all.
    bool waitForCalls(int calls, std::chrono::seconds deadline = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, deadline, [&] { return packetCalls >= calls; });
    }
    // Waits until every queued packet was taken and the player asked once more.
    bool waitUntilDrained(std::chrono::seconds deadline = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> guard(mutex);
        const int target = packetCalls;
        return changed.wait_for(guard, deadline, [&] { return packets.empty() && packetCalls > target + 1; });
    }
    int takenCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return taken;
    }

    // The stream of a clip: its header from the streams' parameters, its
    // set-up data, and its packets in file order, timed from `firstTimeMs`.
    // The number of packets, or -1 when the clip does not read.
    int loadClip(const std::string& path, uint32_t firstTimeMs = 1000) {
        AVFormatContext* ic = nullptr;
        if (avformat_open_input(&ic, path.c_str(), nullptr, nullptr) < 0) return -1;
        if (avformat_find_stream_info(ic, nullptr) < 0) {
            avformat_close_input(&ic);
            return -1;
        }
        const int video = av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const int audio = av_find_best_stream(ic, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        header = t_VideoHeader{};
        header.timeScale = 1000;
        if (video >= 0) {
            const AVCodecParameters* par = ic->streams[video]->codecpar;
            header.videoCodecTag = MKTAG('a', 'v', 'c', '1');
            header.width = static_cast<uint16_t>(par->width);
            header.height = static_cast<uint16_t>(par->height);
            extradata1.assign(par->extradata, par->extradata + par->extradata_size);
            header.videoExtradataLength = static_cast<uint16_t>(extradata1.size());
        }
        if (audio >= 0) {
            const AVCodecParameters* par = ic->streams[audio]->codecpar;
            header.audioCodecTag = MKTAG('m', 'p', '4', 'a');
            header.audioChannels = static_cast<uint8_t>(par->ch_layout.nb_channels);
            header.audioSampleRate = static_cast<uint32_t>(par->sample_rate);
            extradata2.assign(par->extradata, par->extradata + par->extradata_size);
            header.audioExtradataLength = static_cast<uint16_t>(extradata2.size());
        }
        AVPacket* packet = av_packet_alloc();
        int count = 0;
        while (av_read_frame(ic, packet) >= 0) {
            if (packet->stream_index == video || packet->stream_index == audio) {
                const AVRational tb = ic->streams[packet->stream_index]->time_base;
                const int64_t at = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
                const auto time = static_cast<uint32_t>(firstTimeMs + av_rescale_q(at, tb, AVRational{1, 1000}));
                uint8_t flags = packet->stream_index == audio ? kVideoPacketAudio : 0;
                if (packet->stream_index == video && (packet->flags & AV_PKT_FLAG_KEY) != 0) {
                    flags |= kVideoPacketKeyFrame;
                }
                queuePacket(flags, time, std::string(reinterpret_cast<const char*>(packet->data), size_t(packet->size)));
                ++count;
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&ic);
        return count;
    }

    // Main thread.
    std::vector<double> reports;
    int failures = 0;
    // Set before the player starts.
    t_VideoHeader header{};
    std::vector<uint8_t> extradata1;
    std::vector<uint8_t> extradata2;
    std::atomic<bool> sound{false};
    std::atomic<bool> realTime{true};

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<t_VideoPacket> packets; // guarded by mutex
    bool flowing = true;               // guarded by mutex
    int packetCalls = 0;               // guarded by mutex
    int taken = 0;                     // guarded by mutex
};

// A record of one flat colour: luma y, chroma u and v, in the layout of
// the format; `size` overrides the record's size when not 0.
inline VideoPlayer::VideoPlayerData* flatRecord(int width, int height, int format, uint8_t y, uint8_t u, uint8_t v,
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
inline FramePtr frameOf(const media::VideoDecode& decode, const std::string& picture, bool asNv12) {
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
inline const char* const kExpectedFrameScript = R"(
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

class VideoPlayerWindowTest : public DirectorGLTest {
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
        savedWritablePath = WRITABLEPATH; // recordings go to the test's home
        WRITABLEPATH = home.path() + "/";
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
        views.clear(); // after every player that read them is gone
        WRITABLEPATH = savedWritablePath;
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
    // The pixels of the window's bottom-left w x h that differ by more
    // than `allowed` from python's frame for the picture bytes at bytesPath
    // (kind "i420", "nv12" or "444"); -1 when python fails.
    long windowDifferences(const std::vector<Rgba>& pixels, int stride, const std::string& name, int w, int h,
                           const std::string& bytesPath, const std::string& pythonKind, int allowed, int* worstOut) {
        const std::string expectedPath = home.file(name + "-" + pythonKind + ".rgb");
        RunResult python = runPython(kExpectedFrameScript,
                                     {bytesPath, std::to_string(w), std::to_string(h), pythonKind, expectedPath});
        std::ifstream in(expectedPath, std::ios::binary);
        const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (python.exitCode != 0 || expected.size() != size_t(w) * size_t(h) * 3) {
            return -1;
        }
        int worst = 0;
        long over = 0;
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
        if (worstOut != nullptr) {
            *worstOut = worst;
        }
        return over;
    }

    // Expects at most share x w x h of those pixels.
    void expectWindowMatches(const std::vector<Rgba>& pixels, int stride, const std::string& name, int w, int h,
                             const std::string& bytesPath, const std::string& pythonKind, int allowed, double share) {
        int worst = 0;
        const long over = windowDifferences(pixels, stride, name, w, h, bytesPath, pythonKind, allowed, &worst);
        ASSERT_GE(over, 0) << "python gave no frame";
        SCOPED_TRACE(name + " against " + pythonKind + ", worst difference " + std::to_string(worst));
        RecordProperty("worst_difference_" + pythonKind, worst);
        EXPECT_LE(double(over), share * double(w) * double(h)) << over << " pixels differ by more than " << allowed;
    }

    // Whether the window's bottom-left shows one of a clip's decoded
    // pictures (the newest first), as python computes it from the helper's
    // raw bytes of kind "i420" or "444": at most share x w x h pixels off
    // by more than `allowed`. Saves the screenshot as an artifact.
    bool windowShowsOneOf(const std::string& name, const media::VideoDecode& decode, const std::string& kind,
                          int allowed, double share) {
        window->savePNG(artifact("video-player-" + name + ".png"));
        const std::vector<Rgba> pixels = window->readPixels();
        const int stride = window->framebufferWidth();
        // python is slow: it checks the three pictures whose luma lies
        // closest to the window's (sampled), the newest first on a tie.
        const int w = decode.width;
        const int h = decode.height;
        std::vector<std::pair<double, size_t>> closest;
        for (size_t i = 0; i < decode.pictures.size(); ++i) {
            const auto* luma = reinterpret_cast<const uint8_t*>(decode.pictures[i].data());
            double distance = 0;
            for (int y = 0; y < h; y += 7) {
                for (int x = 0; x < w; x += 7) {
                    const Rgba& got = pixels[size_t(y) * size_t(stride) + size_t(x)];
                    const double seen = 0.299 * got.r + 0.587 * got.g + 0.114 * got.b;
                    distance += std::abs(seen - luma[size_t(h - 1 - y) * size_t(w) + size_t(x)]);
                }
            }
            closest.emplace_back(distance, decode.pictures.size() - 1 - i);
        }
        std::sort(closest.begin(), closest.end());
        for (size_t rank = 0; rank < closest.size() && rank < 3; ++rank) {
            const size_t i = decode.pictures.size() - 1 - closest[rank].second;
            const std::string bytes = writeFile(name + "-" + std::to_string(i) + ".yuv", decode.pictures[i]);
            int worst = 0;
            const long over =
                windowDifferences(pixels, stride, name, decode.width, decode.height, bytes, kind, allowed, &worst);
            if (over >= 0 && double(over) <= share * decode.width * decode.height) {
                RecordProperty("worst_difference", worst);
                return true;
            }
        }
        return false;
    }

    // Frames until `done` holds or the deadline passes; true when it holds.
    bool framesUntil(const std::function<bool()>& done, std::chrono::seconds deadline = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            frame();
        }
        return true;
    }

    // A clip made by the media helper in the test's home: its path, or ""
    // when gst-launch-1.0 failed.
    std::string makeTestClip(const std::string& name, int w, int h, int frames, bool audio = true) {
        media::ClipSpec spec;
        spec.width = w;
        spec.height = h;
        spec.videoFrames = frames;
        spec.audio = audio;
        const std::string path = home.file(name);
        return media::makeClip(spec, path) ? path : std::string();
    }

    // What mediainfo says of a recording: "<video format>|<w>x<h>" and
    // "<audio format>".
    static std::string mediainfo(const std::string& inform, const std::string& file) {
        std::string out = runProgram({"mediainfo", "--Inform=" + inform, file}).output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    void expectH264AndAac(const std::string& file, const std::string& size) {
        EXPECT_EQ(mediainfo("Video;%Format%|%Width%x%Height%", file), "AVC|" + size);
        EXPECT_EQ(mediainfo("Audio;%Format%", file), "AAC");
    }

    // Writes bytes to a file of the test's home; its path.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = home.file(name);
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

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

        expectWindowMatches(pixels, stride, name, w, h, recordPath, kind, tolerance, 0.0);
        if (!referenceKind.empty()) {
            const std::string referencePath = home.file(name + "-reference.yuv");
            std::ofstream(referencePath, std::ios::binary).write(referenceBytes.data(), std::streamsize(referenceBytes.size()));
            expectWindowMatches(pixels, stride, name, w, h, referencePath, referenceKind, 24, looseShare);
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
    std::string savedWritablePath;
    std::vector<std::unique_ptr<ReportingView>> views;

    // A camera view that lives until the end of the test, past the
    // players that read it.
    ReportingView& newView() {
        views.push_back(std::make_unique<ReportingView>());
        return *views.back();
    }
};

} // namespace tess::test
