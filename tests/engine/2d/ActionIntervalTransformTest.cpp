// The geometry actions: start, middle and end values of every To and By
// action, their reverses and clones, the shorter-turn and skew wrapping,
// jumps, Bezier paths and moves that stack with other movers.
#include "engine/2d/ActionInterval.h"

#include "engine/2d/Node.h"

#include "tests/engine/2d/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace tess {
namespace {

using Reader = std::function<Vec3(Node*)>;

Vec3 position(Node* node) {
    return node->getPosition3D();
}
// RotateTo and RotateBy can turn X and Y by different angles, so both skew angles are read instead
// of one rotation value. The z slot is fixed at 0, and the rows that use this reader expect 0
// there.
Vec3 rotation(Node* node) {
    return Vec3(node->getRotationSkewX(), node->getRotationSkewY(), 0);
}
Vec3 rotation3D(Node* node) {
    return node->getRotation3D();
}
Vec3 skew(Node* node) {
    return Vec3(node->getSkewX(), node->getSkewY(), 0);
}
Vec3 scale(Node* node) {
    return Vec3(node->getScaleX(), node->getScaleY(), node->getScaleZ());
}

// Each row: how the node starts, the action (2 s), what to read, the values
// at t = 0, 0.5 and 1, and whether it is a By action (which reverses back to
// the start).
struct TransformCase {
    // Also becomes the suffix of the generated test name, so GoogleTest needs it to be unique and
    // made of letters, digits or underscores.
    const char* name;
    // Called on a new node for each run, and once more at the end to rebuild the state that a
    // reversed action must return to.
    std::function<void(Node*)> prepare;
    std::function<ActionInterval*()> make;
    Reader read;
    // Read after the action's first zero-length frame, not straight after prepare, so it holds the
    // start as the action has adjusted it. A node prepared at 720 degrees reads 0 here.
    Vec3 start;
    Vec3 middle;
    Vec3 end;
    // When false, reverse() must return null and log exactly one line. When true, the reverse must
    // lead back to what prepare set.
    bool reversible;
};

// The tolerance of 1e-3 absorbs float rounding from interpolation. The row name and the phase are
// added to the failure text because every row shares these three checks.
void expectNear(const Vec3& actual, const Vec3& expected, const char* name, const char* when) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << name << " " << when;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << name << " " << when;
    EXPECT_NEAR(actual.z, expected.z, 1e-3) << name << " " << when;
}

class ActionTransformTableTest : public test::ActionTest, public ::testing::WithParamInterface<TransformCase> {
protected:
    // Runs the action from a freshly prepared node through t = 0, 0.5, 1.
    Node* runThrough(ActionInterval* action, const TransformCase& row) {
        // A new node for each call keeps one run's end values from leaking into the next run's
        // start.
        Node* node = makeNode();
        row.prepare(node);
        run(action, node);
        // The zero-length frame gives the t = 0 reading. The two one-second frames that follow
        // bring the 2 s action to t = 0.5 and then t = 1, so each row's action has to last 2 s for
        // the middle value to match.
        frames({0.0f});
        expectNear(row.read(node), row.start, row.name, "start");
        frames({1.0f});
        expectNear(row.read(node), row.middle, row.name, "middle");
        frames({1.0f});
        expectNear(row.read(node), row.end, row.name, "end");
        // A finished action must have left the manager by now. The caller runs the reverse on the
        // returned node, and a leftover action would go on changing it.
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0) << row.name;
        return node;
    }
};

