// The 3D world against Bullet driven directly: falling bodies and a stack
// step to the same transforms bit for bit, its fixed 1/60 s steps, contact
// manifolds reported to collision callbacks (order, record, the callback
// cache), changes asked inside a callback waiting for the walk to end,
// triggers entering and leaving on the same steps as a bare ghost object,
// ray and sweep tests answering what Bullet answers, constraints and what
// happens to them when a body or the world goes.
#include "engine/physics3d/Physics3DConstraint.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DShape.h"
#include "engine/physics3d/Physics3DWorld.h"
#include "tests/engine/physics3d/Physics3DTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::test {
namespace physics3d_world {

// A ground slab whose top is y = 0, plus what a test drops on it, in the
// engine world and in the reference world alike.
class Scenario {
public:
    Scenario() {
        Physics3DWorldDes des;
        world = Physics3DWorld::create(&des);
        world->retain();
        groundShape = Physics3DShape::createBox(Vec3(20, 1, 20));
        ground = makeBody(groundShape, 0.0f, translationMat4(0, -0.5f, 0));
        world->addPhysics3DObject(ground);
        raw.addBody(groundShape->getbtShape(), 0.0f, translation(0, -0.5f, 0));
    }
    ~Scenario() { world->release(); }

    Physics3DRigidBody* drop(Physics3DShape* shape, float mass, float x, float y, float z) {
        Physics3DRigidBody* body = makeBody(shape, mass, translationMat4(x, y, z));
        world->addPhysics3DObject(body);
        raw.addBody(shape->getbtShape(), mass, translation(x, y, z));
        return body;
    }

    // The engine's bodies after the ground, in the order they were dropped,
    // match the reference's.
    void expectSameAsReference() {
        const std::vector<RefPtr<Physics3DObject>>& objects = world->getPhysicsObjects();
        ASSERT_EQ(raw.bodies.size(), objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            SCOPED_TRACE("body " + std::to_string(i));
            expectSameTransform(raw.bodies[i]->getWorldTransform(), objects[i]->getWorldTransform());
        }
    }

