/*
 * Packs a decoded picture into one contiguous buffer, and first brings it into a pixel format that
 * layout can hold. A frame passes through the converter, which hands back the same frame or its
 * own YUV420P copy, and the result goes to the packing function, which takes offsets and sizes
 * from yuvPictureLayout. The converter's scaler and output frame are shared by successive calls,
 * so a converted frame must be packed before the next conversion overwrites it.
 */
#include "app/video/YuvFrames.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace {

// Copies `rows` rows of `rowBytes` bytes, `stride` apart in the source,
// back to back into `out`.
void copyRows(uint8_t* out, const uint8_t* source, int stride, uint32_t rowBytes, uint32_t rows) {
    for (uint32_t row = 0; row < rows; ++row) {
        // The stride is signed and widened before the product: FFmpeg allows a negative linesize
        // for bottom-up pictures, where row 1 lies before row 0 in memory.
        std::memcpy(out + uint64_t(row) * rowBytes, source + int64_t(row) * stride, rowBytes);
    }
}

} // namespace

bool isCarriedYuvFormat(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_NV12;
}

int carriedYuvFormat(int format) { return isCarriedYuvFormat(format) ? format : AV_PIX_FMT_YUV420P; }

bool copyYuvFrame(const AVFrame* frame, uint8_t* out, uint64_t outSize) {
    if (frame == nullptr || out == nullptr || frame->data[0] == nullptr || !isCarriedYuvFormat(frame->format)) {
        return false;
    }
    const YuvPictureLayout layout = yuvPictureLayout(frame->width, frame->height, frame->format);
    if (layout.usedBytes == 0 || outSize < layout.usedBytes) {
        return false;
    }
    // A picture 1 pixel wide or high has no chroma texels, so its chroma pointers are neither
    // required nor read.
    const bool hasChroma = layout.chromaWidth > 0 && layout.chromaHeight > 0;
    if (hasChroma && (frame->data[1] == nullptr || (layout.planar && frame->data[2] == nullptr))) {
        return false;
    }
    copyRows(out, frame->data[0], frame->linesize[0], layout.width, layout.height);
    if (hasChroma) {
        if (layout.planar) {
            copyRows(out + layout.uOffset, frame->data[1], frame->linesize[1], layout.chromaWidth,
                     layout.chromaHeight);
            copyRows(out + layout.vOffset, frame->data[2], frame->linesize[2], layout.chromaWidth,
                     layout.chromaHeight);
        } else {
            // An NV12 row holds two bytes per pair: width 5 gives 2 pairs, so 4 bytes are copied.
            copyRows(out + layout.uOffset, frame->data[1], frame->linesize[1], 2 * layout.chromaWidth,
                     layout.chromaHeight);
        }
    }
    // The size check above keeps this difference from wrapping. A 3 x 3 picture uses 9 + 2 = 11
    // bytes; in its 13-byte record the last 2 are zeroed.
    std::memset(out + layout.usedBytes, 0, outSize - layout.usedBytes);
    return true;
}

YuvFrameConverter::~YuvFrameConverter() {
    sws_freeContext(m_scaler);
    av_frame_free(&m_converted);
}

const AVFrame* YuvFrameConverter::carried(const AVFrame* frame) {
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0 || frame->data[0] == nullptr) {
        return nullptr;
    }
    if (isCarriedYuvFormat(frame->format)) {
        return frame;
    }
    // The call returns the old context when all parameters match, and otherwise frees it and makes
    // another, so its result must replace the member.
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                    frame->width, frame->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                    nullptr);
    if (m_scaler == nullptr) {
        return nullptr;
    }
    // Only the size is compared, because this frame is always YUV420P whatever the source format.
    if (m_converted == nullptr || m_converted->width != frame->width || m_converted->height != frame->height) {
        av_frame_free(&m_converted);
        m_converted = av_frame_alloc();
        if (m_converted == nullptr) {
            return nullptr;
        }
        m_converted->format = AV_PIX_FMT_YUV420P;
        m_converted->width = frame->width;
        m_converted->height = frame->height;
        if (av_frame_get_buffer(m_converted, 0) < 0) {
            // Freeing also nulls the member. A frame left here without buffers would pass the size
            // test on the next call and be scaled into.
            av_frame_free(&m_converted);
            return nullptr;
        }
    }
    if (sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, m_converted->data,
                  m_converted->linesize) != frame->height) {
        return nullptr;
    }
    return m_converted;
}
