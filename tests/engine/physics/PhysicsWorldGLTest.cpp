// The world: stepping policy, the bookkeeping of bodies and joints with its
// deferral, static and dynamic switching inside it, and the joints that go
// with a body that leaves.
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/chipmunk/Chipmunk.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace physics_world {

// Checks a physics world from two sides: what the world and its bodies report, and what the
// Chipmunk space underneath holds. Each test places bodies on nodes of a scene that the Director
// never runs, so time passes only through the test's own calls to update() or step(). Bodies and
// joints that are added wait in a queue until such a call, which is why many tests call update(0):
// it empties the queue without moving anything. inSpace() and constraintsInSpace() then tell what
// really arrived.
class PhysicsWorldTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        scene = Scene::createWithPhysics();
        ASSERT_NE(nullptr, scene.get());
        world = scene->getPhysicsWorld();
    }
    void TearDown() override {
        // The world belongs to the scene, so the raw world pointer must not be used after this.
        // The scene goes first, while the Director's test environment is still up.
        scene.reset();
        DirectorGLTest::TearDown();
    }
    // A body on a node of the scene at the point.
    PhysicsBody* place(PhysicsBody* body, const Vec2& at = Vec2::ZERO) {
        Node* node = Node::create();
        node->setPosition(at);
        node->setPhysicsBody(body);
        scene->addChild(node);
        return body;
    }
    // Asks the space, not the world's list. The two differ for a body that is queued, disabled or
    // static: listed in the world, yet false here.
    bool inSpace(PhysicsBody* body) const { return chipmunk::spaceContainsBody(world->getSpace(), body->getCPBody()); }
    bool constraintsInSpace(PhysicsJoint* joint) const {
        for (chipmunk::Constraint* c : joint->getConstraints()) {
            if (!chipmunk::spaceContainsConstraint(world->getSpace(), c)) {
                return false;
            }
        }
        // A joint that was never built has no constraints, so the loop finds nothing wrong with
        // it. The empty check keeps it from passing as present.
        return !joint->getConstraints().empty();
    }

    RefPtr<Scene> scene;
    // Not owned: valid only as long as scene holds its reference.
    PhysicsWorld* world = nullptr;
};

TEST_F(PhysicsWorldTest, ANewWorldHasItsDefaults) {
    EXPECT_EQ(Vec2(0, -98), world->getGravity());
    // Read from the space as well, so that a default kept only in the world's own field would not
    // pass.
    EXPECT_EQ(chipmunk::vect(0, -98).y, chipmunk::spaceGetGravity(world->getSpace()).y);
    EXPECT_EQ(1.0f, world->getSpeed());
    EXPECT_EQ(1, world->getUpdateRate());
    EXPECT_EQ(1, world->getSubsteps());
    EXPECT_TRUE(world->isAutoStep());
    EXPECT_EQ(PhysicsWorld::DEBUGDRAW_NONE, world->getDebugDrawMask());
}

// What one fall of a body says about the steps taken.
TEST_F(PhysicsWorldTest, RateSpeedAndSubstepsDecideWhenAndHowFarTheSpaceSteps) {
    struct Case {
        const char* name;
        int rate;
        float speed;
        int substeps;
        int updates;
        float expectedVelocity; // after the updates, gravity alone
    };
    const float dt = 1.0f / 60.0f;
    // Velocity is gravity times simulated time. Three frames at rate 3 give -98 * 3/60 = -4.9,
    // speed 2 gives -98 * 2/60 = -3.27, and four substeps of 1/240 s add up to the same -1.63 as
    // one step of 1/60 s.
    const Case cases[] = {
        {"two of three updates step nothing", 3, 1, 1, 2, 0.0f},
        {"the third steps all three frames", 3, 1, 1, 3, -98.0f * (3 * dt)},
        {"speed scales the step", 1, 2, 1, 1, -98.0f * 2 * dt},
        {"substeps split it", 1, 1, 4, 1, -98.0f * dt},
    };
    for (const Case& c : cases) {
        // A scene for each case, so that neither the count of updates nor a velocity carries over
        // from the case before.
        RefPtr<Scene> own(Scene::createWithPhysics());
        PhysicsWorld* w = own->getPhysicsWorld();
        w->setUpdateRate(c.rate);
        w->setSpeed(c.speed);
        w->setSubsteps(c.substeps);
        Node* node = Node::create();
        node->setPhysicsBody(PhysicsBody::create());
        own->addChild(node);
        // Puts the body into the space without counting towards the rate; the updates counted
        // below start from here.
        w->update(0);
        for (int i = 0; i < c.updates; ++i) {
            w->update(dt);
        }
        EXPECT_NEAR(c.expectedVelocity, node->getPhysicsBody()->getVelocity().y, 1e-4) << c.name;
    }
}

