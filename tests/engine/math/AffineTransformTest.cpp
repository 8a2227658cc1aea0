#include "engine/math/AffineTransform.h"

#include "engine/math/Mat4.h"
#include "engine/math/Quaternion.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tess {
namespace {

constexpr float kQuarterTurn = 1.5707964f;

void expectTransformNear(const AffineTransform& actual, const AffineTransform& expected,
                         float tolerance) {
    EXPECT_NEAR(actual.a, expected.a, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.c, expected.c, tolerance);
    EXPECT_NEAR(actual.d, expected.d, tolerance);
    EXPECT_NEAR(actual.tx, expected.tx, tolerance);
    EXPECT_NEAR(actual.ty, expected.ty, tolerance);
}

void expectRectNear(const Rect& actual, const Rect& expected, float tolerance) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

// A transform with no zero and no repeated element, so a swapped field shows.
const AffineTransform kSkewed = AffineTransformMake(2, 1, -1, 3, 5, 7);

TEST(AffineTransform, IdentityAndMake) {
    const AffineTransform& t = AffineTransform::IDENTITY;
    EXPECT_TRUE(AffineTransformEqualToTransform(t, AffineTransformMake(1, 0, 0, 1, 0, 0)));
    EXPECT_EQ(kSkewed.a, 2.0f);
    EXPECT_EQ(kSkewed.b, 1.0f);
    EXPECT_EQ(kSkewed.c, -1.0f);
    EXPECT_EQ(kSkewed.d, 3.0f);
    EXPECT_EQ(kSkewed.tx, 5.0f);
    EXPECT_EQ(kSkewed.ty, 7.0f);
}

TEST(AffineTransform, PointAndSizeApplication) {
    // x' = 2x - y + 5, y' = x + 3y + 7.
    EXPECT_EQ(PointApplyAffineTransform(Vec2(1, 2), kSkewed), Vec2(5, 14));
    EXPECT_EQ(PointApplyAffineTransform(Vec2(-3, 0.5f), kSkewed), Vec2(-1.5f, 5.5f));
    Size s = SizeApplyAffineTransform(Size(1, 2), kSkewed);
    EXPECT_EQ(s.width, 0.0f);
    EXPECT_EQ(s.height, 7.0f);
}

TEST(AffineTransform, EqualityComparesEverySixValuesExactly) {
    EXPECT_TRUE(AffineTransformEqualToTransform(kSkewed, kSkewed));
    for (int field = 0; field < 6; ++field) {
        AffineTransform other = kSkewed;
        float* values[] = {&other.a, &other.b, &other.c, &other.d, &other.tx, &other.ty};
        *values[field] = std::nextafter(*values[field], 100.0f);
        EXPECT_FALSE(AffineTransformEqualToTransform(kSkewed, other)) << "field " << field;
    }
}

TEST(AffineTransform, TranslateActsInTheTransformsOwnSpace) {
    AffineTransform t = AffineTransformTranslate(kSkewed, 1, 2);
    // tx' = 5 + 2*1 + (-1)*2, ty' = 7 + 1*1 + 3*2; the 2x2 part is kept.
    EXPECT_TRUE(AffineTransformEqualToTransform(t, AffineTransformMake(2, 1, -1, 3, 5, 14)));
    // Applying it equals moving the point first, then applying the original.
    Vec2 p(0.5f, -4);
    EXPECT_EQ(PointApplyAffineTransform(p, t),
              PointApplyAffineTransform(p + Vec2(1, 2), kSkewed));
}

TEST(AffineTransform, RotateAndScaleActFirst) {
    const float s = std::sin(kQuarterTurn);
    const float c = std::cos(kQuarterTurn);
    AffineTransform rotated = AffineTransformRotate(kSkewed, kQuarterTurn);
    EXPECT_EQ(rotated.a, 2 * c + -1 * s);
    EXPECT_EQ(rotated.b, 1 * c + 3 * s);
    EXPECT_EQ(rotated.c, -1 * c - 2 * s);
    EXPECT_EQ(rotated.d, 3 * c - 1 * s);
    EXPECT_EQ(rotated.tx, 5.0f);
    EXPECT_EQ(rotated.ty, 7.0f);
    // A quarter turn sends (1, 0) to (0, 1) before the original applies.
    Vec2 p = PointApplyAffineTransform(Vec2(1, 0), rotated);
    Vec2 q = PointApplyAffineTransform(Vec2(0, 1), kSkewed);
    EXPECT_NEAR(p.x, q.x, 1e-6f);
    EXPECT_NEAR(p.y, q.y, 1e-6f);

    AffineTransform scaled = AffineTransformScale(kSkewed, 2, -0.5f);
    EXPECT_TRUE(
        AffineTransformEqualToTransform(scaled, AffineTransformMake(4, 2, 0.5f, -1.5f, 5, 7)));
}

TEST(AffineTransform, ConcatAppliesTheFirstThenTheSecond) {
    const AffineTransform other = AffineTransformMake(0, 1, -1, 0, 10, -20); // turn, move
    struct Case {
        const char* name;
        AffineTransform first;
        AffineTransform second;
    };
    const std::vector<Case> cases = {
        {"skewed then turned", kSkewed, other},
        {"turned then skewed", other, kSkewed},
        {"identity first", AffineTransform::IDENTITY, kSkewed},
        {"identity second", kSkewed, AffineTransform::IDENTITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AffineTransform both = AffineTransformConcat(c.first, c.second);
        for (const Vec2& p : {Vec2(0, 0), Vec2(1, 2), Vec2(-3, 0.5f)}) {
            Vec2 expected =
                PointApplyAffineTransform(PointApplyAffineTransform(p, c.first), c.second);
            EXPECT_EQ(PointApplyAffineTransform(p, both), expected);
        }
    }
}

TEST(AffineTransform, InvertUndoesTheTransform) {
    AffineTransform inverse = AffineTransformInvert(kSkewed);
    // Determinant 7: inverse of [[2, -1], [1, 3]] is [[3, 1], [-1, 2]] / 7.
    expectTransformNear(inverse,
                        AffineTransformMake(3.0f / 7, -1.0f / 7, 1.0f / 7, 2.0f / 7,
                                            -(3.0f * 5 + 7) / 7, (5.0f - 2 * 7) / 7),
                        1e-6f);
    expectTransformNear(AffineTransformConcat(kSkewed, inverse), AffineTransform::IDENTITY,
                        1e-6f);
    expectTransformNear(AffineTransformConcat(inverse, kSkewed), AffineTransform::IDENTITY,
                        1e-6f);
}

TEST(AffineTransform, SingularTransformIsNotInverted) {
    for (const AffineTransform& t :
         {AffineTransformMake(0, 0, 0, 0, 3, 4), AffineTransformMake(1, 2, 2, 4, 5, 6),
          AffineTransformMake(1e-20f, 0, 0, 1e-20f, 1, 1)}) {
        AffineTransform inverse = AffineTransformInvert(t);
        EXPECT_TRUE(AffineTransformEqualToTransform(inverse, t));
    }
}

TEST(AffineTransform, ConvertsToAndFromColumnMajorMatrices) {
    float m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = static_cast<float>(i + 1);
    }
    AffineTransform t;
    GLToCGAffine(m, &t);
    EXPECT_TRUE(AffineTransformEqualToTransform(t, AffineTransformMake(1, 2, 5, 6, 13, 14)));

    CGAffineToGL(kSkewed, m);
    const float expected[16] = {2, 1, 0, 0, -1, 3, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], expected[i]) << i;
    }
    GLToCGAffine(m, &t);
    EXPECT_TRUE(AffineTransformEqualToTransform(t, kSkewed));
}

