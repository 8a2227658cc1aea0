// The password-reset request page.
#include "app/signin/SendEmail.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/signin/LoginScene.h"
#include "app/signin/RegisterScene.h"
#include "app/signin/SignInLayout.h"
#include "app/signin/SignInReply.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIImageView.h"

using tess::ui::Margin;
using Align = tess::ui::RelativeLayoutParameter::RelativeAlign;

namespace {

std::string textOf(int tag) {
    return Language::GetShowStringByKey(tag);
}

void openLogin() {
    if (tess::Scene* scene = LoginScene::createScene()) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

} // namespace

tess::Scene* SendEmail::createScene() {
    tess::Scene* scene = tess::Scene::create();
    SendEmail* page = SendEmail::create();
    if (scene == nullptr || page == nullptr) {
        return scene;
    }
    page->loadLayer(WINSIZE);
    scene->addChild(page);
    return scene;
}

SendEmail* SendEmail::create() {
    auto* page = new SendEmail();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool SendEmail::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_pageSize = WINSIZE;
    m_emailBox = nullptr;
    return true;
}

void SendEmail::onEnter() {
    tess::ui::Layout::onEnter();
    tess::log("SendEmail: the password page is shown");
}

void SendEmail::onExit() {
    m_requests.clear();
    tess::ui::Layout::onExit();
}

void SendEmail::loadLayer(tess::Size size) {
    setContentSize(size);
    setLayoutType(tess::ui::Layout::Type::RELATIVE);
    const float fieldWidth = signin::loginFieldSize().width;

    tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround);
    signin::placeRelative(background, Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0));
    addChild(background, -1);

    widgets::PageFrame frame(textOf(kTextPasswordTitle), [](tess::Ref*) { openLogin(); });
    frame.placement = widgets::BarPlacement::RelativeTop;
    widgets::addPageFrame(this, frame);

    m_emailBox = LoginScene::createdLoginEditBox(textOf(kTextAccountEmailAddress), false);
    if (m_emailBox != nullptr) {
        signin::placeRelative(m_emailBox, Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0), "email");
        addChild(m_emailBox, 0);
    }
    tess::ui::Layout* prompt =
        RegisterScene::createText(tess::Size(fieldWidth, 80), textOf(kTextEnterAccountEmailOrAskMaster));
    signin::placeRelative(prompt, Align::LOCATION_ABOVE_CENTER, Margin(0, 0, 0, 60), "prompt", "email");
    addChild(prompt, 0);

    tess::ui::Button* submit = signin::imageButton("Login_Submit_button.png", textOf(kTextSubmit), app_size_large);
    if (submit != nullptr) {
        signin::placeRelative(submit, Align::PARENT_RIGHT_BOTTOM,
                              Margin(0, 0, (WINSIZE.width - fieldWidth) / 2, 190 * LOCAL_SCALE), "submit");
        submit->addClickEventListener([this](tess::Ref* sender) { clickEvent(sender); });
        addChild(submit, 0);
    }
}

void SendEmail::clickEvent(tess::Ref* /*sender*/) {
    MYJson::Value request(MYJson::objectValue);
    request["email"] = m_emailBox != nullptr ? std::string(m_emailBox->getText()) : std::string();
    // Straight on the link. The overlay goes up whether or not the link
    // took the request: with nothing sent, its time-out says to try again.
    netlink::Request send;
    send.cmd = FRAME_CMD_USER_FORGOT_PASSWORD;
    send.payload = QelUtils::getFastString(request);
    send.road = netlink::Request::Road::Send;
    send.crypto = kCryptoRSA;
    ShowLoading(false, true, kWaitSeconds);
    (void)m_requests.askQuietly(send, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
}

void SendEmail::onServerFrameEvent(const netlink::Reply& reply) {
    HideLoading();
    if (reply.ok()) {
        showMessageBox(textOf(kTextLoginToMailboxToReset), "", [](tess::Ref*) { openLogin(); });
    } else {
        showMessageBox(reply.message, "", nullptr);
    }
}
