// Nodes and their 3D bodies in a physics scene run by the Director: the
// scene's world, joining it on entering, the component list's order, both
// copies (scale removed, offset applied, the parent's transform taken out,
// a zero scale), the sync flag, disabling and leaving, and the Director's
// frames stepping the world as Bullet steps the same bodies.
#include "engine/physics3d/Physics3DComponent.h"

#include "engine/2d/Node.h"
#include "engine/base/Clock.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DShape.h"
#include "engine/physics3d/Physics3DWorld.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/physics3d/Physics3DTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tess::test {
namespace physics3d_component {

void expectNear(const Vec3& expected, const Vec3& actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

Vec3 origin(const Mat4& m) {
    return Vec3(m.m[12], m.m[13], m.m[14]);
}

class Physics3DComponentTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        scene = Scene::createWithPhysics();
        ASSERT_NE(nullptr, scene);
        world = scene->getPhysics3DWorld();
        ASSERT_NE(nullptr, world);
    }
    void run() {
        director->runWithScene(scene);
        frame();
    }
    // A node with a dynamic sphere body, not yet in the scene.
    Node* bodyNode(Physics3DRigidBody** body = nullptr, const Vec3& offset = Vec3::ZERO) {
        Physics3DRigidBody* made = makeBody(Physics3DShape::createSphere(0.5f), 1.0f, Mat4::IDENTITY, true);
        if (body) {
            *body = made;
        }
        Node* node = Node::create();
        node->addComponent(Physics3DComponent::create(made, offset));
        return node;
    }
    static Physics3DComponent* componentOf(Node* node) {
        return static_cast<Physics3DComponent*>(node->getComponent(Physics3DComponent::getPhysics3DComponentName()));
    }
    const std::vector<Physics3DComponent*>& listed() const { return world->getPhysicsComponents(); }

    Scene* scene = nullptr;
    Physics3DWorld* world = nullptr;
};

TEST_F(Physics3DComponentTest, APhysicsSceneHasADefaultWorldAndAPlainSceneNone) {
    EXPECT_EQ(Vec3(0, -9.8f, 0), world->getGravity());
    EXPECT_FALSE(world->isDebugDrawEnabled());
    EXPECT_SIZE_EQ(kWidth, kHeight, scene->getContentSize());
    EXPECT_EQ(nullptr, Scene::create()->getPhysics3DWorld());
    EXPECT_EQ(nullptr, scene->getPhysics3DDebugCamera());
}

TEST_F(Physics3DComponentTest, ANodeEnteringTheSceneBringsItsBodyIntoTheWorld) {
    Physics3DRigidBody* body = nullptr;
    Node* node = bodyNode(&body);
    Physics3DComponent* component = componentOf(node);
    ASSERT_NE(nullptr, component);
    EXPECT_EQ("___Physics3DComponent___", component->getName());
    EXPECT_EQ(Physics3DComponent::BOTH_WAYS, component->getSyncFlag());
    scene->addChild(node);
    EXPECT_TRUE(world->getPhysicsObjects().empty()); // not running yet
    run();
    ASSERT_EQ(1u, world->getPhysicsObjects().size());
    EXPECT_EQ(body, world->getPhysicsObjects()[0]);
    EXPECT_EQ(world, body->getPhysicsWorld());
    EXPECT_EQ((std::vector<Physics3DComponent*>{component}), listed());
}

TEST_F(Physics3DComponentTest, AChildJoiningAfterItsParentIsListedJustBeforeIt) {
    run();
    Node* parent = bodyNode();
    Node* other = bodyNode();
    Node* child = bodyNode();
    Node* grandChild = bodyNode();
    Node* plain = Node::create(); // no component between grand child and parent
    scene->addChild(parent);
    scene->addChild(other);
    parent->addChild(plain);
    plain->addChild(grandChild);
    parent->addChild(child);
    // other went to the front; grandChild before parent; child before parent
    // again, so after grandChild.
    EXPECT_EQ((std::vector<Physics3DComponent*>{componentOf(other), componentOf(grandChild), componentOf(child),
                                                componentOf(parent)}),
              listed());
}

