/*
 * Builds one list row from engine widgets and passes button taps on to stored callbacks. create
 * runs init, which sizes the row, lets loadLayout add the children and then fills in the text. The
 * child pointers kept in the members serve later calls such as setString.
 */
#include "app/widgets/EditItem.h"

#include "app/common/Globals.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/base/CreateAutoreleased.h"

#include <new>

namespace {
const char* const kIcon = "schedule-list-icon.png";
const char* const kArrow = "pub_arrow.png";
const char* const kUnknown = "Unknow";
constexpr float kTextGap = 40;
constexpr unsigned char kLineOpacity = 100;

// The extra reference keeps the row, and the callback stored in it, alive while the callback runs,
// even if that callback takes the row off its parent.
void runGuarded(tess::Ref* row, const std::function<void(tess::Ref*)>& callback) {
    row->retain();
    if (callback) {
        callback(row);
    }
    row->release();
}
} // namespace

EditItem* EditItem::create(tess::Size size, const std::string& text) {
    return tess::initAutoreleased(new (std::nothrow) EditItem(), size, text);
}

bool EditItem::init(tess::Size size, const std::string& text) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    // init empties both callbacks, so they have to be added after create has returned.
    m_setCallback = nullptr;
    m_deleteCallback = nullptr;
    // The size comes first because loadLayout reads it back; the text comes last because setString
    // needs the widget made there.
    setContentSize(size);
    loadLayout();
    setString(text);
    return true;
}

void EditItem::loadLayout() {
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    // In a landscape window a row 600 wide gets lines of 300, starting at (600 - 300) / 2 = 150.
    const float lineWidth =
        WINSIZE.width > WINSIZE.height ? static_cast<float>(static_cast<double>(width) * 0.5) : width;
    m_icon = tess::ui::ImageView::create(kIcon, TextureResType::LOCAL);
    // Stays 0 without an icon, so the text moves left to UI_MARGIN + 40.
    float iconWidth = 0;
    if (m_icon != nullptr) {
        m_icon->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_icon->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), height / 2));
        addChild(m_icon);
        iconWidth = m_icon->getContentSize().width;
    }
    m_text = tess::ui::Text::create("", FONT_Regular, app_size_small);
    if (m_text != nullptr) {
        m_text->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_text->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN) + iconWidth + kTextGap, height / 2));
        addChild(m_text);
    }
    m_setButton = tess::ui::Button::create(kArrow, "", "", TextureResType::LOCAL);
    if (m_setButton != nullptr) {
        m_setButton->setAnchorPoint(tess::Vec2(1, 0.5f));
        m_setButton->setPosition(tess::Vec2(width - static_cast<float>(UI_MARGIN), height / 2));
        // The listener holds a plain this, so the button must not outlive the row.
        m_setButton->addClickEventListener([this](tess::Ref* sender) { setbuttonCallback(sender); });
        addChild(m_setButton);
    }
    for (float y : {0.5f, height - 0.5f}) {
        UITemplateLayout* line =
            UITemplateLayout::CreateLine(tess::Size(lineWidth, 1), tess::Color3B::WHITE, kLineOpacity, UI_MARGIN);
        if (line != nullptr) {
            line->setPosition(tess::Vec2((width - lineWidth) / 2, y));
            addChild(line);
        }
    }
}

void EditItem::setString(const std::string& text) {
    // getString later returns the placeholder too, not the empty text that was passed in.
    if (m_text) m_text->setString(text.empty() ? kUnknown : text);
}

std::string EditItem::getString() {
    return m_text ? m_text->getString() : std::string();
}

void EditItem::setbuttonCallback(tess::Ref* /*sender*/) {
    runGuarded(this, m_setCallback);
}

void EditItem::deletebuttonCallback(tess::Ref* /*sender*/) {
    runGuarded(this, m_deleteCallback);
}
