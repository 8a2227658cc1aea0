/*
 * Runs the camera controller on synthetic libavfilter pictures and checks the images that reach
 * the scanner. Two hooks in the platform registry steer it: videoDevices says which cameras exist,
 * and scannerImage receives each image on the capture thread. A test sets the hooks before it
 * creates and starts a controller, then waits on ScannerImages until enough images have come. The
 * expected bytes are read from the same filter graph through libavformat, apart from the capture
 * session. The choice of device and preset is also tested by itself, without a session.
 */
#include "app/platform/CameraController2.h"

#include "app/common/Globals.h"
#include "app/platform/PlatformRegistry.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/Wait.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>
#include <opencv2/core/mat.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using tess::test::ScopedRegistration;
constexpr auto kWaitLimit = std::chrono::seconds(20);

// The scanner's side: every image it is given, and the threads it came on.
class ScannerImages {
public:
    // The hook keeps a pointer to this object, so it must outlive any running controller. It is a
    // fixture member and the controllers are locals of the test bodies, so they are destroyed
    // first.
    void attach() {
        platform::registry().scannerImage = [this](cv::Mat image) {
            _seen.change([&](Seen& seen) {
                // Copying a cv::Mat shares its pixels. The kept images stay distinct only if each
                // frame comes in memory of its own; with a reused buffer, the test that compares
                // images 0 and 2 would find them equal.
                seen.images.push_back(image);
                seen.threads.push_back(std::this_thread::get_id());
            });
        };
    }
    bool waitFor(size_t count, std::chrono::milliseconds limit = kWaitLimit) {
        return _seen.waitFor([&](const Seen& seen) { return seen.images.size() >= count; }, limit);
    }
    // Returns a copy of the list, so a caller can walk it while the capture thread goes on adding.
    // The pixels are still shared with the stored images.
    std::vector<cv::Mat> images() const {
        return _seen.read([](const Seen& seen) { return seen.images; });
    }
    size_t count() const {
        return _seen.read([](const Seen& seen) { return seen.images.size(); });
    }
    // Also true when no image has come, so wait for one before relying on it.
    bool allOffThread(std::thread::id other) const {
        return _seen.read([&](const Seen& seen) {
            return std::find(seen.threads.begin(), seen.threads.end(), other) == seen.threads.end();
        });
    }

private:
    struct Seen {
        std::vector<cv::Mat> images;
        std::vector<std::thread::id> threads;
    };
    tess::test::Awaited<Seen> _seen;
};

// The first frame of a filter graph read straight through libavformat, as
// (height x 1.5) rows of width bytes.
std::vector<uint8_t> firstLavfiFrame(const std::string& graph) {
    // Makes the libavdevice inputs known to libavformat; without it the lookup of "lavfi" below
    // finds nothing.
    avdevice_register_all();
    AVFormatContext* format = nullptr;
    std::vector<uint8_t> bytes;
    if (avformat_open_input(&format, graph.c_str(), av_find_input_format("lavfi"), nullptr) != 0) {
        // A failed open frees the context itself, so there is nothing to close. The caller sees an
        // empty vector and must check its size before comparing bytes.
        return bytes;
    }
    AVPacket* packet = av_packet_alloc();
    if (av_read_frame(format, packet) == 0) {
        // The bytes are copied out here because freeing the packet below also releases its data.
        bytes.assign(packet->data, packet->data + packet->size);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return bytes;
}

// Starts from the synthetic camera and overrides where it faces and what it offers. The index ends
// up in uniqueId, as in "synthetic:2", which tells devices with the same source apart.
CaptureDevice device(const std::string& source, CapturePosition position,
                     std::vector<CaptureSize> sizes, int index) {
    CaptureDevice made = syntheticCamera(source, index);
    made.position = position;
    made.sizes = std::move(sizes);
    return made;
}

class CameraController2Test : public ::testing::Test {
protected:
    void listDevices(std::vector<CaptureDevice> devices) {
        // The list is captured by value, as the hook is called long after this function's argument
        // is gone.
        platform::registry().videoDevices = [devices] { return devices; };
    }
    ScopedRegistration<platform::PlatformRegistry> saved{platform::registry()};
    ScannerImages scanner;
};

TEST_F(CameraController2Test, GivesTheScannerTheSyntheticCamerasFramesAsNv12OnTheCaptureThread) {
    scanner.attach();
    listDevices({syntheticCamera()});
    std::unique_ptr<CameraController2> controller(createCameraControllerInstance2());
    controller->start();
    controller->start(); // once only
    ASSERT_TRUE(scanner.waitFor(3));
    controller->stop();

    const std::vector<cv::Mat> images = scanner.images();
    for (const cv::Mat& image : images) {
        // NV12 has a full plane of brightness rows followed by half as many rows of interleaved
        // colour, so 480 lines become 480 + 240 = 720 rows of 640 bytes.
        EXPECT_EQ(image.rows, 720);
        EXPECT_EQ(image.cols, 640);
        EXPECT_EQ(image.type(), CV_8UC1);
        // The comparison below runs over all rows with a single memcmp, which is right only if
        // there is no padding between them.
        EXPECT_TRUE(image.isContinuous());
    }
    EXPECT_TRUE(scanner.allOffThread(std::this_thread::get_id()));
    // Byte for byte the pattern's first frame, read apart from the session.
    const std::vector<uint8_t> reference =
        firstLavfiFrame("testsrc2=size=640x480:rate=25,format=nv12");
    ASSERT_EQ(reference.size(), 640u * 720u);
    EXPECT_EQ(std::memcmp(images[0].data, reference.data(), reference.size()), 0);
    EXPECT_NE(std::memcmp(images[0].data, images[2].data, reference.size()), 0)
        << "the pattern moves";

    // Stopped, then started again: frames flow again.
    const size_t atStop = scanner.count();
    controller->start();
    ASSERT_TRUE(scanner.waitFor(atStop + 2));
    controller.reset(); // deleting a running controller stops it first
}

TEST_F(CameraController2Test, ListsTheSyntheticCameraWhereTheSystemHasNoVideoDevice) {
    // With the hook empty, listVideoDevices looks at the machine itself. That is why the test is
    // skipped where a real video device exists.
    platform::registry().videoDevices = nullptr;
    if (access("/dev/video0", F_OK) == 0) {
        GTEST_SKIP() << "this machine has a video device";
    }
    const std::vector<CaptureDevice> devices = listVideoDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].inputFormat, "lavfi");
    EXPECT_EQ(devices[0].position, CapturePosition::Back);
    for (const CaptureSize& preset : {kPreset640x480, kPreset1280x720, kPreset1920x1080}) {
        EXPECT_TRUE(devices[0].supports(preset.width, preset.height));
    }
}

