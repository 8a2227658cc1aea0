// A mouse event: a button going down or up, a movement or a wheel step.
//
// The desktop window gives cursor positions in design units with the origin
// at the bottom-left of the design area. The mouse event keeps the same
// three points as a touch; its converted getters apply the same
// view-to-scene conversion as a touch's. Main thread only.
#pragma once

#include "engine/base/Event.h"

#include <cstdint>

namespace tess {

class EventMouse : public Event {
public:
    enum class MouseEventType : int32_t {
        MOUSE_NONE = 0, // never produced
        MOUSE_DOWN = 1,
        MOUSE_UP = 2,
        MOUSE_MOVE = 3,
        MOUSE_SCROLL = 4,
    };

    explicit EventMouse(MouseEventType mouseEventType);
    ~EventMouse() override;

    // Stores the cursor and moves the current point there; the first call
    // takes the start point but, unlike a touch, leaves the previous point.
    void setCursorPosition(float x, float y);
    // The window library's button: 0 left, 1 right, 2 middle; -1 none.
    void setMouseButton(int button) { _mouseButton = button; }
    void setScrollData(float scrollX, float scrollY) {
        _scrollX = scrollX;
        _scrollY = scrollY;
    }

    // The listener that took the event (a scroll view that moved under the
    // wheel) hands it to no further listener.
    void stopPropagation() { _isStopped = true; }

    MouseEventType getMouseEventType() const { return _mouseEventType; }
    int getMouseButton() const { return _mouseButton; }
    float getCursorX() const { return _x; }
    float getCursorY() const { return _y; }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const;

private:
    MouseEventType _mouseEventType;
    int32_t _mouseButton = -1;
    float _x = 0.0f;
    float _y = 0.0f;
    float _scrollX = 0.0f;
    float _scrollY = 0.0f;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace tess
