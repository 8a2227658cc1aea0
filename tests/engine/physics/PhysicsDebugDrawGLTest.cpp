// The world's debug drawing read back from a tiny window: shapes in
// translucent red with opaque outlines, joints as blue lines with green
// ends, and the masks that choose them. The screenshot goes to
// test-artifacts/physics-debug-draw.png.
#include "engine/2d/DrawNode.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tess::test {
namespace physics_debug_draw {

// Places a few shapes and a joint at fixed points of a small scene, draws them through the world's
// debug drawing and compares single pixels with colours worked out from the geometry. A test sets
// the mask first and then calls step(), because the drawing is renewed in the world's update.
// Scene points and pixels are used one to one, with y growing upwards.
const Rgba kOpaqueRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kGreen{0, 255, 0, 255};

class PhysicsDebugDrawTest : public PhysicsSceneGLTest {
protected:
    void SetUp() override {
        PhysicsSceneGLTest::SetUp();
        // Gravity would pull the bodies off the points that the tests sample.
        world->setGravity(Vec2::ZERO);
        // Spans 8 to 24 both ways, so its outline runs through (8, 16). The circle below spans 38
        // to 54 across.
        box = place(PhysicsBody::createBox(Size(16, 16)), Vec2(16, 16));
        place(PhysicsBody::createCircle(8), Vec2(46, 16));
        place(PhysicsBody::createEdgeSegment(Vec2(4, 56), Vec2(60, 56), PHYSICSBODY_MATERIAL_DEFAULT, 0), Vec2::ZERO);
        // These two have no shapes and are not drawn themselves; they just give the joint its
        // ends.
        left = place(PhysicsBody::create(), Vec2(10, 38));
        right = place(PhysicsBody::create(), Vec2(54, 38));
        world->addJoint(PhysicsJointDistance::construct(left, right, Vec2::ZERO, Vec2::ZERO));
        director->runWithScene(scene);
        frame();
    }
    // A spot below all the shapes, which start at y = 8.
    Rgba background() const { return window->pixelAt(40, 4); }
    static bool near(const Rgba& a, const Rgba& b) {
        // Allows for rounding in the blending. Alpha is not compared.
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    }

    PhysicsBody* box = nullptr;
    PhysicsBody* left = nullptr;
    PhysicsBody* right = nullptr;
};

TEST_F(PhysicsDebugDrawTest, ShapesAndJointsAreDrawnInTheirColoursWhereTheLibraryHasThem) {
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_ALL);
    step();
    window->savePNG(artifact("physics-debug-draw.png"));
    const Rgba bg = background();
    // The translucent fill over the background.
    const Rgba fill = window->pixelAt(16, 16);
    // Red at 30 percent over the background: red moves 0.3 of the way to 255, while green and blue
    // keep 0.7. A background red of 55 gives 55 + 200 * 0.3 = 115. The added 0.5 makes the cast
    // round instead of cut.
    const Rgba expectedFill{static_cast<uint8_t>(bg.r + (255 - bg.r) * 0.3f + 0.5f),
                            static_cast<uint8_t>(bg.g * 0.7f + 0.5f), static_cast<uint8_t>(bg.b * 0.7f + 0.5f), 255};
    EXPECT_TRUE(near(expectedFill, fill)) << int(fill.r) << "," << int(fill.g) << "," << int(fill.b);
    EXPECT_EQ(kOpaqueRed, window->pixelAt(8, 16)) << "the box's outline";
    EXPECT_TRUE(near(expectedFill, window->pixelAt(46, 16))) << "the circle's fill";
    EXPECT_EQ(kOpaqueRed, window->pixelAt(54, 16)) << "the circle's first point, radius to the right";
    // Three past the circle's edge, so a line drawn too thick would be caught.
    EXPECT_EQ(bg, window->pixelAt(57, 16));
    EXPECT_EQ(kOpaqueRed, window->pixelAt(32, 56)) << "a thin edge drawn one wide each side";
    EXPECT_EQ(bg, window->pixelAt(32, 59));
    // Half way between the joint's ends at x = 10 and x = 54.
    EXPECT_EQ(kBlue, window->pixelAt(32, 38)) << "the joint's line";
    EXPECT_EQ(kGreen, window->pixelAt(10, 38)) << "its ends";
    EXPECT_EQ(kGreen, window->pixelAt(54, 38));
    EXPECT_EQ(bg, window->pixelAt(32, 44));
}

TEST_F(PhysicsDebugDrawTest, TheMaskChoosesWhatIsDrawnAndZeroTakesTheDrawingAway) {
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_JOINT);
    step();
    const Rgba bg = background();
    EXPECT_EQ(bg, window->pixelAt(8, 16)) << "no shapes";
    EXPECT_EQ(kBlue, window->pixelAt(32, 38));
    DrawNode* drawing = world->getDebugDraw()->getDrawNode();
    EXPECT_EQ(scene, drawing->getParent());

    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_CONTACT);
    step();
    EXPECT_EQ(bg, window->pixelAt(32, 38)) << "contacts draw nothing, and the node was cleared";

    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_NONE);
    // Taking the drawing away is immediate, while making it waits for an update, so code that sets
    // a mask can still get null afterwards.
    EXPECT_EQ(nullptr, world->getDebugDraw());
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_SHAPE);
    EXPECT_EQ(nullptr, world->getDebugDraw()) << "made again at the next update";
    step();
    ASSERT_NE(nullptr, world->getDebugDraw());
    EXPECT_EQ(kOpaqueRed, window->pixelAt(8, 16));
}

TEST_F(PhysicsDebugDrawTest, TheDrawingFollowsTheBodiesAndStaysWhenTheLastOneLeaves) {
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_SHAPE);
    step();
    // 1200 a second over one sixtieth of a second is 20.
    box->setVelocity(Vec2(0, 60 * 20)); // 20 points in one frame
    step();
    // Before the move the box ended at y = 24, so this pixel was background.
    EXPECT_EQ(kOpaqueRed, window->pixelAt(8, 36)) << "the outline moved up with the body";
    world->removeAllBodies();
    step();
    // The mask still asks for shapes, so the old outline shows that an empty world skips the
    // redraw, clearing included.
    EXPECT_EQ(kOpaqueRed, window->pixelAt(8, 36)) << "a world without bodies leaves the last drawing";
}

} // namespace physics_debug_draw
} // namespace tess::test
