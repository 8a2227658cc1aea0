/*
 * Splits keyboard events into presses and releases. The lambda from init tests the event's
 * direction and calls the matching public callback, which the receiver sets after create.
 */
#include "engine/base/EventListenerKeyboard.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

namespace tess {

const std::string EventListenerKeyboard::LISTENER_ID = "__ts_keyboard";

EventListenerKeyboard::EventListenerKeyboard() = default;

EventListenerKeyboard::~EventListenerKeyboard() = default;

bool EventListenerKeyboard::init() {
    auto listener = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        // The inner test stays nested: joined to this one with &&, a press on a listener that has
        // only onKeyReleased would fall through to the else branch and be reported as a release.
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed) {
                onKeyPressed(keyboardEvent->getKeyCode(), event);
            }
        } else if (onKeyReleased) {
            onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, listener);
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerKeyboard(),
                                    [](EventListenerKeyboard* listener) { return listener->init(); });
}

bool EventListenerKeyboard::checkAvailable() {
    // One callback is enough, so a listener with only onKeyReleased passes and its presses are
    // dropped silently.
    TESS_CHECK(onKeyPressed || onKeyReleased, "Invalid EventListenerKeyboard!", false);
    return true;
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerKeyboard(), [this](EventListenerKeyboard* copy) {
        // init gives the copy a lambda bound to itself before the callbacks are carried over.
        if (!copy->init()) {
            return false;
        }
        copy->onKeyPressed = onKeyPressed;
        copy->onKeyReleased = onKeyReleased;
        return true;
    });
}

} // namespace tess
