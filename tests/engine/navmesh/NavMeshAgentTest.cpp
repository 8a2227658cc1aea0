// Navigation agents on a generated level: walking to a target step for step
// as a Detour crowd driven directly does, crossing the off-mesh connection
// by hand, turning toward their velocity, their parameters and states, and
// registration with the mesh's slots (full lists, a crowd that refuses, a
// mesh that goes first).
#include "engine/navmesh/NavMeshAgent.h"

#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Quaternion.h"
#include "engine/navmesh/NavMesh.h"
#include "tests/engine/navmesh/NavMeshFixture.h"
#include "tests/support/TempHome.h"

#include <recastnavigation/DetourCrowd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace navagenttest {

using namespace tess;
namespace fx = tess::test::navfixture;

// Drives agents through a mesh loaded from files written afresh for each fixture test. walker() is
// the way in: it ties a node, an agent and the mesh together, and mesh->update() then moves the
// agent and, through it, the node that positionOf() reads. What the crowd decided is seen from
// outside, in node positions, crowd indices, pending moves and reference counts. Two plain tests
// at the top need no mesh and cover an agent that was never registered. Several tests depend on
// who still holds a reference, so the points where the pool is cleared matter.
constexpr float kFrame = 1.0f / 30.0f;

// Members are destroyed in reverse order of declaration: the nodes let go first, then the mesh,
// and the pool last. Tests that need another order drop the mesh or clear the pool by hand.
class NavMeshAgentTest : public tess::test::TempHomeTest {
protected:
    // A fatal failure here keeps the test body from running, so the bodies use mesh without
    // checking it.
    void SetUp() override {
        const std::string tiles = home.file("level.bin"), geometry = home.file("level.gset");
        ASSERT_TRUE(fx::writeLevel(tiles, geometry));
        mesh = NavMesh::create(tiles, geometry);
        ASSERT_NE(mesh.get(), nullptr);
    }
    // A node with an agent, placed and registered with the mesh.
    NavMeshAgent* walker(const Vec3& at, const NavMeshAgentParam& param = NavMeshAgentParam()) {
        // The node gets its position and its agent before the mesh sees the agent, so registration
        // finds an owner standing at the wanted place. The agent is returned even when the mesh
        // refused it; callers tell by getCrowdIndex(), which is then -1. The entry in nodes keeps
        // the node alive after the pool is cleared.
        Node* node = Node::create();
        node->setPosition3D(at);
        NavMeshAgent* agent = NavMeshAgent::create(param);
        node->addComponent(agent);
        nodes.emplace_back(node);
        mesh->addNavMeshAgent(agent);
        return agent;
    }
    Vec3 positionOf(const NavMeshAgent* agent) const { return agent->getOwner()->getPosition3D(); }

    AutoreleasePool pool;
    RefPtr<NavMesh> mesh;
    std::vector<RefPtr<Node>> nodes;
};

TEST(NavMeshAgentParamTest, DefaultsAndRangesFromTheDefaultRadius) {
    NavMeshAgentParam p;
    EXPECT_EQ(p.radius, 0.6f);
    EXPECT_EQ(p.height, 2.0f);
    EXPECT_EQ(p.maxAcceleration, 8.0f);
    EXPECT_EQ(p.maxSpeed, 3.5f);
    EXPECT_EQ(p.collisionRange, 12.0f * 0.6f);
    EXPECT_EQ(p.pathOptimizeRange, 18.0f);
    EXPECT_EQ(p.separationWeight, 2.0f);
    EXPECT_EQ(p.crowdUpdateFlags, 27);
    EXPECT_EQ(p.obstacleAvoidanceType, 3);
    EXPECT_EQ(p.queryFilterIndex, 0);

    AutoreleasePool pool;
    NavMeshAgent* agent = NavMeshAgent::create(p);
    // A new radius does not carry over to the collision range: it stays at 12 * 0.6 = 7.2 and does
    // not become 12.
    agent->setRadius(1.0f);
    EXPECT_EQ(agent->getNavMeshAgentParam().collisionRange, 12.0f * 0.6f);
    EXPECT_EQ(agent->getName(), "___NavMeshAgentComponent___");
    dtCrowdAgentParams out;
    // The struct starts full of junk bytes, so a field the conversion left unwritten could not
    // pass for a null userData or a right number by luck.
    std::memset(&out, 0xAB, sizeof(out));
    NavMeshAgent::convertTodtAgentParam(agent->getNavMeshAgentParam(), out);
    EXPECT_EQ(out.radius, 1.0f);
    EXPECT_EQ(out.pathOptimizationRange, 18.0f);
    EXPECT_EQ(out.updateFlags, 27);
    EXPECT_EQ(out.userData, nullptr);
}

