/*
 * Loads a navigation mesh from a tile-set file and a text file of off-mesh links, then runs
 * Detour's crowd, tile cache and path queries over it. Loading reads the links first, because
 * building tiles hands them to the mesh process, then checks the header and every compressed layer
 * before Detour sees them. Agents and obstacles sit in fixed slot tables that hold a reference to
 * each, and update() steps them around the crowd and tile-cache simulation. findPath() turns a
 * polygon corridor into closely spaced points, and debugDraw() rebuilds an overlay from the same
 * shared objects. The Detour objects live as long as the mesh and are lent to the components,
 * which must let go of them before they are freed.
 */
#include "engine/navmesh/NavMesh.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Data.h"
#include "engine/navmesh/NavMeshAgent.h"
#include "engine/navmesh/NavMeshObstacle.h"
#include "engine/navmesh/NavMeshUtils.h"
#include "engine/platform/FileUtils.h"

#include <recastnavigation/DebugDraw.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourDebugDraw.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace tess {

namespace {

// Takes the next row of the geometry text: leading blanks skipped, carriage
// returns dropped, empty lines passed over; at most rowSize - 1 bytes, the
// rest of a longer line being the next row. Answers where reading stopped.
const unsigned char* parseRow(const unsigned char* start, const unsigned char* end, char* row, int rowSize) {
    // Only an ordinary character clears this flag, so a line of nothing but blanks counts as empty
    // and its newline does not end the row. "  c 1\r\n" comes out as "c 1".
    bool atStart = true;
    bool done = false;
    int n = 0;
    while (!done && start < end) {
        const unsigned char c = *start++;
        switch (c) {
        case '\n':
            if (!atStart) {
                done = true;
            }
            break;
        case '\r':
            break;
        case ' ':
        case '\t':
            if (atStart) {
                break;
            }
            row[n++] = static_cast<char>(c);
            // One byte stays free for the terminator written after the loop.
            if (n >= rowSize - 1) {
                done = true;
            }
            break;
        default:
            atStart = false;
            row[n++] = static_cast<char>(c);
            if (n >= rowSize - 1) {
                done = true;
            }
            break;
        }
    }
    // When the text ends in blank lines the row comes out empty, so callers must accept a row
    // whose first byte is the terminator.
    row[n] = '\0';
    return start;
}

bool finite(float v) {
    return std::isfinite(v);
}

// The header's fields checked against what the mesh can hold; Detour
// itself divides by the sizes and allocates by the counts.
bool headerFits(const NavTileSetHeader& h) {
    const dtNavMeshParams& m = h.meshParams;
    const dtTileCacheParams& c = h.cacheParams;
    if (h.numTiles < 0 || h.numTiles > NavMesh::kMaxTiles) {
        return false;
    }
    if (m.maxTiles < 1 || m.maxTiles > NavMesh::kMaxTiles || m.maxPolys < 1 ||
        m.maxPolys > NavMesh::kMaxPolysPerTile) {
        return false;
    }
    // Writing !(x > 0) instead of x <= 0 also refuses NaN, for which every comparison is false.
    // Infinity passes that test and needs the separate finite check.
    if (!finite(m.orig[0]) || !finite(m.orig[1]) || !finite(m.orig[2]) || !(m.tileWidth > 0) ||
        !(m.tileHeight > 0) || !finite(m.tileWidth) || !finite(m.tileHeight)) {
        return false;
    }
    if (c.maxTiles < 1 || c.maxTiles > NavMesh::kMaxTiles || c.maxObstacles < 0 ||
        c.maxObstacles > NavMesh::kMaxObstacles) {
        return false;
    }
    if (c.width < 1 || c.width > NavMesh::kMaxTileCells || c.height < 1 || c.height > NavMesh::kMaxTileCells) {
        return false;
    }
    if (!finite(c.orig[0]) || !finite(c.orig[1]) || !finite(c.orig[2]) || !(c.cs > 0) || !(c.ch > 0) ||
        !finite(c.cs) || !finite(c.ch)) {
        return false;
    }
    // The agent's sizes in cells (the layer's heights are 8-bit cells).
    const float cellsOf[] = {c.walkableHeight / c.ch, c.walkableRadius / c.cs, c.walkableClimb / c.ch};
    for (float v : cellsOf) {
        if (!finite(v) || v < 0 || v > NavMesh::kMaxTileCells) {
            return false;
        }
    }
    // The walkable radius is also the crowd's largest agent radius, whose
    // proximity grid has cells of three times it: at least half a cell, or
    // an agent of ordinary size spans millions of grid cells.
    if (!(c.walkableRadius >= c.cs * 0.5f)) {
        return false;
    }
    return finite(c.maxSimplificationError) && c.maxSimplificationError >= 0;
}

// Whether a compressed layer holds together before the tile cache builds
// from it: a usable sub-region inside the grid, a grid that decodes whole,
// and connections only to walkable neighbours inside the grid that connect
// back within the climb. The tile builder trusts all of this (a
// connection to nowhere makes it divide by zero).
bool layerHoldsTogether(const unsigned char* body, int size, const dtTileCacheParams& params,
                        dtTileCacheCompressor* compressor) {
    if (size < static_cast<int>(sizeof(dtTileCacheLayerHeader))) {
        return false;
    }
    dtTileCacheLayerHeader header;
    std::memcpy(&header, body, sizeof(header));
    // The sub-region's bounds are inclusive, so in a grid 48 wide the largest valid maxx is 47.
    // Width and height are single bytes, so the cell count below cannot overflow an int.
    if (header.width == 0 || header.height == 0 || header.minx > header.maxx || header.maxx >= header.width ||
        header.miny > header.maxy || header.maxy >= header.height || header.hmin > header.hmax) {
        return false;
    }
    const int w = header.width;
    const int h = header.height;
    const int cells = w * h;
    // The decoded body is three grids of one byte per cell, laid end to end: heights, areas,
    // connections. A 48 by 48 layer needs 3 * 2,304 = 6,912 bytes, and a body that decodes to
    // fewer is refused rather than read as zeros.
    std::vector<unsigned char> grids(static_cast<size_t>(cells) * 3);
    int decoded = 0;
    if (dtStatusFailed(compressor->decompress(body + sizeof(header), size - static_cast<int>(sizeof(header)),
                                              grids.data(), static_cast<int>(grids.size()), &decoded)) ||
        decoded != cells * 3) {
        return false;
    }
    const unsigned char* heights = grids.data();
    const unsigned char* areas = heights + cells;
    const unsigned char* cons = areas + cells;
    // Truncated to whole cells: a climb of 0.9 with cells 0.2 high allows a step of 4.
    const int climb = static_cast<int>(params.walkableClimb / params.ch);
    // Directions 0 to 3 are -x, +y, +x and -y, matching the low four bits of a connection byte.
    // Detour keeps the portals to neighbouring tiles in the upper four bits, which this loop does
    // not look at.
    static const int dx[4] = {-1, 0, 1, 0};
    static const int dy[4] = {0, 1, 0, -1};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = x + y * w;
            for (int dir = 0; dir < 4; ++dir) {
                if ((cons[i] & (1 << dir)) == 0) {
                    continue;
                }
                const int nx = x + dx[dir];
                const int ny = y + dy[dir];
                // Area 0 is Detour's unwalkable area. The range test has to come before the
                // neighbour's index is formed, or a connection on the border would read outside
                // the grids.
                if (areas[i] == 0 || nx < 0 || ny < 0 || nx >= w || ny >= h) {
                    return false;
                }
                const int n = nx + ny * w;
                // Adding 2 modulo 4 gives the opposite direction: 0 pairs with 2, and 3 gives 5 &
                // 3 = 1. The neighbour must carry that bit for the link to be mutual.
                if (areas[n] == 0 || (cons[n] & (1 << ((dir + 2) & 3))) == 0 ||
                    std::abs(static_cast<int>(heights[n]) - static_cast<int>(heights[i])) > climb) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

NavMesh::NavMesh() = default;

// Both files are read inside the callback, whose result tells the helper whether the load
// succeeded.
NavMesh* NavMesh::create(const std::string& tileSetPath, const std::string& geometryPath) {
    return autoreleaseIfInitialised(new (std::nothrow) NavMesh(), [&](NavMesh* mesh) {
        return mesh->initWithFilePath(tileSetPath, geometryPath);
    });
}

NavMesh::~NavMesh() {
    // The components leave the crowd and the tile cache before those go, so
    // none keeps a reference to freed Detour objects.
    for (RefPtr<NavMeshAgent>& agent : _agentSlots) {
        if (agent) {
            agent->removeFrom(_crowd);
            // An agent referenced elsewhere can outlive the mesh, so it must not keep the query
            // that is freed below.
            agent->setNavMeshQuery(nullptr);
            agent = nullptr;
        }
    }
    _agentSlots.clear();
    for (RefPtr<NavMeshObstacle>& obstacle : _obstacleSlots) {
        if (obstacle) {
            obstacle->removeFrom(_tileCache);
            obstacle = nullptr;
        }
    }
    _obstacleSlots.clear();
    // The tile cache holds plain pointers to the allocator, compressor and mesh process and does
    // not free them, so it goes first and they are deleted afterwards. The mesh process in turn
    // was given the link table, which goes last. After a load that stopped early some of these are
    // null, which the Detour free functions and delete accept.
    dtFreeTileCache(_tileCache);
    dtFreeCrowd(_crowd);
    dtFreeNavMesh(_detourMesh);
    dtFreeNavMeshQuery(_meshQuery);
    delete _tileAllocator;
    delete _tileCompressor;
    delete _tileMeshProcess;
    delete _offMeshLinks;
}

bool NavMesh::initWithFilePath(const std::string& tileSetPath, const std::string& geometryPath) {
    _tileSetPath = tileSetPath;
    _geometryPath = geometryPath;
    return read();
}

// The order matters: the mesh process receives the link table's pointer while the tile set loads,
// so the table must be filled by then. If the geometry file cannot be read, the tile set is not
// tried.
bool NavMesh::read() {
    return loadGeomFile() && loadNavMeshFile();
}

// Fills the link table from the rows that start with 'c' and passes over the others. Only
// unreadable data fails the load; a file without a usable link gives an empty table and succeeds.
bool NavMesh::loadGeomFile() {
    const Data data = FileUtils::getInstance()->getDataFromFile(_geometryPath);
    if (data.isNull()) {
        return false;
    }
    delete _offMeshLinks;
    _offMeshLinks = new GeomData();
    GeomData& links = *_offMeshLinks;

    const unsigned char* src = data.getBytes();
    const unsigned char* const srcEnd = src + data.getSize();
    char row[512];
    while (src < srcEnd) {
        src = parseRow(src, srcEnd, row, sizeof(row));
        // Once the table is full the remaining rows are still walked but ignored, so the fixed
        // arrays cannot overrun.
        if (row[0] != 'c' || links.linkCount >= kMaxOffMeshLinks) {
            continue;
        }
        const int i = links.linkCount;
        float ends[6] = {};
        float radius = 0;
        int direction = 0;
        int area = 0;
        int flags = 0;
        // sscanf answers how many values it converted, starting after the 'c'. "c 1 0 2 5 0 2 0.6
        // 1" gives 8: a link from (1, 0, 2) to (5, 0, 2), radius 0.6, direction 1, with area and
        // flags left at 0.
        const int values = std::sscanf(row + 1, "%f %f %f  %f %f %f %f %d %d %d", &ends[0], &ends[1], &ends[2],
                                       &ends[3], &ends[4], &ends[5], &radius, &direction, &area, &flags);
        // Two end points and a radius at least; the rest default to 0.
        if (values < 7) {
            continue;
        }
        // Each link takes six consecutive floats, start point then end point, so link 2 begins at
        // index 12. drawOffMeshConnections reads the same layout.
        std::memcpy(&links.linkEnds[i * 6], ends, sizeof(ends));
        links.linkRadii[i] = radius;
        links.linkDirs[i] = static_cast<uint8_t>(direction & 0xFF);
        links.linkAreas[i] = static_cast<uint8_t>(area & 0xFF);
        links.linkFlags[i] = static_cast<uint16_t>(flags & 0xFFFF);
        // The count moves only after the whole entry is stored; a row rejected above leaves its
        // slot to the next one.
        links.linkCount = i + 1;
    }
    return true;
}

// Builds the Detour objects in order of dependence: mesh, tile cache, tiles, crowd, query, and
// last the slot tables. On failure it returns without cleaning up, since what was allocated
// already belongs to members that the destructor frees.
bool NavMesh::loadNavMeshFile() {
    const Data data = FileUtils::getInstance()->getDataFromFile(_tileSetPath);
    if (data.isNull() || data.getSize() < static_cast<int64_t>(sizeof(NavTileSetHeader))) {
        return false;
    }
    if (!_offMeshLinks) {
        _offMeshLinks = new GeomData();
    }
    const unsigned char* bytes = data.getBytes();
    const int64_t size = data.getSize();
    NavTileSetHeader header;
    std::memcpy(&header, bytes, sizeof(header));
    // The header is copied byte for byte, so the file must have this build's struct layout and
    // byte order. Nothing is allocated from its numbers until headerFits has accepted them.
    if (header.magic != kTileSetMagic || header.version != kTileSetVersion || !headerFits(header)) {
        return false;
    }

    _detourMesh = dtAllocNavMesh();
    if (!_detourMesh || dtStatusFailed(_detourMesh->init(&header.meshParams))) {
        return false;
    }
    _tileCache = dtAllocTileCache();
    if (!_tileCache) {
        return false;
    }
    _tileAllocator = new LinearAllocator(kTileAllocatorBytes);
    _tileCompressor = new FastLZCompressor();
    _tileMeshProcess = new MeshProcess(_offMeshLinks);
    if (dtStatusFailed(_tileCache->init(&header.cacheParams, _tileAllocator, _tileCompressor, _tileMeshProcess))) {
        return false;
    }

    // Records follow the header back to back, each a small header and then its body. A record
    // whose extent cannot be relied on ends the loop, because the next one could not be found; a
    // bad body is merely skipped, as the offset is already past it. Either way the tiles added so
    // far stay in use.
    int64_t offset = sizeof(header);
    for (int i = 0; i < header.numTiles; ++i) {
        NavTileRecordHeader record;
        if (size - offset < static_cast<int64_t>(sizeof(record))) {
            break;
        }
        std::memcpy(&record, bytes + offset, sizeof(record));
        offset += sizeof(record);
        // The body size is compared with the bytes left in 64-bit arithmetic, after the record
        // header has been counted, so the copy below stays inside the file data.
        if (record.tileRef == 0 || record.dataSize <= 0 || record.dataSize > kMaxTileBodyBytes ||
            record.dataSize > size - offset) {
            break;
        }
        // The body needs its own block from dtAlloc: the cache is told to free it with the tile,
        // and does so with dtFree, while the file data goes away when this function returns.
        auto* body = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(record.dataSize), DT_ALLOC_PERM));
        if (!body) {
            break;
        }
        std::memcpy(body, bytes + offset, static_cast<size_t>(record.dataSize));
        offset += record.dataSize;
        if (!layerHoldsTogether(body, record.dataSize, header.cacheParams, _tileCompressor)) {
            dtFree(body);
            continue;
        }
        dtCompressedTileRef tile = 0;
        // A refused tile stays ours to free; an accepted one is the cache's.
        if (dtStatusFailed(_tileCache->addTile(body, record.dataSize, DT_COMPRESSEDTILE_FREE_DATA, &tile))) {
            dtFree(body);
            continue;
        }
        if (tile != 0) {
            // Tiles are built at once, so the mesh can be walked as soon as the load ends, without
            // waiting for update() calls.
            _tileCache->buildNavMeshTile(tile, _detourMesh);
        }
    }

    // Without a crowd or a query the mesh could neither walk agents nor
    // answer paths: the load fails.
    _crowd = dtAllocCrowd();
    if (!_crowd || !_crowd->init(kMaxAgents, header.cacheParams.walkableRadius, _detourMesh)) {
        return false;
    }
    _meshQuery = dtAllocNavMeshQuery();
    if (!_meshQuery || dtStatusFailed(_meshQuery->init(_detourMesh, kMaxQueryNodes))) {
        return false;
    }
    // The tables get their full size here and are not resized while the mesh is in use: one slot
    // per agent the crowd can hold and one per obstacle the tile cache can hold. Before this point
    // they are empty, and adding a component does nothing.
    _agentSlots.assign(kMaxAgents, nullptr);
    _obstacleSlots.assign(static_cast<size_t>(header.cacheParams.maxObstacles), nullptr);
    return true;
}

// Puts the agent into the first free slot, joining the crowd first so that a negative crowd index
// can reveal a refusal. With every slot taken the call has no effect.
void NavMesh::addNavMeshAgent(NavMeshAgent* agent) {
    if (!agent) {
        return;
    }
    for (RefPtr<NavMeshAgent>& slot : _agentSlots) {
        if (slot == nullptr) {
            agent->addTo(_crowd);
            if (agent->getCrowdIndex() < 0) {
                // The crowd refused it: the slot stays free.
                agent->removeFrom(_crowd);
                return;
            }
            agent->setNavMeshQuery(_meshQuery);
            slot = agent;
            return;
        }
    }
}

// Does nothing for an agent that holds no slot. The null test on the slot keeps a null argument
// from matching an empty one.
void NavMesh::removeNavMeshAgent(NavMeshAgent* agent) {
    for (RefPtr<NavMeshAgent>& slot : _agentSlots) {
        if (slot != nullptr && slot == agent) {
            agent->removeFrom(_crowd);
            agent->setNavMeshQuery(nullptr);
            // Dropping the slot's reference may destroy the agent, so it comes after the last
            // calls on it.
            slot = nullptr;
            return;
        }
    }
}

// Takes the first free slot and registers the obstacle with the tile cache; with no slot left the
// obstacle is not registered at all.
void NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle) {
    if (!obstacle) {
        return;
    }
    for (RefPtr<NavMeshObstacle>& slot : _obstacleSlots) {
        if (slot == nullptr) {
            obstacle->addTo(_tileCache);
            slot = obstacle;
            return;
        }
    }
}

