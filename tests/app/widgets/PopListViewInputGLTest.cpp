// The message, confirm and pick-list boxes in a real window, shown over a
// screen, answered and dismissed by clicks as a person would: each box of
// the family in turn, their stacking and z-orders, the replacement of one
// box by the next, touches outside a box, and picks in a pick list and a
// multiple-choice list. Screenshots go to test-artifacts/.
#include "app/widgets/MultiselectPopListView.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UITemplateLayout.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tess::test {
namespace {

using Answer = std::pair<std::string, int>; // which callback, ButtonType

class PopListViewInputTest : public FrameInputTest {
protected:
    PopListView* topBox() const {
        std::vector<Node*> boxes = childrenNamed("PopListView");
        return boxes.empty() ? nullptr : static_cast<PopListView*>(boxes.back());
    }
    // The text of a box's message row (its second row).
    static std::string messageOf(PopListView* box) {
        auto* row = dynamic_cast<ui::Widget*>(box->getItemList().at(1));
        for (Node* child : row->getChildren()) {
            if (auto* text = dynamic_cast<ui::Text*>(child)) {
                return text->getString();
            }
        }
        return "";
    }
    // A point of the window outside every box and the screen's bar.
    static Vec2 outside() { return Vec2(320, 150); }

    std::vector<Answer> answers;
    std::function<void(Ref*, PopListView::ButtonType)> note(const std::string& who) {
        return [this, who](Ref*, PopListView::ButtonType type) { answers.emplace_back(who, type); };
    }
};

TEST_F(PopListViewInputTest, TheMessageBoxOKButtonClosesItAndThenRunsItsCallbackWithTheBox) {
    Ref* closed = nullptr;
    int calls = 0;
    showMessageBox("Camera saved.", "", [&](Ref* box) {
        closed = box;
        ++calls;
    });
    PopListView* box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLocalZOrder(), 100);
    EXPECT_EQ(messageOf(box), "Camera saved.");
    EXPECT_EQ(box->getLeftButton()->getTitleText(), "OK");
    EXPECT_EQ(box->getTitleLayout(), nullptr);
    EXPECT_FLOAT_EQ(box->getListView()->getContentSize().height, 86);
    screenshot("message-box");

    // A click on the screen's own back button under the box does not reach it.
    clickOn(screen->topBar()->getLeftButton());
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_EQ(calls, 1) << "a touch outside closes the box like its button";
    EXPECT_EQ(closed, box);
    EXPECT_EQ(topBox(), nullptr);

    showMessageBox("", "Title", [&](Ref*) { ++calls; });
    box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageOf(box), "Error");
    ASSERT_NE(box->getTitleTextWidget(), nullptr);
    EXPECT_EQ(box->getTitleTextWidget()->getString(), "Title");
    screenshot("message-box-with-title");
    clickOn(box->getLeftButton());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(topBox(), nullptr);
}

