// One pointer contact, from its beginning to its end.
//
// Unlike an event, a touch lives for the whole contact: the GL view's touch
// tracking (engine/platform/GLView.h) makes it when the contact begins,
// updates it in place on every later phase, and releases it after the end
// or cancel phase has been dispatched. A listener that needs it longer
// retains it. Its id is the tracking slot (0 to 14), reused by a later
// contact once free. Points are view coordinates: design units with the
// origin at the top-left of the design area, y growing downwards; the
// getLocation family converts them to scene points (origin bottom-left) on
// every call. Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"

#include <cstdint>

namespace tess {

class Touch : public Ref {
public:
    // How a layer wants its touches: all of them in one call (multi-touch
    // listener) or one at a time (single-touch listener).
    enum class DispatchMode : int32_t {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    Touch();
    ~Touch() override;

    // Moves the touch to (x, y): the previous point becomes the old current
    // point. The first call also takes the start point and sets the
    // previous point to it, so the first delta is zero.
    void setTouchInfo(int id, float x, float y);

    int getID() const { return _id; }

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // getLocation() minus getPreviousLocation().
    Vec2 getDelta() const;

private:
    int32_t _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace tess
