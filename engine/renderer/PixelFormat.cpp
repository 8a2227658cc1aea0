/*
 * Describes pixel formats to GL and converts pixel data between them on the CPU.
 * convertDataToFormat() picks a function by source format; that function supplies a table of
 * targets to convertWith(), which allocates the output and runs the matching converter over whole
 * pixels. When no conversion is wanted or possible, the input pointer itself is handed back along
 * with the source format. Callers therefore have to go by the returned format, both for uploading
 * and for deciding whether there is a new buffer to free.
 */
#include "engine/renderer/PixelFormat.h"

#include "engine/base/Log.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace tess {

namespace {

// GL enums, named here so this table needs no GL header.
constexpr uint32_t kGLBgra = 0x80E1;
constexpr uint32_t kGLRgba = 0x1908;
constexpr uint32_t kGLRgb = 0x1907;
constexpr uint32_t kGLAlpha = 0x1906;
constexpr uint32_t kGLLuminance = 0x1909;
constexpr uint32_t kGLLuminanceAlpha = 0x190A;
constexpr uint32_t kGLUnsignedByte = 0x1401;
constexpr uint32_t kGLUnsignedShort4444 = 0x8033;
constexpr uint32_t kGLUnsignedShort5551 = 0x8034;
constexpr uint32_t kGLUnsignedShort565 = 0x8363;
constexpr uint32_t kGLCompressedDxt1 = 0x83F1;
constexpr uint32_t kGLCompressedDxt3 = 0x83F2;
constexpr uint32_t kGLCompressedDxt5 = 0x83F3;
// Fills the format and type columns of the compressed rows, because glCompressedTexImage2D takes
// only an internal format.
constexpr uint32_t kNoGLValue = 0xFFFFFFFF;

// The columns start with internal format, pixel format, component type, bits per pixel and a flag
// for compressed data. The compressed sizes follow from 4 x 4 blocks: DXT1 stores 16 pixels in 8
// bytes, which is 4 bits each, and DXT3 and DXT5 use 16 bytes, which is 8 bits each.
const std::pair<PixelFormat, PixelFormatInfo> kFormatRows[] = {
    {PixelFormat::BGRA8888, {kGLBgra, kGLBgra, kGLUnsignedByte, 32, false, true}},
    {PixelFormat::RGBA8888, {kGLRgba, kGLRgba, kGLUnsignedByte, 32, false, true}},
    {PixelFormat::RGBA4444, {kGLRgba, kGLRgba, kGLUnsignedShort4444, 16, false, true}},
    {PixelFormat::RGB5A1, {kGLRgba, kGLRgba, kGLUnsignedShort5551, 16, false, true}},
    {PixelFormat::RGB565, {kGLRgb, kGLRgb, kGLUnsignedShort565, 16, false, false}},
    {PixelFormat::RGB888, {kGLRgb, kGLRgb, kGLUnsignedByte, 24, false, false}},
    {PixelFormat::A8, {kGLAlpha, kGLAlpha, kGLUnsignedByte, 8, false, false}},
    {PixelFormat::I8, {kGLLuminance, kGLLuminance, kGLUnsignedByte, 8, false, false}},
    {PixelFormat::AI88, {kGLLuminanceAlpha, kGLLuminanceAlpha, kGLUnsignedByte, 16, false, true}},
    {PixelFormat::S3TC_DXT1, {kGLCompressedDxt1, kNoGLValue, kNoGLValue, 4, true, false}},
    {PixelFormat::S3TC_DXT3, {kGLCompressedDxt3, kNoGLValue, kNoGLValue, 8, true, false}},
    {PixelFormat::S3TC_DXT5, {kGLCompressedDxt5, kNoGLValue, kNoGLValue, 8, true, false}},
};

// Must stay below kFormatRows, as objects in one file are initialised in order of definition.
// Static initialisers in other files can't count on this map being built yet.
const PixelFormatInfoMap kFormatTable(std::begin(kFormatRows), std::end(kFormatRows));

// Weighted grey in integer arithmetic. The weights add up to 1000 and the 500 rounds to nearest,
// so greys keep their value and white stays 255; pure red gives (76245 + 500) / 1000 = 76.
inline unsigned char luminance(unsigned r, unsigned g, unsigned b) {
    return static_cast<unsigned char>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

// Copied with memcpy because the byte buffer need not be aligned for a 16-bit store. The word
// keeps the machine's byte order, which is how GL reads packed 16-bit pixels by default.
inline void storeWord(unsigned char* out, int64_t index, uint16_t word) {
    memcpy(out + index * 2, &word, 2);
}

// Keeps the top 5, 6 and 5 bits and drops the rest without rounding: (255, 128, 0) becomes 0xF800
// | 0x0400 = 0xFC00.
inline uint16_t word565(unsigned r, unsigned g, unsigned b) {
    return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}
// Keeps the high half of each channel, red first: (0x12, 0x34, 0x56, 0x78) becomes 0x1357.
inline uint16_t word4444(unsigned r, unsigned g, unsigned b, unsigned a) {
    return uint16_t(((r & 0xF0) << 8) | ((g & 0xF0) << 4) | (b & 0xF0) | (a >> 4));
}
// Alpha shrinks to its top bit, so 128 and above count as opaque and 127 and below as transparent.
// Opaque red becomes 0xF801.
inline uint16_t word5551(unsigned r, unsigned g, unsigned b, unsigned a) {
    return uint16_t(((r & 0xF8) << 8) | ((g & 0xF8) << 3) | ((b & 0xF8) >> 2) | (a >> 7));
}

// One loop shape for every converter: whole source pixels of `inBytes`.
template <int inBytes, typename Emit>
void eachPixel(const unsigned char* data, int64_t dataLen, Emit emit) {
    // The division drops an incomplete last pixel: 10 bytes of RGB888 make 3 pixels and the tenth
    // byte is not read. Empty input makes no calls.
    const int64_t count = dataLen / inBytes;
    for (int64_t i = 0; i < count; ++i) {
        emit(i, data + i * inBytes);
    }
}

using Converter = void (*)(const unsigned char*, int64_t, unsigned char*);

// One supported conversion. outLength turns the source byte count into the size of the allocation,
// so it must never be less than what converter writes for the same input.
struct Target {
    PixelFormat format;
    Converter converter;
    int64_t (*outLength)(int64_t);
};

// Copies nothing: *outData becomes an alias of the input, and the const_cast is there only to fit
// the output parameter. Freeing both pointers would free the same memory twice.
PixelFormat passThrough(const unsigned char* data, int64_t dataLen, unsigned char** outData,
                        int64_t* outDataLen, PixelFormat result) {
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    return result;
}

// Looks up the wanted format among the targets of one source. On success *outData is a malloc'd
// buffer that the caller releases with free(). No table lists its own source as a target, so a
// result equal to source means that *outData is still the input.
PixelFormat convertWith(const Target* targets, size_t count, PixelFormat source,
                        const char* refusal, const unsigned char* data, int64_t dataLen,
                        PixelFormat format, unsigned char** outData, int64_t* outDataLen) {
    for (size_t i = 0; i < count; ++i) {
        if (targets[i].format != format) {
            continue;
        }
        *outDataLen = targets[i].outLength(dataLen);
        *outData = static_cast<unsigned char*>(malloc(size_t(*outDataLen > 0 ? *outDataLen : 1)));
        // At least one byte is requested above because malloc(0) may return null, which would make
        // empty input look like a lack of memory here.
        if (*outData == nullptr) {
            // Without memory the data is uploaded as it is.
            return passThrough(data, dataLen, outData, outDataLen, source);
        }
        targets[i].converter(data, dataLen, *outData);
        return format;
    }
    // AUTO and the source format are valid ways to ask for unchanged data, so only a target that
    // is not in the table is logged. The refusal text serves as the format string and needs
    // exactly one %d.
    if (format != PixelFormat::AUTO && format != source) {
        tess::log(refusal, int(format));
    }
    return passThrough(data, dataLen, outData, outDataLen, source);
}

} // namespace

const PixelFormatInfoMap& getPixelFormatInfoMap() { return kFormatTable; }

// Null for a format without a row, such as AUTO. Otherwise the pointer leads into the static table
// and must not be freed.
const PixelFormatInfo* findPixelFormatInfo(PixelFormat format) {
    auto found = kFormatTable.find(format);
    return found == kFormatTable.end() ? nullptr : &found->second;
}

// Grey is repeated in all three channels, so out needs three bytes for each input byte. None of
// the converters checks the size of out; convertWith() gets it from the outLength beside each one.
void convertI8ToRGB888(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<1>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        out[i * 3] = out[i * 3 + 1] = out[i * 3 + 2] = p[0];
    });
}
// The source has no alpha, so every pixel becomes opaque.
void convertI8ToRGBA8888(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<1>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = p[0];
        out[i * 4 + 3] = 255;
    });
}
// The same grey goes through all three fields, green keeping one bit more: 0x80 becomes 0x8410.
void convertI8ToRGB565(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<1>(data, dataLen,
                 [&](int64_t i, const unsigned char* p) { storeWord(out, i, word565(p[0], p[0], p[0])); });
}
// The constant 0xFF fills the alpha field: grey 0x80 becomes 0x888F.
void convertI8ToRGBA4444(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<1>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        storeWord(out, i, word4444(p[0], p[0], p[0], 0xFF));
    });
}
// With 0xFF as alpha the lowest bit is set in each word, which makes the pixel opaque.
void convertI8ToRGB5A1(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<1>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        storeWord(out, i, word5551(p[0], p[0], p[0], 0xFF));
    });
}
// On a little-endian machine the word lands in memory as grey, then alpha, the order in which the
// AI88 readers below take it: grey 0x40 gives 0xFF40, stored as 0x40, 0xFF.
void convertI8ToAI88(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<1>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        storeWord(out, i, uint16_t(0xFF00 | p[0]));
    });
}
// Reads grey from the first byte of each pair and ignores the alpha in the second; the grey is not
// multiplied by it.
void convertAI88ToRGB888(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<2>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        out[i * 3] = out[i * 3 + 1] = out[i * 3 + 2] = p[0];
    });
}
// Doubles the size: the pair (0x40, 0x80) becomes 0x40, 0x40, 0x40, 0x80.
void convertAI88ToRGBA8888(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<2>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = p[0];
        out[i * 4 + 3] = p[1];
    });
}
void convertAI88ToRGB565(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<2>(data, dataLen,
                 [&](int64_t i, const unsigned char* p) { storeWord(out, i, word565(p[0], p[0], p[0])); });
}
// Alpha keeps its high four bits: grey 0x80 with alpha 0x40 becomes 0x8884.
void convertAI88ToRGBA4444(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<2>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        storeWord(out, i, word4444(p[0], p[0], p[0], p[1]));
    });
}
// Partial transparency is lost, as word5551() reduces alpha to one bit.
void convertAI88ToRGB5A1(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<2>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        storeWord(out, i, word5551(p[0], p[0], p[0], p[1]));
    });
}
// Keeps the second byte of each pair, the alpha, whereas convertAI88ToI8() keeps the first, the
// grey.
void convertAI88ToA8(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<2>(data, dataLen, [&](int64_t i, const unsigned char* p) { out[i] = p[1]; });
}
void convertAI88ToI8(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<2>(data, dataLen, [&](int64_t i, const unsigned char* p) { out[i] = p[0]; });
}
void convertRGB888ToRGBA8888(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<3>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        // Three bytes, not four: a wider copy would read beyond the input at the last pixel.
        memcpy(out + i * 4, p, 3);
        out[i * 4 + 3] = 255;
    });
}
void convertRGB888ToRGB565(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<3>(data, dataLen,
                 [&](int64_t i, const unsigned char* p) { storeWord(out, i, word565(p[0], p[1], p[2])); });
}
void convertRGB888ToI8(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<3>(data, dataLen,
                 [&](int64_t i, const unsigned char* p) { out[i] = luminance(p[0], p[1], p[2]); });
}
// Written byte by byte, so grey comes before alpha whatever the machine's byte order.
void convertRGB888ToAI88(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<3>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        out[i * 2] = luminance(p[0], p[1], p[2]);
        out[i * 2 + 1] = 255;
    });
}
void convertRGB888ToRGBA4444(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<3>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        storeWord(out, i, word4444(p[0], p[1], p[2], 0xFF));
    });
}
void convertRGB888ToRGB5A1(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<3>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        storeWord(out, i, word5551(p[0], p[1], p[2], 0xFF));
    });
}
// Alpha is dropped without blending, so a fully transparent pixel keeps whatever colour it stored.
void convertRGBA8888ToRGB888(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<4>(data, dataLen, [&](int64_t i, const unsigned char* p) { memcpy(out + i * 3, p, 3); });
}
void convertRGBA8888ToRGB565(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<4>(data, dataLen,
                 [&](int64_t i, const unsigned char* p) { storeWord(out, i, word565(p[0], p[1], p[2])); });
}
// Alpha plays no part in the grey: a transparent pure red still gives 76.
void convertRGBA8888ToI8(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<4>(data, dataLen,
                 [&](int64_t i, const unsigned char* p) { out[i] = luminance(p[0], p[1], p[2]); });
}
void convertRGBA8888ToA8(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<4>(data, dataLen, [&](int64_t i, const unsigned char* p) { out[i] = p[3]; });
}
// The one conversion from RGBA8888 to two full bytes that keeps alpha at 8 bits, at the cost of
// colour.
void convertRGBA8888ToAI88(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<4>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        out[i * 2] = luminance(p[0], p[1], p[2]);
        out[i * 2 + 1] = p[3];
    });
}
void convertRGBA8888ToRGBA4444(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<4>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        storeWord(out, i, word4444(p[0], p[1], p[2], p[3]));
    });
}
// An alpha of 127 ends up as 0 and 128 as 1, so soft edges turn hard.
void convertRGBA8888ToRGB5A1(const unsigned char* data, int64_t dataLen, unsigned char* out) {
    eachPixel<4>(data, dataLen, [&](int64_t i, const unsigned char* p) {
        storeWord(out, i, word5551(p[0], p[1], p[2], p[3]));
    });
}

