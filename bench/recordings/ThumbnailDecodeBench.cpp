// The timeline's thumbnail decoder on one 1920 x 1080 key frame (made by
// gst-launch-1.0's x264enc), beside bare libavcodec and swscale calls on the
// same packet, in the same run: each iteration decodes and converts the
// packet both ways and the counters give both times and their ratio (the
// machine may be shared: compare within one run). Items are pictures.
//
//     build/bench/tess_recordings_bench
//
// - decoder_ms: ThumbnailDecoder::decode, the worker's whole step (copy in,
//   send, receive, drain, RGBA conversion, frame record copy out).
// - bare_ms: one open single-threaded H.264 context and one bilinear
//   context: send, receive, drain, sws_scale into a reused buffer.
#include "app/recordings/ThumbnailDecoder.h"

#include "tests/app/recordings/support/KeyFrame.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string keyFrame1080() {
    static const std::string bytes = [] {
        const std::string folder = tess::test::scratchFolder("tess-thumbnail-bench");
        if (folder.empty()) {
            return std::string();
        }
        const std::string path = folder + "/key-frame";
        std::string read;
        if (tess::test::makeKeyFrame(1920, 1080, path)) {
            read = tess::test::readFileBytes(path);
        }
        std::remove(path.c_str());
        return read;
    }();
    return bytes;
}

// The least a decode and conversion of one packet takes.
class BareDecoder {
public:
    BareDecoder() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        context = avcodec_alloc_context3(codec);
        context->thread_count = 1;
        ok = avcodec_open2(context, codec, nullptr) >= 0;
        picture = av_frame_alloc();
        packet = av_packet_alloc();
    }
    ~BareDecoder() {
        sws_freeContext(conversion);
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&context);
    }
    bool decode(const std::string& bytes) {
        if (av_new_packet(packet, static_cast<int>(bytes.size())) < 0) {
            return false;
        }
        std::memcpy(packet->data, bytes.data(), bytes.size());
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        avcodec_send_packet(context, nullptr);
        bool got = false;
        while (avcodec_receive_frame(context, picture) >= 0) {
            if (conversion == nullptr) {
                conversion = sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                            picture->width, picture->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                            nullptr, nullptr);
                rgba.resize(static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height) * 4);
            }
            uint8_t* target[4] = {rgba.data(), nullptr, nullptr, nullptr};
            int strides[4] = {picture->width * 4, 0, 0, 0};
            got = sws_scale(conversion, picture->data, picture->linesize, 0, picture->height, target, strides) > 0;
            av_frame_unref(picture);
        }
        avcodec_flush_buffers(context);
        return got;
    }
    bool ok = false;

private:
    AVCodecContext* context = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* conversion = nullptr;
    std::vector<uint8_t> rgba;
};

void ThumbnailDecodeBesideBare(benchmark::State& state) {
    std::string key = keyFrame1080();
    ThumbnailDecoder decoder;
    BareDecoder bare;
    if (key.empty() || !decoder.open() || !bare.ok) {
        state.SkipWithError("no key frame or no decoder");
        return;
    }
    t_VideoPacket packet;
    packet.type = kVideoPacketKeyFrame;
    packet.data_size = static_cast<uint32_t>(key.size());
    packet.data = reinterpret_cast<uint8_t*>(&key[0]);
    double decoderSeconds = 0;
    double bareSeconds = 0;
    int64_t pictures = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int delivered = decoder.decode(
            packet, [](VideoDataFrame frame) { benchmark::DoNotOptimize(frame.data.data()); }, [] { return true; });
        const auto middle = std::chrono::steady_clock::now();
        const bool converted = bare.decode(key);
        const auto end = std::chrono::steady_clock::now();
        if (delivered != 1 || !converted) {
            state.SkipWithError("a picture did not come out");
            return;
        }
        decoderSeconds += std::chrono::duration<double>(middle - start).count();
        bareSeconds += std::chrono::duration<double>(end - middle).count();
        ++pictures;
    }
    state.SetItemsProcessed(pictures);
    state.counters["decoder_ms"] = 1000 * decoderSeconds / static_cast<double>(pictures);
    state.counters["bare_ms"] = 1000 * bareSeconds / static_cast<double>(pictures);
    state.counters["ratio"] = decoderSeconds / bareSeconds;
}
BENCHMARK(ThumbnailDecodeBesideBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
