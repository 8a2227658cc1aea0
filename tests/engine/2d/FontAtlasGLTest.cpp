// TrueType atlases on real pages: letter cells against the glyph
// rectangles, spaces, distance-field and outlined cells, pages filled until
// new ones open (every cell inside its page, none overlapping, the ink
// uploaded where the cell says), glyphs larger than a page, filtering, and
// the purge and reset events while a listener gives the atlas back.
#include "engine/2d/FontAtlas.h"

#include "engine/2d/FontFreeType.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "tests/engine/2d/FontTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tess::test {
namespace {

const std::string kArial = "fonts/arial.ttf";
const std::string kChinese = "fonts/TTAiQingXiJ_0.ttf";
// The side of an atlas page in pixels. It doubles as the row stride when a page is read back with
// one byte per pixel, so pixel (x, y) sits at y * 512 + x. If the atlas's page size changes, this
// must change with it.
constexpr int kPage = 512;

// Static helpers for the tests below. They keep no state, so each test owns the atlases it makes
// and releases them itself.
class FontAtlasGLTest : public FontGLTest {
protected:
    // A new TrueType atlas (one reference, the font owned by it).
    static FontAtlas* makeAtlas(const std::string& file, int size, bool distanceField = false,
                                int outline = 0) {
        // Yields null when the font cannot be created, which is why callers assert on the result
        // before using it. The caller later releases the atlas and leaves the font alone.
        FontFreeType* font =
            FontFreeType::create(file, size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
        return font != nullptr ? font->createFontAtlas() : nullptr;
    }

    // The glyph rectangle the font reports for a character, freeing an
    // outlined composite.
    static Rect glyphRect(FontFreeType* font, char16_t c) {
        // Only the rectangle matters here. The bitmap size and the advance are outputs the call
        // insists on filling, and they are dropped.
        long w = 0, h = 0;
        Rect rect;
        int advance = 0;
        unsigned char* bitmap = font->getGlyphBitmap(c, w, h, rect, advance);
        // With an outline the bitmap is an array handed over to the caller, so it must go through
        // delete[]. Without one the pointer is not this helper's to free.
        if (font->getOutlineSize() > 0) delete[] bitmap;
        return rect;
    }

    // Distinct CJK ideographs, enough to fill several pages at this size.
    static std::u16string ideographs(size_t count, char16_t first = 0x4E00) {
        // Takes consecutive code points, so no character repeats: 300 from 0x4E00 run to 0x4F2B.
        // The sum must stay within 16 bits, because the cast to char16_t would wrap.
        std::u16string text;
        for (size_t i = 0; i < count; ++i) text.push_back(char16_t(first + i));
        return text;
    }
};

TEST_F(FontAtlasGLTest, CellsFollowTheGlyphRectanglesAndThePenMovesRight) {
    FontAtlas* atlas = makeAtlas(kArial, 24);
    ASSERT_NE(atlas, nullptr);
    // The atlas hands out its font as const, while glyphRect needs a non-const pointer to render
    // through. The dynamic_cast gives null if the font is not a FontFreeType, and the next line
    // catches that.
    auto* font = const_cast<FontFreeType*>(dynamic_cast<const FontFreeType*>(atlas->getFont()));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(atlas->getLineHeight(), float(font->getFontMaxHeight()));
    ASSERT_EQ(atlas->getTextures().size(), 1u);
    Texture2D* page = atlas->getTexture(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getPixelFormat(), Texture2D::PixelFormat::A8);
    EXPECT_EQ(page->getPixelsWide(), kPage);
    EXPECT_EQ(page->getPixelsHigh(), kPage);
    EXPECT_EQ(atlas->getTexture(1), nullptr);

    // The result tells whether any letter was new. The second call asks for the same two letters
    // in another order, so it must add nothing and return false.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"Hi"));
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"iH")) << "nothing new";

