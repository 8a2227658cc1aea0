// The interval step rule and the composites: Sequence, Spawn, Repeat,
// RepeatForever, DelayTime, ReverseTime, TargetedAction, and Speed, Follow
// and ActionFloat, each stepped through the manager with exact frame times.
#include "engine/2d/ActionInterval.h"

#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/Node.h"
#include "engine/base/Director.h"

#include "tests/engine/2d/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace tess {
namespace {

using test::ProbeAction;
using Strings = std::vector<std::string>;
using Floats = std::vector<float>;

class ActionIntervalTest : public test::ActionTest {
protected:
    // Probes share the fixture's journal, so the entries of several actions stand in one list, in
    // the order they happened.
    ProbeAction* probe(const std::string& name, float duration = 1.0f) {
        return ProbeAction::create(name, duration, &journal);
    }
    // The updates one probe received, from the journal.
    Strings updatesOf(const std::string& name) const { return journal.only("update:" + name + ":"); }
};

// ------------------------------------------------------------- the step

TEST_F(ActionIntervalTest, DescriptionShowsTheTag) {
    ProbeAction* action = probe("a");
    // -1 is the tag of an action on which setTag was not called.
    EXPECT_EQ(action->description(), "<Action | Tag = -1");
    action->setTag(7);
    EXPECT_EQ(action->description(), "<Action | Tag = 7");
}

struct StepCase {
    // Shown in failure messages. The texts contain spaces, which gtest does not accept in test
    // names, so the rows are named by index.
    const char* what;
    float duration;
    Floats deltas;
    Floats expectedUpdates;
    int doneAfterStep; // 1-based; 0 when never done within the deltas
};

class ActionIntervalStepTest : public ActionIntervalTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ActionIntervalStepTest, ProgressIsClampedAndDoneWhenElapsedReachesDuration) {
    const StepCase& row = GetParam();
    ProbeAction* action = probe("a", row.duration);
    // Stepped by hand: the manager would remove the action once it is done, and the remaining
    // deltas of the row would go untested.
    action->startWithTarget(makeNode());
    int doneAt = 0;
    for (size_t i = 0; i < row.deltas.size(); ++i) {
        action->step(row.deltas[i]);
        // Keeps the first step after which isDone held, although it goes on holding later.
        // Counting from 1 leaves 0 free to mean not done.
        if (doneAt == 0 && action->isDone()) {
            doneAt = static_cast<int>(i) + 1;
        }
    }
    EXPECT_EQ(journal.updates, row.expectedUpdates) << row.what;
    EXPECT_EQ(doneAt, row.doneAfterStep) << row.what;
}

// In the first row the elapsed time is 0, 0.5, 1, 1.5 and 2 s, so the fifth step is the one that
// reaches the duration. A zero duration is stored as FLT_EPSILON: the first step leaves 0 elapsed,
// and a second step of exactly FLT_EPSILON already suffices, as reaching the duration counts as
// done. With a duration of -1 the 0 elapsed after the first step is past the end already.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionIntervalStepTest,
    ::testing::Values(
        StepCase{"quarters of two seconds", 2.0f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0, 0.25f, 0.5f, 0.75f, 1}, 5},
        StepCase{"the first frame's time is dropped", 1.0f, {5.0f, 0.25f}, {0, 0.25f}, 0},
        StepCase{"zero duration takes two frames", 0.0f, {0.1f, 1e-6f}, {0, 1}, 2},
        StepCase{"zero duration, a tiny second frame", 0.0f, {0.1f, FLT_EPSILON}, {0, 1}, 2},
        StepCase{"negative time gives 0, not less", 1.0f, {0.0f, -0.5f}, {0, 0}, 0},
        StepCase{"beyond the end gives 1, not more", 1.0f, {0.0f, 3.0f}, {0, 1}, 2},
        StepCase{"negative duration is done at once", -1.0f, {0.1f, 0.1f}, {0, 1}, 1}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return "Row" + std::to_string(info.index); });

TEST_F(ActionIntervalTest, ZeroDurationIsStoredAsFloatEpsilon) {
    // A tiny duration in place of zero keeps elapsed time divided by duration defined. A negative
    // duration is stored as given.
    EXPECT_EQ(DelayTime::create(0.0f)->getDuration(), FLT_EPSILON);
    EXPECT_EQ(DelayTime::create(-1.0f)->getDuration(), -1.0f);
}

