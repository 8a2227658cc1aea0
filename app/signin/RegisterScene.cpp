// The registration page.
#include "app/signin/RegisterScene.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/InputValidators.h"
#include "app/signin/LoginScene.h"
#include "app/signin/PageRequests.h"
#include "app/signin/SignInLayout.h"
#include "app/signin/SignInServicesLive.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

using tess::ui::Margin;
using Align = tess::ui::RelativeLayoutParameter::RelativeAlign;

namespace {

// Builds the registration page as one of two layers and carries its input from the boxes to the
// server. nextCallback checks the address and password and saves them as members, because changing
// layers removes the boxes; submitCallback compares the retyped address with the saved one and
// RegisterCallback sends both. The reply routine later reaches login through registerLogin, which
// signs in with the same saved values, so they must last until then. Button clicks change layers
// through rebuildLater, never by calling loadLayer directly.
constexpr float kTextFontSize = 24.0f;

std::string textOf(int tag) {
    return Language::GetShowStringByKey(tag);
}

void box(int tag) {
    showMessageBox(textOf(tag), "", nullptr);
}

} // namespace

// The label fills the whole block and is anchored at its left middle, hence the position at half
// the height: 25 for a block 50 high. If the label cannot be made, the caller still gets an empty
// block of the right size to lay out against.
tess::ui::Layout* RegisterScene::createText(tess::Size size, std::string text) {
    tess::ui::Layout* block = tess::ui::Layout::create();
    block->setContentSize(size);
    tess::ui::Text* label = tess::ui::Text::create(text, FONT_Regular, kTextFontSize);
    if (label != nullptr) {
        label->setTextColor(AppFontColor4B);
        label->ignoreContentAdaptWithSize(false);
        label->setTextAreaSize(size);
        label->setContentSize(size);
        label->setAnchorPoint(tess::Vec2(0, 0.5f));
        label->setPosition(tess::Vec2(0, size.height / 2));
        block->addChild(label);
    }
    return block;
}

// Without a page the bare scene is returned, so a result that is not null does not prove that the
// form is there.
tess::Scene* RegisterScene::createScene() {
    tess::Scene* scene = tess::Scene::create();
    RegisterScene* page = RegisterScene::create();
    if (scene == nullptr || page == nullptr) {
        return scene;
    }
    page->m_type = INFO_LAYER;
    page->loadLayer(page->m_type);
    scene->addChild(page);
    return scene;
}

// A page whose init fails is deleted here and null returned. A good one is autoreleased, so the
// caller must add it to a parent to keep it.
RegisterScene* RegisterScene::create() {
    auto* page = new RegisterScene();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool RegisterScene::init() {
    if (!BaseLayout::init()) {
        return false;
    }
    m_type = INFO_LAYER;
    m_emailText.clear();
    m_passwordText.clear();
    m_emailBox = nullptr;
    m_emailCheckBox = nullptr;
    m_passwordBox = nullptr;
    m_step = 0;
    return true;
}

void RegisterScene::onEnter() {
    BaseLayout::onEnter();
}

void RegisterScene::onExit() {
    BaseLayout::onExit();
}

// Builds the page from nothing for the given layer. The box pointers refer to children that the
// first line removes, so they are cleared before anything else; the layer's loader then sets only
// its own, and the others stay null, which the callbacks test for.
void RegisterScene::loadLayer(Type type) {
    removeAllChildren();
    m_topBar = nullptr;
    m_emailBox = nullptr;
    m_emailCheckBox = nullptr;
    m_passwordBox = nullptr;
    setContentSize(WINSIZE);
    setLayoutType(tess::ui::Layout::Type::RELATIVE);

    tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround);
    signin::placeRelative(background, Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0));
    addChild(background, -1);

    // Left empty for a type that is neither layer, which the test after the frame uses to stop
    // before a form is loaded.
    widgets::ClickAction back;
    if (type == INFO_LAYER) {
        m_step = 1;
        back = [](tess::Ref*) {
            if (tess::Scene* scene = LoginScene::createScene()) {
                tess::Director::getInstance()->replaceScene(scene);
            }
        };
    } else if (type == CHECK_LAYER) {
        m_step = 2;
        back = [this](tess::Ref*) { rebuildLater(INFO_LAYER); };
    }
    widgets::PageFrame frame(textOf(kTextRegistrationTitle), back);
    frame.placement = widgets::BarPlacement::RelativeTop;
    addPageFrame(frame);
    if (!back) {
        tess::log("error 2345");
        return;
    }
    if (type == INFO_LAYER) {
        loadInfoLayer();
    } else {
        loadCheckLayer();
    }
    tess::log("RegisterScene: step %d of the registration is shown", m_step);
}

