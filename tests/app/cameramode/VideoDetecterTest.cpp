#include "app/cameramode/VideoDetecter.h"

#include "app/account/AccountData.h"
#include "app/cameramode/CameraModeHooks.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The face cascade is read once per process and kept: the tests without a
// whole cascade come first (each case also runs as a process of its own).

namespace {

constexpr int64_t kCycleUs = 200000;

// An NV12 frame of flat luminance `y`, neutral chroma, and Cb raised to 200
// over a box given in chroma samples.
struct Box {
    int row = 0, column = 0, rows = 0, columns = 0;
};

cv::Mat nv12(int width, int height, uint8_t y, Box box = {}) {
    cv::Mat frame(height * 3 / 2, width, CV_8UC1, cv::Scalar(y));
    for (int r = 0; r < height / 2; ++r) {
        uint8_t* pairs = frame.ptr<uint8_t>(height + r);
        for (int c = 0; c < width / 2; ++c) {
            const bool inside = r >= box.row && r < box.row + box.rows && c >= box.column &&
                                c < box.column + box.columns;
            pairs[2 * c] = inside ? 200 : 128;
            pairs[2 * c + 1] = 128;
        }
    }
    return frame;
}

class RecordingPreview : public CameraPreview {
public:
    bool getPause() override { return paused; }
    void updateFrame(const cv::Mat& rgba) override { frames.push_back(rgba.clone()); }
    bool paused = false;
    std::vector<cv::Mat> frames;
};

void setAlarmMode(const std::string& parameters) {
    std::string escaped;
    for (char ch : parameters) {
        if (ch == '"') {
            escaped += '\\';
        }
        escaped += ch;
    }
    AccountData::getInstance()->setCameraData(R"({"cameraInfo":{"id":7,"parameters":")" +
                                              escaped + R"("}})");
}

class VideoDetecterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The detector's timers are process-wide: time only moves on from
        // one test to the next, as in a running program.
        static int64_t start = 4000000000000000LL; // later than any real clock
        start += 3600 * 1000000LL;
        tess::Clock::setManual(start, 1000000);
        cameramode::hooks().updateMotionStatus = [this](bool on) {
            events.push_back(on ? "motion on" : "motion off");
        };
        cameramode::hooks().updatePeopleStatus = [this](bool on) {
            events.push_back(on ? "person" : "no person");
        };
        setAlarmMode(R"({"alarm_mode":1})");
    }
    void TearDown() override { tess::Clock::useSystem(); }

    // One cycle on `frame`, then the 200 ms pause of the detection thread.
    void cycle(VideoDetecter& detector, const cv::Mat& frame, CameraPreview* preview = nullptr) {
        detector.updateImage(frame, preview);
        detector.detect();
        tess::Clock::advance(kCycleUs);
    }
    // Lets the background model learn a still picture.
    void settle(VideoDetecter& detector, int cycles = 30) {
        for (int i = 0; i < cycles; ++i) {
            cycle(detector, nv12(640, 480, 90));
        }
    }
    // A 60 x 50 box (in chroma samples) moving right by 40 each cycle.
    void move(VideoDetecter& detector, int cycles, int* at) {
        for (int i = 0; i < cycles; ++i) {
            cycle(detector, nv12(640, 480, 90, {60, *at, 50, 60}));
            *at = (*at + 40) % 240;
        }
    }
    static void writeCascade(const std::string& path, const std::vector<uint8_t>& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    // A cascade of one tree of depth 0 that passes every window.
    static std::vector<uint8_t> passingCascade() {
        std::vector<uint8_t> bytes(16 + 8, 0);
        const float leaf = 1.0f;
        std::memcpy(bytes.data() + 12, "\x01\0\0\0", 4); // one tree, depth 0
        std::memcpy(bytes.data() + 16, &leaf, 4);        // leaf 1, threshold 0
        return bytes;
    }
    void installCascade(const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(home.file("res"));
        writeCascade(home.file("res/trained.bin"), bytes);
        tess::FileUtils::getInstance()->addSearchPath(home.path() + "/", true);
        tess::FileUtils::getInstance()->purgeCachedEntries();
    }

    tess::test::ScopedRegistration<cameramode::CameraModeHooks> saved{cameramode::hooks()};
    tess::test::TempHome home;
    std::vector<std::string> events;
};

} // namespace

