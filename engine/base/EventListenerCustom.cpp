/*
 * Delivers custom events to one callback, filed under the event name. The name given to create
 * becomes the listener ID, and init wraps the callback in a lambda that casts the event.
 */
#include "engine/base/EventListenerCustom.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventCustom.h"

namespace tess {

EventListenerCustom::EventListenerCustom() = default;

EventListenerCustom::~EventListenerCustom() = default;

bool EventListenerCustom::init(const ListenerID& listenerId, const CustomCallback& callback) {
    _onCustomEvent = callback;
    auto listener = [this](Event* event) {
        if (_onCustomEvent) {
            _onCustomEvent(static_cast<EventCustom*>(event));
        }
    };
    return EventListener::init(Type::CUSTOM, listenerId, listener);
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const CustomCallback& callback) {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerCustom(),
                                    [&](EventListenerCustom* listener) { return listener->init(eventName, callback); });
}

bool EventListenerCustom::checkAvailable() {
    // After init the first half holds, because the lambda is set, so the second half decides:
    // create("a", nullptr) still gives a listener, but this answers false.
    return EventListener::checkAvailable() && static_cast<bool>(_onCustomEvent);
}

EventListenerCustom* EventListenerCustom::clone() {
    // The ID is the event name, so the copy listens for the same events.
    return create(_listenerID, _onCustomEvent);
}

} // namespace tess
