// A screen in a real window and the keys a person presses on it: Escape
// closes what lies over the screen one thing at a time (a busy overlay
// blocks it) before it reaches the screen's back action, the Menu key
// opens the screen's menu, and only the screen shown on top hears a key.
// One test types Escape through the display server itself.
#include "app/widgets/CalenderView.h"
#include "app/widgets/EditDateView.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopEditBox.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SearchListView.h"
#include "app/widgets/SelectTimeView.h"
#include "engine/base/RefPtr.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/RunProgram.h"

#include <cstdlib>

namespace tess::test {
namespace {

int runCommand(const std::vector<std::string>& args) {
    return test::runProgram(args).exitCode;
}

class BaseLayoutInputTest : public FrameInputTest {
protected:
    // A pick list as a pick cell opens it.
    PopListView* openPickList() {
        PopListView* list = PopListView::create();
        list->pushbackShowString("One");
        list->refreshLayout();
        scene->addChild(list, 10, "UIEditCellButton::showCallback");
        frame();
        return list;
    }
    size_t count(const std::string& name) const { return childrenNamed(name).size(); }
};

TEST_F(BaseLayoutInputTest, EscapeReachesTheBackActionAndMenuTheMenu) {
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"back"});
    key(GLFW_KEY_MENU);
    key(GLFW_KEY_A);
    key(GLFW_KEY_ENTER);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"back", "menu"}));
    // The back button of the bar does the same as Escape.
    clickOn(screen->topBar()->getLeftButton());
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"back", "menu", "back"}));
}

TEST_F(BaseLayoutInputTest, EscapeClosesTheBoxThatTookThePickListAwayAndOnlyThenTheScreen) {
    int boxCallbacks = 0;
    int pickCallbacks = 0;
    PopListView* list = openPickList();
    list->addmonitorRemoveEvent([&](Ref*) { ++pickCallbacks; });
    showMessageBox("Over the pick list", "", [&](Ref*) { ++boxCallbacks; });
    frame();
    EXPECT_EQ(count("UIEditCellButton::showCallback"), 0u) << "the box stands alone";
    screenshot("escape-box-and-pick-list");

    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(count("PopListView"), 0u);
    EXPECT_TRUE(screen->calls.empty());
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"back"});
    EXPECT_EQ(boxCallbacks, 1) << "the box closes as a tap beside it or its OK does: its close action runs";
    EXPECT_EQ(pickCallbacks, 0) << "the pick list went without a pick";
}

TEST_F(BaseLayoutInputTest, EscapeClosesAPickListOfAnyNameBeforeTheScreenAndPicksNothing) {
    // The names the pages give their own lists: a configuration choice, the
    // thermostat's modes, the scene and trigger editors' lists, none.
    for (const char* name : {"select", "ThermostatModeList", "SceneList", ""}) {
        SCOPED_TRACE(name);
        int pickCallbacks = 0;
        const RefPtr<PopListView> list(PopListView::create());
        list->pushbackShowString("One");
        list->refreshLayout();
        list->addmonitorRemoveEvent([&](Ref*) { ++pickCallbacks; });
        scene->addChild(list.get(), 10, name);
        frame();
        key(GLFW_KEY_ESCAPE);
        EXPECT_EQ(list->getParent(), nullptr) << "the list is closed";
        EXPECT_TRUE(screen->calls.empty()) << "the screen under it stays";
        EXPECT_EQ(pickCallbacks, 0) << "nothing is picked";
        key(GLFW_KEY_ESCAPE);
        EXPECT_EQ(screen->calls, std::vector<std::string>{"back"});
        screen->calls.clear();
    }
    // Two lists: the one on top goes first.
    const RefPtr<PopListView> under(PopListView::create());
    const RefPtr<PopListView> over(PopListView::create());
    scene->addChild(under.get(), 10, "select");
    scene->addChild(over.get(), 10, "SceneList");
    frame();
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(over->getParent(), nullptr);
    EXPECT_EQ(under->getParent(), scene);
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(under->getParent(), nullptr);
    EXPECT_TRUE(screen->calls.empty());
}

TEST_F(BaseLayoutInputTest, EscapeIsIgnoredWhileTheBusyOverlayIsUpEvenOverABox) {
    ShowLoading(false, true, 120);
    showMessageBox("Busy and boxed", "", nullptr);
    key(GLFW_KEY_ESCAPE);
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(count("PopListView"), 1u);
    EXPECT_EQ(count("loading"), 1u);
    EXPECT_TRUE(screen->calls.empty());
    HideLoading();
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(count("PopListView"), 0u);

    // An overlay on a node of the screen does not block.
    CreateLoading(screen);
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"back"});
}

