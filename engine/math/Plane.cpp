/*
 * Builds a plane from raw coefficients: (0, 0, 2, -6) has length 2 and becomes normal (0, 0, 1)
 * with distance term -3.
 */
#include "engine/math/Plane.h"

#include "engine/math/MathBase.h"

namespace tess {

Plane Plane::fromCoefficients(float a, float b, float c, float d) {
    Vec3 normal(a, b, c);
    float length = normal.length();
    if (length < kMathTolerance) {
        return Plane(normal, d);
    }
    return Plane(normal / length, d / length);
}

} // namespace tess
