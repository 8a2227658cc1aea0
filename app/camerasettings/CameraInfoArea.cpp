#include "app/camerasettings/CameraInfoArea.h"

#include "app/camerasettings/QrScanner.h"
#include "app/camerasettings/UpdateCameraInfo.h"
#include "app/platform/PlatformRegistry.h"
#include "app/shell/ShellRegistry.h"

namespace camerasettings {

void registerCameraInfoArea() {
    shell::ShellRegistry& pages = shell::registry();
    pages.updateCameraInfoPage = [](const tess::Size& size, uint32_t cameraId, int tag) -> tess::Node* {
        return UpdateCameraInfo::create(size, cameraId, tag);
    };
    pages.addCameraPage = [](const tess::Size& size) -> tess::Node* {
        return UpdateCameraInfo::create(size, 0, UpdateCameraInfo::kOpenedFromHome);
    };
    platform::registry().scannerImage = [](cv::Mat frame) { QRCodeScanner::updateImage(std::move(frame)); };
}

} // namespace camerasettings
