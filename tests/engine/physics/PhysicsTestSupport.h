// A physics scene in the Director's test window with the engine clock in
// the test's hands: step() is one frame of 1/60 s, and place() puts a body
// on a new node of the scene.
#pragma once

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <gtest/gtest.h>

namespace tess::test {

class PhysicsSceneGLTest : public DirectorGLTest {
protected:
    static constexpr int64_t kFrameMicros = 16667;

    void SetUp() override {
        DirectorGLTest::SetUp();
        director->setProjection(Director::Projection::_2D);
        Clock::setManual(1000000000LL * 1000000LL, 0);
        scene = Scene::createWithPhysics();
        ASSERT_NE(nullptr, scene);
        world = scene->getPhysicsWorld();
        ASSERT_NE(nullptr, world);
    }
    void TearDown() override {
        Clock::useSystem();
        DirectorGLTest::TearDown();
    }
    // One frame of 1/60 s after the first (which has no time).
    void step() {
        Clock::advance(kFrameMicros);
        frame();
    }
    PhysicsBody* place(PhysicsBody* body, const Vec2& at) {
        Node* node = Node::create();
        node->setPosition(at);
        node->setPhysicsBody(body);
        scene->addChild(node);
        return body;
    }

    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
};

} // namespace tess::test
