// The Director in a real GL context: scene switching at the next frame,
// the frame's order of steps, pausing, the delta time, the projections, the
// matrix stacks, the conversions and a clean shut-down.
#include "tests/engine/base/DirectorTestSupport.h"

#include "engine/2d/ActionInstant.h"
#include "engine/2d/Camera.h"
#include "engine/2d/LabelAtlas.h"
#include "engine/2d/Layer.h"
#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Clock.h"
#include "engine/base/Event.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Value.h"
#include "engine/math/Vec4.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tess::test {
namespace {

using Journal = std::vector<std::string>;

// The journal without the destruction entries.
Journal calls(const Journal& journal) {
    // The order of the other entries is kept. Tests use this where the moment of destruction is
    // not what they check, since it also depends on when the autorelease pool lets go.
    Journal out;
    for (const std::string& entry : journal) {
        if (entry.find(".destroyed") == std::string::npos) {
            out.push_back(entry);
        }
    }
    return out;
}

// These are the two entries a scene writes when it becomes the running one without a transition,
// in this order.
const Journal kEnter(const std::string& name) {
    return {name + ".onEnter", name + ".onEnterTransitionDidFinish"};
}

// Joins the parts in order, so an expected journal can be put together from one scene's exit and
// another's entry.
Journal concat(std::initializer_list<Journal> parts) {
    Journal out;
    for (const Journal& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The scenes get the address of the fixture's journal, so the journal has to outlive each scene
// that writes to it.
class DirectorSceneTest : public DirectorGLTest {
protected:
    RecordingScene* scene(const std::string& name) { return RecordingScene::create(name, &journal); }
    Journal journal;
};

TEST_F(DirectorSceneTest, RunWithSceneEntersAtTheNextFrameWithAZeroDelta) {
    RecordingScene* a = scene("A");
    // Starting just notes the scene as the next one, which is why nothing runs and nothing is
    // journalled until the frame below.
    director->runWithScene(a);
    EXPECT_EQ(nullptr, director->getRunningScene());
    EXPECT_TRUE(journal.empty());
    // A sixtieth of a second is 16.67 ms, cut to whole milliseconds.
    EXPECT_EQ(16, application.getAnimationIntervalMs());

    frame();
    EXPECT_EQ(a, director->getRunningScene());
    EXPECT_EQ(kEnter("A"), calls(journal));
    EXPECT_EQ(0.0f, director->getDeltaTime());
    EXPECT_EQ(1u, director->getTotalFrames());
}

TEST_F(DirectorSceneTest, PushKeepsTheSceneBelowAndPopCleansUpTheTop) {
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    frame();
    journal.clear();

    RecordingScene* b = scene("B");
    director->pushScene(b);
    // This flag tells the coming switch whether the scene it leaves is to be cleaned up. A
    // pushed-over scene stays on the stack and must keep its actions and timers, so the flag is
    // false here and true after the pop.
    EXPECT_FALSE(director->isSendCleanupToScene());
    EXPECT_EQ(a, director->getRunningScene());
    frame();
    EXPECT_EQ(b, director->getRunningScene());
    // The full journal is compared, so this also proves that A was neither cleaned up nor
    // destroyed.
    EXPECT_EQ(concat({{"A.onExitTransitionDidStart", "A.onExit"}, kEnter("B")}), journal);
    journal.clear();

    director->popScene();
    EXPECT_TRUE(director->isSendCleanupToScene());
    EXPECT_EQ(b, director->getRunningScene()) << "the switch waits for the next frame";
    frame();
    // B lives until the frame switches away from it.
    EXPECT_EQ(concat({{"B.onExitTransitionDidStart", "B.onExit", "B.cleanup", "B.destroyed"},
                      kEnter("A")}),
              journal);
    EXPECT_EQ(a, director->getRunningScene());
}

TEST_F(DirectorSceneTest, ReplaceTwiceInOneFrameAbandonsTheFirstReplacement) {
    director->runWithScene(scene("A"));
    frame();
    journal.clear();

    RecordingScene* b = scene("B");
    RecordingScene* c = scene("C");
    director->replaceScene(b);
    director->replaceScene(c);
    // B is cleaned up during the second replaceScene call, without waiting for a frame. It never
    // entered, so an onExit would have no matching onEnter.
    EXPECT_EQ(Journal{"B.cleanup"}, calls(journal)) << "B never ran: no onExit";
    // The pending scene already stands on the stack in place of A, although A goes on running
    // until the next frame.
    ASSERT_EQ(1, director->getSceneStack().size());
    EXPECT_EQ(c, director->getSceneStack().at(0));
    journal.clear();

    frame();
    EXPECT_EQ(concat({{"A.onExitTransitionDidStart", "A.onExit", "A.cleanup"}, kEnter("C")}),
              calls(journal));
    EXPECT_EQ(c, director->getRunningScene());
}

TEST_F(DirectorSceneTest, ReplacingWithThePendingSceneOrBeforeAnySceneRuns) {
    RecordingScene* a = scene("A");
    director->replaceScene(a);
    EXPECT_EQ(a, director->getNextScene()) << "behaves as runWithScene";
    frame();
    EXPECT_EQ(a, director->getRunningScene());

    RecordingScene* b = scene("B");
    director->replaceScene(b);
    // Cleared after the first replacement, so the check below sees just what the repeated call
    // does: a scene that is already pending must not be cleaned up as if it were abandoned.
    journal.clear();
    director->replaceScene(b);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(b, director->getNextScene());
}

TEST_F(DirectorSceneTest, PopToRootCleansUpTheMiddleAtOnceAndTheTopAtTheNextFrame) {
    director->runWithScene(scene("A"));
    frame();
    director->pushScene(scene("B"));
    frame();
    RecordingScene* c = scene("C");
    director->pushScene(c);
    frame();
    journal.clear();

    // The stack is A, B, C with C running. B left the screen when C came in, so it needs nothing
    // but its cleanup and gets it during the call. C is still running and has to exit first, which
    // happens at the next switch.
    director->popToRootScene();
    EXPECT_EQ(Journal{"B.cleanup"}, calls(journal));
    ASSERT_EQ(1, director->getSceneStack().size());
    journal.clear();

    frame();
    EXPECT_EQ(concat({{"C.onExitTransitionDidStart", "C.onExit", "C.cleanup"}, kEnter("A")}),
              calls(journal));
}

TEST_F(DirectorSceneTest, PopToALevelAtOrAboveTheStackDoesNothing) {
    director->runWithScene(scene("A"));
    frame();
    director->pushScene(scene("B"));
    frame();
    journal.clear();

    // Two scenes are on the stack, so level 2 is where it already stands and level 3 is above it.
    // Neither may touch the stack or set a next scene.
    for (int level : {2, 3}) {
        director->popToSceneStackLevel(level);
        EXPECT_EQ(2, director->getSceneStack().size());
        EXPECT_EQ(nullptr, director->getNextScene());
    }
    EXPECT_TRUE(journal.empty());
}

TEST_F(DirectorSceneTest, PoppingTheLastSceneOrToLevelZeroPurgesAtTheNextIteration) {
    // Both ways end with a purged Director, so the second pass has to build its own.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "popScene" : "popToSceneStackLevel(0)");
        // The pointer was set to null at the end of the first pass. A new Director has no view,
        // and one must be attached before a scene can be drawn.
        if (!director) {
            director = Director::getInstance();
            view = NullView::create(kWidth, kHeight);
            director->setOpenGLView(view);
        }
        journal.clear();
        director->runWithScene(scene("A"));
        frame();
        journal.clear();

        NullView* attached = view;
        // The purge gives up the Director's hold on the view. This extra reference keeps the view
        // alive for the checks after it and is given back at the end of the pass.
        attached->retain();
        if (way == 0) {
            director->popScene();
        } else {
            director->popToSceneStackLevel(0);
        }
        EXPECT_TRUE(calls(journal).empty()) << "nothing happens before the next iteration";
        director->mainLoop();
        // The iteration above has purged the Director, so the old pointer must not be used again.
        director = nullptr;
        // A purge differs from a switch to another scene: there is no onExitTransitionDidStart
        // entry, just the exit, the cleanup and the destruction.
        EXPECT_EQ(Journal({"A.onExit", "A.cleanup", "A.destroyed"}), journal);
        EXPECT_FALSE(attached->isOpenGLReady()) << "the purge ends the view";
        EXPECT_TRUE(attached->windowShouldClose());
        attached->release();
    }
}

TEST_F(DirectorSceneTest, NullScenesAndPopsWithoutARunningSceneAreRefused) {
    // Each text is announced beforehand because the calls below break these preconditions on
    // purpose. The log is then compared line by line, so the order of the calls has to match the
    // list.
    test::LogCapture::expectBrokenPrecondition("This command can only be used to start the Director. There is already a scene present.");
    test::LogCapture::expectBrokenPrecondition("the scene should not null");
    test::LogCapture::expectBrokenPrecondition("the scene should not be null");
    test::LogCapture::expectBrokenPrecondition("running scene should not null");
    test::LogCapture::expectBrokenPrecondition("A running Scene is needed");
    LogCapture log;
    director->runWithScene(nullptr);
    director->pushScene(nullptr);
    director->replaceScene(nullptr);
    director->popScene();
    director->popToSceneStackLevel(1);
    EXPECT_EQ(std::vector<std::string>({
                  "Assert failed: This command can only be used to start the Director. There is "
                  "already a scene present.",
                  "Assert failed: the scene should not null",
                  "Assert failed: the scene should not be null",
                  "Assert failed: running scene should not null",
                  "Assert failed: A running Scene is needed",
              }),
              log.lines());
    // None of the refused calls may leave a null entry on the stack.
    EXPECT_EQ(0, director->getSceneStack().size());

    director->runWithScene(scene("A"));
    frame();
    // Drops the earlier entries, so the check below can match just the message from the second
    // start.
    log.clear();
    // With A running, a second start is refused, and the stack still holds one scene afterwards.
    director->runWithScene(scene("B"));
    EXPECT_TRUE(log.contains("Assert failed: _runningScene should be null"));
    EXPECT_EQ(1, director->getSceneStack().size());
}

// ---- the frame ----

class DirectorFrameTest : public DirectorGLTest {
protected:
    void TearDown() override {
        // The clock is switched by static calls, so a manual time would stay in force for later
        // tests. Switching back first also lets the base class tear down on the system clock.
        Clock::useSystem();
        DirectorGLTest::TearDown();
    }
};

TEST_F(DirectorFrameTest, AFramePollsThenUpdatesThenDrawsAndSwaps) {
    std::vector<std::string> steps;
    view->onPoll = [&] { steps.push_back("poll"); };
    // Its address serves the scheduler as the timer's identity; the value is not used. The same
    // address is needed to remove the timer at the end.
    int target = 0;
    director->getScheduler()->schedule([&](float) { steps.push_back("timer"); }, &target, 0.0f,
                                       false, "tick");
    EventDispatcher* dispatcher = director->getEventDispatcher();
    std::vector<EventListenerCustom*> listeners;
    for (const char* name : {Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_VISIT,
                             Director::EVENT_AFTER_DRAW}) {
        // The name is captured by value because the loop variable is gone by the time the event is
        // sent. The steps are captured by reference, so all callbacks write to one list.
        listeners.push_back(dispatcher->addCustomEventListener(name, [&, name](EventCustom* event) {
            EXPECT_EQ(director, event->getUserData());
            steps.push_back(name);
        }));
    }
    director->runWithScene(Scene::create());
    frame(); // the timer's first pass only starts it
    steps.clear();
    // Taken after the first frame, so that the comparison covers exactly one more swap.
    const int swaps = view->swaps;

    frame();
    EXPECT_EQ(std::vector<std::string>({"poll", "timer", "director_after_update",
                                        "director_after_visit", "director_after_draw"}),
              steps);
    EXPECT_EQ(swaps + 1, view->swaps);
    EXPECT_EQ(2u, director->getTotalFrames());
    // A depth of 1 means that each matrix pushed while drawing was popped again. A missing pop
    // would let the stack grow with every frame.
    EXPECT_EQ(1u, director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW));
    // The callback refers to locals of this test, so it has to be removed before they go out of
    // scope.
    director->getScheduler()->unscheduleAllForTarget(&target);
}

TEST_F(DirectorFrameTest, DeltaTimeFollowsTheClockWithItsCapAndFloor) {
    // The clock counts in microseconds, so this is a start of 1000000000 seconds. From here on
    // time moves just when the test advances it, which makes the deltas exact.
    Clock::setManual(1000000000LL * 1000000LL, 0);
    director->runWithScene(Scene::create());
    frame();
    EXPECT_EQ(0.0f, director->getDeltaTime()) << "the first frame after the start";

    struct Step {
        int64_t advanceMicros;
        float expected;
        float idleWait = 0.0f; // the run loop's wait beyond its frame interval, told when above 0
    };
    // The limit without a wait is 0.2 s: 0.15 and 0.2 are kept, while 0.5 becomes 1/60. A told
    // wait is added to the limit, so with 0.15 it is 0.35 and both 0.33 and 0.34 are kept. The 5 s
    // stall lies beyond it and counts as 0.15 + 1/60. The last row repeats 0.33 without a wait and
    // must come straight after rows that had one.
    const Step steps[] = {
        {150000, 0.15f},                // a slow frame is taken as it is
        {500000, 1.0f / 60.0f},         // a stall counts as one nominal frame
        {200000, 0.2f},                 // the cap is exclusive
        {16667, 0.016667f},
        {330000, 0.33f, 0.15f},         // a tick late from the loop's idle wait keeps its time
        {340000, 0.34f, 0.15f},         // up to the cap past the wait
        {5000000, 0.15f + 1.0f / 60.0f, 0.15f}, // a stall past the wait: the wait and one frame
        {330000, 1.0f / 60.0f},         // the wait told holds for one frame only
    };
    for (const Step& step : steps) {
        // Rows without a wait do not call the setter, so a value left over from the row before
        // would show up in their delta.
        if (step.idleWait > 0.0f) {
            director->setIdleWait(step.idleWait);
        }
        Clock::advance(step.advanceMicros);
        frame();
        EXPECT_FLOAT_EQ(step.expected, director->getDeltaTime()) << step.advanceMicros;
    }
    // A clock that went back gives 0.
    Clock::setManual(1000000000LL * 1000000LL - 5000000, 0);
    // The rows moved the clock several seconds past its start, and it now stands 5 s before that
    // start. The difference is negative and must not reach timers or actions as negative time.
    frame();
    EXPECT_EQ(0.0f, director->getDeltaTime());
}

TEST_F(DirectorFrameTest, PauseSlowsTheLoopAndStopsTimersUntilResume) {
    Clock::setManual(2000000000LL * 1000000LL, 0);
    int target = 0;
    int ticks = 0;
    director->getScheduler()->schedule([&](float) { ++ticks; }, &target, 0.0f, false, "tick");
    int afterUpdates = 0;
    director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_UPDATE, [&](EventCustom*) { ++afterUpdates; });
    director->runWithScene(Scene::create());
    frame();
    // The first frame starts the timer and the second lets it fire, which gives the single tick
    // asserted below.
    frame();
    ASSERT_EQ(1, ticks);

