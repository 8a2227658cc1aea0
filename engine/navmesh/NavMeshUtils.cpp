/*
 * Serves the tile cache while it builds tiles and the path search while it follows a corridor. For
 * tiles, the allocator hands out scratch blocks, the compressor packs and unpacks layers, and the
 * process step sets polygon flags and attaches the off-mesh table. For paths, getSteerTarget picks
 * the next corner, fixupCorridor puts the polygons just walked at the corridor's front, and
 * fixupShortcuts trims that front. The last two edit the corridor in place and return its new
 * length, which the caller must use from then on.
 */
#include "engine/navmesh/NavMeshUtils.h"

#include "engine/navmesh/FastLZ.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tess {

LinearAllocator::LinearAllocator(int capacity) {
    resize(capacity);
}

LinearAllocator::~LinearAllocator() {
    dtFree(_storage);
}

// Nothing is copied from the old buffer, so blocks handed out earlier become invalid.
void LinearAllocator::resize(int capacity) {
    if (_storage) {
        dtFree(_storage);
    }
    _storage = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(std::max(capacity, 0)), DT_ALLOC_PERM));
    _storageSize = _storage ? capacity : 0;
}

void LinearAllocator::reset() {
    // The peak is only taken here, so getPeakBytes leaves out whatever was handed out since the
    // last reset.
    _peakBytes = std::max(_peakBytes, _usedBytes);
    _usedBytes = 0;
}

void* LinearAllocator::alloc(size_t size) {
    // With 100 bytes of storage and 60 used, a request for 40 still fits and one for 41 gets null.
    // Comparing with the bytes left avoids a sum that a huge size could wrap.
    if (!_storage || size > static_cast<size_t>(_storageSize - _usedBytes)) {
        return nullptr;
    }
    unsigned char* block = _storage + _usedBytes;
    _usedBytes += static_cast<int>(size);
    return block;
}

void LinearAllocator::free(void* /*ptr*/) {
    // Blocks come back all at once in reset.
}

int FastLZCompressor::maxCompressedSize(int inputSize) {
    // 10 bytes give just under 10.5 and so return 10: no headroom at all.
    return static_cast<int>(static_cast<float>(inputSize) * 1.05f);
}

