#include "app/widgets/UIEditLayout.h"

#include "app/common/Globals.h"
#include "engine/2d/Sprite.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"

namespace {
constexpr float kBarHeight = 88;
constexpr float kRowHeight = 66;
constexpr float kTitleInset = 44;
constexpr float kButtonTitleSize = 30;
constexpr int kTopZ = 10;
constexpr int kButtonZ = 1;
const char* const kTitleBarImage = "Gateway/Gateway_system.png";
const char* const kArrowImage = "Gateway/Gateway_arrow.png";
const char* const kButtonImage = "GatewayEdit/Gateway_Edit_box.png";
} // namespace

bool UIEditLayout::init() {
    const bool ok = tess::ui::Layout::init();
    if (ok) {
        m_topCallback = nullptr;
        m_rightCallback = nullptr;
        m_leftCallback = nullptr;
    }
    return ok;
}

void UIEditLayout::onEnter() {
    tess::ui::Layout::onEnter();
    registerEvent();
}

void UIEditLayout::onExit() {
    tess::ui::Layout::onExit();
    removeEvent();
}

void UIEditLayout::pushbackData(UITemplateData record) {
    m_records.push_back(record);
}

void UIEditLayout::pushbackData(std::string name, std::string value) {
    m_records.push_back(UITemplateData{name, value});
}

void UIEditLayout::loadLayout(tess::Size size, std::string title) {
    const float width = size.width;
    const float height = kRowHeight * static_cast<float>(m_records.size()) + 2 * kBarHeight;
    setContentSize(tess::Size(width, height));

    tess::ui::Text* titleText = tess::ui::Text::create(title, FONT_Regular, app_size_large);
    if (titleText != nullptr) {
        titleText->setColor(tess::Color3B::WHITE);
        titleText->setPosition(tess::Vec2(kTitleInset, height - kTitleInset));
        titleText->setAnchorPoint(tess::Vec2(0, 0.5f));
        addChild(titleText, kTopZ);
    }
    tess::ui::Button* bar = tess::ui::Button::create(kTitleBarImage, "", "", TextureResType::LOCAL);
    if (bar != nullptr) {
        bar->setScale9Enabled(true);
        bar->setContentSize(tess::Size(width, kBarHeight));
        bar->setPosition(tess::Vec2(width / 2, height - kTitleInset));
        bar->addClickEventListener([this](tess::Ref* sender) { topBtnCallback(sender); });
        addChild(bar, kButtonZ);
    }
    tess::Sprite* arrow = tess::Sprite::create(kArrowImage);
    if (arrow != nullptr) {
        arrow->setPosition(tess::Vec2(width - kTitleInset, height - kTitleInset));
        arrow->setRotation(90);
        addChild(arrow, kTopZ);
    }
    for (size_t i = 0; i < m_records.size(); ++i) {
        UITemplateLayout* row = UITemplateLayout::create();
        if (row == nullptr) {
            continue;
        }
        row->loadLayout(size, m_records[i]);
        row->setContentSize(tess::Size(width, kRowHeight));
        row->setPosition(tess::Vec2(0, height - kBarHeight - kRowHeight * static_cast<float>(i + 1)));
        addChild(row, 0);
    }
    struct BottomButton {
        const char* title;
        float x;
        void (UIEditLayout::*handler)(tess::Ref*, tess::ui::Widget::TouchEventType);
    };
    const BottomButton buttons[] = {{"Delete", width / 4, &UIEditLayout::deleteBtnEvent},
                                    {"Edit", 3 * width / 4, &UIEditLayout::editBtnEvent}};
    for (const BottomButton& spec : buttons) {
        tess::ui::Button* button = tess::ui::Button::create(kButtonImage, "", "", TextureResType::LOCAL);
        if (button == nullptr) {
            continue;
        }
        button->setScale9Enabled(true);
        button->setContentSize(tess::Size(width / 2, kBarHeight));
        button->setPosition(tess::Vec2(spec.x, kTitleInset));
        button->setEnabled(true);
        button->setTitleText(spec.title);
        button->setTitleColor(AppButtonColor);
        button->setTitleFontSize(kButtonTitleSize);
        auto handler = spec.handler;
        button->addTouchEventListener(
            [this, handler](tess::Ref* sender, tess::ui::Widget::TouchEventType type) { (this->*handler)(sender, type); });
        addChild(button, kButtonZ);
    }
}

void UIEditLayout::runGuarded(const std::function<void(tess::Ref*)>& callback, tess::Ref* sender) {
    retain();
    if (callback) {
        callback(sender);
    }
    release();
}

void UIEditLayout::topBtnCallback(tess::Ref* sender) {
    runGuarded(m_topCallback, sender);
}

void UIEditLayout::editBtnEvent(tess::Ref* sender, tess::ui::Widget::TouchEventType /*type*/) {
    runGuarded(m_rightCallback, sender);
}

void UIEditLayout::deleteBtnEvent(tess::Ref* sender, tess::ui::Widget::TouchEventType /*type*/) {
    runGuarded(m_leftCallback, sender);
}

void UIEditLayout::registerEvent() {
    tess::EventListenerTouchOneByOne* listener = tess::EventListenerTouchOneByOne::create();
    if (listener == nullptr) {
        return;
    }
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](tess::Touch*, tess::Event*) { return false; };
    listener->onTouchMoved = [](tess::Touch*, tess::Event*) {};
    listener->onTouchEnded = [](tess::Touch*, tess::Event*) {};
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void UIEditLayout::removeEvent() {
    getEventDispatcher()->removeEventListenersForTarget(this, false);
}
