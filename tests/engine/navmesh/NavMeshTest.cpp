// The navigation mesh loaded from generated tile-set and geometry files:
// what it builds against the same tiles in Detour directly, its path walk
// (through a door, over an off-mesh connection), the geometry rows it
// reads, and damaged files refused or cut short cleanly.
#include "engine/navmesh/NavMesh.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/navmesh/FastLZ.h"
#include "engine/navmesh/NavMeshUtils.h"
#include "tests/engine/navmesh/NavMeshFixture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace navmeshtest {

using namespace tess;
namespace fx = tess::test::navfixture;

// Each test loads a mesh with NavMesh::create from two files in a temporary home and measures it
// against Detour, run directly on the same generated tiles through DirectMesh. The fixture writes
// both files intact before a test begins, so a test of damaged input overwrites just the one it is
// about and loads again. Expected tile counts come from builtTiles on a DirectMesh and not from
// the number of records, and paths are compared with Detour's own corridor and straight path. This
// count is of filled slots: getMaxTiles gives the size of the slot array, and an empty slot has no
// header.
int builtTiles(const dtNavMesh* mesh) {
    int n = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) {
            ++n;
        }
    }
    return n;
}

class NavMeshTest : public tess::test::TempHomeTest {
protected:
    // A fatal failure here keeps the test body from running, so the bodies can take both files as
    // present and intact.
    void SetUp() override {
        tileSetPath = home.file("level.bin");
        geometryPath = home.file("level.gset");
        ASSERT_TRUE(fx::writeLevel(tileSetPath, geometryPath));
    }
    // A mesh from the two files, kept by the test.
    RefPtr<NavMesh> load() { return RefPtr<NavMesh>(NavMesh::create(tileSetPath, geometryPath)); }

    std::string tileSetPath;
    std::string geometryPath;
    // Constructed with the fixture, ahead of SetUp and the first load; as the last member it is
    // also the first one destroyed.
    AutoreleasePool pool;
};

// Height is left out, so step lengths and distances to corners do not depend on how the floor's y
// is sampled.
float horizontal(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST_F(NavMeshTest, LoadsTheTilesDetourBuildsFromTheSameLayers) {
    // The damage test further down indexes into the first tiles, and a set of fewer than three
    // would leave little to compare here.
    ASSERT_GE(fx::sharedTileSet().tiles.size(), 3u);
    auto mesh = load();
    ASSERT_NE(mesh.get(), nullptr);
    fx::DirectMesh direct(fx::sharedTileSet(), fx::linkTable());
    EXPECT_EQ(builtTiles(mesh->getDetourMesh()), builtTiles(direct.mesh));
    // Equal counts would also hold if both meshes came out empty; this floor rules that out.
    EXPECT_GE(builtTiles(mesh->getDetourMesh()), 3);
    EXPECT_EQ(mesh->getAgentSlots().size(), 128u);
    EXPECT_EQ(mesh->getObstacleSlots().size(), 128u);
    ASSERT_NE(mesh->getGeomData(), nullptr);
    EXPECT_EQ(mesh->getGeomData()->linkCount, 1);
    EXPECT_NE(mesh->getCrowd(), nullptr);
    EXPECT_NE(mesh->getNavMeshQuery(), nullptr);
    EXPECT_EQ(mesh->getTileSetPath(), tileSetPath);
    // Polygons came through the mesh process: walkable area 0, flags 1.
    const dtMeshTile* tile = nullptr;
    const dtNavMesh* detour = mesh->getDetourMesh();
    // The loop ends at the first tile that has polygons, because polys[0] below may be read only
    // where polyCount is above 0.
    for (int i = 0; i < detour->getMaxTiles() && !tile; ++i) {
        const dtMeshTile* t = detour->getTile(i);
        if (t && t->header && t->header->polyCount > 0) {
            tile = t;
        }
    }
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->polys[0].getArea(), 0);
    EXPECT_EQ(tile->polys[0].flags, 1);
}