// Every row goes through the same sequence: a clone of the unused action, the action itself, the
// action a second time, then its reverse. The clone runs first, so it is taken before the original
// has recorded any start values.
TEST_P(ActionTransformTableTest, StartMiddleEndCloneAndReverse) {
    // The test body is shared by all rows, so the refusal messages of all six To families are
    // declared before the row is looked at. A single row produces at most one of them, and a By
    // row produces none.
    test::LogCapture::expectBrokenPrecondition("reverse() not supported in ScaleTo");
    test::LogCapture::expectBrokenPrecondition("BezierTo doesn't support the 'reverse' method");
    test::LogCapture::expectBrokenPrecondition("reverse() not supported in JumpTo");
    test::LogCapture::expectBrokenPrecondition("reverse() not supported in SkewTo");
    test::LogCapture::expectBrokenPrecondition("reverse() not supported in MoveTo");
    test::LogCapture::expectBrokenPrecondition("RotateTo doesn't support the 'reverse' method");
    const TransformCase& row = GetParam();
    ActionInterval* action = row.make();
    ASSERT_NE(action, nullptr) << row.name;
    runThrough(action->clone(), row);
    // This node is kept because it now rests at the row's end value, which is where the reversed
    // action has to begin.
    Node* node = runThrough(action, row);
    // Started again, the same object takes its start values afresh.
    runThrough(action, row);

    // The capture opens after the three runs, so the line count below covers reverse() alone.
    test::LogCapture log;
    ActionInterval* reversed = action->reverse();
    if (!row.reversible) {
        EXPECT_EQ(reversed, nullptr) << row.name;
        EXPECT_EQ(log.lines().size(), 1u) << row.name;
        return;
    }
    ASSERT_NE(reversed, nullptr) << row.name;
    run(reversed, node);
    // One frame of 2 s takes the reverse straight to its end; its middle values are not checked
    // here.
    frames({0.0f, 2.0f});
    // A second prepared node supplies the expected reading, so the comparison is with the state
    // before any action ran. RotateByDifferentAngles, for example, has to come back from (40, 50)
    // to (10, 20).
    Node* fresh = makeNode();
    row.prepare(fresh);
    expectNear(row.read(node), row.read(fresh), row.name, "reversed");
}