    Physics3DWorld* world = nullptr;
    Physics3DShape* groundShape = nullptr;
    Physics3DRigidBody* ground = nullptr;
    RawBulletWorld raw;
};

using Physics3DWorldTest = Physics3DTest;

TEST_F(Physics3DWorldTest, DefaultWorldHasEarthGravityAndNoDebugDrawer) {
    Physics3DWorldDes des;
    Physics3DWorld* world = Physics3DWorld::create(&des);
    ASSERT_NE(nullptr, world);
    EXPECT_EQ(Vec3(0, -9.8f, 0), world->getGravity());
    EXPECT_FALSE(world->isDebugDrawEnabled());
    EXPECT_EQ(nullptr, world->getDebugDrawer());
    world->setGravity(Vec3(1, 2, 3));
    EXPECT_EQ(Vec3(1, 2, 3), world->getGravity());
    // Nothing to step: only Bullet's clock moves.
    world->stepSimulate(0.5f);
    EXPECT_TRUE(world->getPhysicsObjects().empty());
}

TEST_F(Physics3DWorldTest, FallingBodiesAndAStackMatchBulletStepByStep) {
    Scenario s;
    Physics3DShape* box = Physics3DShape::createBox(Vec3(1, 1, 1));
    Physics3DShape* sphere = Physics3DShape::createSphere(0.5f);
    Physics3DShape* capsule = Physics3DShape::createCapsule(0.3f, 1.5f);
    for (int i = 0; i < 5; ++i) {
        s.drop(box, 1.0f, 0.02f * i, 0.5f + 1.01f * i, 0);
    }
    s.drop(sphere, 2.0f, 3, 4, 0.1f);
    s.drop(capsule, 0.5f, -3, 2, 0.3f);
    // Frame times as a real loop gives them, long and short ones among them.
    const float frames[] = {1.0f / 60, 1.0f / 120, 1.0f / 120, 0.09f, 1.0f / 30, 0.005f, 0.25f, 1.0f / 60};
    for (int round = 0; round < 20; ++round) {
        for (float dt : frames) {
            s.world->stepSimulate(dt);
            s.raw.step(dt);
            s.expectSameAsReference();
            if (HasFailure()) {
                FAIL() << "round " << round << ", frame of " << dt << " s";
            }
        }
    }
    // The stack stands on the ground: the top box rests near y = 4.5.
    EXPECT_NEAR(4.5f, s.world->getPhysicsObjects()[5]->getWorldTransform().m[13], 0.1f);
}

TEST_F(Physics3DWorldTest, FramesRunWholeFixedStepsOfASixtiethAtMostThree) {
    struct Case {
        const char* name;
        std::vector<float> frames;
        int bulletSteps; // whole 1/60 s steps the reference runs one at a time
    };
    const Case cases[] = {
        {"half a step runs none", {1.0f / 120}, 0},
        {"two halves run one", {1.0f / 120, 1.0f / 120}, 1},
        {"0.09 s runs three and drops two", {0.09f}, 3},
    };
    Physics3DShape* sphere = Physics3DShape::createSphere(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics3DWorldDes des;
        Physics3DWorld* world = Physics3DWorld::create(&des);
        Physics3DRigidBody* body = makeBody(sphere, 1.0f, translationMat4(0, 10, 0));
        world->addPhysics3DObject(body);
        RawBulletWorld raw;
        btRigidBody* reference = raw.addBody(sphere->getbtShape(), 1.0f, translation(0, 10, 0));
        for (float dt : c.frames) {
            world->stepSimulate(dt);
        }
        for (int i = 0; i < c.bulletSteps; ++i) {
            raw.world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
        }
        expectSameTransform(reference->getWorldTransform(), body->getWorldTransform());
        if (c.bulletSteps == 0) {
            EXPECT_EQ(10.0f, body->getWorldTransform().m[13]);
        }
    }
}

// A box resting on the ground: one manifold with contact points.
class ContactScenario : public Scenario {
public:
    ContactScenario() {
        boxShape = Physics3DShape::createBox(Vec3(1, 1, 1));
        box = drop(boxShape, 1.0f, 0, 0.49f, 0);
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            world->stepSimulate(1.0f / 60);
            raw.step(1.0f / 60);
        }
    }
    Physics3DShape* boxShape = nullptr;
    Physics3DRigidBody* box = nullptr;
};

TEST_F(Physics3DWorldTest, ContactsReachAThenBWithOneRecordEqualToBulletsManifold) {
    ContactScenario s;
    std::vector<std::string> calls;
    const Physics3DCollisionInfo* seenByA = nullptr;
    const Physics3DCollisionInfo* seenByB = nullptr;
    Physics3DCollisionInfo copy;
    s.ground->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
        calls.push_back("ground");
        seenByA = &info;
        copy = info;
    });
    s.box->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
        calls.push_back("box");
        seenByB = &info;
    });
    s.settle();
    ASSERT_FALSE(calls.empty());
    ASSERT_EQ(0u, calls.size() % 2);
    for (size_t i = 0; i < calls.size(); i += 2) {
        EXPECT_EQ("ground", calls[i]);
        EXPECT_EQ("box", calls[i + 1]);
    }
    EXPECT_EQ(seenByA, seenByB);
    EXPECT_EQ(s.ground, copy.objectA);
    EXPECT_EQ(s.box, copy.objectB);

    // The reference's manifold after the same steps: the same points.
    ASSERT_EQ(1, s.raw.dispatcher.getNumManifolds());
    btPersistentManifold* manifold = s.raw.dispatcher.getManifoldByIndexInternal(0);
    ASSERT_EQ(static_cast<size_t>(manifold->getNumContacts()), copy.collisionPoints.size());
    for (int i = 0; i < manifold->getNumContacts(); ++i) {
        const btManifoldPoint& point = manifold->getContactPoint(i);
        const Physics3DCollisionInfo::CollisionPoint& mine = copy.collisionPoints[i];
        expectSameVector(point.m_localPointA, mine.localPositionOnA);
        expectSameVector(point.getPositionWorldOnA(), mine.worldPositionOnA);
        expectSameVector(point.m_localPointB, mine.localPositionOnB);
        expectSameVector(point.getPositionWorldOnB(), mine.worldPositionOnB);
        expectSameVector(point.m_normalWorldOnB, mine.worldNormalOnB);
    }
}

