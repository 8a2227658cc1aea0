// Stretch-mark scans over images built pixel by pixel and over nine-patch
// PNGs written by ImageMagick, including damaged frame rectangles.
#include "engine/renderer/NinePatchImageParser.h"

#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace tess::test {
namespace {

// Transparent RGBA pixels with marks set one by one.
struct BorderPicture {
    int width;
    int height;
    std::vector<uint8_t> rgba;
    BorderPicture(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
    void mark(int x, int y, uint8_t alpha = 255, uint8_t red = 0, uint8_t green = 0,
              uint8_t blue = 0) {
        uint8_t* pixel = &rgba[(size_t(y) * width + x) * 4];
        pixel[0] = red;
        pixel[1] = green;
        pixel[2] = blue;
        pixel[3] = alpha;
    }
    void markRow(int y, int fromX, int toX, uint8_t alpha = 255) {
        for (int x = fromX; x <= toX; ++x) mark(x, y, alpha);
    }
    void markColumn(int x, int fromY, int toY, uint8_t alpha = 255) {
        for (int y = fromY; y <= toY; ++y) mark(x, y, alpha);
    }
    std::string pam() const {
        std::string out = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " +
                          std::to_string(height) +
                          "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        out.append(rgba.begin(), rgba.end());
        return out;
    }
};

void loadRaw(Image* image, const BorderPicture& picture) {
    ASSERT_TRUE(image->initWithRawData(picture.rgba.data(), ssize_t(picture.rgba.size()),
                                       picture.width, picture.height, 8, false));
    ASSERT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
}

float halfScale() { return 2.0f; }

void expectRect(const Rect& actual, float x, float y, float width, float height) {
    EXPECT_FLOAT_EQ(actual.origin.x, x);
    EXPECT_FLOAT_EQ(actual.origin.y, y);
    EXPECT_FLOAT_EQ(actual.size.width, width);
    EXPECT_FLOAT_EQ(actual.size.height, height);
}

class NinePatchImageParserTest : public ::testing::Test {
protected:
    void TearDown() override { Texture2D::setContentScaleFactorSource(nullptr); }

    // The 10 x 6 picture: top marks x = 3..6, left marks y = 2..3.
    static BorderPicture tenBySix() {
        BorderPicture picture(10, 6);
        picture.markRow(0, 3, 6);
        picture.markColumn(0, 2, 3);
        return picture;
    }
};

TEST_F(NinePatchImageParserTest, RecognisesOnlyTheExactLowerCaseSuffixAfterAName) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {".9.png", false},    {"a.9.png", true},   {"a.9.PNG", false},
        {"a.9.png.bak", false}, {"", false},       {"dir/button.9.png", true},
        {"a.png", false},     {"a9.png", false},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(NinePatchImageParser::isNinePatchImage(path), expected) << path;
    }
}

TEST_F(NinePatchImageParserTest, WholeImageMarksGiveInsetsFromTheCornerPixel) {
    ImageHolder image;
    loadRaw(image.image, tenBySix());
    expectRect(NinePatchImageParser(image.image).parseCapInset(), 3, 2, 4, 2);
}

TEST_F(NinePatchImageParserTest, InsetsAreDividedByTheContentScaleFactor) {
    ImageHolder image;
    loadRaw(image.image, tenBySix());
    Texture2D::setContentScaleFactorSource(&halfScale);
    expectRect(NinePatchImageParser(image.image).parseCapInset(), 1.5f, 1, 2, 1);
}

TEST_F(NinePatchImageParserTest, MarksOfAnyColourCountAndAnAlphaChangeStartsAnew) {
    BorderPicture picture(10, 6);
    // Top row: a red half-transparent mark that turns opaque at x = 5.
    picture.mark(2, 0, 128, 255);
    picture.mark(3, 0, 128, 255);
    picture.mark(4, 0, 128, 255);
    picture.markRow(0, 5, 7, 255);
    // Left column: a white mark of alpha 1.
    picture.mark(0, 1, 1, 255, 255, 255);
    picture.mark(0, 2, 1, 255, 255, 255);
    ImageHolder image;
    loadRaw(image.image, picture);
    expectRect(NinePatchImageParser(image.image).parseCapInset(), 5, 1, 3, 2);
}

