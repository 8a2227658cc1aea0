// Blink, fade and tint: visibility slices and restoring, byte results
// truncated and wrapped to eight bits, and fades that reverse to the
// opacity their partner started from.
#include "engine/2d/ActionInterval.h"

#include "engine/2d/Node.h"

#include "tests/engine/2d/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

class ActionVisualTest : public test::ActionTest {};

TEST_F(ActionVisualTest, BlinkHidesInTheFirstHalfOfEachSliceAndRestoresAfter) {
    // Blink ends in a shown half, so a node that was hidden beforehand is the case that proves the
    // old visibility is put back.
    for (bool visibleBefore : {true, false}) {
        Node* node = makeNode();
        node->setVisible(visibleBefore);
        run(Blink::create(1.0f, 3), node);
        struct Step {
            // Steps add up, giving times 0, 0.1, 0.2, 0.4 and 0.6. At 0.4 the second slice is
            // about 0.07 old, so the node is hidden; at 0.6 it is about 0.27 old, so the node is
            // shown.
            float dt;
            bool visible;
        };
        // Slices of 1/3: hidden below 1/6 of each, shown above.
        for (Step step : {Step{0.0f, false}, Step{0.1f, false}, Step{0.1f, true}, Step{0.2f, false},
                          Step{0.2f, true}}) {
            frames({step.dt});
            EXPECT_EQ(node->isVisible(), step.visible) << visibleBefore;
        }
        // Brings the total to the full 1 s, where the action stops and restores the node.
        frames({0.4f});
        EXPECT_EQ(node->isVisible(), visibleBefore);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    }
}

