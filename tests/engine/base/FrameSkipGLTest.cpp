// Frames drawn only when something may have changed: a scene at rest draws
// nothing while its timers run on time; each kind of change is drawn, and
// the frame check (every frame drawn and compared) finds no change that
// went unmarked.
#include "tests/engine/base/DirectorTestSupport.h"

#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Camera.h"
#include "engine/2d/DrawnBox.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/Grid.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Clock.h"
#include "engine/base/FrameDirty.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/FrameScissor.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIText.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/PacedLoop.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace tess::test {
namespace {

constexpr int64_t kSkipFrameMicros = 16000;
constexpr int kSkipSide = 4; // texture pixels a side

std::vector<unsigned char> skipSolid(unsigned char r, unsigned char g, unsigned char b) {
    return solidRgba(kSkipSide * kSkipSide, r, g, b);
}

class FrameSkipTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        director->setFrameCheck(false); // whatever the environment asks
        Clock::setManual(1700000000LL * 1000000LL, 0);
        scene = Scene::create();
        background = LayerColor::create(Color4B(0, 0, 80, 255), kWidth, kHeight);
        scene->addChild(background);
        texture = new Texture2D();
        const std::vector<unsigned char> red = skipSolid(255, 0, 0);
        ASSERT_TRUE(texture->initWithData(red.data(), static_cast<int64_t>(red.size()),
                                          Texture2D::PixelFormat::RGBA8888, kSkipSide, kSkipSide, Size(kSkipSide, kSkipSide)));
        sprite = Sprite::createWithTexture(texture);
        sprite->setScale(4.0f);
        sprite->setPosition(Vec2(16, 16));
        scene->addChild(sprite);
        patch = LayerColor::create(Color4B(255, 255, 255, 255), 10, 10);
        patch->setPosition(Vec2(0, 35));
        shapes = DrawNode::create();
        scene->addChild(shapes);
        director->runWithScene(scene);
        settle();
    }

    void TearDown() override {
        patch = nullptr;
        if (texture) {
            texture->release();
        }
        Clock::useSystem();
        DirectorGLTest::TearDown();
    }

    // Frames until nothing is left to draw.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            Clock::advance(kSkipFrameMicros);
            director->mainLoop();
        }
    }

    // The run loop's iteration: the clock a frame further, one frame drawn
    // only if something changed. True when it was drawn.
    bool loop() {
        Clock::advance(kSkipFrameMicros);
        return director->mainLoopIfChanged();
    }

    // The run loop's iteration as the application paces it: the clock on
    // by the loop's wait (the frame interval, or longer until the next tick
    // has work), then one tick, drawn only if something changed. Returns
    // the seconds waited.
    double paced() {
        const int64_t micros = loopWaitMicros(*director, kSkipFrameMicros);
        Clock::advance(micros);
        director->mainLoopIfChanged();
        return static_cast<double>(micros) / 1e6;
    }

    int drawnIn(double seconds) {
        int drawn = 0;
        for (int64_t left = static_cast<int64_t>(seconds * 1e6); left > 0; left -= kSkipFrameMicros) {
            drawn += loop() ? 1 : 0;
        }
        return drawn;
    }

    Rgba at(int x, int y) const { return window->pixelAt(x, y); }

public: // what the table of changes reaches
    Scene* scene = nullptr;
    LayerColor* background = nullptr;
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    DrawNode* shapes = nullptr;
    RefPtr<LayerColor> patch; // in the scene only while a test puts it there
};

TEST_F(FrameSkipTest, ASceneAtRestDrawsNothingWhileItsTimersRunOnTime) {
    int fired = 0;
    director->getScheduler()->schedule([&](float) { ++fired; }, this, 0.1f, false, "quiet");
    const unsigned int before = director->getTotalFrames();

    const int drawn = drawnIn(5.0);

    EXPECT_LE(drawn, 2) << "a page at rest draws no more than a frame or two";
    EXPECT_EQ(before + static_cast<unsigned int>(drawn), director->getTotalFrames())
        << "the frame count counts drawn frames";
    EXPECT_GE(fired, 48);
    EXPECT_LE(fired, 50);
}

