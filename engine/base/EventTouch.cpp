/*
 * Builds a touch event whose list takes MAX_TOUCHES pointers before it reallocates.
 */
#include "engine/base/EventTouch.h"

namespace tess {

EventTouch::EventTouch() : Event(Type::TOUCH) {
    _touches.reserve(MAX_TOUCHES);
}

EventTouch::~EventTouch() = default;

} // namespace tess
