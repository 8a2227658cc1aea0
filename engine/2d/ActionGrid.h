// Grid actions: timed actions that deform the grid of a node grid.
//
// A grid action started on a node grid makes the grid it needs and installs
// and activates it there, or, when the node grid's active grid of the same
// size and kind still has reuse counts left, keeps that grid and starts
// from its current picture. After the action the grid stays active until
// StopGrid runs or another grid action replaces it. ReuseGrid adds reuse
// counts to the active grid. The amplitude wrappers vary the strength of
// an effect that has an amplitude over time.
//
// A grid action started on a node that is not a node grid, or whose grid
// cannot be made, logs the broken precondition, installs nothing and runs
// to its end without effect; so do StopGrid and ReuseGrid on such a node.
//
// Main thread only (the action manager's frame step).
#pragma once

#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/base/Types.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

namespace tess {

class GridBase;
class NodeGrid;

class GridAction : public ActionInterval {
public:
    GridAction* clone() const override;
    // The effect backwards in time (1 - t), in a ReverseTime.
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;

    // A new grid for this action, autoreleased; null when none can be made.
    virtual GridBase* getGrid();

    [[nodiscard]] bool initWithDuration(float duration, const Size& gridSize);
    const Size& getGridSize() const { return _gridSize; }
    NodeGrid* getGridNodeTarget() const { return _gridNodeTarget; }

protected:
    GridAction() = default;
    void cacheTargetAsGridNode();
    // The node grid's grid, when this action installed or reused it.
    GridBase* activeGrid() const;

    Size _gridSize;
    NodeGrid* _gridNodeTarget = nullptr; // not retained
};

class Grid3DAction : public GridAction {
public:
    GridBase* getGrid() override;
    Grid3DAction* clone() const override;

    // Forwarded to the node grid's grid; zero without one.
    Vec3 getVertex(const Vec2& position) const;
    Vec3 getOriginalVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);
    Rect getGridRect() const;

protected:
    Grid3DAction() = default;
};

class TiledGrid3DAction : public GridAction {
public:
    GridBase* getGrid() override;
    TiledGrid3DAction* clone() const override;

    // Forwarded to the node grid's grid; zero without one.
    Quad3 getTile(const Vec2& position) const;
    Quad3 getOriginalTile(const Vec2& position) const;
    void setTile(const Vec2& position, const Quad3& coords);

protected:
    TiledGrid3DAction() = default;
};

#define TESS_DECLARE_AMPLITUDE(CLASS)                                                             \
    class CLASS : public ActionInterval {                                                         \
    public:                                                                                       \
        static CLASS* create(Action* action, float duration);                                     \
        ~CLASS() override;                                                                        \
        [[nodiscard]] bool initWithAction(Action* action, float duration);                        \
        float getRate() const { return _rate; }                                                   \
        void setRate(float rate) { _rate = rate; }                                                \
        CLASS* clone() const override;                                                            \
        CLASS* reverse() const override;                                                          \
        void startWithTarget(Node* target) override;                                              \
        void update(float time) override;                                                         \
                                                                                                  \
    protected:                                                                                    \
        CLASS() = default;                                                                        \
        float _rate = 1.0f;                                                                       \
        ActionInterval* _other = nullptr; /* retained */                                          \
    };
TESS_DECLARE_AMPLITUDE(AccelDeccelAmplitude)
TESS_DECLARE_AMPLITUDE(AccelAmplitude)
TESS_DECLARE_AMPLITUDE(DeccelAmplitude)
#undef TESS_DECLARE_AMPLITUDE

class StopGrid : public ActionInstant {
public:
    static StopGrid* create();
    StopGrid* clone() const override;
    StopGrid* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    StopGrid() = default;
    NodeGrid* _gridNodeTarget = nullptr; // not retained
};

class ReuseGrid : public ActionInstant {
public:
    static ReuseGrid* create(int times);
    [[nodiscard]] bool initWithTimes(int times);
    ReuseGrid* clone() const override;
    ReuseGrid* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ReuseGrid() = default;
    NodeGrid* _gridNodeTarget = nullptr; // not retained
    int _times = 0;
};

} // namespace tess
