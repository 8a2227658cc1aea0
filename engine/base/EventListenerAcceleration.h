// Accelerometer listener: each reading to the callback given to create,
// with the reading inside the event. The desktop sends no readings.
// Main thread only.
#pragma once

#include "engine/base/EventListener.h"

#include <functional>
#include <string>

namespace tess {

class Acceleration;

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID; // "__ts_acceleration"

    using AccelerationCallback = std::function<void(Acceleration*, Event*)>;

    static EventListenerAcceleration* create(const AccelerationCallback& callback);

    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    AccelerationCallback onAccelerationEvent;

protected:
    friend class EventListener;
    EventListenerAcceleration();
    ~EventListenerAcceleration() override;
    bool init(const AccelerationCallback& callback);
};

} // namespace tess
