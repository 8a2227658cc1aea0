// The wheel column under a finger: slow drags snap to a row, quick drags
// throw the strip five rows on, a touch stops a throw, the strip wraps
// when cycling and clamps to its ends when not, and small first moves are
// ignored. The column is 100 by 300 (rows of 100) as in the time editor.
#include "app/widgets/EditCellScrollView.h"

#include "engine/ui/UIText.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tess::test {
namespace {

const Vec2 kOrigin(270, 276);

class EditCellScrollViewGLTest : public PickerGLTest {
protected:
    void SetUp() override {
        PickerGLTest::SetUp();
        ASSERT_NE(window, nullptr) << GLTestWindow::lastError();
        column = EditCellScrollView::create();
        ASSERT_NE(column, nullptr);
        column->loadLayout(Size(100, 300));
        column->setPosition(kOrigin);
        scene->addChild(column);
    }
    void fillRange(int current, int minimum, int maximum, bool cycle) {
        column->setType(TEXT_TYPE_NUMBER);
        column->setNumber(current, minimum, maximum);
        column->setCycle(cycle);
        column->updateData();
        column->setMovedEndCallback([this](Ref* sender) {
            ASSERT_EQ(sender, column);
            endedAt.push_back(column->getCurNumber());
        });
        frame();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (int i = 0; i < EditCellScrollView::kLabelCount; ++i) {
            all.push_back(column->getLabel(i)->getString());
        }
        return all;
    }
    // The text of the label standing in the middle band.
    std::string middleText() const {
        for (int i = 0; i < EditCellScrollView::kLabelCount; ++i) {
            Text* label = column->getLabel(i);
            const float y = column->convertToNodeSpace(label->convertToWorldSpace(Vec2::ZERO)).y;
            if (y > 100 && y < 200) {
                return label->getString();
            }
        }
        return "?";
    }
    float offset() const { return column->getContentNode()->getPositionY(); }
    Vec2 at(float x, float y) const { return kOrigin + Vec2(x, y); }

    using Text = tess::ui::Text;
    EditCellScrollView* column = nullptr;
    std::vector<int> endedAt;
};

TEST_F(EditCellScrollViewGLTest, ARangeOpensWithItsNeighboursAroundTheCurrentValue) {
    fillRange(0, 0, 59, true);
    EXPECT_EQ(texts(), (std::vector<std::string>{"58", "59", "00", "01", "02"}));
    EXPECT_EQ(column->getCurNumber(), 0);
    EXPECT_EQ(middleText(), "00");
    EXPECT_EQ(column->getRowHeight(), 100);
    EXPECT_FLOAT_EQ(column->getUpperBound(), 5900);
    EXPECT_FLOAT_EQ(column->getLowerBound(), 0);
    screenshot("wheel-column-at-00.png");
}

TEST_F(EditCellScrollViewGLTest, ASlowDragSnapsToTheNearestRow) {
    fillRange(0, 0, 59, true);
    // 130 units down in 0.7 s: not a throw; snaps back 30 to one row down.
    drag(at(50, 250), at(50, 120), 10, 0.07);
    EXPECT_FLOAT_EQ(offset(), -100);
    EXPECT_EQ(column->getCurNumber(), 59);
    EXPECT_EQ(middleText(), "59");
    EXPECT_EQ(endedAt, std::vector<int>{59});

    // 170 further down snaps on to two more rows: 57, then 58 above it.
    drag(at(50, 250), at(50, 80), 10, 0.07);
    EXPECT_FLOAT_EQ(offset(), -300);
    EXPECT_EQ(column->getCurNumber(), 57);
    EXPECT_EQ(middleText(), "57");
    screenshot("wheel-column-at-57.png");
}

TEST_F(EditCellScrollViewGLTest, AQuickDragThrowsFiveRowsAndSnaps) {
    fillRange(0, 0, 59, true);
    drag(at(50, 100), at(50, 140), 4, 0.05); // 40 up in 0.2 s
    EXPECT_TRUE(endedAt.empty());             // still flying
    step(0.25);
    EXPECT_GT(offset(), 40);
    EXPECT_LT(offset(), 540);
    step(0.3);
    EXPECT_FLOAT_EQ(offset(), 500);
    EXPECT_EQ(column->getCurNumber(), 5);
    EXPECT_EQ(middleText(), "05");
    EXPECT_EQ(endedAt, std::vector<int>{5});

    // Thrown down from there, over the wrap: 5 - 5 = 0, and on to 55.
    drag(at(50, 200), at(50, 160), 4, 0.05);
    step(0.6);
    EXPECT_EQ(column->getCurNumber(), 0);
    drag(at(50, 200), at(50, 160), 4, 0.05);
    step(0.6);
    EXPECT_EQ(column->getCurNumber(), 55);
    EXPECT_EQ(middleText(), "55");
}

TEST_F(EditCellScrollViewGLTest, ATouchStopsAThrowWhoseSnapStillComes) {
    fillRange(0, 0, 59, true);
    drag(at(50, 100), at(50, 140), 4, 0.05);
    step(0.2);
    touchBegin(at(50, 150)); // stops the flight here
    const float stopped = offset();
    step(0.1);
    EXPECT_FLOAT_EQ(offset(), stopped);
    EXPECT_TRUE(endedAt.empty());
    step(0.25); // 0.5 s after the throw began: the snap
    ASSERT_EQ(endedAt.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(static_cast<int>(offset()) % 100), 0);
    touchEnd(at(50, 150));
    frame();
    EXPECT_EQ(endedAt.size(), 1u); // a touch without a drag ends nothing
}

TEST_F(EditCellScrollViewGLTest, WithoutCyclingTheEndsAreEmptyAndReleasesClamp) {
    fillRange(0, 0, 59, false);
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "", "00", "01", "02"}));
    drag(at(50, 280), at(50, 30), 10, 0.07); // 250 down, past the first value
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_EQ(column->getCurNumber(), 0);
    EXPECT_EQ(endedAt, std::vector<int>{0});

    column->setShowString(58);
    column->resetLayout();
    frame();
    EXPECT_EQ(texts(), (std::vector<std::string>{"56", "57", "58", "59", ""}));
    drag(at(50, 20), at(50, 280), 10, 0.07); // 260 up, past the last value
    EXPECT_FLOAT_EQ(offset(), column->getUpperBound());
    EXPECT_FLOAT_EQ(offset(), 100);
    EXPECT_EQ(column->getCurNumber(), 59);
}

