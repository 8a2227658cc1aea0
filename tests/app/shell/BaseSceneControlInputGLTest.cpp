#include "app/shell/BaseSceneControl.h"

#include "app/widgets/BaseLayout.h"
#include "tests/app/shell/FrameState.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

#include <cmath>

namespace tess::test {
namespace {

// A page that counts its refreshes and the clicks that reach it.
class CountingPage : public BaseLayout {
public:
    static CountingPage* create(Size size, Color3B colour) {
        auto* page = new CountingPage();
        if (!page->init()) {
            delete page;
            return nullptr;
        }
        page->autorelease();
        page->setContentSize(size);
        page->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        page->setBackGroundColor(colour);
        page->setTouchEnabled(true);
        page->addClickEventListener([page](Ref*) { ++page->clicks; });
        return page;
    }
    void updateState() override { ++refreshes; }
    int refreshes = 0;
    int clicks = 0;
};

class BaseSceneControlInputGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        Scene* scene = Scene::create();
        control = BaseSceneControl::create();
        ASSERT_NE(control, nullptr);
        scene->addChild(control);
        run(scene);
        middlePage = CountingPage::create(Size(WINSIZE.width, WINSIZE.height - fTopBarHeight), Color3B(40, 90, 160));
        control->loadMiddlePart(middlePage, "Main", "Home", true);
        frame();
    }

    CountingPage* openMenu() {
        CountingPage* menu = CountingPage::create(Size(fMenuLayerWidth, WINSIZE.height - fTopBarHeight),
                                                  Color3B(160, 60, 40));
        control->loadLeftPart(menu, "MenuLayer", "");
        control->moveToRightMiddlePart();
        runFor(0.625f);
        return menu;
    }

    float menuWidth() const { return fMenuLayerWidth; }

    BaseSceneControl* control = nullptr;
    CountingPage* middlePage = nullptr;
};

TEST_F(BaseSceneControlInputGLTest, PanesStartAtTheirRestingPlaces) {
    const float width = WINSIZE.width;
    const float height = WINSIZE.height;
    EXPECT_EQ(control->getLeftPart()->getPosition(), Vec2(-width / 2, 0));
    EXPECT_EQ(control->getLeftSupportPart()->getPosition(), Vec2(-width / 2, 0));
    EXPECT_EQ(control->getRightPart()->getPosition(), Vec2(width, 0));
    EXPECT_EQ(control->getTopPart()->getPosition(), Vec2(0, height));
    EXPECT_TRUE(control->getMiddlePart()->getContentSize().equals(Size(width, height - 80)));
    EXPECT_TRUE(control->getMiddlePart2()->getContentSize().equals(Size(width, height - 40)));
    EXPECT_EQ(control->getCurPartName(), "Home");
    EXPECT_EQ(control->getMiddlePart()->getPage(), middlePage);
}

TEST_F(BaseSceneControlInputGLTest, TapOnMiddlePageWithMenuOpenClosesMenuAndDropsItLater) {
    CountingPage* menu = openMenu();
    EXPECT_TRUE(control->getShowMenu());
    EXPECT_TRUE(control->getShowLeftPart());
    EXPECT_EQ(control->getMiddlePart()->getPositionX(), menuWidth());
    screenshot("shell-base-menu-open");

    click(Vec2(500, 400));
    EXPECT_EQ(middlePage->clicks, 0) << "the touch layer claims the tap";
    EXPECT_FALSE(control->getShowMenu());
    EXPECT_EQ(control->getLeftPart()->getPage(), menu) << "the page stays while the pane slides out";
    runFor(0.625f);
    EXPECT_EQ(control->getLeftPart()->getPositionX(), -menuWidth());
    EXPECT_EQ(control->getMiddlePart()->getPositionX(), 0);
    EXPECT_EQ(control->getLeftPart()->getPage(), nullptr);
    screenshot("shell-base-menu-closed");
}

TEST_F(BaseSceneControlInputGLTest, TapWithMenuClosedReachesThePage) {
    click(Vec2(320, 400));
    EXPECT_EQ(middlePage->clicks, 1);
}

