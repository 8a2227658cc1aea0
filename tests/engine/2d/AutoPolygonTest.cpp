// Polygon meshes and the outline tracer: PolygonInfo's copies, quads and
// areas; the marching-squares trace on tiny images with known outlines;
// simplification, growth, triangulation and texture coordinates; whole
// meshes of a square, a ring and an L drawn by ImageMagick, whose triangle
// counts and covered areas are known; and the images and rectangles that
// must end in an orderly empty mesh.
#include "engine/2d/AutoPolygon.h"

#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tess::test {
namespace {

// ------------------------------------------------------------ PolygonInfo

V3F_C4B_T2F vertexAt(float x, float y) {
    V3F_C4B_T2F v;
    v.vertices = Vec3(x, y, 0);
    return v;
}

// An owning mesh of the given positions and indices.
PolygonInfo meshOf(const std::vector<Vec2>& positions, const std::vector<unsigned short>& indices) {
    PolygonInfo info;
    info.triangles.verts = new V3F_C4B_T2F[positions.size()];
    for (size_t i = 0; i < positions.size(); ++i) info.triangles.verts[i] = vertexAt(positions[i].x, positions[i].y);
    info.triangles.indices = new unsigned short[indices.size()];
    std::copy(indices.begin(), indices.end(), info.triangles.indices);
    info.triangles.vertCount = ssize_t(positions.size());
    info.triangles.indexCount = ssize_t(indices.size());
    return info;
}

TEST(PolygonInfoTest, ADefaultRecordIsEmptyAndOwnsItsArrays) {
    PolygonInfo info;
    EXPECT_TRUE(info.rect.equals(Rect::ZERO));
    EXPECT_TRUE(info.filename.empty());
    EXPECT_EQ(info.triangles.verts, nullptr);
    EXPECT_EQ(info.getVertCount(), 0u);
    EXPECT_EQ(info.getTriaglesCount(), 0u);
    EXPECT_TRUE(info.ownsVertsAndIndices);
    EXPECT_FLOAT_EQ(info.getArea(), 0.0f);
}

TEST(PolygonInfoTest, TheAreaCarriesTheWinding) {
    EXPECT_FLOAT_EQ(meshOf({{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}).getArea(), 0.5f);
    EXPECT_FLOAT_EQ(meshOf({{0, 0}, {1, 0}, {0, 1}}, {0, 2, 1}).getArea(), -0.5f);
    EXPECT_FLOAT_EQ(meshOf({{0, 0}, {4, 0}, {0, 2}}, {0, 1, 2, 2, 1, 0}).getArea(), 0.0f);
    // Seven indices are two whole triangles; the seventh is not read.
    PolygonInfo seven = meshOf({{0, 0}, {2, 0}, {0, 2}}, {0, 1, 2, 0, 1, 2, 1});
    EXPECT_EQ(seven.getTriaglesCount(), 2u);
    EXPECT_FLOAT_EQ(seven.getArea(), 4.0f);
}

TEST(PolygonInfoTest, AQuadIsBorrowedAndACopyOfItOwnsItsOwnArrays) {
    V3F_C4B_T2F_Quad quad;
    quad.tl = vertexAt(0, 1);
    quad.bl = vertexAt(0, 0);
    quad.tr = vertexAt(1, 1);
    quad.br = vertexAt(1, 0);
    PolygonInfo info = meshOf({{5, 5}}, {0, 0, 0});
    info.setQuad(&quad);
    EXPECT_FALSE(info.ownsVertsAndIndices);
    EXPECT_EQ(info.getVertCount(), 4u);
    EXPECT_EQ(info.getTriaglesCount(), 2u);
    EXPECT_EQ(reinterpret_cast<void*>(info.triangles.verts), reinterpret_cast<void*>(&quad));
    const std::vector<unsigned short> indices(info.triangles.indices, info.triangles.indices + 6);
    EXPECT_EQ(indices, (std::vector<unsigned short>{0, 1, 2, 3, 2, 1}));
    // Top-left, bottom-left, top-right and bottom-right, top-right, bottom-left: the unit square.
    EXPECT_FLOAT_EQ(info.getArea(), 1.0f);

    {
        PolygonInfo copy(info);
        EXPECT_TRUE(copy.ownsVertsAndIndices);
        EXPECT_NE(reinterpret_cast<void*>(copy.triangles.verts), reinterpret_cast<void*>(&quad));
        EXPECT_EQ(copy.getVertCount(), 4u);
        copy.triangles.verts[0].vertices.x = 42;
    }
    EXPECT_FLOAT_EQ(quad.tl.vertices.x, 0.0f);

    PolygonInfo assigned;
    assigned = info;
    assigned = assigned;
    EXPECT_TRUE(assigned.ownsVertsAndIndices);
    EXPECT_EQ(assigned.getTriaglesCount(), 2u);
    EXPECT_FLOAT_EQ(assigned.triangles.verts[2].vertices.x, 1.0f);
}

// ------------------------------------------------------------ AutoPolygon

float g_scale = 1.0f;
float scale() { return g_scale; }

// Opens the steps for the tests.
class TracerProbe : public AutoPolygon {
public:
    using AutoPolygon::AutoPolygon;
    using AutoPolygon::findFirstNoneTransparentPixel;
    using AutoPolygon::getSquareValue;
    using AutoPolygon::marchSquare;
    using AutoPolygon::perpendicularDistance;
    using AutoPolygon::rdp;
};

class AutoPolygonTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_scale = 1.0f;
        Texture2D::setContentScaleFactorSource(&scale);
        FileUtils::destroyInstance();
        FileUtils::getInstance()->addSearchPath(home.path());
    }
    void TearDown() override {
        Texture2D::setContentScaleFactorSource(nullptr);
        FileUtils::destroyInstance();
    }

