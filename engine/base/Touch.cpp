/*
 * Shifts a contact's stored view points as it moves; scene positions and the delta are worked out
 * from them on each query.
 */
#include "engine/base/Touch.h"

#include "engine/base/Event.h"

namespace tess {

Touch::Touch() = default;

Touch::~Touch() = default;

void Touch::setTouchInfo(int id, float x, float y) {
    _id = id;
    _prevPoint = _point;
    _point = Vec2(x, y);
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
        // Overrides the shift above, which on the first call copied the default _point rather than
        // a real position.
        _prevPoint = _point;
    }
}

Vec2 Touch::getLocation() const {
    return convertViewToScene(_point);
}

Vec2 Touch::getPreviousLocation() const {
    return convertViewToScene(_prevPoint);
}

Vec2 Touch::getStartLocation() const {
    return convertViewToScene(_startPoint);
}

Vec2 Touch::getDelta() const {
    return getLocation() - getPreviousLocation();
}

} // namespace tess
