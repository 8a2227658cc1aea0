// The Scheduler: timers, per-frame updates by priority, pausing, removal
// of everything, the order of a pass, and the main-thread queue fed from
// several threads. Every rule is checked as frames with the exact calls
// they produce ("name@dt").
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Scheduler.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tess {
namespace {

using Calls = std::vector<std::string>;

// "name@dt", dt printed with %g: enough digits for the exact binary
// fractions the tables use.
std::string record(const std::string& name, float dt) {
    // The text after the name needs far fewer than 32 characters, and snprintf would cut it rather
    // than overrun. With %g, 0.5 gives "@0.5", 1 gives "@1", and 1/60 is rounded to six digits,
    // "@0.0166667".
    char text[32];
    std::snprintf(text, sizeof text, "@%g", static_cast<double>(dt));
    return name + text;
}

// A fresh scheduler with helpers that record every call.
struct SchedulerHarness {
    // Takes over the one reference that a new Scheduler starts with.
    SchedulerHarness() : scheduler(new Scheduler()) {}
    // The body runs before the members are destroyed, so callbacks that captured this harness are
    // dropped while calls and the targets still exist. Clearing the pool afterwards lets go of
    // autoreleased objects the test left behind, so they do not carry over into the next test.
    ~SchedulerHarness() {
        scheduler->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // A copy would release the same scheduler a second time, and the recorded callbacks would
    // still point to the harness they were made with.
    SchedulerHarness(const SchedulerHarness&) = delete;
    SchedulerHarness& operator=(const SchedulerHarness&) = delete;

    // A keyed timer that records its calls, then runs `then`.
    void every(void* target, const std::string& key, float interval,
               std::function<void()> then = nullptr, unsigned int repeat = kRepeatForever,
               float delay = 0.0f, bool paused = false) {
        // The key doubles as the recorded name. The call is recorded before `then` runs, so code
        // in `then` already finds it in calls, even when it goes on to remove this very timer.
        scheduler->schedule(
            [this, key, then](float dt) {
                calls.push_back(record(key, dt));
                if (then) {
                    then();
                }
            },
            target, interval, repeat, delay, paused, key);
    }

    // The short form for tests that need a plain repeating timer: no delay, not paused, no
    // follow-up action.
    void keyed(void* target, const std::string& key, float interval) { every(target, key, interval); }

    // A per-frame update that records its name, then runs `then`.
    void perFrame(void* target, const std::string& name, int priority, bool paused = false,
                  std::function<void()> then = nullptr) {
        // There is no key here: the scheduler knows a per-frame update by its target, and the name
        // serves the record alone. Scheduling the same target again therefore addresses the
        // existing update.
        scheduler->schedulePerFrame(
            [this, name, then](float dt) {
                calls.push_back(record(name, dt));
                if (then) {
                    then();
                }
            },
            target, priority, paused);
    }

    // One frame; returns what ran in it.
    Calls frame(float dt) {
        // Starts each frame with an empty list, so the result holds this frame's calls alone. It
        // is returned as a copy, which the next frame cannot change.
        calls.clear();
        scheduler->update(dt);
        return calls;
    }

    Scheduler* scheduler;
    Calls calls;
    // The targets are told apart by address; their values are not used. Being members, they stay
    // valid until the destructor has released the scheduler.
    int targetA = 0;
    int targetB = 0;
    int targetC = 0;
    int targets[8] = {};
};

// The harness sets up and cleans up in its constructor and destructor, so no SetUp or TearDown is
// needed. Keeping it a separate base lets the table tests create one without a fixture. The
// aliases below give the groups their own suite names over this one class.
class SchedulerFixture : public ::testing::Test, public SchedulerHarness {};

using SchedulerTimers = SchedulerFixture;
using SchedulerUpdates = SchedulerFixture;
using SchedulerMainThreadQueue = SchedulerFixture;

// ============================== timers ==============================

// A frame-by-frame table: one delta time and the exact calls it produces.
struct FrameStep {
    float dt;
    // Compared as a whole and in order; an empty list means that nothing may run in that frame.
    Calls expected;
};

// Takes the frame as a function so that the fixture tests and the table tests can share it. Steps
// depend on the time gathered by earlier ones, so their order matters. A mismatch is reported with
// its index and the remaining frames still run.
void expectFrames(const std::function<Calls(float)>& runFrame, const std::vector<FrameStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(runFrame(steps[i].dt), steps[i].expected) << "frame " << i;
    }
}

TEST_F(SchedulerTimers, KeyedTimerWithDelayAndRepeatFiresThreeTimesThenIsGone) {
    // Repeat 2 means two calls after the first, three in total. The first frame only starts the
    // clock, and its 0.5 is not counted. The next two frames add up to the delay of 1, hence
    // "k@1"; after that the interval of 0.5 applies.
    every(&targetA, "k", 0.5f, nullptr, 2, 1.0f);
    expectFrames([this](float dt) { return frame(dt); },
                 {{0.5f, {}}, {0.5f, {}}, {0.5f, {"k@1"}}, {0.5f, {"k@0.5"}}, {0.5f, {"k@0.5"}},
                  {0.5f, {}}});
    EXPECT_FALSE(scheduler->isScheduled("k", &targetA));
}

TEST_F(SchedulerTimers, ShortFormRepeatsForeverWithoutDelay) {
    // The first frame starts the clock and the next two reach 0.25. The frame of 1.0 then holds
    // four intervals, and the timer catches up with four calls of 0.25 instead of one call of 1.
    scheduler->schedule([this](float dt) { calls.push_back(record("tick", dt)); }, &targetA, 0.25f,
                        false, "tick");
    expectFrames([this](float dt) { return frame(dt); },
                 {{0.125f, {}}, {0.125f, {}}, {0.125f, {"tick@0.25"}}, {1.0f, {"tick@0.25", "tick@0.25", "tick@0.25", "tick@0.25"}}});
    EXPECT_TRUE(scheduler->isScheduled("tick", &targetA));
}

TEST_F(SchedulerTimers, SchedulingAKeyAgainOnlyChangesTheInterval) {
    test::LogCapture log;
    // The starting interval of 0.1 is there to be replaced: the later call changes it to 0.5, and
    // from then on one half-second frame gives exactly one call.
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
    // Both targets use the key "k", but this callback records "kB" so that the two can be told
    // apart. An interval of 0 means one call per pass with the frame's own time, after a first
    // pass that starts the clock.
    scheduler->schedule([this](float dt) { calls.push_back(record("kB", dt)); }, &targetB, 0.0f,
                        false, "k");
    expectFrames([this](float dt) { return frame(dt); }, {{0.0f, {}}, {0.25f, {"k@0.25", "kB@0.25"}}});
    scheduler->unschedule("k", &targetA);
    EXPECT_FALSE(scheduler->isScheduled("k", &targetA));
    EXPECT_TRUE(scheduler->isScheduled("k", &targetB));
    EXPECT_EQ(frame(0.5f), Calls{"kB@0.5"});
}

TEST_F(SchedulerTimers, TargetsRunInTheOrderTheyWereFirstScheduled) {
    every(&targetC, "c", 0.0f);
    every(&targetA, "a", 0.0f);
    every(&targetB, "b", 0.0f);
    // Joins the entry that targetA already has, so it runs right after "a" and ahead of "b",
    // although it was scheduled last. Order goes by target first, then by timer within the target.
    every(&targetA, "a2", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"c@0.5", "a@0.5", "a2@0.5", "b@0.5"}));

    // A target that lost all its timers and comes back is last.
    scheduler->unscheduleAllForTarget(&targetC);
    every(&targetC, "c", 0.0f);
    // The new "c" has not started its clock yet, so without this empty frame it would be missing
    // from the next one.
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "a2@0.5", "b@0.5", "c@0.5"}));
}

