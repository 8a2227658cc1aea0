/*
 * Wraps an interval action so that its progress follows an easing curve. Each concrete class is
 * generated by a macro for its family: create builds and initialises the object, update bends the
 * time through one tweenfunc curve, and clone and reverse build a new ease around a clone or a
 * reverse of the inner action. The shared base holds the inner action and forwards start and stop
 * to it, while rate and period eases add one stored number that their curves read. The inner
 * action has to be set by initWithAction before any of this has an effect, since the forwarding
 * methods skip a null one.
 */
#include "engine/2d/ActionEase.h"

#include "engine/2d/ActionSupport.h"
#include "engine/2d/TweenFunction.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include <new>

namespace tess {

// -------------------------------------------------------------- ActionEase

bool ActionEase::initWithAction(ActionInterval* action) {
    // This test has to come first, because the next step asks the action for its duration. A null
    // action ends the initialisation with false.
    TESS_CHECK(action != nullptr, "action couldn't be nullptr!", false);
    // The ease takes over the duration of the inner action as it is now. Both run for the same
    // length, so an ease around a 2 second move lasts 2 seconds, and only the distribution of
    // progress within that time changes.
    if (!ActionInterval::initWithDuration(action->getDuration())) {
        return false;
    }
    // The reference is taken only after the base has accepted the duration, so a failed
    // initialisation leaves no inner action behind that the destructor would have to release.
    assignRetained(_inner, action);
    return true;
}

// Gives back the reference taken in initWithAction. The derived eases add only plain numbers, so
// none of them needs a destructor of its own.
ActionEase::~ActionEase() {
    releaseAndClear(_inner);
}

// A plain ActionEase has no curve and no create to build a copy with, so the concrete classes
// override this. A call that lands here is reported and yields null, which callers have to expect.
ActionEase* ActionEase::clone() const {
    assertFailed("clone() is not supported on this ease");
    return nullptr;
}

ActionEase* ActionEase::reverse() const {
    assertFailed("reverse() is not supported on this ease");
    return nullptr;
}

// The base runs first because it sets _target, which is then handed on to the inner action. An
// ease nested in another ease passes the node down the same way, one level at a time.
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_inner != nullptr) {
        _inner->startWithTarget(_target);
    }
}

// Stops in the opposite order to startWithTarget: the inner action was started last and is stopped
// first, while the ease itself is still started.
void ActionEase::stop() {
    if (_inner != nullptr) {
        _inner->stop();
    }
    ActionInterval::stop();
}

// The neutral curve, where time 0.25 reaches the inner action as 0.25. Classes with a real curve
// override this and call the inner action directly, so the time is never bent twice by one ease.
void ActionEase::update(float time) {
    if (_inner != nullptr) {
        _inner->update(time);
    }
}

// Lends the pointer out. It stays valid only as long as the ease keeps its own reference, so a
// caller who needs it longer has to retain it.
ActionInterval* ActionEase::getInnerAction() {
    return _inner;
}

// ---------------------------------------------------------- EaseRateAction

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate) {
    // The lambda selects the initialiser with the rate. The allocation does not throw, so running
    // out of memory shows up as a null pointer and not as an exception.
    return autoreleaseIfInitialised(new (std::nothrow) EaseRateAction(),
                                    [&](EaseRateAction* ease) { return ease->initWithAction(action, rate); });
}

// Hides the one-argument form of the base and calls it first. The rate is stored only once the
// inner action is in place, and it is taken as given, with no range check.
bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    if (!ActionEase::initWithAction(action)) {
        return false;
    }
    _rate = rate;
    return true;
}

// Refuses like the base does, although create is available here. The generated rate eases override
// both clone and reverse with versions that carry the rate along.
EaseRateAction* EaseRateAction::clone() const {
    assertFailed("clone() is not supported on this ease");
    return nullptr;
}

EaseRateAction* EaseRateAction::reverse() const {
    assertFailed("reverse() is not supported on this ease");
    return nullptr;
}

