/*
 * Implements a list row with a name, an arrow image and three looks: normal, disabled and
 * selected. init builds the children and then applies the normal look through setItemType, which
 * later changes also go through. Clicks on the row and on the arrow run separate callbacks, both
 * by way of runGuarded.
 */
#include "app/widgets/CameraListItem.h"

#include "app/common/Globals.h"
#include "app/widgets/UIUtils.h"

#include <new>
#include <utility>

namespace {
const char* const kArrow = "res/toolbar_arrow2.png";
constexpr int kNameZOrder = 3;
constexpr unsigned char kDimmed = 100;
constexpr unsigned char kSelectedBackground = 70;

// The callback may remove the row, and it is passed by reference to a member of that row. The
// extra reference keeps both alive until the call has returned.
void runGuarded(tess::Ref* row, const std::function<void(tess::Ref*)>& callback) {
    row->retain();
    if (callback) {
        callback(row);
    }
    row->release();
}
} // namespace

CameraListItem* CameraListItem::create(tess::Size size, std::string name,
                                       const std::function<void(tess::Ref*)>& callback) {
    auto* row = new (std::nothrow) CameraListItem();
    if (row == nullptr) {
        return nullptr;
    }
    if (!row->init(size, callback)) {
        delete row;
        return nullptr;
    }
    // Comes after init because fitting the name needs the text, the arrow and the row's width.
    row->updateNameText(name);
    row->autorelease();
    return row;
}

bool CameraListItem::init(tess::Size size, const std::function<void(tess::Ref*)>& callback) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    // setItemType ignores a type equal to the current one; this start value lets the NORMAL call
    // below through, which sets the touch state and opacities.
    m_itemType = -1;
    m_selectCallback = callback;
    setClippingEnabled(true);
    setContentSize(size);
    // The white shows only as far as setItemType's background opacity allows: 0 for a normal row,
    // 70 of 255 for a selected one.
    setBackGroundColor(tess::Color3B::WHITE);
    setBackGroundColorType(BackGroundColorType::SOLID);
    loadLayout(callback);
    setItemType(NORMAL);
    return true;
}

void CameraListItem::loadLayout(const std::function<void(tess::Ref*)>& /*callback*/) {
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    m_nameText = tess::ui::Text::create("", FONT_Regular, app_size_large);
    if (m_nameText != nullptr) {
        m_nameText->setAnchorPoint(tess::Vec2(0, 0.5f));
        // Slightly below the middle, as y grows upwards: 46 in a row 100 high.
        m_nameText->setPosition(
            tess::Vec2(static_cast<float>(UI_MARGIN), static_cast<float>(static_cast<double>(height) * 0.46)));
        addChild(m_nameText, kNameZOrder);
    }
    m_deleteImage = tess::ui::ImageView::create(kArrow, TextureResType::LOCAL);
    if (m_deleteImage != nullptr) {
        // Anchored at its right edge, so the gap to the row's end is UI_MARGIN whatever the
        // image's width.
        m_deleteImage->setAnchorPoint(tess::Vec2(1, 0.5f));
        m_deleteImage->setPosition(tess::Vec2(width - static_cast<float>(UI_MARGIN), height / 2));
        m_deleteImage->setTouchEnabled(true);
        m_deleteImage->addClickEventListener([this](tess::Ref* sender) { deletebuttonCallback(sender); });
        addChild(m_deleteImage);
    }
    setTouchEnabled(true);
    addClickEventListener([this](tess::Ref* sender) { selectButtonCallback(sender); });
}

void CameraListItem::setItemType(ItemType type) {
    if (type == m_itemType) {
        return;
    }
    m_itemType = type;
    // These defaults are the normal look, and each case changes only what differs. Going from
    // disabled to selected therefore also restores touch and full opacity.
    bool touch = true;
    unsigned char opacity = 255;
    unsigned char background = 0;
    switch (type) {
    case NORMAL: break;
    case DISABLED:
        touch = false;
        opacity = kDimmed;
        break;
    case SELECTED: background = kSelectedBackground; break;
    default: return;
    }
    setTouchEnabled(touch);
    if (m_nameText) m_nameText->setOpacity(opacity);
    if (m_deleteImage) m_deleteImage->setOpacity(opacity);
    setBackGroundColorOpacity(background);
}

void CameraListItem::unSelectItem() {
    // A disabled row stays disabled when the selection is cleared.
    if (m_itemType == SELECTED) {
        setItemType(NORMAL);
    }
}

void CameraListItem::updateNameText(std::string name) {
    if (m_nameText == nullptr) {
        return;
    }
    // The full name is kept apart from the label, which may show a shortened form; getNameText
    // returns this one.
    m_nameWhole = std::move(name);
    // The name stops short of the arrow at the right.
    float end = getContentSize().width - static_cast<float>(UI_MARGIN);
    if (m_deleteImage != nullptr) {
        // If UI_MARGIN were 20, a row 600 wide with an arrow 30 wide would have the arrow start at
        // 550 and the name end at 540, leaving 520 for a text that begins at 20.
        end = m_deleteImage->getBoundingBox().getMinX() - static_cast<float>(UI_MARGIN) / 2;
    }
    UIUtils::showFitted(m_nameText, m_nameWhole, end - m_nameText->getPositionX());
}

std::string CameraListItem::getNameText() {
    return m_nameText ? m_nameWhole : std::string();
}

void CameraListItem::selectButtonCallback(tess::Ref* /*sender*/) {
    runGuarded(this, m_selectCallback);
}

void CameraListItem::deletebuttonCallback(tess::Ref* /*sender*/) {
    runGuarded(this, m_deleteCallback);
}
