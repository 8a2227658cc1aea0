// The navigation debug drawer in a real window: what Recast's primitive
// stream records, the colour packing, one draw per primitive with its line
// width, vertex indices past 65,535, and a generated level with agents, an
// obstacle and its off-mesh connection drawn through the scene's debug
// camera and read back. Screenshots go to test-artifacts/.
#include "engine/navmesh/NavMeshDebugDraw.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/navmesh/NavMesh.h"
#include "engine/navmesh/NavMeshAgent.h"
#include "engine/navmesh/NavMeshObstacle.h"
#include "engine/renderer/Renderer.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/navmesh/NavMeshFixture.h"
#include "tests/support/TempHome.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

namespace tess::test {
namespace navdebugdrawgltest {

namespace fx = navfixture;

class NavMeshDebugDrawGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }
    // A camera over the scene whose pass runs after the default one.
    Camera* topCamera(const Vec3& eye, const Vec3& target, const Vec3& up) {
        Camera* camera = Camera::createPerspective(60, 1, 0.1f, 200);
        camera->setCameraFlag(CameraFlag::USER1);
        camera->setDepth(1);
        camera->setPosition3D(eye);
        camera->lookAt(target, up);
        scene->addChild(camera);
        return camera;
    }
    int litPixels(Rgba background) const {
        int n = 0;
        for (const Rgba& p : window->readPixels()) {
            n += (p == background) ? 0 : 1;
        }
        return n;
    }
    TempHome home;
    Scene* scene = nullptr;
};

TEST_F(NavMeshDebugDrawGLTest, RecordsPrimitivesOnlyBetweenBeginAndEnd) {
    NavMeshDebugDraw dd;
    dd.vertex(0, 0, 0, duRGBA(255, 0, 0, 255));
    EXPECT_TRUE(dd.getVertices().empty()) << "no begin: dropped";

    dd.begin(DU_DRAW_LINES, 2.0f);
    dd.vertex(0, 0, 0, duRGBA(255, 0, 0, 128));
    dd.begin(DU_DRAW_TRIS, 5.0f); // ignored: the lines stay open
    const float p[3] = {1, 2, 3};
    dd.vertex(p, duRGBA(0, 255, 0, 255));
    const float uv[2] = {0, 0};
    dd.vertex(p, duRGBA(0, 0, 255, 255), uv); // textured: dropped
    dd.end();
    dd.end();
    dd.depthMask(false);
    dd.begin(DU_DRAW_QUADS);
    dd.vertex(4, 5, 6, 0);
    dd.end();

    ASSERT_EQ(dd.getPrimitives().size(), 2u);
    const auto& lines = dd.getPrimitives()[0];
    EXPECT_EQ(lines.glType, static_cast<uint32_t>(GL_LINES));
    EXPECT_EQ(lines.lineSize, 2.0f);
    EXPECT_EQ(lines.firstVertex, 0u);
    EXPECT_EQ(lines.endVertex, 2u);
    EXPECT_TRUE(lines.writeDepth);
    const auto& quads = dd.getPrimitives()[1];
    EXPECT_EQ(quads.glType, static_cast<uint32_t>(GL_POINTS)) << "quads are drawn as points";
    EXPECT_FALSE(quads.writeDepth);
    EXPECT_EQ(quads.firstVertex, 2u);
    EXPECT_EQ(dd.getVertices()[1].position, Vec3(1, 2, 3));

    const Vec4 c = NavMeshDebugDraw::getColor(duRGBA(255, 0, 0, 128));
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_NEAR(c.w, 0.50196f, 1e-5);
    EXPECT_EQ(NavMeshDebugDraw::getPrimitiveType(DU_DRAW_TRIS), static_cast<uint32_t>(GL_TRIANGLES));
    EXPECT_EQ(NavMeshDebugDraw::getPrimitiveType(DU_DRAW_POINTS), static_cast<uint32_t>(GL_POINTS));

    dd.clear();
    EXPECT_TRUE(dd.getVertices().empty());
    EXPECT_TRUE(dd.getPrimitives().empty());
}

