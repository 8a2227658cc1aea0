// The 3D physics objects over Bullet: what a description makes of a rigid
// body (static or dynamic, inertia, sleeping), the activation states and
// flags the setters write, the constraint list, colliders and their trigger
// flag, the conversions between engine and Bullet values, and the version.
#include "engine/physics3d/Physics3DConstraint.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DShape.h"
#include "tests/engine/physics3d/Physics3DTestSupport.h"
#include "tests/support/LogCapture.h"

#include <LinearMath/btScalar.h>
#include <gtest/gtest.h>

#include <string>

namespace tess::test {
namespace physics3d_object {

using Physics3DObjectTest = Physics3DTest;

// The same description is built at three masses. Zero makes a static body that keeps the inertia
// it was given. Any other mass, even the negative one, has the inertia worked out from the shape
// and the given (3, 5, 7) ignored.
TEST_F(Physics3DObjectTest, MassDecidesBetweenGivenAndComputedInertia) {
    Physics3DShape* box = Physics3DShape::createBox(Vec3(2, 1, 4));
    struct Case {
        float mass;
        bool isStatic;
    };
    for (const Case c : {Case{0.0f, true}, Case{2.0f, false}, Case{-1.0f, false}}) {
        SCOPED_TRACE(c.mass);
        Physics3DRigidBodyDes des;
        des.mass = c.mass;
        des.localInertia = Vec3(3, 5, 7);
        des.shape = box;
        des.startTransform = translationMat4(1, 2, 3);
        Physics3DRigidBody* body = Physics3DRigidBody::create(&des);
        ASSERT_NE(nullptr, body);
        EXPECT_EQ(Physics3DObject::ObjType::RIGID_BODY, body->getObjType());
        // Starts as the described inertia and is overwritten only for a nonzero mass. Mass 0
        // therefore expects inverses of 1/3, 1/5 and 1/7, while mass 2 on this 2 x 1 x 4 box has
        // about 2/12 * (1 + 16) = 2.83 on x instead of 3.
        btVector3 expected(3, 5, 7);
        if (c.mass != 0.0f) {
            box->getbtShape()->calculateLocalInertia(c.mass, expected);
        }
        const btVector3 inverse = body->getRigidBody()->getInvInertiaDiagLocal();
        for (int axis = 0; axis < 3; ++axis) {
            // Bullet stores inverses and uses 0 for an axis with zero inertia. It does the same
            // float division, so exact equality holds.
            EXPECT_EQ(expected[axis] != 0.0f ? 1.0f / expected[axis] : 0.0f, inverse[axis]);
        }
        // Bullet marks a body static only when its mass is exactly 0, so mass -1 stays dynamic
        // with an inverse mass of -1.
        EXPECT_EQ(c.isStatic, body->getRigidBody()->isStaticObject());
        EXPECT_EQ(c.mass != 0.0f ? 1.0f / c.mass : 0.0f, body->getInvMass());
        expectSameTransform(translation(1, 2, 3), body->getWorldTransform());
        EXPECT_EQ(box, body->getShape());
    }
}

TEST_F(Physics3DObjectTest, ADescriptionWithoutAShapeMakesNothing) {
    Physics3DRigidBodyDes bodyDes;
    // The mass is set so that the shape is the one thing lacking; a nonzero mass needs a shape to
    // compute the inertia from.
    bodyDes.mass = 1.0f;
    EXPECT_EQ(nullptr, Physics3DRigidBody::create(&bodyDes));
    Physics3DColliderDes colliderDes;
    EXPECT_EQ(nullptr, Physics3DCollider::create(&colliderDes));
}

TEST_F(Physics3DObjectTest, ActivationStatesAndTheKinematicFlag) {
    Physics3DShape* sphere = Physics3DShape::createSphere(1.0f);
    Physics3DRigidBody* sleepy = makeBody(sphere, 1.0f, Mat4::IDENTITY);
    EXPECT_EQ(ACTIVE_TAG, sleepy->getRigidBody()->getActivationState()); // Bullet's own start
    Physics3DRigidBody* awake = makeBody(sphere, 1.0f, Mat4::IDENTITY, true);
    EXPECT_EQ(DISABLE_DEACTIVATION, awake->getRigidBody()->getActivationState());

    // This needs the body that may sleep: Bullet's setActivationState leaves a body in
    // DISABLE_DEACTIVATION as it is.
    sleepy->setActive(false);
    EXPECT_EQ(WANTS_DEACTIVATION, sleepy->getRigidBody()->getActivationState());
    sleepy->setActive(true);
    EXPECT_EQ(ACTIVE_TAG, sleepy->getRigidBody()->getActivationState());

    awake->setKinematic(true);
    EXPECT_TRUE(awake->isKinematic());
    EXPECT_EQ(DISABLE_DEACTIVATION, awake->getRigidBody()->getActivationState());
    // Leaving kinematic mode does not restore the described disableSleep: the body ends in
    // ACTIVE_TAG and may sleep again. Bullet gives up DISABLE_DEACTIVATION only through
    // forceActivationState, so a plain setActivationState would fail the last check.
    awake->setKinematic(false);
    EXPECT_FALSE(awake->isKinematic());
    EXPECT_EQ(ACTIVE_TAG, awake->getRigidBody()->getActivationState());
}

TEST_F(Physics3DObjectTest, PropertiesReachBulletAndComeBack) {
    Physics3DRigidBody* body = makeBody(Physics3DShape::createSphere(1.0f), 1.0f, Mat4::IDENTITY);
    body->setLinearVelocity(Vec3(1, 2, 3));
    body->setAngularVelocity(Vec3(-1, 0, 1));
    body->setLinearFactor(Vec3(1, 0, 1));
    // One number stands for all three axes, read back below as (0.5, 0.5, 0.5).
    body->setAngularFactor(0.5f);
    body->setDamping(0.25f, 0.75f);
    // The body is in no world here. Bullet's addRigidBody gives a dynamic body the world's
    // gravity, which would replace this value.
    body->setGravity(Vec3(0, -1, 0));
    body->setFriction(0.3f);
    body->setRollingFriction(0.1f);
    body->setRestitution(0.8f);
    body->setHitFraction(0.5f);
    body->setCcdMotionThreshold(0.2f);
    body->setCcdSweptSphereRadius(0.4f);
    // y stays 2 although the linear factor's y is 0: Bullet applies the factor to forces and
    // impulses, not to a velocity that is set directly.
    EXPECT_EQ(Vec3(1, 2, 3), body->getLinearVelocity());
    EXPECT_EQ(Vec3(-1, 0, 1), body->getAngularVelocity());
    EXPECT_EQ(Vec3(1, 0, 1), body->getLinearFactor());
    EXPECT_EQ(Vec3(0.5f, 0.5f, 0.5f), body->getAngularFactor());
    EXPECT_EQ(0.25f, body->getLinearDamping());
    EXPECT_EQ(0.75f, body->getAngularDamping());
    EXPECT_EQ(Vec3(0, -1, 0), body->getGravity());
    EXPECT_EQ(0.3f, body->getFriction());
    EXPECT_EQ(0.1f, body->getRollingFriction());
    EXPECT_EQ(0.8f, body->getRestitution());
    EXPECT_EQ(0.5f, body->getHitFraction());
    EXPECT_EQ(0.2f, body->getCcdMotionThreshold());
    EXPECT_EQ(0.4f, body->getCcdSweptSphereRadius());
    body->applyCentralForce(Vec3(2, 0, 0));
    // Scaled by the angular factor as it is added: 3 * 0.5 = 1.5 on y. The factors must be set
    // before the force and torque for the totals below to hold.
    body->applyTorque(Vec3(0, 3, 0));
    EXPECT_EQ(Vec3(2, 0, 0), body->getTotalForce()); // the linear factor zeroes y and z only
    EXPECT_EQ(Vec3(0, 1.5f, 0), body->getTotalTorque());
    body->setMassProps(4.0f, Vec3(1, 1, 1));
    EXPECT_EQ(0.25f, body->getInvMass());
}

TEST_F(Physics3DObjectTest, TheConstraintListHoldsEachConstraintOnce) {
    Physics3DShape* box = Physics3DShape::createBox(Vec3(1, 1, 1));
    Physics3DRigidBody* body = makeBody(box, 1.0f, Mat4::IDENTITY);
    Physics3DConstraint* first = Physics3DPointToPointConstraint::create(body, Vec3(0, 1, 0));
    Physics3DConstraint* second = Physics3DHingeConstraint::create(body, Vec3(1, 0, 0), Vec3(0, 0, 1));
    Physics3DConstraint* third = Physics3DPointToPointConstraint::create(body, Vec3(0, -1, 0));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(Physics3DConstraint::ConstraintType::HINGE, second->getConstraintType());
    EXPECT_EQ(body, first->getBodyA());
    // Bullet puts a fixed body of its own on the second side of a one-body constraint; the engine
    // reports that side as null.
    EXPECT_EQ(nullptr, first->getBodyB());
    // Taken as a baseline, so the checks below count only the references the body's list takes and
    // gives back.
    const unsigned int before = first->getReferenceCount();
    body->addConstraint(first);
    // The repeated add changes neither the list nor the reference count.
    body->addConstraint(first);
    EXPECT_EQ(1u, body->getConstraintCount());
    EXPECT_EQ(before + 1, first->getReferenceCount());
    body->addConstraint(second);
    body->addConstraint(third);
    body->removeConstraint(second);
    body->removeConstraint(second); // not attached
    ASSERT_EQ(2u, body->getConstraintCount());
    EXPECT_EQ(first, body->getConstraint(0));
    EXPECT_EQ(third, body->getConstraint(1));
    // Removes by index. The suffix keeps it apart from the overload taking a constraint, since a
    // plain 0 is also a null pointer constant.
    body->removeConstraint(0u);
    EXPECT_EQ(third, body->getConstraint(0));
    // Leaving the list gave back the one reference that joining it took.
    EXPECT_EQ(before, first->getReferenceCount());

    LogCapture log;
    // One constraint is left, so index 5 is out of range: the getter logs the failed condition and
    // still returns null. The text checked below is that condition as written in the source, so
    // rewording it there breaks this test.
    EXPECT_EQ(nullptr, body->getConstraint(5));
    EXPECT_TRUE(log.contains("Assert failed: idx < _constraintList.size()"));
}

TEST_F(Physics3DObjectTest, AColliderForwardsItsDescriptionToTheGhostObject) {
    Physics3DColliderDes des;
    des.shape = Physics3DShape::createCylinder(1.0f, 2.0f);
    des.isTrigger = true;
    // Each number differs from the others, so a value forwarded to the wrong property shows up.
    des.friction = 0.2f;
    des.rollingFriction = 0.3f;
    des.restitution = 0.4f;
    des.hitFraction = 0.6f;
    des.ccdSweptSphereRadius = 0.7f;
    des.ccdMotionThreshold = 0.8f;
    Physics3DCollider* collider = Physics3DCollider::create(&des);
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(Physics3DObject::ObjType::COLLIDER, collider->getObjType());
    EXPECT_TRUE(collider->isTrigger());
    // With this flag Bullet still detects overlaps but pushes nothing apart.
    EXPECT_NE(0, collider->getGhostObject()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    EXPECT_EQ(0.2f, collider->getFriction());
    EXPECT_EQ(0.3f, collider->getRollingFriction());
    EXPECT_EQ(0.4f, collider->getRestitution());
    EXPECT_EQ(0.6f, collider->getHitFraction());
    EXPECT_EQ(0.7f, collider->getCcdSweptSphereRadius());
    EXPECT_EQ(0.8f, collider->getCcdMotionThreshold());
    EXPECT_EQ(des.shape->getbtShape(), collider->getGhostObject()->getCollisionShape());
    // The description sets no transform here, so the ghost object is expected at the identity.
    expectSameTransform(translation(0, 0, 0), collider->getWorldTransform());
    collider->setTrigger(false);
    EXPECT_FALSE(collider->isTrigger());
}

TEST_F(Physics3DObjectTest, ObjectDefaults) {
    Physics3DRigidBody* body = makeBody(Physics3DShape::createSphere(1.0f), 1.0f, Mat4::IDENTITY);
    EXPECT_EQ(0xFFFFFFFFu, body->getMask());
    EXPECT_EQ(nullptr, body->getUserData());
    EXPECT_EQ(nullptr, body->getPhysicsWorld());
    EXPECT_FALSE(body->needCollisionCallback());
    // An empty callback is enough, because the answer depends on one being set and not on what it
    // does.
    body->setCollisionCallback([](const Physics3DCollisionInfo&) {});
    EXPECT_TRUE(body->needCollisionCallback());
}

TEST_F(Physics3DObjectTest, TransformsConvertBothWaysIgnoringTheBottomRow) {
    Mat4 m;
    // Turning about a slanted axis makes m[1] and m[4] differ, so a transposed conversion cannot
    // pass.
    Mat4::createRotation(Quaternion(Vec3(1, 2, 3), 0.7f), &m);
    m.m[12] = 4;
    m.m[13] = -5;
    m.m[14] = 6;
    Mat4 scaled = m;
    scaled.m[0] *= 2; // scale passes through unchanged
    scaled.m[3] = 9;  // the bottom row is not read
    scaled.m[7] = 8;
    scaled.m[11] = 7;
    scaled.m[15] = 3;
    const btTransform transform = convertMat4TobtTransform(scaled);
    // Mat4 stores columns one after another while Bullet's basis is indexed by row first, so m[4]
    // lands in row 0, column 1 and m[1] in row 1, column 0.
    EXPECT_EQ(scaled.m[0], transform.getBasis()[0][0]);
    EXPECT_EQ(scaled.m[4], transform.getBasis()[0][1]);
    EXPECT_EQ(scaled.m[1], transform.getBasis()[1][0]);
    EXPECT_EQ(btVector3(4, -5, 6), transform.getOrigin());
    const Mat4 back = convertbtTransformToMat4(transform);
    for (int i = 0; i < 16; ++i) {
        // These four come back as 0, 0, 0, 1 whatever went in, here 9, 8, 7 and 3. The other
        // twelve must return exactly.
        const bool bottom = i == 3 || i == 7 || i == 11 || i == 15;
        EXPECT_EQ(bottom ? (i == 15 ? 1.0f : 0.0f) : scaled.m[i], back.m[i]) << i;
    }
    // Not of unit length (the squares add up to 0.95), so the equal values below also show that
    // neither conversion normalizes.
    const Quaternion q(0.1f, 0.2f, 0.3f, 0.9f);
    const Quaternion round = convertbtQuatToQuat(convertQuatTobtQuat(q));
    EXPECT_EQ(q.x, round.x);
    EXPECT_EQ(q.w, round.w);
    EXPECT_EQ(0.0f, convertVec3TobtVector3(Vec3(1, 2, 3)).w());
}

TEST_F(Physics3DObjectTest, VersionIsTheInstalledBullet) {
    const int version = btGetVersion();
    // Bullet packs its version as major * 100 + minor, so 325 reads "bullet3.25". The minor part
    // is not padded: 305 would read "bullet3.5".
    EXPECT_EQ("bullet" + std::to_string(version / 100) + "." + std::to_string(version % 100), physics3dVersion());
    // Position 0 means the string begins with this text, which ties the test to major version 3.
    EXPECT_EQ(0u, physics3dVersion().find("bullet3."));
}

} // namespace physics3d_object
} // namespace tess::test
