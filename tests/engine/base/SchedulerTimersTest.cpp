// The Scheduler's timers: keyed and member-function timers, removal from
// inside callbacks, pausing, and the order of the timer pass.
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

// "name@dt", dt printed with %g: enough digits for the exact binary
// fractions the tables use.
std::string record(const std::string& name, float dt) {
    char text[32];
    std::snprintf(text, sizeof text, "@%g", static_cast<double>(dt));
    return name + text;
}

// Each test gets a fresh fixture and so its own Scheduler, created with one reference that
// TearDown gives back. Callbacks capture the fixture, whose members are still alive while TearDown
// releases the scheduler.
class SchedulerTimers : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new Scheduler(); }
    void TearDown() override { scheduler->release(); }

    // A keyed timer that records its calls, then runs `then`.
    void every(void* target, const std::string& key, float interval,
               std::function<void()> then = nullptr, unsigned int repeat = kRepeatForever,
               float delay = 0.0f, bool paused = false) {
        // The call is recorded before `then` runs, so a timer that removes itself in `then` still
        // shows up in that frame's result. An empty `then` is skipped, because calling an empty
        // std::function would throw.
        scheduler->schedule(
            [this, key, then](float dt) {
                calls.push_back(record(key, dt));
                if (then) {
                    then();
                }
            },
            target, interval, repeat, delay, paused, key);
    }

    // One frame; returns what ran in it.
    Calls frame(float dt) {
        // Clearing first means the result holds this frame's calls alone. Timer state is not
        // reset, so consecutive frames build on each other's elapsed time.
        calls.clear();
        scheduler->update(dt);
        return calls;
    }

    Scheduler* scheduler = nullptr;
    Calls calls;
    // Keyed timers take a plain void pointer as target, so these ints serve just as three distinct
    // addresses. Their values are not read.
    int targetA = 0;
    int targetB = 0;
    int targetC = 0;
};

// A frame-by-frame table: one delta time and the exact calls it produces.
struct FrameStep {
    // The tables use steps such as 0.5, 0.25 and 0.125, which a float holds and adds exactly. A
    // timer that falls due exactly on a frame boundary therefore does so without rounding error.
    float dt;
    Calls expected;
};

// Steps run in order against the same scheduler, so each row depends on the ones before it.
// EXPECT_EQ lets the table go on after a mismatch, and one wrong row can make later rows fail too;
// look at the lowest frame index first.
void expectFrames(const std::function<Calls(float)>& runFrame, const std::vector<FrameStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(runFrame(steps[i].dt), steps[i].expected) << "frame " << i;
    }
}

// The first frame just starts the clock, whatever its dt. The next two add up to the delay of 1,
// giving "k@1", and the two after that fire at the interval of 0.5. Repeat 2 means two more calls
// after the first, three in all, and then the timer is gone.
TEST_F(SchedulerTimers, KeyedTimerWithDelayAndRepeatFiresThreeTimesThenIsGone) {
    every(&targetA, "k", 0.5f, nullptr, 2, 1.0f);
    expectFrames([this](float dt) { return frame(dt); },
                 {{0.5f, {}}, {0.5f, {}}, {0.5f, {"k@1"}}, {0.5f, {"k@0.5"}}, {0.5f, {"k@0.5"}},
                  {0.5f, {}}});
    EXPECT_FALSE(scheduler->isScheduled("k", &targetA));
}

TEST_F(SchedulerTimers, ShortFormRepeatsForeverWithoutDelay) {
    scheduler->schedule([this](float dt) { calls.push_back(record("tick", dt)); }, &targetA, 0.25f,
                        false, "tick");
    // After the starting frame, two steps of 0.125 reach the interval of 0.25 and fire once. The
    // long frame of 1.0 holds four whole intervals, so the callback runs four times in it, each
    // time with the interval as dt and not the frame time.
    expectFrames([this](float dt) { return frame(dt); },
                 {{0.125f, {}}, {0.125f, {}}, {0.125f, {"tick@0.25"}}, {1.0f, {"tick@0.25", "tick@0.25", "tick@0.25", "tick@0.25"}}});
    EXPECT_TRUE(scheduler->isScheduled("tick", &targetA));
}

