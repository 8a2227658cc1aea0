// Buttons in a real window: sizes from the normal image or the title, the
// title's font kinds and sizes, the three press-state looks (swap, zoom,
// animated press, grey when disabled), nine-slice and cap insets, images
// that fail to load, and the looks drawn and read back. Pictures are
// written by ImageMagick; screenshots go to test-artifacts/.
#include "engine/ui/UIButton.h"

#include "engine/2d/ActionManager.h"
#include "engine/2d/Scene.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/UIScale9Sprite.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <fstream>

namespace tess::test {
namespace {

using ui::Button;
using ui::Scale9Sprite;

// A path relative to the resources folder that SetUp adds to the search paths, so it resolves only
// after the fixture has been set up.
const char* const kFont = "fonts/arial.ttf";
// Opaque colours that drawn pixels are compared with exactly. They match the fills of the pictures
// written in SetUp: red borders, a blue normal centre and a green pressed one.
const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};

// Adds to the base fixture a running scene and a temporary folder of small pictures that buttons
// can load by bare file name. The three 12 x 12 pictures share one layout and differ only in their
// centre, so a single pixel from the middle tells which look was drawn.
class ButtonGLTest : public DirectorGLTest {
protected:
    // The base SetUp comes first because it provides the director used below. The search paths
    // come before the pictures, which are loaded by name and not by full path.
    void SetUp() override {
        DirectorGLTest::SetUp();
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        FileUtils::getInstance()->addSearchPath(home.path());
        scene = Scene::create();
        director->runWithScene(scene);
        // 12 x 12 pictures with a red border of 4: blue, green and grey-blue centres.
        for (const auto& [name, centre] : {std::pair<std::string, std::string>{"normal.png", "#0000ff"},
                                           {"pressed.png", "#00ff00"},
                                           {"disabled.png", "#ff00ff"}}) {
            // ImageMagick's rectangle includes both corners, so 4,4 to 7,7 fills 4 x 4 pixels and
            // leaves 4 on each side: 4 + 4 + 4 = 12. The centre of disabled.png is magenta, the
            // colour the drawing test expects for that look.
            runConvert({"-size", "12x12", "xc:#ff0000", "-fill", centre, "-draw", "rectangle 4,4 7,7",
                        "PNG32:" + home.file(name)});
            Texture2D* texture = director->getTextureCache()->addImage(name);
            ASSERT_NE(texture, nullptr);
            // Nearest-pixel sampling keeps the edge between border and centre sharp when the
            // centre is stretched. With smoothing, pixels beside the edge would be blends and the
            // exact colour checks would fail. It is set on the cached texture, so the buttons need
            // no setting of their own.
            texture->setAliasTexParameters();
        }
        // These two serve only size checks, so one flat colour will do and they are not put into
        // the texture cache beforehand.
        runConvert({"-size", "120x40", "xc:#808080", "PNG32:" + home.file("wide.png")});
        runConvert({"-size", "60x30", "xc:#808080", "PNG32:" + home.file("medium.png")});
    }
    // Adds the button and runs one frame, so whatever was set on it before the call is in place
    // for its first drawing. It hands the same pointer back, so creation and adding fit in one
    // expression.
    Button* inScene(Button* button) {
        scene->addChild(button);
        frame();
        return button;
    }
    // The state is looked up by program name, and the disabling test compares it by pointer. That
    // works because getOrCreate gives back one shared state for each name.
    static GLProgramState* grey() {
        return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
    }
    // The counterpart of grey(): the state the normal image's sprite must have again once its
    // button is enabled.
    static GLProgramState* plain() {
        return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    }

