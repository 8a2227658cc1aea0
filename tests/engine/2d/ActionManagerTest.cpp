// The action manager: stepping order, pausing, removal by object, tag and
// flags, and changes made from inside an action's own step (run under ASan,
// so a freed action or entry that is touched again fails the test).
#include "engine/2d/ActionManager.h"

#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Node.h"

#include "tests/engine/2d/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace tess {
namespace {

using test::ProbeAction;
using Strings = std::vector<std::string>;

// The tests drive a private action manager by hand: run() or addAction() registers named probes,
// frames() calls update() once for each delta, and the probes write their calls into one shared
// journal. The expectations then compare the whole journal, or the entries with one prefix, so
// both the calls and their order are checked. New nodes and probes are also held by the
// autorelease pool, so a test that wants to see something freed must call drain() first. The later
// tests change the manager from hooks that run inside a step, where the pass over the entries is
// still under way.
class ActionManagerTest : public test::ActionTest {
protected:
    // The probe keeps a plain pointer to the fixture's journal and writes to it even from its
    // destructor, so probes have to die before the fixture does. The base TearDown sees to that by
    // emptying the manager and the pool. The default of one second outlasts a single 0.1 s frame,
    // so such a probe does not finish by itself.
    ProbeAction* probe(const std::string& name, float duration = 1.0f) {
        return ProbeAction::create(name, duration, &journal);
    }
};

TEST_F(ActionManagerTest, StepsTargetsInEntryOrderAndActionsInAddedOrder) {
    // Node a is created first but gets its action second. The expected order b, a therefore shows
    // that a target's place comes from its first added action, not from its creation; b2 joins b's
    // existing entry instead of opening a new one.
    Node* a = makeNode();
    Node* b = makeNode();
    run(probe("b1"), b);
    run(probe("a1"), a);
    run(probe("b2"), b);
    run(probe("a2"), a);

    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), (Strings{"step:b1", "step:b2", "step:a1", "step:a2"}));
}

TEST_F(ActionManagerTest, TargetWhoseEntryWentIsSteppedLastWhenItComesBack) {
    Node* a = makeNode();
    Node* b = makeNode();
    run(probe("a1"), a);
    run(probe("b1"), b);
    // This drops a's entry while b's stays, so the next action for a opens a new entry behind b's.
    manager->removeAllActionsFromTarget(a);
    run(probe("a2"), a);

    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), (Strings{"step:b1", "step:a2"}));
}

TEST_F(ActionManagerTest, FinishedActionIsStoppedRemovedAndItsNodeReleased) {
    Node* node = makeNode();
    node->retain();
    ProbeAction* action = probe("a", 0.5f);
    run(action, node);
    EXPECT_EQ(node->getReferenceCount(), 3u); // ours, the pool's, the entry's
    drain();

    // The zero delta takes up the first step, which reports t = 0. Of the 0.5 s duration, 0.25 s
    // then gives t = 0.5, and the action is still counted; the next 0.25 s gives t = 1, which
    // stops and removes it within the same update. The delete entry can appear there only because
    // the drain above left the manager as the probe's last holder.
    frames({0.0f, 0.25f});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    frames({0.25f});
    EXPECT_EQ(journal.entries, (Strings{"start:a", "step:a", "update:a:0", "step:a", "update:a:0.5", "step:a",
                                        "update:a:1", "stop:a", "delete:a"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
}

TEST_F(ActionManagerTest, PausedEntryStartsNewActionsButDoesNotStepThem) {
    Node* node = makeNode();
    manager->addAction(probe("a"), node, true);
    manager->addAction(probe("b"), node, false); // the entry keeps its paused state
    frames({0.1f, 0.1f});
    // The starts come from addAction() itself, since two frames on a paused entry add nothing to
    // the journal.
    EXPECT_EQ(journal.entries, (Strings{"start:a", "start:b"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2);

    // Pausing belongs to the entry, not to the single action, so one resume sets both going.
    manager->resumeTarget(node);
    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), (Strings{"step:a", "step:b"}));
}

TEST_F(ActionManagerTest, PausingATargetWithoutActionsIsForgotten) {
    Node* node = makeNode();
    // There is no entry yet on which a pause could be kept, so the later run() opens an unpaused
    // one. A caller who wants a paused start has to pass true to addAction().
    manager->pauseTarget(node);
    run(probe("a"), node);
    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), (Strings{"step:a"}));
}

TEST_F(ActionManagerTest, PauseAllAndResumeLeavesEarlierPausedTargetsPaused) {
    Node* running = makeNode();
    Node* pausedBefore = makeNode();
    run(probe("r"), running);
    manager->addAction(probe("p"), pausedBefore, true);

    // The result names just the targets this call paused itself. That is what lets resumeTargets()
    // below wake "r" and leave "p" as it was.
    Vector<Node*> paused = manager->pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 1);
    EXPECT_EQ(paused.at(0), running);
    frames({0.1f});
    EXPECT_TRUE(journal.only("step:").empty());

    manager->resumeTargets(paused);
    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), (Strings{"step:r"}));
}

