// The player's sound output callback against a bare swr_convert of the same
// frames, in the same run (the machine may be shared: compare the two lines
// of one run, not figures from another). Items are samples.
//
// - Callback: eight decoded frames (AAC's planar float, 1024 samples at
//   16 kHz mono) go into the sample queue as the audio decoder thread hands
//   them over, and sdl_audio_callback pulls their bytes as S16, converting
//   each frame and setting the audio clock as it goes.
// - BareConvert: the same eight frames through one resampler into one
//   buffer: the least any output path has to do.
#include "app/video/PlayerAudio.h"
#include "app/video/PlayerQueues.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRate = 16000;
constexpr int kFrameSamples = 1024;
constexpr int kFrames = SAMPLE_QUEUE_SIZE - 1;  // the queue keeps the last frame it played

std::vector<AVFrame*> makeFrames() {
    std::vector<AVFrame*> frames;
    for (int index = 0; index < kFrames; ++index) {
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = kRate;
        frame->nb_samples = kFrameSamples;
        av_channel_layout_default(&frame->ch_layout, 1);
        if (av_frame_get_buffer(frame, 0) < 0) {
            std::abort();
        }
        auto* samples = reinterpret_cast<float*>(frame->data[0]);
        for (int sample = 0; sample < kFrameSamples; ++sample) {
            samples[sample] = 0.8f * std::sin(2.0f * 3.14159265f * 440.0f *
                                               static_cast<float>(index * kFrameSamples + sample) / kRate);
        }
        frame->pts = index * kFrameSamples;
        frames.push_back(frame);
    }
    return frames;
}

void freeFrames(std::vector<AVFrame*>& frames) {
    for (AVFrame* frame : frames) {
        av_frame_free(&frame);
    }
}

// A playing state with an S16 16 kHz mono output, as stream_component_open
// leaves it, without the output device: the benchmark calls the callback.
VideoState* makeState(AVFormatContext** context) {
    auto* is = static_cast<VideoState*>(av_mallocz(sizeof(VideoState)));
    if (packet_queue_init(&is->audioq) < 0 || frame_queue_init(&is->sampq, &is->audioq, SAMPLE_QUEUE_SIZE, 1) < 0) {
        std::abort();
    }
    init_clock(&is->audclk, &is->audioq.serial);
    init_clock(&is->extclk, &is->extclk.serial);
    *context = avformat_alloc_context();
    is->audio_st = avformat_new_stream(*context, nullptr);
    is->av_sync_type = AV_SYNC_AUDIO_MASTER;
    is->audio_volume = AUDIO_FULL_VOLUME;
    is->audio_clock = NAN;
    is->audio_tgt.fmt = AV_SAMPLE_FMT_S16;
    is->audio_tgt.freq = kRate;
    is->audio_tgt.channels = 1;
    is->audio_tgt.channel_layout = AV_CH_LAYOUT_MONO;
    is->audio_tgt.frame_size = 2;
    is->audio_tgt.bytes_per_sec = 2 * kRate;
    is->audio_src = is->audio_tgt;
    is->audio_hw_buf_size = 1024;
    packet_queue_start(&is->audioq);
    return is;
}

void freeState(VideoState* is, AVFormatContext* context) {
    swr_free(&is->swr_ctx);
    av_freep(&is->audio_buf1);
    frame_queue_destory(&is->sampq);
    packet_queue_destroy(&is->audioq);
    avformat_free_context(context);
    av_free(is);
}

void Callback(benchmark::State& state) {
    std::vector<AVFrame*> frames = makeFrames();
    AVFormatContext* context = nullptr;
    VideoState* is = makeState(&context);
    std::vector<uint8_t> output(static_cast<size_t>(kFrames * kFrameSamples * 2));
    for (auto _ : state) {
        for (AVFrame* frame : frames) {
            QueuedFrame* slot = frame_queue_peek_writable(&is->sampq);
            av_frame_ref(slot->frame, frame);
            slot->pts = static_cast<double>(frame->pts) / kRate;
            slot->serial = is->audioq.serial;
            frame_queue_push(&is->sampq);
        }
        sdl_audio_callback(is, output.data(), static_cast<int>(output.size()));
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kFrameSamples);
    freeState(is, context);
    freeFrames(frames);
}
BENCHMARK(Callback);

void BareConvert(benchmark::State& state) {
    std::vector<AVFrame*> frames = makeFrames();
    SwrContext* swr = nullptr;
    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    if (swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, kRate, &mono, AV_SAMPLE_FMT_FLTP, kRate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        std::abort();
    }
    std::vector<uint8_t> output(static_cast<size_t>(kFrames * kFrameSamples * 2));
    for (auto _ : state) {
        uint8_t* out = output.data();
        for (AVFrame* frame : frames) {
            uint8_t* planes[] = {out};
            const int converted = swr_convert(swr, planes, kFrameSamples,
                                              const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            out += converted * 2;
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kFrameSamples);
    swr_free(&swr);
    freeFrames(frames);
}
BENCHMARK(BareConvert);

}  // namespace
