// The TrueType font on the fonts the build places under resources/fonts:
// glyphs rendered into CPU buffers and measured against FreeType's own
// outline boxes, outlines, distance fields, kerning against FreeType's
// kerning table, the glyph sets, the shared file bytes and the refusals.
#include "engine/2d/FontFreeType.h"

#include "engine/2d/FontAtlas.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include FT_OUTLINE_H

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// These are relative names, so they resolve only through the search path that SetUp adds.
const std::string kArial = "fonts/arial.ttf";
const std::string kGothic = "fonts/MS-PGothic.ttf";
const std::string kChinese = "fonts/TTAiQingXiJ_0.ttf";

// Fonts are reference-counted, so the pointer gives back the reference that create handed out
// instead of deleting the object. unique_ptr skips the deleter for null, which lets a refused font
// sit in a FontPtr.
struct FontDeleter {
    void operator()(FontFreeType* font) const { font->release(); }
};
using FontPtr = std::unique_ptr<FontFreeType, FontDeleter>;

// The ink box of a coverage bitmap: columns and rows holding any coverage.
struct Ink {
    // -1 in every field means no ink was found. Because the bounds are inclusive, an ink box from
    // 2 to 5 is 4 pixels wide although the difference is 3.
    long minX = -1, minY = -1, maxX = -1, maxY = -1; // inclusive
};
// stride is the number of bytes per pixel and channel the byte tested in each. In a two-byte image
// 10 pixels wide, channel 1 of the pixel at x 3, y 1 is byte (1 * 10 + 3) * 2 + 1 = 27.
Ink inkOf(const unsigned char* bitmap, long width, long height, int stride = 1, int channel = 0) {
    Ink ink;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            if (bitmap[(y * width + x) * stride + channel] == 0) continue;
            // A lower row may start further left than the ones above it, so minX has to be
            // compared on each inked pixel. Rows come top down, so the first inked row is minY for
            // good and the latest one is maxY.
            if (ink.minX < 0 || x < ink.minX) ink.minX = x;
            if (x > ink.maxX) ink.maxX = x;
            if (ink.minY < 0) ink.minY = y;
            ink.maxY = y;
        }
    }
    return ink;
}

class FontFreeTypeTest : public ::testing::Test {
protected:
    // The file utilities are a singleton: dropping the instance first keeps search paths of an
    // earlier test from deciding which font file is found.
    void SetUp() override {
        FileUtils::destroyInstance();
        FileUtils::getInstance()->addSearchPath(test::buildRoot() + "/resources/");
    }
    void TearDown() override {
        // The scale source is static and outlives the fixture. Left set, a factor of 2 would
        // double the pixel sizes of fonts in the next test.
        Texture2D::setContentScaleFactorSource(nullptr);
        FileUtils::destroyInstance();
    }

    // The order of arguments differs from FontFreeType::create: distance field and outline come
    // before the glyph set here, because more tests vary them. A refused font comes back as an
    // empty pointer, so callers assert before using it.
    static FontPtr make(const std::string& file, int size, bool distanceField = false,
                        int outline = 0, GlyphCollection glyphs = GlyphCollection::DYNAMIC,
                        const char* custom = nullptr) {
        return FontPtr(FontFreeType::create(file, size, glyphs, custom, distanceField, outline));
    }

