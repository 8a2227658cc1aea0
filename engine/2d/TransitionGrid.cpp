// The grid transitions: tiles switched off or faded out over the incoming
// scene, and the split into columns or rows.
#include "engine/2d/TransitionGrid.h"

#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionGrid.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionTiledGrid.h"
#include "engine/2d/NodeGrid.h"
#include "engine/base/Director.h"

#include <new>

namespace tess {

namespace {

// Plays grid effects on a node that the transition owns but does not add as a child. Each create
// passes through makeGridTransition, onEnter points the node at the outgoing scene, enters it and
// runs the effect on it, draw visits it by hand, and onExit empties it through leaveGrid. The
// tiled transitions draw both scenes each time, while the split ones draw only the node and change
// its target half way. Variants replace just the method that makes the effect and inherit the
// rest.
constexpr float kTileRows = 12.0f;
// Used for columns and rows alike, so both split transitions cut the scene into the same number of
// strips.
constexpr unsigned int kSplitParts = 3;
constexpr float kSplitEaseRate = 3.0f;

// Two-phase construction for the grid transitions: a transition whose
// grid node could not be made fails like one without a scene.
template <class T>
T* makeGridTransition(T* transition, float t, Scene* scene) {
    // A constructor cannot report failure, so a missing grid node is caught here, before any
    // initialisation. The callers do the new themselves because the constructors are protected.
    if (transition && transition->getSceneGrid() && transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

NodeGrid* retainedNodeGrid() {
    NodeGrid* grid = NodeGrid::create();
    if (grid) {
        // This reference belongs to the transition and is given back in its destructor. As the
        // node is no child, the parent-child link does not keep it alive.
        grid->retain();
    }
    return grid;
}

// The outgoing scene drawn through the grid over the incoming one, or the
// reverse order when the incoming scene is on top.
void drawTiled(Renderer* renderer, const Mat4& transform, uint32_t flags, bool inSceneOnTop, Node* sceneGrid,
               Node* inScene) {
    // Whatever is visited later covers what came before, so the order of the two calls is the
    // stacking order.
    if (inSceneOnTop) {
        sceneGrid->visit(renderer, transform, flags);
        inScene->visit(renderer, transform, flags);
    } else {
        inScene->visit(renderer, transform, flags);
        sceneGrid->visit(renderer, transform, flags);
    }
}

void leaveGrid(NodeGrid* sceneGrid) {
    // Lets go of the scene before the node leaves. onExit is passed on only to a running node, so
    // that it answers an earlier onEnter.
    sceneGrid->setTarget(nullptr);
    if (sceneGrid->isRunning()) {
        sceneGrid->onExit();
    }
}

} // namespace

// A window of 1136 by 640 gives 1.775 * 12 = 21.3, hence 21 columns; 640 by 1136 gives 6.76, hence
// 6. The height must not be zero, as it is the divisor.
Size transitionTileGridSize(const Size& winSize) {
    const float aspect = winSize.width / winSize.height;
    const float columns = aspect * kTileRows;
    return Size(static_cast<float>(static_cast<int>(columns)), kTileRows);
}

// ---- turn off tiles ----

TransitionTurnOffTiles::TransitionTurnOffTiles() : _sceneGrid(retainedNodeGrid()) {}

TransitionTurnOffTiles::~TransitionTurnOffTiles() {
    // The pointer is null when makeGridTransition deletes a transition whose node could not be
    // made.
    if (_sceneGrid) {
        _sceneGrid->release();
    }
}

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float t, Scene* scene) {
    return makeGridTransition(new (std::nothrow) TransitionTurnOffTiles(), t, scene);
}

// drawTiled reads this flag. Were it true, the incoming scene would be drawn last and cover the
// tiles while they vanish.
void TransitionTurnOffTiles::sceneOrder() {
    _inSceneOnTop = false;
}

// No easing: the effect runs evenly over the duration. An override can wrap the action, since
// onEnter runs what this returns.
ActionInterval* TransitionTurnOffTiles::easeActionWithAction(ActionInterval* action) {
    return action;
}

void TransitionTurnOffTiles::onEnter() {
    TransitionScene::onEnter();
    _sceneGrid->setTarget(_outScene);
    // Entered by hand, as no parent does it for this node; leaveGrid makes the matching call.
    _sceneGrid->onEnter();
    const Size gridSize = transitionTileGridSize(Director::getInstance()->getWinSize());
    ActionInterval* eased = easeActionWithAction(TurnOffTiles::create(_duration, gridSize));
    // The finish call and StopGrid stand after the eased effect, so neither comes before the last
    // tile step.
    runOwnAction(_sceneGrid, Sequence::create(eased, finishCall(), StopGrid::create(), nullptr));
}

void TransitionTurnOffTiles::onExit() {
    leaveGrid(_sceneGrid);
    TransitionScene::onExit();
}

void TransitionTurnOffTiles::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Names Scene directly, past TransitionScene, because drawTiled draws both scenes itself.
    Scene::draw(renderer, transform, flags);
    drawTiled(renderer, transform, flags, _inSceneOnTop, _sceneGrid, _inScene);
}

// ---- split columns and rows ----

TransitionSplitCols::TransitionSplitCols() : _sceneGrid(retainedNodeGrid()) {}

TransitionSplitCols::~TransitionSplitCols() {
    if (_sceneGrid) {
        _sceneGrid->release();
    }
}

TransitionSplitCols* TransitionSplitCols::create(float t, Scene* scene) {
    return makeGridTransition(new (std::nothrow) TransitionSplitCols(), t, scene);
}

// Half the duration, because onEnter plays this action once forwards and once reversed.
// TransitionSplitRows overrides only this step.
ActionInterval* TransitionSplitCols::action() {
    return SplitCols::create(_duration / 2, kSplitParts);
}

ActionInterval* TransitionSplitCols::easeActionWithAction(ActionInterval* action) {
    return EaseInOut::create(action, kSplitEaseRate);
}

void TransitionSplitCols::switchTargetToInscene() {
    _sceneGrid->setTarget(_inScene);
}

void TransitionSplitCols::onEnter() {
    TransitionScene::onEnter();
    _sceneGrid->setTarget(_outScene);
    _sceneGrid->onEnter();
    ActionInterval* split = action();
    // With 1.2 seconds the strips part for 0.6, the target changes, and the reversed action closes
    // them for 0.6. The change must sit between the two, while the strips are apart, or the switch
    // of scenes would be seen.
    ActionInterval* seq = Sequence::create(split, CallFunc::create([this]() { switchTargetToInscene(); }),
                                           split->reverse(), nullptr);
    // The easing wraps the whole sequence rather than each half, so the motion is slow at the
    // start and the end but not at the switch.
    runOwnAction(_sceneGrid,
                 Sequence::create(easeActionWithAction(seq), finishCall(), StopGrid::create(), nullptr));
}

void TransitionSplitCols::onExit() {
    leaveGrid(_sceneGrid);
    TransitionScene::onExit();
}

void TransitionSplitCols::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    // One visit is enough, as the node's target decides which scene appears.
    _sceneGrid->visit(renderer, transform, flags);
}

