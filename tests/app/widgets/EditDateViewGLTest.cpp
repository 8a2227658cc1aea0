// The wheel time editor under a finger, on the 640 by 853 window: an end
// time of 24:00 locks the minutes at 00 until the hour wheel turns away
// from 24; a start time runs 0 to 23 and never locks; releases outside the
// grey panel close the editor and hand the time back, releases on its edge
// or inside do not, and touches that begin on a wheel belong to the wheel.
#include "app/widgets/EditDateView.h"

#include "app/common/SGTime.h"
#include "app/widgets/EditDateCell.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tess::test {
namespace {

class EditDateViewGLTest : public PickerGLTest {
protected:
    // Opens the editor as the schedule editor does, at hour:minute.
    void open(bool endOfDay, int hour, int minute) {
        ASSERT_NE(window, nullptr) << GLTestWindow::lastError();
        editor = EditDateView::create(endOfDay);
        ASSERT_NE(editor, nullptr);
        editor->setName(endOfDay ? "End Time" : "Start Time");
        editor->addmonitorRemoveEvent([this](Ref* sender) {
            ASSERT_EQ(sender, editor);
            SGTime* time = editor->getTime();
            closedWith.push_back(fillStringByInt(time->getHour()) + ":" + fillStringByInt(time->getMinute()));
        });
        SGTime given;
        given.init();
        given.setHour(static_cast<unsigned short>(hour));
        given.setMinute(static_cast<unsigned short>(minute));
        editor->setTime(&given);
        editor->updateLayout();
        scene->addChild(editor);
        frame();
    }
    EditCellScrollView* hours() const { return editor->getHourCell()->getScrollView(); }
    EditCellScrollView* minutes() const { return editor->getMinuteCell()->getScrollView(); }
    // The middle of a wheel, in the window.
    Vec2 middleOf(EditCellScrollView* wheel) const { return wheel->convertToWorldSpace(Vec2(50, 150)); }
    // Turns a wheel one row: down brings the value before, up the next one.
    void turn(EditCellScrollView* wheel, int rows) {
        const Vec2 middle = middleOf(wheel);
        drag(middle + Vec2(0, rows * 50.0f), middle - Vec2(0, rows * 50.0f), 10, 0.07);
    }
    std::string middleText(EditCellScrollView* wheel) const {
        for (int i = 0; i < EditCellScrollView::kLabelCount; ++i) {
            tess::ui::Text* label = wheel->getLabel(i);
            const float y = wheel->convertToNodeSpace(label->convertToWorldSpace(Vec2::ZERO)).y;
            if (y > 100 && y < 200) {
                return label->getString();
            }
        }
        return "?";
    }

