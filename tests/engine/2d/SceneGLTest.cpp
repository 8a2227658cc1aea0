// Scenes: the camera list and its order, one pass per visible camera, the
// default camera across projection changes, and what a frame draws.
#include "engine/2d/Scene.h"

#include "engine/2d/Camera.h"
#include "engine/2d/CameraBackgroundBrush.h"
#include "engine/2d/Layer.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Renderer.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <GL/glew.h>

#include <cstring>
#include <vector>

namespace tess::test {
namespace {

// A node that records which camera drew it.
class CameraProbe : public Node {
public:
    // The probe keeps the pointer and not a copy, so the vector has to outlive the frames that
    // draw the probe.
    static CameraProbe* create(std::vector<const Camera*>* seen) {
        auto* probe = new CameraProbe();
        probe->_seen = seen;
        probe->init();
        probe->autorelease();
        return probe;
    }
    // Runs once for each camera pass that includes the node, so the vector lists the passes in the
    // order they were made. The visiting camera is set only during a pass, hence the lookup here.
    void draw(Renderer*, const Mat4&, uint32_t) override { _seen->push_back(Camera::getVisitingCamera()); }

private:
    std::vector<const Camera*>* _seen = nullptr;
};

class SceneTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        // In the 2D projection one point covers one pixel of the test window, which the pixel
        // checks below rely on.
        director->setProjection(Director::Projection::_2D);
    }
    // A scene running in the Director after one frame.
    Scene* runningScene() {
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        // The frame is needed: after it the scene has entered and its default camera is in the
        // camera list.
        frame();
        return scene;
    }
};

TEST_F(SceneTest, DefaultCameraJoinsTheListOnlyWhenTheSceneEnters) {
    Scene* scene = Scene::create();
    ASSERT_NE(nullptr, scene->getDefaultCamera());
    EXPECT_EQ(scene, scene->getDefaultCamera()->getParent());
    // The default camera is a child from creation on, but the list stays empty until the scene has
    // entered.
    EXPECT_TRUE(scene->getCameras().empty());
    EXPECT_SIZE_EQ(kWidth, kHeight, scene->getContentSize());
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(Vec2(0.5f, 0.5f), scene->getAnchorPoint());
    scene->setTag(7);
    EXPECT_EQ("<Scene | tag = 7>", scene->getDescription());

    director->runWithScene(scene);
    frame();
    ASSERT_EQ(1u, scene->getCameras().size());
    EXPECT_EQ(scene->getDefaultCamera(), scene->getCameras()[0]);
    EXPECT_EQ(scene->getDefaultCamera(), Camera::getDefaultCamera());
}

TEST_F(SceneTest, CamerasAreDrawnByRenderOrderThenByArrival) {
    std::vector<const Camera*> seen;
    Scene* scene = Scene::create();
    scene->addChild(CameraProbe::create(&seen));
    // These two keep the default depth and so tie with the scene's default camera, which was there
    // first. Only arrival can order the three.
    Camera* firstEqual = Camera::create();
    Camera* secondEqual = Camera::create();
    Camera* early = Camera::createOrthographic(kWidth, kHeight, -1, 1); // depth -1
    Camera* offscreen = Camera::create();
    experimental::FrameBuffer* fbo = experimental::FrameBuffer::create(2, 8, 8);
    // Added last, but a camera with its own frame buffer is drawn before those that draw to the
    // window, whatever their depth.
    offscreen->setFrameBufferObject(fbo);
    for (Camera* camera : {firstEqual, secondEqual, early, offscreen}) {
        scene->addChild(camera);
    }
    director->runWithScene(scene);
    frame();

    // The probe and the cameras keep their default mask and flag, so each of the five passes draws
    // the probe once: the frame buffer camera, then depth -1, then the three equal ones by
    // arrival.
    const std::vector<const Camera*> expected = {offscreen, early, scene->getDefaultCamera(),
                                                 firstEqual, secondEqual};
    EXPECT_EQ(expected, seen);
    // A re-sort keeps equal cameras where they were.
    scene->setCameraOrderDirty();
    // Without this the second frame's five entries would follow the first five and the comparison
    // would fail.
    seen.clear();
    frame();
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(nullptr, Camera::getVisitingCamera());
    // Starts at -1 so that a query that wrote nothing can't pass for the default frame buffer,
    // which is 0.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound) << "the window's frame buffer is bound after the passes";
}