// RotateTo reduces the start to within one turn, keeps its sign, and leaves the end unreduced.
// From 350 to 10 the turn is +20, so the node passes 360 and stops at 370. From -190 to 0 the
// plain difference of 190 exceeds a half turn and becomes -170, giving -275 and then -360. Exactly
// 180 either way is kept as it is. In the JumpTo row the middle height is 10 + half of the 20 rise
// + the full hop of 20 = 40. ScaleTo with two factors takes z from 4 to 1, hence 2.5 half-way.
const TransformCase kTransformCases[] = {
    {"RotateToPlain", [](Node* n) { n->setRotation(0); }, [] { return RotateTo::create(2, 90); }, rotation,
     {0, 0, 0}, {45, 45, 0}, {90, 90, 0}, false},
    {"RotateToShorterWayUp", [](Node* n) { n->setRotation(350); }, [] { return RotateTo::create(2, 10); }, rotation,
     {350, 350, 0}, {360, 360, 0}, {370, 370, 0}, false},
    {"RotateToShorterWayDown", [](Node* n) { n->setRotation(-190); }, [] { return RotateTo::create(2, 0); },
     rotation, {-190, -190, 0}, {-275, -275, 0}, {-360, -360, 0}, false},
    {"RotateToNormalisesTheStart", [](Node* n) { n->setRotation(720); }, [] { return RotateTo::create(2, 90); },
     rotation, {0, 0, 0}, {45, 45, 0}, {90, 90, 0}, false},
    {"RotateToExactHalfTurnUp", [](Node* n) { n->setRotation(10); }, [] { return RotateTo::create(2, 190); },
     rotation, {10, 10, 0}, {100, 100, 0}, {190, 190, 0}, false},
    {"RotateToExactHalfTurnDown", [](Node* n) { n->setRotation(0); }, [] { return RotateTo::create(2, -180); },
     rotation, {0, 0, 0}, {-90, -90, 0}, {-180, -180, 0}, false},
    {"RotateToTwoAngles", [](Node* n) { n->setRotation(0); }, [] { return RotateTo::create(2, 30, 60); }, rotation,
     {0, 0, 0}, {15, 30, 0}, {30, 60, 0}, false},
    {"RotateTo3D", [](Node* n) { n->setRotation3D(Vec3(0, 0, 0)); },
     [] { return RotateTo::create(2, Vec3(40, 80, 120)); }, rotation3D, {0, 0, 0}, {20, 40, 60}, {40, 80, 120},
     false},
    {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(2, 90); }, rotation,
     {10, 10, 0}, {55, 55, 0}, {100, 100, 0}, true},
    {"RotateByDifferentAngles",
     [](Node* n) {
         // Unequal starting angles show that the single 30 degree delta is added to each axis
         // separately: 10 becomes 40 and 20 becomes 50.
         n->setRotationSkewX(10);
         n->setRotationSkewY(20);
     },
     [] { return RotateBy::create(2, 30); }, rotation, {10, 20, 0}, {25, 35, 0}, {40, 50, 0}, true},
    {"RotateBy3D", [](Node* n) { n->setRotation3D(Vec3(0, 0, 0)); },
     [] { return RotateBy::create(2, Vec3(10, 20, 30)); }, rotation3D, {0, 0, 0}, {5, 10, 15}, {10, 20, 30}, true},
    {"MoveByKeepsZ", [](Node* n) { n->setPosition3D(Vec3(10, 10, 5)); },
     [] { return MoveBy::create(2, Vec2(100, 50)); }, position, {10, 10, 5}, {60, 35, 5}, {110, 60, 5}, true},
    {"MoveBy3D", [](Node* n) { n->setPosition3D(Vec3(0, 0, 0)); },
     [] { return MoveBy::create(2, Vec3(2, 4, 6)); }, position, {0, 0, 0}, {1, 2, 3}, {2, 4, 6}, true},
    {"MoveTo", [](Node* n) { n->setPosition(10, 10); }, [] { return MoveTo::create(2, Vec2(110, 60)); }, position,
     {10, 10, 0}, {60, 35, 0}, {110, 60, 0}, false},
    {"SkewToWrapsXByHalfAndYByWholeTurns",
     [](Node* n) {
         // X is reduced by half turns, so 200 starts as 20 and falls to 0 through 10. Y is reduced
         // by whole turns and stays 200. Its difference of -200 is longer than a half turn and
         // becomes +160, so Y passes 280 and ends at 360 instead of 0.
         n->setSkewX(200);
         n->setSkewY(200);
     },
     [] { return SkewTo::create(2, 0, 0); }, skew, {20, 200, 0}, {10, 280, 0}, {0, 360, 0}, false},
    {"SkewBy", [](Node* n) { n->setSkewX(0); }, [] { return SkewBy::create(2, 10, 20); }, skew, {0, 0, 0},
     {5, 10, 0}, {10, 20, 0}, true},
    {"JumpByOneHop", [](Node* n) { n->setPosition(0, 0); },
     [] { return JumpBy::create(2, Vec2(100, 0), 20, 1); }, position, {0, 0, 0}, {50, 20, 0}, {100, 0, 0}, true},
    {"JumpTo", [](Node* n) { n->setPosition(0, 10); }, [] { return JumpTo::create(2, Vec2(100, 30), 20, 1); },
     position, {0, 10, 0}, {50, 40, 0}, {100, 30, 0}, false},
    {"BezierBy", [](Node* n) { n->setPosition(0, 0); },
     [] {
         // The three points are offsets from the node's start. At t = 0.5 the weights are 1/8,
         // 3/8, 3/8 and 1/8, so x = 37.5 + 12.5 = 50 and y = 18.75 + 18.75 = 37.5.
         _tsBezierConfig config;
         config.endPosition = Vec2(100, 0);
         config.controlPoint_1 = Vec2(0, 50);
         config.controlPoint_2 = Vec2(100, 50);
         return BezierBy::create(2, config);
     },
     position, {0, 0, 0}, {50, 37.5f, 0}, {100, 0, 0}, true},
    {"BezierTo", [](Node* n) { n->setPosition(10, 10); },
     [] {
         // Here the points are absolute. Less the start of (10, 10) they are the same offsets as
         // in the BezierBy row, so the middle is (50, 37.5) moved by (10, 10), which is (60,
         // 47.5).
         _tsBezierConfig config;
         config.endPosition = Vec2(110, 10);
         config.controlPoint_1 = Vec2(10, 60);
         config.controlPoint_2 = Vec2(110, 60);
         return BezierTo::create(2, config);
     },
     position, {10, 10, 0}, {60, 47.5f, 0}, {110, 10, 0}, false},
    {"ScaleTo", [](Node* n) { n->setScale(1); }, [] { return ScaleTo::create(2, 3); }, scale, {1, 1, 1},
     {2, 2, 2}, {3, 3, 3}, false},
    {"ScaleToTwoFactorsDrivesZToOne", [](Node* n) { n->setScaleZ(4); }, [] { return ScaleTo::create(2, 2, 3); },
     scale, {1, 1, 4}, {1.5f, 2, 2.5f}, {2, 3, 1}, false},
    {"ScaleByFactor", [](Node* n) { n->setScale(3); }, [] { return ScaleBy::create(2, 2); }, scale, {3, 3, 3},
     {4.5f, 4.5f, 4.5f}, {6, 6, 6}, true},
    {"ScaleByTwoFactors", [](Node* n) { n->setScale(1); }, [] { return ScaleBy::create(2, 2, 4); }, scale,
     {1, 1, 1}, {1.5f, 2.5f, 1}, {2, 4, 1}, true},
};