TEST_F(PopListViewInputTest, TheFamilyShownInTurnStacksReplacesAndAnswersAsEachBoxPromises) {
    int messageCalls = 0;
    // showMessageBox: one box at 100; a second one replaces it silently.
    showMessageBox("First", "", [&](Ref*) { ++messageCalls; });
    showMessageBox("Second", "", [&](Ref*) { ++messageCalls; });
    ASSERT_EQ(childrenNamed("PopListView").size(), 1u);
    EXPECT_EQ(messageOf(topBox()), "Second");
    EXPECT_EQ(messageCalls, 0);

    // showMessageBox2 on a node of the screen: centred on it, 40 above its middle.
    ui::Layout* panel = ui::Layout::create();
    panel->setContentSize(Size(400, 300));
    panel->setPosition(Vec2(120, 200));
    screen->addChild(panel);
    showMessageBox2("On the panel", "Panel", panel, [&](Ref*) { ++messageCalls; });
    EXPECT_TRUE(childrenNamed("PopListView").empty()) << "the scene's box went";
    auto* onPanel = static_cast<PopListView*>(panel->getChildByName("PopListView"));
    ASSERT_NE(onPanel, nullptr);
    EXPECT_EQ(onPanel->getPosition(), Vec2(200, 190));
    EXPECT_EQ(onPanel->getLocalZOrder(), 100);
    screenshot("message-box-2-on-panel");
    clickOn(onPanel->getLeftButton());
    EXPECT_EQ(messageCalls, 1);
    EXPECT_EQ(panel->getChildByName("PopListView"), nullptr);

    // showMessageBox3: Cancel and OK at 1000, no callbacks; both close it.
    PopListView* three = showMessageBox3("Three", "");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->getLocalZOrder(), 1000);
    EXPECT_EQ(three->getLeftButton()->getTitleText(), "Cancel");
    EXPECT_EQ(three->getRightButton()->getTitleText(), "OK");
    screenshot("message-box-3");
    clickOn(three->getRightButton());
    EXPECT_EQ(topBox(), nullptr);

    // showMessageBox4: its own button title; only the button calls back.
    showMessageBox4("Four", "", note("four"), "Retry");
    PopListView* four = topBox();
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->getLeftButton()->getTitleText(), "Retry");
    screenshot("message-box-4");
    click(outside());
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(topBox(), nullptr);
    showMessageBox4("Four", "", note("four"), "Retry");
    clickOn(topBox()->getLeftButton());
    EXPECT_EQ(answers, (std::vector<Answer>{{"four", 1}}));
    answers.clear();

    // showOKCancelBox stacks above a message box; OK is left (1), Cancel right (0).
    showMessageBox("Under", "", [&](Ref*) { ++messageCalls; });
    showOKCancelBox("Delete the camera?", "not shown", nullptr, note("left"), note("right"));
    std::vector<Node*> boxes = childrenNamed("PopListView");
    ASSERT_EQ(boxes.size(), 2u);
    auto* confirm = static_cast<PopListView*>(boxes.back());
    EXPECT_EQ(confirm->getLocalZOrder(), 1000);
    EXPECT_EQ(confirm->getTitleLayout(), nullptr);
    EXPECT_EQ(confirm->getLeftButton()->getTitleText(), "OK");
    EXPECT_EQ(confirm->getRightButton()->getTitleText(), "Cancel");
    EXPECT_EQ(messageOf(confirm), "Delete the camera?");
    screenshot("confirm-box-over-message-box");
    clickOn(confirm->getLeftButton());
    EXPECT_EQ(answers, (std::vector<Answer>{{"left", 1}}));
    ASSERT_EQ(childrenNamed("PopListView").size(), 1u);
    EXPECT_EQ(messageOf(topBox()), "Under");

    showOKCancelBox("Again?", "", nullptr, note("left"), note("right"));
    clickOn(topBox()->getRightButton());
    EXPECT_EQ(answers, (std::vector<Answer>{{"left", 1}, {"right", 0}}));
    // A touch outside a confirm box closes it and answers nothing.
    showOKCancelBox("Outside?", "", nullptr, note("left"), note("right"));
    click(outside());
    EXPECT_EQ(answers.size(), 2u);
    ASSERT_EQ(childrenNamed("PopListView").size(), 1u);
    EXPECT_EQ(messageCalls, 1) << "the message box under it is still there";

    // showOKCancelBox2: the caller's titles.
    showOKCancelBox2("Leave the hub?", "", nullptr, note("stay"), "Stay", note("leave"), "Leave");
    PopListView* two = topBox();
    EXPECT_EQ(two->getLeftButton()->getTitleText(), "Stay");
    EXPECT_EQ(two->getRightButton()->getTitleText(), "Leave");
    screenshot("confirm-box-2");
    clickOn(two->getRightButton());
    EXPECT_EQ(answers.back(), (Answer{"leave", 0}));

    // hideMessageBox takes the last message box away without its callback.
    hideMessageBox();
    EXPECT_TRUE(childrenNamed("PopListView").empty());
    EXPECT_EQ(messageCalls, 1);
    hideMessageBox(); // nothing left: nothing happens
}