struct Change {
    const char* name;
    std::function<void(FrameSkipTest&)> make;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class FrameSkipChangeTest : public FrameSkipTest, public ::testing::WithParamInterface<Change> {};

// Each change is made by a timer, as the program's own code makes them, and
// must be drawn in the frame of that tick; the frame check compares every
// frame with the one before and would count a change that nothing marked.
TEST_P(FrameSkipChangeTest, TheChangeIsDrawnInItsOwnFrameAndNothingGoesUnmarked) {
    director->setFrameCheck(true);
    settle();
    const std::vector<Rgba> before = window->readPixels();
    bool changed = false;
    director->getScheduler()->schedule(
        [&](float) {
            GetParam().make(*this);
            changed = true;
        },
        this, 0.0f, 0, 0.0f, false, "change");
    while (!changed) {
        director->mainLoop();
    }
    settle();
    director->setFrameCheck(false);
    EXPECT_EQ(0u, director->getFrameCheckMisses()) << GetParam().name;
    EXPECT_FALSE(window->readPixels() == before) << GetParam().name << ": the change shows";

    // The same change again through the loop that skips: drawn at once.
    changed = false;
    director->getScheduler()->schedule(
        [&](float) {
            GetParam().make(*this);
            changed = true;
        },
        this, 0.0f, 0, 0.0f, false, "again");
    int drawn = 0;
    while (!changed) {
        drawn += loop() ? 1 : 0;
    }
    EXPECT_EQ(1, drawn) << GetParam().name << ": the frame of the change is drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FrameSkipChangeTest,
    ::testing::Values(
        Change{"position", [](FrameSkipTest& t) { t.sprite->setPositionX(t.sprite->getPositionX() + 20); }},
        Change{"visibility", [](FrameSkipTest& t) { t.sprite->setVisible(!t.sprite->isVisible()); }},
        Change{"colour",
               [](FrameSkipTest& t) {
                   t.sprite->setColor(t.sprite->getColor() == Color3B::GREEN ? Color3B::BLUE : Color3B::GREEN);
               }},
        Change{"opacity",
               [](FrameSkipTest& t) { t.sprite->setOpacity(t.sprite->getOpacity() == 40 ? 200 : 40); }},
        Change{"texture contents",
               [](FrameSkipTest& t) {
                   static bool green = false;
                   green = !green;
                   const std::vector<unsigned char> bytes = green ? skipSolid(0, 255, 0) : skipSolid(255, 255, 0);
                   ASSERT_TRUE(t.texture->updateWithData(bytes.data(), 0, 0, kSkipSide, kSkipSide));
               }},
        Change{"shapes",
               [](FrameSkipTest& t) {
                   t.shapes->clear();
                   static int shift = 0;
                   shift = (shift + 8) % 32;
                   t.shapes->drawSolidRect(Vec2(shift, 50), Vec2(shift + 8, 62), Color4F::WHITE);
               }},
        Change{"layer colour",
               [](FrameSkipTest& t) {
                   t.background->setColor(t.background->getColor() == Color3B::GRAY ? Color3B::ORANGE
                                                                                     : Color3B::GRAY);
               }},
        Change{"child added then removed",
               [](FrameSkipTest& t) {
                   if (t.patch->getParent() == nullptr) {
                       t.scene->addChild(t.patch.get(), 1);
                   } else {
                       t.patch->removeFromParent();
                   }
               }},
        Change{"order",
               [](FrameSkipTest& t) {
                   t.sprite->setLocalZOrder(t.sprite->getLocalZOrder() == -1 ? 1 : -1);
               }}),
    [](const ::testing::TestParamInfo<Change>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Lists and timelines set their rows' colours again at every tick: the
// colour a layout already shows asks for no frame, a new one is drawn.
TEST_F(FrameSkipTest, ALayoutGivenTheBackgroundColourItHasAsksForNoFrame) {
    auto* layout = ui::Layout::create();
    layout->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(Color3B::GREEN);
    layout->setContentSize(Size(12, 12));
    layout->setPosition(Vec2(40, 40));
    scene->addChild(layout);
    settle();
    int drawn = 0;
    for (int i = 0; i < 30; ++i) {
        layout->setBackGroundColor(Color3B::GREEN);
        drawn += loop() ? 1 : 0;
    }
    EXPECT_EQ(0, drawn);

    const std::vector<Rgba> green = window->readPixels();
    layout->setBackGroundColor(Color3B::RED);
    EXPECT_TRUE(loop()) << "a new colour is drawn at once";
    EXPECT_FALSE(window->readPixels() == green);
    EXPECT_EQ(Color3B::RED, layout->getBackGroundColor());
}

TEST_F(FrameSkipTest, ARunningActionIsDrawnEveryTickAndTheRestNot) {
    sprite->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    const int during = drawnIn(0.5);
    EXPECT_GE(during, 30) << "every tick of the action is drawn";
    const Rgba moved = at(44, 16);
    EXPECT_LE(drawnIn(1.0), 2) << "once the action is done, the page rests";
    EXPECT_EQ(moved, at(44, 16));
    EXPECT_EQ((Rgba{255, 0, 0, 255}), moved) << "the sprite stands where the action left it";
}

TEST_F(FrameSkipTest, TheFrameCheckCountsAChangeNothingMarked) {
    director->setFrameCheck(true);
    settle();
    // Pixels put into the texture behind the engine's back.
    const std::vector<unsigned char> blue = skipSolid(0, 0, 255);
    GL::bindTexture2D(texture->getName());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSkipSide, kSkipSide, GL_RGBA, GL_UNSIGNED_BYTE, blue.data());
    FrameDirty::clear();
    Clock::advance(kSkipFrameMicros);
    director->mainLoop();
    EXPECT_EQ(1u, director->getFrameCheckMisses());
    director->setFrameCheck(false);
}

TEST_F(FrameSkipTest, WorkHandedOverByAnotherThreadWakesTheLoopAndIsDrawn) {
    std::atomic<int> wakes{0};
    static std::atomic<int>* counter = nullptr;
    counter = &wakes;
    FrameDirty::setWaker([] { counter->fetch_add(1); });
    EXPECT_EQ(0, drawnIn(0.1));
    std::thread worker([this] {
        director->getScheduler()->performFunctionInMainThread([this] { sprite->setPositionY(40); });
    });
    worker.join();
    FrameDirty::setWaker(nullptr);
    EXPECT_EQ(1, wakes.load());
    EXPECT_TRUE(loop());
    EXPECT_EQ((Rgba{255, 0, 0, 255}), at(16, 40));
    EXPECT_FALSE(loop());
}

TEST_F(FrameSkipTest, TheLoopWaitsForTheNextTimerButNotPastPerFrameWorkOrActions) {
    drawnIn(0.1);
    EXPECT_FLOAT_EQ(0.15f, director->secondsUntilNextTick(0.15f)) << "nothing scheduled: the longest wait";
    director->getScheduler()->schedule([](float) {}, this, 1.0f, false, "second");
    loop(); // the timer starts counting at its first pass
    drawnIn(0.4);
    EXPECT_NEAR(0.6f, director->secondsUntilNextTick(5.0f), 0.02f);
    EXPECT_FLOAT_EQ(0.15f, director->secondsUntilNextTick(0.15f));

    sprite->runAction(MoveBy::create(1.0f, Vec2(1, 0)));
    EXPECT_EQ(0.0f, director->secondsUntilNextTick(5.0f)) << "an action runs";
    sprite->stopAllActions();
    loop();
    EXPECT_NEAR(0.584f, director->secondsUntilNextTick(5.0f), 0.01f);

    int target = 0;
    director->getScheduler()->schedulePerFrame([](float) {}, &target, 0, false);
    EXPECT_EQ(0.0f, director->secondsUntilNextTick(5.0f)) << "a per-frame update runs";
    director->getScheduler()->unscheduleUpdate(&target);
    director->end();
    EXPECT_EQ(0.0f, director->secondsUntilNextTick(5.0f)) << "the purge is due";
    director->mainLoopIfChanged();
    director = nullptr;
}

// Which running actions keep the loop at the frame interval: every one a
// person watches to its end, any that may change more than its node, and
// an endless slide, which would jerk at coarser steps; an endless fade,
// tint or pulse in place that changes only its node (a blinking tile, the
// alarm's icon) wakes it fifteen times a second; an endless turn or blink
// (a busy sign) does not wake it: the loop waits for the next timer.
struct Pacing {
    enum Wakes { EveryFrame, AtItsSmoothStep, ForTheTimer };
    const char* name;
    std::function<Action*(FrameSkipTest&)> make;
    Wakes wakes;
    float smoothStep = kSmoothStepSeconds;
};

void PrintTo(const Pacing& pacing, std::ostream* out) { *out << pacing.name; }

class ActionPacingTest : public FrameSkipTest, public ::testing::WithParamInterface<Pacing> {};

TEST_P(ActionPacingTest, OnlyAnEndlessActionConfinedToItsNodeLetsTheLoopWaitForTheNextTimer) {
    director->getScheduler()->schedule([](float) {}, this, 0.125f, false, "page");
    loop(); // the timer starts counting at its first pass
    const RefPtr<Action> action(GetParam().make(*this));
    sprite->runAction(action.get());
    loop();
    loop();
    const float wait = director->secondsUntilNextTick(5.0f);
    switch (GetParam().wakes) {
    case Pacing::EveryFrame:
        EXPECT_EQ(0.0f, wait) << GetParam().name;
        break;
    case Pacing::AtItsSmoothStep:
        // Its first step at once, the tick after it gathered.
        EXPECT_NEAR(GetParam().smoothStep - kSkipFrameMicros / 1e6f, wait, 1e-4f) << GetParam().name;
        break;
    case Pacing::ForTheTimer:
        EXPECT_NEAR(0.125f - 2 * 0.016f, wait, 0.001f) << GetParam().name << ": the timer's";
        break;
    }
    sprite->stopAllActions();
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ActionPacingTest,
    ::testing::Values(
        Pacing{"a turn for ever", [](FrameSkipTest&) { return RepeatForever::create(RotateBy::create(1.0f, 360.0f)); }, Pacing::ForTheTimer},
        Pacing{"the busy sign's turn in a sequence for ever",
               [](FrameSkipTest&) { return RepeatForever::create(Sequence::create(RotateBy::create(1.0f, 360.0f), nullptr)); },
               Pacing::ForTheTimer},
        Pacing{"a faster turn for ever",
               [](FrameSkipTest&) { return Speed::create(RepeatForever::create(RotateBy::create(1.0f, 360.0f)), 2.0f); }, Pacing::ForTheTimer},
        Pacing{"a blink a million times", [](FrameSkipTest&) { return Repeat::create(Blink::create(1.0f, 2), 1000000); }, Pacing::ForTheTimer},
        Pacing{"a turn", [](FrameSkipTest&) { return RotateBy::create(1.0f, 360.0f); }, Pacing::EveryFrame},
        Pacing{"a turn three times", [](FrameSkipTest&) { return Repeat::create(RotateBy::create(1.0f, 360.0f), 3); }, Pacing::EveryFrame},
        Pacing{"a fade in and out for ever with a call back",
               [](FrameSkipTest&) {
                   return RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 0), FadeTo::create(0.5f, 255),
                                                                 CallFunc::create([] {}), nullptr));
               },
               Pacing::EveryFrame},
        Pacing{"a slide to and fro for ever",
               [](FrameSkipTest&) {
                   return RepeatForever::create(
                       Sequence::create(MoveBy::create(0.5f, Vec2(4, 0)), MoveBy::create(0.5f, Vec2(-4, 0)), nullptr));
               },
               Pacing::EveryFrame},
        Pacing{"a fade in and out for ever", [](FrameSkipTest&) {
                   return RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 0), FadeTo::create(0.5f, 255), nullptr));
               },
               Pacing::AtItsSmoothStep},
        Pacing{"a pulse for ever", [](FrameSkipTest&) {
                   return RepeatForever::create(Sequence::create(ScaleTo::create(1.0f, 1.5f), ScaleTo::create(1.0f, 1.0f), nullptr));
               },
               Pacing::AtItsSmoothStep},
        Pacing{"a tint and a wait for ever", [](FrameSkipTest&) {
                   return RepeatForever::create(Sequence::create(TintTo::create(0.5f, 255, 0, 0), DelayTime::create(0.5f), nullptr));
               },
               Pacing::AtItsSmoothStep},
        Pacing{"a fade twice as fast for ever", [](FrameSkipTest&) {
                   return Speed::create(RepeatForever::create(FadeTo::create(0.5f, 0)), 2.0f);
               },
               Pacing::AtItsSmoothStep, kSmoothStepSeconds / 2},
        Pacing{"a fade and a slide together for ever", [](FrameSkipTest&) {
                   return RepeatForever::create(Spawn::create(FadeTo::create(0.5f, 0), MoveBy::create(0.5f, Vec2(4, 0)), nullptr));
               },
               Pacing::EveryFrame},
        Pacing{"a turn then a wait for ever", [](FrameSkipTest&) {
                   return RepeatForever::create(Sequence::create(RotateBy::create(0.5f, 90.0f), DelayTime::create(0.5f), nullptr));
               },
               Pacing::ForTheTimer},
        Pacing{"a move of another node for ever",
               [](FrameSkipTest& t) { return RepeatForever::create(TargetedAction::create(t.shapes, MoveBy::create(1.0f, Vec2(1, 0)))); },
               Pacing::EveryFrame}),
    [](const ::testing::TestParamInfo<Pacing>& info) {
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\''; }, '_');
        return name;
    });

