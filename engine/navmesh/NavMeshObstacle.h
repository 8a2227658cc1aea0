// tess::NavMeshObstacle: a component that makes its node a moving cylinder
// obstacle of the scene's navigation mesh. The tile cache cuts it out of the
// tiles it touches at its next update, and the crowd's agents walk around
// it. Each frame the obstacle is rebuilt when the node moved or its size
// changed, and its position can be copied back onto the node.
//
// A node carries at most one obstacle (components are keyed by name). It
// registers when its node enters a running scene that has a mesh and leaves
// when it exits. When the tile cache refuses a rebuild (its queue of
// requests is full) the obstacle holds no reference and is added again at
// the next node-to-obstacle copy. Main thread only.
#pragma once

#include "engine/2d/Component.h"

#include <recastnavigation/DetourTileCache.h>

#include <cstdint>
#include <string>

namespace tess {

class NavMeshObstacle : public Component {
public:
    enum SyncFlag : int32_t {
        NODE_TO_OBSTACLE = 1,
        OBSTACLE_TO_NODE = 2,
    };
    // The reference of an obstacle that is not in a tile cache.
    static constexpr dtObstacleRef kNoObstacle = 0xFFFFFFFFu;

    static NavMeshObstacle* create(float radius, float height);
    // "___NavMeshObstacleComponent___".
    static const std::string& getNavMeshObstacleComponentName();

    ~NavMeshObstacle() override;
    bool initWith(float radius, float height);

    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }
    void setHeight(float height) { _height = height; }
    float getHeight() const { return _height; }
    int32_t getSyncFlag() const { return _syncMode; }
    void setSyncFlag(int32_t mode) { _syncMode = mode; }

    void onEnter() override;
    void onExit() override;

    // Used by the navigation mesh.
    void addTo(dtTileCache* tileCache);
    void removeFrom(dtTileCache* tileCache);
    void preUpdate(float dt);
    void postUpdate(float dt);
    void syncToObstacle();
    void syncToNode();

    dtObstacleRef getObstacleRef() const { return _obstacleRef; }
    dtTileCache* getTileCache() const { return _ownerTileCache; }

protected:
    NavMeshObstacle();

private:
    // addObstacle at the node's world position; no reference when refused.
    void addObstacleAt(const float* position);

    float _radius = 0.0f;
    float _height = 0.0f;
    int32_t _syncMode = NODE_TO_OBSTACLE | OBSTACLE_TO_NODE;
    dtObstacleRef _obstacleRef = kNoObstacle;
    dtTileCache* _ownerTileCache = nullptr; // not owned
};

} // namespace tess
