#include "app/video/TvPlayEntry.h"

#include "app/video/MediaDisplay.h"
#include "app/video/MediaLayer.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::atomic<int (*)(int, char**, video::PlayViewLink*)> standaloneMain{nullptr};
std::atomic<void (*)(void)> standaloneEventLoop{nullptr};
std::atomic<void (*)(void)> standaloneStop{nullptr};
std::atomic<void (*)(void)> standaloneShutdown{nullptr};

// Addresses that the standalone player reads without buffering.
bool isUnbufferedAddress(const char* url) {
    return std::strncmp(url, "rtsp", 4) == 0 || std::strncmp(url, "http", 4) == 0;
}

// One command line of the standalone player. The player may keep pointers
// into its command line for as long as it plays, as a program's main may,
// so every command line it was given lives until the process ends.
struct CommandLine {
    std::vector<std::string> items;
    std::vector<char*> argv;  // items, then a null
};

std::mutex commandLinesLock;
std::vector<std::unique_ptr<CommandLine>> commandLines;  // guarded by commandLinesLock

CommandLine* keepCommandLine(std::vector<std::string> items) {
    auto line = std::make_unique<CommandLine>();
    line->items = std::move(items);
    for (std::string& item : line->items) {
        line->argv.push_back(&item[0]);
    }
    line->argv.push_back(nullptr);
    std::lock_guard<std::mutex> guard(commandLinesLock);
    commandLines.push_back(std::move(line));
    return commandLines.back().get();
}

// The decoding example's buffer: read in blocks, refilled when little is
// left, with zero padding behind it for the parser.
constexpr size_t kAudioInputBufferSize = 20480;
constexpr size_t kAudioRefillThreshold = 4096;
constexpr float kSampleScale = 32767.0f;

int failWith(const char* message) {
    std::fputs(message, stderr);
    return 1;
}

// Everything the example opens, released whichever way it ends.
struct AudioDecodeRun {
    AVCodecContext* context = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    FILE* input = nullptr;
    FILE* output = nullptr;
    std::vector<int16_t> samples;  // one frame's output, reused

    ~AudioDecodeRun() {
        if (input) {
            std::fclose(input);
        }
        if (output) {
            std::fclose(output);
        }
        av_parser_close(parser);
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

// Writes one decoded frame as interleaved S16; 0, or 1 after its message
// (none for a failed write).
int writeFrame(AudioDecodeRun& run) {
    const AVFrame& frame = *run.frame;
    if (av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame.format)) < 0 ||
        frame.format != AV_SAMPLE_FMT_FLTP) {
        return failWith("Failed to calculate data size\n");
    }
    int channels = frame.ch_layout.nb_channels;
    size_t count = static_cast<size_t>(frame.nb_samples) * static_cast<size_t>(channels);
    run.samples.resize(count);
    int16_t* out = run.samples.data();
    for (int i = 0; i < frame.nb_samples; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            *out++ = audioExampleSample(reinterpret_cast<const float*>(frame.extended_data[ch])[i]);
        }
    }
    if (count && std::fwrite(run.samples.data(), sizeof(int16_t), count, run.output) != count) {
        return 1;
    }
    return 0;
}

// Sends one packet (null: the end) and writes every frame that comes out.
int decodePacket(AudioDecodeRun& run, const AVPacket* packet) {
    if (avcodec_send_packet(run.context, packet) < 0) {
        return failWith("Error while decoding\n");
    }
    for (;;) {
        int received = avcodec_receive_frame(run.context, run.frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return 0;
        }
        if (received < 0) {
            return failWith("Error while decoding\n");
        }
        int written = writeFrame(run);
        av_frame_unref(run.frame);
        if (written != 0) {
            return written;
        }
    }
}

// Cuts the next frame out of `size` bytes at `data` (size 0 drains the
// parser) and decodes it; the bytes used, or -1 after its message.
int parseAndDecode(AudioDecodeRun& run, const uint8_t* data, size_t size) {
    int used = av_parser_parse2(run.parser, run.context, &run.packet->data, &run.packet->size, data,
                                static_cast<int>(size), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0) {
        failWith("Error while decoding\n");
        return -1;
    }
    if (run.packet->size > 0 && decodePacket(run, run.packet) != 0) {
        return -1;
    }
    return used;
}

}  // namespace

