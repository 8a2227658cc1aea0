// The pixel-format table and the CPU conversions run before uploads.
#include "engine/renderer/PixelFormat.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tess::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Result of one conversion, holding a copy of the bytes so that a test can compare them after the
// converter's buffer is gone.
struct Converted {
    PixelFormat format;
    Bytes bytes;
    // Pointer identity, not equal bytes: true when the converter handed back the input buffer
    // itself.
    bool passedThrough;
};

Converted convert(const Bytes& in, PixelFormat from, PixelFormat to) {
    unsigned char* out = nullptr;
    int64_t outLen = 0;
    PixelFormat result = convertDataToFormat(in.data(), int64_t(in.size()), from, to, &out, &outLen);
    Converted c{result, Bytes(out, out + outLen), out == in.data()};
    // A new buffer is malloc'd and belongs to the caller, while a passed-through pointer still
    // belongs to the vector, and freeing that would corrupt the heap. The copy and the pointer
    // comparison are already done by now.
    if (out != in.data()) {
        free(out);
    }
    return c;
}

// Reads a packed pixel in the machine's own byte order. The index counts 16-bit words, not bytes,
// and memcpy avoids an aliased or misaligned read.
uint16_t word(const Bytes& bytes, size_t index = 0) {
    uint16_t w;
    memcpy(&w, bytes.data() + index * 2, 2);
    return w;
}

