// Bodies: mass and moment bookkeeping, static and dynamic, the position and
// rotation exchange with their nodes, damping, and what they refuse.
#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/chipmunk/Chipmunk.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace physics_body {

// Each test makes one or more bodies, changes them and then checks the result, often twice:
// through the body's own getters and through the chipmunk object behind getCPBody(), since the two
// hold separate values in different units or precision. Objects from create() stay alive through
// the autorelease pool, so a raw pointer is good until that pool is cleared. Tests that care about
// lifetime hold a RefPtr and clear the pool themselves in mid-test. No world is involved, so
// nothing moves unless a test calls update() on the body directly.
class PhysicsBodyTest : public ::testing::Test {
protected:
    // Drops the pool's references so that objects held here by raw pointer do not live on into the
    // next test.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(PhysicsBodyTest, ANewBodyHasThePlaceholderMassAndMomentAndIsDynamic) {
    PhysicsBody* body = PhysicsBody::create();
    EXPECT_EQ(1.0f, body->getMass());
    EXPECT_EQ(200.0f, body->getMoment());
    EXPECT_EQ(0.0f, body->getDensity());
    EXPECT_TRUE(body->isDynamic());
    EXPECT_TRUE(body->isEnabled());
    EXPECT_TRUE(body->isRotationEnabled());
    EXPECT_TRUE(body->isGravityEnabled());
    EXPECT_EQ(1.0, chipmunk::bodyGetMass(body->getCPBody()));
    EXPECT_EQ(200.0, chipmunk::bodyGetMoment(body->getCPBody()));
    // -1 has all bits set: the body belongs to each category and collides with each. The contact
    // test mask is 0, so contacts go unreported until a test or game asks for them.
    EXPECT_EQ(-1, body->getCategoryBitmask());
    EXPECT_EQ(0, body->getContactTestBitmask());
    EXPECT_EQ(-1, body->getCollisionBitmask());
    EXPECT_EQ(0, body->getGroup());
}

TEST_F(PhysicsBodyTest, TheFirstShapeReplacesThePlaceholdersAndTheLastOneBringsThemBack) {
    PhysicsBody* body = PhysicsBody::createCircle(10, PhysicsMaterial(0.1f, 0, 0));
    PhysicsShape* circle = body->getShapes().front();
    EXPECT_FLOAT_EQ(circle->getMass(), body->getMass()) << "not 1 + the circle's";
    // Mass is density times area: 0.1 * pi * 10 * 10 = 31.4159.
    EXPECT_NEAR(31.4159f, body->getMass(), 1e-3);
    EXPECT_FLOAT_EQ(0.1f, body->getDensity());
    EXPECT_FLOAT_EQ(circle->getMoment(), body->getMoment());
    // A second add of the same shape must not add its mass again, or the body would weigh 62.8.
    body->addShape(circle);
    EXPECT_EQ(1, body->getShapes().size()) << "the same shape twice is one";
    EXPECT_FLOAT_EQ(circle->getMass(), body->getMass());
    body->removeShape(circle);
    EXPECT_EQ(1.0f, body->getMass());
    EXPECT_EQ(200.0f, body->getMoment());
    EXPECT_EQ(0.0f, body->getDensity());
    // 2 * 2 * density 1 gives 4. A placeholder that was added to instead of replaced would show up
    // as 5.
    body->addShape(PhysicsShapeBox::create(Size(2, 2), PhysicsMaterial(1, 0, 0)));
    EXPECT_FLOAT_EQ(4.0f, body->getMass()) << "the placeholder is replaced again";
}

TEST_F(PhysicsBodyTest, AnInfiniteMassStaysAfterItsShapeLeaves) {
    PhysicsBody* body = PhysicsBody::create();
    auto* edge = PhysicsShapeEdgeSegment::create(Vec2(0, 0), Vec2(5, 0));
    body->addShape(edge);
    EXPECT_EQ(PHYSICS_INFINITY, body->getMass());
    body->removeShape(edge);
    // Infinity minus infinity is NaN, so the edge's mass cannot be subtracted back out. The body
    // keeps infinity here, where a finite shape would have brought back 1 and 200.
    EXPECT_EQ(PHYSICS_INFINITY, body->getMass());
    EXPECT_EQ(PHYSICS_INFINITY, body->getMoment());
}

