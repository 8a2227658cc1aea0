/*
 * Checks Mat4 products, inversion, transforms, projection and view builders and decomposition,
 * mostly against precomputed elements. Element arrays use the order of Mat4::m, column after
 * column, so elements 12 to 14 hold the translation. Tests with several inputs loop over a table
 * and name the case through SCOPED_TRACE, because a failing line alone would not tell which row it
 * came from. Tests of rejected input start from a filled matrix or quaternion, so that a stray
 * write shows up. Exact comparison is kept for results that need no rounding or for two routes
 * that must agree bit for bit.
 */
#include "engine/math/Mat4.h"

#include "engine/math/Quaternion.h"
#include "tests/engine/math/MathTestHelpers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tess {
namespace {

using test::expectMat4Exact;
using test::expectMat4Near;
using test::mat4FromElements;
using test::Mat4Elements;

// Expected values below were computed by python3 from the textbook formulas:
// exact inverses with fractions.Fraction (Gauss-Jordan) of the float inputs,
// projections and views in double precision, all rounded to float32.

// Rows (2 -1 0 3), (1 3 2 -2), (0 1 4 1), (5 0 -1 2); determinant -38.
const Mat4Elements kDense = {2, 1, 0, 5, -1, 3, 1, 0, 0, 2, 4, -1, 3, -2, 1, 2};
// With a determinant of -38 the elements are multiples of 1/38: the first column is (-25, 59, -27,
// 49) / 38. Check with the first row of kDense: (2 * -25 - 59 + 3 * 49) / 38 = 1.
const Mat4Elements kDenseInverse = {
    -0.6578947305679321f, 1.5526316165924072f, -0.7105262875556946f, 1.2894736528396606f,
    -0.31578946113586426f, 1.105263113975525f, -0.42105263471603394f, 0.5789473652839661f,
    0.28947368264198303f, -0.7631579041481018f, 0.5526315569877625f, -0.44736841320991516f,
    0.5263158082962036f, -0.8421052694320679f, 0.3684210479259491f, -0.6315789222717285f};

// Translation (10, -5, 3) x rotation of 0.7 rad about (1, 2, 3) x scale (2, 0.5, 3).
const Mat4Elements kTrs = {
    1.563278317451477f, 1.1002345085144043f, -0.5879157781600952f, 0.0f,
    -0.24146464467048645f, 0.41601505875587463f, 0.13647817075252533f, 0.0f,
    1.1842193603515625f, -0.21417750418186188f, 2.7480452060699463f, 0.0f,
    10.0f, -5.0f, 3.0f, 1.0f};
// The inverse of an affine matrix is affine too, so the bottom row stays (0, 0, 0, 1).
const Mat4Elements kTrsInverse = {
    0.39081957936286926f, -0.9658586382865906f, 0.1315799355506897f, 0.0f,
    0.2750586271286011f, 1.6640602350234985f, -0.023797497153282166f, 0.0f,
    -0.1469789296388626f, 0.5459126830101013f, 0.3053383529186249f, 0.0f,
    -2.091965913772583f, 16.341150283813477f, -2.350801944732666f, 1.0f};
// The axis (1, 2, 3) has length sqrt(14), so x is sin(0.35) / 3.742 = 0.0916, y and z are two and
// three times that, and w is cos(0.35) = 0.9394.
const Quaternion kTrsRotation(0.09164329618215561f, 0.18328659236431122f,
                              0.27492988109588623f, 0.939372718334198f);

// Perspective: 60 degrees, aspect 1.5, near 1, far 100.
const Mat4Elements kPerspective = {
    1.154700517654419f, 0, 0, 0, 0, 1.7320507764816284f, 0, 0,
    0, 0, -1.0202020406723022f, -1.0f, 0, 0, -2.0202019214630127f, 0};
// The two scales are plain reciprocals, 1 / 1.1547 and 1 / 1.7321. Depth and w are mixed by the
// projection, so their 2 x 2 block is inverted as a whole: element 11 is 1 / -2.0202 = -0.495 and
// element 15 is 1.0202 / 2.0202 = 0.505.
const Mat4Elements kPerspectiveInverse = {
    0.866025447845459f, 0, 0, 0, 0, 0.5773502588272095f, 0, 0,
    0, 0, 0, -0.49500003457069397f, 0, 0, -1.0f, 0.5050000548362732f};

const Mat4Elements kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The determinant is simply a * b * c * d, which lets the inversion tests place it at a chosen
// size.
Mat4 diagonal(float a, float b, float c, float d) {
    return mat4FromElements({a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d});
}

TEST(Mat4, DefaultAndIdentityConstantAreTheIdentityAndZeroIsAllZero) {
    expectMat4Exact(Mat4(), kIdentity);
    expectMat4Exact(Mat4::IDENTITY, kIdentity);
    expectMat4Exact(Mat4::ZERO, Mat4Elements{});
}

// Both orders of the same two factors are tried, because a product that applied the left factor
// first would merely swap the two results.
TEST(Mat4, ProductAppliesTheRightFactorFirst) {
    Mat4 translation;
    Mat4::createTranslation(1, 2, 3, &translation);
    Mat4 scale = diagonal(2, 3, 4, 1);
    Vec3 p;
    (translation * scale).transformPoint(Vec3(1, 1, 1), &p);
    EXPECT_EQ(p, Vec3(3, 5, 7)); // scaled, then moved
    (scale * translation).transformPoint(Vec3(1, 1, 1), &p);
    EXPECT_EQ(p, Vec3(4, 9, 16)); // moved, then scaled
}

TEST(Mat4, ProductOfIntegerMatricesIsExact) {
    // kDense x kDense: python3's integer product of the rows above.
    const Mat4Elements square = {18, -5, 6, 20, -5, 10, 7, -6, -5, 16, 17, -6, 14, -5, 4, 18};
    // Small whole numbers are exact in float, so no tolerance is needed. The first element is row
    // (2, -1, 0, 3) times column (2, 1, 0, 5): 4 - 1 + 0 + 15 = 18.
    Mat4 a = mat4FromElements(kDense);
    expectMat4Exact(a * a, square);
    Mat4 product;
    Mat4::multiply(a, a, &product);
    expectMat4Exact(product, square);
}

// The destination may be the left or the right operand. A multiply that stored elements while
// still reading the operands would use its own results for the later ones, so both sides are tried
// and compared with a product written to a separate matrix.
TEST(Mat4, MultiplyAndCompoundProductMayWriteIntoAnOperand) {
    Mat4 a = mat4FromElements(kDense);
    Mat4 b = mat4FromElements(kTrs);
    const Mat4 expected = a * b;
    Mat4 intoA = a;
    Mat4::multiply(intoA, b, &intoA);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(intoA.m[i], expected.m[i]);
    }
    Mat4 intoB = b;
    Mat4::multiply(a, intoB, &intoB);
    Mat4 compound = a;
    compound *= b;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(intoB.m[i], expected.m[i]) << i;
        EXPECT_EQ(compound.m[i], expected.m[i]) << i;
    }
}

