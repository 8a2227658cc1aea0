// Navigation obstacles on a generated level: an obstacle in the door cuts
// the only way through, as the same obstacle in Detour directly does; it is
// rebuilt only when its node moves or its size changes; and a rebuild the
// tile cache refuses leaves no stale reference and is added again.
#include "engine/navmesh/NavMeshObstacle.h"

#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/navmesh/NavMesh.h"
#include "tests/engine/navmesh/NavMeshFixture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace navobstacletest {

using namespace tess;
namespace fx = tess::test::navfixture;

class NavMeshObstacleTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        const std::string tiles = home.file("level.bin"), geometry = home.file("level.gset");
        ASSERT_TRUE(fx::writeLevel(tiles, geometry));
        mesh = NavMesh::create(tiles, geometry);
        ASSERT_NE(mesh.get(), nullptr);
    }
    NavMeshObstacle* obstacle(const Vec3& at, float radius, float height, NavMesh* target = nullptr) {
        if (!target) {
            target = mesh.get();
        }
        Node* node = Node::create();
        node->setPosition3D(at);
        NavMeshObstacle* o = NavMeshObstacle::create(radius, height);
        node->addComponent(o);
        nodes.emplace_back(node);
        target->addNavMeshObstacle(o);
        return o;
    }
    // Steps until the tile cache has applied every change.
    void settle() {
        for (int i = 0; i < 32; ++i) {
            mesh->update(1.0f / 30.0f);
        }
    }
    AutoreleasePool pool;
    RefPtr<NavMesh> mesh;
    std::vector<RefPtr<Node>> nodes;
};

TEST_F(NavMeshObstacleTest, AnObstacleInTheDoorCutsTheWayThroughLikeDetourDirectly) {
    std::vector<Vec3> before;
    mesh->findPath(Vec3(2, 0, 2), Vec3(18, 0, 2), before);
    ASSERT_FALSE(before.empty());
    EXPECT_NEAR(before.back().x, 18.0f, 0.01f);

    NavMeshObstacle* door = obstacle(Vec3(10, 0, 9.5f), 2.0f, 2.0f);
    ASSERT_NE(door->getObstacleRef(), NavMeshObstacle::kNoObstacle);
    settle();
    std::vector<Vec3> after;
    mesh->findPath(Vec3(2, 0, 2), Vec3(18, 0, 2), after);
    ASSERT_FALSE(after.empty());
    EXPECT_LT(after.back().x, 10.0f) << "the walk ends before the wall";
    for (const Vec3& p : after) {
        EXPECT_GT(std::hypot(p.x - 10, p.z - 9.5f), 1.5f);
    }

    // Detour directly with the same obstacle: a partial path, ending on
    // the same side.
    fx::DirectMesh direct(fx::sharedTileSet(), fx::linkTable());
    const float pos[3] = {10, 0, 9.5f};
    dtObstacleRef ref = 0;
    ASSERT_TRUE(dtStatusSucceed(direct.cache->addObstacle(pos, 2.0f, 2.0f, &ref)));
    direct.settle();
    const dtQueryFilter filter;
    const float ext[3] = {2, 4, 2};
    const float s[3] = {2, 0, 2}, e[3] = {18, 0, 2};
    dtPolyRef sr = 0, er = 0;
    direct.query->findNearestPoly(s, ext, &filter, &sr, nullptr);
    direct.query->findNearestPoly(e, ext, &filter, &er, nullptr);
    dtPolyRef corridor[256];
    int n = 0;
    const dtStatus status = direct.query->findPath(sr, er, s, e, &filter, corridor, &n, 256);
    EXPECT_TRUE(status & DT_PARTIAL_RESULT);

    // Taken away, the door opens again.
    mesh->removeNavMeshObstacle(door);
    EXPECT_EQ(door->getObstacleRef(), NavMeshObstacle::kNoObstacle);
    settle();
    std::vector<Vec3> reopened;
    mesh->findPath(Vec3(2, 0, 2), Vec3(18, 0, 2), reopened);
    EXPECT_NEAR(reopened.back().x, 18.0f, 0.01f);
}

