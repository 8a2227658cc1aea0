// The GPU texture containers and the TGA reader, on fixtures built here
// byte by byte so that every decoded pixel is known in advance.
#include "engine/renderer/Image.h"
#include "engine/renderer/image/BlockDecoders.h"
#include "engine/renderer/image/PVRTDecompress.h"
#include "engine/renderer/image/TGAlib.h"
#include "engine/renderer/image/etc1.h"

#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tess::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes little-endian regardless of the host, and grows the buffer with zero bytes when the four
// bytes would run past its end. Passing the current size as the offset therefore appends, which
// ktxFile relies on for its level sizes.
void putU32(Bytes& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) {
        bytes.resize(at + 4);
    }
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = uint8_t(value >> (8 * i));
    }
}
// The low word goes first, so the eight bytes form one little-endian 64-bit value.
void putU64(Bytes& bytes, size_t at, uint64_t value) {
    putU32(bytes, at, uint32_t(value));
    putU32(bytes, at + 4, uint32_t(value >> 32));
}
void append(Bytes& bytes, const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

// Counts lines equal to the whole text, so a test can check how many times a message was logged
// and not just that it appeared.
long countLines(const LogCapture& log, const std::string& line) {
    const std::vector<std::string> lines = log.lines();
    return long(std::count(lines.begin(), lines.end(), line));
}

bool decodeBytes(Image* image, const Bytes& bytes) {
    return image->initWithImageData(bytes.data(), ssize_t(bytes.size()));
}

// Every prefix and single-byte damage must be refused or decoded, never
// read outside the buffer.
void expectSurvivesDamage(const Bytes& bytes) {
    // The step is 1 for files under 113 bytes, so those are cut at every length from 0 up. Longer
    // files are sampled: 160 bytes gives a step of 2 and 80 cuts. The result is dropped because
    // both answers are acceptable here.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 113) {
        ImageHolder image;
        (void)image->initWithImageData(bytes.data(), ssize_t(cut));
    }
    // Each round damages a fresh copy, so exactly one byte differs from the good file. The limit
    // of 160 covers the 128-byte DDS header plus four DXT1 blocks, the largest header built here.
    for (size_t at = 0; at < std::min<size_t>(bytes.size(), 160); ++at) {
        Bytes damaged = bytes;
        damaged[at] = uint8_t(~damaged[at]);
        ImageHolder image;
        (void)image->initWithImageData(damaged.data(), ssize_t(damaged.size()));
    }
}

class ImageCompressedTest : public ::testing::Test {
protected:
    // Both settings are static on Image and would otherwise leak into the next test. Resetting
    // them here also works when an ASSERT leaves the test body early.
    void TearDown() override {
        Image::setDeviceSupport(ImageDeviceSupport());
        Image::setPVRImagesHavePremultipliedAlpha(false);
    }
};

// --- TGA -------------------------------------------------------------------

Bytes tgaHeader(uint8_t type, int16_t width, int16_t height, uint8_t depth, uint8_t descriptor) {
    // The bytes left at zero include the identifier length and the colour map fields, so pixel
    // data can be appended straight after byte 18. Sizes are signed so that a test can ask for a
    // negative one: a width of -2 is stored as FE FF.
    Bytes header(18, 0);
    header[2] = type;
    header[12] = uint8_t(width);
    header[13] = uint8_t(uint16_t(width) >> 8);
    header[14] = uint8_t(height);
    header[15] = uint8_t(uint16_t(height) >> 8);
    header[16] = depth;
    header[17] = descriptor;
    return header;
}

// Needs a non-null buffer, because a null one makes tgaLoadBuffer return null and the status read
// would then crash. Faulty files still yield an object, which has to be destroyed; the status is
// copied out before that.
int tgaStatus(const Bytes& bytes) {
    sImageTGA* tga = tgaLoadBuffer(bytes.data(), ssize_t(bytes.size()));
    int status = tga->status;
    tgaDestroy(tga);
    return status;
}

// Each header differs from a usable one in a single respect: one byte too short, an indexed type,
// a compressed type that is not supported, no pixels after the header, a negative width, a zero
// height. Changing the order of checks in the reader can change which status comes back.
TEST_F(ImageCompressedTest, TgaHeaderFaultsHaveTheirStatus) {
    EXPECT_EQ(tgaStatus(Bytes(17, 0)), TGA_ERROR_MEMORY);
    EXPECT_EQ(tgaStatus(tgaHeader(1, 2, 2, 24, 0)), TGA_ERROR_INDEXED_COLOR);
    EXPECT_EQ(tgaStatus(tgaHeader(9, 2, 2, 24, 0)), TGA_ERROR_COMPRESSED_FILE);
    EXPECT_EQ(tgaStatus(tgaHeader(2, 2, 2, 24, 0)), TGA_ERROR_READING_FILE);
    EXPECT_EQ(tgaStatus(tgaHeader(2, -2, 2, 24, 0)), TGA_ERROR_MEMORY);
    EXPECT_EQ(tgaStatus(tgaHeader(2, 2, 0, 24, 0)), TGA_ERROR_MEMORY);
    EXPECT_EQ(tgaLoadBuffer(nullptr, 10), nullptr);
}

