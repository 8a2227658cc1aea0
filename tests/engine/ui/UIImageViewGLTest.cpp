// Image views in a real window: the widget's size against its image, the
// nine-slice switch and its cap insets, the scale rule that stretches a
// plain image to a custom size, and both drawn and read back. Pictures are
// written by ImageMagick; screenshots go to test-artifacts/.
#include "engine/ui/UIImageView.h"

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/UIScale9Sprite.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

namespace tess::test {
namespace {

using ui::ImageView;
using ui::Scale9Sprite;
using ui::Widget;

// The probes compare these exactly. Black is what the window reads back where no view has drawn.
const Rgba kRed{255, 0, 0, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

class ImageViewGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        // With the temporary home on the search path, the tests can load the pictures below by
        // bare name.
        FileUtils::getInstance()->addSearchPath(home.path());
        scene = Scene::create();
        director->runWithScene(scene);
        // PNG32 forces an RGBA file. ImageMagick would otherwise be free to store a picture of one
        // grey in a smaller format.
        runConvert({"-size", "100x50", "xc:#808080", "PNG32:" + home.file("wide.png")});
        runConvert({"-size", "50x50", "xc:#808080", "PNG32:" + home.file("square.png")});
        // 12 x 12: a red frame of 4 around a white 4 x 4 centre.
        runConvert({"-size", "12x12", "xc:#ff0000", "-fill", "#ffffff", "-draw", "rectangle 4,4 7,7",
                    "PNG32:" + home.file("framed.png")});
        // Loaded here, before a view asks for it, so that the texture parameters set below belong
        // to the cached texture the views later get by the same name.
        Texture2D* framed = director->getTextureCache()->addImage("framed.png");
        ASSERT_NE(framed, nullptr);
        // Nearest sampling keeps the red and white edges sharp when the picture is stretched.
        // Linear filtering would mix the two colours along the border, and the exact pixel checks
        // would fail.
        framed->setAliasTexParameters();
    }
    void TearDown() override {
        // The frame cache is a singleton, so the frame that a test registers as "part" would
        // otherwise outlive that test.
        SpriteFrameCache::destroyInstance();
        DirectorGLTest::TearDown();
    }
    // The cast is unchecked: it relies on an image view's virtual renderer being a Scale9Sprite
    // even when nine-slice is off and the picture is drawn plain.
    static Scale9Sprite* rendererOf(ImageView* view) { return static_cast<Scale9Sprite*>(view->getVirtualRenderer()); }