TEST_F(ActionIntervalTest, RestartResetsTimingAndStopKeepsTheOriginalTarget) {
    Node* node = makeNode();
    ProbeAction* action = probe("a", 1.0f);
    action->startWithTarget(node);
    action->step(0.0f);
    action->step(0.5f);
    // stop clears the current target but leaves the original one, so the two differ from here
    // until the next start.
    action->stop();
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), node);

    action->startWithTarget(node);
    // The first step after a restart drops its time again, as on the first run. Had the old timing
    // survived, the progress would be 1 rather than 0.
    action->step(0.5f);
    EXPECT_EQ(action->lastUpdate, 0.0f);
    EXPECT_EQ(action->getElapsed(), 0.0f);
}

TEST_F(ActionIntervalTest, ExtraActionIsRemovedAfterItsFirstStep) {
    Node* node = makeNode();
    // Run through the manager, because the removal after one frame is what is being checked.
    run(ExtraAction::create(), node);
    frames({0.1f});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionIntervalTest, BaseOperationsWithoutBehaviourReport) {
    test::LogCapture::expectBrokenPrecondition("clone() is not implemented by this action");
    test::LogCapture::expectBrokenPrecondition("reverse() is not implemented by this action");
    test::LogCapture log;
    ProbeAction* action = probe("a");
    // The qualified calls bypass the overrides of ProbeAction and reach the base versions, which
    // log a message and do nothing to the probe.
    action->Action::step(0.1f);
    action->Action::update(0.5f);
    EXPECT_TRUE(log.contains("[Action step]. override me"));
    EXPECT_TRUE(log.contains("[Action update]. override me"));
    // Here the base versions of clone and reverse are called, which report a broken precondition
    // and return null.
    EXPECT_EQ(action->ActionInterval::clone(), nullptr);
    EXPECT_EQ(action->ActionInterval::reverse(), nullptr);
    action->setAmplitudeRate(0.5f);
    EXPECT_TRUE(log.contains("Assert failed: Subclass should implement this method!"));
}

// ------------------------------------------------------------- Sequence

