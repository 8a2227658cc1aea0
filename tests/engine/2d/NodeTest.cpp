// Node tree and lifecycle: sibling order by local z-order and arrival, the
// add and remove forms, the enter/exit/cleanup order (also when callbacks
// add and remove nodes meanwhile), and the refusals of bad arguments.
#include "engine/2d/Node.h"
#include "engine/base/Director.h"

#include "tests/engine/2d/NodeTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using test::Journal;
using test::JNode;
using test::namesOf;

// Nodes from make write to the journal through a pointer. Draining in TearDown lets them go while
// that member still exists; a later drain would leave them with a dangling pointer.
class NodeTreeTest : public ::testing::Test {
protected:
    void TearDown() override { test::drainAutoreleasePool(); }

    JNode* make(const std::string& name) { return JNode::create(name, &journal); }

    Journal journal;
};

TEST_F(NodeTreeTest, NewNodeHasTheDocumentedDefaults) {
    Node* node = Node::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(node->getName(), "");
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_FALSE(node->isRunning());
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getCameraMask(), 1);
    // Services default to the Director's shared ones, so a fresh node can schedule and run actions
    // without any setup.
    EXPECT_EQ(node->getScheduler(), Director::getInstance()->getScheduler());
    EXPECT_EQ(node->getActionManager(), Director::getInstance()->getActionManager());
    EXPECT_EQ(node->getEventDispatcher(), Director::getInstance()->getEventDispatcher());
    EXPECT_EQ(node->getScene(), nullptr);
    EXPECT_STREQ(tessVersion(), "tess-engine-1.0");
}

TEST_F(NodeTreeTest, DescriptionNamesTheTagWithoutClosingBracket) {
    Node* node = Node::create();
    node->setTag(7);
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 7");
}

// Each row: the z-orders of children added in order, an optional reorder
// (index, z, through setLocalZOrder or reorderChild), and the names in the
// order after sorting.
struct OrderCase {
    // Printed when a row fails, to identify it.
    const char* what;
    std::vector<int> zOrders;
    int reorderIndex; // -1: none
    // Read only when reorderIndex is not -1.
    int reorderZ;
    bool throughParent; // reorderChild instead of setLocalZOrder
    std::vector<std::string> expected;
};

class NodeOrderTest : public NodeTreeTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(NodeOrderTest, SortsByZOrderThenArrival) {
    const OrderCase& c = GetParam();
    Node* parent = Node::create();
    std::vector<Node*> children;
    for (size_t i = 0; i < c.zOrders.size(); ++i) {
        // Names follow the position in the row, so the expected lists can be read back: in {5, 1,
        // 1} a has z 5 and b and c have 1, which sorts to b, c, a.
        Node* child = make(std::string(1, static_cast<char>('a' + i)));
        parent->addChild(child, c.zOrders[i]);
        children.push_back(child);
    }
    if (c.reorderIndex >= 0) {
        Node* child = children[static_cast<size_t>(c.reorderIndex)];
        if (c.throughParent) {
            parent->reorderChild(child, c.reorderZ);
        } else {
            child->setLocalZOrder(c.reorderZ);
        }
    }
    // Adding and reordering do not sort at once, so the test has to ask for it before reading the
    // order.
    parent->sortAllChildren();
    EXPECT_EQ(namesOf(parent->getChildren()), c.expected) << c.what;
}

// The two reorder calls differ when z is unchanged: reorderChild gives the child a new arrival, so
// a moves behind b and c, while setLocalZOrder leaves it first. With {1, 0, 1}, moving b to 1
// gives it the newest arrival, hence a, c, b.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeOrderTest,
    ::testing::Values(
        OrderCase{"5, 1, 1", {5, 1, 1}, -1, 0, false, {"b", "c", "a"}},
        OrderCase{"equal z keeps arrival", {0, 0, 0}, -1, 0, false, {"a", "b", "c"}},
        OrderCase{"negatives first", {2, -1, 0}, -1, 0, false, {"b", "c", "a"}},
        OrderCase{"reorderChild to the same z moves it last", {0, 0, 0}, 0, 0, true, {"b", "c", "a"}},
        OrderCase{"setLocalZOrder with the same z changes nothing", {0, 0, 0}, 0, 0, false, {"a", "b", "c"}},
        OrderCase{"setLocalZOrder to another z goes behind its equals", {1, 0, 1}, 1, 1, false, {"a", "c", "b"}},
        OrderCase{"setLocalZOrder to a lower z", {0, 0, 0}, 2, -3, false, {"c", "a", "b"}}));

