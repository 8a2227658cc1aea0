#include "app/shell/GlobalMethod.h"

#include "app/account/AccountData.h"
#include "app/account/AccountSecrets.h"
#include "app/common/Globals.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "app/shell/NetErrorExit.h"
#include "app/shell/ShellRegistry.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/UserDefault.h"

#include <new>

namespace {

BaseSceneControl* frame() { return GlobalMethod::getInstance()->getBaseSceneControl(); }

void runOrReplace(tess::Scene* scene) {
    if (scene == nullptr) {
        return;
    }
    tess::Director* director = tess::Director::getInstance();
    if (director->getRunningScene() != nullptr) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The holder

GlobalMethod* GlobalMethod::m_pGlobalMethod = nullptr;

GlobalMethod* GlobalMethod::getInstance() {
    if (m_pGlobalMethod == nullptr) {
        m_pGlobalMethod = new (std::nothrow) GlobalMethod();
        if (m_pGlobalMethod != nullptr) {
            m_pGlobalMethod->init();
        }
    }
    return m_pGlobalMethod;
}

GlobalMethod::~GlobalMethod() {
    if (baseSceneControl != nullptr) {
        baseSceneControl->release();
    }
}

void GlobalMethod::setBaseSceneControl(BaseSceneControl* control) {
    if (control != nullptr) {
        control->retain();
    }
    if (baseSceneControl != nullptr) {
        baseSceneControl->release();
    }
    baseSceneControl = control;
}

// ---------------------------------------------------------------------------
// Forwarding

void LoadTopPart(tess::Node* page, const std::string& partType) {
    if (BaseSceneControl* control = frame()) {
        control->loadTopPart(page, partType);
    }
}

void LoadMiddlePart(tess::Node* page, const std::string& partType, const std::string& partName, bool hideSides) {
    if (BaseSceneControl* control = frame()) {
        control->loadMiddlePart(page, partType, partName, hideSides);
    }
}

void LoadMiddlePart2(tess::Node* page, const std::string& partType, const std::string& partName) {
    LoadMiddlePart(page, partType, partName, true);
}

void LoadRightPart(tess::Node* page, const std::string& partType, const std::string& partName) {
    if (BaseSceneControl* control = frame()) {
        control->loadRightPart(page, partType, partName);
    }
}

void LoadLeftPart(tess::Node* page, const std::string& partType, const std::string& partName) {
    if (BaseSceneControl* control = frame()) {
        control->loadLeftPart(page, partType, partName);
    }
}

void LoadLeftSupportPart(tess::Node* page, const std::string& partType, const std::string& partName) {
    if (BaseSceneControl* control = frame()) {
        control->loadLeftSupportPart(page, partType, partName);
    }
}

void HideLeftPart() {
    if (BaseSceneControl* control = frame()) {
        control->hideLeftPart(false);
    }
}

void HideLeftSupportPart() {
    if (BaseSceneControl* control = frame()) {
        control->hideLeftSupportPart();
    }
}

void HideRightPart() {
    if (BaseSceneControl* control = frame()) {
        control->hideRightPart();
    }
}

void MoveMiddlePart() {
    if (BaseSceneControl* control = frame()) {
        control->moveMiddlePart();
    }
}

void ResetMiddlePart() {
    if (BaseSceneControl* control = frame()) {
        control->resetMiddlePart(false);
    }
}

void MoveToLeftMiddlePart() {
    if (BaseSceneControl* control = frame()) {
        control->moveToLeftMiddlePart();
    }
}

void MoveToRightMiddlePart() {
    if (BaseSceneControl* control = frame()) {
        control->moveToRightMiddlePart();
    }
}

void MoveTopPart(bool show, float duration) {
    if (BaseSceneControl* control = frame()) {
        control->moveTopPart(show, duration);
    }
}

void setHoldTopPart(bool hold) {
    if (BaseSceneControl* control = frame()) {
        control->setHoldTopPart(hold);
    }
}

void UpdateState(const std::string& partType) {
    if (BaseSceneControl* control = frame()) {
        control->updateState(partType);
    }
}

void UpdateAllState() {
    if (BaseSceneControl* control = frame()) {
        control->updateAllState();
    }
}

// ---------------------------------------------------------------------------
// Scene switches

void GotoLoginScene() {
    shell::ShellRegistry& pages = shell::registry();
    if (!pages.loginScene) {
        return;
    }
    if (tess::Scene* scene = pages.loginScene()) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void GotoReloginScene() {
    if (shell::signOutIfAsked()) {
        return; // the server has asked for a sign-out: no re-login goes
    }
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    const int mode = settings->getIntegerForKey("Mode", 0);
    const int userId = settings->getIntegerForKey("UserId", 0);
    const std::string token = account::secrets::read("Token");
    shell::ShellRegistry& pages = shell::registry();
    if (mode == 0 || userId == 0 || token.empty() || !pages.autoLoginScene) {
        GotoLoginScene();
        return;
    }
    if (tess::Scene* scene = pages.autoLoginScene(mode, userId, token)) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void GotoBaseSence() {
    tess::Scene* scene = tess::Scene::create();
    BaseSceneControl* control = BaseSceneControl::create();
    if (scene == nullptr || control == nullptr) {
        return;
    }
    GlobalMethod::getInstance()->setBaseSceneControl(control);
    scene->addChild(control);
    runOrReplace(scene);
    LoadMiddlePart(Main::create(WINSIZE), "Main", "Home", true);
}

void GotoMainView() { LoadMiddlePart(Main::create(WINSIZE), "Main", "Home", true); }

void GotoCameraPlayView() {
    if (CAMERAID <= 0) {
        return;
    }
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfoByID(static_cast<uint32_t>(CAMERAID));
    if (camera.id == 0) {
        return;
    }
    shell::ShellRegistry& pages = shell::registry();
    tess::Node* view = pages.videoPlayView ? pages.videoPlayView(WINSIZE, camera, false, 0, true) : nullptr;
    BaseSceneControl* control = frame();
    // Without a camera view the menu stays as it is, over the page it covers.
    if (view != nullptr && control != nullptr && control->getShowMenu()) {
        control->hideLeftPart(true);
        control->resetMiddlePart(true);
    }
    LoadMiddlePart(view, "VideoPlayView", "Video", true);
}