TEST_F(ActionManagerTest, CountsIncludePausedActionsAndUnknownTargetsHaveNone) {
    Node* node = makeNode();
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    manager->addAction(probe("a"), node, true);
    manager->addAction(probe("b"), node, true);
    manager->addAction(probe("c"), node, true);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 3);
}

TEST_F(ActionManagerTest, TagRemovalTakesTheFirstOrEveryMatchOfTheTarget) {
    Node* node = makeNode();
    ProbeAction* first = probe("first");
    // It sits between the two matches, so a removal by tag has to pass over an action that must
    // stay.
    ProbeAction* untagged = probe("untagged");
    ProbeAction* second = probe("second");
    first->setTag(5);
    second->setTag(5);
    run(first, node);
    run(untagged, node);
    run(second, node);

    EXPECT_EQ(manager->getActionByTag(5, node), first);
    manager->removeActionByTag(5, node);
    EXPECT_EQ(manager->getActionByTag(5, node), second);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2);

    // The pool has not been drained, so the removed probe is still alive and can be added again.
    // The order is now untagged, second, first: two matches side by side, where a loop that moved
    // on after each removal would miss the last one.
    run(first, node);
    manager->removeAllActionsByTag(5, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    EXPECT_EQ(manager->getActionByTag(5, node), nullptr);
    // None of the removals stops an action.
    EXPECT_TRUE(journal.only("stop:").empty());
}

TEST_F(ActionManagerTest, TagLookupIgnoresTheOriginalTargetButRemovalChecksIt) {
    Node* a = makeNode();
    Node* b = makeNode();
    ProbeAction* action = probe("moved");
    action->setTag(5);
    run(action, a);
    // Called directly, this does not tell the manager anything: the action stays in a's entry
    // while its original target becomes b.
    action->startWithTarget(b); // restarted elsewhere: its original target is b

    EXPECT_EQ(manager->getActionByTag(5, a), action);
    manager->removeActionByTag(5, a);
    manager->removeAllActionsByTag(5, a);
    // Both removals found the tag in a's entry but compared the original target with a, so the
    // action is still there.
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(a), 1);
}

TEST_F(ActionManagerTest, RemovingTheOnlyTaggedActionsDeletesTheEntry) {
    Node* node = makeNode();
    for (const char* name : {"x", "y"}) {
        ProbeAction* action = probe(name);
        action->setTag(9);
        action->setFlags(0x4);
        run(action, node);
    }
    manager->removeAllActionsByTag(9, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);

    // This round sets no tag, so the flag bit is all that can select the two probes.
    for (const char* name : {"x", "y"}) {
        ProbeAction* action = probe(name);
        action->setFlags(0x4);
        run(action, node);
    }
    manager->removeActionsByFlags(0x4, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionManagerTest, FlagRemovalMatchesAnySharedBit) {
    Node* node = makeNode();
    struct Row {
        const char* name;
        unsigned int flags;
    };
    for (Row row : {Row{"none", 0u}, Row{"one", 0x1u}, Row{"two", 0x2u}, Row{"three", 0x3u}}) {
        ProbeAction* action = probe(row.name);
        action->setFlags(row.flags);
        run(action, node);
    }
    // A shared bit is enough: 0x1 & 0x1 and 0x3 & 0x1 are not zero, so "one" and "three" go, while
    // 0x0 & 0x1 and 0x2 & 0x1 are zero and leave "none" and "two".
    manager->removeActionsByFlags(0x1, node);
    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), (Strings{"step:none", "step:two"}));
}

