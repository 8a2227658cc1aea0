// The tutorial's sign-up steps.
#include "app/net/Session.h"
#include "app/i18n/Texts.h"
#include "app/signin/TutorialScene.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/shell/InputValidators.h"
#include "app/signin/LoginScene.h"
#include "app/signin/OauthLogin.h"
#include "app/signin/SignInLayout.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "app/widgets/UITemplateLayout.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/ui/UIImageView.h"

namespace {

constexpr float kCellHeight = 100.0f;
constexpr float kSocialRowHeight = 120.0f;
// Twelve box-drawing lines each side, the same in every language.
constexpr const char* kSeparator =
    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500 OR "
    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";

std::string textOf(int tag) {
    return Language::GetShowStringByKey(tag);
}

void box(int tag) {
    showMessageBox(textOf(tag), "", nullptr);
}

void openSocial(const std::string& path) {
    if (tess::Scene* scene = OauthLogin::createScene(path)) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

} // namespace

void TutorialScene::beginSignUpStep(const std::function<void(tess::Ref*)>& onBack) {
    m_swipeDisabled = true;
    removeAllChildren();
    m_pagesLayout = m_pageLayout1 = m_pageLayout2 = m_pageLayout3 = m_pageLayout4 = m_pageLayout5 = nullptr;
    m_paging = nullptr;
    m_nextButton = nullptr;
    m_emailCell = m_passwordCell = nullptr;
    const float width = getContentSize().width;
    const float height = getContentSize().height;

    tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround);
    if (background != nullptr) {
        background->setPosition(tess::Vec2(width / 2, height / 2));
        addChild(background, -1);
    }
    m_topBar = widgets::addPageFrame(this, widgets::PageFrame(textOf(kTextRegistrationTitle), onBack)).bar;
}

void TutorialScene::showRegister1() {
    beginSignUpStep([this](tess::Ref* sender) { backCallback(sender); });
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const float barY = m_topBar != nullptr ? m_topBar->getPosition().y : height - fTopBarHeight;

    m_emailCell = UIEditInfoCellLayout::create5(tess::Size(width, kCellHeight), textOf(kTextEmail), m_email,
                                                "login_input_box.png");
    if (m_emailCell != nullptr) {
        m_emailCell->setName("emailCell");
        m_emailCell->setPosition(tess::Vec2(0, 0.8f * barY));
        addChild(m_emailCell);
    }
    m_passwordCell = UIEditInfoCellLayout::create5(tess::Size(width, kCellHeight), textOf(kTextPasswordRow), "",
                                                   "login_input_box.png");
    if (m_passwordCell != nullptr) {
        m_passwordCell->setName("passwordCell");
        m_passwordCell->setInputFlag(tess::ui::EditBox::InputFlag::PASSWORD);
        m_passwordCell->setPosition(tess::Vec2(0, 0.8f * barY - kCellHeight));
        addChild(m_passwordCell);
    }
    tess::ui::Button* next = signin::imageButton("Login_Submit_button.png", textOf(kTextNext), app_size_large);
    if (next != nullptr) {
        next->setPosition(tess::Vec2(width - next->getContentSize().width / 2 - 50, 0.4f * height));
        next->addClickEventListener([this](tess::Ref* sender) { nextCallback2(sender); });
        addChild(next);
    }
    UITemplateLayout* separator = UITemplateLayout::create();
    if (separator != nullptr) {
        separator->loadCenterLayout2(tess::Size(width, 40), kSeparator, static_cast<int>(app_size_small));
        separator->setPosition(tess::Vec2(0, 0.25f * height));
        addChild(separator);
    }
    tess::ui::Layout* social = tess::ui::Layout::create();
    social->setContentSize(tess::Size(width, kSocialRowHeight));
    social->setPosition(tess::Vec2(0, 60));
    struct Entry {
        const char* image;
        const char* path;
        float x;
    };
    const Entry entries[] = {
        {"Login_Twitter_button.png", "/auth/twitter", 0.2f},
        {"Login_Facebook_button.png", "/auth/facebook", 0.5f},
        {"Login_G_Plus_button.png", "/auth/google", 0.8f},
    };
    for (const Entry& entry : entries) {
        tess::ui::Button* button = tess::ui::Button::create(entry.image);
        if (button == nullptr) {
            continue;
        }
        const std::string path = entry.path;
        button->setName(path.substr(6)); // "twitter", "facebook", "google"
        button->setPosition(tess::Vec2(entry.x * width, 60));
        button->addClickEventListener([path](tess::Ref*) { openSocial(path); });
        social->addChild(button);
    }
    addChild(social);
}

void TutorialScene::nextCallback2(tess::Ref* /*sender*/) {
    if (m_emailCell == nullptr || m_passwordCell == nullptr) {
        return;
    }
    const std::string email = m_emailCell->getEditBoxText();
    const std::string password = m_passwordCell->getEditBoxText();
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
    m_emailCell = nullptr;
    m_passwordCell = nullptr;
    m_email = email;
    m_password = password;
    rebuildLater([this] { showRegister2(); });
}

void TutorialScene::backCallback(tess::Ref* /*sender*/) {
    if (tess::Scene* scene = LoginScene::createScene()) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void TutorialScene::showRegister2() {
    beginSignUpStep([this](tess::Ref*) { rebuildLater([this] { showRegister1(); }); });
    const float width = getContentSize().width;
    const float height = getContentSize().height;

    UITemplateLayout* prompt = UITemplateLayout::create();
    if (prompt != nullptr) {
        prompt->loadLeftLayout2(tess::Size(width, 50), textOf(kTextEnterEmailAgain), 0);
        prompt->setPosition(tess::Vec2(0, 0.55f * height + 100));
        addChild(prompt);
    }
    m_emailCell = UIEditInfoCellLayout::create5(tess::Size(width, kCellHeight), textOf(kTextNewAccountEmailAddress), "",
                                                "login_input_box.png");
    if (m_emailCell != nullptr) {
        m_emailCell->setName("confirmCell");
        m_emailCell->setPosition(tess::Vec2(0, 0.55f * height));
        addChild(m_emailCell);
    }
    tess::ui::Button* submit = signin::imageButton("Login_Submit_button.png", textOf(kTextSubmit), app_size_large);
    if (submit != nullptr) {
        submit->setPosition(tess::Vec2(width - submit->getContentSize().width / 2 - 50, 0.2f * height));
        submit->addClickEventListener([this](tess::Ref* sender) { submitCallback(sender); });
        addChild(submit);
    }
}

void TutorialScene::submitCallback(tess::Ref* /*sender*/) {
    if (m_emailCell == nullptr) {
        return;
    }
    if (m_emailCell->getEditBoxText() != m_email) {
        box(kTextEmailDoesNotMatch);
        return;
    }
    MYJson::Value request(MYJson::objectValue);
    request["email"] = m_email;
    request["password"] = m_password;
    request["timezone"] = Utils::getTimeZone();
    request["giftPlanId"] = CUR_GIFT;
    ShowLoading(false, true, kRegisterWaitSeconds);
    askThroughSession(FRAME_CMD_REGISTER, QelUtils::getFastString(request), kCryptoRSA);
}

void TutorialScene::showRegisterForm() {
    rebuildLater([this] { showRegister1(); });
}