// The message and its buttons read as one box: wherever the message's
// plate meets the buttons' (and the two buttons' plates meet), the box is
// filled, with no rounded corner cutting into it; only its outer corners
// are round. Read back from the window, for each kind of box.
TEST_F(PopListViewInputTest, MessageAndButtonsAreDrawnAsOneBox) {
    struct Kind {
        const char* name;
        std::function<void()> show;
        bool twoButtons;
    };
    const std::vector<Kind> kinds = {
        {"ok-cancel", [] { showOKCancelBox("Start to save the playing video to your device's album.", "", nullptr,
                                           nullptr, nullptr); },
         true},
        {"message-box-3", [] { showMessageBox3("Three", ""); }, true},
        {"message", [] { showMessageBox("Camera saved.", "", nullptr); }, false},
        {"message-with-title", [] { showMessageBox("Camera saved.", "Front door", nullptr); }, false},
    };
    // The box's white where a point is inside it, read from the last frame.
    auto white = [this](Vec2 at) {
        const Rgba pixel = view->pixelAt(static_cast<int>(at.x * kWindowWidth / kDesignWidth),
                                         static_cast<int>(at.y * kWindowHeight / kDesignHeight));
        return pixel.r > 240 && pixel.g > 240 && pixel.b > 240;
    };
    for (const Kind& kind : kinds) {
        kind.show();
        PopListView* box = topBox();
        ASSERT_NE(box, nullptr) << kind.name;
        ui::ListView* list = box->getListView();
        const Rect message = list->getBoundingBox();
        ui::Button* button = box->getLeftButton();
        const float buttonsBottom = button->getBoundingBox().getMinY();
        // Points just inside the box's straight edges, two units above and
        // four below where the message's plate meets the buttons' (the
        // single button's own top edge is a faint seam two units high).
        std::vector<std::pair<const char*, Vec2>> inside = {
            {"left, above the join", Vec2(message.getMinX() + 2, message.getMinY() + 2)},
            {"left, below the join", Vec2(message.getMinX() + 2, message.getMinY() - 4)},
            {"right, above the join", Vec2(message.getMaxX() - 2, message.getMinY() + 2)},
            {"right, below the join", Vec2(message.getMaxX() - 2, message.getMinY() - 4)},
        };
        if (kind.twoButtons) {
            const float middle = (message.getMinX() + message.getMaxX()) / 2;
            const float plateBottom = buttonsBottom - 20;
            inside.push_back({"between the buttons, at the join", Vec2(middle, message.getMinY() - 4)});
            inside.push_back({"between the buttons, at the bottom", Vec2(middle, plateBottom + 2)});
            inside.push_back({"left of the middle, at the bottom", Vec2(middle - 2, plateBottom + 2)});
            inside.push_back({"right of the middle, at the bottom", Vec2(middle + 2, plateBottom + 2)});
        }
        // One plate under it all: from the top of the title bar standing on
        // the message (or of the message) to the bottom of the buttons.
        ASSERT_NE(box->getBacking(), nullptr) << kind.name;
        const Rect backing = box->getBacking()->getBoundingBox();
        const float top = box->getTitleLayout() ? box->getTitleLayout()->getBoundingBox().getMaxY() : message.getMaxY();
        EXPECT_FLOAT_EQ(backing.getMaxY(), top) << kind.name;
        EXPECT_FLOAT_EQ(backing.getMinY(), kind.twoButtons ? buttonsBottom - 20 : buttonsBottom) << kind.name;
        EXPECT_FLOAT_EQ(backing.getMinX(), message.getMinX()) << kind.name;
        EXPECT_FLOAT_EQ(backing.getMaxX(), message.getMaxX()) << kind.name;
        view->captureNextFrame(artifactPath(std::string("one-box-") + kind.name + ".png"));
        frame();
        ASSERT_TRUE(view->captured());
        for (const auto& [where, at] : inside) {
            EXPECT_TRUE(white(at)) << kind.name << ": " << where << " (" << at.x << ", " << at.y
                                   << ") is not filled";
        }
        hideMessageBox();
        frame();
    }
}

