// Draw node in a real window: the vertices each shape appends (fills,
// outlines with their mitres, dots, segments, circles, curves, splines,
// points), how the buffers grow and are emptied, what a frame queues, and
// every kind of shape drawn through the Director and read back by pixel.
// Screenshots go to test-artifacts/.
#include "engine/2d/DrawNode.h"

#include "engine/2d/ActionCatmullRom.h"
#include "engine/2d/Scene.h"
#include "engine/renderer/Renderer.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <vector>

namespace tess::test {
namespace {

// Channels are either 0 or 255, so the probes can compare pixels exactly, without a tolerance for
// rounding.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kYellow{255, 255, 0, 255}, kMagenta{255, 0, 255, 255}, kCyan{0, 255, 255, 255};

// The draw node is created but not put in the scene. Tests that look at vertex buffers use it as
// it is; tests that read pixels or batches add it to the scene first.
class DrawNodeGLTest : public DirectorGLTest {
protected:
    // The base set-up comes first because the scene is handed to its director. A failed assertion
    // here makes the test framework skip the test body, so tests can use node unchecked.
    void SetUp() override {
        DirectorGLTest::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
        node = DrawNode::create();
        ASSERT_NE(node, nullptr);
    }
    // Reads the last row of column 0, so it gives the background only while a test leaves that
    // corner undrawn and after a frame has been rendered.
    Rgba background() const { return window->pixelAt(0, kHeight - 1); }

