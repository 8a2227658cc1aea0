// The tutorial's gift offer.
#include "app/signin/TutorialScene.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/signin/LoginScene.h"
#include "app/signin/SignInLayout.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/UITemplateLayout.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/ui/UIImageView.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr const char* kClaimGift = "Claim Gift"; // the same in every language

struct GiftRow {
    int tag;
    int fontSize;
};

UITemplateLayout* row(float width, int tag, int fontSize) {
    UITemplateLayout* block = UITemplateLayout::create();
    if (block != nullptr) {
        block->loadCenterLayout2(tess::Size(width, 40), Language::GetShowStringByKey(tag), fontSize);
    }
    return block;
}

float heightOf(tess::Node* node) {
    return node != nullptr ? node->getContentSize().height : 0;
}

void at(tess::Node* node, float x, float y) {
    if (node != nullptr) {
        node->setPosition(tess::Vec2(x, y));
    }
}

void scaled(tess::Node* node, float factor) {
    if (node != nullptr) {
        node->setScale(factor);
    }
}

// A column that reaches into the bottom bar (a window near the low end of
// its height band) is drawn smaller about its top centre, so that the bar
// keeps kBarGap free above it; nodes keep their order and spacing.
constexpr float kBarGap = 10;

void fitAboveBar(std::initializer_list<tess::Node*> column, tess::Node* bar, float width) {
    if (bar == nullptr) {
        return;
    }
    float top = -1e9f;
    float lowest = 1e9f;
    for (tess::Node* node : column) {
        if (node != nullptr) {
            top = std::max(top, node->getBoundingBox().getMaxY());
            lowest = std::min(lowest, node->getBoundingBox().getMinY());
        }
    }
    const float floor = bar->getBoundingBox().getMaxY() + kBarGap;
    if (lowest >= floor || top <= floor) {
        return;
    }
    const float factor = (top - floor) / (top - lowest);
    for (tess::Node* node : column) {
        if (node != nullptr) {
            const tess::Vec2 at = node->getPosition();
            node->setPosition(tess::Vec2(width / 2 + (at.x - width / 2) * factor, top - (top - at.y) * factor));
            node->setScale(node->getScaleX() * factor, node->getScaleY() * factor);
        }
    }
}

} // namespace

