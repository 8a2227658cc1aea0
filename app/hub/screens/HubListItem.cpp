#include "app/hub/screens/HubListItem.h"

#include "app/common/Globals.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <new>
#include <utility>

HubListItem* HubListItem::create(tess::Size size) {
    auto* row = new (std::nothrow) HubListItem();
    if (row != nullptr && row->init(size)) {
        row->autorelease();
        return row;
    }
    delete row;
    return nullptr;
}

bool HubListItem::init(tess::Size size) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setContentSize(size);
    const float middle = size.height / 2;
    if (tess::ui::ImageView* icon = tess::ui::ImageView::create("camera-camera-icon.png")) {
        icon->setAnchorPoint(tess::Vec2(0, 0.5f));
        icon->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), middle));
        addChild(icon);
    }
    m_nameText = tess::ui::Text::create("", FONT_Regular, app_size_large);
    if (m_nameText != nullptr) {
        m_nameText->setTextColor(AppFontColor4B);
        m_nameText->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_nameText->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN) + kNameOffset, middle));
        addChild(m_nameText);
    }
    m_typeText = tess::ui::Text::create("", FONT_Regular, app_size_small);
    if (m_typeText != nullptr) {
        m_typeText->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_typeText->setTextColor(tess::Color4B(240, 240, 240, 255));
        const float nameWidth = m_nameText != nullptr ? m_nameText->getContentSize().width : 0;
        m_typeText->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN) + kNameOffset + nameWidth + kTypeGap, middle));
        addChild(m_typeText);
    }
    m_statusText = tess::ui::Text::create("", FONT_Regular, app_size_large - 4);
    if (m_statusText != nullptr) {
        m_statusText->setColor(AppButtonColor);
        m_statusText->setAnchorPoint(tess::Vec2(1, 0.5f));
        m_statusText->setPosition(tess::Vec2(size.width - static_cast<float>(UI_MARGIN), middle));
        m_statusText->setTextColor(tess::Color4B::WHITE);
        addChild(m_statusText);
    }
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(size.width, 1), AppLineColor, kLineOpacity,
                                                              UI_MARGIN)) {
        line->setPosition(tess::Vec2(0, 0));
        addChild(line);
    }
    return true;
}

void HubListItem::setName(std::string& name) {
    m_name = name;
    fitTexts();
}

void HubListItem::setStatus(std::string status) {
    m_status = std::move(status);
    fitTexts();
}

void HubListItem::setTypeString(std::string type) {
    m_type = std::move(type);
    fitTexts();
}

void HubListItem::fitTexts() {
    const float nameLeft = static_cast<float>(UI_MARGIN) + kNameOffset;
    const float right = getContentSize().width - static_cast<float>(UI_MARGIN);
    UIUtils::showFitted(m_statusText, m_status, kStatusRoom);
    // Name and type share what the status word leaves; the type (an
    // address) takes at most half of it.
    const float room = std::max(0.0f, right - kStatusRoom - nameLeft);
    UIUtils::showFitted(m_typeText, m_type, room / 2);
    const bool haveType = m_typeText != nullptr && !m_type.empty();
    const float typeWidth = haveType ? m_typeText->getContentSize().width + kTypeGap : 0.0f;
    UIUtils::showFitted(m_nameText, m_name, std::max(0.0f, room - typeWidth));
    if (m_typeText != nullptr) {
        const float nameWidth = m_nameText != nullptr ? m_nameText->getContentSize().width : 0;
        m_typeText->setPositionX(nameLeft + nameWidth + kTypeGap);
    }
}