TEST_F(Physics3DWorldTest, OnlyObjectsWithCallbacksAreCalled) {
    ContactScenario s;
    EXPECT_FALSE(s.world->needCollisionChecking());
    int boxCalls = 0;
    s.box->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
        ++boxCalls;
        EXPECT_EQ(s.box, info.objectB);
    });
    s.settle();
    EXPECT_EQ(3, boxCalls);
}

// The world's answer to "does any object want contacts" was cached until the
// object list changed; it now follows the callbacks themselves.
TEST_F(Physics3DWorldTest, ACallbackSetOnAnObjectAlreadyInTheWorldTakesEffectAtTheNextStep) {
    ContactScenario s;
    s.settle();
    EXPECT_FALSE(s.world->needCollisionChecking());
    int calls = 0;
    s.box->setCollisionCallback([&](const Physics3DCollisionInfo&) { ++calls; });
    s.world->stepSimulate(1.0f / 60);
    EXPECT_EQ(1, calls);
    s.box->setCollisionCallback(nullptr);
    EXPECT_FALSE(s.world->needCollisionChecking());
    s.world->stepSimulate(1.0f / 60);
    EXPECT_EQ(1, calls);
}

TEST_F(Physics3DWorldTest, ChangesAskedInsideACallbackWaitUntilTheWalkEnds) {
    ContactScenario s;
    s.settle();
    Physics3DShape* sphere = Physics3DShape::createSphere(0.5f);
    Physics3DRigidBody* newcomer = makeBody(sphere, 1.0f, translationMat4(5, 5, 5));
    Physics3DConstraint* pin = Physics3DPointToPointConstraint::create(newcomer, Vec3(0, 1, 0));
    // The world is the only holder of the box from here on.
    newcomer->retain();
    pin->retain();
    s.box->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    Physics3DRigidBody* box = s.box;
    box->release();
    ASSERT_EQ(1u, box->getReferenceCount());

    std::vector<std::string> calls;
    s.ground->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
        calls.push_back("ground");
        s.world->removePhysics3DObject(info.objectB);
        s.world->addPhysics3DObject(newcomer);
        s.world->addPhysics3DConstraint(pin, true);
        // Nothing changed yet.
        EXPECT_EQ(2u, s.world->getPhysicsObjects().size());
        EXPECT_EQ(0, s.world->getbtWorld()->getNumConstraints());
    });
    box->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
        // Still alive and still listed while the walk goes on.
        calls.push_back("box");
        EXPECT_EQ(box, info.objectB);
        EXPECT_EQ(box, s.world->getPhysicsObject(box->getRigidBody()));
    });
    s.world->stepSimulate(1.0f / 60);
    EXPECT_EQ((std::vector<std::string>{"ground", "box"}), calls);
    ASSERT_EQ(2u, s.world->getPhysicsObjects().size());
    EXPECT_EQ(s.ground, s.world->getPhysicsObjects()[0]);
    EXPECT_EQ(newcomer, s.world->getPhysicsObjects()[1]);
    EXPECT_EQ(1, s.world->getbtWorld()->getNumConstraints());
    EXPECT_EQ(1u, newcomer->getConstraintCount());
    EXPECT_FALSE(s.world->isLocked());
    s.world->removeAllPhysics3DConstraints();
    pin->release();
    newcomer->release();
}

