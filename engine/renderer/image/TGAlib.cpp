#include "engine/renderer/image/TGAlib.h"

#include "engine/base/ByteOrder.h"
#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/image/ImageCodec.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace tess {

namespace {

constexpr ssize_t kTgaHeaderLength = 18;
constexpr ssize_t kTgaTypeOffset = 2;
constexpr ssize_t kTgaSizeOffset = 12;
constexpr ssize_t kTgaSizeEnd = 17;
constexpr ssize_t kTgaDescriptorOffset = 17;
constexpr unsigned char kTgaTopFirst = 0x20;
constexpr unsigned char kTgaRunPacket = 0x80;
constexpr unsigned char kTgaTypeIndexed = 1;
constexpr unsigned char kTgaTypeTrueColor = 2;
constexpr unsigned char kTgaTypeGrey = 3;
constexpr unsigned char kTgaTypeRLE = 10;

int64_t pixelBytes(const sImageTGA* info) {
    return int64_t(info->height) * info->width * (info->pixelDepth / 8);
}

// The file is B, G, R(, A); the picture is R, G, B(, A).
void swapRedBlue(unsigned char* pixel, int bytesPerPixel) {
    if (bytesPerPixel >= 3) {
        std::swap(pixel[0], pixel[2]);
    }
}

bool tgaLoadRLEImageData(const unsigned char* buffer, ssize_t bufSize, sImageTGA* info) {
    const int bytesPerPixel = info->pixelDepth / 8;
    const int64_t total = int64_t(info->height) * info->width;
    int64_t step = kTgaHeaderLength;
    int64_t written = 0;
    unsigned char pixel[32];
    while (written < total) {
        if (step >= bufSize) {
            break;
        }
        const unsigned char header = buffer[step++];
        const int64_t count = (header & 0x7F) + 1;
        const bool isRun = (header & kTgaRunPacket) != 0;
        // A packet reaching past the picture is cut at its last pixel.
        const int64_t wanted = count < total - written ? count : total - written;
        bool ended = false;
        for (int64_t i = 0; i < wanted; ++i) {
            if (!isRun || i == 0) {
                if (bufSize - step < bytesPerPixel) {
                    ended = true;
                    break;
                }
                memcpy(pixel, buffer + step, size_t(bytesPerPixel));
                step += bytesPerPixel;
                swapRedBlue(pixel, bytesPerPixel);
            }
            memcpy(info->imageData + written * bytesPerPixel, pixel, size_t(bytesPerPixel));
            ++written;
        }
        if (ended) {
            break;
        }
    }
    return true;
}

} // namespace

bool tgaLoadHeader(const unsigned char* buffer, ssize_t bufSize, sImageTGA* info) {
    if (bufSize < kTgaTypeOffset + 1) {
        return false;
    }
    info->type = buffer[kTgaTypeOffset];
    if (bufSize < kTgaSizeEnd) {
        return false;
    }
    info->width = static_cast<int16_t>(bytes::loadU16LE(buffer + kTgaSizeOffset));
    info->height = static_cast<int16_t>(bytes::loadU16LE(buffer + kTgaSizeOffset + 2));
    info->pixelDepth = buffer[kTgaSizeOffset + 4];
    if (bufSize < kTgaHeaderLength) {
        return false;
    }
    info->flipped = (buffer[kTgaDescriptorOffset] & kTgaTopFirst) != 0 ? 1 : 0;
    return true;
}

bool tgaLoadImageData(const unsigned char* buffer, ssize_t bufSize, sImageTGA* info) {
    const int bytesPerPixel = info->pixelDepth / 8;
    const int64_t total = pixelBytes(info);
    if (bufSize - kTgaHeaderLength < total) {
        return false;
    }
    memcpy(info->imageData, buffer + kTgaHeaderLength, size_t(total));
    if (bytesPerPixel >= 3) {
        for (int64_t i = 0; i < total; i += bytesPerPixel) {
            swapRedBlue(info->imageData + i, bytesPerPixel);
        }
    }
    return true;
}

void tgaFlipImage(sImageTGA* info) {
    const int64_t rowBytes = int64_t(info->pixelDepth / 8) * info->width;
    auto* row = static_cast<unsigned char*>(malloc(size_t(rowBytes > 0 ? rowBytes : 1)));
    if (row == nullptr) {
        return;
    }
    for (int y = 0; y < info->height / 2; ++y) {
        unsigned char* top = info->imageData + int64_t(y) * rowBytes;
        unsigned char* bottom = info->imageData + int64_t(info->height - 1 - y) * rowBytes;
        memcpy(row, top, size_t(rowBytes));
        memcpy(top, bottom, size_t(rowBytes));
        memcpy(bottom, row, size_t(rowBytes));
    }
    free(row);
    info->flipped = 0;
}