struct InverseCase {
    const char* name;
    Mat4Elements matrix;
    Mat4Elements inverse;
};

// Uses matrices of different structure, because an inverse that assumes an affine bottom row would
// pass for the translate-rotate-scale case and fail for the dense and perspective ones.
TEST(Mat4, InverseMatchesTheExactInverse) {
    const std::vector<InverseCase> cases = {
        {"dense", kDense, kDenseInverse},
        {"translate-rotate-scale", kTrs, kTrsInverse},
        {"perspective", kPerspective, kPerspectiveInverse},
        {"identity", kIdentity, kIdentity},
    };
    for (const InverseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mat4 m = mat4FromElements(c.matrix);
        // getInversed must leave m alone, since the in-place inverse below starts from the same m.
        expectMat4Near(m.getInversed(), c.inverse, 1e-6f);
        ASSERT_TRUE(m.inverse());
        expectMat4Near(m, c.inverse, 1e-6f);
        // Round trip: the product with the original is the identity.
        expectMat4Near(m * mat4FromElements(c.matrix), kIdentity, 1e-5f);
        // Both orders are multiplied out, with a wider tolerance because the rounding of the
        // inverse and of the product add up.
        expectMat4Near(mat4FromElements(c.matrix) * m, kIdentity, 1e-5f);
    }
}