// Trigger volumes against a bare ghost object with Bullet's ghost-pair
// callback: the same steps see the overlap begin and end.
TEST_F(Physics3DWorldTest, TriggersEnterAndLeaveOnTheStepsBulletReports) {
    Physics3DWorldDes des;
    Physics3DWorld* world = Physics3DWorld::create(&des);
    Physics3DShape* zone = Physics3DShape::createBox(Vec3(2, 1, 2));
    Physics3DShape* ball = Physics3DShape::createSphere(0.25f);
    Physics3DCollider* trigger = makeCollider(zone, true);
    trigger->getGhostObject()->setWorldTransform(translation(0, 0, 0));
    trigger->setPhysicsWorld(world);
    world->addPhysics3DObject(trigger);
    Physics3DRigidBody* falling = makeBody(ball, 1.0f, translationMat4(0, 2, 0), true);
    world->addPhysics3DObject(falling);

    RawBulletWorld raw;
    btGhostPairCallback ghostPairs;
    raw.world.getPairCache()->setInternalGhostPairCallback(&ghostPairs);
    btGhostObject ghost;
    ghost.setCollisionShape(zone->getbtShape());
    ghost.setWorldTransform(translation(0, 0, 0));
    ghost.setCollisionFlags(ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    raw.world.addCollisionObject(&ghost, 1, -1);
    btRigidBody* reference = raw.addBody(ball->getbtShape(), 1.0f, translation(0, 2, 0));
    reference->setActivationState(DISABLE_DEACTIVATION);

    std::vector<int> enters, exits, rawEnters, rawExits;
    int step = 0;
    trigger->onTriggerEnter = [&](Physics3DObject* other) {
        EXPECT_EQ(falling, other);
        enters.push_back(step);
    };
    trigger->onTriggerExit = [&](Physics3DObject* other) {
        EXPECT_EQ(falling, other);
        exits.push_back(step);
    };
    int rawCount = 0;
    for (step = 0; step < 90; ++step) {
        world->stepSimulate(1.0f / 60);
        raw.step(1.0f / 60);
        const int now = ghost.getNumOverlappingObjects();
        if (now > rawCount) {
            rawEnters.push_back(step);
        } else if (now < rawCount) {
            rawExits.push_back(step);
        }
        rawCount = now;
        EXPECT_EQ(now, trigger->getGhostObject()->getNumOverlappingObjects());
    }
    ASSERT_EQ(1u, rawEnters.size());
    ASSERT_EQ(1u, rawExits.size());
    EXPECT_EQ(rawEnters, enters);
    EXPECT_EQ(rawExits, exits);
    // A trigger lets the ball through: it fell past the zone as in Bullet.
    expectSameTransform(reference->getWorldTransform(), falling->getWorldTransform());
    raw.world.removeCollisionObject(&ghost);
    raw.world.getPairCache()->setInternalGhostPairCallback(nullptr);
}

// Bullet's broadphase pairs an object when it is added and unpairs it when
// it is removed: the trigger hears of both at once, finds the leaving body
// still listed, and what its callback asks waits until the removal is over.
TEST_F(Physics3DWorldTest, ABodyTakenOutOfATriggerLeavesItDuringTheRemoval) {
    Physics3DWorldDes des;
    Physics3DWorld* world = Physics3DWorld::create(&des);
    Physics3DShape* zone = Physics3DShape::createBox(Vec3(4, 4, 4));
    Physics3DCollider* trigger = makeCollider(zone, true);
    trigger->setPhysicsWorld(world);
    world->addPhysics3DObject(trigger);
    world->setGravity(Vec3::ZERO);
    Physics3DRigidBody* ball = makeBody(Physics3DShape::createSphere(0.5f), 1.0f, Mat4::IDENTITY, true);
    Physics3DRigidBody* later = makeBody(Physics3DShape::createSphere(0.5f), 1.0f, translationMat4(9, 9, 9));
    std::vector<Physics3DObject*> entered, left;
    trigger->onTriggerEnter = [&](Physics3DObject* other) { entered.push_back(other); };
    world->stepSimulate(1.0f / 60); // installs the ghost-pair callback
    world->addPhysics3DObject(ball); // the broadphase pairs it at once
    trigger->onTriggerExit = [&](Physics3DObject* other) {
        left.push_back(other);
        EXPECT_EQ(2u, world->getPhysicsObjects().size());
        world->addPhysics3DObject(later);
        EXPECT_EQ(2u, world->getPhysicsObjects().size());
    };
    EXPECT_EQ((std::vector<Physics3DObject*>{ball}), entered);
    world->stepSimulate(1.0f / 60);
    EXPECT_EQ(1u, entered.size());
    world->removePhysics3DObject(ball);
    EXPECT_EQ((std::vector<Physics3DObject*>{ball}), left);
    ASSERT_EQ(2u, world->getPhysicsObjects().size());
    EXPECT_EQ(later, world->getPhysicsObjects()[1]);
    EXPECT_EQ(0, trigger->getGhostObject()->getNumOverlappingObjects());
}

// A trigger placed over a body that is already there reports it at once, as
// a ghost object does with Bullet's ghost-pair callback installed.
TEST_F(Physics3DWorldTest, ATriggerPlacedOverABodyReportsItAtOnce) {
    Physics3DWorldDes des;
    Physics3DWorld* world = Physics3DWorld::create(&des);
    world->setGravity(Vec3::ZERO);
    Physics3DShape* ball = Physics3DShape::createSphere(0.5f);
    Physics3DShape* zone = Physics3DShape::createBox(Vec3(4, 4, 4));
    Physics3DRigidBody* resting = makeBody(ball, 1.0f, Mat4::IDENTITY);
    world->addPhysics3DObject(resting);
    world->stepSimulate(1.0f / 60);

    RawBulletWorld raw;
    raw.world.setGravity(btVector3(0, 0, 0));
    raw.addBody(ball->getbtShape(), 1.0f, translation(0, 0, 0));
    raw.step(1.0f / 60);
    btGhostPairCallback ghostPairs;
    raw.world.getPairCache()->setInternalGhostPairCallback(&ghostPairs);
    btGhostObject ghost;
    ghost.setCollisionShape(zone->getbtShape());
    ghost.setCollisionFlags(ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    raw.world.addCollisionObject(&ghost, 1, -1);

    Physics3DCollider* trigger = makeCollider(zone, true);
    trigger->setPhysicsWorld(world);
    std::vector<Physics3DObject*> entered;
    trigger->onTriggerEnter = [&](Physics3DObject* other) { entered.push_back(other); };
    world->addPhysics3DObject(trigger);
    EXPECT_EQ(ghost.getNumOverlappingObjects(), trigger->getGhostObject()->getNumOverlappingObjects());
    EXPECT_EQ((std::vector<Physics3DObject*>{resting}), entered);
    world->stepSimulate(1.0f / 60);
    raw.step(1.0f / 60);
    EXPECT_EQ(1, ghost.getNumOverlappingObjects());
    EXPECT_EQ(1, trigger->getGhostObject()->getNumOverlappingObjects());
    EXPECT_EQ(1u, entered.size());
    raw.world.removeCollisionObject(&ghost);
    raw.world.getPairCache()->setInternalGhostPairCallback(nullptr);
}

// The ghost object's list, fed as Bullet's ghost-pair callback feeds it.
TEST_F(Physics3DWorldTest, OverlapListKeepsEachObjectOnceAndCallsOnlyAsATrigger) {
    Physics3DShape* zone = Physics3DShape::createBox(Vec3(1, 1, 1));
    Physics3DCollider* collider = makeCollider(zone, false);
    btCollisionObject others[3];
    btBroadphaseProxy proxies[3];
    for (int i = 0; i < 3; ++i) {
        proxies[i].m_clientObject = &others[i];
    }
    auto* ghost = static_cast<btCollider*>(collider->getGhostObject());
    int enters = 0, exits = 0;
    collider->onTriggerEnter = [&](Physics3DObject* other) {
        ++enters;
        EXPECT_EQ(nullptr, other); // no world recorded: the owner is not found
    };
    collider->onTriggerExit = [&](Physics3DObject*) { ++exits; };

    ghost->addOverlappingObjectInternal(&proxies[0]);
    EXPECT_EQ(0, enters); // not a trigger: recorded, not reported
    collider->setTrigger(true);
    EXPECT_TRUE(collider->isTrigger());
    ghost->addOverlappingObjectInternal(&proxies[1]);
    ghost->addOverlappingObjectInternal(&proxies[2]);
    ghost->addOverlappingObjectInternal(&proxies[1]); // already there
    EXPECT_EQ(2, enters);
    ASSERT_EQ(3, ghost->getNumOverlappingObjects());

    ghost->removeOverlappingObjectInternal(&proxies[0], nullptr);
    EXPECT_EQ(1, exits);
    ASSERT_EQ(2, ghost->getNumOverlappingObjects());
    EXPECT_EQ(&others[2], ghost->getOverlappingObject(0)); // the last moved in
    EXPECT_EQ(&others[1], ghost->getOverlappingObject(1));
    ghost->removeOverlappingObjectInternal(&proxies[0], nullptr); // absent
    EXPECT_EQ(1, exits);
}

// A box on the ground and a sphere beside it, for the queries.
class QueryScenario : public Scenario {
public:
    QueryScenario() {
        box = drop(Physics3DShape::createBox(Vec3(1, 1, 1)), 0.0f, 0, 0.5f, 0);
        sphere = drop(Physics3DShape::createSphere(1.0f), 0.0f, 4, 1.0f, 0.5f);
        world->stepSimulate(1.0f / 60);
        raw.step(1.0f / 60);
    }
    Physics3DRigidBody* box = nullptr;
    Physics3DRigidBody* sphere = nullptr;
};

TEST_F(Physics3DWorldTest, RaysHitWhatBulletHits) {
    QueryScenario s;
    struct Ray {
        Vec3 from, to;
        int expected; // index in the object list, -1 for a miss
    };
    const Ray rays[] = {
        {Vec3(0.2f, 5, 0.1f), Vec3(0.2f, -5, 0.1f), 1},   // down onto the box
        {Vec3(-9, 1, 0.5f), Vec3(9, 1, 0.5f), 1},         // sideways, the box first
        {Vec3(9, 1.3f, 0.7f), Vec3(-9, 1.3f, 0.7f), 2},   // the other way, the sphere first
        {Vec3(8, 0.5f, 8), Vec3(8, -3, 8), 0},            // the ground
        {Vec3(-30, 5, 0), Vec3(-30, 8, 0), -1},           // nothing
    };
    for (const Ray& ray : rays) {
        SCOPED_TRACE(ray.expected);
        const btVector3 from = convertVec3TobtVector3(ray.from), to = convertVec3TobtVector3(ray.to);
        btCollisionWorld::ClosestRayResultCallback reference(from, to);
        s.raw.world.rayTest(from, to, reference);

        Physics3DWorld::HitResult result;
        result.hitPosition = Vec3(7, 7, 7);
        result.hitNormal = Vec3(8, 8, 8);
        result.hitObject = s.ground;
        const bool hit = s.world->rayCast(ray.from, ray.to, &result);
        ASSERT_EQ(reference.hasHit(), hit);
        if (!hit) {
            EXPECT_EQ(-1, ray.expected);
            EXPECT_EQ(nullptr, result.hitObject);
            EXPECT_EQ(Vec3(7, 7, 7), result.hitPosition);
            EXPECT_EQ(Vec3(8, 8, 8), result.hitNormal);
            continue;
        }
        EXPECT_EQ(s.world->getPhysicsObjects()[ray.expected], result.hitObject);
        expectSameVector(reference.m_hitPointWorld, result.hitPosition);
        expectSameVector(reference.m_hitNormalWorld, result.hitNormal);
    }
}

TEST_F(Physics3DWorldTest, SweepsHitWhatBulletsConvexSweepHits) {
    QueryScenario s;
    Physics3DShape* probe = Physics3DShape::createSphere(0.25f);
    Physics3DShape* cube = Physics3DShape::createBox(Vec3(0.5f, 0.5f, 0.5f));
    struct Sweep {
        Physics3DShape* shape;
        Vec3 from, to;
        int expected;
    };
    const Sweep sweeps[] = {
        {probe, Vec3(0.3f, 4, 0), Vec3(0.3f, 0.5f, 0), 1},
        {cube, Vec3(-6, 1, 0.5f), Vec3(6, 1, 0.5f), 1},
        {probe, Vec3(4, 6, 0.5f), Vec3(4, 1.0f, 0.5f), 2},
        {probe, Vec3(-20, 3, 0), Vec3(-20, 5, 0), -1},
    };
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.expected);
        const Mat4 from = translationMat4(sweep.from.x, sweep.from.y, sweep.from.z);
        const Mat4 to = translationMat4(sweep.to.x, sweep.to.y, sweep.to.z);
        const btTransform btFrom = convertMat4TobtTransform(from), btTo = convertMat4TobtTransform(to);
        btCollisionWorld::ClosestConvexResultCallback reference(btFrom.getOrigin(), btTo.getOrigin());
        s.raw.world.convexSweepTest(static_cast<btConvexShape*>(sweep.shape->getbtShape()), btFrom, btTo,
                                    reference, 0.0f);
        Physics3DWorld::HitResult result;
        result.hitObject = s.ground;
        const bool hit = s.world->sweepShape(sweep.shape, from, to, &result);
        ASSERT_EQ(reference.hasHit(), hit);
        if (!hit) {
            EXPECT_EQ(-1, sweep.expected);
            EXPECT_EQ(nullptr, result.hitObject);
            continue;
        }
        EXPECT_EQ(s.world->getPhysicsObjects()[sweep.expected], result.hitObject);
        expectSameVector(reference.m_hitPointWorld, result.hitPosition);
        expectSameVector(reference.m_hitNormalWorld, result.hitNormal);
    }
}