    FontLetterDefinition h, i;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'H', h));
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'i', i));
    // A plain cell is the glyph rectangle with one extra pixel on every side. A glyph 17 wide with
    // origin.x 2 gets a cell 19 wide and offsetX 3, and the next cell starts at u = 20.
    const Rect rect = glyphRect(font, u'H');
    EXPECT_EQ(h.width, rect.size.width + 2);
    EXPECT_EQ(h.height, rect.size.height + 2);
    EXPECT_EQ(h.offsetX, rect.origin.x + 1);
    // Measured down from the top of the line, not from the baseline. With an ascender of 22 and a
    // glyph top at -17, the cell starts at 22 - 17 - 1 = 4.
    EXPECT_EQ(h.offsetY, float(font->getFontAscender()) + rect.origin.y - 1);
    EXPECT_EQ(h.u, 0);
    EXPECT_EQ(h.v, 0);
    EXPECT_EQ(i.u, h.width + 1) << "the next cell starts one pixel after";
    EXPECT_EQ(i.textureIndex, 0);
    EXPECT_GT(h.advanceX, 0);

    // The ink went up to the page where the cell says.
    const std::vector<unsigned char> pixels = readTexture(page, GL_ALPHA, 1);
    // Both cells are the first on the page and small at this size, so the 64 by 64 corner is
    // enough to hold them. Ink found there outside both cells would mean an upload at the wrong
    // place.
    int inkInCell = 0, inkElsewhere = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (pixels[size_t(y) * kPage + x] == 0) continue;
            // The right and bottom edges are excluded, so the free column between the two cells
            // counts as elsewhere and must stay blank.
            const bool inH = x >= h.u && x < h.u + h.width && y >= h.v && y < h.v + h.height;
            const bool inI = x >= i.u && x < i.u + i.width && y >= i.v && y < i.v + i.height;
            (inH || inI ? inkInCell : inkElsewhere)++;
        }
    }
    EXPECT_GT(inkInCell, 50);
    EXPECT_EQ(inkElsewhere, 0);
    atlas->release();
}

