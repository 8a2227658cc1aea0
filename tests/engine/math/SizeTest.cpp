/*
 * Checks Size construction, arithmetic, conversion to Vec2 and tolerant equality. Results are
 * compared exactly through one helper, apart from the table that probes the tolerance of equals
 * itself.
 */
#include "engine/math/Geometry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace tess {
namespace {

void expectSize(const Size& actual, float width, float height) {
    EXPECT_EQ(actual.width, width);
    EXPECT_EQ(actual.height, height);
}

TEST(Size, ConstructionArithmeticAndConversion) {
    expectSize(Size(), 0, 0);
    expectSize(Size::ZERO, 0, 0);
    Size s(1280, 720);
    expectSize(s, 1280, 720);
    s.setSize(3, 4);
    expectSize(s, 3, 4);
    expectSize(Size(3, 4) + Size(1, -2), 4, 2);
    expectSize(Size(3, 4) - Size(1, -2), 2, 6);
    expectSize(Size(3, 4) * 0.5f, 1.5f, 2);
    expectSize(Size(3, 4) / 2, 1.5f, 2);
    // Copy initialisation compiles only while the conversion from Size to Vec2 stays implicit;
    // width becomes x and height becomes y.
    Vec2 point = Size(640, 360);
    EXPECT_EQ(point, Vec2(640, 360));
}

TEST(Size, EqualsAllowsLessThanOneEpsilon) {
    struct Case {
        Size a;
        Size b;
        bool equals;
    };
    // The tolerance applies to width and height separately and in both directions. A difference of
    // exactly FLT_EPSILON is outside it.
    const std::vector<Case> cases = {
        {Size(10, 20), Size(10, 20), true},
        {Size(0, 0), Size(FLT_EPSILON / 2, 0), true},
        {Size(0, 0), Size(0, -FLT_EPSILON / 2), true},
        {Size(0, 0), Size(FLT_EPSILON, 0), false},
        {Size(0, 0), Size(0, FLT_EPSILON), false},
        {Size(1, 1), Size(1, 1.5f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.equals(c.b), c.equals) << c.b.width << " x " << c.b.height;
    }
    EXPECT_TRUE(Size(FLT_EPSILON / 4, 0).equals(Size::ZERO));
}

} // namespace
} // namespace tess
