/*
 * Hands packets and frames from thread to thread through two kinds of queue. A packet queue is a
 * linked list under a mutex whose nodes carry the serial current when they were put. A frame queue
 * is a ring of fixed slots: the writer fills the slot at windex outside the lock and publishes it
 * by raising size, and the reader works from rindex and gives slots back by lowering size. A frame
 * queue takes its abort flag from its packet queue but sleeps on its own condition, so stopping a
 * waiting writer needs packet_queue_abort and then frame_queue_signal.
 */
#include "app/video/PlayerQueues.h"

#include "app/video/MediaDisplay.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kFlushText[] = "FLUSH";

// What a fresh packet holds: no data, no buffers, no timestamps.
void blankPacket(AVPacket* pkt) {
    std::memset(pkt, 0, sizeof *pkt);
    pkt->pts = AV_NOPTS_VALUE;
    pkt->dts = AV_NOPTS_VALUE;
    pkt->pos = -1;
    pkt->time_base = AVRational{0, 1};
}

// The data pointer is not null, unlike that of an end-of-stream packet, while size stays 0 and no
// buffer is attached. The text is static, so there is nothing to release.
AVPacket makeFlushPacket() {
    AVPacket pkt;
    blankPacket(&pkt);
    pkt.data = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(kFlushText));
    return pkt;
}

// Counting the node gives even an empty packet a cost. Put and get must use the same sum, or size
// would not return to 0 when the queue empties.
int nodeBytes(const AVPacket* pkt) { return pkt->size + static_cast<int>(sizeof(PacketNode)); }

// Called with the queue's mutex held.
int putLocked(PacketQueue* q, AVPacket* pkt) {
    if (q->abort_request.load()) {
        return -1;
    }
    PacketNode* node = static_cast<PacketNode*>(av_malloc(sizeof(PacketNode)));
    if (!node) {
        return -1;
    }
    node->pkt = *pkt;
    node->next = nullptr;
    // The flush packet is known by its address, so a copy of it would not raise the serial. The
    // raise comes before the stamp below: at serial 3 the flush node and those after it get 4,
    // while nodes already queued keep 3.
    if (pkt == &flush_pkt) {
        q->serial.fetch_add(1);
    }
    node->serial = q->serial.load();

    if (!q->last_pkt) {
        q->first_pkt = node;
    } else {
        q->last_pkt->next = node;
    }
    q->last_pkt = node;
    q->nb_packets.fetch_add(1);
    q->size.fetch_add(nodeBytes(&node->pkt));
    pthread_cond_signal(q->cond);
    return 0;
}

void zeroFill(void* record, size_t bytes) { std::memset(record, 0, bytes); }

// Accepts either pointer as null, so an init that failed halfway can use it too.
void destroyLocks(MP_mutex** mutex, MP_cond** cond) {
    if (*mutex) {
        pthread_mutex_destroy(*mutex);
        std::free(*mutex);
        *mutex = nullptr;
    }
    if (*cond) {
        pthread_cond_destroy(*cond);
        std::free(*cond);
        *cond = nullptr;
    }
}

// Wraps around the used slots: with max_size 3, rindex 2 and offset 1 it gives slot 0.
int frameIndex(const FrameQueue* f, int offset) { return (f->rindex + offset) % f->max_size; }

}  // namespace