// An endless fade of one node takes its first step at once and then one
// step each smooth step, by all the time gathered since the one before: a
// tick that comes sooner (a timer's) leaves the node as it stands and
// draws no frame, and the loop is told to wake when the next step is due.
TEST_F(FrameSkipTest, AnEndlessFadeStepsAtItsSmoothStepAndATickBeforeItDrawsNothing) {
    settle();
    sprite->runAction(
        RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 0), FadeTo::create(0.5f, 255), nullptr)));
    EXPECT_EQ(0.0f, director->secondsUntilNextTick(5.0f)) << "its first step is due at once";
    EXPECT_TRUE(loop()) << "the first step";
    EXPECT_EQ(255, sprite->getOpacity());
    const int ticksBefore = static_cast<int>(kSmoothStepSeconds * 1e6f) / static_cast<int>(kSkipFrameMicros);
    for (int tick = 1; tick <= ticksBefore; ++tick) {
        SCOPED_TRACE(tick);
        EXPECT_NEAR(kSmoothStepSeconds - (tick - 1) * kSkipFrameMicros / 1e6f, director->secondsUntilNextTick(5.0f),
                    2e-4f)
            << "its step is due";
        EXPECT_FALSE(loop()) << "a tick before it draws nothing";
        EXPECT_EQ(255, sprite->getOpacity());
    }
    EXPECT_TRUE(loop()) << "the step, drawn";
    const float gathered = (ticksBefore + 1) * kSkipFrameMicros / 1e6f;
    EXPECT_NEAR(255.0f * (1.0f - gathered / 0.5f), sprite->getOpacity(), 1.0f) << "by all the time gathered";
    EXPECT_FLOAT_EQ(kSmoothStepSeconds, director->secondsUntilNextTick(5.0f));
    sprite->stopAllActions();
}

