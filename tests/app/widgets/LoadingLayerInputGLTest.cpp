// The busy overlay in a real window: it swallows the clicks a person makes
// on the screen under it, boxes above it still take them, and its three
// time-out behaviours play out with the engine clock stepped frame by
// frame. Screenshots go to test-artifacts/.
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PacedLoop.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tess::test {
namespace {

class LoadingLayerInputTest : public FrameInputTest {
protected:
    std::vector<LoadingLayer*> overlays() const {
        std::vector<LoadingLayer*> found;
        for (Node* node : childrenNamed("loading")) {
            found.push_back(static_cast<LoadingLayer*>(node));
        }
        return found;
    }
    PopListView* box() const {
        std::vector<Node*> boxes = childrenNamed("PopListView");
        return boxes.empty() ? nullptr : static_cast<PopListView*>(boxes.back());
    }
    static std::string messageOf(PopListView* view) {
        auto* row = dynamic_cast<ui::Widget*>(view->getItemList().at(1));
        for (Node* child : row->getChildren()) {
            if (auto* text = dynamic_cast<ui::Text*>(child)) {
                return text->getString();
            }
        }
        return "";
    }
    // Steps frames until the first overlay's clock reads the seconds.
    void runOverlayClockTo(LoadingLayer* overlay, float seconds) {
        for (int i = 0; i < 100000 && overlay->getElapsed() < seconds; ++i) {
            frame();
        }
        ASSERT_FLOAT_EQ(overlay->getElapsed(), seconds);
    }
};

TEST_F(LoadingLayerInputTest, TheDefaultWaitSwallowsClicksAndAtItsTimeOutGivesWayToTheOopsBox) {
    ShowLoading(false, true, 120);
    std::vector<LoadingLayer*> shown = overlays();
    ASSERT_EQ(shown.size(), 1u);
    LoadingLayer* overlay = shown[0];
    overlay->retain();
    EXPECT_EQ(overlay->getLocalZOrder(), 50);
    EXPECT_TRUE(overlay->getContentSize().equals(WINSIZE));
    ASSERT_NE(overlay->getLoadingSprite(), nullptr);
    frame(); // the turn starts its clock
    const float before = overlay->getLoadingSprite()->getRotation();
    runFor(0.5f);
    EXPECT_NEAR(overlay->getLoadingSprite()->getRotation() - before, 180, 0.01) << "one turn a second";
    screenshot("busy-overlay");

    // The screen's back button lies under the overlay: the click goes nowhere.
    clickOn(screen->topBar()->getLeftButton());
    EXPECT_TRUE(screen->calls.empty());

    // The clock ends the wait: still there at exactly 120 s, gone on the next frame.
    runOverlayClockTo(overlay, 120);
    EXPECT_EQ(overlays().size(), 1u);
    EXPECT_EQ(box(), nullptr);
    frame();
    EXPECT_TRUE(overlays().empty());
    EXPECT_EQ(overlay->getParent(), nullptr);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(childrenNamed("PopListView").size(), 1u);
    EXPECT_EQ(messageOf(box()), "Oops! Please Try Again.");
    EXPECT_EQ(box()->getTitleLayout(), nullptr);
    screenshot("busy-overlay-timed-out");
    clickOn(box()->getLeftButton());
    EXPECT_EQ(box(), nullptr);
    clickOn(screen->topBar()->getLeftButton());
    EXPECT_EQ(screen->calls, std::vector<std::string>{"back"});
    overlay->release();
}

TEST_F(LoadingLayerInputTest, ASilentWaitVanishesAtItsTimeOutWithoutABox) {
    ShowLoading(true, true, 20);
    LoadingLayer* overlay = overlays().at(0);
    overlay->retain();
    runOverlayClockTo(overlay, 20);
    EXPECT_EQ(overlays().size(), 1u);
    frame();
    EXPECT_TRUE(overlays().empty());
    runFor(1);
    EXPECT_EQ(box(), nullptr);
    overlay->release();
}

TEST_F(LoadingLayerInputTest, AWaitWithoutTimeOutEffectBlocksPastItsTimeOutUntilHidden) {
    ShowLoading(true, false, 120);
    LoadingLayer* overlay = overlays().at(0);
    runOverlayClockTo(overlay, 120);
    runFor(30);
    ASSERT_EQ(overlays().size(), 1u);
    EXPECT_EQ(box(), nullptr);
    clickOn(screen->topBar()->getLeftButton());
    EXPECT_TRUE(screen->calls.empty()) << "still blocking";
    HideLoading();
    EXPECT_TRUE(overlays().empty());
    HideLoading(); // none left: nothing happens
    clickOn(screen->topBar()->getLeftButton());
    EXPECT_EQ(screen->calls, std::vector<std::string>{"back"});
}

// Neither the overlay's clock nor its turning sign keeps the window awake:
// paced as the run loop paces itself, the loop waits as long as on the
// page without it, the sign turns at each tick, and the time-out comes at
// the first tick past its seconds.
TEST_F(LoadingLayerInputTest, TheOverlayLetsTheWindowSleepAndTimesOutAtTheFirstTickPastItsSeconds) {
    const float atRest = director->secondsUntilNextTick(Application::kLongestIdleWait);
    ASSERT_GT(atRest, 0.0f) << "the page alone lets the window sleep";
    ShowLoading(false, true, 2);
    LoadingLayer* overlay = overlays().at(0);
    overlay->retain();
    frames(2); // the overlay's clock and its turn start; its first frames are drawn
    EXPECT_EQ(atRest, director->secondsUntilNextTick(Application::kLongestIdleWait));

    const float turnedFrom = overlay->getLoadingSprite()->getRotation();
    float elapsedBefore = overlay->getElapsed();
    int ticks = 0;
    while (overlay->getParent() != nullptr && ticks < 100) {
        ASSERT_LE(overlay->getElapsed(), 2.0f) << "still there after its seconds";
        elapsedBefore = overlay->getElapsed();
        frame(loopWaitMicros(*director, kFrameMicros));
        ++ticks;
    }
    EXPECT_EQ(overlay->getParent(), nullptr);
    EXPECT_GT(overlay->getElapsed(), 2.0f);
    EXPECT_LE(overlay->getElapsed() - elapsedBefore, Application::kLongestIdleWait + 1e-4f)
        << "at the first tick past its seconds";
    EXPECT_LE(ticks, 16) << "the loop's longest waits, not frame intervals";
    EXPECT_EQ(messageOf(box()), "Oops! Please Try Again.");
    clickOn(box()->getLeftButton());
    EXPECT_NE(overlay->getLoadingSprite()->getRotation(), turnedFrom) << "the sign turned at the ticks";
    overlay->release();
}

TEST_F(LoadingLayerInputTest, BoxesAboveTheOverlayTakeClicksAndOverlaysStackOnePerCall) {
    ShowLoading(false, true, 120);
    ShowLoading(false, true, 120);
    EXPECT_EQ(overlays().size(), 2u);
    int closed = 0;
    showMessageBox("Over the overlay", "", [&](Ref*) { ++closed; });
    screenshot("message-box-over-busy-overlay");
    clickOn(box()->getLeftButton());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(overlays().size(), 2u);

    int answered = -1;
    showOKCancelBox("Confirm over the overlay", "", nullptr, nullptr,
                    [&](Ref*, PopListView::ButtonType type) { answered = type; });
    clickOn(box()->getRightButton());
    EXPECT_EQ(answered, 0);

    HideLoading();
    EXPECT_EQ(overlays().size(), 1u);
    HideLoading();
    EXPECT_TRUE(overlays().empty());
}

// One line once the last overlay that takes the touches has gone, however
// it goes; a spinner that lets touches through tells nothing.
TEST_F(LoadingLayerInputTest, TheLastBlockingOverlayToGoSaysSo) {
    LogCapture log;
    const auto told = [&log] {
        const std::vector<std::string> lines = log.lines();
        return std::count(lines.begin(), lines.end(), std::string(LoadingLayer::kUncoveredLine));
    };
    ShowLoading(false, true, 120);
    ShowLoading(true, true, 2);
    LoadingLayer* spinner = LoadingLayer::create();
    spinner->setDisable(false);
    screen->addChild(spinner, 50);
    frame();
    HideLoading();
    EXPECT_EQ(told(), 0) << "one still takes the touches";
    runFor(2.5); // the second one's time-out
    EXPECT_TRUE(overlays().empty());
    EXPECT_EQ(told(), 1);
    spinner->removeFromParent();
    EXPECT_EQ(told(), 1);
    ShowLoading(false, true, 120);
    frame();
    HideLoading();
    EXPECT_EQ(told(), 2);
}

TEST_F(LoadingLayerInputTest, ANonBlockingSpinnerLetsClicksThroughAndClearingTheBlockEndsItAtTheRelease) {
    LoadingLayer* spinner = LoadingLayer::create();
    spinner->setDisable(false);
    spinner->setNoPopView();
    spinner->setTimeout(false);
    spinner->setName("spinner");
    screen->addChild(spinner, 50);
    frame();
    clickOn(screen->topBar()->getLeftButton());
    EXPECT_EQ(screen->calls, std::vector<std::string>{"back"}) << "the touch went through";
    EXPECT_NE(screen->getChildByName("spinner"), nullptr);

    // A blocking overlay whose block is cleared during a touch goes when it is lifted.
    spinner->setDisable(true);
    press(Vec2(320, 400));
    spinner->setDisable(false);
    leftButton(false);
    frame();
    EXPECT_EQ(screen->getChildByName("spinner"), nullptr);

    // An overlay on a node of the screen does not count as the app-wide one.
    CreateLoading(screen);
    EXPECT_TRUE(overlays().empty());
    EXPECT_NE(screen->getChildByName("loading"), nullptr);
}

} // namespace
} // namespace tess::test
