// A 2-D affine transform of six single-precision floats mapping
//   x' = a * x + c * y + tx,   y' = b * x + d * y + ty,
// and the free functions that build, combine and apply it, also between it
// and the 4x4 matrices the scene graph keeps. Plain values; any thread.
#pragma once

#include "engine/math/Geometry.h"

namespace tess {

class Mat4;

struct AffineTransform {
    float a, b, c, d;
    float tx, ty;

    static const AffineTransform IDENTITY;
};

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty);

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// The 2x2 part only: a size has no position.
Size SizeApplyAffineTransform(const Size& size, const AffineTransform& t);
// The axis-aligned bounds of the four transformed corners.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
// The same through a 4x4 matrix, the corners taken at z = 0.
Rect RectApplyTransform(const Rect& rect, const Mat4& transform);
// The axis-aligned bounds of four points.
Rect RectOfCorners(const Vec2 (&corners)[4]);

// t with a translation applied first: (tx, ty) is in t's own space.
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty);
// t with a rotation by angle radians applied first.
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle);
// t with a scale applied first.
AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy);
// t1 followed by t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// Exact comparison of all six values.
bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2);
// The inverse; a singular transform (|ad - bc| <= kMathTolerance) comes back
// unchanged, as a singular Mat4 does.
AffineTransform AffineTransformInvert(const AffineTransform& t);

// From the sixteen floats of a column-major matrix: a = m[0], b = m[1],
// c = m[4], d = m[5], tx = m[12], ty = m[13]. Neither pointer may be null.
void GLToCGAffine(const float* m, AffineTransform* t);
// Into sixteen floats: the same six elements, the rest the identity.
void CGAffineToGL(const AffineTransform& t, float* m);

} // namespace tess