TEST_F(ImageCompressedTest, TgaRowsEndBottomFirstWithRedAndBlueExchanged) {
    // File pixels are B, G, R; rows 1 and 2 in file order.
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Descriptor bit 0x20 marks a file whose top row comes first. Such a file has its rows
    // swapped, while a file without the bit keeps its order, so both end with the bottom row first
    // in memory.
    for (uint8_t descriptor : {uint8_t(0x20), uint8_t(0x00)}) {
        SCOPED_TRACE(int(descriptor));
        Bytes file = tgaHeader(2, 2, 2, 24, descriptor);
        append(file, pixels);
        LogCapture log;
        ImageHolder image;
        ASSERT_TRUE(decodeBytes(image.image, file));
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
        EXPECT_EQ(image->getFileType(), Image::TGA);
        EXPECT_FALSE(image->hasPremultipliedAlpha());
        // The file bytes 1, 2, 3 become 3, 2, 1: the outer two channels change places and green
        // stays where it is.
        const Bytes first = {3, 2, 1, 6, 5, 4};
        const Bytes second = {9, 8, 7, 12, 11, 10};
        Bytes want = descriptor == 0x20 ? second : first;
        append(want, descriptor == 0x20 ? first : second);
        EXPECT_EQ(pixelsOf(image.image), want);
        // decodeBytes passes only data and a length, so there is no file name whose suffix could
        // match, and the warning is expected even though decoding succeeds.
        EXPECT_TRUE(log.contains("Image WARNING: the image file suffix is not tga, but parsed as "
                                 "a tga image file. FILE: "));
    }
}

TEST_F(ImageCompressedTest, TgaRunLengthPacketsRepeatAndCopy) {
    Bytes file = tgaHeader(10, 7, 1, 24, 0);
    // The top bit of a packet byte marks a run and the low seven bits hold the count minus one:
    // 0x83 is a run of 3 + 1 = 4 pixels and 0x02 is 2 + 1 = 3 literal ones. Together they fill the
    // 7 x 1 picture exactly.
    append(file, {0x83, 10, 20, 30});                      // run of 4
    append(file, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9});       // 3 raw pixels
    ImageHolder image;
    ASSERT_TRUE(decodeBytes(image.image, file));
    EXPECT_EQ(pixelsOf(image.image), (Bytes{30, 20, 10, 30, 20, 10, 30, 20, 10, 30, 20, 10,
                                            3, 2, 1, 6, 5, 4, 9, 8, 7}));
}

TEST_F(ImageCompressedTest, TruncatedOrOverlongRunLengthDataStaysInsideThePicture) {
    {
        Bytes file = tgaHeader(10, 4, 1, 24, 0);
        // The run fills two pixels, then a literal packet promises two more but supplies a single
        // byte. That partial pixel is not copied, the rest stays zero and the load still succeeds,
        // unlike an uncompressed file without its pixels, which gets TGA_ERROR_READING_FILE.
        append(file, {0x81, 10, 20, 30, 0x01, 1});  // second packet cut short
        ImageHolder image;
        ASSERT_TRUE(decodeBytes(image.image, file));
        EXPECT_EQ(pixelsOf(image.image), (Bytes{30, 20, 10, 30, 20, 10, 0, 0, 0, 0, 0, 0}));
    }
    {
        // A run of 128 pixels into a 2 x 1 picture is cut at its end.
        Bytes file = tgaHeader(10, 2, 1, 32, 0);
        // 0xFF means 127 + 1 = 128 pixels, of which two fit. At 32 bits the red and blue bytes are
        // exchanged and the fourth byte, alpha, keeps its place.
        append(file, {0xFF, 1, 2, 3, 4});
        ImageHolder image;
        ASSERT_TRUE(decodeBytes(image.image, file));
        EXPECT_EQ(pixelsOf(image.image), (Bytes{3, 2, 1, 4, 3, 2, 1, 4}));
    }
}

