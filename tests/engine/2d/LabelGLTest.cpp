// Labels drawn by the Director into an off-screen frame and read back:
// English, Japanese and Chinese with each effect (screenshot in
// test-artifacts/labels-effects.png), a line's ink measured against
// FreeType's own glyph boxes, a fixed box that clips the lower lines, char
// maps from a generated image, letters moved as sprites, a multi-page atlas
// purged under its labels, the program of each effect, the shadow pass of a
// char-map label, premultiplied vertex colours, culling and the system font.
#include "engine/2d/Label.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FontLookup.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "tests/engine/2d/LabelTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShownGlyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>

namespace tess::test {
namespace {

const char* const kLatinFont = "fonts/arial.ttf";
const char* const kJapaneseFont = "fonts/MS-PGothic.ttf";
const char* const kChineseFont = "fonts/TTAiQingXiJ_0.ttf";

bool isRed(const Rgba& p) { return p.r > 150 && p.g < 90 && p.b < 90; }
bool isGreen(const Rgba& p) { return p.g > 150 && p.r < 90 && p.b < 90; }
bool isWhite(const Rgba& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool isBlack(const Rgba& p) { return p.r < 20 && p.g < 20 && p.b < 20; }

int countPixels(const std::vector<Rgba>& pixels, int x0, int y0, int x1, int y1, bool (*test)(const Rgba&)) {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, LabelGLTest::kHeight); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, LabelGLTest::kWidth); ++x) {
            if (test(pixels[size_t(y) * LabelGLTest::kWidth + x])) ++count;
        }
    }
    return count;
}

GLProgram* program(const char* name) { return GLProgramCache::getInstance()->getGLProgram(name); }

class LabelDrawGLTest : public LabelGLTest {
protected:
    // A 64 x 16 char map of four 16 x 16 cells, red, green, blue and white,
    // for the characters '0' to '3'.
    std::string makeCells() {
        runConvert({"-size", "16x16", "xc:#FF0000", "xc:#00FF00", "xc:#0000FF", "xc:#FFFFFF", "+append",
                    "PNG32:" + home.file("cells.png")});
        return home.file("cells.png");
    }
    std::string fontFile(const char* name) { return FileUtils::getInstance()->fullPathForFilename(name); }
    static ssize_t quadCount(Label* label) {
        ssize_t total = 0;
        for (SpriteBatchNode* node : label->getBatchNodes()) total += node->getTextureAtlas()->getTotalQuads();
        return total;
    }
};

