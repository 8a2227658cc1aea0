// The player module's shared records: one playing stream (VideoState), its
// packet and frame queues, decoders, clocks and audio formats, and the one
// flush packet. The live player, the timelapse player and the standalone
// player all work on these; the operations live beside them
// (PlayerQueues.h for the queues, the decoder, clock and audio units for
// the rest).
//
// Records are plain: a VideoState is allocated zero-filled with
// av_mallocz by whichever player opens the stream and released with
// av_free; no constructor or destructor ever runs. Every field is valid
// when all its bytes are zero (the atomics included).
//
// Threads: each field says who guards it. Fields that one thread writes
// and others read without a lock are std::atomic (lock-free, so zero bytes
// are a valid value): the abort and pause flags, the clocks, the packet
// queues' counters and serials, and the camera view pointer.
#pragma once

#include "app/video/MediaLayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

#include <atomic>
#include <cstdint>
#include <type_traits>

struct SwsContext;
struct SwrContext;
struct RDFTContext;
namespace video {
class PlayViewLink;  // the camera view, as the player module reaches it (PlayViewBridge.h)
}

// Queue depths and buffer sizes, named once.
enum {
    FRAME_QUEUE_SIZE = 16,          // slots of every frame queue's ring
    VIDEO_PICTURE_QUEUE_SIZE = 3,   // picture queue, with keep last
    SUBPICTURE_QUEUE_SIZE = 16,     // subtitle queue, without keep last
    SAMPLE_QUEUE_SIZE = 9,          // sample queue, with keep last
    SAMPLE_ARRAY_SIZE = 8 * 65536,  // played samples kept for the waves and spectrum views
    MP_AUDIO_MIN_BUFFER_SIZE = 512, // bytes of silence played when nothing is decoded
};

// Master clock requested in VideoState::av_sync_type.
enum {
    AV_SYNC_AUDIO_MASTER = 0,
    AV_SYNC_VIDEO_MASTER = 1,
    AV_SYNC_EXTERNAL_CLOCK = 2,
};

// VideoState::show_mode.
enum {
    SHOW_MODE_NONE = -1,
    SHOW_MODE_VIDEO = 0,
    SHOW_MODE_WAVES = 1,
    SHOW_MODE_RDFT = 2,
};

// One queued packet. The queue owns the packet's buffers while the node is
// queued.
struct PacketNode {
    AVPacket pkt;
    PacketNode* next;  // null at the tail
    int serial;        // the queue's serial when the packet was put
};
typedef PacketNode PacketQueueEntry;

// A FIFO of packets with a serial number. The node list is guarded by
// `mutex`; the four counters are written under it too, and are atomic so
// that a clock, a frame queue or the stream thread may read them without
// it.
struct PacketQueue {
    PacketNode* first_pkt;             // head: next to be taken
    PacketNode* last_pkt;              // tail
    std::atomic<int> nb_packets;       // queued nodes
    std::atomic<int> size;             // payload bytes plus one PacketNode per queued packet
    std::atomic<int> abort_request;    // 1 = aborted (also right after packet_queue_init)
    std::atomic<int> serial;           // raised each time flush_pkt is put
    MP_mutex* mutex;
    MP_cond* cond;                     // signalled on every put and on abort
};

// One slot of a frame queue.
struct QueuedFrame {
    AVFrame* frame;            // made once by frame_queue_init, reused for every frame
    AVSubtitle sub;            // subtitle queue only
    AVSubtitleRect** subrects; // sub's rectangles converted for display, one per rectangle
    int serial;                // serial of the packet the frame was decoded from
    double pts;                // seconds; NaN when the frame has none
    double duration;           // seconds
    int64_t pos;               // byte position of the source packet; -1 = none
    void* bmp;                 // picture queue only: the display layer's YUV overlay, or null
    int allocated;             // picture queue only: 1 once the overlay for this size exists
    int reallocate;            // picture queue only: 1 forces a new overlay
    int width;
    int height;                // the size the overlay was made for
    AVRational sar;
};

// A ring of at most FRAME_QUEUE_SIZE slots written by one thread and read
// by one other. `size` and `rindex_shown` are guarded by `mutex`; the write
// index belongs to the writer and the read index to the reader.
struct FrameQueue {
    QueuedFrame queue[FRAME_QUEUE_SIZE];
    int rindex;         // reader: slot of the oldest frame still held
    int windex;         // writer: slot the next frame goes to
    int size;           // frames pushed and not yet released
    int max_size;       // slots in use, at most FRAME_QUEUE_SIZE
    int keep_last;      // 0 or 1: keep the last shown frame after it was read
    int rindex_shown;   // 1 while the frame at rindex was shown and is kept
    MP_mutex* mutex;
    MP_cond* cond;      // signalled on push, on release and by frame_queue_signal
    PacketQueue* pktq;  // the feeding packet queue; its abort aborts this queue too
};

// One playback clock. Set by one thread, read by the audio output, the
// display and the stream thread: every field is atomic.
struct Clock {
    std::atomic<double> pts;           // seconds, at the last update
    std::atomic<double> pts_drift;     // pts minus the system time of the last update
    std::atomic<double> last_updated;  // av_gettime_relative() of the last update, seconds
    std::atomic<double> speed;         // 1.0 at normal speed
    std::atomic<int> serial;           // serial of the packets the clock was last set from
    std::atomic<int> paused;           // 1 while paused
    // The serial of the packet queue this clock follows (or the clock's own
    // serial, for a free-running clock); the clock reads NaN when the two
    // differ. Set once before the player's threads start.
    const std::atomic<int>* queue_serial;
};

