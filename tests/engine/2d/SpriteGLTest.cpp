// Sprites in a real window: the placeholder texture, texture coordinates,
// trimmed offsets, flips, colours and blending, sprite frames from a sheet
// written by the python generator, and whole frames drawn through the
// Director and read back (whole, trimmed, rotated in the atlas, flipped,
// turned on screen). Screenshots go to test-artifacts/.
#include "engine/2d/Sprite.h"

#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/SpriteSheetTestSupport.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

namespace tess::test {
namespace {

// The quadrant colours of the sheet's pictures. An upright picture reads red, green, blue, white
// for top-left, top-right, bottom-left, bottom-right, so each flip or turn gives an order of its
// own when the window is read back.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

class SpriteGLTest : public DirectorGLTest {
protected:
    // The base class comes first because the director is used below. The search path lets tests
    // name the files they write by bare name, and dropping the frame cache keeps an earlier test's
    // frames of the same names out of this one.
    void SetUp() override {
        DirectorGLTest::SetUp();
        FileUtils::getInstance()->addSearchPath(home.path());
        SpriteFrameCache::destroyInstance();
        scene = Scene::create();
        director->runWithScene(scene);
    }
    // The caches are emptied before the base class tears down, the reverse of SetUp, so the frames
    // they keep, and the textures those frames hold, do not outlive the test.
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        AnimationCache::destroyInstance();
        DirectorGLTest::TearDown();
    }

    // A 64 x 64 sheet: a whole 16 x 16 picture, the same stored rotated, a
    // trimmed one (its top-middle 8 x 8 kept) and a rotated 24 x 12 one.
    void loadSheet(int format = 2) {
        SheetDescription sheet;
        sheet.frames.push_back({"whole.png", 16, 16, 0, 0, 16, 16, 0, 0, false, {}});
        sheet.frames.push_back({"turned.png", 16, 16, 0, 0, 16, 16, 16, 0, true, {}});
        // The kept part starts 4 from the left and 0 from the top of its 16 x 16 picture, and lies
        // at 32, 0 in the sheet.
        sheet.frames.push_back({"trimmed.png", 16, 16, 4, 0, 8, 8, 32, 0, false, {}});
        // Turned, it takes 12 x 24 in the sheet, from 0, 16 to 12, 40, which is clear of the
        // 16-high row above.
        sheet.frames.push_back({"wide.png", 24, 12, 0, 0, 24, 12, 0, 16, true, {}});
        writeSpriteSheet(format, sheet, home.file("sheet.plist"), home.file("sheet.png"));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    }
    // The position is the sprite's centre, as the default anchor is 0.5, 0.5. The null check uses
    // EXPECT because gtest's fatal ASSERT macros cannot be used in a function that returns a
    // value.
    Sprite* show(const std::string& frameName, float x, float y) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frameName);
        EXPECT_NE(sprite, nullptr) << frameName;
        if (sprite == nullptr) return nullptr;
        sprite->setPosition(x, y);
        scene->addChild(sprite);
        return sprite;
    }
    // A 16 x 16 picture's quadrants around its centre (x, y), GL pixels.
    void expectQuadrants(int x, int y, Rgba topLeft, Rgba topRight, Rgba bottomLeft, Rgba bottomRight,
                         int half = 4) {
        // Rows count upwards, so the top samples have the larger y. The - 1 keeps the samples
        // symmetric, as pixel n covers n to n + 1: around 12 with half 4 they are pixels 8 and 15,
        // each 4 away from the centre line.
        EXPECT_EQ(window->pixelAt(x - half, y + half - 1), topLeft) << "top-left of " << x << "," << y;
        EXPECT_EQ(window->pixelAt(x + half - 1, y + half - 1), topRight) << "top-right of " << x << "," << y;
        EXPECT_EQ(window->pixelAt(x - half, y - half), bottomLeft) << "bottom-left of " << x << "," << y;
        EXPECT_EQ(window->pixelAt(x + half - 1, y - half), bottomRight) << "bottom-right of " << x << "," << y;
    }
    std::string makeTexture(const std::string& name, const std::string& size) {
        // PNG32 makes ImageMagick write an alpha channel even for this opaque grey. The opacity
        // and blend tests need a texture that counts as premultiplied.
        runConvert({"-size", size, "xc:#808080", "PNG32:" + home.file(name)});
        return name;
    }

    TempHome home;
    Scene* scene = nullptr;
};

