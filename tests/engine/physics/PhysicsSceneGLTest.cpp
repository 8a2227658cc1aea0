// A scene created with physics steps its 2-D world every frame through the
// Director, and nodes and bodies hand their transforms to each other: the
// scene graph's physics hooks.
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/Clock.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "tests/engine/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::test {
namespace physics_scene {

// Puts nodes with bodies into a scene, runs it through the director and checks positions on both
// sides of the link between node and body. The usual order is to build the tree, call
// runWithScene() and frame() so that the bodies take their nodes' places, then change a node or a
// body and call step(). Node changes reach the body through the parents' transforms, and body
// movement comes back in the parent's space. Other tests follow a body as its node is attached,
// detached or placed in a scene without physics. Most expected values rest on a step of 1/60
// second.
class PhysicsSceneTest : public PhysicsSceneGLTest {
protected:
    static Node* nodeAt(float x, float y) {
        Node* node = Node::create();
        node->setPosition(x, y);
        return node;
    }
};

TEST_F(PhysicsSceneTest, TheDirectorStepsTheBodiesEveryFramePausedOrNotAndTheNodesFollow) {
    Node* ball = nodeAt(100, 300);
    ball->setPhysicsBody(PhysicsBody::createCircle(10));
    scene->addChild(ball);
    director->runWithScene(scene);
    frame();
    EXPECT_EQ(world, ball->getPhysicsBody()->getWorld());

    std::vector<float> heights;
    for (int i = 0; i < 4; ++i) {
        step();
        heights.push_back(ball->getPositionY());
        EXPECT_FLOAT_EQ(ball->getPhysicsBody()->getPosition().y, ball->getPositionY());
        EXPECT_FLOAT_EQ(100.0f, ball->getPositionX());
    }
    for (size_t i = 1; i < heights.size(); ++i) {
        EXPECT_LT(heights[i], heights[i - 1]) << "falling faster each frame";
        // Each drop has to be larger than the one before. Heights of 300, 299 and 297 would pass
        // with changes of -1 and -2; the first change has no predecessor and is compared with 0.
        EXPECT_LT(heights[i] - heights[i - 1], i > 1 ? heights[i - 1] - heights[i - 2] : 0.0f);
    }
    director->pause();
    step(); // restarting the animation makes this frame's time 0
    // Read after the frame of time 0, so the drop checked below comes from the paused step alone.
    const float before = ball->getPositionY();
    step();
    EXPECT_LT(ball->getPositionY(), before) << "physics steps while the director is paused";
}

TEST_F(PhysicsSceneTest, ABodyFollowsItsNodeUnderAMovedRotatedScaledParent) {
    // Without gravity the body moves just because of its node, and the expected places are exact
    // sums.
    world->setGravity(Vec2::ZERO);
    Node* parent = nodeAt(100, 50);
    parent->setRotation(90);
    parent->setScale(2);
    Node* child = nodeAt(10, 0);
    // Kept in a variable because the parent's scale has to reach the shape too: 4 by 2 becomes 8
    // by 4 under a scale of 2.
    auto* box = PhysicsShapeBox::create(Size(4, 2));
    PhysicsBody* body = PhysicsBody::create();
    body->addShape(box);
    child->setPhysicsBody(body);
    parent->addChild(child);
    scene->addChild(parent);
    director->runWithScene(scene);
    frame();
    // (10, 0) scaled by 2 and turned a quarter clockwise: (0, -20).
    EXPECT_NEAR(100.0f, body->getPosition().x, 1e-4);
    EXPECT_NEAR(30.0f, body->getPosition().y, 1e-4);
    EXPECT_NEAR(90.0f, body->getRotation(), 1e-4);
    EXPECT_NEAR(8.0f, box->getSize().width, 1e-4);
    EXPECT_NEAR(4.0f, box->getSize().height, 1e-4);

    // Moves the parent alone, with the child untouched. The body has to follow on the next step: x
    // becomes 200 + 0 and y stays 50 - 20 = 30.
    parent->setPosition(200, 50);
    step();
    EXPECT_NEAR(200.0f, body->getPosition().x, 1e-4);
    EXPECT_NEAR(30.0f, body->getPosition().y, 1e-4);
    // The node keeps its own place: the body came from it.
    EXPECT_NEAR(10.0f, child->getPositionX(), 1e-4);
    EXPECT_NEAR(0.0f, child->getPositionY(), 1e-4);
}

TEST_F(PhysicsSceneTest, ANodeTakesItsBodysMoveAndTurnAfterAStep) {
    world->setGravity(Vec2::ZERO);
    Node* parent = nodeAt(50, 0);
    Node* child = nodeAt(10, 20);
    child->setPhysicsBody(PhysicsBody::createCircle(5));
    parent->addChild(child);
    scene->addChild(parent);
    director->runWithScene(scene);
    frame();
    PhysicsBody* body = child->getPhysicsBody();
    // Set after the first frame, so exactly one step acts on it. The body starts at (50 + 10, 20)
    // and moves 60 / 60 = 1 to x = 61, which is 61 - 50 = 11 for the child.
    body->setVelocity(Vec2(60, 0));
    // The library counts angles counter-clockwise and nodes clockwise, so a negative speed gives a
    // positive rotation: 180 degrees a second over 1/60 second is 3 degrees.
    body->setAngularVelocity(-3.14159265f); // clockwise, half a turn per second
    step();
    // One step of the frame's time, back in the parent's space.
    EXPECT_NEAR(61.0f, body->getPosition().x, 1e-3);
    EXPECT_NEAR(11.0f, child->getPositionX(), 1e-3);
    EXPECT_NEAR(20.0f, child->getPositionY(), 1e-3);
    EXPECT_NEAR(3.0f, child->getRotation(), 1e-3);
    // This flag marks node changes that the bodies have still to take over. Setting it for a move
    // that came from the body would send the result back to its source.
    EXPECT_FALSE(world->isUpdateBodyTransform()) << "a node moved by its body pushes nothing back";
}

// A batch node never visits its children: it moves a child with a body
// where the body went when it draws.
TEST_F(PhysicsSceneTest, ABatchedSpriteTakesItsBodysMoveWhenTheBatchDraws) {
    world->setGravity(Vec2::ZERO);
    // Four bytes for each of the 8 by 8 pixels, all 255, an opaque white image.
    const std::vector<uint8_t> pixels(8 * 8 * 4, 255);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<int64_t>(pixels.size()),
                                      Texture2D::PixelFormat::RGBA8888, 8, 8, Size(8, 8)));
    texture->autorelease();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 4);
    ASSERT_NE(nullptr, batch);
    batch->setPosition(50, 0);
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(nullptr, sprite);
    // With the batch at (50, 0) the body starts at (60, 20), the same numbers as in the test with
    // plain nodes.
    sprite->setPosition(10, 20);
    sprite->setPhysicsBody(PhysicsBody::createCircle(5));
    batch->addChild(sprite);
    scene->addChild(batch);
    director->runWithScene(scene);
    frame();
    PhysicsBody* body = sprite->getPhysicsBody();
    body->setVelocity(Vec2(60, 0));
    step();
    EXPECT_NEAR(61.0f, body->getPosition().x, 1e-3);
    EXPECT_NEAR(11.0f, sprite->getPositionX(), 1e-3);
    EXPECT_NEAR(20.0f, sprite->getPositionY(), 1e-3);
    // The quad drawn is the sprite's new place (its centre, in the batch's space).
    const V3F_C4B_T2F_Quad quad = batch->getTextureAtlas()->getQuads()[0];
    // The middle of two opposite corners is the centre. A quad 8 wide around x = 11 runs from 7 to
    // 15; 61 here would mean the batch's own position had been added.
    EXPECT_NEAR(11.0f, (quad.bl.vertices.x + quad.tr.vertices.x) / 2, 1e-3);
}

