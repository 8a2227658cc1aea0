/*
 * Gives actions their default behaviour and implements Speed, which wraps one inner action and
 * scales its time. The base methods keep the target pointers and log a message where a subclass is
 * expected to override. Speed forwards start, step and stop to the inner action and answers
 * questions about it from the inner action's own answers, so it keeps no progress itself. It
 * accepts having no inner action: it then counts as done and its steps do nothing.
 */
#include "engine/2d/Action.h"

#include <algorithm>

#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionSupport.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"

#include <new>

namespace tess {

// ------------------------------------------------------------------ Action

std::string Action::description() const {
    return StringUtils::format("<Action | Tag = %d", _tag);
}

Action* Action::clone() const {
    assertFailed("clone() is not implemented by this action");
    return nullptr;
}

Action* Action::reverse() const {
    assertFailed("reverse() is not implemented by this action");
    return nullptr;
}

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
    // A restarted action must not inherit frame time gathered in its previous run.
    _heldSeconds = kNotStepped;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float /*dt*/) {
    log("[Action step]. override me");
}

void Action::update(float /*time*/) {
    log("[Action update]. override me");
}

// -------------------------------------------------------- FiniteTimeAction

FiniteTimeAction* FiniteTimeAction::clone() const {
    assertFailed("clone() is not implemented by this action");
    return nullptr;
}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    assertFailed("reverse() is not implemented by this action");
    return nullptr;
}

// ------------------------------------------------------------------- Speed

Speed* Speed::create(ActionInterval* action, float speed) {
    return autoreleaseIfInitialised(new (std::nothrow) Speed(),
                                    [&](Speed* created) { return created->initWithAction(action, speed); });
}

bool Speed::initWithAction(ActionInterval* action, float speed) {
    TESS_CHECK(action != nullptr, "action must not be NULL", false);
    // This reference is the one the destructor releases; the check comes first, so a refused call
    // retains nothing.
    action->retain();
    _innerAction = action;
    _speed = speed;
    return true;
}

Speed::~Speed() {
    releaseAndClear(_innerAction);
}

void Speed::setInnerAction(ActionInterval* action) {
    assignRetained(_innerAction, action);
}

Speed* Speed::clone() const {
    if (_innerAction == nullptr) {
        return nullptr;
    }
    // The inner action is cloned too, so the two Speeds never share progress. If the inner clone
    // is null, create refuses it and the result is null.
    return Speed::create(_innerAction->clone(), _speed);
}

Speed* Speed::reverse() const {
    if (_innerAction == nullptr) {
        return nullptr;
    }
    return Speed::create(_innerAction->reverse(), _speed);
}

bool Speed::isDone() const {
    return _innerAction == nullptr || _innerAction->isDone();
}

bool Speed::isConfinedToTarget() const {
    return _innerAction != nullptr && _innerAction->isConfinedToTarget();
}

bool Speed::readsAtTicks() const {
    return _innerAction != nullptr && _innerAction->readsAtTicks();
}

float Speed::smoothStepSeconds() const {
    if (_innerAction == nullptr) {
        return 0.0f;
    }
    // Run faster, its changes come closer together.
    const float inner = _innerAction->smoothStepSeconds();
    // At speed 2 an inner step of 1/15 s becomes 1/30 s; at 0.5 it stays 1/15 s. An inner 0 stays
    // 0, meaning every frame.
    return _speed > 1.0f ? inner / _speed : inner;
}

float Action::stepPace() const { return readsAtTicks() ? kStepsAtTicks : smoothStepSeconds(); }

float smoothStepOf(const Action* one, const Action* two) {
    if (one == nullptr || two == nullptr) {
        return 0.0f;
    }
    // The more demanding action decides: a fade (1/15) with a wait (3600) gives 1/15, and a move
    // (0) beside either gives 0.
    return std::min(one->stepPace(), two->stepPace());
}

bool Speed::isEndless() const {
    return _innerAction != nullptr && _innerAction->isEndless();
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (_innerAction != nullptr) {
        // Only the inner action held now is started; one set later through setInnerAction is not
        // started there.
        _innerAction->startWithTarget(target);
    }
}

void Speed::stop() {
    if (_innerAction != nullptr) {
        _innerAction->stop();
    }
    Action::stop();
}

void Speed::step(float dt) {
    if (_innerAction != nullptr) {
        // With speed 2, a frame of 0.1 s advances the inner action by 0.2 s; speed 0 passes it no
        // time.
        _innerAction->step(dt * _speed);
    }
}

} // namespace tess
