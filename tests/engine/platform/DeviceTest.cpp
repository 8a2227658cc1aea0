// Text bitmaps are checked by where ink lands (rows, columns, bounding
// boxes) and by comparing two renderings of the same font, never by exact
// glyph shapes, which come from whatever fonts are installed.
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"

#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace tess {
namespace {

// One rendering as tightly packed RGBA bytes, top row first. When ok is false rgba stays empty, so
// check ok before reading pixels.
struct Bitmap {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    // Reads the fourth byte of the pixel: in a bitmap 10 wide, (3, 2) is byte (2 * 10 + 3) * 4 + 3
    // = 95. The coordinates are not checked against the size.
    unsigned char alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
    // Two failed renderings also compare equal, so equality proves something only when one side is
    // known to be ok.
    bool operator==(const Bitmap& o) const {
        return ok == o.ok && width == o.width && height == o.height && rgba == o.rgba;
    }
};

struct Ink {
    // The starts lie above and the ends below any pixel position, so the first inked pixel sets
    // all four through min and max.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1; // inclusive; x1 < 0 when blank
    bool any() const { return x1 >= 0; }
};

// Renders through Device::getTextureDataForText and copies the result into a Bitmap that no longer
// depends on the returned Data. The default box puts no limit on the text. Failed expectations in
// here count against the calling test but do not stop it.
Bitmap render(const std::string& text, int fontSize = 20, Size box = Size(),
              Device::TextAlign align = Device::TextAlign::TOP_LEFT,
              const std::string& font = "Helvetica", Color3B colour = Color3B::WHITE,
              uint8_t alpha = 255) {
    FontDefinition def;
    def._fontName = font;
    def._fontSize = fontSize;
    def._dimensions = box;
    def._fillColor = colour;
    def._fillAlpha = alpha;
    Bitmap b;
    bool premultiplied = false;
    Data data = Device::getTextureDataForText(text.c_str(), def, align, b.width, b.height, premultiplied);
    // A failure must leave before the checks below, because it brings no bytes and leaves
    // premultiplied false.
    if (data.isNull()) return b;
    b.ok = true;
    EXPECT_TRUE(premultiplied);
    EXPECT_EQ(data.getSize(), static_cast<int64_t>(b.width) * b.height * 4);
    b.rgba.assign(data.getBytes(), data.getBytes() + data.getSize());
    return b;
}

// Finds the smallest box around pixels with non-zero alpha in rows yFrom up to, but not including,
// yTo; a negative yTo means the full height. The rows stay numbered from the top of the bitmap,
// and yTo must not exceed its height.
Ink inkOf(const Bitmap& b, int yFrom = 0, int yTo = -1) {
    Ink ink;
    if (yTo < 0) yTo = b.height;
    for (int y = yFrom; y < yTo; ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (b.alpha(x, y) == 0) continue;
            ink.x0 = std::min(ink.x0, x);
            ink.x1 = std::max(ink.x1, x);
            ink.y0 = std::min(ink.y0, y);
            ink.y1 = std::max(ink.y1, y);
        }
    }
    return ink;
}

// Runs of rows holding ink, separated by blank rows: one per text line for
// the fonts and sizes used here.
int inkBands(const Bitmap& b) {
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < b.height; ++y) {
        bool rowInk = false;
        for (int x = 0; x < b.width && !rowInk; ++x) rowInk = b.alpha(x, y) != 0;
        // Only the change from a blank to an inked row counts: blank, ink, ink, blank, ink gives
        // 2.
        if (rowInk && !inBand) ++bands;
        inBand = rowInk;
    }
    return bands;
}

void savePng(const Bitmap& b, const std::string& name) {
    std::vector<test::Rgba> pixels(static_cast<size_t>(b.width) * b.height);
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            // The colours are premultiplied, so keeping them and writing alpha 255 gives exactly
            // the text over black. With height 3, source row 0 goes to row 2 of the output.
            const unsigned char* p = &b.rgba[(static_cast<size_t>(y) * b.width + x) * 4];
            // Bottom row first; drawn over black so white text is visible.
            pixels[static_cast<size_t>(b.height - 1 - y) * b.width + x] = {p[0], p[1], p[2], 255};
        }
    }
    EXPECT_TRUE(test::writePNG(test::artifactPath(name), b.width, b.height, pixels));
}