TEST_F(SchedulerTimers, SchedulingAKeyAgainOnlyChangesTheInterval) {
    test::LogCapture log;
    // The two calls record different names, so the table shows which callback survived. With the
    // old interval of 0.1 a frame of 0.5 would fire several times; one call per frame proves that
    // 0.5 took effect.
    scheduler->schedule([this](float dt) { calls.push_back(record("first", dt)); }, &targetA, 0.1f,
                        kRepeatForever, 0.0f, false, "k");
    scheduler->schedule([this](float dt) { calls.push_back(record("second", dt)); }, &targetA,
                        0.5f, 0, 2.0f, false, "k");
    EXPECT_TRUE(log.contains("Scheduler#scheduleSelector. Selector already scheduled. Updating "
                             "interval from: 0.1000 to 0.5000"));
    // The first callback stays; repeat 0 and delay 2 of the second call are
    // ignored, so it neither waits nor stops.
    expectFrames([this](float dt) { return frame(dt); },
                 {{0.0f, {}}, {0.5f, {"first@0.5"}}, {0.5f, {"first@0.5"}}, {0.5f, {"first@0.5"}}});
}

TEST_F(SchedulerTimers, SameKeyOnTwoTargetsGivesTwoTimers) {
    every(&targetA, "k", 0.0f);
    // The key is the same on both targets, but this callback records "kB" so that the calls can be
    // told apart.
    scheduler->schedule([this](float dt) { calls.push_back(record("kB", dt)); }, &targetB, 0.0f,
                        false, "k");
    expectFrames([this](float dt) { return frame(dt); }, {{0.0f, {}}, {0.25f, {"k@0.25", "kB@0.25"}}});
    scheduler->unschedule("k", &targetA);
    EXPECT_FALSE(scheduler->isScheduled("k", &targetA));
    EXPECT_TRUE(scheduler->isScheduled("k", &targetB));
    EXPECT_EQ(frame(0.5f), Calls{"kB@0.5"});
}

// The order is by target first and by timer second: "a2" is scheduled last but runs right after
// "a", because its target already has a place ahead of targetB.
TEST_F(SchedulerTimers, TargetsRunInTheOrderTheyWereFirstScheduled) {
    every(&targetC, "c", 0.0f);
    every(&targetA, "a", 0.0f);
    every(&targetB, "b", 0.0f);
    every(&targetA, "a2", 0.0f);
    frame(0.0f);
    // An interval of 0 fires once per frame with the frame's own dt, after the one frame that
    // starts the clock. The parentheses around Calls keep the macro from splitting its arguments
    // at the commas inside the braces.
    EXPECT_EQ(frame(0.5f), (Calls{"c@0.5", "a@0.5", "a2@0.5", "b@0.5"}));

    // A target that lost all its timers and comes back is last.
    scheduler->unscheduleAllForTarget(&targetC);
    every(&targetC, "c", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "a2@0.5", "b@0.5", "c@0.5"}));
}

// With 45 timers on one target the storage has to grow repeatedly, and the comparison fails if
// growth loses, doubles or reorders one.
TEST_F(SchedulerTimers, ManyTimersOnOneTargetGrowTheArrayAndKeepTheirOrder) {
    Calls expected;
    for (int i = 0; i < 45; ++i) {
        const std::string key = "t" + std::to_string(i);
        every(&targetA, key, 0.0f);
        expected.push_back(key + "@0.5");
    }
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), expected);
}

// --- removal from inside callbacks -------------------------------------------

TEST_F(SchedulerTimers, CallbackRemovingItsOwnTimerKeepsItAliveAndTheNextStillRuns) {
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    int seenAfterRemoval = 0;
    scheduler->schedule(
        [this, token, &seenAfterRemoval](float dt) {
            calls.push_back(record("self", dt));
            scheduler->unschedule("self", &targetA);
            // The callback and what it captured are still alive here.
            seenAfterRemoval = *token;
        },
        &targetA, 0.0f, false, "self");
    // Dropping the local reference leaves the callback's captured copy as the owner of the token.
    // `watch` can then show when the callback is destroyed: it must outlive its own unschedule
    // call, yet be gone once the frame is over.
    token.reset();
    every(&targetA, "next", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.25f), (Calls{"self@0.25", "next@0.25"}));
    EXPECT_EQ(seenAfterRemoval, 7);
    EXPECT_TRUE(watch.expired()); // destroyed when its update returned
    EXPECT_FALSE(scheduler->isScheduled("self", &targetA));
    EXPECT_EQ(frame(0.25f), Calls{"next@0.25"});
}

