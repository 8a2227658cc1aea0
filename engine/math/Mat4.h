// A 4x4 single-precision matrix used with column vectors: sixteen floats in
// column-major order (element 4 * column + row), the translation in elements
// 12, 13 and 14. These sixteen floats go to OpenGL as they are. Copied by
// value; any thread. a * b is the product a x b: b acts on a vector first.
//
// Failure: a null destination is a broken precondition (logged, nothing
// written); a singular matrix (|determinant| <= kMathTolerance) is not
// inverted; an undefined perspective is logged and leaves its destination.
#pragma once

#include "engine/base/Log.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"

namespace tess {

class Quaternion;

class Mat4 {
public:
    float m[16];

    // The identity.
    constexpr Mat4()
        : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
            0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}

    void set(const Mat4& other) { *this = other; }

    // dst = a x b; dst may be a or b. dst must not be null.
    static void multiply(const Mat4& a, const Mat4& b, Mat4* dst);

    Mat4 operator*(const Mat4& other) const {
        Mat4 product;
        multiplyInto(*this, other, &product);
        return product;
    }
    Mat4& operator*=(const Mat4& other) {
        multiplyInto(*this, other, this);
        return *this;
    }

    float determinant() const;
    // Replaces the matrix by its inverse; false, matrix unchanged, when it is
    // singular.
    [[nodiscard]] bool inverse();
    // The inverse, or a copy of this matrix when it is singular.
    Mat4 getInversed() const;
    void transpose();

    // this = this x translation(x, y, z): the translation acts first.
    void translate(float x, float y, float z);

    // (x, y, z, 1) through the matrix, translation included.
    void transformPoint(Vec3* point) const;
    void transformPoint(const Vec3& point, Vec3* dst) const;
    // (x, y, z, 0) through the matrix: a direction, no translation.
    void transformVector(const Vec3& vector, Vec3* dst) const;
    // The full product with a 4-component column vector.
    void transformVector(const Vec4& vector, Vec4* dst) const;

    // Splits an affine matrix into scale, rotation and translation; each
    // output may be null. The scale is the lengths of the basis columns, the
    // third negated for a negative determinant. False, rotation unwritten,
    // when a scale component is within kMathTolerance of zero.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;

    static void createTranslation(float x, float y, float z, Mat4* dst);
    // The rotation of a unit quaternion, no translation, bottom row 0 0 0 1.
    static void createRotation(const Quaternion& rotation, Mat4* dst);
    // Vertical field of view in degrees. Preconditions: dst not null,
    // zNear != zFar, aspectRatio != 0. A field of view whose half angle lies
    // on a multiple of a quarter turn is logged and leaves dst as it was.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear,
                                  float zFar, Mat4* dst);
    // Maps the box onto the cube -1..1. Preconditions: dst not null and no
    // side of the box of zero length.
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNear, float zFar, Mat4* dst);
    // The view transform of an eye at eye looking at target, up roughly up.
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                             float targetZ, float upX, float upY, float upZ, Mat4* dst);

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;

private:
    // The product without the null check, inline for the hot operators.
    static void multiplyInto(const Mat4& a, const Mat4& b, Mat4* dst) {
        float product[16];
        for (int column = 0; column < 4; ++column) {
            const float* bColumn = b.m + 4 * column;
            for (int row = 0; row < 4; ++row) {
                product[4 * column + row] = a.m[row] * bColumn[0] + a.m[4 + row] * bColumn[1] +
                                            a.m[8 + row] * bColumn[2] + a.m[12 + row] * bColumn[3];
            }
        }
        for (int i = 0; i < 16; ++i) {
            dst->m[i] = product[i];
        }
    }
};

inline void Mat4::transformPoint(const Vec3& point, Vec3* dst) const {
    TESS_CHECK(dst != nullptr, "Mat4::transformPoint needs a destination");
    float x = point.x * m[0] + point.y * m[4] + point.z * m[8] + m[12];
    float y = point.x * m[1] + point.y * m[5] + point.z * m[9] + m[13];
    float z = point.x * m[2] + point.y * m[6] + point.z * m[10] + m[14];
    dst->set(x, y, z);
}

inline void Mat4::transformPoint(Vec3* point) const {
    TESS_CHECK(point != nullptr, "Mat4::transformPoint needs a point");
    transformPoint(*point, point);
}

inline void Mat4::transformVector(const Vec3& vector, Vec3* dst) const {
    TESS_CHECK(dst != nullptr, "Mat4::transformVector needs a destination");
    float x = vector.x * m[0] + vector.y * m[4] + vector.z * m[8];
    float y = vector.x * m[1] + vector.y * m[5] + vector.z * m[9];
    float z = vector.x * m[2] + vector.y * m[6] + vector.z * m[10];
    dst->set(x, y, z);
}

inline void Mat4::transformVector(const Vec4& vector, Vec4* dst) const {
    TESS_CHECK(dst != nullptr, "Mat4::transformVector needs a destination");
    float x = vector.x * m[0] + vector.y * m[4] + vector.z * m[8] + vector.w * m[12];
    float y = vector.x * m[1] + vector.y * m[5] + vector.z * m[9] + vector.w * m[13];
    float z = vector.x * m[2] + vector.y * m[6] + vector.z * m[10] + vector.w * m[14];
    float w = vector.x * m[3] + vector.y * m[7] + vector.z * m[11] + vector.w * m[15];
    dst->set(x, y, z, w);
}

} // namespace tess
