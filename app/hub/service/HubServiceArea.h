// The hub service's part of the hub area's registration (HubArea.h calls
// it): the hub screen's and camera mode's hooks into the service (start,
// teardown, alarm and recording state, relay stop, bit rate), the local
// video server it makes in camera mode and the peer-to-peer transport's
// play calls.
// Main thread, at start-up; the thread it runs on is the one that may
// create the service.
#pragma once

#include "app/hub/ftp/CameraFtp.h"

#include <cstdint>
#include <memory>

namespace hub {

void registerHubService();

// HubContral::pushCameraAlarm on the running service, nothing without one
// (any thread): what the FTP receiver's login handler calls.
void pushCameraAlarmToService(uint32_t cameraId);
// The FTP receiver's program link whose camera logins raise that alarm.
std::shared_ptr<CameraFtpLink> makeServiceFtpLink();

} // namespace hub