// The start and the end lie on either side of the wall at x = 10 and share z = 2, while the door
// lies between z = 8 and z = 11, so the straight line is blocked and the path has to bend.
TEST_F(NavMeshTest, FindPathWalksThroughTheDoorInHalfUnitSteps) {
    auto mesh = load();
    ASSERT_NE(mesh.get(), nullptr);
    std::vector<Vec3> points;
    mesh->findPath(Vec3(2, 0, 2), Vec3(18, 0, 2), points);
    ASSERT_GT(points.size(), 10u);

    // Detour directly: the corridor and its straight path.
    fx::DirectMesh direct(fx::sharedTileSet(), fx::linkTable());
    const dtQueryFilter filter;
    // Half extents of the search box around a point: 2 to each side, 4 up and down.
    const float ext[3] = {2, 4, 2};
    const float s[3] = {2, 0, 2}, e[3] = {18, 0, 2};
    dtPolyRef sr = 0, er = 0;
    float sp[3], ep[3];
    // The points snapped to the mesh, sp and ep, are kept: the straight path runs between them,
    // and the ends of the walked path are compared with them, not with the raw s and e.
    direct.query->findNearestPoly(s, ext, &filter, &sr, sp);
    direct.query->findNearestPoly(e, ext, &filter, &er, ep);
    dtPolyRef corridor[256];
    int n = 0;
    ASSERT_TRUE(dtStatusSucceed(direct.query->findPath(sr, er, s, e, &filter, corridor, &n, 256)));
    float straight[32 * 3];
    int ns = 0;
    // The limit of 32 points matches the array of 32 * 3 floats; flags and references are not
    // needed, so null is passed for both.
    direct.query->findStraightPath(sp, ep, corridor, n, straight, nullptr, nullptr, &ns, 32, 0);
    ASSERT_GE(ns, 3) << "the wall bends the path";

    EXPECT_NEAR(points.front().x, sp[0], 1e-4);
    EXPECT_NEAR(points.front().z, sp[2], 1e-4);
    EXPECT_NEAR(points.back().x, ep[0], 1e-4);
    EXPECT_NEAR(points.back().z, ep[2], 1e-4);
    float walked = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const float step = horizontal(points[i - 1], points[i]);
        // The small allowance is for float rounding in a full step of 0.5.
        EXPECT_LE(step, 0.5f + 1e-3f) << i;
        walked += step;
        // The wall is crossed only in the door.
        if ((points[i - 1].x - 10) * (points[i].x - 10) <= 0) {
            // The product above is zero or less when the two points lie on opposite sides of x =
            // 10 or one lies on it: 9.8 and 10.2 give -0.2 * 0.2 = -0.04. The later point of such
            // a step must then have its z inside the door.
            EXPECT_GT(points[i].z, 8.0f);
            EXPECT_LT(points[i].z, 11.0f);
        }
    }
    // Close to Detour's own straight path: past every corner of it, and not
    // much longer.
    float straightLength = 0;
    for (int i = 1; i < ns; ++i) {
        // Each point takes three floats, so i * 3 - 3 and i * 3 - 1 are the x and z of the point
        // before. For i = 1 this is straight[3] - straight[0] and straight[5] - straight[2].
        straightLength += std::hypot(straight[i * 3] - straight[i * 3 - 3], straight[i * 3 + 2] - straight[i * 3 - 1]);
    }
    // Detour's straight path is the tightest line through the corridor, so a walk noticeably
    // shorter than it would have cut through a wall.
    EXPECT_GE(walked, straightLength - 0.01f);
    EXPECT_LE(walked, straightLength * 1.1f);
    // The first and the last point are the path's ends, already checked above; the loop takes the
    // corners between them.
    for (int i = 1; i + 1 < ns; ++i) {
        const Vec3 corner(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
        float best = 1e9f;
        for (const Vec3& p : points) {
            best = std::min(best, horizontal(p, corner));
        }
        // With steps of at most 0.5, a walk that really rounds a corner leaves a point within 0.6
        // of it.
        EXPECT_LT(best, 0.6f) << "corner " << i;
    }
}

