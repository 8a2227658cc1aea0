#include "engine/base/Timer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tess {
namespace {

// A timer that records what it was asked to do; the frame sequences drive
// it directly, so each rule of the timer's arithmetic is seen alone.
class RecordingTimer : public Timer {
public:
    void trigger(float dt) override { currentFrame->push_back(dt); }
    void cancel() override { ++cancels; }

    float elapsed() const { return _elapsed; }
    unsigned int timesExecuted() const { return _timesExecuted; }

    std::vector<float>* currentFrame = nullptr;
    int cancels = 0;
};

struct TimerCase {
    const char* name;
    float interval;
    unsigned int repeat;
    float delay;
    std::vector<float> frames;
    // The dt of every trigger, frame by frame.
    std::vector<std::vector<float>> triggers;
    // The frame (0-based) in which the timer cancels itself, -1 for none;
    // the scheduler removes a cancelled timer, so no frame follows it.
    int cancelFrame;
    float elapsedAfter; // checked when the timer is still running
};

const TimerCase kTimerCases[] = {
    {"FirstUpdateOnlyStartsTheClock", 0.25f, kRepeatForever, 0.0f,
     {0.125f, 0.125f, 0.125f}, {{}, {}, {0.25f}}, -1, 0.0f},
    {"LongFrameCatchesUpWithTheInterval", 0.25f, kRepeatForever, 0.0f,
     {0.0f, 1.0f}, {{}, {0.25f, 0.25f, 0.25f, 0.25f}}, -1, 0.0f},
    {"RemainderCarriesOver", 0.25f, kRepeatForever, 0.0f,
     {0.0f, 0.625f, 0.125f}, {{}, {0.25f, 0.25f}, {0.25f}}, -1, 0.0f},
    {"DelayCountsAsTheFirstOfRepeatPlusOne", 0.5f, 2, 1.0f,
     {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {{}, {}, {1.0f}, {0.5f}, {0.5f}}, 4, 0.0f},
    {"OneShotFiresOnItsSecondUpdateWithThatTime", 0.0f, 0, 0.0f,
     {0.3f, 0.7f}, {{}, {0.7f}}, 1, 0.0f},
    {"ZeroIntervalFiresEveryUpdateZeroIncluded", 0.0f, kRepeatForever, 0.0f,
     {0.1f, 0.2f, 0.0f, 0.05f}, {{}, {0.2f}, {0.0f}, {0.05f}}, -1, 0.0f},
    {"NegativeIntervalActsAsZero", -1.0f, kRepeatForever, 0.0f,
     {0.1f, 0.2f, 0.3f}, {{}, {0.2f}, {0.3f}}, -1, 0.0f},
    // 0.1f three times sums to 0.3f in float arithmetic; in double it would
    // stay below 0.3f and the timer would not fire yet.
    {"AccumulatesInFloat", 0.3f, kRepeatForever, 0.0f,
     {0.0f, 0.1f, 0.1f, 0.1f}, {{}, {}, {}, {0.3f}}, -1, 0.0f},
    {"CatchUpStopsWhenTheCountIsUsedUp", 0.25f, 1, 0.0f,
     {0.0f, 1.0f}, {{}, {0.25f, 0.25f}}, 1, 0.0f},
    {"DelayAndIntervalsInTheSameUpdate", 0.25f, kRepeatForever, 0.5f,
     {0.0f, 1.0f}, {{}, {0.5f, 0.25f, 0.25f}}, -1, 0.0f},
    {"DelayWithoutRepeatFiresOnce", 1.0f, 0, 0.5f,
     {0.0f, 0.75f}, {{}, {0.5f}}, 1, 0.0f},
    {"DelayNotReachedKeepsWaiting", 0.1f, kRepeatForever, 1.0f,
     {0.0f, 0.25f, 0.5f}, {{}, {}, {}}, -1, 0.75f},
    {"ZeroIntervalAfterDelayTakesWhatIsLeft", 0.0f, kRepeatForever, 0.5f,
     {0.0f, 0.75f, 0.125f}, {{}, {0.5f, 0.25f}, {0.125f}}, -1, 0.0f},
    {"RepeatCountsTriggersAfterTheFirst", 0.5f, 2, 0.0f,
     {0.0f, 0.5f, 0.5f, 0.5f}, {{}, {0.5f}, {0.5f}, {0.5f}}, 3, 0.0f},
    {"IntervalShorterThanTheFrameLeavesARemainder", 0.25f, kRepeatForever, 0.0f,
     {0.0f, 0.375f}, {{}, {0.25f}}, -1, 0.125f},
    // An interval too small to change the accumulated time must not hang
    // the frame: one trigger, the time stays for the next update.
    {"IntervalBelowFloatResolutionFiresOncePerUpdate", 1e-10f, kRepeatForever, 0.0f,
     {0.0f, 1.0f, 1.0f}, {{}, {1e-10f}, {1e-10f}}, -1, 2.0f},
};

// Test names and failure messages show the case by its name.
void PrintTo(const TimerCase& c, std::ostream* out) {
    *out << c.name;
}

class TimerFrames : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerFrames, TriggersExactlyAsTheFrameSequenceDemands) {
    const TimerCase& c = GetParam();
    ASSERT_EQ(c.frames.size(), c.triggers.size());
    auto* timer = new RecordingTimer();
    timer->setupTimerWithInterval(c.interval, c.repeat, c.delay);

