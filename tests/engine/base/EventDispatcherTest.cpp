// The event dispatcher without a running scene: delivery order of fixed and
// scene-graph listeners, stopping, additions and removals from callbacks,
// nested dispatches, pausing with the bound node, priorities, the
// registry's refusals, and touches claimed and swallowed by fixed-priority
// listeners. Scene-graph ordering and cameras need a scene, which needs GL:
// EventDispatcherGLTest.cpp.
#include "engine/base/EventDispatcher.h"

#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerFocus.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/EventMouse.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tess {
namespace {

using Calls = std::vector<std::string>;

// A custom event that a listener may stop.
class StoppableEvent : public EventCustom {
public:
    explicit StoppableEvent(const std::string& name) : EventCustom(name) {}
    // Sets the base class's flag directly. The listener that calls this still finishes, and
    // delivery ends after it.
    void stop() { _isStopped = true; }
};

// Gives each test a dispatcher of its own and no running scene. Scene-graph listeners are
// therefore not sorted and keep their registration order, and touch and mouse events do not reach
// them at all. `calls` holds the names of the listeners in the order they ran.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
        EventDispatcher::setRunningSceneProvider([] { return static_cast<Scene*>(nullptr); });
    }
    void TearDown() override {
        dispatcher->release();
        EventDispatcher::setRunningSceneProvider(nullptr);
        // Nodes and listeners made by `create()` are autoreleased and no run loop drains the pool
        // here, so they would otherwise live on into the next test.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A node whose listeners live in this test's dispatcher.
    Node* node(const std::string& name) {
        // The node is not running and has no parent: a test calls `onEnter()` itself to wake the
        // listeners bound to it, and `onExit()` at its end.
        Node* n = Node::create();
        n->setName(name);
        n->setEventDispatcher(dispatcher);
        return n;
    }

    // A listener of the custom event "e" that records its name, then runs
    // `then` with the event.
    EventListenerCustom* custom(const std::string& name, std::function<void(StoppableEvent*)> then = nullptr,
                                const std::string& eventName = "e") {
        // The name and `then` are captured by value, since the listener outlives this call.
        // Whatever `then` itself captures by reference has to live until the last dispatch of the
        // test.
        return EventListenerCustom::create(eventName, [this, name, then](EventCustom* event) {
            calls.push_back(name);
            if (then) {
                // The cast holds only for events sent through `send()`, which builds a
                // StoppableEvent. A listener with a `then` must not be given an event name that a
                // test raises with `dispatchCustomEvent()`.
                then(static_cast<StoppableEvent*>(event));
            }
        });
    }
    // Lower numbers run earlier, negative ones before the scene-graph listeners and positive ones
    // after them. Zero is refused at registration.
    EventListenerCustom* fixed(const std::string& name, int priority,
                               std::function<void(StoppableEvent*)> then = nullptr) {
        EventListenerCustom* listener = custom(name, std::move(then));
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }
    // The listener starts paused unless `target` is already running.
    EventListenerCustom* bound(const std::string& name, Node* target,
                               std::function<void(StoppableEvent*)> then = nullptr) {
        EventListenerCustom* listener = custom(name, std::move(then));
        dispatcher->addEventListenerWithSceneGraphPriority(listener, target);
        return listener;
    }
    void send(const std::string& eventName = "e") {
        // Dispatch is synchronous, so the event can live on the stack and `calls` is complete when
        // this returns.
        StoppableEvent event(eventName);
        dispatcher->dispatchEvent(&event);
    }

    EventDispatcher* dispatcher = nullptr;
    Calls calls;
};

TEST_F(EventDispatcherTest, NegativeThenSceneGraphThenPositive) {
    Node* front = node("front");
    Node* behind = node("behind");
    front->onEnter();
    behind->onEnter();
    // The registrations are mixed on purpose, so that the expected order cannot come from the
    // order of adding. A comes before B merely because it was bound first: without a running scene
    // the two nodes are not compared.
    fixed("5", 5);
    bound("A", front);
    fixed("-1", -1);
    bound("B", behind);
    fixed("-2", -2);
    send();
    EXPECT_EQ(calls, (Calls{"-2", "-1", "A", "B", "5"}));
    front->onExit();
    behind->onExit();
}

