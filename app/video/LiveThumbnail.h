// The camera's thumbnail from its first live picture: the picture's central
// square, cut round (CirCularNode::saveCirCularPic), saved as a PNG under
// the camera's thumbnail name (app/account/CameraThumbnail.h) in the
// writable folder.
//
// The picture is a player record (luma, then planar or interleaved chroma,
// app/video/YuvPrograms.h), turned into RGBA by OpenCV: YUV420P and
// YUVJ420P as I420, NV21 as NV21, every other (interleaved) layout as NV12.
// OpenCV's 4:2:0 conversions take even sides only, so a picture with an odd
// side is cropped to even sides first (its last column or row is dropped).
//
// Main thread only (textures, sprites; the file is written by the renderer
// later in the same frame). Failures are logged and answered with false:
// a record shorter than its layout, an OpenCV error, a radius below 16.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tess {
class Image;
}

struct ThumbnailPixels {
    int width = 0;  // even
    int height = 0; // even
    std::vector<uint8_t> rgba;
};

// The RGBA picture of a record (see above). False, leaving `out` empty,
// for a side below 2, a format that is not YUV, data shorter than the
// layout or a conversion error.
[[nodiscard]] bool thumbnailPixels(const uint8_t* data, uint64_t size, int width, int height, int format,
                                   ThumbnailPixels* out);

// The thumbnail step of the live player: converts the record and saves the
// round thumbnail of radius half its shorter side as `fileName`.
[[nodiscard]] bool saveCameraThumbnail(const uint8_t* data, uint64_t size, int width, int height, int format,
                                       const std::string& fileName);

// The same from an image (VideoPlayer::saveInfo).
[[nodiscard]] bool saveImageThumbnail(tess::Image* image, const std::string& fileName);