    // FreeType's own face on the same file and size, for reference values.
    struct Reference {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        // FT_New_Memory_Face reads from this buffer without copying it, so the bytes must stay in
        // place, unresized, for as long as the face is open. The destructor body closes the face
        // before the members are destroyed.
        std::vector<unsigned char> bytes;
        Reference(const std::string& file, int pixels) {
            std::ifstream in(FileUtils::getInstance()->fullPathForFilename(file), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
            EXPECT_EQ(FT_Init_FreeType(&library), 0);
            EXPECT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
            // Character lookups on the face go through the selected map, so this has to come
            // before box() or FT_Get_Char_Index is given Unicode values.
            FT_Select_Charmap(face, FT_ENCODING_UNICODE);
            // Sizes are in 1/64 point, and at 72 dpi one point is one pixel: 24 pixels are passed
            // as 1536.
            FT_Set_Char_Size(face, pixels * 64, pixels * 64, 72, 72);
        }
        // The face goes first, since closing the library also destroys the faces still open in it
        // and would leave this one dangling.
        ~Reference() {
            FT_Done_Face(face);
            FT_Done_FreeType(library);
        }
        // The grid-fitted outline box of a glyph, whole pixels, y up.
        FT_BBox box(char32_t c) const {
            // An embedded bitmap would leave no outline to measure, so bitmaps are excluded. The
            // auto-hinter is excluded too, as its grid fitting could move the edges.
            FT_Load_Char(face, c, FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT);
            FT_BBox box;
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            // Outline coordinates are in 1/64 pixel. Minimums round down and maximums round up, so
            // the box encloses the whole outline: xMin 70 becomes 1, xMin -10 becomes -1, and xMax
            // 130 becomes (130 + 63) >> 6 = 3.
            box.xMin = box.xMin >> 6;
            box.yMin = box.yMin >> 6;
            box.xMax = (box.xMax + 63) >> 6;
            box.yMax = (box.yMax + 63) >> 6;
            return box;
        }
    };
};

TEST_F(FontFreeTypeTest, OpensEachInterfaceFontWithItsMetrics) {
    for (const std::string& file : {kArial, kGothic, kChinese}) {
        SCOPED_TRACE(file);
        FontPtr font = make(file, 24);
        ASSERT_NE(font, nullptr);
        Reference reference(file, 24);
        // FreeType keeps the size metrics in 1/64 pixel as well; the shift drops the fraction, so
        // the font has to report the same whole pixels.
        EXPECT_EQ(font->getFontMaxHeight(), int(reference.face->size->metrics.height >> 6));
        EXPECT_EQ(font->getFontAscender(), int(reference.face->size->metrics.ascender >> 6));
        EXPECT_EQ(font->getEncoding(), FT_ENCODING_UNICODE);
    }
}

TEST_F(FontFreeTypeTest, GlyphInkLiesWhereFreeTypeMeasuresTheOutline) {
    struct Case {
        std::string file;
        char16_t character;
    };
    // The letters differ in where their ink lies: 'g' descends below the baseline and 'W' is wide.
    // The kana and ideographs exercise the two East Asian fonts with characters outside Latin.
    const std::vector<Case> cases = {{kArial, u'A'}, {kArial, u'g'}, {kArial, u'W'},
                                     {kGothic, u'あ'}, {kGothic, u'漢'}, {kChinese, u'中'},
                                     {kChinese, u'国'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(int(c.character)));
        FontPtr font = make(c.file, 32);
        ASSERT_NE(font, nullptr);
        long width = 0, height = 0;
        Rect rect;
        int advance = 0;
        const unsigned char* bitmap = font->getGlyphBitmap(c.character, width, height, rect, advance);
        // A null bitmap or an empty size must end the test here, because inkOf reads width *
        // height bytes without checking.
        ASSERT_NE(bitmap, nullptr);
        ASSERT_GT(width, 0);
        ASSERT_GT(height, 0);
        EXPECT_GT(advance, 0);

        Reference reference(c.file, 32);
        const FT_BBox box = reference.box(c.character);
        // The bitmap covers the outline box (within a pixel of rounding),
        // and its origin is the box's left and top edge.
        EXPECT_NEAR(width, box.xMax - box.xMin, 1);
        EXPECT_NEAR(height, box.yMax - box.yMin, 1);
        EXPECT_NEAR(rect.origin.x, float(box.xMin), 1);
        // The rect's y axis points down from the baseline while FreeType's points up, hence the
        // sign: a glyph whose top is 23 pixels above the baseline has origin.y -23.
        EXPECT_NEAR(-rect.origin.y, float(box.yMax), 1);
        // Ink reaches every side of the bitmap.
        const Ink ink = inkOf(bitmap, width, height);
        // One pixel of slack per side allows for an edge column or row whose coverage rounds to 0.
        // The last column is width - 1, so ink has to reach at least width - 2.
        EXPECT_LE(ink.minX, 1);
        EXPECT_GE(ink.maxX, width - 2);
        EXPECT_LE(ink.minY, 1);
        EXPECT_GE(ink.maxY, height - 2);
    }
}

TEST_F(FontFreeTypeTest, ContentScaleFactorScalesTheSize) {
    // This font must be made before the factor is set, otherwise both would be created at the
    // doubled size and the comparison below would mean nothing.
    FontPtr single = make(kArial, 20);
    Texture2D::setContentScaleFactorSource([] { return 2.0f; });
    FontPtr doubled = make(kArial, 20);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(doubled, nullptr);
    Reference reference(kArial, 40);
    EXPECT_EQ(doubled->getFontMaxHeight(), int(reference.face->size->metrics.height >> 6));
    // Both heights are whole pixels, so doubling the smaller one also doubles its rounding. If it
    // is 23, the larger font must report more than 44, not exactly 46.
    EXPECT_GT(doubled->getFontMaxHeight(), single->getFontMaxHeight() * 2 - 2);
}

TEST_F(FontFreeTypeTest, SpaceHasAnAdvanceAndNoImage) {
    // The outlined font is tried as well because its image is composed of two parts, and a space
    // has nothing to contribute to either.
    for (int outline : {0, 2}) {
        FontPtr font = make(kArial, 24, false, outline);
        ASSERT_NE(font, nullptr);
        // Starting from -1 keeps a size the call left untouched from passing as an empty image
        // when a bitmap is returned.
        long width = -1, height = -1;
        Rect rect;
        int advance = 0;
        unsigned char* bitmap = font->getGlyphBitmap(u' ', width, height, rect, advance);
        // Several forms of "no image" are accepted: a null pointer or a zero in either dimension.
        // The advance has to be positive regardless, or words would run together.
        EXPECT_TRUE(bitmap == nullptr || width == 0 || height == 0) << outline;
        EXPECT_GT(advance, 0) << outline;
    }
}

TEST_F(FontFreeTypeTest, OutlinedGlyphComposesRingAndFillInTwoBytes) {
    Texture2D::setContentScaleFactorSource([] { return 2.0f; });
    FontPtr outlined = make(kArial, 16, false, 1);
    FontPtr plain = make(kArial, 16);
    ASSERT_NE(outlined, nullptr);
    ASSERT_NE(plain, nullptr);
    // The outline width is scaled like the font size: 1 unit at a factor of 2 gives 2 pixels.
    EXPECT_FLOAT_EQ(outlined->getOutlineSize(), 2.0f);

    long plainWidth = 0, plainHeight = 0;
    Rect plainRect;
    int plainAdvance = 0;
    const unsigned char* fill =
        plain->getGlyphBitmap(u'O', plainWidth, plainHeight, plainRect, plainAdvance);
    ASSERT_NE(fill, nullptr);
    // The plain pixels are copied at once, so that the comparison at the end doesn't depend on how
    // long the font's own glyph buffer stays unchanged.
    const std::vector<unsigned char> fillCopy(fill, fill + plainWidth * plainHeight);

    long width = 0, height = 0;
    Rect rect;
    int advance = 0;
    // The composed image of an outlined glyph is a new array that belongs to the caller, so it is
    // held for delete[]. The plain bitmap above is only borrowed from its font.
    std::unique_ptr<unsigned char[]> composite(
        outlined->getGlyphBitmap(u'O', width, height, rect, advance));
    ASSERT_NE(composite, nullptr);
    // The ring widens the picture, not the spacing: outlined and plain text have to advance
    // equally.
    EXPECT_EQ(advance, plainAdvance);
    // A 2-pixel ring makes the image 4 pixels wider and higher.
    EXPECT_NEAR(width, plainWidth + 4, 1);
    EXPECT_NEAR(height, plainHeight + 4, 1);
    // The rect describes the composed image with its ring, not the fill alone, so layout and pixel
    // copy agree on the size.
    EXPECT_EQ(rect.size.width, float(width));
    EXPECT_EQ(rect.size.height, float(height));

    // Byte 1 is the plain glyph, placed inside the ring; byte 0 is the ring,
    // which reaches the image's edges.
    const Ink ring = inkOf(composite.get(), width, height, 2, 0);
    const Ink fillInk = inkOf(composite.get(), width, height, 2, 1);
    const Ink plainInk = inkOf(fillCopy.data(), plainWidth, plainHeight);
    // Extents are compared rather than positions, because the fill is shifted right and down
    // inside the larger image. Equal extents show that composing neither cropped nor stretched it.
    EXPECT_EQ(fillInk.maxX - fillInk.minX, plainInk.maxX - plainInk.minX);
    EXPECT_EQ(fillInk.maxY - fillInk.minY, plainInk.maxY - plainInk.minY);
    EXPECT_LT(ring.minX, fillInk.minX);
    EXPECT_GT(ring.maxX, fillInk.maxX);
    EXPECT_LE(ring.minX, 1);
    EXPECT_GE(ring.maxX, width - 2);
}

TEST_F(FontFreeTypeTest, RenderCharAtCopiesEachKindIntoThePageAndStaysInside) {
    constexpr int kPage = 512;
    struct Case {
        const char* name;
        bool distanceField;
        int outline;
        int bytesPerPixel;
        // Pixels a distance field adds to the glyph's width and to its height, 3 on each side. The
        // reported width and height leave them out, so the bounds below have to add them.
        int margin;
    };
    for (const Case& c : {Case{"plain", false, 0, 1, 0}, Case{"distance field", true, 0, 1, 6},
                          Case{"outline", false, 1, 2, 0}}) {
        SCOPED_TRACE(c.name);
        FontPtr font = make(kArial, 40, c.distanceField, c.outline);
        ASSERT_NE(font, nullptr);
        // The page has exactly the bytes of its format, with no spare row, so a write past the end
        // leaves the buffer.
        std::vector<unsigned char> page(size_t(kPage) * kPage * c.bytesPerPixel, 0);
        long width = 0, height = 0;
        Rect rect;
        int advance = 0;
        unsigned char* bitmap = font->getGlyphBitmap(u'H', width, height, rect, advance);
        ASSERT_NE(bitmap, nullptr);
        font->renderCharAt(page.data(), 100, 50, bitmap, width, height);
        // The last byte of a pixel is looked at: byte 0 for the one-byte kinds and byte 1, the
        // fill, for the outlined one.
        const Ink ink = inkOf(page.data(), kPage, kPage, c.bytesPerPixel, c.bytesPerPixel - 1);
        EXPECT_GE(ink.minX, 100);
        EXPECT_GE(ink.minY, 50);
        EXPECT_LT(ink.maxX, 100 + width + c.margin);
        EXPECT_LT(ink.maxY, 50 + height + c.margin);
        // Without this, a few stray pixels inside the allowed area would pass the bounds above.
        EXPECT_GT(ink.maxX - ink.minX, width / 2);

        // At the page's corner the glyph is cut, never written past it
        // (the sanitizer watches the exact-size buffer).
        bitmap = font->getGlyphBitmap(u'H', width, height, rect, advance);
        // With the origin at 507, only columns and rows 507 to 511 are left, so 5 by 5 pixels of
        // the glyph can be drawn.
        font->renderCharAt(page.data(), kPage - 5, kPage - 5, bitmap, width, height);
    }
}

TEST_F(FontFreeTypeTest, DistanceFieldGlyphIsAFieldAroundTheCoverage) {
    FontPtr font = make(kArial, 40, true);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->isDistanceFieldEnabled());
    long width = 0, height = 0;
    Rect rect;
    int advance = 0;
    // 'I' is a single stem, so the middle of its image is certain to be ink; a letter such as 'O'
    // has a hole there.
    unsigned char* bitmap = font->getGlyphBitmap(u'I', width, height, rect, advance);
    ASSERT_NE(bitmap, nullptr);
    std::vector<unsigned char> page(512 * 512, 0);
    font->renderCharAt(page.data(), 0, 0, bitmap, width, height);
    // The stem's middle is far inside (above the edge value), the margin's
    // corner outside it.
    const long w = width + 6;
    // Like the width, the height takes in the 3-pixel margin above and below, so halving it gives
    // the middle of the drawn field.
    const long h = height + 6;
    // Rows are stepped by the page's width of 512, not the glyph's. 128 is the field's value on
    // the edge, with larger values inside.
    EXPECT_GT(page[size_t((h / 2) * 512 + w / 2)], 128);
    EXPECT_LT(page[0], 128);
}