TEST(ImagePixelFormatTest, AutoOrTheSameFormatPassesThePointerThrough) {
    LogCapture log;
    const Bytes rgb = {1, 2, 3};
    for (PixelFormat to : {PixelFormat::AUTO, PixelFormat::RGB888}) {
        // AUTO has to resolve to the source format, so the result is RGB888 on both passes, and
        // nothing is logged.
        Converted c = convert(rgb, PixelFormat::RGB888, to);
        EXPECT_TRUE(c.passedThrough);
        EXPECT_EQ(c.format, PixelFormat::RGB888);
        EXPECT_EQ(c.bytes, rgb);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(ImagePixelFormatTest, SixteenBitPackingsOfOnePixel) {
    const Bytes orange = {255, 128, 0};
    // 255 >> 3 is 31 and 128 >> 2 is 32, so 31 << 11 | 32 << 5 gives 0xFC00.
    EXPECT_EQ(word(convert(orange, PixelFormat::RGB888, PixelFormat::RGB565).bytes), 0xFC00);
    EXPECT_EQ(word(convert(orange, PixelFormat::RGB888, PixelFormat::RGBA4444).bytes), 0xF80F);
    // Green has five bits here: 128 >> 3 is 16, and 31 << 11 | 16 << 6 | 1 gives 0xFC01. The last
    // bit is alpha, set because RGB888 counts as opaque.
    EXPECT_EQ(word(convert(orange, PixelFormat::RGB888, PixelFormat::RGB5A1).bytes), 0xFC01);
    EXPECT_EQ(convert({0x80}, PixelFormat::I8, PixelFormat::AI88).bytes, (Bytes{0x80, 0xFF}));
    // The single alpha bit is the top bit of the source alpha, so it flips between 0x7F and 0x80.
    EXPECT_EQ(word(convert({10, 20, 30, 0x7F}, PixelFormat::RGBA8888, PixelFormat::RGB5A1).bytes) & 1, 0);
    EXPECT_EQ(word(convert({10, 20, 30, 0x80}, PixelFormat::RGBA8888, PixelFormat::RGB5A1).bytes) & 1, 1);
}

TEST(ImagePixelFormatTest, LuminanceRoundsWhiteAndBlackExactly) {
    // Equal channels must come back unchanged. Weights adding up to slightly less than one, then
    // truncated, would turn 255 into 254 and 1 into 0.
    EXPECT_EQ(convert({255, 255, 255, 0, 0, 0, 1, 1, 1}, PixelFormat::RGB888, PixelFormat::I8).bytes,
              (Bytes{255, 0, 1}));
    EXPECT_EQ(convert({255, 255, 255, 9}, PixelFormat::RGBA8888, PixelFormat::AI88).bytes,
              (Bytes{255, 9}));
}

TEST(ImagePixelFormatTest, OutputLengthsFollowTheSourcePixels) {
    struct Case {
        PixelFormat from;
        PixelFormat to;
        size_t inLength;
        size_t outLength;
    };
    // The pixel count is the input length divided by the source pixel size, rounded down: 9 bytes
    // of RGBA8888 are 2 pixels, hence 6 bytes of RGB888.
    const std::vector<Case> cases = {
        {PixelFormat::I8, PixelFormat::RGBA8888, 3, 12},   {PixelFormat::I8, PixelFormat::RGB888, 3, 9},
        {PixelFormat::AI88, PixelFormat::RGB888, 4, 6},    {PixelFormat::AI88, PixelFormat::A8, 4, 2},
        {PixelFormat::RGB888, PixelFormat::RGBA8888, 7, 8}, // trailing byte ignored
        {PixelFormat::RGBA8888, PixelFormat::RGB888, 9, 6},
        {PixelFormat::RGBA8888, PixelFormat::RGB565, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.from) * 100 + int(c.to));
        Converted out = convert(Bytes(c.inLength, 0x55), c.from, c.to);
        EXPECT_EQ(out.format, c.to);
        EXPECT_EQ(out.bytes.size(), c.outLength);
        EXPECT_FALSE(out.passedThrough);
    }
}

TEST(ImagePixelFormatTest, UnsupportedConversionsLogAndPassThrough) {
    struct Case {
        PixelFormat from;
        PixelFormat to;
        const char* line;
    };
    // The first three sources do convert to other formats, and their message names the source.
    // RGB565 is refused as a source, with a different message.
    const std::vector<Case> cases = {
        {PixelFormat::RGB888, PixelFormat::A8,
         "Can not convert image format PixelFormat::RGB888 to format ID:5, we will use it's origin "
         "format PixelFormat::RGB888"},
        {PixelFormat::I8, PixelFormat::A8,
         "Can not convert image format PixelFormat::I8 to format ID:5, we will use it's origin "
         "format PixelFormat::I8"},
        {PixelFormat::RGBA8888, PixelFormat::BGRA8888,
         "Can not convert image format PixelFormat::RGBA8888 to format ID:1, we will use it's "
         "origin format PixelFormat::RGBA8888"},
        {PixelFormat::RGB565, PixelFormat::RGBA8888, "unsupport convert for format 4 to format 2"},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, because the whole log is compared and an extra line fails too.
        LogCapture log;
        Converted out = convert(Bytes(12, 1), c.from, c.to);
        EXPECT_TRUE(out.passedThrough);
        EXPECT_EQ(out.format, c.from);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

TEST(ImagePixelFormatTest, TableRowsCarryTheirFlags) {
    EXPECT_EQ(getPixelFormatInfoMap().size(), 12u);
    EXPECT_EQ(findPixelFormatInfo(PixelFormat::RGB888)->bpp, 24);
    EXPECT_FALSE(findPixelFormatInfo(PixelFormat::A8)->alpha);
    EXPECT_FALSE(findPixelFormatInfo(PixelFormat::S3TC_DXT5)->alpha);
    EXPECT_TRUE(findPixelFormatInfo(PixelFormat::S3TC_DXT1)->compressed);
    EXPECT_EQ(findPixelFormatInfo(PixelFormat::S3TC_DXT1)->format, 0xFFFFFFFFu);
    // A format without a row gives null, so callers must test the pointer before reading a flag.
    EXPECT_EQ(findPixelFormatInfo(PixelFormat::PVRTC4), nullptr);
    EXPECT_EQ(findPixelFormatInfo(PixelFormat::AUTO), nullptr);
}

} // namespace
} // namespace tess::test
