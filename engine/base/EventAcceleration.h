// An accelerometer reading. The desktop has no accelerometer, so nothing
// here constructs one; the type exists for the listeners that ask for it.
#pragma once

#include "engine/base/Event.h"

namespace tess {

// One reading, in units of g; the time stamp in seconds.
class Acceleration : public Ref {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc);
    ~EventAcceleration() override;

    // The reading inside the event, valid while the event lives.
    Acceleration* getAcceleration() { return &_acc; }

private:
    Acceleration _acc;
};

} // namespace tess