TEST_F(FontAtlasGLTest, LineComposedFromTheAtlasMatchesFreeTypesOwnRendering) {
    // A line laid out as labels do (pen + offsetX, line top + offsetY, the
    // advance plus the kerning to the next letter), its pixels taken from
    // the page read back from GL, against the same line drawn straight from
    // FreeType at each glyph's bearing. The cell's left edge pixel counts in
    // offsetX, so the atlas line sits 2 pixels right of FreeType's.
    constexpr int kWidth = 420, kHeight = 60, kLeft = 10, kTop = 8, kShift = 2;
    // Mixes repeated letters, spaces, a comma, a descender and pairs such as AV that fonts
    // commonly kern, so cell reuse, offsets, advances and kerning all affect the picture.
    const std::u16string text = u"Tessaview AVg, Wo";
    FontAtlas* atlas = makeAtlas(kArial, 32);
    ASSERT_NE(atlas, nullptr);
    auto* font = const_cast<FontFreeType*>(dynamic_cast<const FontFreeType*>(atlas->getFont()));
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    int count = 0;
    // The array belongs to the caller, and the int[] form of unique_ptr frees it with delete[].
    // Entry i + 1 holds the kerning between letters i and i + 1.
    std::unique_ptr<int[]> kerning(font->getHorizontalKerningForTextUTF16(text, count));
    ASSERT_NE(kerning, nullptr);
    const std::vector<unsigned char> page = readTexture(atlas->getTexture(0), GL_ALPHA, 1);

    std::vector<unsigned char> line(kWidth * kHeight, 0);
    auto plot = [](std::vector<unsigned char>& image, int x, int y, unsigned char v) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
            // Keeping the larger value matters where neighbours overlap: the blank border of one
            // cell must not wipe ink the previous letter already drew. Both images go through this
            // function, so overlaps are resolved alike.
            image[size_t(y) * kWidth + x] = std::max(image[size_t(y) * kWidth + x], v);
        }
    };
    int pen = kLeft;
    for (size_t i = 0; i < text.size(); ++i) {
        FontLetterDefinition d;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(text[i], d));
        for (int cy = 0; cy < int(d.height); ++cy) {
            for (int cx = 0; cx < int(d.width); ++cx) {
                // The casts lose nothing at a content scale factor of 1, where cell positions and
                // offsets are whole pixels. The page is indexed with its own stride of 512 and the
                // line image with kWidth.
                plot(line, pen + int(d.offsetX) + cx, kTop + int(d.offsetY) + cy,
                     page[size_t(int(d.v) + cy) * kPage + int(d.u) + cx]);
            }
        }
        if (i + 1 < text.size()) pen += kerning[i + 1];
        pen += d.advanceX;
    }

    std::ifstream in(FileUtils::getInstance()->fullPathForFilename(kArial), std::ios::binary);
    // FT_New_Memory_Face does not copy the font data, so this buffer has to stay alive until
    // FT_Done_Face.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so this asks for 32 pixels, the
    // size the atlas was made with.
    FT_Set_Char_Size(face, 32 * 64, 32 * 64, 72, 72);
    // Metrics are in 1/64 pixel too, so the shift by 6 gives whole pixels: 1856 becomes 29.
    const int baseline = kTop + int(face->size->metrics.ascender >> 6);
    std::vector<unsigned char> reference(kWidth * kHeight, 0);
    // The shift of 2 has two halves: offsetX is already one more than the glyph's bearing, and the
    // ink starts one column inside the cell, after its border.
    pen = kLeft + kShift;
    for (size_t i = 0; i < text.size(); ++i) {
        // The images are compared byte for byte, so the load flags matter: different hinting would
        // move or reshade ink. Each load overwrites the face's single glyph slot, so the bitmap
        // and advance below must be used before the next one.
        FT_Load_Char(face, text[i], FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (int y = 0; y < int(bitmap.rows); ++y) {
            for (int x = 0; x < int(bitmap.width); ++x) {
                // bitmap_top counts upwards from the baseline to the first row, hence the
                // subtraction. Rows are stepped by pitch, which may be larger than the width.
                plot(reference, pen + face->glyph->bitmap_left + x, baseline - face->glyph->bitmap_top + y,
                     bitmap.buffer[y * bitmap.pitch + x]);
            }
        }
        if (i + 1 < text.size()) {
            FT_Vector delta{0, 0};
            // Kerning works on glyph indices rather than characters. The default mode returns
            // grid-fitted values in 1/64 pixel, so a delta of -128 moves the pen 2 pixels left.
            FT_Get_Kerning(face, FT_Get_Char_Index(face, text[i]),
                           FT_Get_Char_Index(face, text[i + 1]), FT_KERNING_DEFAULT, &delta);
            pen += int(delta.x >> 6);
        }
        pen += int(face->glyph->metrics.horiAdvance >> 6);
    }
    // The face goes first, because closing the library also destroys the faces it still holds.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Both pictures are written before the comparison, so they can be looked at when it fails.
    EXPECT_TRUE(saveChannel("font-atlas-line.png", line, kWidth, kHeight, 1, 0));
    EXPECT_TRUE(saveChannel("font-atlas-line-freetype.png", reference, kWidth, kHeight, 1, 0));
    int inked = 0, differing = 0;
    for (size_t p = 0; p < line.size(); ++p) {
        inked += reference[p] != 0;
        differing += line[p] != reference[p];
    }
    // Guards the next check: two blank images would also differ in no pixel.
    EXPECT_GT(inked, 1000);
    EXPECT_EQ(differing, 0);
    atlas->release();
}

TEST_F(FontAtlasGLTest, SpaceIsValidWithoutACellAndMovesThePenOnePixel) {
    FontAtlas* atlas = makeAtlas(kArial, 24);
    ASSERT_NE(atlas, nullptr);
    // A space counts as a new letter, so the result is true although there is nothing to draw.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u" "));
    FontLetterDefinition space;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u' ', space));
    EXPECT_GT(space.advanceX, 0);
    EXPECT_EQ(space.width, 0);
    EXPECT_EQ(space.height, 0);
    EXPECT_EQ(space.u, 0);
    EXPECT_EQ(space.offsetX, 0);
    // The pen moves by the cell width plus the one-pixel gap, here 0 + 1.
    EXPECT_EQ(atlas->getCurrentPageOrigX(), 1.0f);

    // A character the font lacks still gets FreeType's missing-glyph box;
    // a letter never asked for has no definition at all.
    FontLetterDefinition untouched;
    // A marker value: it must survive the failed lookup, which shows that an unknown letter leaves
    // the output alone.
    untouched.u = 77;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'Q', untouched));
    EXPECT_EQ(untouched.u, 77);

    // A stored invalid letter is copied out all the same.
    FontLetterDefinition invalid;
    // Here the lookup also returns false, but the stored fields do reach the output. Callers
    // therefore have to go by the return value and cannot assume the output is unchanged after a
    // failure.
    invalid.u = 5;
    invalid.valid = false;
    atlas->addLetterDefinition(u'z', invalid);
    FontLetterDefinition out;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'z', out));
    EXPECT_EQ(out.u, 5);
    atlas->release();
}

