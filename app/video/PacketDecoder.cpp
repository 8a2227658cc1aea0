/*
 * Runs an FFmpeg send/receive loop over a serial-numbered packet queue. Each pass first takes the
 * frames the codec still holds, then fetches a packet of the queue's current serial and sends it,
 * until a frame or subtitle comes out, the stream ends or the queue is aborted. A packet the codec
 * could not take yet waits in the decoder's pkt field, marked by packet_pending, and goes before
 * the queue on the next fetch. The decoder's pkt_serial ties codec output to one stretch of the
 * queue between flushes, so frames from before a seek are not handed out as current.
 */
#include "app/video/PacketDecoder.h"

#include "app/video/PlayerQueues.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

int decoder_reorder_pts = -1;

}  // extern "C"

namespace {

// Receives one video frame into `frame`, copying a hardware frame to
// system memory. Returns the receive result, or -1 after its messages.
int receiveVideoFrame(Decoder* d, AVFrame* frame) {
    // Allocated before the receive, so a failed allocation takes no frame out of the codec.
    AVFrame* copy = av_frame_alloc();
    if (!copy) {
        fprintf(stderr, "Can not alloc frame\n");
        return -1;
    }
    int ret = avcodec_receive_frame(d->avctx, frame);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
        av_frame_free(&copy);
        return ret;
    }
    if (ret < 0) {
        av_frame_free(&copy);
        fprintf(stderr, "Error while decoding\n");
        tess::logToStdout("Error while decoding");
        return -1;
    }
    if (frame->hw_frames_ctx) {
        if (av_hwframe_transfer_data(copy, frame, 0) < 0) {
            fprintf(stderr, "Error transferring the data to system memory\n");
            av_frame_free(&copy);
            return -1;
        }
        // The download carries only the pixels: keep the frame's timestamps.
        av_frame_copy_props(copy, frame);
        // av_frame_move_ref overwrites its target without releasing it, so the hardware surface
        // must be let go first. The copy is left blank and only its shell is freed below.
        av_frame_unref(frame);
        av_frame_move_ref(frame, copy);
    }
    av_frame_free(&copy);
    if (decoder_reorder_pts == -1) {
        frame->pts = frame->best_effort_timestamp;
    } else if (decoder_reorder_pts == 0) {
        frame->pts = frame->pkt_dts;
    }
    return ret;
}

// Rewrites pts in units of one sample. A frame without a pts continues from where the previous one
// ended. For example, pts 1000 in a 1/1000 time base at 48000 Hz becomes 48000, and with 1024
// samples the next expected pts is 49024.
int receiveAudioFrame(Decoder* d, AVFrame* frame) {
    int ret = avcodec_receive_frame(d->avctx, frame);
    if (ret >= 0) {
        const AVRational tb = AVRational{1, frame->sample_rate};
        if (frame->pts != AV_NOPTS_VALUE) {
            frame->pts = av_rescale_q(frame->pts, d->avctx->pkt_timebase, tb);
        } else if (d->next_pts != AV_NOPTS_VALUE) {
            frame->pts = av_rescale_q(d->next_pts, d->next_pts_tb, tb);
        }
        if (frame->pts != AV_NOPTS_VALUE) {
            d->next_pts = frame->pts + frame->nb_samples;
            d->next_pts_tb = tb;
        }
    }
    return ret;
}

// The decoder's next packet of the current serial, into pkt; `hook`, when
// set, sees each packet taken from the queue. False when the queue was
// aborted.
bool takePacket(Decoder* d, AVPacket* pkt, decoder_packet_hook hook, void* hookArg) {
    do {
        // Signalled before the get below, which may block, so that whoever waits on this condition
        // can refill the queue.
        if (d->queue->nb_packets.load() == 0) {
            pthread_cond_signal(d->empty_queue_cond);
        }
        if (d->packet_pending) {
            av_packet_move_ref(pkt, &d->pkt);
            d->packet_pending = 0;
        } else if (packet_queue_get(d->queue, pkt, 1, &d->pkt_serial) < 0) {
            tess::logToStdout("Error packet_queue_get");
            return false;
        } else if (hook) {
            // Runs before the serial check, so the hook also sees flush packets and stale packets
            // that are then discarded.
            hook(hookArg, pkt);
        }
        if (d->queue->serial.load() == d->pkt_serial) {
            return true;
        }
        // Stale: put before the last flush.
        av_packet_unref(pkt);
    } while (true);
}

// Subtitles use the older one-call API, so the result is translated into receive-style codes for
// the caller's loop: 0 for a subtitle, AVERROR(EAGAIN) for more input needed or a failed decode,
// AVERROR_EOF when an empty packet yields nothing more.
void decodeSubtitlePacket(Decoder* d, AVSubtitle* sub, AVPacket* pkt, int* ret) {
    int gotFrame = 0;
    if (avcodec_decode_subtitle2(d->avctx, sub, &gotFrame, pkt) < 0) {
        *ret = AVERROR(EAGAIN);
        return;
    }
    if (gotFrame && !pkt->data) {
        // An end packet may give more subtitles: offer it again.
        d->packet_pending = 1;
        av_packet_move_ref(&d->pkt, pkt);
    }
    *ret = gotFrame ? 0 : (pkt->data ? AVERROR(EAGAIN) : AVERROR_EOF);
}

}  // namespace