// A8 is not among the targets, so asking for it logs the refusal and returns the I8 data
// unchanged.
PixelFormat convertI8ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                              unsigned char** outData, int64_t* outDataLen) {
    // The length functions are lambdas without captures, which is what lets them convert to the
    // plain function pointers in Target.
    static const Target targets[] = {
        {PixelFormat::RGBA8888, convertI8ToRGBA8888, [](int64_t n) { return n * 4; }},
        {PixelFormat::RGB888, convertI8ToRGB888, [](int64_t n) { return n * 3; }},
        {PixelFormat::RGB565, convertI8ToRGB565, [](int64_t n) { return n * 2; }},
        {PixelFormat::AI88, convertI8ToAI88, [](int64_t n) { return n * 2; }},
        {PixelFormat::RGBA4444, convertI8ToRGBA4444, [](int64_t n) { return n * 2; }},
        {PixelFormat::RGB5A1, convertI8ToRGB5A1, [](int64_t n) { return n * 2; }},
    };
    return convertWith(targets, std::size(targets), PixelFormat::I8,
                       "Can not convert image format PixelFormat::I8 to format ID:%d, we will use "
                       "it's origin format PixelFormat::I8",
                       data, dataLen, format, outData, outDataLen);
}

PixelFormat convertAI88ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                                unsigned char** outData, int64_t* outDataLen) {
    // Where the pixel size changes to three bytes, the division comes first to count whole pixels:
    // 5 bytes give 5 / 2 * 3 = 6, room for two pixels.
    static const Target targets[] = {
        {PixelFormat::RGBA8888, convertAI88ToRGBA8888, [](int64_t n) { return n * 2; }},
        {PixelFormat::RGB888, convertAI88ToRGB888, [](int64_t n) { return n / 2 * 3; }},
        {PixelFormat::RGB565, convertAI88ToRGB565, [](int64_t n) { return n; }},
        {PixelFormat::A8, convertAI88ToA8, [](int64_t n) { return n / 2; }},
        {PixelFormat::I8, convertAI88ToI8, [](int64_t n) { return n / 2; }},
        {PixelFormat::RGBA4444, convertAI88ToRGBA4444, [](int64_t n) { return n; }},
        {PixelFormat::RGB5A1, convertAI88ToRGB5A1, [](int64_t n) { return n; }},
    };
    return convertWith(targets, std::size(targets), PixelFormat::AI88,
                       "Can not convert image format PixelFormat::AI88 to format ID:%d, we will "
                       "use it's origin format PixelFormat::AI88",
                       data, dataLen, format, outData, outDataLen);
}