TEST_F(NodeTreeTest, ChildrenStayInAdditionOrderUntilSorted) {
    Node* parent = Node::create();
    parent->addChild(make("a"), 5);
    parent->addChild(make("b"), -5);
    // Code that walks the children before a sort sees insertion order, here z 5 ahead of z -5.
    EXPECT_EQ(namesOf(parent->getChildren()), (std::vector<std::string>{"a", "b"}));
    parent->sortAllChildren();
    EXPECT_EQ(namesOf(parent->getChildren()), (std::vector<std::string>{"b", "a"}));
}

TEST_F(NodeTreeTest, SameZOrderLeavesTheArrivalAlone) {
    Node* parent = Node::create();
    Node* child = make("a");
    parent->addChild(child, 3);
    const int arrival = child->getOrderOfArrival();
    child->setLocalZOrder(3);
    EXPECT_EQ(child->getOrderOfArrival(), arrival);
    // A real change of z takes a fresh arrival number, which is what puts the node behind siblings
    // that already have that z.
    child->setLocalZOrder(4);
    EXPECT_GT(child->getOrderOfArrival(), arrival);
    EXPECT_EQ(child->getLocalZOrder(), 4);
}

TEST_F(NodeTreeTest, AddFormsKeepTheOtherIdentity) {
    Node* parent = Node::create();
    Node* tagged = make("keeps-name");
    tagged->setTag(1);
    // This form sets z and tag and leaves the name as it was; the form taking a string does the
    // reverse and keeps the tag.
    parent->addChild(tagged, 0, 42);
    EXPECT_EQ(tagged->getTag(), 42);
    EXPECT_EQ(tagged->getName(), "keeps-name");

    Node* named = make("old");
    named->setTag(9);
    parent->addChild(named, 2, std::string("new"));
    EXPECT_EQ(named->getName(), "new");
    EXPECT_EQ(named->getTag(), 9);
    EXPECT_EQ(named->getLocalZOrder(), 2);

    Node* plain = make("plain");
    plain->setLocalZOrder(6);
    // Without a z argument the child keeps the one it already has, 6, instead of falling back to
    // 0.
    parent->addChild(plain);
    EXPECT_EQ(plain->getLocalZOrder(), 6);
    EXPECT_EQ(plain->getName(), "plain");
    EXPECT_EQ(plain->getParent(), parent);

    EXPECT_EQ(parent->getChildByTag(42), tagged);
    EXPECT_EQ(parent->getChildByTag(1234), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 3);
}

TEST_F(NodeTreeTest, ParentRetainsItsChildrenAndReleasesThemOnRemoval) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->retain();
    child->retain();
    // The pool's references would blur the counts below. After this the child has exactly one, so
    // 2 means the parent has taken its own.
    test::drainAutoreleasePool(); // only our references are left
    parent->addChild(child);
    EXPECT_EQ(child->getReferenceCount(), 2u);
    parent->removeChild(child, true);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_EQ(child->getParent(), nullptr);
    parent->addChild(child);
    // Besides giving back its reference, the dying parent clears the child's parent pointer, which
    // would otherwise dangle in a child that outlives it.
    parent->release(); // destroying the parent releases its child
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
}

