/*
 * Loads a picture into an Image and manages its memory. A file or buffer goes through
 * initWithImageData, which strips one gzip or CCZ layer, and then decodeUnpacked, which picks a
 * decoder from signature bytes and falls back to TGA. A new load first clears the previous picture
 * through releasePixels, and a failed decode clears the image again. The device support answers
 * and the PVR alpha flag are process-wide and unlocked, so they have to be set before other
 * threads start decoding.
 */
#include "engine/renderer/Image.h"

#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/base/ZipUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/image/ImageCodec.h"
#include "engine/renderer/image/TGAlib.h"
#include "engine/renderer/image/etc1.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tess {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr ssize_t kPvrMinLength = 52;
constexpr ssize_t kPvr2TagOffset = 44;
constexpr ssize_t kPkmHeaderLength = 16;

ImageDeviceSupport& deviceSupport() {
    // Created on first use, so it exists even when called during static initialisation elsewhere.
    static ImageDeviceSupport support;
    return support;
}

} // namespace

bool Image::_PVRHaveAlphaPremultiplied = false;

// The s3tc and atitc flags are not consulted, and formats other than the five listed come back
// unchanged.
PixelFormat getDevicePixelFormat(PixelFormat format) {
    const ImageDeviceSupport& support = Image::getDeviceSupport();
    switch (format) {
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A:
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A:
        return support.pvrtc ? format : PixelFormat::RGBA8888;
    case PixelFormat::ETC:
        return support.etc ? format : PixelFormat::RGB888;
    default:
        return format;
    }
}

Image::Image() = default;

Image::~Image() { releasePixels(); }

// Two ownership schemes meet here. Normally _data is one malloc block and the levels own nothing;
// with _unpack set, each level is its own new[] array and _data may be the same pointer as level
// 0. free and delete[] must not be mixed, and level 0 must not be released twice.
void Image::releasePixels() {
    if (_unpack) {
        // A level walk that failed part-way still holds the compressed copy.
        if (_numberOfMipmaps <= 0 || _data != _mipmaps[0].address) {
            free(_data);
        }
        for (int i = 0; i < _numberOfMipmaps; ++i) {
            delete[] _mipmaps[i].address;
        }
    } else {
        free(_data);
    }
    _data = nullptr;
    _dataLen = 0;
    _width = 0;
    _height = 0;
    _unpack = false;
    _fileType = UNKNOWN;
    _renderFormat = PixelFormat::NONE;
    for (_MipmapInfo& level : _mipmaps) {
        level = _MipmapInfo();
    }
    _numberOfMipmaps = 0;
    _hasPremultipliedAlpha = true;
}

// Overwrites _data without freeing it, so releasePixels has to come first.
bool Image::allocateData(int64_t length) {
    if (length <= 0 || length > imagecodec::kMaxImageBytes) {
        return false;
    }
    _data = static_cast<unsigned char*>(malloc(static_cast<size_t>(length)));
    if (_data == nullptr) {
        return false;
    }
    _dataLen = length;
    return true;
}

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    _PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

void Image::setDeviceSupport(const ImageDeviceSupport& support) { deviceSupport() = support; }

const ImageDeviceSupport& Image::getDeviceSupport() { return deviceSupport(); }

bool Image::initWithImageFile(const std::string& path) {
    return initWithImageFileThreadSafe(FileUtils::getInstance()->fullPathForFilename(path));
}

bool Image::initWithImageFileThreadSafe(const std::string& fullpath) {
    // Recorded before the read, so the path stays set even when the file cannot be read.
    _filePath = fullpath;
    Data data = FileUtils::getInstance()->getDataFromFile(fullpath);
    if (data.isNull()) {
        return false;
    }
    return initWithImageData(data.getBytes(), static_cast<ssize_t>(data.getSize()));
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) {
    // Refused before releasePixels, so a null or empty buffer leaves the earlier picture in place;
    // any later failure leaves the image empty.
    if (data == nullptr || dataLen <= 0) {
        return false;
    }
    // The input must not be this image's own pixels, which are freed here.
    releasePixels();

    // The CCZ inflater decodes its input in place, so it works on a copy.
    std::vector<unsigned char> packedCopy;
    unsigned char* unpackedData = nullptr;
    ssize_t unpackedLen = 0;
    if (ZipUtils::isCCZBuffer(data, dataLen)) {
        packedCopy.assign(data, data + dataLen);
        unpackedLen = ZipUtils::inflateCCZBuffer(packedCopy.data(), dataLen, &unpackedData);
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        unpackedLen = ZipUtils::inflateMemory(const_cast<unsigned char*>(data), dataLen,
                                              &unpackedData);
    } else {
        return decodeUnpacked(data, dataLen);
    }
    if (unpackedData == nullptr || unpackedLen <= 0) {
        free(unpackedData);
        return false;
    }
    bool ok = decodeUnpacked(unpackedData, unpackedLen);
    // Decoders must copy what they keep, as this buffer ends here.
    free(unpackedData);
    return ok;
}

