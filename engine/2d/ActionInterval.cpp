// The interval base, ExtraAction, the composites and ActionFloat.
#include "engine/2d/ActionInterval.h"

#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionSupport.h"
#include "engine/2d/Node.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace tess {

// ---------------------------------------------------------- ActionInterval

bool ActionInterval::initWithDuration(float duration) {
    // The parent composites pass in computed sums here, such as a Sequence of zero-length
    // children, so a total of 0 is a normal input. Everything that later divides by _duration
    // relies on the replacement below.
    _duration = duration;
    // A zero duration would divide by zero in step.
    if (_duration == 0.0f) {
        _duration = FLT_EPSILON;
    }
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

// Concrete actions override this. The null return reaches a composite's clone as a child, where
// the init check turns it into a null composite.
ActionInterval* ActionInterval::clone() const {
    assertFailed("clone() is not implemented by this action");
    return nullptr;
}

ActionInterval* ActionInterval::reverse() const {
    assertFailed("reverse() is not implemented by this action");
    return nullptr;
}

bool ActionInterval::isDone() const {
    // Only step advances _elapsed. A child whose parent drives it through update alone keeps
    // _elapsed at 0 and so does not report done by this test; overrides such as Repeat count their
    // progress instead.
    return _elapsed >= _duration;
}

// Both timing fields are reset here as well as in initWithDuration, so the same object can be
// started again after it has finished.
void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    // The dt of the first step is discarded. With a duration of 1 and steps of 0.5, the progress
    // values are 0, 0.5 and 1, and isDone turns true on the third step.
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    // The larger of the two is used, so a negative duration also gives a positive divisor. Such an
    // action is done after its first step, because 0 is already past its duration.
    float divisor = FLT_EPSILON > _duration ? FLT_EPSILON : _duration;
    float ratio = _elapsed / divisor;
    // Written so that an undefined quotient gives 1.
    float clampedHigh = 1.0f > ratio ? ratio : 1.0f;
    float progress = clampedHigh > 0.0f ? clampedHigh : 0.0f;
    update(progress);
}

void ActionInterval::setAmplitudeRate(float /*amplitude*/) {
    assertFailed("Subclass should implement this method!");
}

float ActionInterval::getAmplitudeRate() {
    assertFailed("Subclass should implement this method!");
    return 0.0f;
}

// ------------------------------------------------------------- ExtraAction

ExtraAction* ExtraAction::create() {
    return autoreleaseIfInitialised(new (std::nothrow) ExtraAction(), [](ExtraAction*) { return true; });
}

ExtraAction* ExtraAction::clone() const {
    return ExtraAction::create();
}

ExtraAction* ExtraAction::reverse() const {
    return ExtraAction::create();
}

void ExtraAction::step(float /*dt*/) {}

void ExtraAction::update(float /*time*/) {}

// ---------------------------------------------------------------- Sequence

namespace {

// Folds a null-terminated list from the left into pairs; a lone first action
// is paired with an ExtraAction. Null when the first action is null.
template <class Composite>
Composite* foldVariableList(FiniteTimeAction* action1, va_list args) {
    if (action1 == nullptr) {
        return nullptr;
    }
    FiniteTimeAction* previous = action1;
    bool single = true;
    // The loop stops at the first null, so a null in the middle of an argument list ends it early
    // and the actions after it are never read.
    while (FiniteTimeAction* now = va_arg(args, FiniteTimeAction*)) {
        // Each round wraps what was built so far as the first child: for (a, b, c) the first round
        // makes (a, b) and the second makes ((a, b), c).
        previous = Composite::createWithTwoActions(previous, now);
        if (previous == nullptr) {
            return nullptr;
        }
        single = false;
    }
    if (single) {
        return Composite::createWithTwoActions(previous, ExtraAction::create());
    }
    // The cast holds because at least one round has run, so previous is a Composite made by
    // createWithTwoActions and no longer the caller's own first action.
    return static_cast<Composite*>(previous);
}

// Same left fold as foldVariableList, but the size sets the end. A null element does not cut the
// list short: createWithTwoActions rejects it and the whole result is null.
template <class Composite>
Composite* foldVector(const Vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) {
        return nullptr;
    }
    if (actions.size() == 1) {
        return Composite::createWithTwoActions(actions.at(0), ExtraAction::create());
    }
    FiniteTimeAction* previous = actions.at(0);
    for (ssize_t i = 1; i < actions.size(); ++i) {
        previous = Composite::createWithTwoActions(previous, actions.at(i));
        if (previous == nullptr) {
            return nullptr;
        }
    }
    return static_cast<Composite*>(previous);
}

} // namespace

