// Constrained Delaunay triangulation of one simple polygon, behind one
// function so the triangulation library is compiled in one file only.
// Any thread; no state.
#pragma once

#include "engine/math/Vec2.h"

#include <array>
#include <vector>

namespace tess {

using PolygonTriangle = std::array<Vec2, 3>;

// The triangles covering the inside of the closed outline (no holes, no
// extra points), each counter-clockwise. Crossing edges are split where
// they cross; fewer than 3 distinct points or a flat outline give none.
std::vector<PolygonTriangle> triangulatePolygon(const std::vector<Vec2>& outline);

} // namespace tess