TEST_F(PhysicsSceneTest, ABodyGivenToASecondNodeLeavesTheFirstAndBothSubtreesCountRight) {
    Node* first = Node::create();
    Node* firstChild = Node::create();
    first->addChild(firstChild);
    Node* second = Node::create();
    Node* secondChild = Node::create();
    second->addChild(secondChild);
    scene->addChild(first);
    scene->addChild(second);
    director->runWithScene(scene);
    PhysicsBody* body = PhysicsBody::createCircle(3);
    firstChild->setPhysicsBody(body);
    // No explicit removal from the first child: the second call alone has to undo the first link,
    // as the next three checks show.
    secondChild->setPhysicsBody(body);
    EXPECT_EQ(nullptr, firstChild->getPhysicsBody());
    EXPECT_EQ(body, secondChild->getPhysicsBody());
    EXPECT_EQ(secondChild, body->getNode());
    frame();
    // The frame has to clear the mark left by building the tree, or the checks below could not
    // tell which node set it.
    ASSERT_FALSE(world->isUpdateBodyTransform());
    // The counts show in what marks the world: only a subtree with a body.
    first->setPosition(5, 5);
    // A count left behind on the first branch after the body moved away would set the mark here.
    EXPECT_FALSE(world->isUpdateBodyTransform());
    second->setPosition(5, 5);
    EXPECT_TRUE(world->isUpdateBodyTransform());
    // The body changed nodes while the scene was running and must be in the world once, not once
    // for each node.
    EXPECT_EQ(1, world->getAllBodies().size());
}