Sequence* Sequence::create(FiniteTimeAction* action1, ...) {
    va_list args;
    va_start(args, action1);
    Sequence* sequence = createWithVariableList(action1, args);
    va_end(args);
    return sequence;
}

// Reads the list but leaves va_end to the caller, so that another variadic function can pass its
// own va_list through.
Sequence* Sequence::createWithVariableList(FiniteTimeAction* action1, va_list args) {
    return foldVariableList<Sequence>(action1, args);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
    return foldVector<Sequence>(actions);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    // The lambda captures the arguments by reference, which is enough because it is used only
    // while this call is still running.
    return autoreleaseIfInitialised(new (std::nothrow) Sequence(), [&](Sequence* sequence) {
        return sequence->initWithTwoActions(actionOne, actionTwo);
    });
}

bool Sequence::initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    // Both checks come before the first retain, so a failed init holds no reference on either
    // child.
    TESS_CHECK(actionOne != nullptr, "actionOne can't be nullptr!", false);
    TESS_CHECK(actionTwo != nullptr, "actionTwo can't be nullptr!", false);
    float total = actionOne->getDuration() + actionTwo->getDuration();
    ActionInterval::initWithDuration(total);
    actionOne->retain();
    _actions[0] = actionOne;
    actionTwo->retain();
    _actions[1] = actionTwo;
    return true;
}

Sequence::~Sequence() {
    releaseAndClear(_actions[0]);
    releaseAndClear(_actions[1]);
}

Sequence* Sequence::clone() const {
    if (_actions[0] == nullptr || _actions[1] == nullptr) {
        return nullptr;
    }
    // A child that cannot be cloned yields null, which the checks in initWithTwoActions turn into
    // a null result rather than half a sequence.
    return Sequence::createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
}

Sequence* Sequence::reverse() const {
    if (_actions[0] == nullptr || _actions[1] == nullptr) {
        return nullptr;
    }
    // Order and direction are both turned round: (a, b) becomes (reverse of b, reverse of a). One
    // child without a reverse, such as a To action, makes the whole result null.
    return Sequence::createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Children of 1 and 3 seconds give 1 / 4 = 0.25. An instant first child gives 0, and an
    // instant second child gives 1.
    _split = _actions[0]->getDuration() / _duration;
    // Clearing the index makes the next update start its child afresh; without it a second run
    // would carry on with the child that ended the first run.
    _last = -1;
}

void Sequence::stop() {
    // At most one child is running at a time, since update stops the one it leaves. The index is
    // -1 if the sequence is stopped before its first update.
    if (_last != -1 && _actions[_last] != nullptr) {
        _actions[_last]->stop();
    }
    ActionInterval::stop();
}

