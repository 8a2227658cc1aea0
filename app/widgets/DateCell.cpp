/*
 * Shows a day text over a highlight picture and keeps two separate facts about the cell: its
 * stored kind and whether it is selected. setStatus changes the kind or raises the flag, getStatus
 * lets the flag win, and setSelect alone lowers it.
 */
#include "app/widgets/DateCell.h"

#include "app/common/Globals.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

const char kHighlightImage[] = "calendar-select-icon.png";
constexpr int kDayTextSize = 18;
constexpr uint8_t kHighlightShown = 255;
constexpr uint8_t kHighlightHidden = 0;
const tess::Color4B kOtherMonthColor(166, 166, 166, 255);

} // namespace

DateCell* DateCell::create(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) DateCell(), size);
}

bool DateCell::init(tess::Size size) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_status = DATE_CELL_SHOWN_MONTH;
    m_selected = false;
    setContentSize(size);
    // Loaded once and hidden by opacity, so selecting a day only changes the opacity.
    setBackGroundImage(kHighlightImage, TextureResType::LOCAL);
    setBackGroundImageOpacity(kHighlightHidden);
    m_dayText = tess::ui::Text::create("123", FONT_Regular, kDayTextSize);
    m_dayText->setTextColor(tess::Color4B::WHITE);
    m_dayText->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_dayText->setPosition(tess::Vec2(size.width / 2, size.height * 0.5f));
    addChild(m_dayText);
    return true;
}

void DateCell::setStatus(DateCellStatus status) {
    // Returns before m_status is touched, so the cell's kind is still known once the selection
    // ends.
    if (status == DATE_CELL_SELECTED) {
        m_selected = true;
        setBackGroundImageOpacity(kHighlightShown);
        return;
    }
    // The selected flag is not lowered here: until setSelect(false), getStatus goes on answering
    // SELECTED although the highlight is hidden.
    m_status = status;
    setBackGroundImageOpacity(kHighlightHidden);
    // Replaces a colour set earlier through setTextColor.
    setTextColor(status == DATE_CELL_OTHER_MONTH ? kOtherMonthColor : tess::Color4B::WHITE);
}

DateCellStatus DateCell::getStatus() const {
    return m_selected ? DATE_CELL_SELECTED : m_status;
}

void DateCell::setDayText(const std::string& text) {
    if (m_dayText) {
        m_dayText->setString(text);
    }
}

std::string DateCell::getDayText() const {
    return m_dayText ? m_dayText->getString() : std::string();
}

void DateCell::setTextSize(int size) {
    if (m_dayText) {
        m_dayText->setFontSize(static_cast<float>(size));
    }
}

void DateCell::setTextColor(tess::Color4B color) {
    if (m_dayText) {
        m_dayText->setTextColor(color);
    }
}
