// Actions: changes applied to one node, the action's target, over a span of
// time or at one instant.
//
// Action is the root of every action: the target bookkeeping, the tag and
// flags, and the virtual operations through which a runner (the action
// manager, a composite, Speed) starts, steps, stops, clones and reverses it.
// FiniteTimeAction adds a duration; its subclasses live in ActionInterval.h
// (timed) and ActionInstant.h (instant). Speed and Follow, defined here, run
// at the top of an action tree only: they have no duration.
//
// Calling order: startWithTarget before any step or update (again to
// restart); the manager, Speed and RepeatForever drive an action with step
// once a frame and ask isDone after each step; composites and eases drive
// their children with update and a progress of their own. An action that is
// removed before it is done gets no stop.
//
// Ownership: actions are reference counted; create, clone and reverse return
// autoreleased objects; whoever runs an action (the manager, a composite)
// holds one reference on it. An action holds no reference on its target or
// original target: the manager holds the node.
//
// Threads: main thread only, no locks.
//
// Failure: broken preconditions are logged as "Assert failed: ..." and the
// call has no effect (null, false or nothing is returned).
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

#include <string>

namespace tess {

class Node;
class ActionInterval;

class Action : public Ref, public Clonable {
public:
    // The tag of an action that has none.
    static constexpr int INVALID_TAG = -1;

    // "<Action | Tag = %d" with the tag.
    virtual std::string description() const;
    // A new, autoreleased, not yet started copy; every concrete class
    // overrides it (the base reports a broken precondition and returns null).
    Action* clone() const override;
    // A new, autoreleased action playing this one backwards; as clone.
    virtual Action* reverse() const;
    // True once the action has finished; the base answers true.
    virtual bool isDone() const;
    // (Re)starts the action on the node: original target = target = node.
    virtual void startWithTarget(Node* target);
    // The action is over: the target is cleared, the original target stays.
    virtual void stop();
    // Advances by dt seconds of frame time; the base only logs.
    virtual void step(float dt);
    // Applies the state at progress t (0 start, 1 end); the base only logs.
    virtual void update(float time);
    // Whether all a step changes is its target's own transform, colour,
    // opacity or visibility (nothing of another node, no content, no
    // callback): what it changes shows only where the target and its
    // children are drawn. False unless a kind of action knows it.
    virtual bool isConfinedToTarget() const { return false; }
    // Whether it never ends for anyone watching (a RepeatForever, or a
    // Repeat longer than kEndlessRepeatSeconds). An endless action that is
    // confined to its target is not smoothly watched to an end: the main
    // loop does not wake for it, it steps whenever the loop wakes anyway
    // (engine/2d/ActionManager.h). False unless a kind of action knows it.
    virtual bool isEndless() const { return false; }
    // Whether its steps read as well at the loop's own ticks (about ten a
    // second at rest) as at every frame: a turn (a stepping spinner), a
    // blink, a wait. A move, a scale or a fade stepped that coarsely would
    // jerk, so an endless one of those keeps the frame interval. False
    // unless a kind of action knows it.
    virtual bool readsAtTicks() const { return false; }
    // Of one that does not: the longest time between two of its steps at
    // which an endless one confined to its target still reads as a smooth
    // change (kSmoothStepSeconds for a fade, a tint or a scale in place);
    // 0, every frame, for one whose steps would jump (a move, a skew, a
    // jump, a curve). Asked only when readsAtTicks is false.
    virtual float smoothStepSeconds() const { return 0.0f; }
    // What the main loop may leave between two of its steps: kStepsAtTicks
    // when it reads at ticks, else its smooth step.
    float stepPace() const;

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node given to the latest startWithTarget; kept after stop.
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    // Only the manager's removal by flags reads these; set before running.
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }
    // Of an endless action stepped at its smooth step: the frame time
    // gathered since its last step, kNotStepped before its first; only the
    // action manager reads and sets it.
    static constexpr float kNotStepped = -1.0f;
    float getHeldSeconds() const { return _heldSeconds; }
    void setHeldSeconds(float seconds) { _heldSeconds = seconds; }

protected:
    Action() = default;

    Node* _originalTarget = nullptr; // not owned
    Node* _target = nullptr;         // not owned; null when stopped
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
    float _heldSeconds = kNotStepped;
};

// Fifteen steps a second, a video picture's pace: a change of opacity,
// colour or size in place stepped as often reads as smooth as one stepped
// at every frame, at a quarter of the frames.
constexpr float kSmoothStepSeconds = 1.0f / 15.0f;
// The pace of an action stepped at the ticks the loop makes anyway.
constexpr float kStepsAtTicks = 3600.0f;
// The smooth step of two actions run together or one after the other.
float smoothStepOf(const Action* one, const Action* two);

// An action with a known duration in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }

    FiniteTimeAction* clone() const override;
    FiniteTimeAction* reverse() const override;

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

// Runs an interval action with its frame time scaled by a factor, read
// anew at every step. Done when the inner action is done.
class Speed : public Action {
public:
    bool isConfinedToTarget() const override;
    bool isEndless() const override;
    bool readsAtTicks() const override;
    float smoothStepSeconds() const override;
    // Null (after a broken precondition) when the action is null.
    static Speed* create(ActionInterval* action, float speed);

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    ActionInterval* getInnerAction() const { return _innerAction; }
    // Retains the new action and releases the old one.
    void setInnerAction(ActionInterval* action);

    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

    [[nodiscard]] bool initWithAction(ActionInterval* action, float speed);
    ~Speed() override;

protected:
    Speed() = default;

    float _speed = 0.0f;
    ActionInterval* _innerAction = nullptr; // one reference
};

// Moves its target (usually the layer holding the followed node) so that the
// followed node stays at the centre of the screen, optionally keeping the
// view inside a world rectangle. Done when the followed node leaves the
// running scene.
class Follow : public Action {
public:
    // A zero rectangle means no boundary. Null when followedNode is null.
    static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);

    bool isBoundarySet() const { return _boundarySet; }
    void setBoundarySet(bool value) { _boundarySet = value; }

    Follow* clone() const override;
    // The same as clone: following has no direction.
    Follow* reverse() const override;
    bool isDone() const override;
    void stop() override;
    // dt is not used.
    void step(float dt) override;

    [[nodiscard]] bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);
    ~Follow() override;

protected:
    Follow() = default;

    Node* _followedNode = nullptr; // one reference
    bool _boundarySet = false;
    bool _boundaryFullyCovered = false;
    Vec2 _halfScreenSize;
    Vec2 _fullScreenSize;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    Rect _worldRect;
};

} // namespace tess