// Maps the parent's progress to one child's own 0..1, settles the child being left, then starts
// and updates the current one. With a split of 0.25, t = 0.1 gives the first child 0.4, and t =
// 0.5 gives the second 0.25 / 0.75, about 0.33.
void Sequence::update(float t) {
    int found = 0;
    float newT = 0.0f;

    if (t < _split) {
        found = 0;
        newT = _split != 0.0f ? t / _split : 1.0f;
    } else {
        found = 1;
        // With a split of 1 the second child has no share of the time and the division would be 0
        // / 0. It is reached only at t = 1 and gets its final progress straight away.
        newT = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
    }

    if (found == 1) {
        if (_last == -1) {
            // The first child never ran: the first update lies past the split.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            // The first child's last update normally fell short of its end, for example at 0.9. It
            // must receive exactly 1 before it stops, or the second child would start from an
            // unfinished state.
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    } else if (found == 0 && _last == 1) {
        // Time runs backwards (under a ReverseTime): rewind the second child.
        _actions[1]->update(0.0f);
        _actions[1]->stop();
    }

    // A child that already reports done, such as a Repeat that has used up its count, is not
    // updated again while the sequence stays on it.
    if (found == _last && _actions[found]->isDone()) {
        return;
    }
    if (found != _last) {
        _actions[found]->startWithTarget(_target);
    }
    _actions[found]->update(newT);
    _last = found;
}

// ------------------------------------------------------------------- Spawn

Spawn* Spawn::create(FiniteTimeAction* action1, ...) {
    va_list args;
    va_start(args, action1);
    Spawn* spawn = createWithVariableList(action1, args);
    va_end(args);
    return spawn;
}

Spawn* Spawn::createWithVariableList(FiniteTimeAction* action1, va_list args) {
    return foldVariableList<Spawn>(action1, args);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) {
    return foldVector<Spawn>(actions);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
    return autoreleaseIfInitialised(new (std::nothrow) Spawn(),
                                    [&](Spawn* spawn) { return spawn->initWithTwoActions(action1, action2); });
}

bool Spawn::initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
    TESS_CHECK(action1 != nullptr, "action1 can't be nullptr!", false);
    TESS_CHECK(action2 != nullptr, "action2 can't be nullptr!", false);

    float d1 = action1->getDuration();
    float d2 = action2->getDuration();
    // The longer child sets the length; the shorter one is stretched to it below.
    ActionInterval::initWithDuration(d2 > d1 ? d2 : d1);

    FiniteTimeAction* one = action1;
    FiniteTimeAction* two = action2;
    // With 3 and 1 seconds, the second becomes Sequence(action2, 2 second delay), also 3 seconds
    // long. Its split is 1/3, so action2 still plays at its own speed and ends after one second.
    // Equal lengths need no wrapper.
    if (d1 > d2) {
        two = Sequence::createWithTwoActions(action2, DelayTime::create(d1 - d2));
    } else if (d2 > d1) {
        one = Sequence::createWithTwoActions(action1, DelayTime::create(d2 - d1));
    }
    TESS_CHECK(one != nullptr && two != nullptr, "Spawn: the padding could not be made", false);
    // The retain also keeps the autoreleased wrapper alive; the wrapper in turn holds the original
    // action.
    one->retain();
    two->retain();
    _one = one;
    _two = two;
    return true;
}

Spawn::~Spawn() {
    releaseAndClear(_one);
    releaseAndClear(_two);
}

