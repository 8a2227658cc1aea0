// The select-list overlay under taps: mutex rows blocking and freeing their
// partners, plain multiple choice reporting ascending indexes through
// Done, single choice reporting at once, the list's height in whole rows,
// the scroll to the chosen row, and a tap on the dimmed background closing
// without a report.
#include "app/widgets/ListViewForSelectList.h"

#include "app/widgets/ItemForSelectList.h"
#include "engine/ui/UIListView.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

using Indexes = std::vector<int>;

// Helpers work on whichever list overlay points to, so a test that opens another list must assign
// overlay before using row() or tapRow(). Reports pile up over the whole test, one entry per
// callback, which lets a check catch a missing or doubled call as well as wrong indexes.
class ListViewForSelectListGLTest : public PickerGLTest {
protected:
    void SetUp() override {
        PickerGLTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // window.
        ASSERT_NE(window, nullptr) << GLTestWindow::lastError();
        fallbackPicture("ListView/ListView_Item_B_h100_N.png", 40, 40, "#f0f0f0");
        fallbackPicture("ListView/ListView_Item_B_h100_S.png", 40, 40, "#c0c0c0");
        fallbackPicture("ListView/TopBar_BG.png", 40, 80, "#202020");
        fallbackPicture("Tools/Tools-popBoxBG.png", 40, 40, "#ffffff");
        for (const char* check : {ItemForSelectList::kSingleTicked, ItemForSelectList::kSingleUnticked,
                                  ItemForSelectList::kMultiTicked, ItemForSelectList::kMultiUnticked,
                                  ItemForSelectList::kMultiBlocked}) {
            fallbackPicture(check, 40, 40, "#4080c0");
        }
    }
    // The callback captures the fixture, so it must not be called after the test has ended.
    ListViewForSelectList::SelectCallback recorder() {
        return [this](std::vector<int> indexes) { reports.push_back(indexes); };
    }
    ItemForSelectList* row(int index) const {
        return dynamic_cast<ItemForSelectList*>(overlay->getListView()->getItem(index));
    }
    // The centre is worked out at the moment of the tap, so it follows a row that scrolling has
    // moved.
    Vec2 centreOf(Node* node) const {
        const Size& size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    void tapRow(int index) { tap(centreOf(row(index))); }
    // Counting the scene's children avoids touching overlay, which may already be freed once a
    // list has closed.
    int overlaysShown() const {
        int shown = 0;
        for (Node* child : scene->getChildren()) {
            shown += dynamic_cast<ListViewForSelectList*>(child) ? 1 : 0;
        }
        return shown;
    }

    ListViewForSelectList* overlay = nullptr;
    std::vector<Indexes> reports;
};

// The exclusion lists hold ids, not indexes, and the list after them gives each row's own id. Row
// 0 excludes id 20, which is row 1, and row 1 excludes id 10, which is row 0.
TEST_F(ListViewForSelectListGLTest, TickingAMutexRowBlocksItsPartnersUntilItIsUnticked) {
    // A and B exclude each other; C excludes nothing; D names an id no row has.
    overlay = ListViewForSelectList::addListViewOnTarget(scene, {"Model A", "Model B", "Model C", "Model D"},
                                                         {{20}, {10}, {}, {99}}, {10, 20, 30, 40}, {},
                                                         recorder());
    ASSERT_NE(overlay, nullptr);
    frame();
    EXPECT_EQ(overlay->getParent(), scene);
    EXPECT_EQ(overlay->getLocalZOrder(), 1);

    tapRow(0);
    EXPECT_TRUE(row(0)->getIsSelected());
    EXPECT_EQ(row(0)->getBoxImage(), ItemForSelectList::kMultiTicked);
    EXPECT_TRUE(row(1)->getIsMutex());
    EXPECT_EQ(row(1)->getBoxImage(), ItemForSelectList::kMultiBlocked);
    EXPECT_EQ(overlay->getSelectedIndexes(), Indexes{0});
    screenshot("select-list-mutex-a-ticked.png");

    // A blocked row must refuse the tap without disturbing the row that blocks it.
    tapRow(1); // blocked: refused
    EXPECT_FALSE(row(1)->getIsSelected());
    EXPECT_EQ(row(1)->getBoxImage(), ItemForSelectList::kMultiBlocked);
    EXPECT_EQ(overlay->getSelectedIndexes(), Indexes{0});

    tapRow(0); // unticking A frees B
    EXPECT_FALSE(row(1)->getIsMutex());
    EXPECT_EQ(row(1)->getBoxImage(), ItemForSelectList::kMultiUnticked);
    EXPECT_TRUE(overlay->getSelectedIndexes().empty());

    tapRow(1); // now B can be ticked, and A is blocked
    EXPECT_TRUE(row(1)->getIsSelected());
    EXPECT_TRUE(row(0)->getIsMutex());
    EXPECT_EQ(row(0)->getBoxImage(), ItemForSelectList::kMultiBlocked);

    // Row 3 excludes id 99, which matches no row, so ticking it blocks nothing and row 2 can still
    // be ticked. The ticks come in the order 1, 3, 2 but the indexes read 1, 2, 3.
    tapRow(3);
    tapRow(2);
    EXPECT_EQ(row(2)->getBoxImage(), ItemForSelectList::kMultiTicked);
    EXPECT_EQ(overlay->getSelectedIndexes(), (Indexes{1, 2, 3}));
    EXPECT_TRUE(reports.empty());

    // Done takes the overlay off the scene, which may drop the last reference to it. The extra
    // retain keeps the pointer valid for the getParent() check, and the release below pairs with
    // it.
    overlay->retain();
    tap(centreOf(overlay->getDoneButton()));
    EXPECT_EQ(reports, std::vector<Indexes>{(Indexes{1, 2, 3})});
    EXPECT_EQ(overlay->getParent(), nullptr);
    overlay->release();
}

// The {1} ticks row 1 at opening. It excludes id 30, which is row 2, so that row must be blocked
// before any tap, while row 0 stays free.
TEST_F(ListViewForSelectListGLTest, PartnersOfARowTickedAtOpeningStartBlocked) {
    overlay = ListViewForSelectList::addListViewOnTarget(scene, {"A", "B", "C"}, {{}, {30}, {20}}, {10, 20, 30},
                                                         {1}, recorder());
    frame();
    EXPECT_TRUE(row(1)->getIsSelected());
    EXPECT_TRUE(row(2)->getIsMutex());
    EXPECT_EQ(row(2)->getBoxImage(), ItemForSelectList::kMultiBlocked);
    EXPECT_FALSE(row(0)->getIsMutex());
    tapRow(2);
    EXPECT_FALSE(row(2)->getIsSelected());
    EXPECT_EQ(overlay->getSelectedIndexes(), Indexes{1});
}

TEST_F(ListViewForSelectListGLTest, MultipleChoiceReportsTheTickedRowsInAscendingOrder) {
    overlay = ListViewForSelectList::addListViewOnTarget(scene, {"a", "b", "c", "d", "e"}, Indexes{}, recorder());
    frame();
    // Five rows of 100 make a list of 500. The box is 100 taller here, while in the single choice
    // below, which has no Done button, box and list are equally high.
    EXPECT_FLOAT_EQ(overlay->getListView()->getContentSize().height, 500);
    EXPECT_FLOAT_EQ(overlay->getBox()->getContentSize().height, 600);
    tapRow(3);
    tapRow(1);
    tapRow(4);
    // A second tap takes the tick away, so of the taps 3, 1, 4, 4 only rows 1 and 3 are reported.
    tapRow(4); // unticked again
    EXPECT_EQ(row(1)->getBoxImage(), ItemForSelectList::kMultiTicked);
    EXPECT_EQ(row(4)->getBoxImage(), ItemForSelectList::kMultiUnticked);
    tap(centreOf(overlay->getDoneButton()));
    EXPECT_EQ(reports, std::vector<Indexes>{(Indexes{1, 3})});
    EXPECT_EQ(overlaysShown(), 0);

    // Entries that are no row stay and come back; nothing ticked is {}.
    overlay = ListViewForSelectList::addListViewOnTarget(scene, {"a", "b"}, Indexes{7, 1}, recorder());
    frame();
    EXPECT_TRUE(row(1)->getIsSelected());
    tap(centreOf(overlay->getDoneButton()));
    // With no tap in between, the opening selection comes back in the order it was given, so 7
    // stays ahead of 1.
    EXPECT_EQ(reports.back(), (Indexes{7, 1}));
    overlay = ListViewForSelectList::addListViewOnTarget(scene, {"a", "b"}, Indexes{}, recorder());
    frame();
    tap(centreOf(overlay->getDoneButton()));
    // Done with nothing ticked still calls the callback, with an empty list. That sets it apart
    // from closing by the background, which reports nothing.
    EXPECT_EQ(reports.back(), Indexes{});
}

TEST_F(ListViewForSelectListGLTest, SingleChoiceBringsTheSelectionIntoRangeAndReportsAPickAtOnce) {
    // Index 7 is past the end of three rows and is brought down to the last, 2. Further down, -5
    // is brought up to 0.
    overlay = ListViewForSelectList::addListViewOnTarget(scene, {"one", "two", "three"}, 7, recorder());
    frame();
    EXPECT_EQ(overlay->getDoneButton(), nullptr);
    EXPECT_FLOAT_EQ(overlay->getListView()->getContentSize().height, 300);
    EXPECT_FLOAT_EQ(overlay->getBox()->getContentSize().height, 300);
    EXPECT_TRUE(row(2)->getIsSelected());
    EXPECT_EQ(row(2)->getBoxImage(), ItemForSelectList::kSingleTicked);
    EXPECT_EQ(row(0)->getBoxImage(), ItemForSelectList::kSingleUnticked);
    screenshot("select-list-single.png");
    // In single choice a tap picks and never unticks, so tapping the chosen row confirms it and
    // closes the list.
    tapRow(2); // the row already chosen reports again
    EXPECT_EQ(reports, std::vector<Indexes>{Indexes{2}});
    EXPECT_EQ(overlaysShown(), 0);

    overlay = ListViewForSelectList::addListViewOnTarget(scene, {"one", "two", "three"}, -5, recorder());
    frame();
    EXPECT_TRUE(row(0)->getIsSelected());
    tapRow(1);
    EXPECT_EQ(reports.back(), Indexes{1});

    // With no rows the last index is 0 - 1 = -1, and that is what the selection becomes.
    overlay = ListViewForSelectList::addListViewOnTarget(scene, {}, 3, recorder());
    frame();
    EXPECT_EQ(overlay->getListView()->getItems().size(), 0u);
    EXPECT_EQ(overlay->getSelectedIndexes(), Indexes{-1});
}

TEST_F(ListViewForSelectListGLTest, ALongListShowsWholeRowsAndScrollsToTheChosenOne) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back("Zone " + std::to_string(i));
    }
    overlay = ListViewForSelectList::addListViewOnTarget(scene, names, 11, recorder());
    const float listHeight = overlay->getListView()->getContentSize().height;
    // Twelve rows would need 1200, more than the window allows, so the list is cut to a whole
    // number of rows and no row is shown in part.
    EXPECT_EQ(static_cast<int>(listHeight) % 100, 0);
    EXPECT_LT(listHeight, 1200);
    // The bound is 0.8 * 773 + 100 = 718.4, so with whole rows of 100 the list is at most 700
    // high.
    EXPECT_LE(listHeight, 0.8f * (853 - 80) + 100); // whatever the title bar picture's height
    frame();
    frame();
    // Scrolled to the bottom: the last row is on screen, the first is not.
    EXPECT_FLOAT_EQ(overlay->getListView()->getInnerContainerPosition().y, 0);
    screenshot("select-list-scrolled-to-last.png");
    // The report carries the row's index in the full list, not its place among the rows on screen.
    tapRow(11);
    EXPECT_EQ(reports, std::vector<Indexes>{Indexes{11}});
}

TEST_F(ListViewForSelectListGLTest, ATapOnTheDimmedBackgroundClosesWithoutAReport) {
    int behind = 0;
    // This layer fills the window beneath the overlay and counts the taps that reach it, so behind
    // staying 0 proves that the closing tap is not passed on.
    auto* screen = tess::ui::Layout::create();
    screen->setContentSize(Size(640, 853));
    screen->setTouchEnabled(true);
    screen->addClickEventListener([&](Ref*) { ++behind; });
    scene->addChild(screen);
    // Row 0 is chosen from the start, so the empty reports show that closing this way drops even
    // an existing selection.
    overlay = ListViewForSelectList::addListViewOnTarget(scene, {"a", "b"}, Indexes{0}, recorder());
    frame();
    tap(Vec2(20, 20));
    EXPECT_EQ(overlaysShown(), 0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(behind, 0);
}

} // namespace
} // namespace tess::test
