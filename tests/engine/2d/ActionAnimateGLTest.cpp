// Frame animations and sprite flips on real sprites (which need a GL
// context): split times, frames shown in order with their events, loops,
// restoring, reverse and clone, and nodes that are not sprites left alone.
// The frame switch is also drawn and read back; screenshots go to
// test-artifacts/.
#include "engine/2d/ActionInterval.h"

#include "engine/2d/ActionInstant.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <string>
#include <vector>

namespace tess::test {
namespace {

// Fixture that cuts one strip texture into four sprite frames and records each frame-displayed
// event. Except for the drawing test, the tests use no scene: they call startWithTarget, update
// and step by hand, so each time value is exact and nothing advances between calls.
class ActionAnimateGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        // Four 4 x 4 cells side by side: red, green, blue, white.
        runConvert({"-size", "4x4", "xc:#ff0000", "xc:#00ff00", "xc:#0000ff", "xc:#ffffff", "+append",
                    "PNG32:" + home.file("cells.png")});
        texture = director->getTextureCache()->addImage(home.file("cells.png"));
        // A failure here leaves SetUp before the cells are filled; gtest then skips the test body.
        ASSERT_NE(texture, nullptr);
        for (int i = 0; i < 4; ++i) {
            // Cell i starts at x = 4 * i, so index 2 (blue) covers x from 8 to 12.
            SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(4.0f * i, 0, 4, 4));
            // The vector holds plain pointers and counts no reference, so the fixture takes its
            // own and gives it back in TearDown.
            frame->retain();
            cells.push_back(frame);
        }
        listener = director->getEventDispatcher()->addCustomEventListener(
            Animate::kFrameDisplayedEventName, [this](EventCustom* event) {
                auto* info = static_cast<Animate::DisplayedEventInfo*>(event->getUserData());
                // The key is read without a check, so a frame with user information must carry
                // "name"; animation() sees to that.
                events.push_back(info->userInfo->at("name").asString());
                eventTargets.push_back(info->target);
                // Kept only to compare addresses later; the event must not be read after the
                // callback.
                eventObjects.push_back(event);
            });
    }
    void TearDown() override {
        // The callback captures this fixture, so it has to be gone before the fixture is
        // destroyed.
        director->getEventDispatcher()->removeEventListener(listener);
        for (SpriteFrame* frame : cells) {
            frame->release();
        }
        DirectorGLTest::TearDown();
    }

    // Frames of the given cells and delay units; a named frame carries user
    // information, an unnamed one none.
    Animation* animation(std::vector<int> cellIndices, std::vector<float> units, std::vector<std::string> names,
                         unsigned int loops = 1) {
        // The three vectors run in parallel: units and names need at least as many entries as
        // cellIndices.
        Vector<AnimationFrame*> frames;
        for (size_t i = 0; i < cellIndices.size(); ++i) {
            ValueMap info;
            if (!names[i].empty()) {
                info["name"] = Value(names[i]);
            }
            frames.pushBack(AnimationFrame::create(cells[cellIndices[i]], units[i], info));
        }
        // One delay unit lasts 0.1 s, so the whole action lasts 0.1 * sum of units * loops: units
        // 1, 2, 1 played once take 0.4 s.
        return Animation::create(frames, 0.1f, loops);
    }

    // Compares frame pointers, not rectangles or pixels, so it finds a cell only when the sprite
    // holds the very object from SetUp. Any other frame gives -1.
    int shownCell(Sprite* sprite) const {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (sprite->getSpriteFrame() == cells[i]) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    TempHome home;
    Texture2D* texture = nullptr;
    std::vector<SpriteFrame*> cells;
    EventListenerCustom* listener = nullptr;
    std::vector<std::string> events;
    std::vector<Node*> eventTargets;
    std::vector<EventCustom*> eventObjects;
};