TEST_F(ImageCompressedTest, TgaDepthsMapToFormatsOrAreRefused) {
    {
        // Sixteen-bit pixels pass through byte for byte, with no channel exchange.
        Bytes file = tgaHeader(2, 2, 1, 16, 0);
        append(file, {0x12, 0x34, 0x56, 0x78});
        ImageHolder image;
        ASSERT_TRUE(decodeBytes(image.image, file));
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB5A1);
        EXPECT_EQ(pixelsOf(image.image), (Bytes{0x12, 0x34, 0x56, 0x78}));
    }
    {
        // Eight bits under type 2 claims true colour, for which there is no matching pixel format,
        // so the image refuses it. The same depth under type 3 below is greyscale and maps to I8.
        Bytes file = tgaHeader(2, 2, 1, 8, 0);
        append(file, {1, 2});
        LogCapture log;
        ImageHolder image;
        EXPECT_FALSE(decodeBytes(image.image, file));
        EXPECT_TRUE(log.contains("Image WARNING: unsupport true color tga data pixel format. FILE: "));
    }
    {
        Bytes file = tgaHeader(3, 2, 1, 8, 0);
        append(file, {1, 2});
        ImageHolder image;
        ASSERT_TRUE(decodeBytes(image.image, file));
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::I8);
    }
}

TEST_F(ImageCompressedTest, TgaGreyscaleWeightsTruncate) {
    Bytes file = tgaHeader(2, 1, 1, 24, 0);
    append(file, {50, 200, 100});  // B, G, R -> (100, 200, 50)
    // The loader has already put the channels in R, G, B order, so the conversion sees (100, 200,
    // 50). With weights 0.30, 0.59 and 0.11 that is 30 + 118 + 5.5 = 153.5, and 153 shows that the
    // fraction is dropped, not rounded.
    sImageTGA* tga = tgaLoadBuffer(file.data(), ssize_t(file.size()));
    ASSERT_EQ(tga->status, TGA_OK);
    tgaRGBtogreyscale(tga);
    // The conversion also updates depth and type, so that the structure describes the one-byte
    // greyscale pixels it now holds.
    EXPECT_EQ(tga->pixelDepth, 8);
    EXPECT_EQ(tga->type, 3);
    EXPECT_EQ(tga->imageData[0], 153);
    tgaDestroy(tga);
}

// --- ETC1 and PKM -----------------------------------------------------------

// Individual mode, both halves base nibble 8 (136), codeword 0, all
// modifier indices 0 (+2): every pixel 138.
const Bytes kFlatEtcBlock = {0x88, 0x88, 0x88, 0x00, 0, 0, 0, 0};

TEST_F(ImageCompressedTest, EtcBlockDecodesItsBaseColourPlusModifier) {
    // One block decodes to 4 x 4 pixels of three bytes, tightly packed: 48 bytes.
    uint8_t out[48];
    etc1_decode_block(kFlatEtcBlock.data(), out);
    EXPECT_TRUE(std::all_of(out, out + 48, [](uint8_t v) { return v == 138; }));
    // Index 3 (-b = -8) for pixel (1, 0): low bit k = y + 4x = 4 and bit k + 16.
    Bytes block = kFlatEtcBlock;
    // The block is stored big-endian, so its low word occupies bytes 4 to 7 with bits 16-23 in
    // byte 5 and bits 0-7 in byte 7. Value 0x10 is bit 4 of each byte, giving bits 20 and 4.
    block[5] = 0x10;  // bit 20 of the low word
    block[7] = 0x10;  // bit 4
    etc1_decode_block(block.data(), out);
    // Output runs row by row, so byte 3 starts pixel (1, 0). Pixel (0, 0) is checked as well, to
    // show that its index was left alone.
    EXPECT_EQ(out[3], 136 - 8);
    EXPECT_EQ(out[0], 138);
}

TEST_F(ImageCompressedTest, EtcSizesAndPixelSizeChecks) {
    // Sizes round up to whole 4 x 4 blocks of 8 bytes: 5 x 3 is padded to 8 x 4, which is two
    // blocks.
    EXPECT_EQ(etc1_get_encoded_data_size(5, 3), 16u);
    EXPECT_EQ(etc1_get_encoded_data_size(4, 4), 8u);
    uint8_t in[64] = {};
    uint8_t out[64] = {};
    // Four bytes per pixel is refused in both directions. Both calls share one output buffer, so
    // the zero check after them proves that neither wrote anything before returning -1.
    EXPECT_EQ(etc1_encode_image(in, 4, 4, 4, 16, out), -1);
    EXPECT_EQ(etc1_decode_image(in, out, 4, 4, 4, 16), -1);
    EXPECT_TRUE(std::all_of(out, out + 64, [](uint8_t v) { return v == 0; }));
}

