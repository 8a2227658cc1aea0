// The two thread-safe queues that join a player's threads: the stream
// thread puts compressed packets into a PacketQueue, a decoder thread takes
// them and writes decoded frames into a FrameQueue, and the audio output or
// the display reads the frames. Plain functions with C linkage over the
// records of PlayerRecords.h.
//
// Order of use: init, start (decoder_start does it), puts and gets, abort
// (decoder_abort), flush, destroy. A packet queue is born aborted; every
// start puts flush_pkt, which raises the serial, so packets and frames of
// an earlier run are known as stale by their serial.
//
// Ownership: a packet moves into the queue by value (its buffers with it)
// and out again to the caller of packet_queue_get; a put that fails
// releases the packet, except flush_pkt, which is never released. A frame
// queue owns one AVFrame per used slot for its whole life.
//
// Threads: any thread may put, get, abort or flush a packet queue; one
// thread writes a frame queue (peek_writable, fill, push) and one other
// reads it (peek_readable or peek, use, next). Only frame_queue_peek_writable
// and a blocking packet_queue_get wait; the frame reader never does.
//
// Failure: results are FFmpeg-style (0 or positive success, -1 failure,
// AVERROR(ENOMEM) when the mutex, condition or frames cannot be made).
#pragma once

#include "app/video/PlayerRecords.h"

extern "C" {

// Zero-fills the queue and makes its mutex and condition; the queue stays
// aborted. 0, or AVERROR(ENOMEM) after a fatal log line.
[[nodiscard]] int packet_queue_init(PacketQueue* q);
// Clears the abort request and puts flush_pkt (the serial moves on).
void packet_queue_start(PacketQueue* q);
// Appends the packet with the queue's serial. 0, or -1 when the queue is
// aborted or no node can be had (the packet is then released, unless it is
// flush_pkt).
int packet_queue_put(PacketQueue* q, AVPacket* pkt);
// Appends an empty packet of the stream: the end-of-stream marker.
int packet_queue_put_nullpacket(PacketQueue* q, int stream_index);
// Takes the head packet into `pkt` (the caller then owns it) and its serial
// into `serial` when not null. 1 got one, 0 empty and not blocking, -1
// aborted (also with packets still queued). With `block` set it waits for
// a put or an abort.
int packet_queue_get(PacketQueue* q, AVPacket* pkt, int block, int* serial);
// Releases every queued packet; the serial and the abort request stay.
// Nothing for a null queue or one never initialised.
void packet_queue_flush(PacketQueue* q);
// Sets the abort request and wakes a waiting reader. Nothing for null.
void packet_queue_abort(PacketQueue* q);
// Flushes, then destroys and frees the mutex and condition.
void packet_queue_destroy(PacketQueue* q);

// Zero-fills the queue, makes its mutex and condition and one AVFrame for
// each of the first min(max_size, 16) slots. 0, AVERROR(ENOMEM) after
// printing the failed creation, or AVERROR(EINVAL) for max_size < 1.
[[nodiscard]] int frame_queue_init(FrameQueue* f, PacketQueue* pktq, int max_size, int keep_last);
// Releases every used slot, its frame and overlay, then destroys and frees
// the mutex and condition. Nothing for a zero-filled queue.
void frame_queue_destory(FrameQueue* f);
// Wakes a writer blocked in frame_queue_peek_writable.
void frame_queue_signal(FrameQueue* f);
// The slot to fill, waiting while all used slots are full; null once the
// packet queue is aborted (and the writer woken by a signal or release).
QueuedFrame* frame_queue_peek_writable(FrameQueue* f);
// Publishes the slot frame_queue_peek_writable returned.
void frame_queue_push(FrameQueue* f);
// The next frame to read, or null at once when there is none or the
// packet queue is aborted.
QueuedFrame* frame_queue_peek_readable(FrameQueue* f);
// The next frame to read, the one after it, and the one at the read index
// (the last shown while it is kept). No checks.
QueuedFrame* frame_queue_peek(FrameQueue* f);
QueuedFrame* frame_queue_peek_next(FrameQueue* f);
QueuedFrame* frame_queue_peek_last(FrameQueue* f);
// Releases the frame just read; with keep last, the first call after a
// frame was read only marks it shown and keeps it.
void frame_queue_next(FrameQueue* f);
// Lets the last shown frame be read again; returns the previous shown mark.
int frame_queue_prev(FrameQueue* f);
// Frames left to read.
int frame_queue_nb_remaining(FrameQueue* f);
// Frees the slot's converted subtitle rectangles, unreferences its frame
// and frees its subtitle.
void frame_queue_unref_item(QueuedFrame* vp);
// Frees the slot's overlay (when there is one) and clears the pointer.
void free_picture(QueuedFrame* vp);

}  // extern "C"
