// The name/value cell's pick list of thousands of entries (the trigger
// editor's Scene cell of a large account) in a real window: the list fills
// 20 entries at a time as before, builds only the rows on view and a screen
// around them however many it holds, a fast spin of the wheel brings its end
// on view at once, and the last entry is picked there.
#include "app/widgets/UIEditCellButton.h"

#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "engine/ui/UIListView.h"
#include "tests/app/widgets/FrameTestSupport.h"

#include <string>
#include <vector>

namespace tess::test {
namespace {

class UIEditCellButtonLongListTest : public RowsWindowTest {
protected:
    // A Scene cell as the trigger editor makes it: the scenes' ids as keys.
    UIEditCellButton* sceneCell(int scenes) {
        UIEditCellButton* cell = UIEditCellButton::create3(Size(640, 100), "Scene", "", [this](Ref* sender) {
            picks.push_back(static_cast<UIEditCellButton*>(sender)->getPopItemData().key);
        }, true);
        std::vector<PopItemData> entries;
        for (int i = 0; i < scenes; ++i) {
            entries.push_back({std::to_string(5001 + i), "Scene " + std::to_string(i)});
        }
        cell->setPopItemData(entries);
        cell->setPosition(Vec2(0, 600));
        scene->addChild(cell);
        frame();
        return cell;
    }
    PopListView* openList() const {
        return dynamic_cast<PopListView*>(scene->getChildByName(UIEditCellButton::kListName));
    }
    // The rows of a screen of the open list, and one more cut by its edge.
    size_t screenOfRows() const {
        return static_cast<size_t>(openList()->getListView()->getContentSize().height / PopListItem::kRowHeight) + 1;
    }
    // Wheel notches towards the user over the list, all before the next frame.
    void spin(int notches) {
        pointerTo(centreOf(openList()->getListView()));
        for (int i = 0; i < notches; ++i) {
            GLFWEventHandler::onGLFWMouseScrollCallback(view->getWindow(), 0, -1);
        }
    }
    std::vector<std::string> picks;
};

TEST_F(UIEditCellButtonLongListTest, ThousandsOfScenesBuildWhatIsOnViewAndTheLastIsPickedRightAfterASpinToTheEnd) {
    constexpr int kScenes = 3000;
    UIEditCellButton* cell = sceneCell(kScenes);
    clickOn(cell);
    PopListView* list = openList();
    ASSERT_NE(list, nullptr);
    ui::ListView* shown = list->getListView();
    const size_t screen = screenOfRows();
    EXPECT_EQ(list->getRowCount(), 20u) << "20 entries at once";

    // Filled 20 entries a frame; never more than a few screens of rows built.
    for (int guard = 0; guard < kScenes && list->getRowCount() < kScenes; ++guard) {
        ASSERT_LE(shown->getItems().size(), 3 * screen) << "at " << list->getRowCount() << " entries";
        frame();
    }
    ASSERT_EQ(list->getRowCount(), static_cast<size_t>(kScenes));
    EXPECT_FLOAT_EQ(shown->getInnerContainerSize().height, kScenes * PopListItem::kRowHeight)
        << "as long as every entry";
    EXPECT_LE(list->getItemList().size(), 2 * screen) << "the rows on view and a screen below";
    EXPECT_EQ(static_cast<PopListItem*>(list->getItemList().front())->getString(), "Scene 0") << "still at its top";

    // A spin past the end: the last rows are on view in the next frame.
    const int toTheEnd = static_cast<int>(kScenes * PopListItem::kRowHeight / ui::ScrollView::kWheelStep) + 10;
    spin(toTheEnd);
    frame();
    EXPECT_FLOAT_EQ(shown->getInnerContainerPosition().y, 0) << "at the end";
    const std::vector<ui::Widget*> built = list->getItemList();
    ASSERT_FALSE(built.empty());
    EXPECT_LE(shown->getItems().size(), 3 * screen) << "a few screens of rows, not the thousands passed";
    auto* last = dynamic_cast<PopListItem*>(built.back());
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->getString(), "Scene 2999");
    screenshot("edit-cell-long-list-end");

    clickOn(last);
    runFor(0.3); // the list closes 0.2 s after the pick
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(picks, std::vector<std::string>{"8000"});
    EXPECT_EQ(cell->getPopItemData().text, "Scene 2999");
    EXPECT_EQ(cell->getTextValue(), "Scene 2999");
}

} // namespace
} // namespace tess::test
