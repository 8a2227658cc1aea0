// Authorisation-code generation on the master account's first device.
#include "app/signin/GenAuthScene.h"

#include "app/account/AccountData.h"
#include "app/common/AuthCode.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/NetErrorExit.h"
#include "app/signin/RegisterScene.h"
#include "app/signin/SignInLayout.h"
#include "app/signin/SignInReply.h"
#include "app/signin/SignInServicesLive.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"

#include "engine/2d/Scene.h"
#include "engine/base/Log.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

using tess::ui::Margin;
using Align = tess::ui::RelativeLayoutParameter::RelativeAlign;

namespace {

std::string textOf(int tag) {
    return Language::GetShowStringByKey(tag);
}

void box(const std::string& message) {
    showMessageBox(message, "", nullptr);
}

} // namespace

tess::Scene* GenAuthScene::createScene(int userId, std::string loginReply) {
    tess::Scene* scene = tess::Scene::create();
    GenAuthScene* page = GenAuthScene::create();
    if (scene == nullptr || page == nullptr) {
        return scene;
    }
    page->loadLayer();
    page->m_userId = userId;
    page->m_loginReply = std::move(loginReply);
    scene->addChild(page);
    return scene;
}

GenAuthScene* GenAuthScene::create() {
    auto* page = new GenAuthScene();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool GenAuthScene::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_cameraKey = QelUtils::getRandKey(static_cast<int>(authcode::kAccountKeyBytes));
    m_authCode = QelUtils::generateAuthCode();
    return true;
}

void GenAuthScene::onEnter() {
    tess::ui::Layout::onEnter();
    tess::log("GenAuthScene: the security code is shown"); // the code itself stays off the log
    m_requests.subscribe(FRAME_CMD_NET_ERROR, [](const netlink::Reply& reply) {
        signin::leaveOnServerSignOut("GenAuthScene", shell::netErrorCode(reply.payload));
    });
}

void GenAuthScene::onExit() {
    tess::ui::Layout::onExit();
    m_requests.clear();
}

void GenAuthScene::ask(uint8_t cmd, const std::string& payload) {
    netlink::Request request;
    request.cmd = cmd;
    request.payload = payload;
    AskStyle style;
    style.seconds = kWaitSeconds;
    (void)m_requests.ask(request, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }, style);
}

void GenAuthScene::loadLayer() {
    setContentSize(WINSIZE);
    setLayoutType(tess::ui::Layout::Type::RELATIVE);

    tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround);
    signin::placeRelative(background, Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0));
    addChild(background, -1);

    widgets::PageFrame frame(textOf(kTextAuthorizationTitle), [this](tess::Ref* sender) { cancelCallback(sender); });
    frame.placement = widgets::BarPlacement::RelativeTop;
    widgets::addPageFrame(this, frame);

    const float width = signin::loginFieldSize().width;
    tess::ui::Layout* warning =
        RegisterScene::createText(tess::Size(width, kWarningHeight), textOf(kTextSecurityCodeWarning));
    signin::placeRelative(warning, Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0), "text");
    addChild(warning);
    // Shown on purpose, for the user to write down.
    tess::ui::Text* code = tess::ui::Text::create(m_authCode, FONT_Regular, kCodeFontSize);
    if (code != nullptr) {
        code->setTextColor(AppFontColor4B);
        code->setName("code");
        code->setPosition(tess::Vec2(width / 2, kCodeY));
        warning->addChild(code);
    }

    tess::ui::Button* finish = signin::imageButton("Login_Submit_button.png", textOf(kTextFinish), app_size_large);
    if (finish != nullptr) {
        signin::placeRelative(finish, Align::LOCATION_BELOW_RIGHTALIGN, Margin(0, 30, 0, 0), "finish", "text");
        finish->addClickEventListener([this](tess::Ref* sender) { genAuthCallback(sender); });
        addChild(finish);
    }
}

void GenAuthScene::genAuthCallback(tess::Ref* /*sender*/) {
    const std::string copy = authcode::protectWithCode(m_authCode, m_cameraKey);
    if (copy.empty()) {
        box(textOf(kTextAuthKeyError));
        return;
    }
    MYJson::Value request(MYJson::objectValue);
    request["userId"] = m_userId;
    request["userAuthKey"] = QelUtils::aToHexString(copy);
    AccountData::getInstance()->setUserAuthKey(request["userAuthKey"].asString());
    ask(FRAME_CMD_USER_SET_AUTH_KEY, QelUtils::getFastString(request));
}

void GenAuthScene::devicesAuth() {
    const std::string deviceKey =
        authcode::makeDeviceKey(QelUtils::UserGetStringForKey("publicKey"), m_cameraKey);
    if (deviceKey.empty()) {
        box(textOf(kTextAuthKeyError));
        return;
    }
    MYJson::Value request(MYJson::objectValue);
    request["deviceKey"] = QelUtils::aToHexString(deviceKey);
    request["userId"] = m_userId;
    ask(FRAME_CMD_USER_DEVICE_AUTH, QelUtils::getFastString(request));
}

void GenAuthScene::cancelCallback(tess::Ref* /*sender*/) {
    signin::signOutToSignInScreen();
}

void GenAuthScene::onServerFrameEvent(const netlink::Reply& reply) {
    if (!reply.ok()) {
        box(reply.message);
        return;
    }
    if (reply.cmd == FRAME_CMD_USER_SET_AUTH_KEY) {
        AccountData* account = AccountData::getInstance();
        account->setCameraKey(m_cameraKey);
        account->saveUserAuthCode(account->getUserId(), m_authCode);
        devicesAuth();
    } else {
        replaceScene();
    }
}

void GenAuthScene::replaceScene() {
    signin::openHomeForReply(*signin::SignInServicesLive::getInstance(), m_loginReply);
}