// Repeat 0 means a single call. The callback removes the timer during that call, so the end of the
// count finds it already removed, and "other" must still get its turn in the same pass.
TEST_F(SchedulerTimers, OneShotRemovingItselfBeforeItsCountEndsIsHarmless) {
    every(&targetA, "once", 0.0f, [this]() { scheduler->unschedule("once", &targetA); }, 0);
    every(&targetA, "other", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"once@0.5", "other@0.5"}));
    EXPECT_EQ(frame(0.5f), Calls{"other@0.5"});
}

// Removing "a" while "b" runs moves the later timers one place forward. If the pass did not allow
// for that, it would step over "c" in this frame.
TEST_F(SchedulerTimers, CallbackRemovingAnEarlierTimerSkipsNothing) {
    every(&targetA, "a", 0.0f);
    every(&targetA, "b", 0.0f, [this]() { scheduler->unschedule("a", &targetA); });
    every(&targetA, "c", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "b@0.5", "c@0.5"}));
    EXPECT_EQ(frame(0.5f), (Calls{"b@0.5", "c@0.5"}));
}

TEST_F(SchedulerTimers, CallbackRemovingALaterTimerStopsItInThisPass) {
    every(&targetA, "a", 0.0f, [this]() { scheduler->unschedule("c", &targetA); });
    every(&targetA, "b", 0.0f);
    every(&targetA, "c", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "b@0.5"}));
}

TEST_F(SchedulerTimers, CallbackRemovingAllTimersOfItsTargetEndsTheEntryAfterThePass) {
    every(&targetA, "a", 0.0f, [this]() { scheduler->unscheduleAllForTarget(&targetA); });
    every(&targetA, "b", 0.0f);
    every(&targetB, "other", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "other@0.5"}));
    EXPECT_FALSE(scheduler->isScheduled("a", &targetA));
    EXPECT_FALSE(scheduler->isScheduled("b", &targetA));
    // The entry is gone: a new timer with another paused flag is no mismatch.
    test::LogCapture log;
    // Scheduling with a different paused flag on a target that still has an entry logs a mismatch.
    // An empty log, together with the target now being paused, shows that a new entry was made.
    every(&targetA, "again", 0.0f, nullptr, kRepeatForever, 0.0f, true);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(scheduler->isTargetPaused(&targetA));
}

TEST_F(SchedulerTimers, CallbackRemovingAllThenSchedulingKeepsOnlyTheNewTimer) {
    every(&targetA, "a", 0.0f, [this]() {
        // The check keeps the removal from happening again once "fresh" exists. "b" is removed
        // before its turn, so the frame yields "a" alone.
        if (!scheduler->isScheduled("fresh", &targetA)) {
            scheduler->unscheduleAllForTarget(&targetA);
            every(&targetA, "fresh", 0.0f);
        }
    });
    every(&targetA, "b", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), Calls{"a@0.5"});
    EXPECT_TRUE(scheduler->isScheduled("fresh", &targetA));
    EXPECT_FALSE(scheduler->isScheduled("a", &targetA));
    EXPECT_FALSE(scheduler->isScheduled("b", &targetA));
    // Added behind the index of the running pass: not updated in it, so its
    // clock starts in the next pass and it fires in the one after.
    expectFrames([this](float dt) { return frame(dt); }, {{0.25f, {}}, {0.25f, {"fresh@0.25"}}});
}

TEST_F(SchedulerTimers, TimerScheduledOnItsOwnTargetStartsItsClockInTheSamePass) {
    every(&targetA, "a", 0.0f, [this]() {
        if (!scheduler->isScheduled("late", &targetA)) {
            every(&targetA, "late", 0.0f);
        }
    });
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), Calls{"a@0.5"});
    EXPECT_EQ(frame(0.25f), (Calls{"a@0.25", "late@0.25"}));
}

