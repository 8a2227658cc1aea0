/*
 * Builds test clips by running a GStreamer pipeline and decodes media with the FFmpeg libraries
 * into plain buffers. File decoding goes through openFirst, which sets up demuxer and decoder, and
 * then decodeAll, which pumps packets and hands each frame to a callback: keepPicture for video, a
 * resampling lambda for audio. Loose H.264 units skip the demuxer but follow the same send,
 * receive and drain order and share keepPicture. The unique_ptr aliases own the library objects,
 * so the early returns release what was already made. A decode that fails midway can leave the
 * frames gathered so far in the output.
 */
#include "tests/support/media/MediaReference.h"

#include "tests/support/MadeFiles.h"
#include "tests/support/RunProgram.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}


#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace tess::test::media {

namespace {

// The library's free functions take the address of a pointer and null it; each deleter passes its
// own by-value parameter for that.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

// An opened file and a decoder for its first stream of one kind.
struct Opened {
    // Members are destroyed in reverse order, so the decoder goes before the file it was set up
    // from.
    FormatPtr format;
    CodecPtr codec;
    int stream = -1;
};

// Fills opened step by step; after a false return it may hold only the format, or a codec that is
// not open, and its destructor cleans up either way.
bool openFirst(const std::string& path, AVMediaType kind, Opened* opened) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    // Ownership passes at once so that the returns below close the file; raw stays usable as a
    // borrowed pointer.
    opened->format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        return false;
    }
    const AVCodec* decoder = nullptr;
    // Also yields the decoder matching the chosen stream, which the context below is allocated
    // for.
    opened->stream = av_find_best_stream(raw, kind, -1, -1, &decoder, 0);
    if (opened->stream < 0 || decoder == nullptr) {
        return false;
    }
    opened->codec.reset(avcodec_alloc_context3(decoder));
    // Copies the stream's set-up data, sizes and formats into the context; this has to happen
    // before avcodec_open2.
    if (!opened->codec ||
        avcodec_parameters_to_context(opened->codec.get(), raw->streams[opened->stream]->codecpar) < 0) {
        return false;
    }
    // One thread: the reference stays independent of the machine.
    opened->codec->thread_count = 1;
    return avcodec_open2(opened->codec.get(), decoder, nullptr) >= 0;
}

// Feeds every packet of the stream, then the drain, handing each frame on.
bool decodeAll(Opened& opened, const std::function<bool(AVFrame*)>& take) {
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame) {
        return false;
    }
    // Empties the decoder of finished frames. EAGAIN means it wants more input and EOF that it is
    // fully drained, so both count as success; a decoding error or a refusal by take stops
    // everything.
    auto receive = [&]() -> bool {
        for (;;) {
            const int got = avcodec_receive_frame(opened.codec.get(), frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                return true;
            }
            if (got < 0 || !take(frame.get())) {
                return false;
            }
            // The one frame object is reused, so take must copy whatever it wants to keep.
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(opened.format.get(), packet.get()) >= 0) {
        if (packet->stream_index == opened.stream) {
            const int sent = avcodec_send_packet(opened.codec.get(), packet.get());
            // The decoder holds its own reference or copy by now, so the packet can be released
            // before the result is looked at.
            av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                return false;
            }
            if (!receive()) {
                return false;
            }
        } else {
            av_packet_unref(packet.get());
        }
    }
    // A null packet starts draining: frames held back for reordering come out only after this, and
    // the last receive runs until EOF.
    if (avcodec_send_packet(opened.codec.get(), nullptr) < 0) {
        return false;
    }
    return receive();
}

// Joins a media type and its fields with commas, as in "audio/x-raw,rate=16000,channels=1".
std::string caps(const std::string& kind, const std::vector<std::string>& fields) {
    std::string text = kind;
    for (const std::string& field : fields) {
        text += "," + field;
    }
    return text;
}

} // namespace

