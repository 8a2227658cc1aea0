// The GPU block-texture containers: PKM (ETC1), DDS (S3TC) and KTX (ATC).
// Each keeps the compressed levels when the device samples the family and
// decodes them in software otherwise. Every header, level and mip count is
// checked against the buffer and the image limits first.
#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/image/BlockDecoders.h"
#include "engine/renderer/image/ImageCodec.h"
#include "engine/renderer/image/etc1.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tess {

namespace {

// Offsets count from the start of the file, so they include the 4-byte magic in front of the
// 124-byte DDS header.
constexpr int64_t kDdsHeaderLength = 128;
constexpr int64_t kDdsHeightOffset = 12;
constexpr int64_t kDdsWidthOffset = 16;
constexpr int64_t kDdsMipCountOffset = 28;
constexpr int64_t kDdsFourCCOffset = 84;

constexpr int64_t kKtxHeaderLength = 64;
constexpr int64_t kKtxInternalFormatOffset = 28;
constexpr int64_t kKtxWidthOffset = 36;
constexpr int64_t kKtxHeightOffset = 40;
constexpr int64_t kKtxMipCountOffset = 56;
constexpr int64_t kKtxKeyValueBytesOffset = 60;
// In KTX a 4-byte size word stands before the data of each level. It is skipped, not read: level
// sizes are computed from the dimensions instead.
constexpr int64_t kKtxLevelSizeWordLength = 4;

constexpr uint32_t kGLAtcRgb = 0x8C92;
constexpr uint32_t kGLAtcExplicitAlpha = 0x8C93;
constexpr uint32_t kGLAtcInterpolatedAlpha = 0x87EE;

// Puts the first character in the lowest byte, to match a field read with loadU32LE: DXT1 becomes
// 0x31545844. The uint8_t casts keep a negative char from spreading its sign into the higher
// bytes.
constexpr uint32_t makeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kFourCCDxt1 = makeFourCC('D', 'X', 'T', '1');
constexpr uint32_t kFourCCDxt3 = makeFourCC('D', 'X', 'T', '3');
constexpr uint32_t kFourCCDxt5 = makeFourCC('D', 'X', 'T', '5');

// One block family in a container: how to decode a level in software.
using LevelDecoder = void (*)(const uint8_t* source, uint8_t* decoded, int width, int height,
                              int flag);

// What readBlockLevels needs to know about a file, filled in by the DDS and KTX readers from their
// headers. It owns nothing, and the width, height and mip count are raw header values until
// readBlockLevels has checked them.
struct BlockContainer {
    const char* familyName;        // "S3TC" or "ATITC", for the log
    int64_t firstLevelOffset;      // where level 0's blocks start
    int64_t levelGap;              // bytes skipped after each level
    uint32_t width;
    uint32_t height;
    uint32_t mipCount;
    int blockBytes;                // 0 for an unknown variant
    bool hardware;
    PixelFormat hardwareFormat;    // NONE for an unknown variant
    int decodeFlag;                // 0 for an unknown variant
    LevelDecoder decoder;
};

// Gives the S3TC decoder the LevelDecoder signature. The cast back to the enum is valid because
// readBlockLevels skips the decoder when the flag is 0.
void decodeS3tcLevel(const uint8_t* source, uint8_t* decoded, int width, int height, int flag) {
    s3tc_decode(source, decoded, width, height, static_cast<S3TCDecodeFlag>(flag));
}

void decodeAtitcLevel(const uint8_t* source, uint8_t* decoded, int width, int height, int flag) {
    atitc_decode(source, decoded, width, height, static_cast<ATITCDecodeFlag>(flag));
}

} // namespace

