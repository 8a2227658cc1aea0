// The select-list row: clamped start indexes and choices moved from code
// without callbacks, its pick list opened by a tap with rows named by their
// indexes and the current one ticked, a pick (even of the current choice)
// calling back once, the optional bottom line, and a row without choices.
#include "app/widgets/ItemSelectListStd.h"

#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

// Checks how the select-list row keeps its index, its shown text and its callback in step, whether
// the choice comes from code or from a tap. make() places a row whose callback records the sender
// in calls, so an empty vector proves that a change from code stayed silent. openList() finds the
// pick list in the scene by name, and after a pick the tests run step(0.3) before they expect it
// gone or tap the row again.
class ItemSelectListStdInputGLTest : public RowsGLTest {
protected:
    // The start index is passed on as it is, so a test can hand in one outside the choices.
    ItemSelectListStd* make(int start, bool line = false, std::vector<std::string> choices = {"Low", "Mid", "High"}) {
        ItemSelectListStd* row = ItemSelectListStd::createItem(
            "Video quality", [this](Ref* sender) { calls.push_back(sender); }, choices, start, line);
        row->setPosition(Vec2(0, 500));
        scene->addChild(row);
        frame();
        return row;
    }
    // Null while no pick list is open. The list carries the same node name as the one opened by
    // UIEditCellButton.
    PopListView* openList() {
        return dynamic_cast<PopListView*>(scene->getChildByName(UIEditCellButton::kListName));
    }
    std::vector<Ref*> calls;
};

TEST_F(ItemSelectListStdInputGLTest, StartIndexesAndCodeChoicesAreClampedWithoutCallbacks) {
    // Never added to the scene, which shows that clamping happens at creation: 7 with three
    // choices becomes the last index, 2.
    ItemSelectListStd* loose = ItemSelectListStd::createItem("Q", nullptr, {"Low", "Mid", "High"}, 7, false);
    EXPECT_EQ(loose->getState(), 2) << "unplaced";
    ItemSelectListStd* high = make(7);
    EXPECT_EQ(high->getState(), 2);
    EXPECT_EQ(high->getText(), "High");
    EXPECT_SIZE_EQ(640, 100, high->getContentSize());
    EXPECT_EQ(high->getValueText()->getPosition(), Vec2(565, 50));
    EXPECT_EQ(high->getValueText()->getColor(), Color3B::GRAY);
    EXPECT_EQ(high->getArrowButton()->getPosition(), Vec2(606, 50));
    ItemSelectListStd* low = ItemSelectListStd::createItem("Q", nullptr, {"Low", "Mid", "High"}, -3, false);
    EXPECT_EQ(low->getState(), 0);
    EXPECT_EQ(low->getText(), "Low");

    high->setSelect(-5);
    EXPECT_EQ(high->getText(), "Low");
    EXPECT_EQ(high->getState(), 0);
    // Both ends clamp as at creation: -5 gave 0 above, and 100 gives 2.
    high->setSelect(100);
    EXPECT_EQ(high->getText(), "High");
    EXPECT_TRUE(calls.empty());

    // New choices leave the shown text until setSelect.
    high->setList({"320p", "720p"});
    // "High" is not among the new choices, yet it stays until setSelect(1) reads "720p" from the
    // new list.
    EXPECT_EQ(high->getText(), "High");
    high->setSelect(1);
    EXPECT_EQ(high->getText(), "720p");
    screenshot("select_list_row.png");
}

TEST_F(ItemSelectListStdInputGLTest, ATapOpensThePickListAndAPickCallsBack) {
    ItemSelectListStd* row = make(1);
    tapOn(row);
    PopListView* list = openList();
    ASSERT_NE(list, nullptr);
    // Above the row, which was added with the default order 0, so the list covers it.
    EXPECT_EQ(list->getLocalZOrder(), 10);
    ASSERT_EQ(list->getItemList().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list->getItemList()[i]->getName(), std::to_string(i));
    }
    // The row started at index 1, so the tick belongs on "Mid" and not on the first entry.
    EXPECT_TRUE(dynamic_cast<PopListItem*>(list->getItemList()[1])->getSelStatus());
    EXPECT_FALSE(dynamic_cast<PopListItem*>(list->getItemList()[0])->getSelStatus());
    tapOn(list->getItemList()[0]);
    step(0.3);
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(row->getState(), 0);
    EXPECT_EQ(row->getText(), "Low");
    EXPECT_EQ(calls, std::vector<Ref*>{row});

    // The current choice again still calls back once.
    tapOn(row);
    // Looked up again, since the list from the first pick has left the scene.
    tapOn(openList()->getItemList()[0]);
    step(0.3);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(row->getState(), 0);
}

TEST_F(ItemSelectListStdInputGLTest, TheBottomLineAndARowWithoutChoices) {
    ItemSelectListStd* lined = ItemSelectListStd::createItem("A", nullptr, {"x"}, 0, true);
    // The line is the row's last child. The same cast on a row made without it, further down,
    // gives null because another kind of child is last there.
    auto* line = dynamic_cast<UITemplateLayout*>(lined->getChildren().back());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getPosition(), Vec2(0, 0));
    EXPECT_SIZE_EQ(640, 1, line->getContentSize());
    EXPECT_EQ(line->getChildren().at(0)->getPosition(), Vec2(30, 0));
    // Inset by 30 on both sides: 640 - 2 * 30 = 580.
    EXPECT_SIZE_EQ(580, 1, line->getChildren().at(0)->getContentSize());
    ItemSelectListStd* plain = ItemSelectListStd::createItem("A", nullptr, {"x"}, 0, false);
    EXPECT_EQ(dynamic_cast<UITemplateLayout*>(plain->getChildren().back()), nullptr);

    ItemSelectListStd* empty = make(0, false, {});
    // With no choices there is no index to clamp to, so the state is -1, and neither the value
    // text nor the arrow is created.
    EXPECT_EQ(empty->getState(), -1);
    EXPECT_EQ(empty->getText(), "");
    EXPECT_EQ(empty->getValueText(), nullptr);
    EXPECT_EQ(empty->getArrowButton(), nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 1u); // the title alone
    tapOn(empty);
    EXPECT_EQ(openList(), nullptr);
    empty->setSelect(3); // nothing to show: nothing changes
    EXPECT_EQ(empty->getState(), -1);
}

} // namespace
} // namespace tess::test
