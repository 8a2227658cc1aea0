/*
 * Tracks the cursor for a mouse event. Points are stored in view units, and the getters here
 * convert them to scene units on each call.
 */
#include "engine/base/EventMouse.h"

namespace tess {

EventMouse::EventMouse(MouseEventType mouseEventType)
    : Event(Type::MOUSE), _mouseEventType(mouseEventType) {}

EventMouse::~EventMouse() = default;

void EventMouse::setCursorPosition(float x, float y) {
    _x = x;
    _y = y;
    // Must precede the next assignment: after (10, 20) then (13, 24), the previous point is (10,
    // 20).
    _prevPoint = _point;
    _point = Vec2(x, y);
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 EventMouse::getLocation() const {
    return convertViewToScene(_point);
}

Vec2 EventMouse::getPreviousLocation() const {
    return convertViewToScene(_prevPoint);
}

Vec2 EventMouse::getStartLocation() const {
    return convertViewToScene(_startPoint);
}

Vec2 EventMouse::getDelta() const {
    return getLocation() - getPreviousLocation();
}

} // namespace tess