TEST_F(SchedulerTimers, ManyTimersOnOneTargetGrowTheArrayAndKeepTheirOrder) {
    Calls expected;
    // All 45 timers share one target, so they sit in one list that has to grow while it is being
    // filled. The expected calls are collected in the same order.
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
            // Nothing in this callback may rely on the timer still being scheduled once unschedule
            // has returned, but its captures must stay valid until it ends. Reading the token
            // afterwards checks that.
            calls.push_back(record("self", dt));
            scheduler->unschedule("self", &targetA);
            // The callback and what it captured are still alive here.
            seenAfterRemoval = *token;
        },
        &targetA, 0.0f, false, "self");
    // Drops the test's own hold on the token, leaving the copy inside the callback as the last
    // one. From here on, watch expires exactly when the callback is destroyed.
    token.reset();
    every(&targetA, "next", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.25f), (Calls{"self@0.25", "next@0.25"}));
    EXPECT_EQ(seenAfterRemoval, 7);
    EXPECT_TRUE(watch.expired()); // destroyed when its update returned
    EXPECT_FALSE(scheduler->isScheduled("self", &targetA));
    EXPECT_EQ(frame(0.25f), Calls{"next@0.25"});
}

TEST_F(SchedulerTimers, CallbackRemovingAllTimersOfItsTargetEndsTheEntryAfterThePass) {
    // Runs while the pass is inside targetA's list. "b" comes later in that list and must not run
    // any more, while the pass has to go on to targetB.
    every(&targetA, "a", 0.0f, [this]() { scheduler->unscheduleAllForTarget(&targetA); });
    every(&targetA, "b", 0.0f);
    every(&targetB, "other", 0.0f);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "other@0.5"}));
    EXPECT_FALSE(scheduler->isScheduled("a", &targetA));
    EXPECT_FALSE(scheduler->isScheduled("b", &targetA));
    // The entry is gone: a new timer with another paused flag is no mismatch.
    test::LogCapture log;
    every(&targetA, "again", 0.0f, nullptr, kRepeatForever, 0.0f, true);
    EXPECT_TRUE(log.lines().empty());
    // With the old entry gone, the new one takes its paused flag from this first timer.
    EXPECT_TRUE(scheduler->isTargetPaused(&targetA));
}

