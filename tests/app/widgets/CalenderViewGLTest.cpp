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
#include "tests/app/widgets/WidgetsTestSupport.h"

#include <algorithm>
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

// A value at a date and time (the clock's today otherwise).
std::unique_ptr<SGTime> at(int year, int month, int day, int hour, int minute) {
    auto time = std::make_unique<SGTime>();
    time->init();
    time->setYear(static_cast<unsigned short>(year));
    time->setMonth(static_cast<unsigned short>(month));
    time->setDay(static_cast<unsigned short>(day));
    time->setHour(static_cast<unsigned short>(hour));
    time->setMinute(static_cast<unsigned short>(minute));
    return time;
}

TEST_F(CalenderViewGLTest, MonthGridsStartOnSundayWithGreyDaysAround) {
    struct Case {
        int year, month;
        int leading;
        std::vector<std::string> firstCells; // cells 0 ..
        std::vector<std::string> lastCells;  // .. 41
        int firstOwnCell, lastOwnCell;
    };
    const Case cases[] = {
        // October 2023 begins on a Sunday: no leading days.
        {2023, 10, 0, {"01", "02"}, {"10", "11"}, 0, 30},
        // July 2023, 31 days from a Saturday: 6 leading days, 37 cells.
        {2023, 7, 6, {"25", "26", "27", "28", "29", "30", "01"}, {"01", "02", "03", "04", "05"}, 6, 36},
        // February 2024 (leap year) from a Thursday.
        {2024, 2, 4, {"28", "29", "30", "31", "01"}, {"08", "09"}, 4, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        auto time = at(c.year, c.month, 1, 9, 37);
        calendar->setSelectTime(time.get());
        EXPECT_EQ(time->getMinute(), 0); // the caller's value
        EXPECT_EQ(grid->getLeadingCount(), c.leading);
        for (size_t i = 0; i < c.firstCells.size(); ++i) {
            EXPECT_EQ(grid->getDateCellByIndex(static_cast<int>(i))->getDayText(), c.firstCells[i]) << i;
        }
        for (size_t i = 0; i < c.lastCells.size(); ++i) {
            const int index = 42 - static_cast<int>(c.lastCells.size()) + static_cast<int>(i);
            EXPECT_EQ(grid->getDateCellByIndex(index)->getDayText(), c.lastCells[i]) << index;
            EXPECT_EQ(grid->getDateCellByIndex(index)->getStatus(), DATE_CELL_OTHER_MONTH) << index;
        }
        for (int i = 0; i < 42; ++i) {
            const bool own = i >= c.firstOwnCell && i <= c.lastOwnCell;
            const DateCellStatus status = grid->getDateCellByIndex(i)->getStatus();
            if (i == c.firstOwnCell) {
                EXPECT_EQ(status, DATE_CELL_SELECTED) << i; // day 1 was chosen
            } else {
                EXPECT_EQ(status, own ? DATE_CELL_SHOWN_MONTH : DATE_CELL_OTHER_MONTH) << i;
            }
        }
        EXPECT_TRUE(grid->getNextButton()->isVisible());
        EXPECT_EQ(calendar->getTimeText()->getString(), "09:00");
        EXPECT_EQ(calendar->getHourSlider()->getPercent(), 9);
    }
    EXPECT_EQ(grid->getDateCellByIndex(-1), nullptr);
    EXPECT_EQ(grid->getDateCellByIndex(42), nullptr);
    screenshot("calendar-february-2024.png");
}

TEST_F(CalenderViewGLTest, TheChosenTimeIsOneObjectThatFollowsEveryChoice) {
    SGTime* time = calendar->getCurSelectTime();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->getMinute(), 0);
    EXPECT_EQ(time->getHour(), 10);
    tap(centreOf(cellOfDay(3)));
    EXPECT_EQ(calendar->getCurSelectTime(), time);
    EXPECT_EQ(time->getDay(), 3);

    // A time after today in this month is held but not highlighted: the
    // highlight stays on the cell chosen before.
    auto later = at(2024, 5, 20, 18, 5);
    calendar->setSelectTime(later.get());
    EXPECT_EQ(time->getDay(), 20);
    EXPECT_EQ(time->getHour(), 18);
    EXPECT_EQ(grid->getSelectedCell(), cellOfDay(3));
    EXPECT_EQ(cellOfDay(3)->getBackGroundImageOpacity(), 255);
    EXPECT_EQ(cellOfDay(20)->getBackGroundImageOpacity(), 0);
    EXPECT_FALSE(grid->getNextButton()->isVisible());
}

TEST_F(CalenderViewGLTest, ARangeMarksItsEndsItsInsideAndToday) {
    auto start = at(2024, 5, 5, 0, 0);
    auto end = at(2024, 5, 9, 0, 0);
    calendar->updateLayout(start.get(), end.get());
    EXPECT_EQ(grid->getTitle(), "2024 / May");
    EXPECT_EQ(cellOfDay(5)->getStatus(), DATE_CELL_RANGE_START);
    for (int day = 6; day <= 8; ++day) {
        EXPECT_EQ(cellOfDay(day)->getStatus(), DATE_CELL_RANGE_INSIDE) << day;
    }
    EXPECT_EQ(cellOfDay(9)->getStatus(), DATE_CELL_RANGE_END);
    EXPECT_EQ(cellOfDay(15)->getStatus(), DATE_CELL_TODAY);
    EXPECT_EQ(cellOfDay(4)->getStatus(), DATE_CELL_SHOWN_MONTH);
    EXPECT_EQ(grid->getDateCellByIndex(0)->getStatus(), DATE_CELL_OTHER_MONTH);
    // The range stays marked through month moves.
    tap(centreOf(grid->getLastButton()));
    tap(centreOf(grid->getNextButton()));
    EXPECT_EQ(cellOfDay(7)->getStatus(), DATE_CELL_RANGE_INSIDE);
    // Marked days can be chosen like any other.
    tap(centreOf(cellOfDay(7)));
    EXPECT_EQ(chosen()->getDay(), 7);
}

// The weekday names stand on the pop-up's dark background: they are drawn
// light, as the days are, so that they can be read.
TEST_F(CalenderViewGLTest, TheWeekdayNamesAreLightOnTheDarkBackground) {
    frame();
    const Size size = grid->getContentSize();
    const float rowHeight = size.height / 8.5f;
    const Vec2 from = grid->convertToWorldSpace(Vec2(0, 6 * rowHeight));
    const Vec2 to = grid->convertToWorldSpace(Vec2(size.width, 7 * rowHeight));
    auto grey = [](const Rgba& p) { return (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255.0; };
    double darkest = 1, lightest = 0;
    for (float y = from.y + 1; y < to.y - 1; y += 1) {
        for (float x = from.x + 1; x < to.x - 1; x += 1) {
            const double value = grey(pixel(x, y));
            darkest = std::min(darkest, value);
            lightest = std::max(lightest, value);
        }
    }
    const double background = grey(pixel(from.x + 2, from.y + 2)); // a corner of the row, free of text
    screenshot("calendar-weekdays.png");
    EXPECT_LT(background, 0.35) << "the pop-up's background is dark";
    EXPECT_GT(lightest, 0.8) << "the weekday names are drawn light";
    EXPECT_GT(darkest, background - 0.1) << "nothing in the row is drawn darker than the background";
}

} // namespace
} // namespace tess::test
