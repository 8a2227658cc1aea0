// The look actions: blink, fade and tint.
#include "engine/2d/ActionInterval.h"

#include "engine/2d/ActionSupport.h"
#include "engine/2d/Node.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include <cmath>
#include <new>

namespace tess {

namespace {

// A channel value as a byte: truncated toward zero, low eight bits kept, no
// clamping (a tint that overshoots wraps). Values too large for an integer
// or not a number give 0 instead of an undefined conversion.
uint8_t wrapToByte(float value) {
    // 2^63 is about 9.22e18, so any magnitude below this bound fits a long long and the conversion
    // further down is defined.
    constexpr float kLargestExact = 9.0e18f;
    // Written as a negated less-than because a comparison with NaN is false: NaN takes this branch
    // together with infinities and huge values.
    if (!(std::fabs(value) < kLargestExact)) {
        return 0;
    }
    auto whole = static_cast<long long>(value);
    // The unsigned step makes negative values wrap modulo 256 too: -1 gives 255, and 300 gives 44.
    return static_cast<uint8_t>(static_cast<unsigned long long>(whole) & 0xFFu);
}

// Blends in float, then truncates: halfway from 255 to 0 is 127.5, stored as 127. t is not held to
// 0..1, so t 1.2 from 0 to 255 reaches 306 and wraps to 50.
uint8_t interpolateByte(int from, int to, float t) {
    float difference = static_cast<float>(to - from);
    return wrapToByte(static_cast<float>(from) + difference * t);
}

} // namespace

// ------------------------------------------------------------------- Blink

Blink* Blink::create(float duration, int blinks) {
    // new (std::nothrow) gives null instead of throwing when memory runs out, so the helper must
    // be ready for a null here.
    return autoreleaseIfInitialised(new (std::nothrow) Blink(),
                                    [&](Blink* action) { return action->initWithDuration(duration, blinks); });
}

bool Blink::initWithDuration(float duration, int blinks) {
    TESS_CHECK(blinks >= 0, "blinks should be >= 0", false);
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _times = blinks;
    return true;
}

Blink* Blink::clone() const {
    return Blink::create(_duration, _times);
}

// A slice plays the same way for the reversed action, so this is a fresh, unstarted action with
// the same duration and count.
Blink* Blink::reverse() const {
    return Blink::create(_duration, _times);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr) {
        // Read anew at each start, so stop gives back the visibility of just before this run, and
        // a node that was hidden stays hidden afterwards.
        _originalState = target->isVisible();
    }
}

// update leaves the node in whichever half it last reached, so the end has to restore it. The
// manager calls stop only on a finished action; a blink removed midway keeps the visibility of its
// last update.
void Blink::stop() {
    if (_target != nullptr) {
        _target->setVisible(_originalState);
    }
    ActionInterval::stop();
}

void Blink::update(float time) {
    // With 4 blinks, a call at time 1 would find a remainder of 0 and hide the node, so a finished
    // action no longer touches it.
    if (_target == nullptr || isDone()) {
        return;
    }
    // Hidden in the first half of each slice, shown in the second; with no
    // blinks the slice is infinite and the node stays hidden.
    float slice = 1.0f / static_cast<float>(_times);
    // With 4 blinks a slice is 0.25: time 0.30 leaves 0.05, not above 0.125, so hidden; time 0.45
    // leaves 0.20, so shown.
    float m = std::fmod(time, slice);
    _target->setVisible(m > slice / 2.0f);
}

// ------------------------------------------------------------------ FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return autoreleaseIfInitialised(new (std::nothrow) FadeTo(),
                                    [&](FadeTo* action) { return action->initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const {
    return FadeTo::create(_duration, _toOpacity);
}

// The opacity to return to is known only once startWithTarget has read it, so there is nothing to
// build a reverse from; callers get null and must handle it.
FadeTo* FadeTo::reverse() const {
    assertFailed("reverse() not supported in FadeTo");
    return nullptr;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr) {
        _fromOpacity = target->getOpacity();
    }
}

void FadeTo::update(float time) {
    if (_target != nullptr) {
        // Computed from the stored start, not from the node's present opacity, so truncation does
        // not add up over the steps and time 1 lands exactly on _toOpacity.
        _target->setOpacity(interpolateByte(_fromOpacity, _toOpacity, time));
    }
}

// ------------------------------------------------------------------ FadeIn

FadeIn* FadeIn::create(float duration) {
    // The 255 passed here is provisional: startWithTarget sets the final opacity again on every
    // run.
    return autoreleaseIfInitialised(new (std::nothrow) FadeIn(),
                                    [&](FadeIn* action) { return action->initWithDuration(duration, 255); });
}

FadeIn::~FadeIn() {
    releaseAndClear(_reverseAction);
}

