/*
 * Routes each mouse event to one of four optional callbacks. The lambda from init picks the
 * callback by the event's kind and passes the event on uncast, so a receiver casts it to
 * EventMouse to read the button, cursor or scroll data.
 */
#include "engine/base/EventListenerMouse.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventMouse.h"

namespace tess {

const std::string EventListenerMouse::LISTENER_ID = "__ts_mouse";

EventListenerMouse::EventListenerMouse() = default;

EventListenerMouse::~EventListenerMouse() = default;

bool EventListenerMouse::init() {
    auto listener = [this](Event* event) {
        // A pointer to the member is enough to select the callback without copying the
        // std::function.
        MouseCallback* callback = nullptr;
        switch (static_cast<EventMouse*>(event)->getMouseEventType()) {
        case EventMouse::MouseEventType::MOUSE_DOWN:
            callback = &onMouseDown;
            break;
        case EventMouse::MouseEventType::MOUSE_UP:
            callback = &onMouseUp;
            break;
        case EventMouse::MouseEventType::MOUSE_MOVE:
            callback = &onMouseMove;
            break;
        case EventMouse::MouseEventType::MOUSE_SCROLL:
            callback = &onMouseScroll;
            break;
        // MOUSE_NONE ends here and leaves the pointer null, so nothing is called.
        default:
            break;
        }
        // Two cases are ruled out: no callback chosen, and a chosen one that was never set.
        // Calling an empty std::function would throw std::bad_function_call.
        if (callback && *callback) {
            (*callback)(event);
        }
    };
    return EventListener::init(Type::MOUSE, LISTENER_ID, listener);
}

EventListenerMouse* EventListenerMouse::create() {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerMouse(),
                                    [](EventListenerMouse* listener) { return listener->init(); });
}

bool EventListenerMouse::checkAvailable() {
    return true;
}

EventListenerMouse* EventListenerMouse::clone() {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerMouse(), [this](EventListenerMouse* copy) {
        if (!copy->init()) {
            return false;
        }
        // Unset callbacks are copied as empty, so the copy ignores the same kinds of event.
        copy->onMouseDown = onMouseDown;
        copy->onMouseUp = onMouseUp;
        copy->onMouseMove = onMouseMove;
        copy->onMouseScroll = onMouseScroll;
        return true;
    });
}

} // namespace tess
