// Layout backgrounds in a window: the defaults of a new layout, the colour
// layers that the background type makes and keeps in step with the size,
// and what a solid and a gradient background put on screen.
#include "engine/ui/UILayout.h"

#include "engine/2d/Layer.h"
#include "engine/2d/Scene.h"
#include "engine/base/ObjectFactory.h"
#include "engine/ui/UIScale9Sprite.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

using ui::Layout;
using ColorType = Layout::BackGroundColorType;

class LayoutTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        // This projection has no perspective, so the probes below can use layout coordinates as
        // pixel coordinates.
        director->setProjection(Director::Projection::_2D);
    }
    // Runs the node in a new scene and draws one frame. Pixels can be read back only after this,
    // so the tests build their tree first.
    void show(Node* node) {
        Scene* scene = Scene::create();
        scene->addChild(node);
        director->runWithScene(scene);
        frame();
    }
};

TEST_F(LayoutTest, ANewLayoutIsAnEmptyAbsoluteContainerAtItsCorner) {
    Layout* layout = Layout::create();
    ASSERT_NE(nullptr, layout);
    EXPECT_EQ("Layout", layout->getDescription());
    EXPECT_SIZE_EQ(0, 0, layout->getContentSize());
    // The anchor is the lower left corner, so the positions given to layouts in these tests are
    // their corners and not their centres.
    EXPECT_EQ(Vec2::ZERO, layout->getAnchorPoint());
    EXPECT_EQ(Layout::Type::ABSOLUTE, layout->getLayoutType());
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_EQ(Layout::ClippingType::STENCIL, layout->getClippingType());
    EXPECT_EQ(ColorType::NONE, layout->getBackGroundColorType());
    EXPECT_FALSE(layout->isIgnoreContentAdaptWithSize());
    EXPECT_FALSE(layout->isLoopFocus());
    EXPECT_TRUE(layout->isPassFocusToChild());
    // Backgrounds live among the protected children, and none is made until a type or picture is
    // asked for.
    EXPECT_TRUE(layout->getProtectedChildren().empty());
    EXPECT_NE(nullptr, dynamic_cast<Layout*>(ObjectFactory::getInstance()->createObject("Layout")));
}

TEST_F(LayoutTest, TheColourLayerTakesTheStoredValuesAndFollowsTheSize) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(30, 20));
    // Set before a layer exists: the layout stores the value and hands it to the layer when the
    // type is chosen.
    layout->setBackGroundColorOpacity(128);
    layout->setBackGroundColorType(ColorType::SOLID);
    LayerColor* solid = layout->getBackGroundColorLayer();
    ASSERT_NE(nullptr, solid);
    EXPECT_EQ(128, solid->getOpacity());
    EXPECT_EQ(Color3B::WHITE, solid->getColor());
    // Order -2 puts the colour below the background picture, which has -1, and below children at
    // the default 0.
    EXPECT_EQ(-2, solid->getLocalZOrder());
    EXPECT_SIZE_EQ(30, 20, solid->getContentSize());
    layout->setContentSize(Size(50, 10));
    EXPECT_SIZE_EQ(50, 10, solid->getContentSize());

    // The solid layer is still showing here. The colour pair and the direction are kept by the
    // layout until the gradient layer is made.
    layout->setBackGroundColor(Color3B(1, 2, 3), Color3B(4, 5, 6));
    layout->setBackGroundColorVector(Vec2(1, 0));
    // Changing the type removes the layer from the layout. The extra reference keeps the object
    // alive, so that asking for its parent afterwards does not read freed memory; the release
    // below balances it.
    solid->retain();
    layout->setBackGroundColorType(ColorType::GRADIENT);
    EXPECT_EQ(nullptr, solid->getParent()) << "the solid layer is removed";
    solid->release();
    // A layout has one colour layer at a time, so the getter for the other kind gives null.
    EXPECT_EQ(nullptr, layout->getBackGroundColorLayer());
    LayerGradient* gradient = layout->getBackGroundGradientLayer();
    ASSERT_NE(nullptr, gradient);
    EXPECT_EQ(Color3B(1, 2, 3), gradient->getStartColor());
    EXPECT_EQ(Color3B(4, 5, 6), gradient->getEndColor());
    EXPECT_EQ(Vec2(1, 0), gradient->getVector());
    EXPECT_EQ(128, gradient->getOpacity());
    // Choosing the current type again must not rebuild the layer, or pointers to it would go
    // stale.
    layout->setBackGroundColorType(ColorType::GRADIENT);
    EXPECT_EQ(gradient, layout->getBackGroundGradientLayer()) << "the same type again changes nothing";
    layout->setBackGroundColorType(ColorType::NONE);
    // NONE takes the layer away as well, which leaves no protected child behind.
    EXPECT_TRUE(layout->getProtectedChildren().empty());
}