// Both effects are requested together. The outline wins and the font is still created, so callers
// have to ask the font which mode it ended up in.
TEST_F(FontFreeTypeTest, DistanceFieldGivesWayToAnOutline) {
    FontPtr font = make(kArial, 20, true, 1);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->isDistanceFieldEnabled());
    EXPECT_GT(font->getOutlineSize(), 0.0f);
}

TEST_F(FontFreeTypeTest, KerningFollowsFreeTypesTable) {
    FontPtr font = make(kArial, 48);
    ASSERT_NE(font, nullptr);
    // The pairs checked are each character with the one before it: AV, VA, AT, To, "o.", ".W" and
    // Wa.
    const std::u16string text = u"AVATo.Wa";
    int count = -1;
    std::unique_ptr<int[]> kerning(font->getHorizontalKerningForTextUTF16(text, count));
    ASSERT_NE(kerning, nullptr);
    ASSERT_EQ(count, int(text.size()));
    // Entry i is the adjustment between characters i - 1 and i, so the first has no pair and stays
    // 0.
    EXPECT_EQ(kerning[0], 0);
    Reference reference(kArial, 48);
    for (size_t i = 1; i < text.size(); ++i) {
        int expected = 0;
        // For a face without a kerning table the expected value stays 0 instead of being asked
        // for.
        if (FT_HAS_KERNING(reference.face)) {
            FT_Vector delta;
            FT_Get_Kerning(reference.face, FT_Get_Char_Index(reference.face, text[i - 1]),
                           FT_Get_Char_Index(reference.face, text[i]), FT_KERNING_DEFAULT, &delta);
            // Kerning also comes in 1/64 pixel: a delta of -192 is -3 pixels, which draws the pair
            // closer together.
            expected = int(delta.x >> 6);
        }
        EXPECT_EQ(kerning[i], expected) << i;
    }

    count = -1;
    // One character has no pair but still gets an array with a single zero. Only empty text
    // returns null, and even then the count is written, which the starting value of -1 proves.
    std::unique_ptr<int[]> one(font->getHorizontalKerningForTextUTF16(u"A", count));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(one[0], 0);

    count = -1;
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(count, 0);
    // A character the face lacks has no kerning.
    EXPECT_EQ(font->getHorizontalKerningForChars(u'A', 0xE000), 0);
}

