// Scene transitions: temporary scenes that the Director runs in place of
// the current scene while they animate the outgoing and the incoming scene
// against each other, then hand over to the incoming scene.
//
// A transition is made with the incoming scene while the outgoing scene is
// the Director's running scene, and given to Director::replaceScene or
// pushScene. The Director enters it like any scene but gives neither scene
// it stands between any life-cycle call: the transition does that itself.
// Its onEnter switches the event dispatcher off, gives the outgoing scene
// onExitTransitionDidStart and the incoming scene onEnter; its onExit
// switches the dispatcher on again, gives the outgoing scene onExit and
// the incoming scene onEnterTransitionDidFinish; its cleanup cleans the
// outgoing scene up when the transition was started by replaceScene.
// The two scenes are not children: the transition's draw visits them.
//
// The actions a transition runs on the two scenes end in a call of
// finish(), which resets both scenes and, on the next scheduler tick, hands
// the incoming scene to replaceScene. A transition that leaves the screen
// before it ends (replaced by another scene) stops the actions it started,
// so no callback is left pointing at it.
//
// Main thread only. create answers null when the incoming scene is null
// or is the running scene (logged as broken preconditions).
#pragma once

#include "engine/2d/Scene.h"
#include "engine/base/Types.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tess {

class Action;
class ActionInterval;
class FiniteTimeAction;
class Renderer;

class TransitionEaseScene {
public:
    virtual ~TransitionEaseScene() = default;
    // The transition's main action wrapped in its easing.
    virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

class TransitionScene : public Scene {
public:
    enum class Orientation : int32_t {
        LEFT_OVER = 0,
        RIGHT_OVER = 1,
        UP_OVER = 0,
        DOWN_OVER = 1,
    };

    static TransitionScene* create(float t, Scene* scene);

    ~TransitionScene() override;

    [[nodiscard]] bool initWithDuration(float t, Scene* scene);

    // Ends the animation: both scenes are reset, and the incoming scene is
    // handed to the Director on the next scheduler tick.
    void finish();
    // Shows the incoming scene and hides the outgoing one.
    void hideOutShowIn();
    // The draw order: the incoming scene over the outgoing one.
    virtual void sceneOrder();
    // The one-shot timer installed by finish().
    void setNewScene(float dt);

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    bool isInSceneOnTop() const { return _inSceneOnTop; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    TransitionScene() = default;

    // Runs an action of this transition on a node; the transition stops it
    // when it leaves the screen before the action ended.
    void runOwnAction(Node* target, Action* action);
    // An instant action that calls finish() while this transition runs.
    FiniteTimeAction* finishCall();
    void stopOwnActions();

    Scene* _inScene = nullptr;  // retained
    Scene* _outScene = nullptr; // retained
    float _duration = 0.0f;
    bool _inSceneOnTop = false;
    bool _cleanupOutScene = false;
    // setNewScene ran: the incoming scene is the Director's next scene.
    bool _handedOver = false;

private:
    std::vector<std::pair<Node*, Action*>> _ownActions; // both retained
};

class TransitionSceneOriented : public TransitionScene {
public:
    static TransitionSceneOriented* create(float t, Scene* scene, Orientation orientation);
    [[nodiscard]] bool initWithDuration(float t, Scene* scene, Orientation orientation);

protected:
    TransitionSceneOriented() = default;
    Orientation _orientation = Orientation::LEFT_OVER;
};

// ---- move in: only the incoming scene moves, from outside the window ----

class TransitionMoveInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionMoveInL* create(float t, Scene* scene);
    virtual ActionInterval* action();
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    virtual void initScenes();
    void onEnter() override;

protected:
    TransitionMoveInL() = default;
};

#define TESS_DECLARE_MOVE_IN(CLASS)                                                               \
    class CLASS : public TransitionMoveInL {                                                      \
    public:                                                                                       \
        static CLASS* create(float t, Scene* scene);                                              \
        void initScenes() override;                                                               \
                                                                                                  \
    protected:                                                                                    \
        CLASS() = default;                                                                        \
    };
TESS_DECLARE_MOVE_IN(TransitionMoveInR)
TESS_DECLARE_MOVE_IN(TransitionMoveInT)
TESS_DECLARE_MOVE_IN(TransitionMoveInB)
#undef TESS_DECLARE_MOVE_IN

// ---- slide in: both scenes move together by the same distance ----

class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {
public:
    // The distance is the window size less this, so the scenes overlap.
    static constexpr float kSlideOverlap = 0.5f;

