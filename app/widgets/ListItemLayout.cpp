#include "app/widgets/ListItemLayout.h"

#include "app/common/Globals.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"

#include <algorithm>
#include <new>

namespace {
const char* const kArrowImage = "pub_arrow.png";
const char* const kUnknown = "Unknow";
constexpr unsigned char kLineOpacity = 100;
constexpr unsigned char kSelectedOpacity = 70;
constexpr float kIconGap = 5;

} // namespace

ListItemLayout* ListItemLayout::finish(ListItemLayout* row, bool initialised) {
    if (!initialised) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

ListItemLayout* ListItemLayout::create(tess::Size size, const std::string& icon, const std::string& text) {
    auto* row = new (std::nothrow) ListItemLayout();
    return row ? finish(row, row->init(size, icon, text)) : nullptr;
}
ListItemLayout* ListItemLayout::create2(tess::Size size, const std::string& title, const std::string& value) {
    auto* row = new (std::nothrow) ListItemLayout();
    return row ? finish(row, row->init2(size, title, value)) : nullptr;
}
ListItemLayout* ListItemLayout::create3(tess::Size size, const std::string& title, const std::string& value) {
    auto* row = new (std::nothrow) ListItemLayout();
    return row ? finish(row, row->init3(size, title, value)) : nullptr;
}
ListItemLayout* ListItemLayout::create4(tess::Size size, const std::string& title, const std::string& value) {
    auto* row = new (std::nothrow) ListItemLayout();
    return row ? finish(row, row->init4(size, title, value)) : nullptr;
}

bool ListItemLayout::init(tess::Size size, const std::string& first, const std::string& second) {
    return initVariant(Variant::Icon, size, first, second);
}
bool ListItemLayout::init2(tess::Size size, const std::string& first, const std::string& second) {
    return initVariant(Variant::TitleArrow, size, first, second);
}
bool ListItemLayout::init3(tess::Size size, const std::string& first, const std::string& second) {
    return initVariant(Variant::Title, size, first, second);
}
bool ListItemLayout::init4(tess::Size size, const std::string& first, const std::string& second) {
    return initVariant(Variant::TwoLines, size, first, second);
}

bool ListItemLayout::initVariant(Variant variant, tess::Size size, const std::string& first,
                                 const std::string& second) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_rightButton = nullptr;
    m_rightButtonCallback = nullptr;
    setContentSize(size);
    setBackGroundColor(tess::Color3B::GRAY);
    setBackGroundColorType(BackGroundColorType::SOLID);
    setBackGroundColorOpacity(0);
    switch (variant) {
    case Variant::Icon: loadLayout(first); break;
    case Variant::TitleArrow: loadLayout2(first); break;
    case Variant::Title: loadLayout3(first); break;
    case Variant::TwoLines: loadLayout4(first); break;
    }
    setString(second);
    if (variant == Variant::Icon) {
        m_itemType = NORMAL;
    }
    return true;
}

// ---- builders ----

void ListItemLayout::addTitle(const std::string& title, float fontSize, bool coloured, float y) {
    tess::ui::Text* text = UIUtils::createFittedText(title, fontSize, UIUtils::kAnyWidth);
    if (text == nullptr) {
        return;
    }
    m_title = text;
    m_titleWhole = title;
    if (coloured) {
        text->setTextColor(AppFontColor4B);
    }
    text->setAnchorPoint(tess::Vec2(0, 0.5f));
    text->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), y));
    addChild(text);
}

void ListItemLayout::addValueText(float y) {
    m_text = tess::ui::Text::create("", FONT_Regular, app_size_large - 6);
    if (m_text == nullptr) {
        return;
    }
    m_text->setAnchorPoint(tess::Vec2(1, 0.5f));
    m_text->setColor(AppButtonColor);
    m_text->setPosition(tess::Vec2(getContentSize().width - 3.0f * static_cast<float>(UI_MARGIN), y));
    addChild(m_text);
}

void ListItemLayout::addArrow() {
    auto* arrow = tess::ui::ImageView::create(kArrowImage, TextureResType::LOCAL);
    if (arrow == nullptr) {
        return;
    }
    arrow->setAnchorPoint(tess::Vec2(1, 0.5f));
    arrow->setPosition(
        tess::Vec2(getContentSize().width - static_cast<float>(UI_MARGIN), getContentSize().height / 2));
    arrow->addClickEventListener([this](tess::Ref* sender) { rightButtonCallback(sender); });
    addChild(arrow);
    m_rightButton = arrow;
}

