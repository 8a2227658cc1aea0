// The standalone player's refresh step: when the next picture is due,
// frame drops, the video clock, pause and single step, and the display of
// pictures, subtitles and the sound visualisations. Runs on the thread of
// event_loop. The drawing primitives of the media layer draw nothing here,
// so borders and the visualisations only keep their state.
#include "app/tvplay/TvPlay.h"

#include "app/video/MediaDisplay.h"
#include "app/video/PlayerAudio.h"
#include "app/video/PlayerQueues.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavcodec/avfft.h>
#include <libavutil/mem.h>
#include <libavutil/time.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// FFmpeg's relative clock counts microseconds; frame_timer and last_vis_time are kept in the
// seconds returned here, so they can be compared directly with a later call.
double nowSeconds() {
    return av_gettime_relative() / 1000000.0;
}

double rdftSpeedSeconds() {
    return rdftspeed_msecs / 1000.0;
}

// The window title: the setting, else the input's "title" with its name,
// else the input's name.
std::string windowTitleOf(VideoState* is) {
    if (window_title) {
        return window_title;
    }
    const char* name = input_filename ? input_filename : (is->filename ? is->filename : "");
    if (is->ic) {
        // With flags 0 av_dict_get matches the whole key without regard to case, so "Title" is
        // found as well.
        if (const AVDictionaryEntry* title = av_dict_get(is->ic->metadata, "title", nullptr, 0)) {
            return std::string(title->value) + " - " + name;
        }
    }
    return name;
}

// A positive setting allows drops in every sync mode and 0 forbids them. A negative one allows
// them unless video is the master clock, because then there is no other clock the picture could be
// late against.
bool frameDropAllowed(VideoState* is) {
    return framedrop > 0 || (framedrop && get_master_sync_type(is) != AV_SYNC_VIDEO_MASTER);
}

// Works from the oldest subtitle and stops at the first one still wanted. One goes when its serial
// is out of date, its end time has passed, or the next subtitle has started. With pts 10.0 and
// end_display_time 2500 it goes once the video clock is above 12.5, or above 11.5 if the next has
// pts 11.0 and start_display_time 500. While the video clock is NaN both time tests are false, so
// only a serial change releases anything.
void releaseFinishedSubtitles(VideoState* is) {
    while (frame_queue_nb_remaining(&is->subpq) > 0) {
        QueuedFrame* sp = frame_queue_peek(&is->subpq);
        QueuedFrame* sp2 = frame_queue_nb_remaining(&is->subpq) > 1 ? frame_queue_peek_next(&is->subpq) : nullptr;
        const double videoPts = is->vidclk.pts.load();
        if (sp->serial != is->subtitleq.serial.load() ||
            videoPts > sp->pts + static_cast<float>(sp->sub.end_display_time) / 1000 ||
            (sp2 && videoPts > sp2->pts + static_cast<float>(sp2->sub.start_display_time) / 1000)) {
            frame_queue_next(&is->subpq);
        } else {
            break;
        }
    }
}

void printStatus(VideoState* is) {
    // The static is shared by successive players; 0 means nothing has been printed yet, so the
    // first call prints without waiting.
    static int64_t lastTime = 0;
    const int64_t now = av_gettime_relative();
    if (lastTime && now - lastTime < STATUS_INTERVAL) {
        return;
    }
    const int aqsize = is->audio_st ? is->audioq.size.load() : 0;
    const int vqsize = is->video_st ? is->videoq.size.load() : 0;
    const int sqsize = is->subtitle_st ? is->subtitleq.size.load() : 0;
    double av_diff = 0;
    const char* label = "   ";
    if (is->audio_st && is->video_st) {
        av_diff = get_clock(&is->audclk) - get_clock(&is->vidclk);
        label = "A-V";
    } else if (is->video_st) {
        av_diff = get_master_clock(is) - get_clock(&is->vidclk);
        label = "M-V";
    } else if (is->audio_st) {
        av_diff = get_master_clock(is) - get_clock(&is->audclk);
        label = "M-A";
    }
    const AVCodecContext* video = is->video_st ? is->viddec.avctx : nullptr;
    // refreshPicture raises the late count on this same thread, so a plain read is enough for it;
    // the early count is loaded atomically.
    const int drops = __atomic_load_n(&is->frame_drops_early, __ATOMIC_RELAXED) + is->frame_drops_late;
    av_log(nullptr, AV_LOG_INFO, "%7.2f %s:%7.3f fd=%4d aq=%5dKB vq=%5dKB sq=%5dB f=%lld/%lld   \r",
           get_master_clock(is), label, av_diff, drops, aqsize / 1024, vqsize / 1024, sqsize,
           video ? static_cast<long long>(video->pts_correction_num_faulty_dts) : 0LL,
           video ? static_cast<long long>(video->pts_correction_num_faulty_pts) : 0LL);
    std::fflush(stdout);
    lastTime = now;
}

