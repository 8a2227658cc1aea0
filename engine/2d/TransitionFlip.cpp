// Flip and zoom-flip transitions: the outgoing scene turns away through the
// camera until it is seen edge-on and is hidden; the incoming scene is shown
// edge-on and turns until it faces the viewer. Fade through a colour.
#include "engine/2d/TransitionScene.h"

#include "engine/2d/ActionCamera.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Layer.h"

#include <new>

namespace tess {

namespace {

// Builds the timed actions of six flips and of a fade through a colour. For a flip, onEnter enters
// the base, startFlip turns a FlipAxis and the chosen orientation into one sequence per scene, and
// onEnter then runs both, so that one scene disappears at half time as the other appears. The
// finish call sits in the incoming scene's sequence alone and so comes once. The fade instead
// covers the screen with a coloured layer and swaps the scenes beneath it.
struct FlipAxis {
    TransitionScene::Orientation forward;
    float inAngleX;
    float outAngleX;
    bool zoom;
    bool extraShow; // one more Show after the incoming spawn
};

// Start angle and turns in degrees, chosen by direction. The outgoing scene has no start angle
// here because startFlip begins it at 0, facing the viewer.
struct FlipAngles {
    float inAngleZ;
    float inDeltaZ;
    float outDeltaZ;
};

// Both results end with the incoming scene facing the viewer: 270 + 90 = 360 in the forward
// direction, 90 - 90 = 0 otherwise. The outgoing scene turns from 0 to 90 or to -90, the same way
// round as the incoming one. Every orientation that differs from forward gets the second set.
FlipAngles anglesFor(TransitionScene::Orientation orientation, TransitionScene::Orientation forward) {
    if (orientation == forward) {
        return {270.0f, 90.0f, 90.0f};
    }
    return {90.0f, -90.0f, -90.0f};
}

} // namespace

// The shared body of the six flips; the transition calls it after the base
// onEnter with its axis.
static void startFlip(Scene* inScene, float duration, TransitionScene::Orientation orientation,
                      const FlipAxis& axis, FiniteTimeAction* finish, ActionInterval** inAction,
                      ActionInterval** outAction) {
    const float half = duration / 2;
    const FlipAngles angles = anglesFor(orientation, axis.forward);
    // Hidden at once, since the incoming scene must not be seen before the outgoing one is
    // edge-on; the Show in its sequence brings it back after the first half.
    inScene->setVisible(false);
    // Both sequences last the full duration. With 2 seconds, the incoming scene waits 1, is shown
    // and turns for 1, while the outgoing one turns for 1, is hidden and waits 1.
    if (!axis.zoom) {
        *inAction = Sequence::create(
            DelayTime::create(half), Show::create(),
            OrbitCamera::create(half, 1, 0, angles.inAngleZ, angles.inDeltaZ, axis.inAngleX, 0), finish, nullptr);
        *outAction = Sequence::create(OrbitCamera::create(half, 1, 0, 0, angles.outDeltaZ, axis.outAngleX, 0),
                                      Hide::create(), DelayTime::create(half), nullptr);
        return;
    }
    // The turn, the growth to full size and the Show start together after the delay, so the scene
    // becomes visible while it is still edge-on.
    ActionInterval* inSpawn =
        Spawn::create(OrbitCamera::create(half, 1, 0, angles.inAngleZ, angles.inDeltaZ, axis.inAngleX, 0),
                      ScaleTo::create(half, 1.0f), Show::create(), nullptr);
    if (axis.extraShow) {
        *inAction = Sequence::create(DelayTime::create(half), inSpawn, Show::create(), finish, nullptr);
    } else {
        *inAction = Sequence::create(DelayTime::create(half), inSpawn, finish, nullptr);
    }
    *outAction = Sequence::create(Spawn::create(OrbitCamera::create(half, 1, 0, 0, angles.outDeltaZ, axis.outAngleX, 0),
                                                ScaleTo::create(half, 0.5f), nullptr),
                                  Hide::create(), DelayTime::create(half), nullptr);
    // The outgoing scene shrinks to 0.5 by half time, so the incoming one has to start from the
    // same size for the zoom to look continuous. It is set here, before onEnter runs the actions.
    inScene->setScale(0.5f);
}

using O = TransitionScene::Orientation;

// Defines both create overloads and onEnter for one flip class. FORWARD serves twice: as the
// orientation of the create without one, and as the direction that anglesFor compares with. The
// base onEnter has to come first, and startFlip only builds the actions; the two runOwnAction
// calls start them.
#define TESS_DEFINE_FLIP(CLASS, FORWARD, IN_X, OUT_X, ZOOM, EXTRA_SHOW)                           \
    CLASS* CLASS::create(float t, Scene* scene, Orientation orientation) {                        \
        auto* transition = new (std::nothrow) CLASS();                                            \
        if (transition && transition->initWithDuration(t, scene, orientation)) {                  \
            transition->autorelease();                                                            \
            return transition;                                                                    \
        }                                                                                         \
        delete transition;                                                                        \
        return nullptr;                                                                           \
    }                                                                                             \
    CLASS* CLASS::create(float t, Scene* scene) {                                                 \
        return create(t, scene, FORWARD);                                                         \
    }                                                                                             \
    void CLASS::onEnter() {                                                                       \
        TransitionSceneOriented::onEnter();                                                       \
        ActionInterval* inAction = nullptr;                                                       \
        ActionInterval* outAction = nullptr;                                                      \
        startFlip(_inScene, _duration, _orientation,                                   \
                  FlipAxis{FORWARD, IN_X, OUT_X, ZOOM, EXTRA_SHOW}, finishCall(), &inAction,      \
                  &outAction);                                                                    \
        runOwnAction(_inScene, inAction);                                                         \
        runOwnAction(_outScene, outAction);                                                       \
    }

// The two numbers are the fixed X angles of the incoming and the outgoing scene. The angular flips
// tilt them to opposite sides: with RIGHT_OVER the incoming scene turns from 270 to 360 at -45,
// after the outgoing one has turned from 0 to 90 at 45.
TESS_DEFINE_FLIP(TransitionFlipX, O::RIGHT_OVER, 0.0f, 0.0f, false, false)
TESS_DEFINE_FLIP(TransitionFlipY, O::UP_OVER, 90.0f, 90.0f, false, false)
TESS_DEFINE_FLIP(TransitionFlipAngular, O::RIGHT_OVER, -45.0f, 45.0f, false, false)
TESS_DEFINE_FLIP(TransitionZoomFlipX, O::RIGHT_OVER, 0.0f, 0.0f, true, false)
TESS_DEFINE_FLIP(TransitionZoomFlipY, O::UP_OVER, 90.0f, 90.0f, true, false)
TESS_DEFINE_FLIP(TransitionZoomFlipAngular, O::RIGHT_OVER, -45.0f, 45.0f, true, true)
#undef TESS_DEFINE_FLIP

// ---- fade through a colour ----

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* transition = new (std::nothrow) TransitionFade();
    if (transition && transition->initWithDuration(duration, scene, color)) {
        transition->autorelease();
        return transition;
    }
    // Reached with null when the allocation failed, which delete accepts, or with an object whose
    // initialisation was refused.
    delete transition;
    return nullptr;
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

bool TransitionFade::initWithDuration(float t, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(t, scene)) {
        return false;
    }
    // Alpha 0 makes the layer start out invisible; only the actions in onEnter raise it.
    _fadeColor = Color4B(color.r, color.g, color.b, 0);
    return true;
}

// Keeps the form without a colour from leaving _fadeColor unset: it goes through the
// three-argument form with black.
bool TransitionFade::initWithDuration(float t, Scene* scene) {
    return initWithDuration(t, scene, Color3B::BLACK);
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(_fadeColor);
    // Until the swap only the outgoing scene may show through the still transparent layer.
    _inScene->setVisible(false);
    addChild(layer, 2, kFadeLayerTag);
    Node* fader = getChildByTag(kFadeLayerTag);
    const float half = _duration / 2;
    // The swap falls between the two fades, when the layer is opaque and hides the change. With a
    // duration of 1 second the layer covers the scenes at 0.5 and has cleared again at 1, when the
    // finish call follows.
    runOwnAction(fader, Sequence::create(FadeIn::create(half), CallFunc::create([this]() { hideOutShowIn(); }),
                                         FadeOut::create(half), finishCall(), nullptr));
}

// The base leaves first, while the layer is still a child; the cross-fade removes its layer before
// that.
void TransitionFade::onExit() {
    TransitionScene::onExit();
    removeChildByTag(kFadeLayerTag, false);
}

} // namespace tess
