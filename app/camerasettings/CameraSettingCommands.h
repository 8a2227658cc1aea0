// The device commands inside command 88 (the server commands themselves are
// the server link's table, FrameCommands.h; the destinations, Session.h).
#pragma once

#include "app/net/FrameCommands.h"
#include "app/net/Session.h"

#include <cstdint>
#include <string>

namespace camerasettings {

// One request of the page (type 0), queued for the session manager's tick;
// false at once, nothing queued, while the server link is down.
[[nodiscard]] inline bool sendFrame(uint8_t cmd, const std::string& payload, int crypto, uint32_t destination) {
    return netlink::session().queueFrameIfLinked(cmd, FRAME_CMD_REQ, payload, crypto, destination);
}

// The device commands inside command 88.
enum DeviceCommand : int {
    kDeviceFirmwareTooOld = 0,
    kDeviceWifi = 1,
    kDeviceUpgrade = 2,
    kDeviceReboot = 3,
    kDeviceCardOn = 4,
    kDeviceCardOn2 = 5,
    kDeviceCardDetails = 6,
    kDeviceCardFormat = 7,
};

} // namespace camerasettings