TEST_F(ImageCompressedTest, EtcEncoderRoundTripsFlatColours) {
    for (const Bytes& colour : {Bytes{138, 138, 138}, Bytes{200, 40, 90}, Bytes{0, 255, 17}}) {
        Bytes picture;
        for (int i = 0; i < 16; ++i) {
            append(picture, colour);
        }
        uint8_t encoded[8];
        ASSERT_EQ(etc1_encode_image(picture.data(), 4, 4, 3, 12, encoded), 0);
        uint8_t decoded[48];
        etc1_decode_block(encoded, decoded);
        for (int i = 0; i < 48; ++i) {
            // ETC1 keeps its base colours at four or five bits per channel and adds one shared
            // modifier to all three, so an exact round trip cannot be expected; 6 is the error
            // allowed for each channel.
            EXPECT_NEAR(decoded[i], colour[i % 3], 6) << "byte " << i;
        }
    }
}

TEST_F(ImageCompressedTest, PkmOfFiveByThreeDecodesToRgb888) {
    // The PKM header takes 16 bytes and the blocks follow directly. The 5 x 3 picture needs two
    // blocks, but the decoded image drops the padding and holds 5 * 3 * 3 = 45 bytes.
    Bytes file(16, 0);
    etc1_pkm_format_header(file.data(), 5, 3);
    EXPECT_NE(etc1_pkm_is_valid(file.data()), 0);
    append(file, kFlatEtcBlock);
    append(file, kFlatEtcBlock);
    LogCapture log;
    ImageHolder image;
    ASSERT_TRUE(decodeBytes(image.image, file));
    EXPECT_EQ(image->getFileType(), Image::ETC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(image->getDataLen(), 45);
    EXPECT_EQ(pixelsOf(image.image), Bytes(45, 138));
    EXPECT_TRUE(log.contains("tess: Hardware ETC1 decoder not present. Using software decoder"));
    // One block short, or a device that samples ETC1 itself: refused.
    ImageHolder shortImage;
    EXPECT_FALSE(shortImage->initWithImageData(file.data(), ssize_t(file.size() - 8)));
    // The flags are positional: the second stands for ETC1, the third for S3TC and the fourth for
    // ATC in the tests below. Reordering the fields of ImageDeviceSupport would silently change
    // what these tests ask for.
    Image::setDeviceSupport({false, true, false, false, false, true});
    ImageHolder hardware;
    EXPECT_FALSE(decodeBytes(hardware.image, file));
}

// --- DDS and KTX -------------------------------------------------------------

Bytes ddsFile(uint32_t width, uint32_t height, uint32_t mipCount, const char* fourCC,
              const Bytes& levels) {
    // Offsets count from the "DDS " tag, height is stored before width, and the levels start at
    // byte 128. Fields not written stay zero and the decoder accepts that. The fourCC argument
    // must supply at least four characters, since four are copied without a check.
    Bytes file(128, 0);
    memcpy(file.data(), "DDS ", 4);
    putU32(file, 12, height);
    putU32(file, 16, width);
    putU32(file, 28, mipCount);
    memcpy(file.data() + 84, fourCC, 4);
    append(file, levels);
    return file;
}

// Builds the 8-byte colour block: two little-endian endpoints, then sixteen 2-bit indices with
// pixel 0 in the lowest bits, so 3u << 2 gives index 3 to pixel 1. It also serves as the colour
// half of a DXT5 block and as an ATC block.
Bytes dxt1Block(uint16_t c0, uint16_t c1, uint32_t indices) {
    Bytes block(8, 0);
    block[0] = uint8_t(c0);
    block[1] = uint8_t(c0 >> 8);
    block[2] = uint8_t(c1);
    block[3] = uint8_t(c1 >> 8);
    putU32(block, 4, indices);
    return block;
}

// Valid only for four-byte pixels and for the first level, with x and y inside the image; nothing
// is checked.
const uint8_t* pixelAt(Image* image, int x, int y) {
    return image->getData() + (size_t(y) * image->getWidth() + x) * 4;
}

TEST_F(ImageCompressedTest, Dxt1DecodesOpaqueAndTransparentBlocks) {
    Bytes levels;
    // Blocks are stored row by row. In this 8 x 8 picture the second covers x from 4 to 7, so its
    // pixel 1 is at (5, 0), and the third starts at (0, 4).
    append(levels, dxt1Block(0xF800, 0x001F, 0));           // c0 > c1: all red
    append(levels, dxt1Block(0x001F, 0xF800, 3u << 2));     // c0 <= c1: pixel 1 index 3
    append(levels, dxt1Block(0x07E0, 0x07E0, 0));
    append(levels, dxt1Block(0x07E0, 0x07E0, 0));
    Bytes file = ddsFile(8, 8, 0, "DXT1", levels);
    LogCapture log;
    ImageHolder image;
    ASSERT_TRUE(decodeBytes(image.image, file));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->getNumberOfMipmaps(), 1);  // mip count 0 reads one level
    // Five-bit red 31 is expected as 31 * 8 = 248, while six-bit green 63 further down is expected
    // as the full 255. The decoder widens the two channel sizes differently, and these values hold
    // it to that.
    EXPECT_EQ(Bytes(pixelAt(image.image, 0, 0), pixelAt(image.image, 0, 0) + 4),
              (Bytes{248, 0, 0, 255}));
    // When c0 <= c1, index 3 stands for transparent black instead of a fourth blended colour, so
    // alpha is zero here as well.
    EXPECT_EQ(Bytes(pixelAt(image.image, 5, 0), pixelAt(image.image, 5, 0) + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(pixelAt(image.image, 4, 0), pixelAt(image.image, 4, 0) + 4),
              (Bytes{0, 0, 248, 255}));
    EXPECT_EQ(Bytes(pixelAt(image.image, 0, 4), pixelAt(image.image, 0, 4) + 4),
              (Bytes{0, 255, 0, 255}));
    EXPECT_TRUE(log.contains("tess: Hardware S3TC decoder not present. Using software decoder"));
}

TEST_F(ImageCompressedTest, Dxt5EqualEndpointsGiveThatAlpha) {
    Bytes block = {200, 200, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // every index 7
    // A DXT5 block is 16 bytes: the alpha half with its two endpoints and 48 index bits comes
    // first, then the colour half.
    append(block, dxt1Block(0xFFFF, 0, 0));
    ImageHolder image;
    ASSERT_TRUE(decodeBytes(image.image, ddsFile(4, 4, 1, "DXT5", block)));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(image->getData()[i * 4 + 3], 200) << "pixel " << i;
    }
}

TEST_F(ImageCompressedTest, SmallBlockLevelsDecodeToZero) {
    Bytes levels;
    // The blocks are white, so a zero result cannot come from their contents. Levels of 2 x 2 and
    // 1 x 1 each take a whole block in the file and 16 and 4 bytes in the output, but that output
    // is left at zero.
    append(levels, dxt1Block(0xFFFF, 0, 0));
    append(levels, dxt1Block(0xFFFF, 0, 0));
    ImageHolder image;
    ASSERT_TRUE(decodeBytes(image.image, ddsFile(2, 2, 2, "DXT1", levels)));
    EXPECT_EQ(image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(image->getDataLen(), 2 * 2 * 4 + 1 * 1 * 4);
    EXPECT_EQ(pixelsOf(image.image), Bytes(20, 0));
}

TEST_F(ImageCompressedTest, DdsHeadersThatOverrunAreRefused) {
    ImageHolder image;
    Bytes levels;
    append(levels, dxt1Block(0xFFFF, 0, 0));
    // An 8 x 8 level needs 4 * 8 = 32 bytes and 8 are supplied. The later cases ask for 17 levels,
    // for a width of 262144 with a single block, and for a file that ends inside the header.
    EXPECT_FALSE(decodeBytes(image.image, ddsFile(8, 8, 1, "DXT1", levels)));  // 4 blocks claimed
    EXPECT_FALSE(decodeBytes(image.image, ddsFile(4, 4, 17, "DXT1", levels)));
    EXPECT_FALSE(decodeBytes(image.image, ddsFile(0x40000, 4, 1, "DXT1", levels)));
    EXPECT_FALSE(decodeBytes(image.image, Bytes{'D', 'D', 'S', ' ', 0, 0}));
}

TEST_F(ImageCompressedTest, DdsKeepsLevelsWhenTheDeviceSamplesS3tc) {
    Image::setDeviceSupport({false, false, true, false, false, true});
    Bytes levels;
    append(levels, dxt1Block(0xF800, 0x001F, 0));
    append(levels, dxt1Block(0x001F, 0xF800, 0));
    ImageHolder image;
    ASSERT_TRUE(decodeBytes(image.image, ddsFile(4, 4, 2, "DXT1", levels)));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::S3TC_DXT1);
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    // The blocks are kept as they are, without the header, in one buffer. A 2 x 2 level still
    // occupies a whole 8-byte block, so the second level begins at offset 8 and is 8 bytes long.
    EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 8);
    EXPECT_EQ(image->getMipmaps()[1].len, 8);
    EXPECT_TRUE(image->isCompressed());
}

