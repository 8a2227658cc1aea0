// A named notification. Its name is the listener ID under which the
// dispatcher finds the custom listeners for it; the user data is a payload
// the producer chooses, borrowed, never freed here. Main thread only.
#pragma once

#include "engine/base/Event.h"

#include <string>

namespace tess {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);
    ~EventCustom() override;

    const std::string& getEventName() const { return _eventName; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

protected:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace tess