bool Image::decodeUnpacked(const unsigned char* data, ssize_t dataLen) {
    _fileType = detectFormat(data, dataLen);
    bool ok = false;
    switch (_fileType) {
    case JPG: ok = initWithJpgData(data, dataLen); break;
    case PNG: ok = initWithPngData(data, dataLen); break;
    case TIFF: ok = initWithTiffData(data, dataLen); break;
    case WEBP: ok = initWithWebpData(data, dataLen); break;
    case PVR: ok = initWithPVRData(data, dataLen); break;
    case ETC: ok = initWithETCData(data, dataLen); break;
    case S3TC: ok = initWithS3TCData(data, dataLen); break;
    case ATITC: ok = initWithATITCData(data, dataLen); break;
    default: {
        // TGA is tried last because its header has no signature at the start to test.
        sImageTGA* tgaData = tgaLoadBuffer(data, dataLen);
        if (tgaData != nullptr && tgaData->status == TGA_OK) {
            ok = initWithTGAData(tgaData);
        } else {
            assertFailed("unsupport image format!");
        }
        // initWithTGAData took the pixels it accepted; the rest goes here.
        tgaDestroy(tgaData);
        break;
    }
    }
    if (!ok) {
        // A failed decoder may have left part of a picture behind.
        std::string path = _filePath;
        // Also puts _fileType back to UNKNOWN, so a detected format is not reported after a failed
        // decode.
        releasePixels();
        _filePath = path;
    }
    return ok;
}

// The tests run in turn and the first match wins. UNKNOWN is not yet a failure, because
// decodeUnpacked then tries TGA; a TGA file therefore also logs the line below.
Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen) {
    if (isPng(data, dataLen)) {
        return PNG;
    }
    if (isJpg(data, dataLen)) {
        return JPG;
    }
    if (isTiff(data, dataLen)) {
        return TIFF;
    }
    if (isWebp(data, dataLen)) {
        return WEBP;
    }
    if (isPvr(data, dataLen)) {
        return PVR;
    }
    if (isEtc(data, dataLen)) {
        return ETC;
    }
    if (isS3TC(data, dataLen)) {
        return S3TC;
    }
    if (isATITC(data, dataLen)) {
        return ATITC;
    }
    tess::log("tess: can't detect image format");
    return UNKNOWN;
}

bool Image::isPng(const unsigned char* data, ssize_t dataLen) {
    // More than 8 bytes keeps the comparison inside the buffer; the other tests guard their reads
    // by length in the same way.
    return dataLen > 8 && memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0;
}

bool Image::isJpg(const unsigned char* data, ssize_t dataLen) {
    return dataLen > 4 && data[0] == 0xFF && data[1] == 0xD8;
}

bool Image::isTiff(const unsigned char* data, ssize_t dataLen) {
    if (dataLen <= 4) {
        return false;
    }
    // II marks little-endian files and MM big-endian ones, so the number 42 that follows appears
    // as 2A 00 or 00 2A.
    return (memcmp(data, "II", 2) == 0 && data[2] == 0x2A && data[3] == 0x00) ||
           (memcmp(data, "MM", 2) == 0 && data[2] == 0x00 && data[3] == 0x2A);
}

bool Image::isWebp(const unsigned char* data, ssize_t dataLen) {
    // Bytes 4 to 7 hold the RIFF size, which varies and is not compared.
    return dataLen > 12 && memcmp(data, "RIFF", 4) == 0 && memcmp(data + 8, "WEBP", 4) == 0;
}