TEST_F(BaseSceneControlInputGLTest, HorizontalDragClosesMenuOnlyWithinItsLimits) {
    struct Drag {
        float left;
        float down;
        bool closes;
    };
    const Drag drags[] = {{35, 10, true}, {35, 15, false}, {29, 0, false}, {31, 13, true}};
    for (const Drag& drag : drags) {
        openMenu();
        ASSERT_TRUE(control->getShowLeftPart());
        const Vec2 start(500, 400);
        press(start);
        frame();
        moveTo(Vec2(start.x - drag.left, start.y - drag.down));
        frame();
        release(Vec2(start.x - drag.left, start.y - drag.down));
        frame();
        EXPECT_EQ(!control->getShowMenu() && control->getLeftPart()->getNumberOfRunningActions() > 0, drag.closes)
            << drag.left << " left, " << drag.down << " down";
        runFor(0.625f);
        EXPECT_EQ(control->getShowLeftPart(), !drag.closes) << drag.left << " left, " << drag.down << " down";
        control->hideLeftPart(true);
        control->resetMiddlePart(true);
        frame();
    }
}

TEST_F(BaseSceneControlInputGLTest, DragThatTurnsBackStopsClosingForTheRestOfTheTouch) {
    openMenu();
    const Vec2 start(500, 400);
    press(start);
    frame();
    moveTo(Vec2(480, 400));
    frame();
    moveTo(Vec2(490, 400)); // back to the right while still left of the start
    frame();
    moveTo(Vec2(440, 400));
    frame();
    release(Vec2(440, 400));
    runFor(0.625f);
    EXPECT_TRUE(control->getShowLeftPart());
    EXPECT_TRUE(control->getShowMenu());
}

TEST_F(BaseSceneControlInputGLTest, ReleaseUnderEightUnitsAwayIsATap) {
    for (const float distance : {7.9f, 8.1f}) {
        openMenu();
        press(Vec2(500, 400));
        frame();
        release(Vec2(500 + distance, 400));
        runFor(0.625f);
        EXPECT_EQ(control->getShowLeftPart(), distance >= 8) << distance;
        control->hideLeftPart(true);
        control->resetMiddlePart(true);
        frame();
    }
}

TEST_F(BaseSceneControlInputGLTest, LoadingTheSameTypeIntoTheOpenMenuDoesNothingAnotherTypeSwaps) {
    CountingPage* menu = openMenu();
    CountingPage* same = CountingPage::create(Size(100, 100), Color3B(0, 200, 0));
    same->retain();
    control->loadLeftPart(same, "MenuLayer", "");
    frame();
    EXPECT_EQ(control->getLeftPart()->getPage(), menu);
    EXPECT_EQ(same->getParent(), nullptr);
    same->release();

    CountingPage* other = CountingPage::create(Size(100, 100), Color3B(0, 0, 200));
    control->loadLeftPart(other, "Other", "");
    EXPECT_FALSE(control->getShowMenu());
    runFor(0.25f);
    EXPECT_EQ(control->getLeftPart()->getPage(), menu) << "swapped only after the slide out";
    runFor(0.375f);
    EXPECT_EQ(control->getLeftPart()->getPage(), other);
    runFor(0.625f);
    EXPECT_EQ(control->getLeftPart()->getPositionX(), 0);
    EXPECT_FALSE(control->getShowMenu()) << "only a MenuLayer slide marks the menu shown";
}

TEST_F(BaseSceneControlInputGLTest, MenuShownOnlyAtTheEndOfItsSlide) {
    CountingPage* menu = CountingPage::create(Size(100, 100), Color3B(0, 200, 0));
    control->loadLeftPart(menu, "MenuLayer", "");
    runFor(0.25f);
    EXPECT_FALSE(control->getShowLeftPart());
    EXPECT_FALSE(control->getShowMenu());
    // Half open: a middle page with hideSides leaves the menu where it is.
    control->loadMiddlePart(CountingPage::create(Size(10, 10), Color3B(1, 2, 3)), "Main", "Home", true);
    runFor(0.375f);
    EXPECT_TRUE(control->getShowLeftPart());
    EXPECT_TRUE(control->getShowMenu());
}

