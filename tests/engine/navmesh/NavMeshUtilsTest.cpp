// The navigation helpers: the bump allocator, the tile compressor's size and
// capacity rules, the mesh process, the range test, and the corridor and
// steering functions on a generated level.
#include "engine/navmesh/NavMeshUtils.h"

#include "engine/navmesh/FastLZ.h"
#include "tests/engine/navmesh/NavMeshFixture.h"

#include <recastnavigation/DetourNavMeshBuilder.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace navutilstest {

using namespace tess;
using tess::test::navfixture::DirectMesh;

// Here the helpers are called one by one, without a NavMesh. The allocator, the compressor, the
// mesh process, the range test and the corridor merge get plain buffers and made-up polygon
// numbers. The steering and shortcut functions need real polygons: their fixture builds a
// DirectMesh, finds polygons by position and hands the helpers corridors made from them. Results
// are checked against Detour's own output or against values worked out by hand, with weight on
// limits such as full buffers, exact distances and corridors at capacity.
TEST(LinearAllocatorTest, HandsOutTheBufferOnceBetweenResets) {
    LinearAllocator allocator(32000);
    EXPECT_EQ(allocator.getCapacity(), 32000);
    void* all = allocator.alloc(32000);
    ASSERT_NE(all, nullptr);
    // A full allocator answers with null; it does not grow or start again by itself.
    EXPECT_EQ(allocator.alloc(1), nullptr);
    allocator.reset();
    // Read after the reset, the peak still reports the 32000 bytes handed out before it.
    EXPECT_EQ(allocator.getPeakBytes(), 32000);
    // Blocks follow each other unaligned; free gives nothing back.
    auto* a = static_cast<unsigned char*>(allocator.alloc(3));
    auto* b = static_cast<unsigned char*>(allocator.alloc(5));
    EXPECT_EQ(b, a + 3);
    allocator.free(a);
    // The count stays at 3 + 5 = 8 although the first block was freed. That leaves 32000 - 8 =
    // 31992 bytes for the next request.
    EXPECT_EQ(allocator.getUsedBytes(), 8);
    EXPECT_EQ(allocator.alloc(31992), b + 5); // ends exactly at the end
    EXPECT_EQ(allocator.alloc(1), nullptr);
}

TEST(FastLZCompressorTest, MaxCompressedSizeIsTheSinglePrecisionProductTruncated) {
    FastLZCompressor compressor;
    // The factor 1.05 has no exact float and is stored slightly too small. For 100 the product
    // stays just under 105 and is cut to 104, while for 1000 and 20 it rounds up to the whole
    // number before the cut. 27648 gives about 29030.4 and so 29030.
    const struct {
        int in, out;
    } cases[] = {{1000, 1050}, {100, 104}, {0, 0}, {20, 21}, {9216 * 3, 29030}};
    for (const auto& c : cases) {
        EXPECT_EQ(compressor.maxCompressedSize(c.in), c.out) << c.in;
    }
}

TEST(FastLZCompressorTest, CompressFailsWhenTheStreamOutgrowsTheCapacity) {
    FastLZCompressor compressor;
    // A fixed seed gives the same bytes on every run, so the sizes below do not vary.
    std::mt19937 rng(7);
    std::vector<unsigned char> random(100);
    for (auto& b : random) {
        b = static_cast<unsigned char>(rng());
    }
    // 10 random bytes take 11 as literals; the promise is 10.
    std::vector<unsigned char> out(200, 0xEE);
    int size = -1;
    ASSERT_EQ(compressor.maxCompressedSize(10), 10);
    // The capacity passed is the promised 10 although the buffer holds 200, so an overrun would
    // land in memory the test can inspect.
    const int capacity = compressor.maxCompressedSize(10);
    EXPECT_TRUE(dtStatusFailed(compressor.compress(random.data(), 10, out.data(), capacity, &size)));
    // The buffer was filled with 0xEE: index 0 shows that writing never began, and index 10 is the
    // first byte past the capacity.
    EXPECT_EQ(out[0], 0xEE) << "nothing written on failure";
    EXPECT_EQ(out[10], 0xEE);

    // With room the stream is written and decodes back.
    ASSERT_TRUE(dtStatusSucceed(compressor.compress(random.data(), 100, out.data(), 200, &size)));
    EXPECT_LE(size, 200);
    std::vector<unsigned char> back(100);
    int backSize = 0;
    ASSERT_TRUE(dtStatusSucceed(compressor.decompress(out.data(), size, back.data(), 100, &backSize)));
    EXPECT_EQ(backSize, 100);
    EXPECT_EQ(back, random);

    // A repetitive input fits its promise easily.
    std::vector<unsigned char> zeros(9216, 0);
    // Sized by the promise alone, 9676 bytes for 9216.
    std::vector<unsigned char> packed(static_cast<size_t>(compressor.maxCompressedSize(9216)));
    ASSERT_TRUE(dtStatusSucceed(
        compressor.compress(zeros.data(), 9216, packed.data(), static_cast<int>(packed.size()), &size)));
    EXPECT_LT(size, 400);
}

