// Camera mode's stream path against the bare work it wraps: 720p NV12
// frames to fan-out records (encoder, hand-off, one claimed slot read back)
// beside a bare libavcodec libx264 encode of the same frames with the same
// settings, in the same run; and framed records through a slot beside
// memcpy of the same bytes.
#include "app/account/AccountData.h"
#include "app/cameramode/CameraServer.h"
#include "app/cameramode/FFmpegEncoder.h"
#include "app/cameramode/H264HwEncoderImpl.h"
#include "app/platform/VideoCapture.h"
#include "tests/support/ScratchFolder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// What the stores save (settings, keys, clips) goes to a home of the
// program's own, never to the user's.
const std::string& benchHome = tess::test::useScratchHome("tess-cameramode-bench");

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 16; // a moving gradient repeats after this many

// Frames of a gradient that moves, so that the encoder has work to do.
const std::vector<std::vector<uint8_t>>& frames() {
    // Built once, on the first call, and kept for the life of the program, so the pointers that
    // the benchmarks take into these buffers stay valid across iterations.
    static const std::vector<std::vector<uint8_t>> made = [] {
        std::vector<std::vector<uint8_t>> all;
        for (int index = 0; index < kFrames; ++index) {
            // NV12 takes one and a half bytes per pixel: 1280 * 720 = 921600 bytes of luma, then
            // 460800 bytes of interleaved chroma at half height, 1382400 in all.
            std::vector<uint8_t> frame(kWidth * kHeight * 3 / 2);
            for (int row = 0; row < kHeight; ++row) {
                for (int column = 0; column < kWidth; ++column) {
                    // The cast wraps at 256, so the gradient runs in diagonal bands. Each frame is
                    // 8 brighter at the same spot than the one before: the top left pixel is 0 in
                    // frame 0, 8 in frame 1 and 120 in frame 15.
                    frame[row * kWidth + column] = static_cast<uint8_t>(column + row + index * 8);
                }
            }
            // 128 is the neutral chroma value, which leaves the picture grey.
            std::memset(frame.data() + kWidth * kHeight, 128, kWidth * kHeight / 2);
            all.push_back(std::move(frame));
        }
        return all;
    }();
    return made;
}

// Passes what the encoder emits straight on to the hand-off, within the encoder's own callback.
// The parameter sets go as two units of their own, SPS before PPS and neither marked as key;
// picture data keeps the key flag the encoder gave it.
class HandOffDelegate final : public H264HwEncoderImplDelegate {
public:
    void gotSpsPps(const std::string& sps, const std::string& pps) override {
        push(sps, false);
        push(pps, false);
    }
    void gotEncodedData(const std::string& data, bool key) override { push(data, key); }

private:
    void push(const std::string& unit, bool key) {
        _handOff.pushFrame(reinterpret_cast<const uint8_t*>(unit.data()),
                           static_cast<unsigned>(unit.size()), key);
    }
    FFmpegEncoder _handOff{0};
};

void BM_Nv12ToFanOutRecords(benchmark::State& state) {
    AccountData::getInstance();
    CameraServer* server = CameraServer::getInstance(0, 4194304, nullptr, nullptr);
    server->remoteServerConnect();
    const int userId = server->startRemoteGetData();
    // Declared before the encoder, so it is destroyed after it: the encoder holds a plain pointer
    // to this object.
    HandOffDelegate delegate;
    H264HwEncoderImpl encoder;
    encoder.initWithConfiguration();
    encoder.setDelegate(&delegate);
    // Size and bit rate have to match the context in BM_BareLibx264Encode, and 25 frames a second
    // its 40000 microsecond step, or the two figures no longer compare.
    encoder.initEncode(kWidth, kHeight, 2000000, 25);
    std::vector<uint8_t> out(1 << 20);
    PacketHeader header{};
    int index = 0;
    for (auto _ : state) {
        CaptureFrame frame;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.luma = frames()[index % kFrames].data();
        // The frames are packed without padding, so chroma starts right after the 921600 luma
        // bytes and both strides equal the width. A chroma row is also 1280 bytes: 640 pairs of
        // two.
        frame.chroma = frame.luma + kWidth * kHeight;
        frame.lumaStride = kWidth;
        frame.chromaStride = kWidth;
        encoder.encode(frame);
        // One encoded frame can lead to more than one record, as parameter sets are pushed apart
        // from the picture, so the slot is read until getData returns something other than 1.
        while (server->getData(1, userId, &header, out.data(), out.size()) == 1) {
        }
        ++index;
    }
    encoder.stopEncodeSession();
    CameraServer::Destory();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Nv12ToFanOutRecords)->Unit(benchmark::kMillisecond);

