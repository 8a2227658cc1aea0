// Size (width, height) and Rect (origin, size): plain single-precision
// values in design units, copied by value; any thread. equals() allows one
// float epsilon (2^-23) per component; containsPoint includes the edges.
#pragma once

#include "engine/math/Vec2.h"

namespace tess {

class Size {
public:
    float width;
    float height;

    constexpr Size() : width(0.0f), height(0.0f) {}
    constexpr Size(float w, float h) : width(w), height(h) {}

    void setSize(float w, float h) {
        width = w;
        height = h;
    }

    Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    Size operator*(float a) const { return Size(width * a, height * a); }
    // No check for a zero divisor: the caller's values decide.
    Size operator/(float a) const { return Size(width / a, height / a); }

    // A size used as a point: (width, height).
    operator Vec2() const { return Vec2(width, height); }

    bool equals(const Size& s) const;

    static const Size ZERO;
};

class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    void setRect(float x, float y, float width, float height) {
        origin.set(x, y);
        size.setSize(width, height);
    }

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }

    bool equals(const Rect& r) const;
    // Edges included.
    bool containsPoint(const Vec2& point) const;
    // True when the rectangles overlap or touch.
    bool intersectsRect(const Rect& r) const;
    // The smallest rectangle holding both.
    Rect unionWithRect(const Rect& r) const;

    static const Rect ZERO;
};

} // namespace tess
