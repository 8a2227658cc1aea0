// Textures of text drawn with the system font: English, Japanese and
// Chinese read back and saved for a look, the alignment inside a box, the
// content scale factor, the upload format, and the refusals.
#include "engine/renderer/Texture2D.h"

#include "engine/platform/FileUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>
#include <vector>

namespace tess::test {
namespace {

class Texture2DStringGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Without a window there is no GL context for the calls below, and the base SetUp cannot
        // return on this function's behalf.
        if (window == nullptr) return;
        GL::invalidateStateCache();
        Configuration::getInstance()->gatherGPUInfo();
        while (glGetError() != GL_NO_ERROR) {}
        // A new instance drops search paths added earlier; the relative font names are then found
        // under the resources folder.
        FileUtils::destroyInstance();
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
    }
    void TearDown() override {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
        Texture2D::setContentScaleFactorSource(nullptr);
        // Drops the search path added in SetUp, so it does not reach other tests.
        FileUtils::destroyInstance();
        if (window != nullptr) GL::invalidateStateCache();
    }

    // The texture as RGBA, top row first.
    static std::vector<Rgba> pixelsOf(Texture2D* texture) {
        std::vector<Rgba> out(size_t(texture->getPixelsWide()) * texture->getPixelsHigh());
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        // Rows come back without padding, so pixel (x, y) is at y * width + x. A pack alignment of
        // 8 would pad rows of odd width.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL converts whatever the texture stores to four bytes per pixel, which lets the callers
        // ignore the upload format. This relies on Rgba being exactly four bytes in that order.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        GL::invalidateStateCache();
        return out;
    }
    // Saves the texture over black as a PNG (bottom row first for writePNG).
    static void save(Texture2D* texture, const std::string& name) {
        const int w = texture->getPixelsWide();
        const int h = texture->getPixelsHigh();
        const std::vector<Rgba> top = pixelsOf(texture);
        std::vector<Rgba> bottomFirst(top.size());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Rgba p = top[size_t(y) * w + x];
                p.a = 255; // premultiplied: the colour is already over black
                // Turns the rows over: row 0 goes to h - 1 and the last row to 0.
                bottomFirst[size_t(h - 1 - y) * w + x] = p;
            }
        }
        EXPECT_TRUE(writePNG(artifactPath(name), w, h, bottomFirst));
    }
    // The smallest box around the drawn pixels, both ends included. With no ink the count is 0 and
    // the bounds stay -1.
    struct InkBox {
        int minX = -1, maxX = -1, minY = -1, maxY = -1;
        int count = 0;
    };
    static InkBox ink(Texture2D* texture) {
        const int w = texture->getPixelsWide();
        const std::vector<Rgba> pixels = pixelsOf(texture);
        InkBox box;
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Pixels less than about half covered are skipped, so faint smoothed edges do not
            // widen the box.
            if (pixels[i].a < 128) continue;
            // The index splits into column and row: with a width of 300, pixel 605 is column 5 of
            // row 2.
            const int x = int(i % size_t(w));
            const int y = int(i / size_t(w));
            // The first pixel sets all four bounds. Otherwise the minimums would keep their
            // starting -1.
            if (box.count++ == 0) {
                box.minX = box.maxX = x;
                box.minY = box.maxY = y;
            }
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
        }
        return box;
    }
};

TEST_F(Texture2DStringGLTest, DrawsTextInThreeLanguages) {
    struct Case {
        const char* name;
        const char* font;
        const char* text;
    };
    for (const Case& c : {Case{"english", "fonts/arial.ttf", "Tessaview camera"},
                          Case{"japanese", "fonts/MS-PGothic.ttf", "カメラを追加"},
                          Case{"chinese", "fonts/TTAiQingXiJ_0.ttf", "添加摄像头"}}) {
        SCOPED_TRACE(c.name);
        auto* texture = new Texture2D();
        FontDefinition definition;
        definition._fontName = c.font;
        definition._fontSize = 32;
        definition._fillColor = Color3B(255, 200, 0);
        ASSERT_TRUE(texture->initWithString(c.text, definition));
        EXPECT_NE(texture->getName(), 0u);
        EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        // No box is given, so the texture takes its size from the text, and a single line of
        // several characters is much wider than high.
        EXPECT_GT(texture->getPixelsWide(), texture->getPixelsHigh() * 2);
        const InkBox box = ink(texture);
        // Guards against an empty texture, which an upload of blank pixels would also produce
        // without failing.
        EXPECT_GT(box.count, 200);
        EXPECT_GT(box.maxX - box.minX, texture->getPixelsWide() * 3 / 4) << "ink spans the text";
        // The fill colour, premultiplied, at a fully covered pixel.
        bool sawFill = false;
        for (const Rgba& p : pixelsOf(texture)) {
            // Only at full coverage does the premultiplied colour equal the fill colour; at alpha
            // 128 the green of 200 would be stored as about 100.
            if (p.a == 255) {
                sawFill = sawFill || (p.r == 255 && p.g == 200 && p.b == 0);
            }
        }
        EXPECT_TRUE(sawFill);
        save(texture, std::string("text-texture-") + c.name + ".png");
        texture->release();
    }
}

