// Sliders in a real window: the clamped value, the maximum, the progress
// image cut to the value, drags through the view's touch entry points
// (ball down, every move, ball up or cancelled, to all three listeners),
// the ball's press looks, and a slider drawn and read back. Pictures are
// written by ImageMagick; screenshots go to test-artifacts/.
#include "engine/ui/UISlider.h"

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/UIScale9Sprite.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <vector>

namespace tess::test {
namespace {

using ui::Slider;

const Rgba kGrey{128, 128, 128, 255}, kGreen{0, 255, 0, 255}, kRed{255, 0, 0, 255};

// Hears the older listener form.
class LegacyListener : public Ref {
public:
    void onSlider(Ref*, ui::SliderEventType type) { heard.push_back(static_cast<int>(type)); }
    std::vector<int> heard;
};

class SliderGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        FileUtils::getInstance()->addSearchPath(home.path());
        scene = Scene::create();
        director->runWithScene(scene);
        makePicture("bar.png", "48x8", "#808080");
        makePicture("progress.png", "48x8", "#00ff00");
        makePicture("wide-progress.png", "200x8", "#00ff00");
        makePicture("wide-bar.png", "200x8", "#808080");
        makePicture("ball.png", "8x8", "#ff0000");
        makePicture("ball-pressed.png", "8x8", "#0000ff");
    }
    void makePicture(const std::string& name, const std::string& size, const std::string& colour) {
        runConvert({"-size", size, "xc:" + colour, "PNG32:" + home.file(name)});
        Texture2D* texture = director->getTextureCache()->addImage(name);
        ASSERT_NE(texture, nullptr);
        texture->setAliasTexParameters();
    }
    // A 48 x 8 slider centred at (32, 32): its bar spans x 8 to 56.
    Slider* placed() {
        Slider* slider = Slider::create("bar.png", "ball.png");
        slider->loadProgressBarTexture("progress.png");
        slider->setPosition(Vec2(32, 32));
        scene->addChild(slider);
        frame();
        return slider;
    }
    // Scene points (origin bottom left) into the view's (from the top).
    void touch(void (GLView::*phase)(int, intptr_t[], float[], float[]), float x, float y) {
        intptr_t id = 0;
        float vx = x, vy = kHeight - y;
        (view->*phase)(1, &id, &vx, &vy);
    }

    TempHome home;
    Scene* scene = nullptr;
};

TEST_F(SliderGLTest, TheValueIsClampedToTheRangeAndTheMaximumMustBePositive) {
    Slider* slider = Slider::create();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getDescription(), "Slider");
    EXPECT_TRUE(slider->isTouchEnabled());
    EXPECT_EQ(slider->getMaxPercent(), 100);
    EXPECT_NE(dynamic_cast<Slider*>(ObjectFactory::getInstance()->createObject("Slider")), nullptr);
    struct Case {
        int given, kept;
    };
    for (const Case c : {Case{150, 100}, Case{-5, 0}, Case{30, 30}, Case{100, 100}, Case{0, 0}}) {
        slider->setPercent(c.given);
        EXPECT_EQ(slider->getPercent(), c.kept) << c.given;
    }
    slider->setPercent(80);
    slider->setMaxPercent(50);
    EXPECT_EQ(slider->getPercent(), 80); // kept until the next setPercent
    slider->setPercent(slider->getPercent());
    EXPECT_EQ(slider->getPercent(), 50);

    LogCapture logs;
    for (int refused : {0, -3}) {
        slider->setMaxPercent(refused);
        EXPECT_EQ(slider->getMaxPercent(), 50);
    }
    EXPECT_TRUE(logs.contains("Assert failed: Slider: the maximum percent must be above 0"));
    slider->setPercent(20);
    EXPECT_EQ(slider->getPercent(), 20);
}

TEST_F(SliderGLTest, WithoutNineSliceTheProgressImageIsCutNotScaled) {
    Slider* slider = Slider::create("wide-bar.png", "ball.png");
    slider->loadProgressBarTexture("wide-progress.png");
    scene->addChild(slider);
    frame();
    slider->setPercent(30);
    Sprite* progress = slider->getProgressBarRenderer()->getSprite();
    ASSERT_NE(progress, nullptr);
    EXPECT_FLOAT_EQ(progress->getTextureRect().size.width, 60);
    EXPECT_FLOAT_EQ(slider->getProgressBarRenderer()->getScaleX(), 1);
    EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPositionX(), 60);
    EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPositionY(), 4);

    // With nine-slice the progress is stretched to the ball instead.
    slider->setScale9Enabled(true);
    slider->setContentSize(Size(100, 8));
    frame();
    slider->setPercent(30);
    EXPECT_SIZE_EQ(30, 8, slider->getProgressBarRenderer()->getContentSize());
    EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPositionX(), 30);
}

