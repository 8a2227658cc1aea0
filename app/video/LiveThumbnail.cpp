/*
 * Turns a picture into a round thumbnail file, starting either from a raw YUV 4:2:0 buffer or from
 * an engine image. A raw buffer is first checked for size, cut to even sides and converted to RGBA
 * by OpenCV; an image skips that stage. Both paths then wrap their pixels in a texture and a
 * sprite, and share one helper that positions the sprite and writes the file. A failure at any
 * checked stage is reported as false, and the later stages do not run.
 */
#include "app/video/LiveThumbnail.h"

#include "app/video/YuvPrograms.h"
#include "app/widgets/CirCularNode.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/renderer/Texture2D.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// Any format other than the planar 4:2:0 pair and NV21 is read as NV12.
int conversionFor(int format) {
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
        return cv::COLOR_YUV2RGBA_I420;
    }
    if (format == AV_PIX_FMT_NV21) {
        return cv::COLOR_YUV2RGBA_NV21;
    }
    return cv::COLOR_YUV2RGBA_NV12;
}

// Places the sprite's picture in the square (0, 0) to (2r, 2r) and saves it
// round; r is half the shorter side.
bool saveRound(tess::Sprite* sprite, const std::string& fileName) {
    if (sprite == nullptr) {
        return false;
    }
    const tess::Size size = sprite->getContentSize();
    const float radius = std::min(size.width, size.height) / 2;
    sprite->setPosition(tess::Vec2(radius, radius));
    return CirCularNode::saveCirCularPic(sprite, fileName, radius);
}

} // namespace

bool thumbnailPixels(const uint8_t* data, uint64_t size, int width, int height, int format, ThumbnailPixels* out) {
    *out = ThumbnailPixels();
    // A side of 1 would round down to 0 below and leave an empty picture.
    if (data == nullptr || width < 2 || height < 2) {
        return false;
    }
    const YuvPictureLayout layout = yuvPictureLayout(width, height, format);
    // The copies below do no bounds checks of their own, so a short buffer has to be turned away
    // here.
    if (size < layout.usedBytes) {
        tess::log("VideoPlayer: a %dx%d picture of %llu bytes makes no thumbnail", width, height,
                  static_cast<unsigned long long>(size));
        return false;
    }
    // Even sides: the chroma planes already cover width / 2 by height / 2.
    const int evenWidth = width & ~1;
    const int evenHeight = height & ~1;
    const size_t lumaBytes = size_t(evenWidth) * size_t(evenHeight);
    std::vector<uint8_t> yuv(lumaBytes + lumaBytes / 2);
    // The source stride stays the full width while the target stride is the even one, so an odd
    // last column or row is dropped: 641x481 becomes 640x480.
    for (int row = 0; row < evenHeight; ++row) {
        std::memcpy(yuv.data() + size_t(row) * size_t(evenWidth), data + size_t(row) * size_t(width),
                    size_t(evenWidth));
    }
    // One copy takes all the chroma, interleaved or as two planes back to back: for 640x480 that
    // is 153600 bytes after 307200 of luma.
    std::memcpy(yuv.data() + lumaBytes, data + layout.uOffset, lumaBytes / 2);
    // One picture per player: converted on this thread, without starting
    // OpenCV's worker pool.
    static std::once_flag sequential;
    std::call_once(sequential, [] { cv::setNumThreads(0); });
    try {
        // The Mat borrows yuv's memory, so the vector must outlive the conversion. OpenCV wants
        // luma and chroma as one single-channel image, 720 rows for a height of 480.
        const cv::Mat source(evenHeight * 3 / 2, evenWidth, CV_8UC1, yuv.data());
        cv::Mat rgba;
        cv::cvtColor(source, rgba, conversionFor(format));
        // The flat copy below is valid only for four-byte pixels with no padding between rows.
        if (rgba.type() != CV_8UC4 || !rgba.isContinuous()) {
            return false;
        }
        out->width = rgba.cols;
        out->height = rgba.rows;
        out->rgba.assign(rgba.data, rgba.data + rgba.total() * rgba.elemSize());
    } catch (const cv::Exception& error) {
        tess::log("VideoPlayer: the thumbnail's colour conversion failed: %s", error.what());
        *out = ThumbnailPixels();
        return false;
    }
    return true;
}

bool saveCameraThumbnail(const uint8_t* data, uint64_t size, int width, int height, int format,
                         const std::string& fileName) {
    ThumbnailPixels pixels;
    if (!thumbnailPixels(data, size, width, height, format, &pixels)) {
        return false;
    }
    auto texture = tess::RefPtr<tess::Texture2D>::adopt(new (std::nothrow) tess::Texture2D());
    if (!texture || !texture->initWithData(pixels.rgba.data(), static_cast<int64_t>(pixels.rgba.size()),
                                           tess::Texture2D::PixelFormat::RGBA8888, pixels.width, pixels.height,
                                           tess::Size(float(pixels.width), float(pixels.height)))) {
        return false;
    }
    return saveRound(tess::Sprite::createWithTexture(texture.get()), fileName);
}

// The null tests come before initWithImage, and a sprite that could not be created is caught in
// saveRound.
bool saveImageThumbnail(tess::Image* image, const std::string& fileName) {
    auto texture = tess::RefPtr<tess::Texture2D>::adopt(new (std::nothrow) tess::Texture2D());
    if (image == nullptr || !texture || !texture->initWithImage(image)) {
        return false;
    }
    return saveRound(tess::Sprite::createWithTexture(texture.get()), fileName);
}