    TempHome home;
    // The scene the director runs; inScene() puts its buttons here.
    Scene* scene = nullptr;
};

TEST_F(ButtonGLTest, ATitleOnlyButtonTakesItsTitleSizeWithTheTitleCentred) {
    Button* button = Button::create();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_EQ(button->getDescription(), "Button");
    // A button without text has no label at all, so the renderer is null until setTitleText
    // creates it, while getTitleText still answers with an empty string. Code that reaches for the
    // label must set a text first.
    EXPECT_EQ(button->getTitleRenderer(), nullptr);
    EXPECT_EQ(button->getTitleText(), "");
    EXPECT_SIZE_EQ(0, 0, button->getContentSize());
    EXPECT_NE(dynamic_cast<Button*>(ObjectFactory::getInstance()->createObject("Button")), nullptr);

    button->setTitleText("OK");
    Label* title = button->getTitleRenderer();
    ASSERT_NE(title, nullptr);
    // No size was given, so this is the default the button stores for its title.
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 10);
    const Size size = title->getContentSize();
    EXPECT_GT(size.width, 0);
    // With no image the title alone decides the size, and its position is the middle of that size:
    // a title of 14 x 12 would sit at (7, 6).
    EXPECT_TRUE(button->getContentSize().equals(size));
    EXPECT_EQ(title->getPosition(), Vec2(size.width / 2, size.height / 2));

    // The same text again does not re-apply the stored size.
    title->setSystemFontSize(20);
    // The 20 was set on the label directly, so the button still holds 10. If the label came back
    // at 10, setTitleText would have done its work again for an unchanged text.
    button->setTitleText("OK");
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 20);

    // The fraction is dropped, not rounded: 15.7 becomes 15, where rounding would give 16. Both
    // the stored value and the label show it.
    button->setTitleFontSize(15.7f);
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 15);
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 15);
    button->setTitleColor(Color3B(1, 2, 3));
    EXPECT_EQ(button->getTitleColor(), Color3B(1, 2, 3));
}

TEST_F(ButtonGLTest, TheTitleFontNameChoosesTheFontKind) {
    // The font files written below are empty, so parsing them logs this message. It is announced
    // before the first font is set.
    tess::test::LogCapture::expectBrokenPrecondition("BMFontConfiguration::parseConfigFile | Open file error.");
    // Bitmap fonts are told by ".fnt" anywhere in the name, in any case.
    std::ofstream(home.file("title.FNT")) << "";
    // The two names cover the two rules separately: upper case at the end, and lower case in the
    // middle of a name that ends otherwise.
    std::ofstream(home.file("my.fnt.bak")) << "";
    for (const char* bitmap : {"title.FNT", "my.fnt.bak"}) {
        SCOPED_TRACE(bitmap);
        Button* button = Button::create();
        button->setTitleText("Go");
        button->setTitleFontName(bitmap);
        EXPECT_EQ(button->getTitleFontName(), button->getTitleRenderer()->getBMFontFilePath());
        // Both values are taken after the bitmap font is in place, so the checks below see only
        // what setTitleFontSize(30) does. For a bitmap font it must change neither the button nor
        // the label.
        const Size before = button->getContentSize();
        const float labelSize = button->getTitleRenderer()->getSystemFontSize();
        button->setTitleFontSize(30);
        EXPECT_TRUE(button->getContentSize().equals(before));
        EXPECT_FLOAT_EQ(button->getTitleRenderer()->getSystemFontSize(), labelSize);
    }

    Button* button = Button::create();
    button->setTitleText("Go");
    // The size is set before the font name on purpose: the switch to the font file has to carry
    // the stored 18 into the new font configuration.
    button->setTitleFontSize(18);
    button->setTitleFontName(kFont);
    EXPECT_EQ(button->getTitleFontName(), kFont);
    EXPECT_EQ(button->getTitleRenderer()->getTTFConfig().fontSize, 18);
    // A name that is no file: the system font of that name, at the stored size.
    button->setTitleFontName("Sans");
    EXPECT_EQ(button->getTitleFontName(), "Sans");
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getSystemFontSize(), 18);
}

