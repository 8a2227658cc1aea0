// The grid transitions under the Director, stepped with exact frame
// deltas: each runs to its end and hands over to the incoming scene with
// every life-cycle call once, leaving its grid node empty and stopped; the
// tile grid follows the window's aspect ratio; the tiled ones draw the
// outgoing scene in tiles over the incoming one, the split ones one scene
// at a time. Frames are saved under test-artifacts for a look.
#include "engine/2d/TransitionGrid.h"

#include "engine/2d/Grid.h"
#include "engine/2d/Layer.h"
#include "engine/2d/NodeGrid.h"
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

class TransitionGridTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        director->setProjection(Director::Projection::_2D);
    }

    // One Director frame whose scheduler step is dt seconds: the update,
    // the pending scene switch, rendering.
    void frame(float dt) {
        director->getScheduler()->update(dt);
        director->setNextDeltaTimeZero(true);
        director->drawScene();
    }
    // A scene filled with one colour that records its calls.
    RecordingScene* colourScene(const char* name, const Color4B& colour) {
        RecordingScene* scene = RecordingScene::create(name, &journal);
        scene->addChild(LayerColor::create(colour));
        return scene;
    }
    Rgba at(int x, int y) const { return window->pixelAt(x, y); }

    Journal journal;
};

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

struct Case {
    const char* name;
    std::function<TransitionScene*(float, Scene*)> make;
    bool split; // draws only the grid node, whose target changes halfway
};

const std::vector<Case>& gridTransitions() {
    static const std::vector<Case> cases = {
        {"turn-off-tiles", [](float t, Scene* s) { return TransitionTurnOffTiles::create(t, s); }, false},
        {"split-cols", [](float t, Scene* s) { return TransitionSplitCols::create(t, s); }, true},
        {"split-rows", [](float t, Scene* s) { return TransitionSplitRows::create(t, s); }, true},
        {"fade-tr", [](float t, Scene* s) { return TransitionFadeTR::create(t, s); }, false},
        {"fade-bl", [](float t, Scene* s) { return TransitionFadeBL::create(t, s); }, false},
        {"fade-up", [](float t, Scene* s) { return TransitionFadeUp::create(t, s); }, false},
        {"fade-down", [](float t, Scene* s) { return TransitionFadeDown::create(t, s); }, false},
    };
    return cases;
}

NodeGrid* sceneGridOf(TransitionScene* transition) {
    if (auto* t = dynamic_cast<TransitionTurnOffTiles*>(transition)) {
        return t->getSceneGrid();
    }
    if (auto* t = dynamic_cast<TransitionSplitCols*>(transition)) {
        return t->getSceneGrid();
    }
    if (auto* t = dynamic_cast<TransitionFadeTR*>(transition)) {
        return t->getSceneGrid();
    }
    return nullptr;
}

TEST_F(TransitionGridTest, EachRunsToItsEndAndHandsOver) {
    for (const Case& c : gridTransitions()) {
        SCOPED_TRACE(c.name);
        RecordingScene* a = colourScene("A", Color4B(255, 0, 0, 255));
        if (director->getRunningScene()) {
            director->replaceScene(a);
        } else {
            director->runWithScene(a);
        }
        frame(0.0f);
        ASSERT_EQ(director->getRunningScene(), a);
        a->retain();
        RecordingScene* b = colourScene("B", Color4B(0, 0, 255, 255));
        b->retain();
        journal.clear();

        TransitionScene* transition = c.make(1.0f, b);
        ASSERT_NE(transition, nullptr);
        transition->retain();
        // The tiled ones draw the incoming scene first, below.
        EXPECT_EQ(transition->isInSceneOnTop(), c.split);
        NodeGrid* grid = sceneGridOf(transition);
        ASSERT_NE(grid, nullptr);
        EXPECT_FALSE(transition->getChildren().contains(grid)); // not a child

        director->replaceScene(transition);
        frame(0.0f);
        ASSERT_EQ(director->getRunningScene(), transition);
        EXPECT_EQ(grid->getTarget(), a);
        EXPECT_TRUE(grid->isRunning());
        EXPECT_EQ(at(kWidth / 2, kHeight / 2), kRed);
        ASSERT_TRUE(window->savePNG(artifact(std::string("transition-grid-") + c.name + "-first.png")));

        int frames = 0;
        Node* halfwayTarget = nullptr;
        std::vector<Rgba> last;
        while (director->getRunningScene() == transition && frames < 12) {
            last = window->readPixels();
            ASSERT_TRUE(window->savePNG(artifact(std::string("transition-grid-") + c.name + "-last.png")));
            frame(0.25f);
            ++frames;
            if (frames == 3) {
                halfwayTarget = grid->getTarget();
            }
        }
        // 1 s in quarters plus the starting step; the Director's own zero
        // step after the last quarter runs the hand-over in the same frame.
        EXPECT_EQ(frames, 5);
        ASSERT_EQ(director->getRunningScene(), b);
        // Past the middle the split ones draw the incoming scene only.
        EXPECT_EQ(halfwayTarget, c.split ? static_cast<Node*>(b) : static_cast<Node*>(a));
        // The last frame the transition drew: the incoming scene, whole.
        const Rgba& mid = last[(kHeight / 2) * static_cast<int>(kWidth) + static_cast<int>(kWidth) / 2];
        EXPECT_EQ(mid, kBlue);
        EXPECT_EQ(at(kWidth / 2, kHeight / 2), kBlue);
        EXPECT_EQ(at(0, 0), kBlue);

        EXPECT_EQ(journal, (Journal{"A.onExitTransitionDidStart", "B.onEnter", "A.onExit",
                                    "B.onEnterTransitionDidFinish", "A.cleanup"}));
        EXPECT_EQ(grid->getTarget(), nullptr);
        EXPECT_FALSE(grid->isRunning());
        EXPECT_EQ(grid->getNumberOfRunningActions(), 0);
        ASSERT_NE(grid->getGrid(), nullptr);
        EXPECT_FALSE(grid->getGrid()->isActive());
        for (Scene* scene : {static_cast<Scene*>(a), static_cast<Scene*>(b)}) {
            EXPECT_TRUE(scene->isVisible());
            EXPECT_FLOAT_EQ(scene->getPositionX(), 0.0f);
            EXPECT_FLOAT_EQ(scene->getPositionY(), 0.0f);
        }
        transition->release();
        a->release();
        b->release();
    }
}

