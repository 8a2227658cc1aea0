/*
 * Makes a layout of the given size with its text centred in it. The tag, the touch switch and the
 * click listener are left to the caller, which tells the buttons apart by tag.
 */
#include "app/widgets/SelectDateItem.h"

#include "app/common/Globals.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/ui/UIText.h"

#include <new>

SelectDateItem* SelectDateItem::createItem(tess::Size size, std::string text) {
    return tess::initAutoreleased(new (std::nothrow) SelectDateItem(), size, text);
}

bool SelectDateItem::init(tess::Size size, std::string text) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setContentSize(size);
    m_label = tess::ui::Text::create(text, FONT_Regular, app_size_large);
    m_label->setTextColor(tess::Color4B::BLACK);
    m_label->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    addChild(m_label);
    return true;
}