Bytes ktxFile(uint32_t internalFormat, uint32_t width, uint32_t height, uint32_t mipCount,
              const std::vector<Bytes>& levels) {
    // Each level is preceded by its own 32-bit size, and no padding is added after it, so callers
    // should pass level sizes that are multiples of four. The key-value length at offset 60 must
    // match the four bytes appended below.
    Bytes file(64, 0);
    const uint8_t identifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    memcpy(file.data(), identifier, 12);
    putU32(file, 28, internalFormat);
    putU32(file, 36, width);
    putU32(file, 40, height);
    putU32(file, 56, mipCount);
    putU32(file, 60, 4);
    append(file, {1, 2, 3, 4});  // key-value data, skipped
    for (const Bytes& level : levels) {
        size_t at = file.size();
        putU32(file, at, uint32_t(level.size()));
        append(file, level);
    }
    return file;
}

TEST_F(ImageCompressedTest, AtcRgbBlocksDecodeInSoftware) {
    // c0 mode 0 with red 31 in its 5-bit field at bits 10-14; c1 pure blue.
    const Bytes block = dxt1Block(0x7C00, 0x001F, 0xC0 /* pixel 3 index 3 */);
    ImageHolder image;
    LogCapture log;
    ASSERT_TRUE(decodeBytes(image.image, ktxFile(0x8C92, 4, 4, 1, {block})));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    // The index word 0xC0 is 3 << 6, which gives pixel 3 index 3 and leaves the others at 0. Index
    // 0 is expected to come out blue and index 3 red, each at 248.
    EXPECT_EQ(Bytes(pixelAt(image.image, 0, 0), pixelAt(image.image, 0, 0) + 4),
              (Bytes{0, 0, 248, 255}));
    EXPECT_EQ(Bytes(pixelAt(image.image, 3, 0), pixelAt(image.image, 3, 0) + 4),
              (Bytes{248, 0, 0, 255}));
    EXPECT_TRUE(log.contains("tess: Hardware ATITC decoder not present. Using software decoder"));
}