void FadeIn::setReverseAction(FadeTo* action) {
    assignRetained(_reverseAction, action);
}

// Only the duration is carried over. A link made by setReverseAction is not, so the copy fades to
// 255.
FadeIn* FadeIn::clone() const {
    return FadeIn::create(_duration);
}

// The new FadeOut holds on to this action so that it can ask for its start opacity later. This
// action gets no pointer back, so the two do not keep each other alive. The const_cast is needed
// because the setter takes a non-const action.
FadeTo* FadeIn::reverse() const {
    FadeOut* action = FadeOut::create(_duration);
    if (action != nullptr) {
        action->setReverseAction(const_cast<FadeIn*>(this));
    }
    return action;
}

// Goes straight to ActionInterval, past FadeTo's version, and therefore has to record _fromOpacity
// itself.
void FadeIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Asked at start and not in reverse(), because the original may not have run by then. If it
    // reports 200, the fade ends at 200 instead of 255.
    _toOpacity = _reverseAction != nullptr ? _reverseAction->getStartOpacity() : 255;
    if (target != nullptr) {
        _fromOpacity = target->getOpacity();
    }
}

// ----------------------------------------------------------------- FadeOut

FadeOut* FadeOut::create(float duration) {
    return autoreleaseIfInitialised(new (std::nothrow) FadeOut(),
                                    [&](FadeOut* action) { return action->initWithDuration(duration, 0); });
}

FadeOut::~FadeOut() {
    releaseAndClear(_reverseAction);
}

void FadeOut::setReverseAction(FadeTo* action) {
    assignRetained(_reverseAction, action);
}

FadeOut* FadeOut::clone() const {
    return FadeOut::create(_duration);
}

// The mirror of FadeIn::reverse: the FadeIn returned ends at this action's start opacity, and null
// comes back if it could not be created.
FadeTo* FadeOut::reverse() const {
    FadeIn* action = FadeIn::create(_duration);
    if (action != nullptr) {
        action->setReverseAction(const_cast<FadeOut*>(this));
    }
    return action;
}

void FadeOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Without a linked action the fade ends at 0; with one it ends where that action began.
    _toOpacity = _reverseAction != nullptr ? _reverseAction->getStartOpacity() : 0;
    if (target != nullptr) {
        _fromOpacity = target->getOpacity();
    }
}

// ------------------------------------------------------------------ TintTo

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return autoreleaseIfInitialised(new (std::nothrow) TintTo(), [&](TintTo* action) {
        return action->initWithDuration(duration, red, green, blue);
    });
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return create(duration, color.r, color.g, color.b);
}

bool TintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _to = Color3B(red, green, blue);
    return true;
}

TintTo* TintTo::clone() const {
    return TintTo::create(_duration, _to.r, _to.g, _to.b);
}

// As with FadeTo, the starting colour is unknown before the action runs, so the result is null.
TintTo* TintTo::reverse() const {
    assertFailed("reverse() not supported in TintTo");
    return nullptr;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr) {
        _from = target->getColor();
    }
}

void TintTo::update(float time) {
    if (_target == nullptr) {
        return;
    }
    // Each channel is blended on its own, and the three are set in one call so that the node never
    // shows a half-changed colour.
    _target->setColor(Color3B(interpolateByte(_from.r, _to.r, time), interpolateByte(_from.g, _to.g, time),
                              interpolateByte(_from.b, _to.b, time)));
}

// ------------------------------------------------------------------ TintBy

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    return autoreleaseIfInitialised(new (std::nothrow) TintBy(), [&](TintBy* action) {
        return action->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    });
}

bool TintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

TintBy* TintBy::clone() const {
    return TintBy::create(_duration, _deltaR, _deltaG, _deltaB);
}

// Undoes the change even across a wrap: 200 plus 100 is stored as 44, and 44 minus 100 is -56,
// which wraps back to 200. The casts are there because negating an int16_t yields an int.
TintBy* TintBy::reverse() const {
    return TintBy::create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                          static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr) {
        // The starting channels are kept for the whole run; update adds a share of the delta to
        // them rather than to the current colour.
        const Color3B& color = target->getColor();
        _fromR = color.r;
        _fromG = color.g;
        _fromB = color.b;
    }
}

void TintBy::update(float time) {
    if (_target == nullptr) {
        return;
    }
    // A delta of -100 from 150 gives 100 at time 0.5 and 50 at time 1.
    auto channel = [time](int16_t from, int16_t delta) {
        return wrapToByte(static_cast<float>(from) + static_cast<float>(delta) * time);
    };
    _target->setColor(Color3B(channel(_fromR, _deltaR), channel(_fromG, _deltaG), channel(_fromB, _deltaB)));
}

} // namespace tess