TEST_F(PopListViewInputTest, AMessageBoxTakesTheConfirmBoxAwayWithoutItsCallbacks) {
    showOKCancelBox("Confirm?", "", nullptr, note("left"), note("right"));
    showMessageBox("Instead", "", nullptr);
    std::vector<Node*> boxes = childrenNamed("PopListView");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(messageOf(static_cast<PopListView*>(boxes[0])), "Instead");
    EXPECT_EQ(boxes[0]->getLocalZOrder(), 100);
    clickOn(static_cast<PopListView*>(boxes[0])->getLeftButton());
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(childrenNamed("PopListView").empty());
}

TEST_F(PopListViewInputTest, ACallbackThatShowsTheNextBoxEndsWithTheNewBoxOnScreen) {
    int second = 0;
    showMessageBox("One", "", [&](Ref*) { showMessageBox("Two", "", [&](Ref*) { ++second; }); });
    clickOn(topBox()->getLeftButton());
    ASSERT_EQ(childrenNamed("PopListView").size(), 1u);
    EXPECT_EQ(messageOf(topBox()), "Two");
    clickOn(topBox()->getLeftButton());
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(childrenNamed("PopListView").empty());

    // A confirm box whose answer shows a box that replaces the confirm box.
    showOKCancelBox("Sure?", "", nullptr, [&](Ref*, PopListView::ButtonType) { showMessageBox("Done", "", nullptr); },
                    nullptr);
    clickOn(topBox()->getLeftButton());
    ASSERT_EQ(childrenNamed("PopListView").size(), 1u);
    EXPECT_EQ(messageOf(topBox()), "Done");
}

TEST_F(PopListViewInputTest, NoBoxWithoutARunningSceneOrWithAWindowTooNarrow) {
    setDesignGlobals(80, 853);
    showMessageBox("Kept?", "", nullptr);
    EXPECT_TRUE(childrenNamed("PopListView").empty());
    EXPECT_EQ(showMessageBox3("No", ""), nullptr);
    setDesignGlobals(kDesignWidth, kDesignHeight);
}

TEST_F(PopListViewInputTest, APickListTicksThePickedRowAndReportsIt200MillisecondsLater) {
    PopListView* list = PopListView::create();
    list->retain();
    for (const char* name : {"Front door", "Garage", "Garden"}) {
        list->pushbackShowString(name);
    }
    list->setCurSelItemIndex(0);
    std::vector<int64_t> reported;
    ui::Widget* picked = nullptr;
    list->addmonitorRemoveEvent([&](Ref* sender) {
        auto* view = static_cast<PopListView*>(sender);
        reported.push_back(view->getCurSelItemIndex());
        picked = view->getCurSelItem();
    });
    list->refreshLayout();
    EXPECT_FLOAT_EQ(list->getListView()->getContentSize().height, 210);
    scene->addChild(list, 10, "UIEditCellButton::showCallback");
    frame();
    screenshot("pick-list");

    auto* garden = static_cast<PopListItem*>(list->getItemList()[2]);
    LogCapture log;
    clickOn(garden);
    EXPECT_TRUE(log.contains("select child end index = 2"));
    EXPECT_TRUE(garden->getSelStatus());
    EXPECT_FALSE(static_cast<PopListItem*>(list->getItemList()[0])->getSelStatus());
    screenshot("pick-list-picked");
    EXPECT_TRUE(reported.empty());
    runFor(0.25f);
    EXPECT_EQ(reported, std::vector<int64_t>{2});
    EXPECT_EQ(picked, garden);
    EXPECT_TRUE(childrenNamed("UIEditCellButton::showCallback").empty());
    list->release();
}