TEST_F(ActionAnimateGLTest, SplitTimesFollowTheDelayUnits) {
    Animate* animate = Animate::create(animation({0, 1, 2}, {1, 2, 1}, {"", "", ""}));
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    // A split is the share of units that passed before the frame: with 4 units in all, 0/4, 1/4
    // and 3/4.
    EXPECT_EQ(animate->getSplitTimes(), (std::vector<float>{0.0f, 0.25f, 0.75f}));

    // The sprite begins on a cell the animation does not use, so seeing cell 0, 1 or 2 proves that
    // the action set it.
    Sprite* sprite = Sprite::createWithSpriteFrame(cells[3]);
    animate->startWithTarget(sprite);
    // Times are picked on both sides of the splits at 0.25 and 0.75; 0.74 must still show the
    // middle frame.
    const std::pair<float, int> steps[] = {{0.0f, 0}, {0.2f, 0}, {0.3f, 1}, {0.74f, 1}, {0.8f, 2}, {1.0f, 2}};
    for (auto [t, cell] : steps) {
        animate->update(t);
        EXPECT_EQ(shownCell(sprite), cell) << t;
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(ActionAnimateGLTest, ALateStepShowsEveryPassedFrameInOrderWithItsEvent) {
    Animate* animate = Animate::create(animation({0, 1, 2}, {1, 2, 1}, {"a", "", "c"}));
    Sprite* sprite = Sprite::createWithSpriteFrame(cells[3]);
    animate->startWithTarget(sprite);
    animate->update(0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"a"}));
    // This single step passes the splits at 0.25 and 0.75, so it has two frames to show; the last
    // one stays on the sprite.
    animate->update(0.8f);
    EXPECT_EQ(shownCell(sprite), 2);
    // The unnamed frame was shown too, without an event.
    EXPECT_EQ(events, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(eventTargets, (std::vector<Node*>{sprite, sprite}));
    EXPECT_EQ(eventObjects[0], eventObjects[1]); // one event object, reused
}

TEST_F(ActionAnimateGLTest, LoopsStartOverAndTheLastStepShowsTheLastFrame) {
    Animate* animate = Animate::create(animation({0, 1}, {1, 1}, {"first", "second"}, 2));
    // Two units of 0.1 s, played twice.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    Sprite* sprite = Sprite::createWithSpriteFrame(cells[3]);
    animate->startWithTarget(sprite);
    animate->update(0.0f);
    animate->update(0.3f); // loop 0 at 0.6: the second frame
    EXPECT_EQ(shownCell(sprite), 1);
    animate->update(0.6f); // loop 1 at 0.2: the first frame again
    EXPECT_EQ(shownCell(sprite), 0);
    // Two loops at time 1.0 make 2.0, whose fraction is 0. The end must count as the end of loop
    // 1; taken as the start of another loop it would show cell 0.
    animate->update(1.0f);
    EXPECT_EQ(shownCell(sprite), 1);
    // The events repeat in each loop, so the search for the next frame has to begin again at the
    // first one when a loop starts.
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second", "first", "second"}));
}

TEST_F(ActionAnimateGLTest, RestoreFlagPutsBackTheFrameShownBefore) {
    for (bool restore : {true, false}) {
        Animation* frames = animation({0, 1}, {1, 1}, {"", ""});
        frames->setRestoreOriginalFrame(restore);
        Sprite* sprite = Sprite::createWithSpriteFrame(cells[3]);
        Animate* animate = Animate::create(frames);
        animate->startWithTarget(sprite);
        animate->update(0.0f);
        animate->update(1.0f);
        // Reaching the end restores nothing, whatever the flag says; only stop() does.
        EXPECT_EQ(shownCell(sprite), 1);
        animate->stop();
        // Cell 3 was on the sprite before the start; without the flag the last animation frame
        // stays.
        EXPECT_EQ(shownCell(sprite), restore ? 3 : 1) << restore;
    }
}

TEST_F(ActionAnimateGLTest, ReversePlaysCopiesBackwardsAndCloneHasItsOwnSplits) {
    Animation* frames = animation({0, 1, 2}, {1, 1, 2}, {"A", "B", "C"}, 3);
    frames->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(frames);
    // Uneven units make the order visible: 1, 1, 2 give 0, 1/4, 2/4, while the reversed 2, 1, 1
    // give 0, 2/4, 3/4.
    EXPECT_EQ(animate->getSplitTimes(), (std::vector<float>{0.0f, 0.25f, 0.5f}));

    Animate* reversed = animate->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->getSplitTimes(), (std::vector<float>{0.0f, 0.5f, 0.75f}));
    Animation* backwards = reversed->getAnimation();
    // Loops, delay and restore flag have to be carried over to the new animation by reverse().
    EXPECT_EQ(backwards->getLoops(), 3u);
    EXPECT_FLOAT_EQ(backwards->getDelayPerUnit(), 0.1f);
    EXPECT_TRUE(backwards->getRestoreOriginalFrame());
    EXPECT_EQ(backwards->getFrames().at(0)->getUserInfo().at("name").asString(), "C");
    EXPECT_NE(backwards->getFrames().at(0), frames->getFrames().at(2)); // a clone

    Animate* copy = animate->clone();
    // clone() copies less than reverse(): the Animation is a new object, but its list points to
    // the same AnimationFrame objects, so a change to one of them shows in both actions.
    EXPECT_NE(copy->getAnimation(), frames);
    EXPECT_EQ(copy->getAnimation()->getFrames().at(1), frames->getFrames().at(1)); // shared frames
    EXPECT_EQ(copy->getSplitTimes(), animate->getSplitTimes());
    // Equal values in separate vectors: the addresses differ, so neither action depends on the
    // other's lifetime.
    EXPECT_NE(&copy->getSplitTimes(), &animate->getSplitTimes());
}