// Generates the methods of one rate ease. CURVE names a tweenfunc function taking the time and the
// rate. REVERSE_RATE is pasted into reverse(), so it is an expression that may read _rate of the
// object being reversed. clone gives the copy its own clone of the inner action, so the two can
// run independently. If the inner action cannot be cloned or reversed and answers null,
// initWithAction refuses it and the result is null as well.
#define TESS_DEFINE_RATE_EASE(CLASS, CURVE, REVERSE_RATE)                                         \
    CLASS* CLASS::create(ActionInterval* action, float rate) {                                    \
        return autoreleaseIfInitialised(new (std::nothrow) CLASS(),                                     \
                                  [&](CLASS* ease) { return ease->initWithAction(action, rate); }); \
    }                                                                                             \
    CLASS* CLASS::clone() const {                                                                 \
        return _inner != nullptr ? CLASS::create(_inner->clone(), _rate) : nullptr;               \
    }                                                                                             \
    CLASS* CLASS::reverse() const {                                                               \
        return _inner != nullptr ? CLASS::create(_inner->reverse(), REVERSE_RATE) : nullptr;      \
    }                                                                                             \
    void CLASS::update(float time) {                                                              \
        if (_inner != nullptr) {                                                                  \
            _inner->update(tweenfunc::CURVE(time, _rate));                                        \
        }                                                                                         \
    }

// EaseIn and EaseOut invert the rate on reverse: a rate of 2 becomes 0.5, and reversing again
// brings back 2. With rate 2, EaseIn turns time 0.5 into 0.25, while its reverse, with rate 0.5,
// turns it into about 0.71. EaseInOut passes _rate itself, so 2 stays 2.
TESS_DEFINE_RATE_EASE(EaseIn, easeIn, 1.0f / _rate)
TESS_DEFINE_RATE_EASE(EaseOut, easeOut, 1.0f / _rate)
TESS_DEFINE_RATE_EASE(EaseInOut, easeInOut, _rate)

#undef TESS_DEFINE_RATE_EASE

// ------------------------------------------------------------ plain curves

#define TESS_DEFINE_PLAIN_EASE(CLASS, CURVE, REVERSE_CLASS)                                       \
    CLASS* CLASS::create(ActionInterval* action) {                                                \
        return autoreleaseIfInitialised(new (std::nothrow) CLASS(),                                     \
                                  [&](CLASS* ease) { return ease->initWithAction(action); });     \
    }                                                                                             \
    CLASS* CLASS::clone() const {                                                                 \
        return _inner != nullptr ? CLASS::create(_inner->clone()) : nullptr;                      \
    }                                                                                             \
    ActionEase* CLASS::reverse() const {                                                          \
        return _inner != nullptr ? REVERSE_CLASS::create(_inner->reverse()) : nullptr;            \
    }                                                                                             \
    void CLASS::update(float time) {                                                              \
        if (_inner != nullptr) {                                                                  \
            _inner->update(tweenfunc::CURVE(time));                                               \
        }                                                                                         \
    }

