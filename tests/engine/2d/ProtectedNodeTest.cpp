// ProtectedNode: the drawing order of the two child lists, equal z-order
// and reordering among protected children, lifecycle and cleanup reaching
// both lists, the colour cascade and camera masks, removal and refusals.
#include "engine/2d/ProtectedNode.h"

#include "engine/2d/ActionInterval.h"
#include "engine/base/Scheduler.h"

#include "tests/engine/2d/NodeTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using test::Journal;
using test::JNode;
using test::JProtectedNode;

// Every node the fixture makes reports to the one journal as "event:name" strings, so a test
// checks order by comparing the whole list with a literal one. The journal also records link and
// unlink events, which is why tests either filter it with draws() or clear it just before the step
// they check.
class ProtectedNodeTest : public ::testing::Test {
protected:
    // The nodes were given a pointer to journal, so the pool is drained here, while that member
    // still exists; the fixture's members are destroyed only after TearDown.
    void TearDown() override { test::drainAutoreleasePool(); }
    JNode* make(const std::string& name) { return JNode::create(name, &journal); }
    JProtectedNode* makeProtected(const std::string& name) { return JProtectedNode::create(name, &journal); }
    Journal draws() const { return test::only(journal, "draw:"); }
    // Visits the node as a root, with no parent transform and a null renderer: these tests read
    // the journal, not pixels.
    void visit(Node* root) { root->visit(nullptr, Mat4::IDENTITY, 0); }

    Journal journal;
};

TEST_F(ProtectedNodeTest, ListsAreNotMergedByZOrder) {
    JProtectedNode* node = makeProtected("node");
    node->addChild(make("o-1"), -1);
    node->addChild(make("o2"), 2);
    // The z values overlap across the lists on purpose. A merged sort would draw p-5 before o-1
    // and o2 before p10; instead the protected children stay next to the node, inside the ordinary
    // ones.
    node->addProtectedChild(make("p-5"), -5);
    node->addProtectedChild(make("p10"), 10);
    // Added last but drawn before p10, so the protected list is sorted too. A z-order of 0 belongs
    // to the group drawn after the node.
    node->addProtectedChild(make("p0"), 0);
    visit(node);
    EXPECT_EQ(draws(), (Journal{"draw:o-1", "draw:p-5", "draw:node", "draw:p0", "draw:p10", "draw:o2"}));
}

TEST_F(ProtectedNodeTest, WithoutProtectedChildrenItDrawsLikeANode) {
    JProtectedNode* node = makeProtected("node");
    node->addChild(make("a"), 1);
    node->addChild(make("b"), -1);
    visit(node);
    EXPECT_EQ(draws(), (Journal{"draw:b", "draw:node", "draw:a"}));
}

TEST_F(ProtectedNodeTest, EqualZOrderKeepsArrivalUntilReordered) {
    JProtectedNode* node = makeProtected("node");
    JNode* first = make("first");
    node->addProtectedChild(first, 1);
    node->addProtectedChild(make("second"), 1);
    visit(node);
    EXPECT_EQ(draws(), (Journal{"draw:node", "draw:first", "draw:second"}));
    journal.clear();
    // The z-order stays 1, yet the call counts as a new arrival, so first moves behind second
    // among its equals.
    node->reorderProtectedChild(first, 1);
    visit(node);
    EXPECT_EQ(draws(), (Journal{"draw:node", "draw:second", "draw:first"}));
}

TEST_F(ProtectedNodeTest, HiddenNodeVisitsNeitherList) {
    JProtectedNode* node = makeProtected("node");
    node->addChild(make("o"));
    node->addProtectedChild(make("p"));
    node->setVisible(false);
    visit(node);
    // Empty means that the node's own draw entry is missing as well, not just those of the two
    // children.
    EXPECT_TRUE(draws().empty());
}

TEST_F(ProtectedNodeTest, ProtectedChildrenAreInvisibleToOrdinaryOperations) {
    JProtectedNode* node = makeProtected("node");
    JNode* inner = make("inner");
    node->addProtectedChild(inner, 0, 7);
    // A protected child has the node as its parent like any other child, but the ordinary count,
    // tag lookup and removal below don't see it.
    EXPECT_EQ(inner->getParent(), node);
    EXPECT_EQ(inner->getTag(), 7);
    EXPECT_EQ(node->getChildrenCount(), 0);
    EXPECT_EQ(node->getChildByTag(7), nullptr);
    node->removeAllChildren();
    EXPECT_EQ(node->getProtectedChildByTag(7), inner);
}