TEST_F(SchedulerTimers, CallbackRemovingAllThenSchedulingKeepsOnlyTheNewTimer) {
    // Empties the target's list and refills it while the pass is still working on it. The entry
    // has to survive for "fresh" even though it was without timers for a moment.
    every(&targetA, "a", 0.0f, [this]() {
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

// Callbacks that change the timers while the pass runs: set up, then the
// frames with the exact calls each produces.
struct CallbackCase {
    // Also used as the test name, which Google Test restricts to letters, digits and underscores,
    // so these names contain no spaces.
    const char* name;
    // Schedules the timers on the harness it is given. The callbacks keep a reference to that
    // harness, which must therefore live as long as its scheduler.
    std::function<void(SchedulerHarness&)> setup;
    std::vector<FrameStep> frames;
};

const CallbackCase kCallbackCases[] = {
    {"OneShotRemovingItselfBeforeItsCountEndsIsHarmless",
     [](SchedulerHarness& f) {
         // Repeat 0 gives a single call, after which the timer ends by itself. Here the callback
         // has already removed it, so that ending finds nothing left to remove and must not
         // disturb "other".
         f.every(&f.targetA, "once", 0.0f, [&f]() { f.scheduler->unschedule("once", &f.targetA); }, 0);
         f.every(&f.targetA, "other", 0.0f);
     },
     {{0.0f, {}}, {0.5f, {"once@0.5", "other@0.5"}}, {0.5f, {"other@0.5"}}}},
    {"RemovingAnEarlierTimerOfTheTargetSkipsNothing",
     [](SchedulerHarness& f) {
         f.every(&f.targetA, "a", 0.0f);
         // Removing "a" moves "b" and "c" one place forward during the walk. Unless the running
         // index moves back too, the pass would step over "c".
         f.every(&f.targetA, "b", 0.0f, [&f]() { f.scheduler->unschedule("a", &f.targetA); });
         f.every(&f.targetA, "c", 0.0f);
     },
     {{0.0f, {}}, {0.5f, {"a@0.5", "b@0.5", "c@0.5"}}, {0.5f, {"b@0.5", "c@0.5"}}}},
    {"RemovingALaterTimerOfTheTargetStopsItInThisPass",
     [](SchedulerHarness& f) {
         // "c" has not had its turn yet, so it is missing from this same pass. In the third frame
         // the callback asks again for a timer that is gone, which does nothing.
         f.every(&f.targetA, "a", 0.0f, [&f]() { f.scheduler->unschedule("c", &f.targetA); });
         f.every(&f.targetA, "b", 0.0f);
         f.every(&f.targetA, "c", 0.0f);
     },
     {{0.0f, {}}, {0.5f, {"a@0.5", "b@0.5"}}, {0.5f, {"a@0.5", "b@0.5"}}}},
    {"TimerScheduledOnItsOwnTargetStartsItsClockInTheSamePass",
     [](SchedulerHarness& f) {
         // The new timer lands at the end of the list being walked, so this pass still reaches it
         // and starts its clock; it fires one frame later. The check keeps later passes from
         // scheduling the key again, which would just update the interval and log it.
         f.every(&f.targetA, "a", 0.0f, [&f]() {
             if (!f.scheduler->isScheduled("late", &f.targetA)) {
                 f.every(&f.targetA, "late", 0.0f);
             }
         });
     },
     {{0.0f, {}}, {0.5f, {"a@0.5"}}, {0.25f, {"a@0.25", "late@0.25"}}}},
    {"TimerScheduledOnANewTargetStartsItsClockInTheSamePass",
     [](SchedulerHarness& f) {
         // The same outcome by another route: targetB gets a new entry behind targetA's, and the
         // pass reaches that entry before it ends.
         f.every(&f.targetA, "a", 0.0f, [&f]() {
             if (!f.scheduler->isScheduled("late", &f.targetB)) {
                 f.every(&f.targetB, "late", 0.0f);
             }
         });
     },
     {{0.0f, {}}, {0.5f, {"a@0.5"}}, {0.25f, {"a@0.25", "late@0.25"}}}},
    {"RemovingTheOnlyTimerOfAnotherTargetSkipsThatTargetAtOnce",
     [](SchedulerHarness& f) {
         // With its only timer gone, targetB has nothing to run, and the pass must still find its
         // way on to targetC.
         f.every(&f.targetA, "a", 0.0f, [&f]() { f.scheduler->unschedule("b", &f.targetB); });
         f.every(&f.targetB, "b", 0.0f);
         f.every(&f.targetC, "c", 0.0f);
     },
     {{0.0f, {}}, {0.5f, {"a@0.5", "c@0.5"}}, {0.5f, {"a@0.5", "c@0.5"}}}},
    {"RemovingATimerOfATargetAlreadyVisitedTakesEffectNextPass",
     [](SchedulerHarness& f) {
         // "a" runs before "b" removes it, so it still shows up in that frame and disappears from
         // the next.
         f.every(&f.targetA, "a", 0.0f);
         f.every(&f.targetB, "b", 0.0f, [&f]() { f.scheduler->unschedule("a", &f.targetA); });
     },
     {{0.0f, {}}, {0.5f, {"a@0.5", "b@0.5"}}, {0.5f, {"b@0.5"}}}},
    {"RemovingEverythingFromACallbackIsSafe",
     [](SchedulerHarness& f) {
         // Takes away the running timer, its entry and the entry that would come next. The pass
         // must end without touching any of them again.
         f.every(&f.targetA, "a", 0.0f, [&f]() { f.scheduler->unscheduleAll(); });
         f.every(&f.targetB, "b", 0.0f);
     },
     {{0.0f, {}}, {0.5f, {"a@0.5"}}, {0.5f, {}}}},
    {"RepeatCountEndingAfterTheCallbackRemovedItselfIsHarmless",
     [](SchedulerHarness& f) {
         // Repeat 1 would allow a second call, but the callback removes the timer during the
         // first, so the third frame has "b" alone.
         f.every(&f.targetA, "a", 0.25f, [&f]() { f.scheduler->unschedule("a", &f.targetA); }, 1);
         f.every(&f.targetA, "b", 0.0f);
     },
     {{0.0f, {}}, {0.25f, {"a@0.25", "b@0.25"}}, {0.25f, {"b@0.25"}}}},
};

// Test names and failure messages show the case by its name.
void PrintTo(const CallbackCase& c, std::ostream* out) {
    *out << c.name;
}

// Carries the table row and nothing else; the scheduler comes from a harness made inside the test.
class SchedulerCallbackFrames : public ::testing::TestWithParam<CallbackCase> {};

TEST_P(SchedulerCallbackFrames, ProduceExactlyTheseCalls) {
    // Declared in the test body, so each row starts with an empty scheduler and its own targets.
    SchedulerHarness harness;
    GetParam().setup(harness);
    expectFrames([&harness](float dt) { return harness.frame(dt); }, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(SchedulerTimers, SchedulerCallbackFrames, ::testing::ValuesIn(kCallbackCases),
                         [](const ::testing::TestParamInfo<CallbackCase>& info) {
                             return std::string(info.param.name);
                         });

// --- pausing ---------------------------------------------------------------------

TEST_F(SchedulerTimers, PausedTargetKeepsItsElapsedTime) {
    // The first frame starts the clock and the second brings it to 0.375. The two paused seconds
    // add nothing, so 0.125 after resuming completes the 0.5. The last 0.25 is half an interval
    // and gives no call.
    every(&targetA, "a", 0.5f);
    expectFrames([this](float dt) { return frame(dt); }, {{0.0f, {}}, {0.375f, {}}});
    scheduler->pauseTarget(&targetA);
    EXPECT_TRUE(scheduler->isTargetPaused(&targetA));
    expectFrames([this](float dt) { return frame(dt); }, {{1.0f, {}}, {1.0f, {}}});
    scheduler->resumeTarget(&targetA);
    expectFrames([this](float dt) { return frame(dt); }, {{0.125f, {"a@0.5"}}, {0.25f, {}}});
}

TEST_F(SchedulerTimers, PausedMismatchIsReportedAndTheTargetKeepsItsFlag) {
    test::LogCapture::expectBrokenPrecondition("element's paused should be paused!");
    test::LogCapture log;
    every(&targetA, "a", 0.0f, nullptr, kRepeatForever, 0.0f, false);
    // Asks for a paused timer on a target that is already running. The timer is added nonetheless
    // and follows the target's flag, so it fires beside "a".
    every(&targetA, "b", 0.0f, nullptr, kRepeatForever, 0.0f, true);
    EXPECT_EQ(log.lines(), Calls{"Assert failed: element's paused should be paused!"});
    EXPECT_TRUE(scheduler->isScheduled("b", &targetA));
    EXPECT_FALSE(scheduler->isTargetPaused(&targetA));
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "b@0.5"}));
}

TEST_F(SchedulerTimers, NewTargetTakesThePausedFlagOfItsFirstTimer) {
    // A paused target's timers do not even start their clock. After resuming, the frame of 0
    // starts it and the next one reports 0.5, with no trace of the half second spent paused.
    every(&targetA, "a", 0.0f, nullptr, kRepeatForever, 0.0f, true);
    EXPECT_TRUE(scheduler->isTargetPaused(&targetA));
    expectFrames([this](float dt) { return frame(dt); }, {{0.0f, {}}, {0.5f, {}}});
    scheduler->resumeTarget(&targetA);
    expectFrames([this](float dt) { return frame(dt); }, {{0.0f, {}}, {0.5f, {"a@0.5"}}});
}

// --- preconditions and no-ops --------------------------------------------------

TEST_F(SchedulerTimers, BrokenPreconditionsAreLoggedAndChangeNothing) {
    test::LogCapture::expectBrokenPrecondition("Argument target must be non-nullptr");
    test::LogCapture::expectBrokenPrecondition("key should not be empty!");
    test::LogCapture::expectBrokenPrecondition("Argument key must not be empty");
    test::LogCapture::expectBrokenPrecondition("target can't be nullptr!");
    test::LogCapture::expectBrokenPrecondition("target must be non nil");
    // One misuse each, with the one line it must log. The checks on return values sit inside run.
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
        // A new capture per row, so that lines from earlier rows do not mix with this one's.
        test::LogCapture log;
        c.run();
        EXPECT_EQ(log.lines(), Calls{c.line}) << c.name;
    }
    // One frame to start whatever might have been scheduled and one to fire it: had a rejected
    // call left a timer behind, it would show here.
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), Calls{});
}

