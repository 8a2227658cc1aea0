// The standalone player's picture and subtitle decoder threads and the
// hand-over of decoded pictures to the media layer's overlays.
#include "app/tvplay/TvPlay.h"

#include "app/video/MediaDisplay.h"
#include "app/video/PlayerAudio.h"
#include "app/video/PacketDecoder.h"
#include "app/video/PlayerQueues.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kOverlayFormatYV12 = 0x32315659;  // "YV12"
constexpr int kSubtitleAlignment = 16;

bool needsNewOverlay(const QueuedFrame* vp, const AVFrame* frame) {
    return !vp->bmp || vp->reallocate || !vp->allocated || vp->width != frame->width || vp->height != frame->height;
}

// Asks the event loop's thread for an overlay of the slot's new size and
// waits for it. False when the picture queue was aborted meanwhile.
bool waitForOverlay(VideoState* is, QueuedFrame* vp) {
    MP_Event event{};
    event.user.type = FF_ALLOC_EVENT;
    event.user.data1 = is;
    MP_PushEvent(&event);
    pthread_mutex_lock(is->pictq.mutex);
    while (!vp->allocated && !is->videoq.abort_request.load()) {
        pthread_cond_wait(is->pictq.cond, is->pictq.mutex);
    }
    // When the event loop already took the request it is making the
    // overlay now: let it finish unless the whole player stops.
    if (is->videoq.abort_request.load() &&
        MP_PeepEvents(&event, 1, MP_GETEVENT, MP_EVENTMASK(FF_ALLOC_EVENT)) != 1) {
        while (!vp->allocated && !is->abort_request.load()) {
            pthread_cond_wait(is->pictq.cond, is->pictq.mutex);
        }
    }
    pthread_mutex_unlock(is->pictq.mutex);
    return !is->videoq.abort_request.load();
}

// Converts the subtitle's palette rectangles for a picture of the decoded
// video size; false after its fatal message.
bool convertSubtitle(VideoState* is, QueuedFrame* sp) {
    sp->subrects = static_cast<AVSubtitleRect**>(av_calloc(sp->sub.num_rects, sizeof(AVSubtitleRect*)));
    if (!sp->subrects) {
        av_log(nullptr, AV_LOG_FATAL, "Cannot allocate subrects\n");
        return false;
    }
    for (unsigned i = 0; i < sp->sub.num_rects; ++i) {
        const AVSubtitleRect* in = sp->sub.rects[i];
        const int in_w = in->w;
        const int in_h = in->h;
        const int subw = is->subdec.avctx->width ? is->subdec.avctx->width : is->viddec_width;
        const int subh = is->subdec.avctx->height ? is->subdec.avctx->height : is->viddec_height;
        const int out_w = is->viddec_width && subw ? in_w * is->viddec_width / subw : in_w;
        const int out_h = is->viddec_height && subh ? in_h * is->viddec_height / subh : in_h;
        AVSubtitleRect* out = static_cast<AVSubtitleRect*>(av_mallocz(sizeof(AVSubtitleRect)));
        sp->subrects[i] = out;
        if (!out || in_w <= 0 || in_h <= 0 ||
            av_image_alloc(out->data, out->linesize, out_w, out_h, AV_PIX_FMT_YUVA420P, kSubtitleAlignment) < 0) {
            av_log(nullptr, AV_LOG_FATAL, "Cannot allocate subtitle data\n");
            return false;
        }
        is->subtitle_convert_ctx =
            sws_getCachedContext(is->subtitle_convert_ctx, in_w, in_h, AV_PIX_FMT_PAL8, out_w, out_h,
                                 AV_PIX_FMT_YUVA420P, sws_flags, nullptr, nullptr, nullptr);
        if (!is->subtitle_convert_ctx) {
            av_log(nullptr, AV_LOG_FATAL, "Cannot initialize the sub conversion context\n");
            return false;
        }
        sws_scale(is->subtitle_convert_ctx, in->data, in->linesize, 0, in_h, out->data, out->linesize);
        out->w = out_w;
        out->h = out_h;
        out->x = in->x * out_w / in_w;
        out->y = in->y * out_h / in_h;
    }
    return true;
}

}  // namespace