TEST_F(LabelDrawGLTest, ThreeLanguagesAreDrawnWithEveryEffect) {
    struct Language {
        const char* font;
        const char* text;
    };
    const Language languages[] = {{kLatinFont, "Tessaview"},
                                  {kJapaneseFont, "\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9\xE8\xA8\xAD\xE5\xAE\x9A"},
                                  {kChineseFont, "\xE6\x91\x84\xE5\x83\x8F\xE5\xA4\xB4\xE8\xAE\xBE\xE7\xBD\xAE"}};
    enum Effect { kPlain, kOutline, kShadow, kGlow };
    const Effect effects[] = {kPlain, kOutline, kShadow, kGlow};
    std::vector<std::pair<Label*, Effect>> labels;
    float y = 262;
    for (Effect effect : effects) {
        float x = 8;
        for (const Language& language : languages) {
            Label* label = place(Label::createWithTTF(language.text, language.font, 26), x, y);
            ASSERT_NE(label, nullptr) << language.font;
            switch (effect) {
            case kPlain:
                break;
            case kOutline:
                label->enableOutline(Color4B::RED, 2);
                break;
            case kShadow:
                label->enableShadow(Color4B(0, 255, 0, 255), Size(3, -3));
                break;
            case kGlow:
                label->enableGlow(Color4B(255, 255, 0, 255));
                break;
            }
            labels.emplace_back(label, effect);
            x += 158;
        }
        y -= 62;
    }
    Label* system = place(Label::createWithSystemFont("System font: Sans 20", "Sans", 20), 8, 14);
    frame();
    saveFrame("labels-effects.png");
    const std::vector<Rgba> pixels = readFrame();

    for (auto& [label, effect] : labels) {
        SCOPED_TRACE(label->getString() + " effect " + std::to_string(int(effect)));
        const Rect box = label->getBoundingBox();
        const int x0 = int(box.getMinX()) - 6, y0 = int(box.getMinY()) - 6;
        const int x1 = int(box.getMaxX()) + 6, y1 = int(box.getMaxY()) + 6;
        EXPECT_GT(countPixels(pixels, x0, y0, x1, y1, isWhite), 20);
        const int red = countPixels(pixels, x0, y0, x1, y1, isRed);
        const int green = countPixels(pixels, x0, y0, x1, y1, isGreen);
        if (effect == kOutline) {
            EXPECT_GT(red, 20);
        } else {
            EXPECT_EQ(red, 0);
        }
        if (effect == kShadow) {
            EXPECT_GT(green, 20);
        } else {
            EXPECT_EQ(green, 0);
        }
        if (effect == kGlow) {
            EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
        }
    }
    const Rect systemBox = system->getBoundingBox();
    EXPECT_GT(countPixels(pixels, int(systemBox.getMinX()), int(systemBox.getMinY()), int(systemBox.getMaxX()),
                          int(systemBox.getMaxY()), isWhite),
              20);
}

// FreeType's own boxes for the glyphs of a text on one line at 72 dpi: the
// ink spans from the first glyph's left to the furthest right, pen advances
// and kernings as FreeType reports them.
struct FreeTypeLine {
    int left = INT_MAX, right = INT_MIN, top = INT_MIN, bottom = INT_MAX;
};

FreeTypeLine measureWithFreeType(const std::string& path, int size, const std::u16string& text) {
    FreeTypeLine line;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return line;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0 && FT_Set_Char_Size(face, size << 6, size << 6, 72, 72) == 0) {
        long pen = 0;
        FT_UInt previous = 0;
        for (char16_t ch : text) {
            const FT_UInt index = FT_Get_Char_Index(face, ch);
            if (previous != 0 && FT_HAS_KERNING(face)) {
                FT_Vector delta;
                FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
                pen += delta.x >> 6;
            }
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0) {
                const FT_GlyphSlot glyph = face->glyph;
                if (glyph->bitmap.width > 0) {
                    line.left = std::min(line.left, int(pen + glyph->bitmap_left));
                    line.right = std::max(line.right, int(pen + glyph->bitmap_left + int(glyph->bitmap.width)));
                    line.top = std::max(line.top, glyph->bitmap_top);
                    line.bottom = std::min(line.bottom, glyph->bitmap_top - int(glyph->bitmap.rows));
                }
                pen += glyph->advance.x >> 6;
            }
            previous = index;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return line;
}

TEST_F(LabelDrawGLTest, ALineHasTheInkFreeTypeMeasuresForIt) {
    const std::string text = "Hello, Tessaview!";
    Label* label = place(Label::createWithTTF(text, kLatinFont, 32), 20, 100);
    frame();
    saveFrame("labels-ink.png");
    const InkBounds ink = inkBounds(readFrame(), 0, 0, kWidth, kHeight, 0);
    const FreeTypeLine expected = measureWithFreeType(fontFile(kLatinFont), 32, u"Hello, Tessaview!");
    ASSERT_FALSE(ink.empty());
    ASSERT_LT(expected.left, expected.right);
    EXPECT_NEAR(ink.width(), expected.right - expected.left, 2);
    EXPECT_NEAR(ink.height(), expected.top - expected.bottom, 2);
    EXPECT_NEAR(ink.left, 20 + expected.left, 2);
    // The baseline sits one ascender below the label's top.
    FontAtlas* atlas = label->getFontAtlas();
    ASSERT_NE(atlas, nullptr);
    const float labelTop = 100 + label->getContentSize().height;
    EXPECT_LT(ink.top, labelTop);
    EXPECT_GE(ink.bottom, 100 - 1);
}