    for (size_t frame = 0; frame < c.frames.size(); ++frame) {
        std::vector<float> fired;
        timer->currentFrame = &fired;
        timer->update(c.frames[frame]);
        EXPECT_EQ(fired, c.triggers[frame]) << "frame " << frame;
        const int expectedCancels = (c.cancelFrame >= 0 && static_cast<int>(frame) >= c.cancelFrame) ? 1 : 0;
        EXPECT_EQ(timer->cancels, expectedCancels) << "frame " << frame;
    }
    if (c.cancelFrame < 0) {
        EXPECT_EQ(timer->elapsed(), c.elapsedAfter);
    }
    timer->release();
}

INSTANTIATE_TEST_SUITE_P(Timer, TimerFrames, ::testing::ValuesIn(kTimerCases),
                         [](const ::testing::TestParamInfo<TimerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Timer, NotStartedUntilTheFirstUpdate) {
    auto* timer = new RecordingTimer();
    EXPECT_EQ(timer->elapsed(), -1.0f);
    timer->setupTimerWithInterval(0.5f, 3, 0.0f);
    EXPECT_EQ(timer->elapsed(), -1.0f);
    std::vector<float> fired;
    timer->currentFrame = &fired;
    timer->update(10.0f);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(timer->elapsed(), 0.0f);
    EXPECT_EQ(timer->timesExecuted(), 0u);
    timer->release();
}

TEST(Timer, SetIntervalKeepsElapsedTimeAndCount) {
    auto* timer = new RecordingTimer();
    timer->setupTimerWithInterval(0.5f, kRepeatForever, 0.0f);
    std::vector<float> fired;
    timer->currentFrame = &fired;
    timer->update(0.0f);
    timer->update(0.5f);
    ASSERT_EQ(fired, std::vector<float>{0.5f});
    timer->update(0.25f);
    timer->setInterval(0.375f);
    EXPECT_EQ(timer->getInterval(), 0.375f);
    EXPECT_EQ(timer->elapsed(), 0.25f);
    EXPECT_EQ(timer->timesExecuted(), 1u);
    timer->update(0.125f);
    EXPECT_EQ(fired, (std::vector<float>{0.5f, 0.375f}));
    timer->release();
}

TEST(Timer, SetupAgainRestartsTheClock) {
    auto* timer = new RecordingTimer();
    std::vector<float> fired;
    timer->currentFrame = &fired;
    timer->setupTimerWithInterval(0.25f, kRepeatForever, 0.0f);
    timer->update(0.0f);
    timer->update(0.125f);
    timer->setupTimerWithInterval(0.25f, kRepeatForever, 0.0f);
    timer->update(0.25f); // starts the clock again: not counted
    EXPECT_TRUE(fired.empty());
    timer->update(0.25f);
    EXPECT_EQ(fired, std::vector<float>{0.25f});
    timer->release();
}

TEST(TimerScriptHandler, WithoutAScriptEngineTriggersNothingAndKeepsRunning) {
    auto* timer = new TimerScriptHandler();
    ASSERT_TRUE(timer->initWithScriptHandler(7, 0.5f));
    EXPECT_EQ(timer->getScriptHandler(), 7);
    EXPECT_EQ(timer->getInterval(), 0.5f);
    for (int i = 0; i < 5; ++i) {
        timer->update(0.5f);
    }
    timer->release();
}

} // namespace
} // namespace tess