// What lies over a screen, on the scene or on the screen itself, and what
// each Escape does to it: the top thing goes (a tap beside it would close it
// too), and only that; a full-window overlay that waits for a person (the
// alarm) takes Escape without moving the screen under it.
TEST_F(BaseLayoutInputTest, EscapeClosesTheTopmostThingOverTheScreenAndOnlyThat) {
    struct Case {
        const char* what;
        // Puts it up; returns the node that must go with the first Escape
        // (null: nothing may go).
        std::function<Node*()> show;
        int escapesTaken; // Escapes that must not reach the screen
    };
    auto onScreen = [this](Node* popUp, int z) {
        screen->addChild(popUp, z);
        return popUp;
    };
    const Case cases[] = {
        {"the alarm overlay, over a box",
         [this]() -> Node* {
             showMessageBox("Under the alarm", "", nullptr);
             ui::Layout* alarm = ui::Layout::create();
             alarm->setContentSize(WINSIZE);
             scene->addChild(alarm, 11111, "alarm");
             return nullptr;
         },
         3},
        {"the input page, its field edited",
         []() -> Node* {
             PopEditBox::showPopEditBox([](std::string) {}, "hub-1", "", "", false, false, false);
             return nullptr;
         },
         1},
        {"a calendar on the screen", [&]() -> Node* { return onScreen(CalenderView::create(Size(320, 600)), 100); }, 1},
        {"a search panel on the screen",
         [&]() -> Node* { return onScreen(SearchListView::create(Size(580, 860), true), 1000); }, 1},
        {"a time-step panel on the screen",
         [&]() -> Node* { return onScreen(SelectTimeView::create(Size(320, 400)), 100); }, 1},
        {"a time-of-day picker on the screen (a schedule's start or end)",
         [&]() -> Node* {
             EditDateView* picker = EditDateView::create(false);
             picker->updateLayout();
             return onScreen(picker, 100);
         },
         1},
        {"a box on the screen, over a calendar",
         [&]() -> Node* {
             onScreen(CalenderView::create(Size(320, 600)), 100);
             PopListView* box = PopListView::create(PopListType(1), false, "", false);
             box->refreshLayout();
             return onScreen(box, 100);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen->calls.clear();
        const size_t before = scene->getChildrenCount() + screen->getChildrenCount();
        RefPtr<Node> first(c.show());
        frames(3); // the input page's field takes the keyboard
        screenshot(std::string("escape-over-") + std::to_string(&c - cases));
        const size_t shown = scene->getChildrenCount() + screen->getChildrenCount();
        for (int i = 0; i < c.escapesTaken; ++i) {
            key(GLFW_KEY_ESCAPE);
            if (i == 0 && first != nullptr) {
                EXPECT_EQ(first->getParent(), nullptr) << "the top one goes first";
            }
            EXPECT_TRUE(screen->calls.empty()) << "Escape " << i + 1 << " reached the screen";
        }
        if (std::string(c.what).find("alarm") != std::string::npos) {
            EXPECT_EQ(scene->getChildrenCount() + screen->getChildrenCount(), shown) << "nothing went";
            scene->removeChildByName("alarm", true);
            hideMessageBox();
            EXPECT_EQ(scene->getChildrenCount() + screen->getChildrenCount(), before);
        } else {
            EXPECT_EQ(scene->getChildrenCount() + screen->getChildrenCount(), before) << "each Escape closed one";
        }
        key(GLFW_KEY_ESCAPE);
        EXPECT_EQ(screen->calls, std::vector<std::string>{"back"});
    }
}

// A form left by Escape while one of its fields is edited: the field's
// editing ends first and its owner takes the text, as when a click on the
// back button ends it, and only then the screen's back action runs.
TEST_F(BaseLayoutInputTest, EscapeOnAFormEndsTheFieldsEditingBeforeTheBackAction) {
    struct Owner : ui::EditBoxDelegate {
        explicit Owner(std::vector<std::string>* calls) : calls(calls) {}
        void editBoxReturn(ui::EditBox* box) override { calls->push_back(std::string("took ") + box->getText()); }
        std::vector<std::string>* calls;
    } owner(&screen->calls);
    ui::EditBox* field = PopEditBox::createLoginField("", false);
    ASSERT_NE(field, nullptr);
    field->setText("hub-1");
    field->setDelegate(&owner);
    field->setPosition(Vec2(320, 480));
    screen->addChild(field);
    frame();
    field->touchDownAction(field, ui::Widget::TouchEventType::ENDED);
    frames(2);
    ASSERT_TRUE(field->getEditBoxImpl()->isEditing());
    type("x");
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"took hub-1x", "back"}));
    EXPECT_FALSE(field->getEditBoxImpl()->isEditing());
    field->setDelegate(nullptr);
}

