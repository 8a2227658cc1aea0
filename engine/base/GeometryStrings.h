// Points, sizes and rectangles read from property-list texts such as
// "{1.5,2}" and "{{0,0},{32,16}}". A text of any other form gives zero;
// nothing is logged. Any thread.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

#include <string>

namespace tess {

// "{x,y}": each number as atof reads it; otherwise (0, 0).
Vec2 PointFromString(const std::string& text);
// "{w,h}"; otherwise Size::ZERO.
Size SizeFromString(const std::string& text);
// "{{x,y},{w,h}}", each half of the point form; otherwise Rect::ZERO.
Rect RectFromString(const std::string& text);

} // namespace tess
