// The pixel formats of decoded images and textures, the table that ties each
// uploadable format to its GL parameters, and the CPU conversions between
// the uncompressed formats.
//
// Texture2D names the enumeration Texture2D::PixelFormat and forwards its
// static table and conversion members here; the image decoders use these
// directly. The table is built before main and is read-only afterwards, so
// any thread may read it; the converters keep no state.
//
// Converted buffers come from malloc and belong to the caller, who frees
// them when the output pointer differs from the input (a pass-through hands
// back the input pointer itself).
#pragma once

#include <cstdint>
#include <map>

namespace tess {

enum class PixelFormat : int {
    NONE = -1,
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
};

struct PixelFormatInfo {
    PixelFormatInfo(uint32_t anInternalFormat, uint32_t aFormat, uint32_t aType, int aBpp,
                    bool aCompressed, bool anAlpha)
        : internalFormat(anInternalFormat), format(aFormat), type(aType), bpp(aBpp),
          compressed(aCompressed), alpha(anAlpha) {}

    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    int bpp;
    bool compressed;
    bool alpha;
};

using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

// The twelve uploadable formats; NONE, AUTO, PVRTC, ETC and ATC have no row.
const PixelFormatInfoMap& getPixelFormatInfoMap();

// The row of a format, or null when it has none.
const PixelFormatInfo* findPixelFormatInfo(PixelFormat format);

// Whole-buffer conversions: see Texture2D::convertDataToFormat. `outData`
// receives `data` itself on a pass-through (nothing allocated).
PixelFormat convertDataToFormat(const unsigned char* data, int64_t dataLen,
                                PixelFormat originFormat, PixelFormat format,
                                unsigned char** outData, int64_t* outDataLen);
PixelFormat convertI8ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                              unsigned char** outData, int64_t* outDataLen);
PixelFormat convertAI88ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                                unsigned char** outData, int64_t* outDataLen);
PixelFormat convertRGB888ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                                  unsigned char** outData, int64_t* outDataLen);
PixelFormat convertRGBA8888ToFormat(const unsigned char* data, int64_t dataLen,
                                    PixelFormat format, unsigned char** outData,
                                    int64_t* outDataLen);

// The pixel converters: each reads the whole source pixels of `dataLen`
// bytes and writes into `outData`, which the caller has sized.
#define TESS_PIXEL_CONVERTER(name)                                                         \
    void name(const unsigned char* data, int64_t dataLen, unsigned char* outData)
TESS_PIXEL_CONVERTER(convertI8ToRGB888);
TESS_PIXEL_CONVERTER(convertI8ToRGBA8888);
TESS_PIXEL_CONVERTER(convertI8ToRGB565);
TESS_PIXEL_CONVERTER(convertI8ToRGBA4444);
TESS_PIXEL_CONVERTER(convertI8ToRGB5A1);
TESS_PIXEL_CONVERTER(convertI8ToAI88);
TESS_PIXEL_CONVERTER(convertAI88ToRGB888);
TESS_PIXEL_CONVERTER(convertAI88ToRGBA8888);
TESS_PIXEL_CONVERTER(convertAI88ToRGB565);
TESS_PIXEL_CONVERTER(convertAI88ToRGBA4444);
TESS_PIXEL_CONVERTER(convertAI88ToRGB5A1);
TESS_PIXEL_CONVERTER(convertAI88ToA8);
TESS_PIXEL_CONVERTER(convertAI88ToI8);
TESS_PIXEL_CONVERTER(convertRGB888ToRGBA8888);
TESS_PIXEL_CONVERTER(convertRGB888ToRGB565);
TESS_PIXEL_CONVERTER(convertRGB888ToI8);
TESS_PIXEL_CONVERTER(convertRGB888ToAI88);
TESS_PIXEL_CONVERTER(convertRGB888ToRGBA4444);
TESS_PIXEL_CONVERTER(convertRGB888ToRGB5A1);
TESS_PIXEL_CONVERTER(convertRGBA8888ToRGB888);
TESS_PIXEL_CONVERTER(convertRGBA8888ToRGB565);
TESS_PIXEL_CONVERTER(convertRGBA8888ToI8);
TESS_PIXEL_CONVERTER(convertRGBA8888ToA8);
TESS_PIXEL_CONVERTER(convertRGBA8888ToAI88);
TESS_PIXEL_CONVERTER(convertRGBA8888ToRGBA4444);
TESS_PIXEL_CONVERTER(convertRGBA8888ToRGB5A1);
#undef TESS_PIXEL_CONVERTER

} // namespace tess
