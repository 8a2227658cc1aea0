/*
 * Builds a row in two stages, the layout and its children in init and then the text through
 * setString, and passes clicks on. The button fills the row, and the marks and text are added
 * after it so that they are drawn over its picture. A click runs from the button to buttonCallback
 * and on to the stored callback, which gets the row itself. The selection does not change on the
 * way: the owner sets it through setSelStatus.
 */
#include "app/widgets/SearchItem.h"

#include "app/common/Globals.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

const char kRowImage[] = "Edit_box.png";
const char kUnselectedMark[] = "Tools/Tools-unselected.png";
const char kSelectedMark[] = "Tools/Tools-selected.png";
constexpr float kMarkXShare = 0.1f;
constexpr float kTextXShare = 0.2f;
constexpr int kFontSizeAboveSmall = 6;

} // namespace

SearchItem* SearchItem::create(tess::Size size, const std::string& text) {
    auto* row = new (std::nothrow) SearchItem();
    if (!row) {
        return nullptr;
    }
    if (!row->init(size)) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    row->setString(text);
    return row;
}

bool SearchItem::init(tess::Size size) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_selected = false;
    setContentSize(size);
    // A row 800 wide and 100 high has its marks at (80, 50) and its text starting at x = 160.
    const tess::Vec2 mark(kMarkXShare * size.width, size.height / 2);

    m_button = tess::ui::Button::create(kRowImage, "", "", TextureResType::LOCAL);
    m_button->setScale9Enabled(true);
    m_button->setContentSize(size);
    m_button->setPosition(tess::Vec2(size.width / 2, size.height / 2));
    m_button->setZoomScale(0);
    m_button->addClickEventListener([this](tess::Ref* sender) { buttonCallback(sender); });
    addChild(m_button);

    m_unselectedMark = tess::ui::ImageView::create(kUnselectedMark, TextureResType::LOCAL);
    m_unselectedMark->setPosition(mark);
    addChild(m_unselectedMark);

    m_selectedMark = tess::ui::ImageView::create(kSelectedMark, TextureResType::LOCAL);
    m_selectedMark->setPosition(mark);
    m_selectedMark->setVisible(false);
    addChild(m_selectedMark);

    m_text = tess::ui::Text::create("", FONT_Regular, app_size_small + kFontSizeAboveSmall);
    m_text->setAnchorPoint(tess::Vec2(0, 0.5f));
    m_text->setPosition(tess::Vec2(kTextXShare * size.width, size.height / 2));
    m_text->setTextColor(tess::Color4B::BLACK);
    addChild(m_text);
    return true;
}

void SearchItem::setString(const std::string& text) {
    if (m_text) {
        m_text->setString(text);
    }
}

std::string SearchItem::getString() const {
    return m_text ? m_text->getString() : std::string();
}

void SearchItem::setSelStatus(bool selected) {
    // The flag and the mark start out agreeing (false and hidden) and change together below, so an
    // equal value leaves nothing to do.
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    m_selectedMark->setVisible(selected);
}

void SearchItem::buttonCallback(tess::Ref*) {
    retain(); // the callback may remove the row
    if (m_callback) {
        // m_callback is a member of the row, so the reference taken above also keeps the running
        // function from being destroyed with it.
        m_callback(this);
    }
    release();
}