extern "C" {

const char* AVPixelFormat_to_string(int format) {
    switch (format) {
    case AV_PIX_FMT_YUV420P:
        return "AV_PIX_FMT_YUV420P";
    case AV_PIX_FMT_YUVJ420P:
        return "AV_PIX_FMT_YUVJ420P";
    case AV_PIX_FMT_NV12:
        return "AV_PIX_FMT_NV12";
    case AV_PIX_FMT_NV21:
        return "AV_PIX_FMT_NV21";
    default:
        return "Please add supporting to AVPixelFormat!";
    }
}

int get_video_frame(VideoState* is, AVFrame* frame) {
    int got = decoder_decode_frame(&is->viddec, frame, nullptr);
    if (got < 0) {
        return -1;
    }
    if (got == 0) {
        return 0;
    }
    double dpts = NAN;
    if (frame->pts != AV_NOPTS_VALUE) {
        dpts = av_q2d(is->video_st->time_base) * frame->pts;
    }
    frame->sample_aspect_ratio = av_guess_sample_aspect_ratio(is->ic, is->video_st, frame);
    is->viddec_width = frame->width;
    is->viddec_height = frame->height;
    if ((framedrop > 0 || (framedrop && get_master_sync_type(is) != AV_SYNC_VIDEO_MASTER)) &&
        frame->pts != AV_NOPTS_VALUE) {
        const double diff = dpts - get_master_clock(is);
        if (!std::isnan(diff) && std::fabs(diff) < AV_NOSYNC_THRESHOLD && diff < 0 &&
            is->viddec.pkt_serial == is->vidclk.serial.load() && is->videoq.nb_packets.load()) {
            // The display thread reads the count for its status line.
            __atomic_fetch_add(&is->frame_drops_early, 1, __ATOMIC_RELAXED);
            av_frame_unref(frame);
            return 0;
        }
    }
    return 1;
}

int queue_picture(VideoState* is, AVFrame* src_frame, double pts, double duration, int64_t pos, int serial) {
    QueuedFrame* vp = frame_queue_peek_writable(&is->pictq);
    if (!vp) {
        return -1;
    }
    vp->sar = src_frame->sample_aspect_ratio;
    if (needsNewOverlay(vp, src_frame)) {
        const AVCodecContext* avctx = is->viddec.avctx;
        tess::logToStdout("dec_ctx w %i, h %i, format %s\n", avctx->width, avctx->height,
                    AVPixelFormat_to_string(src_frame->format));
        tess::logToStdout("queue_picture w %i, h %i, format %s\n", src_frame->width, src_frame->height,
                    AVPixelFormat_to_string(src_frame->format));
        vp->allocated = 0;
        vp->reallocate = 0;
        vp->width = src_frame->width;
        vp->height = src_frame->height;
        if (!waitForOverlay(is, vp)) {
            return -1;
        }
    }
    if (MP_Overlay* overlay = static_cast<MP_Overlay*>(vp->bmp)) {
        if (MP_LockYUVOverlay(overlay) == 0) {
            av_frame_unref(overlay->pict);
            av_frame_move_ref(overlay->pict, src_frame);
            MP_UnlockYUVOverlay(overlay);
        }
        vp->pts = pts;
        vp->duration = duration;
        vp->pos = pos;
        vp->serial = serial;
        frame_queue_push(&is->pictq);
    }
    return 0;
}

void alloc_picture(VideoState* is) {
    QueuedFrame* vp = &is->pictq.queue[is->pictq.windex];
    free_picture(vp);
    video_open(is, 0, vp);
    vp->bmp = MP_CreateYUVOverlay(vp->width, vp->height, kOverlayFormatYV12, screen);
    pthread_mutex_lock(is->pictq.mutex);
    vp->allocated = 1;
    pthread_cond_signal(is->pictq.cond);
    pthread_mutex_unlock(is->pictq.mutex);
}

int video_thread(void* arg) {
    VideoState* is = static_cast<VideoState*>(arg);
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        return AVERROR(ENOMEM);
    }
    const AVRational tb = is->video_st->time_base;
    const AVRational frame_rate = av_guess_frame_rate(is->ic, is->video_st, nullptr);
    for (;;) {
        const int got = get_video_frame(is, frame);
        if (got < 0) {
            break;
        }
        if (got == 0) {
            continue;
        }
        const double frameDuration =
            frame_rate.num && frame_rate.den ? av_q2d(AVRational{frame_rate.den, frame_rate.num}) : 0;
        const double pts = frame->pts == AV_NOPTS_VALUE ? NAN : frame->pts * av_q2d(tb);
        const int ret = queue_picture(is, frame, pts, frameDuration, frame->pkt_pos, is->viddec.pkt_serial);
        av_frame_unref(frame);
        if (ret < 0) {
            break;
        }
    }
    av_frame_free(&frame);
    return 0;
}

int subtitle_thread(void* arg) {
    VideoState* is = static_cast<VideoState*>(arg);
    for (;;) {
        QueuedFrame* sp = frame_queue_peek_writable(&is->subpq);
        if (!sp) {
            return 0;
        }
        const int got = decoder_decode_frame(&is->subdec, nullptr, &sp->sub);
        if (got < 0) {
            break;
        }
        if (got && sp->sub.format == 0) {
            sp->pts = sp->sub.pts != AV_NOPTS_VALUE ? sp->sub.pts / static_cast<double>(AV_TIME_BASE) : 0;
            sp->serial = is->subdec.pkt_serial;
            if (!convertSubtitle(is, sp)) {
                frame_queue_unref_item(sp);
                break;
            }
            frame_queue_push(&is->subpq);
        } else if (got) {
            avsubtitle_free(&sp->sub);
        }
    }
    return 0;
}

}  // extern "C"