TEST_F(FrameSkipTest, AScrollViewAndItsBarAtRestLeaveTheLoopAsleepButAGlideKeepsItAwake) {
    ui::ScrollView* view = ui::ScrollView::create();
    view->setDirection(ui::ScrollView::Direction::VERTICAL);
    view->setContentSize(Size(40, 40));
    view->setInnerContainerSize(Size(40, 200));
    view->setScrollBarEnabled(true);
    view->setScrollBarAutoHideEnabled(true);
    view->setScrollBarAutoHideTime(0.2f);
    scene->addChild(view);
    drawnIn(0.1);
    EXPECT_FLOAT_EQ(5.0f, director->secondsUntilNextTick(5.0f)) << "at rest, scroll view and bar wait for nothing";

    view->scrollToBottom(0.3f, false);
    EXPECT_EQ(0.0f, director->secondsUntilNextTick(5.0f)) << "a glide runs";
    drawnIn(0.4);
    EXPECT_EQ(0.0f, director->secondsUntilNextTick(5.0f)) << "the glide is over, the bar still fades";
    drawnIn(0.4);
    EXPECT_FLOAT_EQ(5.0f, director->secondsUntilNextTick(5.0f)) << "both at rest again";
    EXPECT_EQ(0, drawnIn(0.2));
    view->removeFromParent();
}

} // namespace
} // namespace tess::test