void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle) {
    for (RefPtr<NavMeshObstacle>& slot : _obstacleSlots) {
        if (slot != nullptr && slot == obstacle) {
            // The obstacle leaves the tile cache while the slot still holds its reference, since
            // clearing the slot may destroy it.
            obstacle->removeFrom(_tileCache);
            slot = nullptr;
            return;
        }
    }
}

// Runs one frame in a fixed order: every component's preUpdate, the crowd step, the tile-cache
// step, then every postUpdate. The components thus act once before and once after the simulation
// has moved.
void NavMesh::update(float dt) {
    // By index: a move listener may register or remove components; the
    // agent whose listener runs is kept alive through its own call.
    for (size_t i = 0; i < _agentSlots.size(); ++i) {
        if (const RefPtr<NavMeshAgent> agent = _agentSlots[i]) {
            agent->preUpdate(dt);
        }
    }
    for (size_t i = 0; i < _obstacleSlots.size(); ++i) {
        if (NavMeshObstacle* obstacle = _obstacleSlots[i].get()) {
            obstacle->preUpdate(dt);
        }
    }
    if (_crowd) {
        _crowd->update(dt, nullptr);
    }
    if (_tileCache) {
        // Detour rebuilds at most one affected tile per call, so an obstacle touching several
        // tiles takes several frames to show fully in the mesh. The crowd has already moved this
        // frame, on the mesh as it was before this rebuild.
        _tileCache->update(dt, _detourMesh);
    }
    for (size_t i = 0; i < _agentSlots.size(); ++i) {
        if (NavMeshAgent* agent = _agentSlots[i].get()) {
            agent->postUpdate(dt);
        }
    }
    for (size_t i = 0; i < _obstacleSlots.size(); ++i) {
        if (NavMeshObstacle* obstacle = _obstacleSlots[i].get()) {
            obstacle->postUpdate(dt);
        }
    }
}

