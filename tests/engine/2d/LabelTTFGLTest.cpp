// The older text node over an inner label: forwarding, the size it takes
// from the inner label, shadow and stroke mapped onto label effects, flips,
// and the font definition it keeps. Needs a window: the inner label renders
// its text with the system font.
#include "engine/2d/LabelTTF.h"

#include "tests/engine/2d/LabelTestSupport.h"

namespace tess::test {
namespace {

using LabelTTFGLTest = LabelGLTest;

TEST_F(LabelTTFGLTest, TheSizeFollowsTheInnerLabelWhenAskedOrAtTheNextVisit) {
    LabelTTF* node = LabelTTF::create("Hello", "Sans", 20);
    ASSERT_NE(node, nullptr);
    Label* inner = node->getRenderLabel();
    EXPECT_EQ(inner->getParent(), node);
    EXPECT_EQ(inner->getAnchorPoint(), Vec2::ANCHOR_BOTTOM_LEFT);
    EXPECT_EQ(node->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(node->getString(), "Hello");
    EXPECT_EQ(node->getFontName(), "Sans");
    EXPECT_FLOAT_EQ(node->getFontSize(), 20);

    // Asking LabelTTF for its size copies the inner label's size into the node first, so the two
    // widths agree without a frame being drawn.
    const Size first = node->getContentSize();
    EXPECT_GT(first.width, 20);
    EXPECT_FLOAT_EQ(first.width, inner->getContentSize().width);

    node->setString("Hello again, wider");
    EXPECT_FLOAT_EQ(node->getContentSize().width, inner->getContentSize().width);
    EXPECT_GT(node->getContentSize().width, first.width);

    // Only visited: the node's own size changes at the visit.
    node->setString("Hi");
    // The Node:: prefix skips LabelTTF's own getter, which would refresh the size, and reads the
    // stored value. That is still the width of "Hello again, wider", although the text is already
    // "Hi".
    EXPECT_GT(node->Node::getContentSize().width, first.width);
    scene->addChild(node);
    // The frame visits the scene, and the visit brings the stored size up to date without a call
    // to LabelTTF's getter. The expected width is below that of "Hello" because "Hi" is shorter.
    frame();
    EXPECT_FLOAT_EQ(node->Node::getContentSize().width, inner->getContentSize().width);
    EXPECT_LT(node->Node::getContentSize().width, first.width);
}

TEST_F(LabelTTFGLTest, ShadowAndStrokeBecomeLabelEffects) {
    LabelTTF* node = LabelTTF::create("Text", "Sans", 16);
    Label* inner = node->getRenderLabel();
    // Opacity 0.5 becomes the alpha byte 127: 0.5 * 255 is 127.5, and the fraction is dropped, not
    // rounded up.
    node->enableShadow(Size(2, -2), 0.5f, 2.7f);
    EXPECT_TRUE(inner->isShadowEnabled());
    EXPECT_FLOAT_EQ(inner->getShadowColor().a * 255, 127);
    EXPECT_FLOAT_EQ(inner->getShadowColor().r, 0);

    node->enableStroke(Color3B(255, 0, 0), 2.9f);
    EXPECT_EQ(inner->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_FLOAT_EQ(inner->getEffectColor().r, 1);

    // Turning the shadow off also takes the outline away: the effect type is back to NORMAL
    // although the stroke was never disabled by a call of its own.
    node->disableShadow();
    EXPECT_FALSE(inner->isShadowEnabled());
    EXPECT_EQ(inner->getLabelEffectType(), LabelEffect::NORMAL);
}

TEST_F(LabelTTFGLTest, FlipsScaleTheInnerLabelAndFillColourIsItsTextColour) {
    LabelTTF* node = LabelTTF::create("Text", "Sans", 16);
    Label* inner = node->getRenderLabel();
    // Taken before the flips, so the later comparison shows that a mirrored inner label leaves the
    // node's width positive and unchanged.
    const float width = node->getContentSize().width;
    node->setFlippedX(true);
    node->setFlippedY(true);
    EXPECT_FLOAT_EQ(inner->getScaleX(), -1);
    EXPECT_FLOAT_EQ(inner->getScaleY(), -1);
    EXPECT_FLOAT_EQ(node->getContentSize().width, width);
    node->setFlippedX(false);
    EXPECT_FLOAT_EQ(inner->getScaleX(), 1);

    // Color3B carries no alpha; the text colour is filled up with 255, fully opaque.
    node->setFontFillColor(Color3B(10, 20, 30));
    EXPECT_EQ(inner->getTextColor(), Color4B(10, 20, 30, 255));
    node->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ADDITIVE);
}

TEST_F(LabelTTFGLTest, TheTextDefinitionIsKeptAndRefreshed) {
    FontDefinition definition;
    definition._fontName = "Sans";
    definition._fontSize = 18;
    definition._dimensions = Size(100, 0);
    definition._fillColor = Color3B(1, 2, 3);
    LabelTTF* node = LabelTTF::createWithFontDefinition("Definition", definition);
    // The getter hands out a reference to a definition kept in the node. A later call refreshes
    // the same object, so after setFontSize(24) and a second call, kept reads 24 too. Copy it if
    // the old values are still needed.
    const FontDefinition& kept = node->getTextDefinition();
    EXPECT_EQ(kept._fontName, "Sans");
    EXPECT_EQ(kept._fontSize, 18);
    EXPECT_FLOAT_EQ(kept._dimensions.width, 100);
    EXPECT_EQ(kept._fillColor, Color3B(1, 2, 3));
    node->setFontSize(24);
    const FontDefinition& again = node->getTextDefinition();
    EXPECT_EQ(&again, &kept);
    EXPECT_EQ(again._fontSize, 24);
    // The font size is printed as a float with six decimals, so 24 reads 24.000000.
    EXPECT_EQ(node->getDescription(), "<LabelTTF | FontName = Sans, FontSize = 24.000000, Label = 'Definition'>");

    node->setHorizontalAlignment(TextHAlignment::RIGHT);
    node->setVerticalAlignment(TextVAlignment::BOTTOM);
    node->setDimensions(Size(50, 60));
    EXPECT_EQ(node->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(node->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_FLOAT_EQ(node->getDimensions().height, 60);
    // With dimensions given, the content height is the 60 asked for, not the height of the text.
    EXPECT_FLOAT_EQ(node->getContentSize().height, 60);
}

TEST_F(LabelTTFGLTest, AMemberNodeLivesAndDiesWithItsOwner) {
    // Here the node is held by value, built by its constructor instead of create() and destroyed
    // with Screen. Nothing may still hold a reference to it by then, so it is not added to a
    // scene.
    struct Screen {
        LabelTTF text;
    };
    auto* screen = new Screen();
    screen->text.setString("member");
    EXPECT_GT(screen->text.getContentSize().width, 0);
    delete screen;
}

} // namespace
} // namespace tess::test