    Scene* scene = nullptr;
    DrawNode* node = nullptr;
};

TEST_F(DrawNodeGLTest, ShapesAppendTheirVertexCounts) {
    const Vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // One point per degree on a circle of radius 50, counter-clockwise: enough vertices to make
    // the fill and outline counts large.
    std::vector<Vec2> circle360;
    for (int i = 0; i < 360; ++i) {
        const float angle = static_cast<float>(i) * 6.2831855f / 360.0f;
        circle360.emplace_back(50 * std::cos(angle), 50 * std::sin(angle));
    }
    PointArray* spline = PointArray::create(4);
    for (const Vec2& p : square) {
        spline->addControlPoint(p);
    }
    // Expected sizes of the three vertex buffers after one shape is drawn into an empty node.
    struct Case {
        const char* shape;
        std::function<void(DrawNode*)> draw;
        int triangles, lines, points;
    };
    const Color4F c = Color4F::RED;
    // A fill of n vertices is a fan of n - 2 triangles, and an outline adds two triangles per
    // edge. The bordered square gives 2 * 3 + 4 * 6 = 30, the 360-vertex circle 358 * 3 + 360 * 6
    // = 3234, and two vertices 0 + 2 * 6 = 12. A border of width 0 or alpha 0 adds nothing. Lines
    // cost two vertices apiece: an open poly of 4 has 3 lines and a closed one 4. A circle of 4
    // repeats its first point, so it closes 5 points into 5 lines, or 6 lines with the centre.
    // Curves give two vertices per segment.
    const Case cases[] = {
        {"rectangle, no border", [&](DrawNode* n) { n->drawPolygon(square, 4, c, 0, c); }, 6, 0, 0},
        {"rectangle, border of alpha 0",
         [&](DrawNode* n) { n->drawPolygon(square, 4, c, 1, Color4F(1, 1, 1, 0)); }, 6, 0, 0},
        {"rectangle with border", [&](DrawNode* n) { n->drawPolygon(square, 4, c, 1, c); }, 30, 0, 0},
        {"360-vertex circle with border",
         [&](DrawNode* n) { n->drawPolygon(circle360.data(), 360, c, 1, Color4F::WHITE); }, 3234, 0, 0},
        {"two vertices: outline only", [&](DrawNode* n) { n->drawPolygon(square, 2, c, 1, c); }, 12, 0, 0},
        {"one vertex draws nothing", [&](DrawNode* n) { n->drawPolygon(square, 1, c, 1, c); }, 0, 0, 0},
        {"solid rect", [&](DrawNode* n) { n->drawSolidRect(Vec2(0, 0), Vec2(4, 4), c); }, 6, 0, 0},
        {"solid circle of 8", [&](DrawNode* n) { n->drawSolidCircle(Vec2(0, 0), 4, 0, 8, c); }, 18, 0, 0},
        {"dot", [&](DrawNode* n) { n->drawDot(Vec2(0, 0), 3, c); }, 6, 0, 0},
        {"segment", [&](DrawNode* n) { n->drawSegment(Vec2(0, 0), Vec2(5, 5), 1, c); }, 18, 0, 0},
        {"triangle", [&](DrawNode* n) { n->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), c); }, 3, 0, 0},
        {"line", [&](DrawNode* n) { n->drawLine(Vec2(0, 0), Vec2(1, 1), c); }, 0, 2, 0},
        {"rect outline", [&](DrawNode* n) { n->drawRect(Vec2(0, 0), Vec2(4, 4), c); }, 0, 8, 0},
        {"open poly of 4", [&](DrawNode* n) { n->drawPoly(square, 4, false, c); }, 0, 6, 0},
        {"closed poly of 4", [&](DrawNode* n) { n->drawPoly(square, 4, true, c); }, 0, 8, 0},
        {"circle of 4", [&](DrawNode* n) { n->drawCircle(Vec2(0, 0), 4, 0, 4, false, c); }, 0, 10, 0},
        {"circle of 4 to the centre", [&](DrawNode* n) { n->drawCircle(Vec2(0, 0), 4, 0, 4, true, c); }, 0, 12, 0},
        {"quad bezier of 10",
         [&](DrawNode* n) { n->drawQuadBezier(Vec2(0, 0), Vec2(5, 9), Vec2(10, 0), 10, c); }, 0, 20, 0},
        {"cubic bezier of 7",
         [&](DrawNode* n) { n->drawCubicBezier(Vec2(0, 0), Vec2(2, 9), Vec2(8, 9), Vec2(10, 0), 7, c); }, 0, 14, 0},
        {"catmull-rom of 12", [&](DrawNode* n) { n->drawCatmullRom(spline, 12, c); }, 0, 24, 0},
        {"zero segments draw nothing", [&](DrawNode* n) { n->drawQuadBezier(Vec2(), Vec2(), Vec2(), 0, c); }, 0, 0, 0},
        {"points", [&](DrawNode* n) { n->drawPoints(square, 4, c); }, 0, 0, 4},
        {"point", [&](DrawNode* n) { n->drawPoint(Vec2(1, 1), 5, c); }, 0, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shape);
        // A new node per case, so the counts start at zero and the cases do not depend on their
        // order.
        DrawNode* fresh = DrawNode::create();
        k.draw(fresh);
        EXPECT_EQ(fresh->getTriangleVertexCount(), k.triangles);
        EXPECT_EQ(fresh->getLineVertexCount(), k.lines);
        EXPECT_EQ(fresh->getPointVertexCount(), k.points);
    }
}

