/*
 * Keeps the newest shown picture in one static buffer and hands a copy of it to whoever polls.
 * Data runs from an overlay's AVFrame through MP_DisplayYUVOverlay, which packs the planes into
 * the buffer and raises the ready flag, to MP_TakeDisplayedPicture, which copies the buffer out
 * and lowers the flag. Both ends size the picture with handOffSize and work under the event
 * queue's lock, so no picture passes before MP_Init has made that lock.
 */
#include "app/video/MediaDisplay.h"

#include "engine/base/Log.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
}

#include <cstdlib>
#include <cstring>

namespace {

// Overlay buffers are packed: rows are not padded.
constexpr int kOverlayAlignment = 1;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 480;

// The hand-off's picture. Guarded by MP_EventQ.lock.
uint8_t* m_frame_buffer = nullptr;  // av_malloc'd, m_frame_size bytes
size_t m_frame_size = 0;
int m_frame_width = 0;
int m_frame_height = 0;
int m_frame_format = AV_PIX_FMT_NONE;
int m_frame_ready = 0;
double m_pts = 0.0;

// The product comes before the halving, so an odd area is rounded down once: 3 x 3 gives 27 / 2 =
// 13 bytes. The copied planes never exceed this because their halved sides round down too: 9 + 1 +
// 1 = 11 bytes with separate chroma, 9 + 3 = 12 with interleaved.
size_t handOffSize(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2;
}

// Formats whose chroma comes as two quarter planes; every other one is
// copied as one interleaved chroma plane.
bool hasSeparateChromaPlanes(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

// Copies `rows` rows of `rowBytes` from a plane with line size `lineSize`
// to `out` packed; returns the byte after the last one written.
uint8_t* copyRows(uint8_t* out, const uint8_t* plane, int lineSize, int rowBytes, int rows) {
    for (int row = 0; row < rows; ++row) {
        // A line size can exceed rowBytes by padding, and FFmpeg uses a negative one for pictures
        // stored bottom up; the signed offset serves both.
        std::memcpy(out, plane + static_cast<ptrdiff_t>(row) * lineSize, static_cast<size_t>(rowBytes));
        out += rowBytes;
    }
    return out;
}

// Lays the picture out in the hand-off's buffer (the lock is held). The
// buffer is handOffSize(width, height) bytes; the rows copied fit in it.
void copyPicture(uint8_t* out, const AVFrame& pict, int width, int height) {
    uint8_t* end = out + handOffSize(width, height);
    out = copyRows(out, pict.data[0], pict.linesize[0], width, height);
    if (hasSeparateChromaPlanes(pict.format)) {
        out = copyRows(out, pict.data[1], pict.linesize[1], width / 2, height / 2);
        out = copyRows(out, pict.data[2], pict.linesize[2], width / 2, height / 2);
    } else {
        out = copyRows(out, pict.data[1], pict.linesize[1], width, height / 2);
    }
    // The buffer is fresh from av_malloc or still holds an earlier picture, so without this the
    // leftover bytes (2 for a 3 x 3 planar picture) would be stale.
    std::memset(out, 0, static_cast<size_t>(end - out));
}

bool hasPlanesFor(const AVFrame& pict) {
    if (!pict.data[0] || !pict.data[1]) {
        return false;
    }
    return !hasSeparateChromaPlanes(pict.format) || pict.data[2];
}

// Makes the hand-off's buffer hold `size` bytes (the lock is held); false
// when it cannot, leaving no buffer.
bool reserveHandOff(size_t size) {
    // Only the byte count has to match: 640 x 360 and 360 x 640 both need 345600 bytes and share
    // one buffer.
    if (m_frame_buffer && m_frame_size == size) {
        return true;
    }
    // av_freep also nulls the pointer, so after a failed allocation pointer and size agree that
    // there is no buffer, and the next picture tries again.
    av_freep(&m_frame_buffer);
    m_frame_size = 0;
    m_frame_buffer = static_cast<uint8_t*>(av_malloc(size));
    if (!m_frame_buffer) {
        return false;
    }
    m_frame_size = size;
    return true;
}

}  // namespace

extern "C" {

MP_Overlay* MP_CreateYUVOverlay(int width, int height, uint32_t /*format*/, MP_Surface* /*display*/) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    // FFmpeg rounds chroma sides up, so with odd sides this buffer is larger than the hand-off's:
    // 3 x 3 takes 9 + 2 * 4 = 17 bytes, not 13.
    int size = av_image_get_buffer_size(AV_PIX_FMT_NV12, width, height, kOverlayAlignment);
    if (size < 0) {
        return nullptr;
    }
    MP_Overlay* overlay = static_cast<MP_Overlay*>(av_mallocz(sizeof(MP_Overlay)));
    if (!overlay) {
        return nullptr;
    }
    overlay->pict = av_frame_alloc();
    overlay->buffer = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(size)));
    // The short circuit keeps the layout call away from a missing frame or buffer. The cleanup
    // below may meet either as null, which av_frame_free and av_free accept.
    if (!overlay->pict || !overlay->buffer ||
        av_image_fill_arrays(overlay->pict->data, overlay->pict->linesize, overlay->buffer, AV_PIX_FMT_NV12,
                             width, height, kOverlayAlignment) < 0) {
        av_frame_free(&overlay->pict);
        av_free(overlay->buffer);
        av_free(overlay);
        return nullptr;
    }
    overlay->pict->format = AV_PIX_FMT_NV12;
    overlay->pict->width = width;
    overlay->pict->height = height;
    overlay->format = AV_PIX_FMT_NV12;
    overlay->w = width;
    overlay->h = height;
    // This names the array inside the AVFrame itself, so it still leads to the current planes
    // after another frame is moved into pict.
    overlay->pixels = overlay->pict->data;
    return overlay;
}

