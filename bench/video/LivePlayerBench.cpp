// The live player on a 1080p H.264 clip (made by gst-launch-1.0 through the
// test media helper), each figure beside its reference in the same run
// (the machine may be shared: compare the lines of one run, not figures
// from another). Run under Xvfb:
//
//     xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/tess_video_bench --benchmark_filter=Live
//
// - BareDecode: a single-threaded libavcodec send/receive loop over the
//   clip's packets in memory: the physical limit of decoding. Items are
//   pictures.
// - PlayerLockstep: the whole live road of a camera view's stream: the view
//   hands one packet over, the stream thread gates and queues it, the
//   decode thread decodes and copies the picture, the main thread uploads
//   its planes and draws it in a window; the next packet goes when the
//   picture was drawn. Items are pictures; latency_median_ms and
//   latency_worst_ms are the player's time from handing a packet over to
//   the end of the frame that drew its picture.
// - BareMux and PlayerRecorder: the same packets written to an MP4 by a
//   bare libavformat copy loop, and by the player's recorder (VideoRecorder
//   in stream-time mode, as VideoPlayer::appPacket feeds it). Items are
//   packets.
#include "app/video/LiveFeed.h"
#include "app/video/Mp4Recorder.h"
#include "app/video/VideoPlayer.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorHooks.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Application.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/NullView.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/media/MediaReference.h"

#include <benchmark/benchmark.h>

#include <GLFW/glfw3.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 60;

// The clip's packets in memory, with the streams' parameters.
struct Clip {
    bool ok = false;
    std::string folder;
    AVCodecParameters* video = nullptr;
    AVRational timeBase{1, 1};
    std::vector<AVPacket*> packets;
    int64_t shift = 1; // added to every time so that the first dts is 1

    ~Clip() {
        for (AVPacket*& packet : packets) av_packet_free(&packet);
        avcodec_parameters_free(&video);
    }
};

const Clip& clip() {
    static Clip c = [] {
        Clip made;
        made.folder = tess::test::scratchFolder("tess-live-bench");
        if (made.folder.empty()) return made;
        tess::test::media::ClipSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.videoFrames = kFrames;
        spec.audio = false;
        const std::string path = made.folder + "/clip.mp4";
        if (!tess::test::media::makeClip(spec, path)) return made;
        AVFormatContext* ic = nullptr;
        if (avformat_open_input(&ic, path.c_str(), nullptr, nullptr) < 0) return made;
        if (avformat_find_stream_info(ic, nullptr) < 0 || ic->nb_streams < 1) {
            avformat_close_input(&ic);
            return made;
        }
        made.video = avcodec_parameters_alloc();
        (void)avcodec_parameters_copy(made.video, ic->streams[0]->codecpar);
        made.timeBase = ic->streams[0]->time_base;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(ic, packet) >= 0) {
            made.packets.push_back(av_packet_clone(packet));
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&ic);
        made.ok = !made.packets.empty();
        for (const AVPacket* p : made.packets) made.shift = std::max(made.shift, 1 - std::min(p->pts, p->dts));
        return made;
    }();
    return c;
}