TEST_F(ActionManagerTest, BrokenPreconditionsAreReportedAndChangeNothing) {
    test::LogCapture log;
    Node* node = makeNode();
    ProbeAction* action = probe("a");

    // Empty flags can match nothing, and the call returns before it looks at the target, so even a
    // null target is not reported.
    manager->removeActionsByFlags(0, nullptr);
    EXPECT_TRUE(log.lines().empty());

    manager->addAction(nullptr, node, false);
    EXPECT_TRUE(log.contains("Assert failed: action can't be nullptr!"));
    manager->addAction(action, nullptr, false);
    EXPECT_TRUE(log.contains("Assert failed: target can't be nullptr!"));
    manager->removeActionsByFlags(1, nullptr);
    manager->removeActionByTag(Action::INVALID_TAG, node);
    EXPECT_TRUE(log.contains("Assert failed: Invalid tag value!"));
    EXPECT_EQ(manager->getActionByTag(Action::INVALID_TAG, node), nullptr);

    run(action, node);
    // Clearing here makes sure that the message checked below comes from the second add.
    log.clear();
    run(action, node);
    EXPECT_TRUE(log.contains("Assert failed: action already be added!"));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    // The duplicate is turned away before the action is started again, so there is still a single
    // start entry.
    EXPECT_EQ(journal.only("start:"), (Strings{"start:a"}));
}

TEST_F(ActionManagerTest, RemovingAnActionThatNeverRanReportsTheMissingTarget) {
    test::LogCapture log;
    // This probe was not started on a node, so the manager has no target through which to find an
    // entry, and it logs that instead of failing.
    manager->removeAction(probe("loose"));
    EXPECT_TRUE(log.contains("tess: removeAction: Target not found"));

    // A node with an entry that does not hold the action: nothing.
    Node* node = makeNode();
    run(probe("held"), node);
    ProbeAction* other = probe("other");
    // Starting the probe by hand gives it an original target that has an entry, although the entry
    // does not hold the probe. The search then ends without a match and without a log line.
    other->startWithTarget(node);
    log.clear();
    manager->removeAction(other);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
}

// ------------------------------------------------------------ re-entrancy

// An action that stops all of its node's actions during its step, with and
// without running a new action from the same step.
struct StopAllCase {
    const char* what;
    bool addAfterStopping;
    // The step entries expected from the second frame, after the journal has been cleared.
    std::vector<std::string> steppedNextFrame;
    // How many actions the node has once the first frame is over.
    ssize_t actionsLeft;
};

// The fixture already derives from the gtest base class, so the parameter comes in through the
// interface class rather than through TestWithParam.
class ActionManagerStopAllTest : public ActionManagerTest, public ::testing::WithParamInterface<StopAllCase> {};

TEST_P(ActionManagerStopAllTest, RunningActionSurvivesItsStepAndIsReleasedOnce) {
    const StopAllCase& row = GetParam();
    Node* node = makeNode();
    // Our reference keeps the node alive after its entry is gone, and lets the count of 1 at the
    // end show that the manager gave back exactly what it took.
    node->retain();
    ProbeAction* self = probe("self");
    ProbeAction* after = probe("after");
    // The hook captures locals by reference, so the probe must not be stepped once this test body
    // has returned.
    self->onStep = [&](ProbeAction*) {
        node->stopAllActions();
        if (row.addAfterStopping) {
            run(probe("fresh"), node);
        }
    };
    run(self, node);
    run(after, node);
    // From here the manager alone keeps both probes alive. Stopping everything from inside self's
    // step would free self while its own code is still running, unless the manager holds on to it
    // until the step returns.
    drain();

    frames({0.1f});
    // Neither action is stopped; both are freed, self only after its step.
    EXPECT_TRUE(journal.only("stop:").empty());
    auto deleteSelf = std::find(journal.entries.begin(), journal.entries.end(), "delete:self");
    auto updateSelf = std::find(journal.entries.begin(), journal.entries.end(), "update:self:0");
    ASSERT_NE(deleteSelf, journal.entries.end());
    // The update is recorded after the hook, in the rest of the same step, so a later delete entry
    // shows that self outlived its step. If the update were missing, updateSelf would be the end
    // of the list and this check would fail as well.
    EXPECT_LT(updateSelf, deleteSelf);
    EXPECT_EQ(std::count(journal.entries.begin(), journal.entries.end(), "delete:self"), 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), row.actionsLeft);

    journal.entries.clear();
    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), row.steppedNextFrame);
    // Where a fresh action was added, this drops it together with the entry that still holds the
    // node.
    manager->removeAllActions();
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
}

