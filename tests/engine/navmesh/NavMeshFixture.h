// Navigation fixtures made at test time: a small level rasterised with
// Recast into tile-cache layers (compressed by the engine's FastLZ
// compressor), written as the tile-set and geometry files the mesh loads,
// and the same tiles set up in Detour directly as the reference.
//
// The level (y up, floor at y = 0): a floor 20 x 20 split by a wall at
// x = 10 with one door (z 8 to 11), and an island x 23 to 27, z 6 to 14,
// that only an off-mesh connection from (19, 0, 10) to (24, 0, 10) reaches.
// Cells of 0.3, tiles of 48 cells: 2 x 2 tiles.
#pragma once

#include "engine/navmesh/NavMesh.h"
#include "engine/navmesh/NavMeshUtils.h"
#include "tests/support/ScratchFolder.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace tess::test::navfixture {

// Turns a handful of boxes and planes into compressed navigation tiles, and offers them both as
// files for the engine and as a live Detour mesh. Geometry goes through Recast once per tile and
// comes out as layers in a TileSet; tileSetBytes() lays that set out as a file, while DirectMesh
// loads it without the engine's loader. Both sides start from one set, so a difference in their
// answers comes from the code that uses the tiles. The constants below feed the file headers as
// well as the Recast steps, which keeps the two in agreement.
constexpr float kCellSize = 0.3f;
constexpr float kCellHeight = 0.2f;
// One tile covers 48 * 0.3 = 14.4 units. Tile cache layer headers store sizes in cells as single
// bytes, so this must stay below 256.
constexpr int kTileCells = 48;
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentRadius = 0.6f;
constexpr float kAgentClimb = 0.9f;
constexpr float kMaxError = 1.3f;
// Sets how many tiles the mesh and cache reserve and also how many layers are kept for each tile;
// the two uses must agree, or there would be more layers than places.
constexpr int kLayersPerTile = 4;

// The connection row of the geometry file: two-way, area 0, flags 1.
inline const char* kLinkRow = "c 19.0 0.0 10.0 24.0 0.0 10.0 0.5 1 0 1\n";

// A triangle soup: three floats to a vertex and three vertex indices to a triangle. The bounds are
// fixed, not computed, so geometry added outside them would be lost; they reach from below the
// floor at 0 to above the wall tops at 2.5.
struct Level {
    std::vector<float> verts;
    std::vector<int> tris;
    float bmin[3] = {0, -1, 0};
    float bmax[3] = {28, 3, 20};

    // Returns the index of the vertex just added: the first call leaves 3 floats, and 3 / 3 - 1 =
    // 0. Equal corners are stored again, not merged.
    int vertex(float x, float y, float z) {
        verts.insert(verts.end(), {x, y, z});
        return static_cast<int>(verts.size() / 3) - 1;
    }
    // A quad in the plane y = height facing up.
    void floor(float x0, float z0, float x1, float z1, float height) {
        const int a = vertex(x0, height, z0), b = vertex(x1, height, z0), c = vertex(x1, height, z1),
                  d = vertex(x0, height, z1);
        // The winding makes the normals point up as long as x0 < x1 and z0 < z1. Turned round, the
        // quad would face down and Recast would not mark it walkable.
        tris.insert(tris.end(), {a, d, c, a, c, b});
    }
    // A block from the floor up to height: its top and four sides.
    void block(float x0, float z0, float x1, float z1, float height) {
        floor(x0, z0, x1, z1, height);
        const float xs[4] = {x0, x1, x1, x0}, zs[4] = {z0, z0, z1, z1};
        // The sides are what makes a block solid. Under the top alone there would be 2.5 units of
        // headroom, more than the 2.0 an agent needs, and the floor below would stay open. Their
        // normals are level, so they are too steep to walk on whichever way they wind.
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const int a = vertex(xs[i], 0, zs[i]), b = vertex(xs[j], 0, zs[j]), c = vertex(xs[j], height, zs[j]),
                      d = vertex(xs[i], height, zs[i]);
            tris.insert(tris.end(), {a, b, c, a, c, d});
        }
    }
};