TEST_F(FontAtlasGLTest, DistanceFieldAndOutlineCellsCarryTheirMargins) {
    FontAtlas* field = makeAtlas(kArial, 32, true);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->prepareLetterDefinitions(u"B"));
    auto* fieldFont = const_cast<FontFreeType*>(dynamic_cast<const FontFreeType*>(field->getFont()));
    const Rect rect = glyphRect(fieldFont, u'B');
    FontLetterDefinition b;
    ASSERT_TRUE(field->getLetterDefinitionForChar(u'B', b));
    // A distance-field cell has a margin of 4 pixels on each side instead of 1, so a glyph
    // rectangle 20 wide gets a cell 28 wide, and both offsets move out by the same 4.
    EXPECT_EQ(b.width, rect.size.width + 8);
    EXPECT_EQ(b.height, rect.size.height + 8);
    EXPECT_EQ(b.offsetX, rect.origin.x + 4);
    EXPECT_EQ(b.offsetY, float(fieldFont->getFontAscender()) + rect.origin.y - 4);
    EXPECT_EQ(field->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::A8);
    const std::vector<unsigned char> fieldPixels = readTexture(field->getTexture(0), GL_ALPHA, 1);
    EXPECT_TRUE(saveChannel("font-atlas-distance-field.png", fieldPixels, kPage, kPage, 1, 0));
    field->release();

    FontAtlas* outlined = makeAtlas(kArial, 32, false, 2);
    ASSERT_NE(outlined, nullptr);
    auto* outlinedFont =
        const_cast<FontFreeType*>(dynamic_cast<const FontFreeType*>(outlined->getFont()));
    // An outline of 2 adds its width above and below the line: 2 * 2 = 4.
    EXPECT_EQ(outlined->getLineHeight(), float(outlinedFont->getFontMaxHeight()) + 4);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::AI88);
    ASSERT_TRUE(outlined->prepareLetterDefinitions(u"Ok"));
    // Two bytes per pixel: the luminance byte holds the outline ring and the alpha byte the
    // letter's fill. That is why the loop below steps by 2 and reads the fill at p + 1.
    const std::vector<unsigned char> pixels =
        readTexture(outlined->getTexture(0), GL_LUMINANCE_ALPHA, 2);
    EXPECT_TRUE(saveChannel("font-atlas-outline-ring.png", pixels, kPage, kPage, 2, 0));
    EXPECT_TRUE(saveChannel("font-atlas-outline-fill.png", pixels, kPage, kPage, 2, 1));
    int ring = 0, fill = 0;
    for (size_t p = 0; p < pixels.size(); p += 2) {
        ring += pixels[p] != 0;
        fill += pixels[p + 1] != 0;
    }
    EXPECT_GT(ring, fill) << "the ring covers more than the letters inside it";
    EXPECT_GT(fill, 100);
    outlined->release();
}

