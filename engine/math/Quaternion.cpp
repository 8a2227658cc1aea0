/*
 * Builds rotations from an axis and an angle, or from a matrix by asking Mat4::decompose for the
 * rotation alone.
 */
#include "engine/math/Quaternion.h"

#include "engine/base/Log.h"
#include "engine/math/Mat4.h"
#include "engine/math/MathBase.h"
#include "engine/math/Vec3.h"

#include <cmath>

namespace tess {

namespace {
constexpr Quaternion kIdentity(0.0f, 0.0f, 0.0f, 1.0f);
} // namespace

const Quaternion Quaternion::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

const Quaternion& Quaternion::identity() {
    return kIdentity;
}

Quaternion::Quaternion(const Vec3& axis, float angle) {
    Vec3 unitAxis(axis);
    unitAxis.normalize();
    // Half the angle is used because a quaternion acts on a vector twice. A quarter turn about z
    // gives (0, 0, 0.707, 0.707).
    float halfAngle = angle * 0.5f;
    float sinHalf = std::sin(halfAngle);
    x = unitAxis.x * sinHalf;
    y = unitAxis.y * sinHalf;
    z = unitAxis.z * sinHalf;
    w = std::cos(halfAngle);
}

void Quaternion::normalize() {
    // All four components share one factor, so the rotation represented stays the same.
    float factor = unitLengthFactor(x * x + y * y + z * z + w * w, kQuaternionTolerance);
    x *= factor;
    y *= factor;
    z *= factor;
    w *= factor;
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) {
    TESS_CHECK(dst != nullptr, "Quaternion::createFromRotationMatrix needs a destination");
    (void)m.decompose(nullptr, dst, nullptr);
}

} // namespace tess
