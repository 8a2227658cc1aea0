// WebP reading into memory the image owns, straight (not premultiplied)
// RGBA whatever the file holds.
#include "engine/renderer/Image.h"
#include "engine/renderer/image/ImageCodec.h"

#include <webp/decode.h>

#include <cstdlib>

namespace tess {

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen) {
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0) {
        return false;
    }
    if (WebPGetFeatures(data, static_cast<size_t>(dataLen), &config.input) != VP8_STATUS_OK) {
        return false;
    }
    if (config.input.width == 0 || config.input.height == 0 ||
        !imagecodec::sizeAllowed(config.input.width, config.input.height, 4)) {
        return false;
    }
    config.output.colorspace = MODE_RGBA;
    _renderFormat = PixelFormat::RGBA8888;
    _width = config.input.width;
    _height = config.input.height;
    _hasPremultipliedAlpha = false;
    if (!allocateData(int64_t(_width) * _height * 4)) {
        return false;
    }
    config.output.u.RGBA.rgba = _data;
    config.output.u.RGBA.stride = _width * 4;
    config.output.u.RGBA.size = static_cast<size_t>(_dataLen);
    config.output.is_external_memory = 1;
    if (WebPDecode(data, static_cast<size_t>(dataLen), &config) != VP8_STATUS_OK) {
        free(_data);
        _data = nullptr;
        _dataLen = 0;
        return false;
    }
    return true;
}

} // namespace tess