TEST_F(PopListViewInputTest, TwoPicksWithinTheDelayCloseOnceAfterTheFirstAndReportTheSecond) {
    PopListView* list = PopListView::create();
    list->retain();
    list->pushbackShowString("First");
    list->pushbackShowString("Second");
    list->refreshLayout();
    std::vector<int64_t> reported;
    list->addmonitorRemoveEvent(
        [&](Ref* sender) { reported.push_back(static_cast<PopListView*>(sender)->getCurSelItemIndex()); });
    scene->addChild(list, 10);
    frame();
    auto press = [&](Node* row, bool down) {
        pointerTo(centreOf(row));
        leftButton(down);
    };
    const int64_t tenth = 100000;
    press(list->getItemList()[0], true);
    press(list->getItemList()[0], false); // first pick at t = 0
    frame(tenth / 2);                     // the close timer starts its clock
    frame(tenth / 2);
    press(list->getItemList()[1], true);
    press(list->getItemList()[1], false); // second pick at t = 0.1
    EXPECT_TRUE(static_cast<PopListItem*>(list->getItemList()[1])->getSelStatus());
    EXPECT_FALSE(static_cast<PopListItem*>(list->getItemList()[0])->getSelStatus());
    frame(tenth);
    EXPECT_TRUE(reported.empty());
    frame(tenth);                         // 0.2 s after the first pick
    EXPECT_EQ(reported, std::vector<int64_t>{1});
    EXPECT_EQ(list->getParent(), nullptr);
    frames(4);
    EXPECT_EQ(reported.size(), 1u);
    list->release();
}

TEST_F(PopListViewInputTest, ATouchBesideAPickListClosesItAtOnceWithThePreselectedIndex) {
    PopListView* list = PopListView::create();
    list->retain();
    list->pushbackShowString("One");
    list->pushbackShowString("Two");
    list->setCurSelItemIndex(1);
    int64_t reported = -5;
    ui::Widget* picked = reinterpret_cast<ui::Widget*>(1);
    list->addmonitorRemoveEvent([&](Ref* sender) {
        reported = static_cast<PopListView*>(sender)->getCurSelItemIndex();
        picked = static_cast<PopListView*>(sender)->getCurSelItem();
    });
    list->refreshLayout();
    scene->addChild(list, 10);
    frame();
    click(Vec2(320, 800));
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(picked, nullptr);
    EXPECT_EQ(list->getParent(), nullptr);
    list->release();
}