// Finds a corridor of polygons from start to end, then walks it in steps of up to about half a
// unit, recording each position. Points are appended to whatever the vector already holds, and
// none are added when no corridor is found.
void NavMesh::findPath(const Vec3& start, const Vec3& end, std::vector<Vec3>& points) {
    if (!_meshQuery || !_detourMesh) {
        return;
    }
    constexpr int kMaxPolys = 256;
    constexpr int kMaxPoints = 2048;
    constexpr int kMaxVisited = 16;
    constexpr float kStepSize = 0.5f;
    constexpr float kSlop = 0.01f;
    // Half sizes of the search box: a polygon is looked for within 2 units sideways and 4 units up
    // or down of each end point.
    const float extents[3] = {2.0f, 4.0f, 2.0f};
    const dtQueryFilter filter;

    const float startPos[3] = {start.x, start.y, start.z};
    const float endPos[3] = {end.x, end.y, end.z};
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    // When nothing lies in the box the reference stays 0, findPath yields no polygons, and the
    // method returns before using it.
    _meshQuery->findNearestPoly(startPos, extents, &filter, &startRef, nullptr);
    _meshQuery->findNearestPoly(endPos, extents, &filter, &endRef, nullptr);

    dtPolyRef polys[kMaxPolys];
    int npolys = 0;
    _meshQuery->findPath(startRef, endRef, startPos, endPos, &filter, polys, &npolys, kMaxPolys);
    if (npolys <= 0) {
        return;
    }

    float iterPos[3];
    float targetPos[3];
    _meshQuery->closestPointOnPoly(startRef, startPos, iterPos, nullptr);
    // If the end cannot be reached, or the corridor fills all 256 entries, the last polygon is not
    // the end's own. The target is then the point of that last polygon nearest to the wanted end.
    _meshQuery->closestPointOnPoly(polys[npolys - 1], endPos, targetPos, nullptr);
    int count = 0;
    // Counts only this call's points, so the cap does not depend on what the vector held before.
    auto append = [&](const float* p) {
        points.emplace_back(p[0], p[1], p[2]);
        ++count;
    };
    append(iterPos);

    while (npolys > 0 && count < kMaxPoints) {
        float steerPos[3];
        uint8_t steerFlags = 0;
        dtPolyRef steerPoly = 0;
        if (!getSteerTarget(_meshQuery, iterPos, targetPos, kSlop, polys, npolys, steerPos, steerFlags, steerPoly,
                            nullptr, nullptr)) {
            break;
        }
        const bool endOfPath = (steerFlags & DT_STRAIGHTPATH_END) != 0;
        const bool offMeshConnection = (steerFlags & DT_STRAIGHTPATH_OFFMESH_CONNECTION) != 0;

        float delta[3] = {steerPos[0] - iterPos[0], steerPos[1] - iterPos[1], steerPos[2] - iterPos[2]};
        const float len = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
        // Scales the way to the steering point to a step of 0.5: at distance 2 the factor is 0.25.
        // Within 0.5 of the path's end or of a link the factor is 1, so the step lands on the
        // point instead of passing it.
        const float factor = ((endOfPath || offMeshConnection) && len < kStepSize) ? 1.0f : kStepSize / len;
        const float moveTarget[3] = {iterPos[0] + delta[0] * factor, iterPos[1] + delta[1] * factor,
                                     iterPos[2] + delta[2] * factor};

        float result[3];
        dtPolyRef visited[kMaxVisited];
        int nvisited = 0;
        // Slides along the mesh and stops at its borders, so the result may fall short of
        // moveTarget. It also lists the polygons crossed, which the corridor repair below needs.
        _meshQuery->moveAlongSurface(polys[0], iterPos, moveTarget, &filter, result, visited, &nvisited,
                                     kMaxVisited);
        // Both calls edit the corridor and return its new length. The height lookup and the next
        // step count on polys[0] being the polygon under the new position.
        npolys = fixupCorridor(polys, npolys, kMaxPolys, visited, nvisited);
        npolys = fixupShortcuts(polys, npolys, _meshQuery);

        float h = 0;
        // moveAlongSurface does not fit the result's height to the surface, so it is looked up
        // separately; 0 stands in when the lookup fails.
        if (npolys <= 0 || dtStatusFailed(_meshQuery->getPolyHeight(polys[0], result, &h))) {
            h = 0;
        }
        result[1] = h;
        std::memcpy(iterPos, result, sizeof(iterPos));

        // Arrival means within 0.01 of the steering point horizontally and 1.0 in height. The
        // exact target is then recorded, so the path does not end a fraction short.
        if (endOfPath && inRange(iterPos, steerPos, kSlop, 1.0f)) {
            std::memcpy(iterPos, targetPos, sizeof(iterPos));
            if (count < kMaxPoints) {
                append(iterPos);
            }
            break;
        }
        if (offMeshConnection && inRange(iterPos, steerPos, kSlop, 1.0f)) {
            dtPolyRef prevRef = 0;
            dtPolyRef polyRef = polys[0];
            int n = 0;
            // Drops the corridor up to and including the link's own polygon. With polygons A, B,
            // C, D and the link at C, the loop ends with prevRef = B, polyRef = C and n = 3,
            // leaving only D, where the link lands.
            while (n < npolys && polyRef != steerPoly) {
                prevRef = polyRef;
                polyRef = polys[n];
                ++n;
            }
            for (int i = n; i < npolys; ++i) {
                polys[i - n] = polys[i];
            }
            npolys -= n;

            float connStart[3];
            float connEnd[3];
            // A link can be crossed either way; the polygon before it tells Detour which end is
            // the start.
            if (dtStatusSucceed(_detourMesh->getOffMeshConnectionPolyEndPoints(prevRef, polyRef, connStart,
                                                                                connEnd))) {
                if (count < kMaxPoints) {
                    append(connStart);
                    // Keep the count even, as a walker that records pairs expects.
                    if (count & 1) {
                        append(connStart);
                    }
                }
                // The walk jumps to the link's far end, and polys[0] is now the landing polygon
                // used for the height. The append after this block records the landing point.
                std::memcpy(iterPos, connEnd, sizeof(iterPos));
                float eh = 0;
                if (npolys <= 0 || dtStatusFailed(_meshQuery->getPolyHeight(polys[0], iterPos, &eh))) {
                    eh = 0;
                }
                iterPos[1] = eh;
            }
        }
        if (count < kMaxPoints) {
            append(iterPos);
        }
    }
}

