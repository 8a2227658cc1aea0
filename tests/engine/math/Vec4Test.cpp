/*
 * Checks Vec4 constants, construction, scaling and exact comparison in a single test.
 */
#include "engine/math/Vec4.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(Vec4, ConstantsConstructionAndScaling) {
    EXPECT_EQ(Vec4(), Vec4(0, 0, 0, 0));
    EXPECT_EQ(Vec4::ZERO, Vec4(0, 0, 0, 0));
    EXPECT_EQ(Vec4::ONE, Vec4(1, 1, 1, 1));
    EXPECT_EQ(Vec4::UNIT_X, Vec4(1, 0, 0, 0));
    EXPECT_EQ(Vec4::UNIT_Y, Vec4(0, 1, 0, 0));
    EXPECT_EQ(Vec4::UNIT_Z, Vec4(0, 0, 1, 0));
    EXPECT_EQ(Vec4::UNIT_W, Vec4(0, 0, 0, 1));
    EXPECT_EQ(Vec4(1, -2, 0.5f, 4) * 2, Vec4(2, -4, 1, 8));
    // Just the last component differs, so a comparison that left out w would fail here.
    EXPECT_NE(Vec4(1, 2, 3, 4), Vec4(1, 2, 3, 5));
    Vec4 v;
    v.set(1, 2, 3, 4);
    EXPECT_EQ(v, Vec4(1, 2, 3, 4));
}

} // namespace
} // namespace tess