    // A transparent picture with ImageMagick drawing commands in white;
    // written as 32-bit PNG so it decodes as RGBA8888.
    std::string draw(const std::string& name, const std::string& size, const std::string& commands) {
        std::vector<std::string> args = {"-size", size, "xc:none", "+antialias", "-fill", "white"};
        if (!commands.empty()) {
            args.push_back("-draw");
            args.push_back(commands);
        }
        args.push_back("PNG32:" + home.file(name));
        runConvert(args);
        return name;
    }

    TempHome home;
};

using Outline = std::vector<Vec2>;

TEST_F(AutoPolygonTest, TheTraceOfOnePixelWalksItsFourCorners) {
    struct Case {
        const char* commands;
    };
    // One pixel, and two pixels touching at a corner (the saddle keeps the
    // diagonal neighbour outside).
    for (const char* commands : {"point 1,1", "point 1,1 point 2,2"}) {
        SCOPED_TRACE(commands);
        TracerProbe tracer(draw("tiny.png", "4x4", commands));
        const Rect rect(0, 0, 4, 4);
        EXPECT_EQ(tracer.findFirstNoneTransparentPixel(rect, 0), Vec2(1, 2));
        const Outline outline = tracer.trace(rect, 0);
        EXPECT_EQ(outline, (Outline{{2, 2}, {2, 3}, {1, 3}, {1, 2}}));
        LogCapture logs;
        EXPECT_EQ(tracer.reduce(outline, rect, 1.0f), outline);
        EXPECT_TRUE(logs.contains("AUTOPOLYGON: cannot reduce points for tiny.png e: 1.000000"));
    }
}

TEST_F(AutoPolygonTest, SquareValuesIgnoreTheLastColumnAndRowAndSaddlesPassBothWays) {
    test::LogCapture::expectBrokenPrecondition("square value should not be 0, or 15");
    TracerProbe tracer(draw("saddle.png", "4x4", "point 1,1 point 2,2 point 3,3"));
    const Rect rect(0, 0, 4, 4);
    EXPECT_EQ(tracer.getSquareValue(2, 2, rect, 0), 9u);
    EXPECT_EQ(tracer.getSquareValue(3, 3, rect, 0), 1u); // (3,3) lies in the last column and row
    EXPECT_EQ(tracer.getSquareValue(0, 0, rect, 0), 0u);
}