TEST_F(BaseSceneControlInputGLTest, RefreshByTypeReachesOnlyTheFirstPaneOfThatType) {
    CountingPage* menu = CountingPage::create(Size(100, 100), Color3B(0, 200, 0));
    control->loadLeftPart(menu, "Main", "");
    control->updateState("Main");
    EXPECT_EQ(middlePage->refreshes, 1);
    EXPECT_EQ(menu->refreshes, 0);
    control->updateState("Nothing");
    control->updateAllState();
    EXPECT_EQ(middlePage->refreshes, 2);
    EXPECT_EQ(menu->refreshes, 1);
}

TEST_F(BaseSceneControlInputGLTest, LoadingAMiddlePageReleasesTheOneBeforeAndRefusesAShownPage) {
    middlePage->retain();
    CountingPage* next = CountingPage::create(Size(10, 10), Color3B(1, 2, 3));
    control->loadMiddlePart(next, "Settings", "Settings", true);
    EXPECT_EQ(middlePage->getParent(), nullptr);
    EXPECT_EQ(middlePage->getReferenceCount(), 1u);
    middlePage->release();
    EXPECT_EQ(control->getCurPartName(), "Settings");

    // A page already shown elsewhere is never moved: the pane stays empty.
    CountingPage* menu = CountingPage::create(Size(10, 10), Color3B(1, 2, 3));
    control->loadLeftPart(menu, "MenuLayer", "");
    control->loadMiddlePart(menu, "Main", "Home", false);
    EXPECT_EQ(control->getMiddlePart()->getPage(), nullptr);
    EXPECT_EQ(menu->getParent(), control->getLeftPart());
}

TEST_F(BaseSceneControlInputGLTest, SupportPaneClosesOnATapOutsideAndTakesEveryOtherTouch) {
    CountingPage* support = CountingPage::create(Size(100, 100), Color3B(0, 200, 0));
    control->loadLeftSupportPart(support, "Support", "S");
    EXPECT_TRUE(control->getShowLeftSupportPart());
    runFor(0.625f);
    click(Vec2(500, 400));
    EXPECT_EQ(middlePage->clicks, 0);
    EXPECT_FALSE(control->getShowLeftSupportPart());
    runFor(0.625f);
    EXPECT_EQ(control->getLeftSupportPart()->getPositionX(), -menuWidth());
    EXPECT_EQ(control->getLeftSupportPart()->getPage(), support) << "hiding keeps the page";
}

TEST_F(BaseSceneControlInputGLTest, ANullPageLoadsNothingIntoAnyPaneAndSaysWhichIsMissing) {
    // The menu open over the home page: a state a null page could disturb.
    openMenu();
    struct Load {
        const char* partType;
        std::function<void()> load;
    };
    const Load loads[] = {
        {"TopPage", [this] { control->loadTopPart(nullptr, "TopPage"); }},
        {"VideoPlayView", [this] { control->loadMiddlePart(nullptr, "VideoPlayView", "Video", true); }},
        {"MessageView", [this] { control->loadMiddlePart2(nullptr, "MessageView", "MessageView"); }},
        {"RightPage", [this] { control->loadRightPart(nullptr, "RightPage", "Right"); }},
        {"SecurityLayer", [this] { control->loadLeftPart(nullptr, "SecurityLayer", "Security"); }},
        {"SupportPage", [this] { control->loadLeftSupportPart(nullptr, "SupportPage", "Support"); }},
    };
    for (const Load& load : loads) {
        const FrameState before = FrameState::of(control);
        LogCapture logs;
        load.load();
        EXPECT_EQ(FrameState::of(control), before) << load.partType;
        runFor(0.625f);
        EXPECT_EQ(FrameState::of(control), before) << load.partType << ", after a slide's time";
        EXPECT_EQ(logs.lines(), std::vector<std::string>{std::string(load.partType) + " is not available"});
    }
    EXPECT_EQ(control->getMiddlePart()->getPage(), middlePage);
    EXPECT_TRUE(control->getShowMenu());
}

} // namespace
} // namespace tess::test