TEST(CameraController2Choice, TakesTheLastBackFacingDeviceAndThe640Or720Preset) {
    // The larger size is listed first, yet 640x480 is expected: the preference does not follow the
    // order of the list.
    const std::vector<CaptureSize> both = {kPreset1280x720, kPreset640x480};
    struct Case {
        const char* name;
        std::vector<CaptureDevice> devices;
        const char* chosen; // uniqueId, or null
        std::optional<CaptureSize> preset;
    };
    const Case cases[] = {
        {"none", {}, nullptr, std::nullopt},
        {"no position", {device("testsrc2", CapturePosition::Unspecified, both, 0)}, nullptr, std::nullopt},
        {"front only", {device("testsrc2", CapturePosition::Front, both, 0)}, nullptr, std::nullopt},
        {"two back, last wins",
         {device("testsrc2", CapturePosition::Back, both, 0), device("testsrc2", CapturePosition::Front, both, 1),
          device("testsrc2", CapturePosition::Back, both, 2), device("testsrc2", CapturePosition::Unspecified, both, 3)},
         "synthetic:2", kPreset640x480},
        {"720 only", {device("testsrc2", CapturePosition::Back, {kPreset1280x720}, 0)}, "synthetic:0", kPreset1280x720},
        {"1080 only", {device("testsrc2", CapturePosition::Back, {kPreset1920x1080}, 0)}, "synthetic:0", std::nullopt},
    };
    for (const Case& c : cases) {
        // In the fourth case devices 0 and 2 face back and 2 is taken, although 3 comes later
        // without a position. A front camera is no substitute: alone, it gives no choice.
        const std::optional<CaptureDevice> chosen = CameraControllerIOS2::chooseDevice(c.devices);
        ASSERT_EQ(chosen.has_value(), c.chosen != nullptr) << c.name;
        if (!chosen) {
            continue;
        }
        EXPECT_EQ(chosen->uniqueId, c.chosen) << c.name;
        const std::optional<CaptureSize> preset = CameraControllerIOS2::choosePreset(*chosen);
        // A device can be chosen and still have no preset, as with the one that offers only
        // 1920x1080.
        ASSERT_EQ(preset.has_value(), c.preset.has_value()) << c.name;
        if (preset) {
            EXPECT_EQ(*preset, *c.preset) << c.name;
        }
    }
}

TEST_F(CameraController2Test, CapturesTheLastBackFacingDeviceAt720WhenThatIsAllItOffers) {
    scanner.attach();
    // Red first, blue last: the blue one is captured.
    listDevices({device("color=c=red", CapturePosition::Back, {kPreset640x480}, 0),
                 device("color=c=blue", CapturePosition::Back, {kPreset1280x720}, 1),
                 device("color=c=green", CapturePosition::Front, {kPreset640x480}, 2)});
    std::unique_ptr<CameraController2> controller(createCameraControllerInstance2());
    controller->start();
    ASSERT_TRUE(scanner.waitFor(2));
    controller->stop();
    const cv::Mat image = scanner.images()[0];
    // 1080 rows here are the 720 picture lines plus 360 rows of colour, not a 1920x1080 picture.
    ASSERT_EQ(image.rows, 1080);
    ASSERT_EQ(image.cols, 1280);
    const std::vector<uint8_t> reference =
        firstLavfiFrame("color=c=blue:size=1280x720:rate=25,format=nv12");
    ASSERT_EQ(reference.size(), 1280u * 1080u);
    EXPECT_EQ(std::memcmp(image.data, reference.data(), reference.size()), 0);
}

TEST_F(CameraController2Test, DeliversNothingWithoutABackFacingDeviceOrInTheBackground) {
    scanner.attach();
    // Silence is not an event: each case gives the session ten frame times.
    const auto tenFrames = std::chrono::milliseconds(400);
    listDevices({device("testsrc2", CapturePosition::Front, {kPreset640x480}, 0)});
    {
        // The controller lives only inside this block, so it is gone before the device list is
        // replaced for the next case.
        std::unique_ptr<CameraController2> controller(createCameraControllerInstance2());
        controller->start();
        EXPECT_FALSE(scanner.waitFor(1, tenFrames));
    }
    listDevices({device("testsrc2", CapturePosition::Back, {kPreset640x480}, 0)});
    isBackgroud = true;
    {
        std::unique_ptr<CameraController2> controller(createCameraControllerInstance2());
        controller->start();
        EXPECT_FALSE(scanner.waitFor(1, tenFrames));
        // The running controller must notice this by itself: images are expected to flow without
        // another start.
        isBackgroud = false;
        EXPECT_TRUE(scanner.waitFor(1));
    }
    isBackgroud = false;
}

} // namespace
