/*
 * Steps the actions of every unpaused target once per update, and keeps the table of targets
 * consistent while those steps add and remove actions. Each entry sits both in a map, for lookup
 * by node, and in a linked list, which fixes the stepping order; the two must change together.
 * Control runs from update through stepAtPace or stepAndMark into Action::step, which may call
 * back into the methods here. _currentTarget and the salvaged flags tell those methods what the
 * pass still uses, so that freeing it waits until the step or the target's turn is over.
 */
#include "engine/2d/ActionManager.h"

#include "engine/2d/Action.h"
#include "engine/2d/DrawnBox.h"
#include "engine/2d/Node.h"
#include "engine/base/Constants.h"
#include "engine/base/FrameDirty.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <new>

namespace tess {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

// Null is never a key, since addAction refuses a null target, so looking up null simply finds
// nothing.
_hashElement* ActionManager::findElement(const Node* target) const {
    auto found = _targets.find(target);
    return found == _targets.end() ? nullptr : found->second;
}

// Must succeed before each append: it guarantees an array with a free slot. Capacity starts at 4
// and doubles when full, to 8, then 16.
bool ActionManager::actionAllocWithHashElement(_hashElement* element) {
    if (element->actions == nullptr) {
        element->actions = tsArrayNew(kInitialActionsPerTarget);
        return element->actions != nullptr;
    }
    if (element->actions->num == element->actions->max) {
        return tsArrayDoubleCapacity(element->actions);
    }
    return true;
}

// Must not be called on the entry being stepped before its turn is over: update still reads its
// fields. Callers compare with _currentTarget first and set _currentTargetSalvaged instead.
void ActionManager::deleteHashElement(_hashElement* element) {
    tsArrayFree(element->actions);
    _targets.erase(element->target);
    // A missing neighbour means the entry was at that end of the list, so the manager's own head
    // or tail pointer moves instead.
    if (element->previousInOrder != nullptr) {
        element->previousInOrder->nextInOrder = element->nextInOrder;
    } else {
        _firstElement = element->nextInOrder;
    }
    if (element->nextInOrder != nullptr) {
        element->nextInOrder->previousInOrder = element->previousInOrder;
    } else {
        _lastElement = element->previousInOrder;
    }
    // Copied out because the entry is gone by the time the reference is released.
    Node* target = element->target;
    delete element;
    // Last: the node's destructor may come back here (stopAllActions).
    target->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    TESS_CHECK(action != nullptr, "action can't be nullptr!");
    TESS_CHECK(target != nullptr, "target can't be nullptr!");

    _hashElement* element = findElement(target);
    if (element == nullptr) {
        element = new (std::nothrow) _hashElement();
        TESS_CHECK(element != nullptr, "out of memory for an action target");
        element->paused = paused;
        // This reference keeps the node, and with it the map key, valid until deleteHashElement.
        target->retain();
        element->target = target;
        _targets.emplace(target, element);
        element->previousInOrder = _lastElement;
        if (_lastElement != nullptr) {
            _lastElement->nextInOrder = element;
        } else {
            _firstElement = element;
        }
        _lastElement = element;
    }

    // The entry being stepped can be empty here, when its last action was removed in its own step.
    // It is then left for update to delete.
    if (!actionAllocWithHashElement(element)) {
        // Out of memory (already logged): a new, empty entry goes again.
        if ((element->actions == nullptr || element->actions->num == 0) && element != _currentTarget) {
            deleteHashElement(element);
        }
        return;
    }
    // Checked only after the allocation, when the array is sure to exist.
    TESS_CHECK(!tsArrayContainsObject(element->actions, action), "action already be added!");

    tsArrayAppendObject(element->actions, action);
    // Started last, when the action is already listed, so that code run by the start finds it in
    // the table.
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    for (_hashElement* element = _firstElement; element != nullptr;) {
        // Read first, because the removal normally frees the entry.
        _hashElement* next = element->nextInOrder;
        removeAllActionsFromTarget(element->target);
        element = next;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (target == nullptr) {
        return;
    }
    _hashElement* element = findElement(target);
    if (element == nullptr) {
        return;
    }
    // currentAction holds no reference of its own, so emptying the array could destroy an action
    // whose step is still on the stack. The flag prevents a second retain; update gives this one
    // back.
    if (element->currentAction != nullptr && !element->currentActionSalvaged &&
        tsArrayContainsObject(element->actions, element->currentAction)) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    tsArrayRemoveAllObjects(element->actions);
    // Only a request: update deletes the entry after its turn, and only if it is still empty, so a
    // step may remove everything and then add a new action.
    if (_currentTarget == element) {
        _currentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

// Drops the action without calling its stop, so whatever it last did to the node stays.
void ActionManager::removeAction(Action* action) {
    if (action == nullptr) {
        return;
    }
    _hashElement* element = findElement(action->getOriginalTarget());
    if (element == nullptr) {
        log("tess: removeAction: Target not found");
        return;
    }
    ssize_t index = tsArrayGetIndexOfObject(element->actions, action);
    if (index != TS_INVALID_INDEX) {
        removeActionAtIndex(index, element);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    TESS_CHECK(tag != Action::INVALID_TAG, "Invalid tag value!");
    TESS_CHECK(target != nullptr, "target can't be nullptr!");
    _hashElement* element = findElement(target);
    if (element == nullptr || element->actions == nullptr) {
        return;
    }
    for (ssize_t i = 0; i < element->actions->num; ++i) {
        auto* action = static_cast<Action*>(element->actions->arr[i]);
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            removeActionAtIndex(i, element);
            // Leaves at once, since the removal may have freed the entry the loop reads.
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    TESS_CHECK(tag != Action::INVALID_TAG, "Invalid tag value!");
    TESS_CHECK(target != nullptr, "target can't be nullptr!");
    _hashElement* element = findElement(target);
    if (element == nullptr) {
        return;
    }
    // A removal can delete the entry (its last action gone outside a pass).
    ssize_t i = 0;
    while (element->actions != nullptr && i < element->actions->num) {
        auto* action = static_cast<Action*>(element->actions->arr[i]);
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            // Noted before the removal, because afterwards the entry may no longer exist to be
            // asked.
            bool lastOne = element->actions->num == 1;
            removeActionAtIndex(i, element);
            if (lastOne) {
                return;
            }
        } else {
            // i moves only past an action that stays. After a removal the next one slides into
            // slot i: with tags 7, 7, 3, both sevens are removed at index 0.
            ++i;
        }
    }
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
    if (flags == 0) {
        return;
    }
    TESS_CHECK(target != nullptr, "target can't be nullptr!");
    _hashElement* element = findElement(target);
    if (element == nullptr) {
        return;
    }
    ssize_t i = 0;
    while (element->actions != nullptr && i < element->actions->num) {
        auto* action = static_cast<Action*>(element->actions->arr[i]);
        // One common bit is enough: flags 5 match a mask of 4, but not a mask of 2.
        if ((action->getFlags() & flags) != 0 && action->getOriginalTarget() == target) {
            bool lastOne = element->actions->num == 1;
            removeActionAtIndex(i, element);
            if (lastOne) {
                return;
            }
        } else {
            ++i;
        }
    }
}

void ActionManager::removeActionAtIndex(ssize_t index, _hashElement* element) {
    Ref* action = element->actions->arr[index];
    // The extra reference has to be taken before the array lets go of its own, or the running
    // action could be destroyed in mid-step.
    if (action == element->currentAction && !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    tsArrayRemoveObjectAtIndex(element->actions, index, true);

    // Makes up for the slots shifting down. While B of A, B, C is stepped at index 1, removing A
    // or B lowers the index to 0, and the loop's increment then lands on C. Removing C leaves it
    // alone. Outside a pass the value does not matter, as update starts again from 0.
    if (element->actionIndex >= index) {
        element->actionIndex--;
    }
    if (element->actions->num == 0) {
        if (_currentTarget == element) {
            _currentTargetSalvaged = true;
        } else {
            deleteHashElement(element);
        }
    }
}

// Unlike the removals by tag, this does not compare the original target. The action is returned
// without an added reference, so it may go away once it is removed.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    TESS_CHECK(tag != Action::INVALID_TAG, "Invalid tag value!", nullptr);
    _hashElement* element = findElement(target);
    if (element == nullptr || element->actions == nullptr) {
        return nullptr;
    }
    for (ssize_t i = 0; i < element->actions->num; ++i) {
        auto* action = static_cast<Action*>(element->actions->arr[i]);
        if (action->getTag() == tag) {
            return action;
        }
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    _hashElement* element = findElement(target);
    if (element == nullptr || element->actions == nullptr) {
        return 0;
    }
    return element->actions->num;
}

void ActionManager::pauseTarget(Node* target) {
    if (_hashElement* element = findElement(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (_hashElement* element = findElement(target)) {
        element->paused = false;
    }
}

Vector<Node*> ActionManager::pauseAllRunningActions() {
    Vector<Node*> paused;
    for (_hashElement* element = _firstElement; element != nullptr; element = element->nextInOrder) {
        // Targets that were already paused are left out, so that resumeTargets does not wake them.
        if (!element->paused) {
            element->paused = true;
            paused.pushBack(element->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targets) {
    for (Node* target : targets) {
        // A target whose entry has gone in the meantime is passed over.
        resumeTarget(target);
    }
}

bool ActionManager::hasRunningActions() const {
    for (const _hashElement* element = _firstElement; element != nullptr; element = element->nextInOrder) {
        if (!element->paused && element->actions != nullptr && element->actions->num > 0) {
            return true;
        }
    }
    return false;
}

// A result of 0 means the action is stepped on every tick. That covers ordinary actions as well as
// endless ones whose stepPace is kStepsAtTicks.
float ActionManager::smoothPaceOf(const Action* action) {
    if (!action->isEndless() || !action->isConfinedToTarget()) {
        return 0.0f;
    }
    const float pace = action->stepPace();
    return pace < kStepsAtTicks ? pace : 0.0f;
}

namespace {
// A tick this close before a paced step is due (the loop's own wait,
// rounded) takes the step.
constexpr float kPaceSlack = 0.001f;
} // namespace

// Gathers tick time until a step is due. With a pace of 0.0667 and ticks of 0.0167, three ticks
// are held and the fourth steps by the whole 0.0667, so no time is lost.
void ActionManager::stepAtPace(Action* action, Node* target, float dt, float pace) {
    const float held = action->getHeldSeconds();
    if (held == Action::kNotStepped) {
        action->setHeldSeconds(0.0f);
        stepAndMark(action, target, dt);
        return;
    }
    // With ticks of 0.0165 the fourth reaches 0.0660, just short of 0.0667. The slack lets it step
    // there instead of a full tick late.
    if (held + dt < pace - kPaceSlack) {
        action->setHeldSeconds(held + dt);
        return;
    }
    action->setHeldSeconds(0.0f);
    stepAndMark(action, target, held + dt);
}

float ActionManager::secondsUntilActionsStep(float limit) const {
    float wait = limit;
    for (const _hashElement* element = _firstElement; element != nullptr; element = element->nextInOrder) {
        if (element->paused || element->actions == nullptr) {
            continue;
        }
        for (ssize_t i = 0; i < element->actions->num; ++i) {
            const auto* action = static_cast<const Action*>(element->actions->arr[i]);
            if (action == nullptr) {
                continue;
            }
            // No wait can be shorter than 0, so the remaining actions need not be looked at.
            if (!action->isEndless() || !action->isConfinedToTarget()) {
                return 0.0f;
            }
            const float pace = action->stepPace();
            if (pace < kStepsAtTicks) {
                const float held = action->getHeldSeconds();
                // With a pace of 0.0667 and 0.05 held, the next step is due in 0.0167. An action
                // not yet stepped is due now.
                wait = std::min(wait, held == Action::kNotStepped ? 0.0f : pace - held);
            }
        }
    }
    // An overdue step makes the difference negative; it counts as due at once.
    return wait > 0.0f ? wait : 0.0f;
}

void ActionManager::stepAndMark(Action* action, Node* target, float dt) {
    // An action that changes only its node shows only where the node's
    // tree is drawn, before and after the step; any other may change the
    // frame anywhere.
    FrameRect before;
    if (!action->isConfinedToTarget() || !drawnWindowBox(target, &before)) {
        FrameDirty::mark();
        action->step(dt);
        return;
    }
    {
        // The inner block ends the confinement right after the step, before the marks below are
        // made.
        FrameDirty::Confinement confined;
        action->step(dt);
    }
    FrameRect after;
    // The step may have left the node without a known box, and then only the whole window is sure
    // to cover the change.
    if (!drawnWindowBox(target, &after)) {
        FrameDirty::mark();
        return;
    }
    // Both boxes are needed: a node that moved must be erased at its old place as well as drawn at
    // its new one.
    const FrameRect changed = before.unite(after);
    if (!changed.empty()) {
        FrameDirty::markRect(changed);
    }
}

void ActionManager::update(float dt) {
    for (_hashElement* element = _firstElement; element != nullptr;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        // Looked at once per turn: if a step pauses its own target, the target's remaining actions
        // still run in this pass.
        if (!element->paused) {
            // The array and its count are read again on every round, since a step may add, remove
            // or reallocate.
            for (element->actionIndex = 0;
                 element->actions != nullptr && element->actionIndex < element->actions->num;
                 element->actionIndex++) {
                element->currentAction = static_cast<Action*>(element->actions->arr[element->actionIndex]);
                if (element->currentAction == nullptr) {
                    continue;
                }
                element->currentActionSalvaged = false;
                const float pace = smoothPaceOf(element->currentAction);
                if (pace > 0.0f) {
                    stepAtPace(element->currentAction, element->target, dt, pace);
                } else {
                    stepAndMark(element->currentAction, element->target, dt);
                }

                if (element->currentActionSalvaged) {
                    // Removed during its own step: drop the reference that
                    // kept it alive; it is neither asked nor stopped.
                    element->currentAction->release();
                } else if (element->currentAction->isDone()) {
                    Action* finished = element->currentAction;
                    finished->stop();
                    if (element->currentActionSalvaged) {
                        // Its stop removed it already.
                        finished->release();
                    } else {
                        // Cleared before the removal so that removeActionAtIndex does not take it
                        // for a running action and retain it; nothing would release that
                        // reference.
                        element->currentAction = nullptr;
                        removeAction(finished);
                    }
                }
                element->currentAction = nullptr;
            }
        }

        // Read only after the steps, which may have deleted the following entry or linked a new
        // one, and before this entry may be deleted.
        _hashElement* next = element->nextInOrder;
        // The count is checked again because an action may have been added after the entry was
        // emptied.
        if (_currentTargetSalvaged && (element->actions == nullptr || element->actions->num == 0)) {
            deleteHashElement(element);
        }
        element = next;
    }
    // From here on removals free empty entries at once again.
    _currentTarget = nullptr;
}

} // namespace tess
