/*
 * Defines the shared 3-D constants and the checked or root-taking vector operations; the static
 * ones write their result through dst.
 */
#include "engine/math/Vec3.h"

#include "engine/base/Log.h"
#include "engine/math/MathBase.h"

#include <cmath>

namespace tess {

const Vec3 Vec3::ZERO(0.0f, 0.0f, 0.0f);
const Vec3 Vec3::ONE(1.0f, 1.0f, 1.0f);
const Vec3 Vec3::UNIT_X(1.0f, 0.0f, 0.0f);
const Vec3 Vec3::UNIT_Y(0.0f, 1.0f, 0.0f);
const Vec3 Vec3::UNIT_Z(0.0f, 0.0f, 1.0f);

// Delegating to the default constructor sets the components to zero before the pointer is checked.
Vec3::Vec3(const float* array) : Vec3() {
    TESS_CHECK(array != nullptr, "Vec3 needs three floats, not a null pointer");
    set(array[0], array[1], array[2]);
}

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst) {
    TESS_CHECK(dst != nullptr, "Vec3::cross needs a destination");
    // The locals hold the result until all inputs are read, so dst may be a or b. UNIT_X with
    // UNIT_Y gives UNIT_Z.
    float cx = a.y * b.z - a.z * b.y;
    float cy = a.z * b.x - a.x * b.z;
    float cz = a.x * b.y - a.y * b.x;
    dst->set(cx, cy, cz);
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst) {
    TESS_CHECK(dst != nullptr, "Vec3::subtract needs a destination");
    dst->set(a.x - b.x, a.y - b.y, a.z - b.z);
}

float Vec3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

void Vec3::normalize() {
    scale(unitLengthFactor(x * x + y * y + z * z, kMathTolerance));
}

} // namespace tess
