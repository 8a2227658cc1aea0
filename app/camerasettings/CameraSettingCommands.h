// The two destinations the camera settings page sends to besides a
// camera's address id, and the device commands inside command 88 (the
// server commands themselves are the server link's table, FrameCommands.h).
#pragma once

#include "app/net/FrameCommands.h"

#include <cstdint>

namespace camerasettings {

constexpr uint32_t kServerDestination = 0xFFFFFFFFu;
constexpr uint32_t kSavedRecordDestination = 0xFFFFFFFEu;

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