TransitionSplitRows* TransitionSplitRows::create(float t, Scene* scene) {
    return makeGridTransition(new (std::nothrow) TransitionSplitRows(), t, scene);
}

ActionInterval* TransitionSplitRows::action() {
    return SplitRows::create(_duration / 2, kSplitParts);
}

// ---- fading tiles ----

TransitionFadeTR::TransitionFadeTR() : _sceneGrid(retainedNodeGrid()) {}

TransitionFadeTR::~TransitionFadeTR() {
    if (_sceneGrid) {
        _sceneGrid->release();
    }
}

TransitionFadeTR* TransitionFadeTR::create(float t, Scene* scene) {
    return makeGridTransition(new (std::nothrow) TransitionFadeTR(), t, scene);
}

void TransitionFadeTR::sceneOrder() {
    _inSceneOnTop = false;
}

// The one step in which the four fade transitions differ; onEnter passes it the tile grid size and
// eases the result.
ActionInterval* TransitionFadeTR::actionWithSize(const Size& size) {
    return FadeOutTRTiles::create(_duration, size);
}

ActionInterval* TransitionFadeTR::easeActionWithAction(ActionInterval* action) {
    return action;
}

void TransitionFadeTR::onEnter() {
    TransitionScene::onEnter();
    _sceneGrid->setTarget(_outScene);
    _sceneGrid->onEnter();
    const Size gridSize = transitionTileGridSize(Director::getInstance()->getWinSize());
    // Both calls are virtual, so a derived class can change the effect or its easing without
    // repeating the grid set-up.
    ActionInterval* eased = easeActionWithAction(actionWithSize(gridSize));
    runOwnAction(_sceneGrid, Sequence::create(eased, finishCall(), StopGrid::create(), nullptr));
}

void TransitionFadeTR::onExit() {
    leaveGrid(_sceneGrid);
    TransitionScene::onExit();
}

void TransitionFadeTR::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    drawTiled(renderer, transform, flags, _inSceneOnTop, _sceneGrid, _inScene);
}

// Each class needs its own create, since the inherited one would build a TransitionFadeTR. The
// grid node still comes from the base constructor and is released by the base destructor.
#define TESS_DEFINE_FADE_TILES(CLASS, EFFECT)                                                     \
    CLASS* CLASS::create(float t, Scene* scene) {                                                 \
        return makeGridTransition(new (std::nothrow) CLASS(), t, scene);                          \
    }                                                                                             \
    ActionInterval* CLASS::actionWithSize(const Size& size) { return EFFECT::create(_duration, size); }
TESS_DEFINE_FADE_TILES(TransitionFadeBL, FadeOutBLTiles)
TESS_DEFINE_FADE_TILES(TransitionFadeUp, FadeOutUpTiles)
TESS_DEFINE_FADE_TILES(TransitionFadeDown, FadeOutDownTiles)
#undef TESS_DEFINE_FADE_TILES

} // namespace tess