// Each entry is one argument, so "!" needs no quoting. Both branches end in "mux.", a link to the
// element that the final add names mux; that name must match in all three places.
std::vector<std::string> pipelineFor(const ClipSpec& spec, const std::string& path) {
    std::vector<std::string> argv = {"gst-launch-1.0", "-q"};
    auto add = [&argv](std::initializer_list<std::string> items) { argv.insert(argv.end(), items); };
    // One odd side is enough: 721 x 405 selects Y444 and the high-4:4:4 profile, while 640 x 360
    // selects I420 and high.
    const bool odd = spec.width % 2 != 0 || spec.height % 2 != 0;
    if (spec.video) {
        add({"videotestsrc", "num-buffers=" + std::to_string(spec.videoFrames), "!",
             caps("video/x-raw", {"width=" + std::to_string(spec.width), "height=" + std::to_string(spec.height),
                                  std::string("format=") + (odd ? "Y444" : "I420"),
                                  "framerate=" + std::to_string(spec.framesPerSecond) + "/1"}),
             "!", "x264enc"});
        // This property must come directly after x264enc, before the next "!", to belong to the
        // encoder.
        if (spec.keyFrameInterval > 0) {
            add({"key-int-max=" + std::to_string(spec.keyFrameInterval)});
        }
        add({"!", std::string("video/x-h264,profile=") + (odd ? "high-4:4:4" : "high"), "!", "h264parse", "!",
             "mux."});
    }
    if (spec.audio) {
        // The sound lasts audioBuffers * 1024 / sampleRate seconds: by default 16 * 1024 / 16000 =
        // 1.024, close to the picture's 25 frames at 25 per second.
        add({"audiotestsrc", "num-buffers=" + std::to_string(spec.audioBuffers), "samplesperbuffer=1024",
             "wave=sine", "freq=" + std::to_string(spec.audioFrequency), "!",
             caps("audio/x-raw", {"rate=" + std::to_string(spec.sampleRate), "channels=" + std::to_string(spec.channels)}),
             "!", "audioconvert", "!", "avenc_aac", "!", "aacparse", "!", "mux."});
    }
    add({spec.container == Container::Mp4 ? "mp4mux" : "mpegtsmux", "name=mux", "!", "filesink",
         "location=" + path});
    return argv;
}

bool makeClip(const ClipSpec& spec, const std::string& path) {
    return makeFilesOnce(pipelineFor(spec, path), {path},
                         [](const std::vector<std::string>& argv) { return runTool(argv); });
}

namespace {

// Adds a decoded picture to the record of pictures; false when its size or
// format differs from the first one's.
bool keepPicture(AVFrame* frame, VideoDecode* out) {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    // The first picture fixes the size and format that the later ones are held to.
    if (out->pictures.empty()) {
        out->width = frame->width;
        out->height = frame->height;
        out->pixelFormat = frame->format;
    } else if (frame->width != out->width || frame->height != out->height || frame->format != out->pixelFormat) {
        return false;
    }
    // Alignment 1 means no row padding: a 721 x 405 picture in 8-bit 4:4:4 takes 721 * 405 * 3 =
    // 876015 bytes.
    const int size = av_image_get_buffer_size(format, frame->width, frame->height, 1);
    if (size <= 0) {
        return false;
    }
    std::string picture(static_cast<size_t>(size), '\0');
    if (av_image_copy_to_buffer(reinterpret_cast<uint8_t*>(picture.data()), size, frame->data, frame->linesize,
                                format, frame->width, frame->height, 1) < 0) {
        return false;
    }
    // Pictures and timestamps grow together, so the same index in both refers to the same frame.
    out->pictures.push_back(std::move(picture));
    out->timestamps.push_back(frame->best_effort_timestamp);
    return true;
}

} // namespace

// The output is reset only once the file has opened; a failed open leaves its old contents in
// place.
bool decodeVideo(const std::string& path, VideoDecode* out) {
    Opened opened;
    if (out == nullptr || !openFirst(path, AVMEDIA_TYPE_VIDEO, &opened)) {
        return false;
    }
    *out = VideoDecode();
    return decodeAll(opened, [out](AVFrame* frame) { return keepPicture(frame, out); });
}

