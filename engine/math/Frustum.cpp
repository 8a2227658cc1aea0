#include "engine/math/Frustum.h"

#include "engine/math/Mat4.h"

namespace tess {

bool Frustum::initFrustum(const Mat4& viewProjection) {
    // A clip-space point is inside when -w <= x, y, z <= w; with row i of the
    // matrix r_i, each bound is the plane (r_3 +- r_i) . p = 0 in world space.
    const float* m = viewProjection.m;
    auto row = [m](int index, int column) { return m[4 * column + index]; };
    auto plane = [&row](int index, float sign) {
        return Plane::fromCoefficients(
            row(3, 0) + sign * row(index, 0), row(3, 1) + sign * row(index, 1),
            row(3, 2) + sign * row(index, 2), row(3, 3) + sign * row(index, 3));
    };
    _planes[LEFT] = plane(0, 1.0f);
    _planes[RIGHT] = plane(0, -1.0f);
    _planes[BOTTOM] = plane(1, 1.0f);
    _planes[TOP] = plane(1, -1.0f);
    _planes[NEAR] = plane(2, 1.0f);
    _planes[FAR] = plane(2, -1.0f);
    _initialized = true;
    return true;
}

bool Frustum::isOutOfFrustum(const AABB& aabb) const {
    if (!_initialized) {
        return false;
    }
    const int planesInUse = _clipZ ? PLANE_COUNT : NEAR;
    for (int i = 0; i < planesInUse; ++i) {
        const Vec3& normal = _planes[i].getNormal();
        // The corner furthest along the inward normal: if even it is outside,
        // the whole box is.
        Vec3 farthest(normal.x >= 0.0f ? aabb._max.x : aabb._min.x,
                      normal.y >= 0.0f ? aabb._max.y : aabb._min.y,
                      normal.z >= 0.0f ? aabb._max.z : aabb._min.z);
        if (_planes[i].dist2Plane(farthest) < 0.0f) {
            return true;
        }
    }
    return false;
}

} // namespace tess