TEST_F(ActionVisualTest, BlinkStoppedEarlyOrWithNoBlinksRestoresTheVisibility) {
    Node* node = makeNode();
    // Zero blinks is accepted, but the node does not stay visible: it is still hidden at 0.9 s and
    // comes back once the action has ended.
    Blink* none = Blink::create(1.0f, 0);
    run(none, node);
    frames({0.0f, 0.5f, 0.4f});
    EXPECT_FALSE(node->isVisible());
    frames({0.2f});
    EXPECT_TRUE(node->isVisible());

    Blink* blink = Blink::create(1.0f, 2);
    // Driven by hand, without the manager, so that stop() can come in the middle. The order
    // matters: the visibility to restore has to be taken at the start, before the first update
    // hides the node.
    blink->startWithTarget(node);
    blink->update(0.1f);
    EXPECT_FALSE(node->isVisible());
    blink->stop();
    EXPECT_TRUE(node->isVisible());

    Blink* reversed = blink->reverse();
    EXPECT_EQ(reversed->getDuration(), 1.0f);
    reversed->startWithTarget(node);
    // With two blinks a slice is 0.5 long and the node shows from 0.25. Being visible at 0.3
    // therefore proves that the blink count was carried over, since one blink would still hide it.
    reversed->update(0.3f);
    EXPECT_TRUE(node->isVisible());

    test::LogCapture log;
    EXPECT_EQ(Blink::create(1.0f, -1), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: blinks should be >= 0"));
}

TEST_F(ActionVisualTest, FadeToTruncatesTowardZero) {
    struct Row {
        uint8_t from;
        uint8_t to;
        // May exceed 1, as an overshooting ease would pass it; update() is called directly to
        // allow that.
        float t;
        uint8_t expected;
    };
    // Half of 255 is 127.5 and is cut to 127. At 1.1, 0 to 255 gives 280.5, cut to 280, and 280 -
    // 256 = 24. The way down gives -25.5, cut to -25, and 256 - 25 = 231.
    const Row rows[] = {
        {0, 255, 0.5f, 127}, {255, 0, 0.5f, 127}, {100, 200, 0.25f, 125}, {0, 255, 1.0f, 255},
        // Overshoot from an ease wraps to the low eight bits.
        {0, 255, 1.1f, 24},  {255, 0, 1.1f, 231},
    };
    for (const Row& row : rows) {
        Node* node = makeNode();
        node->setOpacity(row.from);
        FadeTo* fade = FadeTo::create(1.0f, row.to);
        fade->startWithTarget(node);
        fade->update(row.t);
        EXPECT_EQ(node->getOpacity(), row.expected) << int(row.from) << "->" << int(row.to) << " at " << row.t;
    }
}

TEST_F(ActionVisualTest, FadeInAndOutReverseToTheOpacityTheyStartedFrom) {
    struct Row {
        const char* what;
        bool fadeIn;
        uint8_t before;
        uint8_t after;
    };
    for (Row row : {Row{"in", true, 100, 255}, Row{"out", false, 100, 0}}) {
        Node* node = makeNode();
        // Holds the node across the drain() below, as it is used again afterwards. The matching
        // release() ends the loop body.
        node->retain();
        node->setOpacity(row.before);
        FadeTo* fade = row.fadeIn ? static_cast<FadeTo*>(FadeIn::create(1.0f)) : FadeOut::create(1.0f);
        fade->retain();
        run(fade, node);
        frames({0.0f, 1.0f});
        EXPECT_EQ(node->getOpacity(), row.after) << row.what;

        // Taken after the fade has run, so the opacity of 100 it started from is already known to
        // it.
        FadeTo* back = fade->reverse();
        back->retain();
        // The reverse keeps its partner alive: drop every other hold on it.
        fade->release();
        drain();
        run(back, node);
        frames({0.0f, 0.5f});
        // Integer division cuts 355 / 2 to 177, just as the fade cuts 177.5; the fade-out case
        // gives 50.
        EXPECT_EQ(node->getOpacity(), (row.before + row.after) / 2) << row.what;
        frames({0.5f});
        EXPECT_EQ(node->getOpacity(), row.before) << row.what;

        // A clone of the reversed fade has no partner: it goes all the way.
        node->setOpacity(row.before);
        // Starting at 100, the clone of a reversed fade-in goes to 0 and that of a reversed
        // fade-out goes to 255, not back to 100.
        run(back->clone(), node);
        frames({0.0f, 1.0f});
        EXPECT_EQ(node->getOpacity(), row.fadeIn ? 0 : 255) << row.what;
        back->release();
        node->release();
    }
}

TEST_F(ActionVisualTest, TintsMoveEachChannelAndWrap) {
    Node* node = makeNode();
    node->setColor(Color3B(255, 0, 0));
    TintTo* tint = TintTo::create(1.0f, Color3B(0, 0, 255));
    tint->startWithTarget(node);
    tint->update(0.5f);
    // Red falls and blue rises to 127.5, and both are cut to 127.
    EXPECT_EQ(node->getColor(), Color3B(127, 0, 127));
    tint->update(1.0f);
    EXPECT_EQ(node->getColor(), Color3B(0, 0, 255));

    node->setColor(Color3B(200, 10, 250));
    TintBy* by = TintBy::create(1.0f, 100, -20, 10);
    by->startWithTarget(node);
    by->update(0.5f);
    // Still inside the byte range: 200 + 50, 10 - 10 and 250 + 5. Wrapping first appears in the
    // full step.
    EXPECT_EQ(node->getColor(), Color3B(250, 0, 255));
    by->update(1.0f);
    // 300, -10 and 260 keep their low eight bits.
    EXPECT_EQ(node->getColor(), Color3B(44, 246, 4));

    // Wrapping loses nothing on the way back: 44 - 100 = -56 becomes 200, 246 + 20 = 266 becomes
    // 10, and 4 - 10 = -6 becomes 250.
    node->setColor(Color3B(44, 246, 4));
    run(by->reverse(), node);
    frames({0.0f, 1.0f});
    EXPECT_EQ(node->getColor(), Color3B(200, 10, 250));

    // The clone carries the deltas but takes its own start colour, so it adds (100, -20, 10) to
    // (0, 100, 0).
    TintBy* copy = by->clone();
    node->setColor(Color3B(0, 100, 0));
    run(copy, node);
    frames({0.0f, 1.0f});
    EXPECT_EQ(node->getColor(), Color3B(100, 80, 10));
}

TEST_F(ActionVisualTest, FadeToAndTintToCannotBeReversed) {
    // One capture serves both refusals, because each message names its own action.
    test::LogCapture log;
    EXPECT_EQ(FadeTo::create(1.0f, 10)->reverse(), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: reverse() not supported in FadeTo"));
    EXPECT_EQ(TintTo::create(1.0f, 1, 2, 3)->reverse(), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: reverse() not supported in TintTo"));
}

} // namespace
} // namespace tess
