// What the camera-mode page asks below it, in one place so its tests can
// replace it: whether a received frame came over the signed-in server link,
// the maker of the capture controller and the torch check. Every entry
// starts with the program's own implementation (the link's sign-in state,
// createCameraControllerInstance); tests replace entries and put them back
// (tests/support/ScopedRegistration.h). The page's frames and datagrams go
// through the session (netlink::session()).
//
// Main thread only.
#pragma once

#include "app/net/Reply.h"

#include <functional>

class CameraController;
class CameraPreview;

namespace cameramode {

struct CameraModeLinks {
    // Whether a frame of the bus came over the signed-in server link: the
    // link is signed in, this computer has its address id and the frame is
    // addressed to it.
    std::function<bool(const netlink::Reply& frame)> fromSignedInLink;
    // createCameraControllerInstance(preview): owned by the caller.
    std::function<CameraController*(CameraPreview* preview)> makeController;
    // Utils::checkSupportLight: whether the capture device has a torch.
    std::function<bool()> hasTorch;
};

CameraModeLinks& links();

} // namespace cameramode
