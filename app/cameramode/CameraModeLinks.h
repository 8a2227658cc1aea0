// What the camera-mode page sends and asks below it, in one place so its
// tests can watch it: the server link's frames and datagrams, whether a
// received frame came over the signed-in server link, and the maker of
// the capture controller. Every entry starts with the program's own
// implementation (the server link, createCameraControllerInstance); tests
// replace entries and put them back (tests/support/ScopedRegistration.h).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CameraController;
class CameraPreview;
class EventCustonServerFrame;

namespace cameramode {

struct CameraModeLinks {
    // LinuxNetMgr::sendFrame: false when the link refuses.
    std::function<bool(uint8_t cmd, uint8_t type, const std::string& payload, int crypto, uint32_t destination)>
        sendFrame;
    // LinuxNetMgr::sendUDPFrame on the local-network discovery socket.
    std::function<void(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload)> sendUDPFrame;
    // Whether a frame of the bus came over the signed-in server link: the
    // link is signed in, this computer has its address id and the frame is
    // addressed to it.
    std::function<bool(const EventCustonServerFrame& frame)> fromSignedInLink;
    // createCameraControllerInstance(preview): owned by the caller.
    std::function<CameraController*(CameraPreview* preview)> makeController;
    // Utils::checkSupportLight: whether the capture device has a torch.
    std::function<bool()> hasTorch;
};

CameraModeLinks& links();

} // namespace cameramode