    director->pause();
    // The second call must not save the slow interval as the one to return to. If it did, resume
    // would leave the loop at 0.25 s.
    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_FLOAT_EQ(0.25f, director->getAnimationInterval());
    EXPECT_EQ(250, application.getAnimationIntervalMs());
    const unsigned int framesBefore = director->getTotalFrames();
    const int updatesBefore = afterUpdates;
    for (int i = 0; i < 3; ++i) {
        // Time moves by the paused interval each round, so the timer would fire three times if it
        // were not held.
        Clock::advance(250000);
        frame();
    }
    EXPECT_EQ(1, ticks) << "timers stand still while paused";
    EXPECT_EQ(updatesBefore, afterUpdates);
    EXPECT_EQ(framesBefore + 3, director->getTotalFrames()) << "frames are still drawn";

    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_FLOAT_EQ(1.0f / 60.0f, director->getAnimationInterval()) << "pausing twice kept the interval";
    EXPECT_EQ(16, application.getAnimationIntervalMs());
    // The 0.1 s after resuming are advanced on purpose: the first frame must still report a delta
    // of 0, so the paused time does not arrive as one large step. The timer with interval 0 fires
    // all the same, which makes two ticks.
    Clock::advance(100000);
    frame();
    EXPECT_EQ(0.0f, director->getDeltaTime());
    EXPECT_EQ(2, ticks);