extern "C" {

AVPacket flush_pkt = makeFlushPacket();

int packet_queue_init(PacketQueue* q) {
    zeroFill(q, sizeof *q);
    q->mutex = MP_CreateMutex();
    if (!q->mutex) {
        av_log(nullptr, AV_LOG_FATAL, "MP_CreateMutex(): %s\n", MP_GetError());
        return AVERROR(ENOMEM);
    }
    q->cond = MP_CreateCond();
    if (!q->cond) {
        av_log(nullptr, AV_LOG_FATAL, "MP_CreateCond(): %s\n", MP_GetError());
        destroyLocks(&q->mutex, &q->cond);
        return AVERROR(ENOMEM);
    }
    // Puts are refused and gets return -1 until packet_queue_start clears this.
    q->abort_request.store(1);
    return 0;
}

void packet_queue_start(PacketQueue* q) {
    pthread_mutex_lock(q->mutex);
    // The flag must be cleared first, or putLocked would refuse the flush packet. The mutex is
    // already held, so packet_queue_put, which locks it again, cannot be used here.
    q->abort_request.store(0);
    putLocked(q, &flush_pkt);
    pthread_mutex_unlock(q->mutex);
}

int packet_queue_put(PacketQueue* q, AVPacket* pkt) {
    pthread_mutex_lock(q->mutex);
    int result = putLocked(q, pkt);
    pthread_mutex_unlock(q->mutex);
    if (result < 0 && pkt != &flush_pkt) {
        av_packet_unref(pkt);
    }
    return result;
}

int packet_queue_put_nullpacket(PacketQueue* q, int stream_index) {
    AVPacket pkt;
    blankPacket(&pkt);
    pkt.stream_index = stream_index;
    return packet_queue_put(q, &pkt);
}

int packet_queue_get(PacketQueue* q, AVPacket* pkt, int block, int* serial) {
    int result;
    pthread_mutex_lock(q->mutex);
    for (;;) {
        if (q->abort_request.load()) {
            result = -1;
            break;
        }
        PacketNode* node = q->first_pkt;
        if (node) {
            q->first_pkt = node->next;
            // Without this, the next put would link its node behind the one freed below.
            if (!q->first_pkt) {
                q->last_pkt = nullptr;
            }
            q->nb_packets.fetch_sub(1);
            q->size.fetch_sub(nodeBytes(&node->pkt));
            *pkt = node->pkt;
            if (serial) {
                *serial = node->serial;
            }
            // Frees the node alone; the packet's buffers now belong to the caller's copy.
            av_free(node);
            result = 1;
            break;
        }
        if (!block) {
            result = 0;
            break;
        }
        // Waiting releases the mutex, and the loop then tests everything again, as a wake-up does
        // not prove that a packet is there.
        pthread_cond_wait(q->cond, q->mutex);
    }
    pthread_mutex_unlock(q->mutex);
    return result;
}

void packet_queue_flush(PacketQueue* q) {
    if (!q || !q->mutex) {
        return;
    }
    pthread_mutex_lock(q->mutex);
    PacketNode* node = q->first_pkt;
    while (node) {
        // Read before av_freep, which frees the node and nulls the pointer.
        PacketNode* next = node->next;
        av_packet_unref(&node->pkt);
        av_freep(&node);
        node = next;
    }
    q->first_pkt = nullptr;
    q->last_pkt = nullptr;
    q->nb_packets.store(0);
    q->size.store(0);
    pthread_mutex_unlock(q->mutex);
}

void packet_queue_abort(PacketQueue* q) {
    if (!q || !q->mutex) {
        return;
    }
    pthread_mutex_lock(q->mutex);
    // Set under the mutex so that a reader cannot test the flag, miss this signal and then go to
    // sleep.
    q->abort_request.store(1);
    pthread_cond_signal(q->cond);
    pthread_mutex_unlock(q->mutex);
}

void packet_queue_destroy(PacketQueue* q) {
    packet_queue_flush(q);
    if (q) {
        destroyLocks(&q->mutex, &q->cond);
    }
}

int frame_queue_init(FrameQueue* f, PacketQueue* pktq, int max_size, int keep_last) {
    zeroFill(f, sizeof *f);
    // The record is already zero-filled here, so frame_queue_destory can still be called after
    // this failure.
    if (max_size < 1) {
        return AVERROR(EINVAL);
    }
    f->mutex = MP_CreateMutex();
    if (!f->mutex) {
        tess::logToStdout("MP_CreateMutex(): %s\n", MP_GetError());
        return AVERROR(ENOMEM);
    }
    f->cond = MP_CreateCond();
    if (!f->cond) {
        tess::logToStdout("MP_CreateCond(): %s\n", MP_GetError());
        destroyLocks(&f->mutex, &f->cond);
        return AVERROR(ENOMEM);
    }
    f->pktq = pktq;
    f->max_size = max_size < FRAME_QUEUE_SIZE ? max_size : FRAME_QUEUE_SIZE;
    f->keep_last = keep_last ? 1 : 0;
    for (int i = 0; i < f->max_size; ++i) {
        f->queue[i].frame = av_frame_alloc();
        // Slots not reached yet are still zero, so the destroy can walk all max_size of them.
        if (!f->queue[i].frame) {
            frame_queue_destory(f);
            return AVERROR(ENOMEM);
        }
    }
    return 0;
}

void frame_queue_destory(FrameQueue* f) {
    for (int i = 0; i < f->max_size; ++i) {
        QueuedFrame* vp = &f->queue[i];
        frame_queue_unref_item(vp);
        av_frame_free(&vp->frame);
        free_picture(vp);
    }
    destroyLocks(&f->mutex, &f->cond);
}

void frame_queue_signal(FrameQueue* f) {
    pthread_mutex_lock(f->mutex);
    pthread_cond_signal(f->cond);
    pthread_mutex_unlock(f->mutex);
}

QueuedFrame* frame_queue_peek_writable(FrameQueue* f) {
    pthread_mutex_lock(f->mutex);
    while (f->size >= f->max_size && !f->pktq->abort_request.load()) {
        pthread_cond_wait(f->cond, f->mutex);
    }
    pthread_mutex_unlock(f->mutex);
    // Tested again because the wait also ends on an abort, when there may be no free slot.
    if (f->pktq->abort_request.load()) {
        return nullptr;
    }
    return &f->queue[f->windex];
}

// Only the writer touches windex, so it moves outside the lock. The slot must be filled before
// this call, since raising size lets the reader have it.
void frame_queue_push(FrameQueue* f) {
    if (++f->windex == f->max_size) {
        f->windex = 0;
    }
    pthread_mutex_lock(f->mutex);
    f->size++;
    pthread_cond_signal(f->cond);
    pthread_mutex_unlock(f->mutex);
}

QueuedFrame* frame_queue_peek_readable(FrameQueue* f) {
    pthread_mutex_lock(f->mutex);
    // A kept frame still counts in size but is not unread: size 1 with rindex_shown 1 leaves 0 to
    // read.
    bool empty = f->size - f->rindex_shown <= 0;
    int shown = f->rindex_shown;
    pthread_mutex_unlock(f->mutex);
    if (empty || f->pktq->abort_request.load()) {
        return nullptr;
    }
    return &f->queue[frameIndex(f, shown)];
}

QueuedFrame* frame_queue_peek(FrameQueue* f) {
    return &f->queue[frameIndex(f, f->rindex_shown)];
}

// Makes sense only while frame_queue_nb_remaining is at least 2.
QueuedFrame* frame_queue_peek_next(FrameQueue* f) {
    return &f->queue[frameIndex(f, f->rindex_shown + 1)];
}

QueuedFrame* frame_queue_peek_last(FrameQueue* f) {
    return &f->queue[f->rindex];
}

// With keep_last, take slots 0 and 1 filled and rindex 0. The first call only sets rindex_shown,
// so peek_last gives slot 0 and peek slot 1. The second releases slot 0 and moves rindex to 1; the
// mark stays 1, so slot 1 is now the kept frame and none remain.
void frame_queue_next(FrameQueue* f) {
    if (f->keep_last && !f->rindex_shown) {
        pthread_mutex_lock(f->mutex);
        f->rindex_shown = 1;
        pthread_mutex_unlock(f->mutex);
        return;
    }
    // The slot is emptied before size drops, because the writer may refill it as soon as it counts
    // as free.
    frame_queue_unref_item(&f->queue[f->rindex]);
    if (++f->rindex == f->max_size) {
        f->rindex = 0;
    }
    pthread_mutex_lock(f->mutex);
    f->size--;
    pthread_cond_signal(f->cond);
    pthread_mutex_unlock(f->mutex);
}

int frame_queue_prev(FrameQueue* f) {
    pthread_mutex_lock(f->mutex);
    int shown = f->rindex_shown;
    f->rindex_shown = 0;
    pthread_mutex_unlock(f->mutex);
    return shown;
}

int frame_queue_nb_remaining(FrameQueue* f) {
    pthread_mutex_lock(f->mutex);
    int remaining = f->size - f->rindex_shown;
    pthread_mutex_unlock(f->mutex);
    return remaining;
}

// The rectangles go first, since their number is in vp->sub, which avsubtitle_free clears. The
// AVFrame is only unreferenced and stays with the slot for the next picture or sound.
void frame_queue_unref_item(QueuedFrame* vp) {
    if (vp->subrects) {
        for (unsigned i = 0; i < vp->sub.num_rects; ++i) {
            if (vp->subrects[i]) {
                av_freep(&vp->subrects[i]->data[0]);
                av_freep(&vp->subrects[i]);
            }
        }
        av_freep(&vp->subrects);
    }
    if (vp->frame) {
        av_frame_unref(vp->frame);
    }
    avsubtitle_free(&vp->sub);
}

void free_picture(QueuedFrame* vp) {
    if (vp->bmp) {
        MP_FreeYUVOverlay(vp->bmp);
        vp->bmp = nullptr;
    }
}

}  // extern "C"
