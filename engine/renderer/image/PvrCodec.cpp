// PVR containers, versions 2 and 3. Levels are kept for a direct upload, or
// decompressed in software (PVRTC to RGBA8888, ETC1 to RGB888) when the
// device cannot sample them. Header sizes, metadata, level lengths and the
// level count are checked against the buffer and MIPMAP_MAX.
#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"
#include "engine/base/Utils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/image/ImageCodec.h"
#include "engine/renderer/image/PVRTDecompress.h"
#include "engine/renderer/image/etc1.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace tess {

namespace {

// Both versions have a fixed header of this length. Version 2 pixel data follows it directly,
// while version 3 puts its metadata in between.
constexpr int64_t kPvrHeaderLength = 52;
constexpr int64_t kPvr2HeightOffset = 4;
constexpr int64_t kPvr2WidthOffset = 8;
constexpr int64_t kPvr2FlagsOffset = 16;
constexpr int64_t kPvr2DataLengthOffset = 20;
constexpr int64_t kPvr2TagOffset = 44;
constexpr uint32_t kPvr2FormatMask = 0xFF;
constexpr uint32_t kPvr2FlippedFlag = 0x10000;

constexpr int64_t kPvr3FlagsOffset = 4;
constexpr int64_t kPvr3FormatOffset = 8;
constexpr int64_t kPvr3HeightOffset = 24;
constexpr int64_t kPvr3WidthOffset = 28;
constexpr int64_t kPvr3MipCountOffset = 44;
constexpr int64_t kPvr3MetadataLengthOffset = 48;
constexpr uint32_t kPvr3PremultipliedFlag = 0x02;
constexpr unsigned char kPvr3Identifier[4] = {0x50, 0x56, 0x52, 0x03};

enum class PVR2TexturePixelFormat : unsigned char {
    RGBA4444 = 0x10,
    RGBA5551 = 0x11,
    RGBA8888 = 0x12,
    RGB565 = 0x13,
    RGB555 = 0x14,
    RGB888 = 0x15,
    I8 = 0x16,
    AI88 = 0x17,
    PVRTC2BPP_RGBA = 0x18,
    PVRTC4BPP_RGBA = 0x19,
    BGRA8888 = 0x1A,
    A8 = 0x1B,
};

// Channel formats spell their channel order in the low four bytes and the
// bits per channel in the high four.
constexpr uint64_t channelFormat(char c1, char c2, char c3, char c4, unsigned b1, unsigned b2,
                                 unsigned b3, unsigned b4) {
    // 'r', 'g', 'b', 'a' with 8 bits each gives 0x0808080861626772. The cast through uint8_t stops
    // a negative char from spreading into the higher bytes. A nonzero bit count puts these values
    // above 32 bits, so they cannot collide with the small codes of the compressed formats.
    return uint64_t(uint8_t(c1)) | uint64_t(uint8_t(c2)) << 8 | uint64_t(uint8_t(c3)) << 16 |
           uint64_t(uint8_t(c4)) << 24 | uint64_t(b1) << 32 | uint64_t(b2) << 40 |
           uint64_t(b3) << 48 | uint64_t(b4) << 56;
}

enum PVR3TexturePixelFormat : uint64_t {
    PVRTC2BPP_RGB = 0,
    PVRTC2BPP_RGBA = 1,
    PVRTC4BPP_RGB = 2,
    PVRTC4BPP_RGBA = 3,
    ETC1 = 6,
    DXT1 = 7,
    DXT3 = 9,
    DXT5 = 11,
    BGRA8888 = channelFormat('b', 'g', 'r', 'a', 8, 8, 8, 8),
    RGBA8888 = channelFormat('r', 'g', 'b', 'a', 8, 8, 8, 8),
    RGBA4444 = channelFormat('r', 'g', 'b', 'a', 4, 4, 4, 4),
    RGBA5551 = channelFormat('r', 'g', 'b', 'a', 5, 5, 5, 1),
    RGB565 = channelFormat('r', 'g', 'b', 0, 5, 6, 5, 0),
    RGB888 = channelFormat('r', 'g', 'b', 0, 8, 8, 8, 0),
    A8 = channelFormat('a', 0, 0, 0, 8, 0, 0, 0),
    L8 = channelFormat('l', 0, 0, 0, 8, 0, 0, 0),
    LA88 = channelFormat('l', 'a', 0, 0, 8, 8, 0, 0),
};

// Translates the file's format code to the engine's. A code without an entry makes
// initWithPVRv2Data refuse the file, RGB555 among them.
const std::map<PVR2TexturePixelFormat, PixelFormat> v2_pixel_formathash = {
    {PVR2TexturePixelFormat::BGRA8888, PixelFormat::BGRA8888},
    {PVR2TexturePixelFormat::RGBA8888, PixelFormat::RGBA8888},
    {PVR2TexturePixelFormat::RGBA4444, PixelFormat::RGBA4444},
    {PVR2TexturePixelFormat::RGBA5551, PixelFormat::RGB5A1},
    {PVR2TexturePixelFormat::RGB565, PixelFormat::RGB565},
    {PVR2TexturePixelFormat::RGB888, PixelFormat::RGB888},
    {PVR2TexturePixelFormat::A8, PixelFormat::A8},
    {PVR2TexturePixelFormat::I8, PixelFormat::I8},
    {PVR2TexturePixelFormat::AI88, PixelFormat::AI88},
    {PVR2TexturePixelFormat::PVRTC2BPP_RGBA, PixelFormat::PVRTC2A},
    {PVR2TexturePixelFormat::PVRTC4BPP_RGBA, PixelFormat::PVRTC4A},
};

// Keyed by the raw 64-bit value from the header, so an unknown number can be looked up without
// first being cast to the enum.
const std::map<uint64_t, PixelFormat> v3_pixel_formathash = {
    {PVRTC2BPP_RGB, PixelFormat::PVRTC2},   {PVRTC2BPP_RGBA, PixelFormat::PVRTC2A},
    {PVRTC4BPP_RGB, PixelFormat::PVRTC4},   {PVRTC4BPP_RGBA, PixelFormat::PVRTC4A},
    {ETC1, PixelFormat::ETC},               {BGRA8888, PixelFormat::BGRA8888},
    {RGBA8888, PixelFormat::RGBA8888},      {RGBA4444, PixelFormat::RGBA4444},
    {RGBA5551, PixelFormat::RGB5A1},        {RGB565, PixelFormat::RGB565},
    {RGB888, PixelFormat::RGB888},          {A8, PixelFormat::A8},
    {L8, PixelFormat::I8},                  {LA88, PixelFormat::AI88},
};

// PVRTC and ETC1 pass whatever the device supports, because walkPvrLevels can decode them in
// software. An unknown format is refused.
bool testFormatForPvr3TCSupport(uint64_t format) {
    switch (format) {
    case DXT1:
    case DXT3:
    case DXT5:
        return Image::getDeviceSupport().s3tc;
    case BGRA8888:
        return Image::getDeviceSupport().bgra8888;
    case PVRTC2BPP_RGB:
    case PVRTC2BPP_RGBA:
    case PVRTC4BPP_RGB:
    case PVRTC4BPP_RGBA:
    case ETC1:
    case RGBA8888:
    case RGBA4444:
    case RGBA5551:
    case RGB565:
    case RGB888:
    case A8:
    case L8:
    case LA88:
        return true;
    default:
        return false;
    }
}

// How one level of a format is laid out and, when the device cannot sample
// it, decoded.
enum class LevelDecode { None, PVRTC2, PVRTC4, ETC1 };

// The byte size of a block is blockSize * bitsPerPixel / 8: 32 * 2 / 8 = 8 for 2-bit PVRTC and 16
// * 4 / 8 = 8 for 4-bit PVRTC and ETC1. The defaults describe uncompressed data, where a block is
// a single pixel.
struct LevelShape {
    int blockSize = 1;   // pixels per block
    int blockWidth = 1;  // pixels across a block
    int blockHeight = 1;
    int bitsPerPixel = 0;
    LevelDecode decode = LevelDecode::None;
};

const char* softwareNotice(LevelDecode decode) {
    return decode == LevelDecode::ETC1
               ? "tess: Hardware ETC1 decoder not present. Using software decoder"
               : "tess: Hardware PVR decoder not present. Using software decoder";
}

} // namespace

