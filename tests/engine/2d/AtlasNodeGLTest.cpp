// Atlas nodes and the char-map label in a window: tile counts in points and
// pixels, colour premultiplied by opacity, blend functions, the quads a text
// lays out (texture coordinates, vertices, growth of the atlas), char-map
// configuration files, bytes without a cell, and a drawn frame read back.
#include "engine/2d/AtlasNode.h"

#include "engine/2d/LabelAtlas.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/LabelTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tess::test {
namespace {

// Builds labels and plain atlas nodes, then checks them on two levels: most tests read tile
// counts, colours and quads directly from the node and its atlas, and the last one draws frames
// and reads pixels back. Textures come from memory through texture(), or from PNG files that
// digits() and single tests write into the temporary home and then load by bare name. The content
// scale factor and the flag that ignores it have to be set before a label is initialised, because
// cell counts are fixed at that point. Tests that change the factor set it back to 1 at their end.
class AtlasNodeGLTest : public LabelGLTest {
protected:
    // A grey texture of the given size, its alpha marked premultiplied or not.
    Texture2D* texture(int width, int height, bool premultiplied) {
        // Four bytes per pixel, all 128, so alpha is half as well; the colour tests depend on the
        // premultiplied mark, not on these values.
        std::vector<unsigned char> pixels(size_t(width) * height * 4, 128);
        auto* image = new Image();
        EXPECT_TRUE(image->initWithRawData(pixels.data(), ssize_t(pixels.size()), width, height, 8, premultiplied));
        auto* made = new Texture2D();
        EXPECT_TRUE(made->initWithImage(image));
        image->release();
        // Callers get an autoreleased texture and must not release it; a node that uses it keeps
        // it alive.
        made->autorelease();
        return made;
    }
    // Ten cells of 16 x 24 pixels in one row, for '0' to '9'.
    std::string digits() {
        runConvert({"-size", "160x24", "xc:#808080", "PNG32:" + home.file("digits.png")});
        return "digits.png";
    }
    // The expected values are quotients such as 64 / 160, which binary floats cannot hold exactly,
    // hence the tolerant comparison.
    static void expectTex(const Tex2F& actual, float u, float v) {
        EXPECT_FLOAT_EQ(actual.u, u);
        EXPECT_FLOAT_EQ(actual.v, v);
    }
};

TEST_F(AtlasNodeGLTest, TilesAreCountedInPointsOrInPixels) {
    struct Case {
        float scale;
        bool ignoreScale;
        int perRow, perColumn;
    };
    // Only whole tiles count. At scale 1, 256 / 24 gives 10 and 256 / 32 gives 8. At scale 2 the
    // texture measures 128 points, which gives 5 and 4; ignoring the scale divides the 256 pixels
    // again.
    const Case cases[] = {{1, false, 10, 8}, {2, false, 5, 4}, {2, true, 10, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + (c.ignoreScale ? " ignoring the scale" : ""));
        director->setContentScaleFactor(c.scale);
        LabelAtlas* label = LabelAtlas::create();
        label->setIgnoreContentScaleFactor(c.ignoreScale);
        ASSERT_TRUE(label->initWithString("", texture(256, 256, true), 24, 32, '0'));
        EXPECT_EQ(label->getItemsPerRow(), c.perRow);
        EXPECT_EQ(label->getItemsPerColumn(), c.perColumn);
        // Set afterwards, the flag leaves the counts alone.
        label->setIgnoreContentScaleFactor(!c.ignoreScale);
        EXPECT_EQ(label->getItemsPerRow(), c.perRow);
    }
    director->setContentScaleFactor(1);
}

TEST_F(AtlasNodeGLTest, ColourIsPremultipliedByOpacityOnlyForPremultipliedTextures) {
    LabelAtlas* premultiplied = LabelAtlas::create();
    ASSERT_TRUE(premultiplied->initWithString("12", texture(160, 24, true), 16, 24, '0'));
    EXPECT_EQ(premultiplied->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(premultiplied->isOpacityModifyRGB());
    premultiplied->setOpacity(128);
    premultiplied->setColor(Color3B(200, 100, 0));
    // The qualified call bypasses the override and reads the stored colour: 200 * 128 / 255 is 100
    // and 100 * 128 / 255 is 50. The plain getColor() returns the colour as it was set. The quads
    // apply the same factor again, giving 50 and 25.
    EXPECT_EQ(premultiplied->Node::getColor(), Color3B(100, 50, 0));
    EXPECT_EQ(premultiplied->getColor(), Color3B(200, 100, 0));
    // The quads carry the premultiplied colour, scaled once more by the opacity.
    EXPECT_EQ(premultiplied->getTextureAtlas()->getQuads()[1].tl.colors, Color4B(50, 25, 0, 128));

    // With straight alpha the colour stays untouched in the node and in the quads; opacity travels
    // only in the alpha byte.
    LabelAtlas* straight = LabelAtlas::create();
    ASSERT_TRUE(straight->initWithString("12", texture(160, 24, false), 16, 24, '0'));
    EXPECT_EQ(straight->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(straight->isOpacityModifyRGB());
    straight->setOpacity(128);
    straight->setColor(Color3B(200, 100, 0));
    EXPECT_EQ(straight->Node::getColor(), Color3B(200, 100, 0));
    EXPECT_EQ(straight->getTextureAtlas()->getQuads()[0].br.colors, Color4B(200, 100, 0, 128));
}

TEST_F(AtlasNodeGLTest, EachByteIsOneCellOneCellWidthFurther) {
    LabelAtlas* label = LabelAtlas::create("42", digits(), 16, 24, '0');
    ASSERT_NE(label, nullptr);
    const V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    // The byte '4' is cell 4, so u runs from 4 * 16 / 160 = 0.4 to 0.5. The map has a single row,
    // so v spans the whole height from 0 to 1.
    expectTex(quads[0].tl.texCoords, 0.4f, 0);
    expectTex(quads[0].br.texCoords, 0.5f, 1);
    EXPECT_EQ(quads[0].bl.vertices, Vec3(0, 0, 0));
    EXPECT_EQ(quads[0].tr.vertices, Vec3(16, 24, 0));
    expectTex(quads[1].tl.texCoords, 0.2f, 0);
    expectTex(quads[1].br.texCoords, 0.3f, 1);
    EXPECT_EQ(quads[1].bl.vertices, Vec3(16, 0, 0));
    EXPECT_EQ(quads[1].tr.vertices, Vec3(32, 24, 0));
    EXPECT_FLOAT_EQ(label->getContentSize().width, 32);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 24);
    EXPECT_EQ(label->getQuadsToDraw(), 2);

    // A byte without a cell (a space is 240 cells past '0') keeps its
    // place and covers no area.
    label->setString("4 2");
    // The pointer is fetched again because the text now has three bytes where the atlas was made
    // for two, and growing may move the array.
    quads = label->getTextureAtlas()->getQuads();
    EXPECT_EQ(quads[1].bl.vertices, Vec3(16, 0, 0));
    // A space is 32 and '0' is 48; the difference of -16 becomes 240 as an unsigned byte, far past
    // the ten cells.
    EXPECT_EQ(quads[1].tr.vertices, quads[1].bl.vertices);
    EXPECT_EQ(quads[2].bl.vertices, Vec3(32, 0, 0));
    expectTex(quads[2].tl.texCoords, 0.2f, 0);

    label->setTag(7);
    label->setString("99");
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = 7, Label = '99'>");
}

TEST_F(AtlasNodeGLTest, TheAtlasGrowsToALongerTextAndKeepsItsQuadsForAShorterOne) {
    LabelAtlas* label = LabelAtlas::create("12345", digits(), 16, 24, '0');
    ASSERT_NE(label, nullptr);
    TextureAtlas* atlas = label->getTextureAtlas();
    label->setString("12");
    // A shorter text lowers only the number of quads drawn; the five allocated ones stay for later
    // use.
    EXPECT_EQ(atlas->getCapacity(), 5);
    EXPECT_EQ(atlas->getTotalQuads(), 5);
    EXPECT_EQ(label->getQuadsToDraw(), 2);

    label->setString("");
    EXPECT_EQ(atlas->getTotalQuads(), 5);
    EXPECT_EQ(label->getQuadsToDraw(), 0);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 0);
    // An empty text has no width but keeps the height of one cell.
    EXPECT_FLOAT_EQ(label->getContentSize().height, 24);

    LabelAtlas* grown = LabelAtlas::create("12", digits(), 16, 24, '0');
    grown->setString("12345678");
    // Growth goes to exactly the length of the text, from 2 to 8, with no spare room.
    EXPECT_EQ(grown->getTextureAtlas()->getCapacity(), 8);
    EXPECT_EQ(grown->getTextureAtlas()->getTotalQuads(), 8);
}

TEST_F(AtlasNodeGLTest, AConfigurationFileGivesTheMapInPixels) {
    runConvert({"-size", "320x48", "xc:#808080", "PNG32:" + home.file("map.png")});
    // The version is the only thing that differs between the two files, so a refusal of the second
    // can come from nothing else.
    auto plist = [](int version) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict>"
               "<key>version</key><integer>" + std::to_string(version) + "</integer>"
               "<key>textureFilename</key><string>map.png</string>"
               "<key>itemWidth</key><integer>32</integer>"
               "<key>itemHeight</key><integer>48</integer>"
               "<key>firstChar</key><integer>48</integer>"
               "</dict></plist>\n";
    };
    ASSERT_TRUE(writeFile(home.file("map.plist"), plist(1)));
    ASSERT_TRUE(writeFile(home.file("old.plist"), plist(2)));