// Here the new timer creates a new target entry, which the running pass also reaches after
// targetA. The timing is the same as for a timer added to the running target.
TEST_F(SchedulerTimers, TimerScheduledOnANewTargetStartsItsClockInTheSamePass) {
    every(&targetA, "a", 0.0f, [this]() {
        if (!scheduler->isScheduled("late", &targetB)) {
            every(&targetB, "late", 0.0f);
        }
    });
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), Calls{"a@0.5"});
    EXPECT_EQ(frame(0.25f), (Calls{"a@0.25", "late@0.25"}));
}

// Losing its single timer takes targetB out while the pass is still on targetA. The pass must go
// on to targetC without visiting the removed target.
TEST_F(SchedulerTimers, RemovingTheOnlyTimerOfAnotherTargetSkipsThatTargetAtOnce) {
    every(&targetA, "a", 0.0f, [this]() { scheduler->unschedule("b", &targetB); });
    every(&targetB, "b", 0.0f);
    every(&targetC, "c", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "c@0.5"}));
}

TEST_F(SchedulerTimers, RemovingEverythingFromACallbackIsSafe) {
    every(&targetA, "a", 0.0f, [this]() { scheduler->unscheduleAll(); });
    every(&targetB, "b", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), Calls{"a@0.5"});
    // The second frame shows that the callback which cleared everything, itself included, does not
    // run again.
    EXPECT_EQ(frame(0.5f), Calls{});
    EXPECT_FALSE(scheduler->isScheduled("a", &targetA));
    EXPECT_FALSE(scheduler->isScheduled("b", &targetB));
}

// --- pausing ---------------------------------------------------------------------

TEST_F(SchedulerTimers, PausedTargetKeepsItsElapsedTime) {
    // The clock holds 0.375 when the pause begins, and the two paused frames of 1.0 add nothing.
    // After resuming, 0.125 completes the 0.5 and fires; the next 0.25 is half an interval, so
    // nothing runs.
    every(&targetA, "a", 0.5f);
    expectFrames([this](float dt) { return frame(dt); }, {{0.0f, {}}, {0.375f, {}}});
    scheduler->pauseTarget(&targetA);
    EXPECT_TRUE(scheduler->isTargetPaused(&targetA));
    expectFrames([this](float dt) { return frame(dt); }, {{1.0f, {}}, {1.0f, {}}});
    scheduler->resumeTarget(&targetA);
    expectFrames([this](float dt) { return frame(dt); }, {{0.125f, {"a@0.5"}}, {0.25f, {}}});
}

TEST_F(SchedulerTimers, PausedMismatchIsReportedAndTheTargetKeepsItsFlag) {
    test::LogCapture log;
    every(&targetA, "a", 0.0f, nullptr, kRepeatForever, 0.0f, false);
    every(&targetA, "b", 0.0f, nullptr, kRepeatForever, 0.0f, true);
    // The mismatch is logged but does not reject the timer: "b" is added and runs, because the
    // target stays unpaused as its first timer set it.
    EXPECT_EQ(log.lines(), Calls{"Assert failed: element's paused should be paused!"});
    EXPECT_TRUE(scheduler->isScheduled("b", &targetA));
    EXPECT_FALSE(scheduler->isTargetPaused(&targetA));
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "b@0.5"}));
}

TEST_F(SchedulerTimers, NewTargetTakesThePausedFlagOfItsFirstTimer) {
    every(&targetA, "a", 0.0f, nullptr, kRepeatForever, 0.0f, true);
    EXPECT_TRUE(scheduler->isTargetPaused(&targetA));
    expectFrames([this](float dt) { return frame(dt); }, {{0.0f, {}}, {0.5f, {}}});
    scheduler->resumeTarget(&targetA);
    // Frames during the pause did not start the clock, so the first frame after resuming does, and
    // the call comes in the second.
    expectFrames([this](float dt) { return frame(dt); }, {{0.0f, {}}, {0.5f, {"a@0.5"}}});
}

// --- preconditions and no-ops --------------------------------------------------

