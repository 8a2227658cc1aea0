// The multi-select rows: a tap opens the select-list overlay with the
// current selection ticked and exclusive options locked; "Done" stores the
// ticked indexes and calls back once, also unchanged; no options give the
// no-model message; the fixed word; the list of chosen options.
#include "app/widgets/ItemMutilSelectListStd.h"
#include "app/widgets/ItemMutilSelectOneListStd.h"

#include "app/i18n/Language.h"
#include "app/widgets/ItemForSelectList.h"
#include "app/widgets/ListViewForSelectList.h"
#include "app/widgets/PopListView.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

#include <functional>

namespace tess::test {
namespace {

// Drives both multi-select rows by taps and reads the outcome back from the scene and the rows'
// getters. place() puts a row on screen, a tap on it adds a ListViewForSelectList to the scene,
// and overlay() and option() search for that afresh on every call, so no test keeps a pointer to
// an overlay that has closed. The row's callback appends its sender to calls, so comparing that
// vector checks both how often it ran and for which row. Closing takes a moment: the tests run
// step(0.2) before they expect the overlay gone.
class ItemMutilSelectOneListStdInputGLTest : public RowsGLTest {
protected:
    void SetUp() override {
        RowsGLTest::SetUp();
        // The tests compare shown words such as "Advanced" and "select" literally, so the language
        // must be fixed before a row is created.
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
    }
    // Hands the row back as its own type, so a createItem call can be wrapped in place() and
    // getSelectedIndexes still be reached.
    template <typename Row>
    Row* place(Row* row) {
        row->setPosition(Vec2(0, 400));
        scene->addChild(row);
        frame();
        return row;
    }
    // Looks at the scene's direct children only; null means that no overlay is open, which the
    // tests use as the sign of closing.
    ListViewForSelectList* overlay() {
        for (Node* child : scene->getChildren()) {
            if (auto* found = dynamic_cast<ListViewForSelectList*>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    // Needs an open overlay and an index within its list, as neither is checked here.
    ItemForSelectList* option(int index) {
        return dynamic_cast<ItemForSelectList*>(overlay()->getListView()->getItems().at(index));
    }
    // Searches depth first from the node itself and wants the whole string equal. Visibility is
    // not looked at, so a hidden text counts as shown.
    static bool showsText(Node* node, const std::string& text) {
        if (auto* widget = dynamic_cast<ui::Text*>(node); widget && widget->getString() == text) {
            return true;
        }
        for (Node* child : node->getChildren()) {
            if (showsText(child, text)) {
                return true;
            }
        }
        return false;
    }
    std::vector<Ref*> calls;
};

TEST_F(ItemMutilSelectOneListStdInputGLTest, DoneStoresTheTickedOptionsAndCallsBackOnce) {
    // Exclusions name option ids, while the selection holds list positions. With ids {1, 2, 3},
    // Switch (id 1) excludes id 2, Dimmer (id 2) excludes id 1 and Sensor excludes nothing; the
    // final {0} ticks Switch.
    auto* row = place(ItemMutilSelectOneListStd::createItem(
        "Capabilities", [this](Ref* s) { calls.push_back(s); }, {"Switch", "Dimmer", "Sensor"}, {{2}, {1}, {}},
        {1, 2, 3}, {0}));
    EXPECT_SIZE_EQ(640, 100, row->getContentSize());
    EXPECT_TRUE(showsText(row, "Advanced"));
    tapOn(row);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(option(0)->getIsSelected());
    EXPECT_FALSE(option(1)->getIsSelected());
    // Dimmer is excluded by the ticked Switch: locked, a tap does not tick it.
    tapOn(option(1));
    EXPECT_FALSE(option(1)->getIsSelected());
    screenshot("multi_select_overlay.png");
    // Done without changes: one callback, the same selection.
    tapOn(overlay()->getDoneButton());
    step(0.2);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(calls, std::vector<Ref*>{row});
    EXPECT_EQ(row->getSelectedIndexes(), std::vector<int>{0});

    // Unticking Switch frees Dimmer.
    tapOn(row);
    // The order matters: Dimmer stays locked until Switch is unticked, so the reverse order would
    // leave nothing ticked.
    tapOn(option(0));
    tapOn(option(1));
    EXPECT_TRUE(option(1)->getIsSelected());
    tapOn(overlay()->getDoneButton());
    step(0.2);
    EXPECT_EQ(row->getSelectedIndexes(), std::vector<int>{1});
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(showsText(row, "Advanced")); // the word never changes

    // Closed beside the box: nothing stored, nothing called.
    tapOn(row);
    tap(Vec2(320, 20));
    step(0.2);
    EXPECT_EQ(overlay(), nullptr);
    // Still the two calls from the two Done taps above.
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(row->getSelectedIndexes(), std::vector<int>{1});
}

TEST_F(ItemMutilSelectOneListStdInputGLTest, RowsWithoutOptionsShowTheNoModelMessage) {
    auto* row = place(ItemMutilSelectOneListStd::createItem("Capabilities", [this](Ref* s) { calls.push_back(s); },
                                                            {}, {}, {}, {}));
    tapOn(row);
    EXPECT_EQ(overlay(), nullptr);
    // The message comes in a box found by its node name, not in a ListViewForSelectList, hence the
    // separate lookup.
    Node* box = scene->getChildByName("PopListView");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(showsText(box, "Cannot connect to Model. Please try again Later!"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ItemMutilSelectOneListStdInputGLTest, ThePlainRowSelectsWithoutExclusions) {
    auto* row = place(ItemMutilSelectListStd::createItem("Days", [this](Ref* s) { calls.push_back(s); },
                                                         {"Mon", "Tue", "Wed"}, {2}));
    EXPECT_TRUE(showsText(row, "select"));
    tapOn(row);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(option(2)->getIsSelected());
    tapOn(option(0));
    tapOn(overlay()->getDoneButton());
    step(0.2);
    // The indexes come back in list order, not in the order of ticking: 2 was ticked from the
    // start and 0 only now.
    EXPECT_EQ(row->getSelectedIndexes(), (std::vector<int>{0, 2}));
    EXPECT_EQ(calls, std::vector<Ref*>{row});

    // Placed at the same spot as the first row and added later, so it lies in front and takes the
    // tap.
    auto* empty = place(ItemMutilSelectListStd::createItem("Days", nullptr, {}, {}));
    tapOn(empty);
    EXPECT_NE(scene->getChildByName("PopListView"), nullptr);
}

TEST_F(ItemMutilSelectOneListStdInputGLTest, TheListOfChosenOptionsPutsTheFirstOnTop) {
    // The order of the selection is kept, not sorted: {2, 0} gives "C", then "A". Each entry adds
    // 40 to the height, so two make 80, with the texts centred at 80 - 20 = 60 and 60 - 40 = 20.
    ui::Layout* chosen = ItemMutilSelectOneListStd::getLayoutForList({"A", "B", "C"}, {2, 0});
    ASSERT_NE(chosen, nullptr);
    EXPECT_SIZE_EQ(640, 80, chosen->getContentSize());
    ASSERT_EQ(chosen->getChildrenCount(), 2u);
    auto* first = dynamic_cast<ui::Text*>(chosen->getChildren().at(0));
    auto* second = dynamic_cast<ui::Text*>(chosen->getChildren().at(1));
    EXPECT_EQ(first->getString(), "C");
    EXPECT_EQ(first->getPosition(), Vec2(100, 60));
    EXPECT_EQ(second->getString(), "A");
    EXPECT_EQ(second->getPosition(), Vec2(100, 20));
    EXPECT_FLOAT_EQ(first->getFontSize(), 36);
    // Nothing chosen gives a layout of full width and no height, not null.
    EXPECT_SIZE_EQ(640, 0, ItemMutilSelectListStd::getLayoutForList({"A"}, {})->getContentSize());
}

} // namespace
} // namespace tess::test