// The placeholder is not premultiplied, hence the blend function and the unmodified RGB. A second
// empty sprite must get the same texture object, not an equal one.
TEST_F(SpriteGLTest, AnEmptySpriteShowsTheSharedWhitePlaceholder) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    Texture2D* white = director->getTextureCache()->getTextureForKey("/ts_2x2_white_image");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(sprite->getTexture(), white);
    EXPECT_EQ(white->getPixelsWide(), 2);
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect::ZERO));
    EXPECT_SIZE_EQ(0, 0, sprite->getContentSize());
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    EXPECT_EQ(Sprite::create()->getTexture(), white);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    EXPECT_TRUE(sprite->isDirty());
}

// For the upright case u runs from 16 / 64 = 0.25 to 48 / 64 = 0.75 and v from 8 / 32 = 0.25 to 24
// / 32 = 0.75, with no half-texel inset.
TEST_F(SpriteGLTest, TextureCoordinatesArePlainRatiosOfThePixelRect) {
    Texture2D* texture = director->getTextureCache()->addImage(makeTexture("t.png", "64x32"));
    ASSERT_NE(texture, nullptr);
    // One way of storing and flipping the same rect, with the texture coordinates expected at the
    // four corners.
    struct Case {
        bool rotated, flippedX;
        Tex2F tl, tr, bl, br;
    };
    const Case cases[] = {
        {false, false, {0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}},
        {false, true, {0.75f, 0.25f}, {0.25f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}},
        // The rotated rect's height runs along the texture's x axis.
        {true, false, {0.5f, 0.25f}, {0.5f, 1.25f}, {0.25f, 0.25f}, {0.25f, 1.25f}},
    };
    // In the rotated case the area is 16 wide and 32 high in the texture: u ends at 32 / 64 = 0.5
    // and v at 40 / 32 = 1.25. Values past 1 are expected here, as the ratios are not clamped.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rotated ? "rotated" : "upright") + (c.flippedX ? " flipped" : ""));
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(16, 8, 32, 16), c.rotated);
        sprite->setFlippedX(c.flippedX);
        // Set again after the flip, so that the coordinates are worked out with the flip already
        // in force.
        sprite->setTextureRect(Rect(16, 8, 32, 16), c.rotated, Size(32, 16));
        const V3F_C4B_T2F_Quad quad = sprite->getQuad();
        auto expectTex = [](const Tex2F& actual, const Tex2F& expected) {
            EXPECT_FLOAT_EQ(actual.u, expected.u);
            EXPECT_FLOAT_EQ(actual.v, expected.v);
        };
        expectTex(quad.tl.texCoords, c.tl);
        expectTex(quad.tr.texCoords, c.tr);
        expectTex(quad.bl.texCoords, c.bl);
        expectTex(quad.br.texCoords, c.br);
    }
}

