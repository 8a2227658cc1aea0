// Custom listener: the custom events whose name is this listener's ID, to
// the callback given to create. Needs the callback; an empty one fails the
// check without a message. Derived listeners (physics contacts) build on
// init and override the check and clone. Main thread only.
#pragma once

#include "engine/base/EventListener.h"

#include <functional>
#include <string>

namespace tess {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    using CustomCallback = std::function<void(EventCustom*)>;

    static EventListenerCustom* create(const std::string& eventName,
                                       const CustomCallback& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    friend class EventListener;
    EventListenerCustom();
    ~EventListenerCustom() override;
    bool init(const ListenerID& listenerId, const CustomCallback& callback);

    CustomCallback _onCustomEvent;
};

} // namespace tess
