// Mouse listener: each mouse event to the callback of its kind (down, up,
// move, scroll) when that callback is set. Always available, even with no
// callback. Main thread only.
#pragma once

#include "engine/base/EventListener.h"

#include <functional>
#include <string>

namespace tess {

class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID; // "__ts_mouse"

    using MouseCallback = std::function<void(Event*)>;

    static EventListenerMouse* create();

    bool checkAvailable() override;
    EventListenerMouse* clone() override;

    MouseCallback onMouseDown;
    MouseCallback onMouseUp;
    MouseCallback onMouseMove;
    MouseCallback onMouseScroll;

protected:
    friend class EventListener;
    EventListenerMouse();
    ~EventListenerMouse() override;
    bool init();
};

} // namespace tess