// Shared walk of DDS and KTX levels; fills the image or refuses the file.
static bool readBlockLevels(const unsigned char* data, int64_t dataLen,
                            const BlockContainer& container, unsigned char** outData,
                            int64_t* outDataLen, _MipmapInfo* mipmaps, int* mipCount,
                            PixelFormat* renderFormat) {
    // Comes first because the level arithmetic below relies on bounded sides. Four bytes per pixel
    // is the decoded size, and the limit applies even when the blocks are kept compressed.
    if (!imagecodec::sizeAllowed(container.width, container.height, 4)) {
        return false;
    }
    // The second loop writes mipmaps[i] for each level, so the count from the file has to be
    // bounded before it.
    if (container.mipCount > uint32_t(Image::MIPMAP_MAX)) {
        tess::log("tess: Image: %s file with %u mip levels refused (at most %d)",
                  container.familyName, container.mipCount, Image::MIPMAP_MAX);
        return false;
    }
    // Keeps dataLen - sourceOffset from starting out negative. An offset equal to dataLen passes
    // here and is left to the later checks.
    if (container.firstLevelOffset > dataLen) {
        return false;
    }
    // Size every level against the buffer before allocating anything.
    int64_t decodedTotal = 0;
    int64_t sourceOffset = container.firstLevelOffset;
    {
        uint32_t w = container.width;
        uint32_t h = container.height;
        // A side that has shrunk to 0 counts as 1 while the other is still larger, and the walk
        // ends once both are 0, whatever the header claims. An 8 x 2 picture with 10 declared
        // levels yields 8 x 2, 4 x 1, 2 x 1 and 1 x 1. The second loop must step in the same way,
        // since it relies on the sizes checked here.
        for (uint32_t i = 0; i < container.mipCount && (w != 0 || h != 0); ++i) {
            w = w == 0 ? 1 : w;
            h = h == 0 ? 1 : h;
            // Sides round up to whole blocks: with 8-byte blocks, 8 x 8 takes 2 * 2 * 8 = 32 bytes
            // and 2 x 2 still takes 8.
            const int64_t levelBytes =
                int64_t((w + 3) / 4) * ((h + 3) / 4) * container.blockBytes;
            // Subtracting keeps the comparison free of overflow. If a level gap has carried
            // sourceOffset past the end, the right side is negative and the level is refused as
            // well.
            if (levelBytes > dataLen - sourceOffset) {
                tess::log("tess: Image: %s level %u is cut short", container.familyName, i);
                return false;
            }
            sourceOffset += levelBytes;
            // The gap is counted between levels and not after the last one, so a file may end
            // right at its last block.
            if (i + 1 < container.mipCount) {
                sourceOffset += container.levelGap;
            }
            decodedTotal += int64_t(w) * h * 4;
            w >>= 1;
            h >>= 1;
        }
    }

    if (container.hardware) {
        *outDataLen = dataLen - container.firstLevelOffset;
        if (*outDataLen <= 0) {
            return false;
        }
        *outData = static_cast<unsigned char*>(malloc(size_t(*outDataLen)));
        if (*outData == nullptr) {
            return false;
        }
        // Copies everything from the first level to the end of the file, gap words included, so
        // level offsets in the copy equal those in the file.
        memcpy(*outData, data + container.firstLevelOffset, size_t(*outDataLen));
        // For an unknown variant the render format keeps the value it had before the call.
        if (container.hardwareFormat != PixelFormat::NONE) {
            *renderFormat = container.hardwareFormat;
        }
    } else {
        // sizeAllowed covered level 0 alone, and smaller levels can push the sum over the limit:
        // 8192 x 8192 is exactly 256 MiB, so one further level is refused. The buffer is zeroed
        // because the decoders leave pixels outside whole blocks untouched.
        if (decodedTotal <= 0 || decodedTotal > imagecodec::kMaxImageBytes) {
            return false;
        }
        *outDataLen = decodedTotal;
        *outData = static_cast<unsigned char*>(calloc(size_t(decodedTotal), 1));
        if (*outData == nullptr) {
            return false;
        }
        *renderFormat = PixelFormat::RGBA8888;
    }

    uint32_t w = container.width;
    uint32_t h = container.height;
    int64_t source = 0; // relative to the first level
    int64_t decodedOffset = 0;
    for (uint32_t i = 0; i < container.mipCount && (w != 0 || h != 0); ++i) {
        w = w == 0 ? 1 : w;
        h = h == 0 ? 1 : h;
        const int64_t levelBytes = int64_t((w + 3) / 4) * ((h + 3) / 4) * container.blockBytes;
        if (container.hardware) {
            if (std::strcmp(container.familyName, "ATITC") == 0) {
                tess::log("this is atitc H decode");
            }
            // The level addresses point into the one allocation in *outData, so they are valid
            // just as long as it is and must not be freed on their own.
            mipmaps[i].address = *outData + source;
            mipmaps[i].len = static_cast<int>(levelBytes);
        } else {
            tess::log("tess: Hardware %s decoder not present. Using software decoder",
                      container.familyName);
            const int64_t decodedBytes = int64_t(w) * h * 4;
            // An unknown variant has no decoder to run; its levels are still recorded and keep
            // their zeroed pixels.
            if (container.decodeFlag != 0) {
                container.decoder(data + container.firstLevelOffset + source,
                                  *outData + decodedOffset, int(w), int(h),
                                  container.decodeFlag);
            }
            mipmaps[i].address = *outData + decodedOffset;
            // Fits an int, since sizeAllowed held level 0 to 256 MiB and later levels are no
            // larger.
            mipmaps[i].len = static_cast<int>(decodedBytes);
            decodedOffset += decodedBytes;
        }
        *mipCount = int(i) + 1;
        // Here the gap is added after the last level too, but that offset is not used again.
        source += levelBytes + container.levelGap;
        w >>= 1;
        h >>= 1;
    }
    return true;
}

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen) {
    // The length is tested first because etc1_pkm_is_valid reads the header bytes.
    if (dataLen < ssize_t(ETC_PKM_HEADER_SIZE) || etc1_pkm_is_valid(data) == 0) {
        return false;
    }
    const uint32_t width = etc1_pkm_get_width(data);
    const uint32_t height = etc1_pkm_get_height(data);
    if (width == 0 || height == 0) {
        return false;
    }
    if (getDeviceSupport().etc) {
        return false;
    }
    // The size limit goes first so that the encoded size is computed from bounded sides. ETC1
    // decodes to RGB without alpha, hence 3 bytes per pixel here and in the allocation and row
    // stride below.
    if (!imagecodec::sizeAllowed(width, height, 3) ||
        int64_t(etc1_get_encoded_data_size(width, height)) > dataLen - ETC_PKM_HEADER_SIZE) {
        return false;
    }
    tess::log("tess: Hardware ETC1 decoder not present. Using software decoder");
    _width = int(width);
    _height = int(height);
    _renderFormat = PixelFormat::RGB888;
    if (!allocateData(int64_t(width) * height * 3)) {
        return false;
    }
    if (etc1_decode_image(data + ETC_PKM_HEADER_SIZE, _data, width, height, 3, width * 3) != 0) {
        // Pointer and length are reset together with the free, so the image does not keep pointing
        // at released pixels.
        free(_data);
        _data = nullptr;
        _dataLen = 0;
        return false;
    }
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < kDdsHeaderLength) {
        return false;
    }
    BlockContainer dds{};
    dds.familyName = "S3TC";
    dds.firstLevelOffset = kDdsHeaderLength;
    dds.levelGap = 0;
    dds.height = bytes::loadU32LE(data + kDdsHeightOffset);
    dds.width = bytes::loadU32LE(data + kDdsWidthOffset);
    dds.mipCount = bytes::loadU32LE(data + kDdsMipCountOffset);
    // A DDS file without mipmaps may store 0 here; it still holds its base level.
    dds.mipCount = dds.mipCount == 0 ? 1 : dds.mipCount;
    const uint32_t fourCC = bytes::loadU32LE(data + kDdsFourCCOffset);
    // An unknown FourCC is sized with 16-byte blocks rather than 0, so its levels must still fit
    // the file. Its decode flag of 0 then keeps the software path from decoding them.
    dds.blockBytes = fourCC == kFourCCDxt1 ? kBlockBytesNoAlpha : kBlockBytesWithAlpha;
    dds.hardware = getDeviceSupport().s3tc;
    dds.hardwareFormat = fourCC == kFourCCDxt1   ? PixelFormat::S3TC_DXT1
                         : fourCC == kFourCCDxt3 ? PixelFormat::S3TC_DXT3
                         : fourCC == kFourCCDxt5 ? PixelFormat::S3TC_DXT5
                                                 : PixelFormat::NONE;
    dds.decodeFlag = fourCC == kFourCCDxt1   ? int(S3TCDecodeFlag::DXT1)
                     : fourCC == kFourCCDxt3 ? int(S3TCDecodeFlag::DXT3)
                     : fourCC == kFourCCDxt5 ? int(S3TCDecodeFlag::DXT5)
                                             : 0;
    dds.decoder = decodeS3tcLevel;
    _width = int(dds.width);
    _height = int(dds.height);
    return readBlockLevels(data, dataLen, dds, &_data, &_dataLen, _mipmaps, &_numberOfMipmaps,
                           &_renderFormat);
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < kKtxHeaderLength) {
        return false;
    }
    BlockContainer ktx{};
    ktx.familyName = "ATITC";
    const uint32_t keyValueBytes = bytes::loadU32LE(data + kKtxKeyValueBytesOffset);
    // Compared in 64 bits, so a length near 4 GiB cannot wrap. A 1000-byte file allows up to 1000
    // - 64 - 4 = 932 bytes; a file of 64 to 67 bytes makes the right side negative and is refused
    // even with no key data.
    if (int64_t(keyValueBytes) > dataLen - kKtxHeaderLength - kKtxLevelSizeWordLength) {
        return false;
    }
    // Steps over the header, the key data and the size word of level 0. The words of later levels
    // are covered by levelGap.
    ktx.firstLevelOffset = kKtxHeaderLength + keyValueBytes + kKtxLevelSizeWordLength;
    ktx.levelGap = kKtxLevelSizeWordLength;
    ktx.width = bytes::loadU32LE(data + kKtxWidthOffset);
    ktx.height = bytes::loadU32LE(data + kKtxHeightOffset);
    ktx.mipCount = bytes::loadU32LE(data + kKtxMipCountOffset);
    const uint32_t internalFormat = bytes::loadU32LE(data + kKtxInternalFormatOffset);
    switch (internalFormat) {
    case kGLAtcRgb:
        ktx.blockBytes = kBlockBytesNoAlpha;
        ktx.hardwareFormat = PixelFormat::ATC_RGB;
        ktx.decodeFlag = int(ATITCDecodeFlag::ATC_RGB);
        break;
    case kGLAtcExplicitAlpha:
        ktx.blockBytes = kBlockBytesWithAlpha;
        ktx.hardwareFormat = PixelFormat::ATC_EXPLICIT_ALPHA;
        ktx.decodeFlag = int(ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
        break;
    case kGLAtcInterpolatedAlpha:
        ktx.blockBytes = kBlockBytesWithAlpha;
        ktx.hardwareFormat = PixelFormat::ATC_INTERPOLATED_ALPHA;
        ktx.decodeFlag = int(ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
        break;
    // An unknown format is not refused at this point. With blockBytes 0 its levels take up no
    // source bytes, and the decode flag of 0 skips the decoder.
    default:
        ktx.blockBytes = 0;
        ktx.hardwareFormat = PixelFormat::NONE;
        ktx.decodeFlag = 0;
        break;
    }
    ktx.hardware = getDeviceSupport().atitc;
    ktx.decoder = decodeAtitcLevel;
    _width = int(ktx.width);
    _height = int(ktx.height);
    return readBlockLevels(data, dataLen, ktx, &_data, &_dataLen, _mipmaps, &_numberOfMipmaps,
                           &_renderFormat);
}

} // namespace tess
