#include "app/alerts/AlertsArea.h"

#include "app/alerts/AlarmScene.h"
#include "app/alerts/EventManage.h"
#include "app/cameramode/CameraModeHooks.h"
#include "app/shell/ShellRegistry.h"

namespace alerts {

void registerAlertsArea() {
    cameramode::CameraModeHooks& camera = cameramode::hooks();
    camera.updateMotionStatus = [](bool detected) { EventManage::getInstance()->updateMotionStatus(detected); };
    camera.updatePeopleStatus = [](bool detected) { EventManage::getInstance()->updatePeopleStatus(detected); };
    camera.updateSoundStatus = [](bool detected) { EventManage::getInstance()->updateSoundStatus(detected); };
    camera.getMotionStatus = [] { return EventManage::getInstance()->getMotionStatus(); };
    camera.getSoundStatus = [] { return EventManage::getInstance()->getSoundStatus(); };

    shell::ShellRegistry& shell = shell::registry();
    shell.showAlarm = [] { AlarmHelp::ShowAlarm(); };
    shell.hideAlarm = [] { AlarmHelp::HideAlarm(); };
}

} // namespace alerts