TEST_F(LayoutTest, SolidAndGradientBackgroundsAreDrawnUnderTheChildren) {
    // The outer layout has no background of its own and just holds the two halves side by side.
    Layout* screen = Layout::create();
    screen->setContentSize(Size(kWidth, kHeight));

    Layout* solid = Layout::create();
    solid->setContentSize(Size(32, 64));
    solid->setBackGroundColorType(ColorType::SOLID);
    solid->setBackGroundColor(Color3B(0, 160, 0));
    screen->addChild(solid);

    Layout* gradient = Layout::create();
    gradient->setContentSize(Size(32, 64));
    gradient->setPosition(Vec2(32, 0));
    gradient->setBackGroundColorType(ColorType::GRADIENT);
    gradient->setBackGroundColor(Color3B(255, 0, 0), Color3B(0, 0, 255));
    screen->addChild(gradient);

    // A child layout drawn over the solid background.
    Layout* patch = Layout::create();
    patch->setContentSize(Size(8, 8));
    // The position is relative to the solid layout, which stands at the origin, so the patch
    // covers x 12..19 and y 28..35. The probe at (16, 32) falls inside it and the one at (4, 4)
    // outside.
    patch->setPosition(Vec2(12, 28));
    patch->setBackGroundColorType(ColorType::SOLID);
    patch->setBackGroundColor(Color3B(255, 255, 0));
    solid->addChild(patch);

    show(screen);
    ASSERT_TRUE(window->savePNG(artifact("layout-solid-green-left-gradient-red-to-blue-right.png")));
    EXPECT_EQ((Rgba{0, 160, 0, 255}), window->pixelAt(4, 4));
    EXPECT_EQ((Rgba{255, 255, 0, 255}), window->pixelAt(16, 32));
    // Rows count from the bottom, so 63 is the top one. With no direction set, the gradient runs
    // from the start colour at the top to the end colour at the bottom.
    const Rgba top = window->pixelAt(48, 63);
    const Rgba bottom = window->pixelAt(48, 0);
    // Bounds and not exact values, because the centres of the outermost pixels lie half a pixel
    // inside the gradient's ends.
    EXPECT_GT(top.r, 245);
    EXPECT_LT(top.b, 10);
    EXPECT_LT(bottom.r, 10);
    EXPECT_GT(bottom.b, 245);
}

TEST_F(LayoutTest, BackgroundOpacityBlendsOverWhatIsBehind) {
    LayerColor* behind = LayerColor::create(Color4B(0, 0, 0, 255));
    Layout* layout = Layout::create();
    layout->setContentSize(Size(kWidth, kHeight));
    layout->setBackGroundColorType(ColorType::SOLID);
    layout->setBackGroundColor(Color3B(255, 255, 255));
    layout->setBackGroundColorOpacity(128);
    behind->addChild(layout);
    show(behind);
    const Rgba pixel = window->pixelAt(32, 32);
    // White at opacity 128 over black gives 255 x 128 / 255 = 128. The tolerance of 2 allows for
    // rounding in the blend.
    EXPECT_NEAR(128, pixel.r, 2);
    EXPECT_NEAR(128, pixel.g, 2);
}

TEST_F(LayoutTest, ABackgroundImageIsCentredOrNineSlicedOverTheLayout) {
    // A 16 x 8 magenta picture.
    const std::string picture = artifact("layout-background-source-16x8.png");
    // The vector must hold width times height pixels, here 128. One flat colour makes centred and
    // stretched drawing differ only in the area they cover.
    ASSERT_TRUE(writePNG(picture, 16, 8, std::vector<Rgba>(16 * 8, Rgba{255, 0, 255, 255})));

    Layout* empty = Layout::create();
    empty->setBackGroundImage("");
    EXPECT_EQ(nullptr, empty->getBackGroundImage()) << "an empty name makes no picture";
    // Nine-slice needs a sprite to act on, so switching it on makes one even though no picture has
    // been loaded.
    empty->setBackGroundImageScale9Enabled(true);
    ASSERT_NE(nullptr, empty->getBackGroundImage());
    // Order -1 lies between the colour layer at -2 and the children at 0.
    EXPECT_EQ(-1, empty->getBackGroundImage()->getLocalZOrder());

    Layout* screen = Layout::create();
    screen->setContentSize(Size(kWidth, kHeight));
    Layout* centred = Layout::create();
    centred->setContentSize(Size(32, 64));
    // Without nine-slice the picture keeps its 16 x 8 and is centred in the 32 x 64 layout, where
    // it covers x 8..23 and y 28..35. The probe at (16, 50) lies above that and reads black.
    centred->setBackGroundImage(picture);
    EXPECT_SIZE_EQ(16, 8, centred->getBackGroundImageTextureSize());
    screen->addChild(centred);

    Layout* stretched = Layout::create();
    stretched->setContentSize(Size(32, 64));
    stretched->setPosition(Vec2(32, 0));
    // Switched on before the picture is loaded; the loaded picture must still end up at the
    // layout's 32 x 64 and not at its own 16 x 8.
    stretched->setBackGroundImageScale9Enabled(true);
    stretched->setBackGroundImage(picture);
    EXPECT_SIZE_EQ(32, 64, stretched->getBackGroundImage()->getContentSize());
    screen->addChild(stretched);

    show(screen);
    ASSERT_TRUE(window->savePNG(artifact("layout-background-image-centred-left-stretched-right.png")));
    EXPECT_EQ((Rgba{255, 0, 255, 255}), window->pixelAt(16, 32)) << "the centre of the centred picture";
    EXPECT_EQ((Rgba{0, 0, 0, 255}), window->pixelAt(16, 50)) << "above the centred picture";
    EXPECT_EQ((Rgba{255, 0, 255, 255}), window->pixelAt(48, 60)) << "the stretched picture fills its layout";

    // The centre of the smaller layout is (16, 16), and the picture has to move there as soon as
    // the size changes, without another frame.
    centred->setContentSize(Size(32, 32));
    EXPECT_EQ(Vec2(16, 16), centred->getBackGroundImage()->getPosition()) << "re-centred, not resized";
    EXPECT_SIZE_EQ(16, 8, centred->getBackGroundImage()->getContentSize());
    centred->removeBackGroundImage();
    EXPECT_EQ(nullptr, centred->getBackGroundImage());
    // Removing the picture also resets the remembered texture size, so no stale 16 x 8 is
    // reported.
    EXPECT_SIZE_EQ(0, 0, centred->getBackGroundImageTextureSize());
}

} // namespace
} // namespace tess::test