TEST_F(Texture2DStringGLTest, AlignmentPlacesTheTextInItsBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        int column; // 0 left, 1 centre, 2 right third of the box
        int row;    // 0 top, 1 middle, 2 bottom third
    };
    const std::vector<Case> cases = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0, 0},
        {TextHAlignment::CENTER, TextVAlignment::TOP, 1, 0},
        {TextHAlignment::RIGHT, TextVAlignment::TOP, 2, 0},
        {TextHAlignment::LEFT, TextVAlignment::CENTER, 0, 1},
        {TextHAlignment::RIGHT, TextVAlignment::CENTER, 2, 1},
        {TextHAlignment::CENTER, TextVAlignment::BOTTOM, 1, 2},
        {TextHAlignment(7), TextVAlignment::BOTTOM, 2, 2}, // any other value is right
    };
    for (const Case& c : cases) {
        // Names the failing case in one number, horizontal times ten plus vertical.
        SCOPED_TRACE(int(c.h) * 10 + int(c.v));
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithString("Ab", "fonts/arial.ttf", 20, Size(300, 150), c.h, c.v));
        EXPECT_EQ(texture->getPixelsWide(), 300);
        EXPECT_EQ(texture->getPixelsHigh(), 150);
        const InkBox box = ink(texture);
        // Must stop here without ink: the bounds of -1 would give -1 / 100 = 0 below and pass as
        // the left column and top row.
        ASSERT_GT(box.count, 0);
        // The middle of the ink divided by a third of the box gives the column: ink from 135 to
        // 165 has its middle at 150, and 150 / 100 = 1. Rows work the same way with thirds of 50.
        EXPECT_EQ((box.minX + box.maxX) / 2 / 100, c.column);
        EXPECT_EQ((box.minY + box.maxY) / 2 / 50, c.row);
        texture->release();
    }
}

TEST_F(Texture2DStringGLTest, ContentScaleFactorScalesSizeAndBox) {
    auto* single = new Texture2D();
    ASSERT_TRUE(single->initWithString("Hg", "fonts/arial.ttf", 15));
    auto* truncated = new Texture2D();
    // 15.9 must give the same texture size as 15, so the fraction is dropped rather than rounded
    // up to 16.
    ASSERT_TRUE(truncated->initWithString("Hg", "fonts/arial.ttf", 15.9f));
    EXPECT_EQ(truncated->getPixelsHigh(), single->getPixelsHigh()) << "the size is truncated";
    EXPECT_EQ(truncated->getPixelsWide(), single->getPixelsWide());

    // Set after the first two textures were made, so those are drawn at scale 1 and serve as the
    // measure for the doubled one.
    Texture2D::setContentScaleFactorSource([] { return 2.0f; });
    auto* doubled = new Texture2D();
    ASSERT_TRUE(doubled->initWithString("Hg", "fonts/arial.ttf", 15));
    // Font metrics are rounded to whole pixels at each size, so twice the size is not exactly
    // twice the height.
    EXPECT_NEAR(doubled->getPixelsHigh(), 2 * single->getPixelsHigh(), 2);
    EXPECT_EQ(doubled->getContentSize().height, float(doubled->getPixelsHigh()) / 2);

    auto* boxed = new Texture2D();
    // The box is given in points: 100 x 20 becomes 200 x 40 pixels, while the content size still
    // reads 100.
    ASSERT_TRUE(boxed->initWithString("Hg", "fonts/arial.ttf", 15, Size(100, 20)));
    EXPECT_EQ(boxed->getPixelsWide(), 200);
    EXPECT_EQ(boxed->getPixelsHigh(), 40);
    EXPECT_EQ(boxed->getContentSize().width, 100);
    for (Texture2D* t : {single, truncated, doubled, boxed}) t->release();
}

TEST_F(Texture2DStringGLTest, UploadsInTheDefaultAlphaPixelFormat) {
    // The format is never passed to initWithString; it comes from the static default. AUTO settles
    // on RGBA8888.
    for (auto [format, expected] : {std::pair{PixelFormat::RGBA4444, PixelFormat::RGBA4444},
                                    std::pair{PixelFormat::RGBA8888, PixelFormat::RGBA8888},
                                    std::pair{PixelFormat::AUTO, PixelFormat::RGBA8888}}) {
        Texture2D::setDefaultAlphaPixelFormat(format);
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithString("x", "fonts/arial.ttf", 12));
        EXPECT_EQ(texture->getPixelFormat(), expected);
        texture->release();
    }
}

TEST_F(Texture2DStringGLTest, RefusesEmptyTextStrokesAndUnknownAlignments) {
    auto* texture = new Texture2D();
    FontDefinition definition;
    definition._fontName = "fonts/arial.ttf";
    definition._fontSize = 12;
    // The font and size are valid, so the text alone is the reason for these two refusals.
    EXPECT_FALSE(texture->initWithString(nullptr, definition));
    EXPECT_FALSE(texture->initWithString("", definition));
    EXPECT_EQ(texture->getName(), 0u);

    LogCapture log;
    // Copied from the valid definition, so that the stroke is the one thing wrong with it.
    FontDefinition stroked = definition;
    stroked._stroke._strokeEnabled = true;
    EXPECT_FALSE(texture->initWithString("a", stroked));
    EXPECT_TRUE(log.contains("Assert failed: Currently stroke only supported on iOS and Android!"));
    FontDefinition badAlignment = definition;
    // An unknown vertical value is refused, whereas the alignment test above shows an unknown
    // horizontal one drawn as right.
    badAlignment._verticalAlignment = TextVAlignment(9);
    EXPECT_FALSE(texture->initWithString("a", badAlignment));
    EXPECT_TRUE(log.contains("Assert failed: Not supported alignment format!"));
    // Four refusals on one object, and none of them created a GL texture.
    EXPECT_EQ(texture->getName(), 0u);
    texture->release();
}

} // namespace
} // namespace tess::test
