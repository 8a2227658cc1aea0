/*
 * Drives the camera controller without camera hardware or a sound card: the device list and the
 * torch come from hooks in the platform registry, the picture from a synthetic camera. Two tests
 * call static helpers for cutting PCM and choosing a frame rate, one checks resolutions against
 * the account data, and one runs the whole capture until it is stopped. The torch test hands
 * frames in itself and moves the clock by hand. Capture results appear on other threads, so the
 * tests poll for them with a time limit.
 */
#include "app/cameramode/CameraControllerInternal.h"

#include "app/account/AccountData.h"
#include "app/cameramode/VideoDetecter.h"
#include "app/common/Globals.h"
#include "app/platform/PlatformRegistry.h"
#include "engine/base/Clock.h"
#include "tests/app/platform/AlsaTestConfig.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using tess::test::ScopedRegistration;

// Waits for a condition another thread makes true, up to a generous limit.
template <typename Condition> bool eventually(Condition condition) {
    // steady_clock is used because the program's clock can be set by hand in these tests and would
    // then never reach a deadline. The condition is tried before the time is checked, so one that
    // already holds returns at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Each test gets its own home directory and a registry that it may change; the saved registration
// covers the hooks set by listDevices() and by the torch test.
class CameraControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No sound card: the tone microphone and the null speaker.
        ASSERT_TRUE(tess::test::useMissingAlsaDevice(home));
        // These flags are global and outlive a test, so both are put back to a known value before
        // each one.
        isBackgroud = false;
        isStopEncoder = false;
    }
    void TearDown() override { tess::Clock::useSystem(); }
    void listDevices(std::vector<CaptureDevice> devices) {
        // The list is captured by value, so the hook can be called long after the argument of this
        // function is gone.
        platform::registry().videoDevices = [devices] { return devices; };
    }
    static CaptureDevice camera(std::vector<CaptureSize> sizes) {
        CaptureDevice device = syntheticCamera();
        device.sizes = std::move(sizes);
        return device;
    }
    ScopedRegistration<platform::PlatformRegistry> saved{platform::registry()};
    tess::test::TempHome home;
};

} // namespace

TEST_F(CameraControllerTest, MicrophoneChunksAreCutIntoWholePcmFrames) {
    std::vector<uint8_t> carry;
    std::vector<std::vector<uint8_t>> frames;
    auto emit = [&frames](std::vector<uint8_t> frame) { frames.push_back(std::move(frame)); };
    struct Step {
        size_t chunk;
        size_t frames; // in all, so far
        size_t carried;
    };
    // The steps in numbers: 5000 is two frames of 2048 and 904 over; 1000 more make 1904, too few
    // for a frame; 200 more make 2104, one frame and 56 over. An empty chunk changes nothing, and
    // 56 + 1992 is exactly one frame, which must go out at once and leave no rest.
    const Step steps[] = {{5000, 2, 904}, {1000, 2, 1904}, {200, 3, 56}, {0, 3, 56}, {1992, 4, 0}};
    uint8_t next = 0;
    std::vector<uint8_t> all;
    for (const Step& step : steps) {
        std::string chunk(step.chunk, '\0');
        for (char& byte : chunk) {
            byte = static_cast<char>(next++);
            all.push_back(static_cast<uint8_t>(byte));
        }
        // The rest is kept by the caller in "carry" and has to be passed in again with the next
        // chunk, otherwise the samples between two chunks are lost.
        CameraControllerIOS::cutPcmFrames(carry, chunk, emit);
        EXPECT_EQ(frames.size(), step.frames) << step.chunk;
        EXPECT_EQ(carry.size(), step.carried) << step.chunk;
    }
    // In order, nothing lost: the third frame starts with the 1904 carried bytes.
    for (size_t index = 0; index < frames.size(); ++index) {
        ASSERT_EQ(frames[index].size(), 2048u);
        EXPECT_TRUE(std::equal(frames[index].begin(), frames[index].end(),
                               all.begin() + static_cast<std::ptrdiff_t>(index * 2048)))
            << index;
    }
}

