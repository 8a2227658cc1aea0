/*
 * Helpers for the schedule screens that ask the account for its current mode on each call and keep
 * no state of their own. A home page comes from whichever maker the shell registry holds for that
 * mode, and replaces the running scene only once a scene has been obtained.
 */
#include "app/schedules/ScheduleScreens.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/ShellRegistry.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"

namespace schedules {
namespace {

constexpr int kCameraMode = 2;
constexpr int kHubMode = 3;

} // namespace

bool inViewerMode() { return AccountData::getInstance()->getCurMode() == kViewerMode; }

std::string text(int key) { return Language::GetShowStringByKey(key); }

void addModeBackground(tess::ui::Layout* page) {
    if (inViewerMode()) {
        return;
    }
    // If the image cannot be created, the page simply goes without a background.
    if (tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround)) {
        background->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        background->setPosition(tess::Vec2(WINSIZE.width / 2, WINSIZE.height / 2));
        page->addChild(background);
    }
}

void showModeHome() {
    const shell::ShellRegistry& pages = shell::registry();
    const int mode = AccountData::getInstance()->getCurMode();
    tess::Scene* scene = nullptr;
    if (mode == kCameraMode && pages.cameraModeScene) {
        scene = pages.cameraModeScene();
    } else if (mode == kHubMode && pages.hubModePage) {
        // The hub maker gives a bare page, so it needs a scene around it, whereas the camera
        // maker's result is already a scene.
        if (tess::Node* page = pages.hubModePage(WINSIZE)) {
            scene = tess::Scene::create();
            if (scene != nullptr) {
                scene->addChild(page);
            }
        }
    }
    // Viewer mode, an unregistered maker and a maker that gives null all end here, and the current
    // scene stays up.
    if (scene == nullptr) {
        tess::log("schedules: no home page of mode %d to return to", mode);
        return;
    }
    tess::Director::getInstance()->replaceScene(scene);
}

void logRequest(uint8_t cmd, bool queued) {
    tess::log("schedules: request %d %s", cmd, queued ? "sent" : "refused, the link is down");
}

} // namespace schedules