TEST_F(DrawNodeGLTest, FillsComeFirstAsAFanThenTheMitredOutline) {
    const Vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    node->drawPolygon(square, 4, Color4F::RED, 1, Color4F::BLUE);
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    // (first, second, third) and (first, third, fourth), in the fill colour.
    const Vec2 fan[6] = {square[0], square[1], square[2], square[0], square[2], square[3]};
    // Fill positions are copied from the input unchanged, which is why they can be compared
    // exactly, unlike the computed outline corners further down.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].vertices, fan[i]) << i;
        EXPECT_EQ(v[i].colors, Color4B::RED) << i;
        EXPECT_EQ(v[i].texCoords.u, 0.0f);
    }
    // The first edge's band: its corners lie sqrt(2) from the vertices on
    // both sides along the corner bisectors (the normal of a
    // counter-clockwise edge points inwards, so the "inner" side is out).
    const V2F_C4B_T2F* edge = v + 6;
    // The outline starts after the 6 fill vertices. With width 1 and square corners the mitre
    // offset at (0, 0) is (1, 1), giving (-1, -1) outside and (1, 1) inside. At (10, 0) it is (-1,
    // 1), giving (11, -1) outside and (9, 1) inside. Index 3 is skipped because the second
    // triangle starts there with a corner shared with the first.
    EXPECT_TRUE(edge[0].vertices.equals(Vec2(-1, -1))) << edge[0].vertices.x << "," << edge[0].vertices.y;
    EXPECT_TRUE(edge[1].vertices.equals(Vec2(11, -1)));
    EXPECT_TRUE(edge[2].vertices.equals(Vec2(9, 1)));
    EXPECT_TRUE(edge[4].vertices.equals(Vec2(1, 1)));
    EXPECT_EQ(edge[0].colors, Color4B::BLUE);
    // Points on the "inner" side carry -normal, the others +normal (the edge normal is (0, 1)).
    EXPECT_FLOAT_EQ(edge[0].texCoords.v, -1.0f);
    // The sign of v tells the two sides of the band apart, so it runs from -1 to 1 across the
    // outline's width.
    EXPECT_FLOAT_EQ(edge[2].texCoords.v, 1.0f);
}

TEST_F(DrawNodeGLTest, SegmentCornersFollowTheDirection) {
    node->drawSegment(Vec2(0, 0), Vec2(10, 0), 2, Color4F::GREEN);
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    // For a radius of 2 along x, the end cap reaches 2 past (10, 0) and 2 to the side: (12, -2).
    // P3 is where the body meets that cap, (10, 2), and P7 is the far corner of the start cap,
    // (-2, 2).
    EXPECT_EQ(v[0].vertices, Vec2(12, -2));  // P0
    EXPECT_EQ(v[3].vertices, Vec2(10, 2));   // P3
    EXPECT_EQ(v[16].vertices, Vec2(-2, 2));  // P7
    // The cap corners are cut round by their texture coordinates.
    EXPECT_FLOAT_EQ(std::hypot(v[0].texCoords.u, v[0].texCoords.v), std::sqrt(2.0f));
    // Body corners lie at length 1, on the edge of the round shape, while cap corners lie at
    // sqrt(2), beyond it.
    EXPECT_FLOAT_EQ(std::hypot(v[3].texCoords.u, v[3].texCoords.v), 1.0f);
}