TEST_F(ProtectedNodeTest, LifecycleReachesProtectedChildrenAfterTheOrdinaryOnes) {
    JProtectedNode* node = makeProtected("node");
    // The protected child is added before the ordinary one, so "o" coming before "p" in each phase
    // is due to the lists and not to arrival.
    node->addProtectedChild(make("p"));
    node->addChild(make("o"));
    journal.clear();
    // The phases are called by hand in the order a running scene would go through them. In each
    // one the node reports first, then the ordinary child, then the protected one.
    node->onEnter();
    node->onEnterTransitionDidFinish();
    node->onExitTransitionDidStart();
    node->onExit();
    node->cleanup();
    EXPECT_EQ(journal, (Journal{"enter:node", "enter:o", "enter:p", "finish:node", "finish:o", "finish:p",
                                "start-exit:node", "start-exit:o", "start-exit:p", "exit:node", "exit:o", "exit:p",
                                "cleanup:node", "cleanup:o", "cleanup:p"}));
}

TEST_F(ProtectedNodeTest, AddingToARunningNodeEntersTheChild) {
    JProtectedNode* node = makeProtected("node");
    node->onEnter();
    journal.clear();
    // The node has entered but its transition has not finished, so the child gets the enter event
    // alone; "late", added after the finish, gets both at once.
    node->addProtectedChild(make("early"));
    EXPECT_EQ(journal, (Journal{"link:early", "enter:early"}));
    node->onEnterTransitionDidFinish();
    journal.clear();
    node->addProtectedChild(make("late"));
    EXPECT_EQ(journal, (Journal{"link:late", "enter:late", "finish:late"}));

    JNode* leaving = make("leaving");
    node->addProtectedChild(leaving, 0, 3);
    journal.clear();
    // Removal by tag cleans up by default. A running child first goes through both exit phases,
    // then cleanup, and loses its parent last.
    node->removeProtectedChildByTag(3);
    EXPECT_EQ(journal, (Journal{"start-exit:leaving", "exit:leaving", "cleanup:leaving", "unlink:leaving"}));
    // Balances the onEnter made by hand above, so the node is no longer running when the pool lets
    // go of it.
    node->onExit();
}

TEST_F(ProtectedNodeTest, OpacityReachesProtectedChildrenEvenWithoutCascading) {
    JProtectedNode* node = makeProtected("node");
    JNode* ordinary = make("o");
    JNode* inner = make("p");
    node->addChild(ordinary);
    node->addProtectedChild(inner);
    // Cascading is off here, so the ordinary child keeps 255, while the protected child takes 128
    // regardless.
    node->setOpacity(128);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 255);
    EXPECT_EQ(inner->getDisplayedOpacity(), 128);
    node->setColor(Color3B(100, 100, 100));
    EXPECT_EQ(ordinary->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(inner->getDisplayedColor(), Color3B(100, 100, 100));

    // Switching the cascade on applies the opacity already set, without another setOpacity call.
    node->setCascadeOpacityEnabled(true);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 128);
    // Switching it off resets the children of both lists to 255, so the protected child loses the
    // 128 it had received before cascading was ever enabled.
    node->setCascadeOpacityEnabled(false);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 255);
    EXPECT_EQ(inner->getDisplayedOpacity(), 255);
    // The on and off pair is there to trigger the same reset for colour. It whitens the child's
    // displayed colour but leaves the node's own at 100, 100, 100.
    node->setCascadeColorEnabled(true);
    node->setCascadeColorEnabled(false);
    EXPECT_EQ(inner->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(node->getDisplayedColor(), Color3B(100, 100, 100));
}

TEST_F(ProtectedNodeTest, NewProtectedChildTakesTheCascadedTint) {
    JProtectedNode* node = makeProtected("node");
    node->setCascadeColorEnabled(true);
    node->setColor(Color3B(0, 50, 200));
    JNode* inner = make("p");
    // The colour was set before this child was added and isn't set again, so the tint has to be
    // handed over by the add itself.
    node->addProtectedChild(inner);
    EXPECT_EQ(inner->getDisplayedColor(), Color3B(0, 50, 200));
}

