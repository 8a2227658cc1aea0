// The camera view's way to stop and tear down the standalone player, and
// one pass of the player's event handling.
#include "app/tvplay/TvPlay.h"

#include "app/video/CodecOptions.h"
#include "app/video/MediaDisplay.h"
#include "app/video/MediaLayer.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/time.h>
}

#include <cstdio>

namespace {

// The state an event of the player names, when it is still the running one.
VideoState* runningStateOf(const MP_Event& event) {
    VideoState* named = static_cast<VideoState*>(event.user.data1);
    VideoState* running = tvplay_state.load();
    return named && named == running ? running : nullptr;
}

}  // namespace

extern "C" {

void do_exit(VideoState*) {
    // The standalone state, whichever the caller names: only one exists.
    stream_close();
    if (screen) {
        av_free(screen);
        screen = nullptr;
    }
    uninit_opts();
    if (show_status) {
        tess::logToStdout("\n");
    }
    MP_Quit();
    tess::logToStdout("%s", "");
    std::fflush(stdout);
}

void stop_video_play(void) {
    std::lock_guard<std::mutex> guard(tvplayEntryLock());
    if (VideoState* is = tvplay_state.load()) {
        is->play_view.store(nullptr);
        is->abort_request.store(1);
    }
}

void stop_event_loop(void) {
    std::lock_guard<std::mutex> guard(tvplayEntryLock());
    do_exit(tvplay_state.load());
}

void event_loop(void) {
    std::lock_guard<std::mutex> guard(tvplayEntryLock());
    MP_PumpEvents();
    MP_Event event{};
    int got = MP_PeepEvents(&event, 1, MP_GETEVENT, MP_ALLEVENTS);
    if (got < 0) {
        event.type = 0;  // a media layer never started: an event to ignore
    }
    if (got == 0) {
        if (!cursor_hidden && av_gettime_relative() - cursor_last_shown > CURSOR_HIDE_DELAY) {
            MP_ShowCursor(0);
            cursor_hidden = 1;
        }
        // Only a state whose streams are open has anything to show.
        VideoState* is = tvplay_ready_state.load();
        if (is && is == tvplay_state.load() && is->show_mode != SHOW_MODE_NONE && (!is->paused.load() || is->force_refresh)) {
            double remaining = REFRESH_RATE;
            video_refresh(is, &remaining);
        }
        MP_PumpEvents();
        return;
    }
    switch (event.type) {
    case MP_QUIT:
    case FF_QUIT_EVENT:
        do_exit(tvplay_state.load());
        break;
    case MP_VIDEOEXPOSE:
        if (VideoState* is = tvplay_state.load()) {
            is->force_refresh = 1;
        }
        break;
    case FF_ALLOC_EVENT:
        if (VideoState* is = runningStateOf(event)) {
            alloc_picture(is);
        }
        break;
    default:
        break;
    }
}

}  // extern "C"
