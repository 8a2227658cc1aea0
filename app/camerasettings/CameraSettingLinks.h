// What the camera settings page reaches in the areas built above it, and
// the one way its requests go out.
//
// Camera mode (this computer as a camera) is built above this area and
// fills its entries from its own registration function; the schedule list
// and the cloud storage plans are the shell registry's pages. Every entry
// has a null default, and while it is empty the step it stands for is
// absent (the page does nothing there). The sender defaults to the session manager's
// sendFrameIfLinked; tests that watch the page's requests replace it
// (tests/support/ScopedRegistration.h) and put it back.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tess {
class Node;
}

namespace camerasettings {

struct CameraSettingLinks {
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

    // ----- Requests -------------------------------------------------------------

    // Queues one frame; false when the server link is down.
    std::function<bool(uint8_t cmd, uint8_t type, const std::string& payload, int crypto, uint32_t destination)>
        sendFrame;
};

// The process-wide links, with the sender set to the session manager's.
CameraSettingLinks& links();

// Sends through links().sendFrame; false when it is empty or refuses.
[[nodiscard]] bool sendFrame(uint8_t cmd, const std::string& payload, int crypto, uint32_t destination);

} // namespace camerasettings
