// Immediate drawing primitives in a real window, called from a custom
// command during the Director's frame: colour and point size state, the
// vertices each primitive sends (through the renderer's statistics), every
// primitive read back by pixel, and drawing again after free().
// Screenshots go to test-artifacts/.
#include "engine/2d/DrawingPrimitives.h"

#include "engine/2d/ActionCatmullRom.h"
#include "engine/2d/Scene.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Renderer.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <functional>

namespace tess::test {
namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

// Runs a drawing function in the render pass with the node's transform
// on the model-view stack, as immediate drawing code does.
class ImmediateNode : public Node {
public:
    // Returns a node held by the autorelease pool. The painting function is kept in the node and
    // called whenever the queued command runs.
    static ImmediateNode* create(std::function<void()> paint) {
        auto* node = new ImmediateNode();
        node->init();
        node->_paint = std::move(paint);
        node->autorelease();
        return node;
    }
    // Does not paint yet: it queues a command, and the painting happens when the renderer executes
    // it. The transform is therefore captured by value, since the reference may no longer be valid
    // by then. The captured this means the node has to live until the frame has been rendered.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        _command.init(_globalZOrder, transform, flags);
        _command.func = [this, transform] {
            Director* director = Director::getInstance();
            director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
            // Replaces the top of the stack instead of multiplying, because the transform passed
            // in is already the node's complete one. The push and pop around it keep the change
            // from reaching other commands.
            director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, transform);
            // Two pixels wide, so a line along y = 22 covers the rows on both sides of it and the
            // probes can find it.
            glLineWidth(2);
            _paint();
            director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        };
        renderer->addCommand(&_command);
    }

private:
    std::function<void()> _paint;
    // A member and not a local, because the renderer is given its address and uses it after draw()
    // has returned.
    CustomCommand _command;
};

class DrawingPrimitivesGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        glEnable(GL_VERTEX_PROGRAM_POINT_SIZE); // as the desktop window does
        scene = Scene::create();
        director->runWithScene(scene);
        // Renders the empty scene once before a test puts a painting node into it.
        frame();
        // Colour and point size are shared by the whole process, so values left by an earlier test
        // are overwritten here.
        DrawPrimitives::setDrawColor4F(1, 1, 1, 1);
        DrawPrimitives::setPointSize(1);
    }
    // The Director's purge at tear-down frees the program the primitives
    // hold; the leak checker fails the test program otherwise.
    // One frame drawing only `paint`; answers the renderer's statistics.
    std::pair<ssize_t, ssize_t> drawOnly(std::function<void()> paint) {
        // Removes the node of the previous call; otherwise its primitives would be painted again
        // and counted in the statistics.
        scene->removeAllChildren();
        scene->addChild(ImmediateNode::create(std::move(paint)));
        frame();
        // Batches first, vertices second. Both describe the frame just rendered, so a further
        // frame would replace them.
        return {director->getRenderer()->getDrawnBatches(), director->getRenderer()->getDrawnVertices()};
    }

    Scene* scene = nullptr;
};

TEST_F(DrawingPrimitivesGLTest, ColourAndPointSizeAreProcessWideState) {
    DrawPrimitives::setDrawColor4B(255, 0, 0, 128);
    const Color4F color = DrawPrimitives::getDrawColor();
    EXPECT_FLOAT_EQ(color.r, 1.0f);
    EXPECT_FLOAT_EQ(color.g, 0.0f);
    // The byte form is divided by 255, so 128 becomes about 0.502 and not exactly one half.
    EXPECT_FLOAT_EQ(color.a, 128 / 255.0f);
    director->setContentScaleFactor(2.0f);
    DrawPrimitives::setPointSize(2);
    // The size is given in points and multiplied by the content scale: 2 * 2 = 4 pixels.
    EXPECT_FLOAT_EQ(DrawPrimitives::getPointSizeInPixels(), 4.0f);
    // Puts the scale back, so that what follows does not run with doubled sizes.
    director->setContentScaleFactor(1.0f);
}