TEST_F(SchedulerTimers, BrokenPreconditionsAreLoggedAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* line;
    };
    const Case cases[] = {
        {"null target", [this]() { every(nullptr, "k", 0.0f); },
         "Assert failed: Argument target must be non-nullptr"},
        {"empty key", [this]() { every(&targetA, "", 0.0f); }, "Assert failed: key should not be empty!"},
        {"isScheduled empty key", [this]() { EXPECT_FALSE(scheduler->isScheduled("", &targetA)); },
         "Assert failed: Argument key must not be empty"},
        {"isScheduled null target", [this]() { EXPECT_FALSE(scheduler->isScheduled("k", nullptr)); },
         "Assert failed: Argument target must be non-nullptr"},
        {"pause null", [this]() { scheduler->pauseTarget(nullptr); }, "Assert failed: target can't be nullptr!"},
        {"resume null", [this]() { scheduler->resumeTarget(nullptr); }, "Assert failed: target can't be nullptr!"},
        {"isTargetPaused null", [this]() { EXPECT_FALSE(scheduler->isTargetPaused(nullptr)); },
         "Assert failed: target must be non nil"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, and a comparison of the whole list, require exactly one log
        // line from each call. The case name identifies the failing row.
        test::LogCapture log;
        c.run();
        EXPECT_EQ(log.lines(), Calls{c.line}) << c.name;
    }
    // Two frames are needed to prove that nothing was added, since even a working timer stays
    // silent in its first one.
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), Calls{});
}

// Removal calls accept null targets, empty keys and unknown keys without logging, unlike the
// queries and the pausing calls, which report null or empty arguments. The last frame confirms
// that the existing timer was left alone.
TEST_F(SchedulerTimers, RemovingWhatIsNotScheduledDoesNothingAndSaysNothing) {
    every(&targetA, "k", 0.0f);
    test::LogCapture log;
    scheduler->unschedule("missing", &targetA);
    scheduler->unschedule("k", nullptr);
    scheduler->unschedule("", &targetA);
    scheduler->unschedule("k", &targetB);
    scheduler->unscheduleAllForTarget(nullptr);
    scheduler->unscheduleUpdate(nullptr);
    EXPECT_TRUE(log.lines().empty());
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), Calls{"k@0.5"});
}

TEST_F(SchedulerTimers, TargetWithoutTimersIsNotScheduledNorPaused) {
    EXPECT_FALSE(scheduler->isScheduled("k", &targetA));
    EXPECT_FALSE(scheduler->isTargetPaused(&targetA));
}

// --- member-function timers ------------------------------------------------------

class Counter : public Ref {
public:
    void tick(float dt) { calls.push_back(record("tick", dt)); }
    void tock(float dt) {
        calls.push_back(record("tock", dt));
        // With no scheduler set, tock just records and stays scheduled. A test that wants it to
        // remove itself must set the pointer first.
        if (scheduler != nullptr) {
            scheduler->unschedule(static_cast<ScheduleSelector>(&Counter::tock), this);
        }
    }
    Calls calls;
    Scheduler* scheduler = nullptr;
};

// The cast turns a pointer to a Counter member into the general selector type, so it may be called
// only on an object that really is a Counter.
ScheduleSelector tickSelector() { return static_cast<ScheduleSelector>(&Counter::tick); }
ScheduleSelector tockSelector() { return static_cast<ScheduleSelector>(&Counter::tock); }

TEST_F(SchedulerTimers, MemberFunctionTimerFiresOnItsTarget) {
    auto* counter = new Counter();
    scheduler->schedule(tickSelector(), counter, 0.25f, 1, 0.0f, false);
    scheduler->update(0.0f);
    // A frame of 1.0 holds four intervals of 0.25, but repeat 1 allows two calls in all. The timer
    // stops in the middle of the frame and is removed, so no unscheduling is needed before the
    // counter is released.
    scheduler->update(1.0f);
    EXPECT_EQ(counter->calls, (Calls{"tick@0.25", "tick@0.25"}));
    EXPECT_FALSE(scheduler->isScheduled(tickSelector(), counter));
    counter->release();
}

