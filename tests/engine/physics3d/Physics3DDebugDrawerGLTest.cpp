// The 3D world's debug lines: the drawer's buffer (its first size, growth,
// clearing, a growth it cannot have), what each vertex holds, the single
// draw call and its batch, the depth test around it, the world switching
// its one drawer on and off, and a physics scene drawing its bodies'
// wireframes through a perspective camera (read back and saved).
#include "engine/physics3d/Physics3DDebugDrawer.h"

#include "engine/2d/Camera.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DShape.h"
#include "engine/physics3d/Physics3DWorld.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/physics3d/Physics3DTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace tess::test {
namespace physics3d_debug_drawer {

using Physics3DDebugDrawerTest = DirectorGLTest;

TEST_F(Physics3DDebugDrawerTest, TheBufferHoldsFiveHundredTwelveVerticesThenDoubles) {
    Physics3DDebugDrawer drawer;
    EXPECT_EQ(512, drawer.getCapacity());
    EXPECT_EQ(btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawConstraints |
                  btIDebugDraw::DBG_DrawConstraintLimits,
              drawer.getDebugMode());
    EXPECT_EQ(6145, drawer.getDebugMode());
    for (int i = 0; i < 256; ++i) {
        drawer.drawLine(btVector3(i, 0, 0), btVector3(i, 1, 0), btVector3(1, 0, 0));
    }
    EXPECT_EQ(512, drawer.getCapacity());
    drawer.drawLine(btVector3(0, 0, 0), btVector3(0, 0, 1), btVector3(0, 1, 0));
    EXPECT_EQ(1024, drawer.getCapacity());
    EXPECT_EQ(514, drawer.getVertexCount());
    // The content survives the growth.
    EXPECT_EQ(255.0f, drawer.getVertices()[510].vertex[0]);
    EXPECT_EQ(1.0f, drawer.getVertices()[513].vertex[2]);

    drawer.clear();
    EXPECT_EQ(0, drawer.getVertexCount());
    EXPECT_EQ(1024, drawer.getCapacity()); // kept
}

TEST_F(Physics3DDebugDrawerTest, AGrowthThatCannotBeHadKeepsTheBufferAndItsLines) {
    Physics3DDebugDrawer drawer;
    drawer.drawLine(btVector3(1, 2, 3), btVector3(4, 5, 6), btVector3(0, 0, 1));
    const Physics3DDebugDrawer::V3F_V4F* buffer = drawer.getVertices();
    EXPECT_FALSE(drawer.ensureCapacity(INT_MAX));
    EXPECT_EQ(512, drawer.getCapacity());
    EXPECT_EQ(buffer, drawer.getVertices());
    EXPECT_EQ(2, drawer.getVertexCount());
    EXPECT_EQ(4.0f, drawer.getVertices()[1].vertex[0]);
    EXPECT_TRUE(drawer.ensureCapacity(510)); // still room without growing
    EXPECT_EQ(512, drawer.getCapacity());
}

TEST_F(Physics3DDebugDrawerTest, EveryVertexIsOpaqueAndAContactPointOfDistanceZeroIsAPoint) {
    Physics3DDebugDrawer drawer;
    drawer.drawLine(btVector3(1, 2, 3), btVector3(4, 5, 6), btVector3(0.25f, 0.5f, 0.75f));
    drawer.drawContactPoint(btVector3(1, 1, 1), btVector3(0, 1, 0), 0.0f, 5, btVector3(1, 1, 0));
    drawer.drawContactPoint(btVector3(1, 1, 1), btVector3(0, 1, 0), 2.0f, 5, btVector3(1, 1, 0));
    ASSERT_EQ(6, drawer.getVertexCount());
    const Physics3DDebugDrawer::V3F_V4F* v = drawer.getVertices();
    const float expectedColour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(expectedColour[c], v[0].color[c]);
        EXPECT_EQ(expectedColour[c], v[1].color[c]);
    }
    EXPECT_EQ(6.0f, v[1].vertex[2]);
    for (int i = 2; i < 6; ++i) {
        EXPECT_EQ(1.0f, v[i].color[3]);
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(v[2].vertex[axis], v[3].vertex[axis]); // zero length
    }
    EXPECT_EQ(3.0f, v[5].vertex[1]);
}