Spawn* Spawn::clone() const {
    if (_one == nullptr || _two == nullptr) {
        return nullptr;
    }
    // The padded children are copied, delay included, so their lengths already match and normally
    // no second padding is added.
    return Spawn::createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const {
    if (_one == nullptr || _two == nullptr) {
        return nullptr;
    }
    // The reverse of a padded child has its delay first. A 1 second action beside a 3 second one
    // therefore plays in the last second of the reversed Spawn.
    return Spawn::createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop() {
    if (_one != nullptr) {
        _one->stop();
    }
    if (_two != nullptr) {
        _two->stop();
    }
    ActionInterval::stop();
}

// Both children get the same progress, _one first. If both set the same property, the value set by
// _two is the one that remains.
void Spawn::update(float time) {
    if (_one != nullptr) {
        _one->update(time);
    }
    if (_two != nullptr) {
        _two->update(time);
    }
}

// ------------------------------------------------------------------ Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return autoreleaseIfInitialised(new (std::nothrow) Repeat(),
                                    [&](Repeat* repeat) { return repeat->initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    TESS_CHECK(action != nullptr, "action can't be nullptr!", false);
    // An inner action of 2 seconds repeated 3 times lasts 6. A count of 0 gives 0, which
    // initWithDuration replaces with its tiny minimum.
    float duration = action->getDuration() * static_cast<float>(times);
    ActionInterval::initWithDuration(duration);

    _times = times;
    // Copies must be made from this count. _times may be lowered below, and passing that to create
    // would lose one more run with each clone or reverse.
    _requestedTimes = times;
    action->retain();
    _innerAction = action;
    // The test looks at the action itself only. A Sequence made up of instant actions is still an
    // interval action here and keeps its full count.
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    // An instant action runs on the updates that pass a repetition's end,
    // one fewer than the count; a count of 0 stays 0 and runs nothing.
    if (_actionInstant && _times > 0) {
        _times -= 1;
    }
    _total = 0;
    return true;
}

Repeat::~Repeat() {
    releaseAndClear(_innerAction);
}

void Repeat::setInnerAction(FiniteTimeAction* action) {
    assignRetained(_innerAction, action);
}

Repeat* Repeat::clone() const {
    if (_innerAction == nullptr) {
        return nullptr;
    }
    return Repeat::create(_innerAction->clone(), _requestedTimes);
}

Repeat* Repeat::reverse() const {
    if (_innerAction == nullptr) {
        return nullptr;
    }
    return Repeat::create(_innerAction->reverse(), _requestedTimes);
}

bool Repeat::isDone() const {
    // Completion is counted, not timed, so rounding in the elapsed time cannot cut off the last
    // repetition. With _times at 0 this is true as soon as the action starts.
    return _total == _times;
}

void Repeat::startWithTarget(Node* target) {
    _total = 0;
    // _nextDt is the progress at which the current repetition ends. For 3 repetitions it starts at
    // about 0.333 and update moves it on to 0.667 and then 1.
    _nextDt = _innerAction->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Repeat::stop() {
    if (_innerAction != nullptr) {
        _innerAction->stop();
    }
    ActionInterval::stop();
}

// Finishes every repetition that dt has passed, then places the inner action inside the current
// one. For 3 repetitions, dt = 0.5 passes 0.333, so one is completed and _nextDt becomes 0.667;
// the inner action then gets (0.5 - 0.333) / 0.333 = 0.5.
void Repeat::update(float dt) {
    if (dt >= _nextDt) {
        // The comparison is strict, so landing exactly on a boundary does not restart the inner
        // action; it gets progress 1 further down instead. A long frame can pass several
        // boundaries, and each one is completed in turn.
        while (dt > _nextDt && _total < _times) {
            _innerAction->update(1.0f);
            _total++;
            _innerAction->stop();
            // The inner action is restarted at once so that it takes its new start values from
            // where the finished repetition left the target.
            _innerAction->startWithTarget(_target);
            _nextDt = _innerAction->getDuration() / _duration * static_cast<float>(_total + 1);
        }
        // The last repetition ends on the final update.
        if (dt >= 1.0f && _total < _times) {
            _total++;
        }
        if (!_actionInstant) {
            if (_total == _times) {
                _innerAction->update(1.0f);
                _innerAction->stop();
            } else {
                // The progress inside the current repetition, in the inner
                // action's own units (the repetition's share of the time
                // scaled back to 0..1).
                float share = _innerAction->getDuration() / _duration;
                float intoRepetition = dt - (_nextDt - share);
                _innerAction->update(share > 0.0f ? intoRepetition / share : intoRepetition);
            }
        }
    } else {
        // Before the boundary the position in the repetition is the fractional part: with 3
        // repetitions, dt = 0.2 gives 0.6, and after one completed repetition dt = 0.6 gives 1.8,
        // hence 0.8.
        _innerAction->update(std::fmod(dt * static_cast<float>(_times), 1.0f));
    }
}

// ----------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return autoreleaseIfInitialised(new (std::nothrow) RepeatForever(),
                                    [&](RepeatForever* repeat) { return repeat->initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    TESS_CHECK(action != nullptr, "action can't be nullptr!", false);
    action->retain();
    _innerAction = action;
    return true;
}

RepeatForever::~RepeatForever() {
    releaseAndClear(_innerAction);
}

void RepeatForever::setInnerAction(ActionInterval* action) {
    assignRetained(_innerAction, action);
}

RepeatForever* RepeatForever::clone() const {
    if (_innerAction == nullptr) {
        return nullptr;
    }
    return RepeatForever::create(_innerAction->clone());
}

RepeatForever* RepeatForever::reverse() const {
    if (_innerAction == nullptr) {
        return nullptr;
    }
    return RepeatForever::create(_innerAction->reverse());
}

bool RepeatForever::isDone() const {
    // The action has to be stopped from outside.
    return false;
}

void RepeatForever::startWithTarget(Node* target) {
    // The target kept by the base is needed later too, because step passes _target on at each
    // restart.
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

// Forwards real time to the inner action's own clock instead of turning it into a progress, so the
// inner action decides when a cycle ends.
void RepeatForever::step(float dt) {
    _innerAction->step(dt);
    if (_innerAction->isDone()) {
        float innerDuration = _innerAction->getDuration();
        float diff = _innerAction->getElapsed() - innerDuration;
        if (diff > innerDuration) {
            // After a very long frame only the remainder is kept: with a 1 second cycle and 2.4
            // seconds of overrun, the next cycle resumes at 0.4 and the cycles in between are not
            // played.
            diff = std::fmod(diff, innerDuration);
        }
        _innerAction->startWithTarget(_target);
        // The first-tick step (t = 0), then the time that ran over.
        _innerAction->step(0.0f);
        // This must follow the zero step. The restart arms the first tick again, and that tick
        // ignores its dt, so passing diff directly would lose the overrun and make the loop drift.
        _innerAction->step(diff);
    }
}

// --------------------------------------------------------------- DelayTime

DelayTime* DelayTime::create(float duration) {
    return autoreleaseIfInitialised(new (std::nothrow) DelayTime(),
                                    [&](DelayTime* delay) { return delay->initWithDuration(duration); });
}

DelayTime* DelayTime::clone() const {
    return DelayTime::create(_duration);
}

DelayTime* DelayTime::reverse() const {
    return DelayTime::create(_duration);
}

// Empty because the wait is pure duration: it passes on the base clock when run alone, or as a
// share of the parent's progress inside a composite.
void DelayTime::update(float /*time*/) {}

// ------------------------------------------------------------- ReverseTime

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
    TESS_CHECK(action != nullptr, "action can't be nullptr!", nullptr);
    // The copy leaves the caller's action free to be run elsewhere. If it cannot be cloned, the
    // null copy is rejected by initWithAction and the result is null.
    FiniteTimeAction* copy = action->clone();
    return autoreleaseIfInitialised(new (std::nothrow) ReverseTime(),
                                    [&](ReverseTime* reversed) { return reversed->initWithAction(copy); });
}

bool ReverseTime::initWithAction(FiniteTimeAction* action) {
    TESS_CHECK(action != nullptr, "action can't be nullptr!", false);
    TESS_CHECK(action != _other, "action doesn't equal to _other!", false);
    ActionInterval::initWithDuration(action->getDuration());
    assignRetained(_other, action);
    return true;
}

ReverseTime::~ReverseTime() {
    releaseAndClear(_other);
}

ReverseTime* ReverseTime::clone() const {
    if (_other == nullptr) {
        return nullptr;
    }
    return ReverseTime::create(_other);
}

ActionInterval* ReverseTime::reverse() const {
    if (_other == nullptr) {
        return nullptr;
    }
    // The type is tested first because the return type requires an ActionInterval, and the clone
    // of an interval action is one too, which makes the static_cast valid.
    if (dynamic_cast<const ActionInterval*>(_other) != nullptr) {
        return static_cast<ActionInterval*>(_other->clone());
    }
    // create takes a non-const pointer but only clones what it is given, so this object is not
    // changed. The two reversals cancel out: 1 - (1 - t) = t.
    return ReverseTime::create(const_cast<ReverseTime*>(this));
}

void ReverseTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _other->startWithTarget(target);
}

void ReverseTime::stop() {
    if (_other != nullptr) {
        _other->stop();
    }
    ActionInterval::stop();
}

void ReverseTime::update(float time) {
    if (_other != nullptr) {
        // The first update passes 1, so the inner action jumps to its end state and runs from
        // there down to 0. Over a Sequence, this is the case where the second child is reached
        // before the first has run.
        _other->update(1.0f - time);
    }
}

// ---------------------------------------------------------- TargetedAction

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    return autoreleaseIfInitialised(new (std::nothrow) TargetedAction(), [&](TargetedAction* targeted) {
        return targeted->initWithTarget(target, action);
    });
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action) {
    TESS_CHECK(action != nullptr, "action can't be nullptr!", false);
    ActionInterval::initWithDuration(action->getDuration());
    assignRetained(_forcedTarget, target);
    // The action is retained, not cloned, so it should not be running elsewhere at the same time;
    // its start values and timing would be shared.
    assignRetained(_action, action);
    return true;
}

TargetedAction::~TargetedAction() {
    releaseAndClear(_forcedTarget);
    releaseAndClear(_action);
}

void TargetedAction::setForcedTarget(Node* forcedTarget) {
    assignRetained(_forcedTarget, forcedTarget);
}

TargetedAction* TargetedAction::clone() const {
    if (_action == nullptr) {
        return nullptr;
    }
    // The copy gets its own inner action but acts on the same forced target.
    return TargetedAction::create(_forcedTarget, _action->clone());
}

TargetedAction* TargetedAction::reverse() const {
    if (_action == nullptr) {
        return nullptr;
    }
    return TargetedAction::create(_forcedTarget, _action->reverse());
}

bool TargetedAction::isDone() const {
    // The inner action is driven by update only and never advances its own
    // clock, so a TargetedAction run on its own ends by its own duration.
    return ActionInterval::isDone() || _action->isDone();
}

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The passed target is kept only by the base. The forced target is read here, so one set with
    // setForcedTarget during a run reaches the inner action at the next start.
    _action->startWithTarget(_forcedTarget);
}