TEST_F(LabelDrawGLTest, AFixedHeightCutsTheLinesBelowTheBox) {
    const std::string text = "First line\nSecond line\nThird line";
    Label* full = place(Label::createWithTTF(text, kLatinFont, 24), 250, 150);
    Label* cut = place(Label::createWithTTF(text, kLatinFont, 24, Size(220, 40)), 10, 150);
    frame();
    saveFrame("labels-clipped.png");
    ASSERT_EQ(full->getStringNumLines(), 3);
    const float lineHeight = full->getLineHeight();
    ASSERT_GT(lineHeight, 20);
    ASSERT_LT(lineHeight, 40);
    EXPECT_FLOAT_EQ(cut->getContentSize().height, 40);
    // The third line lies below the box: its letters have no quad.
    EXPECT_LT(quadCount(cut), quadCount(full));
    EXPECT_GE(quadCount(cut), ssize_t(std::string("Firstline").size()));

    const std::vector<Rgba> pixels = readFrame();
    const InkBounds cutInk = inkBounds(pixels, 0, 0, 240, kHeight, 0);
    ASSERT_FALSE(cutInk.empty());
    EXPECT_GE(cutInk.bottom, 150); // nothing below the box's bottom edge
    EXPECT_LT(cutInk.top, 190);
    // The second line straddles the edge and keeps its upper part.
    EXPECT_LT(cutInk.bottom, 150 + 40 - int(lineHeight) + 4);
    const InkBounds fullInk = inkBounds(pixels, 240, 0, kWidth, kHeight, 0);
    EXPECT_LT(fullInk.bottom, 150 + 10);
}

TEST_F(LabelDrawGLTest, CharMapsFromAnImageDrawTheirCellsAndNothingOutsideThem) {
    const std::string cells = makeCells();
    Label* label = place(Label::createWithCharMap(cells, 16, 16, '0'), 20, 200);
    ASSERT_NE(label, nullptr);
    label->setString("0123");
    EXPECT_EQ(label->getLabelType(), Label::LabelType::CHARMAP);
    EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    frame();
    const std::vector<Rgba> pixels = readFrame();
    EXPECT_TRUE(isRed(at(pixels, 28, 208)));
    EXPECT_TRUE(isGreen(at(pixels, 44, 208)));
    EXPECT_EQ(at(pixels, 60, 208).b > 200 && at(pixels, 60, 208).r < 50, true);
    EXPECT_TRUE(isWhite(at(pixels, 76, 208)));
    EXPECT_FLOAT_EQ(label->getContentSize().width, 64);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 16);

    // '5' and '/' have no cell in the image: they draw nothing.
    label->setString("05/3");
    frame();
    const std::vector<Rgba> outside = readFrame();
    EXPECT_TRUE(isRed(at(outside, 28, 208)));
    const InkBounds ink = inkBounds(outside, 0, 0, kWidth, kHeight, 20);
    EXPECT_EQ(countPixels(outside, ink.left, ink.bottom, ink.right + 1, ink.top + 1, isRed), 16 * 16);
    EXPECT_EQ(countPixels(outside, ink.left, ink.bottom, ink.right + 1, ink.top + 1, isWhite), 16 * 16);
    EXPECT_EQ(countPixels(outside, 0, 0, kWidth, kHeight, isGreen), 0);
}

