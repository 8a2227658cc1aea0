// The Scheduler's per-frame updates: priorities, changes during a pass,
// removal of everything, pausing of all targets, and the order of a pass.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Scheduler.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

using Calls = std::vector<std::string>;

// %g keeps six significant digits and drops trailing zeros: 0.5f becomes "@0.5", 0.0f becomes "@0"
// and 1.0f / 60.0f becomes "@0.0166667". Deltas that differ only beyond the sixth digit compare as
// equal.
std::string record(const std::string& name, float dt) {
    char text[32];
    std::snprintf(text, sizeof text, "@%g", static_cast<double>(dt));
    return name + text;
}

// Each test registers callbacks that append to `calls`, drives the scheduler with frame() and
// compares the returned list, so one comparison checks which callbacks ran, in what order and with
// which delta.
class SchedulerUpdates : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new Scheduler(); }
    // The scheduler goes first, while `calls` and `targets` still exist. Clearing the pool
    // afterwards drops the references that autoreleased objects left there, so none reach the next
    // test.
    void TearDown() override {
        scheduler->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A per-frame update that records its name, then runs `then`.
    void perFrame(void* target, const std::string& name, int priority, bool paused = false,
                  std::function<void()> then = nullptr) {
        // `name` and `then` are captured by value because the callback runs long after this call
        // has returned.
        scheduler->schedulePerFrame(
            [this, name, then](float dt) {
                // Recording comes before `then`, so a nested action that sees calls.size() == 1
                // knows that its own entry was the first to run in this frame.
                calls.push_back(record(name, dt));
                if (then) {
                    then();
                }
            },
            target, priority, paused);
    }

    // A new timer's first update only starts it, even with interval 0. Tests that expect a timer
    // to fire therefore run one frame first, often frame(0.0f).
    void keyed(void* target, const std::string& key, float interval) {
        scheduler->schedule([this, key](float dt) { calls.push_back(record(key, dt)); }, target,
                            interval, false, key);
    }

    // `calls` is emptied before the pass and not after it, so callbacks can inspect it while they
    // run. The result is a copy, which the next frame leaves alone.
    Calls frame(float dt) {
        calls.clear();
        scheduler->update(dt);
        return calls;
    }

    Scheduler* scheduler = nullptr;
    Calls calls;
    // Only the addresses matter, as eight distinct target keys; the values are never read.
    int targets[8] = {};
};

TEST_F(SchedulerUpdates, LowerPrioritiesRunFirstAndEqualOnesInArrivalOrder) {
    perFrame(&targets[0], "five-a", 5);
    perFrame(&targets[1], "minus-one", -1);
    perFrame(&targets[2], "zero-a", 0);
    perFrame(&targets[3], "five-b", 5);
    perFrame(&targets[4], "zero-b", 0);
    perFrame(&targets[5], "system", Scheduler::PRIORITY_SYSTEM);
    perFrame(&targets[6], "minus-three", -3);
    perFrame(&targets[7], "two", 2);
    // PRIORITY_SYSTEM sorts ahead of -3. Entries with equal priority keep arrival order: "five-a"
    // came first and "five-b" fourth, yet they end up side by side in that order.
    EXPECT_EQ(frame(0.5f), (Calls{"system@0.5", "minus-three@0.5", "minus-one@0.5", "zero-a@0.5",
                                  "zero-b@0.5", "two@0.5", "five-a@0.5", "five-b@0.5"}));
}

TEST_F(SchedulerUpdates, TheDeltaTimeReachesCallbacksUnchanged) {
    perFrame(&targets[0], "u", 0);
    keyed(&targets[1], "t", 0.0f);
    // Starts the timer; without this frame "t" would be missing below.
    frame(0.0f);
    const float dt = 1.0f / 60.0f;
    // 1/60 has no exact float form, so the expected text is built by record() too and gets the
    // same rounding.
    EXPECT_EQ(frame(dt), (Calls{record("u", dt), record("t", dt)}));
}

TEST_F(SchedulerUpdates, ScheduleUpdateCallsTheTargetsUpdate) {
    struct Node {
        void update(float dt) { seen.push_back(dt); }
        std::vector<float> seen;
    } node;
    // No callback is passed: the scheduler calls the target's own update(float), so any type with
    // such a method will do.
    scheduler->scheduleUpdate(&node, 0, false);
    scheduler->update(0.25f);
    scheduler->update(0.5f);
    EXPECT_EQ(node.seen, (std::vector<float>{0.25f, 0.5f}));
    scheduler->unscheduleUpdate(&node);
    scheduler->update(0.5f);
    EXPECT_EQ(node.seen.size(), 2u);
}