    static TransitionSlideInL* create(float t, Scene* scene);
    void sceneOrder() override;
    void onEnter() override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    virtual ActionInterval* action();
    virtual void initScenes();

protected:
    TransitionSlideInL() = default;
};

#define TESS_DECLARE_SLIDE_IN(CLASS)                                                              \
    class CLASS : public TransitionSlideInL {                                                     \
    public:                                                                                       \
        static CLASS* create(float t, Scene* scene);                                              \
        void sceneOrder() override;                                                               \
        void initScenes() override;                                                               \
        ActionInterval* action() override;                                                        \
                                                                                                  \
    protected:                                                                                    \
        CLASS() = default;                                                                        \
    };
TESS_DECLARE_SLIDE_IN(TransitionSlideInR)
TESS_DECLARE_SLIDE_IN(TransitionSlideInT)
TESS_DECLARE_SLIDE_IN(TransitionSlideInB)
#undef TESS_DECLARE_SLIDE_IN

// ---- scale: roto-zoom, jump-zoom, shrink-grow ----

class TransitionRotoZoom : public TransitionScene {
public:
    static TransitionRotoZoom* create(float t, Scene* scene);
    void onEnter() override;

protected:
    TransitionRotoZoom() = default;
};

class TransitionJumpZoom : public TransitionScene {
public:
    static TransitionJumpZoom* create(float t, Scene* scene);
    void onEnter() override;

protected:
    TransitionJumpZoom() = default;
};

class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionShrinkGrow* create(float t, Scene* scene);
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;

protected:
    TransitionShrinkGrow() = default;
};

// ---- flips about an axis through the camera, optionally zooming ----

#define TESS_DECLARE_FLIP(CLASS)                                                                  \
    class CLASS : public TransitionSceneOriented {                                                \
    public:                                                                                       \
        static CLASS* create(float t, Scene* scene, Orientation orientation);                     \
        static CLASS* create(float t, Scene* scene);                                              \
        void onEnter() override;                                                                  \
                                                                                                  \
    protected:                                                                                    \
        CLASS() = default;                                                                        \
    };
TESS_DECLARE_FLIP(TransitionFlipX)
TESS_DECLARE_FLIP(TransitionFlipY)
TESS_DECLARE_FLIP(TransitionFlipAngular)
TESS_DECLARE_FLIP(TransitionZoomFlipX)
TESS_DECLARE_FLIP(TransitionZoomFlipY)
TESS_DECLARE_FLIP(TransitionZoomFlipAngular)
#undef TESS_DECLARE_FLIP

// ---- blends: through a colour, or between snapshots ----

// Tag of the layer the blending transitions add over the scenes.
constexpr int kFadeLayerTag = static_cast<int>(0xFADEFADEu);

class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    static TransitionFade* create(float duration, Scene* scene);
    [[nodiscard]] bool initWithDuration(float t, Scene* scene, const Color3B& color);
    [[nodiscard]] bool initWithDuration(float t, Scene* scene);
    void onEnter() override;
    void onExit() override;

protected:
    TransitionFade() = default;
    Color4B _fadeColor{0, 0, 0, 0};
};

// Fades a snapshot of the outgoing scene out over a snapshot of the
// incoming one; the snapshots are taken once, when the transition starts.
// When no off-screen texture can be made it ends at once, without fading.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float t, Scene* scene);
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;

protected:
    TransitionCrossFade() = default;
};

} // namespace tess