TEST_F(SceneTest, AnInvisibleCameraDrawsNothingAtAll) {
    std::vector<const Camera*> seen;
    Scene* scene = Scene::create();
    scene->addChild(CameraProbe::create(&seen));
    Camera* hidden = Camera::create();
    // Depth 5 would put this pass after the default camera's, so a red brush that did draw would
    // cover the blue clear colour at the pixel checked below.
    hidden->setDepth(5);
    hidden->setBackgroundBrush(CameraBackgroundBrush::createColorBrush(Color4F::RED, 0));
    hidden->setVisible(false);
    scene->addChild(hidden);
    director->setClearColor(Color4F(0, 0, 1, 1));
    director->runWithScene(scene);
    frame();
    EXPECT_EQ(std::vector<const Camera*>{scene->getDefaultCamera()}, seen);
    EXPECT_EQ((Rgba{0, 0, 255, 255}), window->pixelAt(10, 10)) << "its brush did not draw";
    // One entry is the resting depth of the projection stack, so the passes have popped whatever
    // they pushed.
    EXPECT_EQ(1u, director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION));
}

TEST_F(SceneTest, RemovingAllChildrenKeepsTheDefaultCamera) {
    Scene* scene = runningScene();
    scene->addChild(Node::create());
    scene->addChild(Camera::create());
    EXPECT_EQ(2u, scene->getCameras().size());
    // The user camera leaves the child list and the camera list alike; the default camera stays in
    // both.
    scene->removeAllChildren();
    ASSERT_EQ(1, scene->getChildrenCount());
    EXPECT_EQ(scene->getDefaultCamera(), scene->getChildren().at(0));
    ASSERT_EQ(1u, scene->getCameras().size());
    EXPECT_EQ(scene->getDefaultCamera(), scene->getCameras()[0]);
    // The default camera must still be running, not just present as a child: a scene that lost it
    // in this way would have no active camera to draw through.
    EXPECT_TRUE(scene->getDefaultCamera()->isRunning());
}

TEST_F(SceneTest, ProjectionChangesReachEveryDefaultCameraButNoUserCamera) {
    Scene* idle = Scene::create();
    idle->retain(); // not running: only this test holds it
    Scene* running = runningScene();
    Camera* user = Camera::createOrthographic(kWidth, kHeight, -1, 1);
    running->addChild(user);
    // A copy by value, so the comparison below is with the matrix as it was before the projection
    // changed.
    const Mat4 userProjection = user->getProjectionMatrix();

    director->setProjection(Director::Projection::_3D);
    // The idle scene has never run, yet its default camera has to follow the change as well, or it
    // would show the wrong projection once started.
    for (Scene* scene : {idle, running}) {
        EXPECT_EQ(Camera::Type::PERSPECTIVE, scene->getDefaultCamera()->getType());
    }
    EXPECT_EQ(Camera::Type::ORTHOGRAPHIC, user->getType());
    // The bytes can be compared exactly, with no tolerance, because the matrix should not have
    // been recomputed at all.
    EXPECT_EQ(0, std::memcmp(userProjection.m, user->getProjectionMatrix().m, sizeof(userProjection.m)));
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(Camera::Type::ORTHOGRAPHIC, idle->getDefaultCamera()->getType());
    idle->release();
}

TEST_F(SceneTest, LayersAndAColouredLayerAreDrawnWhereThePointsSay) {
    Scene* scene = Scene::create();
    Layer* plain = Layer::create();
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 16, 8);
    // A layer is placed by its bottom-left corner. At (8, 4) with a size of 16 x 8 it covers the
    // pixels 8 to 23 across and 4 to 11 up.
    red->setPosition(Vec2(8, 4));
    plain->addChild(red);
    scene->addChild(plain);
    LayerColor* veil = LayerColor::create(Color4B(0, 0, 255, 128), 32, 64);
    veil->setPosition(Vec2(32, 0));
    scene->addChild(veil);
    director->setClearColor(Color4F(0, 0, 0, 1));
    director->runWithScene(scene);
    frame();
    ASSERT_TRUE(window->savePNG(artifact("scene-layers.png")));

    struct Probe {
        int x, y;
        Rgba expected;
    };
    // The last covered corner is (23, 11), that is 8 + 16 - 1 and 4 + 8 - 1. The probes at 7 and
    // 24 across, and at 3 and 12 up, are the first pixels beyond each edge; x = 31 is the last
    // column before the veil.
    const Probe probes[] = {
        {8, 4, {255, 0, 0, 255}},  {23, 11, {255, 0, 0, 255}}, // the red rectangle's corners
        {7, 4, {0, 0, 0, 255}},    {24, 4, {0, 0, 0, 255}},    // just outside it
        {8, 3, {0, 0, 0, 255}},    {8, 12, {0, 0, 0, 255}},
        {31, 40, {0, 0, 0, 255}},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(p.expected, window->pixelAt(p.x, p.y)) << p.x << "," << p.y;
    }
    // Half-transparent blue over black: blended with the source alpha.
    const Rgba blended = window->pixelAt(40, 40);
    EXPECT_EQ(0, blended.r);
    // An alpha of 128 over black gives 255 * 128 / 255 = 128; the tolerance of 1 allows for
    // rounding in the blend.
    EXPECT_NEAR(128, blended.b, 1);
    EXPECT_EQ(blended, window->pixelAt(63, 0));
    // One batch for each coloured layer. The plain layer adds none, as it only groups its child.
    EXPECT_EQ(1 + 1, director->getRenderer()->getDrawnBatches());
}