    TempHome home;
    Scene* scene = nullptr;
};

// A new view follows its image, so its content size is the picture's 100 x 50. That is why each
// successful loadTexture below also changes the size without a call to setContentSize.
TEST_F(ImageViewGLTest, TakesItsImageSizeAndKeepsItOnAnEmptyName) {
    ImageView* view = ImageView::create("wide.png");
    ASSERT_NE(view, nullptr);
    EXPECT_SIZE_EQ(100, 50, view->getContentSize());
    EXPECT_SIZE_EQ(100, 50, view->getVirtualRendererSize());
    EXPECT_EQ(view->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_EQ(view->getDescription(), "ImageView");
    EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
    Scale9Sprite* renderer = rendererOf(view);
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->isScale9Enabled());
    // A negative order puts the picture behind children added at the default order 0.
    EXPECT_EQ(renderer->getLocalZOrder(), -1);

    // An empty name is ignored and does not clear the view: the old picture and its 100 x 50 stay.
    view->loadTexture("");
    EXPECT_SIZE_EQ(100, 50, view->getContentSize());
    view->loadTexture("square.png");
    EXPECT_SIZE_EQ(50, 50, view->getContentSize());
    EXPECT_EQ(rendererOf(view), renderer); // re-initialised, never replaced

    // A picture that cannot be loaded: created all the same, 0 x 0.
    ImageView* missing = ImageView::create("no-such.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_SIZE_EQ(0, 0, missing->getContentSize());
    // A sprite frame name of a loaded sheet.
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(director->getTextureCache()->addImage("wide.png"), Rect(0, 0, 20, 10)),
        "part");
    // PLIST looks the name up in the sprite frame cache and not on disk. The size is that of the
    // frame, 20 x 10, and not of the 100 x 50 texture it is cut from.
    ImageView* framed = ImageView::create("part", Widget::TextureResType::PLIST);
    EXPECT_SIZE_EQ(20, 10, framed->getContentSize());

    Ref* made = ObjectFactory::getInstance()->createObject("ImageView");
    // One check covers two failures, since dynamic_cast gives null both for a null object and for
    // an object of another class.
    ASSERT_NE(dynamic_cast<ImageView*>(made), nullptr);
}

TEST_F(ImageViewGLTest, NineSliceTakesTheCustomSizeAndRefusesToFollowTheImage) {
    ImageView* view = ImageView::create("wide.png");
    // Switching nine-slice on also stops the view from following its image, so the size set next
    // takes effect.
    view->setScale9Enabled(true);
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
    view->setContentSize(Size(30, 40));
    view->ignoreContentAdaptWithSize(true); // refused while nine-slice is on
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
    EXPECT_SIZE_EQ(30, 40, view->getContentSize());
    // Switching it off makes the view follow its image again, as it did before, and the custom 30
    // x 40 gives way to 100 x 50.
    view->setScale9Enabled(false);
    EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
    EXPECT_SIZE_EQ(100, 50, view->getContentSize());
}

TEST_F(ImageViewGLTest, CapInsetsAreRestrictedToTheImageAndAppliedWhenSlicingStarts) {
    struct Case {
        Rect given, stored;
    };
    // The axes are judged separately against the 100 x 50 image. A width of 200 is too large, so x
    // and width become 0 while y and height stay; a height of 60 does the same to y and height.
    // The last rectangle fits and is kept as given.
    const Case cases[] = {
        {Rect(10, 10, 200, 5), Rect(0, 10, 0, 5)},
        {Rect(10, 10, 20, 60), Rect(10, 0, 20, 0)},
        {Rect(10, 10, 20, 20), Rect(10, 10, 20, 20)},
    };
    for (const Case& c : cases) {
        ImageView* view = ImageView::create("wide.png");
        view->setCapInsets(c.given);
        EXPECT_TRUE(view->getCapInsets().equals(c.stored));
        // Kept only, until nine-slice is switched on.
        EXPECT_TRUE(rendererOf(view)->getCapInsets().equals(Rect::ZERO));
        // The switch hands the stored, already restricted insets to the renderer.
        view->setScale9Enabled(true);
        EXPECT_TRUE(rendererOf(view)->getCapInsets().equals(c.stored));
    }
}

TEST_F(ImageViewGLTest, APlainImageStretchesByScaleToTheCustomSize) {
    ImageView* view = ImageView::create("square.png");
    // Without this the view would keep the picture's own 50 x 50 and the custom size would not
    // show.
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(Size(200, 100));
    scene->addChild(view);
    // The checks come after a drawn frame, by which time the renderer has been fitted to the new
    // size.
    frame();
    Scale9Sprite* renderer = rendererOf(view);
    // The scale is custom size over image size on each axis: 200 / 50 = 4 and 100 / 50 = 2. The
    // renderer sits at the centre of the view, (100, 50).
    EXPECT_FLOAT_EQ(renderer->getScaleX(), 4);
    EXPECT_FLOAT_EQ(renderer->getScaleY(), 2);
    EXPECT_EQ(renderer->getPosition(), Vec2(100, 50));

    // Following the image again: scale 1.
    view->ignoreContentAdaptWithSize(true);
    frame();
    EXPECT_FLOAT_EQ(renderer->getScaleX(), 1);
    EXPECT_EQ(renderer->getPosition(), Vec2(25, 25));
}

TEST_F(ImageViewGLTest, TextureRectNeedsAnImageAndPlainDrawing) {
    LogCapture logs;
    ImageView* empty = ImageView::create();
    empty->setTextureRect(Rect(0, 0, 5, 5));
    EXPECT_TRUE(logs.contains("Warning!! you should load texture before set the texture's rect!"));

    ImageView* view = ImageView::create("wide.png");
    view->setScale9Enabled(true);
    view->setTextureRect(Rect(0, 0, 5, 5));
    // With nine-slice on the call has no effect, and the sprite still shows the whole picture.
    EXPECT_TRUE(rendererOf(view)->getSprite()->getTextureRect().equals(Rect(0, 0, 100, 50)));
    view->setScale9Enabled(false);
    view->setTextureRect(Rect(0, 0, 5, 5));
    EXPECT_TRUE(rendererOf(view)->getSprite()->getTextureRect().equals(Rect(0, 0, 5, 5)));
    // Cutting the sprite's rectangle to 5 x 5 does not resize the view.
    EXPECT_SIZE_EQ(100, 50, view->getContentSize());
}

TEST_F(ImageViewGLTest, DrawsNineSlicedAndScaledImages) {
    // Left: nine-sliced to 24 x 40 (corners stay 4 x 4); right: scaled.
    ImageView* sliced = ImageView::create("framed.png");
    sliced->setScale9Enabled(true);
    // The insets name the white centre of the 12 x 12 picture, which leaves 4 pixels of red on
    // each side. At 24 x 40 the centre grows to 16 x 32 and the border keeps its width.
    sliced->setCapInsets(Rect(4, 4, 4, 4));
    sliced->setContentSize(Size(24, 40));
    // The anchor is the middle of the view, so the left edge is 16 - 12 = 4 and the bottom edge 32
    // - 20 = 12.
    sliced->setPosition(Vec2(16, 32));
    scene->addChild(sliced);
    ImageView* scaled = ImageView::create("framed.png");
    scaled->ignoreContentAdaptWithSize(false);
    scaled->setContentSize(Size(24, 48));
    scaled->setPosition(Vec2(48, 32));
    scene->addChild(scaled);
    frame();
    window->savePNG(artifact("imageview-sliced-and-scaled.png"));

    // Sliced: x 4..27, y 12..51; red border of 4, white inside.
    EXPECT_EQ(window->pixelAt(4, 12), kRed);
    EXPECT_EQ(window->pixelAt(7, 15), kRed);
    // The probes sit in pairs on both sides of an edge: white starts at 4 + 4 = 8 and 12 + 4 = 16,
    // and ends at 27 - 4 = 23 and 51 - 4 = 47.
    EXPECT_EQ(window->pixelAt(8, 16), kWhite);
    EXPECT_EQ(window->pixelAt(23, 47), kWhite);
    EXPECT_EQ(window->pixelAt(24, 48), kRed);
    EXPECT_EQ(window->pixelAt(3, 30), kBlack);
    EXPECT_EQ(window->pixelAt(28, 30), kBlack);
    // Scaled by (2, 4): x 36..59, y 8..55; the border grows to 8 x 16.
    EXPECT_EQ(window->pixelAt(43, 23), kRed);
    // Here white starts at 36 + 8 = 44 and 8 + 16 = 24, and ends at 59 - 8 = 51 and 55 - 16 = 39.
    EXPECT_EQ(window->pixelAt(44, 24), kWhite);
    EXPECT_EQ(window->pixelAt(51, 39), kWhite);
    EXPECT_EQ(window->pixelAt(52, 40), kRed);
    EXPECT_EQ(window->pixelAt(60, 30), kBlack);
}

} // namespace
} // namespace tess::test