TESS_DEFINE_PLAIN_EASE(EaseExponentialIn, expoEaseIn, EaseExponentialOut)
TESS_DEFINE_PLAIN_EASE(EaseExponentialOut, expoEaseOut, EaseExponentialIn)
TESS_DEFINE_PLAIN_EASE(EaseExponentialInOut, expoEaseInOut, EaseExponentialInOut)
TESS_DEFINE_PLAIN_EASE(EaseSineIn, sineEaseIn, EaseSineOut)
TESS_DEFINE_PLAIN_EASE(EaseSineOut, sineEaseOut, EaseSineIn)
TESS_DEFINE_PLAIN_EASE(EaseSineInOut, sineEaseInOut, EaseSineInOut)
TESS_DEFINE_PLAIN_EASE(EaseBackIn, backEaseIn, EaseBackOut)
TESS_DEFINE_PLAIN_EASE(EaseBackOut, backEaseOut, EaseBackIn)
TESS_DEFINE_PLAIN_EASE(EaseBackInOut, backEaseInOut, EaseBackInOut)
// These families keep their class on reverse.
TESS_DEFINE_PLAIN_EASE(EaseQuadraticActionIn, quadraticIn, EaseQuadraticActionIn)
TESS_DEFINE_PLAIN_EASE(EaseQuadraticActionOut, quadraticOut, EaseQuadraticActionOut)
TESS_DEFINE_PLAIN_EASE(EaseQuadraticActionInOut, quadraticInOut, EaseQuadraticActionInOut)
TESS_DEFINE_PLAIN_EASE(EaseQuarticActionIn, quartEaseIn, EaseQuarticActionIn)
TESS_DEFINE_PLAIN_EASE(EaseQuarticActionOut, quartEaseOut, EaseQuarticActionOut)
TESS_DEFINE_PLAIN_EASE(EaseQuarticActionInOut, quartEaseInOut, EaseQuarticActionInOut)
TESS_DEFINE_PLAIN_EASE(EaseQuinticActionIn, quintEaseIn, EaseQuinticActionIn)
TESS_DEFINE_PLAIN_EASE(EaseQuinticActionOut, quintEaseOut, EaseQuinticActionOut)
TESS_DEFINE_PLAIN_EASE(EaseQuinticActionInOut, quintEaseInOut, EaseQuinticActionInOut)
TESS_DEFINE_PLAIN_EASE(EaseCircleActionIn, circEaseIn, EaseCircleActionIn)
TESS_DEFINE_PLAIN_EASE(EaseCircleActionOut, circEaseOut, EaseCircleActionOut)
TESS_DEFINE_PLAIN_EASE(EaseCircleActionInOut, circEaseInOut, EaseCircleActionInOut)
TESS_DEFINE_PLAIN_EASE(EaseCubicActionIn, cubicEaseIn, EaseCubicActionIn)
TESS_DEFINE_PLAIN_EASE(EaseCubicActionOut, cubicEaseOut, EaseCubicActionOut)
TESS_DEFINE_PLAIN_EASE(EaseCubicActionInOut, cubicEaseInOut, EaseCubicActionInOut)

#undef TESS_DEFINE_PLAIN_EASE

// ----------------------------------------------------------------- elastic

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    // Same order as for the rate eases: the inner action first, then the parameter. If the base
    // refuses, _period keeps its default.
    if (!ActionEase::initWithAction(action)) {
        return false;
    }
    _period = period;
    return true;
}

// The family base has no curve, so it cannot tell which class to build. Only the generated elastic
// classes can be cloned or reversed.
EaseElastic* EaseElastic::clone() const {
    assertFailed("clone() is not supported on this ease");
    return nullptr;
}

EaseElastic* EaseElastic::reverse() const {
    assertFailed("reverse() is not supported on this ease");
    return nullptr;
}

// Generates one elastic ease. The short create forwards to the long one with kDefaultPeriod, so
// there is a single path of construction. clone and reverse always pass _period explicitly,
// because the short form would put a changed period back to the default.
#define TESS_DEFINE_ELASTIC_EASE(CLASS, CURVE, REVERSE_CLASS)                                     \
    CLASS* CLASS::create(ActionInterval* action) {                                                \
        return create(action, kDefaultPeriod);                                                    \
    }                                                                                             \
    CLASS* CLASS::create(ActionInterval* action, float period) {                                  \
        return autoreleaseIfInitialised(new (std::nothrow) CLASS(),                                     \
                                  [&](CLASS* ease) { return ease->initWithAction(action, period); }); \
    }                                                                                             \
    CLASS* CLASS::clone() const {                                                                 \
        return _inner != nullptr ? CLASS::create(_inner->clone(), _period) : nullptr;             \
    }                                                                                             \
    EaseElastic* CLASS::reverse() const {                                                         \
        return _inner != nullptr ? REVERSE_CLASS::create(_inner->reverse(), _period) : nullptr;   \
    }                                                                                             \
    void CLASS::update(float time) {                                                              \
        if (_inner != nullptr) {                                                                  \
            _inner->update(tweenfunc::CURVE(time, _period));                                      \
        }                                                                                         \
    }

// In and Out name each other as their reverse and InOut names itself. An EaseElasticIn with period
// 0.5 therefore reverses into an EaseElasticOut with period 0.5 around the reversed inner action.
// Each class can refer to one defined further down because the header declares them all.
TESS_DEFINE_ELASTIC_EASE(EaseElasticIn, elasticEaseIn, EaseElasticOut)
TESS_DEFINE_ELASTIC_EASE(EaseElasticOut, elasticEaseOut, EaseElasticIn)
TESS_DEFINE_ELASTIC_EASE(EaseElasticInOut, elasticEaseInOut, EaseElasticInOut)

