#include "engine/math/Geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tess {

const Size Size::ZERO(0.0f, 0.0f);
const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

bool Size::equals(const Size& s) const {
    return std::fabs(width - s.width) < FLT_EPSILON && std::fabs(height - s.height) < FLT_EPSILON;
}

bool Rect::equals(const Rect& r) const {
    return origin.equals(r.origin) && size.equals(r.size);
}

bool Rect::containsPoint(const Vec2& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() &&
           point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
}

Rect Rect::unionWithRect(const Rect& r) const {
    // A negative width or height puts the far edge before the origin.
    float left = std::min({getMinX(), getMaxX(), r.getMinX(), r.getMaxX()});
    float right = std::max({getMinX(), getMaxX(), r.getMinX(), r.getMaxX()});
    float bottom = std::min({getMinY(), getMaxY(), r.getMinY(), r.getMaxY()});
    float top = std::max({getMinY(), getMaxY(), r.getMinY(), r.getMaxY()});
    return Rect(left, bottom, right - left, top - bottom);
}

} // namespace tess
