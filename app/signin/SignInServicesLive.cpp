// The sign-in screens' services over the program's own singletons.
#include "app/signin/SignInServicesLive.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/KeyPair.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/NetErrorExit.h"
#include "app/shell/ShellRegistry.h"
#include "app/signin/AuthScene.h"
#include "app/signin/GenAuthScene.h"
#include "app/signin/LoginScene.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

namespace signin {

SignInServicesLive* SignInServicesLive::getInstance() {
    static SignInServicesLive instance;
    return &instance;
}

void SignInServicesLive::hideLoading() {
    HideLoading();
}

void SignInServicesLive::showLoading(bool noPopView, bool removeAtTimeout, int seconds) {
    ShowLoading(noPopView, removeAtTimeout, seconds);
}

void SignInServicesLive::showBox(const std::string& message, const std::string& title,
                                 std::function<void()> onClose) {
    if (onClose) {
        showMessageBox(message, title, [onClose](tess::Ref*) { onClose(); });
    } else {
        showMessageBox(message, title, nullptr);
    }
}

void SignInServicesLive::showBoxDoing(const std::string& message, const std::string& title,
                                      std::function<void()> work, std::function<void()> onClose) {
    const PopListView::CloseWorkForNextBox boxWork([work](bool) {
        if (work) {
            work();
        }
    });
    showBox(message, title, std::move(onClose));
}

std::string SignInServicesLive::text(int tag) {
    return Language::GetShowStringByKey(tag);
}

void SignInServicesLive::changeServer(const std::string& host, uint16_t port) {
    (void)netlink::session().changeServer(host, port);
}

void SignInServicesLive::changeRegisterServer() {
    netlink::session().changeRegisterServer();
}

bool SignInServicesLive::isServerInUse(const std::string& host, uint16_t port) {
    return host == getServerIp() && port == SERVERPORT;
}

void SignInServicesLive::sendThroughSession(uint8_t cmd, const std::string& payload, int crypto) {
    netlink::session().queueFrame(cmd, FRAME_CMD_REQ, payload, crypto, netlink::kServerAddress);
}

void SignInServicesLive::sendThroughLink(uint8_t cmd, const std::string& payload, int crypto) {
    (void)netlink::session().sendFrame(cmd, FRAME_CMD_REQ, payload, crypto, netlink::kServerAddress);
}

void SignInServicesLive::reconnectLink() {
    netlink::session().reconnect();
}

std::string SignInServicesLive::publicKey() {
    return QelUtils::UserGetStringForKey("publicKey");
}

std::string SignInServicesLive::privateKey() {
    return QelUtils::UserGetStringForKey("privateKey");
}

bool SignInServicesLive::keyPairRenewed() {
    return tess::UserDefault::getInstance()->getBoolForKey(kKeyPairRenewedSetting, false);
}

void SignInServicesLive::keyPairConfirmed() {
    tess::UserDefault::getInstance()->deleteValueForKey(kKeyPairRenewedSetting);
}

std::string SignInServicesLive::randomKey(int bytes) {
    return QelUtils::getRandKey(bytes);
}

void SignInServicesLive::saveLoginInfo(const std::string& reply) {
    AccountData::getInstance()->saveLoginInfo(reply);
}

void SignInServicesLive::setFirstLoad(bool flag) {
    AccountData::getInstance()->setFirstLoad(flag);
}

void SignInServicesLive::setCurMode(int mode) {
    AccountData::getInstance()->setCurMode(mode);
}

void SignInServicesLive::setCameraKey(const std::string& key) {
    AccountData::getInstance()->setCameraKey(key);
}

void SignInServicesLive::setCameraData(const std::string& text) {
    AccountData::getInstance()->setCameraData(text);
}

void SignInServicesLive::setAESKey(const std::string& key) {
    AccountData::getInstance()->setAESKey(key);
}

void SignInServicesLive::saveUsername(const std::string& username, const std::string& password) {
    AccountData::getInstance()->saveUsername(username, password);
}

void SignInServicesLive::resetAccountData() {
    AccountData::getInstance()->resetAccountData();
}

void SignInServicesLive::clearShowTutorial() {
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    settings->setBoolForKey("isShowTutorial", false);
    settings->flush();
}

void SignInServicesLive::setLoginMode(int mode) {
    LoginScene::s_login_mode = mode;
}

std::string SignInServicesLive::deviceToken() {
    return tokenOfDevice;
}

std::string SignInServicesLive::pushType() {
    return ::pushType;
}

std::string SignInServicesLive::pushTokenVoip() {
    return ::pushTokenVoip;
}

bool SignInServicesLive::showDoorbell() {
    return SHOW_DOORBELL;
}

void SignInServicesLive::openAuthScene(int userId, const std::string& role, const std::string& authKey,
                                       const std::string& reply) {
    if (tess::Scene* scene = AuthScene::createScene(userId, role, authKey, reply)) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void SignInServicesLive::openGenAuthScene(int userId, const std::string& reply) {
    if (tess::Scene* scene = GenAuthScene::createScene(userId, reply)) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void SignInServicesLive::openLoginScene() {
    if (tess::Scene* scene = LoginScene::createScene()) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void SignInServicesLive::gotoLoginScene() {
    GotoLoginScene();
}

void SignInServicesLive::signOutNotice(int code) {
    shell::actOnNetError("AutoLogin", code);
}

void SignInServicesLive::gotoReloginScene() {
    GotoReloginScene();
}

void SignInServicesLive::gotoCameraPlayView() {
    GotoCameraPlayView();
}

void SignInServicesLive::openModeHome(int mode) {
    shell::ShellRegistry& makers = shell::registry();
    if (mode == 1) {
        GotoBaseSence();
        return;
    }
    tess::Scene* scene = nullptr;
    if (mode == 2 && makers.cameraModeScene) {
        scene = makers.cameraModeScene();
    } else if (mode == 3 && makers.hubModePage) {
        if (tess::Node* page = makers.hubModePage(WINSIZE)) {
            scene = tess::Scene::create();
            scene->addChild(page);
        }
    }
    if (scene == nullptr) {
        tess::log("the home of mode %d is not available in this build", mode);
        return;
    }
    tess::Director::getInstance()->replaceScene(scene);
}

} // namespace signin