TEST_F(BaseLayoutInputTest, OnlyTheScreenShownOnTopHearsAKeyAndAScreenOffStageNone) {
    RecordingScreen* second = RecordingScreen::create("Settings");
    scene->addChild(second);
    frame();
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(second->calls, std::vector<std::string>{"back"});
    EXPECT_TRUE(screen->calls.empty());

    second->setVisible(false);
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"back"});
    EXPECT_EQ(second->calls.size(), 1u);

    second->setVisible(true);
    second->setPositionX(kDesignWidth); // slid out to the right, as a pane
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"back", "back"}));
    EXPECT_EQ(second->calls.size(), 1u);
    second->setPositionX(kDesignWidth - 10);
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(second->calls.size(), 2u) << "partly in the window: shown";

    second->setContentSize(Size(0, 0)); // a screen that never took a size
    second->setPositionX(0);
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(second->calls.size(), 3u);
    second->setPositionX(kDesignWidth);
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(second->calls.size(), 3u);
    EXPECT_EQ(screen->calls.size(), 3u);
    screen->calls.pop_back();
    second->calls.pop_back();

    second->retain();
    second->removeFromParent();
    key(GLFW_KEY_MENU);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"back", "back", "menu"}));
    EXPECT_EQ(second->calls.size(), 2u);
    second->release();
}

// The whole way of a key press: the X server, the window, the engine.
TEST_F(BaseLayoutInputTest, ARealEscapeKeyPressReachesTheScreen) {
    glfwFocusWindow(view->getWindow());
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    int x = 0, y = 0;
    glfwGetWindowPos(view->getWindow(), &x, &y);
    ASSERT_EQ(runCommand({"xdotool", "mousemove", std::to_string(x + 260), std::to_string(y + 650), "click",
                          "1"}),
              0);
    ASSERT_EQ(runCommand({"xdotool", "key", "Escape"}), 0);
    for (int i = 0; i < 30 && screen->calls.empty(); ++i) {
        frame();
    }
    EXPECT_EQ(screen->calls, std::vector<std::string>{"back"});
}

TEST_F(BaseLayoutInputTest, TheTitleBarPlacesAndReplacesItsEndWidgets) {
    TopBar* bar = screen->topBar();
    EXPECT_TRUE(bar->getContentSize().equals(Size(640, 80)));
    EXPECT_EQ(bar->getTitleText()->getString(), "Cameras");
    EXPECT_EQ(bar->getTitleText()->getPosition(), Vec2(320, 40));
    bar->setTitle("Settings");
    EXPECT_EQ(bar->getTitleText()->getString(), "Settings");

    ui::Layout* first = ui::Layout::create();
    first->setContentSize(Size(60, 40));
    bar->addRightButtion(first, Size(0, 0));
    EXPECT_EQ(first->getPosition(), Vec2(580, 40));
    ui::Layout* second = ui::Layout::create();
    second->setContentSize(Size(100, 20));
    bar->addRightButtion(second, Size(-5, 3));
    EXPECT_EQ(second->getPosition(), Vec2(640 - 30 - 50 - 5, 43));
    EXPECT_EQ(first->getParent(), nullptr);
    int rights = 0;
    for (Node* child : bar->getChildren()) {
        rights += child == second ? 1 : 0;
        EXPECT_NE(child, first);
    }
    EXPECT_EQ(rights, 1);
    bar->setRightButtonVisiable(false);
    EXPECT_FALSE(second->isVisible());
    screenshot("screen-with-title-bar");

    ui::Widget* back = bar->getLeftButton();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getPositionX(), 30 + back->getContentSize().width / 2);
    bar->addLeftButtion(nullptr, Size(0, 0));
    EXPECT_EQ(bar->getLeftButton(), nullptr);
    bar->setLeftButtonVisiable(false); // no widget: nothing happens

    // Re-registered touch still clicks.
    int clicks = 0;
    ui::Button* action = ui::Button::create("pub_back.png");
    action->addClickEventListener([&](Ref*) { ++clicks; });
    bar->addRightButtion(action, Size(0, 0));
    frame();
    bar->setButtonEnableTouch();
    EXPECT_TRUE(action->isTouchEnabled());
    clickOn(action);
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace tess::test