// The overlay is ignored: one lock serves them all and the event queue too. It is not recursive,
// so a thread holding it must not call MP_DisplayYUVOverlay or the event functions, which take it
// again.
int MP_LockYUVOverlay(MP_Overlay* /*overlay*/) {
    if (!MP_EventQ.lock) {
        tess::assertFailed("MP_LockYUVOverlay: the media layer is not initialised (MP_Init)");
        return -1;
    }
    return pthread_mutex_lock(MP_EventQ.lock) == 0 ? 0 : -1;
}

void MP_UnlockYUVOverlay(MP_Overlay* /*overlay*/) {
    if (MP_EventQ.lock) {
        pthread_mutex_unlock(MP_EventQ.lock);
    }
}

int MP_DisplayYUVOverlay(MP_Overlay* overlay, MP_Rect* /*rect*/, double pts) {
    TESS_CHECK(overlay && overlay->pict && overlay->pixels, "MP_DisplayYUVOverlay: no overlay", 0);
    TESS_CHECK(overlay->w > 0 && overlay->h > 0, "MP_DisplayYUVOverlay: the overlay has no size", 0);
    if (MP_LockYUVOverlay(overlay) != 0) {
        return 0;
    }
    const AVFrame& pict = *overlay->pict;
    if (!hasPlanesFor(pict)) {
        MP_UnlockYUVOverlay(overlay);
        tess::assertFailed("MP_DisplayYUVOverlay: the picture lacks the planes of its format");
        return 0;
    }
    // Lowered before the buffer is touched: if reserveHandOff fails, the old buffer is gone, and a
    // flag left up would make MP_TakeDisplayedPicture read from null. A picture refused above
    // leaves the previous one ready.
    m_frame_ready = 0;
    if (reserveHandOff(handOffSize(overlay->w, overlay->h))) {
        // The size comes from the overlay, the format from the frame, so a frame moved into pict
        // must be at least as large as the overlay.
        copyPicture(m_frame_buffer, pict, overlay->w, overlay->h);
        m_frame_width = overlay->w;
        m_frame_height = overlay->h;
        m_frame_format = pict.format;
        m_pts = pts;
        m_frame_ready = 1;
    }
    MP_UnlockYUVOverlay(overlay);
    return 0;
}

void MP_FreeYUVOverlay(void* handle) {
    MP_Overlay* overlay = static_cast<MP_Overlay*>(handle);
    if (!overlay) {
        return;
    }
    if (overlay->pixels) {
        // The frame only points into this buffer and holds no reference to it, so av_frame_free
        // below would not release it.
        av_freep(&overlay->buffer);
        overlay->pixels = nullptr;
    }
    // Releases a frame the player moved in as well.
    av_frame_free(&overlay->pict);
    av_free(overlay);
}

MP_Surface* MP_SetVideoMode(int width, int height, int /*bpp*/, uint32_t /*flags*/) {
    MP_Surface* surface = static_cast<MP_Surface*>(av_mallocz(sizeof(MP_Surface)));
    if (!surface) {
        return nullptr;
    }
    surface->clip.w = static_cast<uint16_t>(width);
    surface->clip.h = static_cast<uint16_t>(height);
    return surface;
}

MP_VideoInfo* MP_GetVideoInfo(void) {
    MP_VideoInfo* info = static_cast<MP_VideoInfo*>(av_mallocz(sizeof(MP_VideoInfo)));
    if (!info) {
        return nullptr;
    }
    info->current_w = kScreenWidth;
    info->current_h = kScreenHeight;
    return info;
}

int MP_FillRect(MP_Surface* /*surface*/, MP_Rect* /*rect*/, uint32_t /*color*/) { return 0; }

void MP_UpdateRect(MP_Surface* /*surface*/, int32_t /*x*/, int32_t /*y*/, uint32_t /*w*/, uint32_t /*h*/) {}

uint32_t MP_MapRGB(void* /*format*/, uint8_t /*r*/, uint8_t /*g*/, uint8_t /*b*/) { return 0; }

int MP_ShowCursor(int /*toggle*/) { return 0; }

void MP_WM_SetCaption(const char* /*title*/, const char* /*icon*/) {}

}  // extern "C"

bool MP_TakeDisplayedPicture(uint8_t** data, uint64_t* size, int* width, int* height, double* pts,
                             int* format) {
    if (!MP_EventQ.lock || pthread_mutex_lock(MP_EventQ.lock) != 0) {
        return false;
    }
    bool taken = false;
    if (m_frame_ready == 1) {
        size_t bytes = handOffSize(m_frame_width, m_frame_height);
        // Plain malloc, because the caller releases the copy with free(). The copy is made under
        // the lock, since the next MP_DisplayYUVOverlay may overwrite or free the buffer.
        uint8_t* copy = static_cast<uint8_t*>(std::malloc(bytes));
        if (copy) {
            std::memcpy(copy, m_frame_buffer, bytes);
            *data = copy;
            *size = bytes;
            *width = m_frame_width;
            *height = m_frame_height;
            *format = m_frame_format;
            *pts = m_pts;
            m_frame_ready = 0;
            taken = true;
        }
    }
    pthread_mutex_unlock(MP_EventQ.lock);
    return taken;
}

// Only the flag is lowered; the buffer stays allocated, so a next picture of the same size reuses
// it.
void MP_ForgetDisplayedPicture(void) {
    if (!MP_EventQ.lock || pthread_mutex_lock(MP_EventQ.lock) != 0) {
        return;
    }
    m_frame_ready = 0;
    pthread_mutex_unlock(MP_EventQ.lock);
}
