// Instant actions: one effect on the first step whatever the time, their
// reverses and clones, removal from the parent mid-sequence, and the
// callback forms with their references.
#include "engine/2d/ActionInstant.h"

#include "engine/2d/ActionInterval.h"
#include "engine/2d/Node.h"

#include "tests/engine/2d/ActionTestSupport.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

class ActionInstantTest : public test::ActionTest {};

// A selector target that counts its calls.
class Counter : public Ref {
public:
    static Counter* create() {
        auto* counter = new Counter();
        // new leaves a count of 1, which autorelease hands to the pool. A test that needs the
        // counter after a drain must retain it.
        counter->autorelease();
        return counter;
    }
    void plain() { ++plainCalls; }
    void withNode(Node* node) { nodes.push_back(node); }
    void withData(Node* node, void* data) {
        nodes.push_back(node);
        lastData = data;
    }
    void withObject(Ref* object) { objects.push_back(object); }

    int plainCalls = 0;
    // Plain pointers, not retained: the lists serve for comparison and add nothing to the
    // reference counts that the tests check.
    std::vector<Node*> nodes;
    std::vector<Ref*> objects;
    void* lastData = nullptr;
};

TEST_F(ActionInstantTest, EffectHappensOnceOnTheFirstStepWhateverTheTime) {
    for (float dt : {0.0f, -1.0f, 1e9f}) {
        Node* node = makeNode();
        node->setVisible(true);
        // A toggle reveals a repeated effect: a second call on the next frame would make the node
        // visible again, which Hide could not show.
        ToggleVisibility* toggle = ToggleVisibility::create();
        // Done even before it starts, so the manager drops it right after its first step.
        EXPECT_TRUE(toggle->isDone());
        run(toggle, node);
        frames({dt});
        EXPECT_FALSE(node->isVisible()) << dt;
        frames({dt});
        EXPECT_FALSE(node->isVisible()) << dt;
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    }
}

TEST_F(ActionInstantTest, VisibilityActionsAndTheirReverses) {
    struct Row {
        const char* what;
        ActionInstant* action;
        bool visibleBefore;
        bool visibleAfter;
        bool afterReverse; // the reverse run on the result
    };
    const Row rows[] = {
        {"show", Show::create(), false, true, false},
        {"hide", Hide::create(), true, false, true},
        {"toggle on", ToggleVisibility::create(), false, true, false},
        {"toggle off", ToggleVisibility::create(), true, false, true},
    };
    for (const Row& row : rows) {
        // The cast gives both entries of the braced list one type. The clone passes the same
        // checks as its original, on a node of its own.
        for (ActionInstant* action : {row.action, static_cast<ActionInstant*>(row.action->clone())}) {
            Node* node = makeNode();
            node->setVisible(row.visibleBefore);
            action->startWithTarget(node);
            action->step(0.016f);
            EXPECT_EQ(node->isVisible(), row.visibleAfter) << row.what;
            // For the hide row: a visible node is hidden, then the reverse shows it again, so
            // afterReverse is true.
            ActionInstant* reversed = action->reverse();
            reversed->startWithTarget(node);
            reversed->step(0.016f);
            EXPECT_EQ(node->isVisible(), row.afterReverse) << row.what;
        }
    }
}

TEST_F(ActionInstantTest, PlaceReversesToItsOwnPosition) {
    Node* node = makeNode();
    node->setPosition(1, 2);
    Place* place = Place::create(Vec2(30, 40));
    run(place, node);
    frames({0.1f});
    EXPECT_EQ(node->getPosition(), Vec2(30, 40));
    // The node is moved away so that the second run has a visible effect. A reverse that restored
    // the earlier position would end at (1, 2) instead.
    node->setPosition(0, 0);
    run(place->reverse(), node);
    frames({0.1f});
    EXPECT_EQ(node->getPosition(), Vec2(30, 40));
}

TEST_F(ActionInstantTest, RemoveSelfInASequenceRemovesTheNodeWithOrWithoutCleanup) {
    for (bool cleanup : {true, false}) {
        Node* parent = makeNode();
        // Puts the parent in the running state, so that the child enters when it is added and
        // exits when it is removed.
        parent->onEnter();
        Node* child = makeNode();
        // Removal drops the parent's reference; this one keeps the child valid for the checks that
        // follow and is given back at the end of the loop.
        child->retain();
        parent->addChild(child);
        RemoveSelf* remove = RemoveSelf::create(cleanup);
        EXPECT_NE(remove->clone(), nullptr);
        // RemoveSelf takes no time, so the second frame both finishes the delay and removes the
        // node, from inside an action that the node itself is running.
        child->runAction(Sequence::create(DelayTime::create(0.5f), remove, nullptr));
        // This one does not end by itself, so its absence afterwards can only come from the
        // cleanup.
        child->runAction(RepeatForever::create(DelayTime::create(1.0f)));
        frames({0.0f, 0.5f});
        EXPECT_EQ(child->getParent(), nullptr) << cleanup;
        // With cleanup every action of the node went; without, the other
        // action stays, paused by the node's exit.
        EXPECT_EQ(child->getNumberOfRunningActions(), cleanup ? 0 : 1) << cleanup;
        // Without cleanup the endless action is still registered for the child, so it is stopped
        // before the test gives up its reference.
        child->stopAllActions();
        child->release();
        parent->onExit();
    }
}