TEST_F(EditCellScrollViewGLTest, AFirstStepOfFiveUnitsIsIgnoredAndOfSixStartsTheDrag) {
    fillRange(10, 0, 59, true);
    touchBegin(at(50, 150));
    touchMove(at(50, 145));
    EXPECT_FALSE(column->isDragging());
    EXPECT_FLOAT_EQ(offset(), 0);
    touchMove(at(50, 139));
    EXPECT_TRUE(column->isDragging());
    EXPECT_FLOAT_EQ(offset(), -6);
    touchEnd(at(50, 139)); // released in the frame it began: drag time 0, no throw
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_EQ(endedAt, std::vector<int>{10});

    // Touches outside the column are not its own.
    touchBegin(at(-5, 150));
    touchMove(at(-5, 100));
    touchEnd(at(-5, 100));
    EXPECT_FLOAT_EQ(offset(), 0);
}

TEST_F(EditCellScrollViewGLTest, AListOfStringsTurnsAndWraps) {
    column->setType(TEXT_TYPE_STRING);
    for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) {
        column->pushbackString(day);
    }
    column->setShowString(0);
    column->updateData();
    frame();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Sat", "Sun", "Mon", "Tue", "Wed"}));
    EXPECT_EQ(column->getLabel(0)->getTag(), 5);
    drag(at(50, 250), at(50, 130), 10, 0.07); // one row down
    EXPECT_EQ(column->getCurNumber(), 6);
    EXPECT_EQ(middleText(), "Sun");
    EXPECT_EQ(column->getCurString(column->getCurNumber()), "Sun");
}

TEST_F(EditCellScrollViewGLTest, SteppingWrapsOnceWhenCyclingAndGivesNoValueOtherwise) {
    struct Case {
        TextType type;
        bool cycle;
        int value, steps;
        int down, up;
    };
    // Ranges run 1 to 24; lists hold three entries.
    const Case cases[] = {
        {TEXT_TYPE_NUMBER, true, 1, 1, 24, 2},   {TEXT_TYPE_NUMBER, true, 24, 1, 23, 1},
        {TEXT_TYPE_NUMBER, true, 3, 5, 22, 8},   {TEXT_TYPE_NUMBER, false, 3, 5, -1, 8},
        {TEXT_TYPE_NUMBER, false, 22, 5, 17, -1}, {TEXT_TYPE_STRING, true, 0, 1, 2, 1},
        {TEXT_TYPE_STRING, true, 0, 5, -2, 2},   {TEXT_TYPE_STRING, false, 2, 1, 1, -1},
        {TEXT_TYPE_NONE, true, 0, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.value) + " by " + std::to_string(c.steps));
        EditCellScrollView* wheel = EditCellScrollView::create();
        wheel->setType(c.type);
        wheel->setNumber(0, 1, 24);
        for (const char* entry : {"a", "b", "c"}) {
            wheel->pushbackString(entry);
        }
        wheel->setCycle(c.cycle);
        EXPECT_EQ(wheel->moveDown(c.value, c.steps), c.down);
        EXPECT_EQ(wheel->moveUp(c.value, c.steps), c.up);
    }
}

TEST_F(EditCellScrollViewGLTest, TextsOfValuesAndTheLogOfAnIndexOutsideTheList) {
    column->setType(TEXT_TYPE_NUMBER);
    column->setNumber(7, 0, 120);
    EXPECT_EQ(column->getCurString(7), "07");
    EXPECT_EQ(column->getCurString(120), "120");
    EXPECT_EQ(column->getCurString(-1), "");
    EXPECT_EQ(column->getTextNumber(), 121);
    column->setType(TEXT_TYPE_STRING);
    column->pushbackString("only");
    LogCapture log;
    EXPECT_EQ(column->getStringByIndex(1), "");
    EXPECT_EQ(column->getStringByIndex(-3), "");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"EditCellScrollView::getStringByIndex : index 1",
                                                     "EditCellScrollView::getStringByIndex : index -3"}));
    EXPECT_EQ(column->getCurString(0), "only");
    EXPECT_EQ(column->getMaxNumber(), 0);
    column->setType(TEXT_TYPE_NONE);
    EXPECT_EQ(column->getCurNumber(), 0);
    EXPECT_EQ(column->getTextNumber(), 0);
    column->updateData(); // nothing to fill
    EXPECT_EQ(column->getLabel(2)->getString(), "");
}

} // namespace
} // namespace tess::test