TEST_F(PhysicsWorldTest, EachBodyUpdatesAfterEverySubstep) {
    world->setSubsteps(4);
    PhysicsBody* body = place(PhysicsBody::create());
    body->setLinearDamping(6);
    world->update(0);
    const float dt = 0.1f;
    world->update(dt);
    // One substep is time * speed / substeps: 0.1 * 1 / 4 = 0.025 s.
    const float h = dt * 1.0f / 4.0f;
    double v = 0;
    for (int i = 0; i < 4; ++i) {
        // Gravity first, then damping, in every substep. Each one adds -2.45 and keeps 0.85 of the
        // sum: -2.08, -3.85, -5.36, -6.64. Damping applied once for the whole update would leave
        // -9.8 * 0.4 = -3.92, so the result shows how often the body was updated.
        v += -98.0 * h;
        v *= 1.0 - h * 6.0;
    }
    EXPECT_NEAR(v, body->getVelocity().y, 1e-4);
}

TEST_F(PhysicsWorldTest, AZeroUpdateMovesPendingBodiesButNeitherStepsNorCounts) {
    world->setUpdateRate(2);
    PhysicsBody* body = place(PhysicsBody::create(), Vec2(5, 7));
    EXPECT_FALSE(inSpace(body));
    world->update(0);
    EXPECT_TRUE(inSpace(body));
    EXPECT_EQ(Vec2(5, 7), body->getPosition()) << "the node's place pushed in";
    // With rate 2 this is the first update that counts, so nothing steps yet. Had update(0)
    // counted, this would be the second and the body would already be falling.
    world->update(1.0f / 60);
    EXPECT_EQ(Vec2::ZERO, body->getVelocity()) << "the zero update did not count";
    world->update(1.0f / 60);
    EXPECT_LT(body->getVelocity().y, 0.0f);
}

TEST_F(PhysicsWorldTest, SubstepsAboveOneForceTheRateToOneAndZeroChangesNothing) {
    world->setUpdateRate(5);
    world->setSubsteps(3);
    EXPECT_EQ(1, world->getUpdateRate());
    world->setSubsteps(0);
    EXPECT_EQ(3, world->getSubsteps());
}

TEST_F(PhysicsWorldTest, AManualStepNeedsAutomaticSteppingOffAndStepsExactlyItsTime) {
    PhysicsBody* body = place(PhysicsBody::create());
    // A manual step must ignore the speed: the velocity below is -98 * 0.1 = -9.8, where a scaled
    // step would give -29.4.
    world->setSpeed(3);
    LogCapture log;
    world->step(0.1f);
    EXPECT_TRUE(log.contains("Physics Warning: You need to close auto step( setAutoStep(false) ) first"));
    EXPECT_FALSE(inSpace(body)) << "untouched";
    world->setAutoStep(false);
    // The body has seen no update() so far, so this step must also bring it in from the queue
    // before simulating.
    world->step(0.1f);
    EXPECT_NEAR(-9.8f, body->getVelocity().y, 1e-5);
}

TEST_F(PhysicsWorldTest, BodiesEnterOnlyAtTheNextUpdateAndOnlyOnce) {
    PhysicsBody* body = place(PhysicsBody::create());
    EXPECT_EQ(world, body->getWorld());
    // The body is already queued through its node; adding it again must not list it twice.
    world->addBody(body);
    EXPECT_EQ(1, world->getAllBodies().size());
    // Another world takes it away.
    RefPtr<Scene> other(Scene::createWithPhysics());
    // A body has one world at a time: joining the second takes it off the first one's list at
    // once, although its node stays in the first scene.
    other->getPhysicsWorld()->addBody(body);
    EXPECT_EQ(0, world->getAllBodies().size());
    EXPECT_EQ(other->getPhysicsWorld(), body->getWorld());

    PhysicsBody* passing = place(PhysicsBody::create());
    world->removeBody(passing);
    world->update(0);
    EXPECT_FALSE(inSpace(passing)) << "added and removed in one frame: never entered";
    EXPECT_FALSE(world->getAllBodies().contains(passing));
}