    // There is no saved interval to bring back at this point, so the current one has to stay as it
    // is.
    director->resume();
    EXPECT_FLOAT_EQ(1.0f / 60.0f, director->getAnimationInterval()) << "resume without pause";
    director->getScheduler()->unscheduleAllForTarget(&target);
}

TEST_F(DirectorFrameTest, AStoppedAnimationDrawsNothingAndKeepsTheLoopInterval) {
    director->runWithScene(Scene::create());
    frame();
    director->stopAnimation();
    // Both counters are read after the stop, so the next frame must leave them as they are.
    const unsigned int frames = director->getTotalFrames();
    const int swaps = view->swaps;
    frame();
    EXPECT_EQ(frames, director->getTotalFrames());
    EXPECT_EQ(swaps, view->swaps);

    // The Director takes the new value at once, but the application's loop keeps its 16 ms until
    // the animation starts again. Then 0.5 s becomes 500 ms.
    director->setAnimationInterval(0.5f);
    EXPECT_FLOAT_EQ(0.5f, director->getAnimationInterval());
    EXPECT_EQ(16, application.getAnimationIntervalMs()) << "taken at the next start";
    director->startAnimation();
    EXPECT_EQ(500, application.getAnimationIntervalMs());
    frame();
    EXPECT_EQ(frames + 1, director->getTotalFrames());
}

