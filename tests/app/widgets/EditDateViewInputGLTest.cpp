// The wheel time editor in a real window, its wheels thrown with the mouse
// through the window's own pointer callbacks: an end time at 24:00 keeps
// its minutes locked at 00, a throw of the hour wheel frees them, a throw
// back locks them again, and a click outside the panel hands the time back.
#include "app/widgets/EditDateView.h"

#include "app/common/SGTime.h"
#include "app/widgets/EditDateCell.h"
#include "tests/app/widgets/FrameTestSupport.h"

namespace tess::test {
namespace {

class EditDateViewInputTest : public FrameInputTest {
protected:
    void SetUp() override {
        FrameInputTest::SetUp();
        ASSERT_NE(view, nullptr);
        editor = EditDateView::create(true);
        ASSERT_NE(editor, nullptr);
        editor->addmonitorRemoveEvent([this](Ref*) {
            SGTime* time = editor->getTime();
            closedWith.push_back(fillStringByInt(time->getHour()) + ":" + fillStringByInt(time->getMinute()));
        });
        SGTime given;
        given.init();
        given.setHour(24);
        given.setMinute(0);
        editor->setTime(&given);
        editor->updateLayout();
        scene->addChild(editor, 100);
        frame();
    }
    Vec2 middleOf(EditDateCell* cell) const { return cell->convertToWorldSpace(Vec2(50, 150)); }
    // A quick flick: 40 units in two frames (a quarter second).
    void flick(EditDateCell* cell, float dy) {
        const Vec2 from = middleOf(cell);
        pointerTo(from);
        leftButton(true);
        for (int i = 1; i <= 2; ++i) {
            moveTo(from + Vec2(0, dy * i / 2));
        }
        leftButton(false);
        runFor(0.75f); // the throw's half second and its snap
    }

    EditDateView* editor = nullptr;
    std::vector<std::string> closedWith;
};

TEST_F(EditDateViewInputTest, ThrowingTheHourWheelUnlocksAndLocksTheMinutes) {
    EXPECT_EQ(editor->getHourCell()->getCurNumber(), 24);
    EXPECT_FALSE(editor->getMinuteCell()->getScrollView()->isTouchEnabled());
    flick(editor->getHourCell(), 40); // up: five rows on, wrapping past 24
    EXPECT_EQ(editor->getHourCell()->getCurNumber(), 5);
    EXPECT_TRUE(editor->getMinuteCell()->getScrollView()->isTouchEnabled());
    flick(editor->getMinuteCell(), -40); // down: five rows back from 00
    EXPECT_EQ(editor->getMinuteCell()->getCurNumber(), 55);
    screenshot("wheel-editor-window-05-55");
    flick(editor->getHourCell(), -40); // back down to 24
    EXPECT_EQ(editor->getHourCell()->getCurNumber(), 24);
    EXPECT_EQ(editor->getMinuteCell()->getCurNumber(), 0);
    EXPECT_FALSE(editor->getMinuteCell()->getScrollView()->isTouchEnabled());

    editor->retain();
    click(Vec2(320, 60)); // below the panel
    EXPECT_EQ(closedWith, std::vector<std::string>{"24:00"});
    EXPECT_EQ(editor->getParent(), nullptr);
    editor->release();
}

} // namespace
} // namespace tess::test
