#include "app/video/CodecOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string valueOf(AVDictionary* dict, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(dict, key, nullptr, 0);
    return entry != nullptr ? entry->value : "";
}

std::vector<std::string> keysOf(AVDictionary* dict) {
    std::vector<std::string> keys;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        keys.push_back(entry->key);
    }
    return keys;
}

// A format context with an H.264 video stream (index 0), an AAC audio
// stream (index 1) and a data stream without codec (index 2): a demuxer's
// when output is false, an MP4 muxer's otherwise.
struct TwoStreamContext {
    explicit TwoStreamContext(bool output) {
        if (output) {
            avformat_alloc_output_context2(&ctx, nullptr, "mp4", nullptr);
        } else {
            ctx = avformat_alloc_context();
        }
        add(AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_H264);
        add(AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_AAC);
        add(AVMEDIA_TYPE_DATA, AV_CODEC_ID_NONE);
    }
    ~TwoStreamContext() { avformat_free_context(ctx); }
    void add(AVMediaType type, AVCodecID id) {
        AVStream* st = avformat_new_stream(ctx, nullptr);
        st->codecpar->codec_type = type;
        st->codecpar->codec_id = id;
    }
    AVDictionary* filter(AVDictionary* opts, int index) {
        AVStream* st = ctx->streams[index];
        return filter_codec_opts(opts, st->codecpar->codec_id, ctx, st, nullptr);
    }
    AVFormatContext* ctx = nullptr;
};

struct Dict {
    ~Dict() { av_dict_free(&d); }
    AVDictionary* d = nullptr;
};

class CodecOptionsTest : public ::testing::Test {
protected:
    void TearDown() override {
        uninit_opts();
        register_exit(nullptr);
    }
};

TEST_F(CodecOptionsTest, NoOptionsGiveNoDictionary) {
    TwoStreamContext input(false);
    EXPECT_EQ(input.filter(nullptr, 0), nullptr);
    EXPECT_EQ(input.filter(nullptr, 1), nullptr);
}

TEST_F(CodecOptionsTest, OptionsAreFilteredByMediaTypeDirectionAndCodec) {
    struct Case {
        bool output;
        const char* key;
        int stream;
        const char* landsAs; // null: dropped
    };
    const Case cases[] = {
        // Generic options, by media type and direction.
        {false, "threads", 0, "threads"},
        {false, "threads", 1, "threads"},
        {false, "skip_loop_filter", 0, "skip_loop_filter"}, // a video decoding option
        {false, "skip_loop_filter", 1, nullptr},
        {false, "b", 1, nullptr},        // bit rate is for encoders only
        {true, "b", 0, "b"},
        {true, "b", 1, "b"},
        // Media letter in front of a generic option.
        {false, "vskip_loop_filter", 0, "skip_loop_filter"},
        {false, "vskip_loop_filter", 1, nullptr},
        {true, "aar", 1, "ar"},
        {true, "aar", 0, nullptr},
        // Private options of the stream's own codec.
        {false, "enable_er", 0, "enable_er"},           // h264 decoder
        {false, "enable_er", 1, nullptr},
        {false, "dual_mono_mode", 1, "dual_mono_mode"}, // aac decoder
        {false, "dual_mono_mode", 0, nullptr},
        {true, "aac_coder", 1, "aac_coder"},            // aac encoder
        {false, "aac_coder", 1, nullptr},
        // A stream without codec takes everything.
        {false, "no_such_option", 2, "no_such_option"},
        {false, "no_such_option", 0, nullptr},
        // Stream specifiers.
        {true, "b:a", 1, "b"},
        {true, "b:a", 0, nullptr},
        {false, "threads:v:0", 0, "threads"},
        {false, "threads:v:0", 1, nullptr},
        {false, "threads:1", 1, "threads"},
        {false, "threads:1", 0, nullptr},
    };
    for (const Case& c : cases) {
        TwoStreamContext context(c.output);
        Dict opts;
        av_dict_set(&opts.d, c.key, "2", 0);
        Dict result;
        result.d = context.filter(opts.d, c.stream);
        const std::string where = std::string(c.key) + (c.output ? " out" : " in") + " stream " +
                                  std::to_string(c.stream);
        if (c.landsAs == nullptr) {
            EXPECT_EQ(result.d, nullptr) << where;
        } else {
            EXPECT_EQ(keysOf(result.d), std::vector<std::string>{c.landsAs}) << where;
            EXPECT_EQ(valueOf(result.d, c.landsAs), "2") << where;
        }
        // The caller's keys are left as they were.
        EXPECT_EQ(keysOf(opts.d), std::vector<std::string>{c.key}) << where;
    }
}

