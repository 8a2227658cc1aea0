// A rotation as a quaternion of four single-precision floats (x, y, z, w),
// w the scalar part; copied by value, any thread. The default value is the
// identity rotation (0, 0, 0, 1).
#pragma once

namespace tess {

class Mat4;
class Vec3;

class Quaternion {
public:
    float x;
    float y;
    float z;
    float w;

    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // The rotation by angle radians about the axis (normalised here):
    // (axis * sin(angle / 2), cos(angle / 2)).
    Quaternion(const Vec3& axis, float angle);

    void set(float xx, float yy, float zz, float ww) {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }

    // Scales to unit length; left unchanged when already of squared length
    // exactly 1 or shorter than kQuaternionTolerance.
    void normalize();

    // The rotation part of m (its basis divided by its scale). dst must not
    // be null; it is left as it was when m has a zero scale.
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);

    static const Quaternion& identity();
    static const Quaternion ZERO;
};

} // namespace tess
