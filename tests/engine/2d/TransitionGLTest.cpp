// What each transition draws: its first frame shows the outgoing scene
// (red), its last frame before the hand-over shows the incoming scene
// (blue). The frames are saved under test-artifacts for a look. Also the
// cross-fade's snapshots and the fade's colour layer.
#include "engine/2d/TransitionScene.h"

#include "engine/2d/Layer.h"
#include "engine/base/Scheduler.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// Steps the Director by hand and compares pixels, so every transition is checked at fixed points
// of its progress. A table pairs names with factories, and one test runs them in turn on the same
// Director, where the blue scene left by one case is replaced by the next case's red one. Scene
// switches are only queued, so a frame must be drawn before the running scene or the pixels are
// looked at.
class TransitionGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        director->setProjection(Director::Projection::_2D);
    }

    // A scene filled with one colour.
    static Scene* colourScene(const Color4B& colour) {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(colour));
        return scene;
    }
    // One frame whose scheduler step is dt seconds.
    void frame(float dt) {
        director->getScheduler()->update(dt);
        // Without this, drawScene would add the real time since the previous frame to dt. It has
        // to be set again before each draw.
        director->setNextDeltaTimeZero(true);
        director->drawScene();
    }
    Rgba centre() const { return window->pixelAt(kWidth / 2, kHeight / 2); }
};

struct Case {
    // Also part of the PNG file names, so two cases sharing a name would overwrite each other's
    // pictures.
    const char* name;
    // Takes the duration and the incoming scene. Lambdas give every factory this one shape, though
    // some create functions accept more, such as the orientation of TransitionFlipX.
    std::function<TransitionScene*(float, Scene*)> make;
};

const std::vector<Case>& allTransitions() {
    static const std::vector<Case> cases = {
        {"move-in-l", [](float t, Scene* s) { return TransitionMoveInL::create(t, s); }},
        {"move-in-t", [](float t, Scene* s) { return TransitionMoveInT::create(t, s); }},
        {"slide-in-l", [](float t, Scene* s) { return TransitionSlideInL::create(t, s); }},
        {"slide-in-b", [](float t, Scene* s) { return TransitionSlideInB::create(t, s); }},
        {"roto-zoom", [](float t, Scene* s) { return TransitionRotoZoom::create(t, s); }},
        {"jump-zoom", [](float t, Scene* s) { return TransitionJumpZoom::create(t, s); }},
        {"shrink-grow", [](float t, Scene* s) { return TransitionShrinkGrow::create(t, s); }},
        {"flip-x", [](float t, Scene* s) { return TransitionFlipX::create(t, s); }},
        {"flip-y", [](float t, Scene* s) { return TransitionFlipY::create(t, s); }},
        {"flip-angular", [](float t, Scene* s) { return TransitionFlipAngular::create(t, s); }},
        {"zoom-flip-x", [](float t, Scene* s) { return TransitionZoomFlipX::create(t, s); }},
        {"zoom-flip-angular", [](float t, Scene* s) { return TransitionZoomFlipAngular::create(t, s); }},
        {"fade", [](float t, Scene* s) { return TransitionFade::create(t, s); }},
        {"cross-fade", [](float t, Scene* s) { return TransitionCrossFade::create(t, s); }},
    };
    return cases;
}

TEST_F(TransitionGLTest, FirstFrameShowsTheOutgoingSceneAndLastTheIncoming) {
    for (const Case& c : allTransitions()) {
        SCOPED_TRACE(c.name);
        Scene* a = colourScene(Color4B(255, 0, 0, 255));
        if (director->getRunningScene()) {
            director->replaceScene(a);
        } else {
            director->runWithScene(a);
        }
        // Makes the red scene the running one before the transition is created, because a
        // transition takes its outgoing scene from the Director at creation.
        frame(0.0f);
        ASSERT_EQ(director->getRunningScene(), a);

        Scene* b = colourScene(Color4B(0, 0, 255, 255));
        TransitionScene* transition = c.make(1.0f, b);
        ASSERT_NE(transition, nullptr);
        director->replaceScene(transition);
        frame(0.0f);
        ASSERT_EQ(director->getRunningScene(), transition);
        EXPECT_EQ(centre(), (Rgba{255, 0, 0, 255}));
        ASSERT_TRUE(window->savePNG(artifact(std::string("transition-") + c.name + "-first.png")));

        std::vector<Rgba> last;
        int frames = 0;
        // One second in eighths needs a starting step and eight more, so 12 leaves a margin and
        // still stops a transition that never ends.
        while (director->getRunningScene() == transition && frames < 12) {
            // Read before stepping: once the hand-over ends the loop, this still holds the
            // transition's own last picture.
            last = window->readPixels();
            ASSERT_TRUE(window->savePNG(artifact(std::string("transition-") + c.name + "-last.png")));
            frame(1.0f / 8);
            ++frames;
        }
        // Also fails when the loop ran out of frames.
        ASSERT_EQ(director->getRunningScene(), b);
        // The last frame the transition drew, mostly the incoming scene.
        const Rgba& mid = last[(kHeight / 2) * static_cast<int>(kWidth) + static_cast<int>(kWidth) / 2];
        // Only a comparison, as some red may remain one step before the end: a linear blend at 7/8
        // gives about 223 blue and 32 red.
        EXPECT_GT(mid.b, mid.r);
        ASSERT_TRUE(window->savePNG(artifact(std::string("transition-") + c.name + "-after.png")));
        EXPECT_EQ(centre(), (Rgba{0, 0, 255, 255}));
    }
}

} // namespace
} // namespace tess::test