TEST_F(VideoDetecterTest, WithoutAWholeCascadeAPersonCheckStaysPendingAndRaisesNothing) {
    std::vector<uint8_t> cut = passingCascade();
    cut.pop_back(); // one byte short of its tree
    installCascade(cut);
    VideoDetecter detector(5);
    EXPECT_FALSE(VideoDetecter::cascadeLoaded());
    setAlarmMode(R"({"alarm_mode":4})");
    detector.setSensitivityRatio(15);
    detector.turnOnDetection();
    settle(detector);
    int at = 0;
    move(detector, 5, &at);
    EXPECT_TRUE(VideoDetecter::personCheckPending());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(detector.state(), VideoDetecter::kStill);
}

TEST_F(VideoDetecterTest, SizeThresholdsFollowSensitivityAndRatio) {
    struct Case {
        int sensitivity, ratio, width, height;
        float widthThreshold, heightThreshold;
    };
    const Case cases[] = {
        {5, 15, 480, 360, 53.2f, 42.4f},
        {10, 15, 480, 270, 17.2f, 14.05f},
        {1, 15, 480, 360, 82.0f, 64.0f},
        {5, 1, 480, 360, 12.88f, 12.16f},
    };
    for (const Case& c : cases) {
        float width = 0;
        float height = 0;
        VideoDetecter::sizeThresholds(c.sensitivity, c.ratio, c.width, c.height, &width, &height);
        EXPECT_FLOAT_EQ(width, c.widthThreshold) << c.sensitivity << "/" << c.ratio;
        EXPECT_FLOAT_EQ(height, c.heightThreshold) << c.sensitivity << "/" << c.ratio;
    }
}

TEST_F(VideoDetecterTest, StillImagesAreAtMost480WideAndRefreshedOncePerSecondWhilePaused) {
    struct Case {
        int width, height, stillWidth, stillHeight;
    };
    const Case cases[] = {
        {640, 480, 480, 360}, {1280, 720, 480, 270}, {1920, 1080, 480, 270}, {320, 240, 320, 240}};
    for (const Case& c : cases) {
        VideoDetecter detector(5);
        RecordingPreview preview;
        cycle(detector, nv12(c.width, c.height, 128), &preview);
        ASSERT_EQ(preview.frames.size(), 1u) << c.width;
        const cv::Mat& rgba = preview.frames[0];
        EXPECT_EQ(rgba.type(), CV_8UC4);
        EXPECT_EQ(rgba.cols, c.stillWidth);
        EXPECT_EQ(rgba.rows, c.stillHeight);
        EXPECT_EQ(rgba.at<cv::Vec4b>(10, 10), cv::Vec4b(128, 128, 128, 255));
        int width = 0;
        int height = 0;
        const std::string snapshot = AccountData::getInstance()->getSnapshotData(&width, &height);
        EXPECT_EQ(width, c.stillWidth);
        EXPECT_EQ(height, c.stillHeight);
        EXPECT_EQ(snapshot.size(), static_cast<size_t>(width * height * 4));
    }

    // A paused preview gets nothing; the snapshot follows at most once a second.
    VideoDetecter detector(5);
    RecordingPreview preview;
    preview.paused = true;
    tess::Clock::advance(2000000);
    int width = 0;
    int height = 0;
    // 200 ms apart: the sixth is exactly 1 s on, the seventh more.
    const int lumas[] = {40, 41, 42, 43, 44, 45, 46};
    const int stored[] = {40, 40, 40, 40, 40, 40, 46};
    for (size_t i = 0; i < 7; ++i) {
        cycle(detector, nv12(640, 480, static_cast<uint8_t>(lumas[i])), &preview);
        const std::string snapshot = AccountData::getInstance()->getSnapshotData(&width, &height);
        ASSERT_FALSE(snapshot.empty());
        EXPECT_EQ(static_cast<uint8_t>(snapshot[0]), stored[i]) << i;
    }
    EXPECT_TRUE(preview.frames.empty());
}

TEST_F(VideoDetecterTest, OneFrameWaitsAndLaterOffersAreDropped) {
    VideoDetecter detector(5);
    RecordingPreview first;
    RecordingPreview second;
    detector.updateImage(nv12(640, 480, 60), &first);
    detector.updateImage(nv12(640, 480, 200), &second);
    detector.updateImage(cv::Mat(10, 10, CV_8UC3), &second); // not NV12: refused
    detector.detect();
    detector.detect(); // nothing waits
    ASSERT_EQ(first.frames.size(), 1u);
    EXPECT_TRUE(second.frames.empty());
    EXPECT_EQ(first.frames[0].at<cv::Vec4b>(0, 0)[0], 60);
}

