// Tiled grid effects at their start, middle and end: which tiles are on,
// shrunk, off or moved, the random ones' seeding, and what a node grid
// shows through them (saved under test-artifacts).
#include "engine/2d/ActionTiledGrid.h"

#include "engine/2d/Grid.h"
#include "engine/2d/Layer.h"
#include "engine/2d/NodeGrid.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// Drives tiled grid effects by calling update with chosen times, rather than letting them run, and
// checks the tiles they leave behind. A tile is classed by comparing its corners exactly with the
// grid's original tile and then with a default quad, and the fixture can count a class over the
// whole grid. An effect must be started before it is updated, since starting it gives the node the
// grid that is read afterwards. The last test instead draws coloured quadrants through the effects
// and reads pixels back.
bool sameQuad(const Quad3& a, const Quad3& b) {
    return a.bl == b.bl && a.br == b.br && a.tl == b.tl && a.tr == b.tr;
}

// Shrunk is what remains when a tile is neither at its original place nor collapsed, so a tile
// that was only moved gets it too.
enum class State { On, Off, Shrunk };

State stateOf(TiledGrid3D* grid, int i, int j) {
    const Quad3 tile = grid->getTile(Vec2(i, j));
    if (sameQuad(tile, grid->getOriginalTile(Vec2(i, j)))) {
        return State::On;
    }
    // A tile that is off has its four corners on one and the same point, so it covers no area.
    return sameQuad(tile, Quad3()) ? State::Off : State::Shrunk;
}

class GridEffectGLTest : public DirectorGLTest {
protected:
    // Starts the effect on a fresh node grid and answers the grid.
    TiledGrid3D* start(Action* effect) {
        // Nothing retains this node, so it lasts until the autorelease pool is drained; the tests
        // that use start draw no frame.
        node = NodeGrid::create();
        effect->startWithTarget(node);
        // The cast gives null when the effect installed no grid or one of another kind, which is
        // what the null checks in the tests catch.
        return dynamic_cast<TiledGrid3D*>(node->getGrid());
    }
    int count(TiledGrid3D* grid, State state) {
        int n = 0;
        const Size size = grid->getGridSize();
        for (int i = 0; i < size.width; ++i) {
            for (int j = 0; j < size.height; ++j) {
                n += stateOf(grid, i, j) == state ? 1 : 0;
            }
        }
        return n;
    }
    NodeGrid* node = nullptr;
};

TEST_F(GridEffectGLTest, FadeOutsSweepAcrossTheGrid) {
    FadeOutTRTiles* tr = FadeOutTRTiles::create(1.0f, Size(4, 6));
    TiledGrid3D* grid = start(tr);
    ASSERT_NE(grid, nullptr);
    tr->update(0.0f);
    EXPECT_EQ(count(grid, State::On), 24);
    tr->update(0.5f);
    // The sweep starts at the lower left, so half-way the nearest tile is gone while the farthest
    // has not been touched.
    EXPECT_EQ(stateOf(grid, 0, 0), State::Off);
    EXPECT_EQ(stateOf(grid, 3, 5), State::On);
    // For tile (3, 5) the ratio is (3 + 5) / 10 = 0.8, and its sixth power is about 0.26: between
    // 0, which is off, and 1, which is on. The last tile therefore never quite vanishes.
    tr->update(1.0f);
    EXPECT_EQ(stateOf(grid, 3, 5), State::Shrunk); // ((4 + 6 - 2) / 10)^6 < 1
    const Quad3 far = grid->getTile(Vec2(3, 5));
    EXPECT_GT(far.bl.x, grid->getOriginalTile(Vec2(3, 5)).bl.x);

    FadeOutUpTiles* up = FadeOutUpTiles::create(1.0f, Size(4, 6));
    grid = start(up);
    up->update(0.25f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stateOf(grid, i, 0), State::Off);
    }
    // The time must be late enough for the top row to have begun shrinking; a full tile would
    // still have its lower edge in the original place.
    up->update(0.9f);
    const Quad3 shrunk = grid->getTile(Vec2(2, 5));
    EXPECT_EQ(shrunk.bl.x, grid->getOriginalTile(Vec2(2, 5)).bl.x); // vertical only
    EXPECT_GT(shrunk.bl.y, grid->getOriginalTile(Vec2(2, 5)).bl.y);

    for (FadeOutTRTiles* fade : {static_cast<FadeOutTRTiles*>(FadeOutBLTiles::create(1.0f, Size(4, 6))),
                                 static_cast<FadeOutTRTiles*>(FadeOutDownTiles::create(1.0f, Size(4, 6)))}) {
        // The variable outlives the loop, so the counts after it read the grid of the last effect
        // in the list, the downward one. The order of the list matters for that.
        grid = start(fade);
        fade->update(0.5f);
        EXPECT_EQ(stateOf(grid, 0, 0), State::On);
        fade->update(1.0f);
        EXPECT_EQ(stateOf(grid, 0, 0), State::On);
    }
    // Down keeps row 0 and turns everything else off at the end.
    EXPECT_EQ(count(grid, State::On), 4);
    // One kept row of 4 columns and five rows of 4 make 4 + 20 = 24, so no tile is left half
    // shrunk.
    EXPECT_EQ(count(grid, State::Off), 20);
}

