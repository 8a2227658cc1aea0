// The server commands of the camera settings page and the firmware page
// that the server link's command table does not name, and the two
// destinations the page sends to besides a camera's address id.
#pragma once

#include "app/net/FrameCommands.h"

#include <cstdint>

namespace camerasettings {

constexpr uint8_t kCmdDeviceMode = 4;          // {"addrId"}: the device's mode
constexpr uint8_t kCmdCameraSaved = 39;        // the saved record, after a save in camera or hub mode
constexpr uint8_t kCmdDeviceAnswer = 89;       // answered, never asked, by this page
constexpr uint8_t kCmdHubDelete = 113;         // {"hubId"}
constexpr uint8_t kCmdAttachPlan = 133;        // {"billingId", "cameraId"}; cameraId 0 detaches
constexpr uint8_t kCmdGoogleDriveCheck = FRAME_CMD_GOOGLE_DRIVE; // 136
constexpr uint8_t kCmdGoogleDriveRevoke = 137;
constexpr uint8_t kCmdZWaveDevices = 150;      // "{}" after a removal in the viewer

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
