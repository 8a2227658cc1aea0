// What the capture layer calls but does not own: where the capture-only
// controller's frames go (the QR-code scanner of the camera information
// editor, an area above this one, registers its image slot), and, for
// tests, the list of video devices and a torch.
//
// Entries are plain std::function members with null defaults: without a
// scanner, frames of the capture-only controller go nowhere; without a
// device list, the system's devices are listed. Registration happens at
// start-up, before any capture starts, from the registering area's
// function that the program's main calls; the capture threads only read
// the entries while a capture runs.
#pragma once

#include "app/platform/CaptureDevice.h"

#include <functional>
#include <vector>

namespace cv {
class Mat;
}

namespace platform {

struct PlatformRegistry {
    // Takes one NV12 frame of the capture-only controller (its own copy),
    // on the capture thread.
    std::function<void(cv::Mat)> scannerImage;
    // The video devices in the platform's order, in place of the system's.
    std::function<std::vector<CaptureDevice>()> videoDevices;
    // The default video device's torch: whether it is on, and switching it.
    // Null (the devices of this platform): no torch.
    std::function<bool()> torchIsOn;
    std::function<void(bool)> setTorch;
};

PlatformRegistry& registry();

} // namespace platform