// Inversion is refused when the determinant is too close to zero, not just when it equals zero.
// The in-place call reports this by returning false, whereas getInversed has no way to report it
// and hands back an unchanged copy, so its callers can't tell the difference from the result
// alone.
TEST(Mat4, SingularMatrixIsLeftUnchanged) {
    struct Case {
        const char* name;
        Mat4 matrix;
    };
    Mat4 repeatedColumn = mat4FromElements(kDense);
    for (int row = 0; row < 4; ++row) {
        // Overwrites the third column, elements 8 to 11, with the first. Two equal columns make
        // the determinant zero although no element pattern looks special.
        repeatedColumn.m[8 + row] = repeatedColumn.m[row];
    }
    const std::vector<Case> cases = {
        {"zero", Mat4::ZERO},
        {"two equal columns", repeatedColumn},
        {"determinant at the tolerance", diagonal(2e-37f, 1, 1, 1)},
        {"negative determinant at the tolerance", diagonal(-2e-37f, 1, 1, 1)},
        {"projection onto a plane", diagonal(1, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mat4 m = c.matrix;
        // For the two cases at the tolerance the determinant is 2e-37 or -2e-37, still a normal
        // float, so it is a limit on its magnitude that rejects them and not underflow.
        EXPECT_FALSE(m.inverse());
        Mat4 copy = c.matrix.getInversed();
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(m.m[i], c.matrix.m[i]) << i;
            EXPECT_EQ(copy.m[i], c.matrix.m[i]) << i;
        }
    }
}

// Together with the 2e-37 case above this brackets the limit: 4e-37 must still be inverted. The
// reciprocal, 2.5e36, remains below the largest float of about 3.4e38.
TEST(Mat4, DeterminantJustAboveTheToleranceIsInverted) {
    Mat4 m = diagonal(4e-37f, 1, 1, 1);
    ASSERT_TRUE(m.inverse());
    EXPECT_FLOAT_EQ(m.m[0], 2.5e36f);
    EXPECT_EQ(m.m[5], 1.0f);
}

TEST(Mat4, DeterminantAndTranspose) {
    Mat4 m = mat4FromElements(kDense);
    EXPECT_EQ(m.determinant(), -38.0f);
    m.transpose();
    // In column order the transposed matrix lists the rows of kDense one after the other.
    expectMat4Exact(m, {2, -1, 0, 3, 1, 3, 2, -2, 0, 1, 4, 1, 5, 0, -1, 2});
}

// translate must match a multiplication by a translation matrix on the right bit for bit, so the
// translation acts before what m already does. The perspective and dense matrices are included
// because their bottom row is not (0, 0, 0, 1).
TEST(Mat4, TranslatePostMultipliesByATranslation) {
    for (const Mat4Elements& elements : {kTrs, kPerspective, kDense}) {
        Mat4 m = mat4FromElements(elements);
        Mat4 translation;
        Mat4::createTranslation(1.5f, -2, 3, &translation);
        const Mat4 expected = m * translation;
        m.translate(1.5f, -2, 3);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(m.m[i], expected.m[i]) << i;
        }
    }
    // A projective bottom row changes too.
    Mat4 projection = mat4FromElements(kPerspective);
    projection.translate(0, 0, 5);
    // Element 15 becomes m[11] * 5 + m[15] = -1 * 5 + 0 = -5. A shortcut that updated just
    // elements 12 to 14 would leave it at 0.
    EXPECT_EQ(projection.m[15], -5.0f);
}

TEST(Mat4, TransformPointIncludesTranslationAndTransformVectorDoesNot) {
    Mat4 m = diagonal(2, 3, 4, 1);
    m.m[12] = 10;
    m.m[13] = 20;
    m.m[14] = 30;
    Vec3 out;
    m.transformPoint(Vec3(1, 1, 1), &out);
    EXPECT_EQ(out, Vec3(12, 23, 34));
    Vec3 inPlace(1, -1, 0.5f);
    // The one-argument form reads and writes the same vector: (1, -1, 0.5) scales to (2, -3, 2)
    // and moves to (12, 17, 32).
    m.transformPoint(&inPlace);
    EXPECT_EQ(inPlace, Vec3(12, 17, 32));
    m.transformVector(Vec3(1, 1, 1), &out);
    EXPECT_EQ(out, Vec3(2, 3, 4));
    Vec4 full;
    // The fourth component weights the translation: with w = 0.5 half of (10, 20, 30) is added to
    // (2, 3, 4), giving (7, 13, 19).
    m.transformVector(Vec4(1, 1, 1, 0.5f), &full);
    EXPECT_EQ(full, Vec4(7, 13, 19, 0.5f));
}

