// Character maps over images ImageMagick makes: the cell grid and its
// codes, the content scale factor, code wrap-around, the configuration file
// and its folder, and the refusals (version, missing image, empty cells).
#include "engine/2d/FontCharMap.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "tests/engine/2d/FontTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace tess::test {
namespace {

// Fixture for the character map tests. It builds on FontGLTest and gives each test its own
// temporary home, with the folders res and res/fonts ready, so the helpers can write images and
// configurations under names relative to it.
class FontCharMapGLTest : public FontGLTest {
protected:
    void SetUp() override {
        FontGLTest::SetUp();
        // The base set-up can end without a window; the rest is skipped then.
        if (window == nullptr) return;
        // mkdir makes one level at a time, so res has to exist before res/fonts.
        ASSERT_EQ(::mkdir(home.file("res").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(home.file("res/fonts").c_str(), 0700), 0);
    }
    // Makes a plain gray image, since only its size matters to the grid. The size is written as
    // ImageMagick takes it, such as 40x20, and the full path comes back.
    std::string image(const std::string& name, const std::string& size) {
        const std::string path = home.file(name);
        runConvert({"-size", size, "xc:gray", path});
        return path;
    }
    // Writes a configuration with the five keys a character map reads, and returns its path. The
    // values go in unchecked, so a test can pass a wrong version, a missing image or a zero width
    // on purpose.
    std::string plist(const std::string& name, int version, const std::string& texture, int width,
                      int height, int first) {
        const std::string path = home.file(name);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a font reads it.
        std::ofstream(path)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict>"
            << "<key>version</key><integer>" << version << "</integer>"
            << "<key>textureFilename</key><string>" << texture << "</string>"
            << "<key>itemWidth</key><integer>" << width << "</integer>"
            << "<key>itemHeight</key><integer>" << height << "</integer>"
            << "<key>firstChar</key><integer>" << first << "</integer>"
            << "</dict></plist>\n";
        return path;
    }
    // Passes a null font through as a null atlas, so one assertion in the test covers both steps.
    // The atlas belongs to the caller, who has to release it.
    static FontAtlas* atlasOf(FontCharMap* font) {
        return font != nullptr ? font->createFontAtlas() : nullptr;
    }
    TempHome home;
};

TEST_F(FontCharMapGLTest, CellsAreTakenRowByRowFromTheFirstCode) {
    // 256 / 16 gives 16 columns and 16 rows, so the 256 cells hold the codes 32 to 287.
    FontAtlas* atlas = atlasOf(FontCharMap::create(image("grid.png", "256x256"), 16, 16, 32));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLineHeight(), 16);
    ASSERT_NE(atlas->getTexture(0), nullptr);
    FontLetterDefinition d;
    for (char16_t code = 32; code < 32 + 256; ++code) {
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(code, d)) << int(code);
        // Code 50 is cell 18: 18 % 16 is column 2, so u is 32, and 18 / 16 is row 1, so v is 16.
        // The integer division has to come before the multiplication, or the row would not be
        // rounded down.
        EXPECT_EQ(d.u, float((code - 32) % 16 * 16));
        EXPECT_EQ(d.v, float((code - 32) / 16 * 16));
        EXPECT_EQ(d.width, 16);
        EXPECT_EQ(d.advanceX, 16);
        EXPECT_EQ(d.offsetX, 0);
    }
    // 48 is 32 + 16, the first cell after a full row, where u starts over and v moves down by one
    // cell.
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(48, d));
    EXPECT_EQ(d.u, 0);
    EXPECT_EQ(d.v, 16);
    // The codes just outside the grid, one before the first cell and one after the last (32 +
    // 256), have no letter.
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(31, d));
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(288, d));
    atlas->release();

    // A partial last column is not used.
    FontAtlas* narrow = atlasOf(FontCharMap::create(image("narrow.png", "100x30"), 30, 30, 65));
    ASSERT_NE(narrow, nullptr);
    // 100 / 30 leaves three whole columns and 10 pixels over, in one row. From 65 on these are A,
    // B and C, so D falls into the leftover strip.
    EXPECT_TRUE(narrow->getLetterDefinitionForChar(u'C', d));
    EXPECT_FALSE(narrow->getLetterDefinitionForChar(u'D', d));
    narrow->release();
}

