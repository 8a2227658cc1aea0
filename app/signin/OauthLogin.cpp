// The social sign-in page.
#include "app/signin/OauthLogin.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/signin/LoginScene.h"
#include "app/signin/OauthText.h"
#include "app/signin/SignInServicesLive.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/ui/UIButton.h"

#include <GLFW/glfw3.h>

namespace {

constexpr const char* kStartKey = "startLoading";
constexpr const char* kCheckUrlKey = "checkUrl";
constexpr const char* kOauthKey = "oauth";
constexpr const char* kBackgroundKey = "background";
constexpr float kBackButtonX = 52; // where the title bars have theirs

std::string textOf(int tag) {
    return Language::GetShowStringByKey(tag);
}

void openLogin() {
    if (tess::Scene* scene = LoginScene::createScene()) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

bool programWindowFocused() {
    auto* view = dynamic_cast<tess::GLViewImpl*>(tess::Director::getInstance()->getOpenGLView());
    if (view == nullptr || view->getWindow() == nullptr) {
        return true;
    }
    return glfwGetWindowAttrib(view->getWindow(), GLFW_FOCUSED) != 0;
}

bool openInBrowser(const std::string& url) {
    tess::Application* application = tess::Application::getInstance();
    return application != nullptr && application->openURL(url);
}

} // namespace

std::function<bool()> OauthLogin::s_windowFocused = programWindowFocused;
std::function<bool(const std::string&)> OauthLogin::s_openUrl = openInBrowser;

tess::Scene* OauthLogin::createScene(std::string path) {
    tess::Scene* scene = tess::Scene::create();
    OauthLogin* page = OauthLogin::create();
    if (scene == nullptr || page == nullptr) {
        return scene;
    }
    page->m_url = path + "?state=" + UrlEncode(Utils::getTimeZone());
    page->loadLayer();
    scene->addChild(page);
    // Above the busy overlay, which takes every other touch: whatever the
    // page waits for, the user can go back to the sign-in page.
    if (tess::ui::Button* back = tess::ui::Button::create("pub_back.png")) {
        back->setName(kBackButtonName);
        back->setPosition(tess::Vec2(kBackButtonX, WINSIZE.height - fTopBarHeight / 2));
        back->addClickEventListener([](tess::Ref*) {
            HideLoading();
            openLogin();
        });
        scene->addChild(back, LoadingLayer::kLocalZOrder + 1);
    }
    return scene;
}

OauthLogin* OauthLogin::create() {
    auto* page = new OauthLogin();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool OauthLogin::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_oauthType.clear();
    m_oauthUuid.clear();
    m_foregroundTime = 0;
    m_webWaitLeft = kWebAddressWait;
    return true;
}

void OauthLogin::loadLayer() {
    m_parts = signin::buildWaitPage(this, [this] { tryNetWork(true); });
}

void OauthLogin::onEnter() {
    tess::ui::Layout::onEnter();
    scheduleOnce([this](float) { startLoading(); }, kStartDelay, kStartKey);
}

void OauthLogin::onExit() {
    m_handBack.stop();
    m_requests.clear();
    tess::ui::Layout::onExit();
}

void OauthLogin::startLoading() {
    if (!WEBSERVERIP.empty()) {
        m_url = WEBSERVERIP + m_url;
        loadUrl();
        return;
    }
    m_webWaitLeft = kWebAddressWait;
    ShowLoading(true, true, kWebWaitOverlaySeconds);
    schedule([this](float dt) { checkUrl(dt); }, kCheckUrlKey);
}

void OauthLogin::checkUrl(float dt) {
    if (WEBSERVERIP.empty()) {
        m_webWaitLeft -= dt;
        if (m_webWaitLeft < 0) {
            m_webWaitLeft = kWebAddressWait;
            unschedule(kCheckUrlKey);
            HideLoading();
            showMessageBox(textOf(kTextNetworkError), "", [](tess::Ref*) { openLogin(); });
        }
        return;
    }
    m_url = WEBSERVERIP + m_url;
    HideLoading();
    unschedule(kCheckUrlKey);
    loadUrl();
}

void OauthLogin::loadUrl() {
    if (!m_handBack.start()) {
        tess::log("social sign-in: the hand-back cannot be received; the page waits for its time-out");
    }
    m_handBackWait = 0;
    m_foregroundTime = 0;
    m_lostFocus = false;
    schedule([this](float dt) { pollHandBack(dt); }, kOauthKey);
    if (s_openUrl) {
        s_openUrl(m_url);
    }
    schedule([this](float dt) { watchForeground(dt); }, kBackgroundKey);
    tess::log("Application::getInstance()->openURL:%s", m_url.c_str());
}

void OauthLogin::failAndReturn(int tag) {
    HideLoading();
    m_handBack.stop();
    unschedule(kOauthKey);
    unschedule(kBackgroundKey);
    showMessageBox(textOf(tag), "", [](tess::Ref*) { openLogin(); });
}

void OauthLogin::pollHandBack(float dt) {
    std::string text;
    if (m_handBack.poll(&text)) {
        oauthInfo = text;
    }
    if (oauthInfo.empty()) {
        m_handBackWait += dt;
        if (m_handBackWait > kHandBackTimeout) {
            failAndReturn(kTextOauthFailed);
        }
        return;
    }
    unschedule(kBackgroundKey);
    signin::readOauthInfo(oauthInfo, &m_oauthType, &m_oauthUuid);
    oauthInfo.clear();
    if (!m_oauthType.empty() && !m_oauthUuid.empty()) {
        unschedule(kOauthKey);
        m_handBack.stop();
        tryNetWork(true);
        return;
    }
    // An incomplete hand-back: said so; a later one may still complete it.
    HideLoading();
    showMessageBox(textOf(kTextOauthFailed), "", [](tess::Ref*) { openLogin(); });
}

void OauthLogin::watchForeground(float dt) {
    if (!s_windowFocused || !s_windowFocused()) {
        m_lostFocus = true;
        m_foregroundTime = 0;
        return;
    }
    if (!m_lostFocus) {
        return; // the browser has not taken the focus yet
    }
    m_foregroundTime += dt;
    if (m_foregroundTime <= kForegroundGrace) {
        return;
    }
    HideLoading();
    unschedule(kBackgroundKey);
    if (oauthInfo.empty() && m_oauthType.empty() && m_oauthUuid.empty()) {
        failAndReturn(kTextOauthFailed);
    }
}

void OauthLogin::tryNetWork(bool retry) {
    m_machine.tryNetWork(retry);
}

void OauthLogin::oauthLogin(const std::string& type, const std::string& uuid) {
    const std::string key = QelUtils::getRandKey(16);
    MYJson::Value request(MYJson::objectValue);
    request["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
    request["type"] = type;
    request["uuid"] = uuid;
    request["timezone"] = Utils::getTimeZone();
    request["mode"] = LoginScene::s_login_mode;
    request["token"] = QelUtils::aToHexString(key);
    if (LoginScene::s_login_mode == LoginScene::MODE_NONE || key.size() != 16) {
        HideLoading();
        showMessageBox(textOf(kTextModeError), textOf(kTextAlert), [](tess::Ref*) { openLogin(); });
        return;
    }
    AccountData::getInstance()->setAESKey(key);
    askThroughSession(FRAME_CMD_SOCIAL_LOGIN, QelUtils::getFastString(request), kCryptoRSA);
}

void OauthLogin::askThroughSession(uint8_t cmd, const std::string& payload, int crypto) {
    (void)m_requests.ask(signin::queuedRequest(cmd, payload, crypto),
                         [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }, signin::signInWait());
}

void OauthLogin::onServerFrameEvent(const netlink::Reply& reply) {
    signin::handleSignInFrame(*this, *signin::SignInServicesLive::getInstance(), reply);
}

int OauthLogin::connectState() {
    return netlink::session().connectState();
}

bool OauthLogin::isRegisterServer() {
    return netlink::session().isRegisterServer();
}

void OauthLogin::changeRegisterServer() {
    netlink::session().changeRegisterServer();
}

void OauthLogin::reconnectToRegisterServer() {
    signin::reconnectToRegisterServer();
}

void OauthLogin::showBusyView() {
    signin::showBusyView(m_parts);
}

void OauthLogin::showTryAgainView() {
    signin::showTryAgainView(m_parts);
}

void OauthLogin::hideLoading() {
    HideLoading();
}

void OauthLogin::showTryAgainBox() {
    showMessageBox(textOf(kTextOopsTryAgain), "", nullptr);
}

void OauthLogin::scheduleWatch(const char* key) {
    signin::scheduleRetryWatch(this, m_machine, key);
}

void OauthLogin::unscheduleWatch(const char* key) {
    unschedule(key);
}

void OauthLogin::sendDispatch() {
    MYJson::Value request(MYJson::objectValue);
    request["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
    request["type"] = m_oauthType;
    request["uuid"] = m_oauthUuid;
    request["giftPlanId"] = CUR_GIFT;
    askThroughSession(FRAME_CMD_DISPATCH, QelUtils::getFastString(request), kCryptoRSA);
}