TEST_F(FontAtlasGLTest, FillingOpensNewPagesAndKeepsEveryCellInsideItsPage) {
    FontAtlas* atlas = makeAtlas(kChinese, 48);
    ASSERT_NE(atlas, nullptr);
    const std::u16string text = ideographs(300);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    ASSERT_GE(atlas->getTextures().size(), 3u);
    // Pages are numbered from 0, so with three pages the current one is 2. Filling must leave the
    // newest page as the current one.
    EXPECT_EQ(atlas->getCurrentPage(), int(atlas->getTextures().size()) - 1);

    std::vector<FontLetterDefinition> cells;
    int lastPage = 0;
    // Cells are collected in text order, which is also the order the atlas places them in. The
    // neighbour checks below depend on that.
    for (char16_t c : text) {
        FontLetterDefinition d;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(c, d)) << int(c);
        EXPECT_GE(d.textureIndex, lastPage) << "pages fill in order";
        lastPage = d.textureIndex;
        EXPECT_LE(d.u + d.width, float(kPage));
        EXPECT_LE(d.v + d.height, float(kPage));
        ASSERT_NE(atlas->getTexture(d.textureIndex), nullptr);
        cells.push_back(d);
    }
    // Consecutive cells: the next starts one pixel after the last in its
    // row, and a row ends only when the next cell would reach past 512 (a
    // right edge exactly on 512 stays).
    for (size_t k = 1; k < cells.size(); ++k) {
        const FontLetterDefinition& previous = cells[k - 1];
        const FontLetterDefinition& next = cells[k];
        // Where the next cell would go if the row continued. After a cell at u = 460 that is 40
        // wide, the pen is at 501: a cell 11 wide ends on 512 and must stay in the row, while one
        // 12 wide would reach 513 and must start a new one.
        const float pen = previous.u + previous.width + 1;
        if (next.textureIndex == previous.textureIndex && next.v == previous.v) {
            EXPECT_EQ(next.u, pen) << k;
            EXPECT_LE(next.u + next.width, float(kPage)) << k;
        } else {
            // A new row and a new page both start at the left edge, so one check covers the two
            // cases.
            EXPECT_EQ(next.u, 0) << k;
            EXPECT_GT(pen + next.width, float(kPage)) << "row ended early at " << k;
        }
    }
    // Compares every pair once, about 45,000 for 300 cells. Cells on different pages cannot
    // collide and are skipped, and cells that merely touch count as apart.
    for (size_t a = 0; a < cells.size(); ++a) {
        for (size_t b = a + 1; b < cells.size(); ++b) {
            const FontLetterDefinition& p = cells[a];
            const FontLetterDefinition& q = cells[b];
            if (p.textureIndex != q.textureIndex) continue;
            const bool apart = p.u + p.width <= q.u || q.u + q.width <= p.u ||
                               p.v + p.height <= q.v || q.v + q.height <= p.v;
            ASSERT_TRUE(apart) << "cells " << a << " and " << b << " overlap: " << p.u << ","
                               << p.v << " " << p.width << "x" << p.height << " and " << q.u
                               << "," << q.v << " " << q.width << "x" << q.height;
        }
    }

    // Every page holds the ink its cells promise; the first is looked at.
    for (const auto& [index, page] : atlas->getTextures()) {
        // Read once per page, outside the cell loop, since fetching a texture back from GL is
        // slow.
        const std::vector<unsigned char> pixels = readTexture(page, GL_ALPHA, 1);
        if (index == 0) {
            EXPECT_TRUE(saveChannel("font-atlas-page0.png", pixels, kPage, kPage, 1, 0));
        }
        for (const FontLetterDefinition& d : cells) {
            if (d.textureIndex != index) continue;
            int ink = 0;
            for (int y = int(d.v); y < int(d.v + d.height); ++y) {
                for (int x = int(d.u); x < int(d.u + d.width); ++x) {
                    ink += pixels[size_t(y) * kPage + x] != 0;
                }
            }
            // A few stray pixels are not enough: a cell whose glyph was never uploaded, or went to
            // another page, would fail here even though its definition looks right.
            EXPECT_GT(ink, 10) << "page " << index << " cell at " << d.u << "," << d.v;
        }
    }
    atlas->release();
}