void BM_LiveBareDecode(benchmark::State& state) {
    const Clip& c = clip();
    if (!c.ok) {
        state.SkipWithError("no clip");
        return;
    }
    const AVCodec* codec = avcodec_find_decoder(c.video->codec_id);
    AVFrame* frame = av_frame_alloc();
    int64_t pictures = 0;
    for (auto _ : state) {
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        (void)avcodec_parameters_to_context(ctx, c.video);
        ctx->thread_count = 1;
        (void)avcodec_open2(ctx, codec, nullptr);
        for (AVPacket* packet : c.packets) {
            (void)avcodec_send_packet(ctx, packet);
            while (avcodec_receive_frame(ctx, frame) == 0) {
                ++pictures;
                av_frame_unref(frame);
            }
        }
        (void)avcodec_send_packet(ctx, nullptr);
        while (avcodec_receive_frame(ctx, frame) == 0) {
            ++pictures;
            av_frame_unref(frame);
        }
        avcodec_free_context(&ctx);
    }
    av_frame_free(&frame);
    state.SetItemsProcessed(pictures);
}
BENCHMARK(BM_LiveBareDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The camera view of the lockstep run: hands out the one packet it was
// given, and hears of each drawn picture.
class LockstepView : public video::LivePlayViewLink, public video::LiveFeed {
public:
    void updatePtsTime(double pts) override {
        if (pts >= 0) ++drawn;
    }
    t_VideoHeader getVideoHeader() override { return header; }
    t_VideoPacket getVideoPacket() override {
        std::lock_guard<std::mutex> guard(mutex);
        t_VideoPacket out = next;
        next = t_VideoPacket();
        if (out.data != nullptr) handedAt = std::chrono::steady_clock::now();
        return out;
    }
    bool getIsHaveSound() override { return false; }
    bool getIsRealTime() override { return true; }
    void playFailed() override { failed = true; }
    uint8_t* getExtradata1() override { return extradata.data(); }
    uint8_t* getExtradata2() override { return nullptr; }
    size_t getExtradata1Size() override { return extradata.size(); }
    size_t getExtradata2Size() override { return 0; }
    void setRecorderInfo(AVCodecContext*, int, AVRational, AVCodecContext*, int, AVRational) override {}
    void setRecorderInfo2(int, uint32_t, int, int, AVRational, const std::string&, int, uint32_t, int, int,
                          AVRational, const std::string&) override {}
    void addPacket(AVPacket*) override {}
    void addPacket2(int, int64_t, int, const std::string&) override {}

    // One packet; every packet carries the same time, so the live pacing
    // never holds one back and the figure is the road's own.
    void give(const AVPacket* packet) {
        t_VideoPacket record;
        record.type = (packet->flags & AV_PKT_FLAG_KEY) != 0 ? kVideoPacketKeyFrame : 0;
        record.timestamp = 1000;
        record.data_size = static_cast<uint32_t>(packet->size);
        record.data = static_cast<uint8_t*>(std::malloc(size_t(packet->size)));
        std::memcpy(record.data, packet->data, size_t(packet->size));
        std::lock_guard<std::mutex> guard(mutex);
        std::free(next.data);
        next = record;
    }
    std::chrono::steady_clock::time_point handed() {
        std::lock_guard<std::mutex> guard(mutex);
        return handedAt;
    }
    bool waiting() {
        std::lock_guard<std::mutex> guard(mutex);
        return next.data != nullptr;
    }

    t_VideoHeader header{};
    std::vector<uint8_t> extradata;
    int drawn = 0;          // main thread
    bool failed = false;    // main thread

private:
    std::mutex mutex;
    t_VideoPacket next;     // guarded by mutex
    std::chrono::steady_clock::time_point handedAt; // guarded by mutex
};

class BenchApplication : public tess::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

void BM_LivePlayerLockstep(benchmark::State& state) {
    const Clip& c = clip();
    if (!c.ok || !tess::test::holdDisplayConnection()) {
        state.SkipWithError("no clip or no display (run under xvfb-run)");
        return;
    }
    tess::test::GLTestWindow* window = tess::test::GLTestWindow::shared();
    if (window == nullptr) {
        state.SkipWithError("no GL window");
        return;
    }
    static BenchApplication application;
    window->makeCurrent();
    glfwSetWindowSize(window->handle(), 640, 360);
    tess::Director* director = tess::Director::getInstance();
    tess::DirectorHooks::install(director);
    director->setOpenGLView(tess::test::NullView::create(640, 360));
    director->setAnimationInterval(1.0f / 60.0f);
    tess::Scene* scene = tess::Scene::create();
    director->runWithScene(scene);
    director->mainLoop();

    LockstepView view;
    view.header.video_codec_tag = MKTAG('a', 'v', 'c', '1');
    view.header.width = kWidth;
    view.header.height = kHeight;
    view.header.time_base = 1000;
    view.extradata.assign(c.video->extradata, c.video->extradata + c.video->extradata_size);
    view.header.video_extra_size = static_cast<uint16_t>(view.extradata.size());
    VideoPlayer* player = VideoPlayer::create();
    player->setVideoPlayView(&view);
    player->setLiveFeed(&view);
    player->setContentSize(tess::Size(640, 360));
    player->setPosition(tess::Vec2(320, 180));
    player->setIsRecordVideo();
    scene->addChild(player);
    player->startVideo(false);

    std::vector<double> latencies;
    size_t next = 0;
    int64_t pictures = 0;
    for (auto _ : state) {
        // Key frames start the stream again when the clip runs out.
        const int before = view.drawn;
        view.give(c.packets[next]);
        next = (next + 1) % c.packets.size();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (view.drawn == before && !view.failed && std::chrono::steady_clock::now() < deadline) {
            director->mainLoop();
        }
        if (view.drawn != before) {
            ++pictures;
            latencies.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - view.handed()).count());
        }
    }
    player->stopVideo();
    player->removeFromParentAndCleanup(true);
    VideoPlayer::purgeSharedDrawing();
    director->end();
    director->mainLoop();
    tess::PoolManager::getInstance()->getCurrentPool()->clear();

    state.SetItemsProcessed(pictures);
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        state.counters["latency_median_ms"] = latencies[latencies.size() / 2];
        state.counters["latency_worst_ms"] = latencies.back();
    }
    state.counters["missed"] = double(int64_t(state.iterations()) - pictures);
}
BENCHMARK(BM_LivePlayerLockstep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(180);

// A bare copy of the packets into an MP4, timestamps rebased to the first.
void BM_LiveBareMux(benchmark::State& state) {
    const Clip& c = clip();
    if (!c.ok) {
        state.SkipWithError("no clip");
        return;
    }
    const std::string path = c.folder + "/bare.mp4";
    int64_t written = 0;
    for (auto _ : state) {
        AVFormatContext* out = nullptr;
        (void)avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str());
        AVStream* st = avformat_new_stream(out, nullptr);
        (void)avcodec_parameters_copy(st->codecpar, c.video);
        st->codecpar->codec_tag = 0;
        st->time_base = c.timeBase;
        if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out, nullptr) < 0) {
            avio_closep(&out->pb);
            avformat_free_context(out);
            state.SkipWithError("the bare muxer refused the clip");
            return;
        }
        const int64_t startPts = c.packets.front()->pts;
        const int64_t startDts = c.packets.front()->dts;
        for (const AVPacket* packet : c.packets) {
            AVPacket* copy = av_packet_clone(packet);
            copy->pts = av_rescale_q(packet->pts - startPts, c.timeBase, st->time_base);
            copy->dts = av_rescale_q(packet->dts - startDts, c.timeBase, st->time_base);
            copy->stream_index = 0;
            (void)av_interleaved_write_frame(out, copy);
            av_packet_free(&copy);
            ++written;
        }
        (void)av_write_trailer(out);
        avio_closep(&out->pb);
        avformat_free_context(out);
    }
    state.SetItemsProcessed(written);
}
BENCHMARK(BM_LiveBareMux)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LivePlayerRecorder(benchmark::State& state) {
    const Clip& c = clip();
    if (!c.ok) {
        state.SkipWithError("no clip");
        return;
    }
    const std::string path = c.folder + "/recorded.mp4";
    int64_t written = 0;
    // The recorder prints a line per packet, as it is specified to: off to
    // /dev/null for the run, so the terminal is not what is measured.
    std::fflush(stdout);
    const int terminal = dup(STDOUT_FILENO);
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (std::getenv("TESS_BENCH_RECORDER_LINES") == nullptr) (void)dup2(nothing, STDOUT_FILENO);
    for (auto _ : state) {
        VideoRecorder recorder(path, VideoRecorder::StreamTime, c.video, c.timeBase, 0,
                               static_cast<const AVCodecParameters*>(nullptr), AVRational{1, 1000}, -1);
        recorder.startRecording();
        for (const AVPacket* packet : c.packets) {
            // The recorder refuses times of 0 and below (the clip's B-frames
            // start its dts below 0): the clip is shifted to start at 1.
            AVPacket* shifted = av_packet_clone(packet);
            shifted->pts += c.shift;
            shifted->dts += c.shift;
            (void)recorder.addPacket(shifted);
            av_packet_free(&shifted);
        }
        written += recorder.stopRecording();
    }
    std::fflush(stdout);
    (void)dup2(terminal, STDOUT_FILENO);
    close(terminal);
    close(nothing);
    state.SetItemsProcessed(written);
}
BENCHMARK(BM_LivePlayerRecorder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