TEST_F(PhysicsBodyTest, EdgeBodiesAreStaticWithInfiniteMassAndNoVelocity) {
    PhysicsBody* body = PhysicsBody::createEdgeBox(Size(100, 50));
    EXPECT_FALSE(body->isDynamic());
    EXPECT_EQ(PHYSICS_INFINITY, body->getMass());
    // The library's side is checked with isinf, because PHYSICS_INFINITY need not be the same
    // value as the library's double infinity.
    EXPECT_TRUE(std::isinf(chipmunk::bodyGetMass(body->getCPBody())));
    EXPECT_TRUE(std::isinf(chipmunk::bodyGetMoment(body->getCPBody())));
    LogCapture log;
    body->setVelocity(Vec2(1, 0));
    EXPECT_TRUE(log.contains("physics warning: your can't set velocity for a static body."));
    body->setAngularVelocity(1);
    EXPECT_TRUE(log.contains("physics warning: your can't set angular velocity for a static body."));
    EXPECT_EQ(Vec2::ZERO, body->getVelocity());
    // The same call that was refused above now takes effect, so the refusal depends on the dynamic
    // flag and not on how the body was made.
    body->setDynamic(true);
    body->setVelocity(Vec2(1, 0));
    EXPECT_EQ(Vec2(1, 0), body->getVelocity());
}

TEST_F(PhysicsBodyTest, UntilItIsPlacedABodyReportsItsNodesWorldPosition) {
    RefPtr<Node> parent(Node::create());
    parent->setPosition(10, 0);
    Node* node = Node::create();
    node->setPosition(50, 60);
    parent->addChild(node);
    PhysicsBody* body = PhysicsBody::create();
    node->setPhysicsBody(body);
    // The parent's (10, 0) plus the node's (50, 60).
    EXPECT_EQ(Vec2(60, 60), body->getPosition());
    body->setPosition(Vec2(100, 100));
    body->setPositionOffset(Vec2(5, 0));
    // The library holds position plus offset, 100 + 5. getPosition() takes the offset off again,
    // so callers get back the 100 they set.
    EXPECT_EQ(105.0, chipmunk::bodyGetPos(body->getCPBody()).x);
    EXPECT_EQ(Vec2(100, 100), body->getPosition());
    node->setPhysicsBody(nullptr);
}

TEST_F(PhysicsBodyTest, RotationsAreClockwiseDegreesOverCounterClockwiseRadians) {
    PhysicsBody* body = PhysicsBody::create();
    body->setRotation(45);
    // 45 degrees are pi / 4 = 0.785398 radians, negated because the two sides turn in opposite
    // directions.
    EXPECT_EQ(-0.7853981633974483, chipmunk::bodyGetAngle(body->getCPBody()));
    EXPECT_EQ(45.0f, body->getRotation());
    chipmunk::bodySetAngle(body->getCPBody(), 3.141592653589793 / 2);
    EXPECT_FLOAT_EQ(-90.0f, body->getRotation());

    PhysicsBody* offset = PhysicsBody::create();
    offset->setRotationOffset(0.4f);
    EXPECT_EQ(0.0f, offset->getRotationOffset()) << "half a degree or less is ignored";
    offset->setRotationOffset(30);
    // The offset stays out of getRotation() but goes into the library's angle: -(0 + 30) degrees
    // are -0.523599 radians.
    EXPECT_EQ(0.0f, offset->getRotation());
    EXPECT_DOUBLE_EQ(-0.5235987755982988, chipmunk::bodyGetAngle(offset->getCPBody()));
}

TEST_F(PhysicsBodyTest, DampingTakesAFractionOfTheVelocityPerSecondNeverBelowZero) {
    RefPtr<Node> node(Node::create());
    PhysicsBody* body = PhysicsBody::create();
    node->setPhysicsBody(body);
    body->setLinearDamping(2);
    body->setVelocity(Vec2(8, -4));
    // The velocity is scaled by 1 - damping * time = 1 - 2 * 0.25 = 0.5.
    body->update(0.25f);
    EXPECT_EQ(Vec2(4, -2), body->getVelocity());
    // Here the factor would be 1 - 2 * 1 = -1, which would reverse the motion, so it stops at 0.
    body->update(1.0f);
    EXPECT_EQ(Vec2(0, 0), body->getVelocity());
    node->setPhysicsBody(nullptr);
}