TEST_F(FontAtlasGLTest, CellsAreCountedInPointsAtAContentScaleFactor) {
    // Set before the atlas is made, so that everything it works out already uses the factor of 2.
    Texture2D::setContentScaleFactorSource([] { return 2.0f; });
    FontAtlas* atlas = makeAtlas(kArial, 12);
    ASSERT_NE(atlas, nullptr);
    auto* font = const_cast<FontFreeType*>(dynamic_cast<const FontFreeType*>(atlas->getFont()));
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"MN"));
    const Rect rect = glyphRect(font, u'M');
    FontLetterDefinition m, n;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'M', m));
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'N', n));
    // With a glyph rectangle 18 pixels wide, the cell is (18 + 2) / 2 = 10 points, and the next
    // one starts at (18 + 2 + 1) / 2 = 10.5. The gap is one pixel, so positions in points can be
    // fractional.
    EXPECT_EQ(m.width, (rect.size.width + 2) / 2);
    EXPECT_EQ(m.offsetX, rect.origin.x + 1) << "offsets stay in pixels";
    EXPECT_EQ(n.u, (rect.size.width + 2 + 1) / 2);
    atlas->release();
}

TEST_F(FontAtlasGLTest, GlyphsLargerThanAPageStayInsideIt) {
    // Cells taller than a line, and a line taller than a page.
    for (int size : {300, 640}) {
        SCOPED_TRACE(size);
        FontAtlas* atlas = makeAtlas(kArial, size);
        ASSERT_NE(atlas, nullptr);
        const std::u16string text = u"WMgjQ|";
        ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
        for (char16_t c : text) {
            FontLetterDefinition d;
            ASSERT_TRUE(atlas->getLetterDefinitionForChar(c, d));
            // The limit holds even when the glyph itself is larger than the page: a cell must not
            // reach past the edge, and its index must name a page that exists.
            EXPECT_LE(d.u + d.width, float(kPage));
            EXPECT_LE(d.v + d.height, float(kPage));
            EXPECT_NE(atlas->getTexture(d.textureIndex), nullptr);
        }
        atlas->release();
    }
}

TEST_F(FontAtlasGLTest, FilteringReachesEveryPageOnceChanged) {
    FontAtlas* atlas = makeAtlas(kChinese, 64);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(ideographs(120)));
    ASSERT_GE(atlas->getTextures().size(), 2u);
    // Asks GL itself what filter the texture has. The raw binds go round the engine's cached GL
    // state, so the cache is invalidated afterwards; otherwise the engine could skip a bind it
    // believes is still in place.
    auto minFilter = [](Texture2D* texture) {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        GL::invalidateStateCache();
        return value;
    };
    atlas->setAliasTexParameters();
    for (const auto& page : atlas->getTextures()) EXPECT_EQ(minFilter(page.second), GL_NEAREST);
    // Pages opened later take the current choice.
    const size_t before = atlas->getTextures().size();
    // The first batch ends at 0x4E77, so none of these 200 characters is in the atlas yet and all
    // of them need cells.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(ideographs(200, 0x5000)));
    // Without a page opened after the filter was set, the loop below would only repeat the earlier
    // check.
    ASSERT_GT(atlas->getTextures().size(), before);
    for (const auto& page : atlas->getTextures()) EXPECT_EQ(minFilter(page.second), GL_NEAREST);
    atlas->setAntiAliasTexParameters();
    for (const auto& page : atlas->getTextures()) EXPECT_EQ(minFilter(page.second), GL_LINEAR);
    atlas->release();
}

