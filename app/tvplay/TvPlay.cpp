// The standalone player's entry and the opening and closing of its state.
#include "app/tvplay/TvPlay.h"

#include "app/video/CodecOptions.h"
#include "app/video/FfmpegLog.h"
#include "app/video/PlayerAudio.h"
#include "app/video/PlayerDecoders.h"
#include "app/video/PlayerQueues.h"
#include "app/video/TvPlayEntry.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <unistd.h>

extern "C" {

std::atomic<VideoState*> tvplay_state{nullptr};
std::atomic<VideoState*> tvplay_ready_state{nullptr};
MP_Surface* screen = nullptr;

// The core finds the picture and subtitle decoder threads through weak
// references; naming them here brings them into every program that links
// the entry.
extern int (*const tvplay_decoder_threads[2])(void*);
int (*const tvplay_decoder_threads[2])(void*) = {video_thread, subtitle_thread};

}  // extern "C"

namespace {

// FFmpeg's network layer lives for the whole process: set up once, never
// torn down by a player.
void initNetworkOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        avdevice_register_all();
        avformat_network_init();
    });
}

bool isUrlName(const char* name) {
    return std::strncmp(name, "rtsp", 4) == 0 || std::strncmp(name, "http", 4) == 0;
}

// Replaces the input file name setting by a copy of name (null: none).
void setInputFilename(const char* name) {
    char* copy = name ? av_strdup(name) : nullptr;
    char* old = const_cast<char*>(input_filename);
    av_free(old);
    input_filename = copy;
}

// Drops the player's own events still queued for a state that is going
// away, so no later pass acts on it.
void dropPlayerEvents() {
    MP_Event event;
    while (MP_PeepEvents(&event, 1, MP_GETEVENT, MP_EVENTMASK(FF_ALLOC_EVENT) | MP_EVENTMASK(FF_QUIT_EVENT)) > 0) {
    }
}

void closeState(VideoState* is) {
    is->play_view.store(nullptr);
    is->abort_request.store(1);
    MP_WaitThread(is->read_tid, nullptr);
    free(is->read_tid);
    is->read_tid = nullptr;
    // After the join: the stream thread publishes its state when it opens.
    tvplay_ready_state.store(nullptr);

    if (is->ic) {
        for (int stream : {is->audio_stream, is->video_stream, is->subtitle_stream}) {
            if (stream >= 0) {
                stream_component_close(is, stream);
            }
        }
        if (is->url_input) {
            avformat_close_input(&is->ic);
        } else {
            avformat_free_context(is->ic);
            is->ic = nullptr;
        }
    }
    dropPlayerEvents();
    packet_queue_destroy(&is->videoq);
    packet_queue_destroy(&is->audioq);
    packet_queue_destroy(&is->subtitleq);
    frame_queue_destory(&is->pictq);
    frame_queue_destory(&is->sampq);
    frame_queue_destory(&is->subpq);
    if (is->continue_read_thread) {
        pthread_cond_destroy(is->continue_read_thread);
        free(is->continue_read_thread);
        is->continue_read_thread = nullptr;
    }
    sws_freeContext(is->img_convert_ctx);
    sws_freeContext(is->subtitle_convert_ctx);
    av_freep(&is->filename);
    setInputFilename(nullptr);
    server_play = 0;
    av_free(is);
}

}  // namespace

std::mutex& tvplayEntryLock() {
    static std::mutex lock;
    return lock;
}

