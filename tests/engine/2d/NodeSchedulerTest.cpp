// Node timers, actions and pausing through a scheduler and an action
// manager of the test's own: what is registered while the node is not
// running waits, exit pauses and entry resumes, cleanup removes, replacing
// a service drops what the old one held, and the refusals. The scheduler's
// first pass over a new timer only starts its clock (its own rule), so
// counts below are one less than the passes after scheduling.
#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/Node.h"
#include "engine/base/Scheduler.h"

#include "tests/engine/2d/NodeTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

// Counts its ticks and updates.
class TickingNode : public Node {
public:
    // The reference from new is handed to the pool, so a test that needs the node past a drain has
    // to retain it first.
    static TickingNode* create() {
        auto* node = new TickingNode();
        node->init();
        node->autorelease();
        return node;
    }
    void tick(float) { ++ticks; }
    // Reached through scheduleUpdate, while tick serves the selector timers; separate counters
    // tell the two kinds of registration apart.
    void update(float dt) override {
        ++updates;
        Node::update(dt);
    }
    int ticks = 0;
    int updates = 0;
};

class NodeSchedulerTest : public ::testing::Test {
protected:
    // The test owns the reference that new gives for each service and returns it in TearDown. A
    // node adds its own reference to a scheduler it is given.
    void SetUp() override {
        scheduler = new Scheduler();
        actions = new ActionManager();
    }
    void TearDown() override {
        // Nodes go first: draining destroys those held by the pool alone while the services they
        // were given still exist.
        test::drainAutoreleasePool();
        actions->release();
        scheduler->release();
    }

    TickingNode* make() {
        TickingNode* node = TickingNode::create();
        // A new node starts with the Director's services; replacing them lets frames() decide when
        // its timers and actions advance.
        node->setScheduler(scheduler);
        node->setActionManager(actions);
        return node;
    }
    // One frame is a scheduler pass followed by an action pass, 0.5 s long by default, so two
    // frames make a second.
    void frames(int count, float dt = 0.5f) {
        for (int i = 0; i < count; ++i) {
            scheduler->update(dt);
            actions->update(dt);
        }
    }

    Scheduler* scheduler = nullptr;
    ActionManager* actions = nullptr;
};

TEST_F(NodeSchedulerTest, TimersWaitUntilTheNodeRunsAndPauseWhenItLeaves) {
    Node* root = make();
    root->onEnter();
    TickingNode* node = make();
    node->schedule(TESS_SCHEDULE_SELECTOR(TickingNode::tick), 0.0f);
    frames(3);
    EXPECT_EQ(node->ticks, 0);

    root->addChild(node);
    frames(3);
    // Three passes, of which the first starts the clock and the other two tick.
    EXPECT_EQ(node->ticks, 2);

    node->retain();
    root->removeChild(node, false);
    frames(3);
    EXPECT_EQ(node->ticks, 2);

    root->addChild(node);
    frames(2);
    // Two passes give two ticks this time: removal without cleanup paused the timer but did not
    // make it start its clock again.
    EXPECT_EQ(node->ticks, 4);
    node->release();

    node->removeFromParent(); // with cleanup: gone for good
    EXPECT_FALSE(node->isScheduled(TESS_SCHEDULE_SELECTOR(TickingNode::tick)));
    root->onExit();
}

TEST_F(NodeSchedulerTest, KeyedTimersAndTheOneShotForms) {
    TickingNode* node = make();
    node->onEnter();
    int everyFrame = 0;
    int once = 0;
    node->schedule([&](float) { ++everyFrame; }, "frame");
    node->scheduleOnce([&](float) { ++once; }, 1.0f, "once");
    node->scheduleOnce(TESS_SCHEDULE_SELECTOR(TickingNode::tick), 1.0f);
    EXPECT_TRUE(node->isScheduled("frame"));
    // The first pass starts the clocks and the 1.0 s delays run out on the third. The three frames
    // after that show that the one-shot timers do not repeat.
    frames(6);
    EXPECT_EQ(everyFrame, 5);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(node->ticks, 1);
    node->unschedule("frame");
    frames(1);
    EXPECT_EQ(everyFrame, 5);
    // The cast selects the selector overload rather than the one taking a key; a null selector is
    // ignored.
    node->unschedule(static_cast<ScheduleSelector>(nullptr)); // nothing
    node->onExit();
}

TEST_F(NodeSchedulerTest, SchedulingAgainOnlyChangesTheInterval) {
    test::LogCapture log;
    TickingNode* node = make();
    node->onEnter();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 0.5f, "k");
    // The key is already registered, so no second timer is made. Both lambdas raise the same
    // counter, so a duplicate would show in the total.
    node->schedule([&](float) { ++calls; }, 1.0f, "k");
    EXPECT_TRUE(log.contains("Scheduler#scheduleSelector. Selector already scheduled. Updating interval from: "
                             "0.5000 to 1.0000"));
    // One frame starts the clock and 4 x 0.5 s = 2.0 s remain, enough for two calls at 1.0 s; the
    // old 0.5 s interval would have given four.
    frames(5); // two seconds at the new interval after the start
    EXPECT_EQ(calls, 2);
    node->onExit();
}

TEST_F(NodeSchedulerTest, UpdateRunsEveryFrameWhileRunning) {
    TickingNode* node = make();
    node->scheduleUpdate();
    frames(2);
    EXPECT_EQ(node->updates, 0);
    node->onEnter();
    frames(2);
    // Update registrations have no pass that only starts a clock: two frames give two updates,
    // where an every-frame timer would tick once.
    EXPECT_EQ(node->updates, 2);
    node->unscheduleUpdate();
    frames(2);
    EXPECT_EQ(node->updates, 2);
    node->onExit();
}