TEST_F(PhysicsSceneTest, ADetachedChildsBodiesLeaveTheWorldAndStayOnTheirNodes) {
    Node* branch = Node::create();
    Node* leaf = Node::create();
    leaf->setPhysicsBody(PhysicsBody::createBox(Size(2, 2)));
    branch->addChild(leaf);
    scene->addChild(branch);
    director->runWithScene(scene);
    frame();
    PhysicsBody* body = leaf->getPhysicsBody();
    ASSERT_EQ(world, body->getWorld());
    // Holds the branch through its removal. Without this reference the parent might drop the last
    // one and destroy the branch along with the leaf and body checked below.
    RefPtr<Node> keep(branch);
    branch->removeFromParent();
    // The body sits one level below the removed node, so the removal has to reach down the
    // subtree. It happens at once, with no frame in between.
    EXPECT_EQ(nullptr, body->getWorld());
    EXPECT_EQ(0, world->getAllBodies().size());
    EXPECT_EQ(body, leaf->getPhysicsBody());
    // Added again, the subtree's body joins again.
    scene->addChild(branch);
    EXPECT_EQ(world, body->getWorld());
}

TEST_F(PhysicsSceneTest, APlainSceneAddsNoBodyAnywhere) {
    Scene* plain = Scene::create();
    EXPECT_EQ(nullptr, plain->getPhysicsWorld());
    Node* node = Node::create();
    // A body can be attached without a world. It then stays where its node is, and the node keeps
    // its default height of 0 through both frames.
    node->setPhysicsBody(PhysicsBody::createCircle(4));
    plain->addChild(node);
    director->runWithScene(plain);
    frame();
    step();
    EXPECT_EQ(nullptr, node->getPhysicsBody()->getWorld());
    EXPECT_FLOAT_EQ(0.0f, node->getPositionY()) << "nothing steps it";
}

TEST_F(PhysicsSceneTest, UnsupportedChangesOfANodeWithABodyWarnAndStillApply) {
    Node* node = Node::create();
    node->setPhysicsBody(PhysicsBody::create());
    struct Case {
        std::function<void()> change;
        const char* what;
    };
    // Each change is paired with the method name expected in the warning. The node is in no scene,
    // so having a body is enough to cause it.
    const Case cases[] = {
        {[&] { node->setScaleZ(2); }, "setScaleZ"},
        {[&] { node->setSkewX(3); }, "setSkewX"},
        {[&] { node->setSkewY(3); }, "setSkewY"},
        {[&] { node->setRotationSkewX(4); }, "setRotationSkewX"},
        {[&] { node->setRotationSkewY(5); }, "setRotationSkewY"},
        {[&] { node->setRotation3D(Vec3(1, 2, 3)); }, "setRotation3D"},
    };
    for (const Case& c : cases) {
        // A new capture for each change, so that a warning from an earlier row cannot satisfy this
        // one.
        LogCapture log;
        c.change();
        EXPECT_TRUE(log.contains(std::string("Node WARNING: PhysicsBody doesn't support ") + c.what)) << c.what;
    }
    // The warning does not refuse the change: the values set above are still stored.
    EXPECT_FLOAT_EQ(2.0f, node->getScaleZ());
    EXPECT_FLOAT_EQ(3.0f, node->getSkewX());
    LogCapture quiet;
    // A second node without a body makes the same call, which ties the warning to the body and not
    // to the method.
    Node::create()->setScaleZ(2);
    EXPECT_TRUE(quiet.lines().empty()) << "no body, no warning";
}

} // namespace physics_scene
} // namespace tess::test
