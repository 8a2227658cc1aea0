/*
 * Defines the shared 2-D constants and the operations that need a square root or a tolerance.
 */
#include "engine/math/Vec2.h"

#include "engine/math/MathBase.h"

#include <cfloat>
#include <cmath>

namespace tess {

// constexpr constructors make these constant-initialised, so other files'
// static objects may read them safely.
const Vec2 Vec2::ZERO(0.0f, 0.0f);
const Vec2 Vec2::ONE(1.0f, 1.0f);
const Vec2 Vec2::UNIT_X(1.0f, 0.0f);
const Vec2 Vec2::UNIT_Y(0.0f, 1.0f);
// Anchors are fractions of a unit square with y growing upward, so the top edge is y = 1.
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0.0f, 0.0f);
const Vec2 Vec2::ANCHOR_TOP_LEFT(0.0f, 1.0f);
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT(1.0f, 0.0f);
const Vec2 Vec2::ANCHOR_TOP_RIGHT(1.0f, 1.0f);
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT(1.0f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT(0.0f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_TOP(0.5f, 1.0f);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0.0f);

bool Vec2::equals(const Vec2& v) const {
    // The tolerance is absolute and the comparison strict. From magnitude 1 upward, neighbouring
    // floats are at least FLT_EPSILON apart, so there this amounts to exact equality.
    return std::fabs(x - v.x) < FLT_EPSILON && std::fabs(y - v.y) < FLT_EPSILON;
}

float Vec2::length() const {
    return std::sqrt(x * x + y * y);
}

float Vec2::getDistance(const Vec2& v) const {
    float dx = v.x - x;
    float dy = v.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

void Vec2::normalize() {
    float factor = unitLengthFactor(x * x + y * y, kMathTolerance);
    x *= factor;
    y *= factor;
}

} // namespace tess