TEST_F(Physics3DWorldTest, AMeshCannotBeSwept) {
    QueryScenario s;
    LogCapture log;
    Physics3DShape* mesh = Physics3DShape::createMesh({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)});
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(Physics3DShape::ShapeType::MESH, mesh->getShapeType());
    Physics3DWorld::HitResult result;
    EXPECT_FALSE(s.world->sweepShape(mesh, translationMat4(0, 5, 0), translationMat4(0, -5, 0), &result));
    EXPECT_TRUE(log.contains("Assert failed: shape->getShapeType() != Physics3DShape::ShapeType::HEIGHT_FIELD && "
                             "shape->getShapeType() != Physics3DShape::ShapeType::MESH"));
}

// A pendulum: a box hung from a point, stepped beside the same constraint
// built directly on Bullet.
TEST_F(Physics3DWorldTest, ConstrainedBodiesMatchBulletAndDetachWhenRemoved) {
    Scenario s;
    Physics3DShape* box = Physics3DShape::createBox(Vec3(0.5f, 0.5f, 0.5f));
    Physics3DRigidBody* bob = s.drop(box, 1.0f, 2, 5, 0);
    Physics3DRigidBody* second = s.drop(box, 1.0f, 3, 5, 0);
    Physics3DConstraint* hang = Physics3DPointToPointConstraint::create(bob, Vec3(-2, 0, 0));
    Physics3DConstraint* link = Physics3DPointToPointConstraint::create(bob, second, Vec3(0.5f, 0, 0),
                                                                        Vec3(-0.5f, 0, 0));
    s.world->addPhysics3DConstraint(hang, false);
    s.world->addPhysics3DConstraint(link, true);
    btPoint2PointConstraint rawHang(*s.raw.bodies[1], btVector3(-2, 0, 0));
    btPoint2PointConstraint rawLink(*s.raw.bodies[1], *s.raw.bodies[2], btVector3(0.5f, 0, 0),
                                    btVector3(-0.5f, 0, 0));
    s.raw.world.addConstraint(&rawHang, false);
    s.raw.world.addConstraint(&rawLink, true);
    for (int i = 0; i < 120; ++i) {
        s.world->stepSimulate(1.0f / 60);
        s.raw.step(1.0f / 60);
    }
    s.expectSameAsReference();
    EXPECT_EQ(2u, bob->getConstraintCount());
    EXPECT_EQ(1u, second->getConstraintCount());
    EXPECT_EQ(link, second->getConstraint(0));

    s.world->removePhysics3DConstraint(link);
    EXPECT_EQ(1u, bob->getConstraintCount());
    EXPECT_EQ(0u, second->getConstraintCount());
    EXPECT_EQ(1, s.world->getbtWorld()->getNumConstraints());
    s.world->removeAllPhysics3DConstraints();
    EXPECT_EQ(0u, bob->getConstraintCount());
    EXPECT_EQ(0, s.world->getbtWorld()->getNumConstraints());
    s.raw.world.removeConstraint(&rawHang);
    s.raw.world.removeConstraint(&rawLink);
}