// The names come from the flag because gtest accepts only letters, digits and underscores in them,
// and the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionManagerStopAllTest,
    ::testing::Values(StopAllCase{"entry deleted after the pass", false, {}, 0},
                      StopAllCase{"entry kept for the new action", true, {"step:fresh"}, 1}),
    [](const ::testing::TestParamInfo<StopAllCase>& info) { return info.param.addAfterStopping ? "Adds" : "Stops"; });

TEST_F(ActionManagerTest, RemovingItselfAndAnEarlierActionSkipsNothing) {
    Node* node = makeNode();
    ProbeAction* earlier = probe("earlier");
    ProbeAction* remover = probe("remover");
    ProbeAction* next = probe("next");
    ProbeAction* last = probe("last");
    // Two removals at or before the current place move "next" from place 2 to place 0. A pass that
    // simply went on to place 2 would find a list of two already at its end and step neither
    // "next" nor "last".
    remover->onStep = [&](ProbeAction* self) {
        manager->removeAction(earlier);
        manager->removeAction(self);
    };
    for (ProbeAction* action : {earlier, remover, next, last}) {
        run(action, node);
    }

    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), (Strings{"step:earlier", "step:remover", "step:next", "step:last"}));
    journal.entries.clear();
    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), (Strings{"step:next", "step:last"}));
}

TEST_F(ActionManagerTest, ActionRunFromAStepGetsItsFirstStepInTheSameFrame) {
    Node* node = makeNode();
    Node* other = makeNode();
    ProbeAction* spawner = probe("spawner");
    bool spawned = false;
    // The hook runs in each step of the spawner; the flag limits the spawning to the first.
    spawner->onStep = [&](ProbeAction*) {
        if (!spawned) {
            spawned = true;
            run(probe("child"), node);
            run(probe("elsewhere"), other);
        }
    };
    run(spawner, node);

    frames({0.1f});
    // The child joins the entry being walked, and the other node's new entry goes behind it, so
    // the pass reaches both before the frame ends. Both starts come ahead of the spawner's update
    // because the hook runs before the interval step.
    EXPECT_EQ(journal.entries,
              (Strings{"start:spawner", "step:spawner", "start:child", "start:elsewhere", "update:spawner:0",
                       "step:child", "update:child:0", "step:elsewhere", "update:elsewhere:0"}));
}

TEST_F(ActionManagerTest, RemovingTheNextTargetsActionsFromAStepDeletesItsEntryAtOnce) {
    Node* a = makeNode();
    Node* b = makeNode();
    Node* c = makeNode();
    ProbeAction* killer = probe("killer");
    // The pass stands on a's entry and b's is the next one. A next position taken before the step
    // would now lead to a freed entry, so the pass has to find its way to c without it.
    killer->onStep = [&](ProbeAction*) { manager->removeAllActionsFromTarget(b); };
    run(killer, a);
    run(probe("b"), b);
    run(probe("c"), c);
    drain(); // b is now held by its entry alone: removal frees it mid-pass

    // After this frame the pointer b dangles, so nothing below may use it.
    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), (Strings{"step:killer", "step:c"}));
}

TEST_F(ActionManagerTest, DestroyingTheManagerReleasesNodesAndActions) {
    auto* own = new ActionManager();
    // This node is not made with makeNode() and is not given the new manager. A node that held the
    // manager while its entry held the node would form a ring, and the single release below would
    // not destroy the manager.
    Node* node = Node::create();
    node->retain();
    own->addAction(probe("a"), node, false);
    drain();
    EXPECT_EQ(node->getReferenceCount(), 2u);
    own->release();
    EXPECT_EQ(node->getReferenceCount(), 1u);
    EXPECT_EQ(journal.only("delete:"), (Strings{"delete:a"}));
    node->release();
}

