/*
 * Checks Vec3 construction, arithmetic, products and normalisation, and what happens when a
 * required pointer is null. Some operations return a new vector, while others change the object or
 * write through a destination pointer, and both styles must agree. A null pointer is logged as a
 * failed assertion and the call still returns, so the last test can make several such calls and
 * then compare the whole log.
 */
#include "engine/math/Vec3.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

TEST(Vec3, ConstantsAndConstruction) {
    EXPECT_EQ(Vec3(), Vec3(0, 0, 0));
    EXPECT_EQ(Vec3::ZERO, Vec3(0, 0, 0));
    EXPECT_EQ(Vec3::ONE, Vec3(1, 1, 1));
    EXPECT_EQ(Vec3::UNIT_X, Vec3(1, 0, 0));
    EXPECT_EQ(Vec3::UNIT_Y, Vec3(0, 1, 0));
    EXPECT_EQ(Vec3::UNIT_Z, Vec3(0, 0, 1));
    const float floats[] = {1.5f, -2, 3};
    EXPECT_EQ(Vec3(floats), Vec3(1.5f, -2, 3));
    // The components are consecutive floats, as vertex arrays expect.
    Vec3 v(4, 5, 6);
    EXPECT_EQ((&v.x)[1], 5.0f);
    EXPECT_EQ((&v.x)[2], 6.0f);
}

TEST(Vec3, ArithmeticIsComponentWise) {
    const Vec3 a(1, -2, 3);
    const Vec3 b(0.5f, 4, -1);
    EXPECT_EQ(a + b, Vec3(1.5f, 2, 2));
    EXPECT_EQ(a - b, Vec3(0.5f, -6, 4));
    EXPECT_EQ(-a, Vec3(-1, 2, -3));
    EXPECT_EQ(a * 2, Vec3(2, -4, 6));
    EXPECT_EQ(a / 4, Vec3(0.25f, -0.5f, 0.75f));
    Vec3 c = a;
    c += b;
    EXPECT_EQ(c, Vec3(1.5f, 2, 2));
    c -= b;
    EXPECT_EQ(c, a);
    c.scale(-3);
    EXPECT_EQ(c, Vec3(-3, 6, -9));
    Vec3 d;
    Vec3::subtract(a, b, &d);
    EXPECT_EQ(d, Vec3(0.5f, -6, 4));
    EXPECT_NE(a, b);
    // 3.0000002f is the next float after 3, so a single step in one component must already make
    // the vectors unequal.
    EXPECT_NE(a, Vec3(1, -2, 3.0000002f));
    c.setZero();
    EXPECT_TRUE(c.isZero());
    c.set(7, 8, 9);
    EXPECT_EQ(c, Vec3(7, 8, 9));
}

TEST(Vec3, DotAndCrossFollowTheRightHandRule) {
    // 1 * 4 + 2 * -5 + 3 * 6 = 4 - 10 + 18 = 12; the member and the static form must agree.
    EXPECT_EQ(Vec3(1, 2, 3).dot(Vec3(4, -5, 6)), 12.0f);
    EXPECT_EQ(Vec3::dot(Vec3(1, 2, 3), Vec3(4, -5, 6)), 12.0f);
    struct Case {
        Vec3 a;
        Vec3 b;
        Vec3 expected;
    };
    // Swapping the operands flips the sign, as the third case shows, and parallel vectors give
    // zero. For (1, 2, 3) and (4, 5, 6) the result is (12 - 15, 12 - 6, 5 - 8) = (-3, 6, -3).
    const std::vector<Case> cases = {
        {Vec3::UNIT_X, Vec3::UNIT_Y, Vec3::UNIT_Z},
        {Vec3::UNIT_Y, Vec3::UNIT_Z, Vec3::UNIT_X},
        {Vec3::UNIT_Y, Vec3::UNIT_X, Vec3(0, 0, -1)},
        {Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(-3, 6, -3)},
        {Vec3(1, 2, 3), Vec3(2, 4, 6), Vec3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        Vec3 out;
        Vec3::cross(c.a, c.b, &out);
        EXPECT_EQ(out, c.expected);
        // The destination may be an operand.
        Vec3 intoA = c.a;
        // The y and z results still need the old a.x, so cross has to finish reading its operands
        // before it overwrites them.
        Vec3::cross(intoA, c.b, &intoA);
        EXPECT_EQ(intoA, c.expected);
    }
}

TEST(Vec3, NormalizeScalesToUnitLengthButLeavesTinyVectors) {
    struct Case {
        const char* name;
        Vec3 input;
        Vec3 expected;
    };
    // 4 + 9 + 36 = 49, so the first vector has length exactly 7.
    const std::vector<Case> cases = {
        {"2-3-6-7", Vec3(2, 3, 6), Vec3(2.0f / 7, 3.0f / 7, 6.0f / 7)},
        {"axis", Vec3(0, 0, -5), Vec3(0, 0, -1)},
        {"zero stays", Vec3(), Vec3()},
        {"below the tolerance stays", Vec3(0, 1e-37f, 0), Vec3(0, 1e-37f, 0)},
        // The squared length of anything near the tolerance underflows to 0.
        {"tiny with a representable square", Vec3(0, 1e-18f, 0), Vec3(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 v = c.input;
        v.normalize();
        EXPECT_NEAR(v.x, c.expected.x, 1e-7f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-7f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-7f);
    }
    EXPECT_EQ(Vec3(2, 3, 6).length(), 7.0f);
}

TEST(Vec3, NullPointersAreBrokenPreconditions) {
    test::LogCapture log;
    // These messages are given without the "Assert failed: " prefix that the captured lines carry.
    test::LogCapture::expectBrokenPrecondition("Vec3 needs three floats, not a null pointer");
    test::LogCapture::expectBrokenPrecondition("Vec3::cross needs a destination");
    test::LogCapture::expectBrokenPrecondition("Vec3::subtract needs a destination");
    // The cast gives the null the pointer type of the constructor that reads three floats. The
    // vector must come out as zero, not uninitialised.
    Vec3 fromNull(static_cast<const float*>(nullptr));
    EXPECT_EQ(fromNull, Vec3::ZERO);
    Vec3::cross(Vec3::UNIT_X, Vec3::UNIT_Y, nullptr);
    Vec3::subtract(Vec3::UNIT_X, Vec3::UNIT_Y, nullptr);
    // Compares the complete log, so an additional message or a different order fails too.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Assert failed: Vec3 needs three floats, not a null pointer",
                               "Assert failed: Vec3::cross needs a destination",
                               "Assert failed: Vec3::subtract needs a destination",
                           }));
}

} // namespace
} // namespace tess