TEST_F(Physics3DComponentTest, TheNodeWithoutScaleAndTheOffsetPlaceTheBodyAndBack) {
    Physics3DRigidBody* body = nullptr;
    Node* node = bodyNode(&body, Vec3(0, 1, 0));
    node->setScale(2.0f);
    node->setPosition3D(Vec3(3, 4, 5));
    node->setRotationQuat(Quaternion(Vec3(0, 1, 0), 0.5f));
    scene->addChild(node);
    run();
    Physics3DComponent* component = componentOf(node);
    body->getRigidBody()->setGravity(btVector3(0, 0, 0));
    component->syncNodeToPhysics();
    const Mat4 placed = body->getWorldTransform();
    // Unscaled: each basis column has length 1.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(1.0f, Vec3(placed.m[4 * c], placed.m[4 * c + 1], placed.m[4 * c + 2]).length(), 1e-5f);
    }
    expectNear(Vec3(3, 3, 5), origin(placed)); // the offset (0, 1, 0) taken out
    // Moving the body moves the node; its scale stays.
    btTransform moved = body->getRigidBody()->getWorldTransform();
    moved.setOrigin(btVector3(-1, 2, 0));
    body->getRigidBody()->setWorldTransform(moved);
    component->syncPhysicsToNode();
    expectNear(Vec3(-1, 3, 0), node->getPosition3D());
    EXPECT_FLOAT_EQ(2.0f, node->getScaleX());
    EXPECT_FLOAT_EQ(2.0f, node->getScaleY());
    const Quaternion rotation = node->getRotationQuat();
    const Quaternion expected(Vec3(0, 1, 0), 0.5f);
    EXPECT_NEAR(std::fabs(expected.y), std::fabs(rotation.y), 1e-5f);
    EXPECT_NEAR(std::fabs(expected.w), std::fabs(rotation.w), 1e-5f);
}

TEST_F(Physics3DComponentTest, UnderAParentTheParentsTransformIsTakenOutFirst) {
    Physics3DRigidBody* body = nullptr;
    Node* parent = Node::create();
    parent->setPosition3D(Vec3(10, 0, 0));
    Node* node = bodyNode(&body);
    node->setPosition3D(Vec3(1, 2, 3));
    parent->addChild(node);
    scene->addChild(parent);
    run();
    Physics3DComponent* component = componentOf(node);
    component->syncNodeToPhysics();
    expectNear(Vec3(11, 2, 3), origin(body->getWorldTransform()));
    component->syncPhysicsToNode();
    expectNear(Vec3(1, 2, 3), node->getPosition3D());
}

// A node scaled to zero along an axis: the body still gets a rotation, not
// a basis of infinities.
TEST_F(Physics3DComponentTest, AZeroScaleGivesTheBodyAFiniteRotation) {
    struct Case {
        float sx, sy, sz;
    };
    for (const Case c : {Case{0, 1, 1}, Case{1, 0, 2}, Case{0, 0, 1}, Case{0, 0, 0}}) {
        Physics3DRigidBody* body = nullptr;
        Node* node = bodyNode(&body);
        node->setRotationQuat(Quaternion(Vec3(0, 0, 1), 0.3f));
        node->setScaleX(c.sx);
        node->setScaleY(c.sy);
        node->setScaleZ(c.sz);
        node->setPosition3D(Vec3(1, 1, 1));
        scene->addChild(node);
        componentOf(node)->addToPhysicsWorld(world);
        componentOf(node)->syncNodeToPhysics();
        const btMatrix3x3& basis = body->getRigidBody()->getWorldTransform().getBasis();
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col) {
                EXPECT_TRUE(std::isfinite(basis[r][col]));
            }
        }
        EXPECT_NEAR(1.0f, basis.determinant(), 1e-5f);
        expectNear(Vec3(1, 1, 1), convertbtVector3ToVec3(body->getRigidBody()->getWorldTransform().getOrigin()));
    }
}