TEST_F(NavMeshDebugDrawGLTest, DrawsOneCallPerPrimitiveWithItsLineWidthAndPastSixteenBits) {
    // Seen from above, through the default camera: world units are pixels.
    Camera* camera = scene->getDefaultCamera();
    Renderer* renderer = director->getRenderer();
    NavMeshDebugDraw dd;
    // 70,000 vertices of nothing first, so the visible triangle's indices
    // lie past 65,535.
    dd.begin(DU_DRAW_TRIS);
    for (int i = 0; i < 70000; ++i) {
        dd.vertex(0, 0, 0, 0);
    }
    dd.end();
    dd.begin(DU_DRAW_TRIS);
    dd.vertex(8, 8, 0, duRGBA(255, 0, 0, 255));
    dd.vertex(56, 8, 0, duRGBA(255, 0, 0, 255));
    dd.vertex(32, 56, 0, duRGBA(255, 0, 0, 255));
    dd.end();
    dd.begin(DU_DRAW_LINES, 2.0f);
    dd.vertex(4, 60, 0, duRGBA(0, 255, 0, 255));
    dd.vertex(60, 60, 0, duRGBA(0, 255, 0, 255));
    dd.end();
    ASSERT_EQ(dd.getPrimitives()[1].firstVertex, 70000u);

    Camera::_visitingCamera = camera;
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, camera->getViewProjectionMatrix());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLineWidth(1.0f);
    renderer->clearDrawStats();
    dd.draw(renderer);
    renderer->render();
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    Camera::_visitingCamera = nullptr;

    EXPECT_EQ(renderer->getDrawnBatches(), 3);
    EXPECT_EQ(renderer->getDrawnVertices(), 70005);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    window->savePNG(artifact("navmesh-debugdraw-primitives.png"));
    EXPECT_EQ(window->pixelAt(32, 24), (Rgba{255, 0, 0, 255})) << "the triangle past 65,535";
    EXPECT_EQ(window->pixelAt(32, 2), (Rgba{0, 0, 0, 255}));

    // Nothing recorded: nothing drawn.
    dd.clear();
    renderer->clearDrawStats();
    dd.draw(renderer);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
}

TEST_F(NavMeshDebugDrawGLTest, TheSceneDrawsTheLevelThroughItsDebugCamera) {
    const std::string tiles = home.file("level.bin"), geometry = home.file("level.gset");
    ASSERT_TRUE(fx::writeLevel(tiles, geometry));
    NavMesh* mesh = NavMesh::create(tiles, geometry);
    ASSERT_NE(mesh, nullptr);
    scene->setNavMesh(mesh);

    Node* walkerNode = Node::create();
    walkerNode->setPosition3D(Vec3(4, 0, 4));
    NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam());
    walkerNode->addComponent(agent);
    scene->addChild(walkerNode);
    Node* blockNode = Node::create();
    blockNode->setPosition3D(Vec3(15, 0, 15));
    blockNode->addComponent(NavMeshObstacle::create(1.5f, 2.0f));
    scene->addChild(blockNode);
    ASSERT_GE(agent->getCrowdIndex(), 0);
    agent->move(Vec3(18, 0, 4), nullptr);

    Camera* camera = topCamera(Vec3(14, 30, 10), Vec3(14, 0, 10), Vec3(0, 0, -1));
    // Off: nothing recorded, nothing drawn.
    scene->setNavMeshDebugCamera(camera);
    frame();
    EXPECT_TRUE(mesh->getDebugDrawer().getVertices().empty());
    const Rgba background = window->pixelAt(0, 0);
    const int litOff = litPixels(background);

    mesh->setDebugDrawEnable(true);
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_FALSE(mesh->getDebugDrawer().getVertices().empty());
    window->savePNG(artifact("navmesh-debugdraw-level.png"));
    EXPECT_GT(litPixels(background), litOff + 500) << "the mesh covers much of the view";
    // Left of the wall and right of it the floor is drawn; the gap between
    // floor and island (x 20 to 23) is not, except where the connection's
    // arc crosses it.
    auto project = [&](float x, float z) {
        Vec3 p(x, 0, z);
        const Vec2 s = camera->projectGL(p);
        return window->pixelAt(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    EXPECT_FALSE(project(5, 15) == background);
    EXPECT_FALSE(project(25, 8) == background);
    EXPECT_EQ(project(21.5f, 4), background);

    // Another camera's pass draws nothing of it.
    scene->setNavMeshDebugCamera(nullptr);
    frame();
    EXPECT_EQ(litPixels(background), litOff);
}

} // namespace navdebugdrawgltest
} // namespace tess::test
