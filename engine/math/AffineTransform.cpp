#include "engine/math/AffineTransform.h"

#include "engine/base/Log.h"
#include "engine/math/Mat4.h"
#include "engine/math/MathBase.h"

#include <algorithm>
#include <cmath>

namespace tess {

const AffineTransform AffineTransform::IDENTITY = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

Rect RectOfCorners(const Vec2 (&corners)[4]) {
    float minX = corners[0].x;
    float maxX = corners[0].x;
    float minY = corners[0].y;
    float maxY = corners[0].y;
    for (const Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return AffineTransform{a, b, c, d, tx, ty};
}

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    return Vec2(t.a * point.x + t.c * point.y + t.tx, t.b * point.x + t.d * point.y + t.ty);
}

Size SizeApplyAffineTransform(const Size& size, const AffineTransform& t) {
    return Size(t.a * size.width + t.c * size.height, t.b * size.width + t.d * size.height);
}

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    const Vec2 corners[4] = {
        PointApplyAffineTransform(Vec2(left, bottom), t),
        PointApplyAffineTransform(Vec2(right, bottom), t),
        PointApplyAffineTransform(Vec2(left, top), t),
        PointApplyAffineTransform(Vec2(right, top), t),
    };
    return RectOfCorners(corners);
}

Rect RectApplyTransform(const Rect& rect, const Mat4& transform) {
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    Vec3 points[4] = {
        Vec3(left, bottom, 0.0f),
        Vec3(right, bottom, 0.0f),
        Vec3(left, top, 0.0f),
        Vec3(right, top, 0.0f),
    };
    Vec2 corners[4];
    for (int i = 0; i < 4; ++i) {
        transform.transformPoint(&points[i]);
        corners[i] = Vec2(points[i].x, points[i].y);
    }
    return RectOfCorners(corners);
}

AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty) {
    return AffineTransform{t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty,
                           t.ty + t.b * tx + t.d * ty};
}

AffineTransform AffineTransformRotate(const AffineTransform& t, float angle) {
    float sine = std::sin(angle);
    float cosine = std::cos(angle);
    return AffineTransform{t.a * cosine + t.c * sine, t.b * cosine + t.d * sine,
                           t.c * cosine - t.a * sine, t.d * cosine - t.b * sine,
                           t.tx, t.ty};
}

AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy) {
    return AffineTransform{t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    return AffineTransform{t1.a * t2.a + t1.b * t2.c,
                           t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,
                           t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                           t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx &&
           t1.ty == t2.ty;
}

AffineTransform AffineTransformInvert(const AffineTransform& t) {
    float det = t.a * t.d - t.b * t.c;
    if (std::fabs(det) <= kMathTolerance) {
        return t;
    }
    float r = 1.0f / det;
    return AffineTransform{r * t.d, -r * t.b, -r * t.c, r * t.a,
                           r * (t.c * t.ty - t.d * t.tx), r * (t.b * t.tx - t.a * t.ty)};
}

void GLToCGAffine(const float* m, AffineTransform* t) {
    TESS_CHECK(m != nullptr && t != nullptr, "GLToCGAffine needs a matrix and a destination");
    *t = AffineTransform{m[0], m[1], m[4], m[5], m[12], m[13]};
}

void CGAffineToGL(const AffineTransform& t, float* m) {
    TESS_CHECK(m != nullptr, "CGAffineToGL needs a destination");
    Mat4 matrix;
    matrix.m[0] = t.a;
    matrix.m[1] = t.b;
    matrix.m[4] = t.c;
    matrix.m[5] = t.d;
    matrix.m[12] = t.tx;
    matrix.m[13] = t.ty;
    std::copy(matrix.m, matrix.m + 16, m);
}

} // namespace tess