namespace tess::test {
namespace {

// Frames drawn only inside the rectangle a change marked, when the back
// buffer holds the frames before: with the frame check on, each is compared
// with the whole frame drawn over it.
class PartialFrameTest : public FrameSkipTest {
protected:
    void SetUp() override {
        FrameSkipTest::SetUp();
        view->bufferAge = 1;
        director->setFrameCheck(true);
        settle();
    }
    void TearDown() override {
        director->setFrameCheck(false);
        FrameSkipTest::TearDown();
    }
    // The sprite's texture given new pixels with only `where` marked, and
    // one frame drawn.
    void newPicture(const FrameRect& where, unsigned char r, unsigned char g, unsigned char b) {
        const std::vector<unsigned char> bytes = skipSolid(r, g, b);
        GL::bindTexture2D(texture->getName());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSkipSide, kSkipSide, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        FrameDirty::clear();
        FrameDirty::markRect(where);
        if (alsoChangeAnywhere) {
            background->setColor(Color3B::GRAY);
        }
        Clock::advance(kSkipFrameMicros);
        director->mainLoop();
    }
    // Puts a pixel into the back buffer behind the engine's back.
    static void paint(int x, int y, float r, float g, float b) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, 1, 1);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // The sprite covers 8..24 on both axes.
    static constexpr FrameRect kSpriteRect{6, 6, 20, 20};

public: // what the table of fallbacks reaches
    void settleNow() { settle(); }
    RefPtr<GridBase> grid;
    RefPtr<RenderTexture> target;
    bool alsoChangeAnywhere = false; // newPicture also changes the background
    // One frame with only `where` marked.
    void markAndDraw(const FrameRect& where) {
        FrameDirty::clear();
        FrameDirty::markRect(where);
        Clock::advance(kSkipFrameMicros);
        director->mainLoop();
    }
    // One frame of a change anywhere.
    void wholeFrame() {
        background->setColor(background->getColor() == Color3B::GRAY ? Color3B::ORANGE : Color3B::GRAY);
        Clock::advance(kSkipFrameMicros);
        director->mainLoop();
    }
};

TEST_F(PartialFrameTest, ANewPictureIsDrawnOnlyInItsRectangleAndLooksAsTheWholeFrame) {
    paint(60, 60, 0.0f, 1.0f, 0.0f); // outside the rectangle: left as it is
    const unsigned int partial = director->getPartialFrames();
    const unsigned int misses = director->getFrameCheckPartialMisses();
    const int swaps = view->swaps;
    newPicture(kSpriteRect, 0, 0, 255);
    EXPECT_EQ(partial + 1, director->getPartialFrames());
    EXPECT_EQ(swaps, view->swaps) << "a partial frame is not swapped whole";
    EXPECT_EQ(1, view->swapsIn);
    EXPECT_EQ((std::vector<int>{6, 6, 20, 20}), std::vector<int>(view->shownIn, view->shownIn + 4))
        << "only its rectangle is shown";
    EXPECT_EQ((Rgba{0, 0, 255, 255}), at(16, 16)) << "the new picture shows";
    EXPECT_EQ((Rgba{0, 0, 80, 255}), at(30, 30)) << "the background beside it";
    EXPECT_EQ(misses + 1, director->getFrameCheckPartialMisses())
        << "the frame check sees the pixel put outside the rectangle, which the whole frame covers";

    // After a difference the frames are drawn whole for the rest of the run.
    newPicture(kSpriteRect, 255, 0, 0);
    EXPECT_EQ(partial + 1, director->getPartialFrames());
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the frame's scissor ends with it";
}

TEST_F(PartialFrameTest, PartialFramesMatchTheWholeFrameWhereTheMarkHoldsTheChange) {
    for (int i = 0; i < 6; ++i) {
        newPicture(kSpriteRect, i % 2 == 0 ? 0 : 255, 0, i % 2 == 0 ? 255 : 0);
    }
    EXPECT_EQ(6u, director->getPartialFrames());
    EXPECT_EQ(0u, director->getFrameCheckPartialMisses());
    EXPECT_EQ(0u, director->getFrameCheckMisses());
    EXPECT_EQ((Rgba{255, 0, 0, 255}), at(16, 16));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(PartialFrameTest, TheFrameCheckCountsAPartialFrameThatMissedTheChange) {
    newPicture(FrameRect{40, 40, 10, 10}, 0, 255, 0); // not where the sprite is
    EXPECT_EQ(1u, director->getPartialFrames());
    EXPECT_EQ(1u, director->getFrameCheckPartialMisses());
    EXPECT_EQ((Rgba{0, 255, 0, 255}), at(16, 16)) << "what is shown is the whole frame drawn over it";
}

// Layouts clip with the scissor inside the frame's: their box is cut to the
// frame's rectangle and the frame's comes back after them.
TEST_F(PartialFrameTest, AClippingLayoutKeepsInsideTheFramesRectangle) {
    for (const ui::Layout::ClippingType type : {ui::Layout::ClippingType::SCISSOR, ui::Layout::ClippingType::STENCIL}) {
        auto* outer = ui::Layout::create();
        outer->setClippingEnabled(true);
        outer->setClippingType(type);
        outer->setContentSize(Size(14, 30));
        outer->setPosition(Vec2(4, 4));
        auto* inner = ui::Layout::create();
        inner->setClippingEnabled(true);
        inner->setClippingType(ui::Layout::ClippingType::SCISSOR);
        inner->setContentSize(Size(30, 30));
        inner->setPosition(Vec2(2, 2));
        outer->addChild(inner);
        auto* moved = Sprite::createWithTexture(texture);
        moved->setScale(4.0f);
        moved->setPosition(Vec2(12, 12));
        inner->addChild(moved);
        scene->addChild(outer, 2);
        patch->setPosition(Vec2(20, 10));
        scene->addChild(patch.get(), 3); // drawn after the layouts, inside the rectangle
        settle();
        const unsigned int partial = director->getPartialFrames();
        // Both sprites show the texture: 8..26 on both axes.
        newPicture(FrameRect{6, 6, 22, 22}, 0, 255, 255);
        newPicture(FrameRect{2, 2, 30, 30}, 255, 0, 255);
        EXPECT_EQ(partial + 2, director->getPartialFrames());
        EXPECT_EQ(0u, director->getFrameCheckPartialMisses());
        EXPECT_EQ((Rgba{255, 0, 255, 255}), at(10, 16)) << "inside both layouts";
        EXPECT_EQ((Rgba{255, 255, 255, 255}), at(25, 15)) << "the patch after them";
        outer->removeFromParent();
        patch->removeFromParent();
        settle();
    }
}

struct Fallback {
    const char* name;
    std::function<void(PartialFrameTest&)> before; // run before the marked frame
    int age;
    bool partial;
};

void PrintTo(const Fallback& fallback, std::ostream* out) { *out << fallback.name; }

class PartialFrameFallbackTest : public PartialFrameTest, public ::testing::WithParamInterface<Fallback> {};

TEST_P(PartialFrameFallbackTest, TheFrameIsDrawnWholeUnlessTheBackBufferHoldsAllButTheMarks) {
    GetParam().before(*this);
    view->bufferAge = GetParam().age;
    const unsigned int partial = director->getPartialFrames();
    newPicture(kSpriteRect, 0, 0, 255);
    EXPECT_EQ(partial + (GetParam().partial ? 1u : 0u), director->getPartialFrames()) << GetParam().name;
    EXPECT_EQ(0u, director->getFrameCheckPartialMisses()) << GetParam().name;
    EXPECT_EQ(0u, director->getFrameCheckMisses()) << GetParam().name;
    EXPECT_EQ((Rgba{0, 0, 255, 255}), at(16, 16)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, PartialFrameFallbackTest,
    ::testing::Values(
        Fallback{"age one", [](PartialFrameTest&) {}, 1, true},
        Fallback{"age unknown", [](PartialFrameTest&) {}, 0, false},
        Fallback{"age beyond the frames kept", [](PartialFrameTest&) {}, 9, false},
        Fallback{"age two after a whole frame", [](PartialFrameTest& t) { t.wholeFrame(); }, 2, false},
        Fallback{"age two after a partial frame", [](PartialFrameTest& t) { t.markAndDraw(FrameRect{40, 40, 4, 4}); },
                 2, true},
        Fallback{"age three after a whole and a partial frame",
                 [](PartialFrameTest& t) {
                     t.wholeFrame();
                     t.markAndDraw(FrameRect{40, 40, 4, 4});
                 },
                 3, false},
        Fallback{"a whole mark beside",
                 [](PartialFrameTest& t) { t.alsoChangeAnywhere = true; },
                 1, false},
        Fallback{"an active grid",
                 [](PartialFrameTest& t) {
                     t.grid = Grid3D::create(Size(2, 2));
                     ASSERT_NE(nullptr, t.grid.get());
                     t.grid->setActive(true);
                 },
                 1, false},
        Fallback{"a grid no longer active",
                 [](PartialFrameTest& t) {
                     t.grid = Grid3D::create(Size(2, 2));
                     ASSERT_NE(nullptr, t.grid.get());
                     t.grid->setActive(true);
                     t.grid->setActive(false);
                     t.settleNow();
                 },
                 1, true},
        Fallback{"a render texture drawn at each visit",
                 [](PartialFrameTest& t) {
                     t.target = RenderTexture::create(8, 8);
                     ASSERT_NE(nullptr, t.target.get());
                     t.target->setAutoDraw(true);
                 },
                 1, false},
        Fallback{"a running action that may change anything",
                 [](PartialFrameTest& t) {
                     t.patch->setPosition(Vec2(50, 50));
                     t.scene->addChild(t.patch.get());
                     t.settleNow();
                     LayerColor* moved = t.patch.get();
                     t.patch->runAction(ActionFloat::create(10.0f, 50.0f, 51.0f,
                                                            [moved](float x) { moved->setPositionX(x); }));
                 },
                 1, false},
        Fallback{"a running move of a colour layer beside",
                 [](PartialFrameTest& t) {
                     t.patch->setPosition(Vec2(50, 50));
                     t.scene->addChild(t.patch.get());
                     t.settleNow();
                     t.patch->runAction(MoveBy::create(10.0f, Vec2(1, 0)));
                 },
                 1, true}),
    [](const ::testing::TestParamInfo<Fallback>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// What a running action's steps are drawn in: the box its node's tree
// is drawn in, before and after each step, when the action changes only
// its node and that box is known; the whole window otherwise. With the
// frame check on, each frame drawn in part is compared with the whole
// frame drawn over it.
class ActionFrameTest;

struct ActionCase {
    const char* name;
    // Puts the node on the stage and returns the action to run on it.
    std::function<std::pair<Node*, Action*>(ActionFrameTest&)> make;
    bool partial;
};

void PrintTo(const ActionCase& c, std::ostream* out) { *out << c.name; }

class ActionFrameTest : public PartialFrameTest, public ::testing::WithParamInterface<ActionCase> {
public:
    // A colour layer on the stage, 8 x 8 at (x, y).
    LayerColor* square(float x, float y) {
        LayerColor* layer = LayerColor::create(Color4B(0, 200, 0, 255), 8, 8);
        layer->setPosition(Vec2(x, y));
        scene->addChild(layer, 2);
        return layer;
    }
    // A line of small text on the stage, its middle at (32, 44).
    ui::Text* text(const std::string& line, const char* font = "fonts/arial.ttf") {
        ui::Text* made = ui::Text::create(line, font, 12);
        made->setPosition(Vec2(32, 44));
        scene->addChild(made, 2);
        return made;
    }
    Sprite* turnable(float x, float y) {
        Sprite* made = Sprite::createWithTexture(texture);
        made->setScale(2.0f);
        made->setPosition(Vec2(x, y));
        scene->addChild(made, 2);
        return made;
    }
};

TEST_P(ActionFrameTest, TheStepsAreDrawnInTheBoxOfTheNodeOrWhole) {
    const auto [node, made] = GetParam().make(*this);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(made, nullptr);
    const RefPtr<Action> action(made); // past the frames' drains
    settleNow();
    node->runAction(action.get());
    const unsigned int partial = director->getPartialFrames();
    int drawn = 0;
    for (int i = 0; i < 10; ++i) {
        drawn += loop() ? 1 : 0;
    }
    EXPECT_EQ(10, drawn) << GetParam().name << ": every step is drawn";
    EXPECT_EQ(partial + (GetParam().partial ? 10u : 0u), director->getPartialFrames()) << GetParam().name;
    EXPECT_EQ(0u, director->getFrameCheckPartialMisses()) << GetParam().name << ": the part drawn holds the change";
    EXPECT_EQ(0u, director->getFrameCheckMisses()) << GetParam().name;
    node->stopAllActions();
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ActionFrameTest,
    ::testing::Values(
        ActionCase{"a turn of a sprite",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       return {t.turnable(40, 40), RepeatForever::create(RotateBy::create(1.0f, 360.0f))};
                   },
                   true},
        ActionCase{"a move, a fade and a tint in a sequence after a delay",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       return {t.square(40, 10),
                               Sequence::create(DelayTime::create(0.05f),
                                                Spawn::create(MoveBy::create(0.05f, Vec2(6, 0)),
                                                              FadeTo::create(0.05f, 60), nullptr),
                                                TintTo::create(0.05f, 255, 0, 255), nullptr)};
                   },
                   true},
        ActionCase{"an eased scale of a sprite with a child",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       Sprite* parent = t.turnable(40, 40);
                       Sprite* child = Sprite::createWithTexture(t.texture);
                       child->setPosition(Vec2(8, 8));
                       parent->addChild(child);
                       return {parent, EaseIn::create(ScaleTo::create(1.0f, 3.0f), 2.0f)};
                   },
                   true},
        ActionCase{"a fade out and in of a text as a blinking tile fades its line",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       return {t.text("Alarm jq"),
                               Sequence::create(FadeTo::create(0.1f, 0), FadeTo::create(0.1f, 255), nullptr)};
                   },
                   true},
        ActionCase{"a fade of a text in two scripts",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       return {t.text("\xe8\xad\xa6\xe6\x8a\xa5 Alarm", "fonts/TTAiQingXiJ_0.ttf"),
                               FadeTo::create(1.0f, 0)};
                   },
                   true},
        ActionCase{"a fade of a text with a shadow, drawn beside its box",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       ui::Text* shadowed = t.text("Alarm");
                       shadowed->enableShadow(Color4B::BLACK, Size(6, -6));
                       return {shadowed, FadeTo::create(1.0f, 0)};
                   },
                   false},
        ActionCase{"a move of shapes, which draw anywhere",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       t.shapes->drawSolidRect(Vec2(40, 40), Vec2(48, 48), Color4F::WHITE);
                       return {t.shapes, MoveBy::create(1.0f, Vec2(10, 0))};
                   },
                   false},
        ActionCase{"a turn in depth",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       Sprite* turned = t.turnable(40, 40);
                       turned->setRotation3D(Vec3(10.0f, 0.0f, 0.0f));
                       return {turned, RotateBy::create(1.0f, Vec3(40.0f, 0.0f, 0.0f))};
                   },
                   false},
        ActionCase{"a step that calls back",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       LayerColor* layer = t.square(40, 10);
                       return {layer,
                               ActionFloat::create(1.0f, 40.0f, 50.0f, [layer](float x) { layer->setPositionX(x); })};
                   },
                   false},
        ActionCase{"an action on another node",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       return {t.square(40, 10), TargetedAction::create(t.sprite, MoveBy::create(1.0f, Vec2(10, 0)))};
                   },
                   false},
        ActionCase{"a move of a tree too big to walk at every step",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       LayerColor* layer = t.square(40, 10);
                       for (int i = 0; i < kMaxDrawnBoxNodes; ++i) {
                           layer->addChild(LayerColor::create(Color4B(200, 0, 0, 255), 1, 1));
                       }
                       return {layer, MoveBy::create(1.0f, Vec2(10, 0))};
                   },
                   false},
        ActionCase{"a move seen by a second camera",
                   [](ActionFrameTest& t) -> std::pair<Node*, Action*> {
                       t.scene->addChild(Camera::create());
                       return {t.square(40, 10), MoveBy::create(1.0f, Vec2(10, 0))};
                   },
                   false}),
    [](const ::testing::TestParamInfo<ActionCase>& info) {
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == ','; }, '_');
        return name;
    });

