// Grid actions: installing, reusing and stopping the grid of a node grid,
// the amplitude wrappers, reversal, and a grid action without a node grid.
#include "engine/2d/ActionGrid.h"

#include "engine/2d/ActionManager.h"
#include "engine/2d/Grid.h"
#include "engine/2d/NodeGrid.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace tess::test {
namespace {

// Lifts every tile by t and records the amplitude rates handed to it.
class LiftTiles : public TiledGrid3DAction {
public:
    // The action is autoreleased, so a test that keeps one only for its own duration doesn't
    // release it.
    static LiftTiles* create(float duration, const Size& gridSize) {
        auto* action = new LiftTiles();
        EXPECT_TRUE(action->initWithDuration(duration, gridSize));
        action->autorelease();
        return action;
    }
    // Only the duration and grid size carry over; a clone starts with an empty list of rates.
    LiftTiles* clone() const override { return create(_duration, _gridSize); }
    void update(float t) override {
        for (int x = 0; x < static_cast<int>(_gridSize.width); ++x) {
            for (int y = 0; y < static_cast<int>(_gridSize.height); ++y) {
                // Each update starts from the original tile, so lifts within one run don't add up:
                // update(0.5) followed by update(1) leaves z at 1, not 1.5. A lift carries into
                // the next effect only when a reuse makes the current picture the new original.
                Quad3 tile = getOriginalTile(Vec2(x, y));
                tile.bl.z += t;
                setTile(Vec2(x, y), tile);
            }
        }
    }
    // The rate is recorded but not applied, so the tiles still rise by the full t under an
    // amplitude wrapper.
    void setAmplitudeRate(float amplitude) override { rates.push_back(amplitude); }
    float getAmplitudeRate() override { return rates.empty() ? 0.0f : rates.back(); }

    std::vector<float> rates;
};

class GridActionGLTest : public DirectorGLTest {
protected:
    // Gives null when the node has no grid or one of another kind, so a first use is asserted.
    TiledGrid3D* tiled(NodeGrid* node) { return dynamic_cast<TiledGrid3D*>(node->getGrid()); }
    // Starts the action on the node and runs it to its end at once.
    static void runToEnd(Action* action, Node* node) {
        action->startWithTarget(node);
        // Progress is set straight to the end without the action manager, so no time has to pass.
        action->update(1.0f);
        action->stop();
    }
};

TEST_F(GridActionGLTest, InstallsReusesAndStopsTheGrid) {
    NodeGrid* node = NodeGrid::create();
    LiftTiles* first = LiftTiles::create(1.0f, Size(2, 2));
    first->startWithTarget(node);
    TiledGrid3D* grid = tiled(node);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isActive());
    EXPECT_EQ(grid->getGridSize().width, 2.0f);
    first->update(0.5f);
    EXPECT_FLOAT_EQ(grid->getTile(Vec2(1, 1)).bl.z, 0.5f);
    first->update(1.0f);
    first->stop();
    EXPECT_TRUE(grid->isActive()); // keeps the last picture

    // Two reuses: the next two effects start from the picture left behind.
    runToEnd(ReuseGrid::create(2), node);
    // The count is the number of coming effects that may take over this grid. Each start uses one
    // up, giving 2, 1, 0.
    EXPECT_EQ(grid->getReuseGrid(), 2);
    runToEnd(LiftTiles::create(1.0f, Size(2, 2)), node);
    EXPECT_EQ(tiled(node), grid);
    // The first effect left z at 1 and that became the original, so lifting by 1 again gives 2,
    // and the second reuse gives 3.
    EXPECT_FLOAT_EQ(grid->getTile(Vec2(0, 0)).bl.z, 2.0f);
    runToEnd(LiftTiles::create(1.0f, Size(2, 2)), node);
    EXPECT_EQ(tiled(node), grid);
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_FLOAT_EQ(grid->getTile(Vec2(0, 0)).bl.z, 3.0f);
    // The node lets go of this grid when a new one is installed. The extra reference keeps it
    // alive for the checks, and keeps its address from being taken by the new grid, which would
    // defeat the comparison.
    grid->retain();
    runToEnd(LiftTiles::create(1.0f, Size(2, 2)), node);
    EXPECT_NE(tiled(node), grid); // a fresh grid, the old one switched off
    EXPECT_FALSE(grid->isActive());
    // With no reuses left the effect starts from a flat grid, so z is 1 and not 4.
    EXPECT_FLOAT_EQ(tiled(node)->getTile(Vec2(0, 0)).bl.z, 1.0f);
    grid->release();

