/*
 * Computes a normalising multiplier: a squared length of 0.25 has root 0.5 and gives 2.
 */
#include "engine/math/MathBase.h"

#include <cmath>

namespace tess {

float unitLengthFactor(float squaredLength, float tolerance) {
    if (squaredLength == 1.0f) {
        return 1.0f;
    }
    float length = std::sqrt(squaredLength);
    // Keeps a zero length from reaching the division.
    if (length < tolerance) {
        return 1.0f;
    }
    return 1.0f / length;
}

} // namespace tess