TEST(NavMeshAgentStateTest, PauseResumeAndStop) {
    AutoreleasePool pool;
    NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam());
    EXPECT_EQ(agent->getCrowdState(), NavMeshAgent::WALKING);
    // Resuming an agent that already walks and pausing one twice change nothing; pauses are not
    // counted, so a single resume() undoes both.
    agent->resume();
    EXPECT_EQ(agent->getCrowdState(), NavMeshAgent::WALKING);
    agent->pause();
    agent->pause();
    EXPECT_EQ(agent->getCrowdState(), NavMeshAgent::PAUSED);
    agent->resume();
    EXPECT_EQ(agent->getCrowdState(), NavMeshAgent::WALKING);
    agent->stop();
    EXPECT_EQ(agent->getCrowdState(), NavMeshAgent::PAUSED);
    // Unregistered: the neutral answers.
    EXPECT_EQ(agent->getVelocity(), Vec3::ZERO);
    agent->completeOffMeshLink();
    agent->setAutoTraverseOffMeshLink(false);
    const OffMeshLinkData data = agent->getCurrentOffMeshLinkData();
    EXPECT_EQ(data.startPosition, Vec3::ZERO);
    EXPECT_EQ(data.endPosition, Vec3::ZERO);
}

TEST_F(NavMeshAgentTest, WalksToItsTargetExactlyAsADetourCrowdDoes) {
    NavMeshAgent* agent = walker(Vec3(2, 0, 2));
    ASSERT_EQ(agent->getCrowdIndex(), 0);
    std::vector<float> elapsed;
    // The lambda holds references to locals of this test, so the agent must not call it after the
    // test body has ended.
    agent->move(Vec3(18, 0, 2), [&](NavMeshAgent* who, float t) {
        EXPECT_EQ(who, agent);
        elapsed.push_back(t);
    });

    // The same crowd in Detour directly.
    fx::DirectMesh direct(fx::sharedTileSet(), fx::linkTable());
    dtCrowd* crowd = dtAllocCrowd();
    // The reference crowd has to match the mesh's own in whatever steers an agent: the agent
    // radius, the tiles, the connection and the converted default parameters. A difference in one
    // of them would show as drift between the two walks.
    ASSERT_TRUE(crowd->init(128, fx::kAgentRadius, direct.mesh));
    dtCrowdAgentParams params;
    NavMeshAgent::convertTodtAgentParam(NavMeshAgentParam(), params);
    const float start[3] = {2, 0, 2};
    const int idx = crowd->addAgent(start, &params);
    const float target[3] = {18, 0, 2};
    dtPolyRef ref = 0;
    float nearest[3];
    // Uses the crowd's own search box and filter 0, the filter that the default queryFilterIndex
    // selects, to turn the target into a polygon and a point on it.
    direct.query->findNearestPoly(target, crowd->getQueryExtents(), crowd->getFilter(0), &ref, nearest);
    ASSERT_TRUE(crowd->requestMoveTarget(idx, ref, nearest));

    int frames = 0;
    for (; frames < 900; ++frames) {
        // Both crowds advance by one equal step before they are compared, so an error shows at the
        // frame where it starts and not only at the end of the walk.
        mesh->update(kFrame);
        crowd->update(kFrame, nullptr);
        const float* p = crowd->getAgent(idx)->npos;
        const Vec3 at = positionOf(agent);
        ASSERT_NEAR(at.x, p[0], 1e-4) << "frame " << frames;
        ASSERT_NEAR(at.y, p[1], 1e-4) << "frame " << frames;
        ASSERT_NEAR(at.z, p[2], 1e-4) << "frame " << frames;
        // Both conditions are needed: the agent is also slow when it sets out, and it could pass
        // near the target at speed.
        if (std::hypot(at.x - 18, at.z - 2) < 0.3f && agent->getVelocity().length() < 0.05f) {
            break;
        }
    }
    EXPECT_LT(frames, 900) << "never arrived";
    // Through the door.
    dtFreeCrowd(crowd);
    // The listener ran every frame, with the time since the request went
    // out (the first frame's call comes before it is sent).
    ASSERT_EQ(static_cast<int>(elapsed.size()), std::min(frames + 1, 900));
    EXPECT_FLOAT_EQ(elapsed[0], kFrame);
    EXPECT_FLOAT_EQ(elapsed[1], kFrame);
    // The first two calls both report one frame, so the last of 401 calls reports about 400 / 30 =
    // 13.33 seconds.
    EXPECT_NEAR(elapsed.back(), kFrame * static_cast<float>(elapsed.size() - 1), 1e-3);
    // Paused, the listener rests.
    agent->pause();
    mesh->update(kFrame);
    EXPECT_EQ(elapsed.size(), static_cast<size_t>(std::min(frames + 1, 900)));
}

