// One picture in main memory: its pixels (or still-compressed texture
// levels), size, pixel format, up to MIPMAP_MAX mip levels and whether the
// colours are premultiplied by alpha. Files and memory buffers are decoded
// into it (PNG, JPEG, TIFF, WebP, PVR v2/v3, PKM, DDS, KTX, TGA, each maybe
// gzip- or CCZ-packed); textures are made from it; it saves itself as PNG
// or JPEG.
//
// Every decoder treats its input as hostile: headers are checked against
// the buffer, sizes are computed in 64 bits and refused above
// kMaxImageSide / kMaxImageBytes (engine/renderer/image/ImageCodec.h), zero
// or negative sizes are refused, and mip counts are capped at MIPMAP_MAX.
// Failures return false (the caller releases the image); nothing aborts.
//
// One thread at a time per image; decoding separate images on separate
// threads is safe. The pixel buffer belongs to the image.
#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/PixelFormat.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace tess {

struct sImageTGA;

struct _MipmapInfo {
    unsigned char* address = nullptr; // not owned
    int len = 0;
};

// What the GPU can sample, as the image readers need to know. The renderer's
// configuration installs the real answers once the GL context exists; until
// then every compressed family is decoded in software.
struct ImageDeviceSupport {
    bool pvrtc = false;
    bool etc = false;
    bool s3tc = false;
    bool atitc = false;
    bool bgra8888 = false;
    bool npot = true;
};

// PVRTC and ETC become RGBA8888 and RGB888 unless the device samples them.
PixelFormat getDevicePixelFormat(PixelFormat format);

class Image : public Ref {
public:
    static constexpr int MIPMAP_MAX = 16;

    enum Format : int {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        UNKNOWN = 10,
    };

    Image();
    ~Image() override;

    // Reads the file (resolved through FileUtils) and decodes it.
    [[nodiscard]] bool initWithImageFile(const std::string& path);
    // The same, recording the path as given; for the texture loader thread.
    [[nodiscard]] bool initWithImageFileThreadSafe(const std::string& fullpath);
    // Decodes an in-memory image file; the caller keeps the bytes.
    [[nodiscard]] bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Copies width x height x 4 bytes of RGBA8888; `dataLen` must cover them.
    [[nodiscard]] bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width,
                                       int height, int bitsPerComponent,
                                       bool preMulti = false);

    // Writes PNG (".png") or JPEG (".jpg") through a temporary file renamed
    // into place; false (and a log line) for other extensions, formats other
    // than RGB888/RGBA8888, or any write failure, leaving no partial file.
    [[nodiscard]] bool saveToFile(const std::string& filename, bool isToRGB = true);

    unsigned char* getData() const { return _data; }
    int64_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    _MipmapInfo* getMipmaps() { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }

    // Columns of the render format's row; 0/false when it has none.
    int getBitPerPixel() const;
    bool hasAlpha() const;
    bool isCompressed() const;

    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static void setDeviceSupport(const ImageDeviceSupport& support);
    static const ImageDeviceSupport& getDeviceSupport();

protected:
    [[nodiscard]] bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    [[nodiscard]] bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    [[nodiscard]] bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    [[nodiscard]] bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    [[nodiscard]] bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    [[nodiscard]] bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    [[nodiscard]] bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    [[nodiscard]] bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    [[nodiscard]] bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    [[nodiscard]] bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    [[nodiscard]] bool initWithTGAData(sImageTGA* tgaData);

    [[nodiscard]] bool saveImageToPNG(const std::string& filePath, bool isToRGB);
    [[nodiscard]] bool saveImageToJPG(const std::string& filePath);

    void premultipliedAlpha();

    Format detectFormat(const unsigned char* data, ssize_t dataLen);
    bool isPng(const unsigned char* data, ssize_t dataLen);
    bool isJpg(const unsigned char* data, ssize_t dataLen);
    bool isTiff(const unsigned char* data, ssize_t dataLen);
    bool isWebp(const unsigned char* data, ssize_t dataLen);
    bool isPvr(const unsigned char* data, ssize_t dataLen);
    bool isEtc(const unsigned char* data, ssize_t dataLen);
    bool isS3TC(const unsigned char* data, ssize_t dataLen);
    bool isATITC(const unsigned char* data, ssize_t dataLen);

private:
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Frees the pixels and level arrays and returns to the fresh state,
    // keeping the file path, so a second load does not leak the first.
    void releasePixels();
    // Gives the image a malloc buffer of `length` bytes (false when refused).
    [[nodiscard]] bool allocateData(int64_t length);
    // Detection and dispatch on bytes already unpacked from gzip or CCZ.
    [[nodiscard]] bool decodeUnpacked(const unsigned char* data, ssize_t dataLen);
    // Records the PVR levels after the header (shared by both versions).
    [[nodiscard]] bool walkPvrLevels(int formatCode, int bitsPerPixel, int64_t dataEnd,
                                     bool isVersion3);

    unsigned char* _data = nullptr;
    int64_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    bool _unpack = false;
    Format _fileType = UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    _MipmapInfo _mipmaps[MIPMAP_MAX];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = true;
    std::string _filePath;

    static bool _PVRHaveAlphaPremultiplied;
};

} // namespace tess
