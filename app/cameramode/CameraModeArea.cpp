/*
 * Plugs camera mode into the program's shared registries, so that the account store, the shell and
 * the camera settings can reach it through plain callbacks. registerCameraModeArea fills in the
 * makers of the camera and hub data and of the scene, then the actions. Most actions look up the
 * current page in the account store and do nothing when there is none; restarting the streams goes
 * to the stream server instead.
 */
#include "app/cameramode/CameraModeArea.h"

#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/cameramode/CameraData.h"
#include "app/cameramode/CameraMain.h"
#include "app/cameramode/CameraPlayer.h"
#include "app/cameramode/CameraServer.h"
#include "app/cameramode/HubData.h"
#include "app/camerasettings/CameraSettingRegistry.h"
#include "app/shell/ShellRegistry.h"

#include <memory>

namespace cameramode {

namespace {

// Runs the step on the camera-mode page while one exists.
template <typename Step>
void onPage(Step step) {
    // Looked up on each call, so the stored callbacks never hold on to a page that has since been
    // destroyed.
    if (CameraMain* page = AccountData::getInstance()->getCameraMain()) {
        step(page);
    }
}

} // namespace

void registerCameraModeArea() {
    account::AccountRegistry& store = account::registry();
    store.cameraData = [] { return std::make_unique<CameraData>(); };
    store.hubData = [] { return std::make_unique<HubData>(); };

    shell::ShellRegistry& pages = shell::registry();
    pages.cameraModeScene = [] { return CameraMain::createScene(); };
    // Minimised, the preview rests as after a minute without a touch; the
    // page's tick keeps it so until the window is back.
    pages.pauseDevicePreview = [](bool paused) {
        onPage([paused](CameraMain* page) {
            // 61 is past the limit of 60, so update leaves the player paused; 0 gives the preview
            // a full minute again.
            page->previewIdleTime = paused ? CameraMain::kPreviewIdleSeconds + 1 : 0;
            if (page->cameraPlayer != nullptr) {
                page->cameraPlayer->setPause(paused);
            }
        });
    };

    pages.endDeviceMode = [] { onPage([](CameraMain* page) { page->endServices(); }); };

    camerasettings::CameraSettingRegistry& settings = camerasettings::registry();
    settings.restartCamera = [] { onPage([](CameraMain* page) { page->restart(); }); };
    settings.stopCamera = [] { onPage([](CameraMain* page) { page->stop(); }); };
    settings.applyCameraParameters = [] { onPage([](CameraMain* page) { page->setCameraParameters(); }); };
    settings.setLiveCamera = [](bool on) { onPage([on](CameraMain* page) { page->setLiveCamera(on); }); };
    settings.restartCameraStreams = [] {
        // Needs no page, only the server of slot 0.
        if (CameraServer* server = CameraServer::getInstance(0, 4194304, nullptr, nullptr)) {
            server->restartAll();
        }
    };
}

} // namespace cameramode
