#include "app/camerasettings/CameraInfoArea.h"

#include "app/camerasettings/UpdateCameraInfo.h"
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
}

} // namespace camerasettings