TEST_F(DirectorFrameTest, ActionsAdvanceBeforeEveryOtherPerFrameUpdate) {
    // A per-frame update at the lowest priority a caller may take still
    // runs after the action manager's.
    struct Updater : Ref {
        std::vector<std::string>* order = nullptr;
        // The scheduler calls this once a frame with the delta time, which the test does not need.
        void update(float) { order->push_back("update"); }
    };
    std::vector<std::string> order;
    Updater updater;
    updater.order = &order;
    Node* node = Node::create();
    Scene* s = Scene::create();
    s->addChild(node);
    director->runWithScene(s);
    // The scene has to be entered first, so that the node is running when it gets its action.
    frame();
    // Registered ahead of the action on purpose: if the order followed registration, "update"
    // would come first. The expected order therefore rests on priority alone.
    director->getScheduler()->scheduleUpdate(&updater, Scheduler::PRIORITY_NON_SYSTEM_MIN, false);
    node->runAction(CallFunc::create([&] { order.push_back("action"); }));
    frame();
    EXPECT_EQ(std::vector<std::string>({"action", "update"}), order);
    // The updater lives on the stack, so the scheduler must forget it before this function
    // returns.
    director->getScheduler()->unscheduleUpdate(&updater);
}

TEST_F(DirectorFrameTest, StatisticsAtlasIsMadeOnceTheStatisticsAreShown) {
    unsigned char* data = nullptr;
    ssize_t length = 0;
    Director::getFPSImageData(&data, &length);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(static_cast<ssize_t>(ts_fps_images_len()), length);
    // The first eight bytes of every PNG file are this signature, so the data is an image before
    // anything tries to decode it.
    EXPECT_EQ(0, std::memcmp(data, "\x89PNG\r\n\x1a\n", 8));

    director->runWithScene(Scene::create());
    frame();
    EXPECT_EQ(nullptr, director->getTextureCache()->getTextureForKey(Director::kStatsTextureKey))
        << "not while the statistics are off";
    director->setDisplayStats(true);
    frame();
    Texture2D* atlas = director->getTextureCache()->getTextureForKey(Director::kStatsTextureKey);
    ASSERT_NE(nullptr, atlas);
    // 81 cells of 12 x 32, from "." to "~".
    EXPECT_EQ(81 * Director::kStatsCellWidth, atlas->getPixelsWide());
    EXPECT_EQ(Director::kStatsCellHeight, atlas->getPixelsHigh());
    // The atlas is made in a smaller format by changing the default for new textures for a moment.
    // Without putting it back, every texture loaded later would lose colour depth.
    EXPECT_EQ(PixelFormat::RGBA4444, atlas->getPixelFormat());
    EXPECT_EQ(PixelFormat::RGBA8888, Texture2D::getDefaultAlphaPixelFormat()) << "put back";
    EXPECT_FALSE(director->areStatsLabelsOutdated());
    frame();
    // The same pointer after another frame shows that the atlas is made once and then reused.
    EXPECT_EQ(atlas, director->getTextureCache()->getTextureForKey(Director::kStatsTextureKey));
    director->setDisplayStats(false);
}

