// The live player's window tests' shared parts: a camera view that reports
// what the player tells it and hands out a stream (header, set-up data and
// packets, as a real view queues them, taken from a clip by
// tests/support/media/ClipPackets.h), flat and real-clip picture records,
// and a fixture on the video nodes' window fixture (VideoNodeGLTest.h)
// that draws a record or a stream and compares the window with the frame
// python3 computes from the same bytes with the player's matrix and GL's
// linear filtering of the chroma planes. Screenshots go to test-artifacts/.
#pragma once

#include "app/video/LiveFeed.h"
#include "app/video/VideoPlayer.h"

#include "app/common/Globals.h"
#include "engine/2d/Sprite.h"
#include "tests/app/video/VideoNodeGLTest.h"
#include "tests/app/video/VideoTestFrames.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Wait.h"
#include "tests/support/media/ClipPackets.h"
#include "tests/support/media/MediaReference.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tess::test {

// The camera view's side. It records what the player tells it (main
// thread) and hands out a stream the way a camera view queues one: a
// header in host order, the set-up data that followed it and the packets,
// one per call, while `flowing` is set. Everything the player thread
// reads is set before the player starts, or kept in `stream`.
class ReportingView : public video::LivePlayViewLink, public video::LiveFeed {
public:
    ReportingView() { header = idleHeader(); }
    ~ReportingView() override {
        stream.change([](Stream& now) {
            for (t_VideoPacket& packet : now.packets) {
                std::free(packet.data);
            }
        });
    }

    // A stream that opens and then waits: an H.264 stream of 16 x 16
    // without set-up data, and no packets.
    static t_VideoHeader idleHeader() {
        t_VideoHeader idle{};
        idle.video_codec_tag = MKTAG('a', 'v', 'c', '1');
        idle.width = 16;
        idle.height = 16;
        idle.time_base = 1000;
        return idle;
    }

    void updatePtsTime(double pts) override { reports.push_back(pts); }
    t_VideoHeader getVideoHeader() override { return header; }
    t_VideoPacket getVideoPacket() override {
        t_VideoPacket packet{};
        stream.change([&](Stream& now) {
            ++now.packetCalls;
            if (!now.flowing || now.packets.empty() || now.allowance == 0) {
                return;
            }
            packet = now.packets.front();
            now.packets.pop_front();
            ++now.taken;
            if (now.allowance > 0) {
                --now.allowance;
            }
        });
        return packet;
    }
    bool getIsHaveSound() override { return sound; }
    bool getIsRealTime() override { return realTime; }
    void playFailed() override { ++failures; }
    void streamFailed(video::StreamEnd reason) override {
        endings.push_back(reason);
        LivePlayViewLink::streamFailed(reason);
    }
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
        packet.type = flags;
        packet.timestamp = time;
        packet.data_size = static_cast<uint32_t>(bytes.size());
        packet.data = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
        std::memcpy(packet.data, bytes.data(), bytes.size());
        stream.change([&](Stream& now) { now.packets.push_back(packet); });
    }
    // A record whose stated size is not what its buffer holds (a broken
    // view or intake): the player must refuse it without reading it.
    void queuePacketWithStatedSize(uint8_t flags, uint32_t time, const std::string& bytes, uint32_t statedSize) {
        queuePacket(flags, time, bytes);
        stream.change([&](Stream& now) { now.packets.back().data_size = statedSize; });
    }
    void setFlowing(bool on) {
        stream.change([&](Stream& now) { now.flowing = on; });
    }
    // From now on `packets` more packets are handed out and no more, until
    // handOutAll: a test that steps the stream a packet at a time.
    void handOutOnly(int packets) {
        stream.change([&](Stream& now) { now.allowance = packets; });
    }
    void handOutAll() { handOutOnly(-1); }
    // Waits until the player has taken `count` packets in all.
    bool waitForTaken(int count, std::chrono::seconds deadline = std::chrono::seconds(30)) {
        return stream.waitFor([&](const Stream& now) { return now.taken >= count; }, deadline);
    }
    // Waits until the player has asked for a packet `calls` times in all.
    bool waitForCalls(int calls, std::chrono::seconds deadline = std::chrono::seconds(20)) {
        return stream.waitFor([&](const Stream& now) { return now.packetCalls >= calls; }, deadline);
    }
    // Waits until every queued packet was taken and the player asked once more.
    bool waitUntilDrained(std::chrono::seconds deadline = std::chrono::seconds(30)) {
        const int target = stream.read([](const Stream& now) { return now.packetCalls; });
        return stream.waitFor([&](const Stream& now) { return now.packets.empty() && now.packetCalls > target + 1; },
                              deadline);
    }
    int takenCount() {
        return stream.read([](const Stream& now) { return now.taken; });
    }

    // The stream of a clip: its header from the streams' parameters, its
    // set-up data, and its packets in file order, timed from `firstTimeMs`.
    // The number of packets, or -1 when the clip does not read.
    int loadClip(const std::string& path, uint32_t firstTimeMs = 1000) {
        media::ClipPackets clip;
        if (!media::demuxClip(path, &clip, firstTimeMs)) return -1;
        header = clip.header;
        extradata1.assign(clip.videoExtradata.begin(), clip.videoExtradata.end());
        extradata2.assign(clip.audioExtradata.begin(), clip.audioExtradata.end());
        for (const media::ClipPacket& packet : clip.packets) {
            queuePacket(packet.flags, packet.time, packet.payload);
        }
        return int(clip.packets.size());
    }

    // Main thread.
    std::vector<double> reports;
    int failures = 0;
    std::vector<video::StreamEnd> endings; // why each failed run ended
    // Set before the player starts.
    t_VideoHeader header{};
    std::vector<uint8_t> extradata1;
    std::vector<uint8_t> extradata2;
    std::atomic<bool> sound{false};
    std::atomic<bool> realTime{true};

