// An axis-aligned box given by its minimum and maximum corners. Plain value;
// any thread.
#pragma once

#include "engine/math/Vec3.h"

namespace tess {

class AABB {
public:
    Vec3 _min;
    Vec3 _max;

    AABB() = default;
    AABB(const Vec3& min, const Vec3& max) : _min(min), _max(max) {}

    void set(const Vec3& min, const Vec3& max) {
        _min = min;
        _max = max;
    }
};

} // namespace tess