// Each row: which listener stops the event, and who is called.
struct StopCase {
    // The name of the listener that stops the event. "none" matches no listener, so that row shows
    // the full delivery.
    const char* stopper;
    // Includes the stopper itself, which has already run when the stop takes effect.
    Calls expected;
};

class EventDispatcherStopTest : public EventDispatcherTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(EventDispatcherStopTest, StoppingEndsDelivery) {
    const StopCase& c = GetParam();
    Node* target = node("n");
    target->onEnter();
    auto stopIf = [&](const std::string& name) {
        // `name` is copied because it is a parameter of `stopIf` and is gone when the listener
        // runs. `c` refers to the test parameter, which outlives the dispatch.
        return [name, &c](StoppableEvent* event) {
            if (name == c.stopper) {
                event->stop();
            }
        };
    };
    fixed("-2", -2, stopIf("-2"));
    fixed("-1", -1, stopIf("-1"));
    bound("A", target, stopIf("A"));
    fixed("3", 3, stopIf("3"));
    fixed("7", 7, stopIf("7"));
    send();
    EXPECT_EQ(calls, c.expected) << "stopped by " << c.stopper;
    target->onExit();
}

// One stop in each of the three stages: "-1" ends the negative stage and must also cut off the
// scene-graph and positive ones, "A" must cut off the positive one, and "3" must cut off "7" in
// its own stage.
INSTANTIATE_TEST_SUITE_P(Cases, EventDispatcherStopTest,
                         ::testing::Values(StopCase{"-1", {"-2", "-1"}}, StopCase{"A", {"-2", "-1", "A"}},
                                           StopCase{"3", {"-2", "-1", "A", "3"}},
                                           StopCase{"none", {"-2", "-1", "A", "3", "7"}}));

TEST_F(EventDispatcherTest, DisabledDispatcherDropsEvents) {
    fixed("a", 1);
    dispatcher->setEnabled(false);
    send();
    EXPECT_TRUE(calls.empty());
    dispatcher->setEnabled(true);
    send();
    // One call and not two: the event sent while disabled was dropped, not kept for later.
    EXPECT_EQ(calls, (Calls{"a"}));
}

