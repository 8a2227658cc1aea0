// Point arrays and the spline actions: clamped and checked indices, the
// cardinal spline weights, which segment a time selects (also outside 0..1),
// By offsets and their reverse, stacking with other movers, and the single
// point spline.
#include "engine/2d/ActionCatmullRom.h"

#include "engine/2d/Node.h"

#include "tests/engine/2d/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

namespace tess {
namespace {

// Fixture with helpers that turn point lists into a PointArray and back into values. Tests either
// call update() directly, to reach any time, or go through run() and frames(), to play an action
// as the manager would.
class ActionCatmullRomTest : public test::ActionTest {
protected:
    static PointArray* points(std::initializer_list<Vec2> list) {
        PointArray* array = PointArray::create(0);
        for (const Vec2& point : list) {
            array->addControlPoint(point);
        }
        return array;
    }
    static std::vector<Vec2> values(PointArray* array) {
        std::vector<Vec2> result;
        // Copies the values, so comparing results says nothing about object identity; tests that
        // care about it compare the pointers from getControlPoints().
        for (const Vec2* point : *array->getControlPoints()) {
            result.push_back(*point);
        }
        return result;
    }

    // A to D are the corners of a square with side 100 and E lies above it, so no two points are
    // equal and a wrong index shows up as a wrong position.
    const Vec2 A{0, 0}, B{100, 0}, C{100, 100}, D{0, 100}, E{50, 200};
};

void expectNear(const Vec2& actual, const Vec2& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST_F(ActionCatmullRomTest, ReadsClampTheIndexIntoTheList) {
    PointArray* array = points({A, B, C});
    // With three points the index is held within 0 to 2: -5 reads A, and both 3 and 100 read C.
    EXPECT_EQ(array->getControlPointAtIndex(-5), A);
    EXPECT_EQ(array->getControlPointAtIndex(1), B);
    EXPECT_EQ(array->getControlPointAtIndex(3), C);
    EXPECT_EQ(array->getControlPointAtIndex(100), C);
}

TEST_F(ActionCatmullRomTest, EditsPlacePointsAndRefuseIndicesOutOfRange) {
    // Announces the broken preconditions that this test provokes on purpose.
    test::LogCapture::expectBrokenPrecondition("PointArray: insert index out of range");
    test::LogCapture::expectBrokenPrecondition("PointArray: replace index out of range");
    test::LogCapture::expectBrokenPrecondition("PointArray: remove index out of range");
    test::LogCapture::expectBrokenPrecondition("PointArray: no control points");
    PointArray* array = points({B});
    Vec2 first = A;
    Vec2 last = C;
    array->insertControlPoint(first, 0);
    // An index equal to count() is allowed for inserting and appends; for replacing or removing it
    // is already out of range.
    array->insertControlPoint(last, array->count());
    EXPECT_EQ(values(array), (std::vector<Vec2>{A, B, C}));

    const Vec2* stored = (*array->getControlPoints())[1];
    Vec2 replacement = D;
    array->replaceControlPoint(replacement, 1);
    // Replacing writes into the existing Vec2, so pointers to that point stay valid and see the
    // new value.
    EXPECT_EQ((*array->getControlPoints())[1], stored); // the same point object
    EXPECT_EQ(*stored, D);
    array->removeControlPointAtIndex(0);
    EXPECT_EQ(values(array), (std::vector<Vec2>{D, C}));

    test::LogCapture log;
    // The list holds two points here, so inserting accepts 0 to 2 while replacing and removing
    // accept 0 and 1. Each of the five calls is just outside and must leave the list as it is and
    // log one line.
    array->insertControlPoint(first, 3);
    array->insertControlPoint(first, -1);
    array->replaceControlPoint(first, 2);
    array->removeControlPointAtIndex(2);
    array->removeControlPointAtIndex(-1);
    EXPECT_EQ(values(array), (std::vector<Vec2>{D, C}));
    EXPECT_EQ(log.lines().size(), 5u);

    PointArray* empty = PointArray::create(10);
    // The number given to create() does not make points: the array is still empty.
    EXPECT_EQ(empty->count(), 0);
    // An empty list has no index to clamp to, so the read falls back to the zero vector.
    EXPECT_EQ(empty->getControlPointAtIndex(0), Vec2::ZERO);
    empty->setControlPoints(nullptr);
    EXPECT_TRUE(log.contains("Assert failed: control points should not be nullptr"));
}

TEST_F(ActionCatmullRomTest, ReversingCopiesOrSwapsInPlace) {
    PointArray* five = points({A, B, C, D, E});
    PointArray* reversed = five->reverse();
    EXPECT_EQ(values(reversed), (std::vector<Vec2>{E, D, C, B, A}));
    EXPECT_EQ(values(five), (std::vector<Vec2>{A, B, C, D, E}));

    const Vec2* middle = (*five->getControlPoints())[2];
    five->reverseInline();
    EXPECT_EQ(values(five), (std::vector<Vec2>{E, D, C, B, A}));
    // In a list of five, index 2 is its own mirror. Its pointer stays the same because reversing
    // in place keeps the point objects, where reverse() builds a new array.
    EXPECT_EQ((*five->getControlPoints())[2], middle);

    // One point and no points are the edge cases: there is no pair to swap.
    PointArray* one = points({A});
    one->reverseInline();
    EXPECT_EQ(values(one), (std::vector<Vec2>{A}));
    PointArray* none = PointArray::create(0);
    none->reverseInline();
    EXPECT_EQ(none->reverse()->count(), 0);

}

TEST_F(ActionCatmullRomTest, AdoptedListsBelongToTheArray) {
    PointArray* array = points({A, B});
    // The array takes over the vector and the points in it, so both must come from new and the
    // caller must not delete them.
    array->setControlPoints(new std::vector<Vec2*>{new Vec2(1, 2), new Vec2(3, 4)});
    EXPECT_EQ(values(array), (std::vector<Vec2>{Vec2(1, 2), Vec2(3, 4)}));
    PointArray* copy = array->clone();
    EXPECT_EQ(values(copy), values(array));
    // A clone has its own point objects; sharing them would give each point two owners.
    EXPECT_NE((*copy->getControlPoints())[0], (*array->getControlPoints())[0]);
}

TEST_F(ActionCatmullRomTest, SplineSegmentEndsOnItsInnerPoints) {
    Vec2 p0(-20, 5), p1(0, 0), p2(10, 30), p3(50, 10);
    // Tension only scales the tangents, so the curve meets p1 and p2 for each value, a negative
    // one included.
    for (float tension : {0.0f, 0.5f, 1.0f, -0.7f}) {
        expectNear(tsCardinalSplineAt(p0, p1, p2, p3, tension, 0.0f), p1, 1e-5f, "t = 0");
        expectNear(tsCardinalSplineAt(p0, p1, p2, p3, tension, 1.0f), p2, 1e-5f, "t = 1");
    }
    Vec2 a(10, 20), b(30, 60);
    // Doubling the end points makes the curve symmetric, so half the time gives the mean: (10 +
    // 30) / 2 = 20 and (20 + 60) / 2 = 40.
    expectNear(tsCardinalSplineAt(a, a, b, b, 0.5f, 0.5f), Vec2(20, 40), 1e-5f, "midpoint");
}

TEST_F(ActionCatmullRomTest, TimeSelectsTheSegmentAndItsLocalTime) {
    struct Row {
        float t;
        Vec2 p0, p1, p2, p3;
        float localTime;
    };
    // Five points make four segments of 0.25 each. 0.625 / 0.25 = 2.5 selects segment 2 at local
    // time 0.5, with neighbours B and E. Neighbours beyond the list repeat the end point, as A
    // does in segment 0. Time 1.1 runs on from E with local time 0.4, and -0.1 stays in segment 0
    // with -0.4.
    const Row rows[] = {
        {0.625f, B, C, D, E, 0.5f},  {0.1f, A, A, B, C, 0.4f},    {0.0f, A, A, B, C, 0.0f},
        {1.0f, D, E, E, E, 1.0f},    {1.1f, D, E, E, E, 0.4f},    {-0.1f, A, A, B, C, -0.4f},
    };
    for (const Row& row : rows) {
        // Each row gets a fresh node and action, because a spline remembers where it left its
        // node.
        Node* node = makeNode();
        node->setPosition(0, 0);
        CardinalSplineTo* spline = CardinalSplineTo::create(1.0f, points({A, B, C, D, E}), 0.2f);
        spline->startWithTarget(node);
        spline->update(row.t);
        Vec2 p0 = row.p0, p1 = row.p1, p2 = row.p2, p3 = row.p3;
        expectNear(node->getPosition(), tsCardinalSplineAt(p0, p1, p2, p3, 0.2f, row.localTime), 1e-3f,
                   "t = " + std::to_string(row.t));
    }

    // Exactly on the first and last points.
    Node* node = makeNode();
    node->setPosition(0, 0);
    CardinalSplineTo* spline = CardinalSplineTo::create(1.0f, points({A, B, C, D, E}), 0.2f);
    run(spline, node);
    frames({0.0f});
    // Compared without a tolerance: the ends must not drift through rounding.
    EXPECT_EQ(node->getPosition(), A);
    frames({1.0f});
    EXPECT_EQ(node->getPosition(), E);

    // Four points: the segment time is 0.33333334, so t = 0.5 lands just
    // short of the middle of segment 1.
    Node* four = makeNode();
    four->setPosition(0, 0);
    CardinalSplineTo* fourSpline = CardinalSplineTo::create(1.0f, points({A, B, C, D}), 0.0f);
    fourSpline->startWithTarget(four);
    fourSpline->update(0.5f);
    Vec2 a = A, b = B, c = C, d = D;
    // 0.5 / 0.33333334 is just under 1.5, so segment 1 is used and its neighbours are A and D. No
    // tolerance is given, so a change in how the local time is rounded can show up here.
    EXPECT_EQ(four->getPosition(), tsCardinalSplineAt(a, b, c, d, 0.0f, 0.49999997f));
}

TEST_F(ActionCatmullRomTest, ByOffsetsRunFromTheStartAndTheReverseComesBack) {
    Node* node = makeNode();
    node->setPosition(10, 10);
    CardinalSplineBy* spline = CardinalSplineBy::create(1.0f, points({Vec2(0, 0), Vec2(100, 0)}), 0.0f);
    run(spline, node);
    frames({0.0f, 1.0f});
    // The offsets are added to the position at the start: 10 + 100 = 110.
    EXPECT_EQ(node->getPosition(), Vec2(110, 10));
    // The reverse is relative too, so it comes home only when it starts where the forward action
    // ended.
    run(spline->reverse(), node);
    frames({0.0f, 1.0f});
    expectNear(node->getPosition(), Vec2(10, 10), 1e-4f, "reversed");

    CatmullRomBy* three = CatmullRomBy::create(1.0f, points({Vec2(0, 0), Vec2(100, 0), Vec2(100, 50)}));
    CatmullRomBy* reversed = three->reverse();
    // Compares the exact type, which a pointer to the base class would not reveal.
    EXPECT_EQ(typeid(*reversed), typeid(CatmullRomBy));
    // Each point is taken in reverse order, less the last point (100, 50): (100, 50) gives (0, 0),
    // (100, 0) gives (0, -50) and (0, 0) gives (-100, -50).
    EXPECT_EQ(values(reversed->getPoints()), (std::vector<Vec2>{Vec2(0, 0), Vec2(0, -50), Vec2(-100, -50)}));
    run(three, node);
    frames({0.0f, 1.0f});
    run(reversed, node);
    frames({0.0f, 1.0f});
    expectNear(node->getPosition(), Vec2(10, 10), 1e-4f, "Catmull-Rom back");
}

TEST_F(ActionCatmullRomTest, OtherMoversCountOnTheStepsThatSeeThem) {
    Node* node = makeNode();
    node->setPosition(0, 0);
    PointArray* array = points({A, B, C});
    CardinalSplineTo* spline = CardinalSplineTo::create(1.0f, array, 0.5f);
    spline->startWithTarget(node);
    // Gives the undisturbed spline position at t, from a new action on a new node, as the
    // reference for the steps below.
    auto splineAt = [&](float t) {
        Node* probe = makeNode();
        probe->setPosition(0, 0);
        CardinalSplineTo* copy = CardinalSplineTo::create(1.0f, array, 0.5f);
        copy->startWithTarget(probe);
        copy->update(t);
        return probe->getPosition();
    };

    spline->update(0.1f);
    // Stands in for another mover: the spline notices at its next update that the node is not
    // where it left it.
    node->setPosition(node->getPosition() + Vec2(5, 0));
    spline->update(0.2f);
    expectNear(node->getPosition(), splineAt(0.2f) + Vec2(5, 0), 1e-4f, "moved once");
    spline->update(0.3f);
    // Nothing moved the node since the last update, so this step sets the plain spline position
    // and the earlier 5 is not added.
    expectNear(node->getPosition(), splineAt(0.3f), 1e-4f, "not moved");
    node->setPosition(node->getPosition() + Vec2(3, 0));
    spline->update(0.4f);
    // The offset was kept, though: the new 3 joins the earlier 5, which makes 8.
    expectNear(node->getPosition(), splineAt(0.4f) + Vec2(8, 0), 1e-4f, "moved again");
}

TEST_F(ActionCatmullRomTest, SharedArrayReachesTheActionButClonesCopyIt) {
    PointArray* array = points({A, B});
    CardinalSplineTo* spline = CardinalSplineTo::create(1.0f, array, 0.5f);
    // Cloned before the array is edited below, so it must keep the old end point B.
    CardinalSplineTo* copy = spline->clone();
    CatmullRomTo* catmull = CatmullRomTo::create(1.0f, array);
    EXPECT_EQ(spline->getPoints(), array);
    CatmullRomTo* cloned = catmull->clone();
    CatmullRomTo* reversed = catmull->reverse();
    EXPECT_EQ(typeid(*cloned), typeid(CatmullRomTo));
    EXPECT_EQ(typeid(*reversed), typeid(CatmullRomTo));
    Vec2 moved(300, 300);
    // The spline holds this same array, so the edit changes its path even though the action
    // already exists.
    array->replaceControlPoint(moved, 1);

    Node* node = makeNode();
    node->setPosition(0, 0);
    run(spline, node);
    frames({0.0f, 1.0f});
    EXPECT_EQ(node->getPosition(), moved);

    node->setPosition(0, 0);
    run(copy, node);
    frames({0.0f, 1.0f});
    EXPECT_EQ(node->getPosition(), B);
}

TEST_F(ActionCatmullRomTest, SinglePointSplineRestsOnItsPoint) {
    for (bool by : {false, true}) {
        Node* node = makeNode();
        node->setPosition(by ? 10 : 0, by ? 10 : 0);
        // The By form adds its point to the start: (10, 10) + (30, 40) = (40, 50); the To form
        // goes to the point itself.
        Vec2 expected = by ? Vec2(40, 50) : Vec2(30, 40);
        // The two branches have different pointer types, so one is cast to the common base.
        ActionInterval* spline = by ? static_cast<ActionInterval*>(CatmullRomBy::create(1.0f, points({Vec2(30, 40)})))
                                    : CatmullRomTo::create(1.0f, points({Vec2(30, 40)}));
        run(spline, node);
        // A single point makes count - 1 = 0 segments, so there is no segment length to divide the
        // time by. The node must be on the point from the first step and stay there until the full
        // second has passed.
        for (float dt : {0.0f, 0.25f, 0.5f, 0.25f}) {
            frames({dt});
            EXPECT_EQ(node->getPosition(), expected) << by << " after " << dt;
        }
    }
}

TEST_F(ActionCatmullRomTest, EmptyArrayIsRefused) {
    test::LogCapture log;
    // Both an empty array and a null one make create() return nullptr, so callers have to check
    // the result.
    EXPECT_EQ(CardinalSplineTo::create(1.0f, PointArray::create(0), 0.5f), nullptr);
    EXPECT_EQ(CatmullRomBy::create(1.0f, nullptr), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: Invalid configuration. It must at least have one control point"));
}

} // namespace
} // namespace tess