TEST_F(NodeSchedulerTest, PausingAParentLeavesItsChildrenAlone) {
    TickingNode* parent = make();
    TickingNode* child = make();
    parent->addChild(child);
    parent->onEnter();
    parent->schedule(TESS_SCHEDULE_SELECTOR(TickingNode::tick));
    child->schedule(TESS_SCHEDULE_SELECTOR(TickingNode::tick));
    parent->pause();
    frames(3);
    EXPECT_EQ(parent->ticks, 0);
    EXPECT_EQ(child->ticks, 2);
    parent->resume();
    frames(2);
    // The pause came before the timer's first pass, so one of these two frames may go to starting
    // its clock; at least one tick has to remain.
    EXPECT_GE(parent->ticks, 1);
    parent->onExit();
}

TEST_F(NodeSchedulerTest, ActionsWaitForEntryAndStopOnCleanup) {
    Node* node = make();
    Action* move = node->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    ASSERT_NE(move, nullptr);
    frames(1);
    EXPECT_EQ(node->getPositionX(), 0);
    node->onEnter();
    // A zero-length frame uses up that starting step, so the next 0.5 s is half of the one-second
    // move: 10 x 0.5 = 5.
    frames(1, 0.0f); // the first step starts the action
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-4);

    Action* tagged = DelayTime::create(10);
    tagged->setTag(4);
    node->runAction(tagged);
    EXPECT_EQ(node->getActionByTag(4), tagged);
    // The half-finished move and the ten-second delay.
    EXPECT_EQ(node->getNumberOfRunningActions(), 2);
    node->stopActionByTag(4);
    EXPECT_EQ(node->getActionByTag(4), nullptr);

    node->stopActionsByFlags(0); // nothing
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    // Exit alone pauses the move and leaves it registered; cleanup is the step that removes it.
    node->onExit();
    node->cleanup();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(NodeSchedulerTest, RemovalWithoutCleanupKeepsTimersAndActionsForLater) {
    Node* root = make();
    root->onEnter();
    TickingNode* node = make();
    root->addChild(node);
    node->schedule(TESS_SCHEDULE_SELECTOR(TickingNode::tick));
    node->runAction(DelayTime::create(10));
    node->retain();
    // With false the timer and the action stay registered but paused, so adding the child again
    // resumes them without scheduling anew.
    root->removeAllChildrenWithCleanup(false);
    EXPECT_TRUE(node->isScheduled(TESS_SCHEDULE_SELECTOR(TickingNode::tick)));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    frames(2);
    EXPECT_EQ(node->ticks, 0); // paused
    root->addChild(node);
    frames(2);
    EXPECT_GE(node->ticks, 1);
    node->release();
    root->onExit();
    root->cleanup(); // the action manager holds the child while it has actions
}

TEST_F(NodeSchedulerTest, ReplacingAServiceDropsWhatTheOldOneHeld) {
    TickingNode* node = make();
    node->schedule(TESS_SCHEDULE_SELECTOR(TickingNode::tick));
    node->runAction(DelayTime::create(10));
    node->setScheduler(scheduler); // the same: kept
    EXPECT_TRUE(node->isScheduled(TESS_SCHEDULE_SELECTOR(TickingNode::tick)));

    Scheduler* other = new Scheduler();
    // The timer is not carried over: it leaves the old scheduler and does not appear in the new
    // one, so a caller has to schedule again after a swap.
    node->setScheduler(other);
    EXPECT_FALSE(scheduler->isScheduled(TESS_SCHEDULE_SELECTOR(TickingNode::tick), node));
    EXPECT_FALSE(node->isScheduled(TESS_SCHEDULE_SELECTOR(TickingNode::tick)));
    // One reference from new and one taken by the node.
    EXPECT_EQ(other->getReferenceCount(), 2u);

    ActionManager* otherActions = new ActionManager();
    node->setActionManager(otherActions);
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(node), 0);
    // Swapping back makes the node give up its reference, so the count falls from 2 to 1 and the
    // test's release is the last.
    node->setScheduler(scheduler);
    node->setActionManager(actions);
    EXPECT_EQ(other->getReferenceCount(), 1u);
    other->release();
    otherActions->release();
}

TEST_F(NodeSchedulerTest, BadArgumentsAreRefused) {
    // A refused call logs its message and returns, so one test can run through several refusals
    // and check the log afterwards.
    test::LogCapture log;
    TickingNode* node = make();
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    node->schedule(static_cast<ScheduleSelector>(nullptr), 1.0f);
    node->schedule(TESS_SCHEDULE_SELECTOR(TickingNode::tick), -1.0f);
    node->stopActionByTag(Action::INVALID_TAG);
    node->stopAllActionsByTag(Action::INVALID_TAG);
    EXPECT_EQ(node->getActionByTag(Action::INVALID_TAG), nullptr);
    EXPECT_FALSE(node->isScheduled(TESS_SCHEDULE_SELECTOR(TickingNode::tick)));
    EXPECT_TRUE(log.contains("Assert failed: Argument must be non-nil"));
    EXPECT_TRUE(log.contains("Assert failed: Argument must be positive"));
    EXPECT_TRUE(log.contains("Assert failed: Invalid tag"));
}

TEST_F(NodeSchedulerTest, DestructionRemovesTimers) {
    TickingNode* node = make();
    node->retain();
    node->schedule(TESS_SCHEDULE_SELECTOR(TickingNode::tick));
    node->schedule([](float) {}, "key");
    // This drops the pool's reference, so the release below gives up the test's own while a
    // selector timer and a keyed timer are still registered.
    test::drainAutoreleasePool();
    node->release();
    frames(2); // nothing left to call into the destroyed node
    SUCCEED();
}

} // namespace
} // namespace tess