// One line's height at size 20; measured on first use, after the test
// program has set up its private HOME (fontconfig keeps its cache there).
int lineHeight() {
    static const int height = render("A").height;
    return height;
}

TEST(DeviceTest, UnboxedTextIsOneLineExactlyAsLargeAsTheText) {
    struct Case { const char* text; const char* longer; };
    const Case cases[] = {
        {"Hello", "Hello world"},
        {"こんにちは", "こんにちは世界"},
        {"你好", "你好，世界"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bitmap shortText = render(c.text);
        Bitmap longText = render(c.longer);
        ASSERT_TRUE(shortText.ok);
        ASSERT_TRUE(longText.ok);
        EXPECT_GT(longText.width, shortText.width);
        EXPECT_EQ(shortText.height, longText.height);
        EXPECT_EQ(inkBands(longText), 1);
        Ink ink = inkOf(longText);
        ASSERT_TRUE(ink.any());
        // Ink has to begin in the first 4 columns and end in the last 4: at width 100, x1 must be
        // 96 or more.
        EXPECT_LT(ink.x0, 4);
        EXPECT_GT(ink.x1, longText.width - 5);
    }
    EXPECT_GE(lineHeight(), 20);
    EXPECT_LT(lineHeight(), 40);
}

TEST(DeviceTest, ChineseAndJapaneseDrawRealGlyphsWhateverTheFontName) {
    for (const char* font : {"Helvetica", "NoSuchFamilyAnywhere", "fonts/arial.ttf", "Arial"}) {
        SCOPED_TRACE(font);
        // A face without the glyphs would draw the same empty box for both.
        for (auto pair : {std::pair<const char*, const char*>{"日", "本"}, {"你", "好"}, {"a", "b"}}) {
            Bitmap a = render(pair.first, 24, Size(), Device::TextAlign::TOP_LEFT, font);
            Bitmap b = render(pair.second, 24, Size(), Device::TextAlign::TOP_LEFT, font);
            ASSERT_TRUE(a.ok);
            ASSERT_TRUE(b.ok);
            EXPECT_TRUE(inkOf(a).any());
            EXPECT_FALSE(a == b);
        }
    }
}

TEST(DeviceTest, TheShippedFontsDrawInTheirOwnFaceByFileOrFamilyName) {
    // Lets the names starting with fonts/ resolve to the shipped files. The path goes into the
    // shared instance, and this test does not take it out again.
    FileUtils::getInstance()->addSearchPath(test::buildRoot() + "/resources/");
    struct Case {
        const char* name;    // as a screen gives it
        const char* face;    // the installed family of the font shipped under it
    };
    for (const Case& c : {Case{"fonts/MS-PGothic.ttf", "IPAPGothic"}, Case{"MS-PGothic", "IPAPGothic"},
                          Case{"fonts/TTAiQingXiJ_0.ttf", "WenQuanYi Micro Hei"},
                          Case{"fonts/arial.ttf", "Liberation Sans"}, Case{"Helvetica", "Liberation Sans"}}) {
        SCOPED_TRACE(c.name);
        Bitmap shipped = render("Rag 42", 24, Size(), Device::TextAlign::TOP_LEFT, c.name);
        Bitmap face = render("Rag 42", 24, Size(), Device::TextAlign::TOP_LEFT, c.face);
        ASSERT_TRUE(shipped.ok);
        // Equal pixels show that both names led to the same face; ok is part of the comparison, so
        // a failed second rendering does not pass.
        EXPECT_TRUE(shipped == face);
    }
}

TEST(DeviceTest, TextFittingTheBoxIsDrawnUnwrappedAtTheBoxSize) {
    // A height of 0 leaves the box open downwards: the bitmap takes the box's width of 400 and the
    // text's own height.
    Bitmap b = render("Hello, world", 20, Size(400, 0));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.width, 400);
    EXPECT_EQ(b.height, lineHeight());
    EXPECT_EQ(inkBands(b), 1);
}

