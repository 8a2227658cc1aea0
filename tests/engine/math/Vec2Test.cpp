/*
 * Checks the constants, arithmetic, comparisons, length, normalisation and rotation of Vec2. The
 * operators == and != are exact, whereas equals allows a small absolute difference, and the tests
 * keep the two apart. Inputs are mostly chosen so that float results are exact; normalisation is
 * the exception and is compared within 1e-7.
 */
#include "engine/math/Vec2.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace tess {
namespace {

TEST(Vec2, NamedConstants) {
    struct Case {
        const char* name;
        // A reference, so each row reads the named constant itself. A temporary put here would
        // dangle once the table is built.
        const Vec2& value;
        float x;
        float y;
    };
    const std::vector<Case> cases = {
        {"ZERO", Vec2::ZERO, 0, 0},
        {"ONE", Vec2::ONE, 1, 1},
        {"UNIT_X", Vec2::UNIT_X, 1, 0},
        {"UNIT_Y", Vec2::UNIT_Y, 0, 1},
        {"ANCHOR_MIDDLE", Vec2::ANCHOR_MIDDLE, 0.5f, 0.5f},
        {"ANCHOR_BOTTOM_LEFT", Vec2::ANCHOR_BOTTOM_LEFT, 0, 0},
        {"ANCHOR_TOP_LEFT", Vec2::ANCHOR_TOP_LEFT, 0, 1},
        {"ANCHOR_BOTTOM_RIGHT", Vec2::ANCHOR_BOTTOM_RIGHT, 1, 0},
        {"ANCHOR_TOP_RIGHT", Vec2::ANCHOR_TOP_RIGHT, 1, 1},
        {"ANCHOR_MIDDLE_RIGHT", Vec2::ANCHOR_MIDDLE_RIGHT, 1, 0.5f},
        {"ANCHOR_MIDDLE_LEFT", Vec2::ANCHOR_MIDDLE_LEFT, 0, 0.5f},
        {"ANCHOR_MIDDLE_TOP", Vec2::ANCHOR_MIDDLE_TOP, 0.5f, 1},
        {"ANCHOR_MIDDLE_BOTTOM", Vec2::ANCHOR_MIDDLE_BOTTOM, 0.5f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.x, c.x) << c.name;
        EXPECT_EQ(c.value.y, c.y) << c.name;
    }
}

TEST(Vec2, ArithmeticIsComponentWise) {
    const Vec2 a(1.5f, -2);
    const Vec2 b(0.25f, 4);
    EXPECT_EQ(a + b, Vec2(1.75f, 2));
    EXPECT_EQ(a - b, Vec2(1.25f, -6));
    EXPECT_EQ(-a, Vec2(-1.5f, 2));
    EXPECT_EQ(a * 2, Vec2(3, -4));
    EXPECT_EQ(a / 4, Vec2(0.375f, -0.5f));
    Vec2 c = a;
    c += b;
    EXPECT_EQ(c, Vec2(1.75f, 2));
    c -= b;
    // Adding and then subtracting b restores a exactly only because these values need no rounding.
    EXPECT_EQ(c, a);
    EXPECT_TRUE(Vec2() == Vec2::ZERO);
}

TEST(Vec2, SetZeroAndIsZero) {
    Vec2 v;
    EXPECT_TRUE(v.isZero());
    v.set(3, -4);
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, -4.0f);
    EXPECT_FALSE(v.isZero());
    // 1e-45f rounds to the smallest positive float, so isZero must compare exactly, without a
    // tolerance.
    EXPECT_FALSE(Vec2(0, 1e-45f).isZero());
    v.setZero();
    EXPECT_TRUE(v.isZero());
}

TEST(Vec2, ExactComparisonAgainstEpsilonEquals) {
    struct Case {
        const char* name;
        Vec2 a;
        Vec2 b;
        bool exactlyEqual;
        bool equals;
    };
    const float half = FLT_EPSILON / 2;
    // The tolerance is absolute and does not grow with the values. Near 1000 neighbouring floats
    // are about 0.00006 apart, far more than FLT_EPSILON, so there equals accepts nothing that ==
    // rejects.
    const std::vector<Case> cases = {
        {"same", Vec2(1, 2), Vec2(1, 2), true, true},
        {"x off by half an epsilon", Vec2(0, 0), Vec2(half, 0), false, true},
        {"y off by half an epsilon", Vec2(0, 0), Vec2(0, -half), false, true},
        {"x off by exactly epsilon", Vec2(0, 0), Vec2(FLT_EPSILON, 0), false, false},
        {"y off by exactly epsilon", Vec2(0, 0), Vec2(0, FLT_EPSILON), false, false},
        {"one ulp at 1000 is beyond epsilon", Vec2(1000, 0), Vec2(1000.0001f, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.exactlyEqual);
        EXPECT_EQ(c.a != c.b, !c.exactlyEqual);
        EXPECT_EQ(c.a.equals(c.b), c.equals);
        EXPECT_EQ(c.b.equals(c.a), c.equals);
    }
}

TEST(Vec2, LengthAndDistance) {
    EXPECT_EQ(Vec2(3, 4).length(), 5.0f);
    EXPECT_EQ(Vec2(-3, 4).getLength(), 5.0f);
    EXPECT_EQ(Vec2(1, 1).getDistance(Vec2(4, 5)), 5.0f);
    EXPECT_EQ(Vec2(4, 5).getDistance(Vec2(1, 1)), 5.0f);
    EXPECT_EQ(Vec2::ZERO.length(), 0.0f);
}

TEST(Vec2, NormalizeScalesToUnitLengthButLeavesTinyVectors) {
    struct Case {
        const char* name;
        Vec2 input;
        Vec2 expected;
    };
    // The square of 1e-37 underflows to 0, so the computed length gives nothing to divide by and
    // the vector must stay as it is. The square of 1e-18 is about 1e-36, which a float still
    // holds, so that vector does reach unit length.
    const std::vector<Case> cases = {
        {"3-4-5", Vec2(3, 4), Vec2(0.6f, 0.8f)},
        {"negative axis", Vec2(0, -7), Vec2(0, -1)},
        {"unit stays", Vec2(1, 0), Vec2(1, 0)},
        {"zero stays", Vec2(0, 0), Vec2(0, 0)},
        {"below the tolerance stays", Vec2(1e-37f, 0), Vec2(1e-37f, 0)},
        {"tiny with a representable square", Vec2(0, -1e-18f), Vec2(0, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec2 v = c.input;
        v.normalize();
        EXPECT_NEAR(v.x, c.expected.x, 1e-7f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-7f);
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
    }
}

TEST(Vec2, RotateIsTheComplexProduct) {
    struct Case {
        Vec2 v;
        Vec2 by;
        Vec2 expected;
    };
    // The product is (x1 * x2 - y1 * y2, x1 * y2 + y1 * x2). For (1, 2) and (3, 4) that is (3 - 8,
    // 4 + 6) = (-5, 10). The second operand also scales: (3, 4) has length 5, so just a unit
    // vector gives a pure rotation.
    const std::vector<Case> cases = {
        {Vec2(1, 0), Vec2(0, 1), Vec2(0, 1)},   // quarter turn
        {Vec2(0, 1), Vec2(0, 1), Vec2(-1, 0)},
        {Vec2(2, 3), Vec2(1, 0), Vec2(2, 3)},   // identity
        {Vec2(1, 2), Vec2(3, 4), Vec2(-5, 10)}, // (1 + 2i)(3 + 4i)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.rotate(c.by), c.expected);
    }
}

} // namespace
} // namespace tess