TEST_F(ImageCompressedTest, KtxWithHardwareAtcLogsEachLevel) {
    Image::setDeviceSupport({false, false, false, true, false, true});
    const Bytes block(16, 0);
    LogCapture log;
    ImageHolder image;
    // The second level is 2 x 2 but still needs a full 16-byte block, hence the same block twice.
    // One log line is expected for each level.
    ASSERT_TRUE(decodeBytes(image.image, ktxFile(0x87EE, 4, 4, 2, {block, block})));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::ATC_INTERPOLATED_ALPHA);
    EXPECT_EQ(image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(countLines(log, "this is atitc H decode"), 2);
}

TEST_F(ImageCompressedTest, KtxWhoseKeyValueDataOverrunsIsRefused) {
    Bytes file = ktxFile(0x8C92, 4, 4, 1, {Bytes(8, 0)});
    // Adding the 64-byte header to this length in 32 bits wraps round to 48, which would look like
    // a position inside the 80-byte file. The check must therefore not rely on such a sum.
    putU32(file, 60, 0xFFFFFFF0);
    ImageHolder image;
    EXPECT_FALSE(decodeBytes(image.image, file));
}

// --- PVR ------------------------------------------------------------------

Bytes pvr2File(uint32_t width, uint32_t height, uint32_t flags, const Bytes& levels) {
    // Height comes before width, and the low byte of the flags holds the pixel format code. No
    // level count is written, so the number of levels found by the tests follows from the data
    // length at offset 20.
    Bytes file(52, 0);
    putU32(file, 0, 52);
    putU32(file, 4, height);
    putU32(file, 8, width);
    putU32(file, 16, flags);
    putU32(file, 20, uint32_t(levels.size()));
    memcpy(file.data() + 44, "PVR!", 4);
    append(file, levels);
    return file;
}

Bytes pvr3File(uint64_t format, uint32_t width, uint32_t height, uint32_t mipCount,
               uint32_t flags, const Bytes& levels) {
    // Unlike the older header, this one carries a 64-bit format and an explicit level count. The
    // three metadata bytes put the first level at offset 55, so a reader that ignores the metadata
    // size at offset 48 would decode shifted pixels.
    Bytes file(52, 0);
    const uint8_t version[4] = {0x50, 0x56, 0x52, 0x03};
    memcpy(file.data(), version, 4);
    putU32(file, 4, flags);
    putU64(file, 8, format);
    putU32(file, 24, height);
    putU32(file, 28, width);
    putU32(file, 44, mipCount);
    putU32(file, 48, 3);
    append(file, {9, 9, 9});  // metadata, skipped
    append(file, levels);
    return file;
}

// In a version 3 file a format with a zero upper half, such as the 3 and 6 used below, selects a
// compressed format by number. A non-zero upper half, as here, gives the channel widths.
constexpr uint64_t kPvr3Rgba8888 = 0x0808080861626772ull;

