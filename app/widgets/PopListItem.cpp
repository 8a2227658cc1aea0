/*
 * Builds one row of a pick list from a plate, two tick box pictures and a label, and keeps its
 * text and selected state. create runs init, which lays out the children, and then sets the text,
 * because the label has to exist first. A child that could not be made stays null, and the methods
 * that use it check for that.
 */
#include "app/widgets/PopListItem.h"

#include "app/common/Globals.h"
#include "app/common/ShownText.h"
#include "app/widgets/UIUtils.h"

using tess::ui::Button;
using tess::ui::ImageView;
using tess::ui::Text;
using tess::ui::Widget;

namespace {
constexpr float kBoxMargin = 80.0f;
constexpr float kTextSizeExtra = 6.0f;
} // namespace

float popBoxWidth() {
    // A window of 640 x 960 gives 560, one of 1000 x 600 gives 500. A square window counts as not
    // wider and loses the margin.
    const float width = WINSIZE.width;
    const float height = WINSIZE.height;
    return width > height ? width * 0.5f : width - kBoxMargin;
}

PopListItem* PopListItem::create(const std::string& text) {
    auto* item = new PopListItem();
    if (!item->init()) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    item->setString(text);
    return item;
}

PopListItem::~PopListItem() = default;

bool PopListItem::init() {
    if (!Layout::init()) {
        return false;
    }
    m_selStatus = false;
    loadLayout();
    return true;
}

void PopListItem::loadLayout() {
    setContentSize(tess::Size(popBoxWidth(), kRowHeight));
    const tess::Size size = getContentSize();

    m_bgButton = Button::create("Edit_box.png", "", "", Widget::TextureResType::LOCAL);
    if (m_bgButton) {
        m_bgButton->setScale9Enabled(true);
        m_bgButton->setZoomScale(0);
        m_bgButton->setContentSize(size);
        m_bgButton->setPosition(tess::Vec2(size.width / 2, size.height / 2));
        addChild(m_bgButton);
    }

    // Both pictures share this place. The unselected one stays visible and the selected one is
    // shown or hidden on top of it, so it has to be added second.
    const tess::Vec2 boxPosition(size.width * 0.1f, size.height / 2);
    m_unselectedImage = ImageView::create("Tools/Tools-unselected.png", Widget::TextureResType::LOCAL);
    if (m_unselectedImage) {
        m_unselectedImage->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
        m_unselectedImage->setPosition(boxPosition);
        addChild(m_unselectedImage);
    }
    m_selectedImage = ImageView::create("Tools/Tools-selected.png", Widget::TextureResType::LOCAL);
    if (m_selectedImage) {
        m_selectedImage->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
        m_selectedImage->setPosition(boxPosition);
        m_selectedImage->setVisible(false);
        addChild(m_selectedImage);
    }

    m_textLabel = Text::create("", FONT_Regular, app_size_small + kTextSizeExtra);
    if (m_textLabel) {
        m_textLabel->setTextColor(tess::Color4B::BLACK);
        m_textLabel->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_LEFT);
        m_textLabel->setPosition(tess::Vec2(size.width * 0.2f, size.height / 2));
        addChild(m_textLabel);
    }
}

void PopListItem::setString(const std::string& text) {
    if (m_textLabel == nullptr) {
        return;
    }
    // The whole text is kept for getString, while the label gets a bounded copy that is then cut
    // to the room left. In a row 560 wide the label starts at 112, which leaves 448 less half of
    // UI_MARGIN.
    m_text = text;
    m_textLabel->setString(shown::bounded(text));
    const float room = getContentSize().width - m_textLabel->getPositionX() - static_cast<float>(UI_MARGIN) / 2;
    UIUtils::fitTextToWidth(m_textLabel, room);
}

std::string PopListItem::getString() const {
    // Without a label setString keeps nothing, so an empty string is the matching answer.
    return m_textLabel ? m_text : std::string();
}

void PopListItem::setSelStatus(bool state) {
    if (state == m_selStatus) {
        return;
    }
    m_selStatus = state;
    updateLayout();
}

void PopListItem::updateLayout() {
    if (m_selectedImage) {
        m_selectedImage->setVisible(m_selStatus);
    }
}

void PopListItem::buttonTouchEvent(tess::Ref*, Widget::TouchEventType) {}