// Steps 3 and 4 of the refresh with a video stream. False when the step
// ends at once (abort, a detached view, a picture not yet due).
bool refreshPicture(VideoState* is, double* remaining_time) {
    // A nonzero redisplay marks a picture being drawn again: it is due at once, leaves the video
    // clock alone and is not counted as a drop if skipped.
    int redisplay = is->force_refresh ? frame_queue_prev(&is->pictq) : 0;
    for (;;) {
        if (is->abort_request.load() || !is->play_view.load()) {
            return false;
        }
        // An empty queue still returns true, so video_refresh goes on to clear force_refresh and
        // print the status line.
        if (frame_queue_nb_remaining(&is->pictq) == 0) {
            return true;
        }
        QueuedFrame* lastvp = frame_queue_peek_last(&is->pictq);
        QueuedFrame* vp = frame_queue_peek(&is->pictq);
        // A serial differing from the packet queue's means the picture was decoded before the
        // queue moved on, as after a seek. It is discarded undrawn, and whatever follows is a new
        // picture, hence the reset of redisplay.
        if (vp->serial != is->videoq.serial.load()) {
            frame_queue_next(&is->pictq);
            redisplay = 0;
            continue;
        }
        // The first picture of a new serial restarts the timer at now. vp_duration gives 0 across
        // serials and compute_target_delay keeps 0 at 0, so this picture is shown without waiting
        // on the old timeline.
        if (lastvp->serial != vp->serial && !redisplay) {
            is->frame_timer = nowSeconds();
        }
        // While paused all timing, dropping and clock work is skipped, and the current picture is
        // simply drawn.
        if (!is->paused.load()) {
            const double last_duration = vp_duration(is, lastvp, vp);
            const double delay = redisplay ? 0 : compute_target_delay(last_duration, is);
            const double time = nowSeconds();
            // Not due yet: the caller's wait is shortened to the moment it will be. With
            // frame_timer 100.00, delay 0.04 and time 100.03, remaining_time becomes at most 0.01.
            if (time < is->frame_timer + delay && !redisplay) {
                *remaining_time = std::min(is->frame_timer + delay - time, *remaining_time);
                return false;
            }
            // Advancing by delay instead of jumping to now keeps small wake-up errors from adding
            // up. Once more than AV_SYNC_THRESHOLD_MAX behind, the timer gives up catching up:
            // 100.00 + 0.04 against a time of 100.20 is 0.16 late, so it becomes 100.20.
            is->frame_timer += delay;
            if (delay > 0 && time - is->frame_timer > AV_SYNC_THRESHOLD_MAX) {
                is->frame_timer = time;
            }
            pthread_mutex_lock(is->pictq.mutex);
            // A picture without a timestamp has a NaN pts and leaves the video clock as it was.
            if (!redisplay && !std::isnan(vp->pts)) {
                update_video_pts(is, vp->pts, vp->pos, vp->serial);
            }
            pthread_mutex_unlock(is->pictq.mutex);
            // A drop needs a successor in the queue, so the last picture waiting is shown however
            // late it is.
            if (frame_queue_nb_remaining(&is->pictq) > 1) {
                QueuedFrame* nextvp = frame_queue_peek_next(&is->pictq);
                const double nextDuration = vp_duration(is, vp, nextvp);
                // The picture is skipped when its successor's time has already come: frame_timer
                // 100.04 plus a duration of 0.04 is past at 100.10. A single step must show its
                // picture, so it turns dropping off.
                if (!is->step && (redisplay || frameDropAllowed(is)) && time > is->frame_timer + nextDuration) {
                    if (!redisplay) {
                        is->frame_drops_late++;
                    }
                    frame_queue_next(&is->pictq);
                    redisplay = 0;
                    continue;
                }
            }
            // Done before drawing, so that video_image_display finds the current subtitle at the
            // head of the queue.
            if (is->subtitle_st) {
                releaseFinishedSubtitles(is);
            }
        }
        if (!display_disable && is->show_mode == SHOW_MODE_VIDEO) {
            video_display(is);
        }
        // Must follow the drawing, since video_image_display peeks at this same queue entry.
        frame_queue_next(&is->pictq);
        // Ends a single step: step_to_next_frame let playback run, and it is paused again as soon
        // as one picture has been handled.
        if (is->step && !is->paused.load()) {
            stream_toggle_pause(is);
        }
        return true;
    }
}

}  // namespace

