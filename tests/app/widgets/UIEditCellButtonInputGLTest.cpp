// The name/value pick cell: its looks and text accessors, selection by key,
// the enabled state, and its pick list opened and answered by taps through
// the window: long lists given 20 entries a frame, picks and taps outside
// both ending in the click callback, the tap callback in place of the list
// and the message when there is nothing to pick.
#include "app/widgets/UIEditCellButton.h"

#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/ui/UIListView.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

// Sends taps to a cell in a scene and then reads back the cell's selection, the rows of the list
// it opened and the senders its click callback recorded. The fixture's cell() fills a cell from
// entries(), whose keys run k0, k1 and on with matching texts, so a row's index tells its key. The
// open list is not kept anywhere: openList() looks it up by name in the scene, and a null answer
// stands for a closed list. Filling and closing take time, so the calls to frame() and step()
// between a tap and a check are part of what is tested.
std::vector<PopItemData> entries(int count) {
    std::vector<PopItemData> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(PopItemData{"k" + std::to_string(i), "Entry " + std::to_string(i)});
    }
    return list;
}

class UIEditCellButtonInputGLTest : public RowsGLTest {
protected:
    // Runs before the test body, so a picture such as icon.png is there by the time a cell that
    // names it is created.
    void SetUp() override {
        RowsGLTest::SetUp();
        picture("video-setting-arrow-icon.png", 16, 28, "#c0c0c0");
        picture("pub_arrow.png", 20, 30, "#c0c0c0");
        picture("icon.png", 40, 40, "#3080ff");
        picture("account-asterisk-icon.png", 12, 12, "#ff0000");
        picture("login_input_box.png", 60, 40, "#404040");
    }
    // The value text starts empty and nothing is selected. A count of 0 gives a cell with nothing
    // to pick. Two cells in one scene need different y values, as they are 100 high and would
    // otherwise cover each other and take each other's taps.
    UIEditCellButton* cell(int count, float y = 600) {
        UIEditCellButton* c = UIEditCellButton::create3(Size(640, 100), "Quality", "", [this](Ref* sender) {
            clicks.push_back(sender);
        }, true);
        std::vector<PopItemData> list = entries(count);
        c->setPopItemData(list);
        c->setPosition(Vec2(0, y));
        scene->addChild(c);
        frame();
        return c;
    }
    // Null both when no child has the list's name and when that child is not a PopListView.
    PopListView* openList() {
        return dynamic_cast<PopListView*>(scene->getChildByName(UIEditCellButton::kListName));
    }
    // The rows the open list has been given, built or not.
    size_t rows() {
        PopListView* list = openList();
        // A closed list counts as 0 rows, so a comparison of sizes fails in the test instead of
        // reading through a null pointer.
        return list ? list->getRowCount() : 0;
    }
    // Whether a row of the open list shows a tick, the list scrolled a
    // screen at a time over every row it holds.
    bool anyRowTicked() {
        PopListView* list = openList();
        ui::ListView* shown = list->getListView();
        shown->jumpToTop();
        frame();
        bool ticked = false;
        // The row count bounds the passes, so a list that never reached its end could not keep the
        // test looping.
        for (size_t guard = 0; guard <= list->getRowCount(); ++guard) {
            // getItemList() holds the rows built at the moment, not the whole list, which is why
            // it is read again after each scroll.
            for (ui::Widget* row : list->getItemList()) {
                ticked = ticked || dynamic_cast<PopListItem*>(row)->getSelStatus();
            }
            // The inner container's y is negative while rows remain below the view and reaches 0
            // at the bottom. With a view 400 high and rows 1000 high it starts at -600, is -200
            // after one screen, and the next scroll reaches the end. A list that fits its view
            // stops after the first pass.
            if (shown->getInnerContainerPosition().y >= 0) {
                break;
            }
            // One view height at a time leaves no row between two stops, and the frame after it
            // lets the list build the rows that came on view.
            shown->scrollChildren(0, shown->getContentSize().height);
            frame();
        }
        return ticked;
    }
    // Senders in the order of the calls. The pointers are for comparing; they do not keep a cell
    // alive.
    std::vector<Ref*> clicks;
};