TEST_F(DrawNodeGLTest, DotsSpanTheirSquareAndPointsCarryTheirSize) {
    node->drawDot(Vec2(5, 5), 2, Color4F::WHITE);
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    // Centre 5 and radius 2 span 3 to 7 on both axes. Vertex 1 is the corner (3, 7), left of and
    // above the centre, hence its texture coordinates (-1, 1).
    EXPECT_EQ(v[0].vertices, Vec2(3, 3));
    EXPECT_EQ(v[2].vertices, Vec2(7, 7));
    EXPECT_EQ(v[5].vertices, Vec2(7, 3));
    EXPECT_FLOAT_EQ(v[1].texCoords.u, -1.0f);
    EXPECT_FLOAT_EQ(v[1].texCoords.v, 1.0f);

    const Vec2 points[2] = {{1, 1}, {2, 2}};
    // No size is passed here, so the points take size 1. The u coordinate carries the size per
    // vertex, which lets points of different sizes share one buffer.
    node->drawPoints(points, 2, Color4F::RED);
    node->drawPoint(Vec2(3, 3), 6, Color4F::RED);
    const V2F_C4B_T2F* p = node->getPointVertices();
    EXPECT_FLOAT_EQ(p[0].texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(p[1].texCoords.u, 1.0f);
    // Third in the buffer, because the two points from drawPoints were appended before it.
    EXPECT_FLOAT_EQ(p[2].texCoords.u, 6.0f);
    EXPECT_FLOAT_EQ(p[2].texCoords.v, 0.0f);
}

TEST_F(DrawNodeGLTest, CirclesRepeatTheirFirstPointAndCurvesEndOnTheDestination) {
    node->drawCircle(Vec2(10, 10), 5, 0, 4, true, 2, 1, Color4F::WHITE);
    const V2F_C4B_T2F* v = node->getLineVertices();
    // Angle 0 gives x = 10 + 5 * 2 = 20. Angle 90 degrees gives (10, 15), where the cosine is not
    // exactly zero in floating point, hence the tolerance in the next checks.
    EXPECT_TRUE(v[0].vertices.equals(Vec2(20, 10)));  // scaled 2 in x
    EXPECT_NEAR(v[1].vertices.x, 10, 1e-5);
    EXPECT_NEAR(v[1].vertices.y, 15, 1e-5);
    // Closing lines: the last circle point to the centre, the centre back
    // to the first point.
    EXPECT_EQ(v[9].vertices, Vec2(10, 10));
    // The six points are four on the circle, the first one again, and the centre. Closed, they
    // make six lines: vertices 8 and 9 run to the centre, 10 and 11 back to (20, 10).
    EXPECT_EQ(v[10].vertices, Vec2(10, 10));
    EXPECT_TRUE(v[11].vertices.equals(Vec2(20, 10)));

    // Empties the buffer so the curve's vertices start at index 0.
    node->clear();
    node->drawQuadBezier(Vec2(0, 0), Vec2(5, 10), Vec2(10, 0), 2, Color4F::WHITE);
    v = node->getLineVertices();
    // Two segments of two vertices. Fatal on failure, because index 3 is read below.
    ASSERT_EQ(node->getLineVertexCount(), 4);
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25: x = 0.5 * 5 + 0.25 * 10 = 5 and y = 0.5 * 10
    // = 5.
    EXPECT_EQ(v[1].vertices, Vec2(5, 5)); // t = 0.5
    EXPECT_EQ(v[3].vertices, Vec2(10, 0));
}

TEST_F(DrawNodeGLTest, BuffersGrowByAtLeastDoublingAndClearKeepsThem) {
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    std::vector<Vec2> ring;
    for (int i = 0; i < 360; ++i) {
        const float angle = static_cast<float>(i) * 6.2831855f / 360.0f;
        ring.emplace_back(std::cos(angle), std::sin(angle));
    }
    node->drawPolygon(ring.data(), 360, Color4F::RED, 1, Color4F::WHITE);
    // Doubling 512 would give 1024, too little for the 3234 vertices wanted, so the capacity grows
    // by the request instead: 512 + 3234 = 3746.
    EXPECT_EQ(node->getTriangleCapacity(), 3746);
    EXPECT_EQ(node->getTriangleVertexCount(), 3234);

    // Set away from the default, so that the width of 2 checked after clear() shows a reset and
    // not a value that was there from the start.
    node->setLineWidth(5);
    node->drawLine(Vec2(0, 0), Vec2(1, 0), Color4F::RED);
    node->clear();
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getLineVertexCount(), 0);
    EXPECT_EQ(node->getLineWidth(), 2);
    // clear() drops the vertices but not the storage, so redrawing a shape of the same size needs
    // no further growth.
    EXPECT_EQ(node->getTriangleCapacity(), 3746);
}

TEST_F(DrawNodeGLTest, NegativeCountsAreRefused) {
    LogCapture logs;
    // The null array is paired with a negative count: the call has to refuse on the count before
    // it reads a vertex.
    node->drawPolygon(nullptr, -1, Color4F::RED, 0, Color4F::RED);
    EXPECT_TRUE(logs.contains("Assert failed: invalid count value"));
    EXPECT_FALSE(node->ensureCapacity(-3));
    EXPECT_TRUE(logs.contains("Assert failed: capacity must be >= 0"));
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
}