void BM_BareLibx264Encode(benchmark::State& state) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = kWidth;
    context->height = kHeight;
    context->pix_fmt = AV_PIX_FMT_NV12;
    // Time stamps count microseconds; the loop steps them by 40000, which is 25 frames a second.
    context->time_base = AVRational{1, 1000000};
    context->bit_rate = 2000000;
    context->gop_size = 250;
    context->max_b_frames = 0;
    context->thread_count = 1;
    // Private options of libx264 take effect when the codec is opened, so they must be set before
    // avcodec_open2. With zerolatency and no B-frames the encoder holds no pictures back, and the
    // loop gets each packet without a final flush.
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    av_opt_set(context->priv_data, "profile", "high", 0);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        state.SkipWithError("libx264 did not open");
        return;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_NV12;
    frame->width = kWidth;
    frame->height = kHeight;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    int64_t pts = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& source = frames()[pts % kFrames];
        // The encoder may still hold a reference to the buffer of the previous frame; this call
        // gives the frame a buffer of its own in that case, before it is overwritten.
        av_frame_make_writable(frame);
        // Copied row by row because libavcodec's linesize may be padded beyond 1280 for alignment,
        // while the source is packed.
        for (int row = 0; row < kHeight; ++row) {
            std::memcpy(frame->data[0] + row * frame->linesize[0], source.data() + row * kWidth, kWidth);
        }
        for (int row = 0; row < kHeight / 2; ++row) {
            std::memcpy(frame->data[1] + row * frame->linesize[1],
                        source.data() + kWidth * kHeight + row * kWidth, kWidth);
        }
        // The counter also picks the source frame: at 17 the loop encodes frame 1 with time stamp
        // 680000.
        frame->pts = pts++ * 40000;
        avcodec_send_frame(context, frame);
        while (avcodec_receive_packet(context, packet) == 0) {
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareLibx264Encode)->Unit(benchmark::kMillisecond);

// Records of the given payload size fed into one claimed slot and read out.
void BM_FanOutRecords(benchmark::State& state) {
    const size_t payload = static_cast<size_t>(state.range(0));
    AccountData::getInstance();
    CameraServer* server = CameraServer::getInstance(0, 4194304, nullptr, nullptr);
    server->motionBufferStart();
    const int userId = server->startRemote0GetData();
    std::vector<uint8_t> idr(payload, 0x11);
    // The low five bits of the first byte are the H.264 unit type: 0x65 gives 5, an IDR picture,
    // and 0x41 below gives 1, an ordinary slice.
    idr[0] = 0x65;
    std::vector<uint8_t> slice(payload, 0x22);
    slice[0] = 0x41;
    // The key picture goes in once, ahead of the timed loop, so that the slices follow a picture
    // they could refer to. It is not counted in the bytes reported.
    server->videoFeed(idr.data(), idr.size(), true, false);
    std::vector<uint8_t> out(1 << 20);
    PacketHeader header{};
    for (auto _ : state) {
        server->videoFeed(slice.data(), slice.size(), false, false);
        benchmark::DoNotOptimize(server->getData(0, userId, &header, out.data(), out.size()));
    }
    CameraServer::Destory();
    // Payload bytes count once per iteration although they go in and come out; BM_MemcpyInAndOut
    // counts the same way, which keeps the two rates comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload));
}
BENCHMARK(BM_FanOutRecords)->Arg(1024)->Arg(16384)->Arg(131072);

// The same bytes copied in and out once each, as the bound.
void BM_MemcpyInAndOut(benchmark::State& state) {
    const size_t payload = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> source(payload, 0x22);
    std::vector<uint8_t> middle(payload);
    std::vector<uint8_t> out(payload);
    for (auto _ : state) {
        std::memcpy(middle.data(), source.data(), payload);
        std::memcpy(out.data(), middle.data(), payload);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat all memory as observed, so that it can't drop the copies as
        // dead stores.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload));
}
// The sizes must stay the same as those of BM_FanOutRecords, since each one is the bound for its
// counterpart.
BENCHMARK(BM_MemcpyInAndOut)->Arg(1024)->Arg(16384)->Arg(131072);

} // namespace