// A body placed without a component records no world. Taking it out of the
// world takes its constraints out of Bullet, so destroying it afterwards
// leaves Bullet no constraint on a body that is gone.
TEST_F(Physics3DWorldTest, ABodyThatLeavesTakesItsConstraintsOutOfBullet) {
    Scenario s;
    Physics3DShape* box = Physics3DShape::createBox(Vec3(0.5f, 0.5f, 0.5f));
    Physics3DRigidBody* a = s.drop(box, 1.0f, 0, 3, 0);
    Physics3DRigidBody* b = s.drop(box, 1.0f, 1, 3, 0);
    Physics3DConstraint* link = Physics3DPointToPointConstraint::create(a, b, Vec3(0.5f, 0, 0), Vec3(-0.5f, 0, 0));
    link->retain();
    s.world->addPhysics3DConstraint(link, true);
    EXPECT_EQ(1, s.world->getbtWorld()->getNumConstraints());
    EXPECT_EQ(link->getWorld(), s.world);
    s.world->stepSimulate(1.0f / 60);

    s.world->removePhysics3DObject(b);
    EXPECT_EQ(0, s.world->getbtWorld()->getNumConstraints());
    EXPECT_EQ(nullptr, link->getWorld());
    EXPECT_EQ(1u, b->getConstraintCount()); // still attached to the engine body
    PoolManager::getInstance()->getCurrentPool()->clear(); // b is gone now
    EXPECT_TRUE(link->isSpent());
    EXPECT_EQ(nullptr, link->getBodyB());
    EXPECT_EQ(0u, a->getConstraintCount());
    s.world->stepSimulate(1.0f / 60); // ASan: nothing refers to b

    LogCapture log;
    s.world->addPhysics3DConstraint(link, true); // refused
    EXPECT_EQ(0, s.world->getbtWorld()->getNumConstraints());
    EXPECT_EQ(0u, a->getConstraintCount());
    link->release();
}