private:
    // The packets the player takes, and what it asked.
    struct Stream {
        std::deque<t_VideoPacket> packets;
        bool flowing = true;
        int allowance = -1; // packets still to hand out; -1: every one
        int packetCalls = 0;
        int taken = 0;
    };
    Awaited<Stream> stream;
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

// The decoded picture (planes back to back, rows unpadded) as a frame,
// in its own format or, for NV12, with its I420 chroma interleaved.
inline FramePtr frameOf(const media::VideoDecode& decode, const std::string& picture, bool asNv12) {
    if (!asNv12) {
        return frameOfPicture(decode, picture);
    }
    EXPECT_EQ(decode.pixelFormat, AV_PIX_FMT_YUV420P);
    std::string packed;
    return nv12Crop(picture, decode.width, decode.height, decode.width, decode.height, &packed);
}

class VideoPlayerWindowTest : public VideoNodeGLTest {
protected:
    void SetUp() override {
        VideoNodeGLTest::SetUp();
        savedWritablePath = WRITABLEPATH; // recordings go to the test's home
        WRITABLEPATH = home.path() + "/";
    }
    void TearDown() override {
        if (player != nullptr) {
            player->removeFromParentAndCleanup(true);
            player = nullptr;
        }
        VideoPlayer::purgeSharedDrawing();
        VideoNodeGLTest::TearDown();
        views.clear(); // after every player that read them is gone
        WRITABLEPATH = savedWritablePath;
    }

    // A player of the given content size in the scene, reporting to `view`.
    VideoPlayer* addPlayer(float width, float height, Vec2 position) {
        player = VideoPlayer::create();
        EXPECT_NE(player, nullptr);
        if (player == nullptr) return nullptr;
        player->setVideoPlayView(&reports);
        player->setLiveFeed(&reports);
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
            const size_t over = differingPixels(name + "-" + std::to_string(i), decode.pictures[i], w, h, kind, allowed);
            if (double(over) <= share * w * h) {
                return true;
            }
        }
        return false;
    }

    // Frames, back to back, until `done` holds or the deadline passes;
    // true when it holds.
    bool framesUntil(const std::function<bool()>& done, std::chrono::seconds deadline = std::chrono::seconds(30)) {
        return done() || waitUntil(done, deadline, [this] { frame(); }, std::chrono::milliseconds(0));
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

    void drawAndCompare(VideoPlayer::VideoPlayerData* record, const std::string& name, int tolerance,
                        const std::string& referenceKind = "", const std::string& referenceBytes = "",
                        double looseShare = 0.0) {
        const int w = record->width;
        const int h = record->height;
        const std::string kind = record->format == AV_PIX_FMT_NV12 ? "nv12" : "i420";
        const std::string bytes(reinterpret_cast<const char*>(record->data), size_t(record->size));
        ASSERT_NE(addPixelExactPlayer(w, h), nullptr);
        player->startVideo(false);
        player->pushVideoPlayerData(record);
        frame();
        window->savePNG(artifact("video-player-" + name + ".png"));
        compareWindow(name, bytes, w, h, kind, tolerance);
        if (!referenceKind.empty()) {
            compareWindow(name, referenceBytes, w, h, referenceKind, 24, looseShare);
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

    VideoPlayer* player = nullptr;
    ReportingView reports;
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
