// What the camera settings page reaches in the areas built above it.
//
// Camera mode (this computer as a camera) is built above this area and
// fills these entries from its own registration function; the schedule
// list and the cloud storage plans are the shell registry's pages. Every
// entry has a null default, and while it is empty the step it stands for
// is absent (the page does nothing there). The page's requests go through
// the session (camerasettings::sendFrame, CameraSettingCommands.h).
//
// Main thread only.
#pragma once

#include <functional>

namespace camerasettings {

struct CameraSettingRegistry {
    // ----- Camera mode: the running camera-mode page and its stream server

    // CameraMain::restart(): re-applies the own camera's parameters and
    // starts or stops the camera by "is_live".
    std::function<void()> restartCamera;
    // CameraMain::stop(): stops capture and the relay clients.
    std::function<void()> stopCamera;
    // CameraMain::setCameraParameters(): applies the own camera's parameters.
    std::function<void()> applyCameraParameters;
    // CameraMain::setLiveCamera(on): the live toggle on the camera-mode page.
    std::function<void(bool on)> setLiveCamera;
    // CameraServer::getInstance(0, 4194304, null, null)->restartAll(): ends
    // every consumer of this computer's camera stream.
    std::function<void()> restartCameraStreams;
};

CameraSettingRegistry& registry();

} // namespace camerasettings