TEST(AffineTransform, ConversionPreconditions) {
    test::LogCapture log;
    test::LogCapture::expectBrokenPrecondition("GLToCGAffine needs a matrix and a destination");
    test::LogCapture::expectBrokenPrecondition("CGAffineToGL needs a destination");
    float m[16] = {};
    AffineTransform t = kSkewed;
    GLToCGAffine(nullptr, &t);
    GLToCGAffine(m, nullptr);
    CGAffineToGL(kSkewed, nullptr);
    EXPECT_TRUE(AffineTransformEqualToTransform(t, kSkewed));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Assert failed: GLToCGAffine needs a matrix and a destination",
                               "Assert failed: GLToCGAffine needs a matrix and a destination",
                               "Assert failed: CGAffineToGL needs a destination",
                           }));
}

TEST(AffineTransform, RectBoundsOfTheTransformedCorners) {
    struct Case {
        const char* name;
        Rect rect;
        AffineTransform transform;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {"identity", Rect(1, 2, 3, 4), AffineTransform::IDENTITY, Rect(1, 2, 3, 4)},
        {"moved", Rect(1, 2, 3, 4), AffineTransformMake(1, 0, 0, 1, -5, 10), Rect(-4, 12, 3, 4)},
        {"flipped", Rect(1, 2, 3, 4), AffineTransformMake(2, 0, 0, -1, 0, 0),
         Rect(2, -6, 6, 4)},
        // Corners (0,0) (2,0) (0,1) (2,1) go to (5,7) (9,9) (4,10) (8,12).
        {"skewed", Rect(0, 0, 2, 1), kSkewed, Rect(4, 7, 5, 5)},
        // A texture cell turned a quarter about a moved origin: in exact
        // arithmetic its origin is (px - y - height, py + x).
        {"turned cell", Rect(3, 4, 10, 20),
         AffineTransformRotate(AffineTransformTranslate(AffineTransform::IDENTITY, 100, 50),
                               kQuarterTurn),
         Rect(100 - 4 - 20, 50 + 3, 20, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRectNear(RectApplyAffineTransform(c.rect, c.transform), c.expected, 1e-5f);
        // The same bounds through the equivalent 4x4 matrix.
        Mat4 m;
        CGAffineToGL(c.transform, m.m);
        expectRectNear(RectApplyTransform(c.rect, m), c.expected, 1e-5f);
    }
}

TEST(AffineTransform, RectThroughA3DMatrixUsesTheCornersAtZeroDepth) {
    // A quarter turn about y squashes the rectangle to a vertical line; the
    // translation's z does not matter.
    const float h = std::sqrt(0.5f);
    Mat4 m;
    Mat4::createRotation(Quaternion(0, h, 0, h), &m);
    m.m[12] = 10;
    m.m[13] = 20;
    m.m[14] = 30;
    expectRectNear(RectApplyTransform(Rect(1, 2, 3, 4), m), Rect(10, 22, 0, 4), 1e-6f);
}

} // namespace
} // namespace tess
