/*
 * Runs actions that deform a NodeGrid through the grid attached to it. On start, a grid action
 * asks its virtual getGrid for a new grid and either attaches it or, if the node's present grid
 * has reuses left, carries on with that one. Subclasses then read and write vertices or tiles
 * through helpers that look the grid up on the node at every call. The amplitude wrappers drive
 * another action and vary its strength over time, while StopGrid and ReuseGrid are instant actions
 * that switch the grid off or grant it further reuses.
 */
#include "engine/2d/ActionGrid.h"

#include "engine/2d/Grid.h"
#include "engine/2d/NodeGrid.h"
#include "engine/base/Log.h"

#include <cmath>
#include <new>
#include <typeinfo>

namespace tess {

// ---- GridAction ----

bool GridAction::initWithDuration(float duration, const Size& gridSize) {
    const bool ok = ActionInterval::initWithDuration(duration);
    _gridSize = gridSize;
    return ok;
}

GridAction* GridAction::clone() const {
    assertFailed("");
    return nullptr;
}

// Plays a clone backwards through ReverseTime. Since clone() is virtual, a subclass that
// implements it gets a working reverse without further code; where clone() answers null, so does
// this.
ActionInterval* GridAction::reverse() const {
    GridAction* copy = clone();
    return copy ? ReverseTime::create(copy) : nullptr;
}

// Factory hook, called once per start. The subclass decides the kind of grid, and a null result is
// allowed and means there is nothing to deform.
GridBase* GridAction::getGrid() {
    assertFailed("Subclass should implement this method!");
    return nullptr;
}

// Reads _target, so it has to run after the base startWithTarget. On any other kind of node the
// cast gives null, which the callers test.
void GridAction::cacheTargetAsGridNode() {
    _gridNodeTarget = dynamic_cast<NodeGrid*>(_target);
    TESS_ASSERT(_gridNodeTarget, "GridActions can only used on NodeGrid");
}

// Answers the grid attached to the node whether or not it is switched on, and null without a grid
// node.
GridBase* GridAction::activeGrid() const {
    return _gridNodeTarget ? _gridNodeTarget->getGrid() : nullptr;
}

void GridAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    cacheTargetAsGridNode();
    if (!_gridNodeTarget) {
        return;
    }
    // The new grid is made even when the old one will be reused, because its type is needed for
    // the comparison below.
    GridBase* newGrid = getGrid();
    GridBase* targetGrid = _gridNodeTarget->getGrid();
    if (targetGrid && targetGrid->getReuseGrid() > 0) {
        // Compares the dynamic types, so a Grid3D is not reused by an action that works on a
        // TiledGrid3D. Without a new grid there is no type to compare and the test passes.
        const bool sameKind = newGrid ? typeid(*newGrid) == typeid(*targetGrid) : true;
        // Reuse keeps the deformation left by the previous action, which only makes sense on an
        // active grid with the same number of columns and rows. Otherwise the mismatch is reported
        // and the node keeps its grid untouched.
        if (targetGrid->isActive() && targetGrid->getGridSize().width == _gridSize.width &&
            targetGrid->getGridSize().height == _gridSize.height && sameKind) {
            targetGrid->reuse();
        } else {
            assertFailed("Invalid grid parameters!");
        }
        return;
    }
    // The old grid is switched off before it is replaced, while the node still holds it.
    if (targetGrid && targetGrid->isActive()) {
        targetGrid->setActive(false);
    }
    if (!newGrid) {
        // Nothing to deform: the action runs its time without effect.
        _gridNodeTarget = nullptr;
        return;
    }
    _gridNodeTarget->setGrid(newGrid);
    newGrid->setActive(true);
}

// ---- Grid3DAction ----

GridBase* Grid3DAction::getGrid() {
    // The grid spans the node's grid rectangle. startWithTarget returns before this point when
    // there is no grid node, so Rect::ZERO only serves direct calls.
    return Grid3D::create(_gridSize, _gridNodeTarget ? _gridNodeTarget->getGridRect() : Rect::ZERO);
}

