/*
 * Holds the state listeners of every kind share; derived inits pass their type, ID and callback
 * through init here.
 */
#include "engine/base/EventListener.h"

namespace tess {

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

bool EventListener::init(Type type, const ListenerID& listenerID,
                         const std::function<void(Event*)>& callback) {
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    // Delivery state starts paused until setPaused(false) is called.
    _paused = true;
    _isEnabled = true;
    return true;
}

bool EventListener::checkAvailable() {
    return static_cast<bool>(_onEvent);
}

} // namespace tess