    director->setContentScaleFactor(2);
    LabelAtlas* label = LabelAtlas::create();
    label->setIgnoreContentScaleFactor(true);
    ASSERT_TRUE(label->initWithString("1", "map.plist"));
    // The file states 32 x 48 pixels; divided by the scale of 2, the items are 16 x 24 points.
    EXPECT_EQ(label->getItemWidth(), 16);
    EXPECT_EQ(label->getItemHeight(), 24);
    // Cells of 16 pixels in a 320-pixel image.
    expectTex(label->getTextureAtlas()->getQuads()[0].tl.texCoords, 0.05f, 0);
    // With the scale ignored, the 16 x 24 item is measured against the full 320 x 48 pixels: '1'
    // is cell 1, so u runs from 16 / 320 to 32 / 320 and v ends at 24 / 48.
    expectTex(label->getTextureAtlas()->getQuads()[0].br.texCoords, 0.1f, 0.5f);

    LogCapture log;
    EXPECT_EQ(LabelAtlas::create("1", "old.plist"), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", "missing.plist"), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: Unsupported version. Upgrade the engine version"));
    director->setContentScaleFactor(1);
}

TEST_F(AtlasNodeGLTest, TilesWithoutAreaOrAnImageThatIsMissingAreRefused) {
    LogCapture log;
    // The tile size divides the texture size when cells are counted, so a zero or negative side
    // has to be refused, and create() returns null.
    EXPECT_EQ(LabelAtlas::create("1", digits(), 0, 24, '0'), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", digits(), 16, -1, '0'), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", "none.png", 16, 24, '0'), nullptr);
    EXPECT_TRUE(log.contains("tess: Could not initialize AtlasNode. Invalid Texture."));
    EXPECT_EQ(AtlasNode::create("", 16, 24, 1), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: file size should not be empty"));

    AtlasNode* plain = AtlasNode::create(digits(), 16, 24, 4);
    ASSERT_NE(plain, nullptr);
    // A plain node draws as many quads as the item count it was created with.
    EXPECT_EQ(plain->getQuadsToDraw(), 4);
    // The base class has no layout of its own: calling this without an override only logs the
    // assertion.
    plain->updateAtlasValues();
    EXPECT_TRUE(log.contains("Assert failed: AtlasNode:Abstract updateAtlasValue not overridden"));
}