TEST_F(NavMeshObstacleTest, RebuiltOnlyWhenTheNodeMovesOrTheSizeChanges) {
    NavMeshObstacle* fresh = NavMeshObstacle::create(1, 2);
    EXPECT_EQ(fresh->getObstacleRef(), NavMeshObstacle::kNoObstacle);
    EXPECT_EQ(fresh->getName(), "___NavMeshObstacleComponent___");

    NavMeshObstacle* o = obstacle(Vec3(5, 0, 15), 1.0f, 2.0f);
    settle();
    dtObstacleRef ref = o->getObstacleRef();
    mesh->update(0.1f);
    EXPECT_EQ(o->getObstacleRef(), ref) << "still: no request";
    // Moving along x and z at one height: a rebuild every frame it moves.
    for (int i = 1; i <= 3; ++i) {
        o->getOwner()->setPosition3D(Vec3(5 + 0.5f * static_cast<float>(i), 0, 15 - 0.25f * static_cast<float>(i)));
        mesh->update(0.1f);
        EXPECT_NE(o->getObstacleRef(), ref) << i;
        ref = o->getObstacleRef();
        const dtTileCacheObstacle* ob = mesh->getTileCache()->getObstacleByRef(ref);
        ASSERT_NE(ob, nullptr);
        EXPECT_EQ(ob->cylinder.pos[0], 5 + 0.5f * static_cast<float>(i));
    }
    o->setRadius(1.5f);
    mesh->update(0.1f);
    EXPECT_NE(o->getObstacleRef(), ref);
    ref = o->getObstacleRef();
    // Without the node-to-obstacle bit, a new size changes nothing.
    o->setSyncFlag(NavMeshObstacle::OBSTACLE_TO_NODE);
    o->setRadius(0.5f);
    mesh->update(0.1f);
    EXPECT_EQ(o->getObstacleRef(), ref);
    EXPECT_EQ(o->getRadius(), 1.5f) << "copied back from the obstacle";
}

TEST_F(NavMeshObstacleTest, ARefusedRebuildLeavesNoStaleReferenceAndIsAddedAgain) {
    std::vector<NavMeshObstacle*> obstacles;
    for (int i = 0; i < 40; ++i) {
        obstacles.push_back(obstacle(Vec3(1 + 0.4f * static_cast<float>(i), 0, 18), 0.3f, 1.0f));
    }
    settle();
    // One request waiting, then every one moves at once: 81 requests, more
    // than the cache queues; one removal goes through whose re-add cannot.
    obstacle(Vec3(3, 0, 3), 0.3f, 1.0f);
    for (NavMeshObstacle* o : obstacles) {
        Vec3 p = o->getOwner()->getPosition3D();
        p.z = 17;
        o->getOwner()->setPosition3D(p);
    }
    for (NavMeshObstacle* o : obstacles) {
        o->syncToObstacle();
    }
    std::vector<NavMeshObstacle*> readded;
    for (NavMeshObstacle* o : obstacles) {
        const dtObstacleRef ref = o->getObstacleRef();
        if (ref == NavMeshObstacle::kNoObstacle) {
            readded.push_back(o);
        } else {
            ASSERT_NE(mesh->getTileCache()->getObstacleByRef(ref), nullptr);
        }
    }
    EXPECT_EQ(readded.size(), 1u);
    settle();
    int live = 0;
    for (int i = 0; i < mesh->getTileCache()->getObstacleCount(); ++i) {
        live += mesh->getTileCache()->getObstacle(i)->state != DT_OBSTACLE_EMPTY ? 1 : 0;
    }
    EXPECT_EQ(live, 41) << "no obstacle lost or left behind";
    // Each obstacle stands where its node stands: moved, or (its removal
    // refused) copied back to where it was.
    for (NavMeshObstacle* o : obstacles) {
        const dtTileCacheObstacle* ob = mesh->getTileCache()->getObstacleByRef(o->getObstacleRef());
        ASSERT_NE(ob, nullptr);
        EXPECT_EQ(ob->cylinder.pos[2], o->getOwner()->getPosition3D().z);
    }
    // The one whose re-add was refused was added again at its new place.
    const dtTileCacheObstacle* again = mesh->getTileCache()->getObstacleByRef(readded[0]->getObstacleRef());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->cylinder.pos[2], 17.0f);
}

TEST_F(NavMeshObstacleTest, AFullSlotListLeavesTheObstacleOut) {
    const std::string tiles = home.file("few.bin"), geometry = home.file("level.gset");
    ASSERT_TRUE(fx::writeFile(tiles, fx::tileSetBytes(fx::buildTileSet(fx::makeLevel(), 2))));
    RefPtr<NavMesh> small(NavMesh::create(tiles, geometry));
    ASSERT_NE(small.get(), nullptr);
    NavMeshObstacle* a = obstacle(Vec3(3, 0, 3), 0.5f, 1, small.get());
    NavMeshObstacle* b = obstacle(Vec3(5, 0, 3), 0.5f, 1, small.get());
    NavMeshObstacle* c = obstacle(Vec3(7, 0, 3), 0.5f, 1, small.get());
    EXPECT_NE(a->getObstacleRef(), NavMeshObstacle::kNoObstacle);
    EXPECT_NE(b->getObstacleRef(), NavMeshObstacle::kNoObstacle);
    EXPECT_EQ(c->getObstacleRef(), NavMeshObstacle::kNoObstacle);
    EXPECT_EQ(c->getTileCache(), nullptr);
    // The mesh that goes takes its obstacles out of its tile cache first.
    small = nullptr;
    pool.clear();
    EXPECT_EQ(a->getObstacleRef(), NavMeshObstacle::kNoObstacle);
    EXPECT_EQ(a->getTileCache(), nullptr);
}

} // namespace navobstacletest