TEST_F(NinePatchImageParserTest, UnmarkedAndUnclosedLines) {
    BorderPicture picture(10, 6);
    // No top marks; the left mark runs to the last row, so it never closes.
    picture.markColumn(0, 2, 5);
    ImageHolder image;
    loadRaw(image.image, picture);
    expectRect(NinePatchImageParser(image.image).parseCapInset(), 0, 2, 0, -2);
}

TEST_F(NinePatchImageParserTest, MarkedCornerCountsFromPositionZero) {
    BorderPicture picture(10, 6);
    picture.markRow(0, 0, 4);
    picture.markColumn(0, 0, 2);
    ImageHolder image;
    loadRaw(image.image, picture);
    expectRect(NinePatchImageParser(image.image).parseCapInset(), 0, 0, 5, 3);
}

TEST_F(NinePatchImageParserTest, FrameInsideAnAtlasIsScannedFromItsOwnCorner) {
    // A 6 x 5 frame at (7, 3) in a 16 x 10 atlas, with decoy marks on the
    // atlas's own border that a scan from the wrong origin would find.
    BorderPicture atlas(16, 10);
    atlas.markRow(0, 1, 12);
    atlas.markColumn(0, 1, 8);
    atlas.markRow(3, 9, 10);   // frame's top row: x 2..3
    atlas.markColumn(7, 5, 6); // frame's left column: y 2..3
    ImageHolder image;
    loadRaw(image.image, atlas);
    NinePatchImageParser parser(image.image, Rect(7, 3, 6, 5), false);
    expectRect(parser.parseCapInset(), 2, 2, 2, 2);
}

TEST_F(NinePatchImageParserTest, RotatedFrameReadsTheRightColumnAndTopRow) {
    // Unrotated 8 x 6, stored 6 wide and 8 tall at (2, 1) of a 10 x 10 image.
    BorderPicture atlas(10, 10);
    atlas.markColumn(2 + 5, 1 + 2, 1 + 4); // stored right column, rows 2..4
    atlas.markRow(1, 2 + 1, 2 + 2);        // stored top row, columns 1..2
    atlas.markColumn(2, 1 + 1, 1 + 6);     // stored left column: must be ignored
    ImageHolder image;
    loadRaw(image.image, atlas);
    NinePatchImageParser parser(image.image, Rect(2, 1, 8, 6), true);
    expectRect(parser.parseCapInset(), 2, 3, 3, 2);
}

TEST_F(NinePatchImageParserTest, ImagesWithoutAlphaAreRefusedWithTheAssertLine) {
    ImageHolder image;
    TempHome home;
    // An RGB PNG straight from ImageMagick: no alpha channel to scan.
    runConvert({"-size", "10x6", "xc:red", "PNG24:" + home.file("rgb.9.png")});
    std::string bytes = readFile(home.file("rgb.9.png"));
    ASSERT_TRUE(image->initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         ssize_t(bytes.size())));
    ASSERT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    LogCapture log;
    NinePatchImageParser parser(image.image);
    EXPECT_TRUE(log.contains("Assert failed: unsupported format, currently only supports rgba8888"));
    expectRect(parser.parseCapInset(), 0, 0, 0, 0);
}

TEST_F(NinePatchImageParserTest, RefusedImageReplacesTheOneHeldBefore) {
    ImageHolder good;
    loadRaw(good.image, tenBySix());
    ImageHolder failed; // never decoded: no pixel format
    NinePatchImageParser parser(good.image);
    LogCapture log;
    parser.setSpriteFrameInfo(failed.image, Rect(0, 0, 10, 6), false);
    EXPECT_TRUE(log.contains("Assert failed: unsupported format, currently only supports rgba8888"));
    expectRect(parser.parseCapInset(), 0, 0, 0, 0);
}

TEST_F(NinePatchImageParserTest, NoImageGivesZero) {
    test::LogCapture::expectBrokenPrecondition("unsupported format, currently only supports rgba8888");
    expectRect(NinePatchImageParser().parseCapInset(), 0, 0, 0, 0);
    LogCapture log;
    expectRect(NinePatchImageParser(nullptr).parseCapInset(), 0, 0, 0, 0);
}

TEST_F(NinePatchImageParserTest, EmptyFrameReadsNoPixels) {
    ImageHolder image;
    loadRaw(image.image, tenBySix());
    expectRect(NinePatchImageParser(image.image, Rect(0, 0, 0, 0), false).parseCapInset(), 0,
               0, 0, 0);
}

