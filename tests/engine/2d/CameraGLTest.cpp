// Cameras: their place in the drawing order, their registration with a
// scene, projection and unprojection, the frustum test and the viewport.
#include "engine/2d/Camera.h"

#include "engine/2d/Scene.h"
#include "engine/math/AABB.h"
#include "engine/renderer/FrameBuffer.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <GL/glew.h>

#include <cmath>

namespace tess::test {
namespace {

// Checks the camera mostly by the numbers it returns, with GL queried only for the viewport; no
// pixels are read. Tests of order, frustum and projection can question a camera on its own, while
// registration needs a running scene, hence runWithScene followed by frame(). The default-camera
// tests set the view size and the projection before creating the scene, and expect its camera to
// match both.
class CameraTest : public DirectorGLTest {};

TEST_F(CameraTest, RenderOrderFromDepthAndFrameBuffer) {
    experimental::FrameBuffer* fbo = experimental::FrameBuffer::create(3, 16, 16);
    ASSERT_NE(nullptr, fbo);
    struct Case {
        const char* what;
        Camera* camera;
        int depth;
        int order;
    };
    // 32512 is 127 * 256, so a camera without a frame buffer sorts as if its frame buffer had
    // number 127. A depth of -1 then gives 32511.
    const Case cases[] = {
        {"create", Camera::create(), 0, 32512},
        {"perspective", Camera::createPerspective(60, 1, 1, 100), -1, 32511},
        {"orthographic", Camera::createOrthographic(64, 64, -1, 1), -1, 32511},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.depth, c.camera->getDepth()) << c.what;
        EXPECT_EQ(c.order, c.camera->getRenderOrder()) << c.what;
        EXPECT_EQ(1, c.camera->getCameraFlag()) << c.what;
    }
    Camera* camera = Camera::create();
    camera->setDepth(-5);
    camera->setFrameBufferObject(fbo);
    // 3 * 256 - 5 = 763, far below the 32507 the same depth gives on the window, so cameras with
    // this frame buffer come first.
    EXPECT_EQ(3 * 256 - 5, camera->getRenderOrder());
    camera->setFrameBufferObject(nullptr);
    EXPECT_EQ(32512 - 5, camera->getRenderOrder());
}

TEST_F(CameraTest, DepthAndFrameBufferChangesDirtyOnlyTheRegisteredScenesOrder) {
    Scene* scene = Scene::create();
    Camera* loose = Camera::create();
    loose->setDepth(3); // not registered: nothing to mark
    Camera* camera = Camera::create();
    scene->addChild(camera);
    director->runWithScene(scene);
    frame();
    EXPECT_EQ(scene, camera->getRegisteredScene());
    // getCameras() sorts the list and clears the dirty flag. Without this call the flag could
    // still be set from registration and the checks below would prove nothing.
    scene->getCameras();
    ASSERT_FALSE(scene->isCameraOrderDirty());

    camera->setDepth(0);
    EXPECT_FALSE(scene->isCameraOrderDirty()) << "the same depth";
    camera->setDepth(2);
    EXPECT_TRUE(scene->isCameraOrderDirty());
    // Clears the flag again, so only the frame buffer change can set it.
    scene->getCameras();
    experimental::FrameBuffer* fbo = experimental::FrameBuffer::create(3, 16, 16);
    camera->setFrameBufferObject(fbo);
    EXPECT_TRUE(scene->isCameraOrderDirty());
    // Drawn before the window's cameras from the next sort on.
    EXPECT_EQ(camera, scene->getCameras().front());
    EXPECT_EQ(768 + 2, camera->getRenderOrder());
}

TEST_F(CameraTest, RegistrationFollowsEnterAndExitWithoutDuplicates) {
    Scene* scene = Scene::create();
    Camera* camera = Camera::create();
    scene->addChild(camera);
    EXPECT_TRUE(scene->getCameras().empty()) << "the scene has not entered";
    director->runWithScene(scene);
    frame();
    // The scene's own default camera and the one added above.
    EXPECT_EQ(2u, scene->getCameras().size());
    // Setting the scene the camera is already registered with must not list it twice.
    camera->setScene(scene);
    EXPECT_EQ(2u, scene->getCameras().size());

    // removeFromParent() drops the parent's reference, so the test holds one of its own until the
    // end.
    camera->retain();
    camera->removeFromParent();
    EXPECT_EQ(nullptr, camera->getRegisteredScene());
    EXPECT_EQ(1u, scene->getCameras().size());
    // The scene is running by now, so adding the camera registers it at once, without another
    // frame(). The plain node added next does not count as a camera.
    scene->addChild(camera);
    scene->addChild(Node::create());
    EXPECT_EQ(2u, scene->getCameras().size());
    camera->release();
}

TEST_F(CameraTest, TwoDimensionalDefaultCameraProjectsToWindowPoints) {
    view->fit(640, 853);
    director->setProjection(Director::Projection::_2D);
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    EXPECT_EQ(Camera::Type::ORTHOGRAPHIC, camera->getType());
    // projectGL() measures y from the bottom and project() from the top, so the same point gives
    // 853 in one and 853 - 853 = 0 in the other.
    EXPECT_EQ(Vec2(640, 853), camera->projectGL(Vec3(640, 853, 0)));
    EXPECT_EQ(Vec2(640, 0), camera->project(Vec3(640, 853, 0)));
    EXPECT_EQ(Vec2(0, 853), camera->project(Vec3(0, 0, 0)));

    // Both ends of the ray through one screen point: the same x and y.
    const Vec3 nearEnd = camera->unprojectGL(Vec3(100, 200, 0));
    const Vec3 farEnd = camera->unprojectGL(Vec3(100, 200, 1));
    EXPECT_NEAR(100, nearEnd.x, 1e-3f);
    EXPECT_NEAR(200, nearEnd.y, 1e-3f);
    EXPECT_NEAR(nearEnd.x, farEnd.x, 1e-3f);
    EXPECT_NEAR(nearEnd.y, farEnd.y, 1e-3f);
    // Depth 0 is the near end of the ray and depth 1 the far end, so z falls from 1024 to -1024
    // along it.
    EXPECT_NEAR(1024, nearEnd.z, 1e-2f);
    EXPECT_NEAR(-1024, farEnd.z, 1e-2f);
    // Window points have their origin at the top.
    const Vec3 top = camera->unproject(Vec3(100, 0, 0));
    EXPECT_NEAR(853, top.y, 1e-3f);
}

TEST_F(CameraTest, ThreeDimensionalDefaultCameraLooksDownAtTheWindow) {
    view->fit(640, 853);
    director->setProjection(Director::Projection::_3D);
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    EXPECT_EQ(Camera::Type::PERSPECTIVE, camera->getType());
    const float zEye = director->getZEye();
    EXPECT_NEAR(zEye, camera->getPosition3D().z, 1e-3f);
    // The far plane lies half the window's height behind z = 0: 853 / 2 = 426.5 beyond the eye's
    // distance.
    EXPECT_NEAR(zEye + 853 / 2.0f, camera->getFarPlane(), 1e-3f);

    // The ray through the window's centre runs from the near to the far plane.
    const Vec3 nearEnd = camera->unprojectGL(Vec3(320, 426.5f, 0));
    const Vec3 farEnd = camera->unprojectGL(Vec3(320, 426.5f, 1));
    EXPECT_NEAR(320, nearEnd.x, 1e-2f);
    EXPECT_NEAR(426.5f, nearEnd.y, 1e-2f);
    // The near plane is 10 in front of the camera.
    EXPECT_NEAR(zEye - 10, nearEnd.z, 1e-2f);
    // This works out at z = -426.5. The tolerance is wider because perspective depth loses
    // precision towards the far plane.
    EXPECT_NEAR(zEye - camera->getFarPlane(), farEnd.z, 0.5f);
    // A point on z = 0 projects within 0.2 % of its 2D place.
    const Vec2 corner = camera->projectGL(Vec3(640, 853, 0));
    EXPECT_NEAR(640, corner.x, 640 * 0.002f);
    EXPECT_NEAR(853, corner.y, 853 * 0.002f);
    // The distance in front of the camera.
    Mat4 atOrigin;
    // A default Mat4 is the identity, so this measures the origin. Distances in front of the
    // camera are positive.
    EXPECT_NEAR(zEye, camera->getDepthInView(atOrigin), 1e-3f);
}

TEST_F(CameraTest, FrustumIsRebuiltAfterTheCameraMoves) {
    Camera* camera = Camera::createOrthographic(64, 64, -10, 10);
    const AABB inside(Vec3(10, 10, -1), Vec3(20, 20, 1));
    // The camera sees x and y from 0 to 64, so this box overlaps the view only between 60 and 64
    // and still counts as visible.
    const AABB crossing(Vec3(60, 60, -1), Vec3(80, 80, 1));
    const AABB outside(Vec3(200, 200, -1), Vec3(220, 220, 1));
    EXPECT_TRUE(camera->isVisibleInFrustum(&inside));
    EXPECT_TRUE(camera->isVisibleInFrustum(&crossing));
    EXPECT_FALSE(camera->isVisibleInFrustum(&outside));
    // The view now covers 180 to 244, which takes in the box at 200 to 220 and loses the one at 10
    // to 20. The frustum was already used before the move, so a kept copy would give the old
    // answers.
    camera->setPosition(Vec2(180, 180));
    EXPECT_TRUE(camera->isVisibleInFrustum(&outside));
    EXPECT_FALSE(camera->isVisibleInFrustum(&inside));
}

TEST_F(CameraTest, ViewportsInPixelsOrInFractionsOfTheFrameBuffer) {
    Camera* camera = Camera::create();
    GLint box[4] = {};

    Camera::setDefaultViewport(experimental::Viewport(0, 0, 0, 0));
    camera->applyViewport();
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(0, box[2]);
    EXPECT_EQ(0, box[3]);

    // Fractions of a pixel are cut off, not rounded: 1.9 becomes 1 and 30.7 becomes 30.
    Camera::setDefaultViewport(experimental::Viewport(1.9f, 2.2f, 30.7f, 40.1f));
    camera->applyViewport();
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(1, box[0]);
    EXPECT_EQ(2, box[1]);
    EXPECT_EQ(30, box[2]);
    EXPECT_EQ(40, box[3]);

    experimental::FrameBuffer* fbo = experimental::FrameBuffer::create(4, 1024, 512);
    camera->setFrameBufferObject(fbo);
    EXPECT_EQ(0.0f, camera->getViewport()._width) << "zero until set";
    // With a frame buffer the viewport is a fraction of its size: 0.5 * 1024 = 512 wide and 1.0 *
    // 512 = 512 high.
    camera->setViewport(experimental::Viewport(0, 0, 0.5f, 1.0f));
    camera->applyViewport();
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(0, box[0]);
    EXPECT_EQ(0, box[1]);
    EXPECT_EQ(512, box[2]);
    EXPECT_EQ(512, box[3]);
    // Puts the window's frame buffer and the Director's viewport back for whatever draws next.
    experimental::FrameBuffer::applyDefaultFBO();
    director->setViewport();
}

TEST_F(CameraTest, ViewProjectionFollowsTheCameraAndAnAdditionalProjection) {
    Camera* camera = Camera::createOrthographic(64, 64, -10, 10);
    EXPECT_EQ(Vec2(32, 32), camera->projectGL(Vec3(32, 32, 0)));
    // Moving the camera right by 16 moves the picture left by 16: 32 becomes 16.
    camera->setPosition(Vec2(16, 0));
    EXPECT_EQ(Vec2(16, 32), camera->projectGL(Vec3(32, 32, 0)));
    Mat4 scale;
    scale.m[0] = 2.0f;
    // The extra matrix works on clip coordinates, so it scales about the window's centre, and y
    // stays at 32. Projections made before this call must not be reused.
    camera->setAdditionalProjection(scale);
    // x: (40 - 16) maps to -0.25, doubled to -0.5: a quarter of the window.
    EXPECT_EQ(Vec2(16, 32), camera->projectGL(Vec3(40, 32, 0)));
}

} // namespace
} // namespace tess::test
