// Keyboard listener: key-down events to onKeyPressed, key-up events to
// onKeyReleased, each with the key code and the event. Needs at least one
// of the two. Main thread only.
#pragma once

#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListener.h"

#include <functional>
#include <string>

namespace tess {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID; // "__ts_keyboard"

    using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    static EventListenerKeyboard* create();

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;

protected:
    friend class EventListener;
    EventListenerKeyboard();
    ~EventListenerKeyboard() override;
    bool init();
};

} // namespace tess