extern "C" {

void decoder_init(Decoder* d, AVCodecContext* avctx, PacketQueue* queue, MP_cond* empty_queue_cond) {
    // Zeroing also leaves no pending packet, no thread handle and serial 0.
    std::memset(static_cast<void*>(d), 0, sizeof(*d));
    d->avctx = avctx;
    d->queue = queue;
    d->empty_queue_cond = empty_queue_cond;
    d->start_pts = AV_NOPTS_VALUE;
    d->next_pts = AV_NOPTS_VALUE;
}

int decoder_start(Decoder* d, int (*fn)(void*), void* arg) {
    packet_queue_start(d->queue);
    d->decoder_tid = MP_CreateThread(fn, arg);
    if (!d->decoder_tid) {
        av_log(nullptr, AV_LOG_ERROR, "MP_CreateThread(): %s\n", MP_GetError());
        return AVERROR(ENOMEM);
    }
    return 0;
}

void decoder_abort(Decoder* d, FrameQueue* fq) {
    // The abort must come before the join: the thread may be blocked in the packet queue or
    // waiting on the frame queue, and would otherwise not end. The flush comes last, when the
    // thread no longer takes packets.
    packet_queue_abort(d->queue);
    if (fq && fq->cond) {
        frame_queue_signal(fq);
    }
    MP_WaitThread(d->decoder_tid, nullptr);
    free(d->decoder_tid);
    d->decoder_tid = nullptr;
    packet_queue_flush(d->queue);
}

void decoder_destroy(Decoder* d) {
    if (d->pkt.buf || d->pkt.data) {
        av_packet_unref(&d->pkt);
    }
    d->packet_pending = 0;
}

int decoder_decode_frame(Decoder* d, AVFrame* frame, AVSubtitle* sub) {
    return decoder_decode_frame_hooked(d, frame, sub, nullptr, nullptr);
}

int decoder_decode_frame_hooked(Decoder* d, AVFrame* frame, AVSubtitle* sub, decoder_packet_hook hook,
                                void* hookArg) {
    // Kept across passes because a subtitle's result is set at the bottom of the loop and read at
    // the top of the next one.
    int ret = AVERROR(EAGAIN);
    const enum AVMediaType type = d->avctx->codec_type;
    for (;;) {
        // After a flush the queue's serial has moved on, so the codec's remaining output is
        // skipped and packets are fetched until the serials agree again.
        if (d->queue->serial.load() == d->pkt_serial) {
            do {
                if (d->queue->abort_request.load()) {
                    tess::logToStdout("d->queue->abort_request error");
                    return -1;
                }
                if (type == AVMEDIA_TYPE_VIDEO) {
                    ret = receiveVideoFrame(d, frame);
                    if (ret == -1) {
                        return -1;
                    }
                } else if (type == AVMEDIA_TYPE_AUDIO) {
                    ret = receiveAudioFrame(d, frame);
                }
                if (ret == AVERROR_EOF) {
                    d->finished = d->pkt_serial;
                    // A drained codec refuses further packets until it is flushed; this lets
                    // decoding resume after the end of the stream, for instance after a seek.
                    avcodec_flush_buffers(d->avctx);
                    return 0;
                }
                if (ret >= 0) {
                    return 1;
                }
            } while (ret != AVERROR(EAGAIN));
        }

        AVPacket pkt;
        memset(&pkt, 0, sizeof pkt);
        if (!takePacket(d, &pkt, hook, hookArg)) {
            return -1;
        }
        // The flush marker is recognised by its data pointer, not by its contents. The codec drops
        // its old reference frames, and the audio pts prediction restarts from start_pts.
        if (pkt.data == flush_pkt.data) {
            avcodec_flush_buffers(d->avctx);
            d->finished = 0;
            d->next_pts = d->start_pts;
            d->next_pts_tb = d->start_pts_tb;
            continue;
        }
        if (type == AVMEDIA_TYPE_SUBTITLE) {
            decodeSubtitlePacket(d, sub, &pkt, &ret);
        } else if (avcodec_send_packet(d->avctx, &pkt) == AVERROR(EAGAIN)) {
            tess::logToStdout("Receive_frame and send_packet both returned EAGAIN, which is an API violation.\n");
            d->packet_pending = 1;
            // The move blanks the local packet, so the unref below releases nothing that is still
            // needed.
            av_packet_move_ref(&d->pkt, &pkt);
        }
        av_packet_unref(&pkt);
    }
}

}  // extern "C"