// Fills _mipmaps from the payload already copied into _data, halving the size at each level. The
// last argument is ignored: the versions differ only in what the caller leaves in
// _numberOfMipmaps, which is an input here before it becomes the count of levels recorded. _width,
// _height and _data must be set first.
bool Image::walkPvrLevels(int formatKind, int bitsPerPixel, int64_t dataEnd, bool /*v3*/) {
    const ImageDeviceSupport& support = getDeviceSupport();
    LevelShape shape;
    shape.bitsPerPixel = bitsPerPixel;
    // formatKind is the number from levelKindFor, so the order of LevelDecode and the values
    // returned there have to change together. For compressed kinds the shape replaces the
    // bitsPerPixel argument.
    switch (static_cast<LevelDecode>(formatKind)) {
    case LevelDecode::PVRTC2:
        shape = {32, 8, 4, 2, support.pvrtc ? LevelDecode::None : LevelDecode::PVRTC2};
        break;
    case LevelDecode::PVRTC4:
        shape = {16, 4, 4, 4, support.pvrtc ? LevelDecode::None : LevelDecode::PVRTC4};
        break;
    case LevelDecode::ETC1:
        shape = {16, 4, 4, 4, support.etc ? LevelDecode::None : LevelDecode::ETC1};
        break;
    case LevelDecode::None:
        break;
    }
    int64_t offset = 0;
    int width = _width;
    int height = _height;
    int levels = 0;
    // Saved before the reset below, since the member is reused as the running count.
    const int wantedLevels = _numberOfMipmaps; // version 3: the header's count; version 2: -1
    _numberOfMipmaps = 0;
    // With a wanted count the walk goes by levels; with -1 it goes on until the data runs out.
    while (offset < dataEnd || (wantedLevels >= 0 && levels < wantedLevels)) {
        // Needed because bytes left after the last wanted level keep the loop condition true. A
        // wanted count of 0 stops here at once, with no level recorded.
        if (wantedLevels >= 0 && levels >= wantedLevels) {
            break;
        }
        if (levels >= MIPMAP_MAX) {
            // The level table holds MIPMAP_MAX records; deeper levels of a
            // version 2 file are not used.
            break;
        }
        int blocksAcross = width / shape.blockWidth;
        int blocksDown = height / shape.blockHeight;
        // PVRTC stores at least 2 x 2 blocks however small the level: a 4 x 4 level in 4-bit PVRTC
        // takes 4 * 8 = 32 bytes, while a 256 x 256 one takes 64 * 64 * 8 = 32768.
        blocksAcross = blocksAcross < 2 ? 2 : blocksAcross;
        blocksDown = blocksDown < 2 ? 2 : blocksDown;
        const int64_t levelBytes = int64_t(blocksAcross) * blocksDown *
                                   (int64_t(shape.blockSize) * shape.bitsPerPixel / 8);
        const int64_t remaining = dataEnd - offset;
        // Clamped so that a recorded level never reaches past the end of the data.
        const int64_t length = levelBytes < remaining ? levelBytes : remaining;

        if (shape.decode != LevelDecode::None) {
            tess::log("%s", softwareNotice(shape.decode));
            _unpack = true;
            const int64_t outBytes =
                int64_t(width) * height * (shape.decode == LevelDecode::ETC1 ? 3 : 4);
            // The software decoders read whole blocks: a cut level is refused.
            const int64_t needed =
                shape.decode == LevelDecode::ETC1
                    ? int64_t(etc1_get_encoded_data_size(uint32_t(width), uint32_t(height)))
                    : levelBytes;
            // Compared with remaining and not with length, which has already been cut down to fit
            // and would hide the shortage.
            if (needed > remaining) {
                tess::log("tess: Image: PVR level %d is cut short", levels);
                return false;
            }
            auto* pixels = new (std::nothrow) unsigned char[size_t(outBytes)];
            if (pixels == nullptr) {
                return false;
            }
            // The record and the count are set before decoding, so if the decoder fails the buffer
            // can still be found through _mipmaps.
            _mipmaps[levels].address = pixels;
            _mipmaps[levels].len = int(outBytes);
            ++_numberOfMipmaps;
            if (shape.decode == LevelDecode::ETC1) {
                if (etc1_decode_image(_data + offset, pixels, uint32_t(width), uint32_t(height), 3,
                                      uint32_t(width) * 3) != 0) {
                    return false;
                }
            } else if (!PVRTDecompressPVRTC(_data + offset, width, height, pixels,
                                            shape.decode == LevelDecode::PVRTC2)) {
                return false;
            }
        } else {
            // Without decoding, the level is only a pointer into _data, so it is valid just as
            // long as that buffer is.
            _mipmaps[levels].address = _data + offset;
            _mipmaps[levels].len = int(length);
            ++_numberOfMipmaps;
        }
        ++levels;
        offset += length;
        // Each side stops at 1, so a 256 x 4 image goes on through 32 x 1 and 16 x 1.
        width = width / 2 < 1 ? 1 : width / 2;
        height = height / 2 < 1 ? 1 : height / 2;
        // A level of zero bytes does not move offset, so without a wanted count the walk would
        // only go on recording the same address.
        if (length <= 0 && wantedLevels < 0) {
            break;
        }
    }
    if (_unpack) {
        // The compressed copy is no longer needed: level 0 becomes the data.
        free(_data);
        // _data and level 0 now share one buffer, which must be released only once. The other
        // levels have buffers of their own.
        _data = _mipmaps[0].address;
        _dataLen = _mipmaps[0].len;
    }
    return true;
}

bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen) {
    // Version 2 is tried first and recognised by its tag. A version 2 file refused for another
    // reason, such as its format, is still offered to the version 3 reader, so a version mismatch
    // warning may follow the real cause in the log.
    return initWithPVRv2Data(data, dataLen) || initWithPVRv3Data(data, dataLen);
}

// Returns the numeric values of LevelDecode; 0 stands for uncompressed data. Callers pass the
// format found in the file, not the device format, because the layout of the stored blocks depends
// on the file.
static int levelKindFor(PixelFormat format) {
    switch (format) {
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A: return 1;
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A: return 2;
    case PixelFormat::ETC: return 3;
    default: return 0;
    }
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen) {
    // The length is tested first so that the tag comparison stays inside the buffer.
    if (dataLen < kPvrHeaderLength || memcmp(data + kPvr2TagOffset, "PVR!", 4) != 0) {
        return false;
    }
    const ImageDeviceSupport& support = getDeviceSupport();
    // The premultiplied state comes from a setting here, not from the file, unlike version 3,
    // which has a header flag for it.
    _hasPremultipliedAlpha = _PVRHaveAlphaPremultiplied;
    const uint32_t flags = bytes::loadU32LE(data + kPvr2FlagsOffset);
    const auto formatCode = static_cast<PVR2TexturePixelFormat>(flags & kPvr2FormatMask);
    if ((flags & kPvr2FlippedFlag) != 0) {
        tess::log("tess: WARNING: Image is flipped. Regenerate it using PVRTexTool");
    }
    const uint32_t width = bytes::loadU32LE(data + kPvr2WidthOffset);
    const uint32_t height = bytes::loadU32LE(data + kPvr2HeightOffset);
    // Checked while the sizes are still unsigned, before the casts to int below. The 4 is the
    // bytes per pixel of RGBA8888, the largest output software decoding produces.
    if (!imagecodec::sizeAllowed(width, height, 4)) {
        return false;
    }
    // On a device without support for other sizes, both sides must already be powers of two: 256 x
    // 128 passes, 300 x 128 is refused.
    if (!support.npot && (int(width) != tsNextPOT(int(width)) ||
                          int(height) != tsNextPOT(int(height)))) {
        tess::log("tess: ERROR: Loading an NPOT texture (%dx%d) but is not supported on this "
                  "device",
                  int(width), int(height));
        return false;
    }
    auto found = v2_pixel_formathash.find(formatCode);
    // The lookup result is used only after the test for end(), and a null info covers both an
    // unknown code and a device format without a description.
    const PixelFormatInfo* info =
        found == v2_pixel_formathash.end()
            ? nullptr
            : findPixelFormatInfo(getDevicePixelFormat(found->second));
    if (info == nullptr) {
        tess::log("tess: WARNING: Unsupported PVR Pixel Format: 0x%02X. Re-encode it with a "
                  "OpenGL pixel format variant",
                  unsigned(formatCode));
        return false;
    }
    if (formatCode == PVR2TexturePixelFormat::BGRA8888 && !support.bgra8888) {
        tess::log("tess: Image. BGRA8888 not supported on this device");
        return false;
    }
    _renderFormat = getDevicePixelFormat(found->second);
    _width = int(width);
    _height = int(height);
    // Tells walkPvrLevels to find the number of levels from the data. It is set back to 0 if the
    // allocation fails, so that a negative count does not remain.
    _numberOfMipmaps = -1;
    if (!allocateData(dataLen - kPvrHeaderLength)) {
        _numberOfMipmaps = 0;
        return false;
    }
    memcpy(_data, data + kPvrHeaderLength, size_t(_dataLen));
    const int64_t declared = bytes::loadU32LE(data + kPvr2DataLengthOffset);
    // The smaller value wins: a declared 4096 bytes in a 5000 byte payload ends the walk at 4096,
    // and a declared length beyond the buffer is cut to what is there.
    const int64_t dataEnd = declared < _dataLen ? declared : _dataLen;
    return walkPvrLevels(levelKindFor(found->second), info->bpp, dataEnd, false);
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < kPvrHeaderLength) {
        return false;
    }
    // The first three bytes spell PVR and the fourth is the version number 3.
    if (memcmp(data, kPvr3Identifier, sizeof(kPvr3Identifier)) != 0) {
        tess::log("tess: WARNING: pvr file version mismatch");
        return false;
    }
    uint64_t pixelFormat = 0;
    if (!bytes::readU64LE(data, static_cast<size_t>(dataLen), static_cast<size_t>(kPvr3FormatOffset), &pixelFormat)) {
        return false;
    }
    auto found = v3_pixel_formathash.find(pixelFormat);
    const PixelFormatInfo* info =
        !testFormatForPvr3TCSupport(pixelFormat) || found == v3_pixel_formathash.end()
            ? nullptr
            : findPixelFormatInfo(getDevicePixelFormat(found->second));
    if (info == nullptr) {
        tess::log("tess: WARNING: Unsupported PVR Pixel Format: 0x%016llX. Re-encode it with a "
                  "OpenGL pixel format variant",
                  static_cast<unsigned long long>(pixelFormat));
        return false;
    }
    if (pixelFormat == BGRA8888 && !getDeviceSupport().bgra8888) {
        tess::log("tess: Image. BGRA8888 not supported on this device");
        return false;
    }
    const uint32_t flags = bytes::loadU32LE(data + kPvr3FlagsOffset);
    if ((flags & kPvr3PremultipliedFlag) != 0) {
        _hasPremultipliedAlpha = true;
    }
    const uint32_t width = bytes::loadU32LE(data + kPvr3WidthOffset);
    const uint32_t height = bytes::loadU32LE(data + kPvr3HeightOffset);
    if (!imagecodec::sizeAllowed(width, height, 4)) {
        return false;
    }
    const uint32_t metadataLength = bytes::loadU32LE(data + kPvr3MetadataLengthOffset);
    // Equality is refused too, so at least one byte of pixel data remains. With 100 bytes in all,
    // 47 of metadata leave one byte and 48 are refused. This also keeps the size passed to
    // allocateData positive.
    if (int64_t(metadataLength) >= dataLen - kPvrHeaderLength) {
        return false;
    }
    const uint32_t mipCount = bytes::loadU32LE(data + kPvr3MipCountOffset);
    // Compared as unsigned before the cast to int. A huge count is refused here; as an int it
    // could turn negative, and walkPvrLevels reads a negative count as unknown.
    if (mipCount >= uint32_t(MIPMAP_MAX)) {
        assertFailed("Image: Maximum number of mimpaps reached. Increate the TS_MIPMAP_MAX value");
        return false;
    }
    _renderFormat = getDevicePixelFormat(found->second);
    _width = int(width);
    _height = int(height);
    // The header and metadata are skipped, so offset 0 in _data is the first byte of level 0, as
    // walkPvrLevels expects.
    const int64_t payloadOffset = kPvrHeaderLength + metadataLength;
    if (!allocateData(dataLen - payloadOffset)) {
        return false;
    }
    memcpy(_data, data + payloadOffset, size_t(_dataLen));
    // The walk takes this as the number of levels wanted and replaces it with the number it
    // records, so it must be set just before the call.
    _numberOfMipmaps = int(mipCount);
    return walkPvrLevels(levelKindFor(found->second), info->bpp, _dataLen, true);
}

} // namespace tess
