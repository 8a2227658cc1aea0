// Device authorisation by the account's code.
#include "app/signin/AuthScene.h"

#include "app/account/AccountData.h"
#include "app/common/AuthCode.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/NetErrorExit.h"
#include "app/signin/LoginScene.h"
#include "app/signin/RegisterScene.h"
#include "app/signin/SignInLayout.h"
#include "app/signin/SignInReply.h"
#include "app/signin/SignInServicesLive.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"

#include "engine/2d/Scene.h"
#include "engine/ui/UIImageView.h"

using tess::ui::Margin;
using Align = tess::ui::RelativeLayoutParameter::RelativeAlign;

namespace {

constexpr const char* kAdminRole = "admin";
constexpr float kHintHeight = 60.0f;
constexpr float kForgetFontSize = 24.0f;

std::string textOf(int tag) {
    return Language::GetShowStringByKey(tag);
}

void box(const std::string& message) {
    showMessageBox(message, "", nullptr);
}

} // namespace

tess::Scene* AuthScene::createScene(int userId, std::string role, std::string authKey, std::string loginReply) {
    tess::Scene* scene = tess::Scene::create();
    AuthScene* page = AuthScene::create();
    if (scene == nullptr || page == nullptr) {
        return scene;
    }
    page->m_userId = userId;
    page->m_role = std::move(role);
    page->m_authKey = std::move(authKey);
    page->m_loginReply = std::move(loginReply);
    page->loadLayer();
    scene->addChild(page);
    return scene;
}

AuthScene* AuthScene::create() {
    auto* page = new AuthScene();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool AuthScene::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_authKey.clear();
    m_loginReply.clear();
    m_codeBox = nullptr;
    return true;
}

void AuthScene::onEnter() {
    tess::ui::Layout::onEnter();
    m_requests.subscribe(FRAME_CMD_NET_ERROR, [](const netlink::Reply& reply) {
        signin::leaveOnServerSignOut("AuthScene", shell::netErrorCode(reply.payload));
    });
}

void AuthScene::onExit() {
    tess::ui::Layout::onExit();
    m_requests.clear();
}

void AuthScene::ask(uint8_t cmd, const std::string& payload) {
    netlink::Request request;
    request.cmd = cmd;
    request.payload = payload;
    AskStyle style;
    style.seconds = kWaitSeconds;
    (void)m_requests.ask(request, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }, style);
}

void AuthScene::loadLayer() {
    setContentSize(WINSIZE);
    setLayoutType(tess::ui::Layout::Type::RELATIVE);
    const bool master = m_role == kAdminRole;

    tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround);
    signin::placeRelative(background, Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0));
    addChild(background, -1);

    widgets::PageFrame frame(textOf(kTextAuthorizationTitle), [this](tess::Ref* sender) { cancelCallback(sender); });
    frame.placement = widgets::BarPlacement::RelativeTop;
    widgets::addPageFrame(this, frame);

    // Not a password field: the user checks the code while typing it.
    m_codeBox = LoginScene::createdLoginEditBox(textOf(kTextAuthCode), false);
    float fieldWidth = signin::loginFieldSize().width;
    if (m_codeBox != nullptr) {
        fieldWidth = m_codeBox->getContentSize().width;
        signin::placeRelative(m_codeBox, Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0), "email");
        addChild(m_codeBox);
    }
    tess::ui::Layout* hint =
        RegisterScene::createText(tess::Size(fieldWidth, kHintHeight),
                                  textOf(master ? kTextEnterEncryptionSecurityCode : kTextAskMasterForAuthCode));
    signin::placeRelative(hint, Align::LOCATION_ABOVE_CENTER, Margin(0, 0, 0, 60), "hint", "email");
    addChild(hint);

    if (master) {
        tess::ui::Button* forget = signin::titleButton(textOf(kTextForgetSecurityCode), kForgetFontSize);
        if (forget != nullptr) {
            forget->setTitleColor(AppFontColor);
            signin::placeRelative(forget, Align::PARENT_BOTTOM_CENTER_HORIZONTAL, Margin(0, 0, 0, 20), "forget");
            forget->addClickEventListener([this](tess::Ref* sender) { forgetCallback(sender); });
            addChild(forget);
        }
    }
    tess::ui::Button* submit = signin::imageButton("Login_Submit_button.png", textOf(kTextSubmit), app_size_large);
    if (submit != nullptr) {
        signin::placeRelative(submit, Align::PARENT_BOTTOM_CENTER_HORIZONTAL, Margin(0, 0, 0, 190 * LOCAL_SCALE),
                              "submit");
        submit->addClickEventListener([this](tess::Ref* sender) { submitCallback(sender); });
        addChild(submit);
    }
}

