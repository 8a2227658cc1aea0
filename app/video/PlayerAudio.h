// The player module's sound path and clocks: audio_open opens the media
// layer's sound output (MediaAudio.h), audio_thread decodes audio into the
// sample queue, and the output's fill callback sdl_audio_callback takes the
// ready frames, converts them to signed 16-bit interleaved PCM in the
// output's format, plays silence when nothing is ready and sets the audio
// clock. synchronize_audio stretches or shrinks the sound when another
// clock is the master. Three Clocks (audio, video, external) keep time.
//
// Plain functions with C linkage over the records of PlayerRecords.h.
//
// Threads: audio_thread is the audio decoder's thread; sdl_audio_callback,
// audio_decode_frame, synchronize_audio and update_sample_display run on
// the sound output's thread and never wait. A clock is set by one thread
// (audio and external: the sound output; video: the display) and read by
// any; its fields are atomic.
//
// Failure: audio_open gives -1 after its log line; audio_decode_frame gives
// a negative result when nothing can be played, and the callback plays
// silence for that buffer.
#pragma once

#include "app/video/PlayerRecords.h"

#include <atomic>
#include <cstdint>

// Limits of the sound path, named once.
enum {
    AUDIO_MIN_BUFFER_SAMPLES = 512,       // least sample count asked of the output
    AUDIO_MAX_CALLBACKS_PER_SEC = 30,     // the count asked is the power of two above rate / 30
    AUDIO_DIFF_AVG_NB = 20,               // differences summed before the sound is corrected
    SAMPLE_CORRECTION_PERCENT_MAX = 10,   // most one frame's sample count is changed
    AUDIO_CONVERTER_HEADROOM = 256,       // samples added to the converter's output capacity
    EXTERNAL_CLOCK_MIN_FRAMES = 2,        // queued packets at or below which the external clock slows
    EXTERNAL_CLOCK_MAX_FRAMES = 10,       // queued packets above which it speeds up
    AUDIO_FULL_VOLUME = 128,              // any other volume plays silence
};
// Clock differences at or above this (seconds) are not corrected.
constexpr double AV_NOSYNC_THRESHOLD = 10.0;
constexpr double EXTERNAL_CLOCK_SPEED_MIN = 0.900;
constexpr double EXTERNAL_CLOCK_SPEED_MAX = 1.010;
constexpr double EXTERNAL_CLOCK_SPEED_STEP = 0.001;

extern "C" {

// av_gettime_relative() of the last sound output call, microseconds; the
// display's visualisation reads it.
extern std::atomic<int64_t> audio_callback_time;

// Opens the sound output for the wanted layout (an FFmpeg channel mask, 0
// for the count's default), channel count and rate, trying other rates and
// counts when the output refuses. Fills *audio_hw_params with the output's
// format and returns its buffer size in bytes, or -1 after a log line. The
// output pulls through sdl_audio_callback with `opaque` (the VideoState)
// from the moment it opens.
[[nodiscard]] int audio_open(void* opaque, int64_t wanted_channel_layout, int wanted_nb_channels,
                             int wanted_sample_rate, AudioStreamParams* audio_hw_params);
// The sample count audio_open asks of the output for a rate: the power of
// two above rate / 30 (about 1/30 s per call), at least 512.
int audio_callback_samples(int freq);
// The audio decoder's thread body (arg: the VideoState). 0, or
// AVERROR(ENOMEM) when no frame can be had.
int audio_thread(void* arg);
// Fills len bytes at stream for the sound output (opaque: the VideoState).
void sdl_audio_callback(void* opaque, uint8_t* stream, int len);
// Makes the next frame's sound ready in is->audio_buf: its byte count, or
// negative when none is ready or it cannot be converted.
int audio_decode_frame(VideoState* is);
// Copies len bytes of played S16 samples into the visualisation ring.
void update_sample_display(VideoState* is, short* samples, int samples_size);
// The sample count to play for a frame of nb_samples, corrected towards
// the master clock when that is not the audio clock.
int synchronize_audio(VideoState* is, int nb_samples);

// Clocks (seconds). A clock reads NaN while the serial it follows differs
// from the serial it was last set with.
void init_clock(Clock* c, const std::atomic<int>* queue_serial);
void set_clock_at(Clock* c, double pts, int serial, double time);
void set_clock(Clock* c, double pts, int serial);
double get_clock(Clock* c);
void set_clock_speed(Clock* c, double speed);
void sync_clock_to_slave(Clock* c, Clock* slave);
// AV_SYNC_AUDIO_MASTER, AV_SYNC_VIDEO_MASTER or AV_SYNC_EXTERNAL_CLOCK, by
// the requested type and the streams that exist.
int get_master_sync_type(VideoState* is);
double get_master_clock(VideoState* is);
// Slows the external clock when a stream's queue runs low, speeds it up
// when every queue is well filled, else brings it back towards 1.0.
void check_external_clock_speed(VideoState* is);

}  // extern "C"