TEST_F(SchedulerUpdates, SamePriorityAgainKeepsTheOldCallbackAndTakesThePausedFlag) {
    perFrame(&targets[0], "old", 0);
    // With an unchanged priority only the paused flag is taken and the callback "new" is dropped.
    // That is why unpausing through "newer" brings back "old".
    perFrame(&targets[0], "new", 0, true);
    EXPECT_EQ(frame(0.5f), Calls{});
    perFrame(&targets[0], "newer", 0, false);
    EXPECT_EQ(frame(0.5f), Calls{"old@0.5"});
}

TEST_F(SchedulerUpdates, OtherPriorityOutsideAPassMovesTheEntryWithTheNewCallback) {
    perFrame(&targets[0], "a", 1);
    perFrame(&targets[1], "b", 1);
    perFrame(&targets[2], "c", 1);
    perFrame(&targets[0], "a-moved", 1 + 0); // same: nothing moves
    // An entry that changes priority is placed anew, with the new callback. "b" goes to 0 and so
    // passes "a", which stays at 1; "c" goes to 2 and arrives there before "d", so it runs ahead
    // of it.
    perFrame(&targets[1], "b-moved", 0);
    perFrame(&targets[2], "c-moved", 1 + 1);
    perFrame(&targets[3], "d", 2);
    EXPECT_EQ(frame(0.5f), (Calls{"b-moved@0.5", "a@0.5", "c-moved@0.5", "d@0.5"}));
}

TEST_F(SchedulerUpdates, OtherPriorityInsideAPassIsRefusedWithAWarning) {
    test::LogCapture log;
    // Priority -5 would put "a" ahead of "b" at -1. The unchanged order and name in both frames
    // show that neither the priority nor the callback was taken.
    perFrame(&targets[0], "a", 0, false, [this]() { perFrame(&targets[0], "a-moved", -5, false); });
    perFrame(&targets[1], "b", -1);
    EXPECT_EQ(frame(0.5f), (Calls{"b@0.5", "a@0.5"}));
    // Checked before the second frame, because "a" asks for the same change each time it runs.
    EXPECT_EQ(log.lines(), Calls{"warning: you CANNOT change update priority in scheduled function"});
    EXPECT_EQ(frame(0.5f), (Calls{"b@0.5", "a@0.5"}));
}

TEST_F(SchedulerUpdates, PriorityChangeInsideAPassStillAppliesThePausedFlag) {
    // The refused call still carries paused = true. The running callback finishes, and from the
    // next frame on the target is silent; "x" never shows up.
    perFrame(&targets[0], "a", 0, false, [this]() { perFrame(&targets[0], "x", 3, true); });
    EXPECT_EQ(frame(0.5f), Calls{"a@0.5"});
    EXPECT_EQ(frame(0.5f), Calls{});
    EXPECT_TRUE(scheduler->isTargetPaused(&targets[0]));
}

TEST_F(SchedulerUpdates, UnscheduledBeforeItsTurnDoesNotRunAndIsGoneAfterThePass) {
    bool removed = false;
    perFrame(&targets[0], "a", 0, false, [this, &removed]() {
        // "a" runs in the second frame as well. Without this flag it would unschedule target 1
        // again there, and "b-new" would never get its turn.
        if (!removed) {
            removed = true;
            scheduler->unscheduleUpdate(&targets[1]);
        }
    });
    perFrame(&targets[1], "b", 0);
    perFrame(&targets[2], "c", 0);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "c@0.5"}));
    // Gone: scheduling again with the same priority takes the new callback.
    perFrame(&targets[1], "b-new", 0);
    // "b-new" now stands behind "c", as a fresh arrival. Had the old entry survived, it would have
    // kept its place and its callback "b".
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "c@0.5", "b-new@0.5"}));
}

TEST_F(SchedulerUpdates, UnscheduledAfterItsTurnRanOnceAndIsGoneAfterThePass) {
    perFrame(&targets[0], "a", 0);
    // In the second frame "b" unschedules target 0 again, when it has no entry left; that must
    // change nothing.
    perFrame(&targets[1], "b", 0, false, [this]() { scheduler->unscheduleUpdate(&targets[0]); });
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "b@0.5"}));
    EXPECT_EQ(frame(0.5f), Calls{"b@0.5"});
}

