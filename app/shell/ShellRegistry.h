// The pages and scenes the shell opens but does not build: the sign-in
// scenes (silent re-login, e-mail sign-in, first-start tutorial) and the
// pages of the areas built above the shell (camera view, firmware update,
// camera settings, camera information editor, storage plans, security, events,
// notifications, Z-Wave, scenes and triggers, users and contacts, system
// messages, camera mode, hub mode, the mode chooser, the news pop-up and
// the alarm overlay).
//
// Each entry is a maker with a null default: until its area registers it,
// asking for the page gives null (or, for the actions, does nothing), so
// the home page, side menu and settings page work without it and the step
// it stands for is simply absent. A higher area fills its own entries at
// start-up, before the application runs: it offers one function that does
// its registrations (the sign-in area: `signin::registerSignInArea()` in
// app/signin/SignInArea.h), which the program's main calls; its tests call
// the same function. Entries are plain std::function members of one
// registry object; assigning an empty function puts the default back.
//
// Pages come back autoreleased (the engine's create convention); the shell
// hands them to the pane frame, which retains them.
//
// Main thread only: registration at start-up, look-ups from page
// callbacks, scene switches and server replies in the frame loop.
#pragma once

#include "app/net/NetRecords.h"
#include "engine/math/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tess {
class Node;
class Scene;
} // namespace tess

class MainIcon;

namespace shell {

struct ShellRegistry {
    // ----- Sign-in area ----------------------------------------------------

    // AutoLogin::createScene(mode, userId, token): signs in again silently.
    std::function<tess::Scene*(int mode, int userId, const std::string& token)> autoLoginScene;
    // LoginScene::createScene(): the e-mail sign-in page in a new scene.
    std::function<tess::Scene*()> loginScene;
    // Writes LoginScene::s_login_mode, the mode the next sign-in asks for.
    std::function<void(int mode)> setLoginMode;
    // TutorialScene::create(size, fromMenu): the first-start tutorial page
    // (fromMenu false) or the one opened from the menu and home page (true).
    std::function<tess::Node*(const tess::Size& size, bool fromMenu)> tutorialPage;

    // ----- Camera view and camera settings ---------------------------------

    // VideoPlayView::createLayout(size, camera, history, startTime, ring).
    std::function<tess::Node*(const tess::Size& size, const strTag_Camera_Info& camera, bool history,
                              long long startTime, bool ring)>
        videoPlayView;
    // UpdateFirmware::createLayout(size, camera).
    std::function<tess::Node*(const tess::Size& size, const strTag_Camera_Info& camera)> updateFirmwarePage;
    // CameraSettingView::createLayout(size, camera, fromCameraMode, tag):
    // the settings page of a camera of type 1.
    std::function<tess::Node*(const tess::Size& size, const strTag_Camera_Info& camera, bool fromCameraMode,
                              int tag)>
        cameraSettingPage;
    // UpdateCameraInfo::create(size, cameraId, tag): the information editor
    // of a camera of any other type.
    std::function<tess::Node*(const tess::Size& size, uint32_t cameraId, int tag)> updateCameraInfoPage;
    // The page the home page's "Add Camera" tile opens: the information
    // editor for a new camera.
    std::function<tess::Node*(const tess::Size& size)> addCameraPage;
    // SchedulesList::create(size, cameraId): a camera's recording schedules,
    // with backView as its back view when it is not null (camera and hub
    // mode).
    std::function<tess::Node*(const tess::Size& size, uint32_t cameraId, tess::Node* backView)>
        schedulesListPage;
    // CloudStorage::create(size): the storage plans page, offered where a
    // recording has expired, by the camera settings and by the editor, with
    // backView as its back view when it is not null.
    std::function<tess::Node*(const tess::Size& size, tess::Node* backView)> cloudStoragePage;

    // ----- Hub mode and the mode chooser -----------------------------------

    // EditHubView::create(size, hub).
    std::function<tess::Node*(const tess::Size& size, const strTag_Hub_Info& hub)> editHubPage;
    // HubLayout::create(size): the hub-mode main page.
    std::function<tess::Node*(const tess::Size& size)> hubModePage;
    // ChangeMode::createScene(): the mode chooser in a new scene.
    std::function<tess::Scene*()> changeModeScene;
    // ChangeMode::create(size): the mode chooser as a page of that size.
    std::function<tess::Node*(const tess::Size& size)> changeModePage;
    // CameraMain::createScene(): the camera-mode page in a new scene.
    std::function<tess::Scene*()> cameraModeScene;
    // Pauses (true) or resumes the camera-mode page's preview while the
    // window is minimised in camera or hub mode, where everything else
    // goes on working.
    std::function<void(bool paused)> pauseDevicePreview;
    // Ends what camera and hub mode run on threads of its own (capture,
    // encoding, detection, sound, the hub service), as the camera-mode
    // page's end does, when the program ends: before its scenes' teardown
    // (the window closed, a termination signal) or without one (the
    // display went away). Draws nothing; a second call does nothing more.
    std::function<void()> endDeviceMode;

    // ----- Pages of the side menu -------------------------------------------

    // SecurityLayer::createLayout(size).
    std::function<tess::Node*(const tess::Size& size)> securityPage;
    // EventListScene::createLayout(size).
    std::function<tess::Node*(const tess::Size& size)> eventListPage;
    // Notifications::createLayout(size).
    std::function<tess::Node*(const tess::Size& size)> notificationsPage;
    // ZWaveControllerList::create(size).
    std::function<tess::Node*(const tess::Size& size)> zwaveControllerPage;
    // SceneListLayout::create(size, mode): mode 1 the editing list, 0 the run list.
    std::function<tess::Node*(const tess::Size& size, int mode)> sceneListPage;
    // TriggerListLayout::create(size).
    std::function<tess::Node*(const tess::Size& size)> triggerListPage;
    // UserInfoList::create(size): the administrator's list of users.
    std::function<tess::Node*(const tess::Size& size)> userListPage;
    // UpdateContactInfo::create(size, contactNbr).
    std::function<tess::Node*(const tess::Size& size, int contactNbr)> contactPage;
    // MessageView::create(): the system messages (takes no size).
    std::function<tess::Node*()> messagePage;

    // ----- Z-Wave model and tiles -------------------------------------------

    // ZWaveData::getInstance(): made at start-up, after the server link.
    std::function<void()> startZWaveModel;
    // ZWaveMainIcon::getZWaveMainIconMakers(): one maker of a device's
    // autoreleased tile per Z-Wave device, in the model's order (the tiles
    // that ask their hub for a reading are made at the call).
    std::function<std::vector<std::function<MainIcon*()>>()> zwaveTileMakers;
    // ZWaveMainIcon::getZWaveTileRoll(): made with the grid, it answers
    // whether the model's devices no longer give what those tiles show
    // (the value pushes they follow themselves aside).
    std::function<std::function<bool()>()> zwaveTileRoll;

    // ----- Alerts -------------------------------------------------------------

    // PopNewsView::showNews(title, content, later, ok, done).
    std::function<void(const std::string& title, const std::string& content, std::function<void()> later,
                       std::function<void()> ok, std::function<void()> done)>
        showNews;
    // AlarmHelp::ShowAlarm(): the full-screen alarm overlay.
    std::function<void()> showAlarm;
    // AlarmHelp::HideAlarm(): removes the alarm overlay, if any.
    std::function<void()> hideAlarm;
};

// The process-wide registry, empty until the higher areas fill it.
ShellRegistry& registry();

} // namespace shell