// The source has no alpha to extract, so A8 is not offered here; targets with an alpha channel are
// filled as opaque.
PixelFormat convertRGB888ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                                  unsigned char** outData, int64_t* outDataLen) {
    // Each length divides by 3 before multiplying, so 13 bytes count as four pixels and need 16
    // bytes as RGBA8888.
    static const Target targets[] = {
        {PixelFormat::RGBA8888, convertRGB888ToRGBA8888, [](int64_t n) { return n / 3 * 4; }},
        {PixelFormat::RGB565, convertRGB888ToRGB565, [](int64_t n) { return n / 3 * 2; }},
        {PixelFormat::I8, convertRGB888ToI8, [](int64_t n) { return n / 3; }},
        {PixelFormat::AI88, convertRGB888ToAI88, [](int64_t n) { return n / 3 * 2; }},
        {PixelFormat::RGBA4444, convertRGB888ToRGBA4444, [](int64_t n) { return n / 3 * 2; }},
        {PixelFormat::RGB5A1, convertRGB888ToRGB5A1, [](int64_t n) { return n / 3 * 2; }},
    };
    return convertWith(targets, std::size(targets), PixelFormat::RGB888,
                       "Can not convert image format PixelFormat::RGB888 to format ID:%d, we will "
                       "use it's origin format PixelFormat::RGB888",
                       data, dataLen, format, outData, outDataLen);
}