TEST_F(NavMeshAgentTest, TurnsTowardItsVelocityAndHalfACircleForTheOpposite) {
    NavMeshAgent* agent = walker(Vec3(5, 0, 5));
    ASSERT_GE(agent->getCrowdIndex(), 0);
    agent->setSyncFlag(NavMeshAgent::AGENT_TO_NODE);
    // The test writes the velocity straight into the crowd's agent and calls syncToNode() itself.
    // A mesh update in between would let the crowd replace that velocity.
    dtCrowdAgent* ag = mesh->getCrowd()->getEditableAgent(agent->getCrowdIndex());
    Node* node = agent->getOwner();
    // The facing is the node's rotation applied to +z, the direction an unrotated node looks in.
    auto forward = [&] {
        Vec3 f(0, 0, 1);
        Mat4 m;
        Mat4::createRotation(node->getRotationQuat(), &m);
        Vec3 out;
        m.transformVector(f, &out);
        return out;
    };
    // The order matters, since each case starts from the facing the one before it left. The second
    // vector is longer than the first, about 0.335 against 0.31, yet it does not turn the node, so
    // the limit cannot be on the vector's length. In the fourth case the old and new facing are
    // opposite and their cross product is zero, so it gives no axis to turn about.
    const struct {
        float v[3];
        Vec3 facing;
    } cases[] = {
        {{0.31f, 0, 0}, Vec3(1, 0, 0)},
        {{0.2f, 0.1f, 0.25f}, Vec3(1, 0, 0)}, // too slow: kept
        {{0, 0, 2}, Vec3(0, 0, 1)},           // along the axis
        {{0, 0, -2}, Vec3(0, 0, -1)},         // opposite: half a circle, no NaN
        {{-1, 0, -1}, Vec3(-0.70710678f, 0, -0.70710678f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facing.x + c.facing.z * 10);
        std::memcpy(ag->vel, c.v, sizeof(c.v));
        agent->syncToNode();
        const Quaternion q = node->getRotationQuat();
        // Stops at the first broken rotation, because the later cases would start from it.
        ASSERT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
        const Vec3 f = forward();
        EXPECT_NEAR(f.x, c.facing.x, 1e-4);
        EXPECT_NEAR(f.y, c.facing.y, 1e-4);
        EXPECT_NEAR(f.z, c.facing.z, 1e-4);
    }
    // With automatic orientation off, even a speed of 3 along x leaves the node facing as the last
    // case left it.
    agent->setAutoOrientation(false);
    const float fast[3] = {3, 0, 0};
    std::memcpy(ag->vel, fast, sizeof(fast));
    agent->syncToNode();
    EXPECT_NEAR(forward().x, -0.70710678f, 1e-4);
}

TEST_F(NavMeshAgentTest, CrossesTheOffMeshConnectionByHand) {
    NavMeshAgent* agent = walker(Vec3(2, 0, 10));
    ASSERT_GE(agent->getCrowdIndex(), 0);
    agent->move(Vec3(25, 0, 10), nullptr);
    int frames = 0;
    // The frame cap keeps an agent that never reaches the connection from hanging the test; the
    // assertion after the loop tells the two ways out apart.
    while (!agent->isOnOffMeshLink() && frames++ < 900) {
        mesh->update(kFrame);
    }
    ASSERT_TRUE(agent->isOnOffMeshLink());
    // Switched off only once the agent is on the connection, and before the next update, so that
    // the crossing does not go on by itself.
    agent->setAutoTraverseOffMeshLink(false);
    const OffMeshLinkData link = agent->getCurrentOffMeshLinkData();
    EXPECT_NEAR(link.startPosition.x, 19.0f, 0.6f);
    EXPECT_NEAR(link.startPosition.z, 10.0f, 0.6f);
    EXPECT_NEAR(link.endPosition.x, 24.0f, 0.01f);
    EXPECT_NEAR(link.endPosition.z, 10.0f, 0.01f);

    // The crowd leaves it where it is; a new move waits.
    const Vec3 held = positionOf(agent);
    // This target differs from the first one by more than two units, so reaching it later shows
    // that the waiting request was sent and not the old one resumed.
    agent->move(Vec3(26, 0, 12), nullptr);
    for (int i = 0; i < 30; ++i) {
        mesh->update(kFrame);
    }
    EXPECT_TRUE(agent->isOnOffMeshLink());
    EXPECT_TRUE(agent->isMovePending());
    EXPECT_EQ(positionOf(agent), held);

    // Carried across, then handed back: it walks on to the new target.
    agent->getOwner()->setPosition3D(link.endPosition);
    agent->completeOffMeshLink();
    EXPECT_FALSE(agent->isOnOffMeshLink());
    for (frames = 0; frames < 600; ++frames) {
        mesh->update(kFrame);
        const Vec3 at = positionOf(agent);
        if (std::hypot(at.x - 26, at.z - 12) < 0.3f) {
            break;
        }
    }
    EXPECT_LT(frames, 600);
    EXPECT_FALSE(agent->isMovePending());
    EXPECT_FALSE(agent->isOnOffMeshLink());
}

TEST_F(NavMeshAgentTest, SlotsFillAndARefusedAgentLeavesItsSlotFree) {
    // An agent put into the crowd behind the mesh's back: the crowd fills
    // before the slot list does.
    dtCrowdAgentParams params;
    NavMeshAgent::convertTodtAgentParam(NavMeshAgentParam(), params);
    const float at[3] = {5, 0, 5};
    // This agent takes one of the crowd's 128 places but none of the mesh's slots, so the two
    // counts are off by one from here on.
    ASSERT_GE(mesh->getCrowd()->addAgent(at, &params), 0);

    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 129; ++i) {
        // Spreads the agents over a grid with 16 to a row: i = 17 stands at x = 2, z = 2, and i =
        // 128 at x = 1, z = 9.
        agents.push_back(walker(Vec3(1 + static_cast<float>(i % 16), 0, 1 + static_cast<float>(i / 16))));
    }
    int registered = 0;
    for (NavMeshAgent* a : agents) {
        registered += a->getCrowdIndex() >= 0 ? 1 : 0;
    }
    // 128 places less the one taken above leave 127, so agents 0 to 126 get in. Agents 127 and 128
    // are both refused by the crowd while one slot is still open.
    EXPECT_EQ(registered, 127);
    EXPECT_EQ(agents[127]->getCrowdIndex(), -1);
    EXPECT_EQ(agents[128]->getCrowdIndex(), -1);
    // Held by reference, so the counts taken after the removals below see the list as it is then.
    const auto& slots = mesh->getAgentSlots();
    EXPECT_EQ(std::count(slots.begin(), slots.end(), nullptr), 1) << "the refused agent's slot stays free";
    EXPECT_EQ(agents[127]->getReferenceCount(), 2u) << "node and pool only: not retained by the mesh";

    // Removing one that never registered does nothing; leaving frees a slot.
    mesh->removeNavMeshAgent(agents[128]);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), nullptr), 1);
    mesh->removeNavMeshAgent(agents[0]);
    EXPECT_EQ(agents[0]->getCrowdIndex(), -1);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), nullptr), 2);
}