extern "C" {

// The % operator keeps the sign of a, so b is added for negative values: compute_mod(-3, 8) is -3
// + 8 = 5. video_audio_display uses it to step backwards in the sample ring.
int compute_mod(int a, int b) {
    return a < 0 ? a % b + b : a % b;
}

// Prefers the distance between the two timestamps and falls back to the picture's own duration
// when that distance is NaN, not positive, or above max_frame_duration, as at a timestamp jump.
// Pictures of different serials have no common timeline, hence 0.
double vp_duration(VideoState* is, QueuedFrame* vp, QueuedFrame* nextvp) {
    if (vp->serial != nextvp->serial) {
        return 0.0;
    }
    const double d = nextvp->pts - vp->pts;
    if (std::isnan(d) || d <= 0 || d > is->max_frame_duration) {
        return vp->duration;
    }
    return d;
}

// Turns the nominal duration of the last picture into the wait before the next, steering video
// towards the master clock. The threshold is delay clamped to 0.04..0.1 seconds; smaller
// differences are tolerated. A NaN difference, or one of max_frame_duration or more, is left
// uncorrected.
double compute_target_delay(double delay, VideoState* is) {
    double diff = 0;
    if (get_master_sync_type(is) != AV_SYNC_VIDEO_MASTER) {
        diff = get_clock(&is->vidclk) - get_master_clock(is);
        const double sync_threshold = std::max(AV_SYNC_THRESHOLD_MIN, std::min(AV_SYNC_THRESHOLD_MAX, delay));
        if (!std::isnan(diff) && std::fabs(diff) < is->max_frame_duration) {
            if (diff <= -sync_threshold) {
                // Video is behind: the wait shrinks, at most to nothing. Delay 0.04 with diff
                // -0.06 gives 0.
                delay = std::max(0.0, delay + diff);
            } else if (diff >= sync_threshold && delay > AV_SYNC_FRAMEDUP_THRESHOLD) {
                // Video is ahead and the picture is a long one: the whole difference is added at
                // once, so 0.2 with diff 0.15 gives 0.35.
                delay = delay + diff;
            } else if (diff >= sync_threshold) {
                // Video is ahead with a short picture: it is held for two periods, 0.04 becoming
                // 0.08, and later pictures correct the rest.
                delay = 2 * delay;
            }
        }
    }
    // diff is video minus master, so it is negated to print as A-V.
    av_log(nullptr, AV_LOG_TRACE, "video: delay=%0.3f A-V=%f\n", delay, -diff);
    return delay;
}

void update_video_pts(VideoState* is, double pts, int64_t, int serial) {
    set_clock(&is->vidclk, pts, serial);
    sync_clock_to_slave(&is->extclk, &is->vidclk);
}

void stream_toggle_pause(VideoState* is) {
    if (is->paused.load()) {
        // On resuming, the timer moves on by the time since the video clock was last updated, so
        // the pause does not count as lateness: 10 seconds paused shifts it by about 10.
        // last_updated has to be read before the clock is set again below.
        is->frame_timer += nowSeconds() - is->vidclk.last_updated.load();
        if (is->read_pause_return != AVERROR(ENOSYS)) {
            is->vidclk.paused = 0;
        }
        set_clock(&is->vidclk, get_clock(&is->vidclk), is->vidclk.serial.load());
    }
    set_clock(&is->extclk, get_clock(&is->extclk), is->extclk.serial.load());
    // One value is computed and given to the state and all three clocks, so they cannot disagree
    // about being paused.
    const int paused = !is->paused.load();
    is->paused = paused;
    is->audclk.paused = paused;
    is->vidclk.paused = paused;
    is->extclk.paused = paused;
}

// Playback has to run for the next picture to be timed and shown; refreshPicture pauses it again
// afterwards.
void step_to_next_frame(VideoState* is) {
    if (is->paused.load()) {
        stream_toggle_pause(is);
    }
    is->step = 1;
}

// Fits the picture into the area with its shape kept and centres it. Height is tried first, then
// width if that is too wide. A 1920x1080 picture in 800x600 would need width 1066, so it becomes
// 800x450 at y = 75. An unknown or non-positive pixel aspect counts as square, and "& ~1" keeps
// the computed sides even.
void calculate_display_rect(MP_Rect* rect, int scr_xleft, int scr_ytop, int scr_width, int scr_height,
                            int pic_width, int pic_height, AVRational pic_sar) {
    float aspect_ratio = pic_sar.num == 0 ? 0.0f : static_cast<float>(av_q2d(pic_sar));
    if (aspect_ratio <= 0.0f) {
        aspect_ratio = 1.0f;
    }
    aspect_ratio *= static_cast<float>(pic_width) / static_cast<float>(pic_height);
    int height = scr_height;
    int width = static_cast<int>(std::lrint(static_cast<float>(height) * aspect_ratio)) & ~1;
    if (width > scr_width) {
        width = scr_width;
        height = static_cast<int>(std::lrint(static_cast<float>(width) / aspect_ratio)) & ~1;
    }
    const int x = (scr_width - width) / 2;
    const int y = (scr_height - height) / 2;
    rect->x = static_cast<int16_t>(scr_xleft + x);
    rect->y = static_cast<int16_t>(scr_ytop + y);
    rect->w = static_cast<uint16_t>(std::max(width, 1));
    rect->h = static_cast<uint16_t>(std::max(height, 1));
}

void set_default_window_size(int width, int height, AVRational sar) {
    MP_Rect rect;
    // With INT_MAX as the available width the height decides alone, giving the picture's natural
    // display size: 720x576 with pixel aspect 16:15 becomes 768x576.
    calculate_display_rect(&rect, 0, 0, INT_MAX, height, width, height, sar);
    default_width = rect.w;
    default_height = rect.h;
}

int video_open(VideoState* is, int force_set_video_mode, QueuedFrame* vp) {
    if (vp && vp->width) {
        set_default_window_size(vp->width, vp->height, vp->sar);
    }
    int w;
    int h;
    if (is_full_screen && fs_screen_width) {
        w = fs_screen_width;
        h = fs_screen_height;
    } else if (!is_full_screen && screen_width) {
        w = screen_width;
        h = screen_height;
    } else {
        w = default_width;
        h = default_height;
    }
    w = std::min(MAX_WINDOW_WIDTH, w);
    // The state's own size must match too. A new VideoState starts at zero, so it goes through the
    // full path, which sets the caption and fills its width and height.
    if (screen && is->width == screen->clip.w && screen->clip.w == w && is->height == screen->clip.h &&
        screen->clip.h == h && !force_set_video_mode) {
        return 0;
    }
    av_free(screen);
    screen = MP_SetVideoMode(w, h, 0, 0);
    if (!screen) {
        tess::logToStdout("Media layer: could not set video mode - exiting\n");
        // The player is torn down by the next pass, not under its caller.
        MP_Event event{};
        event.user.type = FF_QUIT_EVENT;
        event.user.data1 = is;
        MP_PushEvent(&event);
        return -1;
    }
    const std::string title = windowTitleOf(is);
    MP_WM_SetCaption(title.c_str(), title.c_str());
    // Taken from the surface actually made, not from the size asked for.
    is->width = screen->clip.w;
    is->height = screen->clip.h;
    return 0;
}

void fill_rectangle(MP_Surface* surface, int x, int y, int w, int h, int color, int update) {
    MP_Rect rect{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
    MP_FillRect(surface, &rect, static_cast<uint32_t>(color));
    // Absent borders arrive from fill_border with zero width or height and need no update.
    if (update && w > 0 && h > 0) {
        MP_UpdateRect(surface, x, y, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    }
}

// The side strips take the full height, and the top and bottom ones only the width between them,
// so none overlap. For an 800x450 picture at y = 75 in 800x600 the sides are 0 wide and the top
// and bottom 75 high.
void fill_border(int xleft, int ytop, int width, int height, int x, int y, int w, int h, int color, int update) {
    const int w1 = std::max(x, 0);
    const int w2 = std::max(width - (x + w), 0);
    const int h1 = std::max(y, 0);
    const int h2 = std::max(height - (y + h), 0);
    fill_rectangle(screen, xleft, ytop, w1, height, color, update);
    fill_rectangle(screen, xleft + width - w2, ytop, w2, height, color, update);
    fill_rectangle(screen, xleft + w1, ytop, width - w1 - w2, h1, color, update);
    fill_rectangle(screen, xleft + w1, ytop + height - h2, width - w1 - w2, h2, color, update);
}

// Blends one subtitle rectangle into a 4:2:0 picture, clipped to the picture's bounds. The
// rectangle is read as planar Y, U, V with a full-resolution alpha plane in data[3]; pictures of
// other formats are left untouched.
void blend_subrect(AVFrame* dst, const AVSubtitleRect* rect, int imgw, int imgh) {
    if (!rect || (dst->format != AV_PIX_FMT_YUV420P && dst->format != AV_PIX_FMT_YUVJ420P)) {
        return;
    }
    const int x0 = std::max(0, rect->x);
    const int y0 = std::max(0, rect->y);
    const int x1 = std::min(imgw, rect->x + rect->w);
    const int y1 = std::min(imgh, rect->y + rect->h);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    auto alphaAt = [rect](int x, int y) { return rect->data[3][(y - rect->y) * rect->linesize[3] + (x - rect->x)]; };
    for (int y = y0; y < y1; ++y) {
        uint8_t* luma = dst->data[0] + y * dst->linesize[0];
        const uint8_t* src = rect->data[0] + (y - rect->y) * rect->linesize[0];
        for (int x = x0; x < x1; ++x) {
            const int a = alphaAt(x, y);
            // Alpha 0 keeps the picture and 255 replaces it; luma 100 under 200 with alpha 51
            // gives (100 * 204 + 200 * 51) / 255 = 120.
            luma[x] = static_cast<uint8_t>((luma[x] * (255 - a) + src[x - rect->x] * a) / 255);
        }
    }
    // Each chroma sample covers 2x2 luma pixels, so its alpha is the average over those inside the
    // clipped rectangle. With x0 = 3 and x1 = 6 the columns are 1 and 2, and column 1 counts pixel
    // 3 alone. The loop bounds guarantee at least one pixel inside, so count is not zero.
    for (int cy = y0 / 2; cy <= (y1 - 1) / 2; ++cy) {
        for (int cx = x0 / 2; cx <= (x1 - 1) / 2; ++cx) {
            int sum = 0;
            int count = 0;
            for (int y = 2 * cy; y < 2 * cy + 2; ++y) {
                for (int x = 2 * cx; x < 2 * cx + 2; ++x) {
                    if (x >= x0 && x < x1 && y >= y0 && y < y1) {
                        sum += alphaAt(x, y);
                        ++count;
                    }
                }
            }
            const int a = sum / count;
            // Position in the rectangle's own half-size chroma planes. With an odd rect->x of 3,
            // column 1 starts one pixel before the rectangle, and the clamp turns that -1 into 0.
            const int sx = std::max(0, 2 * cx - rect->x) / 2;
            const int sy = std::max(0, 2 * cy - rect->y) / 2;
            for (int plane = 1; plane <= 2; ++plane) {
                uint8_t* c = dst->data[plane] + cy * dst->linesize[plane] + cx;
                const uint8_t s = rect->data[plane][sy * rect->linesize[plane] + sx];
                *c = static_cast<uint8_t>((*c * (255 - a) + s * a) / 255);
            }
        }
    }
}

void video_image_display(VideoState* is) {
    QueuedFrame* vp = frame_queue_peek(&is->pictq);
    // The overlay is allocated separately from the queue entry; without one there is nothing to
    // draw.
    MP_Overlay* overlay = static_cast<MP_Overlay*>(vp->bmp);
    if (!overlay) {
        return;
    }
    if (is->subtitle_st && frame_queue_nb_remaining(&is->subpq) > 0) {
        // Only the start time is tested here, because releaseFinishedSubtitles has already removed
        // subtitles that are over.
        QueuedFrame* sp = frame_queue_peek(&is->subpq);
        if (vp->pts >= sp->pts + static_cast<float>(sp->sub.start_display_time) / 1000 && sp->subrects &&
            MP_LockYUVOverlay(overlay) == 0) {
            // The decoder may still refer to the picture: draw into a copy.
            if (av_frame_make_writable(overlay->pict) >= 0) {
                for (unsigned i = 0; i < sp->sub.num_rects; ++i) {
                    blend_subrect(overlay->pict, sp->subrects[i], overlay->w, overlay->h);
                }
            }
            MP_UnlockYUVOverlay(overlay);
        }
    }
    MP_Rect rect;
    calculate_display_rect(&rect, is->xleft, is->ytop, is->width, is->height, vp->width, vp->height, vp->sar);
    MP_DisplayYUVOverlay(overlay, &rect, vp->pts);
    // The borders are repainted only when the picture's rectangle has changed or a refresh is
    // forced.
    const MP_Rect& last = is->last_display_rect;
    if (rect.x != last.x || rect.y != last.y || rect.w != last.w || rect.h != last.h || is->force_refresh) {
        const int black = static_cast<int>(MP_MapRGB(nullptr, 0, 0, 0));
        fill_border(is->xleft, is->ytop, is->width, is->height, rect.x, rect.y, rect.w, rect.h, black, 1);
        is->last_display_rect = rect;
    }
}

void video_audio_display(VideoState* s) {
    const int channels = s->audio_tgt.channels;
    if (channels <= 0 || s->height <= 0 || s->width <= 0) {
        return;
    }
    // Finds the smallest power of two that holds twice the height: for 480 lines, 2 * 480 = 960
    // needs 10 bits (1024), so nb_freq is 512.
    int rdft_bits = 1;
    while ((1 << rdft_bits) < 2 * s->height) {
        rdft_bits++;
    }
    const int nb_freq = 1 << (rdft_bits - 1);
    int i_start;
    if (!s->paused.load()) {
        const int data_used = s->show_mode == SHOW_MODE_WAVES ? s->width : 2 * nb_freq;
        // Bytes per sample frame, at two bytes per channel.
        int n = 2 * channels;
        // Estimates how many sample frames back to start reading. 8192 stereo bytes are 2048
        // frames; 10 ms since the audio callback at 48000 Hz takes off 480; a wave display 800
        // wide adds 1600, giving 3168 frames, or 6336 array entries.
        int delay = s->audio_write_buf_size / n;
        if (audio_callback_time.load()) {
            const int64_t elapsed = av_gettime_relative() - audio_callback_time.load();
            delay -= static_cast<int>(elapsed * s->audio_tgt.freq / 1000000);
        }
        delay += 2 * data_used;
        delay = std::max(delay, data_used);
        i_start = compute_mod(s->sample_array_index - delay * channels, SAMPLE_ARRAY_SIZE);
        if (s->show_mode == SHOW_MODE_WAVES) {
            // Looks back through up to 1000 entries for the steepest fall through zero (b and c of
            // opposite sign, a - d largest) and starts there, so successive waves line up.
            // Stepping by channels stays on one channel.
            int h = INT_MIN;
            int x = i_start;
            for (int i = 0; i < 1000; i += channels) {
                const int idx = (SAMPLE_ARRAY_SIZE + x - i) % SAMPLE_ARRAY_SIZE;
                const int a = s->sample_array[idx];
                const int b = s->sample_array[(idx + 4 * channels) % SAMPLE_ARRAY_SIZE];
                const int c = s->sample_array[(idx + 5 * channels) % SAMPLE_ARRAY_SIZE];
                const int d = s->sample_array[(idx + 9 * channels) % SAMPLE_ARRAY_SIZE];
                const int score = a - d;
                if (h < score && (b ^ c) < 0) {
                    h = score;
                    i_start = idx;
                }
            }
        }
        // Kept so that a paused display goes on using the same samples.
        s->last_i_start = i_start;
    } else {
        i_start = s->last_i_start;
    }
    if (s->show_mode == SHOW_MODE_WAVES) {
        // Waves draw through primitives that have no effect here.
        fill_rectangle(screen, s->xleft, s->ytop, s->width, s->height, 0, 1);
        return;
    }
    const int nb_display_channels = std::min(channels, 2);
    // The transform and its buffer depend on the height and are rebuilt when the bit count
    // changes. The buffer has 4 * nb_freq floats: 2 * nb_freq for each of at most two channels.
    if (rdft_bits != s->rdft_bits) {
        av_rdft_end(s->rdft);
        av_freep(&s->rdft_data);
        s->rdft = av_rdft_init(rdft_bits, DFT_R2C);
        s->rdft_bits = rdft_bits;
        s->rdft_data = static_cast<float*>(av_malloc_array(nb_freq, 4 * sizeof(*s->rdft_data)));
    }
    if (!s->rdft || !s->rdft_data) {
        tess::logToStdout("Failed to allocate buffers for RDFT, switching to waves display\n");
        s->show_mode = SHOW_MODE_WAVES;
        return;
    }
    for (int ch = 0; ch < nb_display_channels; ++ch) {
        float* data = s->rdft_data + 2 * nb_freq * ch;
        int i = i_start + ch;
        for (int x = 0; x < 2 * nb_freq; ++x) {
            // Parabolic window: w runs from -1 towards 1 and the weight 1 - w * w is 0 at the
            // start, 0.75 a quarter of the way in and 1 in the middle, which softens the cut edges
            // of the block before the transform.
            const double w = (x - nb_freq) * (1.0 / nb_freq);
            data[x] = static_cast<float>(s->sample_array[i] * (1.0 - w * w));
            i += channels;
            if (i >= SAMPLE_ARRAY_SIZE) {
                i -= SAMPLE_ARRAY_SIZE;
            }
        }
        av_rdft_calc(s->rdft, data);
    }
    fill_rectangle(screen, s->xpos, s->ytop, 1, s->height, 0, 1);
    if (!s->paused.load()) {
        s->xpos++;
    }
    // The column wraps to the left edge after the last one.
    if (s->xpos >= s->width) {
        s->xpos = s->xleft;
    }
}

void video_display(VideoState* is) {
    if (!screen) {
        video_open(is, 0, nullptr);
    }
    // The visualisations need an audio stream; without one, a video stream is drawn whatever the
    // mode.
    if (is->audio_st && is->show_mode != SHOW_MODE_VIDEO) {
        video_audio_display(is);
    } else if (is->video_st) {
        video_image_display(is);
    }
}

// remaining_time comes in as the caller's longest wait and is only ever shortened here, so it has
// to be set before each call.
void video_refresh(void* opaque, double* remaining_time) {
    VideoState* is = static_cast<VideoState*>(opaque);
    if (!is->paused.load() && get_master_sync_type(is) == AV_SYNC_EXTERNAL_CLOCK && is->realtime) {
        check_external_clock_speed(is);
    }
    if (!display_disable && is->show_mode != SHOW_MODE_VIDEO && is->audio_st) {
        const double time = nowSeconds();
        // A forced refresh draws early. Otherwise, with a 20 ms interval and the last drawing 12
        // ms ago, nothing is drawn and the wait is cut to 8 ms.
        if (is->force_refresh || is->last_vis_time + rdftSpeedSeconds() < time) {
            video_display(is);
            is->last_vis_time = time;
        }
        *remaining_time = std::min(*remaining_time, is->last_vis_time + rdftSpeedSeconds() - time);
    }
    // Returning here leaves force_refresh set, so a redraw asked for while no picture was due is
    // still pending at the next step.
    if (is->video_st && !refreshPicture(is, remaining_time)) {
        return;
    }
    is->force_refresh = 0;
    if (show_status) {
        printStatus(is);
    }
}

}  // extern "C"
