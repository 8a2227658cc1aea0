/*
 * Fills the hook tables of camera mode and the shell with this area's functions, so that a call
 * through a table ends in EventManage, AlarmHelp, PopNewsView or one of the two pages. The lambdas
 * capture nothing: the manager is looked up and a page is created when a hook is called, not when
 * it is registered.
 */
#include "app/alerts/AlertsArea.h"

#include "app/alerts/AlarmScene.h"
#include "app/alerts/EventManage.h"
#include "app/alerts/MessageView.h"
#include "app/alerts/Notifications.h"
#include "app/alerts/PopNewsView.h"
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
    // The three callbacks arrive by value, so this lambda owns them and can move them on to the
    // pop-up without another copy.
    shell.showNews = [](const std::string& title, const std::string& content, std::function<void()> later,
                        std::function<void()> ok, std::function<void()> done) {
        PopNewsView::showNews(title, content, std::move(later), std::move(ok), std::move(done));
    };
    shell.notificationsPage = [](const tess::Size& size) -> tess::Node* { return Notifications::createLayout(size); };
    shell.messagePage = []() -> tess::Node* { return MessageView::create(); };
}

} // namespace alerts