// ------------------------------------------------------ random re-entrancy

// An action whose every step changes the manager at random: stops a node's
// actions, removes by tag or flags, pauses or resumes a node, or runs a new
// chaos action. It checks that it is never stepped after its stop and never
// stopped twice; ASan checks that nothing freed is touched.
class ChaosAction : public ActionInterval {
public:
    // State shared by all chaos actions of one run. It must outlive each of them, because their
    // destructor takes them out of the alive set.
    struct World {
        ActionManager* manager = nullptr;
        std::vector<Node*> nodes;
        // A fixed seed, so that a failing sequence of changes can be run again.
        std::mt19937 random{20261217};
        // Actions created and not yet destroyed; it limits the growth during the run and shows
        // leaks after it.
        std::set<const ChaosAction*> alive;
        int violations = 0;
        int steps = 0;
    };

    static ChaosAction* create(World* world) {
        auto* action = new ChaosAction();
        // At 60 frames a second, up to 0.2 s is about 12 frames, so actions also finish and are
        // stopped by the manager between the random removals.
        std::uniform_real_distribution<float> duration(0.0f, 0.2f);
        (void)action->initWithDuration(duration(world->random));
        action->_world = world;
        // Tags 0 to 4 and flags 1, 2 or 4 are the same ranges that disturb() draws from, so its
        // removals often find a match.
        action->setTag(static_cast<int>(world->random() % 5));
        action->setFlags(1u << (world->random() % 3));
        world->alive.insert(action);
        action->autorelease();
        return action;
    }
    ~ChaosAction() override { _world->alive.erase(this); }

    ChaosAction* clone() const override { return create(_world); }
    ChaosAction* reverse() const override { return create(_world); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        // A restarted action may be stepped and stopped again without counting as a violation.
        _stopped = false;
    }
    void stop() override {
        if (_stopped) {
            ++_world->violations;
        }
        _stopped = true;
        ActionInterval::stop();
    }
    void step(float dt) override {
        if (_stopped) {
            ++_world->violations;
        }
        ++_world->steps;
        // The change comes before the interval step, so the action may already have left the
        // manager when the base class goes on with it.
        disturb();
        ActionInterval::step(dt);
    }
    void update(float) override {}

private:
    void disturb() {
        World& world = *_world;
        Node* node = world.nodes[world.random() % world.nodes.size()];
        // Values 0 to 5 each make one change, while 6 and 7 both reach the default, so adding is
        // drawn twice as often as any single removal or pause.
        switch (world.random() % 8) {
        case 0: world.manager->removeAllActionsFromTarget(node); break;
        case 1: world.manager->removeActionByTag(static_cast<int>(world.random() % 5), node); break;
        case 2: world.manager->removeAllActionsByTag(static_cast<int>(world.random() % 5), node); break;
        case 3: world.manager->removeActionsByFlags(1u << (world.random() % 3), node); break;
        case 4: world.manager->pauseTarget(node); break;
        case 5: world.manager->resumeTarget(node); break;
        default:
            // The limit is checked before a batch of 0 to 2 actions, so a batch that begins at 299
            // can end at 301.
            if (world.alive.size() < 300) {
                for (unsigned int i = world.random() % 3; i > 0; --i) {
                    world.manager->addAction(create(&world), node, false);
                }
            }
            break;
        }
    }

    World* _world = nullptr;
    bool _stopped = false;
};

