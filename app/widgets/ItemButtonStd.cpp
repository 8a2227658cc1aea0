/*
 * Assembles a clickable row from button textures, a clipped title, an optional icon and an arrow.
 * createItem makes the bare button through create and init and then fills it with loadButton; a
 * row from create alone has no pictures, title or listener until loadButton is called. setIcon and
 * setTilte change the finished row through the kept child pointers.
 */
#include "app/widgets/ItemButtonStd.h"

#include "app/common/Globals.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UILayoutParameter.h"

#include <new>

namespace {
const char* const kNormalImage = "ListView/ListView_Item_h100_N.png";
const char* const kPressedImage = "ListView/ListView_Item_h100_S.png";
const char* const kArrowImage = "res/toolbar_arrow2.png";
constexpr float kIconCentre = 50;
constexpr float kTitleRoom = 200; // taken from WIN_WIDTH for the title area
constexpr float kRowHeight = 100;
} // namespace

ItemButtonStd* ItemButtonStd::createItem(const std::function<void(tess::Ref*)>& callback, std::string title,
                                         std::string icon) {
    ItemButtonStd* row = create();
    if (row != nullptr) {
        // loadButton adds new children at each call and removes none, so it is meant to run once
        // per row.
        row->loadButton(callback, title, icon);
    }
    return row;
}

ItemButtonStd* ItemButtonStd::create() {
    return tess::initAutoreleased(new (std::nothrow) ItemButtonStd());
}

bool ItemButtonStd::init() {
    if (!tess::ui::Button::init()) {
        return false;
    }
    m_icon = nullptr;
    m_title = nullptr;
    return true;
}

void ItemButtonStd::loadButton(const std::function<void(tess::Ref*)>& callback, std::string title,
                               std::string icon) {
    loadTextureNormal(kNormalImage, TextureResType::LOCAL);
    loadTexturePressed(kPressedImage, TextureResType::LOCAL);
    // An empty function is not registered, so a click never calls into it.
    if (callback) {
        addClickEventListener(callback);
    }
    tess::ui::Layout* area = tess::ui::Layout::create();
    if (area != nullptr) {
        // With a WIN_WIDTH of 750 the title area is 550 wide; a longer title is cut at its edge
        // instead of running on under the arrow.
        area->setContentSize(tess::Size(WIN_WIDTH - kTitleRoom, kRowHeight));
        area->setLayoutType(tess::ui::Layout::Type::RELATIVE);
        area->setClippingType(tess::ui::Layout::ClippingType::STENCIL);
        area->setClippingEnabled(true);
        area->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), 0));
        addChild(area);
        m_title = tess::ui::Text::create(title, FONT_Regular, app_size_large);
        if (m_title != nullptr) {
            // The alignment parameter works together with the RELATIVE layout type set on the area
            // above: it puts the title at the left, centred in height.
            auto* parameter = tess::ui::RelativeLayoutParameter::create();
            parameter->setAlign(tess::ui::RelativeLayoutParameter::RelativeAlign::PARENT_LEFT_CENTER_VERTICAL);
            parameter->setMargin(tess::ui::Margin(0, 0, 0, 0));
            m_title->setLayoutParameter(parameter);
            area->addChild(m_title);
        }
    }
    // An empty name leaves m_icon null; setIcon can still add an icon later.
    if (!icon.empty()) {
        m_icon = tess::ui::ImageView::create(icon, TextureResType::LOCAL);
        if (m_icon != nullptr) {
            m_icon->setPosition(tess::Vec2(kIconCentre, kIconCentre));
            addChild(m_icon);
        }
    }
    tess::ui::ImageView* arrow = tess::ui::ImageView::create(kArrowImage, TextureResType::LOCAL);
    if (arrow != nullptr) {
        arrow->setRotation(-90);
        // The rotation turns the picture about its centre and leaves its content size alone. A
        // picture 30 wide with a margin of 20 in a width of 750 is centred at 750 - 15 - 20 = 715.
        arrow->setPosition(tess::Vec2(WIN_WIDTH - arrow->getContentSize().width / 2 - static_cast<float>(UI_MARGIN),
                                      kIconCentre));
        addChild(arrow);
    }
}

void ItemButtonStd::setIcon(std::string icon) {
    // The old icon is taken out first, since both would otherwise lie on top of each other at the
    // same place.
    if (m_icon != nullptr) {
        m_icon->removeFromParentAndCleanup(true);
        m_icon = nullptr;
    }
    m_icon = tess::ui::ImageView::create(icon, TextureResType::LOCAL);
    if (m_icon != nullptr) {
        m_icon->setPosition(tess::Vec2(kIconCentre, kIconCentre));
        addChild(m_icon);
    }
}

void ItemButtonStd::setTilte(std::string title) {
    // The title is null until loadButton has run, and the call then does nothing.
    if (m_title) m_title->setString(title);
}
