/*
 * Builds a tappable picture item in one of three arrangements and switches its icons to match a
 * stored selected flag. The factories run init first and then one loader, which sets the item's
 * size before it adds the button, the two icons and, in two of the arrangements, a text. Taps
 * travel from the button through buttonTouchEvent to the stored callback. The flag changes only
 * through setSelStatus, which then has updateLayout adjust the icons.
 */
#include "app/widgets/SelectItem.h"

#include "app/common/Globals.h"

#include <new>

namespace {
constexpr double kItemWidthFraction = 0.8;
constexpr float kItemHeight = 60;
// Multiplies the icon's width, so the gap grows with the icon: a 40 wide icon puts the text 44
// from the icon's left edge, a gap of 4.
constexpr float kTextGapFactor = 1.1f;
} // namespace

SelectItem* SelectItem::create(const std::string& text, bool flushLeft, const std::string& normalIcon,
                               const std::string& selIcon) {
    auto* item = new (std::nothrow) SelectItem();
    if (item == nullptr) {
        return nullptr;
    }
    if (!item->init()) {
        // The item is not in the autorelease pool yet, so deleting it here is its only release.
        delete item;
        return nullptr;
    }
    item->autorelease();
    // The loader must run before setString, which does nothing while m_text is null.
    item->loadLayout(flushLeft, normalIcon, selIcon);
    item->setString(text);
    return item;
}

SelectItem* SelectItem::create(tess::Size size, const std::string& text, bool flushLeft,
                               const std::string& normalIcon, const std::string& selIcon) {
    SelectItem* item = create(text, flushLeft, normalIcon, selIcon);
    if (item != nullptr) {
        // The default layout is built first, then setItemSize replaces only the sizes of the item
        // and its button.
        item->setItemSize(size);
    }
    return item;
}

SelectItem* SelectItem::create2(tess::Size size, const std::string& text, const std::string& normalIcon,
                                const std::string& selIcon) {
    auto* item = new (std::nothrow) SelectItem();
    if (item == nullptr) {
        return nullptr;
    }
    if (!item->init()) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    item->loadLayout2(size, normalIcon, selIcon);
    item->setString(text);
    return item;
}

SelectItem* SelectItem::createNoText(tess::Size size, const std::string& normalIcon, const std::string& selIcon) {
    auto* item = new (std::nothrow) SelectItem();
    if (item == nullptr) {
        return nullptr;
    }
    if (!item->init()) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    item->loadNoTextLayout(size, normalIcon, selIcon);
    return item;
}

bool SelectItem::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    // No widgets are made here. The null pointers are what the setters test for until a loader has
    // run.
    m_button = nullptr;
    m_normalIcon = nullptr;
    m_selIcon = nullptr;
    m_text = nullptr;
    m_selStatus = false;
    m_hideBg = false;
    return true;
}

// ---- builders ----

void SelectItem::makeButton(const tess::Vec2& anchor, const tess::Vec2& position) {
    // Reads the item's content size, so a loader must call setContentSize before this.
    m_button = tess::ui::Button::create();
    if (m_button == nullptr) {
        return;
    }
    m_button->setScale9Enabled(true);
    m_button->setContentSize(getContentSize());
    m_button->setZoomScale(0);
    // The lambda holds a bare pointer to the item, which relies on the button, its child, not
    // outliving it.
    m_button->addClickEventListener([this](tess::Ref* sender) { buttonTouchEvent(sender); });
    m_button->setAnchorPoint(anchor);
    m_button->setPosition(position);
    addChild(m_button);
}

void SelectItem::makeIcons(const std::string& normalIcon, const std::string& selIcon, const tess::Vec2& anchor,
                           const tess::Vec2& position) {
    // Both icons get the same anchor and position, so the selected one covers the normal one. It
    // starts hidden to agree with the false m_selStatus from init. Each is checked on its own, so
    // one that fails to load leaves the other usable.
    m_normalIcon = tess::ui::ImageView::create(normalIcon, TextureResType::LOCAL);
    if (m_normalIcon != nullptr) {
        m_normalIcon->setAnchorPoint(anchor);
        m_normalIcon->setPosition(position);
        addChild(m_normalIcon);
    }
    m_selIcon = tess::ui::ImageView::create(selIcon, TextureResType::LOCAL);
    if (m_selIcon != nullptr) {
        m_selIcon->setAnchorPoint(anchor);
        m_selIcon->setPosition(position);
        m_selIcon->setVisible(false);
        addChild(m_selIcon);
    }
}