TEST_F(Physics3DDebugDrawerTest, OneDrawCallCountsOneBatchAndLeavesDepthTestingOff) {
    Physics3DDebugDrawer drawer;
    Renderer* renderer = director->getRenderer();
    renderer->clearDrawStats();
    drawer.drawImplementation(Mat4::IDENTITY, 0); // nothing added: 0 vertices
    EXPECT_EQ(1, renderer->getDrawnBatches());
    EXPECT_EQ(0, renderer->getDrawnVertices());
    EXPECT_FALSE(drawer.isDirty());

    drawer.drawLine(btVector3(-1, 0, 0), btVector3(1, 0, 0), btVector3(1, 1, 1));
    EXPECT_TRUE(drawer.isDirty());
    drawer.drawImplementation(Mat4::IDENTITY, 0);
    EXPECT_EQ(2, renderer->getDrawnBatches());
    EXPECT_EQ(2, renderer->getDrawnVertices());
    EXPECT_FALSE(drawer.isDirty());
    EXPECT_EQ(GL_FALSE, glIsEnabled(GL_DEPTH_TEST));
    ASSERT_NE(nullptr, RenderState::StateBlock::_defaultState);
    EXPECT_FALSE(RenderState::StateBlock::_defaultState->isDepthTestEnabled());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(Physics3DDebugDrawerTest, TheWorldOwnsOneDrawerWhateverItsSwitchesDo) {
    Physics3DWorldDes des;
    Physics3DWorld* world = Physics3DWorld::create(&des);
    world->setDebugDrawEnable(true);
    Physics3DDebugDrawer* drawer = world->getDebugDrawer();
    ASSERT_NE(nullptr, drawer);
    EXPECT_TRUE(world->isDebugDrawEnabled());
    world->setDebugDrawEnable(true);
    EXPECT_EQ(drawer, world->getDebugDrawer());
    world->setDebugDrawEnable(false);
    EXPECT_FALSE(world->isDebugDrawEnabled());
    EXPECT_EQ(drawer, world->getDebugDrawer()); // kept for later
    world->setDebugDrawEnable(true);
    EXPECT_EQ(drawer, world->getDebugDrawer());

    Physics3DWorldDes on;
    on.debugDrawEnabled = true;
    EXPECT_TRUE(Physics3DWorld::create(&on)->isDebugDrawEnabled());
}

TEST_F(Physics3DDebugDrawerTest, DebugModeZeroMakesBulletDrawNothing) {
    Physics3DWorldDes des;
    des.debugDrawEnabled = true;
    Physics3DWorld* world = Physics3DWorld::create(&des);
    world->addPhysics3DObject(makeBody(Physics3DShape::createBox(Vec3(1, 1, 1)), 1.0f, Mat4::IDENTITY));
    world->debugDraw(director->getRenderer());
    EXPECT_GT(world->getDebugDrawer()->getVertexCount(), 0);
    world->getDebugDrawer()->setDebugMode(0);
    world->debugDraw(director->getRenderer());
    EXPECT_EQ(0, world->getDebugDrawer()->getVertexCount());
    director->getRenderer()->render();
}

int countPixels(const std::vector<Rgba>& pixels, Rgba colour) {
    int count = 0;
    for (const Rgba& pixel : pixels) {
        count += pixel == colour ? 1 : 0;
    }
    return count;
}

// A static ground slab (green: Bullet's colour of a sleeping island) and a
// box that never sleeps (red), seen from above and in front through a perspective
// camera set as the debug camera, drawn after the scene's own pass.
TEST_F(Physics3DDebugDrawerTest, APhysicsSceneDrawsItsBodiesWireframesOverTheFrame) {
    Scene* scene = Scene::createWithPhysics();
    Physics3DWorld* world = scene->getPhysics3DWorld();
    world->setDebugDrawEnable(true);
    world->addPhysics3DObject(
        makeBody(Physics3DShape::createBox(Vec3(6, 0.5f, 6)), 0.0f, translationMat4(0, -0.25f, 0)));
    world->addPhysics3DObject(
        makeBody(Physics3DShape::createBox(Vec3(1.5f, 1.5f, 1.5f)), 1.0f, translationMat4(0, 0.75f, 0), true));
    Camera* camera = Camera::createPerspective(60.0f, 1.0f, 0.1f, 100.0f);
    camera->setCameraFlag(CameraFlag::USER1);
    camera->setPosition3D(Vec3(4, 5, 8));
    camera->lookAt(Vec3(0, 0.5f, 0));
    scene->addChild(camera);
    scene->setPhysics3DDebugCamera(camera);
    EXPECT_EQ(camera, scene->getPhysics3DDebugCamera());
    director->runWithScene(scene);
    frame();

    const std::vector<Rgba> pixels = window->readPixels();
    window->savePNG(artifact("physics3d-debug-wireframes.png"));
    const int red = countPixels(pixels, Rgba{255, 0, 0, 255});
    const int green = countPixels(pixels, Rgba{0, 255, 0, 255});
    EXPECT_GT(red, 40);
    EXPECT_GT(green, 100);
    // Lines, not filled faces: most of the frame stays background.
    EXPECT_LT(red + green, static_cast<int>(pixels.size()) / 2);
    // The box sits in the middle of the view.
    int redNearCentre = 0;
    for (int y = 20; y < 44; ++y) {
        for (int x = 20; x < 44; ++x) {
            redNearCentre += window->pixelAt(x, y) == Rgba{255, 0, 0, 255} ? 1 : 0;
        }
    }
    EXPECT_GT(redNearCentre, 20);
}

// Without a debug camera the lines take the view of the last default camera
// drawn: the Director's 3D projection of the window, in which a box at the
// window's centre sized in points stands in the middle (front and back faces
// seen as two nested squares). Switched off,
// nothing is drawn.
TEST_F(Physics3DDebugDrawerTest, WithoutADebugCameraTheDefaultCamerasViewIsUsed) {
    director->setProjection(Director::Projection::_3D);
    Scene* scene = Scene::createWithPhysics();
    Physics3DWorld* world = scene->getPhysics3DWorld();
    world->addPhysics3DObject(makeBody(Physics3DShape::createBox(Vec3(20, 20, 20)), 1.0f,
                                       translationMat4(kWidth / 2, kHeight / 2, 0), true));
    director->runWithScene(scene);
    frame();
    EXPECT_EQ(0, countPixels(window->readPixels(), Rgba{255, 0, 0, 255}));

    world->setDebugDrawEnable(true);
    frame();
    const std::vector<Rgba> pixels = window->readPixels();
    window->savePNG(artifact("physics3d-debug-default-camera.png"));
    EXPECT_GT(countPixels(pixels, Rgba{255, 0, 0, 255}), 40);
    // Along the middle row: the edges of both faces left and right of the
    // centre, nothing in between.
    int left = 0, middle = 0, right = 0;
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
        const bool red = window->pixelAt(x, 32) == Rgba{255, 0, 0, 255};
        (x < 27 ? left : x > 37 ? right : middle) += red ? 1 : 0;
    }
    EXPECT_GE(left, 2);
    EXPECT_GE(right, 2);
    EXPECT_EQ(0, middle);
}

} // namespace physics3d_debug_drawer
} // namespace tess::test
