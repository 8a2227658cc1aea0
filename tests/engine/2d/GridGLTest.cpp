// Grids: their meshes and accessors, the grid sizes they refuse, and a node
// grid drawing its subtree through an undeformed and a deformed tiled grid.
#include "engine/2d/Grid.h"

#include "engine/2d/Layer.h"
#include "engine/2d/NodeGrid.h"
#include "engine/base/Scheduler.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::test {
namespace {

// Checks grids from the inside out: which sizes are refused, what vertices, indices and texture
// rows a grid holds, how its accessors treat bad positions, and what a node grid finally puts on
// the screen. All but the last test work on grid objects alone and draw no frame. The drawing test
// takes the picture without a grid as its reference and compares later frames with it, so it
// depends on the flat projection chosen in the set-up.
class GridGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the next line already uses the director.
        DirectorGLTest::SetUp();
        director->setProjection(Director::Projection::_2D);
    }
};

// Copies a stretch of the index array into a vector, so that a mismatch prints its numbers. The
// bare pointer carries no length, so the caller must stay inside the 6 indices of each tile.
std::vector<uint16_t> indices(const uint16_t* array, int from, int count) {
    return std::vector<uint16_t>(array + from, array + from + count);
}

TEST_F(GridGLTest, RefusesEmptyFractionalAndOversizedGrids) {
    test::LogCapture::expectBrokenPrecondition("Grid: ");
    struct Case {
        const char* name;
        Size size;
        bool tiled;
        bool made;
    };
    // Indices have 16 bits, so a mesh can address 65536 vertices. Tiles have 4 of their own: 128 x
    // 128 x 4 = 65536 just fits, 16385 x 4 = 65540 does not. A continuous grid shares its points
    // and has one more than its cells each way: 256 x 256 = 65536 fits, 257 x 256 = 65792 does
    // not.
    const std::vector<Case> cases = {
        {"no columns", Size(0, 4), true, false},
        {"no rows", Size(4, 0), false, false},
        {"negative", Size(-2, 3), true, false},
        {"fractional", Size(2.5f, 3), false, false},
        {"one tile", Size(1, 1), true, true},
        {"most tiles", Size(128, 128), true, true},
        {"one tile too many", Size(16385, 1), true, false},
        {"tiles past 16 bits", Size(129, 128), true, false},
        {"most points", Size(255, 255), false, true},
        {"points past 16 bits", Size(256, 255), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps an earlier refusal from being counted again.
        LogCapture log;
        GridBase* grid = c.tiled ? static_cast<GridBase*>(TiledGrid3D::create(c.size))
                                 : static_cast<GridBase*>(Grid3D::create(c.size));
        EXPECT_EQ(grid != nullptr, c.made);
        bool asserted = false;
        for (const std::string& line : log.lines()) {
            // Searching backwards from position 0 can only match at the very start of the line, so
            // this is a prefix test.
            asserted = asserted || line.rfind("Assert failed: Grid: ", 0) == 0;
        }
        EXPECT_EQ(asserted, !c.made);
    }
}

TEST_F(GridGLTest, TiledMeshCornersIndicesAndTextureRows) {
    // The 64 x 64 window gives a 64 x 64 texture; the grid covers it.
    TiledGrid3D* one = TiledGrid3D::create(Size(1, 1));
    ASSERT_NE(one, nullptr);
    // Two triangles make a tile, and they share the diagonal between vertices 1 and 2.
    EXPECT_EQ(indices(one->getIndices(), 0, 6), (std::vector<uint16_t>{0, 1, 2, 1, 2, 3}));
    const Quad3 tile = one->getTile(Vec2(0, 0));
    EXPECT_EQ(tile.bl, Vec3(0, 0, 0));
    EXPECT_EQ(tile.br, Vec3(64, 0, 0));
    EXPECT_EQ(tile.tl, Vec3(0, 64, 0));
    EXPECT_EQ(tile.tr, Vec3(64, 64, 0));
    EXPECT_FLOAT_EQ(one->getTexCoordinates()[1], 0.0f); // bottom left v

    // Tiles are numbered column by column; a rectangle moves the mesh.
    TiledGrid3D* grid = TiledGrid3D::create(Size(2, 3), Rect(10, 20, 40, 30));
    ASSERT_NE(grid, nullptr);
    // The step is the rectangle's size over the grid's: 40 / 2 = 20 and 30 / 3 = 10. Tile (1, 2)
    // thus begins at 10 + 20 = 30 and 20 + 2 x 10 = 40.
    EXPECT_EQ(grid->getStep(), Vec2(20, 10));
    const Quad3 corner = grid->getTile(Vec2(1, 2));
    EXPECT_EQ(corner.bl, Vec3(30, 40, 0));
    EXPECT_EQ(corner.tr, Vec3(50, 50, 0));
    // With 3 rows to a column, tile (1, 2) has number 1 x 3 + 2 = 5. Its indices start at 6 x 5 =
    // 30 and its vertices at 4 x 5 = 20.
    EXPECT_EQ(indices(grid->getIndices(), 6 * 5, 6), (std::vector<uint16_t>{20, 21, 22, 21, 22, 23}));

    // Flipping mirrors the rows; the same value leaves a deformation alone.
    Quad3 moved = corner;
    moved.bl.z = 5;
    grid->setTile(Vec2(1, 2), moved);
    grid->setTextureFlipped(false);
    EXPECT_FLOAT_EQ(grid->getTile(Vec2(1, 2)).bl.z, 5.0f);
    EXPECT_FLOAT_EQ(grid->getOriginalTile(Vec2(1, 2)).bl.z, 0.0f);
    one->setTextureFlipped(true);
    EXPECT_FLOAT_EQ(one->getTexCoordinates()[1], 1.0f);
    // A real change of the flag builds the mesh anew, so the depth of 5 set on the tile is lost.
    grid->setTextureFlipped(true);
    EXPECT_FLOAT_EQ(grid->getTile(Vec2(1, 2)).bl.z, 0.0f);
}

TEST_F(GridGLTest, ContinuousMeshSharesCornersAndReusesOnCount) {
    Grid3D* grid = Grid3D::create(Size(2, 1));
    ASSERT_NE(grid, nullptr);
    // The 3 x 2 points are numbered up each column: 0 and 1, 2 and 3, 4 and 5. The second cell
    // therefore lies between 2, 3, 4 and 5, and shares 2 and 3 with the first.
    EXPECT_EQ(indices(grid->getIndices(), 6, 6), (std::vector<uint16_t>{2, 4, 3, 4, 5, 3}));
    EXPECT_EQ(grid->getVertex(Vec2(2, 1)), Vec3(64, 64, 0));
    EXPECT_EQ(grid->getVertex(Vec2(1, 0)), Vec3(32, 0, 0));

    grid->setVertex(Vec2(1, 1), Vec3(30, 60, 2));
    grid->reuse(); // count 0: the originals stay
    EXPECT_EQ(grid->getOriginalVertex(Vec2(1, 1)), Vec3(32, 64, 0));
    grid->setReuseGrid(2);
    // With a count above 0 the deformed points become the new originals, and the count falls by
    // one, from 2 to 1.
    grid->reuse();
    EXPECT_EQ(grid->getOriginalVertex(Vec2(1, 1)), Vec3(30, 60, 2));
    EXPECT_EQ(grid->getReuseGrid(), 1);
}

TEST_F(GridGLTest, AccessorsRefuseFractionalAndOutsidePositions) {
    TiledGrid3D* tiled = TiledGrid3D::create(Size(2, 2));
    Grid3D* grid = Grid3D::create(Size(2, 2));
    ASSERT_NE(tiled, nullptr);
    ASSERT_NE(grid, nullptr);
    LogCapture log;
    const Quad3 refused = tiled->getTile(Vec2(1.5f, 0));
    EXPECT_TRUE(log.contains("Assert failed: Numbers must be integers"));
    EXPECT_EQ(refused.tr, Vec3(0, 0, 0));
    Quad3 far{};
    far.tr = Vec3(9, 9, 9);
    tiled->setTile(Vec2(2, 0), far); // one past the last column
    // A 2 x 2 grid has 3 points each way, so row 2 is the last valid one here although it would be
    // outside for a tile.
    grid->setVertex(Vec2(0, 3), Vec3(9, 9, 9));
    EXPECT_TRUE(log.contains("Assert failed: Grid: position outside the grid"));
    EXPECT_EQ(grid->getVertex(Vec2(0, 2)), Vec3(0, 64, 0));
    EXPECT_EQ(tiled->getTile(Vec2(1, 1)).tr, Vec3(64, 64, 0));
}

// Red left half, blue right half, drawn through a node grid.
TEST_F(GridGLTest, NodeGridDrawsThroughItsTiles) {
    Scene* scene = Scene::create();
    NodeGrid* node = NodeGrid::create();
    scene->addChild(node);
    node->addChild(LayerColor::create(Color4B(255, 0, 0, 255), kWidth / 2, kHeight));
    LayerColor* right = LayerColor::create(Color4B(0, 0, 255, 255), kWidth / 2, kHeight);
    right->setPosition(kWidth / 2, 0);
    // The target is drawn through the node without becoming its child, which is why its parent is
    // still null after the frame.
    node->setTarget(right);
    director->runWithScene(scene);

    frame();
    const std::vector<Rgba> plain = window->readPixels();
    EXPECT_EQ(window->pixelAt(16, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(window->pixelAt(48, 32), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(right->getParent(), nullptr);

    TiledGrid3D* grid = TiledGrid3D::create(Size(2, 2));
    ASSERT_NE(grid, nullptr);
    node->setGrid(grid);
    // The grid takes part in drawing only while it is active; switching it off at the end brings
    // back the plain picture although the tile is still displaced.
    grid->setActive(true);
    frame();
    ASSERT_TRUE(window->savePNG(artifact("grid-node-undeformed.png")));
    EXPECT_EQ(window->readPixels(), plain);

    // The lower right tile slides over the lower left one (tiles are drawn
    // column by column, so it lies on top) and leaves its place empty.
    Quad3 tile = grid->getTile(Vec2(1, 0));
    // All four corners move by 32, the width of one tile, so the tile keeps its shape and its
    // piece of the picture.
    for (Vec3* corner : {&tile.bl, &tile.br, &tile.tl, &tile.tr}) {
        corner->x -= 32;
    }
    grid->setTile(Vec2(1, 0), tile);
    frame();
    ASSERT_TRUE(window->savePNG(artifact("grid-node-tile-moved.png")));
    EXPECT_EQ(window->pixelAt(16, 16), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(window->pixelAt(48, 16), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(window->pixelAt(16, 48), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(window->pixelAt(48, 48), (Rgba{0, 0, 255, 255}));

    grid->setActive(false);
    frame();
    EXPECT_EQ(window->readPixels(), plain);
}

} // namespace
} // namespace tess::test