void ListItemLayout::addSeparator(const tess::Color3B& color) {
    const float width = getContentSize().width;
    const float lineWidth = WINSIZE.width > WINSIZE.height ? width * 0.5f : width;
    UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(lineWidth, 1), color, kLineOpacity, UI_MARGIN);
    if (line != nullptr) {
        addChild(line);
    }
}

void ListItemLayout::loadLayout(const std::string& icon) {
    const float height = getContentSize().height;
    m_icon = tess::ui::ImageView::create(icon, TextureResType::LOCAL);
    float iconWidth = 0;
    if (m_icon != nullptr) {
        m_icon->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_icon->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), height / 2));
        addChild(m_icon);
        iconWidth = m_icon->getContentSize().width;
    }
    m_text = tess::ui::Text::create("", FONT_Regular, app_size_large);
    if (m_text != nullptr) {
        m_text->setColor(AppFontColor);
        m_text->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_text->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN) + iconWidth + kIconGap, height / 2));
        addChild(m_text);
    }
    addArrow();
    addSeparator(AppLineColor);
}

void ListItemLayout::loadLayout2(const std::string& title) {
    const float height = getContentSize().height;
    addTitle(title, app_size_large, true, height / 2);
    addValueText(height / 2);
    addArrow();
    addSeparator(AppLineColor);
}

void ListItemLayout::loadLayout3(const std::string& title) {
    const float height = getContentSize().height;
    addTitle(title, app_size_large, true, height / 2);
    addValueText(height / 2);
    addSeparator(AppLineColor);
}

void ListItemLayout::loadLayout4(const std::string& title) {
    const float height = getContentSize().height;
    addTitle(title, app_size_large - 4, false, height * 3 / 4);
    addValueText(height / 4);
    m_titleAbove = true;
    addSeparator(tess::Color3B::WHITE);
}

// ---- text, icon, state ----

void ListItemLayout::setString(const std::string& text) {
    m_valueWhole = text.empty() ? std::string(kUnknown) : text;
    fitTexts();
}

std::string ListItemLayout::getString() {
    return m_text ? m_valueWhole : std::string();
}

void ListItemLayout::fitTexts() {
    const float margin = static_cast<float>(UI_MARGIN);
    const float width = getContentSize().width;
    // Everything stops short of the arrow where there is one.
    const float end = m_rightButton != nullptr ? m_rightButton->getBoundingBox().getMinX() - margin / 2 : width - margin;
    if (m_title == nullptr) {
        // The icon row: the value from after the icon to the arrow.
        UIUtils::showFitted(m_text, m_valueWhole, m_text != nullptr ? end - m_text->getPositionX() : 0.0f);
        return;
    }
    const float valueRight = std::min(end, width - 3.0f * margin);
    if (m_titleAbove) {
        UIUtils::showFitted(m_title, m_titleWhole, end - m_title->getPositionX());
        UIUtils::showFitted(m_text, m_valueWhole, valueRight - margin);
        return;
    }
    UIUtils::showNameAndValue(m_title, m_titleWhole, m_text, m_valueWhole, m_title->getPositionX(), valueRight);
}

void ListItemLayout::loadIcon(const std::string& path) {
    if (m_icon) m_icon->loadTexture(path, TextureResType::LOCAL);
}

void ListItemLayout::rightButtonCallback(tess::Ref* /*sender*/) {
    retain();
    if (m_rightButtonCallback) {
        m_rightButtonCallback(this);
    }
    release();
}

void ListItemLayout::setItemType(ItemType type) {
    if (type == m_itemType) {
        return;
    }
    m_itemType = type;
    switch (type) {
    case NORMAL:
        setTouchEnabled(true);
        setBackGroundColorOpacity(0);
        break;
    case DISABLED:
        setTouchEnabled(false);
        setBackGroundColorOpacity(0);
        break;
    case SELECTED:
        setTouchEnabled(true);
        setBackGroundColorOpacity(kSelectedOpacity);
        break;
    default: break;
    }
}

void ListItemLayout::unSelectItem() {
    if (m_itemType == SELECTED) {
        setItemType(NORMAL);
    }
}
