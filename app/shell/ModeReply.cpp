/*
 * Carries out a mode switch the server has confirmed. openConfirmedMode first stores the mode and
 * the reply's records in the account, then opens the screen for that mode. Camera and hub mode
 * take their screens from the shell registry and share openDeviceScene, which does the swap or
 * reports that there is nothing to show.
 */
#include "app/shell/ModeReply.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

namespace shell {

namespace {

// Leaves the viewer for a device mode's scene; a missing scene (its area not
// built) leaves the screen as it is.
bool openDeviceScene(tess::Scene* scene, const char* screen, const char* what) {
    if (scene == nullptr) {
        tess::log("%s: %s is not available", screen, what);
        return false;
    }
    // Cleared only after the null test, so a missing scene leaves the running viewer with its
    // control.
    GlobalMethod::getInstance()->setBaseSceneControl(nullptr);
    tess::Director::getInstance()->replaceScene(scene);
    return true;
}

} // namespace

bool openConfirmedMode(const MYJson::Value& reply, const char* screen) {
    const int mode = reply["mode"].asInt();
    AccountData* account = AccountData::getInstance();
    account->setCurMode(mode);
    // With 2 saved and a reply of 0, the account takes 0, "Mode" stays 2, and the default case
    // returns false.
    if (mode != 0) {
        tess::UserDefault::getInstance()->setIntegerForKey("Mode", mode);
    }
    const ShellRegistry& pages = registry();
    switch (mode) {
    case 1: {
        // Without "modeInfo" the lists stay as they are.
        if (reply.isMember("modeInfo") && reply["modeInfo"].isObject()) {
            const MYJson::Value& modeInfo = reply["modeInfo"];
            // Each list is replaced on its own: a reply with only "cameraList" leaves the hub list
            // untouched.
            if (modeInfo.isMember("cameraList")) {
                account->setCameraList(modeInfo["cameraList"]);
            }
            if (modeInfo.isMember("hubList")) {
                account->setHubList(modeInfo["hubList"]);
            }
        }
        GotoBaseSence();
        return true;
    }
    case 2: {
        const std::string modeInfo = QelUtils::getFastString(reply["modeInfo"]);
        // The records are stored before the scene is made, so a page that reads the account while
        // being built finds the new values.
        account->setCameraData(modeInfo);
        account->setHubInfo(modeInfo);
        return openDeviceScene(pages.cameraModeScene ? pages.cameraModeScene() : nullptr, screen, "camera mode");
    }
    case 3: {
        account->setHubInfo(QelUtils::getFastString(reply["modeInfo"]));
        tess::Node* hubPage = pages.hubModePage ? pages.hubModePage(WINSIZE) : nullptr;
        // The hub maker gives a node, not a scene, so it is wrapped in one. Without a page no
        // scene is made, and openDeviceScene logs that.
        tess::Scene* scene = hubPage != nullptr ? tess::Scene::create() : nullptr;
        if (scene != nullptr) {
            scene->addChild(hubPage);
        }
        return openDeviceScene(scene, screen, "hub mode");
    }
    default:
        tess::log("error:mode error");
        return false;
    }
}

} // namespace shell