TEST_F(NavMeshTest, FindPathCrossesTheOffMeshConnectionAndPairsItsStart) {
    auto mesh = load();
    ASSERT_NE(mesh.get(), nullptr);
    // Two marker entries far from the level show that findPath appends to the vector and does not
    // clear it. They also shift the indices: this call's points start at 2.
    std::vector<Vec3> points = {Vec3(-1, -1, -1), Vec3(-2, -2, -2)};
    mesh->findPath(Vec3(2, 0, 10), Vec3(25, 0, 10), points);
    ASSERT_GT(points.size(), 4u);
    EXPECT_EQ(points[0], Vec3(-1, -1, -1)) << "earlier entries stay in front";
    EXPECT_EQ(points[1], Vec3(-2, -2, -2));

    // The connection's start, then its end 5 units on, with nothing between.
    size_t jump = 0;
    // Starting at 3 makes points[2], the first point of this call, the earliest one measured from.
    // The marker at (-2, -2) is about 12.6 away from (2, 10) and would pass for the jump.
    for (size_t i = 3; i < points.size(); ++i) {
        // Ordinary steps are about half a unit and the connection spans 5, so a limit of 4 tells
        // the two apart.
        if (horizontal(points[i - 1], points[i]) > 4.0f) {
            jump = i;
            break;
        }
    }
    // Index 0 can stand for "not found", since the search begins at 3.
    ASSERT_NE(jump, 0u) << "no jump over the gap";
    EXPECT_NEAR(points[jump - 1].x, 19.0f, 0.02f);
    EXPECT_NEAR(points[jump - 1].z, 10.0f, 0.02f);
    EXPECT_NEAR(points[jump].x, 24.0f, 0.02f);
    EXPECT_NEAR(points[jump].z, 10.0f, 0.02f);
    // Points of this call up to the connection's start: an even number.
    EXPECT_EQ((jump - 2) % 2, 0u);
    EXPECT_NEAR(points.back().x, 25.0f, 0.01f);
    EXPECT_NEAR(points.back().z, 10.0f, 0.01f);

    // Detour agrees the island is reached only over the connection.
    fx::DirectMesh direct(fx::sharedTileSet(), fx::linkTable());
    // The same tiles with an empty connection table, as the counterpart to the linked mesh.
    fx::DirectMesh unlinked(fx::sharedTileSet(), GeomData());
    const dtQueryFilter filter;
    const float ext[3] = {2, 4, 2};
    const float s[3] = {2, 0, 10}, e[3] = {25, 0, 10};
    for (fx::DirectMesh* m : {&direct, &unlinked}) {
        dtPolyRef sr = 0, er = 0;
        // Just the polygon reference is wanted, so no snapped point is asked for.
        m->query->findNearestPoly(s, ext, &filter, &sr, nullptr);
        m->query->findNearestPoly(e, ext, &filter, &er, nullptr);
        dtPolyRef corridor[256];
        int n = 0;
        const dtStatus status = m->query->findPath(sr, er, s, e, &filter, corridor, &n, 256);
        // Detour's findPath still succeeds when the goal cannot be reached: it returns a corridor
        // to the closest polygon it found and sets the partial flag. That flag is expected for the
        // unlinked mesh and must be absent for the linked one.
        EXPECT_EQ((status & DT_PARTIAL_RESULT) != 0, m == &unlinked);
    }
}

TEST_F(NavMeshTest, WithoutTheConnectionThePathStopsAtTheGap) {
    // A geometry file without a single connection row is accepted and gives a link count of 0,
    // whereas a file of zero bytes is refused, as a later test checks.
    ASSERT_TRUE(fx::writeFile(geometryPath, std::string("# nothing but comments\nx 1 2 3\n")));
    auto mesh = load();
    ASSERT_NE(mesh.get(), nullptr);
    EXPECT_EQ(mesh->getGeomData()->linkCount, 0);
    std::vector<Vec3> points;
    mesh->findPath(Vec3(2, 0, 10), Vec3(25, 0, 10), points);
    // An unreachable goal still yields a path: it leads as far as the near side of the gap, which
    // the connection would have crossed from x = 19 to x = 24.
    ASSERT_FALSE(points.empty());
    EXPECT_LT(points.back().x, 20.0f);
}

TEST_F(NavMeshTest, FindPathFarFromTheMeshAppendsNothing) {
    auto mesh = load();
    ASSERT_NE(mesh.get(), nullptr);
    // With one entry already present, a final size of 1 shows both that nothing was added and that
    // the list was not emptied.
    std::vector<Vec3> points = {Vec3(1, 2, 3)};
    mesh->findPath(Vec3(100, 0, 100), Vec3(5, 0, 5), points);
    mesh->findPath(Vec3(5, 0, 5), Vec3(5, 10, 5), points); // 10 above: beyond the 4 of the box
    EXPECT_EQ(points.size(), 1u);
}

