#include "app/video/VideoDecodeThread.h"

#include "app/common/QelUtils.h"
#include "app/video/PacketDecoder.h"
#include "app/video/PlayerQueues.h"
#include "app/video/VideoPlayer.h"
#include "app/video/YuvFrames.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace {

// Waits up to `ms` on the queue's condition, ending early when the queue
// is aborted, so that a stop never waits for a pacing sleep.
void waitUnlessAborted(PacketQueue* q, uint32_t ms) {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const timespec deadline = MP_DeadlineAfter(now, ms);
    pthread_mutex_lock(q->mutex);
    while (!q->abort_request.load()) {
        if (pthread_cond_timedwait(q->cond, q->mutex, &deadline) == ETIMEDOUT) {
            break;
        }
    }
    pthread_mutex_unlock(q->mutex);
}

void pacePacket(void* arg, const AVPacket* pkt) {
    auto* run = static_cast<LiveStreamRun*>(arg);
    if (pkt->data == flush_pkt.data) {
        return; // the queue's start marker has no time
    }
    const auto now = static_cast<uint32_t>(QelUtils::getMillTimestmap());
    const uint32_t wait = livePacingDelay(&run->pacing, pkt->dts, now, run->isRealTime);
    if (wait > 0) {
        waitUnlessAborted(&run->state->videoq, wait);
    }
}

void reanchor(LivePacing* pacing, uint32_t nowMs) {
    pacing->startWallMs = nowMs;
    pacing->startStreamMs = pacing->currentStreamMs;
}

} // namespace

uint32_t livePacingDelay(LivePacing* pacing, int64_t dts, uint32_t nowMs, bool live) {
    pacing->currentStreamMs = dts == AV_NOPTS_VALUE ? 0u : static_cast<uint32_t>(dts);
    if (pacing->startStreamMs == 0) {
        pacing->startStreamMs = pacing->currentStreamMs;
    }
    if (pacing->startWallMs == 0) {
        pacing->startWallMs = nowMs;
        return 0;
    }
    const int64_t stream = static_cast<int32_t>(pacing->currentStreamMs - pacing->startStreamMs);
    const int64_t wall = static_cast<int32_t>(nowMs - pacing->startWallMs);
    if (stream >= wall) {
        const int64_t early = stream - wall;
        if (early <= (live ? kLiveEarlyLimitMs : kRecordingEarlyLimitMs)) {
            return static_cast<uint32_t>(early);
        }
        reanchor(pacing, nowMs);
        return kPacingReanchorSleepMs;
    }
    if (!live || wall - stream > kLiveLateLimitMs) {
        reanchor(pacing, nowMs);
    }
    return 0;
}

int packet_queue_get2(PacketQueue* q, AVPacket* pkt, int block, int* serial) {
    return packet_queue_get(q, pkt, block, serial);
}

int decoder_decode_frame2(Decoder* d, AVFrame* frame, AVSubtitle* sub, LiveStreamRun* run) {
    return decoder_decode_frame_hooked(d, frame, sub, pacePacket, run);
}

namespace {
// What a viewer would call a picture: decoded without damage (nothing
// concealed, not marked corrupt).
bool isWholePicture(const AVFrame* frame) {
    return (frame->flags & AV_FRAME_FLAG_CORRUPT) == 0 && frame->decode_error_flags == 0;
}
} // namespace

int video_thread3(void* arg) {
    auto* run = static_cast<LiveStreamRun*>(arg);
    VideoState* is = run->state;
    bool keyPictureSeen = false; // a whole key picture began the run's pictures
    AVFrame* frame = av_frame_alloc();
    YuvFrameConverter converter; // pictures in other formats become I420
    bool failed = frame == nullptr;
    while (frame != nullptr && !is->abort_request.load()) {
        const int got = is->url_input == 0 ? decoder_decode_frame2(&is->viddec, frame, nullptr, run)
                                           : decoder_decode_frame(&is->viddec, frame, nullptr);
        if (got < 0) {
            // -1 is also the queue's abort, the normal end of a run.
            failed = !is->videoq.abort_request.load() && !is->abort_request.load();
            break;
        }
        if (is->abort_request.load()) {
            av_frame_unref(frame);
            break;
        }
        if (got > 0 && frame->width > 0 && frame->height > 0) {
            // Damaged pictures are still shown, but only whole ones after a
            // whole key picture tell the picture watch the stream decodes.
            const bool whole = isWholePicture(frame);
            keyPictureSeen = keyPictureSeen || (whole && frame->key_frame != 0);
            if (whole && keyPictureSeen) {
                run->picturesDecoded.fetch_add(1);
            }
            const double pts = is->url_input == 1 ? 1.0 : 0.0;
            VideoPlayer::VideoPlayerData* record = VideoPlayer::makeVideoPlayerData(frame, pts, &converter);
            if (record != nullptr) {
                run->player->pushVideoPlayerData(record);
            }
        }
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    if (failed) {
        run->decodeFailed = true;
        // The stream thread may be waiting for its source: let it see the end now.
        pthread_cond_signal(is->continue_read_thread);
    }
    return -1;
}