TEST_F(FontCharMapGLTest, ContentScaleFactorTurnsCellsIntoPoints) {
    // The factor has to be in place before the font and its atlas are made, because the cells are
    // converted while the atlas is built.
    Texture2D::setContentScaleFactorSource([] { return 2.0f; });
    FontAtlas* atlas = atlasOf(FontCharMap::create(image("scaled.png", "64x64"), 16, 16, 0));
    ASSERT_NE(atlas, nullptr);
    FontLetterDefinition d;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(4 + 2, d)); // row 1, column 2
    // The cell lies at pixel (32, 16) and measures 16 by 16. Divided by the factor 2 this gives
    // the point (16, 8) and a size of 8 by 8.
    EXPECT_EQ(d.u, 16);
    EXPECT_EQ(d.v, 8);
    EXPECT_EQ(d.width, 8);
    EXPECT_EQ(d.height, 8);
    // The advance and the line height are not divided by the factor: both stay at the 16 pixels of
    // the cell.
    EXPECT_EQ(d.advanceX, 16);
    EXPECT_EQ(atlas->getLineHeight(), 16);
    atlas->release();
}

TEST_F(FontCharMapGLTest, CodesWrapAfter65535) {
    // 64 / 16 gives four cells for the codes 65535, 0, 1 and 2, since a 16-bit code starts again
    // at 0 after 65535.
    FontAtlas* atlas = atlasOf(FontCharMap::create(image("wrap.png", "64x16"), 16, 16, 65535));
    ASSERT_NE(atlas, nullptr);
    FontLetterDefinition d;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(0xFFFF, d));
    EXPECT_EQ(d.u, 0);
    // Code 0 sits in the second cell, so code + 1 is the cell number and u is 16, 32 and 48. The
    // first cell is checked apart because this formula does not hold for 65535.
    for (char16_t code : {char16_t(0), char16_t(1), char16_t(2)}) {
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(code, d));
        EXPECT_EQ(d.u, float((code + 1) * 16));
    }
    atlas->release();
}

TEST_F(FontCharMapGLTest, ConfigurationNamesTheImageBesideIt) {
    // Both images have the same file name but different widths, so the number of letters tells
    // which of them was loaded: 40 / 10 gives the codes 0 to 3, 80 / 10 gives 0 to 7.
    image("res/digits.png", "40x20");
    image("res/fonts/digits.png", "80x20");
    struct Case {
        std::string texture;
        char16_t lastCode; // the width decides how many cells there are
    };
    for (const Case& c : {Case{"digits.png", u'3'}, Case{"fonts/digits.png", u'7'}}) {
        SCOPED_TRACE(c.texture);
        // Both cases write to the same path, so the second one passes only if the configuration is
        // read again and not remembered from the first.
        const std::string path = plist("res/digits.plist", 1, c.texture, 10, 20, '0');
        FontAtlas* atlas = atlasOf(FontCharMap::create(path));
        ASSERT_NE(atlas, nullptr);
        FontLetterDefinition d;
        EXPECT_TRUE(atlas->getLetterDefinitionForChar(c.lastCode, d));
        // Adding 1 promotes the code to int, hence the cast back to a 16-bit code.
        EXPECT_FALSE(atlas->getLetterDefinitionForChar(char16_t(c.lastCode + 1), d));
        atlas->release();
    }
}

