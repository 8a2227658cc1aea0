#include "app/camerasettings/CameraSettingRegistry.h"

namespace camerasettings {

CameraSettingRegistry& registry() {
    static CameraSettingRegistry instance;
    return instance;
}

} // namespace camerasettings