// Positions follow from the 640 by 100 size given to the cell, so another size here changes the
// numbers below.
TEST_F(UIEditCellButtonInputGLTest, TheCommonLookAndItsTexts) {
    UIEditCellButton* c = UIEditCellButton::create3(Size(640, 100), "Resolution", "720p", nullptr, true);
    ASSERT_NE(c, nullptr);
    EXPECT_SIZE_EQ(640, 100, c->getContentSize());
    ui::Button* button = c->getButton();
    EXPECT_SIZE_EQ(640, 80, button->getContentSize());
    // The button is 80 high in a cell of 100 and sits at its middle: 640 / 2 and 100 / 2.
    EXPECT_EQ(button->getPosition(), Vec2(320, 50));
    EXPECT_FLOAT_EQ(button->getZoomScale(), 0);
    auto* arrow = dynamic_cast<ui::ImageView*>(button->getChildren().at(0));
    ASSERT_NE(arrow, nullptr);
    // Anchored at its right edge, the arrow ends 30 short of the cell's width: 640 - 30 = 610.
    EXPECT_EQ(arrow->getPosition(), Vec2(610, 40));
    EXPECT_EQ(arrow->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_EQ(c->getNameText()->getPosition(), Vec2(30, 40));
    EXPECT_FLOAT_EQ(c->getNameText()->getFontSize(), 32);
    EXPECT_EQ(c->getValueText()->getPosition(), Vec2(565, 40));
    EXPECT_FLOAT_EQ(c->getValueText()->getFontSize(), 28);
    EXPECT_EQ(c->getValueText()->getOpacity(), 100);
    auto* line = dynamic_cast<UITemplateLayout*>(c->getChildren().back());
    ASSERT_NE(line, nullptr);
    // The line leaves 30 free on both sides: 640 - 2 * 30 = 580. It is looked for as the cell's
    // last child, so a child added after it would break the cast above.
    EXPECT_SIZE_EQ(580, 1, line->getChildren().at(0)->getContentSize());

    EXPECT_EQ(c->getTextName(), "Resolution");
    EXPECT_EQ(c->getTextValue(), "720p");
    c->setTextNameSize(30);
    EXPECT_FLOAT_EQ(c->getNameText()->getFontSize(), 30.0f);
    c->setTextValue("1080p");
    c->setTextValueColor(Color4B(1, 2, 3, 255));
    c->setTextValueOpacity(200);
    EXPECT_EQ(c->getTextValue(), "1080p");
    EXPECT_EQ(c->getValueText()->getTextColor(), Color4B(1, 2, 3, 255));
    EXPECT_EQ(c->getValueText()->getOpacity(), 200);

    UIEditCellButton* noLine = UIEditCellButton::create11(Size(640, 100), "A", "B", nullptr, false);
    EXPECT_EQ(noLine->getChildrenCount(), 1u); // the row button only
    EXPECT_EQ(noLine->getButton()->getChildrenCount(), 2u); // no arrow

    // From here on the cells are placed for the screenshot, at heights that keep them from
    // overlapping.
    c->setPosition(Vec2(0, 600));
    scene->addChild(c);
    UIEditCellButton* icon = UIEditCellButton::create2(Size(640, 100), "icon.png", "Weekdays", "Mon", nullptr);
    icon->setPosition(Vec2(0, 480));
    scene->addChild(icon);
    UIEditCellButton* account = UIEditCellButton::create4(Size(640, 100), "icon.png", "E-mail", "", nullptr, true);
    account->setPosition(Vec2(0, 360));
    scene->addChild(account);
    UIEditCellButton* input = UIEditCellButton::create(Size(640, 120), "Server", "relay.example.com", true);
    input->setPosition(Vec2(0, 200));
    scene->addChild(input);
    screenshot("edit_cell_looks.png");
}

// A row that opens a page ("Password", "Associated Devices") writes its
// label as text, not in the grey of an empty field's placeholder.
TEST_F(UIEditCellButtonInputGLTest, APageRowLabelIsInTheTextColour) {
    // The colour is a global that the label takes while the cell is created. It is put back
    // straight after that, ahead of the ASSERTs, because a failing ASSERT leaves the test at once
    // and would pass the white on to later tests.
    const Color4B savedFont = AppFontColor4B;
    AppFontColor4B = Color4B::WHITE;
    UIEditCellButton* row = UIEditCellButton::create4(Size(640, 100), "icon.png", "Password", "", nullptr, true);
    AppFontColor4B = savedFont;
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->getNameText(), nullptr);
    // The node's colour and the text colour are read through separate getters, so a grey left in
    // either one is caught.
    EXPECT_EQ(Color3B::WHITE, row->getNameText()->getColor());
    EXPECT_EQ(Color4B::WHITE, row->getNameText()->getTextColor());
}