INSTANTIATE_TEST_SUITE_P(Families, ActionTransformTableTest, ::testing::ValuesIn(kTransformCases),
                         [](const ::testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

class ActionTransformTest : public test::ActionTest {};

// The table test counts the logged lines without reading them. This one ties each To action to its
// own wording, on actions that have not been started.
TEST_F(ActionTransformTest, ToActionsRefuseToReverseWithTheirMessage) {
    test::LogCapture::expectBrokenPrecondition("RotateTo doesn't support the 'reverse' method");
    test::LogCapture::expectBrokenPrecondition("reverse() not supported in MoveTo");
    test::LogCapture::expectBrokenPrecondition("reverse() not supported in SkewTo");
    test::LogCapture::expectBrokenPrecondition("reverse() not supported in JumpTo");
    test::LogCapture::expectBrokenPrecondition("BezierTo doesn't support the 'reverse' method");
    test::LogCapture::expectBrokenPrecondition("reverse() not supported in ScaleTo");
    struct Row {
        ActionInterval* action;
        const char* message;
    };
    // No points are filled in, because the BezierTo built from it is never run.
    _tsBezierConfig config;
    const Row rows[] = {
        {RotateTo::create(1, 10), "Assert failed: RotateTo doesn't support the 'reverse' method"},
        {MoveTo::create(1, Vec2(1, 1)), "Assert failed: reverse() not supported in MoveTo"},
        {SkewTo::create(1, 1, 1), "Assert failed: reverse() not supported in SkewTo"},
        {JumpTo::create(1, Vec2(1, 1), 1, 1), "Assert failed: reverse() not supported in JumpTo"},
        {BezierTo::create(1, config), "Assert failed: BezierTo doesn't support the 'reverse' method"},
        {ScaleTo::create(1, 2), "Assert failed: reverse() not supported in ScaleTo"},
    };
    for (const Row& row : rows) {
        // A new capture for each row means that a match has to come from this row's call and not
        // from an earlier one.
        test::LogCapture log;
        EXPECT_EQ(row.action->reverse(), nullptr);
        EXPECT_TRUE(log.contains(row.message)) << row.message;
    }
}

TEST_F(ActionTransformTest, ReversesCarryTheNegatedParameters) {
    Node* node = makeNode();
    // A z other than 0 tells a move that leaves z alone from one that writes 0 to it.
    node->setPosition3D(Vec3(0, 0, 7));
    // A 2-D move reverses to the negated 3-D delta, still leaving z alone.
    run(MoveBy::create(1, Vec2(30, 40))->reverse(), node);
    frames({0.0f, 1.0f});
    EXPECT_EQ(node->getPosition3D(), Vec3(-30, -40, 7));

    // Reversing swaps the control points and subtracts the end point from each: (100, 50) - (100,
    // 0) gives (0, 50), and (0, 50) - (100, 0) gives (-100, 50).
    _tsBezierConfig config;
    config.endPosition = Vec2(100, 0);
    config.controlPoint_1 = Vec2(0, 50);
    config.controlPoint_2 = Vec2(100, 50);
    // The reverse runs back along the same curve: (-100, 0) via (0, 50) and (-100, 50).
    node->setPosition(100, 0);
    run(BezierBy::create(2, config)->reverse(), node);
    // Half-way, x is 100 + 3/8 of -100 + 1/8 of -100 = 50, and y is 37.5, the same point the
    // forward curve crosses at its middle.
    frames({0.0f, 1.0f});
    EXPECT_FLOAT_EQ(node->getPosition().x, 50.0f);
    EXPECT_FLOAT_EQ(node->getPosition().y, 37.5f);
    frames({1.0f});
    EXPECT_NEAR(node->getPosition().x, 0.0f, 1e-4);
    EXPECT_NEAR(node->getPosition().y, 0.0f, 1e-4);
}

TEST_F(ActionTransformTest, MovesStackWithOtherMovers) {
    Node* node = makeNode();
    node->setPosition(0, 0);
    // Both moves run over the same frames. If either wrote start plus progress without regard to
    // outside changes, it would wipe out the other's share and the node would end on one axis
    // instead of at (100, 100).
    run(MoveBy::create(1, Vec2(100, 0)), node);
    run(MoveBy::create(1, Vec2(0, 100)), node);
    frames({0.0f, 0.5f, 0.5f});
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));

    // A MoveTo whose node is pushed half-way ends that far beside its goal.
    node->setPosition(0, 0);
    run(MoveTo::create(1, Vec2(50, 50)), node);
    frames({0.0f, 0.5f});
    // At half time the node is at (25, 25) and the push puts it at (35, 25). The remaining (25,
    // 25) is added from there, which gives (60, 50).
    node->setPosition(node->getPosition() + Vec2(10, 0));
    frames({0.5f});
    EXPECT_EQ(node->getPosition(), Vec2(60, 50));

    // Jumps and Bezier paths stack the same way.
    node->setPosition(0, 0);
    // With no jumps and no height the path is a plain line, so the push of 5 in y is the one thing
    // that can lift the node off it.
    run(JumpBy::create(1, Vec2(100, 0), 0, 0), node);
    frames({0.0f, 0.5f});
    node->setPosition(node->getPosition() + Vec2(0, 5));
    frames({0.5f});
    EXPECT_EQ(node->getPosition(), Vec2(100, 5));
}