// An entry removed during a pass stays in place until the pass ends, so scheduling it again at the
// same priority revives it. It keeps its old callback and its position, hence "self" ahead of
// "other" and no "replacement".
TEST_F(SchedulerUpdates, UnscheduleAndRescheduleOwnUpdateInsideThePassKeepsIt) {
    perFrame(&targets[0], "self", 0, false, [this]() {
        scheduler->unscheduleUpdate(&targets[0]);
        perFrame(&targets[0], "replacement", 0);
    });
    perFrame(&targets[1], "other", 0);
    EXPECT_EQ(frame(0.5f), (Calls{"self@0.5", "other@0.5"}));
    EXPECT_EQ(frame(0.5f), (Calls{"self@0.5", "other@0.5"}));
}

TEST_F(SchedulerUpdates, EntriesAddedDuringAPassRunWhereTheWalkHasNotBeen) {
    // From the negative list: a positive entry (list not walked yet) runs in
    // this pass; a second negative entry placed right behind the running
    // one comes before the entry taken as next and waits for the next pass;
    // a zero entry placed after the last zero entry runs too.
    perFrame(&targets[0], "minus-two", -2, false, [this]() {
        // This holds in the second frame too, as "minus-two" runs first there as well. The three
        // calls then find their entries at the same priority and change nothing.
        if (calls.size() == 1) {
            perFrame(&targets[3], "positive", 4);
            perFrame(&targets[4], "minus-two-b", -2);
            perFrame(&targets[5], "zero-late", 0);
        }
    });
    perFrame(&targets[1], "minus-one", -1);
    perFrame(&targets[2], "zero", 0);
    EXPECT_EQ(frame(0.5f), (Calls{"minus-two@0.5", "minus-one@0.5", "zero@0.5", "zero-late@0.5",
                                  "positive@0.5"}));
    EXPECT_EQ(frame(0.5f), (Calls{"minus-two@0.5", "minus-two-b@0.5", "minus-one@0.5", "zero@0.5",
                                  "zero-late@0.5", "positive@0.5"}));
}

TEST_F(SchedulerUpdates, EntryAddedAfterTheOneTakenAsNextRunsInTheSamePass) {
    // "b" has already been taken as next when "a" runs. "late" is placed behind "b", so the walk
    // still reaches it; an entry placed between the two would have to wait for the next frame.
    perFrame(&targets[0], "a", 0, false, [this]() {
        if (calls.size() == 1) {
            perFrame(&targets[2], "late", 0);
        }
    });
    perFrame(&targets[1], "b", 0);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "b@0.5", "late@0.5"}));
}

TEST_F(SchedulerUpdates, APassRunsUpdatesThenTimersThenQueuedFunctions) {
    // Registration runs roughly opposite to the expected order, so the result can't come from
    // arrival order.
    keyed(&targets[0], "timer", 0.0f);
    scheduler->performFunctionInMainThread([this]() { calls.push_back("queued"); });
    perFrame(&targets[1], "update-pos", 3);
    perFrame(&targets[2], "update-sys", Scheduler::PRIORITY_SYSTEM);
    // The timer is missing here because this update only starts it.
    EXPECT_EQ(frame(0.0f), (Calls{"update-sys@0", "update-pos@0", "queued"}));
    // A queued function runs once and is then dropped, so it has to be queued again for the second
    // frame.
    scheduler->performFunctionInMainThread([this]() { calls.push_back("queued"); });
    EXPECT_EQ(frame(0.5f), (Calls{"update-sys@0.5", "update-pos@0.5", "timer@0.5", "queued"}));
}

TEST_F(SchedulerUpdates, RemovingEverythingWithMinPriorityZero) {
    perFrame(&targets[0], "neg-no-timers", -1);
    perFrame(&targets[1], "neg-with-timers", -1);
    keyed(&targets[1], "timer-1", 0.0f);
    perFrame(&targets[2], "zero", 0);
    perFrame(&targets[3], "pos", 1);
    perFrame(&targets[4], "system", Scheduler::PRIORITY_SYSTEM);
    keyed(&targets[5], "timer-5", 0.0f);
    // Targets that have timers are removed whole, whatever their priority, so "neg-with-timers"
    // goes although -1 is below 0. Updates without timers go by priority: "zero" and "pos" are
    // removed, "neg-no-timers" and "system" stay.
    scheduler->unscheduleAllWithMinPriority(0);
    EXPECT_EQ(frame(0.5f), (Calls{"system@0.5", "neg-no-timers@0.5"}));
    EXPECT_EQ(frame(0.5f), (Calls{"system@0.5", "neg-no-timers@0.5"}));
    EXPECT_FALSE(scheduler->isScheduled("timer-1", &targets[1]));
    EXPECT_FALSE(scheduler->isScheduled("timer-5", &targets[5]));
}