TEST_F(SchedulerTimers, RemovingWhatIsNotScheduledDoesNothingAndSaysNothing) {
    every(&targetA, "k", 0.0f);
    test::LogCapture log;
    // Unlike scheduling, pausing and asking, removal accepts a null target, an empty key or an
    // unknown one in silence. The last two frames show that the real timer was not touched by any
    // of these.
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
    // Asking about a target without an entry answers false for both questions, so callers need not
    // know whether it was scheduled before.
    EXPECT_FALSE(scheduler->isScheduled("k", &targetA));
    EXPECT_FALSE(scheduler->isTargetPaused(&targetA));
}

// --- member-function timers ------------------------------------------------------

class Counter : public Ref {
public:
    void tick(float dt) { calls.push_back(record("tick", dt)); }
    // Records first, then removes its own timer if a scheduler was set. Left at null, it just
    // records.
    void tock(float dt) {
        calls.push_back(record("tock", dt));
        if (scheduler != nullptr) {
            scheduler->unschedule(static_cast<ScheduleSelector>(&Counter::tock), this);
        }
    }
    Calls calls;
    Scheduler* scheduler = nullptr;
};

// Timers of this kind are found by selector and target together, so scheduling, asking and
// removing must all pass the same converted pointer. These two helpers keep the conversion in one
// place.
ScheduleSelector tickSelector() { return static_cast<ScheduleSelector>(&Counter::tick); }
ScheduleSelector tockSelector() { return static_cast<ScheduleSelector>(&Counter::tock); }

TEST_F(SchedulerTimers, MemberFunctionTimerFiresOnItsTarget) {
    auto* counter = new Counter();
    // Repeat 1 allows two calls. The second update brings 1.0, enough for four intervals of 0.25,
    // but the count ends the timer after two, and it is no longer scheduled when counter is
    // released.
    scheduler->schedule(tickSelector(), counter, 0.25f, 1, 0.0f, false);
    scheduler->update(0.0f);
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
    // The first pass starts both clocks, the second runs tock and then tick, and the third has
    // tick alone because tock removed itself. Its removal must not make the pass skip tick, the
    // next in the list.
    for (int i = 0; i < 3; ++i) {
        scheduler->update(0.5f);
    }
    EXPECT_EQ(counter->calls, (Calls{"tock@0.5", "tick@0.5", "tick@0.5"}));
    // tick is still scheduled on counter, so it is taken off before the object goes away.
    scheduler->unscheduleAllForTarget(counter);
    counter->release();
}

TEST_F(SchedulerTimers, SelectorScheduledAgainChangesTheIntervalWithAFullStopMismatch) {
    test::LogCapture::expectBrokenPrecondition("element's paused should be paused.");
    auto* counter = new Counter();
    test::LogCapture log;
    scheduler->schedule(tickSelector(), counter, 0.25f, false);
    // Differs in both interval and paused flag, so it logs two lines, the mismatch first. The
    // interval changes, but the flag does not: tick still fires below. The mismatch text ends in a
    // full stop here, where the keyed form uses an exclamation mark, and the exact comparison
    // depends on that.
    scheduler->schedule(tickSelector(), counter, 0.5f, true);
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
    // Uses "tick" as a key beside the selector for the member of the same name. The two kinds are
    // looked up apart, and the removals below check that in both directions.
    every(counter, "tick", 0.0f);
    EXPECT_TRUE(scheduler->isScheduled(tickSelector(), counter));
    EXPECT_TRUE(scheduler->isScheduled("tick", counter));
    EXPECT_FALSE(scheduler->isScheduled(tockSelector(), counter));

    // Must leave the selector timer in place although both belong to one target.
    scheduler->unschedule("tick", counter);
    EXPECT_TRUE(scheduler->isScheduled(tickSelector(), counter));
    EXPECT_FALSE(scheduler->isScheduled("tick", counter));

    every(counter, "tick", 0.0f);
    scheduler->unschedule(tickSelector(), counter);
    EXPECT_FALSE(scheduler->isScheduled(tickSelector(), counter));
    EXPECT_TRUE(scheduler->isScheduled("tick", counter));
    scheduler->unscheduleAllForTarget(counter);
    counter->release();
}

