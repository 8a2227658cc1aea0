// Shared pieces of the 3D physics tests: a Bullet world built by hand the
// way Physics3DWorld builds its own, as the reference the engine's results
// must equal exactly, and comparisons of Bullet and engine values.
#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DShape.h"
#include "engine/physics3d/Physics3DWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tess::test {

// The reference: the same pipeline, stepped with the same arguments.
struct RawBulletWorld {
    RawBulletWorld()
        : configuration(btDefaultCollisionConstructionInfo()), dispatcher(&configuration),
          world(&dispatcher, &broadphase, &solver, &configuration) {
        world.setGravity(btVector3(0.0f, -9.8f, 0.0f));
    }
    ~RawBulletWorld() {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
        }
    }
    void step(float dt) { world.stepSimulation(dt, 3, 1.0f / 60.0f); }

    // A body as Physics3DRigidBody makes one; kept by this world.
    btRigidBody* addBody(btCollisionShape* shape, float mass, const btTransform& start) {
        btVector3 inertia(0, 0, 0);
        if (mass != 0.0f) {
            shape->calculateLocalInertia(mass, inertia);
        }
        motionStates.push_back(std::make_unique<btDefaultMotionState>(start));
        btRigidBody::btRigidBodyConstructionInfo info(mass, motionStates.back().get(), shape, inertia);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    std::vector<std::unique_ptr<btDefaultMotionState>> motionStates;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

inline btTransform translation(float x, float y, float z) {
    btTransform transform;
    transform.setIdentity();
    transform.setOrigin(btVector3(x, y, z));
    return transform;
}

inline Mat4 translationMat4(float x, float y, float z) {
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

// Every element equal, bit for bit (both sides run the same float code).
inline void expectSameTransform(const btTransform& expected, const Mat4& actual) {
    const Mat4 converted = convertbtTransformToMat4(expected);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(converted.m[i], actual.m[i]) << "element " << i;
    }
}

inline void expectSameVector(const btVector3& expected, const Vec3& actual) {
    EXPECT_EQ(expected.x(), actual.x);
    EXPECT_EQ(expected.y(), actual.y);
    EXPECT_EQ(expected.z(), actual.z);
}

// An engine body with a description filled in here.
inline Physics3DRigidBody* makeBody(Physics3DShape* shape, float mass, const Mat4& start,
                                    bool disableSleep = false) {
    Physics3DRigidBodyDes des;
    des.mass = mass;
    des.shape = shape;
    des.startTransform = start;
    des.disableSleep = disableSleep;
    return Physics3DRigidBody::create(&des);
}

inline Physics3DCollider* makeCollider(Physics3DShape* shape, bool isTrigger) {
    Physics3DColliderDes des;
    des.shape = shape;
    des.isTrigger = isTrigger;
    return Physics3DCollider::create(&des);
}

// Drains the autorelease pool after each test, so what the test made is
// destroyed inside it (and checked by ASan there).
class Physics3DTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

} // namespace tess::test