TEST_F(TransitionGridTest, TileGridFollowsTheWindowShape) {
    struct SizeCase {
        float width;
        float height;
        float columns;
    };
    const std::vector<SizeCase> cases = {
        {640.0f, 853.0f, 9.0f},       // 9.0035, truncated
        {640.0f, 960.0f, 8.0f},
        {640.0f, 853.33337f, 8.0f},   // 8.9999995 in floats, not rounded up
        {1280.0f, 720.0f, 21.0f},     // wider than high: more than 12
        {kWidth, kHeight, 12.0f},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.height);
        const Size size = transitionTileGridSize(Size(c.width, c.height));
        EXPECT_FLOAT_EQ(size.width, c.columns);
        EXPECT_FLOAT_EQ(size.height, 12.0f);
    }
}

// Halfway the tiled outgoing scene lies over the incoming one: the sweep
// towards the top right has uncovered the bottom left corner and still
// covers the top right one, and the sweep towards the bottom left the
// other way round.
TEST_F(TransitionGridTest, HalfwayTheTilesUncoverTheIncomingScene) {
    struct HalfCase {
        const char* name;
        std::function<TransitionScene*(float, Scene*)> make;
        Rgba bottomLeft;
        Rgba topRight;
    };
    const std::vector<HalfCase> cases = {
        {"fade-tr", [](float t, Scene* s) { return TransitionFadeTR::create(t, s); }, kBlue, kRed},
        {"fade-bl", [](float t, Scene* s) { return TransitionFadeBL::create(t, s); }, kRed, kBlue},
    };
    for (const HalfCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* a = colourScene("A", Color4B(255, 0, 0, 255));
        if (director->getRunningScene()) {
            director->replaceScene(a);
        } else {
            director->runWithScene(a);
        }
        frame(0.0f);
        director->replaceScene(c.make(1.0f, colourScene("B", Color4B(0, 0, 255, 255))));
        frame(0.0f);
        frame(0.25f); // starts the effect
        frame(0.5f);
        ASSERT_TRUE(window->savePNG(artifact(std::string("transition-grid-") + c.name + "-half.png")));
        EXPECT_EQ(at(1, 1), c.bottomLeft);
        EXPECT_EQ(at(kWidth - 2, kHeight - 2), c.topRight);
    }
}

// Refused scenes give the grid node back (a leak would fail the run), and
// a transition replaced before its end leaves its grid node empty and
// stopped, with nothing left to call back into it.
TEST_F(TransitionGridTest, RefusedOrCutShortLeavesTheGridEmpty) {
    tess::test::LogCapture::expectBrokenPrecondition("Argument scene must be non-nil");
    tess::test::LogCapture::expectBrokenPrecondition("Incoming scene must be different from the outgoing scene");
    Scene* a = colourScene("A", Color4B(255, 0, 0, 255));
    director->runWithScene(a);
    frame(0.0f);
    for (const Case& c : gridTransitions()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.make(1.0f, nullptr), nullptr);
        EXPECT_EQ(c.make(1.0f, a), nullptr);
    }
    for (const Case& c : gridTransitions()) {
        SCOPED_TRACE(c.name);
        TransitionScene* transition = c.make(1.0f, colourScene("B", Color4B(0, 0, 255, 255)));
        ASSERT_NE(transition, nullptr);
        transition->retain();
        NodeGrid* grid = sceneGridOf(transition);
        director->replaceScene(transition);
        frame(0.0f);
        frame(0.25f);
        frame(0.25f);
        EXPECT_EQ(grid->getNumberOfRunningActions(), 1);
        Scene* cut = colourScene("C", Color4B(0, 255, 0, 255));
        director->replaceScene(cut);
        frame(0.0f);
        ASSERT_EQ(director->getRunningScene(), cut);
        EXPECT_EQ(grid->getTarget(), nullptr);
        EXPECT_FALSE(grid->isRunning());
        EXPECT_EQ(grid->getNumberOfRunningActions(), 0);
        for (int n = 0; n < 6; ++n) {
            frame(0.25f);
        }
        EXPECT_EQ(director->getRunningScene(), cut);
        EXPECT_EQ(at(kWidth / 2, kHeight / 2), (Rgba{0, 255, 0, 255}));
        transition->release();
    }
}

} // namespace
} // namespace tess::test