TEST_F(SchedulerTimers, MemberFunctionPreconditions) {
    test::LogCapture::expectBrokenPrecondition("Argument target must be non-nullptr");
    test::LogCapture::expectBrokenPrecondition("Argument selector must be non-nullptr");
    auto* counter = new Counter();
    const struct {
        // The calls that need a target or a selector, each with the line it logs when given null.
        // They capture by reference and run while counter is alive.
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
    // Removal with a null selector, a null target or a selector that was not scheduled is accepted
    // without a message, as it is for keys.
    test::LogCapture quiet;
    scheduler->unschedule(ScheduleSelector(nullptr), counter);
    scheduler->unschedule(tickSelector(), nullptr);
    scheduler->unschedule(tickSelector(), counter);
    EXPECT_TRUE(quiet.lines().empty());
    counter->release();
}


// Every-pass timers whose target's timers are idle keep no wait short;
// they still run at each pass, and the target's timers with an interval,
// a pending delay or a count keep their own waits. An every-pass timer
// "pass" on target A, its timers' idle check (none when null), then what
// the case adds; the wait with a limit of 5 s after the pass that starts
// them.
struct IdleTimersCase {
    const char* name;
    // May be null, in which case no check is set and the timers count as having work.
    std::function<bool()> idle;
    std::function<void(SchedulerHarness&)> then;
    // Seconds until the next timer needs a pass. With nothing to wait for, this is the limit of 5
    // that the test passes in.
    float wait;
};

void PrintTo(const IdleTimersCase& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class SchedulerIdleTimers : public SchedulerFixture, public ::testing::WithParamInterface<IdleTimersCase> {};

TEST_P(SchedulerIdleTimers, KeepTheWaitShortOnlyWhileTheyHaveWork) {
    // Scheduled before the idle check is set, because the check belongs to the target's entry and
    // goes away with it, as the last row shows.
    every(&targetA, "pass", 0.0f);
    if (GetParam().idle) {
        scheduler->setTimersIdleWhen(&targetA, GetParam().idle);
    }
    if (GetParam().then) {
        GetParam().then(*this);
    }
    frame(0.125f); // starts them
    // Asked straight after the starting pass, so intervals and delays still have their full length
    // ahead: 0.5 for "half" and 0.75 for "later".
    EXPECT_FLOAT_EQ(GetParam().wait, scheduler->secondsUntilDue(5.0f, nullptr));
    // Being idle shortens no pass: the wait may grow to 5, but once a pass does happen the timer
    // runs in it. The result is searched, not compared, since some rows add timers that fire too.
    const Calls ran = frame(0.125f);
    EXPECT_NE(std::find(ran.begin(), ran.end(), record("pass", 0.125f)), ran.end()) << "an idle one still runs";
}

const auto kIdle = [] { return true; };

// The idle check covers plain every-pass timers of its own target. A timer with an interval or a
// delay still limits the wait to its own time, a counted one keeps it at 0, and so does an
// every-pass timer on another target, whose entry has no check.
INSTANTIATE_TEST_SUITE_P(
    SchedulerTimers, SchedulerIdleTimers,
    ::testing::Values(
        IdleTimersCase{"every pass", nullptr, nullptr, 0.0f},
        IdleTimersCase{"every pass idle", kIdle, nullptr, 5.0f},
        IdleTimersCase{"every pass not idle now", [] { return false; }, nullptr, 0.0f},
        IdleTimersCase{"beside a half second timer of its target", kIdle,
                       [](SchedulerHarness& h) { h.every(&h.targetA, "half", 0.5f); }, 0.5f},
        IdleTimersCase{"beside another target's", kIdle,
                       [](SchedulerHarness& h) { h.every(&h.targetB, "other", 0.0f); }, 0.0f},
        IdleTimersCase{"beside one after a delay", kIdle,
                       [](SchedulerHarness& h) { h.every(&h.targetA, "later", 0.0f, nullptr, kRepeatForever, 0.75f); },
                       0.75f},
        IdleTimersCase{"beside one counted at every pass", kIdle,
                       [](SchedulerHarness& h) { h.every(&h.targetA, "thrice", 0.0f, nullptr, 2); }, 0.0f},
        IdleTimersCase{"scheduled anew after the target's last timer went", kIdle,
                       [](SchedulerHarness& h) {
                           // Removing the target's only timer ends its entry together with the
                           // idle check. The timer scheduled next starts without one, so the wait
                           // is 0 again.
                           h.scheduler->unschedule("pass", &h.targetA);
                           h.every(&h.targetA, "pass", 0.0f);
                       },
                       0.0f}),
    [](const ::testing::TestParamInfo<IdleTimersCase>& info) {
        // Test names may not hold spaces or apostrophes, so both become underscores: "every pass
        // idle" turns into every_pass_idle. The result must stay unique within the suite.
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\''; }, '_');
        return name;
    });

// ========================= per-frame updates =========================

TEST_F(SchedulerUpdates, LowerPrioritiesRunFirstAndEqualOnesInArrivalOrder) {
    // Added out of order on purpose. The run goes from the system priority through -3, -1, 0 and 2
    // to 5, and the two pairs of equal priority keep the order in which they came.
    perFrame(&targets[0], "five-a", 5);
    perFrame(&targets[1], "minus-one", -1);
    perFrame(&targets[2], "zero-a", 0);
    perFrame(&targets[3], "five-b", 5);
    perFrame(&targets[4], "zero-b", 0);
    perFrame(&targets[5], "system", Scheduler::PRIORITY_SYSTEM);
    perFrame(&targets[6], "minus-three", -3);
    perFrame(&targets[7], "two", 2);
    EXPECT_EQ(frame(0.5f), (Calls{"system@0.5", "minus-three@0.5", "minus-one@0.5", "zero-a@0.5",
                                  "zero-b@0.5", "two@0.5", "five-a@0.5", "five-b@0.5"}));
}

TEST_F(SchedulerUpdates, TheDeltaTimeReachesCallbacksUnchanged) {
    perFrame(&targets[0], "u", 0);
    keyed(&targets[1], "t", 0.0f);
    frame(0.0f);
    // 1/60 has no exact binary form, so the expected text is made with record as well instead of
    // being written out. The update takes no part in the starting frame that the timer needs; it
    // runs there too, and that result is ignored.
    const float dt = 1.0f / 60.0f;
    EXPECT_EQ(frame(dt), (Calls{record("u", dt), record("t", dt)}));
}