TEST_F(NodeTreeTest, BadArgumentsAreLoggedAndChangeNothing) {
    test::LogCapture log;
    Node* parent = Node::create();
    Node* other = Node::create();
    Node* child = make("c");
    parent->addChild(child);

    parent->addChild(nullptr);
    // The child already has a parent, so both forms have to refuse before touching anything: a tag
    // or name written first would stay on a child that was never added.
    other->addChild(child, 0, 5);
    other->addChild(child, 0, std::string("x"));
    parent->reorderChild(nullptr, 1);
    // The child's own tag is INVALID_TAG, so a plain comparison would find it; the lookup rejects
    // that value before searching.
    EXPECT_EQ(parent->getChildByTag(Node::INVALID_TAG), nullptr);
    parent->removeChildByTag(Node::INVALID_TAG);
    parent->removeChildByName("");
    EXPECT_EQ(parent->getChildByName(""), nullptr);
    // Arrival numbers may not be negative; the refused call leaves the old one in place.
    child->setOrderOfArrival(-1);

    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(other->getChildrenCount(), 0);
    EXPECT_EQ(parent->getChildrenCount(), 1);
    EXPECT_EQ(child->getTag(), Node::INVALID_TAG);
    EXPECT_GE(child->getOrderOfArrival(), 0);
    EXPECT_TRUE(log.contains("Assert failed: Argument must be non-nil"));
    EXPECT_TRUE(log.contains("Assert failed: child already added. It can't be added again"));
    EXPECT_TRUE(log.contains("Assert failed: Child must be non-nil"));
    EXPECT_TRUE(log.contains("Assert failed: Invalid tag"));
    EXPECT_TRUE(log.contains("Assert failed: Invalid name"));
    EXPECT_TRUE(log.contains("Assert failed: Invalid orderOfArrival"));
}

TEST_F(NodeTreeTest, RemovingWhatIsNotThereDoesNothing) {
    test::LogCapture log;
    Node* parent = Node::create();
    Node* stranger = make("s");
    // The parent has no children yet, a case apart from the later call, where it has one and the
    // stranger is not it.
    parent->removeChild(stranger, true); // no children at all
    parent->addChild(make("a"), 0, 3);
    parent->removeChild(stranger, true);
    parent->removeChildByName("nobody");
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildrenCount(), 1);
    EXPECT_TRUE(log.contains("tess: removeChildByTag(tag = 7): child not found!"));
    // The stranger was passed with cleanup set to true, yet a node that is not a child must not be
    // cleaned up, or it would lose its timers and actions.
    EXPECT_TRUE(test::only(journal, "cleanup:").empty());
}

TEST_F(NodeTreeTest, RemovalFromRunningParentNotifiesBeforeCleanupAndUnlink) {
    JNode* root = make("root");
    JNode* child = make("child");
    root->addChild(child);
    root->onEnter();
    root->onEnterTransitionDidFinish();
    // Drops the link, enter and finish entries, so the comparison covers the removal alone.
    journal.clear();

    child->removeFromParent();
    // The unlink comes last, so the exit callbacks and cleanup still see the child attached to its
    // parent.
    EXPECT_EQ(journal, (Journal{"start-exit:child", "exit:child", "cleanup:child", "unlink:child"}));
    EXPECT_FALSE(child->isRunning());
    root->onExit();
}

TEST_F(NodeTreeTest, RemovalFromIdleParentSkipsTheNotifications) {
    JNode* root = make("root");
    JNode* child = make("child");
    root->addChild(child);
    journal.clear();
    root->removeChild(child, false);
    // No exit entries because the parent never entered, and no cleanup entry because false was
    // passed.
    EXPECT_EQ(journal, (Journal{"unlink:child"}));
}

TEST_F(NodeTreeTest, AddingToRunningParentEntersAtOnce) {
    JNode* root = make("root");
    root->onEnter();
    journal.clear();
    root->addChild(make("early"));
    // The parent has entered but not finished its transition, so the new child is not told of a
    // finish yet. It would get that later, together with the parent.
    EXPECT_EQ(journal, (Journal{"link:early", "enter:early"}));

    root->onEnterTransitionDidFinish();
    journal.clear();
    root->addChild(make("late"));
    // Now the parent's transition is over and no further finish call is coming, so addChild has to
    // deliver it right after the enter.
    EXPECT_EQ(journal, (Journal{"link:late", "enter:late", "finish:late"}));
    root->onExit();
}