TEST_F(LabelDrawGLTest, ACharMapShadowIsDrawnFirstInItsColourThenTheLettersInTheirOwn) {
    const std::string cells = makeCells();
    Label* label = place(Label::createWithCharMap(cells, 16, 16, '0'), 100, 100);
    label->setString("3");
    label->enableShadow(Color4B(255, 0, 0, 255), Size(8, -8));
    EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    frame();
    saveFrame("labels-charmap-shadow.png");
    const std::vector<Rgba> pixels = readFrame();
    EXPECT_TRUE(isWhite(at(pixels, 104, 110)));   // the letter
    EXPECT_TRUE(isRed(at(pixels, 120, 94)));      // the shadow, 8 right and 8 down
    EXPECT_TRUE(isBlack(at(pixels, 96, 110)));
    // The letter's own colour is back in the quads after the shadow pass.
    const V3F_C4B_T2F_Quad& quad = label->getBatchNodes().at(0)->getTextureAtlas()->getQuads()[0];
    EXPECT_EQ(quad.tl.colors, Color4B::WHITE);
}

TEST_F(LabelDrawGLTest, LettersAreSpritesThatMoveTheirGlyphs) {
    Label* label = place(Label::createWithTTF("AB\nC", kLatinFont, 40), 40, 120);
    EXPECT_EQ(label->getLetter(2), nullptr); // the line feed
    EXPECT_EQ(label->getLetter(9), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);
    Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(label->getLetter(1), b);
    EXPECT_EQ(label->getChildrenCount(), 1);
    frame();
    const std::vector<Rgba> before = readFrame();
    const Rect bBox = b->getBoundingBox();
    const int x0 = 40 + int(bBox.getMinX()) - 2, x1 = 40 + int(bBox.getMaxX()) + 2;
    // Above the second line, whose C reaches under B's columns.
    const int y0 = 120 + int(label->getContentSize().height / 2);
    const InkBounds inkBefore = inkBounds(before, x0, y0, x1, kHeight, 0);

    b->setPositionY(b->getPositionY() + 30);
    b->setColor(Color3B(0, 255, 0));
    frame();
    saveFrame("labels-letter-moved.png");
    const std::vector<Rgba> after = readFrame();
    const InkBounds inkAfter = inkBounds(after, x0, y0, x1, kHeight, 0, 1);
    ASSERT_FALSE(inkBefore.empty());
    ASSERT_FALSE(inkAfter.empty());
    EXPECT_NEAR(inkAfter.top - inkBefore.top, 30, 1);
    EXPECT_NEAR(inkAfter.bottom - inkBefore.bottom, 30, 1);
    // The letter tinted green: no red in its ink.
    EXPECT_EQ(inkBounds(after, x0, y0, x1, kHeight, 64, 0).empty(), true);

    // A letter with an empty cell (a space) is a sprite without a page atlas.
    Label* spaced = Label::createWithTTF("A B", kLatinFont, 40);
    Sprite* space = spaced->getLetter(1);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->getTextureAtlas(), nullptr);
    EXPECT_NE(spaced->getLetter(2)->getTextureAtlas(), nullptr);

    label->removeChild(b, true);
    EXPECT_EQ(label->getChildrenCount(), 0);
    ASSERT_NE(label->getLetter(1), nullptr);
    EXPECT_EQ(label->getChildrenCount(), 1);
    label->getLetter(3);
    label->setString("A");
    frame();
    EXPECT_EQ(label->getChildrenCount(), 0); // letters beyond the text go
}

