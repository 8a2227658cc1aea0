// Shared builders of the sign-in pages.
#include "app/signin/SignInLayout.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/StartNotice.h"
#include "app/signin/LoginScene.h"
#include "app/signin/SignInReply.h"
#include "app/signin/SignInServicesLive.h"

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

namespace signin {

namespace {
constexpr float kFallbackFieldWidth = 480.0f;
constexpr float kFallbackFieldHeight = 80.0f;
} // namespace

tess::Size loginFieldSize() {
    tess::Sprite* box = tess::Sprite::create("login_input_box.png");
    if (box == nullptr || box->getContentSize().width <= 0) {
        return tess::Size(kFallbackFieldWidth, kFallbackFieldHeight);
    }
    return box->getContentSize();
}

void placeRelative(tess::ui::Widget* widget, tess::ui::RelativeLayoutParameter::RelativeAlign align,
                   const tess::ui::Margin& margin, const std::string& name, const std::string& relativeTo) {
    if (widget == nullptr) {
        return;
    }
    tess::ui::RelativeLayoutParameter* parameter = tess::ui::RelativeLayoutParameter::create();
    parameter->setAlign(align);
    parameter->setMargin(margin);
    if (!name.empty()) {
        parameter->setRelativeName(name);
        widget->setName(name);
    }
    if (!relativeTo.empty()) {
        parameter->setRelativeToWidgetName(relativeTo);
    }
    widget->setLayoutParameter(parameter);
}

tess::ui::Button* imageButton(const std::string& image, const std::string& title, float fontSize) {
    tess::ui::Button* button = tess::ui::Button::create(image, "", "", tess::ui::Widget::TextureResType::LOCAL);
    if (button == nullptr) {
        return nullptr;
    }
    button->setTitleFontName(FONT_Regular);
    button->setTitleText(title);
    button->setTitleFontSize(fontSize);
    return button;
}

tess::ui::Button* titleButton(const std::string& title, float fontSize) {
    tess::ui::Button* button = tess::ui::Button::create();
    if (button == nullptr) {
        return nullptr;
    }
    button->setTitleFontName(FONT_Regular);
    button->setTitleText(title);
    button->setTitleFontSize(fontSize);
    return button;
}

void leaveOnServerSignOut(const char* page, int code) {
    constexpr int kSignedOutOfTheServer = 3;
    if (code != kSignedOutOfTheServer) {
        return;
    }
    tess::log("%s: the server signed the account out (code 3); back to the sign-in screen", page);
    SignInServices& services = *SignInServicesLive::getInstance();
    services.resetAccountData();
    services.changeRegisterServer();
    if (tess::Scene* scene = LoginScene::createScene()) {
        tess::Director::getInstance()->replaceScene(scene);
    }
    shell::showStartNotice(Language::GetShowStringByKey(kTextLoginAgain));
}

void signOutToSignInScreen() {
    signOut(*SignInServicesLive::getInstance(), false);
    if (tess::Scene* scene = LoginScene::createScene()) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

} // namespace signin