// The overlay is rebuilt from scratch on each call, so the clear must come first or shapes from
// earlier frames would pile up.
void NavMesh::debugDraw(Renderer* renderer) {
    if (!_debugDrawEnabled) {
        return;
    }
    _debugDrawer.clear();
    dtDraw();
    _debugDrawer.draw(renderer);
}

void NavMesh::dtDraw() {
    drawObstacles();
    // Depth writes are off for the translucent layers that follow, so they do not hide one
    // another, and are turned on again at the end for the next frame's obstacles.
    _debugDrawer.depthMask(false);
    if (_detourMesh && _meshQuery) {
        // The closed list is what the shared query explored in its latest search, so after
        // findPath the overlay shows the polygons that search visited.
        duDebugDrawNavMeshWithClosedList(&_debugDrawer, *_detourMesh, *_meshQuery,
                                         DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST);
    }
    drawAgents();
    drawOffMeshConnections();
    _debugDrawer.depthMask(true);
}

void NavMesh::drawObstacles() {
    if (!_tileCache) {
        return;
    }
    for (const RefPtr<NavMeshObstacle>& obstacle : _obstacleSlots) {
        if (!obstacle) {
            continue;
        }
        // The component keeps only a reference, which Detour resolves to null once the obstacle is
        // gone, so it is looked up afresh for each draw.
        const dtTileCacheObstacle* ob = _tileCache->getObstacleByRef(obstacle->getObstacleRef());
        if (!ob || ob->state == DT_OBSTACLE_EMPTY) {
            continue;
        }
        float bmin[3];
        float bmax[3];
        // Detour gives an axis-aligned box whatever the obstacle's shape, and the cylinder is
        // fitted into it; the drawing shows the extent, not the exact outline.
        _tileCache->getObstacleBounds(ob, bmin, bmax);
        unsigned int col = 0;
        switch (ob->state) {
        case DT_OBSTACLE_PROCESSING:
            col = duRGBA(255, 255, 0, 128);
            break;
        case DT_OBSTACLE_PROCESSED:
            col = duRGBA(255, 192, 0, 192);
            break;
        case DT_OBSTACLE_REMOVING:
            col = duRGBA(220, 0, 0, 128);
            break;
        default:
            col = duRGBA(0, 0, 0, 0);
            break;
        }
        duDebugDrawCylinder(&_debugDrawer, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], col);
        duDebugDrawCylinderWire(&_debugDrawer, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2],
                                duDarkenCol(col), 2.0f);
    }
}