TEST_F(SpriteGLTest, ATrimmedFrameSitsAtItsOffsetInsideTheUntrimmedBox) {
    Texture2D* texture = director->getTextureCache()->addImage(makeTexture("t.png", "32x32"));
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 10), false, Vec2(3, -2), Size(20, 20));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    // The trimmed part is centred in the box and then moved by the offset: (20 - 10) / 2 + 3 = 8
    // across and (20 - 10) / 2 - 2 = 3 up.
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(8, 3));
    EXPECT_SIZE_EQ(20, 20, sprite->getContentSize());
    EXPECT_EQ(sprite->getQuad().bl.vertices, Vec3(8, 3, 0));
    EXPECT_EQ(sprite->getQuad().tr.vertices, Vec3(18, 13, 0));

    Sprite* flipped = Sprite::createWithTexture(texture);
    flipped->setFlippedX(true);
    flipped->setSpriteFrame(frame);
    // A horizontal flip negates the x offset, 5 - 3 = 2, and leaves y alone. The flip was set
    // before the frame, so taking on a frame has to respect it.
    EXPECT_EQ(flipped->getOffsetPosition(), Vec2(2, 3));
    EXPECT_TRUE(flipped->isFrameDisplayed(frame));
    EXPECT_EQ(flipped->getSpriteFrame(), frame);
}

TEST_F(SpriteGLTest, FlippingMirrorsThePositionsOnceAndBack) {
    Texture2D* texture = director->getTextureCache()->addImage(makeTexture("t.png", "32x32"));
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 20, 10), false);
    const V3F_C4B_T2F_Quad before = sprite->getQuad();
    sprite->setFlippedX(true);
    // The repeated call must change nothing. If it mirrored again, the corners would be back where
    // they started and the checks below would fail.
    sprite->setFlippedX(true);
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.vertices.x, 20);
    EXPECT_FLOAT_EQ(sprite->getQuad().br.vertices.x, 0);
    sprite->setFlippedX(false);
    EXPECT_EQ(sprite->getQuad().bl.vertices, before.bl.vertices);
    sprite->setFlippedY(true);
    // On a 10-high sprite the top corners drop to 0 and the bottom ones rise to 10.
    EXPECT_FLOAT_EQ(sprite->getQuad().tl.vertices.y, 0);
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.vertices.y, 10);
}

TEST_F(SpriteGLTest, OpacityScalesTheColourWhenItModifiesRGB) {
    Texture2D* texture = director->getTextureCache()->addImage(makeTexture("t.png", "8x8"));
    ASSERT_TRUE(texture->hasPremultipliedAlpha());
    Sprite* sprite = Sprite::createWithTexture(texture);
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    sprite->setColor(Color3B(255, 128, 1));
    sprite->setOpacity(128);
    // Each channel is scaled by 128 / 255 and cut to a whole number: 255 gives 128, 128 gives 64
    // and 1 gives 0.
    EXPECT_EQ(sprite->getQuad().tl.colors, Color4B(128, 64, 0, 128));
    sprite->setOpacityModifyRGB(false);
    EXPECT_EQ(sprite->getQuad().br.colors, Color4B(255, 128, 1, 128));
}

TEST_F(SpriteGLTest, TheBlendFunctionFollowsANewTextureOnly) {
    Texture2D* premultiplied = director->getTextureCache()->addImage(makeTexture("t.png", "8x8"));
    Sprite* sprite = Sprite::createWithTexture(premultiplied);
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    // The texture is the one already in use, so the blend function chosen by hand stays. Changing
    // to a different texture, as below with null and its placeholder, chooses the function anew.
    sprite->setTexture(premultiplied);
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ADDITIVE);
    const Rect rect = sprite->getTextureRect();
    sprite->setTexture(static_cast<Texture2D*>(nullptr));
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(sprite->getTextureRect().equals(rect)); // a texture alone keeps the rect
}

