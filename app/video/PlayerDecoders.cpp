/*
 * Turns one stream of the input into a running component and takes it apart again. Opening builds
 * a codec context from the stream's parameters, picks a decoder, filters the options and opens the
 * codec, then fills the VideoState by media type and starts the decoder thread; for audio the
 * sound output opens before that thread. Until decoder_init hands the context to the component's
 * Decoder, a failing path has to free it itself. Closing stops the thread first, then releases
 * what it used, and last clears the stream's pointer and index. The lock manager at the end stands
 * apart from this path.
 */
#include "app/video/PlayerDecoders.h"

#include "app/video/CodecOptions.h"
#include "app/video/MediaAudio.h"
#include "app/video/PacketDecoder.h"
#include "app/video/PlayViewBridge.h"
#include "app/video/PlayerAudio.h"
#include "app/video/PlayerQueues.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavcodec/avfft.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

const char* audio_codec_name = nullptr;
const char* video_codec_name = nullptr;
const char* subtitle_codec_name = nullptr;
int lowres = 0;
int fast = 0;

// The standalone player's picture and subtitle decoder threads. They live
// with its display, which not every program links; without them a video or
// subtitle component cannot open.
int video_thread(void* arg) __attribute__((weak));
int subtitle_thread(void* arg) __attribute__((weak));

}  // extern "C"

namespace {

// Seeking an input format with these flags and no seek function of its own
// cannot work, so its audio timestamps start from the stream's start time.
constexpr int kNoSeekFormatFlags = AVFMT_NOBINSEARCH | AVFMT_NOGENSEARCH | AVFMT_NO_BYTE_SEEK;

// Picks the decoder for the stream; null when none fits.
const AVCodec* findDecoder(VideoState* is, const AVCodecContext* avctx, const char** forcedName) {
    // Both branches give the same decoder, since avcodec_find_hw_decoder forwards to the ordinary
    // lookup.
    const AVCodec* codec = getIsHWDecord(is->play_view.load()) ? avcodec_find_hw_decoder(avctx->codec_id)
                                                               : avcodec_find_decoder(avctx->codec_id);
    *forcedName = nullptr;
    switch (avctx->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
        *forcedName = audio_codec_name;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        *forcedName = subtitle_codec_name;
        break;
    case AVMEDIA_TYPE_VIDEO:
        *forcedName = video_codec_name;
        break;
    default:
        break;
    }
    // A forced name replaces the lookup by id entirely: an unknown name leaves null, with no
    // return to the id's own decoder. The name goes back to the caller so its warning can quote
    // it.
    if (*forcedName) {
        codec = avcodec_find_decoder_by_name(*forcedName);
    }
    return codec;
}

// Runs before the caller checks that a decoder was found, so the index is remembered even for a
// stream that then fails to open. Closing a component leaves it in place.
void noteLastStream(VideoState* is, enum AVMediaType type, int stream_index) {
    switch (type) {
    case AVMEDIA_TYPE_AUDIO:
        is->last_audio_stream = stream_index;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        is->last_subtitle_stream = stream_index;
        break;
    case AVMEDIA_TYPE_VIDEO:
        is->last_video_stream = stream_index;
        break;
    default:
        break;
    }
}

// The codec options for the stream: the user's, filtered for this codec,
// with threads and low resolution. False when filtering ended the program
// (a bad stream specifier): nothing is left to free then.
bool buildCodecOptions(VideoState* is, AVStream* st, const AVCodec* codec, int streamLowres,
                       AVDictionary** opts) {
    // The unwind is caught here, so a bad specifier becomes an ordinary failed open and the caller
    // has only the codec context to free.
    try {
        *opts = filter_codec_opts(codec_opts, codec->id, is->ic, st, codec);
    } catch (const ExitProgramUnwind&) {
        *opts = nullptr;
        return false;
    }
    // A thread count from the user wins; "auto" is added only when there is none.
    if (!av_dict_get(*opts, "threads", nullptr, 0)) {
        av_dict_set(opts, "threads", "auto", 0);
    }
    // Overwrites a lowres entry from the user with the clamped value. At zero nothing is written.
    if (streamLowres) {
        av_dict_set_int(opts, "lowres", streamLowres, 0);
    }
    return true;
}

// A negative result can come from before or after decoder_init. Before it the caller still owns
// avctx; after it is->auddec does, and the caller tells the two apart by comparing the pointers.
int openAudioComponent(VideoState* is, AVCodecContext* avctx, int stream_index, AVStream* st) {
    // The output pulls from its first moment: what the callback reads
    // before any sound is decoded is set before it opens.
    is->audio_buf_size = 0;
    is->audio_buf_index = 0;
    // NaN means no time is known yet; 0 would read as a real position.
    is->audio_clock = NAN;
    // The union holds a channel mask only in native order. Any other order passes 0, which makes
    // audio_open use the default layout for the channel count.
    const int64_t layout =
        avctx->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<int64_t>(avctx->ch_layout.u.mask) : 0;
    int ret = audio_open(is, layout, avctx->ch_layout.nb_channels, avctx->sample_rate, &is->audio_tgt);
    if (ret < 0) {
        return ret;
    }
    // On success the result is the output's buffer size in bytes, not a status.
    is->audio_hw_buf_size = ret;
    // Until a decoded frame says otherwise, the source format counts as equal to the output's.
    is->audio_src = is->audio_tgt;
    // This is the 20th root of 0.01, about 0.794. A difference weighted by it once per step has 1%
    // of its weight left after AUDIO_DIFF_AVG_NB = 20 steps.
    is->audio_diff_avg_coef = exp(log(0.01) / AUDIO_DIFF_AVG_NB);
    is->audio_diff_avg_count = 0;
    // The playing time of one output buffer, in seconds. For example 8192 bytes at 192000 bytes
    // per second (48 kHz, stereo, 16-bit) give about 0.043.
    is->audio_diff_threshold = static_cast<double>(is->audio_hw_buf_size) / is->audio_tgt.bytes_per_sec;
    is->audio_stream = stream_index;
    is->audio_st = st;
    decoder_init(&is->auddec, avctx, &is->audioq, is->continue_read_thread);
    // The start time has to be in place before decoder_start, because from then on the decoder
    // thread works with this record.
    if ((is->ic->iformat->flags & kNoSeekFormatFlags) && !is->ic->iformat->read_seek) {
        is->auddec.start_pts = st->start_time;
        is->auddec.start_pts_tb = st->time_base;
    }
    ret = decoder_start(&is->auddec, audio_thread, is);
    if (ret < 0) {
        return ret;
    }
    MP_PauseAudio(0);
    return 0;
}

}  // namespace

