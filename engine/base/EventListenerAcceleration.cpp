/*
 * Unwraps accelerometer events for one callback. init installs a lambda as the base's on-event
 * callback, and that lambda casts the event and passes its reading on to onAccelerationEvent.
 */
#include "engine/base/EventListenerAcceleration.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventAcceleration.h"
#include "engine/base/Log.h"

namespace tess {

const std::string EventListenerAcceleration::LISTENER_ID = "__ts_acceleration";

EventListenerAcceleration::EventListenerAcceleration() = default;

EventListenerAcceleration::~EventListenerAcceleration() = default;

bool EventListenerAcceleration::init(const AccelerationCallback& callback) {
    // The lambda captures this and reads the member at delivery, so a callback replaced later
    // takes effect at once.
    auto listener = [this](Event* event) {
        auto* accelerationEvent = static_cast<EventAcceleration*>(event);
        if (onAccelerationEvent) {
            onAccelerationEvent(accelerationEvent->getAcceleration(), event);
        }
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, listener)) {
        return false;
    }
    onAccelerationEvent = callback;
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::create(
    const AccelerationCallback& callback) {
    return autoreleaseIfInitialised(new (std::nothrow) EventListenerAcceleration(),
                                    [&callback](EventListenerAcceleration* listener) {
                                        return listener->init(callback);
                                    });
}

bool EventListenerAcceleration::checkAvailable() {
    // The base check would pass even with an empty callback, since init stores the lambda
    // regardless; the receiver's own callback is tested instead.
    TESS_CHECK(onAccelerationEvent, "onAccelerationEvent can't be nullptr!", false);
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone() {
    return create(onAccelerationEvent);
}

} // namespace tess
