#include "app/camerasettings/CameraSettingsArea.h"

#include "app/camerasettings/CameraSettingView.h"
#include "app/camerasettings/UpdateFirmware.h"
#include "app/shell/ShellRegistry.h"

namespace camerasettings {

void registerCameraSettingsArea() {
    shell::ShellRegistry& pages = shell::registry();
    pages.cameraSettingPage = [](const tess::Size& size, const strTag_Camera_Info& camera, bool fromCameraMode,
                                 int tag) -> tess::Node* {
        return CameraSettingView::createLayout(size, camera, fromCameraMode, tag);
    };
    pages.updateFirmwarePage = [](const tess::Size& size, const strTag_Camera_Info& camera) -> tess::Node* {
        return UpdateFirmware::createLayout(size, camera);
    };
}

} // namespace camerasettings