    TiledGrid3D* last = tiled(node);
    runToEnd(StopGrid::create(), node);
    // Stopping switches the grid off but leaves it on the node.
    EXPECT_EQ(tiled(node), last);
    EXPECT_FALSE(last->isActive());
    runToEnd(StopGrid::create(), node); // already off: nothing
    runToEnd(ReuseGrid::create(3), node);
    EXPECT_EQ(last->getReuseGrid(), 0); // only an active grid counts reuses
}

TEST_F(GridActionGLTest, ReuseWithAnotherSizeIsRefused) {
    // runToEnd carries on after the refusal, so the 3 x 2 effect updates the 2 x 2 grid still
    // installed, and its column x = 2 lies outside.
    tess::test::LogCapture::expectBrokenPrecondition("Grid: position outside the grid");
    NodeGrid* node = NodeGrid::create();
    runToEnd(LiftTiles::create(1.0f, Size(2, 2)), node);
    runToEnd(ReuseGrid::create(1), node);
    LogCapture log;
    TiledGrid3D* grid = tiled(node);
    runToEnd(LiftTiles::create(1.0f, Size(3, 2)), node);
    EXPECT_TRUE(log.contains("Assert failed: Invalid grid parameters!"));
    EXPECT_EQ(tiled(node), grid);
}

TEST_F(GridActionGLTest, WithoutANodeGridNothingHappensAndTheActionEnds) {
    Node* plain = Node::create();
    // Entering by hand makes the node run without a scene, so that its actions aren't held paused.
    plain->onEnter();
    LogCapture log;
    LiftTiles* effect = LiftTiles::create(0.5f, Size(2, 2));
    plain->runAction(effect);
    // Four steps of 0.25 make 1 second, enough to finish the 0.5-second action even if its first
    // step only marks the start.
    for (int n = 0; n < 4; ++n) {
        director->getActionManager()->update(0.25f);
    }
    EXPECT_TRUE(log.contains("Assert failed: GridActions can only used on NodeGrid"));
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0);
    // Stopping and reusing must also cope with a node that has no grid to act on.
    runToEnd(StopGrid::create(), plain);
    runToEnd(ReuseGrid::create(1), plain);
    plain->onExit();
}

TEST_F(GridActionGLTest, AmplitudeWrappersHandOverTheirCurve) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing. They spell out
        // the return type so that the three wrapper classes share one signature.
        ActionInterval* (*make)(Action*, float);
        std::vector<float> times;
        std::vector<float> rates;
    };
    const std::vector<Case> cases = {
        {"accel-deccel", [](Action* a, float d) -> ActionInterval* { return AccelDeccelAmplitude::create(a, d); },
         {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
        {"accel", [](Action* a, float d) -> ActionInterval* { return AccelAmplitude::create(a, d); },
         {0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}},
        {"deccel", [](Action* a, float d) -> ActionInterval* { return DeccelAmplitude::create(a, d); },
         {0.0f, 0.5f, 1.0f}, {1.0f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeGrid* node = NodeGrid::create();
        LiftTiles* effect = LiftTiles::create(1.0f, Size(1, 1));
        ActionInterval* wrapper = c.make(effect, 1.0f);
        ASSERT_NE(wrapper, nullptr);
        wrapper->startWithTarget(node);
        for (float t : c.times) {
            wrapper->update(t);
        }
        // Exact comparison works because these rates are exact in binary. It also proves one rate
        // per update: the accel-deccel curve climbs as 2t to 1 at half time and falls again, so
        // 0.25 and 0.75 both give 0.5.
        EXPECT_EQ(effect->rates, c.rates);
        EXPECT_FLOAT_EQ(tiled(node)->getTile(Vec2(0, 0)).bl.z, 1.0f); // the effect ran too
        ActionInterval* reversed = wrapper->reverse();
        ASSERT_NE(reversed, nullptr);
        // Dereferencing compares the dynamic types, so reversing an accelerating wrapper has to
        // yield another accelerating one, not a decelerating one.
        EXPECT_EQ(typeid(*reversed), typeid(*wrapper)); // the curve is not mirrored
    }
}

TEST_F(GridActionGLTest, ReverseStartsFromTheEndState) {
    NodeGrid* node = NodeGrid::create();
    ActionInterval* reversed = LiftTiles::create(1.0f, Size(1, 1))->reverse();
    ASSERT_NE(reversed, nullptr);
    reversed->startWithTarget(node);
    reversed->update(0.0f);
    // The reversed action hands 1 - t to the effect: at 0 the tile is fully lifted, and at 0.75 it
    // is down to 0.25.
    EXPECT_FLOAT_EQ(tiled(node)->getTile(Vec2(0, 0)).bl.z, 1.0f);
    reversed->update(0.75f);
    EXPECT_FLOAT_EQ(tiled(node)->getTile(Vec2(0, 0)).bl.z, 0.25f);
}

} // namespace
} // namespace tess::test