    EditDateView* editor = nullptr;
    std::vector<std::string> closedWith;
};

TEST_F(EditDateViewGLTest, HourTwentyFourLocksTheMinutesAtZero) {
    LogCapture log;
    open(true, 24, 0);
    EXPECT_EQ(middleText(hours()), "24");
    EXPECT_EQ(middleText(minutes()), "00");
    EXPECT_FALSE(minutes()->isTouchEnabled());
    EXPECT_TRUE(log.contains("m_pLeftCell->getCurNumber() : 24"));
    screenshot("wheel-editor-24-00.png");

    // A locked wheel does not turn: the touch lands on the editor.
    turn(minutes(), -1);
    EXPECT_EQ(middleText(minutes()), "00");
    EXPECT_EQ(editor->getMinuteCell()->getCurNumber(), 0);

    turn(hours(), 1); // down: 23
    EXPECT_EQ(editor->getHourCell()->getCurNumber(), 23);
    EXPECT_TRUE(minutes()->isTouchEnabled());
    turn(minutes(), -2); // up two rows: 02
    EXPECT_EQ(editor->getMinuteCell()->getCurNumber(), 2);
    EXPECT_EQ(middleText(minutes()), "02");
    screenshot("wheel-editor-23-02.png");

    turn(hours(), -1); // back up to 24: minutes jump to 00 and lock
    EXPECT_EQ(editor->getHourCell()->getCurNumber(), 24);
    EXPECT_FALSE(minutes()->isTouchEnabled());
    EXPECT_EQ(editor->getMinuteCell()->getCurNumber(), 0);
    EXPECT_EQ(middleText(minutes()), "00");
    EXPECT_TRUE(closedWith.empty());
}

TEST_F(EditDateViewGLTest, AStartTimeRunsFromZeroToTwentyThreeAndNeverLocks) {
    open(false, 0, 30);
    EXPECT_EQ(middleText(hours()), "00");
    EXPECT_EQ(hours()->getLabel(1)->getString(), "23");
    EXPECT_EQ(middleText(minutes()), "30");
    turn(hours(), 1);
    EXPECT_EQ(editor->getHourCell()->getCurNumber(), 23);
    EXPECT_TRUE(minutes()->isTouchEnabled());
    turn(hours(), -2);
    EXPECT_EQ(editor->getHourCell()->getCurNumber(), 1);
    EXPECT_TRUE(minutes()->isTouchEnabled());
}

TEST_F(EditDateViewGLTest, AnEndOfDayEditorGivenMidnightShowsZeroUntilItsLabelIsRecycled) {
    open(true, 0, 15);
    EXPECT_EQ(middleText(hours()), "00");
    EXPECT_EQ(hours()->getLabel(1)->getString(), "23");
    EXPECT_EQ(hours()->getLabel(3)->getString(), "01");
    EXPECT_TRUE(minutes()->isTouchEnabled());
}

TEST_F(EditDateViewGLTest, AReleaseOutsideThePanelClosesAndHandsTheTimeBack) {
    open(false, 7, 45);
    const Rect panel = editor->getChildByName("bg")->getBoundingBox(); // (64, 255.9) 512 x 341.2
    const float midY = panel.getMinY() + panel.size.height / 2;
    tap(Vec2(panel.getMinX(), midY)); // on the edge: inside
    tap(Vec2(panel.getMaxX(), midY));
    tap(Vec2(panel.getMinX() + 10, midY));
    EXPECT_EQ(editor->getParent(), scene);

    // A touch that begins on a wheel is the wheel's, wherever it ends.
    touchBegin(middleOf(minutes()));
    touchEnd(Vec2(20, 20));
    frame();
    EXPECT_EQ(editor->getParent(), scene);
    // Begun inside the panel, released outside: closes.
    editor->retain();
    touchBegin(Vec2(panel.getMinX() + 10, midY));
    touchEnd(Vec2(panel.getMinX() - 1, midY));
    frame();
    EXPECT_EQ(editor->getParent(), nullptr);
    EXPECT_EQ(closedWith, std::vector<std::string>{"07:45"});
    // The value is the editor's own, dated when it was made.
    SGTime* time = editor->getTime();
    EXPECT_EQ(time, editor->getTime());
    EXPECT_EQ(time->getDay(), 15);
    EXPECT_EQ(time->getMonth(), 5);
    editor->release();
}

TEST_F(EditDateViewGLTest, NothingBehindTheEditorReceivesTouches) {
    int behind = 0;
    auto* backdrop = tess::ui::Layout::create();
    backdrop->setContentSize(Size(640, 853));
    backdrop->setTouchEnabled(true);
    backdrop->addClickEventListener([&](Ref*) { ++behind; });
    scene->addChild(backdrop);
    open(false, 12, 0);
    tap(Vec2(320, 700)); // outside the panel: closes, and nothing else
    EXPECT_EQ(behind, 0);
    EXPECT_EQ(closedWith, std::vector<std::string>{"12:00"});
    tap(Vec2(320, 700)); // the editor is gone
    EXPECT_EQ(behind, 1);
}

} // namespace
} // namespace tess::test