TEST_F(VideoDetecterTest, MotionRaisesOneEventThatLastsAtLeastTheDelayAndIsSpacedBy30Seconds) {
    VideoDetecter detector(5);
    detector.setSensitivityRatio(15);
    detector.setDelayTime(3);
    cycle(detector, nv12(640, 480, 90)); // off: nothing learnt, nothing raised
    EXPECT_EQ(detector.state(), VideoDetecter::kArming);
    detector.turnOnDetection();
    settle(detector);
    EXPECT_EQ(detector.state(), VideoDetecter::kStill);
    EXPECT_TRUE(events.empty());

    int at = 0;
    move(detector, 25, &at); // 5 s of continuous motion
    EXPECT_EQ(events, std::vector<std::string>{"motion on"});
    EXPECT_EQ(detector.state(), VideoDetecter::kMoving);
    settle(detector, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"motion on", "motion off"}));
    EXPECT_EQ(detector.state(), VideoDetecter::kStill);

    // Moving again 6 s after the start: held back until 30 s have passed.
    move(detector, 10, &at);
    EXPECT_EQ(events.size(), 2u);
    tess::Clock::advance(25 * 1000000LL);
    move(detector, 3, &at);
    EXPECT_EQ(events.back(), "motion on");

    // A short event still lasts the delay: motion for one cycle, then still.
    detector.turnOffDetection();
    detector.turnOnDetection();
    settle(detector);
    events.clear();
    move(detector, 1, &at);
    settle(detector, 10); // 2 s
    EXPECT_EQ(events, std::vector<std::string>{"motion on"});
    settle(detector, 6);
    EXPECT_EQ(events, (std::vector<std::string>{"motion on", "motion off"}));
}

TEST_F(VideoDetecterTest, LowSensitivityNeedsBothSizesAndHighSensitivityEither) {
    struct Case {
        int sensitivity;
        Box box; // a wide, flat box in chroma samples, moving right
        bool raised;
    };
    const Case cases[] = {
        {5, {60, 0, 20, 60}, false},
        {6, {60, 0, 20, 60}, true},
        {5, {60, 0, 50, 60}, true},
        {5, {60, 0, 38, 40}, true},
        {0, {60, 0, 38, 40}, false}, // taken as 1: needs 82 x 64
    };
    for (const Case& c : cases) {
        events.clear();
        VideoDetecter detector(5);
        detector.setSensitivity(c.sensitivity);
        detector.setSensitivityRatio(15);
        detector.turnOnDetection();
        settle(detector);
        for (int i = 0; i < 6; ++i) {
            Box box = c.box;
            box.column = 40 * i;
            cycle(detector, nv12(640, 480, 90, box));
        }
        EXPECT_EQ(!events.empty(), c.raised) << c.sensitivity << " box " << c.box.rows;
    }
}

TEST_F(VideoDetecterTest, InThePeopleModeMotionArmsAFaceSearchWhoseFindRaisesTheEvent) {
    installCascade(passingCascade());
    VideoDetecter detector(5);
    ASSERT_TRUE(VideoDetecter::cascadeLoaded());
    setAlarmMode(R"({"alarm_mode":4,"motion_sensitivity":5})");
    detector.setSensitivityRatio(15);
    detector.setDelayTime(3);
    detector.turnOnDetection();
    settle(detector);
    int at = 0;
    // The first moving cycle arms the check; the next one finds a "face".
    move(detector, 1, &at);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(VideoDetecter::personCheckPending());
    move(detector, 1, &at);
    EXPECT_EQ(events, std::vector<std::string>{"person"});
    EXPECT_FALSE(VideoDetecter::personCheckPending());
    EXPECT_EQ(detector.state(), VideoDetecter::kMoving);
    // Ends like a motion event.
    settle(detector, 20);
    EXPECT_EQ(events, (std::vector<std::string>{"person", "motion off"}));

    // Armed again within 30 s of that start, the check holds every cycle.
    move(detector, 1, &at);
    EXPECT_TRUE(VideoDetecter::personCheckPending());
    move(detector, 20, &at);
    EXPECT_EQ(events.size(), 2u);
    tess::Clock::advance(30 * 1000000LL);
    cycle(detector, nv12(640, 480, 90));
    EXPECT_EQ(events.back(), "person");
}
