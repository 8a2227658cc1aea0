// The live player's stream thread: one run plays one stream for one
// VideoPlayer, from its start to its stop or its end.
//
// A run takes its stream either from the camera's own address (an RTSP or
// other URL that FFmpeg opens, app/video/StreamAddress.h; only with local
// play on and an address that builds) or from the stream header and the
// packets the camera view queues (the in-memory input,
// app/video/MemoryInput.h). It opens the video decoder and starts the
// video decode thread (app/video/VideoDecodeThread.h), opens the sound
// through the player core (stream_component_open), gives the player's
// recorder the stream's parameters, and then reads until the player's stop
// flag is set: every packet goes to the recorder, video packets pass the
// key-frame gate into the video queue (nothing before the first key frame;
// in live play, while more than 10 wait for the decoder, everything up to
// a key frame that arrives when 10 or fewer wait is dropped), audio
// packets go to the audio queue. The reader waits up to 10 ms on an empty
// source, less when a decoder runs dry; it never spins.
//
// Ending: the player's stop flag ends a run (a blocking FFmpeg call is cut
// short through interrupt_cb3). A run also ends by itself, and says why
// (LiveRunEnd):
// - Unreachable: the URL cannot be opened within 10 s;
// - Silent: the stream came and stopped: the URL input ends (end of file,
//   an I/O error, or 50 failed reads in a row), or no packet has come for
//   10 s in a live run (since the URL opened or the reading began, or since
//   the last packet): a camera that stalls with its connection open, a
//   relay that stopped sending; for a URL input the wait inside FFmpeg is
//   cut short through interrupt_cb3;
// - Undecodable: the stream comes but cannot be played: its streams or
//   decoder cannot be set up, the video decoder fails, video packets keep
//   reaching the decoder while no picture has decoded for 10 s (counted
//   from the first packet queued after the last picture, so that a wait
//   with nothing to decode is no part of it: random bytes, damaged slice
//   headers), or a memory-fed
//   live run whose feed keeps taking the camera's records, through the
//   later half of the 10 s, while none of them becomes a packet (a camera
//   key that does not decrypt them). A relay that stops in the middle of a
//   record (its last run holds the start of one) is Silent.
// Either way the run sets the stop flag and releases everything it built;
// the player's thread then tells the camera view of the failure and its
// reason (VideoPlayer, on the main thread).
//
// Threads: runLiveStream runs on the player thread; it starts and joins the
// decode threads and the sound output before it returns.
#pragma once

#include "app/video/PlayerRecords.h"
#include "app/video/StreamEnd.h"

class VideoPlayer;

using LiveRunEnd = video::StreamEnd;

// Limits of a run, named once.
constexpr int64_t kStreamOpenDeadlineMicros = 10'000'000; // an open still running after this is abandoned
constexpr int64_t kStreamIoTimeoutMicros = 5'000'000;     // FFmpeg's socket time-out for the URL ("timeout")
// A read of the URL that lasted about that long (one of FFmpeg's 100 ms
// socket polls less) waited out the time-out: what it handed on FFmpeg held
// from before (the last picture, completed only by the socket's end), and
// no packet came from the socket meanwhile.
constexpr int64_t kStreamTimedOutReadMicros = kStreamIoTimeoutMicros - 100'000;
constexpr uint32_t kStreamReadWaitMs = 10;                 // the longest wait on an empty source
constexpr int kLiveBacklogPackets = 10;                    // video packets queued before live dropping starts
constexpr int kStreamReadFailuresBeforeEnd = 50;           // failed reads in a row that end a URL input
constexpr int64_t kNoPictureDeadlineMicros = 10'000'000;  // packets without a decoded picture that end a run
constexpr int64_t kNoPacketDeadlineMicros = 10'000'000;   // a live run without a packet this long ends
// Camera records that still came this long after the last packet, none of
// them completing one, are a stream that cannot be read, not a silence.
constexpr int64_t kRecordsStillComingMicros = kNoPacketDeadlineMicros / 2;
constexpr int kSampleQueueSlots = 9;

// One run for `player` (the player thread's body). Sets the player's stop
// flag before it returns.
LiveRunEnd runLiveStream(VideoPlayer* player);

// The same as a thread entry: the argument is the VideoPlayer; always null
// (at once for a null argument).
void* loadRtspVideo3(void* player);

// FFmpeg's interrupt callback while a URL input opens and reads; opaque is
// the VideoPlayer. Non-zero ends the blocking call: a null player, an open
// still running 10 s after it began (engine clock), an opened input from
// which no packet has come for 10 s (the player's packet watch), or the
// stop flag.
int interrupt_cb3(void* opaque);

// Releases a run's player state and everything in it: closes the given
// audio stream, the state's video stream and the subtitle stream (each only
// when not negative; closing aborts its queue and joins its decoder
// thread), the input, the queues, the wake-up condition and the converters,
// then frees the state. Nothing for null.
void stream_close_audio(VideoState* is, int audioIndex, int subtitleIndex);