Grid3DAction* Grid3DAction::clone() const {
    assertFailed("");
    return nullptr;
}

namespace {

// Checks node and grid type on each call, since another action may have put a different grid on
// the node in the meantime. A null answer makes the readers below return default values and the
// writers do nothing.
template <typename GridType>
GridType* gridOf(NodeGrid* node) {
    return node ? dynamic_cast<GridType*>(node->getGrid()) : nullptr;
}

} // namespace

Vec3 Grid3DAction::getVertex(const Vec2& position) const {
    Grid3D* grid = gridOf<Grid3D>(_gridNodeTarget);
    return grid ? grid->getVertex(position) : Vec3();
}

Vec3 Grid3DAction::getOriginalVertex(const Vec2& position) const {
    Grid3D* grid = gridOf<Grid3D>(_gridNodeTarget);
    return grid ? grid->getOriginalVertex(position) : Vec3();
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex) {
    if (Grid3D* grid = gridOf<Grid3D>(_gridNodeTarget)) {
        grid->setVertex(position, vertex);
    }
}

Rect Grid3DAction::getGridRect() const {
    Grid3D* grid = gridOf<Grid3D>(_gridNodeTarget);
    return grid ? grid->getGridRect() : Rect::ZERO;
}

// ---- TiledGrid3DAction ----

GridBase* TiledGrid3DAction::getGrid() {
    // Same area and size as in Grid3DAction but another grid type, so the two kinds never pass
    // each other's reuse test.
    return TiledGrid3D::create(_gridSize, _gridNodeTarget ? _gridNodeTarget->getGridRect() : Rect::ZERO);
}

TiledGrid3DAction* TiledGrid3DAction::clone() const {
    assertFailed("");
    return nullptr;
}

Quad3 TiledGrid3DAction::getTile(const Vec2& position) const {
    TiledGrid3D* grid = gridOf<TiledGrid3D>(_gridNodeTarget);
    return grid ? grid->getTile(position) : Quad3();
}

Quad3 TiledGrid3DAction::getOriginalTile(const Vec2& position) const {
    TiledGrid3D* grid = gridOf<TiledGrid3D>(_gridNodeTarget);
    return grid ? grid->getOriginalTile(position) : Quad3();
}

void TiledGrid3DAction::setTile(const Vec2& position, const Quad3& coords) {
    if (TiledGrid3D* grid = gridOf<TiledGrid3D>(_gridNodeTarget)) {
        grid->setTile(position, coords);
    }
}

// ---- amplitude wrappers ----

namespace {

// A ramp up and down again with its peak in the middle: 0.25 gives 0.5, 0.5 gives 1, 0.75 is
// doubled to 1.5 and folded back to 0.5, and 1 gives 0.
float accelDeccel(float t) {
    float f = t * 2;
    if (f > 1) {
        f = 1 - (f - 1);
    }
    return f;
}

} // namespace