// A body the world no longer holds, destroyed while its constraint is in
// Bullet: the constraint leaves Bullet and the other body first.
TEST_F(Physics3DWorldTest, ADestroyedBodysConstraintLeavesTheWorld) {
    Scenario s;
    Physics3DShape* box = Physics3DShape::createBox(Vec3(0.5f, 0.5f, 0.5f));
    Physics3DRigidBody* a = s.drop(box, 1.0f, 0, 3, 0);
    Physics3DRigidBody* b = s.drop(box, 1.0f, 1, 3, 0);
    Physics3DConstraint* link = Physics3DPointToPointConstraint::create(a, b, Vec3(0.5f, 0, 0), Vec3(-0.5f, 0, 0));
    s.world->addPhysics3DConstraint(link, true);
    s.world->removePhysics3DObject(a); // out of Bullet with its constraint
    s.world->addPhysics3DConstraint(link, true); // still attached: back into Bullet
    EXPECT_EQ(1, s.world->getbtWorld()->getNumConstraints());
    PoolManager::getInstance()->getCurrentPool()->clear(); // a and the link go
    EXPECT_EQ(0, s.world->getbtWorld()->getNumConstraints());
    EXPECT_EQ(0u, b->getConstraintCount());
    s.world->stepSimulate(1.0f / 60); // ASan: nothing refers to a
    EXPECT_EQ(2u, s.world->getPhysicsObjects().size());
}