// An audio format.
struct AudioStreamParams {
    int freq;                 // Hz
    int channels;
    uint64_t channel_layout;  // FFmpeg channel mask
    enum AVSampleFormat fmt;  // the output is always AV_SAMPLE_FMT_S16
    int frame_size;           // bytes of one sample for all channels
    int bytes_per_sec;
};

// One decoder thread and its state. Everything but `finished` belongs to
// the decoder thread while it runs.
struct Decoder {
    AVPacket pkt;                // a packet to send again (refused, or an end packet that gave a subtitle)
    AVPacket pkt_temp;
    PacketQueue* queue;          // input
    AVCodecContext* avctx;
    int pkt_serial;              // serial of the last packet taken
    std::atomic<int> finished;   // packet serial at which the stream ended; 0 while not finished
    int packet_pending;          // 1 while pkt holds a packet
    MP_cond* empty_queue_cond;   // signalled when the queue runs empty (wakes the stream thread)
    int64_t start_pts;           // AV_NOPTS_VALUE by default
    AVRational start_pts_tb;
    int64_t next_pts;            // expected timestamp of the next audio frame
    AVRational next_pts_tb;
    MP_Thread* decoder_tid;      // null when not running
};

// One playing stream. Fields in their given order; "live" marks those the
// camera view's live road uses, the others belong to the standalone player.
struct VideoState {
    MP_Thread* read_tid;                 // standalone stream thread
    const AVInputFormat* iformat;        // forced input format, null = probe
    std::atomic<int> abort_request;      // live: 1 stops every loop of the player
    int force_refresh;
    std::atomic<int> paused;             // live: the audio path outputs silence while set
    int last_paused;
    int queue_attachments_req;
    int seek_req;
    int seek_flags;                      // AVSEEK_FLAG_BYTE = seek by bytes
    int64_t seek_pos;
    int64_t seek_rel;
    int read_pause_return;
    AVFormatContext* ic;                 // live: the opened or hand-built input
    int realtime;

    Clock audclk;                        // live
    Clock vidclk;
    Clock extclk;                        // live

    FrameQueue pictq;
    FrameQueue subpq;
    FrameQueue sampq;                    // live

    Decoder auddec;                      // live
    Decoder viddec;                      // live
    Decoder subdec;

    int viddec_width;
    int viddec_height;

    int audio_stream;                    // live: stream index, -1 = none
    int av_sync_type;                    // live: AV_SYNC_*
    double audio_clock;                  // live: pts of the end of the last decoded frame; NaN = none
    int audio_clock_serial;              // live: -1 at start
    double audio_diff_cum;               // live
    double audio_diff_avg_coef;          // live
    double audio_diff_threshold;         // live, seconds
    int audio_diff_avg_count;            // live
    AVStream* audio_st;                  // live: null = no audio
    PacketQueue audioq;                  // live
    int audio_hw_buf_size;               // live, bytes
    uint8_t silence_buf[MP_AUDIO_MIN_BUFFER_SIZE];  // live
    uint8_t* audio_buf;                  // live: the bytes being played out
    uint8_t* audio_buf1;                 // live: the converter's output, grown on demand
    unsigned int audio_buf_size;         // live, bytes in audio_buf
    unsigned int audio_buf1_size;        // live, capacity of audio_buf1
    int audio_buf_index;                 // live, bytes of audio_buf already played
    int audio_write_buf_size;            // live, bytes left after the last output call
    std::atomic<int> audio_volume;       // live: 0..128; only 128 lets sound through
    std::atomic<int> muted;              // live: 1 = silence
    AudioStreamParams audio_src;         // live
    AudioStreamParams audio_tgt;         // live
    SwrContext* swr_ctx;                 // live: null = frames already in the target format

    int frame_drops_early;
    int frame_drops_late;

    int show_mode;                       // live (zero there): SHOW_MODE_*
    int16_t sample_array[SAMPLE_ARRAY_SIZE];
    int sample_array_index;
    int last_i_start;
    RDFTContext* rdft;
    int rdft_bits;
    float* rdft_data;                    // FFTSample
    int xpos;
    double last_vis_time;

    int subtitle_stream;                 // -1 = none
    AVStream* subtitle_st;
    PacketQueue subtitleq;

    double frame_timer;

    int video_stream;                    // live: stream index, -1 = none
    AVStream* video_st;                  // live
    PacketQueue videoq;                  // live

    double max_frame_duration;
    SwsContext* img_convert_ctx;         // live: freed when the stream closes
    SwsContext* subtitle_convert_ctx;    // live: freed when the stream closes
    MP_Rect last_display_rect;

    std::atomic<int> eof;                // live: 1 once the input reported its end
    int url_input;                       // live: 1 = ic opened from a URL (avformat_close_input)
    char* filename;
    std::atomic<video::PlayViewLink*> play_view;  // live: the camera view; null = detached, which stops the loops
    int width;
    int height;
    int xleft;
    int ytop;
    int step;
    int last_video_stream;
    int last_audio_stream;
    int last_subtitle_stream;

    MP_cond* continue_read_thread;       // live: wakes the stream thread
};

// Zero bytes must be a valid value of every record: no constructor runs.
static_assert(std::is_trivially_default_constructible<VideoState>::value,
              "VideoState is allocated zero-filled");
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<double>::is_always_lock_free &&
                  std::atomic<video::PlayViewLink*>::is_always_lock_free,
              "the records' atomics are plain memory");

extern "C" {

// The one flush packet: its data pointer is the constant text "FLUSH" and
// its size 0, so an empty end-of-stream packet (null data) is never taken
// for it. Set before main runs; nothing writes it afterwards. A queue
// knows it by address (putting &flush_pkt raises the serial); a decoder
// knows a dequeued copy by `data == flush_pkt.data`.
extern AVPacket flush_pkt;

}  // extern "C"