void TargetedAction::stop() {
    _action->stop();
}

void TargetedAction::update(float time) {
    _action->update(time);
}

// ------------------------------------------------------------- ActionFloat

ActionFloat* ActionFloat::create(float duration, float from, float to, ActionFloatCallback callback) {
    return autoreleaseIfInitialised(new (std::nothrow) ActionFloat(), [&](ActionFloat* action) {
        // The callback is moved, not copied, so this lambda may run only once.
        return action->initWithDuration(duration, from, to, std::move(callback));
    });
}

bool ActionFloat::initWithDuration(float duration, float from, float to, ActionFloatCallback callback) {
    // The qualification is required, since the overload declared in this class hides the base one
    // of the same name.
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _from = from;
    _to = to;
    _callback = std::move(callback);
    return true;
}

ActionFloat* ActionFloat::clone() const {
    // The std::function is copied with its captures: values are duplicated, while anything
    // captured by reference is shared with the original.
    return ActionFloat::create(_duration, _from, _to, _callback);
}

ActionFloat* ActionFloat::reverse() const {
    // Swapping the ends is enough, as _delta is computed again at each start.
    return ActionFloat::create(_duration, _to, _from, _callback);
}

void ActionFloat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _delta = _to - _from;
}

void ActionFloat::update(float time) {
    // Written from the end so that t = 1 gives exactly the end value.
    float value = _to - _delta * (1.0f - time);
    // Calling an empty std::function would throw, so an action without a callback just lets its
    // time pass.
    if (_callback) {
        _callback(value);
    }
}

} // namespace tess