#undef TESS_DEFINE_ELASTIC_EASE

// ------------------------------------------------------------------ bounce

EaseBounce* EaseBounce::clone() const {
    // EaseBounce exists only as the common type of the three bounce classes, whose reverse()
    // returns it. It has no curve, so a direct call is reported and answers null.
    assertFailed("clone() is not supported on this ease");
    return nullptr;
}

EaseBounce* EaseBounce::reverse() const {
    assertFailed("reverse() is not supported on this ease");
    return nullptr;
}

// Generates one bounce ease. It works like the curves without a parameter, but reverse() returns
// EaseBounce, so REVERSE_CLASS has to be a class of this family or the override does not compile.
#define TESS_DEFINE_BOUNCE_EASE(CLASS, CURVE, REVERSE_CLASS)                                      \
    CLASS* CLASS::create(ActionInterval* action) {                                                \
        return autoreleaseIfInitialised(new (std::nothrow) CLASS(),                                     \
                                  [&](CLASS* ease) { return ease->initWithAction(action); });     \
    }                                                                                             \
    CLASS* CLASS::clone() const {                                                                 \
        return _inner != nullptr ? CLASS::create(_inner->clone()) : nullptr;                      \
    }                                                                                             \
    EaseBounce* CLASS::reverse() const {                                                          \
        return _inner != nullptr ? REVERSE_CLASS::create(_inner->reverse()) : nullptr;            \
    }                                                                                             \
    void CLASS::update(float time) {                                                              \
        if (_inner != nullptr) {                                                                  \
            _inner->update(tweenfunc::CURVE(time));                                               \
        }                                                                                         \
    }

// Reversing twice leads back to the starting class: EaseBounceIn gives EaseBounceOut, which gives
// EaseBounceIn again. EaseBounceInOut stays what it is.
TESS_DEFINE_BOUNCE_EASE(EaseBounceIn, bounceEaseIn, EaseBounceOut)
TESS_DEFINE_BOUNCE_EASE(EaseBounceOut, bounceEaseOut, EaseBounceIn)
TESS_DEFINE_BOUNCE_EASE(EaseBounceInOut, bounceEaseInOut, EaseBounceInOut)

#undef TESS_DEFINE_BOUNCE_EASE

// ------------------------------------------------------------------ Bezier

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) {
    // The control values are not part of construction. Until setBezierParamer is called all four
    // are 0, the curve is 0 at every time, and the inner action is held at its start.
    return autoreleaseIfInitialised(new (std::nothrow) EaseBezierAction(),
                                    [&](EaseBezierAction* ease) { return ease->initWithAction(action); });
}

// Stores the values as given, without limiting them to 0..1. They are read afresh in each update,
// so a change during a run takes effect at the next step.
void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3) {
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

EaseBezierAction* EaseBezierAction::clone() const {
    if (_inner == nullptr) {
        return nullptr;
    }
    // The copy starts with zeroed control values, so they have to be passed on afterwards. create
    // may fail, hence the null test before they are set.
    EaseBezierAction* copy = EaseBezierAction::create(_inner->clone());
    if (copy != nullptr) {
        copy->setBezierParamer(_p0, _p1, _p2, _p3);
    }
    return copy;
}

EaseBezierAction* EaseBezierAction::reverse() const {
    if (_inner == nullptr) {
        return nullptr;
    }
    EaseBezierAction* reversed = EaseBezierAction::create(_inner->reverse());
    if (reversed != nullptr) {
        reversed->setBezierParamer(_p3, _p2, _p1, _p0);
    }
    return reversed;
}

void EaseBezierAction::update(float time) {
    if (_inner != nullptr) {
        // Time comes last here, unlike in the other curves. The output starts at _p0 and ends at
        // _p3, so values of 0 and 1 there make the inner action run its full range. With 0, 0, 1,
        // 1, time 0.25 gives 3 * 0.75 * 0.0625 + 0.0156, about 0.156, and time 0.5 gives 0.5.
        _inner->update(tweenfunc::bezieratFunction(_p0, _p1, _p2, _p3, time));
    }
}

} // namespace tess