TEST_F(SchedulerTimers, MemberFunctionTimerRemovingItselfRunsOnce) {
    auto* counter = new Counter();
    counter->scheduler = scheduler;
    scheduler->schedule(tockSelector(), counter, 0.0f, false);
    scheduler->schedule(tickSelector(), counter, 0.0f, false);
    // The first update starts both clocks, the second runs tock and then tick, and the third runs
    // tick alone. Two ticks show that tock's removal did not make the pass skip its neighbour.
    for (int i = 0; i < 3; ++i) {
        scheduler->update(0.5f);
    }
    EXPECT_EQ(counter->calls, (Calls{"tock@0.5", "tick@0.5", "tick@0.5"}));
    scheduler->unscheduleAllForTarget(counter);
    counter->release();
}

TEST_F(SchedulerTimers, SelectorScheduledAgainChangesTheIntervalWithAFullStopMismatch) {
    auto* counter = new Counter();
    test::LogCapture log;
    scheduler->schedule(tickSelector(), counter, 0.25f, false);
    scheduler->schedule(tickSelector(), counter, 0.5f, true);
    // This selector form ends its message with a full stop where the keyed form has an exclamation
    // mark, and the comparison is exact. The mismatched flag does not pause the target. With the
    // old interval, the 0.5 frame below would give two calls of 0.25.
    EXPECT_EQ(log.lines(), (Calls{"Assert failed: element's paused should be paused.",
                                  "Scheduler#scheduleSelector. Selector already scheduled. "
                                  "Updating interval from: 0.2500 to 0.5000"}));
    scheduler->update(0.0f);
    scheduler->update(0.5f);
    EXPECT_EQ(counter->calls, Calls{"tick@0.5"});
    scheduler->unscheduleAllForTarget(counter);
    counter->release();
}

TEST_F(SchedulerTimers, KeyedAndMemberFunctionTimersOnOneTargetDoNotSeeEachOther) {
    auto* counter = new Counter();
    scheduler->schedule(tickSelector(), counter, 0.0f, false);
    // The key "tick" matches the method's name on purpose. Each kind is then removed in turn while
    // the other must remain.
    every(counter, "tick", 0.0f);
    EXPECT_TRUE(scheduler->isScheduled(tickSelector(), counter));
    EXPECT_TRUE(scheduler->isScheduled("tick", counter));
    EXPECT_FALSE(scheduler->isScheduled(tockSelector(), counter));

    scheduler->unschedule("tick", counter);
    EXPECT_TRUE(scheduler->isScheduled(tickSelector(), counter));
    EXPECT_FALSE(scheduler->isScheduled("tick", counter));

    every(counter, "tick", 0.0f);
    scheduler->unschedule(tickSelector(), counter);
    EXPECT_FALSE(scheduler->isScheduled(tickSelector(), counter));
    EXPECT_TRUE(scheduler->isScheduled("tick", counter));
    // Timers are taken off before the release, so the scheduler is left with none that point at
    // the counter.
    scheduler->unscheduleAllForTarget(counter);
    counter->release();
}

TEST_F(SchedulerTimers, MemberFunctionPreconditions) {
    auto* counter = new Counter();
    const struct {
        std::function<void()> run;
        const char* line;
    } cases[] = {
        {[&]() { scheduler->schedule(tickSelector(), nullptr, 0.0f, false); },
         "Assert failed: Argument target must be non-nullptr"},
        {[&]() { EXPECT_FALSE(scheduler->isScheduled(ScheduleSelector(nullptr), counter)); },
         "Assert failed: Argument selector must be non-nullptr"},
        {[&]() { EXPECT_FALSE(scheduler->isScheduled(tickSelector(), nullptr)); },
         "Assert failed: Argument target must be non-nullptr"},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        c.run();
        EXPECT_EQ(log.lines(), Calls{c.line});
    }
    // Unscheduling with a null selector, a null target or a pair that was not scheduled is silent,
    // just as for keyed timers, although isScheduled logs the same nulls.
    test::LogCapture quiet;
    scheduler->unschedule(ScheduleSelector(nullptr), counter);
    scheduler->unschedule(tickSelector(), nullptr);
    scheduler->unschedule(tickSelector(), counter);
    EXPECT_TRUE(quiet.lines().empty());
    counter->release();
}

} // namespace
} // namespace tess
