#include "app/zwave/security/SecurityItem.h"

#include "app/common/Globals.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/ActionInterval.h"
#include "engine/base/CreateAutoreleased.h"

namespace {

constexpr float kBlinkSeconds = 0.5f;
constexpr float kSlideSeconds = 0.5f;
constexpr uint8_t kOpaque = 255;

// A tile's line is centred with half a margin kept at each side.
float lineRoom(const tess::Node* tile) {
    return tile->getContentSize().width - static_cast<float>(UI_MARGIN);
}

tess::ui::Text* makeLine(const std::string& text, float size, tess::Vec2 position, float room) {
    tess::ui::Text* line = UIUtils::createFittedText(text, size, room);
    if (line != nullptr) {
        line->setTextColor(AppFontColor4B);
        line->setPosition(position);
    }
    return line;
}

} // namespace

SecurityItem* SecurityItem::createLayout(tess::Size size, tess::Color3B background, const std::string& iconFile,
                                         const std::string& text1, const std::string& text2) {
    return tess::initAutoreleased(new (std::nothrow) SecurityItem(), size, background, iconFile, text1, text2);
}

bool SecurityItem::init(tess::Size size, tess::Color3B background, const std::string& iconFile,
                        const std::string& text1, const std::string& text2) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setContentSize(size);
    setBackGroundColorType(BackGroundColorType::SOLID);
    setBackGroundColor(background);
    setBackGroundColorOpacity(0);

    const bool noText = text1.empty() && text2.empty();
    m_iconFile = iconFile;
    m_icon = tess::ui::ImageView::create(iconFile);
    if (m_icon != nullptr) {
        m_icon->setPosition(tess::Vec2(size.width / 2, (noText ? 0.5f : 0.65f) * size.height));
        addChild(m_icon);
    }
    const tess::Size iconSize = m_icon != nullptr ? m_icon->getContentSize() : tess::Size();
    m_arrow = tess::ui::ImageView::create(kArrowImage);
    if (m_arrow != nullptr) {
        m_arrow->setPosition(tess::Vec2(size.width / 2 - 0.2f * iconSize.width,
                                        0.65f * size.height - 0.25f * iconSize.height));
        m_arrow->setVisible(false);
        addChild(m_arrow);
    }
    if (!text2.empty()) {
        m_text1 = makeLine(text1, app_size_small, tess::Vec2(size.width / 2, 0.3f * size.height), lineRoom(this));
        m_text2 = makeLine(text2, app_size_small, tess::Vec2(size.width / 2, 0.15f * size.height), lineRoom(this));
    } else if (!text1.empty()) {
        m_text1 = makeLine(text1, app_size_large, tess::Vec2(size.width / 2, 0.1f * size.height), lineRoom(this));
    }
    for (tess::ui::Text* line : {m_text1, m_text2}) {
        if (line != nullptr) {
            addChild(line);
        }
    }
    return true;
}

void SecurityItem::updateBackGround(tess::Color3B color) { setBackGroundColor(color); }

void SecurityItem::updateIcon(const std::string& file) {
    if (m_icon != nullptr) {
        m_icon->loadTexture(file);
        m_iconFile = file;
    }
}

void SecurityItem::setIconScale(float scale) {
    if (m_icon != nullptr) {
        m_icon->setScale(scale);
    }
}

void SecurityItem::updateText1(const std::string& text) {
    UIUtils::showFitted(m_text1, text, lineRoom(this));
}

void SecurityItem::updateText2(const std::string& text) {
    UIUtils::showFitted(m_text2, text, lineRoom(this));
}

void SecurityItem::blink(tess::Node* node) {
    if (node == nullptr) {
        return;
    }
    node->setOpacity(kOpaque);
    node->runAction(tess::RepeatForever::create(tess::Sequence::create(
        tess::FadeTo::create(kBlinkSeconds, 0), tess::FadeTo::create(kBlinkSeconds, kOpaque), nullptr)));
}

void SecurityItem::stopBlinking(tess::Node* node) {
    if (node == nullptr) {
        return;
    }
    node->stopAllActions();
    node->setOpacity(kOpaque);
}

void SecurityItem::showExitDelay(bool isAway) {
    if (m_arrow == nullptr) {
        return;
    }
    const float width = getContentSize().width;
    const float iconWidth = m_icon != nullptr ? m_icon->getContentSize().width : 0;
    const float iconX = m_icon != nullptr ? m_icon->getPositionX() : width / 2;
    m_arrow->setVisible(true);
    m_arrow->setRotation(isAway ? 0 : 180);
    const float y = m_arrow->getPositionY();
    const tess::Vec2 start(width / 2 - 0.3f * iconWidth, y);
    m_arrow->setPosition(start);
    m_arrow->runAction(tess::RepeatForever::create(
        tess::Sequence::create(tess::MoveTo::create(kSlideSeconds, tess::Vec2(iconX - 0.7f * iconWidth, y)),
                               tess::MoveTo::create(kSlideSeconds, start), nullptr)));
    blink(m_icon);
    blink(m_text1);
}

void SecurityItem::hideExitDelay() {
    if (m_arrow == nullptr) {
        return;
    }
    m_arrow->setVisible(false);
    m_arrow->stopAllActions();
    stopBlinking(m_icon);
    stopBlinking(m_text1);
}

void SecurityItem::showEntryDelay() {
    blink(m_icon);
    blink(m_text1);
}

void SecurityItem::hideEntryDelay() {
    stopBlinking(m_icon);
    stopBlinking(m_text1);
}