bool Image::isPvr(const unsigned char* data, ssize_t dataLen) {
    // The tag at offset 44 ends at byte 48, inside the 52-byte minimum. The other form has its tag
    // in the first four bytes.
    if (dataLen < kPvrMinLength) {
        return false;
    }
    return memcmp(data + kPvr2TagOffset, "PVR!", 4) == 0 ||
           (data[0] == 0x50 && data[1] == 0x56 && data[2] == 0x52 && data[3] == 0x03);
}

bool Image::isEtc(const unsigned char* data, ssize_t dataLen) {
    return dataLen >= kPkmHeaderLength && etc1_pkm_is_valid(data) != 0;
}

bool Image::isS3TC(const unsigned char* data, ssize_t dataLen) {
    return dataLen >= 3 && memcmp(data, "DDS", 3) == 0;
}

bool Image::isATITC(const unsigned char* data, ssize_t dataLen) {
    // The KTX identifier starts with a non-ASCII byte, so the letters are matched from offset 1.
    return dataLen >= 4 && memcmp(data + 1, "KTX", 3) == 0;
}

// bitsPerComponent is ignored: four bytes per pixel are assumed. A 2 x 3 image needs 24 bytes, and
// the surplus of a longer buffer is not copied.
bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                            int /*bitsPerComponent*/, bool preMulti) {
    if (width == 0 || height == 0) {
        return false;
    }
    // Negative sizes, or a buffer shorter than the pixels it claims, would
    // have the copy read past the caller's memory.
    if (data == nullptr || !imagecodec::sizeAllowed(width, height, 4) ||
        dataLen < int64_t(width) * height * 4) {
        return false;
    }
    std::string path = _filePath;
    releasePixels();
    _filePath = path;
    _height = height;
    _width = width;
    _hasPremultipliedAlpha = preMulti;
    _renderFormat = PixelFormat::RGBA8888;
    // The cast comes first so that the product is formed in 64 bits: 40000 x 40000 x 4 is
    // 6,400,000,000, more than a 32-bit int holds.
    if (!allocateData(int64_t(width) * height * 4)) {
        return false;
    }
    memcpy(_data, data, static_cast<size_t>(_dataLen));
    return true;
}

// Does not look at _hasPremultipliedAlpha, so a second call would darken the colours again.
void Image::premultipliedAlpha() {
    TESS_CHECK(_renderFormat == PixelFormat::RGBA8888, "The pixel format should be RGBA8888!");
    unsigned char* pixel = _data;
    const int64_t count = int64_t(_width) * _height;
    for (int64_t i = 0; i < count; ++i, pixel += 4) {
        // Adding 1 lets a shift replace the division by 255: alpha 255 becomes 256 and leaves the
        // colour unchanged, alpha 0 gives 0, and colour 200 with alpha 128 gives 200 * 129 >> 8 =
        // 100.
        const unsigned int alpha = pixel[3] + 1u;
        pixel[0] = static_cast<unsigned char>((pixel[0] * alpha) >> 8);
        pixel[1] = static_cast<unsigned char>((pixel[1] * alpha) >> 8);
        pixel[2] = static_cast<unsigned char>((pixel[2] * alpha) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

int Image::getBitPerPixel() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    TESS_CHECK(info != nullptr, "Image: the render format has no format table row", 0);
    return info->bpp;
}

bool Image::hasAlpha() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    TESS_CHECK(info != nullptr, "Image: the render format has no format table row", false);
    return info->alpha;
}

bool Image::isCompressed() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    TESS_CHECK(info != nullptr, "Image: the render format has no format table row", false);
    return info->compressed;
}

bool Image::saveToFile(const std::string& filename, bool isToRGB) {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    if (info == nullptr || info->compressed ||
        (_renderFormat != PixelFormat::RGB888 && _renderFormat != PixelFormat::RGBA8888) ||
        _data == nullptr) {
        tess::log("tess: Image: saveToFile is only support for "
                  "Texture2D::PixelFormat::RGB888 or Texture2D::PixelFormat::RGBA8888 "
                  "uncompressed data for now");
        return false;
    }
    std::string extension = FileUtils::getInstance()->getFileExtension(filename);
    if (extension == ".png") {
        return saveImageToPNG(filename, isToRGB);
    }
    if (extension == ".jpg") {
        // isToRGB has no effect here, as JPEG stores no alpha.
        return saveImageToJPG(filename);
    }
    tess::log("tess: Image: saveToFile no support file extension(only .png or .jpg) for file: %s",
              filename.c_str());
    return false;
}

} // namespace tess
