/*
 * Keeps a cylinder in the tile cache matched to a node. onEnter and onExit only report to the
 * scene's mesh; addTo and removeFrom set or clear the cache pointer and the obstacle reference.
 * After that preUpdate pushes the node's world position and the size into the cache and postUpdate
 * pulls the cylinder back onto the node, each gated by its bit of _syncMode. A cache pointer
 * without a reference means an add is still owed.
 */
#include "engine/navmesh/NavMeshObstacle.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/math/Mat4.h"
#include "engine/navmesh/NavMesh.h"

#include <new>

namespace tess {

namespace {

// The matrix is column-major, so elements 12 to 14 are its translation: the node's origin in world
// space.
void worldPosition(const Node* node, float* out) {
    const Mat4 m = node->getNodeToWorldTransform();
    out[0] = m.m[12];
    out[1] = m.m[13];
    out[2] = m.m[14];
}

} // namespace

NavMeshObstacle::NavMeshObstacle() = default;
NavMeshObstacle::~NavMeshObstacle() = default;

NavMeshObstacle* NavMeshObstacle::create(float radius, float height) {
    return autoreleaseIfInitialised(new (std::nothrow) NavMeshObstacle(),
                                    [&](NavMeshObstacle* obstacle) { return obstacle->initWith(radius, height); });
}

const std::string& NavMeshObstacle::getNavMeshObstacleComponentName() {
    static const std::string name = "___NavMeshObstacleComponent___";
    return name;
}

bool NavMeshObstacle::initWith(float radius, float height) {
    _radius = radius;
    _height = height;
    setName(getNavMeshObstacleComponentName());
    return true;
}

void NavMeshObstacle::onEnter() {
    if (_obstacleRef != kNoObstacle || _ownerTileCache) {
        return;
    }
    Component::onEnter();
    Scene* scene = _owner ? _owner->getScene() : nullptr;
    if (scene && scene->getNavMesh()) {
        scene->getNavMesh()->addNavMeshObstacle(this);
    }
}

void NavMeshObstacle::onExit() {
    // Registered also while a refused rebuild waits to be added again.
    if (_obstacleRef == kNoObstacle && !_ownerTileCache) {
        return;
    }
    Component::onExit();
    Scene* scene = _owner ? _owner->getScene() : nullptr;
    if (scene && scene->getNavMesh()) {
        scene->getNavMesh()->removeNavMeshObstacle(this);
    }
}

void NavMeshObstacle::addObstacleAt(const float* position) {
    dtObstacleRef ref = kNoObstacle;
    if (dtStatusFailed(_ownerTileCache->addObstacle(position, _radius, _height, &ref))) {
        ref = kNoObstacle;
    }
    _obstacleRef = ref;
}

void NavMeshObstacle::addTo(dtTileCache* tileCache) {
    // Stored before the add, because addObstacleAt works through it. Without an owner the
    // component counts as registered but holds no reference.
    _ownerTileCache = tileCache;
    if (!tileCache || !_owner) {
        return;
    }
    float p[3];
    worldPosition(_owner, p);
    addObstacleAt(p);
}

void NavMeshObstacle::removeFrom(dtTileCache* tileCache) {
    if (tileCache && _obstacleRef != kNoObstacle) {
        tileCache->removeObstacle(_obstacleRef);
    }
    // Both fields are cleared, since onEnter returns early while either one is set.
    _ownerTileCache = nullptr;
    _obstacleRef = kNoObstacle;
}

void NavMeshObstacle::preUpdate(float /*dt*/) {
    if (_syncMode & NODE_TO_OBSTACLE) {
        syncToObstacle();
    }
}

void NavMeshObstacle::postUpdate(float /*dt*/) {
    if (_syncMode & OBSTACLE_TO_NODE) {
        syncToNode();
    }
}

void NavMeshObstacle::syncToObstacle() {
    if (!_ownerTileCache || !_owner) {
        return;
    }
    float p[3];
    worldPosition(_owner, p);
    if (_obstacleRef == kNoObstacle) {
        // An earlier add was refused: try again.
        addObstacleAt(p);
        return;
    }
    const dtTileCacheObstacle* ob = _ownerTileCache->getObstacleByRef(_obstacleRef);
    if (!ob) {
        return;
    }
    const dtObstacleCylinder& c = ob->cylinder;
    // Detour stores position and size exactly as given, so an unchanged cylinder compares equal
    // and costs no rebuild. setRadius and setHeight take effect here.
    if (p[0] != c.pos[0] || p[1] != c.pos[1] || p[2] != c.pos[2] || c.radius != _radius || c.height != _height) {
        // A full request queue refuses the removal: try again next frame.
        if (dtStatusFailed(_ownerTileCache->removeObstacle(_obstacleRef))) {
            return;
        }
        // If this add is refused after the removal went through, the reference becomes kNoObstacle
        // and the next call takes the retry branch above.
        addObstacleAt(p);
    }
}

void NavMeshObstacle::syncToNode() {
    if (!_ownerTileCache || !_owner || _obstacleRef == kNoObstacle) {
        return;
    }
    const dtTileCacheObstacle* ob = _ownerTileCache->getObstacleByRef(_obstacleRef);
    if (!ob) {
        return;
    }
    // The cylinder is in world space but setPosition3D takes parent space, hence the parent's
    // inverse; a node without a parent needs no conversion.
    const Mat4 m = _owner->getParent() ? _owner->getParent()->getWorldToNodeTransform() : Mat4::IDENTITY;
    Vec3 position;
    m.transformPoint(Vec3(ob->cylinder.pos[0], ob->cylinder.pos[1], ob->cylinder.pos[2]), &position);
    _owner->setPosition3D(position);
    // With only OBSTACLE_TO_NODE set, a size given to setRadius or setHeight is overwritten here.
    _radius = ob->cylinder.radius;
    _height = ob->cylinder.height;
}

} // namespace tess
