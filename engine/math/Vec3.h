// A 3-D point or direction of three consecutive single-precision floats
// (x, y, z), copied by value; &v.x may be passed where three floats are
// expected. Plain value type: no allocation, any thread. == is exact.
#pragma once

namespace tess {

class Vec3 {
public:
    float x;
    float y;
    float z;

    constexpr Vec3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    // Reads three consecutive floats; the pointer must not be null.
    explicit Vec3(const float* array);

    void set(float xx, float yy, float zz) {
        x = xx;
        y = yy;
        z = zz;
    }
    void setZero() { set(0.0f, 0.0f, 0.0f); }
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    // No check for a zero divisor: the caller's values decide.
    Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
    Vec3& operator+=(const Vec3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }

    void scale(float s) {
        x *= s;
        y *= s;
        z *= s;
    }

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    static float dot(const Vec3& a, const Vec3& b) { return a.dot(b); }

    // dst = a x b; dst may be a or b. dst must not be null.
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);
    // dst = a - b. dst must not be null.
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst);

    float length() const;

    // Scales to length 1; a vector already of squared length exactly 1, or
    // shorter than kMathTolerance, is left unchanged.
    void normalize();

    static const Vec3 ZERO;
    static const Vec3 ONE;
    static const Vec3 UNIT_X;
    static const Vec3 UNIT_Y;
    static const Vec3 UNIT_Z;
};

} // namespace tess