TEST_F(NodeTreeTest, LifecycleOrderAcrossNestedLevels) {
    JNode* root = make("root");
    JNode* a = make("a");
    JNode* b = make("b");
    JNode* a1 = make("a1");
    a->addChild(a1);
    root->addChild(a);
    root->addChild(b);
    journal.clear();

    // This flag and the one for exit start as true while false is expected, so a hook that never
    // runs fails the test as well.
    bool parentRunningDuringChildEnter = true;
    a->duringEnter = [&] { parentRunningDuringChildEnter = root->isRunning(); };
    bool parentRunningDuringChildExit = true;
    a->duringExit = [&] { parentRunningDuringChildExit = root->isRunning(); };

    root->onEnter();
    root->onEnterTransitionDidFinish();
    // Parents come before their children and a whole branch before the next sibling: a1 follows a
    // and precedes b.
    EXPECT_EQ(journal, (Journal{"enter:root", "enter:a", "enter:a1", "enter:b", "finish:root", "finish:a",
                                "finish:a1", "finish:b"}));
    // The parent is marked running after its children have entered. A node added from a child's
    // enter therefore is not entered by addChild but by the parent's own walk.
    EXPECT_FALSE(parentRunningDuringChildEnter);
    EXPECT_TRUE(a1->isRunning());

    journal.clear();
    root->onExitTransitionDidStart();
    root->onExit();
    EXPECT_EQ(journal, (Journal{"start-exit:root", "start-exit:a", "start-exit:a1", "start-exit:b", "exit:root",
                                "exit:a", "exit:a1", "exit:b"}));
    // The mark is cleared before the children exit, so during their callbacks the parent already
    // counts as stopped.
    EXPECT_FALSE(parentRunningDuringChildExit);
    EXPECT_FALSE(a1->isRunning());
}

TEST_F(NodeTreeTest, CallbacksMayAddAndRemoveNodesDuringEnterAndExit) {
    JNode* root = make("root");
    JNode* a = make("a");
    JNode* b = make("b");
    root->addChild(a);
    root->addChild(b);
    JNode* added = make("added");
    // a's enter adds a sibling while root is not marked running yet: root
    // enters it after the others, exactly once.
    a->duringEnter = [&] { root->addChild(added); };
    // b's exit takes a out of the tree while root is exiting.
    b->duringExit = [&] { a->removeFromParentAndCleanup(false); };

    // The walk has to notice a list that grows under it: a child added by the first callback must
    // still be reached, but not entered by addChild as well.
    root->onEnter();
    EXPECT_EQ(test::only(journal, "enter:"), (Journal{"enter:root", "enter:a", "enter:b", "enter:added"}));
    EXPECT_TRUE(added->isRunning());

    journal.clear();
    // Keeps the node usable for the checks below after root has dropped it from its list.
    a->retain();
    root->onExit();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(namesOf(root->getChildren()), (std::vector<std::string>{"b", "added"}));
    // Removing a during b's exit moves this node from index 2 to index 1. A walk that went on at
    // index 2 would skip it and leave it running.
    EXPECT_FALSE(added->isRunning());
    EXPECT_FALSE(a->isRunning());
    a->release();
}

TEST_F(NodeTreeTest, ChildThatRemovesItselfWhileExitingIsNotUsedAfterRelease) {
    JNode* root = make("root");
    JNode* child = make("child");
    root->addChild(child);
    root->onEnter();
    // Keeps root alive through the drain, which takes the pool's reference from both nodes.
    root->retain();
    test::drainAutoreleasePool(); // the root's list is the child's only holder
    // Guards against recursion: the removal inside the hook may make the child exit again, which
    // would call the hook once more.
    bool removing = false;
    child->duringExit = [&] {
        if (!removing) {
            removing = true;
            child->removeFromParent();
        }
    };
    // The nested removal can drop the list's reference while this outer call is still working on
    // the child, so removeChild needs its own hold on the child until it is done.
    root->removeChild(child, true);
    EXPECT_EQ(root->getChildrenCount(), 0);
    root->onExit();
    root->release();
}

