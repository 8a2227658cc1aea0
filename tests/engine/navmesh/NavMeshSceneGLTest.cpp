// The navigation mesh in a running physics scene stepped by the Director: agents
// and obstacles register as their nodes enter and leave, the frame steps
// the mesh, an agent walks the generated level around an obstacle to its
// target, and the scene keeps and lets go of its mesh and debug camera.
#include "engine/navmesh/NavMesh.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/RefPtr.h"
#include "engine/navmesh/NavMeshAgent.h"
#include "engine/navmesh/NavMeshObstacle.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/navmesh/NavMeshFixture.h"
#include "tests/support/TempHome.h"

#include <cmath>

namespace tess::test {
namespace navscenegltest {

namespace fx = navfixture;

class NavMeshSceneGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        Clock::setManual(1000000000LL * 1000000LL, 0);
        DirectorGLTest::SetUp();
        const std::string tiles = home.file("level.bin"), geometry = home.file("level.gset");
        ASSERT_TRUE(fx::writeLevel(tiles, geometry));
        mesh = NavMesh::create(tiles, geometry);
        ASSERT_NE(mesh.get(), nullptr);
        // A physics scene: its 3-D world steps before the mesh every frame.
        scene = Scene::createWithPhysics();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->getPhysics3DWorld(), nullptr);
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        DirectorGLTest::TearDown();
        Clock::useSystem();
    }
    Node* nodeAt(const Vec3& at) {
        Node* node = Node::create();
        node->setPosition3D(at);
        kept.emplace_back(node);
        return node;
    }
    TempHome home;
    std::vector<RefPtr<Node>> kept; // past their removal from the scene
    RefPtr<NavMesh> mesh;
    Scene* scene = nullptr;
};

TEST_F(NavMeshSceneGLTest, AnAgentWalksAroundAnObstacleInFramesOfTheDirector) {
    scene->setNavMesh(mesh.get());
    EXPECT_EQ(scene->getNavMesh(), mesh.get());
    const unsigned int held = mesh->getReferenceCount();
    scene->setNavMesh(mesh.get());
    EXPECT_EQ(mesh->getReferenceCount(), held) << "the same mesh again changes nothing";

    // An obstacle in the middle of the left room, on the straight line.
    Node* block = nodeAt(Vec3(5, 0, 5));
    NavMeshObstacle* obstacle = NavMeshObstacle::create(1.5f, 2.0f);
    block->addComponent(obstacle);
    scene->addChild(block);
    EXPECT_NE(obstacle->getObstacleRef(), NavMeshObstacle::kNoObstacle);

    Node* walker = nodeAt(Vec3(2, 0, 2));
    NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam());
    walker->addComponent(agent);
    // Not yet in the scene: not registered.
    EXPECT_EQ(agent->getCrowdIndex(), -1);
    scene->addChild(walker);
    ASSERT_GE(agent->getCrowdIndex(), 0);
    EXPECT_EQ(std::count(mesh->getAgentSlots().begin(), mesh->getAgentSlots().end(), agent), 1);
    bool arrived = false;
    float closest = 1e9f;
    agent->move(Vec3(8, 0, 8), [&](NavMeshAgent* who, float) {
        const Vec3 p = who->getOwner()->getPosition3D();
        closest = std::min(closest, std::hypot(p.x - 5, p.z - 5));
        arrived = arrived || std::hypot(p.x - 8, p.z - 8) < 0.3f;
    });
    for (int i = 0; i < 600 && !arrived; ++i) {
        Clock::advance(33333);
        frame();
    }
    EXPECT_TRUE(arrived);
    EXPECT_GT(closest, 1.5f) << "kept out of the obstacle";

    // Leaving the scene unregisters both.
    walker->removeFromParent();
    block->removeFromParent();
    EXPECT_EQ(agent->getCrowdIndex(), -1);
    EXPECT_EQ(obstacle->getObstacleRef(), NavMeshObstacle::kNoObstacle);
    EXPECT_EQ(std::count(mesh->getAgentSlots().begin(), mesh->getAgentSlots().end(), nullptr), 128);
}

TEST_F(NavMeshSceneGLTest, WithoutAMeshComponentsStayUnregistered) {
    Node* walker = nodeAt(Vec3(2, 0, 2));
    NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam());
    walker->addComponent(agent);
    NavMeshObstacle* obstacle = NavMeshObstacle::create(1, 1);
    walker->addComponent(obstacle);
    scene->addChild(walker);
    EXPECT_EQ(agent->getCrowdIndex(), -1);
    EXPECT_EQ(obstacle->getObstacleRef(), NavMeshObstacle::kNoObstacle);
    frame();
    // The mesh comes later: registration waits for the next entry.
    scene->setNavMesh(mesh.get());
    frame();
    EXPECT_EQ(agent->getCrowdIndex(), -1);
    walker->removeFromParent();
    scene->addChild(walker);
    EXPECT_GE(agent->getCrowdIndex(), 0);
    EXPECT_NE(obstacle->getObstacleRef(), NavMeshObstacle::kNoObstacle);

    // A scene that lets its mesh go: the components leave the crowd and the
    // tile cache first.
    scene->setNavMesh(nullptr);
    EXPECT_EQ(scene->getNavMesh(), nullptr);
    mesh = nullptr;
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(agent->getCrowdIndex(), -1);
    EXPECT_EQ(obstacle->getObstacleRef(), NavMeshObstacle::kNoObstacle);
    frame();
    walker->removeFromParent();
}

TEST_F(NavMeshSceneGLTest, TheDebugCameraIsRetainedAndReplaced) {
    Camera* camera = Camera::createPerspective(60, 1, 0.1f, 100);
    const unsigned int before = camera->getReferenceCount();
    scene->setNavMeshDebugCamera(camera);
    EXPECT_EQ(scene->getNavMeshDebugCamera(), camera);
    EXPECT_EQ(camera->getReferenceCount(), before + 1);
    scene->setNavMeshDebugCamera(nullptr);
    EXPECT_EQ(camera->getReferenceCount(), before);
}

} // namespace navscenegltest
} // namespace tess::test