TEST_F(NavMeshTest, ReadsConnectionRowsAsWritten) {
    std::string many;
    // The first value of each row is its own number, so the value found in a slot tells which row
    // was stored there.
    for (int i = 0; i < 300; ++i) {
        many += "c " + std::to_string(i) + " 0 0 1 0 1 0.5 1 0 1\n";
    }
    // The row's values are the start x y z, the end x y z, the radius, the direction, the area and
    // the flags. The fields from firstX on describe the first stored connection and are looked at
    // only when count is above 0.
    const struct Case {
        const char* what;
        std::string text;
        int count;
        float firstX, radius;
        // Direction and area keep their low 8 bits and flags the low 16: 257 becomes 1, 258
        // becomes 2 and 65537 becomes 1.
        int dir, area, flags;
    } cases[] = {
        {"blank lines, spaces, carriage returns and tabs", "\n   \n\r\n\t\tc 1 0 2 3 0 4 0.6 1 0 1\r\n\n \t \n",
         1, 1, 0.6f, 1, 0, 1},
        {"eight values: area and flags 0", "c 0 0 0 1 0 1 0.5 1", 1, 0, 0.5f, 1, 0, 0},
        {"seven values: one way", "c 7 0 0 1 0 1 0.5\n", 1, 7, 0.5f, 0, 0, 0},
        {"fewer than seven values: skipped", "c 1 2 3 4 5 6\nc 9 0 0 1 0 1 0.25 0 3 5\n", 1, 9, 0.25f, 0, 3, 5},
        {"low bits kept", "c 1 0 0 1 0 1 1 257 258 65537\n", 1, 1, 1, 1, 2, 1},
        {"only rows starting with c", "v 1 2 3\nf 1 2 3\n# c 1 2 3\n", 0, 0, 0, 0, 0, 0},
        {"the 257th row on ignored", many, 256, 0, 0.5f, 1, 0, 1},
        // 520 characters: the row is cut at 511 and the rest read as a row
        // of its own, which does not start with c.
        {"a long row is cut", "c 2 0 0 1 0 1 0.5 1 0 1" + std::string(497, ' ') + "x\n", 1, 2, 0.5f, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the geometry file changes from case to case; the tile set stays as SetUp wrote it.
        ASSERT_TRUE(fx::writeFile(geometryPath, c.text));
        auto mesh = load();
        ASSERT_NE(mesh.get(), nullptr);
        const GeomData* g = mesh->getGeomData();
        // The count is asserted first, because the values of slot 0 mean nothing if the number of
        // rows read is wrong.
        ASSERT_EQ(g->linkCount, c.count);
        if (c.count > 0) {
            EXPECT_EQ(g->linkEnds[0], c.firstX);
            EXPECT_EQ(g->linkRadii[0], c.radius);
            EXPECT_EQ(g->linkDirs[0], c.dir);
            EXPECT_EQ(g->linkAreas[0], c.area);
            EXPECT_EQ(g->linkFlags[0], c.flags);
        }
        if (c.count == 256) {
            // Each connection has six floats in linkEnds, so 255 * 6 is the start x of the last
            // slot. The value 255 shows that the first 256 rows were kept, not the last.
            EXPECT_EQ(g->linkEnds[255 * 6], 255.0f);
        }
    }
}

// A copy of the generated file with one change.
std::vector<unsigned char> edited(std::vector<unsigned char> bytes, size_t offset, int32_t value) {
    // The value is copied in as raw bytes because the offset need not be aligned for an int32_t.
    // The caller must keep offset + 4 within the vector. As bytes was passed by value, the
    // caller's copy stays intact.
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
    return bytes;
}

TEST_F(NavMeshTest, RefusesADamagedHeaderOrAMissingFile) {
    const std::vector<unsigned char> good = fx::tileSetBytes(fx::sharedTileSet());
    // The edit helper takes an integer, so a float field is overwritten with the bit pattern of
    // its value; this one is for the fields set to 0.
    float zero = 0;
    int32_t zeroBits;
    std::memcpy(&zeroBits, &zero, sizeof(zeroBits));
    const struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"magic", edited(good, 0, 0x54534555)},
        {"version 2", edited(good, 4, 2)},
        {"shorter than the header", std::vector<unsigned char>(good.begin(), good.begin() + 91)},
        {"empty", {}},
        {"tile count beyond the maximum", edited(good, 8, NavMesh::kMaxTiles + 1)},
        {"negative tile count", edited(good, 8, -1)},
        {"mesh tile maximum 0", edited(good, 32, 0)},
        {"mesh tile maximum huge", edited(good, 32, 1 << 30)},
        {"tile width 0", edited(good, 24, zeroBits)},
        {"cache cell size 0", edited(good, 52, zeroBits)},
        {"cache tile cells 0", edited(good, 60, 0)},
        {"cache tile cells beyond a layer", edited(good, 64, 256)},
        {"cache tile maximum huge", edited(good, 84, 1 << 30)},
        {"obstacle maximum huge", edited(good, 88, 1 << 30)},
        {"walkable climb of a billion cells", edited(good, 76, 0x4E6E6B28)},
        {"walkable radius far under a cell", edited(good, 72, 0x3219999A)},
        {"walkable radius 0", edited(good, 72, zeroBits)},
        {"negative obstacle maximum", edited(good, 88, -5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The geometry file is still the good one from SetUp, so a refusal can only come from the
        // tile set.
        ASSERT_TRUE(fx::writeFile(tileSetPath, c.bytes));
        EXPECT_EQ(NavMesh::create(tileSetPath, geometryPath), nullptr);
    }
    // The good tile set has to be back first; otherwise the bytes of the last case would cause the
    // refusals below, whichever file was missing.
    ASSERT_TRUE(fx::writeFile(tileSetPath, good));
    EXPECT_EQ(NavMesh::create(home.file("missing.bin"), geometryPath), nullptr);
    EXPECT_EQ(NavMesh::create(tileSetPath, home.file("missing.gset")), nullptr);
    ASSERT_TRUE(fx::writeFile(geometryPath, std::string()));
    EXPECT_EQ(NavMesh::create(tileSetPath, geometryPath), nullptr) << "an empty geometry file";
}

// Two kinds of damage are told apart. A record whose header cannot be used ends the reading, and
// the tiles before it stay. A record that is well framed but has a bad body loses its own tile
// only. In neither kind does the load itself fail.
TEST_F(NavMeshTest, ADamagedTileListKeepsTheTilesBeforeTheDamage) {
    const std::vector<unsigned char> good = fx::tileSetBytes(fx::sharedTileSet());
    ASSERT_GE(fx::sharedTileSet().tiles.size(), 3u);
    // Offsets of the records.
    std::vector<size_t> records;
    size_t at = sizeof(NavTileSetHeader);
    for (const auto& tile : fx::sharedTileSet().tiles) {
        // The running offset starts after the file header and moves on by one record header and
        // one tile body, so records[i] is where record i begins.
        records.push_back(at);
        at += sizeof(NavTileRecordHeader) + tile.size();
    }
    // Counts what Detour builds from the first tiles of the set. A layer does not have to yield a
    // mesh tile, so the number of records alone would not do as an expectation.
    auto tilesOf = [&](size_t first) {
        fx::TileSet part = fx::sharedTileSet();
        part.tiles.resize(first);
        fx::DirectMesh direct(part, fx::linkTable());
        return builtTiles(direct.mesh);
    };
    const int all = tilesOf(fx::sharedTileSet().tiles.size());
    // Sets the tile count in the file header and cuts the file to keep bytes, so that the count
    // and the content can disagree.
    auto withCount = [&](int32_t count, size_t keep) {
        std::vector<unsigned char> b = edited(good, 8, count);
        b.resize(keep);
        return b;
    };
    std::vector<unsigned char> corrupt = good;
    // The second tile's compressed grid (after its layer header) turned to junk.
    for (size_t i = records[1] + 8 + sizeof(dtTileCacheLayerHeader); i < records[2]; ++i) {
        corrupt[i] = 0xFF;
    }
    // Within a record the reference is at +0, the body size at +4 and the body at +8. Damage to
    // the header of records[2] therefore leaves tilesOf(2), while a bad body in records[0] takes
    // away just tilesOf(1) - tilesOf(0), the share of the first layer.
    const struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int tiles;
    } cases[] = {
        {"count says 10, three records held", withCount(10, records[3]), tilesOf(3)},
        {"body size 0 in the middle", edited(good, records[2] + 4, 0), tilesOf(2)},
        {"negative body size", edited(good, records[1] + 4, -8), tilesOf(1)},
        {"body size beyond the file", edited(good, records[1] + 4, 1 << 19), tilesOf(1)},
        {"body size beyond the maximum", edited(good, records[1] + 4, NavMesh::kMaxTileBodyBytes + 1), tilesOf(1)},
        {"reference 0", edited(good, records[2], 0), tilesOf(2)},
        {"cut inside a record header", std::vector<unsigned char>(good.begin(), good.begin() + records[2] + 5),
         tilesOf(2)},
        {"not a layer", edited(good, records[0] + 8, 0x12345678), all - (tilesOf(1) - tilesOf(0))},
        {"no tiles at all", withCount(0, good.size()), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fx::writeFile(tileSetPath, c.bytes));
        auto mesh = load();
        ASSERT_NE(mesh.get(), nullptr);
        EXPECT_EQ(builtTiles(mesh->getDetourMesh()), c.tiles);
    }
    // A layer whose connections do not hold together (a cell joined to one
    // outside the grid, a one-sided joint) is refused before the tile
    // builder sees it; the others load.
    FastLZCompressor compressor;
    // Unpacks the second tile, lets the edit change its grids and packs it again. The result is a
    // stream that decodes properly and is wrong only in its content, so the refusal cannot come
    // from the decompressor.
    auto withLayerEdit = [&](const std::function<void(int w, int h, unsigned char* areas, unsigned char* cons)>& edit) {
        fx::TileSet damaged = fx::sharedTileSet();
        std::vector<unsigned char>& tile = damaged.tiles[1];
        dtTileCacheLayerHeader lh;
        std::memcpy(&lh, tile.data(), sizeof(lh));
        const int cells = lh.width * lh.height;
        // Three grids of one byte per cell follow one another, with the areas second and the
        // connections third. For a layer of 48 by 48 the areas start at 2304 and the connections
        // at 4608.
        std::vector<unsigned char> grids(static_cast<size_t>(cells) * 3);
        int n = 0;
        EXPECT_TRUE(dtStatusSucceed(compressor.decompress(tile.data() + sizeof(lh),
                                                          static_cast<int>(tile.size() - sizeof(lh)), grids.data(),
                                                          cells * 3, &n)));
        edit(lh.width, lh.height, grids.data() + cells, grids.data() + 2 * cells);
        std::vector<unsigned char> packed(static_cast<size_t>(fastlz_bound(cells * 3)));
        compressor.compress(grids.data(), cells * 3, packed.data(), static_cast<int>(packed.size()), &n);
        // The layer header stays as it was. Only the n bytes actually produced are appended, not
        // the whole packing buffer, whose unused end would otherwise become part of the stream.
        tile.resize(sizeof(lh));
        tile.insert(tile.end(), packed.begin(), packed.begin() + n);
        // The whole set is written out anew, because the packed tile may have changed its length
        // and the later records then move.
        return fx::tileSetBytes(damaged);
    };
    // What remains when the second layer contributes nothing: the full count less the tiles that
    // layer adds.
    const int withoutSecond = all - (tilesOf(2) - tilesOf(1));
    const struct LayerCase {
        const char* what;
        std::vector<unsigned char> bytes;
    } layerCases[] = {
        {"joined to a cell outside", withLayerEdit([](int w, int h, unsigned char* areas, unsigned char* cons) {
             for (int y = 0; y < h; ++y) {
                 // Index y * w is the first cell of row y. The edit needs a cell with an area, and
                 // one such cell is enough.
                 if (areas[y * w]) {
                     cons[y * w] |= 1; // towards x - 1 from the first column
                     return;
                 }
             }
             (void)w;
         })},
        {"joined one way", withLayerEdit([](int w, int h, unsigned char* areas, unsigned char* cons) {
             for (int i = 0; i < w * h; ++i) {
                 // Bit 4 joins a cell to the one at x + 1 and bit 1 to the one at x - 1, so a
                 // proper joint sets bit 4 here and bit 1 in cell i + 1.
                 if (areas[i] && (cons[i] & 4)) {
                     // Clearing bit 1 leaves the neighbour's other joints alone: a value of 5
                     // becomes 4. Cell i still points right, so the joint is now one-sided.
                     cons[i + 1] &= static_cast<unsigned char>(~1); // its right neighbour forgets it
                     return;
                 }
             }
         })},
    };
    for (const LayerCase& c : layerCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fx::writeFile(tileSetPath, c.bytes));
        auto damagedMesh = load();
        ASSERT_NE(damagedMesh.get(), nullptr);
        EXPECT_EQ(builtTiles(damagedMesh->getDetourMesh()), withoutSecond);
    }

    // A tile whose grid does not decode builds nothing; the others load.
    ASSERT_TRUE(fx::writeFile(tileSetPath, corrupt));
    auto mesh = load();
    ASSERT_NE(mesh.get(), nullptr);
    // The same loss as for a refused layer: the record's framing is intact, so reading goes on to
    // the tiles after it.
    EXPECT_EQ(builtTiles(mesh->getDetourMesh()), all - (tilesOf(2) - tilesOf(1)));
}

} // namespace navmeshtest