void TutorialScene::showGift() {
    m_swipeDisabled = true;
    removeAllChildren();
    m_pagesLayout = m_pageLayout1 = m_pageLayout2 = m_pageLayout3 = m_pageLayout4 = m_pageLayout5 = nullptr;
    m_paging = nullptr;
    m_nextButton = nullptr;
    m_topBar = nullptr;
    m_emailCell = m_passwordCell = nullptr;

    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const float sb = STATUS_BAR_HEIGHT;
    const int band = heightBand(height);

    tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround);
    if (background != nullptr) {
        background->setPosition(tess::Vec2(width / 2, height / 2));
        addChild(background, -1);
    }
    UITemplateLayout* t1 = row(width, kTextGetFreeWelcomeGift, static_cast<int>(app_size_large + 6));
    UITemplateLayout* t2 = row(width, kTextNewUsersOnly, static_cast<int>(app_size_small));
    tess::ui::ImageView* i1 = tess::ui::ImageView::create("camera-hub-main-icon.png");
    UITemplateLayout* t3 = row(width, kTextYear4HoursPlan, static_cast<int>(app_size_small + 8));
    UITemplateLayout* t4 = row(width, kTextContinuousForAnyCamera, static_cast<int>(app_size_small));
    tess::ui::Button* b1 = signin::imageButton("Login_Submit_button.png", kClaimGift, app_size_large);
    tess::ui::ImageView* i2 = tess::ui::ImageView::create("mobile-cloud.png");
    UITemplateLayout* t5 = row(width, kTextYear24HoursPlan, static_cast<int>(app_size_small + 8));
    UITemplateLayout* t6 = row(width, kTextContinuousForPhoneCamera, static_cast<int>(app_size_small));
    tess::ui::Button* b2 = signin::imageButton("Login_Submit_button.png", kClaimGift, app_size_large);
    BottomButton* bar = BottomButton::create(
        tess::Size(width, BUTTON_MARGIN), Language::GetShowStringByKey(kTextLogin),
        Language::GetShowStringByKey(kTextSignUp), [this](tess::Ref* sender) { loginCallback(sender); },
        [this](tess::Ref* sender) { gift2Callback(sender); });
    if (b1 != nullptr) {
        b1->setName("gift1");
        b1->addClickEventListener([this](tess::Ref* sender) { gift1Callback(sender); });
    }
    if (b2 != nullptr) {
        b2->setName("gift2");
        b2->addClickEventListener([this](tess::Ref* sender) { gift2Callback(sender); });
    }
    if (bar != nullptr) {
        bar->setName("giftBar");
    }
    for (tess::Node* node : {static_cast<tess::Node*>(t1), static_cast<tess::Node*>(t2), static_cast<tess::Node*>(i1),
                             static_cast<tess::Node*>(t3), static_cast<tess::Node*>(t4), static_cast<tess::Node*>(b1),
                             static_cast<tess::Node*>(i2), static_cast<tess::Node*>(t5), static_cast<tess::Node*>(t6),
                             static_cast<tess::Node*>(b2), static_cast<tess::Node*>(bar)}) {
        if (node != nullptr) {
            addChild(node);
        }
    }

    const bool tall = band <= 2;
    const float x = width / 2;
    const float y1 = band == 1 ? height - 115 - sb : band == 2 ? height - 115 : height - heightOf(t1) - sb - 20;
    at(t1, 0, y1);
    const float y2 = y1 - (tall ? 35 : 30);
    at(t2, 0, y2);
    const float hi1 = heightOf(i1);
    float yi1 = 0;
    if (tall) {
        yi1 = y2 - 60 - hi1 / 2;
    } else if (band == 3) {
        scaled(i1, 0.9f);
        yi1 = y2 - 30 - hi1 / 2;
    } else {
        scaled(i1, 0.6f);
        yi1 = y2 - 30 - 0.7f * hi1 / 2;
    }
    at(i1, x, yi1);
    // The row under a picture hangs below the picture's full height, drawn
    // smaller or not: its letters stand clear of the picture (a row hung
    // from the drawn edge had the phone run through the second headline).
    // A column then too tall for the window is drawn smaller (fitAboveBar).
    const float y3 = yi1 - hi1 / 2 - (tall ? 60 : 40);
    at(t3, 0, y3);
    const float y4 = y3 - heightOf(t4);
    at(t4, 0, y4);
    const float hb1 = heightOf(b1);
    if (!tall) {
        scaled(b1, band == 3 ? 0.9f : 0.8f);
    }
    const float yb1 = y4 - hb1 / 2 - (tall ? 15 : 10);
    at(b1, x, yb1);
    const float hi2 = heightOf(i2);
    float yi2 = 0;
    if (tall) {
        yi2 = yb1 - 60 - hi2 / 2;
    } else if (band == 3) {
        scaled(i2, 0.9f);
        yi2 = yb1 - 50 - hi2 / 2;
    } else {
        scaled(i2, 0.6f);
        yi2 = yb1 - 50 - 0.7f * hi2 / 2;
    }
    at(i2, x, yi2);
    const float y5 = yi2 - hi2 / 2 - (tall ? 60 : 30);
    at(t5, 0, y5);
    const float y6 = y5 - heightOf(t6);
    at(t6, 0, y6);
    const float hb2 = heightOf(b2);
    if (!tall) {
        scaled(b2, band == 3 ? 0.9f : 0.8f);
    }
    at(b2, x, y6 - hb2 / 2 - (tall ? 15 : 10));
    at(bar, 0, band == 1 ? 0.1f * height : band == 2 ? 0.05f * height : 20);
    fitAboveBar({t1, t2, i1, t3, t4, b1, i2, t5, t6, b2}, bar, width);
}

void TutorialScene::gift1Callback(tess::Ref* /*sender*/) {
    CUR_GIFT = 1;
    rebuildLater([this] { showRegister1(); });
}

void TutorialScene::gift2Callback(tess::Ref* /*sender*/) {
    CUR_GIFT = 2;
    rebuildLater([this] { showRegister1(); });
}

void TutorialScene::loginCallback(tess::Ref* /*sender*/) {
    if (tess::Scene* scene = LoginScene::createScene()) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}