TEST_F(CodecOptionsTest, AnExplicitCodecIsUsedInPlaceOfTheStreamsOwn) {
    TwoStreamContext input(false);
    Dict opts;
    av_dict_set(&opts.d, "apply_defdispwin", "1", 0); // the hevc decoder's, not h264's
    Dict fromStream;
    fromStream.d = input.filter(opts.d, 0);
    EXPECT_EQ(fromStream.d, nullptr);
    Dict result;
    result.d = filter_codec_opts(opts.d, AV_CODEC_ID_H264, input.ctx, input.ctx->streams[0],
                                 avcodec_find_decoder(AV_CODEC_ID_HEVC));
    EXPECT_EQ(valueOf(result.d, "apply_defdispwin"), "1");
}

int exitStatusSeen = -100;

TEST_F(CodecOptionsTest, AMalformedStreamSpecifierUnwindsThroughTheExitHook) {
    TwoStreamContext input(false);
    Dict opts;
    av_dict_set(&opts.d, "threads:zz9", "2", 0);
    exitStatusSeen = -100;
    register_exit([](int status) { exitStatusSeen = status; });
    try {
        Dict result;
        result.d = input.filter(opts.d, 0);
        FAIL() << "no unwind";
    } catch (const ExitProgramUnwind& unwind) {
        EXPECT_EQ(unwind.status(), 1);
    }
    EXPECT_EQ(exitStatusSeen, 1);
    EXPECT_EQ(keysOf(opts.d), std::vector<std::string>{"threads:zz9"});
}

TEST_F(CodecOptionsTest, ExitProgramUnwindsWithItsStatusWithoutAHook) {
    try {
        exit_program(3);
    } catch (const ExitProgramUnwind& unwind) {
        EXPECT_EQ(unwind.status(), 3);
        return;
    }
    FAIL() << "no unwind";
}

TEST_F(CodecOptionsTest, StreamInfoOptionsHoldOneFilteredDictionaryPerStream) {
    TwoStreamContext input(false);
    Dict opts;
    av_dict_set(&opts.d, "skip_loop_filter", "all", 0);
    av_dict_set(&opts.d, "dual_mono_mode", "main", 0);
    AVDictionary** perStream = setup_find_stream_info_opts(input.ctx, opts.d);
    ASSERT_NE(perStream, nullptr);
    EXPECT_EQ(keysOf(perStream[0]), std::vector<std::string>{"skip_loop_filter"});
    EXPECT_EQ(keysOf(perStream[1]), std::vector<std::string>{"dual_mono_mode"});
    EXPECT_EQ(keysOf(perStream[2]),
              (std::vector<std::string>{"skip_loop_filter", "dual_mono_mode"}));
    for (unsigned i = 0; i < input.ctx->nb_streams; i++) {
        av_dict_free(&perStream[i]);
    }
    av_freep(&perStream);

    AVFormatContext* empty = avformat_alloc_context();
    EXPECT_EQ(setup_find_stream_info_opts(empty, opts.d), nullptr);
    avformat_free_context(empty);
}

TEST_F(CodecOptionsTest, InitPutsTheScalerDefaultAndUninitEmptiesAllFive) {
    uninit_opts();
    for (AVDictionary* d : {codec_opts, format_opts, sws_dict, swr_opts, resample_opts}) {
        EXPECT_EQ(d, nullptr);
    }
    init_opts();
    EXPECT_EQ(valueOf(sws_dict, "flags"), "bicubic");
    av_dict_set(&codec_opts, "threads", "1", 0);
    av_dict_set(&format_opts, "probesize", "32", 0);
    av_dict_set(&swr_opts, "dither_method", "1", 0);
    av_dict_set(&resample_opts, "x", "1", 0);
    uninit_opts();
    for (AVDictionary* d : {codec_opts, format_opts, sws_dict, swr_opts, resample_opts}) {
        EXPECT_EQ(d, nullptr);
    }
}

} // namespace
