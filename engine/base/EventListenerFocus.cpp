/*
 * Turns focus events into calls of onFocusChanged. create takes no callback, so the receiver sets
 * onFocusChanged on the new listener before it is registered; the lambda from init looks it up at
 * each delivery.
 */
#include "engine/base/EventListenerFocus.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventFocus.h"
#include "engine/base/Log.h"

namespace tess {

const std::string EventListenerFocus::LISTENER_ID = "__ts_focus_event";

EventListenerFocus::EventListenerFocus() = default;

EventListenerFocus::~EventListenerFocus() = default;

bool EventListenerFocus::init() {
    auto listener = [this](Event* event) {
        auto* focusEvent = static_cast<EventFocus*>(event);
        if (onFocusChanged) {
            // Both arguments have the same type, so swapping them would still compile; the losing
            // widget goes first, as in the event's constructor.
            onFocusChanged(focusEvent->getWidgetLoseFocus(), focusEvent->getWidgetGetFocus());
        }
    };
    return EventListener::init(Type::FOCUS, LISTENER_ID, listener);
}

EventListenerFocus* EventListenerFocus::create() {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerFocus(),
                                    [](EventListenerFocus* listener) { return listener->init(); });
}

bool EventListenerFocus::checkAvailable() {
    TESS_CHECK(onFocusChanged, "Invalid EventListenerFocus!", false);
    return true;
}

EventListenerFocus* EventListenerFocus::clone() {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerFocus(), [this](EventListenerFocus* copy) {
        if (!copy->init()) {
            return false;
        }
        // Only the receiver's callback is copied. The lambda comes from the copy's own init,
        // because the original's captures the original listener.
        copy->onFocusChanged = onFocusChanged;
        return true;
    });
}

} // namespace tess
