/*
 * Carries out the heavier 4x4 matrix arithmetic: determinant, inverse, transpose, splitting into
 * scale, rotation and translation, and building the usual transforms. The determinant and the
 * inverse both start from the same twelve 2x2 minors, computed once per call, and decompose needs
 * the determinant only for its sign. The static builders test their preconditions before they
 * write through dst, and the perspective builder also tests its angle first, so a rejected angle
 * leaves the old matrix intact.
 */
#include "engine/math/Mat4.h"

#include "engine/base/Log.h"
#include "engine/math/MathBase.h"
#include "engine/math/Quaternion.h"

#include <cmath>

namespace tess {

namespace {

// A new Mat4 starts as the identity, so all sixteen elements are overwritten here.
constexpr Mat4 zeroMatrix() {
    Mat4 zero;
    for (float& value : zero.m) {
        value = 0.0f;
    }
    return zero;
}

void setZero(Mat4* dst) {
    for (float& value : dst->m) {
        value = 0.0f;
    }
}

// The six 2x2 minors of the top two rows (a) and of the bottom two rows (b)
// of the matrix (rows of the column-major layout): the Laplace expansion of
// the determinant and the adjugate are both built from them.
struct Minors {
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    // Both sets take the index pairs in the order 01, 02, 03, 12, 13, 23. Each a therefore pairs
    // with the b that uses the other two indices: a0 with b5, a1 with b4 and so on. Changing the
    // order breaks both determinant() and the adjugate.
    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]),
          a1(m[0] * m[6] - m[2] * m[4]),
          a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]),
          a4(m[1] * m[7] - m[3] * m[5]),
          a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]),
          b1(m[8] * m[14] - m[10] * m[12]),
          b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]),
          b4(m[9] * m[15] - m[11] * m[13]),
          b5(m[10] * m[15] - m[11] * m[14]) {}

    float determinant() const {
        // For the identity only a0 and b5 are non-zero, both 1, which gives 1.
        return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    }
};

} // namespace

const Mat4 Mat4::IDENTITY;
// The constexpr helper lets this be initialised at compile time, before any static object with a
// run-time constructor.
const Mat4 Mat4::ZERO = zeroMatrix();

void Mat4::multiply(const Mat4& a, const Mat4& b, Mat4* dst) {
    TESS_CHECK(dst != nullptr, "Mat4::multiply needs a destination");
    // The product is gathered in a local array first, which is why dst may alias a or b.
    multiplyInto(a, b, dst);
}

float Mat4::determinant() const {
    return Minors(m).determinant();
}

bool Mat4::inverse() {
    const Minors k(m);
    float det = k.determinant();
    // The bound is tiny, so small scales still invert: a uniform scale of 0.001 has determinant
    // 1e-9 and passes.
    if (std::fabs(det) <= kMathTolerance) {
        return false;
    }
    // The adjugate (transposed cofactors), then divided by the determinant.
    float adjugate[16] = {
        m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3,
        -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3,
        m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3,
        -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3,

        -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1,
        m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1,
        -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1,
        m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1,

        m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0,
        -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0,
        m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0,
        -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0,

        -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0,
        m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0,
        -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0,
        m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0,
    };
    float reciprocal = 1.0f / det;
    // Elements of m are overwritten only now, because every adjugate entry above still reads the
    // original values.
    for (int i = 0; i < 16; ++i) {
        m[i] = adjugate[i] * reciprocal;
    }
    return true;
}

Mat4 Mat4::getInversed() const {
    Mat4 inversed(*this);
    (void)inversed.inverse(); // a singular matrix comes back unchanged
    return inversed;
}

void Mat4::transpose() {
    for (int column = 0; column < 4; ++column) {
        // Starting past the diagonal swaps each pair once, for example elements 1 and 4; a full
        // pass over the rows would swap them back.
        for (int row = column + 1; row < 4; ++row) {
            float swapped = m[4 * column + row];
            m[4 * column + row] = m[4 * row + column];
            m[4 * row + column] = swapped;
        }
    }
}

void Mat4::translate(float x, float y, float z) {
    // Only the last column changes: it becomes this x (x, y, z, 1).
    for (int row = 0; row < 4; ++row) {
        // The first three columns are only read, so the update works in place. With a uniform
        // scale of 2 in the matrix, translate(3, 0, 0) adds 6 to m[12].
        m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    }
}

