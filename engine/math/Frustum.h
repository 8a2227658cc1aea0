// The six clip planes (left, right, bottom, top, near, far) of a
// view-projection matrix, for culling boxes before they are drawn. Plain
// value owned by a camera; any thread, one at a time.
//
// A frustum that was never initialised culls nothing.
#pragma once

#include "engine/math/AABB.h"
#include "engine/math/Plane.h"

namespace tess {

class Mat4;

class Frustum {
public:
    Frustum() = default;

    // Builds the planes from the matrix that maps world space to clip space
    // and marks the frustum initialised.
    bool initFrustum(const Mat4& viewProjection);

    // True when the box lies wholly outside one of the planes in use: all six,
    // or the four side planes when near and far are not clipped.
    bool isOutOfFrustum(const AABB& aabb) const;

    void setClipZ(bool clipZ) { _clipZ = clipZ; }
    bool isClipZ() const { return _clipZ; }
    bool isInitialized() const { return _initialized; }

    enum PlaneIndex { LEFT = 0, RIGHT, BOTTOM, TOP, NEAR, FAR, PLANE_COUNT };
    const Plane& getPlane(int index) const { return _planes[index]; }

private:
    // Normals point inwards: a point inside has a non-negative distance to
    // every plane.
    Plane _planes[PLANE_COUNT];
    bool _clipZ = true;
    bool _initialized = false;
};

} // namespace tess