TEST_F(PhysicsBodyTest, TorqueIsReplacedNotAdded) {
    PhysicsBody* body = PhysicsBody::create();
    body->applyTorque(5);
    body->applyTorque(5);
    EXPECT_EQ(5.0, chipmunk::bodyGetTorque(body->getCPBody()));
    // A force (0, 1) at offset (2, 0) turns the body by 2 * 1 - 0 * 0 = 2, on top of the 5 already
    // set.
    body->applyForce(Vec2(0, 1), Vec2(2, 0));
    EXPECT_EQ(7.0, chipmunk::bodyGetTorque(body->getCPBody())) << "the offset force adds its own turn";
}

TEST_F(PhysicsBodyTest, CallsTheLibraryWouldAbortOnAreRefusedAndChangeNothing) {
    LogCapture log;
    EXPECT_EQ(nullptr, PhysicsBody::create(0.0f));
    EXPECT_EQ(nullptr, PhysicsBody::create(-1.0f));
    EXPECT_TRUE(log.contains("Assert failed: Mass must be positive and non-zero."));
    EXPECT_EQ(nullptr, PhysicsBody::create(1.0f, 0.0f));
    EXPECT_TRUE(log.contains("Assert failed: Moment of Inertia must be positive and non-zero."));
    // Mass 2 and moment 3 differ from the placeholders, so a refused setter that fell back to 1 or
    // 200 would be noticed.
    PhysicsBody* body = PhysicsBody::create(2, 3);
    body->setMoment(-5);
    EXPECT_EQ(3.0f, body->getMoment());
    EXPECT_EQ(3.0, chipmunk::bodyGetMoment(body->getCPBody()));
    // The body is in no space at all, so it has nowhere to rest.
    body->setResting(true);
    EXPECT_TRUE(log.contains(
        "Assert failed: A body can rest only in a space that lets bodies sleep, outside a step"));
    EXPECT_FALSE(body->isResting());
    body->setMass(-1);
    EXPECT_EQ(2.0f, body->getMass());
}

TEST_F(PhysicsBodyTest, ADestroyedBodyLetsGoOfTheShapesOthersStillHold) {
    RefPtr<PhysicsShape> shape(PhysicsShapeCircle::create(2));
    {
        RefPtr<PhysicsBody> body(PhysicsBody::create());
        body->addShape(shape.get());
        EXPECT_EQ(body.get(), shape->getBody());
    }
    // The block's end dropped one reference to the body and the pool held the other, so the body
    // is destroyed here. The shape lives on through its RefPtr.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(nullptr, shape->getBody());
    // The library's shape keeps a body pointer of its own. It has to be moved to the shared body,
    // or it would point at freed memory.
    EXPECT_EQ(s_sharedBody, chipmunk::shapeGetBody(shape->getCPShapes().front()));
}

TEST_F(PhysicsBodyTest, AShapeMovedBetweenBodiesSurvivesTheMove) {
    RefPtr<PhysicsBody> first(PhysicsBody::create());
    RefPtr<PhysicsBody> second(PhysicsBody::create());
    {
        auto* shape = PhysicsShapeBox::create(Size(1, 1), PhysicsMaterial(3, 0, 0));
        first->addShape(shape);
    }
    PoolManager::getInstance()->getCurrentPool()->clear(); // the first body holds the only reference
    PhysicsShape* shape = first->getShapes().front();
    // Leaving the first body drops the last reference, so the second has to take its own before
    // that happens. Otherwise the shape would be freed in the middle of the move.
    second->addShape(shape);
    EXPECT_TRUE(first->getShapes().empty());
    ASSERT_EQ(1, second->getShapes().size());
    EXPECT_EQ(second.get(), shape->getBody());
    EXPECT_EQ(second->getCPBody(), chipmunk::shapeGetBody(shape->getCPShapes().front()));
    EXPECT_EQ(1.0f, first->getMass()) << "back to the placeholder";
    // 1 * 1 * density 3.
    EXPECT_EQ(3.0f, second->getMass());
}

} // namespace physics_body
} // namespace tess::test