TEST_F(AutoPolygonTest, AnOutlineStartsAtThePixelsTheSquareValuesSee) {
    test::LogCapture::expectBrokenPrecondition("square value should not be 0, or 15");
    LogCapture logs;
    // Only the last column is opaque: no outline, and an empty mesh.
    PolygonInfo none = AutoPolygon::generatePolygon(draw("edge.png", "4x4", "line 3,0 3,3"), Rect::ZERO, 1, 0);
    EXPECT_EQ(none.getTriaglesCount(), 0u);
    EXPECT_EQ(none.triangles.verts, nullptr);
    EXPECT_TRUE(none.rect.equals(Rect(0, 0, 4, 4)));
    EXPECT_EQ(none.filename, "edge.png");
    EXPECT_TRUE(logs.contains("AUTOPOLYGON: no outline in edge.png: its opaque pixels lie only on the last column or row"));

    // The first opaque pixel lies in the last column; the pixel below-left is traced.
    TracerProbe tracer(draw("later.png", "4x4", "point 3,0 point 1,1"));
    EXPECT_EQ(tracer.trace(Rect(0, 0, 4, 4), 0), (Outline{{2, 2}, {2, 3}, {1, 3}, {1, 2}}));

    // A start point no outline passes through is refused, not walked.
    logs.clear();
    TracerProbe empty(draw("blank.png", "4x4", ""));
    EXPECT_TRUE(empty.marchSquare(Rect(0, 0, 4, 4), Vec2(1, 1), 0).empty());
    EXPECT_TRUE(logs.contains("this shouldn't happen."));
}

TEST_F(AutoPolygonTest, RdpKeepsTheFarthestPointsBeyondEpsilon) {
    TracerProbe tracer(draw("x.png", "2x2", ""));
    EXPECT_EQ(tracer.rdp({{0, 0}, {5, 5}}, 1), (Outline{{0, 0}, {5, 5}}));
    EXPECT_EQ(tracer.rdp({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0), (Outline{{0, 0}, {3, 3}}));
    // Two equally far points: the split is at the first.
    EXPECT_EQ(tracer.rdp({{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}}, 3), (Outline{{0, 0}, {4, 0}}));
    EXPECT_EQ(tracer.rdp({{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}}, 1),
              (Outline{{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}}));
    EXPECT_FLOAT_EQ(tracer.perpendicularDistance({3, 4}, {0, 0}, {0, 9}), 3);
    EXPECT_FLOAT_EQ(tracer.perpendicularDistance({3, 4}, {0, 1}, {9, 1}), 3);
    EXPECT_NEAR(tracer.perpendicularDistance({0, 2}, {0, 0}, {2, 2}), std::sqrt(2.0f), 1e-6);
}

TEST_F(AutoPolygonTest, ReduceBoundsEpsilonByHalfTheSmallerSideAndClosesTheSeam) {
    TracerProbe tracer(draw("x.png", "2x2", ""));
    LogCapture logs;
    EXPECT_TRUE(tracer.reduce({{0, 0}, {1, 1}}, Rect(0, 0, 8, 8), 1).empty());
    EXPECT_TRUE(logs.contains(
        "AUTOPOLYGON: cannot reduce points for x.png that has less than 3 points in input, e: 1.000000"));

    // A 2-point bump on a long side survives an epsilon of 100 in a 6-high
    // rectangle: the bound is 3.
    const Outline outline = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 4}, {50, 0}, {60, 0}, {60, 6}, {0, 6}};
    const Outline reduced = tracer.reduce(outline, Rect(0, 0, 60, 6), 100);
    EXPECT_NE(std::find(reduced.begin(), reduced.end(), Vec2(40, 4)), reduced.end());

    // A straight run through the start point is joined: the last point goes
    // and the first takes its y.
    const Outline seam = {{0, 1}, {0, 10}, {10, 10}, {10, 5}, {10, 0}, {5, 0}, {3, 0}, {1, 0}, {0, 1.5f}};
    const Outline joined = tracer.reduce(seam, Rect(0, 0, 10, 10), 4);
    ASSERT_FALSE(joined.empty());
    EXPECT_FLOAT_EQ(joined.front().y, 1.5f);
    EXPECT_NE(joined.back(), Vec2(0, 1.5f));
}

TEST_F(AutoPolygonTest, TextureCoordinatesAreThePixelPositionInTheWholeImage) {
    TracerProbe tracer(draw("uv.png", "40x20", ""));
    V3F_C4B_T2F verts[2] = {vertexAt(0, 0), vertexAt(4, 2)};
    tracer.calculateUV(Rect(8, 4, 16, 10), verts, 2);
    EXPECT_FLOAT_EQ(verts[0].texCoords.u, 8.0f / 40);
    EXPECT_FLOAT_EQ(verts[0].texCoords.v, 14.0f / 20);
    EXPECT_FLOAT_EQ(verts[1].texCoords.u, 12.0f / 40);
    EXPECT_FLOAT_EQ(verts[1].texCoords.v, 12.0f / 20);
}