// The busy sign: a picture turning once a second as the page's overlay
// turns it, on a layout the size of the window.
class BusySignTest : public PartialFrameTest {
protected:
    void SetUp() override {
        PartialFrameTest::SetUp();
        FileUtils::getInstance()->addSearchPath(home.path());
        runConvert({"-size", "16x16", "xc:#ffffff", "-fill", "#ff0000", "-draw", "rectangle 0,0 15,3",
                    "PNG32:" + home.file("sign.png")});
        overlay = ui::Layout::create();
        overlay->setContentSize(Size(kWidth, kHeight));
        sign = ui::ImageView::create("sign.png");
        ASSERT_NE(sign, nullptr);
        sign->setPosition(Vec2(40, 40));
        overlay->addChild(sign);
        scene->addChild(overlay, 5);
        settle();
    }
    void TearDown() override {
        FrameDirty::setWaker(nullptr);
        if (overlay) {
            overlay->removeFromParent();
        }
        PartialFrameTest::TearDown();
    }
    void turn() { sign->runAction(RepeatForever::create(Sequence::create(RotateBy::create(1.0f, 360.0f), nullptr))); }
    // Counts what would wake a loop waiting for events.
    void countWakes() {
        static std::atomic<int>* counter = nullptr;
        counter = &wakes;
        FrameDirty::setWaker([] { counter->fetch_add(1); });
    }
    FrameRect lastShown() const { return FrameRect{view->shownIn[0], view->shownIn[1], view->shownIn[2], view->shownIn[3]}; }