extern "C" {

int decode_interrupt_cb(void* ctx) {
    VideoState* is = static_cast<VideoState*>(ctx);
    return is->abort_request.load() || !is->play_view.load();
}

int is_realtime(AVFormatContext* s) {
    const char* name = s->iformat ? s->iformat->name : "";
    if (!std::strcmp(name, "rtp") || !std::strcmp(name, "rtsp") || !std::strcmp(name, "sdp")) {
        return 1;
    }
    if (s->pb && s->url && (!std::strncmp(s->url, "rtp:", 4) || !std::strncmp(s->url, "udp:", 4))) {
        return 1;
    }
    return 0;
}

void stream_seek(VideoState* is, int64_t pos, int64_t rel, int by_bytes) {
    if (is->seek_req) {
        return;
    }
    is->seek_pos = pos;
    is->seek_rel = rel;
    is->seek_flags &= ~AVSEEK_FLAG_BYTE;
    if (by_bytes) {
        is->seek_flags |= AVSEEK_FLAG_BYTE;
    }
    is->seek_req = 1;
    pthread_cond_signal(is->continue_read_thread);
}

VideoState* stream_open(const char* filename, const AVInputFormat* iformat, video::PlayViewLink* view) {
    printfString("stream_open 1!");
    VideoState* is = static_cast<VideoState*>(av_mallocz(sizeof(VideoState)));
    if (!is) {
        return nullptr;
    }
    is->play_view.store(view);
    if (!filename || !(is->filename = av_strdup(filename))) {
        stream_close2(is);
        printfString("Failed to MP_CreateThread!");
        return nullptr;
    }
    printfString("stream_open 2!");
    if (!isUrlName(is->filename)) {
        setInputFilename(is->filename);
        server_play = 1;
    } else {
        setInputFilename(nullptr);
        server_play = 0;
    }
    is->iformat = iformat;
    is->xleft = 0;
    is->ytop = 0;
    printfString("stream_open 3!");

    bool made = frame_queue_init(&is->pictq, &is->videoq, VIDEO_PICTURE_QUEUE_SIZE, 1) >= 0 &&
                frame_queue_init(&is->subpq, &is->subtitleq, SUBPICTURE_QUEUE_SIZE, 0) >= 0 &&
                frame_queue_init(&is->sampq, &is->audioq, SAMPLE_QUEUE_SIZE, 1) >= 0 &&
                packet_queue_init(&is->videoq) >= 0 && packet_queue_init(&is->audioq) >= 0 &&
                packet_queue_init(&is->subtitleq) >= 0;
    if (made && !(is->continue_read_thread = MP_CreateCond())) {
        av_log(nullptr, AV_LOG_FATAL, "MP_CreateCond(): %s\n", MP_GetError());
        printfString("Failed to MP_CreateCond!");
        made = false;
    }
    printfString("stream_open 4!");
    if (made) {
        init_clock(&is->vidclk, &is->videoq.serial);
        init_clock(&is->audclk, &is->audioq.serial);
        init_clock(&is->extclk, &is->extclk.serial);
        is->audio_clock_serial = -1;
        is->audio_volume.store(AUDIO_FULL_VOLUME);
        is->muted.store(0);
        is->av_sync_type = av_sync_type;
        printfString("stream_open 5!");
        is->read_tid = MP_CreateThread(read_thread, is);
        if (!is->read_tid) {
            av_log(nullptr, AV_LOG_FATAL, "MP_CreateThread(): %s\n", MP_GetError());
            made = false;
        }
    }
    if (!made) {
        stream_close2(is);
        printfString("Failed to MP_CreateThread!");
        return nullptr;
    }
    printfString("stream_open 6!");
    return is;
}

void stream_close2(VideoState* is) {
    if (is) {
        closeState(is);
    }
    tess::logToStdout("stream_close2 ");
}

void stream_close(void) {
    if (VideoState* is = tvplay_state.exchange(nullptr)) {
        closeState(is);
    }
    tess::logToStdout("stream_close ");
}

void sigterm_handler(int) {
    // Only async-signal-safe calls here: the process ends at once.
    _exit(kSignalExitStatus);
}

// The player ends the process on these signals only where it is the
// process's own entry. Inside the program, whose own handlers end it in
// order (its settings saved, its links closed), a signal would otherwise
// end it at once with the player's status: a signal that already has a
// handler of the process keeps it.
static void catchEndSignalsUnlessHandled() {
    for (int signalNumber : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) != 0) {
            continue;
        }
        const bool handled = (current.sa_flags & SA_SIGINFO) != 0 ||
                             (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
        if (!handled) {
            std::signal(signalNumber, sigterm_handler);
        }
    }
}

int tvplay(int argc, char** argv, video::PlayViewLink* view) {
    std::lock_guard<std::mutex> guard(tvplayEntryLock());
    if (tvplay_state.load()) {
        return 0;
    }
    reset_tvplay_settings();
    av_log_set_flags(AV_LOG_SKIP_REPEATED);
    try {
        parse_loglevel(argc, argv, options);
        initNetworkOnce();
        av_log_set_level(AV_LOG_DEBUG);
        init_opts();
        catchEndSignalsUnlessHandled();
        show_banner(argc, argv, options);
        parse_options(nullptr, argc, argv, options, opt_input_file);
    } catch (const ExitProgramUnwind& unwind) {
        // An information row or a bad option: nothing was opened yet.
        av_log_set_callback(ffmpeg_log_callback);
        uninit_opts();
        reset_tvplay_settings();
        return 0;
    }
    printfString("tvplay parse_options OK");
    printfString(input_filename ? input_filename : "");

    if (display_disable) {
        video_disable = 1;
    }
    if (MP_Init(0) != 0) {
        av_log(nullptr, AV_LOG_FATAL, "Could not initialize the media layer - %s\n", MP_GetError());
        av_log(nullptr, AV_LOG_FATAL, "(Did you set the DISPLAY variable?)\n");
        printfString("MP_Init error");
        return 0;
    }
    if (!display_disable) {
        if (MP_VideoInfo* info = MP_GetVideoInfo()) {
            fs_screen_width = info->current_w;
            fs_screen_height = info->current_h;
            av_free(info);
        }
    }

    VideoState* is = stream_open(input_filename, file_iformat, view);
    if (!is) {
        av_log(nullptr, AV_LOG_FATAL, "Failed to initialize VideoState!\n");
        printfString("Failed to initialize VideoState!");
        do_exit(nullptr);
        return 0;
    }
    tvplay_state.store(is);
    return 0;
}

}  // extern "C"

void registerTvPlayArea() {
    TvPlayHooks hooks{tvplay, event_loop};
    hooks.stop_video_play = stop_video_play;
    hooks.stop_event_loop = stop_event_loop;
    setTvPlayHooks(hooks);
}