void SelectItem::loadLayout(bool flushLeft, const std::string& normalIcon, const std::string& selIcon) {
    // The item takes 80% of the window's width: a window 1000 wide gives 800 by 60.
    setContentSize(tess::Size(static_cast<float>(kItemWidthFraction * WINSIZE.width), kItemHeight));
    const float height = getContentSize().height;
    const tess::Vec2 position(flushLeft ? 0.0f : static_cast<float>(UI_MARGIN), height / 2);
    makeButton(tess::Vec2(0, 0.5f), position);
    if (m_button != nullptr) {
        m_button->setTouchEnabled(true);
    }
    makeIcons(normalIcon, selIcon, tess::Vec2(0, 0.5f), position);
    m_text = tess::ui::Text::create("", FONT_Regular, app_size_small);
    if (m_text != nullptr) {
        m_text->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_text->setTextColor(AppFontBlackColor4B);
        // The icon's anchor is on its left edge, so its x is where the icon starts. With an icon
        // at 20 that is 40 wide, the text starts at 20 + 44 = 64; without an icon it starts at
        // position.x.
        const float iconX = m_normalIcon ? m_normalIcon->getPositionX() : position.x;
        const float iconWidth = m_normalIcon ? m_normalIcon->getContentSize().width : 0.0f;
        m_text->setPosition(tess::Vec2(iconX + iconWidth * kTextGapFactor, height / 2));
        addChild(m_text);
    }
}

void SelectItem::loadLayout2(tess::Size size, const std::string& normalIcon, const std::string& selIcon) {
    setContentSize(size);
    const float width = size.width;
    const float height = size.height;
    makeButton(tess::Vec2::ANCHOR_MIDDLE, tess::Vec2(width / 2, height / 2));
    // The icon's width is known only once it is loaded: place both icons
    // after making them.
    makeIcons(normalIcon, selIcon, tess::Vec2::ANCHOR_MIDDLE, tess::Vec2::ZERO);
    const float iconWidth = m_normalIcon ? m_normalIcon->getContentSize().width : 0.0f;
    // Half the icon's width is added because the anchor is the centre: with a margin of 20 and a
    // width of 40 the centre is at 40 and the left edge at 20. The selected icon shares this
    // centre even if its own width differs.
    const tess::Vec2 iconPosition(static_cast<float>(UI_MARGIN) + iconWidth / 2, height / 2);
    if (m_normalIcon) m_normalIcon->setPosition(iconPosition);
    if (m_selIcon) m_selIcon->setPosition(iconPosition);
    m_text = tess::ui::Text::create("", FONT_Regular, app_size_large);
    if (m_text != nullptr) {
        // Anchored at its right edge, the text grows to the left as it gets longer and keeps its
        // distance from the item's right side.
        m_text->setAnchorPoint(tess::Vec2(1, 0.5f));
        m_text->setTextColor(AppFontColor4B);
        m_text->setPosition(tess::Vec2(width - static_cast<float>(UI_MARGIN), height / 2));
        addChild(m_text);
    }
}

void SelectItem::loadNoTextLayout(tess::Size size, const std::string& normalIcon, const std::string& selIcon) {
    // m_text stays null in this arrangement, so setString and setTextSize have no effect and
    // getString returns an empty string.
    setContentSize(size);
    const tess::Vec2 centre(size.width / 2, size.height / 2);
    makeButton(tess::Vec2::ANCHOR_MIDDLE, centre);
    makeIcons(normalIcon, selIcon, tess::Vec2::ANCHOR_MIDDLE, centre);
}

// ---- state and look ----

void SelectItem::setSelStatus(bool selected) {
    // An unchanged state returns before updateLayout, so repeating a call does not refresh the
    // icons.
    if (selected == m_selStatus) {
        return;
    }
    m_selStatus = selected;
    updateLayout();
}

void SelectItem::updateLayout() {
    if (m_selIcon) m_selIcon->setVisible(m_selStatus);
    // Without m_hideBg the normal icon's visibility is not touched. With it, exactly one of the
    // two icons shows after each update.
    if (m_hideBg && m_normalIcon) {
        m_normalIcon->setVisible(!m_selStatus);
    }
}

void SelectItem::setDisable() {
    if (m_normalIcon) m_normalIcon->setColor(tess::Color3B::GRAY);
}

void SelectItem::setEnable() {
    // A white tint leaves the picture in its own colours, which undoes the grey of setDisable.
    if (m_normalIcon) m_normalIcon->setColor(tess::Color3B::WHITE);
}

void SelectItem::setNomalIcon(const std::string& file) {
    if (m_normalIcon) m_normalIcon->loadTexture(file, TextureResType::LOCAL);
}

void SelectItem::setSelIcon(const std::string& file) {
    if (m_selIcon) m_selIcon->loadTexture(file, TextureResType::LOCAL);
}

void SelectItem::setString(const std::string& text) {
    if (m_text) m_text->setString(text);
}

std::string SelectItem::getString() {
    // An empty result means either an empty text or an item without a text widget.
    return m_text ? m_text->getString() : std::string();
}

void SelectItem::setTextSize(int size) {
    if (m_text) m_text->setFontSize(static_cast<float>(size));
}

void SelectItem::setItemSize(tess::Size size) {
    setContentSize(size);
    if (m_button) m_button->setContentSize(getContentSize());
}

void SelectItem::setEnableTouch() {
    if (m_button == nullptr) {
        return;
    }
    m_button->setTouchEnabled(false);
    m_button->setTouchEnabled(true);
}

void SelectItem::buttonTouchEvent(tess::Ref* /*sender*/) {
    // The callback may remove the item from its parent. The extra reference keeps the item, and
    // the callback object stored in it, alive until the call has returned. The item itself is
    // passed rather than the button, so one callback can tell several items apart.
    retain();
    if (m_buttonCallback) {
        m_buttonCallback(this);
    }
    release();
}
