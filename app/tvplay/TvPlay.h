// The standalone player: a complete file, URL or camera-stream player
// driven by a command line, over the player core of app/video (queues,
// decoders, sound path, media layer).
//
//   tvplay                 the entry: options, media layer, stream_open
//   stream_open/close      the one standalone VideoState (tvplay_state)
//   read_thread            the stream thread: opens the input (a URL or
//                          file through libavformat, or the camera view's
//                          own header and packets) and fills the queues
//   video_thread,          the picture and subtitle decoder threads, the
//   subtitle_thread        overlays of the media layer's display half
//   video_refresh          one refresh step: frame timing, drops, display
//   event_loop,            one pass of the player's events; stop and tear
//   stop_video_play,       down the standalone state (the camera view's
//   stop_event_loop        teardown calls)
//
// Nothing in the program links this library: the media layer's dormant
// entry tvPlayVideo (app/video/TvPlayEntry.h) reaches it through the hooks
// registerTvPlayArea installs.
//
// Ending the program: nothing here ends the process or installs signal
// handlers. An option that would end the program (help, a bad value)
// unwinds to tvplay through exit_program (ExitProgramUnwind), and tvplay
// releases what it holds and returns. Process-wide FFmpeg state (its
// network layer) is set up once and never torn down.
//
// Threads: tvplay, stream_open, stream_close, the option handlers and the
// teardown entries run on the calling (main or live player) thread, one at
// a time; the module settings are written there before the stream thread
// starts and only read afterwards (loop and infinite_buffer excepted, which
// the stream thread updates itself). event_loop and video_refresh run on
// the thread that polls the entry (tvPlayUIUpdate); the stream thread and
// the decoder threads run beside it.
//
// Results are FFmpeg-style: 0 or positive success, negative failure.
#pragma once

#include "app/tvplay/CmdUtils.h"
#include "app/video/MediaDisplay.h"
#include "app/video/PlayViewBridge.h"
#include "app/video/PlayerRecords.h"
#include "app/video/StreamRecords.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <atomic>
#include <cstdint>
#include <mutex>

// Event types the player sends through the media layer.
enum {
    MP_QUIT = 12,                 // the media layer's quit
    MP_VIDEOEXPOSE = 17,          // the window needs drawing again
    FF_ALLOC_EVENT = 24,          // data1: the VideoState whose picture slot needs an overlay
    FF_QUIT_EVENT = 26,           // data1: the VideoState whose stream thread failed
};

// Limits of the stream thread and the display, named once.
constexpr int64_t MAX_QUEUE_SIZE = 15 * 1024 * 1024;  // bytes in the three packet queues
constexpr int MIN_FRAMES = 25;                         // packets per queue that satisfy a stream
constexpr uint32_t READ_WAIT_MS = 10;                  // continue-read wait
constexpr double REFRESH_RATE = 0.01;                  // seconds between refresh steps
constexpr int64_t CURSOR_HIDE_DELAY = 1000000;         // microseconds
constexpr int64_t STATUS_INTERVAL = 30000;             // microseconds between status lines
constexpr double AV_SYNC_THRESHOLD_MIN = 0.04;         // seconds
constexpr double AV_SYNC_THRESHOLD_MAX = 0.1;
constexpr double AV_SYNC_FRAMEDUP_THRESHOLD = 0.1;
constexpr int MAX_WINDOW_WIDTH = 16383;
constexpr int SERVER_PLAY_EMPTY_RETRIES = 5;           // extra asks for a packet per loop pass
constexpr int KEY_FRAME_DUMP_BYTES = 30;