// The door is 3 units wide and loses the agent's radius of 0.6 on both sides, which leaves a
// passage of about 1.8. The island lies at the floor's height, but no surface spans the 3 units
// between them.
inline Level makeLevel() {
    Level level;
    level.floor(0, 0, 20, 20, 0);
    level.block(9.7f, 0, 10.3f, 8, 2.5f);
    level.block(9.7f, 11, 10.3f, 20, 2.5f);
    level.floor(23, 6, 27, 14, 0);
    return level;
}

// The header's numTiles must equal the length of tiles; buildTileSet() sets it last, when the
// count is known.
struct TileSet {
    NavTileSetHeader header{};
    std::vector<std::vector<unsigned char>> tiles; // compressed layers
};

// Smallest power of two not below v: 16 gives 16, 17 gives 32, and anything up to 1 gives 1. The
// shift limits v to 2^30.
inline int nextPow2(int v) {
    int p = 1;
    while (p < v) {
        p <<= 1;
    }
    return p;
}

// Base-two logarithm rounded down: 16 and 31 both give 4, and anything below 2 gives 0.
inline int ilog2(int v) {
    int r = 0;
    while ((1 << (r + 1)) <= v) {
        ++r;
    }
    return r;
}

inline TileSet buildTileSet(const Level& level, int maxObstacles = 128) {
    TileSet set;
    const float tileSize = kTileCells * kCellSize;
    // With tiles of 14.4 units, 28 / 14.4 and 20 / 14.4 both round up to 2. Four tiles of four
    // layers give maxTiles = 16.
    const int tilesX = static_cast<int>(std::ceil((level.bmax[0] - level.bmin[0]) / tileSize));
    const int tilesZ = static_cast<int>(std::ceil((level.bmax[2] - level.bmin[2]) / tileSize));
    const int maxTiles = nextPow2(tilesX * tilesZ * kLayersPerTile);

    NavTileSetHeader& h = set.header;
    h.magic = NavMesh::kTileSetMagic;
    h.version = NavMesh::kTileSetVersion;
    std::memcpy(h.meshParams.orig, level.bmin, sizeof(level.bmin));
    h.meshParams.tileWidth = tileSize;
    h.meshParams.tileHeight = tileSize;
    h.meshParams.maxTiles = maxTiles;
    // Detour packs salt, tile and polygon numbers into one 32-bit reference. 16 tiles take 4 bits,
    // which leaves 22 - 4 = 18 for polygons and 10 for the salt.
    h.meshParams.maxPolys = 1 << (22 - ilog2(maxTiles));
    // The cache and the mesh must share one origin, or a tile's coordinates would mean different
    // places in each.
    std::memcpy(h.cacheParams.orig, level.bmin, sizeof(level.bmin));
    h.cacheParams.cs = kCellSize;
    h.cacheParams.ch = kCellHeight;
    h.cacheParams.width = kTileCells;
    h.cacheParams.height = kTileCells;
    h.cacheParams.walkableHeight = kAgentHeight;
    h.cacheParams.walkableRadius = kAgentRadius;
    h.cacheParams.walkableClimb = kAgentClimb;
    h.cacheParams.maxSimplificationError = kMaxError;
    h.cacheParams.maxTiles = maxTiles;
    h.cacheParams.maxObstacles = maxObstacles;

    // Recast wants these in cells, while the header above keeps world units. Height and radius
    // round up and the climb rounds down, so rounding never lets an agent through where it does
    // not fit: 10, 4 and 2 cells.
    const int walkableHeight = static_cast<int>(std::ceil(kAgentHeight / kCellHeight));
    const int walkableClimb = static_cast<int>(std::floor(kAgentClimb / kCellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(kAgentRadius / kCellSize));
    // Erosion and the filters look at neighbouring cells, so each tile is built with a margin of 2
    // + 3 = 5 cells, 58 across in all. Without it the edges between tiles would be treated as the
    // edges of the world.
    const int border = walkableRadius + 3;
    const int cells = kTileCells + border * 2;
    const int nverts = static_cast<int>(level.verts.size() / 3);
    const int ntris = static_cast<int>(level.tris.size() / 3);

    rcContext ctx(false);
    FastLZCompressor compressor;
    for (int tz = 0; tz < tilesZ; ++tz) {
        for (int tx = 0; tx < tilesX; ++tx) {
            // The margin widens the box on x and z only: the second tile along x runs from 14.4 -
            // 1.5 = 12.9 to 28.8 + 1.5 = 30.3.
            float bmin[3] = {level.bmin[0] + tx * tileSize - border * kCellSize, level.bmin[1],
                             level.bmin[2] + tz * tileSize - border * kCellSize};
            float bmax[3] = {level.bmin[0] + (tx + 1) * tileSize + border * kCellSize, level.bmax[1],
                             level.bmin[2] + (tz + 1) * tileSize + border * kCellSize};
            rcHeightfield* solid = rcAllocHeightfield();
            rcCreateHeightfield(&ctx, *solid, cells, cells, bmin, bmax, kCellSize, kCellHeight);
            // Zero is Recast's unwalkable area. The marking step only raises triangles flatter
            // than 45 degrees and leaves the others as they are, so the zeros are needed.
            std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
            rcMarkWalkableTriangles(&ctx, 45.0f, level.verts.data(), nverts, level.tris.data(), ntris, areas.data());
            rcRasterizeTriangles(&ctx, level.verts.data(), nverts, level.tris.data(), areas.data(), ntris, *solid,
                                 walkableClimb);
            // The ledge filter has to follow this one, which can make spans walkable again that
            // the ledge filter had ruled out.
            rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *solid);
            rcCompactHeightfield* chf = rcAllocCompactHeightfield();
            rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *chf);
            rcFreeHeightField(solid);
            // Takes the agent's radius off the walkable area, so that paths can treat the agent as
            // a point. It must come before the layers are cut, because they copy the areas.
            rcErodeWalkableArea(&ctx, walkableRadius, *chf);
            rcHeightfieldLayerSet* layers = rcAllocHeightfieldLayerSet();
            // Passing the border here trims the margin off again, so the layers are back to 48
            // cells a side.
            rcBuildHeightfieldLayers(&ctx, *chf, border, walkableHeight, *layers);
            rcFreeCompactHeightfield(chf);
            for (int i = 0; i < layers->nlayers && i < kLayersPerTile; ++i) {
                const rcHeightfieldLayer& layer = layers->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                // Detour's tile grid calls its second axis y; in this level that is z.
                header.ty = tz;
                header.tlayer = i;
                std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
                std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int size = 0;
                if (dtStatusSucceed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas,
                                                          layer.cons, &data, &size))) {
                    // The compressed layer comes from Detour's allocator, so it is copied into the
                    // set and given back with dtFree, not delete. A layer that fails to build is
                    // left out and not counted.
                    set.tiles.emplace_back(data, data + size);
                    dtFree(data);
                }
            }
            rcFreeHeightfieldLayerSet(layers);
        }
    }
    set.header.numTiles = static_cast<int32_t>(set.tiles.size());
    return set;
}