TEST_F(ButtonGLTest, LoadingANormalImageSizesTheButtonToIt) {
    Button* button = Button::create();
    // A custom size of 200 x 50 is in force when the image arrives. Loading replaces it with the
    // picture's 120 x 40, so a size meant to last has to be set after the image.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(200, 50));
    button->loadTextureNormal("wide.png");
    EXPECT_TRUE(button->isNormalLoaded());
    EXPECT_SIZE_EQ(120, 40, button->getContentSize());
    EXPECT_SIZE_EQ(120, 40, button->getNormalTextureSize());

    // Empty names leave the looks without images.
    Button* partial = Button::create("medium.png", "", "");
    EXPECT_TRUE(partial->isNormalLoaded());
    EXPECT_FALSE(partial->isPressedLoaded());
    EXPECT_FALSE(partial->isDisabledLoaded());
    EXPECT_SIZE_EQ(60, 30, partial->getContentSize());
    // Per axis the larger of title and image.
    partial->setTitleFontName(kFont);
    partial->setTitleFontSize(40);
    partial->setTitleText("Wide title");
    const Size title = partial->getTitleRenderer()->getContentSize();
    // These guards make sure that the width comes from the title and not from the 60-wide image.
    // The height may come from either: a title of 170 x 45 gives 170 x 45, one of 170 x 20 gives
    // 170 x 30.
    ASSERT_GT(title.width, 60);
    ASSERT_LT(title.height, 60);
    EXPECT_SIZE_EQ(title.width, std::max(title.height, 30.0f), partial->getNormalSize());
}

TEST_F(ButtonGLTest, AnImageThatFailsToLoadLeavesTheLookUnloadedAndTheSizeAlone) {
    tess::test::LogCapture::expectBrokenPrecondition("SpriteFrame must be non-NULL");
    Button* button = Button::create();
    // The title gives the button a size above zero, so a failed load that reset the size would be
    // noticed. The two loads then fail by different routes, first as a picture file and then as a
    // sprite frame name.
    button->setTitleText("Retry");
    const Size titleSize = button->getContentSize();
    ASSERT_GT(titleSize.width, 0);
    button->loadTextureNormal("no-such.png");
    EXPECT_FALSE(button->isNormalLoaded());
    EXPECT_TRUE(button->getContentSize().equals(titleSize));
    button->loadTextureNormal("missing-frame", ui::Widget::TextureResType::PLIST);
    EXPECT_FALSE(button->isNormalLoaded());
    EXPECT_TRUE(button->getContentSize().equals(titleSize));

    // A failed later load keeps the image already shown.
    Button* shown = Button::create("medium.png");
    shown->loadTextureNormal("no-such.png");
    EXPECT_TRUE(shown->isNormalLoaded());
    EXPECT_SIZE_EQ(60, 30, shown->getContentSize());
}

TEST_F(ButtonGLTest, PressingWithoutAPressedImageZoomsTheNormalImageAndTitle) {
    struct Case {
        float zoom;
    };
    // Zoom 0.1 must give a scale of 1.1, and zoom 0 must leave it at 1, so pressing then changes
    // nothing in size.
    for (const Case c : {Case{0.1f}, Case{0.0f}}) {
        SCOPED_TRACE(c.zoom);
        Button* button = inScene(Button::create("normal.png"));
        button->setZoomScale(c.zoom);
        button->setTitleText("A");
        frame();
        button->setHighlighted(true);
        // The scale is read straight after the press, with no action stepped in between: this zoom
        // is applied at once. The normal image stays visible because there is no pressed one to
        // take its place.
        EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1 + c.zoom);
        EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), 1 + c.zoom);
        EXPECT_TRUE(button->getRendererNormal()->isVisible());
        button->setHighlighted(false);
        EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1);
        EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleY(), 1);
    }
}

