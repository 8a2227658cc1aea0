#include "app/video/CodecOptions.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <cstring>

AVDictionary* codec_opts = nullptr;
AVDictionary* format_opts = nullptr;
AVDictionary* sws_dict = nullptr;
AVDictionary* swr_opts = nullptr;
AVDictionary* resample_opts = nullptr;

void (*program_exit)(int status) = nullptr;

void init_opts(void) {
    av_dict_set(&sws_dict, "flags", "bicubic", 0);
}

void uninit_opts(void) {
    av_dict_free(&swr_opts);
    av_dict_free(&sws_dict);
    av_dict_free(&format_opts);
    av_dict_free(&codec_opts);
    av_dict_free(&resample_opts);
}

void register_exit(void (*cb)(int status)) {
    program_exit = cb;
}

void exit_program(int status) {
    if (program_exit != nullptr) {
        program_exit(status);
    }
    throw ExitProgramUnwind(status);
}

int check_stream_specifier(AVFormatContext* s, AVStream* st, const char* spec) {
    int ret = avformat_match_stream_specifier(s, st, spec);
    if (ret < 0) {
        av_log(s, AV_LOG_ERROR, "Invalid stream specifier: %s.\n", spec);
    }
    return ret;
}

namespace {

// Whether the class (or, with children, a class below it) has an option of
// this name carrying every one of the flags.
bool classHasOption(const AVClass* cls, const char* name, int flags) {
    const AVClass* probe = cls;
    return av_opt_find(&probe, name, nullptr, flags, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
}

} // namespace

// An entry is taken under its own key when the generic codec class or the
// codec's private class knows it (any key when there is no codec), or without
// its media letter ("vb" for a video stream) when the generic class knows the
// rest. A key "name:spec" applies only to the streams the specifier matches.
AVDictionary* filter_codec_opts(AVDictionary* opts, enum AVCodecID codec_id, AVFormatContext* s,
                                AVStream* st, const AVCodec* codec) {
    if (s == nullptr || st == nullptr || st->codecpar == nullptr) {
        return nullptr;
    }
    AVDictionary* ret = nullptr;
    const bool output = s->oformat != nullptr;
    int flags = output ? AV_OPT_FLAG_ENCODING_PARAM : AV_OPT_FLAG_DECODING_PARAM;
    char prefix = 0;
    const AVClass* codecClass = avcodec_get_class();

    if (codec == nullptr) {
        codec = output ? avcodec_find_encoder(codec_id) : avcodec_find_decoder(codec_id);
    }
    switch (st->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        prefix = 'v';
        flags |= AV_OPT_FLAG_VIDEO_PARAM;
        break;
    case AVMEDIA_TYPE_AUDIO:
        prefix = 'a';
        flags |= AV_OPT_FLAG_AUDIO_PARAM;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        prefix = 's';
        flags |= AV_OPT_FLAG_SUBTITLE_PARAM;
        break;
    default:
        break;
    }

    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(opts, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        char* colon = std::strchr(entry->key, ':');
        if (colon != nullptr) {
            int match = check_stream_specifier(s, st, colon + 1);
            if (match == 0) {
                continue;
            }
            if (match < 0) {
                av_dict_free(&ret);
                exit_program(1);
            }
            *colon = '\0';
        }
        if (codec == nullptr || classHasOption(codecClass, entry->key, flags) ||
            (codec->priv_class != nullptr && classHasOption(codec->priv_class, entry->key, flags))) {
            av_dict_set(&ret, entry->key, entry->value, 0);
        } else if (prefix != 0 && entry->key[0] == prefix &&
                   classHasOption(codecClass, entry->key + 1, flags)) {
            av_dict_set(&ret, entry->key + 1, entry->value, 0);
        }
        if (colon != nullptr) {
            *colon = ':';
        }
    }
    return ret;
}

AVDictionary** setup_find_stream_info_opts(AVFormatContext* s, AVDictionary* opts) {
    if (s == nullptr || s->nb_streams == 0) {
        return nullptr;
    }
    auto** perStream =
        static_cast<AVDictionary**>(av_calloc(s->nb_streams, sizeof(AVDictionary*)));
    if (perStream == nullptr) {
        av_log(nullptr, AV_LOG_ERROR, "Could not alloc memory for stream options.\n");
        return nullptr;
    }
    for (unsigned i = 0; i < s->nb_streams; i++) {
        try {
            perStream[i] = filter_codec_opts(opts, s->streams[i]->codecpar->codec_id, s,
                                             s->streams[i], nullptr);
        } catch (...) {
            for (unsigned j = 0; j < i; j++) {
                av_dict_free(&perStream[j]);
            }
            av_freep(&perStream);
            throw;
        }
    }
    return perStream;
}