TEST_F(ImageCompressedTest, Pvr3MipCountIsCappedBelowSixteen) {
    // Enough data for 15 levels: 64 bytes for 4 x 4, 16 for 2 x 2, and 16 for each of 13 further
    // levels, because a level below 2 x 2 is still counted as 2 x 2. That makes 288 bytes.
    const Bytes levels(4 * 4 * 4 + 2 * 2 * 4 + 13 * 16, 7);
    {
        ImageHolder image;
        ASSERT_TRUE(decodeBytes(image.image, pvr3File(kPvr3Rgba8888, 4, 4, 15, 0, levels)));
        EXPECT_EQ(image->getNumberOfMipmaps(), 15);
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(image->getMipmaps()[0].len, 64);
        EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 64);
        EXPECT_TRUE(image->hasPremultipliedAlpha());  // no flag: left as it was
    }
    LogCapture log;
    ImageHolder image;
    // Fifteen levels is the largest count accepted; sixteen is refused with the assertion message.
    EXPECT_FALSE(decodeBytes(image.image, pvr3File(kPvr3Rgba8888, 4, 4, 16, 0, levels)));
    EXPECT_TRUE(log.contains("Assert failed: Image: Maximum number of mimpaps reached. Increate "
                             "the TS_MIPMAP_MAX value"));
}

TEST_F(ImageCompressedTest, Pvr2TinyLevelsCountAsTwoByTwoCutToWhatRemains) {
    LogCapture log;
    ImageHolder image;
    // 1 x 1 RGBA8888 (code 0x12), flipped flag set; only 4 bytes follow.
    ASSERT_TRUE(decodeBytes(image.image, pvr2File(1, 1, 0x12 | 0x10000, Bytes{1, 2, 3, 4})));
    EXPECT_TRUE(log.contains("tess: WARNING: Image is flipped. Regenerate it using PVRTexTool"));
    EXPECT_EQ(image->getNumberOfMipmaps(), 1);
    // Counted as 2 x 2 the level would take 16 bytes, but its length is cut to the 4 that are
    // there. The flipped flag causes a warning and does not stop the load.
    EXPECT_EQ(image->getMipmaps()[0].len, 4);
    EXPECT_EQ(pixelsOf(image.image), (Bytes{1, 2, 3, 4}));
    EXPECT_FALSE(image->hasPremultipliedAlpha());
}

TEST_F(ImageCompressedTest, Pvr2UnknownFormatIsRefusedWithItsCode) {
    LogCapture log;
    ImageHolder image;
    EXPECT_FALSE(decodeBytes(image.image, pvr2File(4, 4, 0x33, Bytes(64, 0))));
    EXPECT_TRUE(log.contains("tess: WARNING: Unsupported PVR Pixel Format: 0x33. Re-encode it "
                             "with a OpenGL pixel format variant"));
    EXPECT_TRUE(log.contains("tess: WARNING: pvr file version mismatch"));
}

// One PVRTC block: both colours opaque, mode 0, all modulation 0.
Bytes opaquePvrtcBlock(uint16_t colourA, uint16_t colourB) {
    // The first word, the modulation, stays zero. In the second, colour B takes the upper half and
    // colour A the lower, each with bit 15 set for opaque: 0x7C00 and 0x001F give 0x801FFC00. Bit
    // 0 of that word is the mode flag, so colourA must have its lowest bit clear.
    Bytes block(8, 0);
    putU32(block, 4, uint32_t(colourB | 0x8000) << 16 | uint32_t(colourA | 0x8000));
    return block;
}

TEST_F(ImageCompressedTest, PvrtcBlocksOfOneColourDecodeToColourA) {
    for (bool twoBit : {false, true}) {
        SCOPED_TRACE(twoBit ? "2 bit" : "4 bit");
        // A 2-bit block covers 8 x 4 pixels and a 4-bit block 4 x 4, so both pictures consist of 2
        // x 2 blocks. As the four blocks are identical, neither blending between neighbours nor
        // block order can affect the result.
        const int width = twoBit ? 16 : 8;
        Bytes level;
        for (int i = 0; i < 4; ++i) {
            append(level, opaquePvrtcBlock(0x7C00 /* red 31 */, 0x001F));
        }
        // The filler 0xEE makes any pixel the decoder fails to write show up as a mismatch.
        Bytes out(size_t(width) * 8 * 4, 0xEE);
        ASSERT_TRUE(PVRTDecompressPVRTC(level.data(), width, 8, out.data(), twoBit));
        for (size_t i = 0; i < out.size(); i += 4) {
            ASSERT_EQ(Bytes(out.begin() + i, out.begin() + i + 4), (Bytes{255, 0, 0, 255}))
                << "pixel " << i / 4;
        }
    }
    // A width of 12 is not a power of two and is refused, although the input is large enough for 3
    // x 2 blocks.
    Bytes out(12 * 4 * 4);
    EXPECT_FALSE(PVRTDecompressPVRTC(Bytes(3 * 2 * 8).data(), 12, 4, out.data(), false));
}

