// The run loop in a real desktop window: frames paced at the frame interval,
// a clean exit after the user closes the window or after Director::end, and
// the exit status. The window library is shut down with the window, so each
// run happens in a fresh process of its own (the thread-safe death-test
// style re-executes the program); the run reports one line on standard
// error, which the test matches. The idle waits are tried in this process,
// over a view without a window that wakes late on the stepped clock.
#include "engine/platform/Application.h"

#include "engine/2d/ActionInterval.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/NullView.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace tess::test {
namespace {

enum class Ending { UserClosesWindow, DirectorEnds, EndRequested };

constexpr int kFramesBeforeEnding = 10;
constexpr float kInterval = 0.05f;

// A small window given to the Director, which then runs the scene `make`
// makes (with a colour behind it) at the frame interval; null when no
// window opens.
GLViewImpl* runInAWindow(const char* name, float interval, const std::function<Scene*()>& make) {
    GLViewImpl* view = GLViewImpl::createWithRect(name, Rect(0, 0, 160, 120));
    if (view) {
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        director->setAnimationInterval(interval);
        Scene* scene = make();
        scene->addChild(LayerColor::create(Color4B(0, 128, 255, 255)));
        director->runWithScene(scene);
    }
    return view;
}

class WindowApp : public Application {
public:
    explicit WindowApp(Ending ending) : _ending(ending) {}

    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        GLViewImpl* view =
            runInAWindow("tess-run-loop", kInterval, [this] { return RecordingScene::create("S", &journal); });
        if (!view) {
            return false;
        }
        director->getScheduler()->schedule(
            [this, view](float) {
                if (++frames == kFramesBeforeEnding) {
                    if (_ending == Ending::UserClosesWindow) {
                        glfwSetWindowShouldClose(view->getWindow(), 1);
                    } else if (_ending == Ending::EndRequested) {
                        // As a termination signal's handler asks, from a thread of its own.
                        std::thread([] { Application::requestEnd(SIGTERM); }).join();
                    } else {
                        Director::getInstance()->end();
                    }
                }
            },
            this, 0.0f, false, "count");
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    std::vector<std::string> journal;
    int frames = 0;

private:
    Ending _ending;
};

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        out += (out.empty() ? "" : " ") + item;
    }
    return out;
}

void runAndReport(Ending ending) {
    int status = -1;
    int frames = 0;
    std::string journal;
    double seconds = 0;
    {
        WindowApp app(ending);
        const double start = Clock::monotonicSeconds();
        status = app.run();
        seconds = Clock::monotonicSeconds() - start;
        frames = app.frames;
        journal = joined(app.journal);
    }
    // The timer's first pass only starts it: the frames before the ending are
    // paced by the loop's sleeps, so they cannot take less than the interval.
    const bool paced = seconds >= (kFramesBeforeEnding - 1) * kInterval * 0.95;
    std::fprintf(stderr, "status=%d frames=%d paced=%d journal=[%s]\n", status, frames,
                 paced ? 1 : 0, journal.c_str());
    std::exit(0);
}

void failToLaunch() {
    struct Refusing : Application {
        bool applicationDidFinishLaunching() override { return false; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
    };
    int status = -1;
    {
        Refusing app;
        status = app.run();
    }
    std::fprintf(stderr, "status=%d\n", status);
    std::exit(0);
}

// A page waiting under a busy sign: a square turning for ever, a 0.1 s
// timer of the page's, and a per-frame count of the loop's ticks that asks
// for no frame. The loop wakes for the timer (and what it draws, the sign's
// turn, at those ticks), not at the frame interval for the turn.
constexpr int kSignTimerFires = 10;
constexpr float kSignTimerSeconds = 0.1f;

void runUnderABusySign() {
    struct SignApp : Application {
        bool applicationDidFinishLaunching() override {
            const auto withASign = [] {
                Scene* scene = Scene::create();
                LayerColor* sign = LayerColor::create(Color4B(255, 255, 255, 255), 20, 20);
                sign->setPosition(Vec2(70, 50));
                scene->addChild(sign, 1);
                sign->runAction(RepeatForever::create(RotateBy::create(1.0f, 360.0f)));
                return scene;
            };
            if (!runInAWindow("tess-busy-sign", 1.0f / 60.0f, withASign)) {
                return false;
            }
            Scheduler* scheduler = Director::getInstance()->getScheduler();
            scheduler->schedulePerFrame([this](float) { ++ticks; }, this, 0, false);
            scheduler->setUpdateIdleWhen(this, [] { return true; });
            scheduler->schedule(
                [this](float) {
                    if (++fires == kSignTimerFires) {
                        Director::getInstance()->end();
                    }
                },
                this, kSignTimerSeconds, false, "page");
            return true;
        }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
        int ticks = 0;
        int fires = 0;
    };
    int status = -1;
    int ticks = 0;
    int fires = 0;
    {
        SignApp app;
        status = app.run();
        ticks = app.ticks;
        fires = app.fires;
    }
    // At the frame interval the loop would tick about six times a timer.
    const bool quiet = ticks <= 2 * fires + 5;
    std::fprintf(stderr, "status=%d fires=%d quiet=%d (ticks=%d)\n", status, fires, quiet ? 1 : 0, ticks);
    std::exit(0);
}

const char* const kCleanRun =
    "status=0 frames=10 paced=1 journal=\\[S.onEnter S.onEnterTransitionDidFinish S.onExit "
    "S.cleanup S.destroyed\\]";

TEST(ApplicationRunGLTest, ClosingTheWindowEndsTheLoopAndPurgesOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runAndReport(Ending::UserClosesWindow), ::testing::ExitedWithCode(0), kCleanRun);
}