TEST_F(LabelDrawGLTest, PurgingAMultiPageAtlasRebuildsEveryLabelOnIt) {
    // Enough distinct large ideographs to fill more than one 512 x 512 page.
    std::u16string ideographs;
    for (char16_t ch = 0x4E00; ch < 0x4E00 + 160; ++ch) ideographs += ch;
    std::string text;
    ASSERT_TRUE(StringUtils::UTF16ToUTF8(ideographs, text));
    Label* first = Label::createWithTTF(text, kChineseFont, 60, Size(400, 0));
    Label* second = place(Label::createWithTTF("\xE4\xB8\x80\xE4\xB8\x81", kChineseFont, 60), 20, 20);
    ASSERT_NE(first, nullptr);
    first->retain();
    Sprite* letter = first->getLetter(0);
    ASSERT_NE(letter, nullptr);
    FontAtlas* atlas = first->getFontAtlas();
    ASSERT_GT(atlas->getTextures().size(), 1u);
    frame();

    FontAtlasCache::purgeCachedData();
    EXPECT_NE(first->getFontAtlas(), nullptr);
    EXPECT_NE(second->getFontAtlas(), nullptr);
    EXPECT_EQ(first->getFontAtlas(), second->getFontAtlas());
    EXPECT_NE(first->getLetter(0), nullptr);
    EXPECT_NE(first->getLetter(0)->getTexture(), nullptr);
    frame();
    const Rect box = second->getBoundingBox();
    EXPECT_GT(countPixels(readFrame(), int(box.getMinX()), int(box.getMinY()), int(box.getMaxX()),
                          int(box.getMaxY()), isWhite),
              20);
    first->release();
}

TEST_F(LabelDrawGLTest, EachEffectInstallsItsProgram) {
    Label* label = Label::createWithTTF("Ab", kLatinFont, 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_LABEL_NORMAL));

    label->enableOutline(Color4B::RED, 2);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
    EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_LABEL_OUTLINE));
    label->disableEffect(LabelEffect::OUTLINE);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
    EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_LABEL_NORMAL));

    label->enableGlow(Color4B::YELLOW);
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW));
    label->disableEffect(LabelEffect::GLOW);
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL));

    // An outline always turns the distance field off.
    _ttfConfig config(FileUtils::getInstance()->fullPathForFilename(kLatinFont).c_str(), 20);
    config.distanceFieldEnabled = true;
    config.outlineSize = 2;
    ASSERT_TRUE(label->setTTFConfig(config));
    EXPECT_FALSE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);

    // Colour and outline belong to TrueType and system-font labels only.
    Label* charMap = Label::createWithCharMap(makeCells(), 16, 16, '0');
    LogCapture log;
    charMap->enableOutline(Color4B::RED, 1);
    charMap->setTextColor(Color4B::RED);
    EXPECT_TRUE(log.contains("Assert failed: Only supported system font and TTF!"));
    EXPECT_TRUE(log.contains("Assert failed: Only supported system font and ttf!"));
    charMap->enableGlow(Color4B::RED); // ignored
    EXPECT_EQ(charMap->getLabelEffectType(), LabelEffect::NORMAL);
}

TEST_F(LabelDrawGLTest, TheShadowOffsetIsScaledToPixels) {
    director->setContentScaleFactor(2);
    Label* label = Label::create();
    label->enableShadow(Color4B::BLACK, Size(2, -2));
    EXPECT_FLOAT_EQ(label->getShadowOffset().width, 4);
    EXPECT_FLOAT_EQ(label->getShadowOffset().height, -4);
    director->setContentScaleFactor(1);
}

TEST_F(LabelDrawGLTest, PremultipliedVertexColoursFollowTheOpacity) {
    Label* label = place(Label::createWithTTF("abc", kLatinFont, 20), 10, 10);
    frame();
    label->setColor(Color3B(200, 100, 50));
    label->setOpacity(128);
    label->setOpacityModifyRGB(false);
    label->setOpacityModifyRGB(true);
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 3);
    for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i) {
        EXPECT_EQ(atlas->getQuads()[i].br.colors, Color4B(100, 50, 25, 128)) << i;
    }
}

TEST_F(LabelDrawGLTest, ALabelOutsideTheViewAddsNoDrawing) {
    Label* label = place(Label::createWithTTF("Hidden", kLatinFont, 20), 100, 100);
    frame();
    EXPECT_GE(director->getRenderer()->getDrawnBatches(), 1);
    label->setPosition(5000, 5000);
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0);
}