TEST(DeviceTest, BoxSidesAreTruncatedTowardZero) {
    Bitmap b = render("Hi", 20, Size(100.9f, 40.7f));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.width, 100);
    EXPECT_EQ(b.height, 40);
}

// Each case: the text, the prefix whose width sets the box, and the text with
// the carriage returns where the wrapping must put them.
TEST(DeviceTest, WrapsInFrontOfTheLastBreakCharacterOrTheOverflowingCharacter) {
    struct Case { const char* text; const char* prefix; const char* wrapped; int lines; };
    // In "one-two" the box has room for "one-t", the w overflows, and the break goes in front of
    // the hyphen, which then starts the second line. "abcdefgh" has no break character, so the
    // break lands in front of the overflowing f.
    const Case cases[] = {
        {"Hello, world", "Hello, ", "Hello,\r world", 2},
        {"abcdefgh", "abcde", "abcde\rfgh", 2},
        {"one-two", "one-t", "one\r-two", 2},
        {"日本語のテキストです", "日本語の", "日本語の\rテキスト\rです", 3},
        {"你好,世界和平", "你好,世", "你好\r,世界和\r平", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int w = render(c.prefix).width;
        Bitmap wrapped = render(c.text, 20, Size(static_cast<float>(w), 0));
        // The same box with the returns already in place: each line fits, so no further wrapping
        // happens and the bitmaps can match pixel for pixel.
        Bitmap expected = render(c.wrapped, 20, Size(static_cast<float>(w), 0));
        ASSERT_TRUE(wrapped.ok);
        EXPECT_EQ(wrapped.width, w);
        EXPECT_EQ(wrapped.height, c.lines * lineHeight());
        EXPECT_TRUE(wrapped == expected);
        savePng(wrapped, std::string("device-wrap-") + std::to_string(&c - cases) + ".png");
    }
}

TEST(DeviceTest, CharactersBeyondTheBoxHeightAreDropped) {
    const int w = render("abcde").width;
    // The box is one line high. The wrapped "fgh" would need a second line, so only "abcde" is
    // left.
    Bitmap b = render("abcdefgh", 20, Size(static_cast<float>(w), static_cast<float>(lineHeight())));
    Bitmap firstLine = render("abcde", 20, Size(static_cast<float>(w), static_cast<float>(lineHeight())));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.width, w);
    EXPECT_EQ(b.height, lineHeight());
    EXPECT_TRUE(b == firstLine);
}

TEST(DeviceTest, LineBreaksOfEveryKindStartOneNewLine) {
    Bitmap lf = render("ab\ncd");
    Bitmap cr = render("ab\rcd");
    Bitmap crlf = render("ab\r\ncd");
    ASSERT_TRUE(lf.ok);
    EXPECT_EQ(lf.height, 2 * lineHeight());
    EXPECT_EQ(inkBands(lf), 2);
    EXPECT_TRUE(lf == cr);
    EXPECT_TRUE(lf == crlf);
    // Each CR LF pair counts once, and the empty line between the pairs keeps its height: 3 lines,
    // where four separate breaks would make 5.
    EXPECT_EQ(render("ab\r\n\r\ncd").height, 3 * lineHeight());
    savePng(crlf, "device-crlf.png");
}