TEST_F(ActionManagerTest, RandomChangesFromInsideStepsKeepThePassConsistent) {
    ChaosAction::World world;
    world.manager = manager;
    for (int i = 0; i < 8; ++i) {
        Node* node = makeNode();
        // The random removals drop entries, and with them the manager's hold on a node, while the
        // world goes on using its list of nodes.
        node->retain();
        world.nodes.push_back(node);
        run(ChaosAction::create(&world), node);
        run(ChaosAction::create(&world), node);
    }
    for (int frame = 0; frame < 400; ++frame) {
        manager->update(1.0f / 60.0f);
        // Draining after each frame leaves the manager as the only holder of the new actions, so
        // one release too many would not be hidden by the pool.
        drain();
        // Without this, random pauses and removals could bring the nodes to a standstill. Every
        // tenth frame, starting with frame 0, all of them are resumed and the empty ones get a new
        // action.
        if (frame % 10 == 0) {
            for (Node* node : world.nodes) {
                manager->resumeTarget(node);
                if (manager->getNumberOfRunningActionsInTarget(node) == 0) {
                    run(ChaosAction::create(&world), node);
                }
            }
        }
    }
    EXPECT_EQ(world.violations, 0);
    // Guards against a run that finds no violation merely because hardly anything was stepped.
    EXPECT_GT(world.steps, 1000);

    // This cannot wait for TearDown: the world is a local of this test, and the actions reach into
    // it when they are destroyed.
    manager->removeAllActions();
    drain();
    EXPECT_TRUE(world.alive.empty());
    for (Node* node : world.nodes) {
        EXPECT_EQ(node->getReferenceCount(), 1u);
        node->release();
    }
}

// --------------------------------------------------- leaving the scene

class ActionManagerSceneTest : public ActionManagerTest {
protected:
    void SetUp() override {
        // The base class comes first because makeNode() needs its manager.
        ActionManagerTest::SetUp();
        parent = makeNode();
        parent->retain();
        // Entering by hand makes the parent count as running without a scene, so a child added
        // afterwards starts running too.
        parent->onEnter();
        child = makeNode();
        parent->addChild(child);
    }
    void TearDown() override {
        parent->onExit();
        // The nodes are let go before the base class empties and releases the manager.
        parent->release();
        ActionManagerTest::TearDown();
    }

    Node* parent = nullptr;
    // Owned by its parent, not by the fixture. A test that takes it out and still uses it
    // afterwards has to retain it first.
    Node* child = nullptr;
};

TEST_F(ActionManagerSceneTest, NodeRemovedWithCleanupMidStepLosesItsActionsSafely) {
    ASSERT_TRUE(child->isRunning());
    ProbeAction* leaver = probe("leaver");
    // This takes away the parent's reference and, through the cleanup, the child's actions as
    // well, all while one of those actions is being stepped.
    leaver->onStep = [&](ProbeAction*) { child->removeFromParentAndCleanup(true); };
    child->runAction(leaver);
    child->runAction(probe("sibling"));
    drain(); // the child is held by its parent and the manager's entry only

    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), (Strings{"step:leaver"}));
    EXPECT_TRUE(journal.only("stop:").empty());
    // The sibling is freed during the removal, the leaver only when its step has returned.
    EXPECT_EQ(journal.only("delete:"), (Strings{"delete:sibling", "delete:leaver"}));
    frames({0.1f});
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

TEST_F(ActionManagerSceneTest, NodeRemovedWithoutCleanupKeepsItsActionsPaused) {
    ProbeAction* leaver = probe("leaver");
    // The leaver is stepped again after the child is put back; without the flag it would take the
    // child out a second time.
    bool left = false;
    leaver->onStep = [&](ProbeAction*) {
        if (!left) {
            left = true;
            child->removeFromParentAndCleanup(false);
        }
    };
    // The child is used after it has left its parent, so the test holds it itself.
    child->retain();
    child->runAction(leaver);
    child->runAction(probe("sibling"));

    frames({0.1f});
    // The sibling comes after the leaver in the same pass: already paused,
    // but the pass over its entry has begun, so it is still stepped once.
    EXPECT_EQ(journal.only("step:"), (Strings{"step:leaver", "step:sibling"}));
    journal.entries.clear();
    frames({0.1f});
    EXPECT_TRUE(journal.only("step:").empty());
    // Leaving without cleanup only pauses: both actions still count though neither was stepped.
    EXPECT_EQ(child->getNumberOfRunningActions(), 2);

    // Adding the child to a running parent makes it enter again, which resumes its entry; no call
    // to resumeTarget() is needed.
    parent->addChild(child);
    frames({0.1f});
    EXPECT_EQ(journal.only("step:"), (Strings{"step:leaver", "step:sibling"}));
    child->stopAllActions();
    child->release();
}

} // namespace
} // namespace tess
