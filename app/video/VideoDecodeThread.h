// The live player's video decode thread: it takes the packets the stream
// thread (app/video/LiveStream.h) queues in a run's video packet queue,
// decodes them, copies each picture into one contiguous record
// (VideoPlayer::makeVideoPlayerData) and hands it to the player that
// started the run, whose main-thread drawing shows the newest one.
//
// Packets of the in-memory input (a camera view's queued stream) are paced
// on the engine clock by their millisecond times before they are decoded:
// live video waits at most 200 ms when early and is never held when late,
// a recording is held to its own timing (up to 10 s ahead). A URL input's
// packets are decoded as they come.
//
// Threads: video_thread3 runs on its own thread, started by decoder_start
// with the run and joined by the stream thread's release before the run is
// freed. The pacing record belongs to that thread; livePacingDelay is plain
// arithmetic for any thread.
//
// Failure: the thread ends on the queue's abort (the normal end) or on a
// decoding failure; a failure is flagged in the run (decodeFailed) and the
// stream thread woken, so that it ends the run and reports it.
#pragma once

#include "app/video/PlayerRecords.h"

#include <atomic>
#include <cstdint>

class VideoPlayer;

// Pacing limits, milliseconds.
constexpr int32_t kLiveEarlyLimitMs = 200;        // live: held back at most this long
constexpr int32_t kLiveLateLimitMs = 1000;        // live: later than this moves the anchor
constexpr int32_t kRecordingEarlyLimitMs = 10000; // recordings: held back at most this long
constexpr uint32_t kPacingReanchorSleepMs = 100;  // the wait after moving the anchor for an early packet

// The anchor that ties a stream's packet times to the wall clock: the
// wall-clock and stream milliseconds of the anchor (0 = not set) and the
// time of the packet being paced. Times are 32-bit and wrap; differences
// are read as signed 32-bit numbers.
struct LivePacing {
    uint32_t startWallMs = 0;
    uint32_t startStreamMs = 0;
    uint32_t currentStreamMs = 0;
};

// Paces one packet of decoding time `dts` (milliseconds; AV_NOPTS_VALUE
// counts as 0) at wall-clock milliseconds `nowMs`, moving the anchor where
// the rule says so. Returns how long to wait before decoding it (ms):
//   early by up to the limit (200 live, 10000 recording): that long;
//   early by more: the anchor moves to this packet, 100;
//   late: 0; the anchor moves for any late recording packet, and for a
//   live one more than 1000 ms late.
// The first packet after a reset only sets the anchor and waits 0.
uint32_t livePacingDelay(LivePacing* pacing, int64_t dts, uint32_t nowMs, bool live);

// One run of the stream thread as its decode thread sees it. The stream
// thread fills it before it starts the decode thread and frees it after
// joining it.
struct LiveStreamRun {
    VideoState* state = nullptr;        // the run's player state
    VideoPlayer* player = nullptr;      // receives the pictures; outlives the run
    bool isRealTime = false;            // live (true) or a recording's playback
    LivePacing pacing;                  // decode thread only
    std::atomic<bool> decodeFailed{false}; // set by the decode thread
    // Whole pictures decoded so far (no damage, and a whole key picture
    // before them); counted by the decode thread.
    std::atomic<uint64_t> picturesDecoded{0};
};

// The decode thread's body; `run` is a LiveStreamRun. Returns -1 when it
// ends.
int video_thread3(void* run);
// The paced decode step of the in-memory input: 1 a frame, 0 the end of
// the input (the codec was flushed), -1 aborted or failed.
int decoder_decode_frame2(Decoder* d, AVFrame* frame, AVSubtitle* sub, LiveStreamRun* run);
// Takes a packet from the queue (packet_queue_get): 1 a packet, 0 none and
// not blocking, -1 aborted.
int packet_queue_get2(PacketQueue* q, AVPacket* pkt, int block, int* serial);
