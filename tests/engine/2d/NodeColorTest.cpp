// The colour and opacity cascade: truncated products, cascading on and off,
// where the recursion stops, new children tinted at once, and the
// updateColor hook.
#include "engine/2d/Node.h"

#include "tests/engine/2d/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using test::JNode;

// TearDown drains the pool, so nodes made here last through the whole test body without a retain.
// They are given a null journal: these tests read displayed values and the colorUpdates counter
// instead.
class NodeColorTest : public ::testing::Test {
protected:
    void TearDown() override { test::drainAutoreleasePool(); }
    JNode* make(const std::string& name) { return JNode::create(name, nullptr); }
};

// Parent opacity, child opacity, cascading, expected displayed child opacity.
struct OpacityCase {
    uint8_t parent;
    uint8_t child;
    bool cascade;
    // Parent times child over 255 with the fraction dropped, or the child's own value when cascade
    // is false.
    uint8_t expected;
};

class NodeOpacityTest : public NodeColorTest, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(NodeOpacityTest, ChildShowsTheTruncatedProduct) {
    const OpacityCase& c = GetParam();
    JNode* parent = make("p");
    JNode* child = make("c");
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(c.cascade);
    // The child gets its opacity before the parent does, so the parent's later change has to reach
    // a child that is already attached.
    child->setOpacity(c.child);
    parent->setOpacity(c.parent);
    EXPECT_EQ(child->getDisplayedOpacity(), c.expected);
    // The cascade writes the displayed value; the child's own opacity has to survive it, because
    // later products start from it.
    EXPECT_EQ(child->getOpacity(), c.child);
}

// 128 x 128 / 255 is 64.25 and shows as 64. 1 x 254 / 255 is just under 1 and shows as 0, where
// rounding would give 1.
INSTANTIATE_TEST_SUITE_P(Cases, NodeOpacityTest,
                         ::testing::Values(OpacityCase{128, 255, true, 128}, OpacityCase{128, 128, true, 64},
                                           OpacityCase{128, 128, false, 128}, OpacityCase{0, 200, true, 0},
                                           OpacityCase{255, 7, true, 7}, OpacityCase{1, 254, true, 0}));

TEST_F(NodeColorTest, ColourChannelsMultiplyAndTruncate) {
    JNode* parent = make("p");
    JNode* child = make("c");
    parent->addChild(child);
    parent->setCascadeColorEnabled(true);
    child->setColor(Color3B(200, 255, 10));
    parent->setColor(Color3B(100, 128, 255));
    // Per channel: 200 x 100 / 255 = 78.4, cut to 78; 255 x 128 / 255 = 128; 10 x 255 / 255 = 10.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(78, 128, 10));
    EXPECT_EQ(child->getColor(), Color3B(200, 255, 10));
}

TEST_F(NodeColorTest, TurningCascadeOffRestoresOwnValues) {
    JNode* parent = make("p");
    JNode* child = make("c");
    parent->addChild(child);
    JNode* grandparent = make("g");
    grandparent->addChild(parent);
    // The grandparent cascades opacity but not colour, so the parent's opacity is reduced while
    // its colour stays its own.
    grandparent->setCascadeOpacityEnabled(true);
    grandparent->setOpacity(128);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(200);
    parent->setColor(Color3B(10, 20, 30));
    child->setOpacity(100);
    EXPECT_EQ(parent->getDisplayedOpacity(), 100); // 200 x 128 / 255
    // The factor is the parent's displayed 100, not its own 200, so reductions accumulate down the
    // tree.
    EXPECT_EQ(child->getDisplayedOpacity(), 39);   // 100 x 100 / 255
    EXPECT_EQ(child->getDisplayedColor(), Color3B(10, 20, 30));

    // The switch resets the parent as well as the child: the parent shows 200 again although the
    // grandparent still cascades at 128.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
    EXPECT_EQ(parent->getDisplayedOpacity(), 200); // reset to its own

    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(10, 20, 30)); // left alone
}

TEST_F(NodeColorTest, RecursionStopsAtTheFirstNodeThatDoesNotCascade) {
    JNode* top = make("t");
    JNode* middle = make("m");
    JNode* bottom = make("b");
    top->addChild(middle);
    middle->addChild(bottom);
    // The middle node shows the top's 100 but has not turned cascading on itself, so the bottom
    // node is not reached and keeps 255.
    top->setCascadeOpacityEnabled(true);
    top->setOpacity(100);
    EXPECT_EQ(middle->getDisplayedOpacity(), 100);
    EXPECT_EQ(bottom->getDisplayedOpacity(), 255);
}

