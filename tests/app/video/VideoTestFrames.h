// Decoded frames made by hand for the players' tests: owned AVFrames with
// padded rows, as decoders hand them out.
#pragma once

#include "tests/support/media/MediaReference.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
}

#include <cstring>
#include <memory>
#include <string>

namespace tess::test {

struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

// A frame of w x h in `format` with rows padded to 64 bytes (contents left
// as the allocator gives them); null when the buffer cannot be had.
inline FramePtr paddedFrame(int format, int width, int height) {
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        return nullptr;
    }
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 64) < 0) {
        return nullptr;
    }
    return frame;
}

// The top-left w x h of an I420 picture of pw x ph (planes back to back)
// as an NV12 frame, and the same bytes packed as the drawn layout has them
// (luma rows, then w/2 x h/2 U,V pairs), into `packed`.
inline FramePtr nv12Crop(const std::string& i420, int pw, int ph, int w, int h, std::string* packed) {
    FramePtr frame = paddedFrame(AV_PIX_FMT_NV12, w, h);
    if (!frame) {
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(i420.data());
    const uint8_t* u = bytes + pw * ph;
    const uint8_t* v = u + (pw / 2) * (ph / 2);
    packed->clear();
    for (int row = 0; row < h; ++row) {
        std::memcpy(frame->data[0] + row * frame->linesize[0], bytes + row * pw, size_t(w));
        packed->append(reinterpret_cast<const char*>(bytes + row * pw), size_t(w));
    }
    for (int row = 0; row < h / 2; ++row) {
        for (int column = 0; column < w / 2; ++column) {
            const uint8_t pair[2] = {u[row * (pw / 2) + column], v[row * (pw / 2) + column]};
            std::memcpy(frame->data[1] + row * frame->linesize[1] + 2 * column, pair, 2);
            packed->append(reinterpret_cast<const char*>(pair), 2);
        }
    }
    return frame;
}

// A decoded picture of the helper (planes back to back) as a frame of its
// format.
inline FramePtr frameOfPicture(const media::VideoDecode& decode, const std::string& picture) {
    FramePtr frame = paddedFrame(decode.pixelFormat, decode.width, decode.height);
    if (!frame) {
        return nullptr;
    }
    uint8_t* planes[4] = {};
    int strides[4] = {};
    av_image_fill_arrays(planes, strides, reinterpret_cast<const uint8_t*>(picture.data()),
                         static_cast<AVPixelFormat>(decode.pixelFormat), decode.width, decode.height, 1);
    av_image_copy(frame->data, frame->linesize, const_cast<const uint8_t**>(planes), strides,
                  static_cast<AVPixelFormat>(decode.pixelFormat), decode.width, decode.height);
    return frame;
}

} // namespace tess::test
