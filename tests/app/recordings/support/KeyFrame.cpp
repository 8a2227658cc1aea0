/*
 * Makes an H.264 test picture with a gst-launch-1.0 pipeline, reads it back as bytes and turns
 * those bytes into reference RGBA. The reference path decodes first, then converts the first
 * picture at unchanged size, so only the pixel format differs. The output arguments are written
 * only after every step has succeeded, so a false return leaves them untouched.
 */
#include "tests/app/recordings/support/KeyFrame.h"

#include "tests/support/MadeFiles.h"
#include "tests/support/RunProgram.h"
#include "tests/support/media/MediaReference.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <fstream>
#include <iterator>
#include <vector>

namespace tess::test {

bool makeKeyFrame(int width, int height, const std::string& path) {
    const std::string caps = "video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height);
    return makeFilesOnce({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=1", "!", caps, "!", "x264enc", "!",
                          "video/x-h264,stream-format=byte-stream", "!", "filesink", "location=" + path},
                         {path}, [](const std::vector<std::string>& argv) { return runTool(argv); });
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool referenceRgba(const std::string& keyFrame, std::string* rgba, int* width, int* height) {
    media::VideoDecode decoded;
    if (!media::decodeH264Units("", {keyFrame}, &decoded) || decoded.pictures.empty()) {
        return false;
    }
    const auto format = static_cast<AVPixelFormat>(decoded.pixelFormat);
    const int w = decoded.width;
    const int h = decoded.height;
    uint8_t* planes[4] = {};
    int strides[4] = {};
    const auto* packed = reinterpret_cast<const uint8_t*>(decoded.pictures.front().data());
    // Alignment 1 means rows without padding. The planes point into the decoded picture and copy
    // nothing, so decoded must live until sws_scale has run.
    if (av_image_fill_arrays(planes, strides, packed, format, w, h, 1) < 0) {
        return false;
    }
    SwsContext* conversion =
        sws_getContext(w, h, format, w, h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (conversion == nullptr) {
        return false;
    }
    // Four bytes per pixel: 640 x 360 gives 921600 bytes, in rows of 2560.
    std::string out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, '\0');
    uint8_t* target[4] = {reinterpret_cast<uint8_t*>(&out[0]), nullptr, nullptr, nullptr};
    int targetStrides[4] = {w * 4, 0, 0, 0};
    const int rows = sws_scale(conversion, planes, strides, 0, h, target, targetStrides);
    sws_freeContext(conversion);
    // sws_scale returns the number of rows written, so a partial or failed conversion is refused
    // here, after the context is freed.
    if (rows != h) {
        return false;
    }
    *rgba = std::move(out);
    *width = w;
    *height = h;
    return true;
}

} // namespace tess::test
