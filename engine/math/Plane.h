// A plane n . p + d = 0 in 3-D space, n its normal. Points with a positive
// signed distance lie on the side the normal points to. Plain value; any
// thread.
#pragma once

#include "engine/math/Vec3.h"

namespace tess {

class Plane {
public:
    Plane() = default;
    Plane(const Vec3& normal, float dist) : _normal(normal), _dist(dist) {}

    // The plane a x + b y + c z + d = 0 with (a, b, c) scaled to unit length
    // (and d with it); a zero normal is kept as it is.
    static Plane fromCoefficients(float a, float b, float c, float d);

    const Vec3& getNormal() const { return _normal; }
    float getDist() const { return _dist; }
    // Signed distance of the point (in units of the normal's length).
    float dist2Plane(const Vec3& point) const { return _normal.dot(point) + _dist; }

private:
    Vec3 _normal;
    float _dist = 0.0f;
};

} // namespace tess
