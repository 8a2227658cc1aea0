// Interval actions: actions that run over a duration.
//
// ActionInterval turns elapsed seconds into a progress t in 0..1 and hands
// it to update(t): the first step of every interval action gives t = 0
// (the first frame's time is dropped), t reaches 1 on the step at which the
// elapsed time reaches the duration, and isDone is true from that step on.
// A duration of exactly 0 is stored as FLT_EPSILON, so a zero-length
// interval action takes two frames.
//
// Here: the composites (Sequence, Spawn, Repeat, RepeatForever, DelayTime,
// ReverseTime, TargetedAction) that drive their children themselves, never
// through the manager; ActionFloat; the property actions in To/By pairs
// (rotate, move, skew, jump, Bezier, scale, blink, fade, tint); Animate.
// A To action takes its difference from the node when it starts and has no
// reverse; a By action reverses into the opposite By action. Every action
// takes its start values in startWithTarget, so one object can run again.
// Position actions are stackable: what else moved the node since their last
// step is carried along instead of being undone.
//
// Ownership, threads and failure as in Action.h: create, clone and reverse
// return autoreleased actions or null; composites hold one reference on each
// child; a reverse that is not supported (of a To action) is a broken
// precondition and returns null. Opacity and colour bytes come from float
// values truncated toward zero, keeping the low eight bits (no clamping).
#pragma once

#include "engine/2d/Action.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <vector>

namespace tess {

class Animation;
class EventCustom;
class SpriteFrame;

class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return _elapsed; }
    // Overridden by the actions that have an amplitude (the grid actions);
    // the base has none: a broken precondition.
    virtual void setAmplitudeRate(float amplitude);
    virtual float getAmplitudeRate();

    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;
    // Elapsed >= duration.
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    // Stores the duration (0 becomes FLT_EPSILON), resets the timing.
    bool initWithDuration(float duration);

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
};

// Does nothing, at once; pairs up a lone action in Sequence and Spawn.
class ExtraAction : public FiniteTimeAction {
public:
    bool isConfinedToTarget() const override { return true; }
    bool readsAtTicks() const override { return true; }
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float time) override;

protected:
    ExtraAction() = default;
};

// ---------------------------------------------------------------- composites

// Two actions one after the other; longer lists nest from the left:
// (a, b, c) is Sequence(Sequence(a, b), c).
class Sequence : public ActionInterval {
public:
    bool isConfinedToTarget() const override {
        return _actions[0] != nullptr && _actions[0]->isConfinedToTarget() && _actions[1] != nullptr &&
               _actions[1]->isConfinedToTarget();
    }
    bool readsAtTicks() const override {
        return _actions[0] != nullptr && _actions[0]->readsAtTicks() && _actions[1] != nullptr &&
               _actions[1]->readsAtTicks();
    }
    float smoothStepSeconds() const override { return smoothStepOf(_actions[0], _actions[1]); }
    // A null-terminated list; null when the first action is null.
    static Sequence* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    static Sequence* createWithVariableList(FiniteTimeAction* action1, va_list args);
    // Null for an empty vector; one action is paired with an ExtraAction.
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    [[nodiscard]] bool initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);
    ~Sequence() override;

protected:
    Sequence() = default;

    FiniteTimeAction* _actions[2] = {nullptr, nullptr}; // one reference each
    float _split = 0.0f; // the first child's share of the time
    int _last = -1;      // the child updated last, -1 none
};

// Two actions at once; the shorter one is padded with a DelayTime so that
// one progress drives both.
class Spawn : public ActionInterval {
public:
    bool isConfinedToTarget() const override {
        return _one != nullptr && _one->isConfinedToTarget() && _two != nullptr && _two->isConfinedToTarget();
    }
    bool readsAtTicks() const override {
        return _one != nullptr && _one->readsAtTicks() && _two != nullptr && _two->readsAtTicks();
    }
    float smoothStepSeconds() const override { return smoothStepOf(_one, _two); }
    static Spawn* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    static Spawn* createWithVariableList(FiniteTimeAction* action1, va_list args);
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    [[nodiscard]] bool initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);
    ~Spawn() override;

protected:
    Spawn() = default;

    FiniteTimeAction* _one = nullptr; // one reference
    FiniteTimeAction* _two = nullptr; // one reference
};

