// Node visit and draw: drawing order around the node's own draw, hidden
// subtrees, camera masks against the visiting camera, the change flags
// passed down, normalized positions and the model-view stack.
#include "engine/2d/Node.h"
#include "engine/base/Director.h"

#include "tests/engine/2d/NodeTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using test::Journal;
using test::JNode;

class NodeVisitTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so nodes released here can still write to
    // the journal.
    void TearDown() override { test::drainAutoreleasePool(); }

    JNode* make(const std::string& name) { return JNode::create(name, &journal); }
    // A null renderer works because the journaling draw() ignores it. The identity matrix and zero
    // flags mean that any change bits seen in a draw come from the nodes themselves.
    void visit(Node* root) { root->visit(nullptr, Mat4::IDENTITY, 0); }
    // Building a tree also journals "link" entries, which would clutter the comparison.
    Journal draws() const { return test::only(journal, "draw:"); }

    Journal journal;
};

TEST_F(NodeVisitTest, NegativeChildrenDrawBeneathTheNode) {
    JNode* root = make("root");
    JNode* two = make("two");
    // The children are added out of z-order on purpose: "two" goes in before "zero" and has to be
    // drawn after it.
    two->addChild(make("two.child"));
    root->addChild(two, 2);
    root->addChild(make("zero"), 0);
    JNode* minus = make("minus");
    minus->addChild(make("minus.child"));
    root->addChild(minus, -1);
    visit(root);
    // minus's own child has z-order 0, so it is drawn over minus.
    EXPECT_EQ(draws(), (Journal{"draw:minus", "draw:minus.child", "draw:root", "draw:zero", "draw:two",
                                "draw:two.child"}));
}

TEST_F(NodeVisitTest, HiddenNodeSkipsItsWholeSubtree) {
    JNode* root = make("root");
    JNode* hidden = make("hidden");
    hidden->addChild(make("inside"));
    root->addChild(hidden);
    root->addChild(make("shown"));
    // The inner node stays visible itself; it is not drawn because the visit stops at its parent.
    hidden->setVisible(false);
    visit(root);
    EXPECT_EQ(draws(), (Journal{"draw:root", "draw:shown"}));
}

TEST_F(NodeVisitTest, CameraMaskReachesDescendantsOnlyWhenAsked) {
    Node* root = make("root");
    Node* child = make("child");
    Node* grandchild = make("grandchild");
    root->addChild(child);
    child->addChild(grandchild);
    // Without the second argument the children keep their default mask of 1.
    root->setCameraMask(2, false);
    EXPECT_EQ(root->getCameraMask(), 2);
    EXPECT_EQ(child->getCameraMask(), 1);
    root->setCameraMask(4, true);
    EXPECT_EQ(child->getCameraMask(), 4);
    EXPECT_EQ(grandchild->getCameraMask(), 4);
}