TEST_F(SchedulerUpdates, RemovingWithANegativeMinimumKeepsOnlyLowerPriorities) {
    perFrame(&targets[0], "minus-ten", -10);
    perFrame(&targets[1], "minus-five", -5);
    perFrame(&targets[2], "minus-one", -1);
    perFrame(&targets[3], "zero", 0);
    perFrame(&targets[4], "two", 2);
    // The minimum itself is included: -5 is removed along with -1, 0 and 2, and only -10 lies
    // below it.
    scheduler->unscheduleAllWithMinPriority(-5);
    EXPECT_EQ(frame(0.5f), Calls{"minus-ten@0.5"});
}

TEST_F(SchedulerUpdates, RemovingWithAPositiveMinimumKeepsZeroAndNegatives) {
    perFrame(&targets[0], "minus", -1);
    perFrame(&targets[1], "zero", 0);
    perFrame(&targets[2], "one", 1);
    perFrame(&targets[3], "two", 2);
    // 0 and 1 lie below 2 and stay; only "two" reaches the minimum.
    scheduler->unscheduleAllWithMinPriority(2);
    EXPECT_EQ(frame(0.5f), (Calls{"minus@0.5", "zero@0.5", "one@0.5"}));
}

TEST_F(SchedulerUpdates, RemovingAllTakesTheSystemUpdateToo) {
    perFrame(&targets[0], "system", Scheduler::PRIORITY_SYSTEM);
    perFrame(&targets[1], "zero", 0);
    keyed(&targets[2], "timer", 0.0f);
    scheduler->unscheduleAll();
    EXPECT_EQ(frame(0.5f), Calls{});
    // The second frame is needed for the timer: had it survived, the first one would only have
    // started it.
    EXPECT_EQ(frame(0.5f), Calls{});
}

TEST_F(SchedulerUpdates, RemovingAllInsideAPassSkipsWhatHasNotRun) {
    // The removal runs from the negative list, before the zero entry and the timers have had their
    // turn. The running entry removes itself as well, which the empty second frame shows.
    perFrame(&targets[0], "first", -1, false, [this]() { scheduler->unscheduleAll(); });
    perFrame(&targets[1], "second", 0);
    keyed(&targets[2], "timer", 0.0f);
    EXPECT_EQ(frame(0.5f), Calls{"first@0.5"});
    EXPECT_EQ(frame(0.5f), Calls{});
}

TEST_F(SchedulerUpdates, RemovingAllForATargetTakesItsTimersAndItsUpdate) {
    perFrame(&targets[0], "update", 0);
    keyed(&targets[0], "timer", 0.0f);
    perFrame(&targets[1], "other", 0);
    scheduler->unscheduleAllForTarget(&targets[0]);
    // Gives a timer left behind by mistake the update it needs to start, so that it would show in
    // the next frame.
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), Calls{"other@0.5"});
}

TEST_F(SchedulerUpdates, PauseAllThenResumeTheSetRestoresEveryTarget) {
    perFrame(&targets[0], "system", Scheduler::PRIORITY_SYSTEM);
    perFrame(&targets[1], "zero", 0);
    perFrame(&targets[2], "pos", 7);
    keyed(&targets[3], "timer", 0.0f);
    perFrame(&targets[4], "paused-before", 0);
    scheduler->pauseTarget(&targets[4]);
    // Starts the timer before the pause, so that it can fire in the first frame after resuming.
    frame(0.0f);

    const std::set<void*> paused = scheduler->pauseAllTargets();
    // The set also names target 4, which was paused beforehand. Resuming the set therefore wakes
    // it too; the earlier pause is not remembered.
    EXPECT_EQ(paused, (std::set<void*>{&targets[0], &targets[1], &targets[2], &targets[3], &targets[4]}));
    EXPECT_EQ(frame(0.5f), Calls{});
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(scheduler->isTargetPaused(&targets[i])) << i;
    }

    scheduler->resumeTargets(paused);
    EXPECT_EQ(frame(0.5f), (Calls{"system@0.5", "zero@0.5", "paused-before@0.5", "pos@0.5", "timer@0.5"}));
}

