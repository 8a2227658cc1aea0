// The base of the seven kinds of event listener.
//
// A listener binds one receiver's callbacks to one listener ID, the key
// under which the event dispatcher files it and finds it for an event.
// Listeners are made by their class's static create (allocation plus init),
// which answers an autoreleased listener, or null when init fails; the
// dispatcher retains a listener while it is registered. A listener may be
// registered with one dispatcher once at a time.
//
// The dispatcher asks checkAvailable before it registers a listener: a
// listener without the callbacks it needs is a caller error, reported as a
// broken precondition and refused. clone makes a new autoreleased listener
// of the same kind whose callbacks are bound to the new listener itself.
//
// The registration fields (registered, fixed priority, associated node,
// paused) are written by the dispatcher; receivers only fill the callbacks.
// Main thread only.
#pragma once

#include "engine/base/Ref.h"

#include <cstdint>
#include <functional>
#include <new>
#include <string>

namespace tess {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type : int32_t {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        // 7 is reserved: no listener uses it.
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    // Whether the listener has what it needs to be registered. The base
    // body answers whether the on-event callback is set.
    virtual bool checkAvailable() = 0;
    virtual EventListener* clone() = 0;

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    // The generic delivery the dispatcher calls for every kind but the two
    // touch listeners, whose touch callbacks it calls itself. Empty for them.
    const std::function<void(Event*)>& getOnEventCallback() const { return _onEvent; }

    // Written by the dispatcher.
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    int getFixedPriority() const { return _fixedPriority; }
    // Not retained: the node outlives its listeners' registration.
    void setAssociatedNode(Node* node) { _node = node; }
    Node* getAssociatedNode() const { return _node; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isRegistered() const { return _isRegistered; }
    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }
    bool isEnabled() const { return _isEnabled; }
    // When the dispatcher took it in, on the count of appearances
    // (engine/base/DoubleClick.h): a listener registered after a press is
    // something that appeared since.
    void setAppearance(uint64_t appearance) { _appearance = appearance; }
    uint64_t getAppearance() const { return _appearance; }

protected:
    EventListener();
    ~EventListener() override;

    // Stores the callback, type and ID; registered false, paused true,
    // enabled true. Always answers true.
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    // 0 for a scene-graph listener; never 0 for a fixed-priority one.
    int _fixedPriority = 0;
    Node* _node = nullptr; // non-owning
    bool _paused = true;
    bool _isEnabled = true;
    uint64_t _appearance = 0;
};

} // namespace tess
