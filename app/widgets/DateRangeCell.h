// DateRangeCell: the calendar's month grid. A title bar with the month's
// name and year between previous-month and next-month buttons, a row of
// weekday names, and six rows of seven day cells starting on Sunday.
//
// The grid owns one calendar time: the shown month and year, the chosen
// day, hour and minute. The user may page back without limit and forward
// up to the present month (the next-month button shows only while the
// shown month is before it), and may choose any day of the shown month up
// to today; days of the neighbouring months and days after today are
// refused. A date range can also be marked (start, inside, end, today);
// its marks look like ordinary days.
//
// Main thread only. create gives null when the layout cannot initialise.
// The grid frees its four time values when it goes.
#pragma once

#include "app/widgets/DateCell.h"
#include "engine/ui/UILayout.h"

#include <string>
#include <vector>

class SGTime;

namespace tess::ui {
class Button;
class Text;
} // namespace tess::ui

class DateRangeCell : public tess::ui::Layout {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 6;
    static constexpr int kCellCount = kColumns * kRows;

    [[nodiscard]] static DateRangeCell* create(tess::Size size);

    using tess::ui::Layout::init;
    virtual bool init(tess::Size size);

    // Lays out the shown month: title, day numbers, states, the range
    // marks when a range is set, and the selected cell's highlight.
    void updateLayout();
    // Marks the range from start to end (both copied; kept for every
    // later month layout). The title then reads "year / month".
    void updateLayout(SGTime* start, SGTime* end);

    // Copies t into the calendar time, lays the month out and chooses t's
    // day (refused like a click when it lies after today). Null: nothing.
    void setSelectTime(SGTime* t);
    // Copies t into the calendar time; the next-month button shows only
    // when that month is before the present one. Null: nothing.
    void setTime(SGTime* t);
    // Owned by the grid.
    SGTime* getTime() const { return m_calendarTime; }

    // Null outside 0 .. 41.
    DateCell* getDateCellByIndex(int index) const;

    void movedbackMonth(int months);
    void moveForwarMonth(int months);
    void setTitle(std::string title);

    // Cell placement helpers; the position list is empty unless filled.
    void setOneDayPoint(tess::Vec2 point);
    void setOneDayPoint(int index);
    void setDateCellPoint(int index, tess::Vec2 point);
    void setDateCellPoint(DateCell* cell, int positionIndex);
    void setDateCellPoint(DateCell* cell, tess::Vec2 point);

    // Number of previous-month days in the first row; -1 before the first
    // month layout.
    int getLeadingCount() const { return m_leadingCount; }
    DateCell* getSelectedCell() const { return m_selectedCell; }
    tess::ui::Button* getLastButton() const { return m_lastButton; }
    tess::ui::Button* getNextButton() const { return m_nextButton; }
    std::string getTitle() const;

    // The handlers of the day cells and the two month buttons.
    void selectItemCallback(tess::Ref* sender);
    void lastButtonCallback(tess::Ref* sender);
    void nextButtonCallback(tess::Ref* sender);

protected:
    DateRangeCell() = default;
    ~DateRangeCell() override;

private:
    void buildTitleBar(float width, float rowHeight, float gridHeight);
    void buildCells(float cellWidth, float rowHeight);
    void dropSelection();
    // Whether the shown month lies before the present month.
    bool isBeforePresentMonth() const;
    // The date cell i shows, as a full value (month moved for leading and
    // trailing cells).
    void dateOfCell(int index, int shownMonthDays, SGTime* date) const;

    SGTime* m_calendarTime = nullptr;
    SGTime* m_today = nullptr;
    SGTime* m_rangeStart = nullptr;
    SGTime* m_rangeEnd = nullptr;
    std::vector<DateCell*> m_cells;         // children of the grid
    std::vector<tess::Vec2> m_cellPositions; // nothing fills it
    tess::ui::Text* m_title = nullptr;
    int m_leadingCount = -1;
    DateCell* m_selectedCell = nullptr;     // not retained
    tess::ui::Button* m_lastButton = nullptr;
    tess::ui::Button* m_nextButton = nullptr;
    tess::ui::Layout* m_titleBar = nullptr;
};
