// Decoded frames into the contiguous picture layout of app/video/YuvPrograms.h.
//
// A decoder's frame has planes of its own strides (often padded) and its
// own pixel format. The players carry YUV420P, YUVJ420P and NV12 as they
// are and every other format as YUV420P: YuvFrameConverter turns a frame
// of another format into YUV420P through libswscale, and copyYuvFrame
// packs a frame of a carried format into a picture buffer, rows back to
// back, each chroma row taken from its own source row (an NV12 row is
// width/2 whole pairs, also for an odd width).
//
// Threads: plain functions over the frame and buffer they are given; a
// converter belongs to one thread at a time (a player's stream or decode
// thread).
#pragma once

#include "app/video/YuvPrograms.h"

#include <cstdint>

struct AVFrame;
struct SwsContext;

// True for the formats carried as they are: YUV420P, YUVJ420P, NV12.
bool isCarriedYuvFormat(int format);
// The format a frame of this format is carried in: itself when carried,
// else YUV420P.
int carriedYuvFormat(int format);

// Copies the planes of `frame` (in a carried format, at least 1 x 1) into
// `out` in the layout yuvPictureLayout(frame->width, frame->height,
// frame->format) gives, which `outSize` must hold (layout.usedBytes); the
// bytes from usedBytes to outSize are zeroed, so a record's tail never
// holds stale memory. False, writing nothing, for a null or empty frame, a
// format that is not carried, or an output that is too small.
[[nodiscard]] bool copyYuvFrame(const AVFrame* frame, uint8_t* out, uint64_t outSize);

// Turns frames of any format into YUV420P frames of the same size. The
// scaler and the output frame are kept between calls and made again only
// when the size or the source format changes.
class YuvFrameConverter {
public:
    YuvFrameConverter() = default;
    ~YuvFrameConverter();
    YuvFrameConverter(const YuvFrameConverter&) = delete;
    YuvFrameConverter& operator=(const YuvFrameConverter&) = delete;

    // `frame` itself when its format is carried; else the converted frame
    // (owned by the converter, valid until the next call), or null when
    // the conversion failed or the frame is empty.
    [[nodiscard]] const AVFrame* carried(const AVFrame* frame);

private:
    SwsContext* m_scaler = nullptr; // owned
    AVFrame* m_converted = nullptr; // owned
};