TEST_F(Physics3DComponentTest, WithNoSyncTheWorldNeitherPlacesTheBodyNorMovesTheNode) {
    Physics3DRigidBody* body = nullptr;
    Node* node = bodyNode(&body);
    node->setPosition3D(Vec3(0, 5, 0));
    componentOf(node)->setSyncFlag(Physics3DComponent::NONE);
    scene->addChild(node);
    run();
    for (int i = 0; i < 10; ++i) {
        scene->stepPhysicsAndNavigation(1.0f / 60);
    }
    expectNear(Vec3(0, 5, 0), node->getPosition3D());
    EXPECT_LT(body->getWorldTransform().m[13], 0.0f); // it fell from the origin
}

TEST_F(Physics3DComponentTest, DisablingTakesTheBodyOutAndLeavingTheSceneKeepsItOut) {
    Physics3DRigidBody* body = nullptr;
    Node* node = bodyNode(&body);
    scene->addChild(node);
    run();
    Physics3DComponent* component = componentOf(node);
    component->setEnabled(false);
    EXPECT_TRUE(world->getPhysicsObjects().empty());
    EXPECT_EQ(nullptr, body->getPhysicsWorld());
    component->setEnabled(false); // again: nothing
    EXPECT_TRUE(world->getPhysicsObjects().empty());
    component->setEnabled(true);
    EXPECT_EQ(1u, world->getPhysicsObjects().size());
    EXPECT_EQ(world, body->getPhysicsWorld());

    node->retain();
    node->removeFromParent();
    EXPECT_TRUE(world->getPhysicsObjects().empty());
    EXPECT_TRUE(listed().empty());
    scene->addChild(node); // entering again does not rejoin by itself
    EXPECT_TRUE(world->getPhysicsObjects().empty());
    component->setEnabled(true);
    component->addToPhysicsWorld(world);
    EXPECT_EQ(1u, world->getPhysicsObjects().size());
    EXPECT_EQ(1u, listed().size());
    node->release();
}

// A component removed from its running node and destroyed leaves the list.
TEST_F(Physics3DComponentTest, ADestroyedComponentIsNoLongerStepped) {
    Node* node = bodyNode();
    scene->addChild(node);
    run();
    ASSERT_EQ(1u, listed().size());
    node->removeComponent(componentOf(node));
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(listed().empty());
    scene->stepPhysicsAndNavigation(1.0f / 60); // ASan: nothing dangling
}

// The Director's frames step the scene's world with the frame's time; the
// nodes follow bodies that fall exactly as in Bullet.
TEST_F(Physics3DComponentTest, DirectorFramesStepTheWorldAsBulletSteps) {
    Clock::setManual(1'000'000'000'000, 1'000'000);
    Physics3DRigidBody* body = nullptr;
    Node* node = bodyNode(&body);
    node->setPosition3D(Vec3(0, 10, 0));
    scene->addChild(node);
    run(); // joins; the first frame's time is zero

    RawBulletWorld raw;
    btRigidBody* reference = raw.addBody(body->getShape()->getbtShape(), 1.0f, translation(0, 10, 0));
    reference->setActivationState(DISABLE_DEACTIVATION);
    for (int i = 0; i < 30; ++i) {
        Clock::advance(20'000); // 20 ms frames
        frame();
        // What the component does before each step: the node places the body.
        raw.step(0.02f);
    }
    Clock::useSystem();
    expectSameTransform(reference->getWorldTransform(), body->getWorldTransform());
    EXPECT_NEAR(reference->getWorldTransform().getOrigin().y(), node->getPosition3D().y, 1e-4f);
    EXPECT_LT(node->getPosition3D().y, 9.0f);
}

} // namespace physics3d_component
} // namespace tess::test