TEST(FastLZCompressorTest, DecompressFailsOnADamagedStream) {
    FastLZCompressor compressor;
    std::vector<unsigned char> input(500);
    for (size_t i = 0; i < input.size(); ++i) {
        // A pattern that repeats every 7 bytes compresses into back references, so the stream
        // under test has more than literals in it.
        input[i] = static_cast<unsigned char>(i % 7);
    }
    std::vector<unsigned char> packed(600);
    int size = 0;
    ASSERT_TRUE(dtStatusSucceed(compressor.compress(input.data(), 500, packed.data(), 600, &size)));
    std::vector<unsigned char> out(500);
    int outSize = -1;
    // The length is how much of the stream is handed over and the room is how much output is
    // allowed. Each case differs from a valid call in one of the two: a byte less input, a byte
    // less room, or no input.
    struct Case {
        const char* what;
        int length;
        int room;
    } cases[] = {{"cut short", size - 1, 500}, {"no room", size, 499}, {"empty", 0, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(dtStatusFailed(compressor.decompress(packed.data(), c.length, out.data(), c.room, &outSize)));
        // The size was -1 before the first call, so the 0 is written by the failing call and not
        // left over.
        EXPECT_EQ(outSize, 0);
    }
    // A match reaching back before the start.
    const unsigned char farBack[] = {0x00, 'a', 0x20, 0x10};
    EXPECT_TRUE(dtStatusFailed(compressor.decompress(farBack, 4, out.data(), 500, &outSize)));
}

// The process rewrites the two arrays in place and points the tile's parameters at the connection
// table.
TEST(MeshProcessTest, WalkableAreasBecomeAreaZeroWithFlagOneAndTheTileGetsEveryConnection) {
    GeomData links = tess::test::navfixture::linkTable();
    MeshProcess process(&links);
    dtNavMeshCreateParams params{};
    // This tells the process how many entries of the two arrays belong to the tile.
    params.polyCount = 4;
    unsigned char areas[4] = {63, 0, 5, 63};
    unsigned short flags[4] = {0, 0, 7, 0};
    process.process(&params, areas, flags);
    // 63 is Detour's walkable area for tile-cache layers; it becomes 0 and gets flag 1, and so
    // does an area that is 0 already. Area 5 is neither, so it keeps its value and its flags of 7.
    const unsigned char wantAreas[4] = {0, 0, 5, 0};
    const unsigned short wantFlags[4] = {1, 1, 7, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(areas[i], wantAreas[i]) << i;
        EXPECT_EQ(flags[i], wantFlags[i]) << i;
    }
    // These compare addresses, not contents: the parameters refer to the table's own arrays, so
    // the table has to outlive their use.
    EXPECT_EQ(params.offMeshConVerts, links.linkEnds);
    EXPECT_EQ(params.offMeshConRad, links.linkRadii);
    EXPECT_EQ(params.offMeshConFlags, links.linkFlags);
    EXPECT_EQ(params.offMeshConAreas, links.linkAreas);
    EXPECT_EQ(params.offMeshConDir, links.linkDirs);
    EXPECT_EQ(params.offMeshConUserID, links.linkUserIds);
    EXPECT_EQ(params.offMeshConCount, 1);
}

TEST(InRangeTest, ComparesHorizontalDistanceAndHeightStrictly) {
    const float o[3] = {0, 0, 0};
    const struct {
        float q[3];
        float radius, height;
        bool in;
    } cases[] = {
        {{0, 0, 0}, 0, 1, false},    // radius 0: never
        {{0.3f, 0, 0.4f}, 0.5f, 1, false}, // exactly on the circle
        {{0.3f, 0, 0.39f}, 0.5f, 1, true},
        {{0, 1, 0}, 0.5f, 1, false}, // exactly the height
        {{0, -0.99f, 0}, 0.5f, 1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inRange(o, c.q, c.radius, c.height), c.in) << c.q[0] << "," << c.q[1] << "," << c.q[2];
    }
}

// The visited list runs from the old position to the new one. The merge finds the furthest
// corridor polygon that was visited, drops what comes before it and puts the polygons visited
// after it in front, in reverse. With A B C D and a visit of A X Y, the shared polygon is A, and Y
// X goes ahead of it.
TEST(FixupCorridorTest, MergesTheVisitedPolygons) {
    // The merge only compares references, so plain numbers will do; they start at 1 because 0 is
    // Detour's null reference.
    enum : uint32_t { A = 1, B, C, D, X, Y };
    const struct {
        const char* what;
        std::vector<uint32_t> corridor;
        int capacity;
        std::vector<uint32_t> visited;
        std::vector<uint32_t> want;
    } cases[] = {
        {"moved on along the corridor", {A, B, C, D}, 8, {A, B, C}, {C, D}},
        {"stepped off and back", {A, B, C, D}, 8, {A, X, Y}, {Y, X, A, B, C, D}},
        {"nothing in common", {A, B}, 8, {X, Y}, {A, B}},
        {"the tail cut at capacity", {A, B, C, D}, 4, {A, X, Y}, {Y, X, A, B}},
        // More visited polygons than the corridor holds: the last ones, never
        // a negative size.
        {"visited beyond capacity", {A, B}, 3, {A, X, Y, D, C}, {C, D, Y}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> corridor = c.corridor;
        // The merged corridor can be longer than the one passed in, as when 4 entries become 6, so
        // the buffer is enlarged to the capacity first. The call still gets the original length.
        corridor.resize(static_cast<size_t>(std::max<int>(c.capacity, static_cast<int>(corridor.size()))));
        const int n = fixupCorridor(corridor.data(), static_cast<int>(c.corridor.size()), c.capacity,
                                    c.visited.data(), static_cast<int>(c.visited.size()));
        ASSERT_GE(n, 0);
        // When nothing is shared the corridor comes back as it was, hence the larger of the two
        // sizes as the bound.
        ASSERT_LE(n, std::max(c.capacity, static_cast<int>(c.corridor.size())));
        // Entries past n are padding or leftovers and are not compared.
        EXPECT_EQ(std::vector<uint32_t>(corridor.begin(), corridor.begin() + n), c.want);
    }
}

class NavCorridorTest : public ::testing::Test {
protected:
    // Returns the polygon closest to a position, and 0 when the search box holds none; the snapped
    // point is copied out only on request.
    dtPolyRef nearest(float x, float y, float z, float* onMesh = nullptr) {
        const float p[3] = {x, y, z};
        const float ext[3] = {2, 4, 2};
        dtPolyRef ref = 0;
        float q[3];
        mesh.query->findNearestPoly(p, ext, &filter, &ref, q);
        if (onMesh) {
            std::memcpy(onMesh, q, sizeof(q));
        }
        return ref;
    }
    DirectMesh mesh{tess::test::navfixture::sharedTileSet(), tess::test::navfixture::linkTable()};
    dtQueryFilter filter;
};

TEST_F(NavCorridorTest, SteerTargetPassesOverPointsTooCloseButNotAConnection) {
    float from[3];
    float to[3];
    const dtPolyRef a = nearest(2, 0, 2, from);
    const dtPolyRef b = nearest(18, 0, 2, to);
    dtPolyRef corridor[256];
    int n = 0;
    mesh.query->findPath(a, b, from, to, &filter, corridor, &n, 256);
    ASSERT_GT(n, 0);
    // Room for three points, and three is also the limit passed to findStraightPath below, so that
    // its output can be matched with the corners the helper reports.
    float straight[9];
    unsigned char flags[3];
    dtPolyRef polys[3];
    int ns = 0;
    mesh.query->findStraightPath(from, to, corridor, n, straight, flags, polys, &ns, 3, 0);
    ASSERT_GE(ns, 2);

    float steer[3];
    uint8_t steerFlags = 0;
    uint32_t steerPoly = 0;
    float corners[9];
    int cornerCount = 0;
    // The first straight-path point is the start itself: passed over.
    ASSERT_TRUE(getSteerTarget(mesh.query, from, to, 0.01f, corridor, n, steer, steerFlags, steerPoly, corners,
                               &cornerCount));
    EXPECT_EQ(cornerCount, ns);
    // Indices 3 to 5 are the second straight-path point. The target takes its x and z from there
    // but its height from the start position, as the next check shows.
    EXPECT_EQ(steer[0], straight[3]);
    EXPECT_EQ(steer[1], from[1]);
    EXPECT_EQ(steer[2], straight[5]);
    EXPECT_EQ(steerFlags, flags[1]);
    EXPECT_EQ(steerPoly, polys[1]);
    // Every point within reach: no target.
    EXPECT_FALSE(getSteerTarget(mesh.query, from, to, 1000.0f, corridor, n, steer, steerFlags, steerPoly, nullptr,
                                nullptr));

    // Right next to the connection's start, the connection is still the target.
    float near[3];
    float island[3];
    // 18.995 is 0.005 short of the connection's start at 19 and so within the reach of 0.01. An
    // ordinary point that close would be passed over.
    const dtPolyRef c = nearest(18.995f, 0, 10, near);
    const dtPolyRef d = nearest(25, 0, 10, island);
    mesh.query->findPath(c, d, near, island, &filter, corridor, &n, 256);
    ASSERT_GT(n, 0);
    ASSERT_TRUE(getSteerTarget(mesh.query, near, island, 0.01f, corridor, n, steer, steerFlags, steerPoly, nullptr,
                               nullptr));
    EXPECT_TRUE(steerFlags & DT_STRAIGHTPATH_OFFMESH_CONNECTION);
    EXPECT_NEAR(steer[0], 19.0f, 0.01f);
    EXPECT_NEAR(steer[2], 10.0f, 0.01f);
}

TEST_F(NavCorridorTest, ShortcutsDropADetourToANeighbour) {
    const dtPolyRef a = nearest(5, 0, 5);
    ASSERT_NE(a, 0u);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    ASSERT_TRUE(dtStatusSucceed(mesh.mesh->getTileAndPolyByRef(a, &tile, &poly)));
    std::vector<dtPolyRef> neighbours;
    // A polygon's links form a list through next that ends at DT_NULL_LINK; links with reference 0
    // lead nowhere and are left out.
    for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
        if (tile->links[k].ref) {
            neighbours.push_back(tile->links[k].ref);
        }
    }
    ASSERT_FALSE(neighbours.empty());
    // Two references that are no neighbours of A (nor A itself).
    std::vector<dtPolyRef> others;
    // More places than needed are tried, because which polygon covers a place depends on how
    // Detour divides the floor, and two places may share one.
    const float candidates[][3] = {{25, 0, 7}, {25, 0, 13}, {18, 0, 18}, {18, 0, 2}};
    for (const float* p : candidates) {
        const dtPolyRef r = nearest(p[0], p[1], p[2]);
        // A candidate must exist, must not be A or one of its neighbours, and must not be taken
        // already. A neighbour among them would give the second corridor below something to cut.
        if (r && r != a && std::find(neighbours.begin(), neighbours.end(), r) == neighbours.end() &&
            std::find(others.begin(), others.end(), r) == others.end()) {
            others.push_back(r);
        }
    }
    ASSERT_GE(others.size(), 2u);
    const dtPolyRef b = others[0], c = others[1], n = neighbours[0];

    uint32_t corridor[4] = {a, b, c, n};
    // The neighbour of A stands at index 3, so A can step to it directly. The two entries between
    // them go, and the length falls from 4 to 2.
    ASSERT_EQ(fixupShortcuts(corridor, 4, mesh.query), 2);
    EXPECT_EQ(corridor[0], a);
    EXPECT_EQ(corridor[1], n);

    // Only the second entry touches A: nothing to cut.
    uint32_t unchanged[4] = {a, n, b, c};
    // A neighbour at index 1 is simply the next step, and neither b nor c touches A, so the length
    // and the order stay.
    EXPECT_EQ(fixupShortcuts(unchanged, 4, mesh.query), 4);
    EXPECT_EQ(unchanged[1], n);
    // Too short, or a first polygon that does not resolve.
    uint32_t two[2] = {a, n};
    EXPECT_EQ(fixupShortcuts(two, 2, mesh.query), 2);
    uint32_t bogus[3] = {0xFFFFFF0u, b, n};
    // Without a tile and polygon for the first reference there are no links to look through, so
    // the corridor keeps its length.
    EXPECT_EQ(fixupShortcuts(bogus, 3, mesh.query), 3);
}

} // namespace navutilstest