TEST_F(ButtonGLTest, APressedImageIsSwappedInAndGrowsWhenThePressIsAnimated) {
    struct Case {
        bool animated;
        float pressedScale, titleScale;
    };
    // The 12 x 12 picture fills 24 x 12, so its fitting scale is 24 / 12 = 2 across and 12 / 12 =
    // 1 up. An animated press adds the default zoom of 0.1 to each, giving 2.1 and 1.1;
    // multiplying would give 2.2 across. Without animation the pressed image keeps its fitting
    // scale and the title stays at 1.
    for (const Case c : {Case{false, 2.0f, 1.0f}, Case{true, 2.1f, 1.1f}}) {
        SCOPED_TRACE(c.animated);
        Button* button = Button::create("normal.png", "pressed.png");
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(24, 12)); // fitting scale (2, 1)
        button->setPressedActionEnabled(c.animated);
        button->setTitleText("A");
        inScene(button);
        button->setHighlighted(true);
        EXPECT_FALSE(button->getRendererNormal()->isVisible());
        EXPECT_TRUE(button->getRendererClicked()->isVisible());
        // An action's first step only starts its clock.
        for (int step = 0; step < 2; ++step) director->getActionManager()->update(0.06f);
        // The second step moves the action on by 0.06 s, and by then the growth must be complete.
        EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), c.pressedScale);
        // The fitting scales differ by exactly 1 and the same zoom is added to both, so the
        // vertical scale is the horizontal one less 1.
        EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleY(), c.pressedScale - 1);
        EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), c.titleScale);
        button->setHighlighted(false);
        EXPECT_TRUE(button->getRendererNormal()->isVisible());
        EXPECT_FALSE(button->getRendererClicked()->isVisible());
        // Releasing puts the scales back at once, with no action stepped. They return to the
        // fitting scale of 2 and not to 1, or the image would no longer fill the button.
        EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 2);
        EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 2);
        EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), 1);
    }
}

TEST_F(ButtonGLTest, DisablingShowsTheDisabledImageOrTheNormalOneInGrey) {
    Button* withImage = inScene(Button::create("normal.png", "pressed.png", "disabled.png"));
    withImage->setEnabled(false);
    EXPECT_FALSE(withImage->getRendererNormal()->isVisible());
    EXPECT_TRUE(withImage->getRendererDisabled()->isVisible());
    EXPECT_EQ(withImage->getVirtualRenderer(), withImage->getRendererDisabled());

    Button* without = inScene(Button::create("normal.png"));
    without->setEnabled(false);
    // With no disabled image the normal one stays in use and only its shader changes. The virtual
    // renderer is nevertheless the disabled look, so it is not a reliable guide to what is on
    // screen.
    EXPECT_EQ(without->getRendererNormal()->getSprite()->getGLProgramState(), grey());
    EXPECT_EQ(without->getVirtualRenderer(), without->getRendererDisabled());
    without->setEnabled(true);
    EXPECT_EQ(without->getRendererNormal()->getSprite()->getGLProgramState(), plain());
    EXPECT_EQ(without->getVirtualRenderer(), without->getRendererNormal());
}

