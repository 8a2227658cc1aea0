// The life cycle of a transition under the Director, stepped with exact
// frame deltas: which scene hears which life-cycle call and when, the
// hand-over to the incoming scene, input held back while it runs, and a
// transition replaced before its animation ended.
#include "engine/2d/TransitionScene.h"

#include "engine/2d/ActionInterval.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/Scheduler.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tess::test {
namespace {

using Journal = std::vector<std::string>;

// Reaches the Director's scene switch and scene state the way its own frame
// does; never instantiated.
class SceneSwitch : public Director {
public:
    static void run(Director* director) { (director->*(&SceneSwitch::setNextScene))(); }
    // Back to no scene at all, giving the running scene its exit calls.
    static void clear(Director* director) {
        RefPtr<Scene>& running = director->*(&SceneSwitch::_runningScene);
        if (running) {
            if (running->isRunning()) {
                running->onExit();
            }
            running->cleanup();
            running = nullptr;
        }
        director->*(&SceneSwitch::_nextScene) = nullptr;
        (director->*(&SceneSwitch::_scenesStack)).clear();
    }
};

class TransitionSceneTest : public DirectorGLTest {
protected:

    // One Director frame: the scheduler's update, then a pending switch.
    void frame(float dt) {
        director->getScheduler()->update(dt);
        if (director->getNextScene()) {
            SceneSwitch::run(director);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Frames until the running scene is the given one, at most a few more
    // than the duration needs; answers the number of frames taken.
    int framesUntilRunning(Scene* scene, float dt, int limit) {
        for (int n = 1; n <= limit; ++n) {
            frame(dt);
            if (director->getRunningScene() == scene) {
                return n;
            }
        }
        return -1;
    }
    // Scene A runs, with its calls recorded; the journal then starts empty.
    RecordingScene* runFirstScene() {
        RecordingScene* a = RecordingScene::create("A", &journal);
        director->runWithScene(a);
        frame(0.0f);
        EXPECT_EQ(director->getRunningScene(), a);
        journal.clear();
        return a;
    }

    Journal journal;
};

TEST_F(TransitionSceneTest, ReplaceHandsOverWithEachCallOnceInOrder) {
    RecordingScene* a = runFirstScene();
    a->retain();
    RecordingScene* b = RecordingScene::create("B", &journal);
    b->retain();

    TransitionMoveInL* transition = TransitionMoveInL::create(1.0f, b);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getOutScene(), a);
    EXPECT_EQ(transition->getInScene(), b);
    director->replaceScene(transition);
    frame(0.0f);
    EXPECT_EQ(director->getRunningScene(), transition);
    EXPECT_EQ(journal, (Journal{"A.onExitTransitionDidStart", "B.onEnter"}));
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
    EXPECT_FLOAT_EQ(b->getPositionX(), -kWidth);

    // Eased out at rate 2: the square root of the linear progress.
    frame(0.25f); // the action's first step only starts it
    EXPECT_FLOAT_EQ(b->getPositionX(), -kWidth);
    frame(0.25f);
    EXPECT_FLOAT_EQ(b->getPositionX(), -kWidth / 2);
    EXPECT_FLOAT_EQ(a->getPositionX(), 0.0f); // the outgoing scene stays
    frame(0.25f);
    frame(0.25f);
    frame(0.25f); // the movement ends, finish() is called
    EXPECT_FLOAT_EQ(b->getPositionX(), 0.0f);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(director->getRunningScene(), transition);
    EXPECT_EQ(journal, (Journal{"A.onExitTransitionDidStart", "B.onEnter"}));

    const int more = framesUntilRunning(b, 0.25f, 4);
    EXPECT_EQ(more, 1); // the next tick, never inside the action that called finish()
    EXPECT_EQ(journal, (Journal{"A.onExitTransitionDidStart", "B.onEnter", "A.onExit", "B.onEnterTransitionDidFinish", "A.cleanup"}));
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(director->getSceneStack().size(), 1u);

    a->release();
    b->release();
}

TEST_F(TransitionSceneTest, PushKeepsTheOutgoingSceneForThePop) {
    RecordingScene* a = runFirstScene();
    RecordingScene* b = RecordingScene::create("B", &journal);
    b->retain();
    director->pushScene(TransitionSlideInR::create(0.5f, b));
    frame(0.0f);
    EXPECT_EQ(framesUntilRunning(b, 0.25f, 8), 4);
    EXPECT_EQ(journal, (Journal{"A.onExitTransitionDidStart", "B.onEnter", "A.onExit", "B.onEnterTransitionDidFinish"})); // no cleanup
    ASSERT_EQ(director->getSceneStack().size(), 2u);
    EXPECT_EQ(director->getSceneStack().at(0), a);
    // Visible again and back in place for when it is popped back.
    EXPECT_TRUE(a->isVisible());
    EXPECT_FLOAT_EQ(a->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(a->getScale(), 1.0f);

    journal.clear();
    director->popScene();
    frame(0.0f);
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(journal, (Journal{"B.onExitTransitionDidStart", "B.onExit", "B.cleanup", "A.onEnter", "A.onEnterTransitionDidFinish"}));
    b->release();
}

TEST_F(TransitionSceneTest, InputIsHeldBackWhileTheTransitionRuns) {
    runFirstScene();
    int heard = 0;
    auto* listener = EventListenerCustom::create("transition_probe", [&heard](EventCustom*) { ++heard; });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    director->getEventDispatcher()->setEnabled(false); // whatever it was before
    RecordingScene* b = RecordingScene::create("B", &journal);
    director->replaceScene(TransitionFade::create(0.5f, b));
    frame(0.0f);
    director->getEventDispatcher()->dispatchCustomEvent("transition_probe");
    EXPECT_EQ(heard, 0);
    ASSERT_GT(framesUntilRunning(b, 0.25f, 8), 0);
    director->getEventDispatcher()->dispatchCustomEvent("transition_probe");
    EXPECT_EQ(heard, 1);
    director->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(TransitionSceneTest, ReplacedBeforeItEndsLeavesNothingPointingAtIt) {
    runFirstScene();
    RecordingScene* b = RecordingScene::create("B", &journal);
    b->retain();
    director->replaceScene(TransitionMoveInR::create(1.0f, b));
    frame(0.0f);
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1);

    journal.clear();
    RecordingScene* c = RecordingScene::create("C", &journal);
    director->replaceScene(c);
    frame(0.0f);
    EXPECT_EQ(director->getRunningScene(), c);
    // The transition gives both its scenes their exit calls, then is gone
    // (its outgoing scene with it) and the new scene enters; the
    // movement that would have called finish() on it is stopped.
    EXPECT_EQ(journal, (Journal{"A.onExit", "B.onExit", "B.cleanup", "A.cleanup", "A.destroyed", "C.onEnter",
                               "C.onEnterTransitionDidFinish"}));
    EXPECT_FALSE(b->isRunning());
    EXPECT_EQ(b->getNumberOfRunningActions(), 0);
    for (int n = 0; n < 8; ++n) {
        frame(0.25f);
    }
    EXPECT_EQ(director->getRunningScene(), c);
    b->release();
}

TEST_F(TransitionSceneTest, WithoutARunningSceneTheOutgoingSceneIsEmpty) {
    RecordingScene* b = RecordingScene::create("B", &journal);
    TransitionScene* transition = TransitionShrinkGrow::create(0.0f, b);
    ASSERT_NE(transition, nullptr);
    ASSERT_NE(transition->getOutScene(), nullptr);
    EXPECT_NE(transition->getOutScene(), b);
    EXPECT_EQ(transition->getOutScene()->getChildrenCount(), 1); // its default camera only
    director->runWithScene(transition);
    frame(0.0f);
    // A zero duration ends on the first steps.
    EXPECT_EQ(framesUntilRunning(b, 1.0f / 60, 4), 3); // start, end and finish, hand-over
    EXPECT_EQ(journal, (Journal{"B.onEnter", "B.onEnterTransitionDidFinish"}));
}

TEST_F(TransitionSceneTest, RefusesAMissingOrRunningScene) {
    RecordingScene* a = runFirstScene();
    LogCapture log;
    EXPECT_EQ(TransitionScene::create(1.0f, nullptr), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: Argument scene must be non-nil"));
    EXPECT_EQ(TransitionFade::create(1.0f, a), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: Incoming scene must be different from the outgoing scene"));
    EXPECT_EQ(TransitionFlipX::create(1.0f, nullptr, TransitionScene::Orientation::LEFT_OVER), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 2u); // the Director's and the stack's
}

// Every transition, stepped to its end: the hand-over happens, both scenes
// are back at rest and only the incoming one has entered.
TEST_F(TransitionSceneTest, EveryTransitionEndsAtRest) {
    struct Case {
        const char* name;
        std::function<TransitionScene*(float, Scene*)> make;
        bool inSceneOnTop;
    };
    const std::vector<Case> cases = {
        {"MoveInL", [](float t, Scene* s) { return TransitionMoveInL::create(t, s); }, true},
        {"MoveInR", [](float t, Scene* s) { return TransitionMoveInR::create(t, s); }, true},
        {"MoveInT", [](float t, Scene* s) { return TransitionMoveInT::create(t, s); }, true},
        {"MoveInB", [](float t, Scene* s) { return TransitionMoveInB::create(t, s); }, true},
        {"SlideInL", [](float t, Scene* s) { return TransitionSlideInL::create(t, s); }, false},
        {"SlideInR", [](float t, Scene* s) { return TransitionSlideInR::create(t, s); }, true},
        {"SlideInT", [](float t, Scene* s) { return TransitionSlideInT::create(t, s); }, false},
        {"SlideInB", [](float t, Scene* s) { return TransitionSlideInB::create(t, s); }, true},
        {"RotoZoom", [](float t, Scene* s) { return TransitionRotoZoom::create(t, s); }, true},
        {"JumpZoom", [](float t, Scene* s) { return TransitionJumpZoom::create(t, s); }, true},
        {"ShrinkGrow", [](float t, Scene* s) { return TransitionShrinkGrow::create(t, s); }, true},
        {"FlipX", [](float t, Scene* s) { return TransitionFlipX::create(t, s); }, true},
        {"FlipY", [](float t, Scene* s) { return TransitionFlipY::create(t, s); }, true},
        {"FlipAngular", [](float t, Scene* s) { return TransitionFlipAngular::create(t, s); }, true},
        {"ZoomFlipX", [](float t, Scene* s) { return TransitionZoomFlipX::create(t, s); }, true},
        {"ZoomFlipY", [](float t, Scene* s) { return TransitionZoomFlipY::create(t, s); }, true},
        {"ZoomFlipAngular", [](float t, Scene* s) { return TransitionZoomFlipAngular::create(t, s); }, true},
        {"Fade", [](float t, Scene* s) { return TransitionFade::create(t, s); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneSwitch::clear(director);
        RecordingScene* a = runFirstScene();
        a->retain();
        RecordingScene* b = RecordingScene::create("B", &journal);
        b->retain();
        TransitionScene* transition = c.make(1.0f, b);
        ASSERT_NE(transition, nullptr);
        EXPECT_EQ(transition->isInSceneOnTop(), c.inSceneOnTop);
        director->replaceScene(transition);
        frame(0.0f);
        // 1 s in quarters, plus the starting step and the hand-over.
        EXPECT_EQ(framesUntilRunning(b, 0.25f, 12), 6);
        EXPECT_EQ(journal, (Journal{"A.onExitTransitionDidStart", "B.onEnter", "A.onExit", "B.onEnterTransitionDidFinish", "A.cleanup"}));
        for (Scene* scene : {static_cast<Scene*>(a), static_cast<Scene*>(b)}) {
            EXPECT_TRUE(scene->isVisible());
            EXPECT_FLOAT_EQ(scene->getPositionX(), 0.0f);
            EXPECT_FLOAT_EQ(scene->getPositionY(), 0.0f);
            EXPECT_FLOAT_EQ(scene->getScale(), 1.0f);
            EXPECT_FLOAT_EQ(scene->getRotation(), 0.0f);
            EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
        }
        EXPECT_EQ(b->getChildByTag(kFadeLayerTag), nullptr);
        a->release();
        b->release();
    }
}

} // namespace
} // namespace tess::test