namespace {

// Tints the base colour by how far the agent's move request has got. The blend weight runs to 255,
// so 32 is about an eighth and 128 about half: base (220, 220, 220) while waiting for a path
// becomes (173, 109, 237).
unsigned int agentStateColour(const dtCrowdAgent& ag, unsigned int base, int alpha) {
    switch (ag.targetState) {
    case DT_CROWDAGENT_TARGET_FAILED:
        return duRGBA(255, 32, 16, alpha);
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        return duLerpCol(base, duRGBA(128, 0, 255, alpha), 32);
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        return duLerpCol(base, duRGBA(128, 0, 255, alpha), 128);
    case DT_CROWDAGENT_TARGET_VELOCITY:
        return duLerpCol(base, duRGBA(64, 255, 0, alpha), 128);
    default:
        return base;
    }
}

} // namespace

// Draws in two passes, all bodies before any ring or velocity arrow, so that no later body is
// drawn over an earlier agent's markers.
void NavMesh::drawAgents() {
    if (!_crowd) {
        return;
    }
    auto crowdAgent = [this](const NavMeshAgent* agent) -> const dtCrowdAgent* {
        const int index = agent->getCrowdIndex();
        // Detour's agent count is the crowd's capacity, not the number in use, so an index in
        // range may still name an idle entry; hence the active test as well.
        if (index < 0 || index >= _crowd->getAgentCount()) {
            return nullptr;
        }
        const dtCrowdAgent* ag = _crowd->getAgent(index);
        return (ag && ag->active) ? ag : nullptr;
    };
    for (const RefPtr<NavMeshAgent>& agent : _agentSlots) {
        const dtCrowdAgent* ag = agent ? crowdAgent(agent.get()) : nullptr;
        if (!ag) {
            continue;
        }
        const float* p = ag->npos;
        const float r = agent->getRadius();
        const float h = agent->getHeight();
        duDebugDrawCircle(&_debugDrawer, p[0], p[1], p[2], r, duRGBA(0, 0, 0, 32), 2.0f);
        const unsigned int col = agentStateColour(*ag, duRGBA(220, 220, 220, 128), 128);
        duDebugDrawCylinder(&_debugDrawer, p[0] - r, p[1] + r * 0.1f, p[2] - r, p[0] + r, p[1] + h, p[2] + r, col);
    }
    for (const RefPtr<NavMeshAgent>& agent : _agentSlots) {
        const dtCrowdAgent* ag = agent ? crowdAgent(agent.get()) : nullptr;
        if (!ag) {
            continue;
        }
        const float* p = ag->npos;
        const float* v = ag->vel;
        const float r = ag->params.radius;
        const float h = ag->params.height;
        const unsigned int col = agentStateColour(*ag, duRGBA(220, 220, 220, 192), 192);
        duDebugDrawCircle(&_debugDrawer, p[0], p[1] + h, p[2], r, col, 2.0f);
        // The arrow spans one second of travel at the current velocity: an agent moving at 3 units
        // a second gets an arrow 3 units long.
        duDebugDrawArrow(&_debugDrawer, p[0], p[1] + h, p[2], p[0] + v[0], p[1] + h + v[1], p[2] + v[2], 0.0f,
                         0.4f, duRGBA(0, 0, 0, 160), 2.0f);
    }
}

