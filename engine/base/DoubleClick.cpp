/*
 * Keeps a record of the last press and of the one before it, and judges each new press against the
 * click it may belong to. The dispatcher calls began first, which shifts the records; offerTo and
 * allAtOnceMayTake then read the older one, while claimedBy and reachedAllAtOnce fill in the
 * newer. ended closes the record and drops the touch from both withheld lists.
 */
#include "engine/base/DoubleClick.h"

#include "engine/2d/Node.h"
#include "engine/base/Clock.h"
#include "engine/base/EventListener.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"

#include <algorithm>

namespace tess {

namespace {
uint64_t appearances = 0; // main thread only
} // namespace

uint64_t appearanceNow() { return appearances; }

// The count goes up before it is read, so whatever appears after a press has a greater value than
// the one that press kept.
uint64_t nextAppearance() { return ++appearances; }

bool DoubleClick::began(Touch* touch) {
    const int64_t now = Clock::monotonicMicros();
    const Vec2 where = touch->getLocationInView();
    // Released at 1,000,000 and pressed at 1,499,999 is a second click; pressed at 1,500,000 it is
    // not. A distance of exactly 6 still counts. While the earlier press is held, at is still its
    // start time.
    const bool second =
        _current.valid && now - _current.at < kMicros && where.getDistance(_current.where) <= kRadius;
    // A second press opens a record too, so a third quick press is judged against the second, not
    // the first.
    _previous = std::move(_current);
    _current = Press();
    _current.touch = touch;
    _current.valid = true;
    _current.at = now;
    _current.where = where;
    _current.appearance = appearanceNow();
    return second;
}

bool DoubleClick::appearedSince(EventListener* listener) const {
    if (listener->getAppearance() > _previous.appearance) {
        return true;
    }
    const Node* node = listener->getAssociatedNode();
    return node != nullptr && node->hasAppearedSince(_previous.appearance);
}

DoubleClick::Offer DoubleClick::offerTo(EventListener* listener, const std::function<bool()>& wouldTake) const {
    // Tested before the takers: a listener that has appeared since blocks the press if it would
    // take it, so nothing behind it acts.
    if (appearedSince(listener)) {
        return !wouldTake || wouldTake() ? Offer::TakeNone : Offer::PassOver;
    }
    const bool tookTheFirst =
        std::any_of(_previous.takers.begin(), _previous.takers.end(),
                    [listener](const RefPtr<EventListener>& taker) { return taker.get() == listener; });
    if (!tookTheFirst) {
        return Offer::PassOver;
    }
    auto* oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(listener);
    return oneByOne != nullptr && oneByOne->takesSinglePress() ? Offer::TakeNone : Offer::Press;
}

bool DoubleClick::allAtOnceMayTake(const std::vector<EventListener*>& listeners) const {
    return _previous.reachedAllAtOnce &&
           std::none_of(listeners.begin(), listeners.end(),
                        [this](EventListener* listener) { return appearedSince(listener); });
}

namespace {
void addOnce(std::vector<const Touch*>& touches, const Touch* touch) {
    if (std::find(touches.begin(), touches.end(), touch) == touches.end()) {
        touches.push_back(touch);
    }
}
bool holds(const std::vector<const Touch*>& touches, const Touch* touch) {
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}
void forget(std::vector<const Touch*>& touches, const Touch* touch) {
    touches.erase(std::remove(touches.begin(), touches.end(), touch), touches.end());
}
} // namespace

void DoubleClick::withhold(const Touch* touch) { addOnce(_withheld, touch); }

bool DoubleClick::isWithheld(const Touch* touch) const { return holds(_withheld, touch); }

void DoubleClick::keepFromAllAtOnce(const Touch* touch) { addOnce(_keptFromAllAtOnce, touch); }

bool DoubleClick::isKeptFromAllAtOnce(const Touch* touch) const {
    return holds(_withheld, touch) || holds(_keptFromAllAtOnce, touch);
}

void DoubleClick::claimedBy(const Touch* touch, EventListener* listener) {
    // Only the touch that began last has an open record; claims for others are dropped.
    if (touch == _current.touch) {
        _current.takers.emplace_back(listener);
    }
}

void DoubleClick::reachedAllAtOnce(const Touch* touch) {
    if (touch == _current.touch) {
        _current.reachedAllAtOnce = true;
    }
}

void DoubleClick::secondPressDealt(const Touch* touch) const {
    if (touch == _current.touch && _current.takers.empty() && !_current.reachedAllAtOnce) {
        log("%s", kNotTaken);
    }
}

void DoubleClick::ended(const Touch* touch) {
    forget(_withheld, touch);
    forget(_keptFromAllAtOnce, touch);
    if (touch == _current.touch) {
        _current.at = Clock::monotonicMicros();
        // The touch object may be gone after this, and a new one at the same address must not
        // match the old record.
        _current.touch = nullptr;
        // A drag is no click: the press after it starts afresh.
        if (touch->getLocationInView().getDistance(_current.where) > kRadius) {
            _current.valid = false;
        }
    }
}

} // namespace tess
