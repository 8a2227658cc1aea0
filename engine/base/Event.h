// The base of every engine event: one input or one notification, built by
// its producer (as a rule on the stack), handed to the event dispatcher,
// which delivers it synchronously, and discarded when that call returns.
//
// An event borrows every pointer it holds (current target, touches,
// widgets, user data): it neither retains nor frees them. Listeners must not
// keep an event after their callback returns. Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"

#include <cstdint>

namespace tess {

class Node;

class Event : public Ref {
public:
    enum class Type : int32_t {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        // 5 is reserved: no event uses it and the dispatcher refuses it.
        CUSTOM = 6,
    };

    explicit Event(Type type);
    ~Event() override;

    Type getType() const { return _type; }
    // When set, the dispatcher hands the event to no further listener.
    bool isStopped() const { return _isStopped; }
    // Written by the dispatcher before each listener call: the listener's
    // node, or null for a fixed-priority listener. Not retained.
    void setCurrentTarget(Node* target) { _currentTarget = target; }
    Node* getCurrentTarget() const { return _currentTarget; }

protected:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

// View points (design units, origin top-left) become scene points (origin
// bottom-left) through the director's convertToGL, which the director
// registers here when it starts. Until then there is no projection to apply
// and a view point is answered unchanged. Main thread only.
using ViewToSceneConverter = Vec2 (*)(const Vec2& viewPoint);
void setViewToSceneConverter(ViewToSceneConverter converter);
Vec2 convertViewToScene(const Vec2& viewPoint);

} // namespace tess
