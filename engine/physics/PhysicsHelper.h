// tess::PhysicsHelper: the conversions between the engine's float values
// and the double values of the physics library (engine/physics/chipmunk).
#pragma once

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "engine/physics/chipmunk/Chipmunk.h"

namespace tess {

// Translates scalars, vectors, sizes, point arrays and rectangles between the two number types and
// keeps no state. Going to double is exact, while coming back rounds to the nearest float, so a
// value the simulation computed can lose digits.
class PhysicsHelper {
public:
    static double float2cpfloat(float value) { return static_cast<double>(value); }
    static float cpfloat2float(double value) { return static_cast<float>(value); }
    static chipmunk::Vect point2cpv(const Vec2& p) { return chipmunk::Vect{p.x, p.y}; }
    static Vec2 cpv2point(const chipmunk::Vect& v) { return Vec2(static_cast<float>(v.x), static_cast<float>(v.y)); }
    static chipmunk::Vect size2cpv(const Size& size) { return chipmunk::Vect{size.width, size.height}; }
    static Size cpv2size(const chipmunk::Vect& v) { return Size(static_cast<float>(v.x), static_cast<float>(v.y)); }
    // The caller owns out, which needs room for count elements; a count of 0 or less writes
    // nothing.
    static chipmunk::Vect* points2cpvs(const Vec2* points, chipmunk::Vect* out, int count) {
        for (int i = 0; i < count; ++i) {
            out[i] = point2cpv(points[i]);
        }
        return out;
    }
    static Vec2* cpvs2points(const chipmunk::Vect* cpvs, Vec2* out, int count) {
        for (int i = 0; i < count; ++i) {
            out[i] = cpv2point(cpvs[i]);
        }
        return out;
    }
    // Left, bottom, right, top.
    static chipmunk::BB rect2cpbb(const Rect& rect) {
        // Origin (2, 3) with size 10 by 5 becomes left 2, bottom 3, right 12, top 8.
        return chipmunk::BB{rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width,
                            rect.origin.y + rect.size.height};
    }
};

} // namespace tess
