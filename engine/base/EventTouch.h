// A touch event: one phase of one or more contacts.
//
// The producer (the GL view's touch tracking) makes one per phase, fills
// its touches in order, sets the phase and dispatches it. The event borrows
// its touches: the tracking owns them. Main thread only.
#pragma once

#include "engine/base/Event.h"

#include <cstdint>
#include <vector>

namespace tess {

class Touch;

class EventTouch : public Event {
public:
    // The most contacts tracked at once, and the room each event reserves.
    static constexpr int MAX_TOUCHES = 15;

    enum class EventCode : int32_t {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch();
    ~EventTouch() override;

    // Set by the producer before dispatching; unset (BEGAN) until then.
    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }

    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }
    void addTouch(Touch* touch) { _touches.push_back(touch); }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

} // namespace tess