TEST_F(CameraControllerTest, FrameRateReportTakesTheRequestOrTheNearestEnd) {
    struct Case {
        std::vector<FrameRateRange> ranges;
        int requested, actual;
    };
    // Above all the ranges the highest end is taken (60 gives 30), below them the lowest (10 gives
    // 15). A request that falls in a gap, such as 10 between 5 and 15, gives -1.
    const Case cases[] = {
        {{{15, 30}}, 60, 30},
        {{{15, 30}}, 10, 15},
        {{{15, 30}}, 20, 20},
        {{{2, 5}, {15, 30}}, 10, -1}, // between the ranges
        {{{2, 5}, {15, 30}}, 30, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CameraControllerIOS::actualFrameRate(c.ranges, c.requested), c.actual)
            << c.requested;
    }
}

TEST_F(CameraControllerTest, ResolutionsFollowTheFirstDeviceAndASelectionIsStoredOnce) {
    struct Case {
        std::vector<CaptureDevice> devices;
        std::vector<std::string> names;
    };
    // The third case has two devices, and only the size of the first may show up.
    const Case cases[] = {
        {{}, {}},
        {{camera({kPreset640x480, kPreset1280x720, kPreset1920x1080})},
         {"640:480", "1280:720", "1920:1080"}},
        {{camera({kPreset1280x720}), camera({kPreset640x480})}, {"1280:720"}},
    };
    for (const Case& c : cases) {
        listDevices(c.devices);
        std::unique_ptr<CameraController> controller(createCameraControllerInstance(nullptr));
        // The name does not matter here: an unknown one still gets the sizes of the first device.
        EXPECT_EQ(controller->getCameraResolutionByName("whatever"), c.names);
        EXPECT_TRUE(controller->getCameraNames().empty());
    }

    listDevices({camera({kPreset640x480, kPreset1280x720})});
    std::unique_ptr<CameraController> controller(createCameraControllerInstance(nullptr));
    AccountData* account = AccountData::getInstance();
    EXPECT_TRUE(controller->selectResolution("1280:720", 0));
    EXPECT_EQ(account->getCurWidth(), 1280);
    EXPECT_EQ(account->getCurHeight(), 720);
    // Only one device is listed, so index 3 is refused even though the resolution is a known one.
    EXPECT_FALSE(controller->selectResolution("1280:720", 3));
    // A name outside the table is kept, the size stays.
    EXPECT_TRUE(controller->selectResolution("800:600", 0));
    EXPECT_EQ(account->getCurWidth(), 1280);
    EXPECT_EQ(account->getCurHeight(), 720);
    EXPECT_TRUE(controller->selectResolution("640:480", 0));
    EXPECT_EQ(account->getCurWidth(), 640);
}

TEST_F(CameraControllerTest, CapturesEncodesAndDetectsTheSyntheticCameraUntilStopped) {
    listDevices({camera({kPreset640x480, kPreset1280x720})});
    // The password must be in the account data before the controller is made, because it is read
    // back right after that.
    AccountData::getInstance()->setCameraData(
        R"({"cameraInfo":{"id":5,"password":"own secret"}})");
    auto* controller =
        static_cast<CameraControllerInternal*>(createCameraControllerInstance(nullptr));
    // From here on the unique_ptr owns the object; the raw pointers only give access to the inner
    // parts and must not be used once it is gone.
    std::unique_ptr<CameraController> owned(controller);
    CameraControllerIOS* platform = controller->platform();
    EXPECT_EQ(AccountData::getInstance()->getCameraPassword(), "own secret");
    controller->selectResolution("1280:720", 0);
    controller->selectBitRate(500000);
    controller->start();
    controller->start(); // once only
    EXPECT_TRUE(platform->isRunning());
    // The parameter set exists only after a frame has passed through the encoder, so this waits
    // for the whole way from the camera to the first encoded picture.
    ASSERT_TRUE(eventually([&] { return !platform->encoder().sps().empty(); }));
    EXPECT_EQ(platform->videoSize(), kPreset1280x720);
    EXPECT_EQ(platform->encoder().currentBitrate(), 500000);
    // The detector thread keeps the snapshot, at most 480 wide.
    ASSERT_TRUE(eventually([] {
        int width = 0;
        int height = 0;
        AccountData::getInstance()->getSnapshotData(&width, &height);
        // 1280x720 scaled to a width of 480 keeps its shape: 720 x 480 / 1280 = 270.
        return width == 480 && height == 270;
    }));

    // Bit rate changes act on the running session; the selection stays.
    struct Case {
        float ratio;
        int expected;
    };
    // The ratio applies to the selected 500000, not to the current rate: 0.5 gives 250000, and 1.0
    // brings back the full rate. Neither 0.2 nor 1.5 may move the rate, which would otherwise
    // become 100000 or 750000.
    const Case ratios[] = {{0.5f, 250000}, {0.2f, 250000}, {1.5f, 250000}, {1.0f, 500000}};
    for (const Case& c : ratios) {
        controller->updateBitrateRatio(c.ratio);
        EXPECT_TRUE(eventually([&] { return platform->encoder().currentBitrate() == c.expected; }))
            << c.ratio;
    }
    controller->updateBitrate(64000);
    EXPECT_TRUE(eventually([&] { return platform->encoder().currentBitrate() == 64000; }));
    // Zero is no rate of its own but goes back to the selected one.
    controller->updateBitrate(0);
    EXPECT_TRUE(eventually([&] { return platform->encoder().currentBitrate() == 500000; }));

    controller->stop();
    // A second stop must do no harm, just like the second start above.
    controller->stop();
    EXPECT_FALSE(platform->isRunning());
    EXPECT_FALSE(platform->encoder().hasSession());
    // And again.
    controller->start();
    EXPECT_TRUE(eventually([&] { return platform->encoder().hasSession(); }));
    controller->stop();
}