TEST_F(PhysicsWorldTest, ADisabledBodyIsListedButOutOfTheSpace) {
    PhysicsBody* body = PhysicsBody::createCircle(2);
    body->setEnable(false);
    place(body);
    world->update(0);
    EXPECT_TRUE(world->getAllBodies().contains(body));
    EXPECT_FALSE(inSpace(body));
    EXPECT_FALSE(chipmunk::spaceContainsShape(world->getSpace(), body->getShapes().front()->getCPShapes().front()));
    body->setEnable(true);
    world->update(0);
    EXPECT_TRUE(inSpace(body));
    // No update follows before the check, unlike enabling, which was given one.
    body->setEnable(false);
    EXPECT_FALSE(inSpace(body)) << "a removal outside a step happens at once";
}

TEST_F(PhysicsWorldTest, RemovingByTagTakesTheFirstAddedOnly) {
    PhysicsBody* first = place(PhysicsBody::create());
    PhysicsBody* second = place(PhysicsBody::create());
    first->setTag(7);
    second->setTag(7);
    EXPECT_EQ(first, world->getBody(7));
    world->removeBody(7);
    EXPECT_EQ(nullptr, first->getWorld());
    EXPECT_EQ(world, second->getWorld());
    LogCapture log;
    world->removeBody(first);
    EXPECT_TRUE(log.contains("Physics Warnning: this body doesn't belong to this world"));
}

TEST_F(PhysicsWorldTest, StaticAndDynamicSwitchingInsideTheWorldKeepsTheBodySimulatedWhileDynamic) {
    PhysicsBody* body = place(PhysicsBody::createBox(Size(2, 2)));
    PhysicsBody* edge = place(PhysicsBody::createEdgeSegment(Vec2(-5, 0), Vec2(5, 0)), Vec2(0, -50));
    world->update(0);
    ASSERT_TRUE(inSpace(body));
    EXPECT_FALSE(inSpace(edge)) << "a static body's shapes only";
    // Chipmunk's space does not hold static bodies as bodies, so the switch takes this one out
    // immediately, without an update.
    body->setDynamic(false);
    EXPECT_FALSE(inSpace(body));
    EXPECT_TRUE(chipmunk::bodyIsStatic(body->getCPBody()));
    world->update(0.1f);
    EXPECT_EQ(Vec2::ZERO, body->getVelocity());
    for (PhysicsBody* b : {body, edge}) {
        b->setDynamic(true);
        EXPECT_TRUE(inSpace(b));
        b->getPosition();
    }
    const float before = body->getPosition().y;
    // Two updates are needed: Chipmunk moves a body by the velocity it had before the step, so
    // from rest the first update only gains speed and the second changes the position.
    world->update(0.1f);
    world->update(0.1f);
    EXPECT_LT(body->getPosition().y, before) << "falling again";
    EXPECT_LT(edge->getVelocity().y, 0.0f) << "the edge body too";
}

TEST_F(PhysicsWorldTest, AQueuedJointIsCancelledWithoutDestroyAndRefusedWithIt) {
    PhysicsBody* a = place(PhysicsBody::create());
    PhysicsBody* b = place(PhysicsBody::create());
    PhysicsJoint* joint = PhysicsJointPin::construct(a, b, Vec2::ZERO);
    world->addJoint(joint);
    LogCapture log;
    // With destroy set, a joint that is still queued is refused with a log line and stays alive,
    // which is why it can be used again in the next call.
    world->removeJoint(joint, true);
    EXPECT_TRUE(log.contains("physics warnning: the joint is not in this world, it won't be destoried utill the body "
                             "it conntect is destoried"));
    world->removeJoint(joint, false);
    world->update(0);
    EXPECT_TRUE(world->getAllJoints().empty()) << "never entered";
    EXPECT_EQ(nullptr, joint->getWorld());
    EXPECT_FALSE(a->getJoints().empty()) << "still listed: deleted with its bodies";
}