TEST_F(GridEffectGLTest, TurnOffTilesSwitchesItsShareOfTheOrder) {
    struct Case {
        float t;
        int off;
    };
    TurnOffTiles* effect = TurnOffTiles::create(1.0f, Size(4, 6));
    TiledGrid3D* grid = start(effect);
    ASSERT_NE(grid, nullptr);
    // The share is cut down to whole tiles: 24 x 0.99 = 23.76 gives 23. The last case steps back
    // from 1 to 0.25, so tiles already off must be switched on again.
    for (const Case& c : {Case{0.0f, 0}, Case{0.5f, 12}, Case{0.99f, 23}, Case{1.0f, 24}, Case{0.25f, 6}}) {
        SCOPED_TRACE(c.t);
        effect->update(c.t);
        EXPECT_EQ(count(grid, State::Off), c.off);
        EXPECT_EQ(count(grid, State::On), 24 - c.off);
    }
}

TEST_F(GridEffectGLTest, ShuffleRepeatsItsSeedAndPermutesTheTiles) {
    // Runs a new effect on a new node to its end and lists each tile's lower left corner, x then
    // y, column by column.
    auto endPositions = [this](unsigned int seed, const Size& size) {
        ShuffleTiles* effect = ShuffleTiles::create(1.0f, size, seed);
        TiledGrid3D* grid = start(effect);
        effect->update(1.0f);
        std::vector<float> corners;
        for (int i = 0; i < size.width; ++i) {
            for (int j = 0; j < size.height; ++j) {
                corners.push_back(grid->getTile(Vec2(i, j)).bl.x);
                corners.push_back(grid->getTile(Vec2(i, j)).bl.y);
            }
        }
        return corners;
    };
    const std::vector<float> first = endPositions(7, Size(2, 3));
    EXPECT_EQ(endPositions(7, Size(2, 3)), first);
    // Every cell is someone's destination.
    std::vector<std::pair<float, float>> cells;
    for (size_t k = 0; k < first.size(); k += 2) {
        cells.emplace_back(first[k], first[k + 1]);
    }
    // Sorting drops which tile went where and leaves only the set of places. The 32 point column
    // step is whole, so x stays exact and truncated rows cannot upset the order.
    std::sort(cells.begin(), cells.end());
    // Steps of 32 by 21.33 points; the moves are truncated to whole points.
    const std::vector<std::pair<float, float>> expected = {{0, 0}, {0, 21}, {0, 42}, {32, 0}, {32, 21}, {32, 42}};
    ASSERT_EQ(cells.size(), expected.size());
    for (size_t k = 0; k < cells.size(); ++k) {
        // A tile that stays in the top row keeps 42.67, and one that drops a row from there lands
        // on 42.67 - 21 = 21.67, both within 1 of the expected value.
        EXPECT_NEAR(cells[k].first, expected[k].first, 1.0f);
        EXPECT_NEAR(cells[k].second, expected[k].second, 1.0f);
    }

    // One tile: one number drawn, the tile stays.
    std::srand(3);
    // The first number is thrown away and the second remembered. After the same seed the effect
    // has to use up exactly one number for the next call to give the remembered one.
    std::rand();
    const int afterOne = std::rand();
    std::srand(3);
    EXPECT_EQ(endPositions(ShuffleTiles::kNoReseed, Size(1, 1)), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(std::rand(), afterOne);
}

TEST_F(GridEffectGLTest, ShakeAndShatterWithoutRangeMoveNothing) {
    for (bool shatter : {false, true}) {
        SCOPED_TRACE(shatter);
        TiledGrid3DAction* effect = shatter ? static_cast<TiledGrid3DAction*>(ShatteredTiles3D::create(1, Size(3, 2), 0, true))
                                            : static_cast<TiledGrid3DAction*>(ShakyTiles3D::create(1, Size(3, 2), 0, true));
        TiledGrid3D* grid = start(effect);
        std::srand(11);
        // This is the first number after the seed. Getting it again after the update proves that a
        // range of 0 draws nothing at all.
        const int next = std::rand();
        std::srand(11);
        effect->update(0.5f);
        EXPECT_EQ(count(grid, State::On), 6);
        EXPECT_EQ(std::rand(), next);
    }
    // With a range the tiles move by whole points inside it; shattered once.
    ShatteredTiles3D* shattered = ShatteredTiles3D::create(1, Size(3, 2), 4, false);
    TiledGrid3D* grid = start(shattered);
    shattered->update(0.1f);
    const Quad3 moved = grid->getTile(Vec2(1, 1));
    const Quad3 original = grid->getOriginalTile(Vec2(1, 1));
    for (float d : {moved.bl.x - original.bl.x, moved.tr.y - original.tr.y}) {
        EXPECT_GE(d, -4.0f);
        EXPECT_LT(d, 4.0f);
        // Going through int and back leaves only whole numbers unchanged.
        EXPECT_EQ(d, static_cast<float>(static_cast<int>(d)));
    }
    EXPECT_EQ(moved.bl.z, 0.0f);
    // The second update must not draw new offsets, or the tiles would jitter instead of staying
    // where they were thrown.
    shattered->update(0.9f);
    EXPECT_TRUE(sameQuad(grid->getTile(Vec2(1, 1)), moved));
}

TEST_F(GridEffectGLTest, SplitsWavesAndJumps) {
    SplitRows* rows = SplitRows::create(1.0f, 3);
    TiledGrid3D* grid = start(rows);
    ASSERT_NE(grid, nullptr);
    rows->update(1.0f);
    EXPECT_EQ(grid->getTile(Vec2(0, 0)).bl.x, -kWidth);
    EXPECT_EQ(grid->getTile(Vec2(0, 1)).bl.x, kWidth);
    // Row 2 goes left like row 0, and its right edge starts at kWidth, so it ends at kWidth -
    // kWidth = 0.
    EXPECT_EQ(grid->getTile(Vec2(0, 2)).tr.x, 0.0f);

    SplitCols* cols = SplitCols::create(1.0f, 3);
    grid = start(cols);
    cols->update(0.5f);
    EXPECT_EQ(grid->getTile(Vec2(1, 0)).bl.y, kHeight / 2);
    EXPECT_EQ(grid->getTile(Vec2(2, 0)).bl.y, -kHeight / 2);

    JumpTiles3D* jump = JumpTiles3D::create(1.0f, Size(2, 2), 2, 30);
    grid = start(jump);
    jump->update(0.0f);
    EXPECT_EQ(grid->getTile(Vec2(0, 0)).bl.z, 0.0f);
    // Tile (1, 0) swings against tile (0, 0), half a turn apart on a sine. The sine of pi is only
    // nearly 0 in floating point, hence the tolerance.
    EXPECT_NEAR(grid->getTile(Vec2(1, 0)).bl.z, 0.0f, 1e-4f);
    jump->update(0.125f); // a quarter of a jump: full height, opposite ways
    EXPECT_FLOAT_EQ(grid->getTile(Vec2(0, 0)).bl.z, 30.0f);
    EXPECT_FLOAT_EQ(grid->getTile(Vec2(0, 1)).bl.z, -30.0f);

    WavesTiles3D* waves = WavesTiles3D::create(1.0f, Size(2, 2), 1, 10);
    grid = start(waves);
    waves->setAmplitudeRate(0.5f);
    waves->update(0.25f);
    // A quarter of the single wave is its crest, so the height is the amplitude times the rate: 10
    // x 0.5 = 5.
    EXPECT_FLOAT_EQ(grid->getTile(Vec2(0, 0)).tr.z, 5.0f);
    // A clone starts at the full rate and does not take over the 0.5 set above.
    EXPECT_EQ(waves->clone()->getAmplitudeRate(), 1.0f);
}

// Quadrants red, green, blue and white drawn through each effect.
TEST_F(GridEffectGLTest, PicturesAtStartMiddleAndEnd) {
    struct Case {
        const char* name;
        // A factory, not a ready effect: an effect made with the table would be released when the
        // frames of an earlier case drain the pool.
        std::function<ActionInterval*()> make;
        Rgba middleAt16x16; // lower left quadrant, mid-way
        Rgba endAt16x16;
    };
    const Rgba red{255, 0, 0, 255};
    const Rgba black{0, 0, 0, 255};
    // Rgba{} means no expectation, as the checks skip a colour whose alpha is 0. With 4 x 4 tiles
    // of 16 points, pixel (16, 16) lies in tile (1, 1), not in the corner tile (0, 0) that the
    // fade to the bottom left keeps to the end.
    const std::vector<Case> cases = {
        {"fade-tr", [] { return FadeOutTRTiles::create(1, Size(4, 4)); }, black, black},
        {"fade-bl", [] { return FadeOutBLTiles::create(1, Size(4, 4)); }, red, black},
        {"turn-off", [] { return TurnOffTiles::create(1, Size(4, 4)); }, Rgba{}, black},
        {"split-cols", [] { return SplitCols::create(1, 2); }, Rgba{}, black},
        {"shuffle", [] { return ShuffleTiles::create(1, Size(2, 2), 5); }, Rgba{}, Rgba{}},
    };
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeGrid* grid = NodeGrid::create();
        const Color4B colours[4] = {Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255), Color4B(0, 0, 255, 255),
                                    Color4B(255, 255, 255, 255)};
        for (int q = 0; q < 4; ++q) {
            LayerColor* layer = LayerColor::create(colours[q], kWidth / 2, kHeight / 2);
            // The remainder picks the column and the quotient the row: 0 is lower left, 1 lower
            // right, 2 upper left and 3 upper right.
            layer->setPosition((q % 2) * kWidth / 2, (q / 2) * kHeight / 2);
            grid->addChild(layer);
        }
        scene->addChild(grid);
        ActionInterval* effect = c.make();
        effect->retain(); // frames drain the autorelease pool
        effect->startWithTarget(grid);
        const std::pair<float, const char*> moments[] = {{0.0f, "start"}, {0.5f, "middle"}, {1.0f, "end"}};
        for (const auto& [t, moment] : moments) {
            effect->update(t);
            frame();
            ASSERT_TRUE(window->savePNG(artifact(std::string("grid-effect-") + c.name + "-" + moment + ".png")));
            if (t == 0.0f) {
                EXPECT_EQ(window->pixelAt(16, 16), red);
            } else if (t == 0.5f && c.middleAt16x16.a) {
                EXPECT_EQ(window->pixelAt(16, 16), c.middleAt16x16);
            } else if (t == 1.0f && c.endAt16x16.a) {
                EXPECT_EQ(window->pixelAt(16, 16), c.endAt16x16);
            }
        }
        effect->stop();
        effect->release();
        // The scene is shared by all cases, so a node left in it would show in the next case's
        // pictures.
        grid->removeFromParent();
    }
}

} // namespace
} // namespace tess::test