TEST_F(DrawingPrimitivesGLTest, EachPrimitiveIsOneDrawOfItsVertices) {
    PointArray* spline = PointArray::create(3);
    spline->addControlPoint(Vec2(0, 0));
    spline->addControlPoint(Vec2(10, 10));
    spline->addControlPoint(Vec2(20, 0));
    spline->retain(); // lives across the frames' pools
    const Vec2 triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
    struct Case {
        const char* what;
        std::function<void()> paint;
        ssize_t batches, vertices;
    };
    // A circle of 8 sends 9 vertices because the first point is repeated, and 10 with the centre.
    // Curves send one more vertex than they have segments, so 10 segments make 11. A closed poly
    // of 3 still sends 3, as no point is repeated to close it. The outlined rect is drawn as four
    // separate lines, hence 4 batches of 2 vertices, while the solid one is a single draw of 4.
    // Zero segments or zero points must not issue a draw at all.
    const Case cases[] = {
        {"circle of 8", [] { DrawPrimitives::drawCircle(Vec2(30, 30), 10, 0, 8, false); }, 1, 9},
        {"circle of 8 to the centre", [] { DrawPrimitives::drawCircle(Vec2(30, 30), 10, 0, 8, true); }, 1, 10},
        {"solid circle of 8", [] { DrawPrimitives::drawSolidCircle(Vec2(30, 30), 10, 0, 8); }, 1, 9},
        {"rect as four lines", [] { DrawPrimitives::drawRect(Vec2(1, 1), Vec2(9, 9)); }, 4, 8},
        {"solid rect", [] { DrawPrimitives::drawSolidRect(Vec2(1, 1), Vec2(9, 9), Color4F::RED); }, 1, 4},
        {"poly", [&] { DrawPrimitives::drawPoly(triangle, 3, true); }, 1, 3},
        {"quad bezier of 10", [] { DrawPrimitives::drawQuadBezier(Vec2(0, 0), Vec2(5, 9), Vec2(9, 0), 10); }, 1, 11},
        {"cubic bezier of 6",
         [] { DrawPrimitives::drawCubicBezier(Vec2(0, 0), Vec2(2, 9), Vec2(7, 9), Vec2(9, 0), 6); }, 1, 7},
        {"catmull-rom of 12", [&] { DrawPrimitives::drawCatmullRom(spline, 12); }, 1, 13},
        {"points", [&] { DrawPrimitives::drawPoints(triangle, 3); }, 1, 3},
        {"nothing for zero segments", [] { DrawPrimitives::drawCircle(Vec2(0, 0), 5, 0, 0, false); }, 0, 0},
        {"nothing for no points", [&] { DrawPrimitives::drawPoly(triangle, 0, false); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto stats = drawOnly(c.paint);
        EXPECT_EQ(stats.first, c.batches);
        EXPECT_EQ(stats.second, c.vertices);
    }
    spline->release();
}

TEST_F(DrawingPrimitivesGLTest, PrimitivesShowWhereTheyWereDrawn) {
    drawOnly([] {
        DrawPrimitives::drawSolidRect(Vec2(2, 2), Vec2(14, 14), Color4F::RED);
        // Stays in force for the calls that follow until it is set again, so the order of the
        // calls in this function decides their colours.
        DrawPrimitives::setDrawColor4F(0, 1, 0, 1);
        // The solid forms take their own colour, the others the drawing colour.
        const Vec2 fan[4] = {{20, 2}, {32, 2}, {32, 14}, {20, 14}};
        DrawPrimitives::drawSolidPoly(fan, 4, Color4F::BLUE);
        // Unlike the solid rect and poly it is passed no colour, so it comes out in the green set
        // above.
        DrawPrimitives::drawSolidCircle(Vec2(46, 8), 6, 0, 32);
        DrawPrimitives::setDrawColor4F(1, 1, 1, 1);
        DrawPrimitives::drawLine(Vec2(2, 22), Vec2(30, 22));
        DrawPrimitives::drawRect(Vec2(36, 20), Vec2(60, 30));
        DrawPrimitives::drawCircle(Vec2(10, 40), 6, 0, 24, false);
        // The middle of the curve is x = 0.25 * 24 + 0.5 * 32 + 0.25 * 40 = 32 and y = 0.25 * 36 +
        // 0.5 * 52 + 0.25 * 36 = 44, the place probed as its top.
        DrawPrimitives::drawQuadBezier(Vec2(24, 36), Vec2(32, 52), Vec2(40, 36), 20);
        // Applies to the next point: size 4 around (52, 44) covers x from 50 to 54, which leaves
        // the probe at x = 55 black.
        DrawPrimitives::setPointSize(4);
        DrawPrimitives::drawPoint(Vec2(52, 44));
    });
    window->savePNG(artifact("drawing-primitives.png"));
    struct Probe {
        const char* what;
        int x, y;
        Rgba expected;
    };
    // The circle around (10, 40) with radius 6 crosses (16, 40), while its centre stays black
    // because it is an outline without a line to the centre.
    const Probe probes[] = {
        {"solid rect", 8, 8, kRed},
        {"solid poly in its own colour", 26, 8, kBlue},
        {"solid circle in the drawing colour", 46, 8, kGreen},
        {"line", 16, 22, kWhite},
        {"rect bottom edge", 48, 20, kWhite},
        {"inside the rect outline", 48, 25, kBlack},
        {"circle outline right", 16, 40, kWhite},
        {"inside the circle", 10, 40, kBlack},
        {"bezier top", 32, 44, kWhite},
        {"point", 52, 44, kWhite},
        {"beside the point", 55, 44, kBlack},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(window->pixelAt(probe.x, probe.y), probe.expected) << probe.what;
    }
}

TEST_F(DrawingPrimitivesGLTest, DrawingWorksAgainAfterFree) {
    drawOnly([] { DrawPrimitives::drawSolidRect(Vec2(0, 0), Vec2(8, 8), Color4F::RED); });
    EXPECT_EQ(window->pixelAt(4, 4), kRed);
    // Gives up what the primitives hold between calls. The next call has to set it up again by
    // itself, as no separate initialisation is made here.
    DrawPrimitives::free();
    // Same place, other colour: a picture left over from the first frame would be red and fail the
    // check.
    const auto stats = drawOnly([] { DrawPrimitives::drawSolidRect(Vec2(0, 0), Vec2(8, 8), Color4F::GREEN); });
    EXPECT_EQ(stats.first, 1);
    EXPECT_EQ(window->pixelAt(4, 4), kGreen);
}

} // namespace
} // namespace tess::test