// Outputs are written as soon as they are known, so translation and scale are already filled in
// when a near-zero scale makes the call return false.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    if (translation != nullptr) {
        translation->set(m[12], m[13], m[14]);
    }
    if (scale == nullptr && rotation == nullptr) {
        return true;
    }
    Vec3 xAxis(m[0], m[1], m[2]);
    Vec3 yAxis(m[4], m[5], m[6]);
    Vec3 zAxis(m[8], m[9], m[10]);
    float scaleX = xAxis.length();
    float scaleY = yAxis.length();
    float scaleZ = zAxis.length();
    // A reflection shows as a negative determinant; it is put on z.
    if (determinant() < 0.0f) {
        // Dividing the third column by a negative scale turns the mirrored basis back into a
        // proper rotation. For diag(2, 3, -4) the determinant is -24, the scale is (2, 3, -4) and
        // the remaining basis is the identity.
        scaleZ = -scaleZ;
    }
    if (scale != nullptr) {
        scale->set(scaleX, scaleY, scaleZ);
    }
    if (rotation == nullptr) {
        return true;
    }
    // Only z can be negative here, hence fabs on it alone. This test must precede the divisions
    // below.
    if (scaleX < kMathTolerance || scaleY < kMathTolerance ||
        std::fabs(scaleZ) < kMathTolerance) {
        return false;
    }
    xAxis = xAxis / scaleX;
    yAxis = yAxis / scaleY;
    zAxis = zAxis / scaleZ;

    // The unit basis as rows and columns: mRC is row R of column C.
    const float m00 = xAxis.x, m10 = xAxis.y, m20 = xAxis.z;
    const float m01 = yAxis.x, m11 = yAxis.y, m21 = yAxis.z;
    const float m02 = zAxis.x, m12 = zAxis.y, m22 = zAxis.z;
    float trace = m00 + m11 + m22;
    // Take the root of the largest of w, x, y, z so the division stays
    // well conditioned.
    if (trace > 0.0f) {
        // The trace of a rotation is 4w² - 1, so root is 2w. A quarter turn about z has trace 1,
        // root 1.414 and s 0.354, which gives z = w = 0.707.
        float root = std::sqrt(trace + 1.0f);
        float s = 0.5f / root;
        rotation->set((m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.5f * root);
    } else if (m00 >= m11 && m00 >= m22) {
        // Here root is 2x. A half turn about x has diagonal 1, -1, -1, so the trace is -1, root is
        // 2 and the result is (1, 0, 0, 0).
        float root = std::sqrt(1.0f + m00 - m11 - m22);
        float s = 0.5f / root;
        rotation->set(0.5f * root, (m01 + m10) * s, (m02 + m20) * s, (m21 - m12) * s);
    } else if (m11 >= m22) {
        float root = std::sqrt(1.0f + m11 - m22 - m00);
        float s = 0.5f / root;
        rotation->set((m10 + m01) * s, 0.5f * root, (m12 + m21) * s, (m02 - m20) * s);
    } else {
        float root = std::sqrt(1.0f + m22 - m00 - m11);
        float s = 0.5f / root;
        rotation->set((m20 + m02) * s, (m21 + m12) * s, 0.5f * root, (m10 - m01) * s);
    }
    return true;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
    TESS_CHECK(dst != nullptr, "Mat4::createTranslation needs a destination");
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

// The inverse of the extraction in decompose, using the same element layout. The terms are doubled
// products of the components, and the result is orthonormal only for a unit quaternion. For (0, 0,
// 0.707, 0.707), zz2 and wz2 are both 1, so the x axis maps to (0, 1, 0).
void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
    TESS_CHECK(dst != nullptr, "Mat4::createRotation needs a destination");
    float x2 = q.x + q.x;
    float y2 = q.y + q.y;
    float z2 = q.z + q.z;
    float xx2 = q.x * x2;
    float yy2 = q.y * y2;
    float zz2 = q.z * z2;
    float xy2 = q.x * y2;
    float xz2 = q.x * z2;
    float yz2 = q.y * z2;
    float wx2 = q.w * x2;
    float wy2 = q.w * y2;
    float wz2 = q.w * z2;

    float* d = dst->m;
    d[0] = 1.0f - yy2 - zz2;
    d[1] = xy2 + wz2;
    d[2] = xz2 - wy2;
    d[3] = 0.0f;
    d[4] = xy2 - wz2;
    d[5] = 1.0f - xx2 - zz2;
    d[6] = yz2 + wx2;
    d[7] = 0.0f;
    d[8] = xz2 + wy2;
    d[9] = yz2 - wx2;
    d[10] = 1.0f - xx2 - yy2;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
                             Mat4* dst) {
    TESS_CHECK(dst != nullptr, "Mat4::createPerspective needs a destination");
    TESS_CHECK(zFar != zNear, "Mat4::createPerspective needs zNear != zFar");
    TESS_CHECK(aspectRatio != 0.0f, "Mat4::createPerspective needs a non-zero aspect ratio");

    float theta = fieldOfView * kDegreesToRadians * 0.5f;
    // On an odd multiple of a quarter turn the tangent is undefined, on an
    // even one its reciprocal: either would fill the matrix with infinities.
    float remainder = std::fmod(std::fabs(theta), kPiOver2);
    if (remainder < kAngleTolerance || kPiOver2 - remainder < kAngleTolerance) {
        log("Invalid field of view value (%f) causes attempted calculation tan(%f), which is "
            "undefined.",
            fieldOfView, theta);
        return;
    }
    float focal = 1.0f / std::tan(theta);
    float depth = zNear - zFar;
    // Cleared only after the angle has passed, and m[15] stays 0 so that w comes from z alone.
    setZero(dst);
    dst->m[0] = focal / aspectRatio;
    dst->m[5] = focal;
    // With zNear 1 and zFar 3, m[10] is -2 and m[14] is -3. A point at z = -1 gets clip z -1 and w
    // 1, one at z = -3 gets 3 and 3, so after division by w they land on -1 and 1.
    dst->m[10] = (zFar + zNear) / depth;
    dst->m[11] = -1.0f;
    dst->m[14] = 2.0f * zFar * zNear / depth;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top,
                                       float zNear, float zFar, Mat4* dst) {
    TESS_CHECK(dst != nullptr, "Mat4::createOrthographicOffCenter needs a destination");
    TESS_CHECK(right != left, "Mat4::createOrthographicOffCenter needs left != right");
    TESS_CHECK(top != bottom, "Mat4::createOrthographicOffCenter needs bottom != top");
    TESS_CHECK(zFar != zNear, "Mat4::createOrthographicOffCenter needs zNear != zFar");
    setZero(dst);
    // With left 0 and right 800, m[0] is 0.0025 and m[12] is -1, so x = 0 maps to -1 and x = 800
    // to 1.
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    // Negative because the view looks down -z: z = -zNear maps to -1 and z = -zFar to 1.
    dst->m[10] = -2.0f / (zFar - zNear);
    dst->m[12] = -(right + left) / (right - left);
    dst->m[13] = -(top + bottom) / (top - bottom);
    dst->m[14] = -(zFar + zNear) / (zFar - zNear);
    dst->m[15] = 1.0f;
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ, Mat4* dst) {
    TESS_CHECK(dst != nullptr, "Mat4::createLookAt needs a destination");
    const Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();
    // Points from the target back to the eye, so the viewed direction becomes -z.
    Vec3 zAxis = eye - Vec3(targetX, targetY, targetZ);
    zAxis.normalize();
    Vec3 xAxis;
    Vec3::cross(up, zAxis, &xAxis);
    // The cross product is shorter than 1 unless up is perpendicular to the view direction, so it
    // needs its own normalisation.
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    float* d = dst->m;
    // The axes fill the rows, not the columns: the transpose of an orthonormal basis is its
    // inverse, which takes world directions into view space.
    d[0] = xAxis.x;
    d[1] = yAxis.x;
    d[2] = zAxis.x;
    d[3] = 0.0f;
    d[4] = xAxis.y;
    d[5] = yAxis.y;
    d[6] = zAxis.y;
    d[7] = 0.0f;
    d[8] = xAxis.z;
    d[9] = yAxis.z;
    d[10] = zAxis.z;
    d[11] = 0.0f;
    // Moves the eye to the origin. For an eye at (0, 0, 5) looking at the origin with up along y,
    // d[14] is -5 and the target lands at z = -5.
    d[12] = -xAxis.dot(eye);
    d[13] = -yAxis.dot(eye);
    d[14] = -zAxis.dot(eye);
    d[15] = 1.0f;
}

} // namespace tess