TEST_F(SceneTest, TwoCamerasEachDrawTheNodesOfTheirFlag) {
    Scene* scene = Scene::create();
    LayerColor* left = LayerColor::create(Color4B(255, 0, 0, 255), 32, 64);
    scene->addChild(left);
    LayerColor* right = LayerColor::create(Color4B(0, 255, 0, 255), 32, 64);
    right->setPosition(Vec2(32, 0));
    // This replaces the default mask, so the default camera skips the right layer. The left layer
    // keeps the default mask and is skipped by the second camera in turn.
    right->setCameraMask(static_cast<unsigned short>(CameraFlag::USER1));
    scene->addChild(right);
    Camera* second = Camera::createOrthographic(kWidth, kHeight, -1024, 1024);
    second->setCameraFlag(CameraFlag::USER1);
    // Places this pass after the default camera's. The left half must still be red afterwards, so
    // the second pass may not clear the colours of the first.
    second->setDepth(1);
    scene->addChild(second);
    director->setClearColor(Color4F(0, 0, 0, 1));
    director->runWithScene(scene);
    frame();
    ASSERT_TRUE(window->savePNG(artifact("scene-two-cameras.png")));
    // Columns 31 and 32 lie on either side of the border between the layers, so a shift of one
    // pixel in either camera would show.
    for (int y : {0, 32, 63}) {
        EXPECT_EQ((Rgba{255, 0, 0, 255}), window->pixelAt(0, y));
        EXPECT_EQ((Rgba{255, 0, 0, 255}), window->pixelAt(31, y));
        EXPECT_EQ((Rgba{0, 255, 0, 255}), window->pixelAt(32, y));
        EXPECT_EQ((Rgba{0, 255, 0, 255}), window->pixelAt(63, y));
    }
}

TEST_F(SceneTest, ACameraWithAFrameBufferDrawsItsWholePassThere) {
    experimental::FrameBuffer* fbo = experimental::FrameBuffer::create(2, 32, 32);
    auto* target = experimental::RenderTarget::create(32, 32, PixelFormat::RGBA8888);
    fbo->attachRenderTarget(target);
    fbo->attachDepthStencilTarget(experimental::RenderTargetDepthStencil::create(32, 32));
    fbo->setClearColor(Color4F(0, 0, 0, 1));

    Scene* scene = Scene::create();
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 0, 255), 16, 64);
    // Keeps the layer out of the default camera's pass, so it can't reach the window that way.
    layer->setCameraMask(static_cast<unsigned short>(CameraFlag::USER2));
    scene->addChild(layer);
    Camera* offscreen = Camera::createOrthographic(kWidth, kHeight, -1024, 1024);
    offscreen->setCameraFlag(CameraFlag::USER2);
    offscreen->setFrameBufferObject(fbo);
    // The viewport is given in fractions of the target: 0, 0, 1, 1 spans all 32 x 32 pixels.
    offscreen->setViewport(experimental::Viewport(0, 0, 1, 1));
    // Blue differs from the black the frame buffer is cleared to, so blue pixels prove that the
    // brush was drawn there.
    offscreen->setBackgroundBrush(CameraBackgroundBrush::createColorBrush(Color4F(0, 0, 1, 1), 1));
    scene->addChild(offscreen);
    director->setClearColor(Color4F(0, 0, 0, 1));
    director->runWithScene(scene);
    frame();

    // The window saw neither the layer nor the brush.
    EXPECT_EQ((Rgba{0, 0, 0, 255}), window->pixelAt(4, 4));
    // glReadPixels reads from the bound frame buffer, so the camera's one is bound for the read
    // and the window's is restored right after.
    fbo->applyFBO();
    std::vector<Rgba> pixels(32 * 32);
    // GL returns the bottom row first, so pixel (x, y) is at index y * 32 + x, with y counted
    // upwards.
    glReadPixels(0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    experimental::FrameBuffer::applyDefaultFBO();
    ASSERT_TRUE(writePNG(artifact("scene-frame-buffer-camera.png"), 32, 32, pixels));
    // A quarter of the 64-point scene width per 8 pixels: the layer covers x < 8.
    EXPECT_EQ((Rgba{255, 255, 0, 255}), pixels[5 * 32 + 0]);
    // Column 7 is the last one of the layer and column 8 the first to show the brush.
    EXPECT_EQ((Rgba{255, 255, 0, 255}), pixels[5 * 32 + 7]);
    EXPECT_EQ((Rgba{0, 0, 255, 255}), pixels[5 * 32 + 8]);
    EXPECT_EQ((Rgba{0, 0, 255, 255}), pixels[31 * 32 + 31]);
}

} // namespace
} // namespace tess::test
