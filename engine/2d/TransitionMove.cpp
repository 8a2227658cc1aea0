// Move-in and slide-in transitions, and the transitions that scale the two
// scenes (roto-zoom, jump-zoom, shrink-grow).
#include "engine/2d/TransitionScene.h"

#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/base/Director.h"

#include <new>

namespace tess {

// Both failures share one exit: the nothrow new gives null when memory runs out, and delete on
// null does nothing. The result is autoreleased, so a caller who keeps it must retain it or hand
// it to an owner such as the Director.
#define TESS_DEFINE_TRANSITION_CREATE(CLASS)                                                      \
    CLASS* CLASS::create(float t, Scene* scene) {                                                 \
        auto* transition = new (std::nothrow) CLASS();                                            \
        if (transition && transition->initWithDuration(t, scene)) {                               \
            transition->autorelease();                                                            \
            return transition;                                                                    \
        }                                                                                         \
        delete transition;                                                                        \
        return nullptr;                                                                           \
    }

TESS_DEFINE_TRANSITION_CREATE(TransitionMoveInL)
TESS_DEFINE_TRANSITION_CREATE(TransitionMoveInR)
TESS_DEFINE_TRANSITION_CREATE(TransitionMoveInT)
TESS_DEFINE_TRANSITION_CREATE(TransitionMoveInB)
TESS_DEFINE_TRANSITION_CREATE(TransitionSlideInL)
TESS_DEFINE_TRANSITION_CREATE(TransitionSlideInR)
TESS_DEFINE_TRANSITION_CREATE(TransitionSlideInT)
TESS_DEFINE_TRANSITION_CREATE(TransitionSlideInB)
TESS_DEFINE_TRANSITION_CREATE(TransitionRotoZoom)
TESS_DEFINE_TRANSITION_CREATE(TransitionJumpZoom)
TESS_DEFINE_TRANSITION_CREATE(TransitionShrinkGrow)
#undef TESS_DEFINE_TRANSITION_CREATE

namespace {

const Size& winSize() {
    return Director::getInstance()->getWinSize();
}

} // namespace

// ---- move in ----

ActionInterval* TransitionMoveInL::action() {
    // The target is absolute, so this one action serves the left, right, top and bottom variants,
    // whatever position initScenes gave the incoming scene.
    return MoveTo::create(_duration, Vec2(0.0f, 0.0f));
}

ActionInterval* TransitionMoveInL::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

void TransitionMoveInL::initScenes() {
    _inScene->setPosition(-winSize().width, 0.0f);
}

void TransitionMoveInR::initScenes() {
    _inScene->setPosition(winSize().width, 0.0f);
}

void TransitionMoveInT::initScenes() {
    _inScene->setPosition(0.0f, winSize().height);
}

void TransitionMoveInB::initScenes() {
    _inScene->setPosition(0.0f, -winSize().height);
}

// Also runs for the R, T and B variants, which replace initScenes alone. finishCall comes after
// the eased move in the sequence, so the scenes are reset once the move is complete.
void TransitionMoveInL::onEnter() {
    TransitionScene::onEnter();
    initScenes();
    ActionInterval* move = action();
    runOwnAction(_inScene, Sequence::create(easeActionWithAction(move), finishCall(), nullptr));
}

// ---- slide in ----

void TransitionSlideInL::sceneOrder() {
    // Both scenes cover a strip kSlideOverlap wide, and the one drawn last wins it. Here that is
    // the outgoing scene on the right; with R and B it is the incoming one, so the strip comes
    // from the right-hand or lower scene in each variant.
    _inSceneOnTop = false;
}
void TransitionSlideInR::sceneOrder() {
    _inSceneOnTop = true;
}
void TransitionSlideInT::sceneOrder() {
    _inSceneOnTop = false;
}
void TransitionSlideInB::sceneOrder() {
    _inSceneOnTop = true;
}

void TransitionSlideInL::initScenes() {
    _inScene->setPosition(-(winSize().width - kSlideOverlap), 0.0f);
}
void TransitionSlideInR::initScenes() {
    _inScene->setPosition(winSize().width - kSlideOverlap, 0.0f);
}
void TransitionSlideInT::initScenes() {
    _inScene->setPosition(0.0f, winSize().height - kSlideOverlap);
}
void TransitionSlideInB::initScenes() {
    _inScene->setPosition(0.0f, -(winSize().height - kSlideOverlap));
}

// A relative move, since onEnter applies it to both scenes from different starting points. It must
// match the offset in initScenes: with a width of 480 the incoming scene goes from -479.5 to 0 and
// the outgoing one from 0 to 479.5.
ActionInterval* TransitionSlideInL::action() {
    return MoveBy::create(_duration, Vec2(winSize().width - kSlideOverlap, 0.0f));
}
ActionInterval* TransitionSlideInR::action() {
    return MoveBy::create(_duration, Vec2(-(winSize().width - kSlideOverlap), 0.0f));
}
ActionInterval* TransitionSlideInT::action() {
    return MoveBy::create(_duration, Vec2(0.0f, -(winSize().height - kSlideOverlap)));
}
ActionInterval* TransitionSlideInB::action() {
    return MoveBy::create(_duration, Vec2(0.0f, winSize().height - kSlideOverlap));
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

void TransitionSlideInL::onEnter() {
    TransitionScene::onEnter();
    initScenes();
    // Each scene gets an action object of its own, hence two calls. Both have the same duration
    // and easing, which keeps the scenes joined and lets finishCall follow the outgoing move
    // alone.
    ActionInterval* in = action();
    ActionInterval* out = action();
    runOwnAction(_inScene, easeActionWithAction(in));
    runOwnAction(_outScene, Sequence::create(easeActionWithAction(out), finishCall(), nullptr));
}

// ---- roto-zoom ----

void TransitionRotoZoom::onEnter() {
    TransitionScene::onEnter();
    // Not zero: the incoming scene grows by a reversed ScaleBy, which multiplies, and 0 would stay
    // 0. From 0.001 the factor of 1000 brings it to 1.
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    const float half = _duration / 2;
    // The outgoing scene shrinks and makes two full turns in the first half, then waits. Reversed
    // for the incoming scene, the wait comes first: with 2 seconds, one scene leaves during the
    // first second and the other arrives during the second.
    ActionInterval* rotozoom =
        Sequence::create(Spawn::create(ScaleBy::create(half, 0.001f), RotateBy::create(half, 720.0f), nullptr),
                         DelayTime::create(half), nullptr);
    runOwnAction(_outScene, rotozoom);
    runOwnAction(_inScene, Sequence::create(rotozoom->reverse(), finishCall(), nullptr));
}

// ---- jump-zoom ----

void TransitionJumpZoom::onEnter() {
    TransitionScene::onEnter();
    const Size size = winSize();
    _inScene->setScale(0.5f);
    // Starts one window to the right, so the jump by -size.width lands it at x = 0.
    _inScene->setPosition(size.width, 0.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    const float quarter = _duration / 4;
    ActionInterval* jump = JumpBy::create(quarter, Vec2(-size.width, 0.0f), size.width / 4, 2);
    ActionInterval* scaleIn = ScaleTo::create(quarter, 1.0f);
    ActionInterval* scaleOut = ScaleTo::create(quarter, 0.5f);
    ActionInterval* jumpZoomOut = Sequence::create(scaleOut, jump, nullptr);
    ActionInterval* jumpZoomIn = Sequence::create(jump, scaleIn, nullptr);
    // The delay puts the four quarters in a row. With 4 seconds the outgoing scene shrinks in
    // second 1 and jumps away in second 2; the incoming one jumps in during second 3 and grows to
    // full size in second 4.
    ActionInterval* delay = DelayTime::create(_duration / 2);

    runOwnAction(_outScene, jumpZoomOut);
    runOwnAction(_inScene, Sequence::create(delay, jumpZoomIn, finishCall(), nullptr));
}

// ---- shrink-grow ----

ActionInterval* TransitionShrinkGrow::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

void TransitionShrinkGrow::onEnter() {
    TransitionScene::onEnter();
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    // With anchors at two thirds and one third of the width, the incoming scene grows out of the
    // right part of the window while the outgoing one shrinks towards the left part.
    _inScene->setAnchorPoint(Vec2(2 / 3.0f, 0.5f));
    _outScene->setAnchorPoint(Vec2(1 / 3.0f, 0.5f));

    ActionInterval* scaleOut = ScaleTo::create(_duration, 0.01f);
    ActionInterval* scaleIn = ScaleTo::create(_duration, 1.0f);
    runOwnAction(_inScene, easeActionWithAction(scaleIn));
    runOwnAction(_outScene, Sequence::create(easeActionWithAction(scaleOut), finishCall(), nullptr));
}

} // namespace tess
