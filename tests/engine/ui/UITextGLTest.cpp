// Text widgets in a real window, over the build's interface fonts: the
// stored font and its kind, the widget's size following its label, the
// custom-size scale rule, unchanged texts that leave the label alone, the
// press enlargement, and a caption drawn and read back. Screenshots go to
// test-artifacts/.
#include "engine/ui/UIText.h"

#include "engine/2d/Scene.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/Paths.h"

namespace tess::test {
namespace {

using ui::Text;

// This path is found through the resources search path that SetUp adds. Tests that expect a
// TrueType label depend on that, because a name that is not a font file makes the text a system
// font one.
const char* const kFont = "fonts/arial.ttf";

// Each test runs with a live scene, so a text added to it is laid out and drawn by frame(). Some
// checks read the widget straight after a setter, others only after a frame, and that difference
// is part of what they test.
class TextGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        scene = Scene::create();
        director->runWithScene(scene);
    }
    // Gives access to the label that draws the text, so that values stored in the widget can be
    // compared with those the label received. The cast is unchecked and relies on a Text's virtual
    // renderer being a Label.
    static Label* labelOf(Text* text) { return static_cast<Label*>(text->getVirtualRenderer()); }

    Scene* scene = nullptr;
};

TEST_F(TextGLTest, ANewTextStoresItsDefaultsWithoutTouchingTheLabel) {
    Text* text = Text::create();
    ASSERT_NE(text, nullptr);
    // The widget reports its own default name while the label below still has Helvetica, so
    // creating a text does not push the stored defaults down.
    EXPECT_EQ(text->getFontName(), "Thonburi");
    EXPECT_FLOAT_EQ(text->getFontSize(), 10);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(text->getDescription(), "Label");
    Label* label = labelOf(text);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    // A negative order puts the label behind children added to the widget at order 0.
    EXPECT_EQ(label->getLocalZOrder(), -1);
    EXPECT_SIZE_EQ(0, 0, text->getContentSize());
    EXPECT_NE(dynamic_cast<Text*>(ObjectFactory::getInstance()->createObject("Text")), nullptr);
}

TEST_F(TextGLTest, AFontFileIsConfiguredWithTheStoredSizeThenResized) {
    ASSERT_TRUE(FileUtils::getInstance()->isFileExist(kFont));
    Text* text = Text::create("Sign in", kFont, 23.7f);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getType(), Text::Type::TTF);
    EXPECT_FLOAT_EQ(text->getFontSize(), 23.7f);
    // The widget keeps the fraction but the label's configuration holds a whole number, cut and
    // not rounded: 23.7 gives 23, not 24.
    EXPECT_EQ(labelOf(text)->getTTFConfig().fontSize, 23);
    EXPECT_EQ(labelOf(text)->getTTFConfig().fontFilePath, kFont);
    EXPECT_EQ(text->getString(), "Sign in");
    EXPECT_EQ(text->getStringLength(), 7);
    // The widget is exactly as large as its text.
    const Size size = text->getContentSize();
    EXPECT_GT(size.width, 40);
    EXPECT_GT(size.height, 15);
    EXPECT_TRUE(size.equals(labelOf(text)->getContentSize()));

    // A system font name after the file: the kind follows the name.
    text->setFontName("Sans");
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(labelOf(text)->getSystemFontName(), "Sans");
    text->setFontSize(14);
    // With a system font in use, the new size has to arrive in the label's system font size and
    // not in the TrueType configuration.
    EXPECT_FLOAT_EQ(labelOf(text)->getSystemFontSize(), 14);
    // Glow is for TrueType texts only.
    text->enableGlow(Color4B::RED);
    // The call is ignored without an error while the kind is SYSTEM. The same call takes effect
    // below once a font file is set again.
    EXPECT_EQ(labelOf(text)->getLabelEffectType(), LabelEffect::NORMAL);
    text->setFontName(kFont);
    text->enableGlow(Color4B::RED);
    EXPECT_EQ(labelOf(text)->getLabelEffectType(), LabelEffect::GLOW);
}