sImageTGA* tgaLoadBuffer(const unsigned char* buffer, ssize_t bufSize) {
    if (buffer == nullptr) {
        return nullptr;
    }
    auto* info = new sImageTGA();
    if (!tgaLoadHeader(buffer, bufSize, info)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (info->type == kTgaTypeIndexed) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != kTgaTypeTrueColor && info->type != kTgaTypeGrey &&
        info->type != kTgaTypeRLE) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    // Zero or negative sizes and sub-byte depths have no pixel buffer to
    // fill; over-large ones are refused before allocating.
    if (!imagecodec::sizeAllowed(info->width, info->height, info->pixelDepth / 8)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    info->imageData = static_cast<unsigned char*>(calloc(size_t(pixelBytes(info)), 1));
    if (info->imageData == nullptr) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const bool ok = info->type == kTgaTypeRLE ? tgaLoadRLEImageData(buffer, bufSize, info)
                                              : tgaLoadImageData(buffer, bufSize, info);
    if (!ok) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    info->status = TGA_OK;
    if (info->flipped != 0) {
        tgaFlipImage(info);
        if (info->flipped != 0) {
            info->status = TGA_ERROR_MEMORY;
        }
    }
    return info;
}

sImageTGA* tgaLoad(const char* filename) {
    Data data = FileUtils::getInstance()->getDataFromFile(filename);
    if (data.isNull()) {
        return nullptr;
    }
    return tgaLoadBuffer(data.getBytes(), static_cast<ssize_t>(data.getSize()));
}

void tgaRGBtogreyscale(sImageTGA* info) {
    // Only 3- and 4-byte pixels carry the three channels the grey is made of.
    if (info == nullptr || info->pixelDepth == 8 || info->pixelDepth < 24 ||
        info->imageData == nullptr) {
        return;
    }
    const int bytesPerPixel = info->pixelDepth / 8;
    const int64_t count = int64_t(info->height) * info->width;
    auto* grey = static_cast<unsigned char*>(malloc(size_t(count)));
    if (grey == nullptr) {
        return;
    }
    for (int64_t i = 0; i < count; ++i) {
        const unsigned char* p = info->imageData + i * bytesPerPixel;
        grey[i] = static_cast<unsigned char>(0.30 * p[0] + 0.59 * p[1] + 0.11 * p[2]);
    }
    free(info->imageData);
    info->imageData = grey;
    info->pixelDepth = 8;
    info->type = kTgaTypeGrey;
}

void tgaDestroy(sImageTGA* info) {
    if (info == nullptr) {
        return;
    }
    free(info->imageData);
    delete info;
}

bool Image::initWithTGAData(sImageTGA* tgaData) {
    bool ok = false;
    if (tgaData->type == kTgaTypeTrueColor || tgaData->type == kTgaTypeRLE) {
        switch (tgaData->pixelDepth) {
        case 16: _renderFormat = PixelFormat::RGB5A1; ok = true; break;
        case 24: _renderFormat = PixelFormat::RGB888; ok = true; break;
        case 32: _renderFormat = PixelFormat::RGBA8888; ok = true; break;
        default:
            tess::log("Image WARNING: unsupport true color tga data pixel format. FILE: %s",
                      _filePath.c_str());
            break;
        }
    } else if (tgaData->type == kTgaTypeGrey) {
        if (tgaData->pixelDepth == 8) {
            _renderFormat = PixelFormat::I8;
            ok = true;
        } else {
            tess::log("Image WARNING: unsupport gray tga data pixel format. FILE: %s",
                      _filePath.c_str());
        }
    }
    if (!ok) {
        free(tgaData->imageData);
        tgaData->imageData = nullptr;
        return false;
    }
    _width = tgaData->width;
    _height = tgaData->height;
    _data = tgaData->imageData;
    tgaData->imageData = nullptr;
    _dataLen = int64_t(_width) * _height * tgaData->pixelDepth / 8;
    _fileType = TGA;
    _hasPremultipliedAlpha = false;
    if (FileUtils::getInstance()->getFileExtension(_filePath) != ".tga") {
        tess::log("Image WARNING: the image file suffix is not tga, but parsed as a tga image "
                  "file. FILE: %s",
                  _filePath.c_str());
    }
    return true;
}

} // namespace tess
