// The player module's packet decoder: a Decoder runs one thread that turns
// the packets of one PacketQueue into frames (audio, video) or subtitles.
// The stream components of PlayerDecoders.h and the sound path of
// PlayerAudio.h both run their decoding through it.
//
// Plain functions with C linkage over the records of PlayerRecords.h.
//
// Threads: decoder_decode_frame runs only on the decoder's own thread;
// decoder_abort joins that thread, so no decoding outlives it.
//
// Failure: FFmpeg-style results (0 or positive success, -1 generic failure,
// AVERROR(ENOMEM)), with the log lines each function names.
#pragma once

#include "app/video/PlayerRecords.h"

extern "C" {

// How frame timestamps are chosen: -1 best effort (the start value, which
// the live player keeps), 0 the packet's decoding time, else the decoder's.
// The standalone player's options change it.
extern int decoder_reorder_pts;

// Zero-fills the decoder and takes the codec context, packet queue and the
// condition signalled whenever the queue runs empty; start pts = none.
void decoder_init(Decoder* d, AVCodecContext* avctx, PacketQueue* queue, MP_cond* empty_queue_cond);
// Starts the packet queue and the decoder thread fn(arg). 0, or
// AVERROR(ENOMEM) after "MP_CreateThread(): %s" when no thread starts.
[[nodiscard]] int decoder_start(Decoder* d, int (*fn)(void*), void* arg);
// Aborts the packet queue, wakes the frame queue when it exists (its
// condition is made), joins the thread and empties the packet queue.
void decoder_abort(Decoder* d, FrameQueue* fq);
// Releases a packet still pending.
void decoder_destroy(Decoder* d);
// Blocks for the next frame (audio, video) or subtitle: 1 when one came
// out, 0 at the end of the stream (finished holds the packet serial), -1
// when the queue is aborted or decoding failed.
int decoder_decode_frame(Decoder* d, AVFrame* frame, AVSubtitle* sub);
// Sees each packet a decoder takes from its queue, before it is decoded (a
// packet sent again is not shown twice); `arg` is the hook's own.
typedef void (*decoder_packet_hook)(void* arg, const AVPacket* pkt);
// decoder_decode_frame, with `hook` (may be null) called for every packet
// taken from the queue: the live player paces its packets there.
int decoder_decode_frame_hooked(Decoder* d, AVFrame* frame, AVSubtitle* sub, decoder_packet_hook hook,
                                void* arg);

}  // extern "C"
