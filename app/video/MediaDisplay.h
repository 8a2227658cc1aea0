// The display half of the player's media layer: the YUV overlays the
// standalone player's display code fills, the picture hand-off from them
// to the live player node, and the window calls that draw nothing here.
//
// Overlays: MP_CreateYUVOverlay makes a zero-filled MP_Overlay with its own
// NV12 picture buffer of the overlay's size (FFmpeg's packed size, rows not
// padded), laid out into `pict`. The player may move a decoded frame into
// `pict` (under MP_LockYUVOverlay) and sets pict->format to the frame's
// pixel format; `pixels` always names pict->data. MP_FreeYUVOverlay
// releases the overlay, its own buffer and any frame moved into it.
//
// The hand-off holds one picture, the newest shown, as one contiguous
// buffer: the luma plane (height rows of width bytes), then for
// AV_PIX_FMT_YUV420P and AV_PIX_FMT_YUVJ420P the U and V planes (height/2
// rows of width/2 bytes each), for every other format one interleaved
// chroma plane (height/2 rows of width bytes). Its size is
// width * height * 3 / 2 bytes (rounded down); bytes the planes leave over
// at the end (odd sides) are zero. MP_DisplayYUVOverlay replaces it; the
// entry's poll (tvPlayUIUpdate, TvPlayEntry.h) takes a copy of it once.
//
// Lock: the hand-off is guarded by the event queue's lock (MP_EventQ.lock,
// MediaLayer.h), which MP_LockYUVOverlay takes; it exists once MP_Init has
// run. Calls that need it before then are broken preconditions ("Assert
// failed: ...") and have no effect. Any thread may call these functions;
// the display code fills the hand-off on the thread that runs the player's
// event loop while the live player's thread polls it.
#pragma once

#include "app/video/MediaLayer.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cstdint>

// The picture slot of the standalone player's display code.
struct MP_Overlay {
    uint32_t format;   // AV_PIX_FMT_NV12: the layout of the overlay's own buffer
    int w;
    int h;
    uint8_t** pixels;  // plane pointers: pict->data; null once freed
    // The picture shown: first the own buffer's planes (format NV12), later
    // whatever frame the player moved in, with that frame's format.
    AVFrame* pict;
    uint8_t* buffer;   // the own NV12 buffer (av_malloc), freed with the overlay
};

// A window of the display layer: nothing is drawn into it.
struct MP_Surface {
    uint32_t flags;  // 0
    MP_Rect clip;    // x 0, y 0, the width and height asked for
};

// The screen as the display layer reports it.
struct MP_VideoInfo {
    int current_w;  // 320
    int current_h;  // 480
};

extern "C" {

// A new overlay of width x height (see above), or null when a side is not
// positive or memory cannot be had. `format` and `display` are not used.
[[nodiscard]] MP_Overlay* MP_CreateYUVOverlay(int width, int height, uint32_t format, MP_Surface* display);
// Copies the overlay's picture into the hand-off and marks it ready, with
// `pts`; only the newest picture is kept. A picture whose chroma planes the
// layout needs are missing is refused (logged as a broken precondition).
// `rect` is not used. Always 0.
int MP_DisplayYUVOverlay(MP_Overlay* overlay, MP_Rect* rect, double pts);
// Take and release the event queue's lock (the overlay's contents and the
// hand-off change only under it). MP_LockYUVOverlay: 0, or -1 when there is
// no lock yet or it cannot be taken.
int MP_LockYUVOverlay(MP_Overlay* overlay);
void MP_UnlockYUVOverlay(MP_Overlay* overlay);
// Releases the overlay (a null one is nothing). The player core reaches it
// through a weak reference (PlayerQueues.cpp), hence the untyped pointer.
void MP_FreeYUVOverlay(void* overlay);

// A new zero-filled surface holding width and height; free with av_free.
// Null when memory cannot be had.
[[nodiscard]] MP_Surface* MP_SetVideoMode(int width, int height, int bpp, uint32_t flags);
// A new record of the screen size (320 x 480); free with av_free. Null when
// memory cannot be had.
[[nodiscard]] MP_VideoInfo* MP_GetVideoInfo(void);
// Drawing and window calls: nothing is drawn on this system.
int MP_FillRect(MP_Surface* surface, MP_Rect* rect, uint32_t color);
void MP_UpdateRect(MP_Surface* surface, int32_t x, int32_t y, uint32_t w, uint32_t h);
uint32_t MP_MapRGB(void* format, uint8_t r, uint8_t g, uint8_t b);
int MP_ShowCursor(int toggle);
void MP_WM_SetCaption(const char* title, const char* icon);

}  // extern "C"

// The hand-off's picture, taken by the entry's poll (TvPlayEntry.cpp).
// When one is ready: fills the out-values, hands over a malloc'd copy
// (the caller frees it with free()) and marks the picture taken; true.
// False when none is ready, the lock does not exist yet or the copy cannot
// be allocated (the picture then stays ready).
bool MP_TakeDisplayedPicture(uint8_t** data, uint64_t* size, int* width, int* height, double* pts,
                             int* format);
// Marks the hand-off's picture taken (a new entry's start); nothing before
// the lock exists.
void MP_ForgetDisplayedPicture(void);
