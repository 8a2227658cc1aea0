// The action manager: holds every running action of every node and steps
// them once a frame.
//
// The Director creates the one manager, owns it and has the Scheduler call
// update(dt) every frame at Scheduler::PRIORITY_SYSTEM, before every other
// per-frame update. Nodes forward runAction, stopAction..., pause and resume
// here with themselves as the target. Targets are stepped in the order their
// entries were created, each target's actions in the order they were added.
//
// An action may change the manager from inside its own step: stop its own
// node's actions, remove the action that is running, add actions, remove
// other nodes' actions. The running action and the entry being stepped stay
// alive until the step returns ("salvaged"), an action removed ahead of the
// current one skips nothing, and an action added during the pass is stepped
// in the same pass.
//
// Ownership: the manager holds one reference on each target node (while it
// has an entry) and one on each action. Removal releases them; only update
// stops an action, and only one that finished.
//
// What a step changes is marked for the frame (engine/base/FrameDirty.h):
// the whole window, or for an action that changes only its node
// (Action::isConfinedToTarget) the rectangle its node's tree is drawn in
// before and after the step.
//
// Pacing: an action is watched as it runs, so the main loop ticks at the
// frame interval while one runs (secondsUntilActionsStep), except an
// endless action that changes only its node: one that reads as well at
// coarse steps (a busy sign's turn, a blink: Action::readsAtTicks) does not
// wake the loop at all, and one whose change in place reads as smooth at
// fifteen steps a second (a blinking fade, a pulse: Action::
// smoothStepSeconds) wakes it that often. The first is stepped, by the time
// that has passed, at each tick the loop makes (timers, input, work from
// other threads); the second once its step has passed, by all the time
// gathered, so that the ticks between draw nothing for it.
//
// Threads: main thread only, no locks.
//
// Failure: broken preconditions (a null action or target, a tag of -1, an
// action added twice) are logged as "Assert failed: ..." and change nothing.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/TsArray.h"
#include "engine/base/Vector.h"

#include <sys/types.h>

#include <unordered_map>

namespace tess {

class Action;
class Node;

// One target's entry: its actions and the state of its pass.
struct _hashElement {
    _tsArray* actions = nullptr;    // in the order added; one reference each
    Node* target = nullptr;         // one reference for the entry's life
    int actionIndex = 0;            // the action being stepped during update
    Action* currentAction = nullptr;
    bool currentActionSalvaged = false; // removed in its own step: kept to its end
    bool paused = false;
    // Table order: entries in the order they were created.
    _hashElement* previousInOrder = nullptr;
    _hashElement* nextInOrder = nullptr;
};

class ActionManager : public Ref {
public:
    ActionManager();
    // Removes every action of every target.
    ~ActionManager() override;

    // Starts the action on the target. A target without an entry gets one
    // with the given paused state; an existing entry keeps its own.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    // Nothing for a null target or one without actions.
    void removeAllActionsFromTarget(Node* target);
    // Finds the entry through the action's original target.
    void removeAction(Action* action);
    // The first action with the tag whose original target is the target.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // Actions whose flags share a bit with the mask; flags 0 does nothing.
    void removeActionsByFlags(unsigned int flags, Node* target);

    // The target's first action with the tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    // How many actions the target has, paused ones included.
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // A target without actions is left alone: the state is not remembered.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Pauses every running target and returns them, for resumeTargets.
    Vector<Node*> pauseAllRunningActions();
    void resumeTargets(const Vector<Node*>& targets);

    // One pass over every unpaused target; dt in seconds.
    void update(float dt);
    // Whether any action would be stepped by the next update.
    bool hasRunningActions() const;
    // How long the loop may wait before the next update must step the
    // running actions: 0 while one is to be stepped at the frame interval
    // (any but the endless ones confined to their node), the shortest
    // smooth step of the endless confined ones that have one, else limit.
    float secondsUntilActionsStep(float limit) const;

protected:
    static constexpr ssize_t kInitialActionsPerTarget = 4;

    // Every removal goes through here; keeps a running pass consistent.
    void removeActionAtIndex(ssize_t index, _hashElement* element);
    // Frees the entry's actions, unlinks it and releases its target.
    void deleteHashElement(_hashElement* element);
    // Creates the entry's array, or doubles a full one; false when out of
    // memory.
    [[nodiscard]] bool actionAllocWithHashElement(_hashElement* element);

    _hashElement* findElement(const Node* target) const;
    // One step of the action, with what it may change marked for the
    // frame: its node's drawn box before and after when the action changes
    // only its node and the box is known (engine/2d/DrawnBox.h), the whole
    // window otherwise.
    void stepAndMark(Action* action, Node* target, float dt);
    // An endless action confined to its node that reads as smooth at a
    // step of its own (Action::smoothStepSeconds): that step; else 0.
    static float smoothPaceOf(const Action* action);
    // Steps it by the frame time gathered, once its smooth step has passed
    // (its first step at once); a tick before that, a timer's, leaves it
    // and its node as they stand, so that no frame is drawn for it.
    void stepAtPace(Action* action, Node* target, float dt, float pace);

    std::unordered_map<const Node*, _hashElement*> _targets;
    _hashElement* _firstElement = nullptr;
    _hashElement* _lastElement = nullptr;
    _hashElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

} // namespace tess