TEST_F(ProtectedNodeTest, CameraMaskReachesBothListsOnlyWhenAsked) {
    JProtectedNode* node = makeProtected("node");
    JNode* ordinary = make("o");
    JProtectedNode* inner = makeProtected("p");
    JNode* deep = make("deep");
    // deep sits in the protected list of a node that is itself a protected child, so the mask has
    // to descend through two protected levels to reach it.
    inner->addProtectedChild(deep);
    node->addChild(ordinary);
    node->addProtectedChild(inner);
    // With false the mask stops at the node, and inner keeps its initial value of 1.
    node->setCameraMask(2, false);
    EXPECT_EQ(inner->getCameraMask(), 1);
    node->setCameraMask(4, true);
    EXPECT_EQ(ordinary->getCameraMask(), 4);
    EXPECT_EQ(inner->getCameraMask(), 4);
    EXPECT_EQ(deep->getCameraMask(), 4);
}

TEST_F(ProtectedNodeTest, RemoveAllWithoutCleanupKeepsTheChildrensTimers) {
    Scheduler* scheduler = new Scheduler();
    JProtectedNode* node = makeProtected("node");
    JNode* inner = make("p");
    // A scheduler owned by the test keeps the timer checks independent of any shared one.
    inner->setScheduler(scheduler);
    inner->schedule([](float) {}, "k");
    node->addProtectedChild(inner);
    inner->retain();
    // Without cleanup the child still leaves the list and loses its parent, but its timer "k"
    // stays scheduled.
    node->removeAllProtectedChildrenWithCleanup(false);
    EXPECT_TRUE(inner->isScheduled("k"));
    EXPECT_EQ(inner->getParent(), nullptr);
    EXPECT_TRUE(node->getProtectedChildren().empty());
    // The same child can be added again because the removal cleared its parent. The removal
    // without an argument then does clean up, which ends the timer.
    node->addProtectedChild(inner);
    node->removeAllProtectedChildren();
    EXPECT_FALSE(inner->isScheduled("k"));
    // The child remains in the autorelease pool until TearDown, so it is detached from the
    // scheduler before the test gives up its own reference to it.
    inner->setScheduler(nullptr);
    inner->release();
    scheduler->release();
}

TEST_F(ProtectedNodeTest, RefusalsAndMissingChildren) {
    test::LogCapture log;
    JProtectedNode* node = makeProtected("node");
    JNode* child = make("c");
    node->addProtectedChild(nullptr);
    node->addProtectedChild(child);
    // The child already has a parent, so this add is refused and the new z-order and tag come to
    // nothing.
    node->addProtectedChild(child, 1, 2);
    EXPECT_EQ(node->getProtectedChildByTag(Node::INVALID_TAG), nullptr);
    node->removeProtectedChildByTag(Node::INVALID_TAG);
    node->reorderProtectedChild(nullptr, 1);
    node->removeProtectedChild(make("stranger"));
    // Unlike INVALID_TAG, 7 is an acceptable tag that no child carries, so this logs "child not
    // found" and not an assertion.
    node->removeProtectedChildByTag(7);
    // One entry is left: the null and repeated adds put nothing in, and the failed removals took
    // nothing out.
    EXPECT_EQ(node->getProtectedChildren().size(), 1);
    EXPECT_TRUE(log.contains("Assert failed: Argument must be non-nil"));
    EXPECT_TRUE(log.contains("Assert failed: child already added. It can't be added again"));
    EXPECT_TRUE(log.contains("Assert failed: Invalid tag"));
    EXPECT_TRUE(log.contains("Assert failed: Child must be non-nil"));
    EXPECT_TRUE(log.contains("tess: removeChildByTag(tag = 7): child not found!"));
}

TEST_F(ProtectedNodeTest, DestructionUnlinksProtectedChildren) {
    JProtectedNode* node = makeProtected("node");
    JNode* inner = make("p");
    // The extra reference lets the child outlive the node, so its parent link can be checked
    // afterwards.
    inner->retain();
    node->addProtectedChild(inner);
    // Draining destroys the node, which nothing else holds. The child's count of 1 below is the
    // test's own reference, so neither the pool nor the dead node still holds one.
    test::drainAutoreleasePool();
    EXPECT_EQ(inner->getParent(), nullptr);
    EXPECT_EQ(inner->getReferenceCount(), 1u);
    inner->release();
}

} // namespace
} // namespace tess
