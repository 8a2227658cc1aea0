// The points of the curved outlines that the draw node and the immediate
// drawing primitives share: circles (optionally scaled per axis), quadratic
// and cubic Bezier curves and cardinal splines, in single precision.
//
// Each returns an empty list when there is nothing to draw (zero segments,
// an empty spline) or when memory runs out. Any thread; no state.
#pragma once

#include "engine/math/Vec2.h"

#include <vector>

namespace tess {

class PointArray;

namespace shape_points {

// segments + 1 points at angle + i x 2pi / segments, the last repeating
// the first.
std::vector<Vec2> circle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY);
// segments + 1 points from origin to destination (the last is exactly the
// destination); t grows by 1 / segments per point.
std::vector<Vec2> quadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                             unsigned int segments);
std::vector<Vec2> cubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                              const Vec2& destination, unsigned int segments);
// segments + 1 points through the control points.
std::vector<Vec2> cardinalSpline(PointArray* config, float tension, unsigned int segments);

} // namespace shape_points
} // namespace tess