PixelFormat convertRGBA8888ToFormat(const unsigned char* data, int64_t dataLen,
                                    PixelFormat format, unsigned char** outData,
                                    int64_t* outDataLen) {
    // The 16-bit targets and AI88 take two bytes for every four, hence n / 2; a 64-byte image
    // needs 32 bytes there and 48 as RGB888.
    static const Target targets[] = {
        {PixelFormat::RGB888, convertRGBA8888ToRGB888, [](int64_t n) { return n / 4 * 3; }},
        {PixelFormat::RGB565, convertRGBA8888ToRGB565, [](int64_t n) { return n / 2; }},
        {PixelFormat::A8, convertRGBA8888ToA8, [](int64_t n) { return n / 4; }},
        {PixelFormat::I8, convertRGBA8888ToI8, [](int64_t n) { return n / 4; }},
        {PixelFormat::AI88, convertRGBA8888ToAI88, [](int64_t n) { return n / 2; }},
        {PixelFormat::RGBA4444, convertRGBA8888ToRGBA4444, [](int64_t n) { return n / 2; }},
        {PixelFormat::RGB5A1, convertRGBA8888ToRGB5A1, [](int64_t n) { return n / 2; }},
    };
    return convertWith(targets, std::size(targets), PixelFormat::RGBA8888,
                       "Can not convert image format PixelFormat::RGBA8888 to format ID:%d, we "
                       "will use it's origin format PixelFormat::RGBA8888",
                       data, dataLen, format, outData, outDataLen);
}

