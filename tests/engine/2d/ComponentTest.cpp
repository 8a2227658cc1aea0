// Components and their container, driven through a node: attaching,
// lookup by the name a component had when added, removal by name and by
// pointer, removeAll stopping the owner's update, ticking through the
// owner's update (disabled ones too, owner kept alive), and the node's
// lifecycle reaching the components.
#include "engine/2d/Component.h"

#include "engine/2d/ComponentContainer.h"
#include "engine/2d/Node.h"
#include "engine/base/Scheduler.h"

#include "tests/engine/2d/NodeTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tess {
namespace {

using test::Journal;

// Turns callbacks into journal entries such as "add:a", so a test can check order, count and names
// in one comparison. The journal is borrowed: it has to outlive the component, which may still
// note "remove" while its node is being destroyed.
class RecordingComponent : public Component {
public:
    // The journal is set before the component is handed out, because note() follows the pointer
    // without a check. The returned component is held by the autorelease pool alone; a test that
    // needs it after a drain retains it or adds it to a node.
    static RecordingComponent* create(const std::string& name, Journal* journal) {
        auto* component = new RecordingComponent();
        component->init();
        component->setName(name);
        component->_journal = journal;
        component->autorelease();
        return component;
    }
    void onAdd() override { note("add"); }
    void onRemove() override { note("remove"); }
    void onEnter() override { note("enter"); }
    void onExit() override { note("exit"); }
    void update(float) override {
        note("update");
        if (duringUpdate) {
            duringUpdate();
        }
    }
    // Optional hook that runs inside the tick, after "update" has been noted, so a test can change
    // the tree in the middle of an update.
    std::function<void()> duringUpdate;

private:
    // The name is read at the time of the callback, so entries made after a setName carry the new
    // name.
    void note(const std::string& what) { _journal->push_back(what + ":" + getName()); }
    Journal* _journal = nullptr;
};

class ComponentTest : public ::testing::Test {
protected:
    // Drains while the fixture's journal member still exists: nodes destroyed here detach their
    // components, and those write "remove" entries through their journal pointer.
    void TearDown() override { test::drainAutoreleasePool(); }
    RecordingComponent* make(const std::string& name) { return RecordingComponent::create(name, &journal); }
    Journal journal;
};

TEST_F(ComponentTest, NewComponentDefaults) {
    Component* component = Component::create();
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->isEnabled());
    EXPECT_EQ(component->getName(), "");
    EXPECT_EQ(component->getOwner(), nullptr);
    EXPECT_TRUE(component->serialize(nullptr));
    component->setEnabled(false);
    EXPECT_FALSE(component->isEnabled());
}

TEST_F(ComponentTest, NodeWithoutComponentsHasNoContainer) {
    Node* node = Node::create();
    EXPECT_EQ(node->getComponent("a"), nullptr);
    EXPECT_FALSE(node->removeComponent("a"));
    // A valid component gives false here because the node has no store yet. Once a store exists
    // the same call gives true even for a component that is not in it, as
    // RemovalByNameAndByPointer shows.
    EXPECT_FALSE(node->removeComponent(make("a")));
    node->removeAllComponents();
}

TEST_F(ComponentTest, AddingAttachesOnceUnderItsName) {
    test::LogCapture log;
    Node* node = Node::create();
    RecordingComponent* a = make("a");
    EXPECT_TRUE(node->addComponent(a));
    EXPECT_EQ(a->getOwner(), node);
    EXPECT_EQ(node->getComponent("a"), a);
    EXPECT_EQ(journal, (Journal{"add:a"}));

    // The four refusals below must have no side effect: the journal is compared again afterwards
    // and still holds the single "add:a".
    EXPECT_FALSE(node->addComponent(make("a")));      // name taken
    EXPECT_FALSE(node->addComponent(a));              // already owned
    EXPECT_FALSE(Node::create()->addComponent(a));    // owned elsewhere
    EXPECT_FALSE(node->addComponent(nullptr));
    EXPECT_TRUE(log.contains("Assert failed: Component already added. It can't be added again"));
    EXPECT_TRUE(log.contains("Assert failed: Argument must be non-nil"));
    EXPECT_EQ(journal, (Journal{"add:a"}));

    a->setName("renamed"); // still stored under its old name
    // The name is a key taken at the time of adding. Renaming the component does not move its
    // entry, so lookups go on using "a".
    EXPECT_EQ(node->getComponent("a"), a);
    EXPECT_EQ(node->getComponent("renamed"), nullptr);
}