// Generates one wrapper. CURVE is pasted into update(), so it may use time. The amplitude is set
// before the inner update so that the same step already uses it, and the inner action receives the
// time unbent. _rate is an exponent: 1 leaves the curve as it is, 2 turns 0.5 into 0.25. The inner
// action is retained last, after the type and duration checks, and the destructor tests for it
// because a wrapper that failed to initialise is deleted too.
#define TESS_DEFINE_AMPLITUDE(CLASS, CURVE)                                                       \
    CLASS* CLASS::create(Action* action, float duration) {                                        \
        auto* wrapper = new (std::nothrow) CLASS();                                               \
        if (wrapper && wrapper->initWithAction(action, duration)) {                               \
            wrapper->autorelease();                                                               \
            return wrapper;                                                                       \
        }                                                                                         \
        delete wrapper;                                                                           \
        return nullptr;                                                                           \
    }                                                                                             \
    CLASS::~CLASS() {                                                                             \
        if (_other) {                                                                             \
            _other->release();                                                                    \
        }                                                                                         \
    }                                                                                             \
    bool CLASS::initWithAction(Action* action, float duration) {                                  \
        auto* interval = dynamic_cast<ActionInterval*>(action);                                   \
        TESS_CHECK(interval != nullptr, "The amplitude wraps an interval action", false);         \
        if (!ActionInterval::initWithDuration(duration)) {                                        \
            return false;                                                                         \
        }                                                                                         \
        _rate = 1.0f;                                                                             \
        _other = interval;                                                                        \
        _other->retain();                                                                         \
        return true;                                                                              \
    }                                                                                             \
    CLASS* CLASS::clone() const {                                                                 \
        return _other ? CLASS::create(_other->clone(), _duration) : nullptr;                      \
    }                                                                                             \
    CLASS* CLASS::reverse() const {                                                               \
        return _other ? CLASS::create(_other->reverse(), _duration) : nullptr;                    \
    }                                                                                             \
    void CLASS::startWithTarget(Node* target) {                                                   \
        ActionInterval::startWithTarget(target);                                                  \
        _other->startWithTarget(target);                                                          \
    }                                                                                             \
    void CLASS::update(float time) {                                                              \
        _other->setAmplitudeRate(std::pow(CURVE, _rate));                                         \
        _other->update(time);                                                                     \
    }

// At time 0.25 the three give amplitude rates of 0.5, 0.25 and 0.75. The first rises and falls,
// the second grows to full strength, and the third fades out to 0.
TESS_DEFINE_AMPLITUDE(AccelDeccelAmplitude, accelDeccel(time))
TESS_DEFINE_AMPLITUDE(AccelAmplitude, time)
TESS_DEFINE_AMPLITUDE(DeccelAmplitude, (1 - time))
#undef TESS_DEFINE_AMPLITUDE

// ---- StopGrid, ReuseGrid ----

StopGrid* StopGrid::create() {
    // There is nothing to initialise, so the object is handed to the autorelease pool at once; a
    // failed allocation returns null.
    auto* action = new (std::nothrow) StopGrid();
    if (action) {
        action->autorelease();
    }
    return action;
}

StopGrid* StopGrid::clone() const {
    return create();
}

StopGrid* StopGrid::reverse() const {
    return clone();
}

void StopGrid::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    _gridNodeTarget = dynamic_cast<NodeGrid*>(_target);
    TESS_CHECK(_gridNodeTarget, "GridActions can only used on NodeGrid");
    GridBase* grid = _gridNodeTarget->getGrid();
    if (grid && grid->isActive()) {
        // Only switches the grid off. It stays attached to the node until another grid replaces
        // it.
        grid->setActive(false);
    }
}

ReuseGrid* ReuseGrid::create(int times) {
    auto* action = new (std::nothrow) ReuseGrid();
    if (action && action->initWithTimes(times)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

bool ReuseGrid::initWithTimes(int times) {
    _times = times;
    return true;
}

ReuseGrid* ReuseGrid::clone() const {
    return create(_times);
}

ReuseGrid* ReuseGrid::reverse() const {
    return clone();
}

void ReuseGrid::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    _gridNodeTarget = dynamic_cast<NodeGrid*>(_target);
    TESS_CHECK(_gridNodeTarget, "GridActions can only used on NodeGrid");
    GridBase* grid = _gridNodeTarget->getGrid();
    if (grid && grid->isActive()) {
        // Adds to the count, so granting 1 and then 2 leaves 3. GridAction::startWithTarget reuses
        // the grid while the count is above 0, so this action has to run between the two grid
        // actions, while the grid is still active.
        grid->setReuseGrid(grid->getReuseGrid() + _times);
    }
}

} // namespace tess