TEST_F(ButtonGLTest, NineSliceTakesTheCustomSizeAndAppliesTheInsetsKeptMeanwhile) {
    Button* button = Button::create("normal.png");
    button->setCapInsets(Rect(4, 4, 40, 4)); // wider than the picture
    // Each axis is checked alone. Across, 4 + 40 = 44 exceeds the 12 pixels, so start and width
    // both become 0; up, 4 + 4 = 8 fits and is kept.
    EXPECT_TRUE(button->getCapInsetsNormalRenderer().equals(Rect(0, 4, 0, 4)));
    button->setCapInsets(Rect(4, 4, 4, 4));
    // While nine-slice is off the button only remembers the insets; its renderer still has none.
    // Switching nine-slice on hands them over.
    EXPECT_TRUE(button->getRendererNormal()->getCapInsets().equals(Rect::ZERO));
    button->setScale9Enabled(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(button->getRendererNormal()->getCapInsets().equals(Rect(4, 4, 4, 4)));
    button->ignoreContentAdaptWithSize(true); // refused
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    button->setScale9Enabled(false);
    // Switching nine-slice off brings back the adapt setting that was in force before it was
    // switched on.
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
}

TEST_F(ButtonGLTest, TheLooksAreDrawnNineSlicedAndSwappedWhilePressed) {
    Button* button = Button::create("normal.png", "pressed.png", "disabled.png");
    button->setScale9Enabled(true);
    button->setCapInsets(Rect(4, 4, 4, 4));
    button->setContentSize(Size(40, 24));
    // The position is the button's centre, so its lower left corner is at 32 - 20 = 12 and 32 - 12
    // = 20.
    button->setPosition(Vec2(32, 32));
    inScene(button);
    struct Look {
        const char* name;
        std::function<void()> enter;
        Rgba centre;
    };
    // The looks are entered one after another on the same button, so their order matters: the last
    // entry has to end the press of the one before it as well as disable the button.
    const Look looks[] = {
        {"normal", [] {}, kBlue},
        {"pressed", [button] { button->setHighlighted(true); }, kGreen},
        {"disabled", [button] { button->setHighlighted(false); button->setEnabled(false); },
         Rgba{255, 0, 255, 255}},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        look.enter();
        // The new look reaches the window only when a frame is drawn, so this comes before the
        // pixels are read.
        frame();
        window->savePNG(artifact(std::string("button-") + look.name + ".png"));
        // 40 x 24 from (12, 20): a border of 4 all round, the centre inside.
        EXPECT_EQ(window->pixelAt(12, 20), kRed);
        EXPECT_EQ(window->pixelAt(15, 23), kRed);
        // The pixel checks come in pairs on either side of an edge: 15 is the last border column
        // on the left and 16 the first of the centre, 47 is the centre's last and 48 the first of
        // the right border.
        EXPECT_EQ(window->pixelAt(16, 24), look.centre);
        EXPECT_EQ(window->pixelAt(47, 39), look.centre);
        EXPECT_EQ(window->pixelAt(48, 40), kRed);
        EXPECT_EQ(window->pixelAt(51, 43), kRed);
        // The first pixel beyond the top right corner, 12 + 40 = 52 and 20 + 24 = 44, shows the
        // black background, so the button is no larger than asked.
        EXPECT_EQ(window->pixelAt(52, 44), (Rgba{0, 0, 0, 255}));
    }
}

TEST_F(ButtonGLTest, ATouchPressesDraggingOffReleasesAndOnlyALiftOnTheButtonClicks) {
    // 12 x 12 at (32, 32): from 26 to 38.
    Button* button = inScene(Button::create("normal.png", "pressed.png"));
    button->setPosition(Vec2(32, 32));
    frame();
    int clicks = 0;
    std::vector<int> phases;
    button->addClickEventListener([&](Ref*) { ++clicks; });
    button->addTouchEventListener([&](Ref*, ui::Widget::TouchEventType type) { phases.push_back(int(type)); });
    // Sends one finger, always with id 0, through the view's entry points. The view counts y from
    // the top, so the scene's y is turned over. The button reacts within the call, which is why no
    // frame is run before the checks.
    auto touch = [this](void (GLView::*phase)(int, intptr_t[], float[], float[]), float x, float y) {
        intptr_t id = 0;
        float vx = x, vy = kHeight - y;
        (view->*phase)(1, &id, &vx, &vy);
    };

    touch(&GLView::handleTouchesBegin, 32, 32);
    EXPECT_TRUE(button->getRendererClicked()->isVisible());
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    touch(&GLView::handleTouchesMove, 50, 32); // dragged off: the normal look again
    EXPECT_FALSE(button->getRendererClicked()->isVisible());
    EXPECT_TRUE(button->getRendererNormal()->isVisible());
    touch(&GLView::handleTouchesEnd, 50, 32);
    EXPECT_EQ(clicks, 0);
    // The last value tells how the touch ended: 3 for a lift off the button, which gives no click,
    // and 2 for a lift on it, as in the second gesture.
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 3}));

    phases.clear();
    touch(&GLView::handleTouchesBegin, 30, 30);
    touch(&GLView::handleTouchesMove, 50, 30);
    touch(&GLView::handleTouchesMove, 34, 34); // back on: pressed again
    EXPECT_TRUE(button->getRendererClicked()->isVisible());
    touch(&GLView::handleTouchesEnd, 34, 34);
    EXPECT_EQ(clicks, 1);
    // Both moves are reported, the one at x = 50 outside the button included, so leaving it does
    // not end the gesture.
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_TRUE(button->getRendererNormal()->isVisible());

    // A disabled button takes no touch.
    button->setEnabled(false);
    touch(&GLView::handleTouchesBegin, 32, 32);
    touch(&GLView::handleTouchesEnd, 32, 32);
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace tess::test