// Each way of making a sprite is given something it cannot show. Each must return null, and the
// asserts are logged rather than ending the program, so the test can run on through them all.
TEST_F(SpriteGLTest, MissingImagesGiveNoSpriteAndSaySo) {
    LogCapture logs;
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_TRUE(logs.contains("tess: Sprite: can not load image missing.png"));
    EXPECT_EQ(Sprite::create("missing.png", Rect(0, 0, 4, 4)), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_TRUE(logs.contains("Assert failed: Invalid filename for sprite"));
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(SpriteFrame::create("missing.png", Rect(0, 0, 4, 4))), nullptr);
    EXPECT_TRUE(logs.contains("tess: Sprite: the sprite frame's texture cannot be loaded"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no-frame"), nullptr);
    EXPECT_TRUE(logs.contains("Assert failed: Invalid spriteFrameName: no-frame"));
    PolygonInfo polygon;
    polygon.filename = "missing.png";
    EXPECT_EQ(Sprite::create(polygon), nullptr);
    EXPECT_TRUE(logs.contains("Assert failed: Invalid texture for sprite"));

    // A file name that cannot be loaded leaves the placeholder with an empty rect.
    Sprite* sprite = Sprite::create();
    sprite->setTexture(std::string("missing.png"));
    EXPECT_EQ(sprite->getTexture(), director->getTextureCache()->getTextureForKey("/ts_2x2_white_image"));
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect::ZERO));
}