TEST_F(FontAtlasGLTest, PurgePostsBothEventsOnlyForSeveralPagesAndSurvivesARelease) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    ASSERT_NE(dispatcher, nullptr);
    // The dispatcher belongs to the shared director and outlives this test, so its enabled state
    // is put back at the end.
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    // The director took over the shared hooks: give the test's back.
    TextureCache::setInstanceSource([]() { return sharedCache(); });
    Texture2D::setContentScaleFactorSource(nullptr);

    // Event names with the pointer each event carried. The pointers are only compared, not
    // followed, because the second atlas is gone by the time they are checked.
    std::vector<std::pair<std::string, void*>> seen;
    FontAtlas* released = nullptr;
    // Captures the locals by reference, so both listeners have to be removed before this test
    // returns.
    auto record = [&](EventCustom* event) {
        seen.emplace_back(event->getEventName(), event->getUserData());
        // The first event's listener gives the last reference back, as a
        // label does.
        if (event->getEventName() == FontAtlas::CMD_PURGE_FONTATLAS && released != nullptr) {
            released->release();
            released = nullptr;
        }
    };
    auto* purge = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, record);
    auto* reset = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, record);
    dispatcher->addEventListenerWithFixedPriority(purge, 1);
    dispatcher->addEventListenerWithFixedPriority(reset, 1);

    FontAtlas* single = makeAtlas(kArial, 20);
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(single->prepareLetterDefinitions(u"abc"));
    single->purgeTexturesAtlas();
    EXPECT_TRUE(seen.empty()) << "one page: nothing to purge";
    single->release();

    FontAtlas* several = makeAtlas(kChinese, 64);
    ASSERT_NE(several, nullptr);
    ASSERT_TRUE(several->prepareLetterDefinitions(ideographs(120)));
    ASSERT_GE(several->getTextures().size(), 2u);
    // From here the listener owns the test's only reference, which is why there is no release of
    // this atlas further down.
    released = several;
    several->purgeTexturesAtlas(); // destroyed by the first listener
    // The reset event must still arrive, and with the same address, after the purge listener has
    // destroyed the atlas. The purge therefore cannot rely on the atlas's own members between the
    // two events.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, FontAtlas::CMD_PURGE_FONTATLAS);
    EXPECT_EQ(seen[1].first, FontAtlas::CMD_RESET_FONTATLAS);
    EXPECT_EQ(seen[0].second, static_cast<void*>(several));
    EXPECT_EQ(seen[1].second, static_cast<void*>(several));

    // Done while seen and released still exist, since the callback refers to both.
    dispatcher->removeEventListener(purge);
    dispatcher->removeEventListener(reset);
    dispatcher->setEnabled(wasEnabled);
}

TEST_F(FontAtlasGLTest, AtlasWithoutATrueTypeFontIsFilledByHand) {
    // A bitmap-style font: no pages of its own, nothing rendered on demand.
    class HandFont : public Font {
    public:
        FontAtlas* createFontAtlas() override { return new FontAtlas(*this); }
        int* getHorizontalKerningForTextUTF16(const std::u16string&, int&) const override {
            return nullptr;
        }
    };
    auto* font = new HandFont();
    FontAtlas* atlas = font->createFontAtlas();
    font->release(); // the atlas holds it now
    EXPECT_TRUE(atlas->getTextures().empty());
    EXPECT_EQ(atlas->getLineHeight(), 0);
    // Without a TrueType font there is nothing to render letters from, so the call adds none and
    // reports false.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"abc"));
    atlas->setLineHeight(17);
    EXPECT_EQ(atlas->getLineHeight(), 17);
    atlas->purgeTexturesAtlas(); // posts nothing, needs no dispatcher
    atlas->release();
}

// A copy of the Chinese interface font cut down to the given characters,
// whose only character map is GB2312 (platform 3, encoding 3), written with
// fontTools.
const char* const kMakeGB2312Font = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools import subset
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
source, target, text = sys.argv[1], sys.argv[2], sys.argv[3]
font = TTFont(source, fontNumber=0)
options = subset.Options()
options.layout_features = []
subsetter = subset.Subsetter(options)
subsetter.populate(text=text)
subsetter.subset(font)
unicode_map = font.getBestCmap()
table = CmapSubtable.newSubtable(4)
table.platformID, table.platEncID, table.language = 3, 3, 0
table.cmap = {int.from_bytes(ch.encode('gb2312'), 'big'): unicode_map[ord(ch)] for ch in text}
font['cmap'].tables = [table]
font.save(target)
)";

