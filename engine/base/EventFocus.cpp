/*
 * Builds the focus event, storing the losing and getting widgets under the focus type.
 */
#include "engine/base/EventFocus.h"

namespace tess {

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus) {}

EventFocus::~EventFocus() = default;

} // namespace tess