// A bitmap font of two 8 x 12 letters, 'A' red and 'B' green, in a 16 x 12
// image, advance 10, line height 14.
TEST_F(LabelDrawGLTest, BitmapFontLabelsDrawFromTheirFntFile) {
    runConvert({"-size", "8x12", "xc:#FF0000", "xc:#00FF00", "+append", "PNG32:" + home.file("letters.png")});
    const std::string fnt =
        "info face=\"Test\" size=12 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
        "padding=0,0,0,0 spacing=1,1\n"
        "common lineHeight=14 base=12 scaleW=16 scaleH=12 pages=1 packed=0\n"
        "page id=0 file=\"letters.png\"\n"
        "chars count=2\n"
        "char id=65 x=0 y=0 width=8 height=12 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n"
        "char id=66 x=8 y=0 width=8 height=12 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n";
    ASSERT_TRUE(writeFile(home.file("letters.fnt"), fnt));
    Label* label = place(Label::createWithBMFont("letters.fnt", "ABBA AB", TextHAlignment::LEFT, 45), 50, 50);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    EXPECT_EQ(label->getBMFontFilePath(), "letters.fnt");
    EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    frame();
    saveFrame("labels-bmfont.png");
    // "ABBA " fits in 45, "AB" goes to the second line, 14 lower.
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 28);
    const std::vector<Rgba> pixels = readFrame();
    EXPECT_TRUE(isRed(at(pixels, 54, 70)));
    EXPECT_TRUE(isGreen(at(pixels, 64, 70)));
    EXPECT_TRUE(isRed(at(pixels, 84, 70)));
    EXPECT_TRUE(isRed(at(pixels, 54, 56)));
    EXPECT_TRUE(isGreen(at(pixels, 64, 56)));
    EXPECT_TRUE(isBlack(at(pixels, 74, 56)));

    // A blend function set before the page's batch node exists gives way
    // to the batch node's at the next layout.
    Label* later = Label::createWithBMFont("letters.fnt", "A");
    later->setBlendFunc(BlendFunc::ADDITIVE);
    (void)later->getContentSize();
    EXPECT_EQ(later->getBlendFunc(), later->getBatchNodes().at(0)->getBlendFunc());

    // Purge and reset events concern TrueType labels of that atlas only.
    Label* ttf = Label::createWithTTF("Ab", kLatinFont, 20);
    (void)ttf->getContentSize();
    for (FontAtlas* atlas : {label->getFontAtlas(), static_cast<FontAtlas*>(nullptr)}) {
        for (const char* name : {FontAtlas::CMD_PURGE_FONTATLAS, FontAtlas::CMD_RESET_FONTATLAS}) {
            EventCustom event(name);
            event.setUserData(atlas);
            director->getEventDispatcher()->dispatchEvent(&event);
        }
    }
    EXPECT_NE(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getBatchNodes().size(), 1);
    EXPECT_EQ(ttf->getBatchNodes().size(), 1);
}

