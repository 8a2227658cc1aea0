/*
 * Pins down how Rect builds, compares and combines rectangles made of an origin and a size. Most
 * tests walk a table of cases and name the failing one in the message. Equality uses a tolerance,
 * while containment and intersection are checked as exact comparisons that count the border as
 * part of the rectangle. Expected results go through one exact float helper, so they must be
 * values that floats hold without rounding.
 */
#include "engine/math/Geometry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace tess {
namespace {

void expectRect(const Rect& actual, float x, float y, float width, float height) {
    EXPECT_EQ(actual.origin.x, x);
    EXPECT_EQ(actual.origin.y, y);
    EXPECT_EQ(actual.size.width, width);
    EXPECT_EQ(actual.size.height, height);
}

TEST(Rect, ConstructionAndEdges) {
    expectRect(Rect(), 0, 0, 0, 0);
    expectRect(Rect::ZERO, 0, 0, 0, 0);
    expectRect(Rect(Vec2(1, 2), Size(3, 4)), 1, 2, 3, 4);
    Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.getMinX(), 10.0f);
    EXPECT_EQ(r.getMaxX(), 40.0f);
    EXPECT_EQ(r.getMinY(), 20.0f);
    EXPECT_EQ(r.getMaxY(), 60.0f);
    r.setRect(-1, -2, 5, 6);
    expectRect(r, -1, -2, 5, 6);
}

TEST(Rect, ContainsPointIncludesTheEdges) {
    const Rect r(10, 20, 30, 40); // x 10..40, y 20..60
    struct Case {
        const char* name;
        Vec2 point;
        bool inside;
    };
    // The four outside points sit one float step beyond an edge, for example 40.000004f against
    // 40, so any tolerance in containsPoint would turn them into hits.
    const std::vector<Case> cases = {
        {"centre", Vec2(25, 40), true},
        {"bottom-left corner", Vec2(10, 20), true},
        {"top-right corner", Vec2(40, 60), true},
        {"left edge", Vec2(10, 50), true},
        {"top edge", Vec2(30, 60), true},
        {"just left", Vec2(9.999999f, 40), false},
        {"just right", Vec2(40.000004f, 40), false},
        {"just below", Vec2(25, 19.999998f), false},
        {"just above", Vec2(25, 60.000004f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.point), c.inside) << c.name;
    }
    // A rectangle of zero size still holds one point, its origin, because both edges are
    // inclusive.
    EXPECT_TRUE(Rect::ZERO.containsPoint(Vec2::ZERO));
}

TEST(Rect, IntersectsWhenOverlappingOrTouching) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        const char* name;
        Rect other;
        bool intersects;
    };
    // Touching counts as intersecting: Rect(-5, -5, 5, 5) ends at (0, 0) and shares just that
    // corner with r. Overlap is needed on both axes, which the last case shows by matching in x
    // alone.
    const std::vector<Case> cases = {
        {"overlapping corner", Rect(5, 5, 10, 10), true},
        {"contained", Rect(2, 2, 1, 1), true},
        {"containing", Rect(-5, -5, 20, 20), true},
        {"touching the right edge", Rect(10, 0, 5, 5), true},
        {"touching a corner", Rect(-5, -5, 5, 5), true},
        {"apart on the right", Rect(10.5f, 0, 5, 5), false},
        {"apart on the left", Rect(-6, 0, 5, 5), false},
        {"apart above", Rect(0, 11, 5, 5), false},
        {"apart below", Rect(0, -6, 5, 5), false},
        {"overlapping in x only", Rect(2, 20, 2, 2), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.intersects) << c.name;
        EXPECT_EQ(c.other.intersectsRect(r), c.intersects) << c.name << " (reversed)";
    }
}

TEST(Rect, EqualsComparesOriginAndSizeWithinOneEpsilon) {
    const Rect r(0.5f, 2, 3, 4);
    const float half = FLT_EPSILON / 2; // one float step between 0.5 and 1
    struct Case {
        Rect other;
        bool equals;
    };
    // The origin is 0.5 because floats from 1 upwards are at least one epsilon apart, which would
    // leave no unequal pair inside the tolerance. A difference of exactly FLT_EPSILON is already
    // unequal, so the comparison is strict.
    const std::vector<Case> cases = {
        {Rect(0.5f, 2, 3, 4), true},
        {Rect(0.5f + half, 2, 3, 4), true},
        {Rect(0.5f - half, 2, 3, 4), true},
        {Rect(0.5f + FLT_EPSILON, 2, 3, 4), false},
        {Rect(0.5f, 2, 3.0000002f, 4), false}, // one step at 3 is already 2 epsilon
        {Rect(0.5f, 2, 3, 4.5f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.equals(c.other), c.equals)
            << c.other.origin.x << " " << c.other.origin.y << " " << c.other.size.width << " "
            << c.other.size.height;
    }
    EXPECT_TRUE(Rect(0, 0, half, 0).equals(Rect::ZERO));
}

TEST(Rect, UnionIsTheSmallestRectangleHoldingBoth) {
    struct Case {
        const char* name;
        Rect a;
        Rect b;
        Rect expected;
    };
    // With a negative extent the origin is the far edge: Rect(5, 5, -2, -3) covers x 3..5 and y
    // 2..5, so the union with the unit square must reach 5, not 3 and 2.
    const std::vector<Case> cases = {
        {"apart", Rect(0, 0, 1, 1), Rect(4, 5, 2, 1), Rect(0, 0, 6, 6)},
        {"nested", Rect(0, 0, 10, 10), Rect(2, 3, 1, 1), Rect(0, 0, 10, 10)},
        {"overlapping", Rect(-2, 1, 4, 4), Rect(0, -1, 5, 3), Rect(-2, -1, 7, 6)},
        {"negative extent", Rect(5, 5, -2, -3), Rect(0, 0, 1, 1), Rect(0, 0, 5, 5)},
    };
    for (const Case& c : cases) {
        // expectRect reports failures at its own lines, so the trace is what tells the cases
        // apart.
        SCOPED_TRACE(c.name);
        const Rect& e = c.expected;
        expectRect(c.a.unionWithRect(c.b), e.origin.x, e.origin.y, e.size.width, e.size.height);
        expectRect(c.b.unionWithRect(c.a), e.origin.x, e.origin.y, e.size.width, e.size.height);
    }
}

} // namespace
} // namespace tess
