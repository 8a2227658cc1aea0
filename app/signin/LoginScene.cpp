// The e-mail sign-in page.
#include "app/signin/LoginScene.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/signin/OauthLogin.h"
#include "app/signin/RegisterScene.h"
#include "app/signin/SendEmail.h"
#include "app/signin/SignInLayout.h"
#include "app/signin/SignInServicesLive.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UIUtils.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIImageView.h"

using tess::ui::Margin;
using Align = tess::ui::RelativeLayoutParameter::RelativeAlign;

int LoginScene::s_login_mode = LoginScene::MODE_NONE;

namespace {

constexpr float kSocialRowHeight = 120.0f;
constexpr float kSocialSpacing = 70.0f;
constexpr float kForgottenFontSize = 24.0f;

std::string textOf(int tag) {
    return Language::GetShowStringByKey(tag);
}

void alert(int messageTag) {
    showMessageBox(textOf(messageTag), textOf(kTextAlert), nullptr);
}

void openSocial(const std::string& path) {
    if (tess::Scene* scene = OauthLogin::createScene(path)) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

} // namespace

tess::ui::Layout* createOther(const std::function<void(tess::Ref*)>& facebook,
                              const std::function<void(tess::Ref*)>& twitter,
                              const std::function<void(tess::Ref*)>& google) {
    tess::ui::Layout* row = tess::ui::Layout::create();
    row->setLayoutType(tess::ui::Layout::Type::RELATIVE);
    row->setContentSize(tess::Size(signin::loginFieldSize().width, kSocialRowHeight));
    struct Entry {
        const char* image;
        const char* name;
        Align align;
        Margin margin;
        const std::function<void(tess::Ref*)>* callback;
    };
    const Entry entries[] = {
        {"Login_Twitter_button.png", "twitter", Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0), &twitter},
        {"Login_Facebook_button.png", "facebook", Align::LOCATION_LEFT_OF_CENTER, Margin(0, 0, kSocialSpacing, 0),
         &facebook},
        {"Login_G_Plus_button.png", "google", Align::LOCATION_RIGHT_OF_CENTER, Margin(kSocialSpacing, 0, 0, 0),
         &google},
    };
    for (const Entry& entry : entries) {
        tess::ui::Button* button = tess::ui::Button::create(entry.image);
        if (button == nullptr) {
            continue;
        }
        signin::placeRelative(button, entry.align, entry.margin, entry.name,
                              entry.align == Align::CENTER_IN_PARENT ? "" : "twitter");
        const std::function<void(tess::Ref*)> callback = *entry.callback;
        button->addClickEventListener([callback](tess::Ref* sender) {
            if (callback) {
                callback(sender);
            }
        });
        row->addChild(button);
    }
    return row;
}

tess::Scene* LoginScene::createScene() {
    tess::Scene* scene = tess::Scene::create();
    LoginScene* page = LoginScene::create();
    if (scene == nullptr || page == nullptr) {
        return scene;
    }
    scene->addChild(page);
    return scene;
}

LoginScene* LoginScene::create() {
    auto* page = new LoginScene();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool LoginScene::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_usernameBox = nullptr;
    m_passwordBox = nullptr;
    netlink::session().changeRegisterServer();
    return true;
}

void LoginScene::onEnter() {
    tess::ui::Layout::onEnter();
    addLayout(WINSIZE);
    tess::log("LoginScene: the sign-in page is shown");
}

void LoginScene::onExit() {
    m_requests.clear();
    tess::ui::Layout::onExit();
}