// Rows given as data: a list of 3,000 builds the rows on view and a screen
// beyond, as many as a list of 40, and is as long as all its rows. A row
// preselected at the end is ticked once it is built; picked there, the row
// reports its own index, text, name and tag, though the list is moved back
// to its top (and the row given back) before it closes.
TEST_F(PopListViewInputTest, ALongListOfRowsBuildsWhatIsOnViewAndReportsTheRowPickedAtItsEnd) {
    const auto rows = [](size_t n) {
        std::vector<PopListView::Row> made;
        for (size_t i = 0; i < n; ++i) {
            made.push_back({"Device " + std::to_string(i), std::to_string(7000 + i), static_cast<int>(i)});
        }
        return made;
    };
    const auto open = [&](size_t n) {
        PopListView* list = PopListView::create();
        list->setRows(rows(n));
        list->refreshLayout();
        scene->addChild(list, 10, "pick");
        frame();
        return list;
    };
    PopListView* three = open(3);
    EXPECT_EQ(three->getItemList().size(), 3u);
    EXPECT_EQ(three->getListView()->getItems().size(), 3u) << "the rows alone";
    EXPECT_FLOAT_EQ(three->getListView()->getContentSize().height, 210);
    three->removeFromParent();
    PopListView* forty = open(40);
    const size_t builtForForty = forty->getItemList().size();
    EXPECT_LT(builtForForty, 40u);
    forty->removeFromParent();

    PopListView* list = PopListView::create();
    list->retain();
    list->setRows(rows(3000));
    list->setCurSelItemIndex(2999);
    EXPECT_EQ(list->getRowCount(), 3000u);
    int64_t reported = -1;
    std::string text;
    std::string name;
    int tag = -1;
    list->addmonitorRemoveEvent([&](Ref* sender) {
        auto* view = static_cast<PopListView*>(sender);
        reported = view->getCurSelItemIndex();
        auto* row = dynamic_cast<PopListItem*>(view->getCurSelItem());
        ASSERT_NE(row, nullptr);
        text = row->getString();
        name = row->getName();
        tag = row->getTag();
    });
    list->refreshLayout();
    EXPECT_FLOAT_EQ(list->getListView()->getContentSize().height, static_cast<float>(list->getMaxListHeight()));
    EXPECT_FLOAT_EQ(list->getListView()->getInnerContainerSize().height, 3000 * 70);
    scene->addChild(list, 10, "pick");
    frame();
    EXPECT_EQ(list->getItemList().size(), builtForForty) << "3,000 rows cost what 40 do";

    list->getListView()->jumpToBottom();
    frames(2);
    std::vector<ui::Widget*> built = list->getItemList();
    EXPECT_LE(built.size(), 2 * builtForForty);
    auto* last = dynamic_cast<PopListItem*>(built.back());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getString(), "Device 2999");
    EXPECT_TRUE(last->getSelStatus()) << "preselected before it was built";
    LogCapture log;
    clickOn(last);
    EXPECT_TRUE(log.contains("select child end index = 2999"));
    list->getListView()->jumpToTop(); // the picked row is given back as the list moves
    frames(2);
    ASSERT_FALSE(list->getItemList().empty());
    EXPECT_EQ(static_cast<PopListItem*>(list->getItemList().front())->getString(), "Device 0");
    EXPECT_FALSE(static_cast<PopListItem*>(list->getItemList().front())->getSelStatus());
    runFor(0.25f);
    EXPECT_EQ(reported, 2999);
    EXPECT_EQ(text, "Device 2999");
    EXPECT_EQ(name, "9999");
    EXPECT_EQ(tag, 2999);
    EXPECT_EQ(list->getParent(), nullptr);
    list->release();
}

TEST_F(PopListViewInputTest, AMultipleChoiceStaysOpenUntilARowIsTicked) {
    MultiselectPopListView* list = MultiselectPopListView::create(POP_LIST_TYPE_OK, true, "Weekdays");
    list->retain();
    for (const char* day : {"MON", "TUE", "WED"}) {
        list->pushbackShowString(day);
    }
    list->pushbackItem(ui::Layout::create()); // a spacer is never a choice
    int buttons = 0;
    int removed = 0;
    std::vector<std::string> chosen;
    list->addLeftButtonCallback([&](Ref*, PopListView::ButtonType) { ++buttons; });
    list->addmonitorRemoveEvent([&](Ref* sender) {
        ++removed;
        for (ui::Widget* row : static_cast<MultiselectPopListView*>(sender)->getSelItemList()) {
            chosen.push_back(static_cast<PopListItem*>(row)->getString());
        }
    });
    list->refreshLayout();
    scene->addChild(list);
    frame();

    clickOn(list->getLeftButton());
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(list->getParent(), scene) << "nothing ticked: the view stays";
    click(Vec2(320, 60));
    EXPECT_EQ(list->getParent(), scene);

    auto rows = list->getItemList();
    clickOn(rows[0]);
    clickOn(rows[0]); // twice: unticked again
    clickOn(rows[2]);
    clickOn(rows[1]);
    runFor(0.5f);
    EXPECT_EQ(list->getParent(), scene) << "taps never close it";
    screenshot("multi-select");
    clickOn(list->getLeftButton());
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(chosen, (std::vector<std::string>{"TUE", "WED"}));
    EXPECT_EQ(list->getParent(), nullptr);
    list->release();
}

} // namespace
} // namespace tess::test