TEST_F(NodeVisitTest, MovingAParentRecomputesItsDescendants) {
    JNode* root = make("root");
    JNode* child = make("child");
    JNode* grandchild = make("grandchild");
    root->addChild(child);
    child->addChild(grandchild);
    child->setPosition(1, 2);
    grandchild->setPosition(10, 0);
    visit(root);
    // The positions add up along the chain: 0 + 1 + 10 = 11.
    EXPECT_EQ(grandchild->getModelViewTransform().m[12], 11);

    visit(root); // nothing changed: no change bits
    EXPECT_EQ(grandchild->lastDrawFlags, 0u);

    // Only the root changes. The grandchild's own matrix stays the same, so its new model-view,
    // 100 + 1 + 10 = 111, depends on the dirty bit being handed down through the child.
    root->setPosition(100, 0);
    visit(root);
    EXPECT_EQ(grandchild->lastDrawFlags & Node::FLAGS_TRANSFORM_DIRTY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(grandchild->getModelViewTransform().m[12], 111);
    EXPECT_EQ(grandchild->getModelViewTransform().m[13], 2);
}

TEST_F(NodeVisitTest, ContentSizeChangeRepositionsNormalizedChildrenOnly) {
    JNode* root = make("root");
    JNode* normalized = make("normalized");
    JNode* plain = make("plain");
    root->addChild(normalized);
    root->addChild(plain);
    root->setContentSize(Size(200, 100));
    // The fraction is resolved against the parent's size during the visit: 0.5 x 200 = 100 and
    // 0.25 x 100 = 25. After the resize it gives 0.5 x 40 = 20 and 0.25 x 80 = 20.
    normalized->setNormalizedPosition(Vec2(0.5f, 0.25f));
    plain->setPosition(3, 4);
    visit(root);
    EXPECT_EQ(normalized->getPosition(), Vec2(100, 25));

    root->setContentSize(Size(40, 80));
    visit(root);
    EXPECT_EQ(normalized->getPosition(), Vec2(20, 20));
    EXPECT_EQ(plain->getPosition(), Vec2(3, 4));
    // The size bit reaches the plain child too, although its position does not depend on it.
    EXPECT_EQ(plain->lastDrawFlags & Node::FLAGS_CONTENT_SIZE_DIRTY, Node::FLAGS_CONTENT_SIZE_DIRTY);

    // An explicit position ends the normalized one.
    normalized->setPosition(1, 1);
    // Were the normalized position still in force, this visit would move the node to (5, 2.5).
    root->setContentSize(Size(10, 10));
    visit(root);
    EXPECT_EQ(normalized->getPosition(), Vec2(1, 1));
}

TEST_F(NodeVisitTest, NormalizedPositionWithoutParentIsReported) {
    test::LogCapture log;
    JNode* orphan = make("orphan");
    orphan->setNormalizedPosition(Vec2(0.5f, 0.5f));
    visit(orphan);
    EXPECT_TRUE(log.contains("Assert failed: setNormalizedPosition() doesn't work with orphan nodes"));
    // The failed assertion is only logged, so the visit goes on and the node is still drawn.
    EXPECT_EQ(draws(), (Journal{"draw:orphan"}));
}

TEST_F(NodeVisitTest, ModelViewStackIsPushedAndPoppedAroundEachVisit) {
    Director* director = Director::getInstance();
    // The director is shared by the whole process, so depths are compared with this starting value
    // rather than with a fixed number.
    const size_t depth = director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    JNode* root = make("root");
    JNode* child = make("child");
    root->addChild(child);
    root->setPosition(7, 0);
    // The child's draw finds its own model-view on top of the stack.
    float seenX = 0;
    size_t seenDepth = 0;
    // The stack has to be read from inside the draw, since the child's matrix is popped again when
    // its visit ends.
    child->duringDraw = [&] {
        seenX = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW).m[12];
        seenDepth = director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    };
    visit(root);
    EXPECT_EQ(seenX, 7);
    // One level for the root and one for the child.
    EXPECT_EQ(seenDepth, depth + 2);
    EXPECT_EQ(director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), depth);

    // A hidden node returns early, and that path must leave the stack balanced as well.
    root->setVisible(false);
    visit(root);
    EXPECT_EQ(director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), depth);
}

TEST_F(NodeVisitTest, SortingHappensAtTheVisit) {
    JNode* root = make("root");
    JNode* a = make("a");
    JNode* b = make("b");
    root->addChild(a, 1);
    root->addChild(b, 1);
    // Both nodes move to the same order, so the tie is settled by the sequence in which they were
    // added.
    a->setLocalZOrder(2);
    b->setLocalZOrder(2);
    visit(root);
    EXPECT_EQ(draws(), (Journal{"draw:root", "draw:a", "draw:b"}));
    journal.clear();
    // The z-order value does not change, but reorderChild() counts as a new arrival and places the
    // node behind its equals.
    root->reorderChild(a, 2);
    visit(root);
    EXPECT_EQ(draws(), (Journal{"draw:root", "draw:b", "draw:a"}));
}

} // namespace
} // namespace tess