TEST_F(FontFreeTypeTest, GlyphCollectionsHoldTheirCharacters) {
    FontPtr dynamic = make(kArial, 12);
    ASSERT_NE(dynamic, nullptr);
    // Null is how a dynamic font says it has no fixed set; an empty set is a different answer,
    // checked at the end of this test.
    EXPECT_EQ(dynamic->getGlyphCollection(), nullptr);

    const std::string nehe = FontFreeType::_glyphNEHE;
    // The 94 characters from '!' to '~' fill indices 0 to 93, and the space follows at 94 instead
    // of leading as in ASCII order.
    EXPECT_EQ(nehe.size(), 95u);
    EXPECT_EQ(nehe.front(), '!');
    EXPECT_EQ(nehe[93], '~');
    EXPECT_EQ(nehe.back(), ' ');

    const std::string ascii = FontFreeType::_glyphASCII;
    // The size counts UTF-8 bytes: 95 one-byte characters and 94 two-byte ones make 95 + 188 = 283
    // bytes, but only 189 UTF-16 units. Positions are therefore checked after conversion.
    EXPECT_EQ(ascii.size(), 283u);
    EXPECT_EQ(ascii.substr(0, 3), "\"!#");
    std::u16string units;
    ASSERT_TRUE(StringUtils::UTF8ToUTF16(ascii, units));
    ASSERT_EQ(units.size(), 189u);
    EXPECT_EQ(units[93], u'~');
    // U+00A1 to U+00FE are 94 characters and take indices 94 to 187, leaving the space last at
    // 188.
    EXPECT_EQ(units[94], u'\u00A1');
    EXPECT_EQ(units[187], u'\u00FE');
    EXPECT_EQ(units[188], u' ');

    FontPtr nehePreset = make(kArial, 12, false, 0, GlyphCollection::NEHE);
    ASSERT_NE(nehePreset, nullptr);
    EXPECT_STREQ(nehePreset->getGlyphCollection(), FontFreeType::_glyphNEHE);

    std::string custom = "abc";
    FontPtr customPreset = make(kArial, 12, false, 0, GlyphCollection::CUSTOM, custom.c_str());
    ASSERT_NE(customPreset, nullptr);
    custom = "xyz"; // the font keeps its own copy
    EXPECT_STREQ(customPreset->getGlyphCollection(), "abc");
    // A custom set without text isn't refused: the font exists and reports an empty set, not the
    // null of a dynamic one.
    FontPtr missingCustom = make(kArial, 12, false, 0, GlyphCollection::CUSTOM, nullptr);
    ASSERT_NE(missingCustom, nullptr);
    EXPECT_STREQ(missingCustom->getGlyphCollection(), "");
}