// The fields are stacked from the bottom up by name: the password box sits above "button" and the
// e-mail box above "password", so a name changed in one place must be changed in the other.
void RegisterScene::loadInfoLayer() {
    const float fieldWidth = signin::loginFieldSize().width;
    // Centres the field's width: with a window 1080 wide and a field 880 wide, the margin is 100
    // on each side.
    const float sideMargin = (WINSIZE.width - fieldWidth) / 2;
    tess::ui::Button* next = signin::imageButton("Login_Submit_button.png", textOf(kTextNext), app_size_large);
    if (next != nullptr) {
        signin::placeRelative(next, Align::PARENT_RIGHT_BOTTOM, Margin(0, 0, sideMargin, 190 * LOCAL_SCALE), "button");
        next->addClickEventListener([this](tess::Ref*) { nextCallback(); });
        addChild(next);
    }
    m_passwordBox = LoginScene::createdLoginEditBox(textOf(kTextPasswordRow), true);
    if (m_passwordBox != nullptr) {
        m_passwordBox->setDelegate(this);
        signin::placeRelative(m_passwordBox, Align::LOCATION_ABOVE_RIGHTALIGN, Margin(0, 0, 0, 240 * LOCAL_SCALE),
                              "password", "button");
        addChild(m_passwordBox);
    }
    m_emailBox = LoginScene::createdLoginEditBox(textOf(kTextEmail), false);
    if (m_emailBox != nullptr) {
        m_emailBox->setDelegate(this);
        // Coming back from the check layer shows the address typed before; the password box starts
        // empty and must be filled again.
        m_emailBox->setText(m_emailText);
        signin::placeRelative(m_emailBox, Align::LOCATION_ABOVE_RIGHTALIGN, Margin(0, 0, 0, 40), "email", "password");
        addChild(m_emailBox);
    }
}

// The check box starts empty, so that the address is really typed a second time. The prompt hangs
// above it by the name "emailCheck".
void RegisterScene::loadCheckLayer() {
    const float fieldWidth = signin::loginFieldSize().width;
    const float sideMargin = (WINSIZE.width - fieldWidth) / 2;
    m_emailCheckBox = LoginScene::createdLoginEditBox(textOf(kTextNewAccountEmailAddress), false);
    if (m_emailCheckBox != nullptr) {
        m_emailCheckBox->setDelegate(this);
        signin::placeRelative(m_emailCheckBox, Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0), "emailCheck");
        addChild(m_emailCheckBox);
    }
    tess::ui::Layout* prompt = createText(tess::Size(fieldWidth, 50), textOf(kTextEnterEmailAgain));
    signin::placeRelative(prompt, Align::LOCATION_ABOVE_CENTER, Margin(0, 0, 0, 30), "prompt", "emailCheck");
    addChild(prompt);
    tess::ui::Button* submit = signin::imageButton("Login_Submit_button.png", textOf(kTextSubmit), app_size_large);
    if (submit != nullptr) {
        signin::placeRelative(submit, Align::PARENT_RIGHT_BOTTOM, Margin(0, 0, sideMargin, 190 * LOCAL_SCALE), "submit");
        submit->addClickEventListener([this](tess::Ref*) { submitCallback(); });
        addChild(submit);
    }
}