// No frame was ever set on this sprite, so getSpriteFrame() describes its texture and rect in a
// new object at each call. A sprite that was given a frame returns that very frame instead.
TEST_F(SpriteGLTest, AFileSpriteShowsTheWholeImageAndItsDescribedFrameIsNewEachTime) {
    Sprite* sprite = Sprite::create(makeTexture("photo.png", "24x12"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_SIZE_EQ(24, 12, sprite->getContentSize());
    SpriteFrame* first = sprite->getSpriteFrame();
    SpriteFrame* second = sprite->getSpriteFrame();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getTexture(), sprite->getTexture());
    EXPECT_FLOAT_EQ(first->getRect().size.width, 24);
    EXPECT_FLOAT_EQ(first->getOriginalSize().height, 12);
    EXPECT_EQ(sprite->getDescription(),
              "<Sprite | Tag = -1, TextureID = " + std::to_string(sprite->getTexture()->getName()) + ">");
}

TEST_F(SpriteGLTest, AtTwoPixelsAPointRectsAreInPointsAndDescribedFramesInPixels) {
    Texture2D* texture = director->getTextureCache()->addImage(makeTexture("t.png", "64x32"));
    // Two pixels to a point from here on, so the 64 x 32 pixel texture measures 32 x 16 points.
    director->setContentScaleFactor(2.0f);
    Sprite* sprite = Sprite::createWithTexture(texture);
    EXPECT_SIZE_EQ(32, 16, sprite->getContentSize());
    // In pixels this is 16, 8, 32, 16, which puts the left edge at 16 / 64 = 0.25 and the bottom
    // edge at 24 / 32 = 0.75.
    sprite->setTextureRect(Rect(8, 4, 16, 8));
    EXPECT_FLOAT_EQ(sprite->getQuad().tl.texCoords.u, 0.25f);
    EXPECT_FLOAT_EQ(sprite->getQuad().br.texCoords.v, 0.75f);
    SpriteFrame* described = sprite->getSpriteFrame();
    EXPECT_TRUE(described->getRectInPixels().equals(Rect(16, 8, 32, 16)));
    EXPECT_TRUE(described->getRect().equals(Rect(8, 4, 16, 8)));
    EXPECT_FLOAT_EQ(described->getOriginalSizeInPixels().width, 32);

    PolygonInfo mesh;
    mesh.filename = "t.png";
    // A mesh's rect is in pixels, unlike the one given to setTextureRect, so the sprite made from
    // it is half as large in points.
    mesh.rect = Rect(0, 0, 64, 32);
    Sprite* traced = Sprite::create(mesh);
    ASSERT_NE(traced, nullptr);
    EXPECT_SIZE_EQ(32, 16, traced->getContentSize());
    director->setContentScaleFactor(1.0f);
}

TEST_F(SpriteGLTest, SheetFramesDrawUprightWhateverTheirStorage) {
    loadSheet();
    // Centred on 12, 52, a 16 x 16 picture covers 4 to 20 across and 44 to 60 up. The positions
    // keep the four pictures apart, so each sample can belong to one of them only.
    show("whole.png", 12, 52);
    show("turned.png", 32, 52);
    show("trimmed.png", 52, 52);
    show("wide.png", 20, 24);
    frame();
    window->savePNG(artifact("sprite-sheet-frames.png"));

    expectQuadrants(12, 52, kRed, kGreen, kBlue, kWhite);
    expectQuadrants(32, 52, kRed, kGreen, kBlue, kWhite);
    // The kept 8 x 8 part sits in the top half of its 16 x 16 box.
    expectQuadrants(52, 56, kRed, kGreen, kBlue, kWhite, 2);
    // The lower half of the trimmed picture's box, which must stay background although it counts
    // towards the sprite's size.
    EXPECT_EQ(window->pixelAt(52, 46), (Rgba{0, 0, 0, 255}));
    // 24 x 12 stored turned in the atlas, drawn 24 wide and 12 high.
    expectQuadrants(20, 24, kRed, kGreen, kBlue, kWhite, 5);
    // The picture covers 8 to 32 across, so pixel 10 is inside. Drawn 12 wide by mistake, it would
    // start at 14 and leave this pixel black.
    EXPECT_EQ(window->pixelAt(20 - 10, 24 + 4), kRed);
    EXPECT_EQ(window->pixelAt(20 + 9, 24 - 4), kWhite);
    // Row 31 is just above the picture's top edge at 30. Drawn 24 high, it would reach 36 and
    // cover this pixel.
    EXPECT_EQ(window->pixelAt(20, 24 + 7), (Rgba{0, 0, 0, 255}));
}

TEST_F(SpriteGLTest, FlipsAndTurnsMoveTheQuadrants) {
    loadSheet();
    show("whole.png", 12, 52)->setFlippedX(true);
    // The flip applies to the picture as seen, not as stored: the rows change places although the
    // sheet holds this frame turned.
    show("turned.png", 32, 52)->setFlippedY(true);
    show("whole.png", 52, 52)->setRotation(90);
    Sprite* both = show("turned.png", 12, 24);
    both->setFlippedX(true);
    both->setFlippedY(true);
    // A frame set after the flips keeps them.
    Sprite* later = show("whole.png", 32, 24);
    later->setFlippedX(true);
    later->setSpriteFrame("turned.png");
    frame();
    window->savePNG(artifact("sprite-flips.png"));

    expectQuadrants(12, 52, kGreen, kRed, kWhite, kBlue);
    expectQuadrants(32, 52, kBlue, kWhite, kRed, kGreen);
    // Each colour moves on one corner: red from top-left to top-right, green from there to
    // bottom-right, white to bottom-left and blue to top-left.
    expectQuadrants(52, 52, kBlue, kRed, kWhite, kGreen); // a quarter turn clockwise
    // Both flips together equal a half turn, so opposite corners swap.
    expectQuadrants(12, 24, kWhite, kBlue, kGreen, kRed);
    expectQuadrants(32, 24, kGreen, kRed, kWhite, kBlue);
}

TEST_F(SpriteGLTest, ASpriteOutsideTheWindowIssuesNoDraw) {
    loadSheet();
    show("whole.png", 32, 32);
    frame();
    // The renderer counts drawn indices: six a quad.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 6);
    // Far outside the window, so the count of indices stays at one quad's six.
    Sprite* away = show("whole.png", 500, 500);
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 6);
    // Back in view, the sprite must be drawn again: whether it is visible is decided anew as it
    // moves, giving 2 * 6 = 12 indices.
    away->setPosition(40, 40);
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 12);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1); // one texture: one draw
}