TEST_F(DirectorFrameTest, StatisticsLinesShowTheRateAndTheScenesDraws) {
    Clock::setManual(3000000000LL * 1000000LL, 0);
    Scene* scene = Scene::create();
    // A colour layer is drawn with one call and four vertices. The second layer added further down
    // brings the expected totals to 2 calls and 8 vertices.
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 10, 10));
    director->setDisplayStats(true);
    director->runWithScene(scene);
    frame();
    LabelAtlas* rate = director->getFPSLabel();
    LabelAtlas* calls = director->getDrawnBatchesLabel();
    LabelAtlas* verts = director->getDrawnVerticesLabel();
    ASSERT_NE(nullptr, rate);
    ASSERT_NE(nullptr, calls);
    ASSERT_NE(nullptr, verts);
    // The clock has not moved since the start, so the text is still the one the line was made
    // with.
    EXPECT_EQ("00.0", rate->getString()) << "no refresh before 0.1 s";
    // Bottom to top: rate, draw calls, vertices, 22 points apart.
    EXPECT_EQ(Vec2(0, 0), rate->getPosition());
    EXPECT_EQ(Vec2(0, 22), calls->getPosition());
    EXPECT_EQ(Vec2(0, 44), verts->getPosition());

    // The counts are the scene's own draws, not the lines'.
    scene->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 5, 5));
    // 120 steps of 16667 microseconds make about two seconds, enough for the shown rate to settle
    // at 1 / 0.016667, which is 60.0 to one decimal.
    for (int i = 0; i < 120; ++i) {
        Clock::advance(16667);
        frame();
    }
    EXPECT_EQ("GL calls:     2", calls->getString());
    EXPECT_EQ("GL verts:     8", verts->getString());
    // Searching backwards from position 0 can match at the start alone, so this tests the prefix.
    // What follows the slash is left open.
    EXPECT_EQ(0u, rate->getString().rfind("60.0 / ", 0)) << rate->getString();
    ASSERT_TRUE(window->savePNG(artifact("director-statistics-lines.png")));

    // A new scale factor rebuilds the lines with the texts they showed.
    const std::string shown = rate->getString();
    director->setContentScaleFactor(2.0f);
    frame();
    // Changing the factor replaces the labels, so the pointers fetched earlier must not be used
    // after the frame.
    rate = director->getFPSLabel();
    ASSERT_NE(nullptr, rate);
    EXPECT_EQ(shown, rate->getString());
    // With two pixels to a point, the atlas cells are drawn at half size to keep their size in
    // pixels. The spacing shrinks in the same way, from 22 points to 11.
    EXPECT_EQ(0.5f, rate->getScaleX());
    EXPECT_EQ("GL calls:     2", director->getDrawnBatchesLabel()->getString());
    EXPECT_EQ(Vec2(0, 11), director->getDrawnBatchesLabel()->getPosition());
    EXPECT_EQ(Vec2(0, 22), director->getDrawnVerticesLabel()->getPosition());
    director->setContentScaleFactor(1.0f);
    director->setDisplayStats(false);
}

// ---- projection, stacks and conversion ----

class DirectorProjectionTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        // The sizes and centres in these tests follow from this design size: 640 by 853, with the
        // centre at (320, 426.5).
        view->fit(640, 853);
    }
    // Normalised device coordinates of a world point under the projection.
    Vec4 ndc(const Vec3& p) {
        // The point is returned in clip space, before the division by w. Callers divide
        // themselves, because one of them needs to look at w where it is 0.
        Mat4 clip;
        GLToClipTransform(&clip);
        Vec4 out;
        clip.transformVector(Vec4(p.x, p.y, p.z, 1.0f), &out);
        return out;
    }
};

TEST_F(DirectorProjectionTest, ThreeDimensionalEyeNearAndFarPlanes) {
    director->setProjection(Director::Projection::_3D);
    EXPECT_SIZE_EQ(640, 853, director->getWinSize());
    // The eye distance is the window height divided by 1.1566, the same ratio the design
    // resolution test uses: 853 / 1.1566 is about 737.506.
    const float zEye = director->getZEye();
    EXPECT_NEAR(737.50647f, zEye, 1e-3f);

    // The eye lies in the camera plane: clip w is 0 there.
    EXPECT_NEAR(0.0f, ndc(Vec3(320, 426.5f, 737.50647f)).w, 1e-3f);
    // Near plane 10 in front of the eye, far plane 1164.0065 away.
    Vec4 nearPoint = ndc(Vec3(320, 426.5f, 737.50647f - 10.0f));
    EXPECT_NEAR(-1.0f, nearPoint.z / nearPoint.w, 1e-4f);
    Vec4 farPoint = ndc(Vec3(320, 426.5f, 737.50647f - 1164.0065f));
    EXPECT_NEAR(1.0f, farPoint.z / farPoint.w, 1e-4f);
    Vec4 centre = ndc(Vec3(320, 426.5f, 0));
    EXPECT_NEAR(0.0f, centre.x / centre.w, 1e-5f);
    EXPECT_NEAR(0.0f, centre.y / centre.w, 1e-5f);

    // On z = 0 a point is drawn within 0.2 % of where the 2D projection puts it.
    for (const Vec2& p : {Vec2(0, 0), Vec2(640, 853), Vec2(100, 700), Vec2(600, 20)}) {
        Vec4 c = ndc(Vec3(p.x, p.y, 0));
        // Turns the range from -1 to 1 back into window units: x = 0 becomes 320 and x = 1 becomes
        // 640.
        const float x = (c.x / c.w + 1) * 0.5f * 640;
        const float y = (c.y / c.w + 1) * 0.5f * 853;
        // Comparing distances from the centre measures the enlargement in any direction. The
        // corner (0, 0) is about 533.2 from the centre, so 0.2 % allows it to be drawn a little
        // over one unit further out.
        const float fromCentre = std::hypot(p.x - 320, p.y - 426.5f);
        const float drawn = std::hypot(x - 320, y - 426.5f);
        EXPECT_GE(drawn, fromCentre * 0.9999f);
        EXPECT_LE(drawn, fromCentre * 1.002f) << p.x << "," << p.y;
    }
    EXPECT_EQ(Mat4::IDENTITY.m[0], director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW).m[0]);
}