void setTvPlayHooks(const TvPlayHooks& hooks) {
    standaloneMain.store(hooks.tvplay);
    standaloneEventLoop.store(hooks.event_loop);
    standaloneStop.store(hooks.stop_video_play);
    standaloneShutdown.store(hooks.stop_event_loop);
}

void tvPlayStop() {
    if (auto stop = standaloneStop.load()) {
        stop();
    }
}

void tvPlayShutdown() {
    if (auto shutdown = standaloneShutdown.load()) {
        shutdown();
    }
}

int16_t audioExampleSample(float sample) {
    if (std::isnan(sample)) {
        return 0;
    }
    float clamped = sample > 1.0f ? 1.0f : (sample < -1.0f ? -1.0f : sample);
    return static_cast<int16_t>(std::lround(clamped * kSampleScale));
}

extern "C" {

void tvPlayVideo(const char* url, video::PlayViewLink* view) {
    TESS_CHECK(url, "tvPlayVideo: no address");
    std::vector<std::string> items = {"tvplay", "-framedrop", "-loglevel", "error"};
    if (isUnbufferedAddress(url)) {
        items.push_back("-fflags");
        items.push_back("nobuffer");
    }
    items.push_back(url);
    CommandLine* line = keepCommandLine(std::move(items));
    // The standalone player is registered only in a build that plays
    // through it (USER_TVPLAY); none does yet.
    if (auto tvplay = standaloneMain.load()) {
        tvplay(static_cast<int>(line->items.size()), line->argv.data(), view);
    }
    m_video_started.store(1);
    MP_ForgetDisplayedPicture();
}

void tvPlayUIUpdate(uint8_t** data, uint64_t* size, int* width, int* height, int* got, double* pts,
                    int* format) {
    TESS_CHECK(data && size && width && height && got && pts && format, "tvPlayUIUpdate: an out-value is null");
    if (m_video_started.load() == 0) {
        *got = 0;
        return;
    }
    if (auto eventLoop = standaloneEventLoop.load()) {
        eventLoop();
    }
    *got = MP_TakeDisplayedPicture(data, size, width, height, pts, format) ? 1 : 0;
}

int audio_decode_example(const char* outFile, const char* inFile) {
    TESS_CHECK(outFile && inFile, "audio_decode_example: a file name is null", 1);
    tess::logToStdout("Decode audio file %s to %s\n", inFile, outFile);
    AudioDecodeRun run;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (!codec) {
        return failWith("Codec not found\n");
    }
    run.parser = av_parser_init(codec->id);
    if (!run.parser) {
        return failWith("Codec not found\n");
    }
    run.context = avcodec_alloc_context3(codec);
    if (!run.context) {
        return failWith("Could not allocate audio codec context\n");
    }
    if (avcodec_open2(run.context, codec, nullptr) < 0) {
        return failWith("Could not open codec\n");
    }
    run.input = std::fopen(inFile, "rb");
    if (!run.input) {
        std::fprintf(stderr, "Could not open %s\n", inFile);
        return 1;
    }
    run.output = std::fopen(outFile, "wb");
    if (!run.output) {
        return 1;
    }
    run.packet = av_packet_alloc();
    if (!run.packet) {
        return failWith("Could not allocate audio frame\n");
    }

    std::vector<uint8_t> buffer(kAudioInputBufferSize + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    uint8_t* data = buffer.data();
    size_t left = std::fread(buffer.data(), 1, kAudioInputBufferSize, run.input);
    while (left > 0) {
        if (!run.frame && !(run.frame = av_frame_alloc())) {
            return failWith("Could not allocate audio frame\n");
        }
        int used = parseAndDecode(run, data, left);
        if (used < 0) {
            return 1;
        }
        data += used;
        left -= static_cast<size_t>(used);
        if (left < kAudioRefillThreshold) {
            std::memmove(buffer.data(), data, left);
            data = buffer.data();
            left += std::fread(data + left, 1, kAudioInputBufferSize - left, run.input);
        }
    }
    // What the parser and the decoder still hold.
    if (run.frame) {
        if (parseAndDecode(run, nullptr, 0) < 0 || decodePacket(run, nullptr) != 0) {
            return 1;
        }
    }
    FILE* output = run.output;
    run.output = nullptr;
    return std::fclose(output) == 0 ? 0 : 1;
}

int audio_decode(void) {
    // The example's files, in the folder fixed here: the working directory.
    return audio_decode_example("./test.pcm", "./beep.aac");
}

}  // extern "C"