struct ShapeCase {
    const char* name;
    const char* commands;
    float epsilon;
    float expectedArea; // in points, after growth by epsilon
    float tolerance;    // relative
    int vertices;       // 0: only "triangles = vertices - 2" is checked
    Vec2 inside, outside; // outline space (points, y up)
};

bool covers(const PolygonInfo& info, const Vec2& p) {
    for (unsigned t = 0; t < info.getTriaglesCount(); ++t) {
        const Vec3* c[3];
        for (int k = 0; k < 3; ++k) c[k] = &info.triangles.verts[info.triangles.indices[t * 3 + k]].vertices;
        auto side = [&](int a, int b) {
            return (c[b]->x - c[a]->x) * (p.y - c[a]->y) - (c[b]->y - c[a]->y) * (p.x - c[a]->x);
        };
        const float s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
    }
    return false;
}

TEST_F(AutoPolygonTest, KnownShapesGiveTheirTrianglesAndCoveredArea) {
    const float pi = 3.14159265f;
    const ShapeCase cases[] = {
        // 16 x 16 pixels grown by 2 on each side: 20 x 20, two triangles.
        {"square.png", "rectangle 8,8 23,23", 2.0f, 400.0f, 0.001f, 4, {16, 16}, {2, 2}},
        // An L of 320 pixels: grown by 1 along its 96-pixel outline, plus
        // five convex corners, less the one concave corner.
        {"ell.png", "polygon 4,4 27,4 27,11 11,11 11,27 4,27", 1.0f, 320 + 96 + 5 - 1, 0.001f, 6, {8, 8},
         {20, 12}},
        // Only the outer edge of a ring is traced, so its hole is covered: about
        // the disc of radius 12.5 (pixel edges) grown by 1; the simplified
        // outline runs over the stairs' outer corners and its miter joins
        // stick out, so the mesh is a little larger.
        {"ring.png", "fill-rule evenodd circle 16,16 16,28.5 circle 16,16 16,22", 1.0f,
         pi * 13.5f * 13.5f, 0.1f, 0, {16, 16}, {1, 1}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonInfo info = AutoPolygon::generatePolygon(draw(c.name, "32x32", c.commands), Rect::ZERO,
                                                        c.epsilon, 0.0f);
        ASSERT_GT(info.getTriaglesCount(), 0u);
        EXPECT_TRUE(info.ownsVertsAndIndices);
        EXPECT_EQ(info.filename, c.name);
        EXPECT_TRUE(info.rect.equals(Rect(0, 0, 32, 32)));
        EXPECT_NEAR(info.getArea(), c.expectedArea, c.expectedArea * c.tolerance);
        EXPECT_EQ(info.getTriaglesCount(), info.getVertCount() - 2);
        if (c.vertices) EXPECT_EQ(info.getVertCount(), unsigned(c.vertices));
        EXPECT_TRUE(covers(info, c.inside));
        EXPECT_FALSE(covers(info, c.outside));
        for (unsigned i = 0; i < info.getVertCount(); ++i) {
            const V3F_C4B_T2F& v = info.triangles.verts[i];
            EXPECT_EQ(v.colors, Color4B::WHITE);
            EXPECT_FLOAT_EQ(v.texCoords.u, v.vertices.x / 32);
            EXPECT_FLOAT_EQ(v.texCoords.v, (32 - v.vertices.y) / 32);
        }
    }
}

TEST_F(AutoPolygonTest, TheRectangleIsInPointsAndTheMeshStaysInsideIt) {
    g_scale = 2.0f;
    const std::string file = draw("big.png", "32x32", "rectangle 8,8 23,23");
    // Points (0, 0, 16, 16) are the whole 32-pixel image: the 16-pixel square
    // is 8 points, grown by 1 point to 10 x 10.
    PolygonInfo info = AutoPolygon::generatePolygon(file, Rect(0, 0, 16, 16), 1.0f, 0.0f);
    EXPECT_TRUE(info.rect.equals(Rect(0, 0, 32, 32)));
    EXPECT_NEAR(info.getArea(), 100.0f, 0.1f);

    // Grown past the rectangle's edge, the mesh is clipped to it.
    g_scale = 1.0f;
    PolygonInfo clipped = AutoPolygon::generatePolygon(draw("full.png", "16x16", "rectangle 0,0 15,15"),
                                                       Rect::ZERO, 4.0f, 0.0f);
    EXPECT_NEAR(clipped.getArea(), 16.0f * 16.0f, 0.1f);
}

TEST_F(AutoPolygonTest, ARectangleBeyondTheImageReadsTransparentPixelsThere) {
    const std::string file = draw("small.png", "16x16", "rectangle 4,4 11,11");
    PolygonInfo info = AutoPolygon::generatePolygon(file, Rect(-8, -8, 40, 40), 1.0f, 0.0f);
    EXPECT_NEAR(info.getArea(), 100.0f, 0.1f);
}

TEST_F(AutoPolygonTest, ImagesWithoutAnOutlineGiveAnEmptyMesh) {
    test::LogCapture::expectBrokenPrecondition("please specify width and height for this AutoPolygon instance");
    test::LogCapture::expectBrokenPrecondition("image is all transparent!");
    test::LogCapture::expectBrokenPrecondition("unsupported format, currently only supports rgba8888");
    runConvert({"-size", "8x8", "xc:red", "PNG24:" + home.file("opaque-rgb.png")});
    struct Case {
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {draw("clear.png", "8x8", ""), "Assert failed: image is all transparent!"},
        {"opaque-rgb.png", "Assert failed: unsupported format, currently only supports rgba8888"},
        {"missing.png", "Assert failed: unsupported format, currently only supports rgba8888"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture logs;
        PolygonInfo info = AutoPolygon::generatePolygon(c.file, Rect(0, 0, 8, 8), 1.0f, 0.0f);
        EXPECT_TRUE(logs.contains(c.message));
        EXPECT_EQ(info.getTriaglesCount(), 0u);
        EXPECT_EQ(info.getVertCount(), 0u);
        EXPECT_EQ(info.filename, c.file);
    }
    LogCapture logs;
    AutoPolygon none("missing.png");
    EXPECT_TRUE(none.getRealRect(Rect::ZERO).equals(Rect::ZERO));
    EXPECT_TRUE(logs.contains(
        "Assert failed: Please specify a width and height for this instance before using its functions"));
}

TEST_F(AutoPolygonTest, AnOutlineTooBigForSixteenBitIndicesIsRefused) {
    TracerProbe tracer(draw("x.png", "2x2", ""));
    Outline circle;
    const int n = 30000;
    for (int i = 0; i < n; ++i) {
        const float a = 2 * 3.14159265f * float(i) / n;
        circle.emplace_back(1000 * std::cos(a), 1000 * std::sin(a));
    }
    LogCapture logs;
    TrianglesCommand::Triangles triangles = tracer.triangulate(circle);
    EXPECT_EQ(triangles.verts, nullptr);
    EXPECT_EQ(triangles.indexCount, 0);
    EXPECT_TRUE(logs.contains("AUTOPOLYGON: the outline of x.png has 30000 points, more than a mesh can index"));

    // A few thousand points still fit.
    Outline fits(circle.begin(), circle.begin() + 3);
    for (int i = 0; i < 2000; ++i) fits.push_back(circle[size_t(3 + i * 13)]);
    TrianglesCommand::Triangles ok = tracer.triangulate(fits);
    EXPECT_EQ(ok.indexCount, ssize_t(fits.size() - 2) * 3);
    EXPECT_EQ(ok.vertCount, ssize_t(fits.size()));
    delete[] ok.verts;
    delete[] ok.indices;
}

TEST_F(AutoPolygonTest, TriangulationSharesVerticesBetweenTriangles) {
    TracerProbe tracer(draw("x.png", "2x2", ""));
    LogCapture logs;
    TrianglesCommand::Triangles none = tracer.triangulate({{0, 0}, {1, 1}});
    EXPECT_EQ(none.verts, nullptr);
    EXPECT_TRUE(logs.contains("AUTOPOLYGON: cannot triangulate x.png with less than 3 points"));

    PolygonInfo info;
    info.triangles = tracer.triangulate({{0, 0}, {4, 0}, {4, 4}, {2, 6}, {0, 4}});
    EXPECT_EQ(info.getVertCount(), 5u);
    EXPECT_EQ(info.getTriaglesCount(), 3u);
    EXPECT_FLOAT_EQ(info.getArea(), 20.0f);
    // A flat outline has no inside.
    TrianglesCommand::Triangles flat = tracer.triangulate({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(flat.indexCount, 0);
    delete[] flat.verts;
    delete[] flat.indices;
}

} // namespace
} // namespace tess::test