TEST_F(Physics3DWorldTest, RemovalAndTheWorldsEndClearAnObjectsRecordedWorld) {
    Physics3DShape* sphere = Physics3DShape::createSphere(1.0f);
    Physics3DRigidBody* body = makeBody(sphere, 1.0f, Mat4::IDENTITY);
    Physics3DCollider* zone = makeCollider(sphere, true);
    body->retain();
    zone->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    Physics3DWorldDes des;
    Physics3DWorld* world = Physics3DWorld::create(&des);
    world->retain();
    for (Physics3DObject* object : {static_cast<Physics3DObject*>(body), static_cast<Physics3DObject*>(zone)}) {
        object->setPhysicsWorld(world);
        world->addPhysics3DObject(object);
        world->addPhysics3DObject(object); // once only
    }
    EXPECT_EQ(2u, world->getPhysicsObjects().size());
    EXPECT_EQ(2u, body->getReferenceCount());
    world->removePhysics3DObject(body);
    EXPECT_EQ(nullptr, body->getPhysicsWorld());
    EXPECT_EQ(1u, body->getReferenceCount());
    world->removePhysics3DObject(body); // not held: nothing
    EXPECT_EQ(1u, body->getReferenceCount());
    world->stepSimulate(1.0f / 60);
    world->release(); // the world goes with the collider still in it
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(nullptr, zone->getPhysicsWorld());
    EXPECT_EQ(1u, zone->getReferenceCount());
    zone->release();
    body->release();
}

} // namespace physics3d_world
} // namespace tess::test