TEST_F(DrawNodeGLTest, AFrameDrawsOneBatchPerNonEmptyBuffer) {
    scene->addChild(node);
    Renderer* renderer = director->getRenderer();
    struct Step {
        const char* what;
        std::function<void()> change;
        ssize_t batches;
    };
    // The steps act on one node and build on each other, so their order matters. The line from the
    // second step is still there in the third, whose dot and segment share the triangle buffer,
    // whose circle joins the line buffer and whose point fills the third: 3 batches however many
    // shapes there are. clear() brings the count back to 0.
    const Step steps[] = {
        {"empty", [] {}, 0},
        {"lines only", [&] { node->drawLine(Vec2(1, 1), Vec2(9, 9), Color4F::RED); }, 1},
        {"many shapes in three buffers",
         [&] {
             node->drawDot(Vec2(20, 20), 2, Color4F::RED);
             node->drawSegment(Vec2(20, 30), Vec2(30, 30), 1, Color4F::RED);
             node->drawPoint(Vec2(40, 40), 2, Color4F::RED);
             node->drawCircle(Vec2(20, 20), 5, 0, 10, false, Color4F::RED);
         },
         3},
        {"after clear", [&] { node->clear(); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        frame();
        // Read after the frame, since the statistics describe what the renderer has just drawn.
        EXPECT_EQ(renderer->getDrawnBatches(), step.batches);
    }
}

TEST_F(DrawNodeGLTest, EveryKindOfShapeShowsWhereItWasDrawn) {
    // Without this state OpenGL ignores the point size a vertex shader writes, and the 4-pixel
    // point probed below would not have its size.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE); // as the desktop window does
    scene->addChild(node);
    // Bottom row: fills.
    node->drawSolidRect(Vec2(2, 2), Vec2(14, 14), Color4F::RED);
    // The dot's square spans 18 to 30 in x and 2 to 14 in y. The probe at (19, 3) lies inside that
    // square but, measured from the pixel's middle, about 6.4 from the centre, so it must show the
    // background.
    node->drawDot(Vec2(24, 8), 6, Color4F::GREEN);
    // The round end reaches x = 59. Pixel (58, 8) is about 2.5 from the end point and is covered;
    // (58, 10) is about 3.5 away, outside the radius of 3 though inside the cap's square.
    node->drawSegment(Vec2(36, 8), Vec2(56, 8), 3, Color4F::BLUE);
    // Middle row: a triangle, a bordered polygon, a filled circle.
    node->drawTriangle(Vec2(2, 20), Vec2(14, 20), Vec2(2, 32), Color4F::YELLOW);
    const Vec2 box[4] = {{22, 22}, {34, 22}, {34, 34}, {22, 34}};
    // The outline extends 1 to either side of the edge, so it covers 21 to 35. The probes at y =
    // 34 hit its outer half, and (34, 34) is covered because the mitre fills the corner.
    node->drawPolygon(box, 4, Color4F::MAGENTA, 1, Color4F::WHITE);
    node->drawSolidCircle(Vec2(50, 28), 6, 0, 32, Color4F(0, 1, 1, 1));
    // Top rows: lines, a rect outline, a curve, points.
    node->drawLine(Vec2(2, 42), Vec2(30, 42), Color4F::WHITE);
    node->drawRect(Vec2(36, 38), Vec2(60, 50), Color4F::GREEN);
    // The curve's top is at t = 0.5: x = (2 + 3 * 10 + 3 * 20 + 28) / 8 = 15 and y = (48 + 3 * 62
    // + 3 * 62 + 48) / 8 = 58.5, which is where the bezier probe looks.
    node->drawCubicBezier(Vec2(2, 48), Vec2(10, 62), Vec2(20, 62), Vec2(28, 48), 24, Color4F::RED);
    // Size 4 around (48, 58) covers 46 to 50 in x and 56 to 60 in y, so (49, 59) is inside and
    // (51, 58) is outside.
    node->drawPoint(Vec2(48, 58), 4, Color4F::YELLOW);
    node->drawCircle(Vec2(48, 44), 3, 0, 16, false, Color4F::WHITE);
    frame();
    window->savePNG(artifact("drawnode-shapes.png"));

    const Rgba bg = background();
    struct Probe {
        const char* what;
        int x, y;
        Rgba expected;
    };
    // Places inside and just outside the shapes, in window pixels that match the drawing
    // coordinates. The triangle's hypotenuse is the line x + y = 34: (4, 22) adds up to 26 and is
    // inside, (12, 30) to 42 and is outside. When a shape above moves, its probes have to move
    // with it.
    const Probe probes[] = {
        {"solid rect", 8, 8, kRed},
        {"outside the rect", 15, 8, bg},
        {"dot centre", 24, 8, kGreen},
        {"dot edge inside the disc", 28, 8, kGreen},
        {"dot square corner cut round", 19, 3, bg},
        {"segment body", 46, 8, kBlue},
        {"segment round end", 58, 8, kBlue},
        {"segment end corner cut round", 58, 10, bg},
        {"beside the segment", 46, 12, bg},
        {"triangle", 4, 22, kYellow},
        {"past the hypotenuse", 12, 30, bg},
        {"polygon fill", 28, 28, kMagenta},
        {"polygon outline outside the edge", 28, 34, kWhite},
        {"polygon outline corner", 34, 34, kWhite},
        {"filled circle", 50, 28, kCyan},
        {"line", 16, 42, kWhite},
        {"rect outline bottom", 48, 38, kGreen},
        {"rect outline inside", 40, 46, bg},
        {"bezier top", 15, 58, kRed},
        {"point", 48, 58, kYellow},
        {"point is 4 pixels", 49, 59, kYellow},
        {"outside the point", 51, 58, bg},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(window->pixelAt(probe.x, probe.y), probe.expected) << probe.what;
    }
}

TEST_F(DrawNodeGLTest, ShapesAddedAfterAFrameShowInTheNext) {
    scene->addChild(node);
    node->drawSolidRect(Vec2(0, 0), Vec2(8, 8), Color4F::RED);
    frame();
    EXPECT_EQ(window->pixelAt(4, 4), kRed);
    // Makes sure the spot is not green beforehand, so the later check can pass only through the
    // new dot.
    EXPECT_FALSE(window->pixelAt(20, 20) == kGreen);
    // These are appended after the buffers have been drawn once. The red rect is not drawn again
    // by the test, yet must still show: shapes stay in the node until it is cleared.
    node->drawDot(Vec2(20, 20), 3, Color4F::GREEN);
    node->drawCircle(Vec2(40, 40), 5, 0, 8, false, Color4F::BLUE);
    frame();
    EXPECT_EQ(window->pixelAt(4, 4), kRed);
    EXPECT_EQ(window->pixelAt(20, 20), kGreen);
    EXPECT_EQ(window->pixelAt(45, 40), kBlue);
}

TEST_F(DrawNodeGLTest, TheBlendFunctionAppliesToEveryBuffer) {
    scene->addChild(node);
    node->drawSolidRect(Vec2(0, 0), Vec2(64, 64), Color4F::RED);
    // Covers the left half only and follows the red rect in the same buffer, so it is blended over
    // it. The probe at (16, 32) lies where the two overlap.
    node->drawSolidRect(Vec2(0, 0), Vec2(32, 64), Color4F(0, 1, 0, 0.5f));
    frame();
    // Premultiplied by the shader: half green over red.
    const Rgba mixed = window->pixelAt(16, 32);
    // A half alpha becomes about 127 of 255, leaving red at 255 * (1 - 127 / 255) = 128 and adding
    // about 127 of green.
    EXPECT_NEAR(mixed.r, 128, 1);
    EXPECT_NEAR(mixed.g, 127, 1);
    // ONE and ZERO discard what is already there, so red falls to 0 while the premultiplied green
    // stays at 127. The vertices are the same as before; nothing but the blend function changes
    // between the frames.
    node->setBlendFunc({blend_factor::ONE, blend_factor::ZERO});
    frame();
    const Rgba replaced = window->pixelAt(16, 32);
    EXPECT_EQ(replaced.r, 0);
    EXPECT_NEAR(replaced.g, 127, 1);
}

} // namespace
} // namespace tess::test
