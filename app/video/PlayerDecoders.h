// The player module's stream components: a stream component is one
// opened stream (audio, video or subtitle) of a VideoState with its own
// codec context, its decoder thread (PacketDecoder.h) and, for audio, the
// sound output (PlayerAudio.h).
//
// Plain functions with C linkage over the records of PlayerRecords.h.
//
// Threads: the stream thread opens and closes components (the main thread
// may close them too). Closing aborts the packet queue and joins the
// decoder thread before the codec context is freed, so no decoder runs on
// a closed codec.
//
// Ownership: stream_component_open makes the stream's codec context from
// its codec parameters; the component's Decoder holds it from a successful
// open (or a failed thread start) until stream_component_close frees it.
//
// Failure: FFmpeg-style results (0 or positive success, -1 generic failure,
// AVERROR(ENOMEM), FFmpeg's own codes), with the log lines each function
// names.
#pragma once

#include "app/video/PlayerRecords.h"

extern "C" {

// Settings the standalone player's options change; the live player leaves
// them at these start values: no forced decoder names, low resolution 0,
// fast 0 (the timestamp reorder mode is the packet decoder's).
extern const char* audio_codec_name;
extern const char* video_codec_name;
extern const char* subtitle_codec_name;
extern int lowres;
extern int fast;

// The decoder for a codec id (the same one avcodec_find_decoder gives:
// nothing is decoded on hardware here).
const AVCodec* avcodec_find_hw_decoder(enum AVCodecID id);
// A hardware-format chooser: AV_PIX_FMT_VIDEOTOOLBOX when offered, else a
// line on standard error and AV_PIX_FMT_NONE. No codec context is given it.
enum AVPixelFormat get_hw_format(AVCodecContext* ctx, const enum AVPixelFormat* pix_fmts);

// Opens stream stream_index of is->ic: codec, decoder thread and, for
// audio, the sound output (which starts pulling at once, so the state's
// sample queue, audio packet queue and clocks must be made before). 0, -1
// for a bad index, no decoder or a failed sound output, or the codec's
// own error.
[[nodiscard]] int stream_component_open(VideoState* is, int stream_index);
// Stops and releases the component of stream stream_index; nothing for a
// missing input or a bad index.
void stream_component_close(VideoState* is, int stream_index);

// Operations of lockmgr.
enum {
    LOCKMGR_CREATE = 0,
    LOCKMGR_OBTAIN = 1,
    LOCKMGR_RELEASE = 2,
    LOCKMGR_DESTROY = 3,
};
// A lock manager over the media layer's mutexes: creates (into *mtx),
// locks, unlocks or destroys (clearing *mtx). 0 on success, 1 on failure
// or an unknown operation. FFmpeg serialises its own codec opening, so
// nothing registers it there.
int lockmgr(void** mtx, int op);

}  // extern "C"