bool decodeH264Units(const std::string& extradata, const std::vector<std::string>& units, VideoDecode* out) {
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (out == nullptr || decoder == nullptr) {
        return false;
    }
    *out = VideoDecode();
    CodecPtr codec(avcodec_alloc_context3(decoder));
    if (!codec) {
        return false;
    }
    codec->thread_count = 1;
    // The context frees extradata with the library's allocator, so it has to come from av_mallocz.
    // The zeroed padding is needed because bitstream readers may read past the end; extradata_size
    // leaves it out.
    codec->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (codec->extradata == nullptr) {
        return false;
    }
    std::copy(extradata.begin(), extradata.end(), codec->extradata);
    codec->extradata_size = static_cast<int>(extradata.size());
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return false;
    }
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame) {
        return false;
    }
    auto receive = [&]() {
        for (;;) {
            const int got = avcodec_receive_frame(codec.get(), frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                return true;
            }
            if (got < 0 || !keepPicture(frame.get(), out)) {
                return false;
            }
            av_frame_unref(frame.get());
        }
    };
    for (const std::string& unit : units) {
        // Allocates a buffer with the library's input padding, which the bytes of a std::string do
        // not have.
        if (av_new_packet(packet.get(), static_cast<int>(unit.size())) < 0) {
            return false;
        }
        std::copy(unit.begin(), unit.end(), packet->data);
        const int sent = avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
        // The previous receive ran until the decoder asked for input, so a refused send is treated
        // as a real failure.
        if (sent < 0 || !receive()) {
            return false;
        }
    }
    return avcodec_send_packet(codec.get(), nullptr) >= 0 && receive();
}

bool decodeAudio(const std::string& path, AudioDecode* out, int rate, int channels) {
    Opened opened;
    if (out == nullptr || !openFirst(path, AVMEDIA_TYPE_AUDIO, &opened)) {
        return false;
    }
    AVCodecContext* codec = opened.codec.get();
    *out = AudioDecode();
    out->sampleRate = rate > 0 ? rate : codec->sample_rate;
    out->channels = channels > 0 ? channels : codec->ch_layout.nb_channels;
    AVChannelLayout outLayout;
    // Picks the usual layout for the count, such as mono for 1 and stereo for 2.
    av_channel_layout_default(&outLayout, out->channels);
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, out->sampleRate, &codec->ch_layout,
                            codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0) {
        return false;
    }
    ResamplerPtr resampler(raw);
    if (swr_init(resampler.get()) < 0) {
        return false;
    }
    const bool decoded = decodeAll(opened, [&](AVFrame* frame) {
        // An upper bound per channel, counting samples the resampler has buffered from earlier
        // frames as well as the new ones.
        const int room = swr_get_out_samples(resampler.get(), frame->nb_samples);
        if (room < 0) {
            return false;
        }
        const size_t before = out->samples.size();
        out->samples.resize(before + static_cast<size_t>(room) * static_cast<size_t>(out->channels));
        // Taken after the resize, which may move the storage.
        uint8_t* target = reinterpret_cast<uint8_t*>(out->samples.data() + before);
        const int made = swr_convert(resampler.get(), &target, room, const_cast<const uint8_t**>(frame->extended_data),
                                     frame->nb_samples);
        if (made < 0) {
            return false;
        }
        // Cuts the run back to what was really written: 1000 made in stereo keeps 2000 values.
        out->samples.resize(before + static_cast<size_t>(made) * static_cast<size_t>(out->channels));
        return true;
    });
    if (!decoded) {
        return false;
    }
    // What the resampler still holds.
    for (;;) {
        const size_t before = out->samples.size();
        constexpr int kTail = 4096;
        out->samples.resize(before + static_cast<size_t>(kTail) * static_cast<size_t>(out->channels));
        uint8_t* target = reinterpret_cast<uint8_t*>(out->samples.data() + before);
        // Null input flushes the resampler. Each round offers space for 4096 samples per channel,
        // and the loop ends when a call produces none.
        const int made = swr_convert(resampler.get(), &target, kTail, nullptr, 0);
        out->samples.resize(before + static_cast<size_t>(std::max(made, 0)) * static_cast<size_t>(out->channels));
        if (made <= 0) {
            break;
        }
    }
    return !out->samples.empty();
}

// The offset counts single values, so skipping one stereo sample pair takes 2. For a = {3, 4}, b =
// {9, 0, 0} and offset 1, the squares 9 and 16 average 12.5, giving about 3.54.
double rmsDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t offsetInB) {
    if (offsetInB >= b.size()) {
        return a.empty() ? 0.0 : INFINITY;
    }
    const size_t count = std::min(a.size(), b.size() - offsetInB);
    // Reached when a is empty but b still has values: infinity keeps a missing run from passing as
    // a close match.
    if (count == 0) {
        return INFINITY;
    }
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        // Doubles are needed here: a difference can reach 65535, whose square does not fit a
        // 32-bit int.
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[offsetInB + i]);
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

} // namespace tess::test::media