TEST_F(TextGLTest, ALongerTextGrowsTheWidgetAndTheSameTextChangesNothing) {
    Text* text = Text::create("ab", kFont, 20);
    scene->addChild(text);
    frame();
    const float narrow = text->getContentSize().width;
    text->setString("abcdef");
    // Six letters against two, so the width must more than double. No frame runs in between: the
    // new size is already visible after setString.
    EXPECT_GT(text->getContentSize().width, narrow * 2);

    // Once fitted, the same text again does not mark the label for fitting.
    frame();
    // The scale of 3 is a marker. Fitting the label sets its scale back to 1, so a 3 that survives
    // the next frame shows that no fitting was requested.
    labelOf(text)->setScale(3);
    text->setString("abcdef");
    frame();
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 3);
    text->setString("abc");
    frame();
    // A changed text does request fitting, and the next frame wipes out the marker.
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1);
}

TEST_F(TextGLTest, ACustomSizeBecomesTheLabelAreaAndItsCentre) {
    Text* text = Text::create("Hello", kFont, 16);
    // Stops the widget from following its text; otherwise the 60 x 30 set next would give way to
    // the label's own size.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(60, 30));
    text->setTextHorizontalAlignment(TextHAlignment::CENTER);
    text->setTextVerticalAlignment(TextVAlignment::CENTER);
    scene->addChild(text);
    frame();
    Label* label = labelOf(text);
    EXPECT_SIZE_EQ(60, 30, label->getDimensions());
    EXPECT_SIZE_EQ(60, 30, text->getContentSize());
    // The label sits at the middle of the custom area: 60 / 2 = 30 and 30 / 2 = 15.
    EXPECT_EQ(label->getPosition(), Vec2(30, 15));
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(text->getTextVerticalAlignment(), TextVAlignment::CENTER);
    // Without limits the text is narrower than its area; the area is kept.
    const Size natural = text->getAutoRenderSize();
    EXPECT_LT(natural.width, 60);
    EXPECT_SIZE_EQ(60, 30, label->getDimensions());

    text->setTextAreaSize(Size(80, 20));
    EXPECT_SIZE_EQ(80, 20, text->getCustomSize());
    EXPECT_SIZE_EQ(80, 20, text->getTextAreaSize());
}

TEST_F(TextGLTest, PressingEnlargesTheLabelWhenAskedTo) {
    struct Case {
        bool enabled;
        float pressedScale;
    };
    // The first case shows that a press leaves the scale alone unless enlargement was enabled.
    // Both cases must return to 1 on release.
    for (const Case c : {Case{false, 1.0f}, Case{true, 1.5f}}) {
        Text* text = Text::create("OK", kFont, 12);
        text->setTouchScaleChangeEnabled(c.enabled);
        scene->addChild(text);
        frame();
        text->setHighlighted(true);
        EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), c.pressedScale);
        EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), c.pressedScale);
        text->setHighlighted(false);
        EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1.0f);
    }
}

TEST_F(TextGLTest, ACaptionIsDrawnInsideTheWidget) {
    Text* text = Text::create("Tess", kFont, 20);
    text->setTextColor(Color4B(255, 255, 0, 255));
    text->setPosition(Vec2(32, 32));
    scene->addChild(text);
    frame();
    window->savePNG(artifact("text-caption.png"));
    const Size size = text->getContentSize();
    // The widget is centred on (32, 32), so its edges lie half its size away: a width of 40 would
    // give 12 and 52.
    const int left = int(32 - size.width / 2), right = int(32 + size.width / 2);
    const int bottom = int(32 - size.height / 2), top = int(32 + size.height / 2);
    int inkInside = 0, inkOutside = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Rgba p = window->pixelAt(x, y);
            // The limits leave out faint, smoothed glyph edges and count only clearly yellow
            // pixels.
            if (p.r > 128 && p.g > 128 && p.b < 64) { // yellow ink
                // One extra pixel is allowed on the left and bottom, where a glyph edge may spill
                // over the computed border.
                const bool inside = x >= left - 1 && x <= right && y >= bottom - 1 && y <= top;
                ++(inside ? inkInside : inkOutside);
            }
        }
    }
    // Without a minimum of ink, a caption that was not drawn at all would pass the check for ink
    // outside.
    EXPECT_GT(inkInside, 30);
    EXPECT_EQ(inkOutside, 0);
}

} // namespace
} // namespace tess::test