TEST_F(NodeTreeTest, RemoveAllChildrenWalksInListOrder) {
    JNode* root = make("root");
    root->addChild(make("a"));
    root->addChild(make("b"));
    root->onEnter();
    journal.clear();
    root->removeAllChildrenWithCleanup(false);
    // One child is notified and unlinked completely before the next one starts, and false keeps
    // cleanup entries out.
    EXPECT_EQ(journal, (Journal{"start-exit:a", "exit:a", "unlink:a", "start-exit:b", "exit:b", "unlink:b"}));
    EXPECT_EQ(root->getChildrenCount(), 0);

    root->addChild(make("c"));
    journal.clear();
    // The form without an argument cleans up, which adds the cleanup entry between exit and
    // unlink.
    root->removeAllChildren();
    EXPECT_EQ(journal, (Journal{"start-exit:c", "exit:c", "cleanup:c", "unlink:c"}));
    root->onExit();
}

TEST_F(NodeTreeTest, LifecycleCallbacksRunBeforeTheChildren) {
    Node* root = Node::create();
    JNode* child = make("child");
    root->addChild(child);
    // Root is a plain Node and writes no entries itself; its callbacks share the child's journal
    // so that their relative order can be compared.
    root->setEnterCallback([&] { journal.push_back("cb-enter"); });
    root->setEnterTransitionFinishedCallback([&] { journal.push_back("cb-finish"); });
    root->setExitTransitionStartedCallback([&] { journal.push_back("cb-start-exit"); });
    root->setExitCallback([&] { journal.push_back("cb-exit"); });
    journal.clear();
    root->onEnter();
    root->onEnterTransitionDidFinish();
    root->onExitTransitionDidStart();
    root->onExit();
    EXPECT_EQ(journal, (Journal{"cb-enter", "enter:child", "cb-finish", "finish:child", "cb-start-exit",
                                "start-exit:child", "cb-exit", "exit:child"}));
}

TEST_F(NodeTreeTest, UserObjectIsRetainedAndReplaced) {
    Node* node = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    // The starting count is read rather than assumed, since the pool holds a reference here as
    // well.
    const unsigned int base = first->getReferenceCount();
    node->setUserObject(first);
    EXPECT_EQ(first->getReferenceCount(), base + 1);
    // Replacing the object has to release the previous one, or it would leak with each change.
    node->setUserObject(second);
    EXPECT_EQ(first->getReferenceCount(), base);
    EXPECT_EQ(node->getUserObject(), second);
    node->setUserObject(nullptr);
    int marker = 0;
    // User data is a raw pointer handed back unchanged, in contrast to the retained user object.
    node->setUserData(&marker);
    EXPECT_EQ(node->getUserData(), &marker);
}

TEST_F(NodeTreeTest, RenamedChildIsFoundUnderItsNewNameOnly) {
    Node* parent = Node::create();
    Node* first = make("a");
    Node* second = make("a");
    parent->addChild(first);
    parent->addChild(second);
    // With duplicate names the child added first wins.
    EXPECT_EQ(parent->getChildByName("a"), first);
    // Renaming a child that is already attached has to be visible to its parent's lookup at once:
    // the old name now leads to the second child.
    first->setName("z");
    EXPECT_EQ(parent->getChildByName("a"), second);
    EXPECT_EQ(parent->getChildByName("z"), first);
    EXPECT_EQ(parent->getChildByName<JNode*>("z"), first);

    Node* grandchild = make("deep");
    second->addChild(grandchild);
    // The lookup covers direct children and does not descend to the grandchild.
    EXPECT_EQ(parent->getChildByName("deep"), nullptr);
    // The other former holder of this name is now called z, so removing one child leaves no match.
    parent->removeChildByName("a");
    EXPECT_EQ(parent->getChildByName("a"), nullptr);
}

TEST_F(NodeTreeTest, DestroyingARunningNodeIsReported) {
    test::LogCapture log;
    Node* node = Node::create();
    // No matching onExit follows, so the node is still marked running when its last reference
    // goes. Other tests call onExit at the end to avoid this message.
    node->onEnter();
    node->retain();
    // The pool gives up its reference here, which leaves the release below to destroy the node
    // while the log is being captured.
    test::drainAutoreleasePool();
    node->release();
    EXPECT_TRUE(log.contains("Assert failed: Node still marked as running on node destruction! Was base class "
                             "onExit() called in derived class onExit() implementations?"));
}

} // namespace
} // namespace tess