TEST(DeviceTest, AlignmentPlacesTheTextInTheBox) {
    const float W = 220, H = 90;
    for (const char* text : {"Hi there", "日本語", "中文"}) {
        Bitmap free = render(text);
        ASSERT_TRUE(free.ok);
        const Ink base = inkOf(free);
        struct Case { Device::TextAlign align; float dx; float dy; };
        // The room left over in the box: a text of 80 by 24 leaves 140 and 66, so CENTER shifts it
        // by 70 and 33.
        const float right = W - free.width, bottom = H - free.height;
        const Case cases[] = {
            {Device::TextAlign::TOP_LEFT, 0, 0},
            {Device::TextAlign::TOP_RIGHT, right, 0},
            {Device::TextAlign::TOP, right / 2, 0},
            {Device::TextAlign::BOTTOM_LEFT, 0, bottom},
            {Device::TextAlign::BOTTOM_RIGHT, right, bottom},
            {Device::TextAlign::BOTTOM, right / 2, bottom},
            {Device::TextAlign::LEFT, 0, bottom / 2},
            {Device::TextAlign::RIGHT, right, bottom / 2},
            {Device::TextAlign::CENTER, right / 2, bottom / 2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(text) + " align " + std::to_string(static_cast<int>(c.align)));
            Bitmap b = render(text, 20, Size(W, H), c.align);
            ASSERT_TRUE(b.ok);
            ASSERT_EQ(b.width, static_cast<int>(W));
            ASSERT_EQ(b.height, static_cast<int>(H));
            const Ink ink = inkOf(b);
            // Half of an odd remainder falls between pixels, hence a tolerance of one pixel; the
            // extra 0.01 absorbs float error.
            EXPECT_NEAR(ink.x0, base.x0 + c.dx, 1.01);
            EXPECT_NEAR(ink.x1, base.x1 + c.dx, 1.01);
            EXPECT_NEAR(ink.y0, base.y0 + c.dy, 1.01);
            EXPECT_NEAR(ink.y1, base.y1 + c.dy, 1.01);
            if (c.align == Device::TextAlign::CENTER) {
                // The mask keeps the byte positive where char is signed, giving 72, 230 and 228
                // for the three texts and so three different files.
                savePng(b, std::string("device-center-") + std::to_string(text[0] & 0xff) + ".png");
            }
        }
    }
}