TEST_F(LabelDrawGLTest, SystemFontLabelsRenderTheirTextIntoASprite) {
    Label* label = place(Label::createWithSystemFont("Hello", "Sans", 20), 10, 10);
    EXPECT_GT(label->getContentSize().width, 20);
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);

    label->setString("ab\n");
    EXPECT_EQ(label->getStringNumLines(), 1);
    label->setString("a\nb");
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getLetter(0), nullptr);

    // The shadow sprite moves for a colour already drawn, and is made again
    // for another (white on white shares the text's texture).
    label->enableShadow(Color4B::BLACK, Size(2, -2));
    Sprite* shadow = label->getShadowSprite();
    ASSERT_NE(shadow, nullptr);
    label->enableShadow(Color4B::BLACK, Size(5, -5));
    EXPECT_EQ(label->getShadowSprite(), shadow);
    EXPECT_EQ(shadow->getPosition(), Vec2(5, -5));
    EXPECT_NE(shadow->getTexture(), label->getTextSprite()->getTexture());
    label->enableShadow(Color4B::WHITE, Size(5, -5));
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_EQ(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());

    // A TrueType label given a system font becomes a system-font label.
    Label* ttf = place(Label::createWithTTF("Ab", kLatinFont, 20), 10, 100);
    Sprite* letter = ttf->getLetter(0);
    ASSERT_NE(letter, nullptr);
    ASSERT_NE(letter->getTextureAtlas(), nullptr);
    ttf->setSystemFontName("Sans");
    frame();
    EXPECT_EQ(ttf->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(ttf->getFontAtlas(), nullptr);
    EXPECT_NE(ttf->getTextSprite(), nullptr);
    // The letter sprite no longer writes into the pages the label gave up.
    EXPECT_EQ(letter->getTextureAtlas(), nullptr);
    ttf->setColor(Color3B::RED);
    ttf->setOpacity(100);
    letter->setPositionX(3);
    frame();

    // Ill-formed UTF-8 is drawn with replacement characters, not dropped.
    Label* broken = Label::createWithSystemFont("ab\xFF" "cd", "Sans", 20);
    EXPECT_GT(broken->getContentSize().width, label->getContentSize().width / 4);
    EXPECT_GT(broken->getContentSize().height, 0);
}


class LabelFallbackGLTest : public LabelDrawGLTest {
protected:
    void TearDown() override {
        FontFreeType::setFallbackFontNames({});
        LabelDrawGLTest::TearDown();
    }
    // The ink of a label drawn alone, cropped to its bounds, one text row a
    // pixel row ('#' ink, '.' none): equal masks are the same glyphs.
    std::vector<std::string> inkOf(Label* label) {
        frame();
        const std::vector<Rgba> pixels = readFrame();
        label->removeFromParent();
        const InkBounds ink = inkBounds(pixels, 0, 0, kWidth, kHeight, 100);
        std::vector<std::string> rows;
        for (int y = ink.top; !ink.empty() && y >= ink.bottom; --y) {
            std::string row;
            for (int x = ink.left; x <= ink.right; ++x) {
                const Rgba p = at(pixels, x, y);
                row.push_back(std::max({p.r, p.g, p.b}) > 100 ? '#' : '.');
            }
            rows.push_back(row);
        }
        return rows;
    }
};

