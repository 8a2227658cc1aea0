/*
 * Turns curves into point lists by evaluating a formula at equal steps of a parameter. Each
 * function refuses a zero or excessive segment count and reserves the whole list first, so its
 * loop appends without reallocating. The Bezier functions add up their parameter and append the
 * exact end point, while the circle and the spline derive theirs from the loop index, which keeps
 * rounding errors from building up.
 */
#include "engine/2d/ShapePoints.h"

#include "engine/2d/ActionCatmullRom.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace tess {
namespace shape_points {
namespace {

constexpr float kTwoPi = 6.2831855f;
// Longer outlines than this are refused rather than allocated.
constexpr unsigned int kMaxSegments = 1u << 24;

// Room for `count` points; false when memory runs out.
bool reserve(std::vector<Vec2>& points, size_t count) {
    // Only bad_alloc is turned into false. The other exception reserve() can raise, for a size
    // beyond the vector's limit, is ruled out by the callers' cap on segments.
    try {
        points.reserve(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

std::vector<Vec2> circle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY) {
    std::vector<Vec2> points;
    if (segments == 0 || segments > kMaxSegments || !reserve(points, static_cast<size_t>(segments) + 2)) {
        return points;
    }
    // With 4 segments the step is about 1.5708, and i runs from 0 to 4 for five points.
    const float coef = kTwoPi / static_cast<float>(segments);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float rads = static_cast<float>(i) * coef;
        // The scale is applied after the angle, so the angle moves the starting point along the
        // outline and does not tilt a stretched circle.
        points.emplace_back(radius * std::cos(rads + angle) * scaleX + center.x,
                            radius * std::sin(rads + angle) * scaleY + center.y);
    }
    return points;
}

std::vector<Vec2> quadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                             unsigned int segments) {
    std::vector<Vec2> points;
    if (segments == 0 || segments > kMaxSegments || !reserve(points, static_cast<size_t>(segments) + 1)) {
        return points;
    }
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        // The three weights add up to 1; at t = 0.5 they are 0.25, 0.5 and 0.25.
        const float a = std::pow(1 - t, 2.0f);
        const float b = 2.0f * (1 - t) * t;
        const float c = t * t;
        points.emplace_back(a * origin.x + b * control.x + c * destination.x,
                            a * origin.y + b * control.y + c * destination.y);
        t += 1.0f / static_cast<float>(segments);
    }
    // The summed t may miss 1 by a rounding error, so the end point is copied instead of computed.
    points.push_back(destination);
    return points;
}

std::vector<Vec2> cubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                              const Vec2& destination, unsigned int segments) {
    std::vector<Vec2> points;
    if (segments == 0 || segments > kMaxSegments || !reserve(points, static_cast<size_t>(segments) + 1)) {
        return points;
    }
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        // At t = 0.5 the four weights are 0.125, 0.375, 0.375 and 0.125.
        const float a = std::pow(1 - t, 3.0f);
        const float b = 3.0f * std::pow(1 - t, 2.0f) * t;
        const float c = 3.0f * (1 - t) * t * t;
        const float d = t * t * t;
        points.emplace_back(a * origin.x + b * control1.x + c * control2.x + d * destination.x,
                            a * origin.y + b * control1.y + c * control2.y + d * destination.y);
        t += 1.0f / static_cast<float>(segments);
    }
    points.push_back(destination);
    return points;
}

std::vector<Vec2> cardinalSpline(PointArray* config, float tension, unsigned int segments) {
    std::vector<Vec2> points;
    if (config == nullptr || config->count() == 0 || segments == 0 || segments > kMaxSegments ||
        !reserve(points, static_cast<size_t>(segments) + 1)) {
        return points;
    }
    const ssize_t count = config->count();
    const float deltaT = 1.0f / static_cast<float>(count);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        ssize_t p = 0;
        float lt = 0.0f;
        // True only for i == segments, where the division gives exactly 1. The general branch
        // could then yield p == count, one past the last point.
        if (dt == 1.0f) {
            p = count - 1;
            lt = 1.0f;
        } else {
            // With 4 control points deltaT is 0.25; for i = 3 of 8 segments dt is 0.375, which
            // gives span p = 1 and lt = 0.5 within it.
            p = static_cast<ssize_t>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        // Near the ends these indices reach from -1 to count + 1, so the call relies on
        // getControlPointAtIndex() accepting positions outside the list.
        Vec2 pp0 = config->getControlPointAtIndex(p - 1);
        Vec2 pp1 = config->getControlPointAtIndex(p + 0);
        Vec2 pp2 = config->getControlPointAtIndex(p + 1);
        Vec2 pp3 = config->getControlPointAtIndex(p + 2);
        points.push_back(tsCardinalSplineAt(pp0, pp1, pp2, pp3, tension, lt));
    }
    return points;
}

} // namespace shape_points
} // namespace tess