TEST_F(FontAtlasGLTest, GB2312FontsGetTheirCodesThroughIconv) {
    TempHome home;
    const std::string gbFont = home.file("gb2312.ttf");
    const std::string chinese = FileUtils::getInstance()->fullPathForFilename(kChinese);
    // The script runs in Python and needs fontTools installed. The copy holds only these four
    // characters, so the test must not ask it for others.
    const RunResult made = runPython(kMakeGB2312Font, {chinese, gbFont, "中国文A"});
    ASSERT_EQ(made.exitCode, 0) << "fontTools (python3-fonttools) could not write the font";

    FontFreeType* font = FontFreeType::create(gbFont, 40, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    // The file has a single character map, so the font has no Unicode map to prefer and must
    // settle on GB2312.
    EXPECT_EQ(font->getEncoding(), FT_ENCODING_GB2312);
    FontAtlas* atlas = font->createFontAtlas();

    FontAtlas::CharCodes codes;
    // Each pair is the Unicode character and the code to look up in the font. A two-byte GB2312
    // code is read high byte first, so D6 D0 becomes 0xD6D0, the same packing the script uses for
    // its map keys. ASCII keeps its one-byte code.
    atlas->findNewCharacters(u"中A国", codes);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0], std::make_pair(U'中', char32_t(0xD6D0)));
    EXPECT_EQ(codes[1], std::make_pair(U'A', char32_t('A')));
    EXPECT_EQ(codes[2], std::make_pair(U'国', char32_t(0xB9FA)));

    // The letters render as the same glyphs the Unicode font draws.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"中国A"));
    FontAtlas* unicodeAtlas = makeAtlas(kChinese, 40);
    ASSERT_NE(unicodeAtlas, nullptr);
    ASSERT_TRUE(unicodeAtlas->prepareLetterDefinitions(u"中国A"));
    // Both atlases are asked by Unicode character; the GB2312 code serves only to find the glyph.
    // Made at the same size from the same outlines, the cells must match in size and advance.
    for (char16_t c : std::u16string(u"中国A")) {
        FontLetterDefinition viaGB, viaUnicode;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(c, viaGB)) << int(c);
        ASSERT_TRUE(unicodeAtlas->getLetterDefinitionForChar(c, viaUnicode));
        EXPECT_EQ(viaGB.width, viaUnicode.width) << int(c);
        EXPECT_EQ(viaGB.height, viaUnicode.height) << int(c);
        EXPECT_EQ(viaGB.advanceX, viaUnicode.advanceX) << int(c);
    }
    // A character GB2312 lacks stops the conversion: it and the rest get
    // code 0, the font's missing glyph.
    FontAtlas::CharCodes lacking;
    // The second character is the one that converted to 0xD6D0 above, so its 0 here comes from the
    // stop and not from a missing code.
    atlas->conversionU16TOGB2312(u"\u20AC\u4E2D", lacking);
    ASSERT_EQ(lacking.size(), 2u);
    EXPECT_EQ(lacking[0].second, 0);
    EXPECT_EQ(lacking[1].second, 0);
    unicodeAtlas->release();
    atlas->release();
}

TEST_F(FontAtlasGLTest, OtherEncodingsAddNoLetters) {
    // The same cut-down font with only a Macintosh Roman map.
    TempHome home;
    const std::string romanFont = home.file("roman.ttf");
    const std::string chinese = FileUtils::getInstance()->fullPathForFilename(kChinese);
    // Reuses the script by swapping two pieces of its text. Both must appear in it exactly as
    // written here, because a failed find would make replace throw.
    std::string script = kMakeGB2312Font;
    const std::string from = "3, 3, 0";
    script.replace(script.find(from), from.size(), "1, 0, 0");
    const std::string gbKey = "int.from_bytes(ch.encode('gb2312'), 'big')";
    // Roman codes for plain letters equal their Unicode values, so ord gives the right key: 65 for
    // A.
    script.replace(script.find(gbKey), gbKey.size(), "ord(ch)");
    ASSERT_EQ(runPython(script, {chinese, romanFont, "AB"}).exitCode, 0);

    FontFreeType* font = FontFreeType::create(romanFont, 20, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getEncoding(), FT_ENCODING_APPLE_ROMAN);
    FontAtlas* atlas = font->createFontAtlas();
    // Has to exist before the call below, so that the message is logged while the capture is
    // running.
    LogCapture log;
    // An encoding the atlas does not handle yields no codes at all, so nothing is added, not even
    // a placeholder: the lookup of A further down fails as well.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"AB"));
    EXPECT_TRUE(log.contains("FontAtlas::findNewCharacters: Unsupported encoding:" +
                             std::to_string(int(FT_ENCODING_APPLE_ROMAN))));
    FontLetterDefinition d;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'A', d));
    atlas->release();
}

} // namespace
} // namespace tess::test