TEST_F(ActionTransformTest, JumpsTouchTheLineAtTheirEndsAndPeakInTheMiddle) {
    Node* node = makeNode();
    node->setPosition(0, 0);
    run(JumpBy::create(1, Vec2(0, 0), 50, 2), node);
    // Two hops of height 50 share the second, so each lasts 0.5 s: peaks fall at 0.25 and 0.75,
    // and the node is back on the line at 0.5 and 1.
    const float expectedY[] = {0, 50, 0, 50, 0};
    frames({0.0f});
    EXPECT_FLOAT_EQ(node->getPosition().y, expectedY[0]);
    for (int quarter = 1; quarter <= 4; ++quarter) {
        frames({0.25f});
        EXPECT_NEAR(node->getPosition().y, expectedY[quarter], 1e-4) << quarter;
    }

    // No jumps: a straight line.
    node->setPosition(0, 0);
    // The height of 50 has no effect when the jump count is 0; half of (10, 20) is all that shows
    // at t = 0.5.
    run(JumpBy::create(1, Vec2(10, 20), 50, 0), node);
    frames({0.0f, 0.5f});
    EXPECT_EQ(node->getPosition(), Vec2(5, 10));
}

// Zero jumps is a valid count, as the tests above use it; -1 is the first value refused. Both
// factories then return null, so a caller passing a computed count has to check the result.
TEST_F(ActionTransformTest, NegativeJumpCountIsRefused) {
    test::LogCapture log;
    EXPECT_EQ(JumpBy::create(1, Vec2(1, 1), 1, -1), nullptr);
    EXPECT_EQ(JumpTo::create(1, Vec2(1, 1), 1, -1), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: Number of jumps must be >= 0"));
}

TEST_F(ActionTransformTest, BezierCurveEndpointsAndMiddle) {
    // At t = 0 and t = 1 a single term has weight, so the ends are compared exactly.
    EXPECT_EQ(bezierat(3, 10, 20, 7, 0), 3.0f);
    EXPECT_EQ(bezierat(3, 10, 20, 7, 1), 7.0f);
    // (1/8) 3 + (3/8) 10 + (3/8) 20 + (1/8) 7
    EXPECT_FLOAT_EQ(bezierat(3, 10, 20, 7, 0.5f), 12.5f);
}

// The start is passed in and out: calculateAngles overwrites it with its reduced value and writes
// the signed turn to difference. The destination is not reduced first. For -400 to 0 the start
// becomes -40 and the turn 40; for 0 to 200 the turn is 200 - 360 = -160; 190 to -170 is the same
// direction, so the turn is 0.
TEST_F(ActionTransformTest, CalculateAnglesTakesTheShorterTurn) {
    struct Row {
        float start;
        float destination;
        float normalisedStart;
        float difference;
    };
    const Row rows[] = {{350, 10, 350, 20},   {-190, 0, -190, -170}, {720, 90, 0, 90},    {10, 190, 10, 180},
                        {0, -180, 0, -180},   {-400, 0, -40, 40},   {190, -170, 190, 0}, {0, 200, 0, -160}};
    RotateTo* action = RotateTo::create(1, 0);
    for (const Row& row : rows) {
        // The call changes its first argument, so it gets a copy and the row stays intact for the
        // failure text.
        float start = row.start;
        float difference = 0;
        action->calculateAngles(start, difference, row.destination);
        EXPECT_EQ(start, row.normalisedStart) << row.start << " to " << row.destination;
        EXPECT_EQ(difference, row.difference) << row.start << " to " << row.destination;
    }
}

} // namespace
} // namespace tess
