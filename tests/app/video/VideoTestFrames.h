// Decoded frames made by hand for the player's tests: owned AVFrames with
// padded rows, as decoders hand them out.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

#include <memory>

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

} // namespace tess::test
