/*
 * Shows a shortened or masked form of m_value and sends edits of the full text through PopEditBox.
 * loadItem builds the children and wires the tap to openPage; the page answers through setString,
 * the same path that the owner's setters take. There the value is stored first, then passed to the
 * open page, then to the callback, and drawn last. m_openPage gives the page while it is on the
 * stage and null afterwards, so setString can ask it at any time.
 */
#include "app/widgets/ItemPopEditBox.h"
#include "app/common/ShownText.h"

#include "app/common/Globals.h"
#include "app/widgets/PopEditBox.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/CreateAutoreleased.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {
const char* const kArrowImage = "video-setting-arrow-icon.png";
const char* const kMaskDot = "\xE2\x97\x8F"; // U+25CF
constexpr float kRowHeight = 100;
constexpr unsigned char kLineOpacity = 100;
} // namespace

ItemPopEditBox* ItemPopEditBox::createItem(std::string title, std::string value, std::string note) {
    ItemPopEditBox* row = create();
    if (row != nullptr) {
        row->loadItem(title, value, note);
    }
    return row;
}

ItemPopEditBox* ItemPopEditBox::create() {
    return tess::initAutoreleased(new (std::nothrow) ItemPopEditBox());
}

bool ItemPopEditBox::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_arrowButton = nullptr;
    m_valueText = nullptr;
    m_value.clear();
    m_isPassword = false;
    m_passwordShow = false;
    m_isShowPassword = false;
    m_callback = nullptr;
    setContentSize(tess::Size(WIN_WIDTH, kRowHeight));
    return true;
}

// Width left for the value: 3.5 margins and the title are taken off the row. With a width of 640,
// a margin of 20 and a title 200 wide, 370 remain. A missing title counts as 0.
float ItemPopEditBox::valueRoom() const {
    const float titleWidth = m_title ? m_title->getContentSize().width : 0.0f;
    return getContentSize().width - 3.5f * static_cast<float>(UI_MARGIN) - titleWidth;
}

void ItemPopEditBox::loadItem(std::string title, std::string value, std::string note) {
    m_value = value;
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const float margin = static_cast<float>(UI_MARGIN);
    m_title = tess::ui::Text::create(title, FONT_Regular, app_size_large);
    if (m_title != nullptr) {
        m_title->setTextColor(AppFontColor4B);
        m_title->setAnchorPoint(tess::Vec2(0, 0.5f));
        m_title->setPosition(tess::Vec2(margin, height / 2));
        addChild(m_title);
    }
    const int valueSize = static_cast<int>(app_size_large - 4);
    // The title has to exist by now, because valueRoom measures it; cutting the value earlier
    // would let it run into the title.
    const std::string shown = UIUtils::cutStrByLength(m_value, FONT_Regular, valueSize, valueRoom());
    m_valueText = tess::ui::Text::create(shown, FONT_Regular, app_size_large - 4);
    if (m_valueText != nullptr) {
        m_valueText->setAnchorPoint(tess::Vec2(1, 0.5f));
        m_valueText->setPosition(tess::Vec2(width - 2.5f * margin, height / 2));
        m_valueText->setColor(tess::Color3B::GRAY);
        addChild(m_valueText);
    }
    m_arrowButton = tess::ui::Button::create(kArrowImage, "", "", TextureResType::LOCAL);
    if (m_arrowButton != nullptr) {
        m_arrowButton->setAnchorPoint(tess::Vec2(1, 0.5f));
        m_arrowButton->setPosition(tess::Vec2(width - margin - 4, height / 2));
        addChild(m_arrowButton);
    }
    UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity, UI_MARGIN);
    if (line != nullptr) {
        addChild(line);
    }
    // Goes to the override below, which also sets the visibility of the arrow, so it comes after
    // the arrow has been created.
    setTouchEnabled(true);
    // Title and note are copied into the listener because the row keeps no string of either. The
    // value is read from m_value at the tap and is therefore current.
    addClickEventListener([this, title, note](tess::Ref*) { openPage(title, note); });
}

void ItemPopEditBox::openPage(const std::string& title, const std::string& note) {
    // The page holds the row until the page itself goes.
    retain();
    std::shared_ptr<ItemPopEditBox> keeper(this, [](ItemPopEditBox* row) { row->release(); });
    PopEditBox* page = PopEditBox::showPopEditBox([keeper](std::string text) { keeper->setString(text); }, m_value,
                                                  title, note, m_isPassword, m_passwordShow, !m_isShowPassword);
    // The stage mark is taken from the page itself, so it is read only when a page was really
    // created.
    m_openPage = page != nullptr ? widgets::OnStage<PopEditBox>(page, page->stageMark()) : widgets::OnStage<PopEditBox>();
}

void ItemPopEditBox::setString(std::string value) {
    m_value = value;
    if (PopEditBox* page = m_openPage.get()) {
        page->followText(m_value); // the open page shows what the row shows, until the person types
    }
    if (m_callback) {
        // Runs before the check for a missing value text, so the owner hears of the new value even
        // when there is nothing to redraw.
        m_callback(m_value);
    }
    if (m_valueText == nullptr) {
        return;
    }
    if (m_isPassword) {
        // One dot a byte, as many as a shown text holds at most.
        const size_t count = std::min(m_value.size(), shown::kMaxShownCharacters);
        std::string dots;
        // The dot U+25CF takes three bytes in UTF-8, so five dots need 15; the last 3 leave room
        // for the ellipsis.
        dots.reserve(count * 3 + 3);
        for (size_t i = 0; i < count; ++i) {
            dots += kMaskDot;
        }
        if (count < m_value.size()) {
            dots += shown::kEllipsis;
        }
        m_valueText->setString(dots);
    } else {
        // Font and size are asked from the text itself, so the cut still fits if the owner has
        // restyled it through getValueText.
        m_valueText->setString(UIUtils::cutStrByLength(m_value, m_valueText->getFontName(),
                                                       static_cast<int>(m_valueText->getFontSize()), valueRoom()));
    }
}

void ItemPopEditBox::setPasswordMode(bool password) {
    // The flag is changed first, so the redraw started by setText already takes the branch of the
    // new mode.
    m_isPassword = password;
    setText(m_value);
}

void ItemPopEditBox::setTouchEnabled(bool enabled) {
    tess::ui::Layout::setTouchEnabled(enabled);
    // The arrow is null until loadItem has run, and stays so if its image could not be loaded.
    if (m_arrowButton) m_arrowButton->setVisible(enabled);
}
