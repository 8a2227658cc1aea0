// tess::NavMesh: a scene's path-finding world over a Detour tile cache.
//
// Built from two files: a tile-set file (a 92-byte header with the mesh's and
// the tile cache's parameters, then compressed tile-cache layers, little-
// endian) and a text geometry file whose "c" rows are off-mesh connections.
// From them it owns the Detour mesh, a query (node pool 2048), a crowd of 128
// agents and the tile cache with its three plug-ins. It keeps slots for the
// agent and obstacle components registered with it (each retained while
// there), steps them once a frame, answers path queries and draws itself
// for debugging.
//
// Damaged files: every header field used for a count or an allocation is
// checked against the maxima below (the load fails otherwise); a tile record
// that is empty, runs past the data or is larger than kMaxTileBodyBytes ends
// the tile list, which keeps the tiles read before it. A geometry row with
// fewer than seven values is skipped.
//
// Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Vec3.h"
#include "engine/navmesh/NavMeshDebugDraw.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourTileCache.h>

#include <cstdint>
#include <string>
#include <vector>

class dtCrowd;
class dtNavMeshQuery;

namespace tess {

class FastLZCompressor;
class LinearAllocator;
class MeshProcess;
class NavMeshAgent;
class NavMeshObstacle;
class Renderer;
struct GeomData;

// The tile-set file's header, as it stands in the file.
struct NavTileSetHeader {
    int32_t magic;
    int32_t version;
    int32_t numTiles;
    dtNavMeshParams meshParams;
    dtTileCacheParams cacheParams;
};
static_assert(sizeof(NavTileSetHeader) == 92, "the tile-set header is 92 bytes");

struct NavTileRecordHeader {
    uint32_t tileRef; // only tested against 0
    int32_t dataSize;
};
static_assert(sizeof(NavTileRecordHeader) == 8, "a tile record header is 8 bytes");

class NavMesh : public Ref {
public:
    static constexpr int32_t kTileSetMagic = 0x54534554; // "TEST" in the file
    static constexpr int32_t kTileSetVersion = 1;
    // Stated maxima of the tile-set header.
    static constexpr int kMaxTiles = 4096;             // tile count, both maximum tile counts
    static constexpr int kMaxPolysPerTile = 1 << 22;  // what a 32-bit reference can address
    static constexpr int kMaxObstacles = 4096;
    static constexpr int kMaxTileCells = 255;          // a layer's width and height, the agent's sizes, in cells
    static constexpr int kMaxTileBodyBytes = 1 << 20;  // one compressed layer
    static constexpr int kMaxAgents = 128;
    static constexpr int kMaxQueryNodes = 2048;
    static constexpr int kTileAllocatorBytes = 32000;

    // A loaded mesh, autoreleased; null when either file cannot be loaded.
    static NavMesh* create(const std::string& tileSetPath, const std::string& geometryPath);

    ~NavMesh() override;

    bool initWithFilePath(const std::string& tileSetPath, const std::string& geometryPath);
    // The geometry file, then the tile-set file.
    bool read();
    bool loadGeomFile();
    bool loadNavMeshFile();

    // Slot bookkeeping, called by the components when they enter and leave.
    // A full list, or a crowd that refuses the agent, leaves it unregistered.
    void addNavMeshAgent(NavMeshAgent* agent);
    void removeNavMeshAgent(NavMeshAgent* agent);
    void addNavMeshObstacle(NavMeshObstacle* obstacle);
    void removeNavMeshObstacle(NavMeshObstacle* obstacle);

    // Agents' and obstacles' pre-updates, the crowd, the tile cache, then the
    // post-updates.
    void update(float dt);

    // Appends a walk from start to end over the surface in steps of 0.5
    // (at most 2048 points a call); nothing when either end has no polygon
    // near it. Existing entries of points are kept.
    void findPath(const Vec3& start, const Vec3& end, std::vector<Vec3>& points);

    void setDebugDrawEnable(bool enable) { _debugDrawEnabled = enable; }
    bool isDebugDrawEnabled() const { return _debugDrawEnabled; }
    // With the switch on: rebuilds the drawing and queues it.
    void debugDraw(Renderer* renderer);

    dtNavMesh* getDetourMesh() const { return _detourMesh; }
    dtNavMeshQuery* getNavMeshQuery() const { return _meshQuery; }
    dtCrowd* getCrowd() const { return _crowd; }
    dtTileCache* getTileCache() const { return _tileCache; }
    const GeomData* getGeomData() const { return _offMeshLinks; }
    NavMeshDebugDraw& getDebugDrawer() { return _debugDrawer; }
    const std::vector<RefPtr<NavMeshAgent>>& getAgentSlots() const { return _agentSlots; }
    const std::vector<RefPtr<NavMeshObstacle>>& getObstacleSlots() const { return _obstacleSlots; }
    const std::string& getTileSetPath() const { return _tileSetPath; }
    const std::string& getGeometryPath() const { return _geometryPath; }

protected:
    NavMesh();

    void dtDraw();
    void drawObstacles();
    void drawAgents();
    void drawOffMeshConnections();

private:
    dtNavMesh* _detourMesh = nullptr;
    dtNavMeshQuery* _meshQuery = nullptr;
    dtCrowd* _crowd = nullptr;
    dtTileCache* _tileCache = nullptr;
    LinearAllocator* _tileAllocator = nullptr;
    FastLZCompressor* _tileCompressor = nullptr;
    MeshProcess* _tileMeshProcess = nullptr;
    GeomData* _offMeshLinks = nullptr;
    std::vector<RefPtr<NavMeshAgent>> _agentSlots;       // null: free
    std::vector<RefPtr<NavMeshObstacle>> _obstacleSlots; // null: free
    NavMeshDebugDraw _debugDrawer;
    std::string _tileSetPath;
    std::string _geometryPath;
    bool _debugDrawEnabled = false;
};

} // namespace tess