// A Repeat lasting this long or longer (a huge count) counts as endless
// (Action::isEndless): no one watches it to its end.
constexpr float kEndlessRepeatSeconds = 3600.0f;

// One action a number of times. Over an instant action the count is run one
// time fewer (the final update of the last repetition runs nothing); a count
// of 0 runs nothing at all.
class Repeat : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return _innerAction != nullptr && _innerAction->isConfinedToTarget(); }
    bool readsAtTicks() const override { return _innerAction != nullptr && _innerAction->readsAtTicks(); }
    float smoothStepSeconds() const override { return _innerAction != nullptr ? _innerAction->smoothStepSeconds() : 0.0f; }
    bool isEndless() const override { return getDuration() >= kEndlessRepeatSeconds; }
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    FiniteTimeAction* getInnerAction() const { return _innerAction; }
    void setInnerAction(FiniteTimeAction* action);

    Repeat* clone() const override;
    Repeat* reverse() const override;
    // Every repetition has finished.
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    [[nodiscard]] bool initWithAction(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

protected:
    Repeat() = default;

    unsigned int _times = 0;
    unsigned int _total = 0;
    float _nextDt = 0.0f;
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr; // one reference
    unsigned int _requestedTimes = 0;         // the count as given, for copies
};

// Restarts an interval action for ever, carrying the time that ran past the
// end of a cycle into the next. It takes its time from step: run it at the
// top of an action tree (under the manager or Speed), not inside a Sequence.
class RepeatForever : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return _innerAction != nullptr && _innerAction->isConfinedToTarget(); }
    bool readsAtTicks() const override { return _innerAction != nullptr && _innerAction->readsAtTicks(); }
    float smoothStepSeconds() const override { return _innerAction != nullptr ? _innerAction->smoothStepSeconds() : 0.0f; }
    bool isEndless() const override { return true; }
    static RepeatForever* create(ActionInterval* action);

    ActionInterval* getInnerAction() const { return _innerAction; }
    void setInnerAction(ActionInterval* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    // Never.
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    [[nodiscard]] bool initWithAction(ActionInterval* action);
    ~RepeatForever() override;

protected:
    RepeatForever() = default;

    ActionInterval* _innerAction = nullptr; // one reference
};

// Waits.
class DelayTime : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    bool readsAtTicks() const override { return true; }
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float time) override;

protected:
    DelayTime() = default;
};

// Plays a clone of an action backwards in time.
class ReverseTime : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return _other != nullptr && _other->isConfinedToTarget(); }
    bool readsAtTicks() const override { return _other != nullptr && _other->readsAtTicks(); }
    float smoothStepSeconds() const override { return _other != nullptr ? _other->smoothStepSeconds() : 0.0f; }
    static ReverseTime* create(FiniteTimeAction* action);

    ReverseTime* clone() const override;
    // The original direction: the inner action's clone when it is an
    // interval action; over an instant action, a ReverseTime of this one.
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    [[nodiscard]] bool initWithAction(FiniteTimeAction* action);
    ~ReverseTime() override;

protected:
    ReverseTime() = default;

    FiniteTimeAction* _other = nullptr; // one reference
};

// Runs an action on a forced target instead of its own target. Inside a
// composite the parent's timing ends it; run on its own it ends by its own
// duration (or when the inner action says it is done).
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);

    Node* getForcedTarget() const { return _forcedTarget; }
    void setForcedTarget(Node* forcedTarget);

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    // Stops the inner action only: the own target stays set.
    void stop() override;
    void update(float time) override;

    [[nodiscard]] bool initWithTarget(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;

protected:
    TargetedAction() = default;

    FiniteTimeAction* _action = nullptr; // one reference
    Node* _forcedTarget = nullptr;       // one reference
};

// Animates a float from one value to another into a callback; does not
// touch its target. The last update hands exactly the end value.
class ActionFloat : public ActionInterval {
public:
    using ActionFloatCallback = std::function<void(float value)>;

    static ActionFloat* create(float duration, float from, float to, ActionFloatCallback callback);

    ActionFloat* clone() const override;
    ActionFloat* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    [[nodiscard]] bool initWithDuration(float duration, float from, float to,
                                        ActionFloatCallback callback);

protected:
    ActionFloat() = default;

    float _from = 0.0f;
    float _to = 0.0f;
    float _delta = 0.0f;
    ActionFloatCallback _callback;
};