TEST_F(SpriteGLTest, AnimationFramesAreShownByName) {
    loadSheet();
    Vector<SpriteFrame*> frames;
    frames.pushBack(SpriteFrameCache::getInstance()->getSpriteFrameByName("whole.png"));
    frames.pushBack(SpriteFrameCache::getInstance()->getSpriteFrameByName("trimmed.png"));
    AnimationCache::getInstance()->addAnimation(Animation::createWithSpriteFrames(frames, 0.1f, 1), "blink");
    Sprite* sprite = show("whole.png", 32, 32);
    // Frame numbers start at 0, so 1 is the trimmed frame. Its texture rect is the 8-wide kept
    // part, not the 16-wide untrimmed picture.
    sprite->setDisplayFrameWithAnimationName("blink", 1);
    EXPECT_EQ(sprite->getSpriteFrame(), frames.at(1));
    EXPECT_FLOAT_EQ(sprite->getTextureRect().size.width, 8);

    LogCapture logs;
    // One past the last of the two frames. This call and the one with an unknown name are refused
    // with a log message, and the frame shown before stays.
    sprite->setDisplayFrameWithAnimationName("blink", 2);
    EXPECT_TRUE(logs.contains("Assert failed: Sprite#setDisplayFrame. Invalid frame"));
    sprite->setDisplayFrameWithAnimationName("nothing", 0);
    EXPECT_TRUE(logs.contains("Assert failed: Sprite#setDisplayFrameWithAnimationName: Frame not found"));
    EXPECT_EQ(sprite->getSpriteFrame(), frames.at(1));
}

TEST_F(SpriteGLTest, ATracedMeshDrawsOnlyTheOpaquePart) {
    // Pixels 8 to 23 make a 16 x 16 red square in the middle of a transparent 32 x 32 image.
    // Drawing it without antialiasing keeps the edge hard, so the traced outline is a plain
    // rectangle of four corners and two triangles.
    runConvert({"-size", "32x32", "xc:none", "+antialias", "-fill", "red", "-draw", "rectangle 8,8 23,23",
                "PNG32:" + home.file("blob.png")});
    PolygonInfo mesh = AutoPolygon::generatePolygon("blob.png", Rect::ZERO, 1.0f, 0.0f);
    ASSERT_EQ(mesh.getTriaglesCount(), 2u);
    Sprite* sprite = Sprite::create(mesh);
    ASSERT_NE(sprite, nullptr);
    // The size is that of the whole image, not of the mesh, so the red part keeps its place within
    // the sprite.
    EXPECT_SIZE_EQ(32, 32, sprite->getContentSize());
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 4u);
    sprite->setPosition(32, 32);
    scene->addChild(sprite);
    frame();
    window->savePNG(artifact("sprite-traced-mesh.png"));
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 6); // two triangles' indices
    EXPECT_EQ(window->pixelAt(32, 32), kRed);
    // The sprite covers 16 to 48 and its red part 24 to 40. Pixel 25, 39 is just inside that part,
    // while 20, 44 below lies within the sprite but off the mesh.
    EXPECT_EQ(window->pixelAt(32 - 7, 32 + 7), kRed);
    EXPECT_EQ(window->pixelAt(32 - 12, 32 + 12), (Rgba{0, 0, 0, 255})); // outside the mesh

    // A new rect brings the quad back (the copy shows the quad's corners).
    sprite->setTextureRect(Rect(4, 4, 8, 8));
    const PolygonInfo quad = sprite->getPolygonInfo();
    ASSERT_EQ(quad.getVertCount(), 4u);
    // Corner 0 is the top-left and corner 3 the bottom-right. The two triangles 0, 1, 2 and 3, 2,
    // 1 share the edge between corners 1 and 2.
    EXPECT_EQ(quad.triangles.verts[0].vertices, sprite->getQuad().tl.vertices);
    EXPECT_EQ(quad.triangles.verts[3].vertices, sprite->getQuad().br.vertices);
    EXPECT_EQ(std::vector<unsigned short>(quad.triangles.indices, quad.triangles.indices + 6),
              (std::vector<unsigned short>{0, 1, 2, 3, 2, 1}));
}