dtStatus FastLZCompressor::compress(const unsigned char* input, int inputSize, unsigned char* output,
                                    int outputCapacity, int* outputSize) {
    // The codec writes up to its worst case, which for small inputs is more
    // than maxCompressedSize promises: compress aside, then copy what fits.
    if (inputSize < 0 || outputCapacity < 0) {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    // The minimum of 1 keeps data() pointing at real storage when the bound is 0.
    _scratch.resize(static_cast<size_t>(std::max(fastlz_bound(inputSize), 1)));
    const int size = fastlz_compress(input, inputSize, _scratch.data());
    // *outputSize is written on success only; no failure return touches it.
    if (size > outputCapacity || (size == 0 && inputSize > 0)) {
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    }
    if (size > 0) {
        std::memcpy(output, _scratch.data(), static_cast<size_t>(size));
    }
    *outputSize = size;
    return DT_SUCCESS;
}

dtStatus FastLZCompressor::decompress(const unsigned char* input, int inputSize, unsigned char* output,
                                      int outputCapacity, int* outputSize) {
    // Unlike in compress, *outputSize receives the codec's result on failure too.
    const int size = fastlz_decompress(input, inputSize, output, outputCapacity);
    *outputSize = size;
    // 0 is the codec's answer for a damaged stream: a tile decoded from it
    // would load as an empty layer.
    return size > 0 ? DT_SUCCESS : DT_FAILURE;
}

void MeshProcess::process(dtNavMeshCreateParams* createParams, unsigned char* areas, unsigned short* flags) {
    for (int i = 0; i < createParams->polyCount; ++i) {
        if (areas[i] == DT_TILECACHE_WALKABLE_AREA) {
            areas[i] = 0;
        }
        // Catches the polygons remapped just above as well as those that arrived with area 0.
        // Other areas keep the flags they came with.
        if (areas[i] == 0) {
            flags[i] = 1;
        }
    }
    // The arrays are passed by pointer, so the table must stay alive while the tile is built.
    // Every tile can get the whole table because Detour stores in a tile only the connections that
    // start in it.
    createParams->offMeshConVerts = _geometry->linkEnds;
    createParams->offMeshConRad = _geometry->linkRadii;
    createParams->offMeshConFlags = _geometry->linkFlags;
    createParams->offMeshConAreas = _geometry->linkAreas;
    createParams->offMeshConDir = _geometry->linkDirs;
    createParams->offMeshConUserID = _geometry->linkUserIds;
    createParams->offMeshConCount = _geometry->linkCount;
}

bool inRange(const float* p, const float* q, float radius, float height) {
    const float dx = q[0] - p[0];
    const float dy = q[1] - p[1];
    const float dz = q[2] - p[2];
    // For a radius of 5, a point 3 away on x and 4 on z is outside, as 25 < 25 is false.
    return (dx * dx + dz * dz) < radius * radius && std::fabs(dy) < height;
}

bool getSteerTarget(dtNavMeshQuery* query, const float* from, const float* to, float minDistance,
                    const uint32_t* corridor, int corridorSize, float* steerPoint, uint8_t& steerFlags,
                    uint32_t& steerPoly, float* cornerPoints, int* cornerCount) {
    constexpr int kMaxPoints = 3;
    float points[kMaxPoints * 3];
    unsigned char pointFlags[kMaxPoints];
    dtPolyRef pointPolys[kMaxPoints];
    int count = 0;
    // The status can be ignored: a path with more corners is cut off at three points, and count
    // says how many are valid.
    query->findStraightPath(from, to, corridor, corridorSize, points, pointFlags, pointPolys, &count, kMaxPoints,
                            0);
    if (count <= 0) {
        return false;
    }
    // cornerPoints needs room for nine floats. It is filled even when no steer point is found
    // below.
    if (cornerPoints && cornerCount) {
        *cornerCount = count;
        std::memcpy(cornerPoints, points, sizeof(float) * 3 * static_cast<size_t>(count));
    }
    // A straight path begins at the start position itself, which normally lies within minDistance
    // and is passed over.
    int i = 0;
    while (i < count) {
        if ((pointFlags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) ||
            !inRange(&points[i * 3], from, minDistance, 1000.0f)) {
            break;
        }
        ++i;
    }
    if (i >= count) {
        return false;
    }
    steerPoint[0] = points[i * 3];
    // The height is that of the current position, not the corner's, so the steer direction is
    // horizontal.
    steerPoint[1] = from[1];
    steerPoint[2] = points[i * 3 + 2];
    steerFlags = pointFlags[i];
    steerPoly = pointPolys[i];
    return true;
}

// Finds the corridor's furthest polygon that was also visited and replaces everything up to it
// with the visited ones from there on. Corridor 1, 2, 3 with visited 1, 7 matches at 1 and becomes
// 7, 1, 2, 3; corridor 1, 2, 3, 4 with visited 1, 2 matches at 2 and becomes 2, 3, 4. Without a
// match the corridor stays as it is.
int fixupCorridor(uint32_t* corridor, int count, int capacity, const uint32_t* visitedPolys, int visitedCount) {
    int furthestPath = -1;
    int furthestVisited = -1;
    for (int i = count - 1; i >= 0 && furthestPath < 0; --i) {
        for (int j = visitedCount - 1; j >= 0; --j) {
            if (corridor[i] == visitedPolys[j]) {
                furthestPath = i;
                furthestVisited = j;
            }
        }
    }
    if (furthestPath < 0) {
        return count;
    }
    // More visited polygons than the corridor holds: keep the last ones.
    const int req = std::min(visitedCount - furthestVisited, capacity);
    const int orig = std::min(furthestPath + 1, count);
    // When the result would exceed capacity, the far end of the corridor is dropped.
    const int size = std::max(0, std::min(count - orig, capacity - req));
    if (size > 0) {
        std::memmove(corridor + req, corridor + orig, static_cast<size_t>(size) * sizeof(uint32_t));
    }
    // Copied backwards: visited ends at the polygon the mover stands on, while the corridor begins
    // with it.
    for (int i = 0; i < req; ++i) {
        corridor[i] = visitedPolys[visitedCount - 1 - i];
    }
    return req + size;
}

int fixupShortcuts(uint32_t* corridor, int count, dtNavMeshQuery* query) {
    if (count < 3) {
        return count;
    }
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!mesh || dtStatusFailed(mesh->getTileAndPolyByRef(corridor[0], &tile, &poly))) {
        return count;
    }
    constexpr int kMaxNeighbours = 16;
    dtPolyRef neighbours[kMaxNeighbours];
    int neighbourCount = 0;
    for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
        // Neighbours past the sixteenth are ignored; that can miss a shortcut but leaves the
        // corridor valid.
        const dtLink& link = tile->links[k];
        if (link.ref != 0 && neighbourCount < kMaxNeighbours) {
            neighbours[neighbourCount++] = link.ref;
        }
    }
    int cut = 0;
    // Looks at indices 5 down to 2, so the longest shortcut wins. Index 1 is the regular next step
    // and saves nothing.
    for (int i = std::min(6, count) - 1; i > 1 && cut == 0; --i) {
        for (int j = 0; j < neighbourCount; ++j) {
            if (corridor[i] == neighbours[j]) {
                cut = i;
                break;
            }
        }
    }
    // If the entry at index 3 of 10, 11, 12, 13, 14 touches polygon 10, the offset is 2 and 10,
    // 13, 14 remain.
    if (cut > 1) {
        const int offset = cut - 1;
        count -= offset;
        for (int i = 1; i < count; ++i) {
            corridor[i] = corridor[i + offset];
        }
    }
    return count;
}

} // namespace tess