TEST_F(AtlasNodeGLTest, TheStatisticsFormDrawsItsCells) {
    // The three squares are joined side by side into a 48 x 16 map: '0' is red, '1' green and '2'
    // blue.
    runConvert({"-size", "16x16", "xc:#FF0000", "xc:#00FF00", "xc:#0000FF", "+append",
                "PNG32:" + home.file("cells.png")});
    Texture2D* cells = director->getTextureCache()->addImage("cells.png");
    ASSERT_NE(cells, nullptr);
    LabelAtlas* label = LabelAtlas::create();
    label->setIgnoreContentScaleFactor(true);
    ASSERT_TRUE(label->initWithString("0120", cells, 16, 16, '0'));
    label->setPosition(40, 40);
    scene->addChild(label);
    frame();
    saveFrame("labelatlas-cells.png");
    const std::vector<Rgba> pixels = readFrame();
    // Each probe is the centre of a cell: the label starts at 40, half a cell is 8, and every
    // further byte adds 16, giving x 48, 64, 80 and 96.
    EXPECT_EQ(at(pixels, 48, 48), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 64, 48), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(at(pixels, 80, 48), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(pixels, 96, 48), (Rgba{255, 0, 0, 255}));

    // '7' is past the three cells: its place stays empty.
    label->setString("071");
    // The new text reaches the window only with another frame, so one is drawn before the second
    // read.
    frame();
    const std::vector<Rgba> after = readFrame();
    EXPECT_EQ(at(after, 48, 48), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(after, 64, 48).r, 0);
    EXPECT_EQ(at(after, 64, 48).g, 0);
    // The '1' still stands in the third place, which shows that the byte without a cell took up
    // its full width.
    EXPECT_EQ(at(after, 80, 48), (Rgba{0, 255, 0, 255}));
}

} // namespace
} // namespace tess::test
