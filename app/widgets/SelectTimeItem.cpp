/*
 * Builds a fixed stack of click area, two icons and label, and shows or hides the upper icon as
 * the selection changes. A click only reaches the stored callback; the selected state changes when
 * the owner calls setSelStatus.
 */
#include "app/widgets/SelectTimeItem.h"

#include "app/common/Globals.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

const char kUnselectedIcon[] = "tool-unselect-icon.png";
const char kSelectedIcon[] = "tool-select-icon.png";
constexpr float kLabelY = 20;

} // namespace

SelectTimeItem* SelectTimeItem::createItem(tess::Size size, std::string text) {
    return tess::initAutoreleased(new (std::nothrow) SelectTimeItem(), size, text);
}

bool SelectTimeItem::init(tess::Size size, std::string text) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setContentSize(size);
    const tess::Vec2 centre(size.width / 2, size.height / 2);

    m_clickArea = tess::ui::Button::create();
    m_clickArea->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_clickArea->setScale9Enabled(true);
    m_clickArea->setContentSize(size);
    m_clickArea->setPosition(centre);
    m_clickArea->setZoomScale(0);
    m_clickArea->addClickEventListener([this](tess::Ref* sender) { buttonTouchEvent(sender); });
    // Added before the icons and the label, so they are drawn on top of it.
    addChild(m_clickArea);

    m_unselectedIcon = tess::ui::ImageView::create(kUnselectedIcon, TextureResType::LOCAL);
    m_unselectedIcon->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_unselectedIcon->setPosition(centre);
    addChild(m_unselectedIcon);

    m_selectedIcon = tess::ui::ImageView::create(kSelectedIcon, TextureResType::LOCAL);
    m_selectedIcon->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    // Placed exactly over the unselected icon, which stays visible underneath and needs no
    // switching.
    m_selectedIcon->setPosition(m_unselectedIcon->getPosition());
    m_selectedIcon->setVisible(false);
    addChild(m_selectedIcon);

    m_label = tess::ui::Text::create(text, FONT_Regular, app_size_small);
    // The label keeps a fixed height while the icons follow the centre: an item of 120 by 120 has
    // its icons at (60, 60) and its label at (60, 20).
    m_label->setPosition(tess::Vec2(size.width / 2, kLabelY));
    addChild(m_label);
    m_selected = false;
    return true;
}

void SelectTimeItem::setSelStatus(bool selected) {
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    m_selectedIcon->setVisible(selected);
}

void SelectTimeItem::buttonTouchEvent(tess::Ref*) {
    // Holds the item through the callback, which could otherwise destroy it before this method
    // ends.
    retain();
    if (m_clickCallback) {
        m_clickCallback(this);
    }
    release();
}
