// Screen capture in a real window: a scene of coloured layers captured after
// its frame and written as PNG and JPEG that ImageMagick reads back the
// right way up, names that would leave the writable folder, extensions no
// writer handles, one capture at a time, and completions that always come.
#include "engine/base/Utils.h"

#include "engine/2d/Layer.h"
#include "engine/2d/Scene.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace tess::test {
namespace {

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

struct Outcome {
    int calls = 0;
    bool succeed = false;
    std::string path;
};

utils::CaptureCompletion recordInto(Outcome* outcome) {
    return [outcome](bool succeed, const std::string& path) {
        ++outcome->calls;
        outcome->succeed = succeed;
        outcome->path = path;
    };
}

class ScreenCaptureGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        writable = home.path() + "/";
        FileUtils::getInstance()->setWritablePath(writable);
        // Red below, a green square in the top-left quarter: a picture
        // written bottom row first would show the green square below.
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), kWidth, kHeight));
        LayerColor* corner = LayerColor::create(Color4B(0, 255, 0, 255), kWidth / 2, kHeight / 2);
        corner->setPosition(Vec2(0, kHeight / 2));
        scene->addChild(corner);
        director->runWithScene(scene);
        frame();
    }

    void TearDown() override {
        DirectorGLTest::TearDown();
        FileUtils::getInstance()->setWritablePath("");
    }

    // Frames until the outcome has its call (the save runs on a worker, its
    // completion at the end of a later scheduler pass).
    void framesUntilCalled(const Outcome& outcome) {
        for (int i = 0; i < 500 && outcome.calls == 0; ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // R, G, B of the pixel (x, y from the top left) as ImageMagick decodes it.
    std::vector<int> pixel(const std::string& path, int x, int y) {
        const std::vector<uint8_t> rgb = magickPixels(path, "rgb");
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(kWidth) +
                           static_cast<size_t>(x)) * 3;
        if (rgb.size() < at + 3) {
            ADD_FAILURE() << "too few pixels in " << path;
            return {};
        }
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }

    std::string identify(const std::string& path) {
        RunResult result = runProgram({"identify", "-format", "%m %w %h %[channels]", path});
        EXPECT_EQ(result.exitCode, 0) << path;
        return result.output;
    }

    TempHome home;
    std::string writable;
};

TEST_F(ScreenCaptureGLTest, AfterTheFrameThePictureIsWrittenTopRowFirst) {
    Outcome outcome;
    utils::captureScreen(recordInto(&outcome), "shot.png");
    EXPECT_EQ(outcome.calls, 0) << "nothing happens before the frame draws";
    framesUntilCalled(outcome);
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.succeed);
    EXPECT_EQ(outcome.path, writable + "shot.png");
    ASSERT_TRUE(fileExists(outcome.path));
    EXPECT_EQ(identify(outcome.path), "PNG 64 64 srgb") << "RGB, the alpha is left out";
    EXPECT_EQ(pixel(outcome.path, 2, 2), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(pixel(outcome.path, 40, 2), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(outcome.path, 2, 60), (std::vector<int>{255, 0, 0}));
    runConvert({outcome.path, artifactPath("screen-capture.png")});
}

TEST_F(ScreenCaptureGLTest, AJpegNameWritesAJpegCloseToTheScene) {
    Outcome outcome;
    utils::captureScreen(recordInto(&outcome), "shot.jpg");
    framesUntilCalled(outcome);
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.succeed);
    ASSERT_EQ(outcome.path, writable + "shot.jpg");
    EXPECT_EQ(identify(outcome.path).substr(0, 10), "JPEG 64 64");
    const std::vector<int> green = pixel(outcome.path, 8, 8);
    const std::vector<int> red = pixel(outcome.path, 56, 56);
    ASSERT_EQ(green.size(), 3u);
    ASSERT_EQ(red.size(), 3u);
    EXPECT_LT(green[0], 40);
    EXPECT_GT(green[1], 215);
    EXPECT_GT(red[0], 215);
    EXPECT_LT(red[1], 40);
}