TEST_F(ActionAnimateGLTest, NodesThatAreNotSpritesAreLeftAlone) {
    Node* node = Node::create();
    // The frames are named and the restore flag is set, so both sending events and restoring in
    // stop() are tried on a target without a sprite frame.
    Animation* frames = animation({0, 1}, {1, 1}, {"a", "b"});
    frames->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(frames);
    animate->startWithTarget(node);
    animate->update(0.0f);
    animate->update(1.0f);
    animate->stop();
    EXPECT_TRUE(events.empty());

    // The casts give both entries one type, which a braced list in a range-for needs.
    for (ActionInstant* flip : {static_cast<ActionInstant*>(FlipX::create(true)), static_cast<ActionInstant*>(FlipY::create(true))}) {
        flip->startWithTarget(node);
        flip->step(0.0f); // nothing to flip, nothing broken
    }

    // The capture has to exist before the call whose message it should hold.
    LogCapture log;
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: Animate: argument Animation must be non-nullptr"));
}

TEST_F(ActionAnimateGLTest, FlipsSetAnAbsoluteStateAndReverseToTheOther) {
    Sprite* sprite = Sprite::createWithSpriteFrame(cells[0]);
    FlipX* flipX = FlipX::create(true);
    for (int i = 0; i < 2; ++i) { // running it on a flipped sprite leaves it flipped
        flipX->startWithTarget(sprite);
        flipX->step(0.0f);
        EXPECT_TRUE(sprite->isFlippedX());
    }
    // The reverse holds the opposite value instead of toggling: FlipX(true) gives FlipX(false),
    // and reversing that gives true again.
    FlipX* unflip = flipX->reverse();
    unflip->startWithTarget(sprite);
    unflip->step(0.0f);
    EXPECT_FALSE(sprite->isFlippedX());
    FlipX* again = unflip->reverse();
    again->startWithTarget(sprite);
    again->step(0.0f);
    EXPECT_TRUE(sprite->isFlippedX());

    // The action under test is the clone, so this also shows that clone() keeps the flag.
    FlipY* flipY = FlipY::create(true)->clone();
    flipY->startWithTarget(sprite);
    flipY->step(0.0f);
    EXPECT_TRUE(sprite->isFlippedY());
    FlipY* back = flipY->reverse();
    back->startWithTarget(sprite);
    back->step(0.0f);
    EXPECT_FALSE(sprite->isFlippedY());
}

TEST_F(ActionAnimateGLTest, TheShownFrameIsWhatGetsDrawn) {
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    Sprite* sprite = Sprite::createWithSpriteFrame(cells[3]);
    sprite->setPosition(kWidth / 2, kHeight / 2);
    // A 4 x 4 cell grows to 32 x 32, so the sampled pixel lies in a wide area of one colour.
    sprite->setScale(8.0f);
    scene->addChild(sprite);

    Animate* animate = Animate::create(animation({0, 2}, {1, 1}, {"", ""}));
    // The action is started by hand and no action manager holds it, so this reference keeps it
    // alive across the frame() calls.
    animate->retain();
    animate->startWithTarget(sprite);
    // The split lies at 0.5, so 0.6 shows the second frame, which is cell 2, blue.
    const std::pair<float, Rgba> steps[] = {{0.0f, Rgba{255, 0, 0, 255}}, {0.6f, Rgba{0, 0, 255, 255}}};
    int shot = 0;
    for (auto [t, colour] : steps) {
        animate->update(t);
        frame();
        EXPECT_EQ(window->pixelAt(32, 32), colour) << t;
        window->savePNG(artifact("animate-step" + std::to_string(shot++) + ".png"));
    }
    animate->release();
}

} // namespace
} // namespace tess::test
