// A 2-D point or direction of two single-precision floats, copied by value.
// Plain value type: no allocation, any thread. Comparisons come in two
// kinds: == and != are exact, equals() allows one float epsilon (2^-23).
#pragma once

namespace tess {

class Vec2 {
public:
    float x;
    float y;

    constexpr Vec2() : x(0.0f), y(0.0f) {}
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy) {
        x = xx;
        y = yy;
    }
    void setZero() {
        x = 0.0f;
        y = 0.0f;
    }
    bool isZero() const { return x == 0.0f && y == 0.0f; }

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    // No check for a zero divisor: the caller's values decide.
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return x != v.x || y != v.y; }

    // Both components within 2^-23 of the other's.
    bool equals(const Vec2& v) const;

    float length() const;
    float getLength() const { return length(); }
    float getDistance(const Vec2& v) const;

    // Scales to length 1; a vector already of squared length exactly 1, or
    // shorter than kMathTolerance, is left unchanged.
    void normalize();

    // The complex product with other: rotates by other's angle and scales by
    // its length.
    Vec2 rotate(const Vec2& other) const {
        return Vec2(x * other.x - y * other.y, x * other.y + y * other.x);
    }

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 UNIT_X;
    static const Vec2 UNIT_Y;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

} // namespace tess
