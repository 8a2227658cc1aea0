// The draggable switch driven by touches through the window: taps flip it,
// drags move the knob by steps longer than 10 units within the track and
// the last counted step decides, a cancelled touch changes nothing, and
// setting the state from code never calls back.
#include "app/widgets/SwitchButton.h"

#include "tests/app/widgets/WidgetsTestSupport.h"

#include <algorithm>

namespace tess::test {
namespace {

class SwitchButtonInputGLTest : public RowsGLTest {
protected:
    void SetUp() override {
        RowsGLTest::SetUp();
        picture("track.png", 120, 40, "#3060c0");
        picture("knob.png", 40, 40, "#f0f0f0");
    }
    SwitchButton* make(bool state) {
        SwitchButton* button = SwitchButton::create(
            [this](Ref* sender) {
                senders.push_back(sender);
                states.push_back(static_cast<SwitchButton*>(sender)->getState());
            },
            state, "ON", "OFF", "track.png", "knob.png");
        button->setPosition(Vec2(320, 400));
        scene->addChild(button);
        frame();
        return button;
    }
    // Scene points of the switch's left and right knob rests.
    Vec2 leftRest(SwitchButton* b) const { return b->convertToWorldSpace(Vec2(knob(b) / 2, 20)); }
    Vec2 rightRest(SwitchButton* b) const {
        return b->convertToWorldSpace(Vec2(b->getContentSize().width - knob(b) / 2, 20));
    }
    static float knob(SwitchButton* b) { return b->getKnob()->getContentSize().width; }

    std::vector<Ref*> senders;
    std::vector<bool> states;
};

TEST_F(SwitchButtonInputGLTest, TheKnobFitsTheWiderLabelAndTheTrackGivesTheHeight) {
    SwitchButton* button = make(false);
    const float on = button->getOnText()->getContentSize().width;
    const float off = button->getOffText()->getContentSize().width;
    EXPECT_GT(off, on);
    EXPECT_SIZE_EQ(std::max(on, off) + 44, 40, button->getKnob()->getContentSize());
    EXPECT_SIZE_EQ(std::max(on, off) + 74, 40, button->getContentSize());
    EXPECT_EQ(button->getOnText()->getColor(), Color3B::BLACK);
    EXPECT_FLOAT_EQ(button->getOnText()->getFontSize(), 30);
    // Off: knob at the right end with the off label.
    EXPECT_FALSE(button->getState());
    EXPECT_FLOAT_EQ(button->getKnob()->getPositionX(), button->getContentSize().width - knob(button) / 2);
    EXPECT_TRUE(button->getOffText()->isVisible());
    EXPECT_FALSE(button->getOnText()->isVisible());
    screenshot("switch_button_off.png");
}

TEST_F(SwitchButtonInputGLTest, ATapFlipsTheSwitchAndCallsBackOnce) {
    SwitchButton* button = make(false);
    tapOn(button);
    EXPECT_TRUE(button->getState());
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], button);
    EXPECT_EQ(states, std::vector<bool>{true}); // stored before the call
    EXPECT_FLOAT_EQ(button->getKnob()->getPositionX(), knob(button) / 2);
    EXPECT_TRUE(button->getOnText()->isVisible());
    EXPECT_FALSE(button->getOffText()->isVisible());
    screenshot("switch_button_on.png");

    tapOn(button);
    EXPECT_FALSE(button->getState());
    EXPECT_EQ(states, (std::vector<bool>{true, false}));

    // Slow movement (steps of 10 or less) is a tap too.
    const Vec2 start = centreOf(button);
    touchBegin(start);
    for (int i = 1; i <= 4; ++i) {
        touchMove(start + Vec2(10.0f * i, 0));
        EXPECT_FLOAT_EQ(button->getKnob()->getPositionX(), button->getContentSize().width - knob(button) / 2);
    }
    touchEnd(start + Vec2(40, 0));
    frame();
    EXPECT_TRUE(button->getState());
    EXPECT_EQ(states.size(), 3u);
}

TEST_F(SwitchButtonInputGLTest, DraggingMovesTheKnobWithinTheTrackAndTheLastStepDecides) {
    SwitchButton* button = make(true);
    const float width = button->getContentSize().width;
    const float half = knob(button) / 2;
    // On, dragged to the right in steps of 12: the knob and the on label follow.
    Vec2 at = leftRest(button);
    touchBegin(at);
    at.x += 12;
    touchMove(at);
    EXPECT_NEAR(button->getKnob()->getPositionX(), half + 12, 0.1);
    EXPECT_NEAR(button->getOnText()->getPositionX(), half + 12, 0.1);
    EXPECT_FLOAT_EQ(button->getOffText()->getPositionX(), width - half); // the hidden label stays
    for (int i = 0; i < 5; ++i) {
        at.x += 12;
        touchMove(at);
        EXPECT_LE(button->getKnob()->getPositionX(), width - half);
    }
    EXPECT_FLOAT_EQ(button->getKnob()->getPositionX(), width - half);
    touchEnd(at);
    frame();
    EXPECT_FALSE(button->getState());
    EXPECT_EQ(states, std::vector<bool>{false});
    EXPECT_FLOAT_EQ(button->getKnob()->getPositionX(), width - half);
    EXPECT_FLOAT_EQ(button->getOnText()->getPositionX(), half);

    // Off, dragged right then back left by a counted step: on.
    at = rightRest(button);
    touchBegin(at);
    touchMove(at + Vec2(20, 0));
    touchMove(at + Vec2(-5, 0));
    EXPECT_NEAR(button->getKnob()->getPositionX(), width - half - 25, 0.1);
    touchEnd(at + Vec2(-5, 0));
    frame();
    EXPECT_TRUE(button->getState());
    EXPECT_EQ(states, (std::vector<bool>{false, true}));

    // On, dragged further to the left: stays on, still calls back.
    at = leftRest(button);
    touchBegin(at);
    touchMove(at + Vec2(-15, 0));
    EXPECT_FLOAT_EQ(button->getKnob()->getPositionX(), half);
    touchEnd(at + Vec2(-15, 0));
    frame();
    EXPECT_TRUE(button->getState());
    EXPECT_EQ(states, (std::vector<bool>{false, true, true}));
}

TEST_F(SwitchButtonInputGLTest, ACancelledTouchOrAStateFromCodeCallsNothing) {
    SwitchButton* button = make(false);
    const Vec2 at = rightRest(button);
    touchBegin(at);
    touchMove(at + Vec2(-20, 0));
    EXPECT_LT(button->getKnob()->getPositionX(), button->getContentSize().width - knob(button) / 2);
    touchCancel(at + Vec2(-20, 0));
    frame();
    EXPECT_FALSE(button->getState());
    EXPECT_TRUE(senders.empty());
    EXPECT_FLOAT_EQ(button->getKnob()->getPositionX(), button->getContentSize().width - knob(button) / 2);

    button->setState(true);
    EXPECT_TRUE(button->getState());
    EXPECT_FLOAT_EQ(button->getKnob()->getPositionX(), knob(button) / 2);
    EXPECT_TRUE(button->getOnText()->isVisible());
    EXPECT_TRUE(senders.empty());

    // Without a callback the state still flips.
    SwitchButton* silent = SwitchButton::create(nullptr, false, "YES", "NO", "track.png", "knob.png");
    silent->setPosition(Vec2(320, 200));
    scene->addChild(silent);
    frame();
    tapOn(silent);
    EXPECT_TRUE(silent->getState());
}

} // namespace
} // namespace tess::test