void AuthScene::submitCallback(tess::Ref* /*sender*/) {
    MYJson::Value request(MYJson::objectValue);
    request["userId"] = AccountData::getInstance()->getUserId();
    ask(FRAME_CMD_USER_GET_INFO, QelUtils::getFastString(request));
}

void AuthScene::clickCallback(tess::Ref* /*sender*/) {
    const std::string code = m_codeBox != nullptr ? std::string(m_codeBox->getText()) : std::string();
    const authcode::OpenedKey opened = authcode::openWithCode(code, QelUtils::HexStringtoString(m_authKey));
    if (opened.result != authcode::OpenResult::Opened) {
        box(textOf(kTextAuthCodeError));
        return;
    }
    AccountData::getInstance()->setCameraKey(opened.accountKey);
    const std::string publicKey = QelUtils::UserGetStringForKey("publicKey");
    if (publicKey.empty()) {
        box(textOf(kTextAuthKeyError));
        return;
    }
    const std::string deviceKey = authcode::makeDeviceKey(publicKey, opened.accountKey);
    if (deviceKey.empty()) {
        box(textOf(kTextAuthCodeError));
        return;
    }
    MYJson::Value request(MYJson::objectValue);
    request["deviceKey"] = QelUtils::aToHexString(deviceKey);
    request["userId"] = m_userId;
    ask(FRAME_CMD_USER_DEVICE_AUTH, QelUtils::getFastString(request));
}

void AuthScene::forgetCallback(tess::Ref* /*sender*/) {
    ask(FRAME_CMD_RESET_SECURITY_CODE, "{}");
}

void AuthScene::cancelCallback(tess::Ref* /*sender*/) {
    signin::signOutToSignInScreen();
}

void AuthScene::onServerFrameEvent(const netlink::Reply& reply) {
    const uint8_t cmd = reply.cmd;
    const bool ok = reply.ok();
    if (cmd == FRAME_CMD_USER_DEVICE_AUTH) {
        if (ok) {
            replaceScene();
        } else {
            box(reply.message);
        }
    } else if (cmd == FRAME_CMD_USER_GET_INFO) {
        if (!ok) {
            box(reply.message);
            return;
        }
        const std::string authKey = reply.json["userInfo"]["auth_key"].asString();
        if (authKey.empty()) {
            AccountData* account = AccountData::getInstance();
            account->saveUserAuthCode(account->getUserId(), "");
            showMessageBox(textOf(kTextAuthCodeUsed), "", [](tess::Ref*) { GotoLoginScene(); });
            signin::SignInServicesLive::getInstance()->sendThroughLink(FRAME_CMD_USER_LOGOUT, "{}",
                                                                       kCryptoNone);
            account->resetAccountData();
            return;
        }
        m_authKey = authKey;
        clickCallback(nullptr);
    } else if (cmd == FRAME_CMD_RESET_SECURITY_CODE) {
        if (ok) {
            showMessageBox(textOf(kTextCheckEmailToResetCode), "", [](tess::Ref*) { GotoLoginScene(); });
        } else {
            box(reply.message);
        }
    }
}

void AuthScene::replaceScene() {
    AccountData* account = AccountData::getInstance();
    account->saveUserAuthCode(account->getContactNbr(), m_codeBox != nullptr ? m_codeBox->getText() : "");
    signin::openHomeForReply(*signin::SignInServicesLive::getInstance(), m_loginReply);
}
