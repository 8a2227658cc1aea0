// The page frame as the screens build it: the title bar below the status
// bar of a plain or a relatively laid out page, the widgets at its ends and
// the list that fills the page below it, and the clicks that reach the
// actions given.
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayoutParameter.h"
#include "engine/ui/UIListView.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

#include <string>
#include <vector>

namespace tess::test {
namespace {

constexpr float kStatusBar = 20; // not 0, so a bar that ignores it is seen

// Gives each test an empty page of the design's size on the scene, a status bar of known height
// and a list of the clicks received. A test builds its frame with actions from noting(), taps, and
// compares the list.
class PageFrameGLTest : public DesignWindowGLTest {
protected:
    PageFrameGLTest() : DesignWindowGLTest(1700000000LL, true) {}

    void SetUp() override {
        // The base goes first: the page below is added to the scene that it provides.
        DesignWindowGLTest::SetUp();
        // Has to be set before a test calls addPageFrame, as the expected places of bar and list
        // count with it.
        STATUS_BAR_HEIGHT = kStatusBar;
        page = ui::Layout::create();
        page->setContentSize(Size(kDesignWidth, kDesignHeight));
        scene->addChild(page);
    }

    // A click action that notes who sent it under a name.
    widgets::ClickAction noting(const std::string& name) {
        // The action writes into the fixture through this, so it may run only while the test
        // lives.
        return [this, name](Ref* sender) { clicks.push_back({name, sender}); };
    }

    // Equal only when the sender is the same object too, so an action that is called with the
    // wrong widget fails even under the right name. The pointer is used for comparing and owns
    // nothing.
    struct Click {
        std::string name;
        Ref* sender;
        bool operator==(const Click& other) const { return name == other.name && sender == other.sender; }
    };
    ui::Layout* page = nullptr;
    // Kept in the order of arrival and compared as a whole, so a missing, doubled or swapped click
    // shows.
    std::vector<Click> clicks;
};

TEST_F(PageFrameGLTest, APlainPageHasTheBarBelowTheStatusBarBackAtTheLeftAndTheListFillingTheRest) {
    widgets::PageFrame wanted("Cameras", noting("back"));
    wanted.list = true;
    const widgets::FrameParts parts = widgets::addPageFrame(page, wanted);

    TopBar* bar = parts.bar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), page);
    // The bar is 80 high and the status bar 20, so its lower edge lies 100 below the top of the
    // page.
    EXPECT_EQ(bar->getPosition(), Vec2(0, kDesignHeight - 80 - kStatusBar));
    EXPECT_SIZE_EQ(640, 80, bar->getContentSize());
    EXPECT_EQ(bar->getTitleText()->getString(), "Cameras");
    EXPECT_EQ(bar->getLocalZOrder(), 0);
    EXPECT_EQ(bar->getRightButton(), nullptr);

    ui::Widget* back = bar->getLeftButton();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getName(), "Back");
    // The button's centre is expected 30 from the edge plus half its width, and halfway up the
    // bar. A button 40 wide would have its centre at 50.
    EXPECT_EQ(back->getPosition(), Vec2(30 + back->getContentSize().width / 2, 40));

    ui::ListView* list = parts.list;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getParent(), page);
    EXPECT_EQ(list->getDirection(), ui::ScrollView::Direction::VERTICAL);
    EXPECT_EQ(list->getPosition(), Vec2(0, 0));
    // The list starts at the bottom of the page and is as high as the bar's lower edge, so the two
    // meet without a gap or an overlap.
    EXPECT_SIZE_EQ(640, kDesignHeight - 80 - kStatusBar, list->getContentSize());

    frame();
    tapOn(back);
    EXPECT_EQ(clicks, (std::vector<Click>{{"back", back}}));
}

TEST_F(PageFrameGLTest, GivenEndWidgetsTakeTheEndsAndTheLeftOneTakesThePlaceOfBack) {
    // A back action is given on purpose along with a left widget: the widget wins, and "back" must
    // not turn up among the clicks.
    widgets::PageFrame wanted("Preference", noting("back"));
    ui::Button* logout = widgets::barTextButton("Logout", 120, noting("logout"));
    ui::Button* add = widgets::barImageButton("schedule-add-icon.png", noting("add"), "Add");
    ASSERT_NE(logout, nullptr);
    ASSERT_NE(add, nullptr);
    wanted.left = logout;
    wanted.right = add;
    wanted.barZOrder = 100;
    const widgets::FrameParts parts = widgets::addPageFrame(page, wanted);

    TopBar* bar = parts.bar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getLocalZOrder(), 100);
    EXPECT_EQ(bar->getLeftButton(), logout);
    EXPECT_EQ(bar->getChildByName("Back"), nullptr);
    EXPECT_EQ(bar->getRightButton(), add);
    EXPECT_EQ(add->getName(), "Add");
    // The mirror image of the left end: 30 from the right edge, so a button 40 wide would have its
    // centre at 590.
    EXPECT_EQ(add->getPosition(), Vec2(640 - 30 - add->getContentSize().width / 2, 40));
    // The button is 120 wide, which puts its centre 60 beyond the margin of 30.
    EXPECT_EQ(logout->getPosition(), Vec2(30 + 60, 40));

    EXPECT_SIZE_EQ(120, static_cast<float>(BUTTON_HIGHT), logout->getContentSize());
    EXPECT_EQ(logout->getTitleText(), "Logout");
    EXPECT_FLOAT_EQ(logout->getTitleFontSize(), app_size_large);
    EXPECT_EQ(logout->getName(), "") << "named only when asked";

    EXPECT_EQ(parts.list, nullptr);
    EXPECT_EQ(page->getChildrenCount(), 1u) << "no list when none is asked for";

    frame();
    // The right button is tapped first, so the expected list also shows which tap ran which
    // action.
    tapOn(add);
    tapOn(logout);
    EXPECT_EQ(clicks, (std::vector<Click>{{"add", add}, {"logout", logout}}));
}

TEST_F(PageFrameGLTest, OnARelativePageTheBarHangsBelowTheStatusBarAndSiblingsPlaceAgainstIt) {
    page->setLayoutType(ui::Layout::Type::RELATIVE);
    widgets::PageFrame wanted("Sign in");
    wanted.placement = widgets::BarPlacement::RelativeTop;
    // This name is what the sibling below refers to when it is placed; the two strings have to
    // match.
    wanted.barName = "bar";
    TopBar* bar = widgets::addPageFrame(page, wanted).bar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getName(), "bar");
    EXPECT_EQ(bar->getLeftButton(), nullptr) << "no back action, no back button";

    ui::Layout* below = ui::Layout::create();
    below->setContentSize(Size(200, 50));
    auto* parameter = ui::RelativeLayoutParameter::create();
    parameter->setAlign(ui::RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_CENTER);
    parameter->setRelativeToWidgetName("bar");
    below->setLayoutParameter(parameter);
    page->addChild(below);
    // The relative places are worked out as the page is laid out, so they are read only after a
    // frame.
    frame();

    EXPECT_EQ(bar->getPosition(), Vec2(0, kDesignHeight - kStatusBar - 80));
    // Centred, the sibling starts at (640 - 200) / 2 = 220. Its lower edge is its own height of 50
    // below the bar's.
    EXPECT_EQ(below->getPosition(), Vec2(220, kDesignHeight - kStatusBar - 80 - 50));
}

} // namespace
} // namespace tess::test
