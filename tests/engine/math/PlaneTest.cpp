/*
 * Checks that a plane built from four coefficients is scaled to unit normal, and that its signed
 * distances follow.
 */
#include "engine/math/Plane.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(Plane, CoefficientsAreScaledToAUnitNormal) {
    // The normal (0, 3, 4) has length 5, so the offset is divided too: 10 / 5 = 2. For (0, -3, -4)
    // the distance is -1.8 - 3.2 + 2 = -3.
    Plane plane = Plane::fromCoefficients(0, 3, 4, 10);
    EXPECT_NEAR(plane.getNormal().y, 0.6f, 1e-7f);
    EXPECT_NEAR(plane.getNormal().z, 0.8f, 1e-7f);
    EXPECT_EQ(plane.getNormal().x, 0.0f);
    EXPECT_EQ(plane.getDist(), 2.0f);
    // Signed distances: the normal's side is positive.
    EXPECT_EQ(plane.dist2Plane(Vec3::ZERO), 2.0f);
    EXPECT_NEAR(plane.dist2Plane(Vec3(7, 0, -2.5f)), 0.0f, 1e-6f);
    EXPECT_NEAR(plane.dist2Plane(Vec3(0, -3, -4)), -3.0f, 1e-6f);
}

// A zero normal has no length to divide by, so the coefficients stay as they are.
TEST(Plane, ZeroNormalIsKeptAsGiven) {
    Plane plane = Plane::fromCoefficients(0, 0, 0, 5);
    EXPECT_EQ(plane.getNormal(), Vec3::ZERO);
    EXPECT_EQ(plane.getDist(), 5.0f);
    EXPECT_EQ(Plane().dist2Plane(Vec3(1, 2, 3)), 0.0f);
}

} // namespace
} // namespace tess