// An arrangement may lack a name text, a value text or both. Setting a missing one does nothing
// and reading it gives an empty string, even when a text for it was passed at creation, as with
// "Name" here.
TEST_F(UIEditCellButtonInputGLTest, LooksWithoutATextIgnoreItsAccessors) {
    UIEditCellButton* icon = UIEditCellButton::create2(Size(640, 100), "icon.png", "Name", "Value", nullptr);
    icon->setTextName("x");
    EXPECT_EQ(icon->getTextName(), "");
    EXPECT_EQ(icon->getTextValue(), "Value");

    UIEditCellButton* labelled = UIEditCellButton::create4(Size(640, 100), "icon.png", "Phone", "", nullptr, false);
    labelled->setTextValue("x");
    EXPECT_EQ(labelled->getTextValue(), "");
    EXPECT_EQ(labelled->getTextName(), "Phone");
    // Without the required mark the icon is the first child, where it was.
    auto* first = dynamic_cast<ui::ImageView*>(labelled->getChildren().at(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPosition(), Vec2(70, 50));
    // The required mark goes in ahead of the icon, which moves from index 0 to 1 but keeps its
    // place at (70, 50).
    UIEditCellButton* required = UIEditCellButton::create4(Size(640, 100), "icon.png", "Phone", "", nullptr, true);
    EXPECT_EQ(required->getChildren().at(0)->getPosition(), Vec2(30, 65));
    EXPECT_EQ(required->getChildren().at(1)->getPosition(), Vec2(70, 50));

    UIEditCellButton* neither = UIEditCellButton::create6(Size(640, 100), "icon.png", "Users", "", nullptr);
    neither->setTextName("x");
    neither->setTextValue("y");
    EXPECT_EQ(neither->getTextName(), "");
    EXPECT_EQ(neither->getTextValue(), "");

    // The string passed in the name's position becomes the value text here, so "Label" reads back
    // through getTextValue().
    UIEditCellButton* valueOnly = UIEditCellButton::create5(Size(640, 100), "icon.png", "Label", "", nullptr);
    EXPECT_EQ(valueOnly->getTextValue(), "Label");
    EXPECT_EQ(valueOnly->getValueText()->getPosition(), Vec2(70, 40));
}

TEST_F(UIEditCellButtonInputGLTest, SelectionByKeyAndByEntry) {
    UIEditCellButton* c = UIEditCellButton::create3(Size(640, 100), "Mode", "", nullptr, false);
    // Before any selection the key is "-1" with an empty text.
    EXPECT_EQ(c->getPopItemData().key, "-1");
    EXPECT_EQ(c->getPopItemData().text, "");
    std::vector<PopItemData> list = {{"a", "Alpha"}, {"b", "Beta"}, {"b", "Second beta"}};
    c->setPopItemData(list);
    // A key that matches no entry leaves both the selection and the shown text alone.
    c->setSelectPopItem("zz");
    EXPECT_EQ(c->getPopItemData().key, "-1");
    EXPECT_EQ(c->getTextValue(), "");
    // Two entries share the key "b"; the earlier one, "Beta", is taken.
    c->setSelectPopItem("b");
    EXPECT_EQ(c->getPopItemData().text, "Beta");
    EXPECT_EQ(c->getTextValue(), "Beta");
    // An entry set directly need not be in the list: "x" is not among its keys.
    c->setSelectPopItemData(PopItemData{"x", "Elsewhere"});
    EXPECT_EQ(c->getPopItemData().key, "x");
    EXPECT_EQ(c->getTextValue(), "Elsewhere");
    // New entries do not reset the selection, even when the selected key is missing from them.
    std::vector<PopItemData> other = {{"q", "Q"}};
    c->setPopItemData(other);
    EXPECT_EQ(c->getPopItemData().key, "x");
    EXPECT_EQ(c->getTextValue(), "Elsewhere");
    // Emptying the target before copying would lose the entries when source and target are the
    // same vector; the size of 1 shows the entry survives.
    c->setPopItemData(const_cast<std::vector<PopItemData>&>(c->getPopItems())); // its own vector: nothing
    EXPECT_EQ(c->getPopItems().size(), 1u);
    // The value text can show something else without changing the selection.
    c->setTextValue("shown");
    EXPECT_EQ(c->getPopItemData().text, "Elsewhere");
}

// The argument of setDisable() works the opposite way to its name: true lets taps open the list,
// false stops them.
TEST_F(UIEditCellButtonInputGLTest, TheEnabledStateStopsTapsAndShowsTheNamedArrow) {
    UIEditCellButton* seven = UIEditCellButton::create7(Size(640, 100), "Plan", "Basic", [this](Ref* s) {
        clicks.push_back(s);
    });
    std::vector<PopItemData> list = entries(3);
    seven->setPopItemData(list);
    seven->setPosition(Vec2(0, 600));
    scene->addChild(seven);
    frame();
    // In this arrangement the arrow carries a name and starts hidden; setDisable() shows it with
    // true and hides it with false.
    Node* arrow = seven->getButton()->getChildByName("arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(seven->getValueText()->getOpacity(), 255);
    seven->setDisable(true);
    EXPECT_TRUE(arrow->isVisible());
    seven->setDisable(false);
    EXPECT_FALSE(arrow->isVisible());
    tapOn(seven);
    EXPECT_EQ(openList(), nullptr);

    UIEditCellButton* three = cell(3, 300);
    // The arrow of create3 is fetched by index and stays visible when the cell stops taking taps.
    Node* threeArrow = three->getButton()->getChildren().at(0);
    three->setDisable(false);
    EXPECT_TRUE(threeArrow->isVisible());
    tapOn(three);
    EXPECT_EQ(openList(), nullptr);
    three->setDisable(true);
    tapOn(three);
    EXPECT_NE(openList(), nullptr);
}

// The limit lies between 50 and 51 entries: 50 are all there after the tap, 51 start with 20.
TEST_F(UIEditCellButtonInputGLTest, ShortListsAreBuiltAtOnceLongOnesTwentyRowsAFrame) {
    UIEditCellButton* fifty = cell(50);
    tapOn(fifty);
    EXPECT_EQ(rows(), 50u);
    // Two more frames would show a filler adding rows to a list that is already complete.
    frame();
    frame();
    EXPECT_EQ(rows(), 50u);
    PopListView* list = openList();
    ASSERT_NE(list, nullptr);
    for (size_t i = 0; i < 50; ++i) {
        EXPECT_EQ(list->getItemList()[i]->getName(), "k" + std::to_string(i));
    }
    screenshot("edit_cell_pick_list.png");
    // Taken out by hand, so that the next lookup by name cannot find this list.
    list->removeFromParent();

    struct Case {
        int count;
        std::vector<size_t> afterFrames; // rows after the tap, then after each frame
    };
    // The last batch is whatever remains: 51 entries go 20, 40, then 11 more, and the further
    // frame adds nothing. 60 ends on a full batch, while 65 needs one frame more for its last 5.
    for (const Case& c : {Case{51, {20, 40, 51, 51}}, Case{60, {20, 40, 60, 60}}, Case{65, {20, 40, 60, 65}}}) {
        SCOPED_TRACE(c.count);
        UIEditCellButton* cellOf = cell(c.count, 200);
        touchBegin(centreOf(cellOf));
        touchEnd(centreOf(cellOf));
        // Counted right after the touch ends, so the first number is the batch added by the tap
        // itself.
        std::vector<size_t> seen = {rows()};
        frame(); // the filler's first pass only starts its clock
        for (size_t i = 1; i < c.afterFrames.size(); ++i) {
            frame();
            seen.push_back(rows());
        }
        EXPECT_EQ(seen, c.afterFrames);
        PopListView* open = openList();
        ASSERT_NE(open, nullptr);
        // Goes over the rows built so far, which for a list still at its top begin with k0. A
        // skipped or repeated entry at a batch border would shift the names.
        for (size_t i = 0; i < open->getItemList().size(); ++i) {
            ASSERT_EQ(open->getItemList()[i]->getName(), "k" + std::to_string(i));
        }
        open->removeFromParent();
        cellOf->removeFromParent();
        frame();
    }
}

TEST_F(UIEditCellButtonInputGLTest, AListClosedWhileFillingStopsTheFiller) {
    // 500 entries need 25 batches of 20, so the list is far from full when it is closed.
    UIEditCellButton* big = cell(500);
    tapOn(big);
    EXPECT_EQ(rows(), 20u);
    // A tap beside the list closes it at once.
    tap(Vec2(5, 5));
    EXPECT_EQ(openList(), nullptr);
    // Closing without a pick still runs the click callback.
    EXPECT_EQ(clicks, std::vector<Ref*>{big});
    const int index = big->getLoadIndex();
    step(0.2);
    EXPECT_LE(big->getLoadIndex(), index + 20); // at most the one run that found no list
    // The second wait must leave the index where the first one did, which shows that the filler
    // has stopped and not merely slowed down.
    const int after = big->getLoadIndex();
    step(0.2);
    EXPECT_EQ(big->getLoadIndex(), after);
    EXPECT_EQ(big->getPopItemData().key, "-1");
}

TEST_F(UIEditCellButtonInputGLTest, APickBecomesTheSelectionAndTheClickCallbackRunsOnEveryClose) {
    UIEditCellButton* c = cell(5);
    c->setSelectPopItem("k1");
    tapOn(c);
    PopListView* list = openList();
    ASSERT_NE(list, nullptr);
    auto* ticked = dynamic_cast<PopListItem*>(list->getItemList()[1]);
    EXPECT_TRUE(ticked->getSelStatus());
    EXPECT_FALSE(dynamic_cast<PopListItem*>(list->getItemList()[0])->getSelStatus());
    tapOn(list->getItemList()[3]);
    EXPECT_TRUE(clicks.empty()); // the list closes 0.2 s after the pick
    step(0.3);
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(clicks, std::vector<Ref*>{c});
    EXPECT_EQ(c->getPopItemData().key, "k3");
    EXPECT_EQ(c->getPopItemData().text, "Entry 3");
    EXPECT_EQ(c->getTextValue(), "Entry 3");

    // The same row again: stored again, called back again.
    tapOn(c);
    // The list is looked up anew, because the one opened before is gone after its close.
    tapOn(openList()->getItemList()[3]);
    step(0.3);
    EXPECT_EQ(clicks.size(), 2u);
    EXPECT_EQ(c->getPopItemData().key, "k3");

    // A tap outside: nothing picked, still called back.
    tapOn(c);
    tap(Vec2(5, 5));
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(clicks.size(), 3u);
    EXPECT_EQ(c->getPopItemData().key, "k3");
    EXPECT_EQ(c->getTextValue(), "Entry 3");
}

// The tick is set on the rows present when the list opens. k30 belongs to the second batch, rows
// 20 to 39, so it gets none even after its row has been added.
TEST_F(UIEditCellButtonInputGLTest, TicksOnlyTheFirstMatchingRowThatExists) {
    UIEditCellButton* c = cell(100);
    c->setSelectPopItem("k30");
    tapOn(c);
    // The 80 entries left after the first 20 take four more batches, for which half a second is
    // enough.
    step(0.5);
    PopListView* list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getRowCount(), 100u);
    EXPECT_FALSE(anyRowTicked());
    list->removeFromParent();

    UIEditCellButton* twice = UIEditCellButton::create3(Size(640, 100), "Twice", "", nullptr, false);
    // Both "s" rows match the selected key, but the tick goes to index 1 alone.
    std::vector<PopItemData> same = {{"a", "A"}, {"s", "S1"}, {"s", "S2"}};
    twice->setPopItemData(same);
    twice->setSelectPopItem("s");
    twice->setPosition(Vec2(0, 100));
    scene->addChild(twice);
    frame();
    tapOn(twice);
    list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(dynamic_cast<PopListItem*>(list->getItemList()[1])->getSelStatus());
    EXPECT_FALSE(dynamic_cast<PopListItem*>(list->getItemList()[2])->getSelStatus());
}

TEST_F(UIEditCellButtonInputGLTest, ATapCallbackReplacesTheListAndNoEntriesShowAMessage) {
    UIEditCellButton* c = cell(3);
    std::vector<Ref*> taps;
    // With this callback set, a tap neither opens the list nor runs the click callback.
    c->addButtonCallback([&](Ref* s) { taps.push_back(s); });
    tapOn(c);
    EXPECT_EQ(taps, std::vector<Ref*>{c});
    EXPECT_EQ(openList(), nullptr);
    EXPECT_TRUE(clicks.empty());

    UIEditCellButton* empty = cell(0, 300);
    tapOn(empty);
    EXPECT_EQ(openList(), nullptr);
    // The message box is a PopListView too, but under another name than the pick list, so
    // openList() does not find it.
    auto* box = dynamic_cast<PopListView*>(scene->getChildByName("PopListView"));
    ASSERT_NE(box, nullptr);
    bool shown = false;
    // The text may sit at any depth, so the children are searched recursively. A lambda cannot
    // name itself, hence the std::function captured by reference.
    std::function<void(Node*)> find = [&](Node* node) {
        if (auto* text = dynamic_cast<ui::Text*>(node)) {
            shown = shown || text->getString() == "No Scene can be selected";
        }
        for (Node* child : node->getChildren()) {
            find(child);
        }
    };
    find(box);
    EXPECT_TRUE(shown);
    screenshot("edit_cell_nothing_to_pick.png");
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UIEditCellButtonInputGLTest, ACellRemovedWhileItsListIsOpenStillHearsTheClose) {
    UIEditCellButton* c = cell(4);
    std::vector<std::string> keys;
    // The key is read inside the callback, while the sender is certain to exist; once the list has
    // closed, the cell pointer must not be used.
    c->addClickCallback([&](Ref* sender) { keys.push_back(static_cast<UIEditCellButton*>(sender)->getPopItemData().key); });
    tapOn(c);
    c->removeFromParent(); // only the open list holds it now
    frame();
    tapOn(openList()->getItemList()[2]);
    step(0.3);
    EXPECT_EQ(keys, std::vector<std::string>{"k2"});
    EXPECT_EQ(openList(), nullptr); // the list, and with it the cell, are gone
}

} // namespace
} // namespace tess::test