TEST_F(DirectorProjectionTest, TwoDimensionalVolumeSpansTheWindowAndDepth1024) {
    // Here w cannot change the size of things with depth, so each corner of the window maps
    // exactly to a corner of the range from -1 to 1.
    director->setProjection(Director::Projection::_2D);
    struct Case {
        Vec3 point;
        float x, y;
        bool insideDepth;
    };
    const Case cases[] = {
        {Vec3(0, 0, 0), -1, -1, true},        {Vec3(640, 853, 0), 1, 1, true},
        {Vec3(320, 426.5f, 1024), 0, 0, true}, {Vec3(320, 426.5f, -1024), 0, 0, true},
        {Vec3(320, 426.5f, 1025), 0, 0, false}, {Vec3(320, 426.5f, -1025), 0, 0, false},
    };
    for (const Case& c : cases) {
        Vec4 v = ndc(c.point);
        EXPECT_NEAR(c.x, v.x / v.w, 1e-5f);
        EXPECT_NEAR(c.y, v.y / v.w, 1e-5f);
        // The limits themselves count as inside, so z = 1024 is still visible and 1025 is not.
        EXPECT_EQ(c.insideDepth, std::fabs(v.z / v.w) <= 1.0f) << c.point.z;
    }
}

TEST_F(DirectorProjectionTest, CustomAndUnknownProjectionsLeaveTheMatricesAndStillAnnounce) {
    int announced = 0;
    director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [&](EventCustom*) { ++announced; });
    Mat4 marker;
    // A single odd value in each matrix is enough to show whether the call replaced it.
    marker.m[12] = 42.0f;
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, marker);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, marker);

    director->setProjection(Director::Projection::CUSTOM);
    EXPECT_EQ(1, announced);
    EXPECT_EQ(Director::Projection::CUSTOM, director->getProjection());
    EXPECT_EQ(42.0f, director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION).m[12]);
    EXPECT_EQ(42.0f, director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW).m[12]);

    LogCapture log;
    // A number that names no projection is stored as it stands and logged, the matrices stay, and
    // listeners are told just as for a known one.
    director->setProjection(static_cast<Director::Projection>(7));
    EXPECT_TRUE(log.contains("tess: Director: unrecognized projection"));
    EXPECT_EQ(2, announced);
    EXPECT_EQ(7, static_cast<int>(director->getProjection()));
    EXPECT_EQ(42.0f, director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION).m[12]);
}

TEST_F(DirectorProjectionTest, ConversionsRoundTripAndMapTheTopLeftCorner) {
    for (Director::Projection projection : {Director::Projection::_2D, Director::Projection::_3D}) {
        SCOPED_TRACE(static_cast<int>(projection));
        director->setProjection(projection);
        for (const Vec2& p : {Vec2(0, 0), Vec2(1, 1), Vec2(320, 426.5f), Vec2(639, 852), Vec2(17, 800)}) {
            // The tolerance of 0.01 leaves room for rounding in the inverse of the projection,
            // which matters most in the 3D case.
            const Vec2 back = director->convertToUI(director->convertToGL(p));
            EXPECT_NEAR(p.x, back.x, 0.01f);
            EXPECT_NEAR(p.y, back.y, 0.01f);
        }
    }
    director->setProjection(Director::Projection::_2D);
    // Screen coordinates start at the top and scene coordinates at the bottom, so y = 0 becomes
    // 853 - 0 = 853.
    EXPECT_EQ(Vec2(0, 853), director->convertToGL(Vec2(0, 0)));
    director->setProjection(Director::Projection::_3D);
    const Vec2 corner = director->convertToGL(Vec2(0, 0));
    // The 3D projection does not draw z = 0 at exactly the 2D place, so the corner gets the same
    // 0.2 % of each side as its tolerance.
    EXPECT_NEAR(0.0f, corner.x, 640 * 0.002f);
    EXPECT_NEAR(853.0f, corner.y, 853 * 0.002f);
    // Touches reach the scene through the same conversion.
    EXPECT_EQ(director->convertToGL(Vec2(10, 20)), convertViewToScene(Vec2(10, 20)));
}

TEST_F(DirectorProjectionTest, MatrixStacksRestoreTheExactTopAndRefuseUnknownTypes) {
    // Two texts cover four calls: push, pop and load identity share the first, and getMatrix has
    // its own because it still has to return something.
    test::LogCapture::expectBrokenPrecondition("unknow matrix stack type");
    test::LogCapture::expectBrokenPrecondition("unknow matrix stack type, will return modelview matrix instead");
    for (MATRIX_STACK_TYPE type : {MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW,
                                   MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION,
                                   MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE}) {
        // This has to be a copy. getMatrix returns a reference, and what it refers to may change
        // or move while the stack is in use.
        const Mat4 before = director->getMatrix(type);
        director->pushMatrix(type);
        EXPECT_EQ(2u, director->getMatrixStackDepth(type));
        Mat4 scale;
        scale.m[0] = 3.0f;
        director->multiplyMatrix(type, scale);
        EXPECT_EQ(before.m[0] * 3.0f, director->getMatrix(type).m[0]);
        Mat4 other;
        other.m[13] = 5.0f;
        // Loading replaces the top altogether, so the pop cannot restore the old matrix by undoing
        // the multiplication. It must bring back the stored one, which is then compared byte for
        // byte.
        director->loadMatrix(type, other);
        director->popMatrix(type);
        EXPECT_EQ(0, std::memcmp(before.m, director->getMatrix(type).m, sizeof(before.m)));
        EXPECT_EQ(1u, director->getMatrixStackDepth(type));
    }

    LogCapture log;
    const auto unknown = static_cast<MATRIX_STACK_TYPE>(3);
    director->pushMatrix(unknown);
    director->popMatrix(unknown);
    director->loadIdentityMatrix(unknown);
    const Mat4& answer = director->getMatrix(unknown);
    // Addresses are compared, not values: the answer for an unknown type is the modelview stack's
    // own top, not a copy of it.
    EXPECT_EQ(&director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), &answer);
    EXPECT_EQ(std::vector<std::string>({"Assert failed: unknow matrix stack type",
                                        "Assert failed: unknow matrix stack type",
                                        "Assert failed: unknow matrix stack type",
                                        "Assert failed: unknow matrix stack type, will return "
                                        "modelview matrix instead"}),
              log.lines());
}