TEST_F(PhysicsWorldTest, AJointLeavesWithItsBodyWhetherQueuedOrBuilt) {
    PhysicsBody* a = place(PhysicsBody::create());
    PhysicsBody* b = place(PhysicsBody::create());
    PhysicsBody* c = place(PhysicsBody::create());
    world->update(0);
    PhysicsJoint* built = PhysicsJointDistance::construct(a, b, Vec2::ZERO, Vec2::ZERO);
    world->addJoint(built);
    world->update(0);
    ASSERT_TRUE(constraintsInSpace(built));
    PhysicsJoint* queued = PhysicsJointPin::construct(c, b, Vec2::ZERO);
    world->addJoint(queued);
    // c leaves (and is destroyed) with its joint still queued.
    c->getNode()->removeFromParent();
    // Leaving the parent is not enough to destroy c: references may still sit in the autorelease
    // pool. Clearing it ends them, so c and queued must not be touched from here on, and the
    // update below must not try to build the queued joint.
    PoolManager::getInstance()->getCurrentPool()->clear();
    world->update(0);
    EXPECT_EQ(1u, world->getAllJoints().size());
    EXPECT_EQ(1u, b->getJoints().size());
    // a leaves: the built joint goes too, though b stays.
    world->removeBody(a);
    EXPECT_TRUE(world->getAllJoints().empty());
    EXPECT_TRUE(b->getJoints().empty());
    EXPECT_TRUE(a->getJoints().empty());
}

TEST_F(PhysicsWorldTest, RemovingAllBodiesTakesTheirJointsAndARemovedJointComesBackWhole) {
    PhysicsBody* a = place(PhysicsBody::create());
    PhysicsBody* b = place(PhysicsBody::create());
    world->update(0);
    PhysicsJoint* joint = PhysicsJointGear::construct(a, b, 0, 2);
    world->addJoint(joint);
    world->update(0);
    // Takes the joint out without destroying it, so the same pointer may be added again.
    joint->removeFormWorld();
    EXPECT_FALSE(constraintsInSpace(joint));
    world->addJoint(joint);
    world->update(0);
    EXPECT_TRUE(constraintsInSpace(joint)) << "its constraints are back in the space";
    // Once, not twice: coming back must not list the joint on its body a second time.
    EXPECT_EQ(1u, a->getJoints().size());
    // Stays queued, so removeAllBodies() meets one built and one waiting joint and has to drop
    // both.
    PhysicsJoint* waiting = PhysicsJointMotor::construct(a, b, 1);
    world->addJoint(waiting);
    world->removeAllBodies();
    EXPECT_TRUE(world->getAllJoints().empty());
    EXPECT_TRUE(a->getJoints().empty());
    world->update(0); // nothing is built on the bodies that left
    EXPECT_TRUE(world->getAllJoints().empty());
}

TEST_F(PhysicsWorldTest, ChangesInsideAQueryCallbackWaitForTheSpace) {
    PhysicsBody* hit = place(PhysicsBody::createCircle(5));
    PhysicsBody* late = nullptr;
    world->update(0);
    world->queryPoint(
        [&](PhysicsWorld& w, PhysicsShape&, void*) {
            // The query locks the space while it runs. The body loses its world at once, but its
            // removal from the space is put off, so for a while getWorld() and inSpace() disagree.
            w.removeBody(hit);
            late = place(PhysicsBody::createCircle(1), Vec2(50, 50));
            return true;
        },
        Vec2(0, 0), nullptr);
    EXPECT_EQ(nullptr, hit->getWorld());
    EXPECT_TRUE(inSpace(hit)) << "the removal waits for the next update";
    EXPECT_FALSE(inSpace(late));
    world->update(0);
    EXPECT_FALSE(inSpace(hit));
    EXPECT_TRUE(inSpace(late));
}

TEST_F(PhysicsWorldTest, JointsAnswerFromTheirArgumentsUntilBuiltAndThenFromTheirConstraints) {
    PhysicsBody* a = place(PhysicsBody::create(), Vec2(0, 0));
    PhysicsBody* b = place(PhysicsBody::create(), Vec2(30, 40));
    world->update(0);
    auto* limit = PhysicsJointLimit::construct(a, b, Vec2::ZERO, Vec2::ZERO);
    EXPECT_EQ(0.0f, limit->getMin());
    // The bodies stand at (0, 0) and (30, 40), a 3-4-5 triangle: the distance is 50.
    EXPECT_FLOAT_EQ(50.0f, limit->getMax()) << "the bodies' present distance";
    // Set before there is a constraint, so the joint has to remember both values and hand them
    // over when it is built; the checks after the update read them back.
    limit->setAnchr2(Vec2(1, 2));
    limit->setMaxForce(7);
    // Node degrees and body radians run in opposite directions: 90 degrees make b's angle -pi/2,
    // and a's 0 less that is +pi/2.
    b->setRotation(90);
    auto* spring = PhysicsJointRotarySpring::construct(a, b, 10, 1);
    // Body a's angle less body b's, in radians: a quarter turn.
    EXPECT_FLOAT_EQ(1.5707964f, spring->getRestAngle());
    world->addJoint(limit);
    world->addJoint(spring);
    world->update(0);
    EXPECT_EQ(Vec2(1, 2), limit->getAnchr2());
    EXPECT_EQ(Vec2::ZERO, limit->getAnchr1());
    EXPECT_EQ(7.0, chipmunk::constraintGetMaxForce(limit->getConstraints().front()));
    EXPECT_FLOAT_EQ(1.5707964f, spring->getRestAngle()) << "now the constraint's";
    limit->setMax(20);
    EXPECT_EQ(20.0f, limit->getMax());
}