// ------------------------------------------------------------- transforms

// Turns to an angle by the shorter direction from the node's normalised
// start angle. Angles in degrees.
class RotateTo : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    bool readsAtTicks() const override { return true; }
    static RotateTo* create(float duration, float dstAngle);
    static RotateTo* create(float duration, float dstAngleX, float dstAngleY);
    static RotateTo* create(float duration, const Vec3& dstAngle3D);

    RotateTo* clone() const override;
    // Not supported.
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    [[nodiscard]] bool initWithDuration(float duration, float dstAngleX, float dstAngleY);
    [[nodiscard]] bool initWithDuration(float duration, const Vec3& dstAngle3D);

    // Normalises the start angle in place and writes the shorter difference.
    void calculateAngles(float& startAngle, float& diffAngle, float dstAngle);

protected:
    RotateTo() = default;

    bool _is3D = false;
    Vec3 _dstAngle;
    Vec3 _startAngle;
    Vec3 _diffAngle;
};

class RotateBy : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    bool readsAtTicks() const override { return true; }
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    [[nodiscard]] bool initWithDuration(float duration, float deltaAngle);
    [[nodiscard]] bool initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
    [[nodiscard]] bool initWithDuration(float duration, const Vec3& deltaAngle3D);

protected:
    RotateBy() = default;

    bool _is3D = false;
    Vec3 _deltaAngle;
    Vec3 _startAngle;
};

class MoveBy : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    static MoveBy* create(float duration, const Vec3& deltaPosition);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    [[nodiscard]] bool initWithDuration(float duration, const Vec2& deltaPosition);
    [[nodiscard]] bool initWithDuration(float duration, const Vec3& deltaPosition);

protected:
    MoveBy() = default;

    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);

    MoveTo* clone() const override;
    // Not supported.
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

    [[nodiscard]] bool initWithDuration(float duration, const Vec2& position);
    [[nodiscard]] bool initWithDuration(float duration, const Vec3& position);

protected:
    MoveTo() = default;

    Vec3 _endPosition;
};

class SkewTo : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    static SkewTo* create(float duration, float skewX, float skewY);

    SkewTo* clone() const override;
    // Not supported.
    SkewTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    [[nodiscard]] bool initWithDuration(float duration, float skewX, float skewY);

protected:
    SkewTo() = default;

    float _skewX = 0.0f; // the By deltas; a SkewTo leaves them at 0
    float _skewY = 0.0f;
    float _startSkewX = 0.0f;
    float _startSkewY = 0.0f;
    float _endSkewX = 0.0f;
    float _endSkewY = 0.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);

    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;

    [[nodiscard]] bool initWithDuration(float duration, float deltaSkewX, float deltaSkewY);

protected:
    SkewBy() = default;
};

// Moves by a delta while making parabolic hops of the given height.
class JumpBy : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    static JumpBy* create(float duration, const Vec2& position, float height, int jumps);

    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    // False (and a broken precondition) for a negative jump count.
    [[nodiscard]] bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

protected:
    JumpBy() = default;

    Vec2 _startPosition;
    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 0;
    Vec2 _previousPosition;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);

    JumpTo* clone() const override;
    // Not supported.
    JumpTo* reverse() const override;
    void startWithTarget(Node* target) override;

    [[nodiscard]] bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

protected:
    JumpTo() = default;

    Vec2 _endPosition;
};

// A cubic Bezier: end position and two control points.
struct _tsBezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// (1 - t)^3 a + 3 t (1 - t)^2 b + 3 t^2 (1 - t) c + t^3 d.
float bezierat(float a, float b, float c, float d, float t);

class BezierBy : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    // The configuration is relative to the node's start position.
    static BezierBy* create(float duration, const _tsBezierConfig& config);

    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    [[nodiscard]] bool initWithDuration(float duration, const _tsBezierConfig& config);

protected:
    BezierBy() = default;

    _tsBezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

class BezierTo : public BezierBy {
public:
    // The configuration is absolute.
    static BezierTo* create(float duration, const _tsBezierConfig& config);

    BezierTo* clone() const override;
    // Not supported.
    BezierTo* reverse() const override;
    void startWithTarget(Node* target) override;

    [[nodiscard]] bool initWithDuration(float duration, const _tsBezierConfig& config);

protected:
    BezierTo() = default;

    _tsBezierConfig _toConfig;
};