TEST_F(NodeColorTest, NewChildIsTintedAtOnce) {
    JNode* parent = make("p");
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    // The tint is set while there is no child to receive it, so addChild has to apply it: 255 x 51
    // / 255 = 51.
    parent->setColor(Color3B(0, 128, 255));
    parent->setOpacity(51);
    JNode* child = make("c");
    parent->addChild(child);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(0, 128, 255));
    EXPECT_EQ(child->getDisplayedOpacity(), 51);
}

TEST_F(NodeColorTest, FillingACascadingParentTintsEachChildOnceNotAgainWithEverySibling) {
    JNode* parent = make("p");
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setColor(Color3B(0, 128, 255));
    parent->setOpacity(51);
    const int before = parent->colorUpdates;
    constexpr int kChildren = 50;
    std::vector<JNode*> children;
    for (int i = 0; i < kChildren; ++i) {
        children.push_back(make("c" + std::to_string(i)));
        parent->addChild(children.back());
    }
    // The last child has no later siblings, so its count is the yardstick. If additions refreshed
    // the earlier children too, the first one would have gone through 49 more of them.
    for (JNode* child : children) {
        EXPECT_EQ(child->getDisplayedColor(), Color3B(0, 128, 255));
        EXPECT_EQ(child->getDisplayedOpacity(), 51);
        // Its own addition tints it (colour and opacity); its siblings' do not.
        EXPECT_EQ(child->colorUpdates, children.back()->colorUpdates) << child->getName();
    }
    EXPECT_EQ(parent->colorUpdates, before) << "the parent's own values were current";
}

TEST_F(NodeColorTest, AChildOfAParentTakenFromATintedOneTakesItsOwnValues) {
    JNode* grandparent = make("g");
    JNode* parent = make("p");
    grandparent->setCascadeColorEnabled(true);
    grandparent->setCascadeOpacityEnabled(true);
    grandparent->addChild(parent);
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    grandparent->setColor(Color3B(100, 100, 100));
    grandparent->setOpacity(100);
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(100, 100, 100));
    JNode* kept = make("k");
    // This child is tinted on arrival through the parent's displayed 100, so after the removal it
    // holds stale values too and has to be corrected along with the new child.
    parent->addChild(kept);
    parent->retain();
    grandparent->removeChild(parent, false);
    // Out of the tinted node its displayed values are stale until asked for
    // again: a new child sets them, and its siblings', right.
    JNode* child = make("c");
    parent->addChild(child);
    EXPECT_EQ(parent->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(parent->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(kept->getDisplayedColor(), Color3B::WHITE);
    parent->release();
}

TEST_F(NodeColorTest, SettingTheSameOpacityStillUpdates) {
    JNode* node = make("n");
    node->setOpacity(255);
    // An equal value does not return early: two calls count as two updates.
    node->setOpacity(255);
    EXPECT_EQ(node->colorUpdates, 2);
    node->setColor(Color3B::WHITE);
    EXPECT_EQ(node->colorUpdates, 3);
    node->setCascadeColorEnabled(false); // unchanged: nothing
    EXPECT_EQ(node->colorUpdates, 3);
    EXPECT_FALSE(node->isOpacityModifyRGB());
    node->setOpacityModifyRGB(true);
    // The setter has no effect on this node; the getter still answers false after true was passed.
    EXPECT_FALSE(node->isOpacityModifyRGB());
}

TEST_F(NodeColorTest, DeprecatedColourNodeAnswersThroughItsInterface) {
    __NodeRGBA* node = __NodeRGBA::create();
    // Values go in through the interface pointer and the opacity is read back through the node, so
    // both views have to share one state.
    __RGBAProtocol* protocol = node;
    protocol->setOpacity(9);
    protocol->setColor(Color3B(1, 2, 3));
    EXPECT_EQ(node->getOpacity(), 9);
    EXPECT_EQ(protocol->getDisplayedColor(), Color3B(1, 2, 3));
}

} // namespace
} // namespace tess