TEST_F(ScreenCaptureGLTest, OnlyTheLastNameComponentIsUsedUnderTheWritableFolder) {
    struct Case {
        std::string name;
        std::string expected; // empty: refused
    };
    const Case cases[] = {
        {"plain.png", "plain.png"},
        {"../../escape.png", "escape.png"},
        {"/tmp/absolute.png", "absolute.png"},
        {"sub/dir/deep.png", "deep.png"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"a/..", ""},
        {"folder/", ""},
        {std::string("nul\0.png", 8), ""},
    };
    for (const Case& c : cases) {
        const std::string expected = c.expected.empty() ? "" : writable + c.expected;
        EXPECT_EQ(utils::captureOutputPath(c.name), expected) << c.name;
    }
    // A refused name is answered at once, and writes nothing.
    Outcome outcome;
    utils::onCaptureScreen(recordInto(&outcome), "..");
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.succeed);
    EXPECT_EQ(outcome.path, "");

    // An escaping name lands inside the folder.
    Outcome escaped;
    utils::captureScreen(recordInto(&escaped), "../escape.png");
    framesUntilCalled(escaped);
    EXPECT_TRUE(escaped.succeed);
    EXPECT_EQ(escaped.path, writable + "escape.png");
    EXPECT_TRUE(fileExists(writable + "escape.png"));
}

TEST_F(ScreenCaptureGLTest, AnExtensionNoWriterHandlesFailsAndTheNextCaptureRuns) {
    Outcome bmp;
    utils::captureScreen(recordInto(&bmp), "shot.bmp");
    framesUntilCalled(bmp);
    ASSERT_EQ(bmp.calls, 1);
    EXPECT_FALSE(bmp.succeed) << "the real result of the write";
    EXPECT_EQ(bmp.path, writable + "shot.bmp");
    EXPECT_FALSE(fileExists(writable + "shot.bmp"));

    Outcome png;
    utils::captureScreen(recordInto(&png), "after.png");
    framesUntilCalled(png);
    EXPECT_TRUE(png.succeed);
}

TEST_F(ScreenCaptureGLTest, OneCaptureAtATime) {
    LogCapture log;
    Outcome first, second;
    utils::onCaptureScreen(recordInto(&first), "first.png");
    utils::onCaptureScreen(recordInto(&second), "second.png");
    EXPECT_EQ(second.calls, 1) << "answered at once";
    EXPECT_FALSE(second.succeed);
    EXPECT_TRUE(log.contains("Screen capture is already working"));
    framesUntilCalled(first);
    EXPECT_TRUE(first.succeed);
    EXPECT_FALSE(fileExists(writable + "second.png"));

    // Two arranged before one frame: both are answered by it.
    Outcome a, b;
    utils::captureScreen(recordInto(&a), "a.png");
    utils::captureScreen(recordInto(&b), "b.png");
    framesUntilCalled(a);
    EXPECT_EQ(b.calls, 1);
    EXPECT_FALSE(b.succeed);
    EXPECT_TRUE(a.succeed);
    EXPECT_TRUE(fileExists(writable + "a.png"));
}

TEST_F(ScreenCaptureGLTest, AnEmptyCompletionIsAllowedAndAPendingSaveSurvivesReset) {
    utils::captureScreen(nullptr, "quiet.png");
    frame();
    // The Director ends while the save may still wait or run: the pool
    // finishes or drops it without a leak, and a later capture may start.
    purge();
    director = Director::getInstance();
    view = NullView::create(kWidth, kHeight);
    director->setOpenGLView(view);
    director->runWithScene(Scene::create());
    frame();
    Outcome outcome;
    utils::captureScreen(recordInto(&outcome), "later.png");
    framesUntilCalled(outcome);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.succeed);
}

} // namespace
} // namespace tess::test
