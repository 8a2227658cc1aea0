// TIFF reading from memory through libtiff's client procedures; the whole
// picture is read as RGBA with its top row first.
#include "engine/renderer/Image.h"
#include "engine/renderer/image/ImageCodec.h"

#include <tiffio.h>

#include <cstdlib>
#include <cstring>

namespace tess {

namespace {

constexpr tmsize_t kTiffReadChunk = tmsize_t(1) << 31;
constexpr uint16_t kTiffTopLeft = ORIENTATION_TOPLEFT;

struct tImageSource {
    const unsigned char* data;
    int64_t size;
    int64_t offset;
};

tmsize_t tiffReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* source = static_cast<tImageSource*>(handle);
    tmsize_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < size) {
        tmsize_t chunk = size - done < kTiffReadChunk ? size - done : kTiffReadChunk;
        if (chunk > source->size - source->offset) {
            return 0;
        }
        memcpy(out + done, source->data + source->offset, size_t(chunk));
        source->offset += chunk;
        done += chunk;
    }
    return done;
}

tmsize_t tiffWriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t tiffSeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<tImageSource*>(handle);
    const uint64_t size = uint64_t(source->size);
    uint64_t position;
    switch (whence) {
    case SEEK_CUR:
        position = uint64_t(source->offset) + offset;
        if (position >= size || position < offset) {
            return toff_t(-1);
        }
        break;
    case SEEK_END:
        if (offset >= size) {
            return toff_t(-1);
        }
        position = size - 1 - offset;
        break;
    default:
        if (offset >= size) {
            return toff_t(-1);
        }
        position = offset;
        break;
    }
    source->offset = int64_t(position);
    return position;
}

int tiffCloseProc(thandle_t) { return 0; }

toff_t tiffSizeProc(thandle_t handle) { return toff_t(static_cast<tImageSource*>(handle)->size); }

int tiffMapProc(thandle_t, void**, toff_t*) { return 0; }

void tiffUnmapProc(thandle_t, void*, toff_t) {}

} // namespace

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen) {
    tImageSource source{data, static_cast<int64_t>(dataLen), 0};
    ::TIFF* tif = TIFFClientOpen("file.tif", "r", &source, tiffReadProc, tiffWriteProc,
                               tiffSeekProc, tiffCloseProc, tiffSizeProc, tiffMapProc,
                               tiffUnmapProc);
    if (tif == nullptr) {
        return false;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (!imagecodec::sizeAllowed(width, height, 4)) {
        TIFFClose(tif);
        return false;
    }
    _renderFormat = PixelFormat::RGBA8888;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    const int64_t length = int64_t(width) * height * 4;
    bool ok = false;
    if (allocateData(length)) {
        auto* raster = static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(length)));
        if (raster != nullptr) {
            if (TIFFReadRGBAImageOriented(tif, width, height, raster, kTiffTopLeft, 0)) {
                _hasPremultipliedAlpha = true;
                memcpy(_data, raster, size_t(length));
                ok = true;
            }
            _TIFFfree(raster);
        }
    }
    TIFFClose(tif);
    return ok;
}

} // namespace tess