TEST_F(EventDispatcherTest, ListenerAddedDuringDispatchWaitsForTheNextEvent) {
    EventListenerCustom* late = custom("late");
    fixed("adder", -1, [&](StoppableEvent*) {
        // The adder runs on both events. Without this check the second one would try to register
        // `late` again, which the dispatcher refuses with a logged assertion.
        if (!late->isRegistered()) {
            dispatcher->addEventListenerWithFixedPriority(late, -5);
        }
    });
    fixed("after", 1);
    send();
    EXPECT_EQ(calls, (Calls{"adder", "after"}));
    EXPECT_TRUE(late->isRegistered());
    calls.clear();
    send();
    // Priority -5 puts `late` ahead of the adder (-1), so the listener that waited was also sorted
    // in and not just appended.
    EXPECT_EQ(calls, (Calls{"late", "adder", "after"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedDuringDispatchGetsNothingMoreAndIsReleasedAfter) {
    EventListenerCustom* victim = nullptr;
    // The lambda reads `victim` when it runs, not now, so it may be registered before the victim
    // exists.
    fixed("remover", -1, [&](StoppableEvent*) { dispatcher->removeEventListener(victim); });
    victim = fixed("victim", 1);
    victim->retain();
    // Draining the pool drops the reference that `create()` left there, which makes the counts
    // below exact. The other listeners live on through the dispatcher's reference.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(victim->getReferenceCount(), 2u); // ours and the dispatcher's

    unsigned int duringDispatch = 0;
    // Priority 2 runs after the removal (-1) and after the victim's own turn (1), but still inside
    // the same dispatch, so it sees the count before the clean-up.
    fixed("observer", 2, [&](StoppableEvent*) {
        if (victim != nullptr) {
            duringDispatch = victim->getReferenceCount();
        }
    });
    send();
    EXPECT_EQ(calls, (Calls{"remover", "observer"}));
    EXPECT_FALSE(victim->isRegistered());
    EXPECT_EQ(duringDispatch, 2u); // still held by its list during the walk
    // The list's reference went at the end of the dispatch, leaving just the one taken by this
    // test.
    EXPECT_EQ(victim->getReferenceCount(), 1u);
    victim->release();
    // Both lambdas run again on the next event: the observer skips a null victim, and the remover
    // passes null to `removeEventListener()`, which changes nothing.
    victim = nullptr;

    calls.clear();
    send();
    EXPECT_EQ(calls, (Calls{"remover", "observer"}));
}

TEST_F(EventDispatcherTest, NestedDispatchLeavesTheCleanUpToTheOuterOne) {
    EventListenerCustom* addedByInner = custom("added-by-inner");
    EventListenerCustom* addedByOuter = custom("added-by-outer");
    int innerDepth = 0;
    EventListenerCustom* inner = EventListenerCustom::create("inner", [&](EventCustom*) {
        calls.push_back("inner");
        // The outer dispatch is depth 1 and this one is depth 2. Listeners added at either depth
        // have to wait until the depth is back to 0.
        innerDepth = dispatcher->getDispatchDepth();
        dispatcher->addEventListenerWithFixedPriority(addedByInner, 9);
    });
    dispatcher->addEventListenerWithFixedPriority(inner, 1);
    fixed("outer", 1, [&](StoppableEvent*) {
        // On the second event `addedByOuter` is registered, so the outer listener neither adds it
        // again nor sends "inner".
        if (!addedByOuter->isRegistered()) {
            dispatcher->addEventListenerWithFixedPriority(addedByOuter, 8);
            send("inner");
            // The inner dispatch did not add the pending listeners.
            EXPECT_EQ(dispatcher->getListeners("e")->getFixedPriorityListeners()->size(), 1u);
        }
    });
    send();
    EXPECT_EQ(innerDepth, 2);
    EXPECT_EQ(dispatcher->getDispatchDepth(), 0);
    EXPECT_EQ(calls, (Calls{"outer", "inner"}));
    calls.clear();
    send();
    // Priorities 1, 8 and 9: both pending listeners went in once the outer dispatch ended,
    // whichever depth had added them.
    EXPECT_EQ(calls, (Calls{"outer", "added-by-outer", "added-by-inner"}));
}

TEST_F(EventDispatcherTest, SceneGraphListenerFollowsItsNodesRunningState) {
    Node* target = node("n");
    EventListenerCustom* listener = bound("L", target);
    // The node is not running yet, so its listener is registered but paused and the event passes
    // it by.
    EXPECT_TRUE(listener->isPaused());
    send();
    EXPECT_TRUE(calls.empty());

    target->onEnter(); // resume through the node
    EXPECT_FALSE(listener->isPaused());
    send();
    EXPECT_EQ(calls, (Calls{"L"}));

    target->onExit();
    calls.clear();
    send();
    EXPECT_TRUE(calls.empty());

    // Added for a running node: it and the node's other listeners start at once.
    target->onEnter();
    // Pausing L by hand first gives the check on `listener` its meaning: it can pass only if
    // binding M resumed the node's earlier listener as well.
    dispatcher->pauseEventListenersForTarget(target);
    EventListenerCustom* second = bound("M", target);
    EXPECT_FALSE(listener->isPaused());
    EXPECT_FALSE(second->isPaused());
    target->onExit();
}

TEST_F(EventDispatcherTest, PauseAndResumeReachDescendantsWhenRecursive) {
    Node* parent = node("p");
    Node* child = node("c");
    parent->addChild(child);
    EventListenerCustom* p = bound("P", parent);
    EventListenerCustom* c = bound("C", child);
    // Resuming works on the listeners directly and does not ask whether the node is running:
    // neither node has been entered in this test.
    dispatcher->resumeEventListenersForTarget(parent, false);
    EXPECT_FALSE(p->isPaused());
    EXPECT_TRUE(c->isPaused());
    dispatcher->resumeEventListenersForTarget(parent, true);
    EXPECT_FALSE(c->isPaused());
    dispatcher->pauseEventListenersForTarget(parent, true);
    EXPECT_TRUE(p->isPaused());
    EXPECT_TRUE(c->isPaused());
}

TEST_F(EventDispatcherTest, RemovingTargetsRecursivelyIncludesPendingListeners) {
    Node* parent = node("p");
    Node* child = node("c");
    parent->addChild(child);
    EventListenerCustom* p = bound("P", parent);
    EventListenerCustom* pendingForChild = custom("pending");
    fixed("trigger", -1, [&](StoppableEvent*) {
        // A dispatch is under way, so this listener is still pending and in no list when the
        // removal below runs. If the removal looked only at the lists, the end of the dispatch
        // would add the listener after all.
        dispatcher->addEventListenerWithSceneGraphPriority(pendingForChild, child);
        dispatcher->removeEventListenersForTarget(parent, true);
    });
    send();
    EXPECT_FALSE(p->isRegistered());
    EXPECT_FALSE(pendingForChild->isRegistered());
    // The link to the node is cut too, so that the listener does not keep a pointer to a node it
    // no longer belongs to.
    EXPECT_EQ(pendingForChild->getAssociatedNode(), nullptr);
    // The list is dropped once it is empty, so callers get null and not an empty list. The entry
    // for "e" itself remains because "trigger" is still registered, which is why
    // `getListeners("e")` can be dereferenced here.
    EXPECT_EQ(dispatcher->getListeners("e")->getSceneGraphPriorityListeners(), nullptr);
}

TEST_F(EventDispatcherTest, DestroyedNodeTakesItsListenersAlong) {
    Node* target = node("n");
    target->retain();
    EventListenerCustom* listener = bound("L", target);
    listener->retain();
    // After the drain this test holds the one reference to the node, so the release below destroys
    // it. The listener has two: this test's and the dispatcher's.
    PoolManager::getInstance()->getCurrentPool()->clear();
    target->release();
    EXPECT_FALSE(listener->isRegistered());
    // The dispatcher has let go of the listener, and the one reference left is this test's.
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    listener->release();
}

// Priorities and the count of negative ones after a sort.
struct Gt0Case {
    std::vector<int> priorities;
    ssize_t expected;
};

class EventDispatcherGt0Test : public EventDispatcherTest, public ::testing::WithParamInterface<Gt0Case> {};

TEST_P(EventDispatcherGt0Test, CountsTheNegativePriorities) {
    for (int priority : GetParam().priorities) {
        fixed(std::to_string(priority), priority);
    }
    // The index is worked out when the list is sorted, which a dispatch does. For 3, -1, 7, -5 the
    // sorted list is -5, -1, 3, 7, and the first priority that is not negative sits at index 2.
    send();
    EXPECT_EQ(dispatcher->getListeners("e")->getGt0Index(), GetParam().expected);
}

// The rows cover a mix, no negative priority (index 0) and negative ones throughout, where no
// later entry marks the boundary and the index has to equal the size of the list, 3.
INSTANTIATE_TEST_SUITE_P(Cases, EventDispatcherGt0Test,
                         ::testing::Values(Gt0Case{{3, -1, 7, -5}, 2}, Gt0Case{{1, 2, 3}, 0},
                                           Gt0Case{{-3, -2, -1}, 3}));

TEST_F(EventDispatcherTest, SetPriorityReordersFixedListeners) {
    EventListenerCustom* a = fixed("a", 1);
    fixed("b", 2);
    Node* target = node("n");
    target->onEnter();
    EventListenerCustom* sceneGraph = bound("S", target);
    // Moves `a` from 1 to 3, past `b` at 2. Both stay behind the scene-graph listener.
    dispatcher->setPriority(a, 3);
    send();
    EXPECT_EQ(calls, (Calls{"S", "b", "a"}));

    // Priority 0 keeps it in the fixed list, after the scene-graph ones.
    dispatcher->setPriority(a, 0);
    dispatcher->setPriority(a, -4); // and back before them
    calls.clear();
    send();
    EXPECT_EQ(calls, (Calls{"a", "S", "b"}));
    // Registration refuses priority 0, but `setPriority()` accepts it for a listener already in a
    // fixed list. Zero does not count as negative, so `a` runs after S, and it runs before `b`
    // because 0 is less than 2.
    dispatcher->setPriority(a, 0);
    calls.clear();
    send();
    EXPECT_EQ(calls, (Calls{"S", "a", "b"}));

    // A scene-graph listener is not in a fixed list: nothing happens.
    dispatcher->setPriority(sceneGraph, 5);
    // Scene-graph listeners carry the fixed priority 0, and the refused call leaves that as it
    // was.
    EXPECT_EQ(sceneGraph->getFixedPriority(), 0);
    target->onExit();
}

TEST_F(EventDispatcherTest, RefusedRegistrationsChangeNothing) {
    // Must exist before the first refused call. A refusal logs its assertion text and returns, so
    // the test can run through all of them and check the log afterwards.
    test::LogCapture log;
    EventListenerCustom* listener = fixed("a", 1);
    // Refused because the listener is registered already: it keeps priority 1 and does not run
    // twice, as the single "a" at the end shows.
    dispatcher->addEventListenerWithFixedPriority(listener, 2);
    EventListenerCustom* zero = custom("zero");
    dispatcher->addEventListenerWithFixedPriority(zero, 0);
    dispatcher->addEventListenerWithSceneGraphPriority(custom("no-node"), nullptr);
    dispatcher->addEventListenerWithFixedPriority(nullptr, 1);
    EventListenerCustom* empty = EventListenerCustom::create("e", nullptr);
    // Either outcome is accepted for a listener without a callback: `create()` may return null, or
    // return a listener that the dispatcher then refuses.
    if (empty != nullptr) {
        dispatcher->addEventListenerWithFixedPriority(empty, 1);
        EXPECT_FALSE(empty->isRegistered());
    }
    // The return value is not null although nothing was registered, so a caller has to ask
    // `isRegistered()` to learn whether this worked.
    EventListenerCustom* withoutCallback = dispatcher->addCustomEventListener("e", nullptr);
    ASSERT_NE(withoutCallback, nullptr);
    EXPECT_FALSE(withoutCallback->isRegistered());
    // Removal by type does not accept the focus type and logs an assertion for it.
    dispatcher->removeEventListenersForType(EventListener::Type::FOCUS);
    dispatcher->removeEventListener(nullptr);

    EXPECT_FALSE(zero->isRegistered());
    EXPECT_EQ(listener->getFixedPriority(), 1);
    EXPECT_TRUE(log.contains("Assert failed: The listener has been registered."));
    EXPECT_TRUE(log.contains(
        "Assert failed: 0 priority is forbidden for fixed priority since it's used for scene graph based priority."));
    EXPECT_TRUE(log.contains("Assert failed: Invalid parameters."));
    EXPECT_TRUE(log.contains("Assert failed: Invalid listener type!"));
    send();
    EXPECT_EQ(calls, (Calls{"a"}));
}

TEST_F(EventDispatcherTest, RemoveAllKeepsTheEngineInternalEvents) {
    fixed("a", 1);
    // The event name is what protects this listener: it has the same priority as "a", which is
    // removed along with the keyboard listener.
    EventListenerCustom* recreated = EventListenerCustom::create("event_renderer_recreated", [&](EventCustom*) {
        calls.push_back("recreated");
    });
    dispatcher->addEventListenerWithFixedPriority(recreated, 1);
    EventListenerKeyboard* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { calls.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);

    dispatcher->removeAllEventListeners();
    EXPECT_TRUE(recreated->isRegistered());
    EXPECT_FALSE(keyboard->isRegistered());
    send();
    dispatcher->dispatchCustomEvent("event_renderer_recreated");
    EventKeyboard key(EventKeyboard::KeyCode::KEY_A, true);
    dispatcher->dispatchEvent(&key);
    // All three events were sent after the removal, and one listener was left to answer.
    EXPECT_EQ(calls, (Calls{"recreated"}));
}

TEST_F(EventDispatcherTest, RemovalByTypeAndByName) {
    EventListenerKeyboard* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { calls.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    fixed("a", 1);
    fixed("b", 2);
    // Custom listeners are removed by event name, the others by type. The two calls must each
    // reach their own kind and leave nothing behind.
    dispatcher->removeEventListenersForType(EventListener::Type::KEYBOARD);
    dispatcher->removeCustomEventListeners("e");
    EventKeyboard key(EventKeyboard::KeyCode::KEY_A, true);
    dispatcher->dispatchEvent(&key);
    send();
    EXPECT_TRUE(calls.empty());
    // Once its last listener is gone the entry for the name goes too, so `getListeners()` returns
    // null. Code that looks up a name after a removal has to check for that.
    EXPECT_EQ(dispatcher->getListeners("e"), nullptr);
}

TEST_F(EventDispatcherTest, CustomEventCarriesItsUserDataToItsNameOnly) {
    // A pointer value that is never dereferenced. It differs from null, so the null seen later
    // proves that the callback ran and wrote it.
    void* seen = reinterpret_cast<void*>(1);
    EventListenerCustom* listener =
        dispatcher->addCustomEventListener("config_file_loaded", [&](EventCustom* event) {
            calls.push_back("loaded");
            seen = event->getUserData();
        });
    ASSERT_NE(listener, nullptr);
    // `addCustomEventListener()` takes no priority and registers at 1, so such listeners run after
    // the scene-graph ones.
    EXPECT_EQ(listener->getFixedPriority(), 1);
    // Listens to "e" with the same priority, and must stay silent when the other name is sent.
    fixed("other", 1);
    dispatcher->dispatchCustomEvent("config_file_loaded", nullptr);
    EXPECT_EQ(calls, (Calls{"loaded"}));
    EXPECT_EQ(seen, nullptr);
    int payload = 3;
    dispatcher->dispatchCustomEvent("config_file_loaded", &payload);
    // The pointer is passed through unchanged, not a copy of the value, so the payload has to live
    // as long as the dispatch.
    EXPECT_EQ(seen, &payload);
}

TEST_F(EventDispatcherTest, CurrentTargetIsTheListenersNode) {
    Node* target = node("n");
    target->onEnter();
    // Both start with a value that is neither null nor the node, so each check fails if its
    // listener was not called.
    Node* seenBound = reinterpret_cast<Node*>(1);
    Node* seenFixed = reinterpret_cast<Node*>(1);
    bound("S", target, [&](StoppableEvent* event) { seenBound = event->getCurrentTarget(); });
    // Runs after S on the same event, so the target must be set anew for each listener: left
    // alone, it would still be S's node.
    fixed("F", 1, [&](StoppableEvent* event) { seenFixed = event->getCurrentTarget(); });
    send();
    EXPECT_EQ(seenBound, target);
    EXPECT_EQ(seenFixed, nullptr);
    target->onExit();
}

// ---- touches through fixed-priority listeners ----

class EventDispatcherTouchTest : public EventDispatcherTest {
protected:
    void SetUp() override {
        EventDispatcherTest::SetUp();
        // Each touch is stored at the index equal to its id, which `touch()` relies on when it
        // looks one up. The same objects serve all phases of a test, as those of a finger on the
        // screen would.
        for (int id = 0; id < 2; ++id) {
            Touch* touch = new Touch();
            touch->setTouchInfo(id, 10.0f * id, 0.0f);
            touches.push_back(touch);
        }
    }
    void TearDown() override {
        // These come from `new` and are not autoreleased, so clearing the pool would not free
        // them.
        for (Touch* touch : touches) {
            touch->release();
        }
        EventDispatcherTest::TearDown();
    }

    // Claims the touches whose ids are listed when they begin.
    EventListenerTouchOneByOne* single(const std::string& name, int priority, std::vector<int> claims,
                                       bool swallow) {
        // A touch id not in `claims` is still recorded when it begins, as the dispatcher has to
        // offer a touch to learn whether it is wanted. Swallowing affects claimed touches only.
        // Entries read "<name>.began<id>", and likewise for moved and ended.
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claims](Touch* touch, Event*) {
            calls.push_back(name + ".began" + std::to_string(touch->getID()));
            // Returning true claims the touch, and just the claimed ones come back to this
            // listener as moved or ended.
            return std::find(claims.begin(), claims.end(), touch->getID()) != claims.end();
        };
        listener->onTouchMoved = [this, name](Touch* touch, Event*) {
            calls.push_back(name + ".moved" + std::to_string(touch->getID()));
        };
        listener->onTouchEnded = [this, name](Touch* touch, Event*) {
            calls.push_back(name + ".ended" + std::to_string(touch->getID()));
        };
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }
    EventListenerTouchAllAtOnce* all(const std::string& name, int priority) {
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        // Makes one callback for each phase. The inner lambda copies what it uses, because it is
        // called long after `record` has returned; `phase` points to a string literal, which stays
        // valid.
        auto record = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch*>& set, Event*) {
                std::string ids;
                for (Touch* touch : set) {
                    ids += std::to_string(touch->getID());
                }
                // One entry for the whole set, such as "all.began[1]", so that the test sees which
                // touches came together and not just how many.
                calls.push_back(name + "." + phase + "[" + ids + "]");
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }
    void touch(EventTouch::EventCode code, std::vector<int> ids = {0, 1}) {
        EventTouch event;
        event.setEventCode(code);
        for (int id : ids) {
            // An id outside 0 and 1 has no entry in `touches`.
            event.addTouch(touches[static_cast<size_t>(id)]);
        }
        dispatcher->dispatchEvent(&event);
    }

    std::vector<Touch*> touches;
};

TEST_F(EventDispatcherTouchTest, SwallowedTouchLeavesTheSetOfTheOthers) {
    single("s", 1, {0}, true);
    single("later", 2, {}, false);
    all("all", 3);
    touch(EventTouch::EventCode::BEGAN);
    // `s` claims and swallows touch 0, so neither `later` nor `all` sees it. It refuses touch 1,
    // which goes on to both: the set that `all` receives holds touch 1 alone.
    EXPECT_EQ(calls, (Calls{"s.began0", "s.began1", "later.began1", "all.began[1]"}));
}

TEST_F(EventDispatcherTouchTest, SwallowingWithoutAllAtOnceListenersStillStopsTheTouch) {
    single("s", 1, {0}, true);
    single("later", 2, {}, false);
    touch(EventTouch::EventCode::BEGAN);
    // The same claims as in the test above, but with no listener to receive the remaining set.
    // Touch 0 must still be kept from `later`.
    EXPECT_EQ(calls, (Calls{"s.began0", "s.began1", "later.began1"}));
}

TEST_F(EventDispatcherTouchTest, OnlyClaimingListenersSeeTheLaterPhases) {
    // Claims touch 1 without swallowing it, so `other` is offered it as well. `other` refuses both
    // touches and must hear nothing more of them.
    EventListenerTouchOneByOne* claimer = single("c", 1, {1}, false);
    single("other", 2, {}, false);
    touch(EventTouch::EventCode::BEGAN);
    calls.clear();
    touch(EventTouch::EventCode::MOVED);
    EXPECT_EQ(calls, (Calls{"c.moved1"}));
    calls.clear();
    touch(EventTouch::EventCode::ENDED);
    EXPECT_EQ(calls, (Calls{"c.ended1"}));
    // The end of a touch also ends the claim. A claim left behind would send the next move of the
    // same touch to a listener that has finished with it, which is what the last dispatch checks.
    EXPECT_TRUE(claimer->_claimedTouches.empty());
    calls.clear();
    touch(EventTouch::EventCode::MOVED);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTouchTest, NoRunningSceneMeansOnlyFixedListeners) {
    Node* target = node("n");
    // With the node running its listeners are not paused, so the missing running scene is the one
    // reason left for their silence. Custom events do reach scene-graph listeners in the same
    // state.
    target->onEnter();
    EventListenerTouchOneByOne* sceneGraph = EventListenerTouchOneByOne::create();
    sceneGraph->onTouchBegan = [&](Touch*, Event*) {
        calls.push_back("scene");
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(sceneGraph, target);
    single("f", 1, {}, false);
    touch(EventTouch::EventCode::BEGAN, {0});
    EXPECT_EQ(calls, (Calls{"f.began0"}));

    calls.clear();
    // Mouse events follow the same rule as touches: the listener bound to the node is passed over
    // and the fixed one is called.
    EventListenerMouse* mouse = EventListenerMouse::create();
    mouse->onMouseDown = [&](Event*) { calls.push_back("mouse-scene"); };
    dispatcher->addEventListenerWithSceneGraphPriority(mouse, target);
    EventListenerMouse* fixedMouse = EventListenerMouse::create();
    fixedMouse->onMouseDown = [&](Event*) { calls.push_back("mouse-fixed"); };
    dispatcher->addEventListenerWithFixedPriority(fixedMouse, 1);
    EventMouse down(EventMouse::MouseEventType::MOUSE_DOWN);
    dispatcher->dispatchEvent(&down);
    EXPECT_EQ(calls, (Calls{"mouse-fixed"}));
    target->onExit();
}

TEST_F(EventDispatcherTouchTest, ListenerRemovedInBeganClaimsNothing) {
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        // The listener takes itself out while its own callback runs, and then still answers true.
        // The claim must not be recorded, as no later phase would come to clear it.
        dispatcher->removeEventListener(listener);
        return true;
    };
    // This reference keeps the listener readable after the dispatcher has let go of it, for the
    // check of its claims below.
    listener->retain();
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    single("after", 2, {}, false);
    touch(EventTouch::EventCode::BEGAN, {0});
    EXPECT_TRUE(listener->_claimedTouches.empty());
    // The touch carries on to the next listener, so a removal in the middle of the walk does not
    // cut the delivery short.
    EXPECT_EQ(calls, (Calls{"after.began0"}));
    listener->release();
}

} // namespace
} // namespace tess
