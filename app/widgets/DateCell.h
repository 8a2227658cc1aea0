// DateCell: one day of the calendar's month grid (also the weekday names
// above it): a centred day text over a highlight picture that shows only
// while the cell is the chosen day.
//
// The stored state says what kind of day the cell shows and colours its
// text (grey for days of the neighbouring months, white otherwise); state
// SELECTED is not stored, it raises the selected flag and the highlight.
//
// Main thread only. create gives null when the layout cannot initialise.
#pragma once

#include "engine/ui/UILayout.h"

#include <string>

namespace tess::ui {
class Text;
}

enum DateCellStatus : int {
    DATE_CELL_OTHER_MONTH = 0,  // a day of the previous or next month
    DATE_CELL_SHOWN_MONTH = 1,  // a day of the shown month
    DATE_CELL_RANGE_START = 2,  // a marked range's first day
    DATE_CELL_RANGE_INSIDE = 3, // strictly inside a marked range
    DATE_CELL_RANGE_END = 4,    // a marked range's last day
    DATE_CELL_TODAY = 5,        // today, set by range marking only
    DATE_CELL_SELECTED = 6,     // the chosen day (highlight, flag only)
};

class DateCell : public tess::ui::Layout {
public:
    [[nodiscard]] static DateCell* create(tess::Size size);

    using tess::ui::Layout::init;
    virtual bool init(tess::Size size);

    // SELECTED raises the selected flag and shows the highlight; any other
    // state is stored, hides the highlight and recolours the text.
    void setStatus(DateCellStatus status);
    // SELECTED while the selected flag is up, else the stored state.
    DateCellStatus getStatus() const;
    // The flag only; the highlight is left as it is.
    void setSelect(bool selected) { m_selected = selected; }

    void setDayText(const std::string& text);
    std::string getDayText() const;
    void setTextSize(int size);
    void setTextColor(tess::Color4B color);

protected:
    DateCell() = default;

private:
    tess::ui::Text* m_dayText = nullptr;
    DateCellStatus m_status = DATE_CELL_SHOWN_MONTH;
    bool m_selected = false;
};