// The level's tiles, built once per program.
inline const TileSet& sharedTileSet() {
    // Built on the first call and then shared by reference, so users must copy what they hand over
    // to Detour; DirectMesh does.
    static const TileSet set = buildTileSet(makeLevel());
    return set;
}

// The tile-set file: the header, then each tile's record.
inline std::vector<unsigned char> tileSetBytes(const TileSet& set) {
    std::vector<unsigned char> out(sizeof(NavTileSetHeader));
    std::memcpy(out.data(), &set.header, sizeof(set.header));
    // References count from 1, because Detour uses 0 for no tile.
    uint32_t ref = 1;
    for (const auto& tile : set.tiles) {
        // Records and header are written as raw memory, so the bytes fit a reader that was built
        // with the same struct layout.
        NavTileRecordHeader record{ref++, static_cast<int32_t>(tile.size())};
        const auto* p = reinterpret_cast<const unsigned char*>(&record);
        out.insert(out.end(), p, p + sizeof(record));
        out.insert(out.end(), tile.begin(), tile.end());
    }
    return out;
}

// A new folder for programs without a test home (fuzzers, benchmarks),
// removed with what it holds when the program exits
// (tests/support/ScratchFolder.h); aborts when none can be made.
inline std::string scratchFolder(const std::string& prefix) {
    // The full qualification is needed: the bare name would find this function again and recurse
    // without end.
    std::string folder = tess::test::scratchFolder(prefix);
    if (folder.empty()) {
        std::abort();
    }
    return folder;
}

