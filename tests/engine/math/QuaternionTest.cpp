/*
 * Checks how quaternions are built from an axis and angle, normalised, and recovered from a
 * rotation matrix. Mat4::createRotation supplies the matrices for the round trip, so that test
 * covers the two conversions as a pair, and a separate one fixes the direction of rotation.
 * Near-zero lengths, a matrix with a zero scale and a null destination are the cases where nothing
 * may be written.
 */
#include "engine/math/Quaternion.h"

#include "engine/math/Mat4.h"
#include "engine/math/Vec3.h"
#include "tests/engine/math/MathTestHelpers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tess {
namespace {

constexpr float kPiFloat = 3.14159265f;

// Compares component by component and so tells q from -q, unlike expectSameRotation, which accepts
// either.
void expectQuaternionNear(const Quaternion& actual, const Quaternion& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

void expectQuaternionExact(const Quaternion& actual, const Quaternion& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
    EXPECT_EQ(actual.w, expected.w);
}

// The default is the identity, with w = 1. ZERO has no length and stands for no rotation, so the
// two are not interchangeable.
TEST(Quaternion, DefaultIsTheIdentityRotation) {
    expectQuaternionExact(Quaternion(), Quaternion(0, 0, 0, 1));
    expectQuaternionExact(Quaternion::identity(), Quaternion(0, 0, 0, 1));
    expectQuaternionExact(Quaternion::ZERO, Quaternion(0, 0, 0, 0));
}

// The vector part is the unit axis times the sine of half the angle, and w is the cosine. For the
// negative angle, the axis (0, -3, 0) becomes (0, -1, 0) and the sine is -0.7071, so the two signs
// cancel and y is 0.7071.
TEST(Quaternion, AxisAngleUsesTheNormalisedAxisAndHalfTheAngle) {
    // Expected values: python3, sin and cos of half the angle in double,
    // rounded to float32.
    struct Case {
        const char* name;
        Vec3 axis;
        float angle;
        Quaternion expected;
    };
    const std::vector<Case> cases = {
        {"quarter turn about a long z axis", Vec3(0, 0, 2), kPiFloat / 2,
         Quaternion(0, 0, 0.7071067690849304f, 0.7071067690849304f)},
        {"half turn about x", Vec3(1, 0, 0), kPiFloat, Quaternion(1, 0, 0, 0)},
        {"0.7 rad about (1, 2, 3)", Vec3(1, 2, 3), 0.7f,
         Quaternion(0.09164329618215561f, 0.18328659236431122f, 0.27492988109588623f,
                    0.939372718334198f)},
        {"no angle", Vec3(0, 1, 0), 0, Quaternion(0, 0, 0, 1)},
        {"negative angle", Vec3(0, -3, 0), -kPiFloat / 2,
         Quaternion(0, 0.7071067690849304f, 0, 0.7071067690849304f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tolerance is needed even for the half turn: a float can't hold pi exactly, so the
        // cosine comes out as a tiny number and not as zero.
        expectQuaternionNear(Quaternion(c.axis, c.angle), c.expected, 1e-7f);
    }
}

TEST(Quaternion, NormalizeScalesToUnitLengthAboveTheThreshold) {
    struct Case {
        const char* name;
        Quaternion input;
        Quaternion expected;
    };
    const std::vector<Case> cases = {
        {"3-4-5", Quaternion(0, 0, 3, 4), Quaternion(0, 0, 0.6f, 0.8f)},
        {"already unit", Quaternion(0.5f, 0.5f, 0.5f, 0.5f), Quaternion(0.5f, 0.5f, 0.5f, 0.5f)},
        {"just above the threshold", Quaternion(0, 2e-6f, 0, 0), Quaternion(0, 1, 0, 0)},
        {"negative", Quaternion(-2, 0, 0, 0), Quaternion(-1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q = c.input;
        q.normalize();
        expectQuaternionNear(q, c.expected, 1e-7f);
    }
}

// Below a length of about 1e-6 the direction is treated as meaningless and the value is kept,
// which also avoids dividing by zero. The last input has components of 5e-7 and a length of about
// 7.1e-7. Callers can therefore still hold a quaternion without unit length after normalize.
TEST(Quaternion, NormalizeLeavesAQuaternionShorterThanTheThreshold) {
    for (const Quaternion& input :
         {Quaternion(0, 0, 0, 0), Quaternion(9e-7f, 0, 0, 0), Quaternion(0, 5e-7f, 0, 5e-7f)}) {
        Quaternion q = input;
        q.normalize();
        expectQuaternionExact(q, input);
    }
}

TEST(Quaternion, RotationMatrixRoundTripCoversEveryBranch) {
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Quaternion rotation;
    };
    // Half turns have trace -1 and pick the largest diagonal element.
    const std::vector<Case> cases = {
        {"identity", Quaternion(0, 0, 0, 1)},
        {"quarter turn about z", Quaternion(0, 0, h, h)},
        {"half turn about x", Quaternion(1, 0, 0, 0)},
        {"half turn about y", Quaternion(0, 1, 0, 0)},
        {"half turn about z", Quaternion(0, 0, 1, 0)},
        {"0.7 rad about (1, 2, 3)",
         Quaternion(0.09164329618215561f, 0.18328659236431122f, 0.27492988109588623f,
                    0.939372718334198f)},
        {"2.5 rad about (1, 1, 1)",
         Quaternion(0.5478965044021606f, 0.5478965044021606f, 0.5478965044021606f,
                    0.3153223693370819f)},
        {"near half turn about (1, -2, 0.5)", Quaternion(Vec3(1, -2, 0.5f), 3.1f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mat4 m;
        Mat4::createRotation(c.rotation, &m);
        // An arbitrary start value, so that a conversion that wrote nothing would not pass by
        // chance.
        Quaternion back(9, 9, 9, 9);
        Quaternion::createFromRotationMatrix(m, &back);
        // The conversion may return q or -q, hence the comparison that ignores the overall sign.
        test::expectSameRotation(back, c.rotation, 2e-6f);

        // Scale and translation do not disturb the rotation part.
        for (int i = 0; i < 3; ++i) {
            // Scales the three columns by 2, 3 and 0.25, as a scale applied before the rotation
            // does. The conversion has to divide these lengths out again before it reads the
            // rotation.
            m.m[i] *= 2;
            m.m[4 + i] *= 3;
            m.m[8 + i] *= 0.25f;
        }
        m.m[12] = 5;
        m.m[14] = -8;
        Quaternion scaled;
        Quaternion::createFromRotationMatrix(m, &scaled);
        test::expectSameRotation(scaled, c.rotation, 2e-6f);
    }
}

// The round trip above would also pass if both conversions used the opposite direction, as the
// errors would cancel. Here a quarter turn about z must take x to +y; a transposed matrix would
// give -y.
TEST(Quaternion, RotationMatrixRotatesAsTheRightHandRule) {
    Mat4 m;
    Mat4::createRotation(Quaternion(Vec3::UNIT_Z, kPiFloat / 2), &m);
    Vec3 v;
    m.transformVector(Vec3::UNIT_X, &v);
    EXPECT_NEAR(v.x, 0.0f, 1e-7f);
    EXPECT_NEAR(v.y, 1.0f, 1e-7f);
    EXPECT_NEAR(v.z, 0.0f, 1e-7f);
}

TEST(Quaternion, MatrixWithAZeroScaleLeavesTheDestination) {
    Mat4 m;
    // Clears the second diagonal element of the identity, which leaves the second column with
    // length zero and no direction to recover. The function returns nothing, so the unchanged
    // destination is the only sign of failure.
    m.m[5] = 0;
    Quaternion q(1, 2, 3, 4);
    Quaternion::createFromRotationMatrix(m, &q);
    expectQuaternionExact(q, Quaternion(1, 2, 3, 4));
}

TEST(Quaternion, NullDestinationIsABrokenPrecondition) {
    // The capture has to exist before the call below in order to receive its line.
    test::LogCapture log;
    test::LogCapture::expectBrokenPrecondition("Quaternion::createFromRotationMatrix needs a destination");
    Quaternion::createFromRotationMatrix(Mat4::IDENTITY, nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "Assert failed: Quaternion::createFromRotationMatrix needs a "
                               "destination"});
}

} // namespace
} // namespace tess
