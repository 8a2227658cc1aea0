// The waiting page of the silent re-login and the social sign-in.
#include "app/signin/WaitPage.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/signin/SignInLayout.h"
#include "app/widgets/LoadingLayer.h"

#include "engine/ui/UIImageView.h"

namespace signin {

namespace {
constexpr int kBusySeconds = 120;
} // namespace

WaitPageParts buildWaitPage(tess::ui::Layout* page, const std::function<void()>& onTryAgain) {
    using Align = tess::ui::RelativeLayoutParameter::RelativeAlign;
    using tess::ui::Margin;
    WaitPageParts parts;
    if (page == nullptr) {
        return parts;
    }
    page->setContentSize(WINSIZE);
    page->setLayoutType(tess::ui::Layout::Type::RELATIVE);

    tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround);
    placeRelative(background, Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0));
    page->addChild(background, -1);

    tess::ui::ImageView* logo = tess::ui::ImageView::create("logoLong-iphone.png");
    placeRelative(logo, Align::PARENT_TOP_CENTER_HORIZONTAL, Margin(0, 250 * LOCAL_SCALE, 0, 0));
    page->addChild(logo);

    parts.statusText =
        tess::ui::Text::create(Language::GetShowStringByKey(kTextLoadingStatus), FONT_Regular, app_size_large);
    if (parts.statusText != nullptr) {
        parts.statusText->setTextColor(AppFontColor4B);
        placeRelative(parts.statusText, Align::PARENT_TOP_CENTER_HORIZONTAL,
                      Margin(0, WIN_HEIGHT * 0.5f + 80, 0, 0), "status");
        page->addChild(parts.statusText);
    }
    parts.tryAgainButton =
        imageButton("Login_Submit_button.png", Language::GetShowStringByKey(kTextTryAgain), app_size_large);
    if (parts.tryAgainButton != nullptr) {
        placeRelative(parts.tryAgainButton, Align::PARENT_RIGHT_BOTTOM, Margin(0, 0, 100, 190 * LOCAL_SCALE),
                      "tryAgain");
        parts.tryAgainButton->setEnabled(false);
        parts.tryAgainButton->setVisible(false);
        const std::function<void()> callback = onTryAgain;
        parts.tryAgainButton->addClickEventListener([callback](tess::Ref*) {
            if (callback) {
                callback();
            }
        });
        page->addChild(parts.tryAgainButton);
    }
    return parts;
}

void showBusyView(const WaitPageParts& parts) {
    HideLoading(); // one overlay, however often an attempt starts
    ShowLoading(true, false, kBusySeconds);
    if (parts.statusText != nullptr) {
        parts.statusText->setVisible(true);
    }
    if (parts.tryAgainButton != nullptr) {
        parts.tryAgainButton->setVisible(false);
        parts.tryAgainButton->setEnabled(false);
    }
}

void showTryAgainView(const WaitPageParts& parts) {
    HideLoading();
    if (parts.statusText != nullptr) {
        parts.statusText->setVisible(false);
    }
    if (parts.tryAgainButton != nullptr) {
        parts.tryAgainButton->setVisible(true);
        parts.tryAgainButton->setEnabled(true);
    }
}

void scheduleRetryWatch(tess::Node* page, RetryMachine& machine, const char* key) {
    if (page == nullptr || key == nullptr) {
        return;
    }
    const std::string name = key;
    RetryMachine* watched = &machine;
    if (name == RetryMachine::kNetWatch) {
        page->schedule([watched](float) { watched->netWatch(); }, name);
    } else {
        page->schedule([watched](float) { watched->loginWatch(); }, name);
    }
}

} // namespace signin
