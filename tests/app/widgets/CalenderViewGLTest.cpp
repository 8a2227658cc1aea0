// The day-and-hour calendar driven by taps and drags as a person would use
// it, with the engine clock held at Wednesday 15 May 2024, 10:30 UTC: days
// after today and days of the neighbouring months are refused, months step
// back without limit and forward up to the present one, the hour slider's
// ball is dragged, done hands over the pop-up and a tap outside closes it.
#include "app/widgets/CalenderView.h"

#include "app/common/SGTime.h"
#include "app/widgets/DateRangeCell.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/PickerGLTestSupport.h"

#include <memory>

namespace tess::test {
namespace {

class CalenderViewGLTest : public PickerGLTest {
protected:
    void SetUp() override {
        PickerGLTest::SetUp();
        ASSERT_NE(window, nullptr) << GLTestWindow::lastError();
        fallbackPicture("slider-ball-icon.png", 30, 30, "#ffffff");
        fallbackPicture("video-slider-track-icon.png", 200, 8, "#404040");
        fallbackPicture("pub_bu_white.png", 8, 8, "#ffffff");
        // Half the window wide and 70% of it high, centred, as the camera
        // view shows it.
        calendar = CalenderView::create(Size(320, 600));
        ASSERT_NE(calendar, nullptr);
        calendar->setAnchorPoint(Vec2(0.5f, 0.5f));
        calendar->setPosition(Vec2(320, 426));
        calendar->setName("CalenderView");
        calendar->addDoneClickEventListener([this](Ref* sender) {
            doneSenders.push_back(sender);
            static_cast<Node*>(sender)->removeFromParent();
        });
        scene->addChild(calendar, 100);
        grid = calendar->getDateRangeCell();
        frame();
    }

