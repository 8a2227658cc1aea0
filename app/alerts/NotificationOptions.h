// The texts of the notification settings on the wire: the request for the
// account's three option sets (53) and the save (54), written by the
// compact writer (members in ascending key order, a line feed at the end).
// Command 53 and its reply name the sets in snake case ("alert_option"),
// command 54 in lower camel case ("alertOption"); each set travels as a JSON
// text inside the JSON payload.
//
// Any thread; no state.
#pragma once

#include <array>
#include <string>

namespace alerts {

// The five events of the push and the alert ("Email") sets, in row order.
constexpr std::array<const char*, 5> kEventKeys = {"motion", "sound", "sensor", "device", "arm"};

struct NotificationValues {
    bool activated = false; // the master switch
    int when = 0;           // 0 all the time, 1 by the system's arm status
    int interval = 0;       // minutes between notifications, 0 to 60
    std::array<bool, 5> push{};  // by kEventKeys
    std::array<bool, 5> alert{};
};

// {"alert_option":true,"notification_option":true,"push_option":true}
std::string optionsRequest();

// The save. "pushInfo" is added only while this device has a push token
// (never on the desktop, where nothing sets one).
std::string saveRequest(const NotificationValues& values);

} // namespace alerts