// Frames from a damaged sprite sheet: every scan stays inside the 10 x 6
// image (AddressSanitizer reports any read past it).
TEST_F(NinePatchImageParserTest, FramesReachingOutsideTheImageAreClampedToIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    struct Case {
        const char* what;
        Rect frame;
        bool rotated;
        Rect expected;
    };
    const std::vector<Case> cases = {
        // Top mark 3..6 closes at 7 inside the image; the left one too.
        {"wider and taller than the image", Rect(0, 0, 500, 400), false, Rect(3, 2, 4, 2)},
        {"huge size", Rect(0, 0, huge, huge), false, Rect(3, 2, 4, 2)},
        // From (4, 0) both lines start marked; they close at x 7 and y 1.
        {"starts inside, runs off the right", Rect(4, 0, 50, 6), false, Rect(0, 0, 3, 1)},
        {"origin beyond the right edge", Rect(10, 0, 4, 4), false, Rect(0, 0, 0, 0)},
        {"origin below the image", Rect(0, 6, 4, 4), false, Rect(0, 0, 0, 0)},
        {"negative origin", Rect(-3, -2, 8, 6), false, Rect(0, 0, 0, 0)},
        {"not a number", Rect(nan, nan, nan, nan), false, Rect(0, 0, 0, 0)},
        {"huge origin", Rect(huge, huge, 4, 4), false, Rect(0, 0, 0, 0)},
        // Rotated: stored 40 wide, so the right column lies outside.
        {"rotated, right column outside", Rect(0, 0, 6, 40), true, Rect(0, 33, 0, 4)},
        {"negative size", Rect(0, 0, -10, -6), false, Rect(0, 0, 0, 0)},
    };
    ImageHolder image;
    loadRaw(image.image, tenBySix());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NinePatchImageParser parser(image.image, c.frame, c.rotated);
        expectRect(parser.parseCapInset(), c.expected.origin.x, c.expected.origin.y,
                   c.expected.size.width, c.expected.size.height);
    }
}

class NinePatchPngTest : public NinePatchImageParserTest {
protected:
    TempHome home;
    // Encodes the picture with ImageMagick and decodes the PNG again.
    void decodePng(Image* image, const BorderPicture& picture,
                   const std::string& format = "PNG32:") {
        ASSERT_TRUE(writeFile(home.file("in.pam"), picture.pam()));
        runConvert({home.file("in.pam"), format + home.file("button.9.png")});
        std::string bytes = readFile(home.file("button.9.png"));
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(image->initWithImageData(
            reinterpret_cast<const unsigned char*>(bytes.data()), ssize_t(bytes.size())));
        ASSERT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    }
};

TEST_F(NinePatchPngTest, EncodedPictureGivesTheSameInsets) {
    ImageHolder image;
    decodePng(image.image, tenBySix());
    expectRect(NinePatchImageParser(image.image).parseCapInset(), 3, 2, 4, 2);
}

TEST_F(NinePatchPngTest, PaletteEncodedMarksSurviveDecoding) {
    // A palette PNG with a transparency chunk, as small tools save them.
    BorderPicture picture(12, 9);
    picture.markRow(0, 4, 7);
    picture.markColumn(0, 1, 6);
    for (int y = 1; y < 8; ++y) {
        for (int x = 1; x < 11; ++x) picture.mark(x, y, 255, 40, 90, 200);
    }
    ImageHolder image;
    decodePng(image.image, picture, "PNG8:");
    expectRect(NinePatchImageParser(image.image).parseCapInset(), 4, 1, 4, 6);
}

TEST_F(NinePatchPngTest, SheetFrameWithUnclosedMarkAtTheAtlasEdge) {
    // The frame's top mark runs to the atlas's last column and the frame
    // rectangle claims more: the scan ends at the edge with the mark open.
    BorderPicture atlas(20, 8);
    atlas.markRow(2, 15, 19);
    atlas.markColumn(12, 4, 5);
    ImageHolder image;
    decodePng(image.image, atlas);
    NinePatchImageParser parser(image.image, Rect(12, 2, 30, 6), false);
    expectRect(parser.parseCapInset(), 3, 2, -3, 2);
}

} // namespace
} // namespace tess::test