    Vec2 centreOf(Node* node) const {
        const Size& size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    // The cell that shows the day of the shown month.
    DateCell* cellOfDay(int day) const { return grid->getDateCellByIndex(grid->getLeadingCount() + day - 1); }
    SGTime* chosen() const { return calendar->getCurSelectTime(); }

    CalenderView* calendar = nullptr;
    DateRangeCell* grid = nullptr;
    std::vector<Ref*> doneSenders;
};

TEST_F(CalenderViewGLTest, DaysAfterTodayAndOtherMonthDaysAreRefused) {
    EXPECT_EQ(grid->getTitle(), "May / 2024");
    EXPECT_FALSE(grid->getNextButton()->isVisible());
    EXPECT_EQ(grid->getSelectedCell(), nullptr);

    tap(centreOf(cellOfDay(16))); // tomorrow
    EXPECT_EQ(grid->getSelectedCell(), nullptr);
    tap(centreOf(grid->getDateCellByIndex(0))); // 28 April, grey
    EXPECT_EQ(grid->getSelectedCell(), nullptr);
    EXPECT_EQ(chosen()->getDay(), 15);

    tap(centreOf(cellOfDay(15))); // today
    EXPECT_EQ(grid->getSelectedCell(), cellOfDay(15));
    EXPECT_EQ(cellOfDay(15)->getStatus(), DATE_CELL_SELECTED);
    EXPECT_EQ(cellOfDay(15)->getBackGroundImageOpacity(), 255);

    tap(centreOf(cellOfDay(3)));
    EXPECT_EQ(grid->getSelectedCell(), cellOfDay(3));
    EXPECT_EQ(cellOfDay(15)->getStatus(), DATE_CELL_SHOWN_MONTH);
    EXPECT_EQ(cellOfDay(15)->getBackGroundImageOpacity(), 0);
    EXPECT_EQ(chosen()->getDay(), 3);
    EXPECT_EQ(chosen()->getMonth(), 5);
    screenshot("calendar-may-2024-day-3.png");
}

TEST_F(CalenderViewGLTest, MonthsStepBackFreelyAndForwardUpToThePresentMonth) {
    tap(centreOf(cellOfDay(14)));
    ASSERT_EQ(chosen()->getDay(), 14);

    // The next-month button is hidden in the present month: a tap where it
    // sits changes nothing.
    tap(centreOf(grid->getNextButton()));
    EXPECT_EQ(grid->getTitle(), "May / 2024");

    for (int i = 0; i < 14; ++i) {
        tap(centreOf(grid->getLastButton()));
    }
    EXPECT_EQ(grid->getTitle(), "March / 2023");
    EXPECT_EQ(chosen()->getYear(), 2023);
    EXPECT_EQ(chosen()->getMonth(), 3);
    EXPECT_EQ(chosen()->getDay(), 14); // a month move keeps the day
    EXPECT_EQ(grid->getSelectedCell(), nullptr);
    EXPECT_TRUE(grid->getNextButton()->isVisible());

    tap(centreOf(cellOfDay(31))); // any day of a past month
    EXPECT_EQ(chosen()->getDay(), 31);
    tap(centreOf(grid->getNextButton()));
    EXPECT_EQ(grid->getTitle(), "April / 2023");
    EXPECT_EQ(chosen()->getDay(), 31); // stays 31 until a day is chosen
    EXPECT_EQ(grid->getSelectedCell(), nullptr);
    screenshot("calendar-april-2023.png");

    for (int i = 0; i < 20; ++i) {
        tap(centreOf(grid->getNextButton()));
    }
    EXPECT_EQ(grid->getTitle(), "May / 2024");
    EXPECT_FALSE(grid->getNextButton()->isVisible());
}

TEST_F(CalenderViewGLTest, TheHourSliderSetsTheHourWithMinutesZero) {
    tess::ui::Slider* slider = calendar->getHourSlider();
    EXPECT_EQ(slider->getMaxPercent(), 23);
    EXPECT_EQ(slider->getPercent(), 10);
    EXPECT_EQ(calendar->getTimeText()->getString(), "10:00");
    EXPECT_EQ(chosen()->getMinute(), 0);

    const Vec2 ball = centreOf(slider->getSlidBallNormalRenderer());
    const float right = slider->convertToWorldSpace(Vec2(slider->getContentSize().width, 0)).x;
    drag(ball, Vec2(right + 40, ball.y), 8, 0.02);
    EXPECT_EQ(slider->getPercent(), 23);
    EXPECT_EQ(chosen()->getHour(), 23);
    EXPECT_EQ(calendar->getTimeText()->getString(), "23:00");

    const float left = slider->convertToWorldSpace(Vec2(0, 0)).x;
    const Vec2 ballNow = centreOf(slider->getSlidBallNormalRenderer());
    drag(ballNow, Vec2(left, ballNow.y), 8, 0.02);
    EXPECT_EQ(chosen()->getHour(), 0);
    EXPECT_EQ(calendar->getTimeText()->getString(), "00:00");
    screenshot("calendar-hour-0.png");
}

TEST_F(CalenderViewGLTest, DoneHandsOverThePopUpWhichTheOwnerMayRemove) {
    tap(centreOf(cellOfDay(9)));
    Node* done = nullptr;
    for (Node* child : calendar->getChildren()) {
        if (dynamic_cast<tess::ui::Button*>(child)) {
            done = child;
        }
    }
    ASSERT_NE(done, nullptr);
    calendar->retain();
    tap(centreOf(done));
    ASSERT_EQ(doneSenders.size(), 1u);
    EXPECT_EQ(doneSenders[0], calendar);
    EXPECT_EQ(calendar->getParent(), nullptr);
    EXPECT_EQ(chosen()->getDay(), 9);
    calendar->release();
}

TEST_F(CalenderViewGLTest, ATouchOutsideClosesWithoutTheDoneCallback) {
    const Rect box = calendar->getBoundingBox(); // (160, 126) 320 x 600
    const float midX = box.getMinX() + box.size.width / 2;
    const float midY = box.getMinY() + box.size.height / 2;
    // Begins outside, ends inside: stays.
    touchBegin(Vec2(box.getMinX() - 20, midY));
    touchEnd(Vec2(midX, midY));
    frame();
    EXPECT_EQ(calendar->getParent(), scene);
    // Begins within 5 units of the edge: not the pop-up's touch.
    touchBegin(Vec2(box.getMinX() - 4, midY));
    touchEnd(Vec2(box.getMinX() - 40, midY));
    frame();
    EXPECT_EQ(calendar->getParent(), scene);
    // Begins and ends outside: closes.
    tap(Vec2(box.getMinX() - 20, midY));
    EXPECT_EQ(scene->getChildByName("CalenderView"), nullptr);
    EXPECT_TRUE(doneSenders.empty());
}

} // namespace
} // namespace tess::test
