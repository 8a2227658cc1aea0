// The date strip picker under taps, with the engine clock at Wednesday
// 15 May 2024, 10:30 UTC: "Last" steps back over a month's start, "Next"
// never passes today and hides there, the header pads the day to two
// digits, and an hour button reports the chosen day at that hour.
#include "app/widgets/SelectDateView.h"

#include "app/widgets/SelectDateItem.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

class SelectDateViewGLTest : public PickerGLTest {
protected:
    void SetUp() override {
        PickerGLTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // picker without a null check.
        ASSERT_NE(window, nullptr) << GLTestWindow::lastError();
        picker = SelectDateView::create(Size(600, 720));
        ASSERT_NE(picker, nullptr);
        picker->setPosition(Vec2(20, 60));
        picker->addSelectItemCallback([this](Ref* sender) { reports.push_back(sender); });
        scene->addChild(picker);
        frame();
    }
    Vec2 centreOf(Node* node) const {
        const Size& size = node->getContentSize();
        // The point is taken in the node's own space, so its place under the parent needs no
        // adding by hand: a 150 by 80 hour button gives (75, 40) before the conversion.
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    // Looks an hour button up by its tag, which equals its hour; the cast skips children of other
    // types. Null means no such button, and centreOf would dereference it.
    SelectDateItem* hourButton(int hour) const {
        for (Node* child : picker->getChildren()) {
            auto* item = dynamic_cast<SelectDateItem*>(child);
            if (item && item->getTag() == hour) {
                return item;
            }
        }
        return nullptr;
    }
    std::string header() const { return picker->getHeader()->getString(); }

    SelectDateView* picker = nullptr;
    std::vector<Ref*> reports;
};

TEST_F(SelectDateViewGLTest, StartsTodayWithNextHiddenAndTwentyFourHourButtons) {
    EXPECT_EQ(header(), "15 May 2024");
    EXPECT_FALSE(picker->getNextButton()->isVisible());
    // Today at the present hour, minutes and seconds 0.
    EXPECT_EQ(picker->getTime(), (kFixedNowSeconds - 30 * 60) * 1000LL);
    for (int hour = 0; hour < 24; ++hour) {
        SelectDateItem* item = hourButton(hour);
        ASSERT_NE(item, nullptr) << hour;
        EXPECT_EQ(item->getLabel()->getString(), std::to_string(hour) + ":00");
        EXPECT_EQ(item->getContentSize().width, 150);
        EXPECT_EQ(item->getContentSize().height, 80);
        // Four columns of 150 fill the width of 600, and hour / 4 is an integer division that
        // gives the row. Hour 7 is column 3, row 1: x 450, y 720 - 80 * 3.5 = 440.
        EXPECT_EQ(item->getPosition(), Vec2(hour % 4 * 150.0f, 720 - 80 * (hour / 4 + 2.5f)));
    }
    screenshot("date-strip-today.png");
}

TEST_F(SelectDateViewGLTest, LastCrossesIntoThePreviousMonthAndNextStopsAtToday) {
    for (int i = 0; i < 10; ++i) {
        tap(centreOf(picker->getLastButton()));
    }
    EXPECT_EQ(header(), "05 May 2024");
    EXPECT_TRUE(picker->getNextButton()->isVisible());
    for (int i = 0; i < 4; ++i) {
        tap(centreOf(picker->getLastButton()));
    }
    EXPECT_EQ(header(), "01 May 2024");
    tap(centreOf(picker->getLastButton()));
    EXPECT_EQ(header(), "30 April 2024");
    tap(centreOf(picker->getNextButton()));
    EXPECT_EQ(header(), "01 May 2024");

    // From 1 May, 14 taps reach the 15th and hide the button. The other 6 passes call the callback
    // directly, since a hidden button can't be tapped, and the date must hold.
    for (int i = 0; i < 20; ++i) {
        if (picker->getNextButton()->isVisible()) {
            tap(centreOf(picker->getNextButton()));
        } else {
            picker->rightButtonCallback(nullptr); // refused on today
        }
    }
    EXPECT_EQ(header(), "15 May 2024");
    EXPECT_FALSE(picker->getNextButton()->isVisible());
}

TEST_F(SelectDateViewGLTest, AnHourButtonReportsThatDayAtThatHour) {
    for (int i = 0; i < 3; ++i) {
        tap(centreOf(picker->getLastButton()));
    }
    tap(centreOf(hourButton(7)));
    ASSERT_EQ(reports.size(), 1u);
    // The sender is the picker and not the hour button, so a receiver reads day and hour from
    // getTime.
    EXPECT_EQ(reports[0], picker);
    EXPECT_EQ(header(), "12 May 2024");
    // 12 May 2024, 07:00:00 UTC.
    EXPECT_EQ(picker->getTime(), 1715497200LL * 1000);
    tap(centreOf(hourButton(23)));
    // The pick at 7 left the day alone, so hour 23 is 16 hours later on 12 May.
    EXPECT_EQ(picker->getTime(), (1715497200LL + 16 * 3600) * 1000);
    EXPECT_EQ(reports.size(), 2u);
}

} // namespace
} // namespace tess::test