TEST_F(FontCharMapGLTest, RefusesBadVersionsImagesAndEmptyCells) {
    // These three texts are the assertion messages the cases below provoke, announced before the
    // first call that can bring one up.
    test::LogCapture::expectBrokenPrecondition("FontCharMap: the item width and height must be above 0");
    test::LogCapture::expectBrokenPrecondition("Unsupported version. Upgrade the engine version");
    test::LogCapture::expectBrokenPrecondition("FontCharMap: a char map needs a loaded texture");
    image("res/digits.png", "40x20");
    // A real texture for the negative width case, so that the size alone is the reason for the
    // refusal.
    Texture2D* texture = TextureCache::getInstance()->addImage(home.file("res/digits.png"));
    ASSERT_NE(texture, nullptr);
    struct Case {
        const char* name;
        // A function rather than a finished font, so that creation runs inside the loop, under the
        // log capture of its own case.
        std::function<FontCharMap*()> make;
        std::string message; // empty: nothing of ours to log
    };
    // Each of these files has one thing wrong and is otherwise complete, so a refusal can be
    // traced to that one value.
    const std::string version2 = plist("res/v2.plist", 2, "digits.png", 10, 20, 48);
    const std::string noImage = plist("res/noimage.plist", 1, "nothere.png", 10, 20, 48);
    const std::string zeroWidth = plist("res/zero.plist", 1, "digits.png", 0, 20, 48);
    const std::string kEmpty = "Assert failed: FontCharMap: the item width and height must be above 0";
    // A configuration that does not exist ends in the same version message as one with version 2.
    // The lambdas hold references to the locals above, which live until the loop is done.
    const std::vector<Case> cases = {
        {"version 2", [&] { return FontCharMap::create(version2); },
         "Assert failed: Unsupported version. Upgrade the engine version"},
        {"missing configuration", [&] { return FontCharMap::create(home.file("res/none.plist")); },
         "Assert failed: Unsupported version. Upgrade the engine version"},
        {"missing image", [&] { return FontCharMap::create(noImage); }, ""},
        {"zero width in the file", [&] { return FontCharMap::create(zeroWidth); }, kEmpty},
        {"zero height", [&] { return FontCharMap::create(home.file("res/digits.png"), 10, 0, 48); },
         kEmpty},
        {"negative width", [&] { return FontCharMap::create(texture, -4, 10, 48); }, kEmpty},
        {"null texture", [&] { return FontCharMap::create(nullptr, 10, 10, 48); },
         "Assert failed: FontCharMap: a char map needs a loaded texture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the message of an earlier case from satisfying a later
        // one.
        LogCapture log;
        EXPECT_EQ(c.make(), nullptr);
        if (!c.message.empty()) EXPECT_TRUE(log.contains(c.message));
    }
}

TEST_F(FontCharMapGLTest, HasNoKerning) {
    FontCharMap* font = FontCharMap::create(image("k.png", "32x16"), 16, 16, 65);
    ASSERT_NE(font, nullptr);
    // 42 is a marker: it must still be there afterwards, because a character map returns no array
    // and leaves the count alone.
    int count = 42;
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"AB", count), nullptr);
    EXPECT_EQ(count, 42);
}

TEST_F(FontCharMapGLTest, AtlasCacheSharesEachKindByItsKey) {
    tess::test::LogCapture::expectBrokenPrecondition("FontCharMap: the item width and height must be above 0");
    const std::string path = image("res/digits.png", "40x20");
    const std::string config = plist("res/digits.plist", 1, "digits.png", 10, 20, 48);
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(texture, nullptr);

    // Each kind of key (image path, texture, configuration file) is asked for twice, and the image
    // path once more with another first code.
    FontAtlas* byFile = FontAtlasCache::getFontAtlasCharMap(path, 10, 20, 48);
    FontAtlas* byFileAgain = FontAtlasCache::getFontAtlasCharMap(path, 10, 20, 48);
    FontAtlas* byOtherStart = FontAtlasCache::getFontAtlasCharMap(path, 10, 20, 65);
    FontAtlas* byTexture = FontAtlasCache::getFontAtlasCharMap(texture, 10, 20, 48);
    FontAtlas* byTextureAgain = FontAtlasCache::getFontAtlasCharMap(texture, 10, 20, 48);
    FontAtlas* byConfig = FontAtlasCache::getFontAtlasCharMap(config);
    FontAtlas* byConfigAgain = FontAtlasCache::getFontAtlasCharMap(config);
    for (FontAtlas* atlas : {byFile, byOtherStart, byTexture, byConfig}) ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(byFileAgain, byFile);
    // The first code is part of the key, because the same cells then stand for other letters.
    EXPECT_NE(byOtherStart, byFile);
    EXPECT_EQ(byTextureAgain, byTexture);
    // The same image reached by path and by texture gives two atlases, not one shared entry.
    EXPECT_NE(byTexture, byFile);
    EXPECT_EQ(byConfigAgain, byConfig);
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(path, 0, 20, 48), nullptr);
    {
        LogCapture log;
        // The cast names the texture overload, since a bare nullptr says nothing about its type.
        EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(static_cast<Texture2D*>(nullptr), 1, 1, 0), nullptr);
    }
    // Seven successful requests need seven releases. A shared atlas is listed twice because each
    // request counts as one holder, and every release has to find it still known to the cache.
    for (FontAtlas* atlas : {byFile, byFileAgain, byOtherStart, byTexture, byTextureAgain, byConfig,
                             byConfigAgain}) {
        EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
    }
}

} // namespace
} // namespace tess::test