TEST(DeviceTest, EachLineIsAlignedWithinTheText) {
    struct Case { Device::TextAlign align; int side; }; // side: 0 left, 1 right, 2 centre
    const Case cases[] = {{Device::TextAlign::TOP_LEFT, 0}, {Device::TextAlign::TOP_RIGHT, 1},
                          {Device::TextAlign::TOP, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Bitmap b = render("HH\nHHHHHH", 20, Size(300, 0), c.align);
        ASSERT_TRUE(b.ok);
        const Ink top = inkOf(b, 0, lineHeight());
        const Ink bottom = inkOf(b, lineHeight(), 2 * lineHeight());
        ASSERT_TRUE(top.any());
        ASSERT_TRUE(bottom.any());
        EXPECT_GT(bottom.x1 - bottom.x0, 2 * (top.x1 - top.x0));
        if (c.side == 0) {
            EXPECT_NEAR(top.x0, bottom.x0, 1.01);
        } else if (c.side == 1) {
            EXPECT_NEAR(top.x1, bottom.x1, 1.01);
            // The ink must also reach the last 4 columns of the box, since lines could agree with
            // each other and still stand elsewhere.
            EXPECT_GT(bottom.x1, 300 - 5);
        } else {
            // x0 + x1 is twice the centre, so 2.01 allows the centres to differ by one pixel.
            EXPECT_NEAR(top.x0 + top.x1, bottom.x0 + bottom.x1, 2.01);
        }
    }
}

TEST(DeviceTest, PixelsArePremultipliedByTheFontAlpha) {
    Bitmap b = render("Wg日本你好", 32, Size(), Device::TextAlign::TOP_LEFT, "Helvetica",
                      Color3B(200, 100, 50), 128);
    ASSERT_TRUE(b.ok);
    int maxAlpha = 0;
    for (size_t p = 0; p < b.rgba.size(); p += 4) {
        const unsigned char r = b.rgba[p], g = b.rgba[p + 1], bl = b.rgba[p + 2], a = b.rgba[p + 3];
        // A premultiplied colour can never exceed its alpha. ASSERT ends the test at the first bad
        // pixel and avoids one message per pixel.
        ASSERT_LE(r, a);
        ASSERT_LE(g, a);
        ASSERT_LE(bl, a);
        maxAlpha = std::max<int>(maxAlpha, a);
        // Full coverage, where the font alpha applies undiminished: 200 * 128 / 255 is about 100,
        // 100 gives 50 and 50 gives 25.
        if (a == 128) {
            EXPECT_NEAR(r, 100, 1);
            EXPECT_NEAR(g, 50, 1);
            EXPECT_NEAR(bl, 25, 1);
        }
    }
    // Also proves that the branch above ran for at least one pixel.
    EXPECT_EQ(maxAlpha, 128);
    savePng(b, "device-colour.png");
}

TEST(DeviceTest, FailureGivesEmptyDataAndLeavesTheOutValues) {
    const std::string blankOrBad[] = {"", "\n", "\r\n", "\xff\xfe"};
    for (const std::string& text : blankOrBad) {
        SCOPED_TRACE(text.size());
        FontDefinition def;
        def._fontName = "Helvetica";
        def._fontSize = 20;
        int w = -7, h = -8;
        bool premultiplied = false;
        Data d = Device::getTextureDataForText(text.c_str(), def, Device::TextAlign::CENTER, w, h,
                                               premultiplied);
        EXPECT_TRUE(d.isNull());
        EXPECT_EQ(w, -7);
        EXPECT_EQ(h, -8);
        EXPECT_FALSE(premultiplied);
    }
}

TEST(DeviceTest, NullTextIsReportedAndFails) {
    test::LogCapture log;
    FontDefinition def;
    int w = -1, h = -1;
    bool premultiplied = false;
    Data d = Device::getTextureDataForText(nullptr, def, Device::TextAlign::CENTER, w, h, premultiplied);
    EXPECT_TRUE(d.isNull());
    EXPECT_TRUE(log.contains("Assert failed: Invalid pText"));
    EXPECT_EQ(w, -1);
}

TEST(DeviceTest, ASingleLongWordInANarrowBoxBreaksEveryTimeItOverflows) {
    const int w = render("abc").width;
    Bitmap b = render("abcabcabcab", 20, Size(static_cast<float>(w), 0));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.width, w);
    EXPECT_EQ(b.height, 4 * lineHeight());
    EXPECT_TRUE(b == render("abc\rabc\rabc\rab", 20, Size(static_cast<float>(w), 0)));
    savePng(b, "device-long-word.png");
}

TEST(DeviceTest, DpiFollowsPixelWidthOverPhysicalWidth) {
    // 1440 / 331 * 25.4 is about 110.5; the fraction is cut off, not rounded up to 111.
    EXPECT_EQ(Device::dpiFor(1440, 331), 110);
    // 25.4 is held in single precision (25.3999996...), so an exact 96 truncates to 95.
    EXPECT_EQ(Device::dpiFor(1920, 508), 95);
    // With either width at 0 there is no usable ratio, and the fixed 96 is returned.
    EXPECT_EQ(Device::dpiFor(2560, 0), 96);
    EXPECT_EQ(Device::dpiFor(0, 300), 96);
}

TEST(DeviceTest, PhoneRequestsDoNothing) {
    test::LogCapture log;
    Device::setKeepScreenOn(true);
    Device::setAccelerometerEnabled(true);
    Device::setAccelerometerInterval(1.0f / 60);
    Device::vibrate(0.5f);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
} // namespace tess

namespace tess {
namespace {

TEST(DeviceTest, FontSizeScalesTheBitmapAndZeroMeansTheDefaultSize) {
    Bitmap small = render("Hello", 20);
    Bitmap large = render("Hello", 40);
    ASSERT_TRUE(small.ok);
    ASSERT_TRUE(large.ok);
    // Sizes are whole pixels at both font sizes, so exact doubling cannot be expected.
    EXPECT_NEAR(large.width, 2 * small.width, 3);
    EXPECT_NEAR(large.height, 2 * small.height, 3);
    EXPECT_TRUE(render("Hello", 0) == render("Hello", 12));
}

} // namespace
} // namespace tess