// Shows one message at a time: missing input first, then the address format, then the password
// rule. The members change only once all three checks have passed, so a refused form leaves the
// earlier values in place.
void RegisterScene::nextCallback() {
    if (m_emailBox == nullptr || m_passwordBox == nullptr) {
        return;
    }
    const std::string email = m_emailBox->getText();
    const std::string password = m_passwordBox->getText();
    if (email.empty() || password.empty()) {
        box(kTextIncompleteInformation);
        return;
    }
    if (verifyEmailFormatError(email)) {
        box(kTextMailboxFormatError);
        return;
    }
    if (verifyPasswordError(password)) {
        box(passwordRuleText(password, kTextPasswordRule));
        return;
    }
    m_emailText = email;
    m_passwordText = password;
    rebuildLater(CHECK_LAYER);
}

void RegisterScene::submitCallback() {
    if (m_emailCheckBox == nullptr) {
        return;
    }
    if (std::string(m_emailCheckBox->getText()) == m_emailText) {
        RegisterCallback(nullptr);
    } else {
        box(kTextEmailDoesNotMatch);
    }
}

// Sends the saved values, not the boxes, which may be gone by now. The overlay is put up here
// because the signInWait style used by the ask shows none of its own.
void RegisterScene::RegisterCallback(tess::Ref* /*sender*/) {
    MYJson::Value request(MYJson::objectValue);
    request["email"] = m_emailText;
    request["password"] = m_passwordText;
    request["timezone"] = Utils::getTimeZone();
    ShowLoading(false, true, kRegisterWaitSeconds);
    askThroughSession(FRAME_CMD_REGISTER, QelUtils::getFastString(request), kCryptoRSA);
}

// Signs in with the address and password just registered. The new random key goes out as hex in
// "token" and is also set in AccountData, so both sides of the exchange hold the same one.
void RegisterScene::login() {
    const std::string key = QelUtils::getRandKey(16);
    MYJson::Value request(MYJson::objectValue);
    request["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
    request["email"] = m_emailText;
    request["password"] = m_passwordText;
    request["mode"] = LoginScene::s_login_mode;
    request["token"] = QelUtils::aToHexString(key);
    // Tested before anything is stored: on this way out the account data keeps its earlier key and
    // user name. The mode is shared with LoginScene and must have been set before.
    if (LoginScene::s_login_mode == LoginScene::MODE_NONE || m_emailText.empty() || m_passwordText.empty() ||
        key.size() != 16) {
        // Nothing goes out, so no reply will take the overlay down.
        HideLoading();
        return;
    }
    // The key is in place before the request is handed over, so it is there whenever the answer
    // comes.
    AccountData::getInstance()->setAESKey(key);
    AccountData::getInstance()->saveUsername(m_emailText, m_passwordText);
    askThroughSession(FRAME_CMD_USER_LOGIN, MYJson::FastWriter().write(request), kCryptoRSA);
}

void RegisterScene::showRegisterForm() {
    rebuildLater(INFO_LAYER);
}

// A layer is rebuilt on the next frame: the click that asks for it comes
// from a button the rebuild removes.
void RegisterScene::rebuildLater(Type type) {
    // Cleared at once although the boxes live until the rebuild: a second click on "Next" or
    // "Submit" in between finds null and returns.
    m_emailBox = nullptr;
    m_passwordBox = nullptr;
    m_emailCheckBox = nullptr;
    scheduleOnce([this, type](float) { loadLayer(type); }, 0.0f, kRebuildKey);
}

// Step 2 is the check layer, which goes back to the form; from the first step the page is left for
// the sign-in page.
void RegisterScene::backCallback(tess::Ref* /*sender*/) {
    if (m_step == 2) {
        rebuildLater(INFO_LAYER);
    } else {
        GotoLoginScene();
    }
}

// The answer comes to onServerFrameEvent. Failures other than a time-out are shown by the
// signInWait style, so the result of ask is not used.
void RegisterScene::askThroughSession(uint8_t cmd, const std::string& payload, int crypto) {
    (void)ask(signin::queuedRequest(cmd, payload, crypto),
              [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }, signin::signInWait());
}

// The page passes itself as the screen, through which the routine reads the accepted address and
// password and calls login or showRegisterForm.
void RegisterScene::onServerFrameEvent(const netlink::Reply& reply) {
    signin::handleSignInFrame(*this, *signin::SignInServicesLive::getInstance(), reply);
}