extern "C" {

// --- module settings (the options change them) ------------------------------

extern const AVInputFormat* file_iformat;
extern const char* input_filename;
extern int screen_width;
extern int screen_height;
extern int default_width;
extern int default_height;
extern int is_full_screen;
extern int fs_screen_width;
extern int fs_screen_height;
extern int audio_disable;
extern int video_disable;
extern int subtitle_disable;
extern int display_disable;
extern char* wanted_stream_spec[AVMEDIA_TYPE_NB];
extern int64_t start_time;  // microseconds; AV_NOPTS_VALUE = none
extern int64_t duration;    // microseconds; AV_NOPTS_VALUE = none
extern int seek_by_bytes;   // -1 automatic
extern int show_status;
extern int genpts;
extern int av_sync_type;
extern int autoexit;
extern int loop;            // 0 = for ever
extern int framedrop;       // -1 = when the video clock is not the master
extern int infinite_buffer; // -1 = automatic (real-time inputs)
extern char* window_title;
extern int rdftspeed_msecs; // spectrum speed, milliseconds
extern int show_mode;       // SHOW_MODE_*
extern int sws_flags;       // SWS_BICUBIC
extern int server_play;     // 1 while the input is the camera view's packet stream
extern int exit_on_keydown;
extern int exit_on_mousedown;
extern int autorotate;
extern int cursor_hidden;
extern int64_t cursor_last_shown;

// The option table: the option layer's common rows, then the player's own;
// an empty row ends it.
extern const OptionRow options[];
enum { TVPLAY_OPTION_ROWS = 65 };

// Puts every setting back to its start value (and frees the strings the
// options stored): the entry's first step, so each run starts afresh.
void reset_tvplay_settings(void);

// --- option handlers ----------------------------------------------------------

int opt_frame_size(void* optctx, const char* opt, const char* arg);
int opt_width(void* optctx, const char* opt, const char* arg);
int opt_height(void* optctx, const char* opt, const char* arg);
int opt_format(void* optctx, const char* opt, const char* arg);
int opt_frame_pix_fmt(void* optctx, const char* opt, const char* arg);
int opt_sync(void* optctx, const char* opt, const char* arg);
int opt_seek(void* optctx, const char* opt, const char* arg);
int opt_duration(void* optctx, const char* opt, const char* arg);
int opt_show_mode(void* optctx, const char* opt, const char* arg);
void opt_input_file(void* optctx, const char* filename);
int opt_codec(void* optctx, const char* opt, const char* arg);
void show_usage(void);

// --- the standalone state -----------------------------------------------------

// The status the process ends with on an interrupt or terminate signal
// once the standalone player has been entered.
constexpr int kSignalExitStatus = 123;

// The one standalone VideoState; null while no standalone player runs.
// Written by tvplay and stream_close; read by the event loop's thread.
extern std::atomic<VideoState*> tvplay_state;
// The standalone state once its stream thread has opened its streams
// (null before): the display reads the state's streams only then.
extern std::atomic<VideoState*> tvplay_ready_state;
// The display surface, made when the first picture is shown.
extern MP_Surface* screen;

// Opens the standalone player (see above). Always 0. Installs
// sigterm_handler for the interrupt and terminate signals where it is the
// process's own entry: a signal the process already handles (the
// program's orderly end) keeps its handler.
int tvplay(int argc, char** argv, video::PlayViewLink* view);
// Ends the process with kSignalExitStatus (the player has nothing to save).
void sigterm_handler(int sig);
// A new VideoState reading filename (a URL with "rtsp"/"http", else the
// camera view's stream) with its stream thread started; null on failure.
VideoState* stream_open(const char* filename, const AVInputFormat* iformat, video::PlayViewLink* view);
// Closes tvplay_state and forgets it; stream_close2 closes the given one.
void stream_close(void);
void stream_close2(VideoState* is);
int read_thread(void* arg);
int decode_interrupt_cb(void* ctx);
int is_realtime(AVFormatContext* s);
void stream_seek(VideoState* is, int64_t pos, int64_t rel, int seek_by_bytes);

// --- pictures, timing, display ---------------------------------------------------

int video_thread(void* arg);
int subtitle_thread(void* arg);
int get_video_frame(VideoState* is, AVFrame* frame);
int queue_picture(VideoState* is, AVFrame* src_frame, double pts, double duration, int64_t pos, int serial);
void alloc_picture(VideoState* is);
void video_refresh(void* opaque, double* remaining_time);
double vp_duration(VideoState* is, QueuedFrame* vp, QueuedFrame* nextvp);
double compute_target_delay(double delay, VideoState* is);
void update_video_pts(VideoState* is, double pts, int64_t pos, int serial);
void stream_toggle_pause(VideoState* is);
void step_to_next_frame(VideoState* is);
void video_display(VideoState* is);
int video_open(VideoState* is, int force_set_video_mode, QueuedFrame* vp);
void video_image_display(VideoState* is);
void video_audio_display(VideoState* s);
void set_default_window_size(int width, int height, AVRational sar);
void calculate_display_rect(MP_Rect* rect, int scr_xleft, int scr_ytop, int scr_width, int scr_height,
                            int pic_width, int pic_height, AVRational pic_sar);
void blend_subrect(AVFrame* dst, const AVSubtitleRect* rect, int imgw, int imgh);
void fill_border(int xleft, int ytop, int width, int height, int x, int y, int w, int h, int color, int update);
void fill_rectangle(MP_Surface* screen, int x, int y, int w, int h, int color, int update);
int compute_mod(int a, int b);
const char* AVPixelFormat_to_string(int format);

// --- teardown entries ---------------------------------------------------------------

// One pass of the standalone player's events; never waits.
void event_loop(void);
// Detaches the standalone state from its view and asks it to stop.
void stop_video_play(void);
// Runs do_exit: closes the standalone state and the option dictionaries.
void stop_event_loop(void);
void do_exit(VideoState* is);

}  // extern "C"

// Serialises the entry, the event loop's passes and the teardown entries:
// each takes it for its whole run (do_exit runs under it).
std::mutex& tvplayEntryLock();

// Installs the standalone player's entry and teardown calls as the media
// layer's hooks (setTvPlayHooks); a build that plays through the dormant
// entry calls it at start-up.
void registerTvPlayArea();