TEST_F(SchedulerUpdates, PauseAllWithAMinimumSparesLowerUpdatesButNotTimers) {
    perFrame(&targets[0], "minus", -1);
    perFrame(&targets[1], "zero", 0);
    perFrame(&targets[2], "one", 1);
    perFrame(&targets[3], "two", 2);
    keyed(&targets[4], "timer", 0.0f);
    frame(0.0f);
    // Timers have no priority, so target 4 is paused for any minimum. Among the updates 1 and 2
    // reach the minimum, while -1 and 0 keep running.
    const std::set<void*> paused = scheduler->pauseAllTargetsWithMinPriority(1);
    EXPECT_EQ(paused, (std::set<void*>{&targets[2], &targets[3], &targets[4]}));
    EXPECT_EQ(frame(0.5f), (Calls{"minus@0.5", "zero@0.5"}));

    const std::set<void*> fromZero = scheduler->pauseAllTargetsWithMinPriority(0);
    // Targets 2, 3 and 4 are still paused from the call above and are reported again, so the set
    // is not limited to newly paused ones.
    EXPECT_EQ(fromZero, (std::set<void*>{&targets[1], &targets[2], &targets[3], &targets[4]}));
    EXPECT_EQ(frame(0.5f), Calls{"minus@0.5"});
}

TEST_F(SchedulerUpdates, PausedFlagOfATargetWithBothComesFromItsTimers) {
    perFrame(&targets[0], "update", 0, true);
    EXPECT_TRUE(scheduler->isTargetPaused(&targets[0]));
    // The timer is added unpaused, and from here on it decides the answer: the target reports as
    // running although its update is still paused.
    keyed(&targets[0], "timer", 0.0f);
    EXPECT_FALSE(scheduler->isTargetPaused(&targets[0]));
    scheduler->pauseTarget(&targets[0]);
    EXPECT_TRUE(scheduler->isTargetPaused(&targets[0]));
    scheduler->resumeTarget(&targets[0]);
    frame(0.0f);
    // "update" was registered paused, yet it runs: resumeTarget clears the pause of the update as
    // well as that of the timers.
    EXPECT_EQ(frame(0.5f), (Calls{"update@0.5", "timer@0.5"}));
}

TEST_F(SchedulerUpdates, ScriptEntriesHaveConsecutiveIdsAndAreErasedAtTheNextUpdate) {
    const unsigned int first = scheduler->scheduleScriptFunc(11, 0.0f, false);
    const unsigned int second = scheduler->scheduleScriptFunc(12, 0.5f, true);
    EXPECT_EQ(second, first + 1);
    scheduler->update(0.5f);
    scheduler->unscheduleScriptEntry(first);
    // Ids are consecutive, so second + 100 belongs to no entry. From here on there are no
    // expectations; the calls only have to run through.
    scheduler->unscheduleScriptEntry(second + 100); // unknown: nothing
    scheduler->update(0.5f);
    scheduler->update(0.5f);
    scheduler->unscheduleAllWithMinPriority(0);
    scheduler->update(0.5f);
}

TEST_F(SchedulerUpdates, ScriptEntryIsReleasedWhenErased) {
    const unsigned int id = scheduler->scheduleScriptFunc(3, 0.0f, false);
    // The entry's creation reference sits in the pool; once the pool has let
    // it go the scheduler holds the only one, and erasing it frees it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    scheduler->unscheduleScriptEntry(id);
    scheduler->update(0.0f); // ASan reports a leak or double free here
}

TEST_F(SchedulerUpdates, DestroyingTheSchedulerRemovesEverythingAndDropsQueuedFunctions) {
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    bool ran = false;
    // A scheduler of its own, since the test has to look at what remains after the release, while
    // TearDown still needs the fixture's one.
    auto* other = new Scheduler();
    other->schedulePerFrame([token](float) {}, &targets[0], 0, false);
    other->schedule([token](float) {}, &targets[1], 0.5f, false, "t");
    other->performFunctionInMainThread([token, &ran]() { ran = true; });
    // From here on only the three stored callbacks hold the token. `watch` expires only if each of
    // them is destroyed, and `ran` shows that the queued one was dropped without being run.
    token.reset();
    other->release();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace tess