// Draws from the loaded link table, not from the mesh, so a link appears even where no tile has
// taken it up.
void NavMesh::drawOffMeshConnections() {
    if (!_offMeshLinks) {
        return;
    }
    const GeomData& links = *_offMeshLinks;
    const unsigned int baseCol = duRGBA(0, 0, 0, 64);
    // The append helpers below only emit vertices, so they must run between begin and end, and in
    // line mode each pair of vertices makes one segment.
    _debugDrawer.begin(DU_DRAW_LINES, 2.0f);
    for (int i = 0; i < links.linkCount; ++i) {
        const float* s = &links.linkEnds[i * 6];
        const float* e = &links.linkEnds[i * 6 + 3];
        const float r = links.linkRadii[i];
        _debugDrawer.vertex(s[0], s[1], s[2], baseCol);
        _debugDrawer.vertex(s[0], s[1] + 0.2f, s[2], baseCol);
        _debugDrawer.vertex(e[0], e[1], e[2], baseCol);
        _debugDrawer.vertex(e[0], e[1] + 0.2f, e[2], baseCol);
        duAppendCircle(&_debugDrawer, s[0], s[1] + 0.1f, s[2], r, baseCol);
        duAppendCircle(&_debugDrawer, e[0], e[1] + 0.1f, e[2], r, baseCol);
        // Bit 0 of the direction marks a two-way link, which gets an arrowhead at both ends; a
        // one-way link has a start size of 0 and shows one only at its end.
        duAppendArc(&_debugDrawer, s[0], s[1], s[2], e[0], e[1], e[2], 0.25f, (links.linkDirs[i] & 1) ? 0.6f : 0.0f,
                    0.6f, duRGBA(192, 0, 128, 192));
    }
    _debugDrawer.end();
}

} // namespace tess