TEST_F(ImageCompressedTest, Pvr2PvrtcWithoutHardwareIsUnpackedLevelByLevel) {
    // 256 x 256 at 4 bits: 32768 bytes for level 0, down to 32 for 1 x 1.
    size_t total = 0;
    for (int size = 256; size >= 1; size /= 2) {
        // PVRTC levels are never smaller than 2 x 2 blocks, so 8, 4, 2 and 1 each take 32 bytes.
        // The nine levels add up to 43776 bytes.
        int blocks = std::max(2, size / 4);
        total += size_t(blocks) * blocks * 8;
    }
    LogCapture log;
    ImageHolder image;
    ASSERT_TRUE(decodeBytes(image.image, pvr2File(256, 256, 0x19, Bytes(total, 0))));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->getNumberOfMipmaps(), 9);
    // This is 256 * 256 * 4, the first level alone, whereas the software DDS path above counts all
    // levels in its data length. The last level is one RGBA pixel, 4 bytes.
    EXPECT_EQ(image->getDataLen(), 262144);
    EXPECT_EQ(image->getMipmaps()[8].len, 4);
    EXPECT_EQ(countLines(log, "tess: Hardware PVR decoder not present. Using software decoder"), 9);
    // The same file cut inside its first level is refused, freeing what it made.
    ImageHolder cut;
    Bytes file = pvr2File(256, 256, 0x19, Bytes(total, 0));
    EXPECT_FALSE(cut->initWithImageData(file.data(), 52 + 1000));
}

TEST_F(ImageCompressedTest, PvrNpotIsRefusedWhereTheDeviceCannotSampleIt) {
    Image::setDeviceSupport({false, false, false, false, false, false});
    LogCapture log;
    ImageHolder image;
    // The 48 bytes are exactly 3 * 4 * 4, so the data is complete and the width of 3 is what
    // causes the refusal.
    EXPECT_FALSE(decodeBytes(image.image, pvr2File(3, 4, 0x12, Bytes(48, 0))));
    EXPECT_TRUE(log.contains(
        "tess: ERROR: Loading an NPOT texture (3x4) but is not supported on this device"));
}

TEST_F(ImageCompressedTest, Pvr3EtcLevelsDecodeToRgb888) {
    Bytes level;
    for (int i = 0; i < 4; ++i) {
        // An 8 x 8 level takes four 8-byte blocks. They are identical, so this checks size and
        // format but not the placement of blocks.
        append(level, kFlatEtcBlock);
    }
    ImageHolder image;
    ASSERT_TRUE(decodeBytes(image.image, pvr3File(6, 8, 8, 1, 0x02, level)));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(pixelsOf(image.image), Bytes(8 * 8 * 3, 138));
}

TEST_F(ImageCompressedTest, DamagedContainersAreRefusedSafely) {
    test::LogCapture::expectBrokenPrecondition("unsupport image format!");
    // Damage can reach these assertions, so both messages are announced before the first decode.
    // Inverting byte 44 of the version 3 file with two levels, for instance, turns the count into
    // 253.
    test::LogCapture::expectBrokenPrecondition("Image: Maximum number of mimpaps reached. Increate the TS_MIPMAP_MAX value");
    Bytes levels;
    for (int i = 0; i < 4; ++i) {
        append(levels, dxt1Block(0xF800, 0x001F, 0x1234));
    }
    Bytes tgaRle = tgaHeader(10, 4, 4, 32, 0x20);
    // 0x8F is a run of 15 + 1 = 16 pixels, so five bytes fill the whole 4 x 4 picture.
    append(tgaRle, {0x8F, 1, 2, 3, 4});
    Bytes pkm(16, 0);
    etc1_pkm_format_header(pkm.data(), 8, 4);
    append(pkm, kFlatEtcBlock);
    append(pkm, kFlatEtcBlock);
    // The starting files carry proper signatures and sizes, so that most changes get past the
    // first checks and reach the level arithmetic and the block decoders.
    const std::vector<Bytes> files = {
        ddsFile(8, 8, 1, "DXT1", levels),
        ddsFile(4, 4, 1, "DXT5", Bytes(16, 0x5A)),
        ktxFile(0x8C93, 4, 4, 1, {Bytes(16, 0x33)}),
        pvr2File(8, 8, 0x19, Bytes(32, 0x71)),
        pvr3File(3, 8, 8, 1, 0, Bytes(32, 0x42)),
        pvr3File(kPvr3Rgba8888, 2, 2, 2, 0, Bytes(32, 1)),
        tgaRle,
        pkm,
    };
    for (size_t i = 0; i < files.size(); ++i) {
        // The index in the trace is the only hint in a failure message as to which container was
        // being damaged.
        SCOPED_TRACE(i);
        expectSurvivesDamage(files[i]);
    }
}

} // namespace
} // namespace tess::test