TEST_F(FontFreeTypeTest, FontsOnOneFileShareItsBytes) {
    // Use counts are looked up by path, so the fonts are created with the same full path that the
    // counts are asked for.
    const std::string path = FileUtils::getInstance()->fullPathForFilename(kArial);
    // Starting at 0 depends on earlier tests having released their fonts, which FontPtr sees to.
    EXPECT_EQ(FontFreeType::getFontDataUseCount(path), 0u);
    FontPtr first = make(path, 12);
    // Size and outline differ on purpose: sharing depends on the file alone.
    FontPtr second = make(path, 30, false, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FontFreeType::getFontDataUseCount(path), 2u);
    first.reset();
    EXPECT_EQ(FontFreeType::getFontDataUseCount(path), 1u);
    second.reset();
    EXPECT_EQ(FontFreeType::getFontDataUseCount(path), 0u);
}

TEST_F(FontFreeTypeTest, RefusesFilesThatAreNoUsableFont) {
    test::TempHome home;
    const std::string empty = home.file("empty.ttf");
    const std::string garbage = home.file("garbage.ttf");
    std::ofstream(empty).close();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before create reads it.
    std::ofstream(garbage) << "this is not a font at all, only some text";
    // A real font cut short in its tables.
    std::ifstream in(FileUtils::getInstance()->fullPathForFilename(kArial), std::ios::binary);
    // The first 4096 bytes keep a genuine font header, so this file gets past a check of the
    // signature alone, unlike the plain text.
    std::string bytes(4096, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    const std::string truncated = home.file("truncated.ttf");
    std::ofstream(truncated, std::ios::binary) << bytes;

    for (const std::string& path : {home.file("missing.ttf"), empty, garbage, truncated}) {
        EXPECT_EQ(FontFreeType::create(path, 12, GlyphCollection::DYNAMIC, nullptr), nullptr)
            << path;
        // A refused font must not leave a use behind, or the bytes of a bad file would stay
        // counted with no font to release them.
        EXPECT_EQ(FontFreeType::getFontDataUseCount(path), 0u) << path;
    }
}

TEST_F(FontFreeTypeTest, LibraryRestartsAfterShutdown) {
    ASSERT_TRUE(FontFreeType::initFreeType());
    {
        // Not while a font still reads its face.
        FontPtr living = make(kArial, 12);
        ASSERT_NE(living, nullptr);
        // The capture has to exist before the shutdown call to catch its message.
        test::LogCapture log;
        FontFreeType::shutdownFreeType();
        EXPECT_TRUE(log.contains("Assert failed: FontFreeType::shutdownFreeType: fonts are still open"));
        long w = 0, h = 0;
        Rect rect;
        int advance = 0;
        // The refused shutdown must leave the library working, so the open font can still render.
        EXPECT_NE(living->getGlyphBitmap(u'A', w, h, rect, advance), nullptr);
    }
    // The font was released at the end of the block above, so this shutdown goes through. The next
    // create has to start the library again without an explicit initFreeType.
    FontFreeType::shutdownFreeType();
    FontPtr font = make(kArial, 12);
    EXPECT_NE(font, nullptr);
    EXPECT_NE(FontFreeType::getFTLibrary(), nullptr);
}

} // namespace
} // namespace tess
