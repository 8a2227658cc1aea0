// Cloning the four basic controls in a real window: the clone has the
// source's class and its class-specific settings, images included (the
// same textures, taken over as sprite frames), and is a separate object
// whose changes leave the source alone. Pictures are written by
// ImageMagick.
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/UIScale9Sprite.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <functional>
#include <string>
#include <vector>

namespace tess::test {
namespace {

using ui::Button;
using ui::ImageView;
using ui::Slider;
using ui::Text;
using ui::Widget;

// Prepares one-colour pictures for the controls under test, each written to a temporary folder and
// loaded into the texture cache by name. Every picture is a texture of its own, so comparing
// texture pointers shows whether a clone uses the very image its source uses.
class ControlsCloneGLTest : public DirectorGLTest {
protected:
    // The folder must be a search path before the first makePicture, which loads its file by bare
    // name.
    void SetUp() override {
        DirectorGLTest::SetUp();
        FileUtils::getInstance()->addSearchPath(home.path());
        // The three controls with images use different sizes, 16 x 12, 20 x 10 and 48 x 8, and the
        // size checks further down rely on these numbers.
        makePicture("picture.png", "16x12", "#00ff00");
        makePicture("normal.png", "20x10", "#808080");
        makePicture("pressed.png", "20x10", "#0000ff");
        makePicture("bar.png", "48x8", "#808080");
        makePicture("progress.png", "48x8", "#00ff00");
        makePicture("ball.png", "8x8", "#ff0000");
        makePicture("ball-pressed.png", "8x8", "#ffff00");
    }
    // Loading the picture right after writing it makes a failed conversion show up here and not
    // later as an empty control. The assertion leaves only this helper, but a fatal failure during
    // SetUp keeps the test body from running.
    void makePicture(const std::string& name, const std::string& size, const std::string& colour) {
        runConvert({"-size", size, "xc:" + colour, "PNG32:" + home.file(name)});
        ASSERT_NE(nullptr, director->getTextureCache()->addImage(name));
    }
    // Gives null for a missing look as well as for a look without a sprite. Two empty looks would
    // therefore compare as equal, so the checks first assert that the clone's main image has a
    // texture.
    static Texture2D* textureOf(ui::Scale9Sprite* look) {
        return look != nullptr && look->getSprite() != nullptr ? look->getSprite()->getTexture() : nullptr;
    }