TEST_F(SpriteGLTest, DebugDrawOutlinesTheTrianglesInGreenAndHidesThemAgain) {
    Sprite* sprite = Sprite::create(makeTexture("grey.png", "32x32"));
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(32, 32); // covers 16..48 both ways
    scene->addChild(sprite);
    const Rgba kGrey{128, 128, 128, 255};
    const Rgba kGreenLine{0, 255, 0, 255};
    // Counts exact matches. The picture itself is plain grey, so any green found comes from the
    // outline.
    auto greenCount = [&] {
        int count = 0;
        for (const Rgba& pixel : window->readPixels()) count += pixel == kGreenLine ? 1 : 0;
        return count;
    };
    // The shared diagonal of the two triangles runs through the centre.
    auto greenNearCentre = [&] {
        // Looks at a 3 x 3 block, since a thin line through the centre may be drawn on a
        // neighbouring pixel.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (window->pixelAt(32 + dx, 32 + dy) == kGreenLine) return true;
        return false;
    };

    sprite->debugDraw(true);
    // The outline is a child node found by name. The pointer is kept to show later that hiding and
    // showing go on using this same node.
    auto* outline = dynamic_cast<DrawNode*>(sprite->getChildByName("debugDraw"));
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->isVisible());
    frame();
    window->savePNG(artifact("sprite-debug-draw.png"));
    EXPECT_TRUE(greenNearCentre());
    // Four edges and a diagonal of a 32-point square, about a pixel wide.
    EXPECT_GT(greenCount(), 4 * 28);
    // The triangles share the edge from bottom-left to top-right. This pixel lies on the other
    // diagonal, where no line runs.
    EXPECT_EQ(window->pixelAt(24, 40), kGrey) << "off the lines the picture shows";

    sprite->debugDraw(false);
    // Hidden, not removed: the outline stays a child of the sprite, but no green may be left in
    // the next frame.
    EXPECT_FALSE(outline->isVisible());
    frame();
    EXPECT_EQ(greenCount(), 0);
    EXPECT_EQ(window->pixelAt(32, 32), kGrey);

    // On again: the same child, redrawn from the triangles of a new rect.
    sprite->setTextureRect(Rect(0, 0, 16, 16)); // now 24..40
    sprite->debugDraw(true);
    EXPECT_EQ(sprite->getChildrenCount(), 1);
    EXPECT_EQ(sprite->getChildByName("debugDraw"), outline);
    frame();
    EXPECT_TRUE(greenNearCentre());
    EXPECT_EQ(window->pixelAt(17, 32), (Rgba{0, 0, 0, 255})) << "no line left at the old edge";
    // Between the old edge at 16 and the new one at 24, so neither the picture nor its outline
    // reaches here.
    EXPECT_EQ(window->pixelAt(20, 32), (Rgba{0, 0, 0, 255}));
}

TEST_F(SpriteGLTest, DebugDrawIsRefusedInABatch) {
    Sprite* sprite = Sprite::create(makeTexture("grey.png", "8x8"));
    ASSERT_NE(sprite, nullptr);
    // Made with the sprite's own texture, because a batch draws all its children from one texture.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sprite->getTexture(), 4);
    ASSERT_NE(batch, nullptr);
    batch->addChild(sprite);
    // The rest depends on the sprite really belonging to the batch, so the test stops here if it
    // does not.
    ASSERT_EQ(sprite->getBatchNode(), batch);
    LogCapture logs;
    sprite->debugDraw(true);
    EXPECT_TRUE(logs.contains("Sprite doesn't support debug draw when using SpriteBatchNode"));
    // The refusal comes before any outline node is made, so the sprite is left without children.
    EXPECT_EQ(sprite->getChildByName("debugDraw"), nullptr);
    EXPECT_EQ(sprite->getChildrenCount(), 0);
}

} // namespace
} // namespace tess::test