TEST_F(SchedulerUpdates, ScheduleUpdateCallsTheTargetsUpdate) {
    // A plain struct that does not derive from Ref: the update needs an object with a matching
    // update member. It runs from the first pass on, with no starting pass as timers have, so 0.25
    // is already seen.
    struct Node {
        void update(float dt) { seen.push_back(dt); }
        std::vector<float> seen;
    } node;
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
    // Same target and same priority: the new callback is ignored but the paused flag is taken, so
    // the next frame is empty. The third call lifts the pause, and it is still "old" that runs.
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
    // A different priority replaces the entry, callback included: "b" goes from 1 to 0 and runs
    // first, "c" goes from 1 to 2. "d" arrives at 2 later and so runs behind "c-moved".
    perFrame(&targets[1], "b-moved", 0);
    perFrame(&targets[2], "c-moved", 1 + 1);
    perFrame(&targets[3], "d", 2);
    EXPECT_EQ(frame(0.5f), (Calls{"b-moved@0.5", "a@0.5", "c-moved@0.5", "d@0.5"}));
}

TEST_F(SchedulerUpdates, OtherPriorityInsideAPassIsRefusedWithAWarning) {
    test::LogCapture log;
    // The move to -5 is asked for while the entry itself is running. Both priority and callback
    // stay as they were, so "a" keeps running after "b" in the next frame too.
    perFrame(&targets[0], "a", 0, false, [this]() { perFrame(&targets[0], "a-moved", -5, false); });
    perFrame(&targets[1], "b", -1);
    EXPECT_EQ(frame(0.5f), (Calls{"b@0.5", "a@0.5"}));
    // Read after a single frame, as the callback asks again in each pass and would log the warning
    // again.
    EXPECT_EQ(log.lines(), Calls{"warning: you CANNOT change update priority in scheduled function"});
    EXPECT_EQ(frame(0.5f), (Calls{"b@0.5", "a@0.5"}));
}

TEST_F(SchedulerUpdates, PriorityChangeInsideAPassStillAppliesThePausedFlag) {
    // Priority 3 and the callback "x" are refused, but the paused flag in the same call takes
    // effect, which leaves the second frame empty.
    perFrame(&targets[0], "a", 0, false, [this]() { perFrame(&targets[0], "x", 3, true); });
    EXPECT_EQ(frame(0.5f), Calls{"a@0.5"});
    EXPECT_EQ(frame(0.5f), Calls{});
    EXPECT_TRUE(scheduler->isTargetPaused(&targets[0]));
}

TEST_F(SchedulerUpdates, UnscheduledBeforeItsTurnDoesNotRunAndIsGoneAfterThePass) {
    // Makes the removal happen once. Without it, "a" would also remove "b-new" in the second frame
    // before its turn.
    bool removed = false;
    perFrame(&targets[0], "a", 0, false, [this, &removed]() {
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
    // The new entry is placed behind "c", its equal in priority, since its former place was lost
    // with the old entry.
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "c@0.5", "b-new@0.5"}));
}

TEST_F(SchedulerUpdates, UnscheduledAfterItsTurnRanOnceAndIsGoneAfterThePass) {
    perFrame(&targets[0], "a", 0);
    // "a" comes first and has already run, so its removal shows from the next frame on.
    perFrame(&targets[1], "b", 0, false, [this]() { scheduler->unscheduleUpdate(&targets[0]); });
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "b@0.5"}));
    EXPECT_EQ(frame(0.5f), Calls{"b@0.5"});
}

TEST_F(SchedulerUpdates, UnscheduleAndRescheduleOwnUpdateInsideThePassKeepsIt) {
    // Scheduling with the same priority finds the entry still there, as removal waits for the end
    // of the pass, and takes the removal back. The old callback stays, so "self" is recorded in
    // both frames and "replacement" in none.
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
    // "minus-two" schedules the three others again in this frame. Their priorities are unchanged,
    // so the entries stay where they are and just run in order.
    EXPECT_EQ(frame(0.5f), (Calls{"minus-two@0.5", "minus-two-b@0.5", "minus-one@0.5", "zero@0.5",
                                  "zero-late@0.5", "positive@0.5"}));
}

TEST_F(SchedulerUpdates, EntryAddedAfterTheOneTakenAsNextRunsInTheSamePass) {
    // "b" is already the next entry when this callback runs. "late" goes in behind it, at the end
    // of the zero entries, so the walk still gets there.
    perFrame(&targets[0], "a", 0, false, [this]() {
        if (calls.size() == 1) {
            perFrame(&targets[2], "late", 0);
        }
    });
    perFrame(&targets[1], "b", 0);
    EXPECT_EQ(frame(0.5f), (Calls{"a@0.5", "b@0.5", "late@0.5"}));
}

TEST_F(SchedulerUpdates, APassRunsUpdatesThenTimersThenQueuedFunctions) {
    keyed(&targets[0], "timer", 0.0f);
    scheduler->performFunctionInMainThread([this]() { calls.push_back("queued"); });
    perFrame(&targets[1], "update-pos", 3);
    perFrame(&targets[2], "update-sys", Scheduler::PRIORITY_SYSTEM);
    // The timer is missing because this pass starts its clock. The queued function needs no such
    // start and runs at once, after the updates.
    EXPECT_EQ(frame(0.0f), (Calls{"update-sys@0", "update-pos@0", "queued"}));
    // A queued function runs one time, so it has to be queued again for the second frame.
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
    // Timers have no priority, so targets that have them are removed whatever the minimum. Their
    // updates go along, which is why "neg-with-timers" is gone despite its -1 while
    // "neg-no-timers" stays.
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
    // The minimum itself is included: -5, -1, 0 and 2 are removed, and -10 alone lies below it.
    scheduler->unscheduleAllWithMinPriority(-5);
    EXPECT_EQ(frame(0.5f), Calls{"minus-ten@0.5"});
}

TEST_F(SchedulerUpdates, RemovingWithAPositiveMinimumKeepsZeroAndNegatives) {
    perFrame(&targets[0], "minus", -1);
    perFrame(&targets[1], "zero", 0);
    perFrame(&targets[2], "one", 1);
    perFrame(&targets[3], "two", 2);
    // The updates at zero go only if the minimum is zero or less. Here 2 is removed, and 1 stays
    // along with zero and -1.
    scheduler->unscheduleAllWithMinPriority(2);
    EXPECT_EQ(frame(0.5f), (Calls{"minus@0.5", "zero@0.5", "one@0.5"}));
}