// A name in another script inside the Latin interface font: each character
// the Latin font lacks is drawn from the first fallback font that has it,
// whatever its plane, else from the first installed font that has it, and
// a character none has (a surrogate on its own, or simply absent) is one
// replacement mark.
TEST_F(LabelFallbackGLTest, CharactersTheFontLacksComeFromTheFallbackFontsOrAreOneMark) {
    const std::string latin = fontFile(kLatinFont), japanese = fontFile(kJapaneseFont), chinese = fontFile(kChineseFont);
    // What the case rests on: the Latin font lacks these, the first fallback
    // has the kana and kanji (and one beyond the Basic Multilingual Plane),
    // only the second has the simplified hanzi and the mark, no interface
    // font has the emoji, and no font at all has U+0F00.
    ASSERT_FALSE(fontFileHas(latin, U'\u53F0'));
    ASSERT_TRUE(fontFileHas(japanese, U'\u53F0') && fontFileHas(japanese, U'\u306E'));
    ASSERT_TRUE(fontFileHas(japanese, U'\U0002000B') && !fontFileHas(latin, U'\U0002000B'));
    ASSERT_FALSE(fontFileHas(japanese, U'\u4EEC'));
    ASSERT_TRUE(fontFileHas(chinese, U'\u4EEC') && fontFileHas(chinese, U'\uFFFD'));
    ASSERT_FALSE(fontFileHas(latin, U'\uFFFD') || fontFileHas(japanese, U'\uFFFD'));
    for (const std::string& font : {latin, japanese, chinese}) {
        ASSERT_FALSE(fontFileHas(font, U'\u0F00')) << font;
        ASSERT_FALSE(fontFileHas(font, U'\U0001F600')) << font;
    }
    ASSERT_TRUE(installedFacesFor(U'\u0F00').empty());
    // Nor the family's emoji and the Devanagari syllable's letters.
    for (char32_t c : {U'\U0001F468', U'\U0001F469', U'\U0001F467', U'\u0917', U'\u0948'}) {
        ASSERT_TRUE(installedFacesFor(c).empty()) << int(c);
        ASSERT_FALSE(fontFileHas(latin, c) || fontFileHas(japanese, c) || fontFileHas(chinese, c)) << int(c);
    }
    // The emoji as the machine's first face for it draws it, or the mark
    // where the machine has none.
    const std::vector<InstalledFace> emojiFaces = installedFacesFor(U'\U0001F600');
    const bool emojiInstalled = !emojiFaces.empty() && emojiFaces.front().index == 0;
    const std::string emojiFont = emojiInstalled ? emojiFaces.front().file : kChineseFont;
    const char* emojiDrawn = emojiInstalled ? "\xF0\x9F\x98\x80" : "\xEF\xBF\xBD";
    FontFreeType::setFallbackFontNames({kJapaneseFont, kChineseFont});

    struct Case {
        const char* name;
        const char* text;        // drawn in the Latin font
        int letters;             // UTF-16 units the label holds
        std::string drawnFont;   // the same glyphs drawn straight from this font
        const char* drawnText;
    };
    const Case cases[] = {
        {"Japanese name", "\xE5\x8F\xB0\xE6\x89\x80\xE3\x81\xAE\xE7\x81\xAF\xE3\x82\x8A", 5, kJapaneseFont,
         "\xE5\x8F\xB0\xE6\x89\x80\xE3\x81\xAE\xE7\x81\xAF\xE3\x82\x8A"},
        {"simplified Chinese", "\xE4\xBB\xAC", 1, kChineseFont, "\xE4\xBB\xAC"},
        {"a kanji beyond the Basic Multilingual Plane", "\xF0\xA0\x80\x8B", 2, kJapaneseFont, "\xF0\xA0\x80\x8B"},
        {"an emoji", "\xF0\x9F\x98\x80", 2, emojiFont, emojiDrawn},
        {"a surrogate on its own", "\xED\xA0\x80", 1, kChineseFont, "\xEF\xBF\xBD"},
        {"a character no font has", "\xE0\xBC\x80", 1, kChineseFont, "\xEF\xBF\xBD"},
        {"an emoji family no font has, joined by joiners, is one mark",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 8, kChineseFont,
         "\xEF\xBF\xBD"},
        {"a syllable no font has, a letter and its vowel sign, is one mark", "\xE0\xA4\x97\xE0\xA5\x88", 2,
         kChineseFont, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = place(Label::createWithTTF(c.text, kLatinFont, 30), 20, 100);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(c.letters, label->getStringLength());
        const std::vector<std::string> drawn = inkOf(label);
        const std::vector<std::string> expected = inkOf(place(Label::createWithTTF(c.drawnText, c.drawnFont, 30), 20, 100));
        ASSERT_FALSE(expected.empty());
        if (drawn.size() != expected.size() || drawn[0].size() != expected[0].size()) {
            ADD_FAILURE() << "ink of another size: " << ::testing::PrintToString(drawn);
            continue;
        }
        // The same glyph bitmaps; a pixel may round the other way, as the
        // two fonts' baselines sit apart by a fraction.
        size_t ink = 0, differing = 0;
        for (size_t row = 0; row < expected.size(); ++row) {
            for (size_t column = 0; column < expected[row].size(); ++column) {
                ink += expected[row][column] == '#' ? 1 : 0;
                differing += expected[row][column] != drawn[row][column] ? 1 : 0;
            }
        }
        EXPECT_LE(differing * 50, ink) << ::testing::PrintToString(drawn);
    }
}

} // namespace
} // namespace tess::test
