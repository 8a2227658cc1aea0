// The silent re-login page.
#include "app/signin/AutoLogin.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/shell/ShellRegistry.h"
#include "app/signin/LoginScene.h"
#include "app/signin/SignInServicesLive.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"

namespace {
constexpr const char* kShowKey = "show";
} // namespace

tess::Scene* AutoLogin::createScene(int mode, int userId, std::string token) {
    tess::Scene* scene = tess::Scene::create();
    AutoLogin* page = AutoLogin::create();
    if (scene == nullptr || page == nullptr) {
        return scene;
    }
    page->m_mode = mode;
    page->m_userId = userId;
    page->m_token = std::move(token);
    page->loadLayer();
    scene->addChild(page);
    return scene;
}

AutoLogin* AutoLogin::create() {
    auto* page = new AutoLogin();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool AutoLogin::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_mode = 0;
    m_userId = 0;
    m_token.clear();
    return true;
}

void AutoLogin::loadLayer() {
    m_parts = signin::buildWaitPage(this, [this] { m_machine.tryAgain(); });
}

void AutoLogin::onEnter() {
    tess::ui::Layout::onEnter();
    m_requests.subscribe(FRAME_CMD_NET_ERROR, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
    m_requests.subscribe(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES,
                         [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
    if (m_mode != 0 && m_userId != 0 && !m_token.empty()) {
        scheduleOnce([this](float) { tryNetWork(true); }, kStartDelay, kShowKey);
        return;
    }
    shell::ShellRegistry& makers = shell::registry();
    tess::Scene* next = makers.changeModeScene ? makers.changeModeScene() : LoginScene::createScene();
    if (next != nullptr) {
        tess::Director::getInstance()->replaceScene(next);
    }
}

void AutoLogin::onExit() {
    if (m_heldUntilTryAgain) {
        // The hold is this page's: it does not outlast the page.
        holdReloginsUntilTryAgain(false);
    }
    m_requests.clear();
    tess::ui::Layout::onExit();
}

void AutoLogin::tryNetWork(bool retry) {
    m_machine.tryNetWork(retry);
}

void AutoLogin::sendLogin() {
    MYJson::Value request(MYJson::objectValue);
    request["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
    request["userId"] = m_userId;
    request["token"] = m_token;
    request["mode"] = m_mode;
    AccountData::getInstance()->setAESKey(QelUtils::HexStringtoString(m_token));
    // Its answer is heard with those of the session manager's own re-logins.
    netlink::session().queueFrame(FRAME_CMD_USER_RELOGIN, FRAME_CMD_REQ,
                                  QelUtils::getFastString(request), kCryptoRSA,
                                  netlink::kServerAddress);
}

void AutoLogin::onServerFrameEvent(const netlink::Reply& reply) {
    signin::handleSignInFrame(*this, *signin::SignInServicesLive::getInstance(), reply);
}

int64_t AutoLogin::reloginRoundsSince() {
    return netlink::session().reloginRoundsSince();
}

void AutoLogin::endReloginRounds() {
    netlink::session().endReloginRounds();
}

void AutoLogin::holdReloginsUntilTryAgain(bool hold) {
    m_heldUntilTryAgain = hold;
    netlink::session().holdReloginsUntilTryAgain(hold);
}

int AutoLogin::connectState() {
    return netlink::session().connectState();
}

bool AutoLogin::isRegisterServer() {
    return netlink::session().isRegisterServer();
}

void AutoLogin::changeRegisterServer() {
    netlink::session().changeRegisterServer();
}

void AutoLogin::reconnectToRegisterServer() {
    netlink::session().changeRegisterServer();
}

void AutoLogin::showBusyView() {
    signin::showBusyView(m_parts);
}

void AutoLogin::showTryAgainView() {
    signin::showTryAgainView(m_parts);
}

void AutoLogin::hideLoading() {
    HideLoading();
}

void AutoLogin::showTryAgainBox() {
    showMessageBox(Language::GetShowStringByKey(kTextOopsTryAgain), "", nullptr);
}

void AutoLogin::scheduleWatch(const char* key) {
    signin::scheduleRetryWatch(this, m_machine, key);
}

void AutoLogin::unscheduleWatch(const char* key) {
    unschedule(key);
}

void AutoLogin::sendDispatch() {
    MYJson::Value request(MYJson::objectValue);
    request["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
    request["userId"] = m_userId;
    request["token"] = m_token;
    (void)m_requests.askQuietly(
        signin::queuedRequest(FRAME_CMD_DISPATCH, QelUtils::getFastString(request), kCryptoRSA),
        [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
}