TEST(Mat4, TransformVectorUsesTheBottomRow) {
    // A point on the near plane of the perspective lands at depth -1.
    Vec4 clip;
    mat4FromElements(kPerspective).transformVector(Vec4(0.5f, 0.25f, -1, 1), &clip);
    EXPECT_FLOAT_EQ(clip.x, 0.5773502588f);
    EXPECT_FLOAT_EQ(clip.y, 0.4330126941f);
    // Depth is z / w after the transform: z = -1.0202 * -1 - 2.0202 = -1 and w = -1 * -1 = 1.
    EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-6f);
    EXPECT_EQ(clip.w, 1.0f);
}

TEST(Mat4, CreateTranslationAndRotation) {
    // Starting from a filled matrix proves that the builder writes the whole matrix and does not
    // rely on finding an identity there.
    Mat4 m = mat4FromElements(kDense);
    Mat4::createTranslation(4, 5, 6, &m);
    expectMat4Exact(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1});

    struct Case {
        const char* name;
        Quaternion rotation;
        Mat4Elements expected;
    };
    // Sine and cosine of 45 degrees, half of a quarter turn, as a quaternion stores the half
    // angle.
    const float h = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {"quarter turn about z", Quaternion(0, 0, h, h),
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"quarter turn about x", Quaternion(h, 0, 0, h),
         {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        {"quarter turn about y", Quaternion(0, h, 0, h),
         {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"0.7 rad about (1, 2, 3)", kTrsRotation,
         // The scaled columns of kTrs divided by (2, 0.5, 3).
         {1.563278317451477f / 2, 1.1002345085144043f / 2, -0.5879157781600952f / 2, 0,
          -0.24146464467048645f / 0.5f, 0.41601505875587463f / 0.5f,
          0.13647817075252533f / 0.5f, 0, 1.1842193603515625f / 3,
          -0.21417750418186188f / 3, 2.7480452060699463f / 3, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // m still holds the previous result, so a builder that skipped elements would carry them
        // over into the next case.
        Mat4::createRotation(c.rotation, &m);
        expectMat4Near(m, c.expected, 1e-6f);
    }
}

TEST(Mat4, PerspectiveMatchesTheTextbookProjection) {
    Mat4 m;
    Mat4::createPerspective(60, 1.5f, 1, 100, &m);
    expectMat4Near(m, kPerspective, 1e-6f);
    // The default 3-D projection of a 1280 x 720 window.
    Mat4::createPerspective(60, 1280.0f / 720.0f, 10, 982.5142822265625f, &m);
    // Element 0 is 1.7321 * 720 / 1280 = 0.9743, and element 10 is -(982.514 + 10) / (982.514 -
    // 10) = -1.0206.
    expectMat4Near(m,
                   {0.9742785692214966f, 0, 0, 0, 0, 1.7320507764816284f, 0, 0, 0, 0,
                    -1.0205652713775635f, -1, 0, 0, -20.205652236938477f, 0},
                   1e-6f);
}

// Guards the check for undefined angles against being too wide: half of 179.9 degrees is 89.95,
// where the tangent is large but finite, so the matrix must be built and nothing logged.
TEST(Mat4, PerspectiveNearAQuarterTurnIsStillBuilt) {
    test::LogCapture log;
    Mat4 m;
    Mat4::createPerspective(179.9f, 1, 1, 10, &m);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_NEAR(m.m[5], 1.0f / std::tan(179.9 * M_PI / 360.0), 1e-6);
}

// The projection needs the reciprocal of the tangent of half the angle. At 180, -180 and 540
// degrees the tangent itself is undefined, at 0 and 360 it is zero and has no reciprocal. The
// message shows half the angle in radians: 540 degrees gives 270, which is 4.712389.
TEST(Mat4, UndefinedFieldOfViewIsLoggedAndLeavesTheMatrix) {
    struct Case {
        float fieldOfView;
        const char* line;
    };
    const std::vector<Case> cases = {
        {180, "Invalid field of view value (180.000000) causes attempted calculation "
              "tan(1.570796), which is undefined."},
        {-180, "Invalid field of view value (-180.000000) causes attempted calculation "
               "tan(-1.570796), which is undefined."},
        {540, "Invalid field of view value (540.000000) causes attempted calculation "
              "tan(4.712389), which is undefined."},
        {0, "Invalid field of view value (0.000000) causes attempted calculation "
            "tan(0.000000), which is undefined."},
        {360, "Invalid field of view value (360.000000) causes attempted calculation "
              "tan(3.141593), which is undefined."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fieldOfView);
        // A new capture for each case keeps the line of one case out of the next comparison.
        test::LogCapture log;
        Mat4 m = mat4FromElements(kDense);
        Mat4::createPerspective(c.fieldOfView, 1.5f, 1, 100, &m);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        expectMat4Exact(m, kDense);
    }
}

// A call that breaks one precondition, with the complete log line it must produce. The call
// receives a filled matrix to use as destination; the null cases pass nullptr instead.
struct PreconditionCase {
    const char* line;
    std::function<void(Mat4*)> call;
};

void expectPreconditionLogged(const std::vector<PreconditionCase>& cases) {
    for (const PreconditionCase& c : cases) {
        SCOPED_TRACE(c.line);
        test::LogCapture log;
        test::LogCapture::expectBrokenPrecondition(c.line);
        Mat4 m = mat4FromElements(kDense);
        c.call(&m);
        // Comparing the whole list also fails when a call logs a second line, for instance by
        // running on into another check.
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        expectMat4Exact(m, kDense);
    }
}

// Apart from the null destinations, these inputs would put a zero into a denominator: the aspect
// ratio, or a difference such as right - left or zNear - zFar.
TEST(Mat4, ProjectionPreconditionsAreLoggedAndWriteNothing) {
    expectPreconditionLogged({
        {"Assert failed: Mat4::createPerspective needs a destination",
         [](Mat4*) { Mat4::createPerspective(60, 1, 1, 10, nullptr); }},
        {"Assert failed: Mat4::createPerspective needs zNear != zFar",
         [](Mat4* m) { Mat4::createPerspective(60, 1, 5, 5, m); }},
        {"Assert failed: Mat4::createPerspective needs a non-zero aspect ratio",
         [](Mat4* m) { Mat4::createPerspective(60, 0, 1, 10, m); }},
        {"Assert failed: Mat4::createOrthographicOffCenter needs a destination",
         [](Mat4*) { Mat4::createOrthographicOffCenter(0, 1, 0, 1, -1, 1, nullptr); }},
        {"Assert failed: Mat4::createOrthographicOffCenter needs left != right",
         [](Mat4* m) { Mat4::createOrthographicOffCenter(3, 3, 0, 1, -1, 1, m); }},
        {"Assert failed: Mat4::createOrthographicOffCenter needs bottom != top",
         [](Mat4* m) { Mat4::createOrthographicOffCenter(0, 1, 2, 2, -1, 1, m); }},
        {"Assert failed: Mat4::createOrthographicOffCenter needs zNear != zFar",
         [](Mat4* m) { Mat4::createOrthographicOffCenter(0, 1, 0, 1, 1, 1, m); }},
        {"Assert failed: Mat4::createLookAt needs a destination",
         [](Mat4*) { Mat4::createLookAt(Vec3(0, 0, 1), Vec3::ZERO, Vec3::UNIT_Y, nullptr); }},
        {"Assert failed: Mat4::createTranslation needs a destination",
         [](Mat4*) { Mat4::createTranslation(1, 2, 3, nullptr); }},
        {"Assert failed: Mat4::createRotation needs a destination",
         [](Mat4*) { Mat4::createRotation(Quaternion(), nullptr); }},
        {"Assert failed: Mat4::multiply needs a destination",
         [](Mat4* m) { Mat4::multiply(*m, *m, nullptr); }},
    });
}

TEST(Mat4, TransformPreconditionsAreLogged) {
    const Mat4 m = mat4FromElements(kDense);
    struct Case {
        const char* line;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"Assert failed: Mat4::transformPoint needs a destination",
         [&] { m.transformPoint(Vec3(), nullptr); }},
        {"Assert failed: Mat4::transformPoint needs a point", [&] { m.transformPoint(nullptr); }},
        {"Assert failed: Mat4::transformVector needs a destination",
         [&] { m.transformVector(Vec3(), static_cast<Vec3*>(nullptr)); }},
        {"Assert failed: Mat4::transformVector needs a destination",
         [&] { m.transformVector(Vec4(), static_cast<Vec4*>(nullptr)); }},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        test::LogCapture::expectBrokenPrecondition(c.line);
        c.call();
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

// For x from -2 to 6, y from 1 to 5 and depth from -1 to 3 the scales are 2/8, 2/4 and -2/4, and
// the offsets -4/8, -6/4 and -2/4. These fractions are exact in float, which permits the exact
// comparison.
TEST(Mat4, OrthographicMapsTheBoxOntoTheUnitCube) {
    Mat4 m;
    Mat4::createOrthographicOffCenter(-2, 6, 1, 5, -1, 3, &m);
    expectMat4Exact(m, {0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.5f, 0, -0.5f, -1.5f, -0.5f, 1});

    // The default 2-D projection of a 1280 x 720 window.
    Mat4::createOrthographicOffCenter(0, 1280, 0, 720, -1024, 1024, &m);
    // A world point and where it must land. For (320, 540, 512) that is 2 * 320 / 1280 - 1 = -0.5,
    // 2 * 540 / 720 - 1 = 0.5 and -512 / 1024 = -0.5.
    struct Corner {
        Vec3 point;
        Vec3 clip;
    };
    const std::vector<Corner> corners = {
        {Vec3(0, 0, 1024), Vec3(-1, -1, -1)}, // zNear -1024 lies at z = 1024
        {Vec3(1280, 720, -1024), Vec3(1, 1, 1)},
        {Vec3(640, 360, 0), Vec3(0, 0, 0)},
        {Vec3(320, 540, 512), Vec3(-0.5f, 0.5f, -0.5f)},
    };
    for (const Corner& c : corners) {
        Vec3 clip;
        m.transformPoint(c.point, &clip);
        EXPECT_EQ(clip, c.clip) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

TEST(Mat4, LookAtMatchesTheTextbookView) {
    Mat4 m;
    // The up vector is neither of unit length nor perpendicular to the line of sight, so the
    // builder has to correct both to get a rigid view.
    Mat4::createLookAt(Vec3(3, 4, 5), Vec3(-1, 2, 0.5f), Vec3(0.2f, 1, 0.1f), &m);
    expectMat4Near(m,
                   {0.7637282013893127f, -0.13857747614383698f, 0.6304883360862732f, 0,
                    -0.08880560100078583f, 0.9448463916778564f, 0.3152441680431366f, 0,
                    -0.6394003629684448f, -0.2967517375946045f, 0.7092993855476379f, 0,
                    1.2610396146774292f, -1.8798943758010864f, -6.698938369750977f, 1},
                   2e-6f);
    // The eye goes to the origin and the target onto the negative z axis.
    Vec3 eye;
    m.transformPoint(Vec3(3, 4, 5), &eye);
    EXPECT_NEAR(eye.length(), 0.0f, 2e-6f);
    Vec3 target;
    m.transformPoint(Vec3(-1, 2, 0.5f), &target);
    EXPECT_NEAR(target.x, 0.0f, 2e-6f);
    EXPECT_NEAR(target.y, 0.0f, 2e-6f);
    // The distance is preserved: eye minus target is (4, 2, 4.5), so the target lands sqrt(40.25),
    // about 6.34, in front of the eye.
    EXPECT_NEAR(target.z, -std::sqrt(16.0f + 4.0f + 20.25f), 4e-6f);

    Mat4 fromFloats;
    // The overload taking nine floats must agree bit for bit with the one taking vectors.
    Mat4::createLookAt(3, 4, 5, -1, 2, 0.5f, 0.2f, 1, 0.1f, &fromFloats);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(fromFloats.m[i], m.m[i]) << i;
    }
}

// The camera axes coincide with the world axes here, so nothing is left but moving the eye to the
// origin, and the result can be compared exactly.
TEST(Mat4, LookAtStraightDownTheAxisIsATranslation) {
    Mat4 m;
    Mat4::createLookAt(Vec3(640, 360, 622.5142822265625f), Vec3(640, 360, 0), Vec3(0, 1, 0), &m);
    expectMat4Exact(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -640, -360, -622.5142822265625f, 1});
}

// An up vector parallel to the line of sight has a zero cross product with it, so no sideways axis
// exists. The builder keeps zero x and y axes instead of producing NaN, and the resulting matrix
// flattens points onto the z axis and can't be inverted.
TEST(Mat4, LookAtAlongTheUpDirectionKeepsTheZeroAxes) {
    Mat4 m;
    Mat4::createLookAt(Vec3(0, 0, 5), Vec3::ZERO, Vec3(0, 0, 3), &m);
    expectMat4Exact(m, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1});
}

TEST(Mat4, DecomposeSplitsScaleRotationAndTranslation) {
    Vec3 scale;
    // An arbitrary start value, so that a decompose that returned true without writing the
    // rotation would be caught.
    Quaternion rotation(9, 9, 9, 9);
    Vec3 translation;
    ASSERT_TRUE(mat4FromElements(kTrs).decompose(&scale, &rotation, &translation));
    // A scale is the length of its column: sqrt(1.5633^2 + 1.1002^2 + 0.5879^2) = 2 for the first.
    EXPECT_NEAR(scale.x, 2.0f, 1e-6f);
    EXPECT_NEAR(scale.y, 0.5f, 1e-6f);
    EXPECT_NEAR(scale.z, 3.0f, 1e-6f);
    test::expectSameRotation(rotation, kTrsRotation, 1e-6f);
    EXPECT_EQ(translation, Vec3(10, -5, 3));
}

// Column lengths carry no sign, so a mirrored matrix is recognised by its negative determinant.
// The sign goes to the third scale whichever axis was mirrored, and the rotation absorbs the
// difference, so scale and rotation have to be used together.
TEST(Mat4, DecomposePutsAReflectionOnTheThirdScale) {
    struct Case {
        const char* name;
        Mat4 matrix;
        Vec3 scale;
        Quaternion rotation;
    };
    const std::vector<Case> cases = {
        {"mirrored z", diagonal(2, 3, -4, 1), Vec3(2, 3, -4), Quaternion(0, 0, 0, 1)},
        // (-2, 3, 4) = half turn about y x scale (2, 3, -4).
        {"mirrored x", diagonal(-2, 3, 4, 1), Vec3(2, 3, -4), Quaternion(0, 1, 0, 0)},
        {"plain scale", diagonal(2, 3, 4, 1), Vec3(2, 3, 4), Quaternion(0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 scale;
        Quaternion rotation;
        // A null translation is allowed and means that the caller does not want it.
        ASSERT_TRUE(c.matrix.decompose(&scale, &rotation, nullptr));
        EXPECT_EQ(scale, c.scale);
        test::expectSameRotation(rotation, c.rotation, 1e-7f);
    }
}

TEST(Mat4, DecomposeOfAZeroScaleFailsWithoutWritingTheRotation) {
    Mat4 m = diagonal(0, 1, 1, 1);
    m.m[12] = 7;
    Vec3 scale(9, 9, 9);
    Vec3 translation;
    Quaternion rotation(1, 2, 3, 4);
    // A column of length zero can't be turned into a rotation axis. Scale and translation are
    // still written although the call returns false, so a caller must not take false to mean that
    // nothing changed.
    EXPECT_FALSE(m.decompose(&scale, &rotation, &translation));
    EXPECT_EQ(scale, Vec3(0, 1, 1));
    EXPECT_EQ(translation, Vec3(7, 0, 0));
    EXPECT_EQ(rotation.x, 1.0f);
    EXPECT_EQ(rotation.w, 4.0f);
    // Without a rotation to write, nothing fails.
    EXPECT_TRUE(m.decompose(&scale, nullptr, nullptr));
    EXPECT_TRUE(m.decompose(nullptr, nullptr, &translation));
}

} // namespace
} // namespace tess