TEST_F(CameraControllerTest, TheNightTorchFollowsBrightnessAndHoldsFifteenMinutes) {
    // With no device listed no frames arrive by themselves, and those passed to captureOutput()
    // are the only ones that can switch the torch.
    listDevices({});
    bool torch = false;
    int switches = 0;
    // Both hooks refer to local variables. The controller is declared after them and so destroyed
    // before them, which keeps a late call from reaching a dead variable.
    platform::registry().torchIsOn = [&torch] { return torch; };
    platform::registry().setTorch = [&](bool on) {
        torch = on;
        ++switches;
    };
    tess::Clock::setManual(1700000000000000LL, 1000000);
    std::unique_ptr<CameraController> controller(createCameraControllerInstance(nullptr));
    auto* platform = static_cast<CameraControllerInternal*>(controller.get())->platform();
    controller->start();
    auto frameAt = [&](bool hasBrightness, float brightness) {
        CaptureFrame frame; // no planes: nothing to encode
        frame.hasBrightness = hasBrightness;
        frame.brightness = brightness;
        platform->captureOutput(frame);
    };
    frameAt(false, 0); // no value counts as 0
    EXPECT_FALSE(torch);
    frameAt(true, -4.8f);
    EXPECT_FALSE(torch) << "off until automatic switching is on";
    controller->setTorchInNight(true);
    // The limit is -5.0 and belongs to the dark side: -4.8 leaves the torch off, -5.0 itself turns
    // it on.
    frameAt(true, -4.8f);
    EXPECT_FALSE(torch);
    frameAt(true, -5.0f);
    EXPECT_TRUE(torch);
    tess::Clock::advance(10 * 60 * 1000000LL);
    frameAt(true, 0.0f);
    EXPECT_TRUE(torch) << "held for fifteen minutes";
    // Ten minutes have passed already, so this lands one microsecond beyond the fifteen, and the
    // next bright frame may turn the torch off.
    tess::Clock::advance(5 * 60 * 1000000LL + 1);
    frameAt(true, 0.0f);
    EXPECT_FALSE(torch);
    // One switch on and one off: the frames in between, the bright one during the hold included,
    // did not call the hook again.
    EXPECT_EQ(switches, 2);

    // The manual switches change only what needs changing.
    controller->turnOffLEDLight();
    // The torch is already off, so the hook is not called and the count stays at 2.
    EXPECT_EQ(switches, 2);
    controller->turnOnLEDLight();
    controller->turnOnLEDLight();
    EXPECT_TRUE(controller->getLEDLightOnOff());
    EXPECT_EQ(switches, 3);

    // A device without a torch is left alone.
    platform::registry().torchIsOn = nullptr;
    platform::registry().setTorch = nullptr;
    frameAt(true, -9.0f);
    controller->turnOnLEDLight();
    // The local variable is still true from the manual switch, but without the hook the answer has
    // to be off.
    EXPECT_FALSE(controller->getLEDLightOnOff());
    EXPECT_EQ(switches, 3);
    controller->stop();
}
