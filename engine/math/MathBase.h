// Shared limits, conversions and helpers of the math types (vectors, matrices,
// quaternions, geometry). Header only; any thread.
#pragma once

namespace tess {

// Lengths and determinants at or below this are treated as zero: normalising
// leaves such a vector as it is, inverting leaves such a matrix as it is.
constexpr float kMathTolerance = 2e-37f;
// A quaternion shorter than this is left as it is by normalisation.
constexpr float kQuaternionTolerance = 1e-6f;
// How close a field of view's half angle may come to a multiple of a quarter
// turn before its tangent (or cotangent) is taken as undefined.
constexpr float kAngleTolerance = 1e-6f;

// Single-precision conversions: pi / 180 and 180 / pi rounded to float.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kPi = 3.1415927f;
constexpr float kPiOver2 = 1.5707964f;

// The factor that scales a vector of this squared length to unit length, or
// 1 (leave it as it is) when it is already unit or its length is below
// tolerance. Shared by every normalize so they all treat the edges alike.
float unitLengthFactor(float squaredLength, float tolerance);

} // namespace tess
