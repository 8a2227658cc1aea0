/*
 * Creates, checks and clones the two touch listeners. Neither routes events itself: init registers
 * only a type and an ID with the base, and the public callbacks hold all the behaviour. Receivers
 * set those after create and before registration, when checkAvailable tests them.
 */
#include "engine/base/EventListenerTouch.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

namespace tess {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__ts_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__ts_touch_all_at_once";

EventListenerTouchOneByOne::EventListenerTouchOneByOne() = default;

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() = default;

bool EventListenerTouchOneByOne::init() {
    // The null callback leaves the base's on-event callback empty. The base check would therefore
    // answer false for a touch listener, which is why both overrides test the touch callbacks
    // instead and do not call it.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerTouchOneByOne(),
                                    [](EventListenerTouchOneByOne* listener) { return listener->init(); });
}

bool EventListenerTouchOneByOne::checkAvailable() {
    // Only the began callback is required, since without it no touch could be claimed; the other
    // three may stay empty.
    TESS_CHECK(onTouchBegan, "Invalid EventListenerTouchOneByOne!", false);
    return true;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerTouchOneByOne(),
                                    [this](EventListenerTouchOneByOne* copy) {
            if (!copy->init()) {
                return false;
            }
            copy->onTouchBegan = onTouchBegan;
            copy->onTouchMoved = onTouchMoved;
            copy->onTouchEnded = onTouchEnded;
            copy->onTouchCancelled = onTouchCancelled;
            // Copies the pointers, not the touches: with two touches claimed, both listeners list
            // the same two, and from then on each vector changes separately.
            copy->_claimedTouches = _claimedTouches;
            copy->_needSwallow = _needSwallow;
            // A function copied as it stands: whatever it captured is still what the original's
            // captured, and the same goes for the callbacks above.
            copy->wouldClaim = wouldClaim;
            copy->_singlePress = _singlePress;
            return true;
        });
}

EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce() = default;

EventListenerTouchAllAtOnce::~EventListenerTouchAllAtOnce() = default;

bool EventListenerTouchAllAtOnce::init() {
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerTouchAllAtOnce(),
                                    [](EventListenerTouchAllAtOnce* listener) { return listener->init(); });
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    // Any one of the four passes, so a listener with only onTouchesEnded can be registered.
    TESS_CHECK(onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled,
               "Invalid EventListenerTouchAllAtOnce!", false);
    return true;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerTouchAllAtOnce(),
                                    [this](EventListenerTouchAllAtOnce* copy) {
            if (!copy->init()) {
                return false;
            }
            // A new callback or flag must be added to this list too, or clones will lack it.
            copy->onTouchesBegan = onTouchesBegan;
            copy->onTouchesMoved = onTouchesMoved;
            copy->onTouchesEnded = onTouchesEnded;
            copy->onTouchesCancelled = onTouchesCancelled;
            return true;
        });
}

} // namespace tess
