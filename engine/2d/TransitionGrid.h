// Grid transitions: the outgoing scene is drawn through a grid node of the
// transition's own while a tiled grid effect runs on it.
//
// Turn-off-tiles and the fade family (towards the top right, bottom left,
// up, down) draw the incoming scene below and the tiled outgoing scene over
// it, whose tiles vanish and so uncover it; their tile grid has 12 rows and
// as many columns as the window's aspect ratio times 12 (truncated). The
// split transitions slide the outgoing scene apart in three columns or
// rows over the first half, then switch the grid node to the incoming
// scene and slide it together over the second half, eased in and out; they
// never draw both scenes at once.
//
// The grid node is not a child: the transition gives it its life-cycle
// calls, and empties it when it leaves the screen.
//
// Main thread only. create answers null as TransitionScene::create does.
#pragma once

#include "engine/2d/TransitionScene.h"
#include "engine/math/Geometry.h"

namespace tess {

class NodeGrid;

// The tile grid of the tiled transitions for a window size: 12 rows and
// width / height * 12 columns, computed in floats and truncated.
Size transitionTileGridSize(const Size& winSize);

class TransitionTurnOffTiles : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionTurnOffTiles* create(float t, Scene* scene);
    ~TransitionTurnOffTiles() override;

    void sceneOrder() override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    NodeGrid* getSceneGrid() const { return _sceneGrid; }

protected:
    TransitionTurnOffTiles();
    NodeGrid* _sceneGrid = nullptr; // retained
};

class TransitionSplitCols : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSplitCols* create(float t, Scene* scene);
    ~TransitionSplitCols() override;

    virtual ActionInterval* action();
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // From here on the grid node draws the incoming scene.
    void switchTargetToInscene();

    NodeGrid* getSceneGrid() const { return _sceneGrid; }

protected:
    TransitionSplitCols();
    NodeGrid* _sceneGrid = nullptr; // retained
};

class TransitionSplitRows : public TransitionSplitCols {
public:
    static TransitionSplitRows* create(float t, Scene* scene);
    ActionInterval* action() override;

protected:
    TransitionSplitRows() = default;
};

class TransitionFadeTR : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionFadeTR* create(float t, Scene* scene);
    ~TransitionFadeTR() override;

    void sceneOrder() override;
    virtual ActionInterval* actionWithSize(const Size& size);
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    NodeGrid* getSceneGrid() const { return _sceneGrid; }

protected:
    TransitionFadeTR();
    NodeGrid* _sceneGrid = nullptr; // retained
};

#define TESS_DECLARE_FADE_TILES(CLASS)                                                            \
    class CLASS : public TransitionFadeTR {                                                       \
    public:                                                                                       \
        static CLASS* create(float t, Scene* scene);                                              \
        ActionInterval* actionWithSize(const Size& size) override;                                \
                                                                                                  \
    protected:                                                                                    \
        CLASS() = default;                                                                        \
    };
TESS_DECLARE_FADE_TILES(TransitionFadeBL)
TESS_DECLARE_FADE_TILES(TransitionFadeUp)
TESS_DECLARE_FADE_TILES(TransitionFadeDown)
#undef TESS_DECLARE_FADE_TILES

} // namespace tess