TEST_F(DirectorProjectionTest, DesignResolutionChangesReachTheDirector) {
    // The new size is given to the view alone. All the checks below read it from the Director,
    // which shows that the change is passed on.
    view->fit(320, 480);
    EXPECT_SIZE_EQ(320, 480, director->getWinSize());
    EXPECT_SIZE_EQ(320, 480, director->getWinSizeInPixels());
    EXPECT_TRUE(director->areStatsLabelsOutdated());
    // The eye distance follows the new height, so it is worked out again from 480.
    EXPECT_NEAR(480 / 1.1566f, director->getZEye(), 1e-3f);
    EXPECT_SIZE_EQ(320, 480, director->getVisibleSize());
    EXPECT_EQ(Vec2::ZERO, director->getVisibleOrigin());
}

// ---- defaults, hooks and shut-down ----

class DirectorLifeTest : public DirectorGLTest {};

TEST_F(DirectorLifeTest, DefaultsComeFromTheConfiguration) {
    // The fixture has already made a Director, which read the configuration at that time. It must
    // go before the defaults of a fresh one can be looked at.
    purge();
    director = Director::getInstance();
    EXPECT_FLOAT_EQ(1.0f / 60.0f, director->getAnimationInterval());
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(Director::Projection::_3D, director->getProjection());
    EXPECT_EQ(PixelFormat::RGBA8888, Texture2D::getDefaultAlphaPixelFormat());
    EXPECT_SIZE_EQ(0, 0, director->getVisibleSize()); // no view yet
    EXPECT_EQ(Vec2::ZERO, director->getVisibleOrigin());
    EXPECT_EQ(1.0f, director->getContentScaleFactor());
    purge();

    // The values are set while no Director exists, because the new one reads them as it is made. A
    // rate of 30 then gives an interval of 1/30 s.
    Configuration::getInstance()->setValue("tess.fps", Value(30));
    Configuration::getInstance()->setValue("tess.gl.projection", Value("2d"));
    Configuration::getInstance()->setValue("tess.texture.pixel_format_for_png", Value("rgba4444"));
    Configuration::getInstance()->setValue("tess.display_fps", Value(true));
    director = Director::getInstance();
    EXPECT_FLOAT_EQ(1.0f / 30.0f, director->getAnimationInterval());
    EXPECT_EQ(Director::Projection::_2D, director->getProjection());
    EXPECT_EQ(PixelFormat::RGBA4444, Texture2D::getDefaultAlphaPixelFormat());
    EXPECT_TRUE(director->isDisplayStats());
    director->setDisplayStats(false);
    purge(); // the purge also forgets the configuration
    // The default format is a static setting of Texture2D, so it is put back by hand and the tests
    // that follow start from RGBA8888 again.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);

    director = Director::getInstance();
    EXPECT_FLOAT_EQ(1.0f / 60.0f, director->getAnimationInterval());
    // A view attached to a Director that is already there must show in its visible size, which was
    // zero without one.
    view = NullView::create(kWidth, kHeight);
    director->setOpenGLView(view);
    EXPECT_SIZE_EQ(kWidth, kHeight, director->getVisibleSize());
}

TEST_F(DirectorLifeTest, TheLayersBelowReachTheDirectorThroughTheirHooks) {
    EXPECT_EQ(director->getTextureCache(), TextureCache::getInstance());
    // Work that background tasks send back runs on the Director's own scheduler, so all three
    // lines must name the objects this Director owns.
    EXPECT_EQ(director->getScheduler(), AsyncTaskPool::getCallbackScheduler());
    EXPECT_EQ(director->getScheduler(), director->getTextureCache()->getScheduler());

    EXPECT_EQ(1.0f, Texture2D::getContentScaleFactor());
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(2.0f, Texture2D::getContentScaleFactor());
    // The size in points stays the same and the size in pixels is that size times the factor, so
    // it doubles here.
    EXPECT_SIZE_EQ(kWidth * 2, kHeight * 2, director->getWinSizeInPixels());
    director->setContentScaleFactor(1.0f);

    // Only a changed factor asks for new statistics lines.
    director->runWithScene(Scene::create());
    director->setDisplayStats(true);
    frame();
    // The frame has built the lines and cleared the mark. Without this check the next two
    // assertions would prove nothing about what sets it.
    ASSERT_FALSE(director->areStatsLabelsOutdated());
    director->setContentScaleFactor(1.0f);
    EXPECT_FALSE(director->areStatsLabelsOutdated());
    director->setContentScaleFactor(2.0f);
    EXPECT_TRUE(director->areStatsLabelsOutdated());
    director->setContentScaleFactor(1.0f);
    director->setDisplayStats(false);

    // Touches from the window go out through the Director's dispatcher.
    int began = 0;
    // The listener counts calls, not touches, so one window event with one touch must arrive
    // exactly once.
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++began; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    intptr_t id = 0;
    float x = 10;
    float y = 10;
    // The arguments are arrays with a count, and with a count of 1 the addresses of single
    // variables serve as such arrays.
    view->handleTouchesBegin(1, &id, &x, &y);
    // Ends the touch again, so that its id is not left active in the view.
    view->handleTouchesEnd(1, &id, &x, &y);
    EXPECT_EQ(1, began);

    // The window's viewport becomes the cameras' default one.
    director->setViewport();
    EXPECT_EQ(kWidth, Camera::getDefaultViewport()._width);
    EXPECT_EQ(kHeight, Camera::getDefaultViewport()._height);
}

