// The day-and-hour calendar in a real window, clicked with the mouse
// through the window's own pointer callbacks (the engine clock at
// 14 November 2023, 22:13 UTC): a day after today is refused, today is
// taken, a month back and forward again hides the next-month button, and
// Done hands the pop-up to its owner.
#include "app/widgets/CalenderView.h"

#include "app/common/SGTime.h"
#include "app/widgets/DateRangeCell.h"
#include "tests/app/widgets/FrameTestSupport.h"

#include <cstdlib>
#include <ctime>

namespace tess::test {
namespace {

class CalenderViewInputTest : public FrameInputTest {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        FrameInputTest::SetUp();
        ASSERT_NE(view, nullptr);
        calendar = CalenderView::create(Size(320, 597));
        ASSERT_NE(calendar, nullptr);
        calendar->setAnchorPoint(Vec2(0.5f, 0.5f));
        calendar->setPosition(Vec2(320, 426));
        calendar->addDoneClickEventListener([this](Ref* sender) {
            done.push_back(sender);
            static_cast<Node*>(sender)->removeFromParent();
        });
        scene->addChild(calendar, 100);
        grid = calendar->getDateRangeCell();
        frame();
    }
    void TearDown() override {
        FrameInputTest::TearDown();
        unsetenv("TZ");
        tzset();
    }
    DateCell* cellOfDay(int day) const { return grid->getDateCellByIndex(grid->getLeadingCount() + day - 1); }

    CalenderView* calendar = nullptr;
    DateRangeCell* grid = nullptr;
    std::vector<Ref*> done;
};

TEST_F(CalenderViewInputTest, ClicksChooseDaysUpToTodayAndStepMonths) {
    EXPECT_EQ(grid->getTitle(), "November / 2023");
    clickOn(cellOfDay(15));
    EXPECT_EQ(grid->getSelectedCell(), nullptr);
    clickOn(cellOfDay(14));
    EXPECT_EQ(grid->getSelectedCell(), cellOfDay(14));
    EXPECT_EQ(calendar->getCurSelectTime()->getDay(), 14);

    clickOn(grid->getLastButton());
    EXPECT_EQ(grid->getTitle(), "October / 2023");
    clickOn(cellOfDay(31));
    EXPECT_EQ(calendar->getCurSelectTime()->getDay(), 31);
    screenshot("calendar-window-october-31");
    clickOn(grid->getNextButton());
    EXPECT_EQ(grid->getTitle(), "November / 2023");
    EXPECT_FALSE(grid->getNextButton()->isVisible());

    calendar->retain();
    click(calendar->convertToWorldSpace(Vec2(320 - 320.0f / 14, 35))); // Done
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], calendar);
    EXPECT_EQ(calendar->getParent(), nullptr);
    calendar->release();
}

} // namespace
} // namespace tess::test
