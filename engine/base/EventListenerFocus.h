// Focus listener: every focus change to onFocusChanged as (losing widget,
// getting widget). Needs the callback. Main thread only.
#pragma once

#include "engine/base/EventListener.h"

#include <functional>
#include <string>

namespace tess {

namespace ui {
class Widget;
}

class EventListenerFocus : public EventListener {
public:
    static const std::string LISTENER_ID; // "__ts_focus_event"

    using FocusCallback = std::function<void(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)>;

    static EventListenerFocus* create();

    bool checkAvailable() override;
    EventListenerFocus* clone() override;

    FocusCallback onFocusChanged;

protected:
    friend class EventListener;
    EventListenerFocus();
    ~EventListenerFocus() override;
    bool init();
};

} // namespace tess
