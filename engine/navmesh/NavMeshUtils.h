// The navigation mesh's helpers: the off-mesh connection table, the three
// plug-ins the tile cache asks its owner for (a bump allocator for tile
// rebuilds, the FastLZ compressor of the tile layers, the process that
// finishes every rebuilt tile) and the functions the path search uses to
// turn a polygon corridor into a smooth walk.
//
// Positions are arrays of three floats (x, y, z, y up); corridor entries are
// Detour polygon references, 32 bits. Main thread only; nothing here keeps
// state beyond its fields.
#pragma once

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class dtNavMeshQuery;
struct dtNavMeshCreateParams;

static_assert(sizeof(dtPolyRef) == 4, "the navigation mesh uses 32-bit polygon references");

namespace tess {

// At most this many off-mesh connections in a mesh.
constexpr int kMaxOffMeshLinks = 256;

// The off-mesh connection table; entry i of every array is connection i.
struct GeomData {
    float linkEnds[kMaxOffMeshLinks * 6] = {};   // start x, y, z, end x, y, z
    float linkRadii[kMaxOffMeshLinks] = {};      // end-point radius
    uint8_t linkDirs[kMaxOffMeshLinks] = {};     // bit 0: crossed both ways
    uint8_t linkAreas[kMaxOffMeshLinks] = {};
    uint16_t linkFlags[kMaxOffMeshLinks] = {};   // 0 is refused by the default filter
    uint32_t linkUserIds[kMaxOffMeshLinks] = {}; // carried along, read by nothing
    int32_t linkCount = 0;
};

// A bump allocator over one buffer: blocks come back only all at once with
// reset. Unaligned; never grows.
class LinearAllocator : public dtTileCacheAlloc {
public:
    explicit LinearAllocator(int capacity);
    ~LinearAllocator() override;

    // A new buffer of capacity bytes; usedBytes stays as it was.
    void resize(int capacity);
    void reset() override;
    // Null without a buffer or when the block would run past its end.
    void* alloc(size_t size) override;
    void free(void* ptr) override;

    int getCapacity() const { return _storageSize; }
    int getUsedBytes() const { return _usedBytes; }
    int getPeakBytes() const { return _peakBytes; }

private:
    unsigned char* _storage = nullptr;
    int _storageSize = 0;
    int _usedBytes = 0;
    int _peakBytes = 0;
};

// FastLZ for the tile layers.
class FastLZCompressor : public dtTileCacheCompressor {
public:
    // inputSize x 1.05 in single precision, truncated.
    int maxCompressedSize(int inputSize) override;
    // Compresses into a scratch buffer of the codec's worst case and fails
    // when the result does not fit outputCapacity.
    dtStatus compress(const unsigned char* input, int inputSize, unsigned char* output, int outputCapacity,
                      int* outputSize) override;
    // Fails when the codec decodes nothing (its answer for a corrupt or
    // truncated stream, or one that does not fit).
    dtStatus decompress(const unsigned char* input, int inputSize, unsigned char* output, int outputCapacity,
                        int* outputSize) override;

private:
    std::vector<unsigned char> _scratch;
};

// Finishes every tile the tile cache builds: walkable polygons get area 0
// and flags 1, and the tile is handed every off-mesh connection.
class MeshProcess : public dtTileCacheMeshProcess {
public:
    explicit MeshProcess(const GeomData* geometry) : _geometry(geometry) {}
    void process(dtNavMeshCreateParams* createParams, unsigned char* areas, unsigned short* flags) override;

private:
    const GeomData* _geometry;
};

// The next corner of the straight path from `from` to `to` worth steering
// to: the first of at most three that is an off-mesh connection or lies at
// least minDistance away horizontally. False when there is none.
bool getSteerTarget(dtNavMeshQuery* query, const float* from, const float* to, float minDistance,
                    const uint32_t* corridor, int corridorSize, float* steerPoint, uint8_t& steerFlags,
                    uint32_t& steerPoly, float* cornerPoints, int* cornerCount);

// dx^2 + dz^2 < radius^2 and |dy| < height (both strict).
bool inRange(const float* p, const float* q, float radius, float height);

// Merges the polygons a surface move visited into the corridor; the new
// length, never negative and never above capacity.
int fixupCorridor(uint32_t* corridor, int count, int capacity, const uint32_t* visitedPolys, int visitedCount);

// Drops a small detour at the corridor's start when its first polygon
// already touches one of the next few; the new length.
int fixupShortcuts(uint32_t* corridor, int count, dtNavMeshQuery* query);

} // namespace tess