TEST_F(PhysicsWorldTest, AFixedJointNeedsBothBodiesOnNodes) {
    PhysicsBody* a = place(PhysicsBody::create());
    // No node holds this body, so the RefPtr keeps it alive for the test.
    RefPtr<PhysicsBody> loose(PhysicsBody::create());
    world->update(0);
    // No pointer to the joint is kept, since the failed build in the update deletes it.
    world->addJoint(PhysicsJointFixed::construct(a, loose.get(), Vec2(5, 5)));
    LogCapture log;
    world->update(0);
    EXPECT_TRUE(log.contains("Assert failed: the fixed joint needs both bodies on nodes"));
    EXPECT_TRUE(world->getAllJoints().empty());
    EXPECT_TRUE(a->getJoints().empty()) << "dropped from both bodies and deleted";
    EXPECT_TRUE(loose->getJoints().empty());
}

TEST_F(PhysicsWorldTest, ChangesTheSpaceCannotTakeDuringAStepAreRefused) {
    PhysicsBody* body = place(PhysicsBody::createCircle(5));
    world->update(0);
    PhysicsShape* shape = body->getShapes().front();
    LogCapture log;
    // A query locks the space just as a step does, so it serves here to try the three changes.
    // Each is refused with a logged assertion and must leave the body as it was: one shape, the
    // same one, still dynamic and in the space.
    world->queryPoint(
        [&](PhysicsWorld&, PhysicsShape&, void*) {
            body->removeShape(shape);
            body->setDynamic(false);
            body->addShape(PhysicsShapeCircle::create(1));
            return true;
        },
        Vec2(0, 0), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: A shape cannot leave a body during a step"));
    EXPECT_TRUE(log.contains("Assert failed: A body cannot change between static and dynamic during a step"));
    EXPECT_TRUE(log.contains("Assert failed: A shape cannot join a body during a step"));
    ASSERT_EQ(1, body->getShapes().size());
    EXPECT_EQ(shape, body->getShapes().front());
    EXPECT_TRUE(body->isDynamic());
    EXPECT_TRUE(inSpace(body));
}

TEST_F(PhysicsWorldTest, VelocityLimitsAndTheGravitySwitchHoldInEveryStep) {
    PhysicsBody* limited = place(PhysicsBody::create(), Vec2(0, 0));
    PhysicsBody* floating = place(PhysicsBody::create(), Vec2(100, 0));
    PhysicsBody* spinning = place(PhysicsBody::create(), Vec2(200, 0));
    limited->setVelocityLimit(10);
    floating->setGravityEnable(false);
    floating->setVelocityLimit(5);
    floating->setVelocity(Vec2(30, 40));
    spinning->setAngularVelocityLimit(2);
    spinning->setAngularVelocity(-9);
    EXPECT_EQ(10.0f, limited->getVelocityLimit());
    world->update(0);
    // Half a second of free fall would reach -49, far past the limit of 10. The floating body's
    // (30, 40) has length 50 and is scaled by 5/50 to (3, 4); the spin of -9 is cut to -2, keeping
    // its sign.
    for (int i = 0; i < 30; ++i) {
        world->update(1.0f / 60);
    }
    EXPECT_NEAR(-10.0f, limited->getVelocity().y, 1e-4) << "gravity up to the limit";
    EXPECT_NEAR(3.0f, floating->getVelocity().x, 1e-4) << "clamped to 5, in its own direction, and no fall";
    EXPECT_NEAR(4.0f, floating->getVelocity().y, 1e-4);
    EXPECT_NEAR(-2.0f, spinning->getAngularVelocity(), 1e-5);
}

} // namespace physics_world
} // namespace tess::test