TEST_F(SchedulerUpdates, RemovingAllTakesTheSystemUpdateToo) {
    perFrame(&targets[0], "system", Scheduler::PRIORITY_SYSTEM);
    perFrame(&targets[1], "zero", 0);
    keyed(&targets[2], "timer", 0.0f);
    // Sets the minimum low enough to include the system priority, which
    // unscheduleAllWithMinPriority(0) spares.
    scheduler->unscheduleAll();
    EXPECT_EQ(frame(0.5f), Calls{});
    EXPECT_EQ(frame(0.5f), Calls{});
}

TEST_F(SchedulerUpdates, RemovingAllInsideAPassSkipsWhatHasNotRun) {
    // Called from the negative updates, before the zero ones and the timers have been walked.
    // Neither "second" nor the timer may run in the rest of this pass.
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
    // One call covers both kinds: the per-frame update and the keyed timer of the same target,
    // leaving other targets alone.
    scheduler->unscheduleAllForTarget(&targets[0]);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), Calls{"other@0.5"});
}

TEST_F(SchedulerUpdates, PauseAllThenResumeTheSetRestoresEveryTarget) {
    perFrame(&targets[0], "system", Scheduler::PRIORITY_SYSTEM);
    perFrame(&targets[1], "zero", 0);
    perFrame(&targets[2], "pos", 7);
    keyed(&targets[3], "timer", 0.0f);
    perFrame(&targets[4], "paused-before", 0);
    // Already paused before the call below, yet it will be part of the returned set. Resuming the
    // set therefore wakes it as well.
    scheduler->pauseTarget(&targets[4]);
    // Starts the timer's clock before the pause, so that it can fire in the first frame after
    // resuming.
    frame(0.0f);

    const std::set<void*> paused = scheduler->pauseAllTargets();
    EXPECT_EQ(paused, (std::set<void*>{&targets[0], &targets[1], &targets[2], &targets[3], &targets[4]}));
    EXPECT_EQ(frame(0.5f), Calls{});
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(scheduler->isTargetPaused(&targets[i])) << i;
    }

    scheduler->resumeTargets(paused);
    // Every update is back in its old place by priority, with "paused-before" right behind "zero",
    // its equal. The timer comes last, as timers follow the updates.
    EXPECT_EQ(frame(0.5f), (Calls{"system@0.5", "zero@0.5", "paused-before@0.5", "pos@0.5", "timer@0.5"}));
}

TEST_F(SchedulerUpdates, PauseAllWithAMinimumSparesLowerUpdatesButNotTimers) {
    perFrame(&targets[0], "minus", -1);
    perFrame(&targets[1], "zero", 0);
    perFrame(&targets[2], "one", 1);
    perFrame(&targets[3], "two", 2);
    keyed(&targets[4], "timer", 0.0f);
    frame(0.0f);
    // Updates below 1 keep running. The timer has no priority and is paused whatever the minimum
    // is.
    const std::set<void*> paused = scheduler->pauseAllTargetsWithMinPriority(1);
    EXPECT_EQ(paused, (std::set<void*>{&targets[2], &targets[3], &targets[4]}));
    EXPECT_EQ(frame(0.5f), (Calls{"minus@0.5", "zero@0.5"}));

    // Returns the targets that were paused already along with the newly paused "zero": the set is
    // what the minimum covers, not what changed.
    const std::set<void*> fromZero = scheduler->pauseAllTargetsWithMinPriority(0);
    EXPECT_EQ(fromZero, (std::set<void*>{&targets[1], &targets[2], &targets[3], &targets[4]}));
    EXPECT_EQ(frame(0.5f), Calls{"minus@0.5"});
}

TEST_F(SchedulerUpdates, PausedFlagOfATargetWithBothComesFromItsTimers) {
    perFrame(&targets[0], "update", 0, true);
    EXPECT_TRUE(scheduler->isTargetPaused(&targets[0]));
    // Adds a running timer to a target whose update is paused. From now on the answer comes from
    // the timers' flag, so it turns to false while the update itself is still paused.
    keyed(&targets[0], "timer", 0.0f);
    EXPECT_FALSE(scheduler->isTargetPaused(&targets[0]));
    scheduler->pauseTarget(&targets[0]);
    EXPECT_TRUE(scheduler->isTargetPaused(&targets[0]));
    // Resuming reaches the timers and the update alike, so both appear in the last frame.
    scheduler->resumeTarget(&targets[0]);
    frame(0.0f);
    EXPECT_EQ(frame(0.5f), (Calls{"update@0.5", "timer@0.5"}));
}

TEST_F(SchedulerUpdates, ScriptEntriesHaveConsecutiveIdsAndAreErasedAtTheNextUpdate) {
    // Ids are handed out in sequence, so the second is one above the first. The paused entry gets
    // an id in the same way as the running one.
    const unsigned int first = scheduler->scheduleScriptFunc(11, 0.0f, false);
    const unsigned int second = scheduler->scheduleScriptFunc(12, 0.5f, true);
    EXPECT_EQ(second, first + 1);
    scheduler->update(0.5f);
    // Marks the entry; the update that follows is what erases it. The unknown id after it must
    // leave the other entry alone.
    scheduler->unscheduleScriptEntry(first);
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
    // Takes two steps to free the entry: this call marks it, and the next update drops the
    // scheduler's reference.
    scheduler->unscheduleScriptEntry(id);
    scheduler->update(0.0f); // ASan reports a leak or double free here
}

TEST_F(SchedulerUpdates, DestroyingTheSchedulerRemovesEverythingAndDropsQueuedFunctions) {
    // Copied into a per-frame update, a timer and a queued function. Once the test gives up its
    // own hold, watch expires only if the scheduler has destroyed all three callbacks.
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    bool ran = false;
    // A second scheduler, because the harness keeps its own until the test has ended and the
    // checks have to come after the destruction.
    auto* other = new Scheduler();
    other->schedulePerFrame([token](float) {}, &targets[0], 0, false);
    other->schedule([token](float) {}, &targets[1], 0.5f, false, "t");
    // No pass follows, so this one is still queued when the scheduler goes. It must be dropped
    // without being called, hence ran stays false.
    other->performFunctionInMainThread([token, &ran]() { ran = true; });
    token.reset();
    other->release();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}