TEST_F(SliderGLTest, DraggingTheBallReportsEveryPhaseToEveryListener) {
    Slider* slider = placed();
    std::vector<std::pair<int, int>> events; // (event, percent)
    std::vector<int> intEvents;
    slider->addEventListener([&](Ref*, Slider::EventType type) {
        events.emplace_back(static_cast<int>(type), slider->getPercent());
    });
    slider->addIntEventListener([&](Ref*, int type) { intEvents.push_back(type); });
    LegacyListener legacy;
    slider->addEventListenerSlider(&legacy, static_cast<ui::SEL_SlidPercentChangedEvent>(&LegacyListener::onSlider));

    touch(&GLView::handleTouchesBegin, 8, 32);  // on the ball at 0
    touch(&GLView::handleTouchesMove, 32, 32);  // half way
    touch(&GLView::handleTouchesMove, 32, 32);  // unchanged: reported all the same
    touch(&GLView::handleTouchesMove, 100, 40); // past the right end
    touch(&GLView::handleTouchesMove, -20, 32); // past the left end
    touch(&GLView::handleTouchesEnd, -20, 32);
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {0, 50}, {0, 50}, {0, 100}, {0, 0}, {2, 0}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(intEvents, std::vector<int>(6, 0));
    EXPECT_EQ(legacy.heard, std::vector<int>(6, 0));

    // A cancelled drag ends with its own event.
    events.clear();
    slider->setPercent(25); // the ball at x 20
    touch(&GLView::handleTouchesBegin, 20, 32);
    touch(&GLView::handleTouchesCancel, 20, 32);
    const std::vector<std::pair<int, int>> cancelled = {{1, 25}, {3, 25}};
    EXPECT_EQ(events, cancelled);
}

TEST_F(SliderGLTest, OnlyTheBallTakesTouches) {
    Slider* slider = placed();
    int heard = 0;
    slider->addEventListener([&](Ref*, Slider::EventType) { ++heard; });
    touch(&GLView::handleTouchesBegin, 40, 32); // on the bar, away from the ball
    touch(&GLView::handleTouchesMove, 44, 32);
    touch(&GLView::handleTouchesEnd, 44, 32);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(slider->getPercent(), 0);

    // No ball image: an empty ball takes nothing.
    Slider* bare = Slider::create();
    bare->loadBarTexture("bar.png");
    bare->setPosition(Vec2(32, 16));
    bare->addEventListener([&](Ref*, Slider::EventType) { ++heard; });
    scene->addChild(bare);
    frame();
    touch(&GLView::handleTouchesBegin, 8, 16);
    touch(&GLView::handleTouchesEnd, 8, 16);
    EXPECT_EQ(heard, 0);
}

TEST_F(SliderGLTest, WithoutABarATouchOnTheBallSetsZero) {
    Slider* slider = Slider::create();
    slider->loadSlidBallTextureNormal("ball.png");
    slider->setPosition(Vec2(32, 32));
    scene->addChild(slider);
    frame();
    slider->setPercent(40); // no length: the ball stays at the start
    std::vector<int> percents;
    slider->addEventListener([&](Ref*, Slider::EventType) { percents.push_back(slider->getPercent()); });
    touch(&GLView::handleTouchesBegin, 32, 32);
    touch(&GLView::handleTouchesMove, 34, 32);
    touch(&GLView::handleTouchesEnd, 34, 32);
    EXPECT_EQ(percents, (std::vector<int>{0, 0, 0}));
}

TEST_F(SliderGLTest, ThePressedBallIsZoomedOrSwapped) {
    Slider* zoomed = placed();
    zoomed->setHighlighted(true);
    EXPECT_FLOAT_EQ(zoomed->getSlidBallNormalRenderer()->getScaleX(), 1.1f);
    zoomed->setHighlighted(false);
    EXPECT_FLOAT_EQ(zoomed->getSlidBallNormalRenderer()->getScaleX(), 1.0f);

    Slider* swapped = placed();
    swapped->loadSlidBallTexturePressed("ball-pressed.png");
    swapped->setHighlighted(true);
    EXPECT_FALSE(swapped->getSlidBallNormalRenderer()->isVisible());
    EXPECT_TRUE(swapped->getSlidBallPressedRenderer()->isVisible());
    EXPECT_FLOAT_EQ(swapped->getSlidBallNormalRenderer()->getScaleX(), 1.0f);
}

TEST_F(SliderGLTest, TheProgressReachesTheBall) {
    Slider* slider = placed();
    slider->setPercent(50);
    frame();
    window->savePNG(artifact("slider-half.png"));
    // Bar x 8..55, y 28..35; the ball (8 x 8) centred at x 32.
    EXPECT_EQ(window->pixelAt(10, 30), kGreen);
    EXPECT_EQ(window->pixelAt(27, 30), kGreen);
    EXPECT_EQ(window->pixelAt(30, 30), kRed);
    EXPECT_EQ(window->pixelAt(35, 30), kRed);
    EXPECT_EQ(window->pixelAt(37, 30), kGrey);
    EXPECT_EQ(window->pixelAt(54, 30), kGrey);
    EXPECT_EQ(window->pixelAt(57, 30), (Rgba{0, 0, 0, 255}));
}

} // namespace
} // namespace tess::test