// Entry point for any source format. The returned format says what *outData holds, which may not
// be the one requested.
PixelFormat convertDataToFormat(const unsigned char* data, int64_t dataLen,
                                PixelFormat originFormat, PixelFormat format,
                                unsigned char** outData, int64_t* outDataLen) {
    // Tested before the switch, so that a source without converters can still be passed on
    // unchanged without a log entry.
    if (format == PixelFormat::AUTO || format == originFormat) {
        return passThrough(data, dataLen, outData, outDataLen, originFormat);
    }
    switch (originFormat) {
    case PixelFormat::I8: return convertI8ToFormat(data, dataLen, format, outData, outDataLen);
    case PixelFormat::AI88: return convertAI88ToFormat(data, dataLen, format, outData, outDataLen);
    case PixelFormat::RGB888:
        return convertRGB888ToFormat(data, dataLen, format, outData, outDataLen);
    case PixelFormat::RGBA8888:
        return convertRGBA8888ToFormat(data, dataLen, format, outData, outDataLen);
    // Sources such as RGB565, A8 or the compressed formats have no converters; their data comes
    // back as it is, under its own format.
    default:
        tess::log("unsupport convert for format %d to format %d", int(originFormat), int(format));
        return passThrough(data, dataLen, outData, outDataLen, originFormat);
    }
}

} // namespace tess
