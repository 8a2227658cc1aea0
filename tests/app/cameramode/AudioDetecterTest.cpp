#include "app/cameramode/AudioDetecter.h"

#include "app/cameramode/CameraModeHooks.h"
#include "engine/base/Clock.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kBufferUs = 128000; // one recorded buffer

class AudioDetecterTest : public ::testing::Test {
protected:
    void SetUp() override {
        tess::Clock::setManual(1700000000000000LL, 1000000);
        cameramode::hooks().updateSoundStatus = [this](bool on) { statuses.push_back(on); };
    }
    void TearDown() override { tess::Clock::useSystem(); }
    // As the page sets it: ratio 4, delay 3 s.
    static void configure(AudioDetecter& detector, int soundSensitivity) {
        detector.setSensitivity(soundSensitivity);
        detector.setSensitivityRatio(4);
        detector.setDelayTime(3);
    }
    void feed(AudioDetecter& detector, int level, int times = 1) {
        for (int index = 0; index < times; ++index) {
            detector.detect(level);
            tess::Clock::advance(kBufferUs);
        }
    }
    tess::test::ScopedRegistration<cameramode::CameraModeHooks> saved{cameramode::hooks()};
    std::vector<bool> statuses;
};

TEST_F(AudioDetecterTest, CalibratesOnTwentyLevelsThenRaisesAndEndsASoundEvent) {
    AudioDetecter detector(5);
    configure(detector, 5);
    feed(detector, -50, 20);
    EXPECT_EQ(detector.state(), AudioDetecter::kCalibrating);
    feed(detector, 0); // the 21st sets the floor, nothing more
    EXPECT_EQ(detector.state(), AudioDetecter::kQuiet);
    EXPECT_EQ(detector.floor(), -50);
    EXPECT_TRUE(statuses.empty());

    // A new minimum keeps the floor where it is for a second.
    feed(detector, -51);
    EXPECT_EQ(detector.floor(), -51);
    EXPECT_EQ(detector.threshold(), -21);
    feed(detector, -22);
    EXPECT_TRUE(statuses.empty());
    feed(detector, -21); // floor + 5 x 4 + 10
    ASSERT_EQ(statuses, std::vector<bool>{true});
    EXPECT_EQ(detector.state(), AudioDetecter::kLoud);

    // Quieter before the delay of 3 s: still loud; after it, the end.
    feed(detector, -60, 10); // 1.28 s
    EXPECT_EQ(detector.state(), AudioDetecter::kLoud);
    tess::Clock::advance(2000000);
    feed(detector, -60);
    EXPECT_EQ(statuses, (std::vector<bool>{true, false}));
    // No new event within 10 s of the last start.
    feed(detector, 0, 10);
    EXPECT_EQ(statuses.size(), 2u);
    tess::Clock::advance(7000000);
    feed(detector, 0);
    EXPECT_EQ(statuses, (std::vector<bool>{true, false, true}));
}

TEST_F(AudioDetecterTest, TheFloorIsTheTruncatedMeanAndRisesADecibelPerCallAfterASecond) {
    struct Case {
        std::vector<int> levels;
        int floor;
    };
    const Case cases[] = {
        {std::vector<int>(20, -50), -50},
        {{-42, -43, -42, -43, -42, -43, -42, -43, -42, -43, -42, -43, -42, -43, -42, -43, -42, -43, -42, -43}, -42},
        {{-40, -45, -40, -45, -40, -45, -40, -45, -40, -45, -40, -45, -40, -45, -40, -45, -40, -45, -40, -45}, -42},
    };
    for (const Case& c : cases) {
        AudioDetecter detector(5);
        for (int level : c.levels) {
            detector.detect(level);
        }
        detector.detect(0);
        EXPECT_EQ(detector.floor(), c.floor);
    }

    // The floor time is the process's: an hour on, whatever a detector
    // before this one set it to lies more than a second back (at the start
    // of a process it is 0), so the first quiet call already raises it.
    tess::Clock::advance(3600LL * 1000000);
    AudioDetecter detector(5);
    configure(detector, 10);
    EXPECT_EQ(detector.threshold(), detector.floor() + 10) << "step 0 whatever the ratio";
    feed(detector, -60, 21);
    feed(detector, -60);
    EXPECT_EQ(detector.floor(), -59);
    feed(detector, -63);
    EXPECT_EQ(detector.floor(), -63);
    feed(detector, -60, 7); // 0.9 s: held
    EXPECT_EQ(detector.floor(), -63);
    feed(detector, -60, 3); // 1.02 s on: one decibel a call
    EXPECT_EQ(detector.floor(), -60);
}

TEST_F(AudioDetecterTest, OffDetectsNothingAndOnCalibratesFromTheLevelsAlreadyStored) {
    AudioDetecter detector(5);
    configure(detector, 10);
    feed(detector, -40, 21);
    detector.turnOffDetection();
    feed(detector, 0, 5);
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(detector.state(), AudioDetecter::kCalibrating);
    detector.turnOnDetection();
    feed(detector, 0); // the stored 20 give the floor at once
    EXPECT_EQ(detector.state(), AudioDetecter::kQuiet);
    EXPECT_EQ(detector.floor(), -40);
    feed(detector, 0);
    EXPECT_EQ(statuses, std::vector<bool>{true});
}

} // namespace