TEST(ApplicationRunGLTest, DirectorEndEndsTheLoopWithoutASecondPurge) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The frame after end() is the purge: no further frame is counted.
    EXPECT_EXIT(runAndReport(Ending::DirectorEnds), ::testing::ExitedWithCode(0), kCleanRun);
}

// A termination signal's request ends the loop at its next turn and shuts
// the Director down as closing the window does.
TEST(ApplicationRunGLTest, AnEndRequestEndsTheLoopAsClosingTheWindowDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runAndReport(Ending::EndRequested), ::testing::ExitedWithCode(0), kCleanRun);
}

TEST(ApplicationRunGLTest, AnEndlessTurnOfABusySignWakesTheLoopForNothingButThePagesTimer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runUnderABusySign(), ::testing::ExitedWithCode(0), "status=0 fires=10 quiet=1");
}

TEST(ApplicationRunGLTest, AFailedLaunchReturnsOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(failToLaunch(), ::testing::ExitedWithCode(0), "status=1");
}

// The run loop over a view whose every wait for events wakes late, on the
// stepped engine clock, as a loaded computer wakes the idle window: a timer
// of the page (a busy overlay's time-out, a list's 22 s) still reaches its
// seconds on the clock, at the first tick past them, and ends the loop.
// The view's waits, kept by the test (the view ends with the loop).
struct Wakes {
    int64_t lateMicros = 0; // added to every wait
    int64_t lastMicros = 0;
    int64_t longestMicros = 0;
    int count = 0;
};

class LateWakingView : public NullView {
public:
    static LateWakingView* create(float width, float height, Wakes* wakes) {
        return autoreleaseIfInitialised(new LateWakingView(wakes), [&](LateWakingView* view) {
            view->setFrameSize(width, height);
            return true;
        });
    }
    void waitEvents(double seconds) override {
        const int64_t micros = static_cast<int64_t>(std::ceil(std::max(seconds, 0.0) * 1e6)) + _wakes->lateMicros;
        Clock::advance(micros);
        _wakes->lastMicros = micros;
        _wakes->longestMicros = std::max(_wakes->longestMicros, micros);
        ++_wakes->count;
        pollEvents();
    }

private:
    explicit LateWakingView(Wakes* wakes) : _wakes(wakes) {}
    Wakes* _wakes;
};

class ApplicationIdleGLTest : public DirectorGLTest {
protected:
    void TearDown() override {
        Clock::useSystem();
        DirectorGLTest::TearDown();
    }
};

TEST_F(ApplicationIdleGLTest, ATimerReachesItsSecondsOnTheClockWhileTheIdleTicksWakeLate) {
    constexpr float kTimerSeconds = 22.0f;
    constexpr int64_t kLateMicros = 80000; // past each wait the loop chose
    constexpr int64_t kStart = 1700000000LL * 1000000LL;
    Clock::setManual(kStart, 0);
    Wakes wakes;
    wakes.lateMicros = kLateMicros;
    director->setOpenGLView(LateWakingView::create(kWidth, kHeight, &wakes));
    director->runWithScene(Scene::create());
    int64_t firedAt = 0;
    int64_t startedAt = 0;
    application.launch = [&] {
        director->getScheduler()->schedule(
            [&](float) {
                firedAt = Clock::wallMicros();
                Director::getInstance()->end();
            },
            this, kTimerSeconds, false, "page");
        startedAt = Clock::wallMicros();
        return true;
    };
    EXPECT_EQ(0, application.run());
    director = nullptr; // purged by the loop's end

    ASSERT_GT(firedAt, 0) << "the loop ended without the timer";
    const int64_t elapsed = firedAt - startedAt;
    EXPECT_GE(elapsed, static_cast<int64_t>(kTimerSeconds * 1e6));
    EXPECT_LT(elapsed - wakes.lastMicros, static_cast<int64_t>(kTimerSeconds * 1e6))
        << "at the first tick past its seconds, not " << elapsed / 1e6 << " s";
    EXPECT_GT(wakes.longestMicros, static_cast<int64_t>(Director::kMaxDeltaTime * 1e6)) << "the idle ticks woke late";
    EXPECT_LT(wakes.count, 200) << "the loop idled between its ticks";
}

} // namespace
} // namespace tess::test
