// Comparisons shared by the math tests.
#pragma once

#include "engine/math/Mat4.h"
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tess::test {

using Mat4Elements = std::array<float, 16>;

// Copies in storage order, so a literal reads column by column: its first four values are the
// first column, not the first row.
inline Mat4 mat4FromElements(const Mat4Elements& elements) {
    Mat4 matrix;
    std::copy(elements.begin(), elements.end(), matrix.m);
    return matrix;
}

// Each element within tolerance, relative for elements larger than 1.
inline void expectMat4Near(const Mat4& actual, const Mat4Elements& expected, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        // For an expected -20.2 and a tolerance of 1e-6 the bound is about 2e-5; for 0.5 it stays
        // 1e-6, so expected zeros can still be matched.
        float bound = tolerance * std::max(1.0f, std::fabs(expected[i]));
        EXPECT_NEAR(actual.m[i], expected[i], bound) << "element " << i;
    }
}

inline void expectMat4Exact(const Mat4& actual, const Mat4Elements& expected) {
    for (int i = 0; i < 16; ++i) {
        // Floating-point equality treats 0 and -0 as equal, so the sign of a zero element does not
        // matter.
        EXPECT_EQ(actual.m[i], expected[i]) << "element " << i;
    }
}

// q and -q are the same rotation.
inline void expectSameRotation(const Quaternion& actual, const Quaternion& expected,
                               float tolerance) {
    // A negative dot product means that the two point to opposite sides, as (0, 0, 0, -1) and (0,
    // 0, 0, 1) do; actual is then negated before comparing.
    float sign = (actual.x * expected.x + actual.y * expected.y + actual.z * expected.z +
                  actual.w * expected.w) < 0.0f
                     ? -1.0f
                     : 1.0f;
    EXPECT_NEAR(sign * actual.x, expected.x, tolerance);
    EXPECT_NEAR(sign * actual.y, expected.y, tolerance);
    EXPECT_NEAR(sign * actual.z, expected.z, tolerance);
    EXPECT_NEAR(sign * actual.w, expected.w, tolerance);
}

} // namespace tess::test