TEST_F(DirectorLifeTest, PurgeEndsTheSceneTheViewAndTheOwnedObjects) {
    Journal journal;
    RecordingScene* a = RecordingScene::create("A", &journal);
    a->addChild(Node::create());
    director->runWithScene(a);
    frame();
    journal.clear();
    NullView* attached = view;
    // Keeps the view alive past the purge, so its state can still be read below.
    attached->retain();
    // Marks in the singletons the purge destroys: their successors start clean.
    GLProgramCache::getInstance()->addGLProgram(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR), "probe");
    // A copy is taken, extended and set as a whole. The path need not exist, as it is just looked
    // for in the list later.
    std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
    paths.push_back("/probe/");
    FileUtils::getInstance()->setSearchPaths(paths);

    // Ending is put off, as the scene may be in the middle of its own frame when it asks for it.
    // The journal stays empty until the purge does the work.
    director->end();
    EXPECT_TRUE(journal.empty()) << "end only marks the Director";
    purge();
    // Asking for the instance after the purge makes a new cache. If the old one had survived, it
    // would still know "probe".
    EXPECT_EQ(nullptr, GLProgramCache::getInstance()->getGLProgram("probe"));
    const std::vector<std::string>& fresh = FileUtils::getInstance()->getSearchPaths();
    EXPECT_EQ(fresh.end(), std::find(fresh.begin(), fresh.end(), "/probe/"));
    EXPECT_EQ(Journal({"A.onExit", "A.cleanup", "A.destroyed"}), journal);
    EXPECT_FALSE(attached->isOpenGLReady());
    // Must be asked before a new Director is made below, since that one brings a cache of its own.
    // Asking for the cache does not create a Director.
    EXPECT_EQ(nullptr, TextureCache::getInstance()) << "the owner of the cache is gone";
    EXPECT_EQ(nullptr, AsyncTaskPool::getCallbackScheduler());
    attached->release();

    // A new Director starts from nothing.
    director = Director::getInstance();
    EXPECT_EQ(nullptr, director->getRunningScene());
    EXPECT_EQ(nullptr, director->getOpenGLView());
    // The frame count belongs to the Director and starts again from 0 with the new one.
    EXPECT_EQ(0u, director->getTotalFrames());
    EXPECT_NE(nullptr, TextureCache::getInstance());
}

TEST_F(DirectorLifeTest, PurgingCachedDataDropsTexturesNothingElseHolds) {
    unsigned char* data = nullptr;
    ssize_t length = 0;
    Director::getFPSImageData(&data, &length);
    TextureCache* cache = director->getTextureCache();
    for (const char* key : {"/unused", "/held"}) {
        // Each image starts with one reference, which is the test's own. It is released as soon as
        // the cache has made the texture from it.
        auto* image = new Image();
        ASSERT_TRUE(image->initWithImageData(data, length));
        cache->addImage(image, key);
        image->release();
    }
    Texture2D* held = cache->getTextureForKey("/held");
    ASSERT_NE(nullptr, held);
    // This reference is the one difference between the two textures: "/held" has a holder outside
    // the cache, "/unused" does not.
    held->retain();
    // References waiting in the pool would make "/unused" look as if something still held it, and
    // the purge would keep it.
    PoolManager::getInstance()->getCurrentPool()->clear(); // as at the end of a frame
    LogCapture log;
    director->purgeCachedData();
    EXPECT_EQ(nullptr, cache->getTextureForKey("/unused"));
    EXPECT_EQ(held, cache->getTextureForKey("/held"));
    EXPECT_FALSE(log.lines().empty()) << "the cache's contents are logged";
    held->release();
}

TEST_F(DirectorLifeTest, RestartResetsTheRunAndKeepsTheDirector) {
    Journal journal;
    director->runWithScene(RecordingScene::create("A", &journal));
    frame();
    journal.clear();
    // Like an ending, the restart is marked here and carried out by the next frame.
    director->restart();
    frame();
    EXPECT_EQ(Journal({"A.onExit", "A.cleanup", "A.destroyed"}), journal);
    // Unlike a purge, a restart keeps the object itself, so pointers to the Director stay valid.
    // Its stack is emptied and it has a texture cache again.
    EXPECT_EQ(director, Director::getInstance());
    EXPECT_EQ(0, director->getSceneStack().size());
    EXPECT_NE(nullptr, director->getTextureCache());

    // The animation waits for the next first scene; actions still advance.
    bool ran = false;
    Scene* b = Scene::create();
    // The start is accepted because the restart left no running scene. It also sets the animation
    // going again.
    director->runWithScene(b);
    frame();
    b->runAction(CallFunc::create([&] { ran = true; }));
    // The action can run here only if the scheduler still updates the action manager after the
    // restart.
    frame();
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace tess::test