extern "C" {

const AVCodec* avcodec_find_hw_decoder(enum AVCodecID id) {
    return avcodec_find_decoder(id);
}

// The offered list ends with AV_PIX_FMT_NONE, so its first entry can be printed even when nothing
// was offered.
enum AVPixelFormat get_hw_format(AVCodecContext*, const enum AVPixelFormat* pix_fmts) {
    for (const enum AVPixelFormat* p = pix_fmts; *p != AV_PIX_FMT_NONE; ++p) {
        if (*p == AV_PIX_FMT_VIDEOTOOLBOX) {
            return *p;
        }
    }
    fprintf(stderr, "Failed to get HW surface format AVPixelFormat: %i \n", static_cast<int>(pix_fmts[0]));
    return AV_PIX_FMT_NONE;
}

int stream_component_open(VideoState* is, int stream_index) {
    AVFormatContext* ic = is->ic;
    if (!ic || stream_index < 0 || static_cast<unsigned>(stream_index) >= ic->nb_streams) {
        return -1;
    }
    AVStream* st = ic->streams[stream_index];

    AVCodecContext* avctx = avcodec_alloc_context3(nullptr);
    if (!avctx) {
        return AVERROR(ENOMEM);
    }
    AVDictionary* opts = nullptr;
    int ret = avcodec_parameters_to_context(avctx, st->codecpar);
    if (ret < 0) {
        avcodec_free_context(&avctx);
        return ret;
    }
    // Codec parameters carry no time base, so the copy above leaves it unset and the decoder would
    // not know the unit of packet timestamps.
    avctx->pkt_timebase = st->time_base;
    // A weak function that nothing linked defines has a null address, so this test must come
    // before decoder_start is given one of them.
    if ((avctx->codec_type == AVMEDIA_TYPE_VIDEO && !video_thread) ||
        (avctx->codec_type == AVMEDIA_TYPE_SUBTITLE && !subtitle_thread)) {
        av_log(nullptr, AV_LOG_ERROR, "No %s decoder thread in this program\n",
               av_get_media_type_string(avctx->codec_type));
        avcodec_free_context(&avctx);
        return -1;
    }

    const char* forcedName = nullptr;
    const AVCodec* codec = findDecoder(is, avctx, &forcedName);
    noteLastStream(is, avctx->codec_type, stream_index);
    if (!codec) {
        if (forcedName) {
            av_log(nullptr, AV_LOG_WARNING, "No codec could be found with name '%s'\n", forcedName);
        } else {
            av_log(nullptr, AV_LOG_WARNING, "No codec could be found with id %d\n", avctx->codec_id);
        }
        avcodec_free_context(&avctx);
        return -1;
    }

    // A decoder forced by name may have another id than the stream, and avcodec_open2 refuses a
    // context whose id differs from its codec's.
    avctx->codec_id = codec->id;
    // The clamp works on a copy, so one decoder's limit does not change the setting for the next
    // stream. With lowres 3 and a decoder maximum of 1, this stream uses 1 and the global stays 3.
    int streamLowres = lowres;
    if (streamLowres > codec->max_lowres) {
        av_log(avctx, AV_LOG_WARNING, "The maximum value for lowres supported by the decoder is %d\n",
               codec->max_lowres);
        streamLowres = codec->max_lowres;
    }
    avctx->lowres = streamLowres;
    if (fast) {
        avctx->flags2 |= AV_CODEC_FLAG2_FAST;
    }

    if (!buildCodecOptions(is, st, codec, streamLowres, &opts)) {
        avcodec_free_context(&avctx);
        return -1;
    }
    ret = avcodec_open2(avctx, codec, &opts);
    if (ret < 0) {
        tess::logToStdout("avcodec_open2 failed! \n");
        av_dict_free(&opts);
        avcodec_free_context(&avctx);
        return ret;
    }
    // avcodec_open2 removes the options it recognises, so an entry still here is one the decoder
    // does not know. A single such entry fails the whole open.
    if (const AVDictionaryEntry* left = av_dict_get(opts, "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
        av_log(nullptr, AV_LOG_ERROR, "Option %s not found.\n", left->key);
        av_dict_free(&opts);
        avcodec_free_context(&avctx);
        return AVERROR_OPTION_NOT_FOUND;
    }
    av_dict_free(&opts);

    // Packets are wanted again, so the end mark is cleared. Resetting discard undoes the
    // AVDISCARD_ALL of an earlier close, under which the demuxer would go on dropping this stream.
    is->eof = 0;
    st->discard = AVDISCARD_DEFAULT;
    switch (avctx->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
        ret = openAudioComponent(is, avctx, stream_index, st);
        // Until the decoder holds it, a failure leaves the context ours.
        if (ret < 0 && is->auddec.avctx != avctx) {
            avcodec_free_context(&avctx);
        }
        break;
    case AVMEDIA_TYPE_VIDEO:
        is->video_stream = stream_index;
        is->video_st = st;
        is->viddec_width = avctx->width;
        is->viddec_height = avctx->height;
        decoder_init(&is->viddec, avctx, &is->videoq, is->continue_read_thread);
        ret = decoder_start(&is->viddec, video_thread, is);
        if (ret >= 0) {
            is->queue_attachments_req = 1;
        }
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        is->subtitle_stream = stream_index;
        is->subtitle_st = st;
        decoder_init(&is->subdec, avctx, &is->subtitleq, is->continue_read_thread);
        ret = decoder_start(&is->subdec, subtitle_thread, is);
        break;
    default:
        avcodec_free_context(&avctx);
        break;
    }
    return ret;
}

// The media type is read from the stream's codec parameters, which outlive the codec context, so
// the second switch still works after the context is freed.
void stream_component_close(VideoState* is, int stream_index) {
    AVFormatContext* ic = is->ic;
    if (!ic || stream_index < 0 || static_cast<unsigned>(stream_index) >= ic->nb_streams) {
        return;
    }
    AVStream* st = ic->streams[stream_index];
    Decoder* d = nullptr;
    switch (st->codecpar->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
        d = &is->auddec;
        // The frame queue is passed along because the decoder thread may be asleep waiting for a
        // free slot in it, and could not be joined then.
        decoder_abort(d, &is->sampq);
        // The output's callback uses the converter and the sample buffers, so it has to stop
        // before they are freed below.
        MP_CloseAudio();
        decoder_destroy(d);
        swr_free(&is->swr_ctx);
        av_freep(&is->audio_buf1);
        is->audio_buf1_size = 0;
        is->audio_buf = nullptr;
        if (is->rdft) {
            av_rdft_end(is->rdft);
            av_freep(&is->rdft_data);
            is->rdft = nullptr;
            is->rdft_bits = 0;
        }
        break;
    case AVMEDIA_TYPE_VIDEO:
        d = &is->viddec;
        decoder_abort(d, &is->pictq);
        decoder_destroy(d);
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        d = &is->subdec;
        decoder_abort(d, &is->subpq);
        decoder_destroy(d);
        break;
    default:
        break;
    }

    // Tells the demuxer to drop this stream's packets now that nothing takes them.
    st->discard = AVDISCARD_ALL;
    if (d) {
        // Also nulls d->avctx. A stale pointer left here could equal a newly allocated context and
        // mislead the ownership test in stream_component_open.
        avcodec_free_context(&d->avctx);
    }
    switch (st->codecpar->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
        is->audio_st = nullptr;
        is->audio_stream = -1;
        break;
    case AVMEDIA_TYPE_VIDEO:
        is->video_st = nullptr;
        is->video_stream = -1;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        is->subtitle_st = nullptr;
        is->subtitle_stream = -1;
        break;
    default:
        break;
    }
}

// The pthread calls return an error number, which the comparison with 0 folds into 1.
int lockmgr(void** mtx, int op) {
    switch (op) {
    case LOCKMGR_CREATE:
        *mtx = MP_CreateMutex();
        if (!*mtx) {
            av_log(nullptr, AV_LOG_FATAL, "MP_CreateMutex(): %s\n", MP_GetError());
            return 1;
        }
        return 0;
    case LOCKMGR_OBTAIN:
        return pthread_mutex_lock(static_cast<MP_mutex*>(*mtx)) != 0;
    case LOCKMGR_RELEASE:
        return pthread_mutex_unlock(static_cast<MP_mutex*>(*mtx)) != 0;
    case LOCKMGR_DESTROY:
        pthread_mutex_destroy(static_cast<MP_mutex*>(*mtx));
        // Destroying a pthread mutex does not release its memory, so the block is freed
        // separately.
        free(*mtx);
        *mtx = nullptr;
        return 0;
    default:
        return 1;
    }
}

}  // extern "C"