TEST_F(ComponentTest, RemovalByNameAndByPointer) {
    Node* node = Node::create();
    RecordingComponent* a = make("a");
    RecordingComponent* b = make("b");
    node->addComponent(a);
    node->addComponent(b);
    a->retain();
    // Drops the two "add" entries, so the next comparison sees what the removal alone writes.
    journal.clear();

    EXPECT_TRUE(node->removeComponent("a"));
    EXPECT_EQ(a->getOwner(), nullptr);
    EXPECT_EQ(journal, (Journal{"remove:a"}));
    EXPECT_FALSE(node->removeComponent("a"));
    EXPECT_TRUE(node->removeComponent(a)); // a store exists: true, even though a is not in it
    EXPECT_TRUE(node->removeComponent(b));
    EXPECT_EQ(node->getComponent("b"), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 2u); // ours and the pool's
    a->release();
}

TEST_F(ComponentTest, RemoveAllDetachesEverythingAndStopsTheOwnersUpdate) {
    // Created with new, so the test owns the one reference and gives it back at the end.
    Scheduler* scheduler = new Scheduler();
    Node* node = Node::create();
    node->setScheduler(scheduler);
    node->addComponent(make("a"));
    node->addComponent(make("b"));
    // The node has to be running for its scheduled update to be ticked. This also notes "enter"
    // entries, which the clear below discards together with the "add" ones.
    node->onEnter();
    node->scheduleUpdate();
    journal.clear();
    node->removeAllComponents();
    std::sort(journal.begin(), journal.end()); // store order is a hash table's
    EXPECT_EQ(journal, (Journal{"remove:a", "remove:b"}));
    EXPECT_EQ(node->getComponent("a"), nullptr);
    journal.clear();
    // Two ticks rather than one, so an update still pending after the removal would have a second
    // chance to show up in the journal.
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_TRUE(journal.empty());
    node->onExit();
    // The node lives on in the pool until TearDown, so it lets go of the scheduler before the test
    // releases its own reference.
    node->setScheduler(nullptr);
    scheduler->release();
}

TEST_F(ComponentTest, ComponentsTickThroughTheOwnersUpdate) {
    Node* node = Node::create();
    RecordingComponent* a = make("a");
    // The enabled flag does not filter ticks: "update:a" is still noted below. A component that
    // should pause while disabled has to check isEnabled() in its own update.
    a->setEnabled(false);
    node->addComponent(a);
    journal.clear();
    node->update(0.016f);
    EXPECT_EQ(journal, (Journal{"update:a"}));
}

TEST_F(ComponentTest, OwnerLivesUntilTheTickEnds) {
    Node* parent = Node::create();
    // Keeps the parent through the drain below. The owner then hangs on the parent's child list,
    // and the component on the owner.
    parent->retain();
    Node* owner = Node::create();
    parent->addChild(owner);
    RecordingComponent* a = make("a");
    owner->addComponent(a);
    test::drainAutoreleasePool(); // the parent's list is the owner's only holder
    // Starts false, so the test also fails if the hook is never reached.
    bool ownerAlive = false;
    // Removing the owner drops its last outside reference while its update is still on the stack.
    // A count of at least 1 and an unchanged getOwner() show that the update holds a reference of
    // its own. Once update returns, owner and component may be gone, so nothing but the local flag
    // is read afterwards.
    a->duringUpdate = [&] {
        owner->removeFromParent();
        ownerAlive = owner->getReferenceCount() >= 1 && a->getOwner() == owner;
    };
    owner->update(0.1f); // would free the owner mid-tick without the guard
    EXPECT_TRUE(ownerAlive);
    parent->release();
}

TEST_F(ComponentTest, NodeLifecycleReachesTheComponents) {
    Node* node = Node::create();
    node->addComponent(make("a"));
    journal.clear();
    node->onEnter();
    node->onExit();
    EXPECT_EQ(journal, (Journal{"enter:a", "exit:a"}));

    // A second container on the same node, apart from the node's own and without components.
    // Lifecycle calls, a visit and a lookup have to cope with having nothing to pass on.
    ComponentContainer empty(node);
    EXPECT_TRUE(empty.isEmpty());
    empty.onEnter();
    empty.onExit();
    empty.visit(1.0f);
    EXPECT_EQ(empty.get("a"), nullptr);
}

TEST_F(ComponentTest, DestroyedNodeDetachesItsComponents) {
    Node* node = Node::create();
    RecordingComponent* a = make("a");
    // Lets the component be examined after its node has gone.
    a->retain();
    node->addComponent(a);
    journal.clear();
    // The pool holds the node's only reference, so this destroys it. The component had three
    // references (pool, container, test); the drain takes away the first two, which gives the
    // count of 1 below.
    test::drainAutoreleasePool();
    EXPECT_EQ(journal, (Journal{"remove:a"}));
    EXPECT_EQ(a->getOwner(), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
}

} // namespace
} // namespace tess