class ScaleTo : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    float smoothStepSeconds() const override { return kSmoothStepSeconds; }
    static ScaleTo* create(float duration, float scale);
    // Z scale goes to 1.
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    static ScaleTo* create(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleTo* clone() const override;
    // Not supported.
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    [[nodiscard]] bool initWithDuration(float duration, float scale);
    [[nodiscard]] bool initWithDuration(float duration, float scaleX, float scaleY);
    [[nodiscard]] bool initWithDuration(float duration, float scaleX, float scaleY, float scaleZ);

protected:
    ScaleTo() = default;

    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    float _startScaleX = 1.0f;
    float _startScaleY = 1.0f;
    float _startScaleZ = 1.0f;
    float _endScaleX = 0.0f;
    float _endScaleY = 0.0f;
    float _endScaleZ = 0.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    float _deltaZ = 0.0f;
};

// The end scales are factors of the start scales.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    static ScaleBy* create(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
};

// ------------------------------------------------------ visibility, colour

// Switches visibility on and off a number of times, then puts back the
// visibility the node had at the start (also when stopped early).
class Blink : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    bool readsAtTicks() const override { return true; }
    static Blink* create(float duration, int blinks);

    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    // False (and a broken precondition) for a negative count.
    [[nodiscard]] bool initWithDuration(float duration, int blinks);

protected:
    Blink() = default;

    int _times = 0;
    bool _originalState = false;
};

class FadeTo : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    float smoothStepSeconds() const override { return kSmoothStepSeconds; }
    static FadeTo* create(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    // Not supported.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    [[nodiscard]] bool initWithDuration(float duration, uint8_t opacity);

    uint8_t getStartOpacity() const { return _fromOpacity; }

protected:
    FadeTo() = default;

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};

// Fades to 255; its reverse is a FadeOut that goes back to the opacity this
// fade started from. The reversed fade holds its partner alive.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    // Retains the partner; null clears it.
    void setReverseAction(FadeTo* action);

    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    ~FadeIn() override;

protected:
    FadeIn() = default;

    FadeTo* _reverseAction = nullptr; // one reference
};

// Fades to 0; its reverse is a FadeIn back to where this fade started.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

    void setReverseAction(FadeTo* action);

    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    ~FadeOut() override;

protected:
    FadeOut() = default;

    FadeTo* _reverseAction = nullptr; // one reference
};

class TintTo : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    float smoothStepSeconds() const override { return kSmoothStepSeconds; }
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);

    TintTo* clone() const override;
    // Not supported.
    TintTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    [[nodiscard]] bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

protected:
    TintTo() = default;

    Color3B _to;
    Color3B _from;
};

// Signed per-channel deltas; results wrap to eight bits.
class TintBy : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return true; }
    float smoothStepSeconds() const override { return kSmoothStepSeconds; }
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    [[nodiscard]] bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen,
                                        int16_t deltaBlue);

protected:
    TintBy() = default;

    int16_t _deltaR = 0;
    int16_t _deltaG = 0;
    int16_t _deltaB = 0;
    int16_t _fromR = 0;
    int16_t _fromG = 0;
    int16_t _fromB = 0;
};

// ---------------------------------------------------------------- animate

// Plays a frame animation on a sprite: each frame's sprite frame at its
// moment, for the animation's loop count, optionally restoring the frame
// shown before; posts "AnimationFrameDisplayedNotification" for every shown
// frame that carries user info. On a target that is not a sprite it does
// nothing.
class Animate : public ActionInterval {
public:
    // The event's user data: valid for listeners during the dispatch only.
    struct DisplayedEventInfo {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    static constexpr const char* kFrameDisplayedEventName = "AnimationFrameDisplayedNotification";

    // Null (after a broken precondition) for a null animation.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return _animation; }
    void setAnimation(Animation* animation);
    // Where each frame begins, as a fraction of one loop.
    const std::vector<float>& getSplitTimes() const { return _splitTimes; }

    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    [[nodiscard]] bool initWithAnimation(Animation* animation);
    ~Animate() override;

protected:
    Animate() = default;

    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    SpriteFrame* _origFrame = nullptr; // one reference
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr;   // one reference
    EventCustom* _frameDisplayedEvent = nullptr; // owned
    DisplayedEventInfo _frameDisplayedEventInfo;
};

} // namespace tess