inline bool writeFile(const std::string& path, const std::string& bytes) {
    // If the file cannot be opened, the stream is already in a failed state, the write does
    // nothing and the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    // Built from a range and not from a C string, so zero bytes inside a tile survive.
    return writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// Writes the level's two files (the geometry file holding the connection).
inline bool writeLevel(const std::string& tileSetPath, const std::string& geometryPath) {
    // The geometry file is written only if the tile set was.
    return writeFile(tileSetPath, tileSetBytes(sharedTileSet())) &&
           writeFile(geometryPath, std::string("# the door level\n") + kLinkRow);
}

// The same tiles in Detour directly, with the same plug-ins and
// connections: the reference the engine's answers are checked against.
struct DirectMesh {
    // The tile cache keeps plain pointers to the allocator, the compressor and process, and
    // process points at links. They must therefore outlive the cache, which the destructor frees
    // before the members go.
    GeomData links;
    LinearAllocator allocator{NavMesh::kTileAllocatorBytes};
    FastLZCompressor compressor;
    MeshProcess process{&links};
    dtNavMesh* mesh = nullptr;
    dtTileCache* cache = nullptr;
    dtNavMeshQuery* query = nullptr;

    DirectMesh(const TileSet& set, const GeomData& connections) : links(connections) {
        mesh = dtAllocNavMesh();
        mesh->init(&set.header.meshParams);
        cache = dtAllocTileCache();
        cache->init(&set.header.cacheParams, &allocator, &compressor, &process);
        for (const auto& tile : set.tiles) {
            // DT_COMPRESSEDTILE_FREE_DATA makes the cache release the tile with dtFree, so it gets
            // its own dtAlloc copy and the shared set stays untouched.
            auto* body = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
            std::memcpy(body, tile.data(), tile.size());
            dtCompressedTileRef ref = 0;
            cache->addTile(body, static_cast<int>(tile.size()), DT_COMPRESSEDTILE_FREE_DATA, &ref);
            // The reference stays 0 when the cache does not take the tile, and there is then
            // nothing to build.
            if (ref) {
                cache->buildNavMeshTile(ref, mesh);
            }
        }
        query = dtAllocNavMeshQuery();
        query->init(mesh, NavMesh::kMaxQueryNodes);
    }
    ~DirectMesh() {
        dtFreeNavMeshQuery(query);
        dtFreeTileCache(cache);
        dtFreeNavMesh(mesh);
    }
    // A copy would hold the same three Detour objects and free them a second time.
    DirectMesh(const DirectMesh&) = delete;
    DirectMesh& operator=(const DirectMesh&) = delete;

    // Runs the tile cache until every queued obstacle change is applied.
    void settle() {
        // One update rebuilds at most one tile, so an obstacle touching several tiles needs
        // several calls. The cap of 64 ends the loop even if the cache never reports that it is up
        // to date.
        bool upToDate = false;
        for (int i = 0; i < 64 && !upToDate; ++i) {
            cache->update(0, mesh, &upToDate);
        }
    }
};

// The connection table the geometry row gives.
inline GeomData linkTable() {
    GeomData g;
    // Start point, then end point. These values repeat kLinkRow by hand, so a change to one needs
    // the same change in the other, or the reference would have a different connection from the
    // engine's mesh.
    const float ends[6] = {19, 0, 10, 24, 0, 10};
    std::memcpy(g.linkEnds, ends, sizeof(ends));
    g.linkRadii[0] = 0.5f;
    g.linkDirs[0] = 1;
    g.linkAreas[0] = 0;
    g.linkFlags[0] = 1;
    g.linkCount = 1;
    return g;
}

} // namespace tess::test::navfixture