TEST_F(ActionIntervalTest, SequenceHandsOverAtTheSplit) {
    Node* node = makeNode();
    // The argument list is variadic, so it has to end with nullptr. Two probes of 1 s put the
    // split at half of the total.
    Sequence* sequence = Sequence::create(probe("A"), probe("B"), nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getDuration(), 2.0f);
    run(sequence, node);

    // The four frames give a progress of 0, 0.25, 0.5 and 0.75. At 0.5 the split is reached: A
    // gets its closing 1 and is stopped, then B starts and gets 0, all in one frame. B's own end
    // takes a fifth frame.
    frames(4, 0.5f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    frames(1, 0.5f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(journal.only("update:"), (Strings{"update:A:0", "update:A:0.5", "update:A:1", "update:B:0",
                                                "update:B:0.5", "update:B:1"}));
    // The prefix "st" would match step entries as well as start and stop. None appear, because the
    // sequence drives its children through update.
    EXPECT_EQ(journal.only("st"), (Strings{"start:A", "stop:A", "start:B", "stop:B"}));
}

TEST_F(ActionIntervalTest, SequenceOfMoveAndCallbackCallsBackAtTheEndPosition) {
    Node* node = makeNode();
    node->setPosition(0, 0);
    std::vector<Vec2> seen;
    // The callback has no duration, so the whole sequence lasts 0.5 s and its second frame, at
    // 0.25 s, is half of the move: x = 50.
    auto* sequence = Sequence::create(MoveTo::create(0.5f, Vec2(100, 0)),
                                      CallFuncN::create([&](Node* target) { seen.push_back(target->getPosition()); }),
                                      nullptr);
    run(sequence, node);
    frames({0.0f, 0.25f});
    EXPECT_TRUE(seen.empty());
    EXPECT_FLOAT_EQ(node->getPosition().x, 50.0f);
    frames({0.25f});
    ASSERT_EQ(seen.size(), 1u);
    // The move gets its final update before the callback runs; in the opposite order the callback
    // would see a position short of 100.
    EXPECT_EQ(seen[0], Vec2(100, 0));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionIntervalTest, LoneCallbackSequenceRunsAtTheFirstStepAndEndsAtTheSecond) {
    Node* node = makeNode();
    int calls = 0;
    // The total is FLT_EPSILON, not zero. The first frame counts as 0 elapsed, which triggers the
    // callback but does not end the sequence; the second is far longer than the duration and ends
    // it without another call.
    Sequence* sequence = Sequence::create(CallFuncN::create([&](Node*) { ++calls; }), nullptr);
    EXPECT_EQ(sequence->getDuration(), FLT_EPSILON);
    run(sequence, node);
    frames({0.016f});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    frames({0.016f});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionIntervalTest, SequenceEntriesAndNesting) {
    // The cast gives the null the type of an action, so it stands as the first entry of the list
    // and ends it at once. An empty list yields null, not an empty sequence, and the same holds
    // for an empty Vector.
    EXPECT_EQ(Sequence::create(static_cast<FiniteTimeAction*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);

    Vector<FiniteTimeAction*> one;
    one.pushBack(probe("solo", 2.0f));
    EXPECT_EQ(Sequence::create(one)->getDuration(), 2.0f);

    // (a, b, c) nests from the left; its reverse runs c~, b~, a~.
    Sequence* sequence = Sequence::create(probe("a"), probe("b"), probe("c"), nullptr);
    EXPECT_EQ(sequence->getDuration(), 3.0f);
    // ProbeAction adds "~" to its name when reversed and "'" when cloned, so the journal tells
    // originals and copies apart.
    Sequence* reversed = sequence->reverse();
    run(reversed, makeNode());
    // The progress runs through 0, 1/3, 2/3 and 1, one third for each child, so the three have
    // started by the last frame.
    frames(4, 1.0f);
    EXPECT_EQ(journal.only("start:"), (Strings{"start:c~", "start:b~", "start:a~"}));
}

TEST_F(ActionIntervalTest, SequenceUnderReverseTimeRunsItsChildrenBackwards) {
    Node* node = makeNode();
    // ReverseTime runs a clone of the given sequence, hence the "'" in the expected names.
    run(ReverseTime::create(Sequence::create(probe("A"), probe("B"), nullptr)), node);
    frames({0.0f});
    // The first update is 1: A is run to its end at once, then B starts.
    EXPECT_EQ(journal.only("st"), (Strings{"start:A'", "stop:A'", "start:B'"}));
    EXPECT_EQ(updatesOf("B'"), (Strings{"update:B':1"}));
    // 1.5 s of 2 s is 0.75, which reversed is 0.25. That lies in the first half, so A is set to
    // 0.25 / 0.5 = 0.5.
    frames({1.5f});
    // Past the split backwards: B is rewound to 0 and stopped, A restarts.
    EXPECT_EQ(journal.only("st"), (Strings{"start:A'", "stop:A'", "start:B'", "stop:B'", "start:A'"}));
    EXPECT_EQ(updatesOf("A'"), (Strings{"update:A':1", "update:A':0.5"}));
}

TEST_F(ActionIntervalTest, CompositesOverAnUnsupportedReverseReverseToNull) {
    test::LogCapture::expectBrokenPrecondition("action can't be nullptr!");
    test::LogCapture::expectBrokenPrecondition("action must not be NULL");
    test::LogCapture::expectBrokenPrecondition("action couldn't be nullptr!");
    test::LogCapture::expectBrokenPrecondition("Argument must be non-nil");
    test::LogCapture log;
    // MoveTo has no reverse and returns null for it. A fresh one is made per composite, so that no
    // action is held by two of them.
    auto moveTo = [] { return MoveTo::create(1.0f, Vec2(1, 1)); };
    // Each composite has to notice the null it gets from its child and return null itself, rather
    // than an object with a missing part. In the sequence the null belongs to the first child, in
    // the spawn to the second.
    EXPECT_EQ(Sequence::create(moveTo(), MoveBy::create(1.0f, Vec2(1, 0)), nullptr)->reverse(), nullptr);
    EXPECT_EQ(Spawn::create(MoveBy::create(1.0f, Vec2(1, 0)), moveTo(), nullptr)->reverse(), nullptr);
    EXPECT_EQ(Repeat::create(moveTo(), 2)->reverse(), nullptr);
    EXPECT_EQ(RepeatForever::create(moveTo())->reverse(), nullptr);
    EXPECT_EQ(TargetedAction::create(makeNode(), moveTo())->reverse(), nullptr);
    EXPECT_EQ(Speed::create(moveTo(), 2.0f)->reverse(), nullptr);
    EXPECT_EQ(EaseIn::create(moveTo(), 2.0f)->reverse(), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: reverse() not supported in MoveTo"));
    EXPECT_TRUE(log.contains("Assert failed: actionTwo can't be nullptr!"));
    EXPECT_TRUE(log.contains("Assert failed: action2 can't be nullptr!"));
    // Running a null action is refused as well.
    Node* node = makeNode();
    // The null travels one step further here: the sequence reverses to null, and runAction must
    // register nothing for it.
    node->runAction(Sequence::create(moveTo(), DelayTime::create(1.0f), nullptr)->reverse());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionIntervalTest, HeldActionsAndTargetsAreCountedReferences) {
    Node* forced = makeNode();
    // Counts are compared with this starting value, so the checks do not depend on who else holds
    // the node.
    unsigned int before = forced->getReferenceCount();
    TargetedAction* targeted = TargetedAction::create(forced, DelayTime::create(1.0f));
    EXPECT_EQ(forced->getReferenceCount(), before + 1);
    targeted->setForcedTarget(forced); // the same one: no change
    EXPECT_EQ(forced->getReferenceCount(), before + 1);
    Node* other = makeNode();
    // The exchange gives back the reference on the old target, so its count returns to the
    // starting value.
    targeted->setForcedTarget(other);
    EXPECT_EQ(forced->getReferenceCount(), before);
    EXPECT_EQ(targeted->getForcedTarget(), other);

    ProbeAction* inner = probe("inner");
    unsigned int innerBefore = inner->getReferenceCount();
    Speed* speed = Speed::create(probe("first"), 1.0f);
    // Replaces the inner action given at creation; the new one gains exactly one reference.
    speed->setInnerAction(inner);
    EXPECT_EQ(inner->getReferenceCount(), innerBefore + 1);
    EXPECT_EQ(speed->getInnerAction(), inner);

    test::LogCapture log;
    ReverseTime* reversed = ReverseTime::create(inner);
    // A later init with null is refused with false, as distinct from create, which reports the
    // failure by returning null.
    EXPECT_FALSE(reversed->initWithAction(nullptr));
    EXPECT_TRUE(log.contains("Assert failed: action can't be nullptr!"));
}

// ---------------------------------------------------------------- Spawn

TEST_F(ActionIntervalTest, SpawnPadsTheShorterActionSoOneProgressDrivesBoth) {
    Node* node = makeNode();
    // A is followed by a delay of 2 s, so both sides last 3 s and one progress value fits both.
    Spawn* spawn = Spawn::create(probe("A", 1.0f), probe("B", 3.0f), nullptr);
    EXPECT_EQ(spawn->getDuration(), 3.0f);
    run(spawn, node);
    frames({0.0f, 1.0f, 1.0f, 1.0f});
    // The frames give 0, 1/3, 2/3 and 1. A's share ends at 1/3, so it has its closing 1 on the
    // second frame and gets nothing after that, while B receives all four values.
    EXPECT_EQ(updatesOf("A"), (Strings{"update:A:0", "update:A:1"}));
    EXPECT_EQ(updatesOf("B"), (Strings{"update:B:0", "update:B:0.333333", "update:B:0.666667", "update:B:1"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionIntervalTest, SpawnOfEqualDurationsAddsNoDelay) {
    Spawn* spawn = Spawn::create(probe("A", 2.0f), probe("B", 2.0f), nullptr);
    run(spawn, makeNode());
    frames({0.0f, 1.0f});
    // Both probes see each frame once, A before B. With equal lengths neither side needs a delay,
    // and the progress of the spawn reaches both unchanged.
    EXPECT_EQ(journal.only("update:"), (Strings{"update:A:0", "update:B:0", "update:A:0.5", "update:B:0.5"}));
    Spawn* reversed = spawn->reverse();
    EXPECT_EQ(reversed->getDuration(), 2.0f);
}

// ---------------------------------------------------------------- Repeat

TEST_F(ActionIntervalTest, RepeatRestartsAtEachRepetitionAfterSnappingToItsEnd) {
    Node* node = makeNode();
    node->setPosition(0, 0);
    // The duration is the inner one times the count, so each repetition covers a third of the
    // progress.
    Repeat* repeat = Repeat::create(MoveBy::create(1.0f, Vec2(10, 0)), 3);
    EXPECT_EQ(repeat->getDuration(), 3.0f);
    run(repeat, node);
    frames({0.0f, 0.5f});
    EXPECT_FLOAT_EQ(node->getPosition().x, 5.0f);
    frames({1.0f}); // t = 0.5: the first repetition snapped to 10, the second half-way
    // MoveBy starts from the node's current position. If the first repetition were not brought to
    // its end before the restart, the second would begin at 5 and x would be 10 here instead of
    // 15.
    EXPECT_FLOAT_EQ(node->getPosition().x, 15.0f);
    frames({1.5f});
    // The last frame jumps from the middle of the second repetition to the end of the third. The
    // second is closed at 20 on the way, so no distance is lost.
    EXPECT_FLOAT_EQ(node->getPosition().x, 30.0f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

struct InstantRepeatCase {
    unsigned int times;
    int callsAtFirstStep;
    // Counts from the start of the run, so it includes the calls of the first step.
    int callsAtSecondStep;
    bool doneAtFirstStep;
};

class ActionRepeatInstantTest : public ActionIntervalTest,
                                public ::testing::WithParamInterface<InstantRepeatCase> {};

TEST_P(ActionRepeatInstantTest, InstantInnerActionRunsOnceFewerOnThePassedRepetitions) {
    const InstantRepeatCase& row = GetParam();
    Node* node = makeNode();
    int calls = 0;
    Repeat* repeat = Repeat::create(CallFunc::create([&] { ++calls; }), row.times);
    // A copy behaves exactly as the original.
    for (Repeat* action : {repeat, repeat->clone()}) {
        // The counter is captured by reference and shared by the repeat and its copy, so it is set
        // back before each run.
        calls = 0;
        run(action, node);
        frames({0.1f});
        EXPECT_EQ(calls, row.callsAtFirstStep) << row.times;
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node) == 0, row.doneAtFirstStep) << row.times;
        frames({0.1f});
        EXPECT_EQ(calls, row.callsAtSecondStep) << row.times;
        // Whatever the count, the repeat is gone after two frames, so the next pass begins on an
        // idle node.
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    }
}

// For a count of 1 or more the calls are one fewer than the count: 3 gives 2, 2 gives 1, 1 gives
// 0. The first step makes no call, and with a count of 1 or 0 the repeat is already done there.
INSTANTIATE_TEST_SUITE_P(Cases, ActionRepeatInstantTest,
                         ::testing::Values(InstantRepeatCase{3, 0, 2, false}, InstantRepeatCase{2, 0, 1, false},
                                           InstantRepeatCase{1, 0, 0, true}, InstantRepeatCase{0, 0, 0, true}),
                         [](const ::testing::TestParamInfo<InstantRepeatCase>& info) {
                             return "Times" + std::to_string(info.param.times);
                         });

// --------------------------------------------------------- RepeatForever

TEST_F(ActionIntervalTest, RepeatForeverCarriesTheOverrunIntoTheNextCycle) {
    Node* node = makeNode();
    RepeatForever* forever = RepeatForever::create(probe("spin", 1.0f));
    run(forever, node);
    // The first frame counts as 0, the next two reach 0.4 and 0.8, and the fourth reaches 1.2 s.
    // That last frame writes three entries: 1 to close the cycle, 0 to open the next, and 0.2 for
    // the time left over.
    frames(4, 0.4f);
    ASSERT_EQ(journal.updates.size(), 6u);
    EXPECT_EQ(journal.updates[0], 0.0f);
    EXPECT_FLOAT_EQ(journal.updates[1], 0.4f);
    EXPECT_FLOAT_EQ(journal.updates[2], 0.8f);
    EXPECT_EQ(journal.updates[3], 1.0f);
    EXPECT_EQ(journal.updates[4], 0.0f); // the new cycle's first tick
    // NEAR, because the overrun is a difference of rounded float sums and need not be exactly 0.2.
    EXPECT_NEAR(journal.updates[5], 0.2f, 1e-6);
    // It reports not done even after a full cycle, so the manager keeps it until it is stopped.
    EXPECT_FALSE(forever->isDone());
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
}

TEST_F(ActionIntervalTest, RotationSpinnerTurnsOnceASecond) {
    Node* node = makeNode();
    // The sequence with one entry still lasts 1 s, so it can serve as the cycle of the spinner.
    run(RepeatForever::create(Sequence::create(RotateBy::create(1.0f, 360.0f), nullptr)), node);
    frames({0.0f, 0.25f});
    EXPECT_FLOAT_EQ(node->getRotation(), 90.0f);
    frames({0.75f});
    EXPECT_FLOAT_EQ(node->getRotation(), 360.0f);
    // The second cycle adds to the 360 degrees of the first: 360 + 180 = 540. The angle is not
    // wrapped back into one turn.
    frames({0.5f});
    EXPECT_FLOAT_EQ(node->getRotation(), 540.0f);
}

TEST_F(ActionIntervalTest, RepeatForeverInsideASequenceOnlyLogs) {
    test::LogCapture log;
    // A sequence drives its children through update, while RepeatForever advances in step. The
    // call therefore ends in the base update, which logs, and the inner probe receives nothing.
    run(Sequence::create(RepeatForever::create(probe("inner")), DelayTime::create(1.0f), nullptr), makeNode());
    frames({0.0f});
    EXPECT_TRUE(log.contains("[Action update]. override me"));
    EXPECT_TRUE(updatesOf("inner").empty());
}

// ------------------------------------------------- DelayTime, ReverseTime

TEST_F(ActionIntervalTest, DelayOfZeroIsDoneAtItsSecondStep) {
    Node* node = makeNode();
    // The zero is stored as FLT_EPSILON, and the first frame leaves the elapsed time at 0, below
    // it. One more frame is needed to pass it.
    run(DelayTime::create(0.0f), node);
    frames({0.1f});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    frames({0.1f});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionIntervalTest, ReverseTimePlaysACopyBackwards) {
    Node* node = makeNode();
    node->setPosition(0, 0);
    MoveBy* move = MoveBy::create(1.0f, Vec2(100, 0));
    ReverseTime* reversed = ReverseTime::create(move);
    run(reversed, node);
    // The first frame has progress 0, which played backwards is 1: the node jumps straight to the
    // far end of the move.
    frames({0.0f});
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    frames({0.25f});
    // 1 - 0.25 = 0.75 of a distance of 100.
    EXPECT_FLOAT_EQ(node->getPosition().x, 75.0f);
    frames({0.75f});
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    // The given action was cloned, not run.
    EXPECT_EQ(move->getTarget(), nullptr);

    // The reverse of a reversed action plays forwards again: it is a MoveBy, no longer wrapped,
    // and a copy rather than the action given at the start.
    ActionInterval* forward = reversed->reverse();
    ASSERT_NE(dynamic_cast<MoveBy*>(forward), nullptr);
    EXPECT_NE(forward, move);
}

// ------------------------------------------------------- TargetedAction

TEST_F(ActionIntervalTest, TargetedActionInASequenceChangesTheForcedTargetOnly) {
    Node* a = makeNode();
    Node* b = makeNode();
    a->setOpacity(255);
    b->setOpacity(255);
    auto* targeted = TargetedAction::create(b, FadeTo::create(1.0f, 0));
    // The sequence runs on a, while the fade it contains acts on b. Its second half is a delay, so
    // the fade ends before the sequence does.
    run(Sequence::create(targeted, DelayTime::create(1.0f), nullptr), a);
    frames({0.0f, 0.5f});
    // Halfway from 255 to 0 is 127.5, and the opacity is a whole number, cut to 127.
    EXPECT_EQ(b->getOpacity(), 127);
    EXPECT_EQ(a->getOpacity(), 255);
    frames({0.5f, 1.0f});
    EXPECT_EQ(b->getOpacity(), 0);
    EXPECT_EQ(a->getOpacity(), 255);
    // Its stop stopped the fade but left its own target.
    EXPECT_EQ(targeted->getTarget(), a);
}

TEST_F(ActionIntervalTest, LoneTargetedActionEndsByItsOwnDuration) {
    Node* a = makeNode();
    Node* b = makeNode();
    b->setPosition(0, 0);
    // The action takes its duration from the move and is registered under a, so the manager is
    // asked about a although b is the node that moves.
    run(TargetedAction::create(b, MoveBy::create(1.0f, Vec2(10, 0))), a);
    frames({0.0f, 0.5f});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(a), 1);
    frames({0.5f});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(a), 0);
    EXPECT_EQ(b->getPosition(), Vec2(10, 0));
}

// ----------------------------------------------------- three deep nesting

TEST_F(ActionIntervalTest, CompositesNestedThreeDeepRunCloneAndReverse) {
    // Spawn(Sequence(MoveBy, Repeat(MoveBy)), Sequence(ScaleBy, EaseOut(ScaleTo))) of 4 s.
    auto build = [] {
        // Both branches last 4 s: 1 s plus three times 1 s, and 2 s plus 2 s. No delay is needed
        // to even them out.
        return Spawn::create(
            Sequence::create(MoveBy::create(1.0f, Vec2(100, 0)), Repeat::create(MoveBy::create(1.0f, Vec2(0, 10)), 3),
                             nullptr),
            Sequence::create(ScaleBy::create(2.0f, 2.0f), EaseOut::create(ScaleBy::create(2.0f, 1.5f), 2.0f), nullptr),
            nullptr);
    };
    Spawn* spawn = build();
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->getDuration(), 4.0f);

    struct Frame {
        float dt;
        Vec2 position;
        float scale;
    };
    // At 3 s the second scaling is half-way. It leads from 2 to 2 x 1.5 = 3, and the ease of rate
    // 2 turns 0.5 into its square root, about 0.707, so the scale is about 2.707. The position
    // meanwhile gains 10 in y with each repetition.
    const Frame expected[] = {
        {0.0f, {0, 0}, 1.0f},   {1.0f, {100, 0}, 1.5f}, {1.0f, {100, 10}, 2.0f},
        {1.0f, {100, 20}, 2.0f + 2.0f * 0.5f * std::pow(0.5f, 0.5f)},
        {1.0f, {100, 30}, 3.0f},
    };
    // The list is built before the loop body runs, so the clone is taken from a spawn that has not
    // started yet.
    for (Spawn* action : {spawn, spawn->clone()}) {
        Node* node = makeNode();
        node->setPosition(0, 0);
        run(action, node);
        for (const Frame& frame : expected) {
            frames({frame.dt});
            EXPECT_NEAR(node->getPosition().x, frame.position.x, 1e-4);
            EXPECT_NEAR(node->getPosition().y, frame.position.y, 1e-4);
            EXPECT_NEAR(node->getScale(), frame.scale, 1e-5);
        }
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);

        // The reverse brings the node back along the same path.
        run(action->reverse(), node);
        // One frame covers the full 4 s, so the closing updates of the nested children all fall
        // into a single step and still have to lead back to the start.
        frames({0.0f, 4.0f});
        EXPECT_NEAR(node->getPosition().x, 0.0f, 1e-4);
        EXPECT_NEAR(node->getPosition().y, 0.0f, 1e-4);
        EXPECT_NEAR(node->getScale(), 1.0f, 1e-5);
    }
}

// ------------------------------------------------------------------ Speed

TEST_F(ActionIntervalTest, SpeedScalesTheFrameTime) {
    struct Row {
        float factor;
        float afterOneSecond; // x of a 2 s move by 100
        bool done;
    };
    // One second of frames counts as 2 s, 1 s, 0 s and -1 s. Hence the 2 s move is complete, half
    // done, or still at its start; a negative time does not take the node below 0.
    for (Row row : {Row{2.0f, 100.0f, true}, Row{1.0f, 50.0f, false}, Row{0.0f, 0.0f, false},
                    Row{-1.0f, 0.0f, false}}) {
        Node* node = makeNode();
        node->setPosition(0, 0);
        Speed* speed = Speed::create(MoveBy::create(2.0f, Vec2(100, 0)), row.factor);
        run(speed, node);
        frames({0.0f, 0.5f, 0.5f});
        EXPECT_FLOAT_EQ(node->getPosition().x, row.afterOneSecond) << row.factor;
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node) == 0, row.done) << row.factor;
        // Three of the four rows leave the action unfinished, and it would go on running during
        // the frames of the next row.
        node->stopAllActions();
    }
}

TEST_F(ActionIntervalTest, SpeedCopiesKeepTheFactor) {
    Speed* speed = Speed::create(probe("inner", 2.0f), 3.0f);
    Speed* copy = speed->clone();
    Speed* reversed = speed->reverse();
    EXPECT_EQ(copy->getSpeed(), 3.0f);
    EXPECT_EQ(reversed->getSpeed(), 3.0f);
    // The copy has an inner action of its own; sharing one would let two speeds drive the same
    // state.
    EXPECT_NE(copy->getInnerAction(), speed->getInnerAction());
    test::LogCapture log;
    EXPECT_EQ(Speed::create(nullptr, 1.0f), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: action must not be NULL"));
}

// ----------------------------------------------------------------- Follow

class ActionFollowTest : public ActionIntervalTest {
protected:
    void SetUp() override {
        ActionIntervalTest::SetUp();
        // The Director is shared by the whole process, so its window size is saved here and
        // restored in TearDown. Other tests would otherwise inherit the size set below, and saved
        // must be read before it is replaced.
        saved = Director::getInstance()->getWinSize();
        Director::getInstance()->onDesignResolutionChanged(Size(640, 853));
    }
    void TearDown() override {
        Director::getInstance()->onDesignResolutionChanged(saved);
        ActionIntervalTest::TearDown();
    }
    Size saved;
};

TEST_F(ActionFollowTest, CentresTheFollowedNodeWithinTheWorld) {
    struct Row {
        Rect world;
        Vec2 followed;
        Vec2 expected;
    };
    // Half the screen is (320, 426.5), and the layer moves by that minus the followed position:
    // 320 - 1000 = -680 and 426.5 - 200 = 226.5. A zero rectangle sets no limits. In a world 2000
    // wide x is kept between 640 - 2000 = -1360 and 0, so 320 - 1900 = -1580 becomes -1360 and 320
    // - 10 = 310 becomes 0. The world is exactly as high as the screen, which leaves y at 0.
    const Row rows[] = {
        {Rect::ZERO, {1000, 200}, {-680, 226.5f}},
        {Rect(0, 0, 2000, 853), {1000, 200}, {-680, 0}},
        {Rect(0, 0, 2000, 853), {1900, 900}, {-1360, 0}},
        {Rect(0, 0, 2000, 853), {10, 10}, {0, 0}},
        // The world is smaller than the screen: nothing to scroll.
        {Rect(0, 0, 400, 300), {1000, 200}, {7, 7}},
    };
    for (const Row& row : rows) {
        Node* layer = makeNode();
        // A start that differs from the other expected values: it shows in the last row that the
        // layer was left alone.
        layer->setPosition(7, 7);
        Node* followed = makeNode();
        followed->setPosition(row.followed);
        Follow* follow = Follow::create(followed, row.world);
        run(follow, layer);
        // Stepped directly, because the followed node was not entered and the manager would act on
        // the action being done.
        follow->step(0.016f);
        EXPECT_EQ(layer->getPosition(), row.expected) << row.followed.x;
        layer->stopAllActions();
    }
}

TEST_F(ActionFollowTest, EndsWhenTheFollowedNodeIsNotRunning) {
    Node* scene = makeNode();
    // The scene has to be running for the child to start running when it is added.
    scene->onEnter();
    Node* followed = makeNode();
    scene->addChild(followed);
    Node* layer = makeNode();
    run(Follow::create(followed), layer);
    frames({0.1f});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(layer), 1);
    // Leaving the parent ends the running state of the followed node, and with it the action on
    // the next frame.
    followed->removeFromParent();
    frames({0.1f});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(layer), 0);
    scene->onExit();
}

// ------------------------------------------------------------ ActionFloat

TEST_F(ActionIntervalTest, ActionFloatEndsExactlyOnItsEndValue) {
    Floats values;
    // The callback appends to values by reference, so the list has to outlive the runs of both the
    // action and its reverse.
    ActionFloat* action = ActionFloat::create(1.0f, 10.0f, 20.0f, [&](float value) { values.push_back(value); });
    run(action, makeNode());
    frames({0.0f, 0.3f, 0.3f, 0.4f});
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values.front(), 10.0f);
    // 0.3 of the way from 10 to 20 is 13; the last value is compared exactly, as the end must not
    // be missed by a rounding error.
    EXPECT_FLOAT_EQ(values[1], 13.0f);
    EXPECT_EQ(values.back(), 20.0f);

    // The reverse calls the same callback, so the list is emptied to hold its values alone.
    values.clear();
    run(action->reverse(), makeNode());
    frames({0.0f, 1.0f});
    EXPECT_EQ(values, (Floats{20.0f, 10.0f}));

    Node* node = makeNode();
    // With no callback the action still keeps time and ends after its 0.5 s.
    run(ActionFloat::create(0.5f, 0, 1, nullptr), node);
    frames({0.0f, 0.5f});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

} // namespace
} // namespace tess