tess::ui::EditBox* LoginScene::createdLoginEditBox(std::string placeholder, bool password) {
    const tess::Size size = signin::loginFieldSize();
    tess::ui::EditBox* box = tess::ui::EditBox::create(size, "login_input_box.png",
                                                       tess::ui::Widget::TextureResType::LOCAL);
    if (box == nullptr) {
        return nullptr;
    }
    box->setFontName(FONT_Regular);
    box->setFontSize(static_cast<int>(app_size_large));
    box->setFontColor(AppFontColor4B);
    box->setPlaceHolder(placeholder);
    box->setPlaceholderFontName(FONT_Regular);
    box->setPlaceholderFontColor(UIUtils::kPlaceholderColor);
    box->setPlaceholderFontSize(static_cast<int>(app_size_large));
    box->setInputMode(tess::ui::EditBox::InputMode::SINGLE_LINE);
    box->setInputFlag(password ? tess::ui::EditBox::InputFlag::PASSWORD : tess::ui::EditBox::InputFlag::SENSITIVE);
    return box;
}

void LoginScene::addLayout(tess::Size size) {
    removeAllChildren();
    setContentSize(size);
    setLayoutType(tess::ui::Layout::Type::RELATIVE);

    tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround);
    signin::placeRelative(background, Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0));
    addChild(background, -1);

    widgets::PageFrame frame(textOf(kTextLoginTitle));
    frame.placement = widgets::BarPlacement::RelativeTop;
    widgets::addPageFrame(this, frame);

    tess::ui::ImageView* logo = tess::ui::ImageView::create("logoLong-iphone.png");
    signin::placeRelative(logo, Align::PARENT_TOP_CENTER_HORIZONTAL, Margin(0, 250 * LOCAL_SCALE, 0, 0));
    addChild(logo, -1);

    m_usernameBox = createdLoginEditBox(textOf(kTextUsernameOrEmail), false);
    if (m_usernameBox != nullptr) {
        m_usernameBox->setDelegate(this);
        signin::placeRelative(m_usernameBox, Align::PARENT_TOP_CENTER_HORIZONTAL, Margin(0, 430 * LOCAL_SCALE, 0, 0),
                              "username");
        addChild(m_usernameBox, 0);
    }
    m_passwordBox = createdLoginEditBox(textOf(kTextPasswordRow), true);
    if (m_passwordBox != nullptr) {
        m_passwordBox->setDelegate(this);
        signin::placeRelative(m_passwordBox, Align::PARENT_TOP_CENTER_HORIZONTAL, Margin(0, 530 * LOCAL_SCALE, 0, 0),
                              "password");
        addChild(m_passwordBox, 0);
    }

    tess::ui::Button* account =
        signin::imageButton("Login_Login_button.png", textOf(kTextCreateAccount), app_size_large);
    if (account != nullptr) {
        signin::placeRelative(account, Align::PARENT_TOP_CENTER_HORIZONTAL, Margin(0, 950 * LOCAL_SCALE, 0, 0),
                              "account");
        account->addClickEventListener([this](tess::Ref* sender) { createAccountCallback(sender); });
        addChild(account, 0);
    }

    tess::ui::Button* forgotten = signin::titleButton(textOf(kTextForgottenYourPassword), kForgottenFontSize);
    if (forgotten != nullptr) {
        forgotten->setTitleColor(AppFontColor);
        signin::placeRelative(forgotten, Align::LOCATION_BELOW_CENTER, Margin(0, 5, 0, 0), "forgotten", "account");
        forgotten->addClickEventListener([this](tess::Ref* sender) { forgottenCallback(sender); });
        addChild(forgotten, 0);
    }

    tess::ui::Button* login = signin::imageButton("Login_Submit_button.png", textOf(kTextLogin), app_size_large);
    if (login != nullptr) {
        const float height = account != nullptr ? account->getContentSize().height : login->getContentSize().height;
        login->setScale9Enabled(true);
        login->setContentSize(tess::Size(login->getContentSize().width, height));
        signin::placeRelative(login, Align::LOCATION_ABOVE_RIGHTALIGN, Margin(0, 0, 0, 200 * LOCAL_SCALE), "login",
                              "account");
        login->addClickEventListener([this](tess::Ref* sender) { submitCallback(sender); });
        addChild(login, 0);
    }

    tess::ui::Layout* social = createOther([](tess::Ref*) { openSocial("/auth/facebook"); },
                                           [](tess::Ref*) { openSocial("/auth/twitter"); },
                                           [](tess::Ref*) { openSocial("/auth/google"); });
    signin::placeRelative(social, Align::PARENT_TOP_CENTER_HORIZONTAL, Margin(0, 780 * LOCAL_SCALE, 0, 0), "social");
    addChild(social, 0);
}