    // The turning sign stays inside a square of the picture's diagonal.
    static constexpr FrameRect kTurning{40 - 12 - 1, 40 - 12 - 1, 2 * 12 + 2, 2 * 12 + 2};
    TempHome home;
    ui::Layout* overlay = nullptr;
    ui::ImageView* sign = nullptr;
    std::atomic<int> wakes{0};
};

// Each tick draws one frame, only inside the sign's box; what lies outside
// is left as the frame before drew it; nothing wakes the loop for it.
TEST_F(BusySignTest, ATurningBusySignRedrawsOnlyItsBoxAtEachTick) {
    turn();
    countWakes();
    const unsigned int partial = director->getPartialFrames();
    const int drawn = drawnIn(1.0);
    EXPECT_EQ(0u, director->getFrameCheckPartialMisses()) << "each part drawn looks as the whole frame";

    // Without the check, a pixel put outside the sign's box stays.
    director->setFrameCheck(false);
    paint(4, 60, 0.0f, 1.0f, 0.0f);
    const int swaps = view->swaps;
    const int drawnAfter = drawnIn(0.5);
    EXPECT_EQ((Rgba{0, 255, 0, 255}), at(4, 60)) << "the window outside the sign is not drawn again";
    EXPECT_EQ(swaps, view->swaps) << "no frame is shown whole";

    EXPECT_EQ(63, drawn) << "one frame a tick";
    EXPECT_EQ(32, drawnAfter);
    EXPECT_EQ(partial + 95u, director->getPartialFrames()) << "each drawn in part";
    const FrameRect shown = lastShown();
    EXPECT_TRUE(kTurning.contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
    EXPECT_EQ(0, wakes.load()) << "nothing else wakes the loop";
    EXPECT_FLOAT_EQ(5.0f, director->secondsUntilNextTick(5.0f)) << "the loop waits for nothing but its longest wait";
}

// The loop does not wake for the turn: paced as the run loop paces itself,
// with a page's timer of an eighth of a second, it ticks at the timer alone;
// at each of those ticks the sign turns by the time that has passed and is
// drawn in its box. A finite action beside it brings the frame interval
// back until it ends.
TEST_F(BusySignTest, ATurningBusySignTurnsAtTheTicksThatComeAnywayAndWakesTheLoopForNone) {
    int fired = 0;
    director->getScheduler()->schedule([&fired](float) { ++fired; }, this, 0.125f, false, "page");
    paced(); // the timer starts counting at its first pass
    turn();
    paced(); // the turn's first step, at the timer's first tick
    ASSERT_EQ(1, fired);
    countWakes();
    const unsigned int frames = director->getTotalFrames();
    const unsigned int partial = director->getPartialFrames();
    double waited = 0;
    int ticks = 0;
    while (waited < 1.0) {
        const float before = sign->getRotation();
        waited += paced();
        ++ticks;
        EXPECT_NEAR(45.0f, sign->getRotation() - before, 0.01f) << "at tick " << ticks << ": an eighth of a turn";
    }
    EXPECT_EQ(8, ticks) << "the timer's ticks alone";
    EXPECT_EQ(9, fired);
    EXPECT_EQ(frames + 8u, director->getTotalFrames()) << "each tick draws the sign";
    EXPECT_EQ(partial + 8u, director->getPartialFrames()) << "in its box";
    EXPECT_EQ(0u, director->getFrameCheckPartialMisses());
    EXPECT_EQ(0u, director->getFrameCheckMisses());
    const FrameRect shown = lastShown();
    EXPECT_TRUE(kTurning.contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
    EXPECT_EQ(0, wakes.load());

    sprite->runAction(MoveBy::create(0.25f, Vec2(4, 0)));
    int during = 0;
    for (waited = 0; waited < 0.25; waited += paced()) {
        ++during;
    }
    EXPECT_GE(during, 15) << "a move is stepped at every frame interval";
    paced(); // its last step
    EXPECT_GT(director->secondsUntilNextTick(5.0f), 0.0f) << "once it is done, the timer's wait again";
}

} // namespace
} // namespace tess::test