TEST_F(ActionInstantTest, RemoveSelfWithoutAParentDoesNothing) {
    Node* node = makeNode();
    // The node was not added anywhere, so the action meets a null parent.
    run(RemoveSelf::create(), node);
    frames({0.1f});
    EXPECT_EQ(node->getParent(), nullptr);
}

TEST_F(ActionInstantTest, CallFuncPrefersTheMemberFunctionAndCopiesOnlyThat) {
    Counter* counter = Counter::create();
    // The count is now 2: one for the pool, one for the test. The callback action adds the third.
    counter->retain();
    int functionCalls = 0;
    CallFunc* both = CallFunc::create(counter, callfunc_selector(Counter::plain));
    // A second init puts a function beside the selector on the same object. The count of 3 below
    // shows that the target is still held once.
    ASSERT_TRUE(both->initWithFunction([&] { ++functionCalls; }));
    EXPECT_EQ(counter->getReferenceCount(), 3u);

    CallFunc* copy = both->clone();
    EXPECT_EQ(counter->getReferenceCount(), 4u);
    CallFunc* reversed = both->reverse();
    for (CallFunc* action : {both, copy, reversed}) {
        run(action, makeNode());
    }
    frames({0.1f});
    // One call from each of the three actions. The function set beside the selector is not called
    // by any of them.
    EXPECT_EQ(counter->plainCalls, 3);
    EXPECT_EQ(functionCalls, 0);

    // Destroying a copy releases the target once.
    copy->retain();
    drain();
    // Read after the drain, because emptying the pool drops references too. The difference of one
    // is then due to the copy alone.
    unsigned int held = counter->getReferenceCount();
    copy->release();
    EXPECT_EQ(counter->getReferenceCount(), held - 1);
    counter->release();
}

TEST_F(ActionInstantTest, EmptyOrTargetlessCallbacksDoNothing) {
    // Calling an empty std::function throws, so the action has to test it before the call.
    CallFunc* empty = CallFunc::create(std::function<void()>());
    CallFunc* emptyCopy = empty->clone();
    CallFunc* noTarget = CallFunc::create(nullptr, callfunc_selector(Counter::plain));
    CallFuncN* noTargetN = CallFuncN::create(nullptr, callfuncN_selector(Counter::withNode));
    // The element type is spelled out because the pointers have different classes and none could
    // be deduced from them.
    for (Action* action : std::initializer_list<Action*>{empty, emptyCopy, noTarget, noTargetN}) {
        ASSERT_NE(action, nullptr);
        run(action, makeNode());
    }
    frames({0.1f}); // reaching here without a crash is the check
    SUCCEED();
}

TEST_F(ActionInstantTest, CallFuncNPassesTheNodeItRunsOnAtTheCall) {
    std::vector<Node*> seen;
    CallFuncN* action = CallFuncN::create([&](Node* node) { seen.push_back(node); });
    Node* first = makeNode();
    Node* second = makeNode();
    // The same action serves both nodes in turn: the node is not fixed at creation but taken from
    // the target of the current run.
    run(action, first);
    frames({0.1f});
    run(action, second);
    frames({0.1f});
    EXPECT_EQ(seen, (std::vector<Node*>{first, second}));

    Counter* counter = Counter::create();
    CallFuncN* member = CallFuncN::create(counter, callfuncN_selector(Counter::withNode));
    run(member->clone(), first);
    frames({0.1f});
    EXPECT_EQ(counter->nodes, (std::vector<Node*>{first}));
}

TEST_F(ActionInstantTest, DataAndObjectCallbacks) {
    Counter* counter = Counter::create();
    int data = 7;
    Node* node = makeNode();
    // The pointer is handed through untouched, so the data must outlive the call. Running the
    // clone shows that copying carries the pointer along.
    __CallFuncND* withData = __CallFuncND::create(counter, callfuncND_selector(Counter::withData), &data);
    run(withData->clone(), node);
    frames({0.1f});
    EXPECT_EQ(counter->nodes, (std::vector<Node*>{node}));
    EXPECT_EQ(counter->lastData, &data);

    Counter* object = Counter::create();
    Counter* other = Counter::create();
    __CallFuncO* withObject = __CallFuncO::create(counter, callfuncO_selector(Counter::withObject), object);
    // One reference from the pool and one from the action.
    EXPECT_EQ(object->getReferenceCount(), 2u);
    // Setting the object already held must leave its count at 2. The exchange after it moves the
    // action's reference: object goes from 2 to 1, other from 1 to 2.
    withObject->setObject(object);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    withObject->setObject(other);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(other->getReferenceCount(), 2u);
    run(withObject, node);
    frames({0.1f});
    // The callback receives the object held at the time of the call, not the one given to create.
    EXPECT_EQ(counter->objects, (std::vector<Ref*>{other}));

    __CallFuncO* copy = withObject->clone();
    EXPECT_EQ(copy->getObject(), other);
    // The three references are those of the pool, withObject and the copy.
    EXPECT_EQ(other->getReferenceCount(), 3u);
}

} // namespace
} // namespace tess