void LoginScene::submitCallback(tess::Ref* /*sender*/) {
    if (m_usernameBox == nullptr || m_passwordBox == nullptr) {
        return;
    }
    tokenOfDevice = Utils::getRegId();
    const std::string username = QelUtils::trim(m_usernameBox->getText());
    const std::string password = m_passwordBox->getText();
    const std::string publicKey = QelUtils::UserGetStringForKey("publicKey");
    if (s_login_mode == MODE_NONE) {
        alert(kTextModeError);
        return;
    }
    // The user name is judged after trimming: blanks alone are no name.
    if (username.empty()) {
        alert(kTextEnterUsername);
        return;
    }
    if (password.empty()) {
        alert(kTextEnterPassword);
        return;
    }
    m_usernameBox->setText(username);
    if (m_askServerAgain) {
        // The application server the last dispatch named did not answer:
        // the registration server is asked again rather than that server.
        m_askServerAgain = false;
        netlink::session().changeRegisterServer();
    } else if (!netlink::session().isRegisterServer()) {
        emailLogin(username, password);
        return;
    }
    MYJson::Value request(MYJson::objectValue);
    request["publicKey"] = publicKey;
    request["email"] = username;
    request["password"] = password;
    ShowLoading(false, true, kDispatchWaitSeconds);
    askThroughSession(FRAME_CMD_DISPATCH, QelUtils::getFastString(request), kCryptoRSA);
}

void LoginScene::emailLogin(const std::string& email, const std::string& password) {
    const std::string key = QelUtils::getRandKey(16);
    MYJson::Value request(MYJson::objectValue);
    request["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
    request["email"] = email;
    request["password"] = password;
    request["timezone"] = Utils::getTimeZone();
    request["mode"] = s_login_mode;
    request["token"] = QelUtils::aToHexString(key);
    if (s_login_mode == MODE_NONE || key.size() != 16) {
        // Nothing goes out, so nothing will take the overlay down.
        HideLoading();
        alert(kTextModeError);
        return;
    }
    HideLoading();
    AccountData::getInstance()->setAESKey(key);
    const std::string username = m_usernameBox != nullptr ? m_usernameBox->getText() : email;
    const std::string typed = m_passwordBox != nullptr ? m_passwordBox->getText() : password;
    AccountData::getInstance()->saveUsername(username, typed);
    ShowLoading(false, true, kLoginWaitSeconds);
    askThroughSession(FRAME_CMD_USER_LOGIN, MYJson::FastWriter().write(request), kCryptoRSA);
}

void LoginScene::createAccountCallback(tess::Ref* /*sender*/) {
    if (tess::Scene* scene = RegisterScene::createScene()) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void LoginScene::forgottenCallback(tess::Ref* /*sender*/) {
    if (tess::Scene* scene = SendEmail::createScene()) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void LoginScene::askThroughSession(uint8_t cmd, const std::string& payload, int crypto) {
    AskStyle style = signin::signInWait();
    if (cmd == FRAME_CMD_USER_LOGIN) {
        // A login that could not reach its server, or got no answer there,
        // sends the next press through the registration server (the page
        // hears this only while it is on the stage).
        netlink::UnansweredHandler said = std::move(style.onUnanswered);
        style.onUnanswered = [this, said = std::move(said)](netlink::Unanswered why) {
            m_askServerAgain = true;
            if (said) {
                said(why);
            }
        };
    }
    (void)m_requests.ask(signin::queuedRequest(cmd, payload, crypto),
                         [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }, style);
}

void LoginScene::onServerFrameEvent(const netlink::Reply& reply) {
    signin::handleSignInFrame(*this, *signin::SignInServicesLive::getInstance(), reply);
}