    TempHome home;
};

// One control: how it is set up, what its clone must show, a change made
// to the clone, and what the source must still show afterwards.
struct CloneCase {
    // Shown with each failure through SCOPED_TRACE, since all the controls run through one loop.
    const char* name;
    std::function<Widget*()> make;
    // Receives the source too, because shared textures can be judged only by comparing the two
    // controls.
    std::function<void(Widget* source, Widget* copy)> checkCopy;
    // Changes settings that checkSourceKept reads afterwards; a change to anything else would
    // prove nothing about the source.
    std::function<void(Widget* copy)> changeCopy;
    std::function<void(Widget* source)> checkSourceKept;
};

TEST_F(ControlsCloneGLTest, AClonedControlHasItsClassItsSettingsAndALifeOfItsOwn) {
    const std::vector<CloneCase> cases = {
        {"text",
         [] {
             Text* text = Text::create("hello", "Sans", 18);
             text->setTextColor(Color4B(10, 20, 30, 255));
             text->setTouchScaleChangeEnabled(true);
             text->setTextHorizontalAlignment(TextHAlignment::RIGHT);
             text->setTextVerticalAlignment(TextVAlignment::BOTTOM);
             // The text area of 80 x 30 and the control's own size of 90 x 40 are separate
             // settings. They differ here so that a clone that mixed them up would fail. Adapting
             // to the content is switched off before the size is set, so that the control keeps 90
             // x 40 and does not take the text's size.
             text->setTextAreaSize(Size(80, 30));
             text->ignoreContentAdaptWithSize(false);
             text->setContentSize(Size(90, 40));
             return text;
         },
         [](Widget*, Widget* w) {
             auto* copy = dynamic_cast<Text*>(w);
             // A fatal assertion leaves only the lambda it stands in, and it needs that lambda to
             // return void. The cast is dynamic because the clone's class is itself under test.
             ASSERT_NE(nullptr, copy);
             // The description of a Text is "Label", not the name of its class.
             EXPECT_EQ("Label", copy->getDescription());
             EXPECT_EQ("hello", copy->getString());
             EXPECT_EQ("Sans", copy->getFontName());
             EXPECT_FLOAT_EQ(18, copy->getFontSize());
             EXPECT_EQ(Color4B(10, 20, 30, 255), copy->getTextColor());
             EXPECT_TRUE(copy->isTouchScaleChangeEnabled());
             EXPECT_EQ(TextHAlignment::RIGHT, copy->getTextHorizontalAlignment());
             EXPECT_EQ(TextVAlignment::BOTTOM, copy->getTextVerticalAlignment());
             // equals gives only true or false, so the width is added to make a failure readable.
             EXPECT_TRUE(copy->getTextAreaSize().equals(Size(80, 30))) << copy->getTextAreaSize().width;
             EXPECT_TRUE(copy->getContentSize().equals(Size(90, 40))) << copy->getContentSize().width;
         },
         [](Widget* w) {
             auto* copy = static_cast<Text*>(w);
             // Three of the settings verified above are changed. If the clone shared its label
             // with the source, the source would now show "changed" at size 30, aligned left.
             copy->setString("changed");
             copy->setFontSize(30);
             copy->setTextHorizontalAlignment(TextHAlignment::LEFT);
         },
         [](Widget* w) {
             auto* source = static_cast<Text*>(w);
             EXPECT_EQ("hello", source->getString());
             EXPECT_FLOAT_EQ(18, source->getFontSize());
             EXPECT_EQ(TextHAlignment::RIGHT, source->getTextHorizontalAlignment());
         }},
        {"image view",
         [] {
             ImageView* view = ImageView::create("picture.png");
             view->setScale9Enabled(true);
             // The insets fit the 16 x 12 picture, 2 + 8 = 10 across and 2 + 6 = 8 up, so they can
             // be expected back unaltered.
             view->setCapInsets(Rect(2, 2, 8, 6));
             return view;
         },
         [](Widget* s, Widget* w) {
             auto* source = static_cast<ImageView*>(s);
             auto* copy = dynamic_cast<ImageView*>(w);
             ASSERT_NE(nullptr, copy);
             EXPECT_EQ("ImageView", copy->getDescription());
             EXPECT_TRUE(copy->isScale9Enabled());
             EXPECT_TRUE(copy->getCapInsets().equals(Rect(2, 2, 8, 6)));
             EXPECT_TRUE(copy->getVirtualRendererSize().equals(Size(16, 12))) << copy->getVirtualRendererSize().width;
             // getVirtualRenderer returns a general node type, while an image view draws through a
             // Scale9Sprite, hence the cast before its texture can be read.
             Texture2D* texture = textureOf(static_cast<ui::Scale9Sprite*>(copy->getVirtualRenderer()));
             ASSERT_NE(nullptr, texture);
             // The same pointer means that the clone uses the source's texture and has not made a
             // second one.
             EXPECT_EQ(textureOf(static_cast<ui::Scale9Sprite*>(source->getVirtualRenderer())), texture);
         },
         [](Widget* w) {
             auto* copy = static_cast<ImageView*>(w);
             // The insets are changed while nine-slice is still on, and then nine-slice itself is
             // switched off, so both source settings checked next are put to the test.
             copy->setCapInsets(Rect(1, 1, 1, 1));
             copy->setScale9Enabled(false);
         },
         [](Widget* w) {
             auto* source = static_cast<ImageView*>(w);
             EXPECT_TRUE(source->isScale9Enabled());
             EXPECT_TRUE(source->getCapInsets().equals(Rect(2, 2, 8, 6)));
         }},
        {"button",
         [] {
             Button* button = Button::create("normal.png", "pressed.png");
             button->setScale9Enabled(true);
             // The normal and pressed looks get different insets, so a clone that copied one pair
             // to both looks would be caught. Both fit the 20 x 10 pictures: 2 + 10 = 12 and 3 + 8
             // = 11 across, 2 + 4 = 6 and 3 + 2 = 5 up.
             button->setCapInsetsNormalRenderer(Rect(2, 2, 10, 4));
             button->setCapInsetsPressedRenderer(Rect(3, 3, 8, 2));
             button->setTitleText("OK");
             button->setTitleFontSize(14);
             button->setTitleColor(Color3B(200, 100, 50));
             button->setPressedActionEnabled(true);
             button->setZoomScale(0.3f);
             return button;
         },
         [](Widget* s, Widget* w) {
             auto* source = static_cast<Button*>(s);
             auto* copy = dynamic_cast<Button*>(w);
             ASSERT_NE(nullptr, copy);
             EXPECT_EQ("Button", copy->getDescription());
             EXPECT_TRUE(copy->isScale9Enabled());
             EXPECT_TRUE(copy->isNormalLoaded());
             EXPECT_TRUE(copy->isPressedLoaded());
             ASSERT_NE(nullptr, textureOf(copy->getRendererNormal()));
             EXPECT_EQ(textureOf(source->getRendererNormal()), textureOf(copy->getRendererNormal()));
             EXPECT_EQ(textureOf(source->getRendererClicked()), textureOf(copy->getRendererClicked()));
             // The first two comparisons would not say much if every look had ended up with the
             // same picture. This one makes sure that the normal and pressed images are still two.
             EXPECT_NE(textureOf(copy->getRendererNormal()), textureOf(copy->getRendererClicked()));
             EXPECT_TRUE(copy->getNormalTextureSize().equals(Size(20, 10))) << copy->getNormalTextureSize().width;
             EXPECT_TRUE(copy->getCapInsetsNormalRenderer().equals(Rect(2, 2, 10, 4)));
             EXPECT_TRUE(copy->getCapInsetsPressedRenderer().equals(Rect(3, 3, 8, 2)));
             EXPECT_EQ("OK", copy->getTitleText());
             EXPECT_FLOAT_EQ(14, copy->getTitleFontSize());
             EXPECT_EQ(Color3B(200, 100, 50), copy->getTitleColor());
             EXPECT_FLOAT_EQ(0.3f, copy->getZoomScale());
         },
         [](Widget* w) {
             auto* copy = static_cast<Button*>(w);
             // A new title and a zoom of 0 on the clone must leave "OK" and 0.3 on the source,
             // which shows that the title label is not shared.
             copy->setTitleText("No");
             copy->setZoomScale(0.0f);
         },
         [](Widget* w) {
             auto* source = static_cast<Button*>(w);
             EXPECT_EQ("OK", source->getTitleText());
             EXPECT_FLOAT_EQ(0.3f, source->getZoomScale());
         }},
        {"slider",
         [] {
             Slider* slider = Slider::create("bar.png", "ball.png");
             slider->loadProgressBarTexture("progress.png");
             slider->loadSlidBallTexturePressed("ball-pressed.png");
             // The maximum is raised before the value is set, because 150 is above the usual 100.
             // The clone has to bring both over: with a maximum of 100 it could not hold 150.
             slider->setMaxPercent(200);
             slider->setPercent(150);
             return slider;
         },
         [](Widget* s, Widget* w) {
             auto* source = static_cast<Slider*>(s);
             auto* copy = dynamic_cast<Slider*>(w);
             ASSERT_NE(nullptr, copy);
             EXPECT_EQ("Slider", copy->getDescription());
             EXPECT_EQ(200, copy->getMaxPercent());
             EXPECT_EQ(150, copy->getPercent()) << "a value above 100 survives the copy";
             ASSERT_NE(nullptr, textureOf(copy->getBarRenderer()));
             EXPECT_EQ(textureOf(source->getBarRenderer()), textureOf(copy->getBarRenderer()));
             EXPECT_EQ(textureOf(source->getProgressBarRenderer()), textureOf(copy->getProgressBarRenderer()));
             // The two balls give their texture directly, so they need no textureOf, unlike the
             // bar and the progress bar.
             EXPECT_EQ(source->getSlidBallNormalRenderer()->getTexture(),
                       copy->getSlidBallNormalRenderer()->getTexture());
             EXPECT_EQ(source->getSlidBallPressedRenderer()->getTexture(),
                       copy->getSlidBallPressedRenderer()->getTexture());
             // The slider's size is that of its bar, 48 x 8; the 8 x 8 ball does not count towards
             // it.
             EXPECT_TRUE(copy->getVirtualRendererSize().equals(Size(48, 8))) << copy->getVirtualRendererSize().width;
         },
         [](Widget* w) { static_cast<Slider*>(w)->setPercent(10); },
         [](Widget* w) {
             auto* source = static_cast<Slider*>(w);
             EXPECT_EQ(150, source->getPercent());
             EXPECT_EQ(200, source->getMaxPercent());
         }},
    };

    // The order within a round matters. The clone is checked while still untouched, then changed,
    // and only after that is the source looked at again.
    for (const CloneCase& c : cases) {
        SCOPED_TRACE(c.name);
        Widget* source = c.make();
        ASSERT_NE(nullptr, source);
        // clone() returns the base type, so the check for the class is left to each case. The
        // pointer comparison below rules out a clone that simply hands back the source.
        Widget* copy = source->clone();
        ASSERT_NE(nullptr, copy);
        EXPECT_NE(source, copy);
        c.checkCopy(source, copy);
        c.changeCopy(copy);
        c.checkSourceKept(source);
    }
}

// Copying from a control of another class changes nothing.
TEST_F(ControlsCloneGLTest, SettingsFromAnotherClassAreIgnored) {
    Text* text = Text::create("hello", "Sans", 18);
    Slider* slider = Slider::create("bar.png", "ball.png");
    // The slider has images and a value of its own, so a control that took anything from it would
    // no longer look empty.
    slider->setPercent(40);

    Slider* freshSlider = Slider::create();
    // The call must be harmless for a foreign class: the fresh slider keeps a value of 0 and,
    // having no bar image, a size of 0 x 0.
    freshSlider->copySpecialProperties(text);
    EXPECT_EQ(0, freshSlider->getPercent());
    EXPECT_TRUE(freshSlider->getVirtualRendererSize().equals(Size(0, 0))) << freshSlider->getVirtualRendererSize().width;

    Text* freshText = Text::create();
    freshText->copySpecialProperties(slider);
    EXPECT_EQ("", freshText->getString());

    Button* freshButton = Button::create();
    // The slider's pictures must not turn up as button images, and the title stays empty.
    freshButton->copySpecialProperties(slider);
    EXPECT_FALSE(freshButton->isNormalLoaded());
    EXPECT_EQ("", freshButton->getTitleText());

    ImageView* freshView = ImageView::create();
    freshView->copySpecialProperties(freshButton);
    EXPECT_FALSE(freshView->isScale9Enabled());
    EXPECT_TRUE(freshView->getVirtualRendererSize().equals(Size(0, 0))) << freshView->getVirtualRendererSize().width;
}

} // namespace
} // namespace tess::test