// ========================= main-thread queue =========================

struct QueuedRun {
    // Together with sequence, says where a function stood among those its producer queued; thread
    // shows where it was run.
    int producer;
    int sequence;
    std::thread::id thread;
};

TEST_F(SchedulerMainThreadQueue, FunctionsFromManyThreadsRunOnceOnTheMainThreadInQueueOrder) {
    constexpr int kProducers = 8;
    constexpr int kPerProducer = 500;
    std::vector<QueuedRun> runs; // touched only by the functions, on the main thread
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // Each thread keeps its own copy of p, which the loop goes on changing. References to runs
        // are merely passed along here; the vector is written later, during update.
        producers.emplace_back([this, p, &runs]() {
            for (int i = 0; i < kPerProducer; ++i) {
                scheduler->performFunctionInMainThread(
                    [p, i, &runs]() { runs.push_back(QueuedRun{p, i, std::this_thread::get_id()}); });
            }
        });
    }
    // Joining first means that the pass below finds all 4000 functions in the queue, so one update
    // is enough.
    for (auto& producer : producers) {
        producer.join();
    }
    EXPECT_TRUE(runs.empty()); // nothing runs before the pass

    scheduler->update(0.0f);
    ASSERT_EQ(runs.size(), static_cast<size_t>(kProducers * kPerProducer));
    // The lock decides how producers interleave, so there is no fixed overall order to compare
    // with. What must hold is that each producer's numbers come as 0, 1, 2 up to 499 without gaps
    // or repeats.
    std::vector<int> next(kProducers, 0);
    for (const QueuedRun& run : runs) {
        EXPECT_EQ(run.thread, std::this_thread::get_id());
        EXPECT_EQ(run.sequence, next[run.producer]) << "producer " << run.producer;
        next[run.producer] = run.sequence + 1;
    }

    // A function left in the queue after running would be appended again here and raise the size
    // above 4000.
    scheduler->update(0.0f);
    EXPECT_EQ(runs.size(), static_cast<size_t>(kProducers * kPerProducer));
}

TEST_F(SchedulerMainThreadQueue, FunctionsQueuedWhileFramesRunAreEachRunExactlyOnce) {
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 2000;
    // A lost function leaves a 0 in its slot and a repeated one leaves a 2, so both kinds of error
    // are visible.
    std::vector<int> counts(kProducers * kPerProducer, 0);
    // Written by the producers and read by the main loop at the same time, hence atomic. The
    // counters are not, since they are touched on the main thread alone.
    std::atomic<int> producersDone{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([this, p, &counts, &producersDone]() {
            for (int i = 0; i < kPerProducer; ++i) {
                const int slot = p * kPerProducer + i;
                scheduler->performFunctionInMainThread([slot, &counts]() { ++counts[slot]; });
                // Gives way at every 64th function, so that passes have a chance to fall between
                // the queueing.
                if (i % 64 == 0) {
                    std::this_thread::yield();
                }
            }
            producersDone.fetch_add(1);
        });
    }
    // Runs passes while the producers are still adding. The last one may raise the count just
    // after a pass took the queue, so the loop can end with functions waiting.
    while (producersDone.load() < kProducers) {
        scheduler->update(1.0f / 60.0f);
    }
    for (auto& producer : producers) {
        producer.join();
    }
    // Picks up that remainder. After the joins nobody adds any more, so one pass empties the
    // queue.
    scheduler->update(1.0f / 60.0f);
    for (size_t slot = 0; slot < counts.size(); ++slot) {
        ASSERT_EQ(counts[slot], 1) << "slot " << slot;
    }
}

TEST_F(SchedulerMainThreadQueue, AFunctionQueuedByAFunctionRunsOnePassLater) {
    std::vector<std::string> runs;
    scheduler->performFunctionInMainThread([this, &runs]() {
        runs.push_back("outer");
        // A pass runs what was queued when it took the queue, so "inner" waits for the second
        // update. This keeps functions that queue themselves again from holding up one pass for
        // good.
        scheduler->performFunctionInMainThread([&runs]() { runs.push_back("inner"); });
    });
    scheduler->update(0.0f);
    EXPECT_EQ(runs, std::vector<std::string>{"outer"});
    scheduler->update(0.0f);
    EXPECT_EQ(runs, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(SchedulerMainThreadQueue, AFunctionQueuedFromAnotherThreadDuringAFunctionWaitsForTheNextPass) {
    std::vector<std::string> runs;
    // If the lock were held while functions run, the inner thread would wait for it and the join
    // would wait for the thread, and the test would hang.
    scheduler->performFunctionInMainThread([this, &runs]() {
        runs.push_back("first");
        // Another thread queues while the queue's functions run: the lock is
        // free, so this returns, and the new function waits for a pass.
        std::thread([this, &runs]() {
            scheduler->performFunctionInMainThread([&runs]() { runs.push_back("from-thread"); });
        }).join();
    });
    scheduler->update(0.0f);
    EXPECT_EQ(runs, std::vector<std::string>{"first"});
    scheduler->update(0.0f);
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "from-thread"}));
}

TEST_F(SchedulerMainThreadQueue, EmptyFunctionsAreSkipped) {
    int ran = 0;
    // An empty std::function throws when called, so it has to be passed over, and the one queued
    // behind it must still run.
    scheduler->performFunctionInMainThread(std::function<void()>());
    scheduler->performFunctionInMainThread([&ran]() { ++ran; });
    scheduler->update(0.0f);
    EXPECT_EQ(ran, 1);
}

TEST_F(SchedulerMainThreadQueue, QueuedFunctionRunsEvenWhenEveryTargetIsPaused) {
    int target = 0;
    bool ran = false;
    // Puts a real target in place, so that pausing has something to act on. Queued functions
    // belong to no target and are not held back by it.
    scheduler->schedulePerFrame([](float) {}, &target, 0, false);
    scheduler->pauseAllTargets();
    scheduler->performFunctionInMainThread([&ran]() { ran = true; });
    scheduler->update(0.0f);
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace tess