TEST_F(NavMeshAgentTest, AMeshThatGoesFirstTakesItsAgentsOutOfTheCrowd) {
    NavMeshAgent* agent = walker(Vec3(5, 0, 5));
    ASSERT_GE(agent->getCrowdIndex(), 0);
    agent->move(Vec3(18, 0, 2));
    // Letting go of the RefPtr is not enough while the pool still holds the mesh from its
    // creation; clearing the pool ends it, and drops the pool's hold on the agent too.
    mesh = nullptr;
    pool.clear();
    EXPECT_EQ(agent->getCrowdIndex(), -1);
    EXPECT_EQ(agent->getVelocity(), Vec3::ZERO);
    agent->preUpdate(kFrame); // no crowd: nothing to reach
    agent->postUpdate(kFrame);
    // No update ran between move() and the end of the mesh, so the request was never sent, and
    // updates without a crowd must not count it as sent.
    EXPECT_TRUE(agent->isMovePending());
    EXPECT_EQ(agent->getReferenceCount(), 1u) << "only its node keeps it";
}

} // namespace navagenttest

namespace navagenttest {

TEST_F(NavMeshAgentTest, AListenerMayTakeItsOwnAgentOffTheMesh) {
    NavMeshAgent* agent = walker(Vec3(5, 0, 5));
    ASSERT_GE(agent->getCrowdIndex(), 0);
    int calls = 0;
    // The listener runs inside mesh->update(), so the slot list changes while the mesh is working
    // through its agents.
    agent->move(Vec3(8, 0, 8), [&](NavMeshAgent* who, float) {
        ++calls;
        mesh->removeNavMeshAgent(who);
    });
    // Off its node, the mesh holds the agent's last reference.
    nodes.back()->removeComponent(agent);
    pool.clear();
    ASSERT_EQ(agent->getReferenceCount(), 1u);
    // The agent is destroyed during this update and the pointer dangles afterwards, so the checks
    // below look only at the call count and the slots.
    mesh->update(kFrame); // the agent goes after its own call
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(std::count(mesh->getAgentSlots().begin(), mesh->getAgentSlots().end(), nullptr), 128);
}

} // namespace navagenttest
