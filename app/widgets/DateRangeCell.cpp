/*
 * Lays a month out over 42 fixed day cells and turns taps on them into a chosen date. The cells
 * are built once; updateLayout rewrites their text, state and tag from m_calendarTime whenever the
 * month changes. The tag carries the day number, and the cell's index against m_leadingCount tells
 * which month that day belongs to. Paging moves the calendar time, drops the selection and lays
 * out again, in that order.
 */
#include "app/widgets/DateRangeCell.h"

#include "app/common/Globals.h"
#include "app/common/SGTime.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

// Rows of the grid from the bottom: six day rows, the weekday row, half a
// row of gap and the title bar.
constexpr double kRowsInGrid = 8.5;
// Counted from the bottom, where the day rows take 0 to 5.
constexpr int kWeekdayRow = 6;
constexpr uint8_t kTitleBarOpacity = 100;
constexpr int kTitleTextSize = 26;
constexpr int kWeekdayTextSize = 20;
constexpr int kDayTextSize = 18;
constexpr float kMonthButtonWidth = 100;
const char kArrowImage[] = "video-setting-arrow-icon.png";
// "Sun" to "Sat": the grid's weeks begin on Sunday.
constexpr int kWeekdayTextKeys[DateRangeCell::kColumns] = {kTextSun, kTextMon, kTextTue, kTextWed,
                                                            kTextThu, kTextFri, kTextSat};

std::string yearText(const SGTime* time) {
    return tess::StringUtils::format("%04d", static_cast<int>(time->getYear()));
}

} // namespace

DateRangeCell* DateRangeCell::create(tess::Size size) {
    auto* grid = new (std::nothrow) DateRangeCell();
    if (grid && grid->init(size)) {
        grid->autorelease();
        return grid;
    }
    delete grid;
    return nullptr;
}

// The range ends stay null until a range is marked, and deleting null does nothing. The cells are
// children of the grid and are not deleted here.
DateRangeCell::~DateRangeCell() {
    delete m_calendarTime;
    delete m_today;
    delete m_rangeStart;
    delete m_rangeEnd;
}

bool DateRangeCell::init(tess::Size size) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_calendarTime = SGTime::create();
    m_today = SGTime::create();
    // Marks that no month is laid out yet, so a range given now is stored without touching the
    // cells.
    m_leadingCount = -1;
    setContentSize(size);
    const float cellWidth = size.width / kColumns;
    // A height of 340 gives rows of 40: days from 0 to 240, weekday names from 240 to 280, a gap
    // of 20, and the title bar from 300 to 340.
    const float rowHeight = static_cast<float>(size.height / kRowsInGrid);
    buildTitleBar(size.width, rowHeight, size.height);
    buildCells(cellWidth, rowHeight);
    return true;
}

void DateRangeCell::buildTitleBar(float width, float rowHeight, float gridHeight) {
    const float cellWidth = width / kColumns;
    m_titleBar = tess::ui::Layout::create();
    m_titleBar->setContentSize(tess::Size(width, rowHeight));
    m_titleBar->setPosition(tess::Vec2(0, gridHeight - rowHeight));
    m_titleBar->setBackGroundColorType(BackGroundColorType::SOLID);
    m_titleBar->setBackGroundColor(AppButtonColor);
    m_titleBar->setBackGroundColorOpacity(kTitleBarOpacity);
    addChild(m_titleBar);

    m_title = tess::ui::Text::create("", FONT_Regular, kTitleTextSize);
    m_title->setTextColor(tess::Color4B::WHITE);
    m_title->setPosition(tess::Vec2(width / 2, rowHeight / 2));
    m_titleBar->addChild(m_title);

    auto makeMonthButton = [&](float centreX, bool pointsLeft) {
        tess::ui::Button* button = tess::ui::Button::create();
        button->setScale9Enabled(true);
        button->setContentSize(tess::Size(kMonthButtonWidth, rowHeight));
        button->setPosition(tess::Vec2(centreX, rowHeight / 2));
        tess::ui::ImageView* arrow = tess::ui::ImageView::create(kArrowImage, TextureResType::LOCAL);
        const float arrowWidth = arrow->getContentSize().width;
        if (pointsLeft) {
            // One image serves both buttons; the middle anchor lets the left one turn by 180
            // degrees in place.
            arrow->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
            arrow->setPosition(tess::Vec2(UI_MARGIN + arrowWidth / 2, rowHeight / 2));
            arrow->setRotation(180);
        } else {
            arrow->setAnchorPoint(tess::Vec2(1.0f, 0.5f));
            arrow->setPosition(tess::Vec2(kMonthButtonWidth - UI_MARGIN, rowHeight / 2));
        }
        button->addChild(arrow);
        m_titleBar->addChild(button);
        return button;
    };
    m_lastButton = makeMonthButton(cellWidth / 2, true);
    m_lastButton->addClickEventListener([this](tess::Ref* sender) { lastButtonCallback(sender); });
    m_nextButton = makeMonthButton(width - cellWidth / 2, false);
    m_nextButton->addClickEventListener([this](tess::Ref* sender) { nextButtonCallback(sender); });
    // Hidden until setTime or a step back finds that there is a later month to go to.
    m_nextButton->setVisible(false);
}

void DateRangeCell::buildCells(float cellWidth, float rowHeight) {
    const tess::Size cellSize(cellWidth, rowHeight);
    for (int column = 0; column < kColumns; ++column) {
        // The weekday cells stay out of m_cells and get no click handler, so month layout and
        // selection never reach them.
        DateCell* weekday = DateCell::create(cellSize);
        weekday->setDayText(Language::GetShowStringByKey(kWeekdayTextKeys[column]));
        weekday->setTextSize(kWeekdayTextSize);
        // White as the days: the pop-up's background is dark.
        weekday->setTextColor(tess::Color4B::WHITE);
        weekday->setTag(column);
        weekday->setPosition(tess::Vec2(column * cellWidth, kWeekdayRow * rowHeight));
        addChild(weekday);
    }
    // Filled row by row, so index = row * 7 + column; layout and date lookup rely on this order.
    m_cells.reserve(kCellCount);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            DateCell* cell = DateCell::create(cellSize);
            cell->setTouchEnabled(true);
            cell->addClickEventListener([this](tess::Ref* sender) { selectItemCallback(sender); });
            // The row number is a placeholder in both text and tag; the first updateLayout writes
            // the real day.
            cell->setDayText(getStringByInt(row));
            cell->setTextSize(kDayTextSize);
            cell->setTag(row);
            // Row 0 is the top week: with rows of 40 it sits at y = 200 and row 5 at y = 0.
            cell->setPosition(tess::Vec2(column * cellWidth, (kRows - 1 - row) * rowHeight));
            m_cells.push_back(cell);
            addChild(cell);
        }
    }
}

std::string DateRangeCell::getTitle() const {
    return m_title ? m_title->getString() : std::string();
}

void DateRangeCell::setTitle(std::string title) {
    if (m_title) {
        m_title->setString(title);
    }
}

void DateRangeCell::updateLayout() {
    setTitle(m_calendarTime->getEnglishMonthString() + " / " + yearText(m_calendarTime));

    const int weekday = caculateWeekDay(m_calendarTime->getYear(), m_calendarTime->getMonth(), 1);
    // Weekdays count from Monday = 0 while the grid starts on Sunday. A month beginning on
    // Wednesday (2) gets 3 leading cells, for Sunday to Tuesday; one beginning on Sunday gets
    // none.
    m_leadingCount = weekday == 6 ? 0 : weekday + 1; // weekday 6 is Sunday
    const int leading = m_leadingCount;

    auto showDay = [this](int index, int day, DateCellStatus status) {
        DateCell* cell = m_cells[index];
        cell->setDayText(fillStringByInt(static_cast<unsigned short>(day)));
        cell->setStatus(status);
        // dateOfCell and selectItemCallback read the day back from this tag, so it must change
        // together with the text.
        cell->setTag(day);
    };
    if (leading > 0) {
        SGTime previousMonth;
        SGTime::copyTime(&previousMonth, m_calendarTime);
        previousMonth.movedbackMonth(1, false);
        const int previousDays = previousMonth.getDaysOfMonth();
        for (int k = 0; k < leading; ++k) {
            // With 30 days in the previous month and 3 leading cells this shows 28, 29 and 30.
            showDay(k, previousDays - leading + 1 + k, DATE_CELL_OTHER_MONTH);
        }
    }
    const int shownDays = getDaysByMonth(m_calendarTime->getMonth(), m_calendarTime->getYear());
    // With 3 leading cells and 31 days, cells 3 to 33 show 1 to 31 and cells 34 to 41 show 1 to 8.
    // Even 6 leading cells and 31 days need only 37 of the 42.
    for (int i = leading; i < kCellCount; ++i) {
        if (i < leading + shownDays) {
            showDay(i, i - leading + 1, DATE_CELL_SHOWN_MONTH);
        } else {
            showDay(i, i - leading - shownDays + 1, DATE_CELL_OTHER_MONTH);
        }
    }
    // Runs after the plain states, which it overwrites, and also changes the title to year first.
    if (m_rangeStart && m_rangeEnd) {
        updateLayout(m_rangeStart, m_rangeEnd);
    }
    // Must come last: every setStatus above hides the highlight. Page turns drop the selection
    // beforehand, otherwise the same cell would light up in the new month.
    if (m_selectedCell) {
        m_selectedCell->setStatus(DATE_CELL_SELECTED);
    }
}

// Needs a laid-out month, because it reads the cell's tag and m_leadingCount. Starting from a copy
// of the calendar time it sets the day, then moves one month back for leading cells or one forward
// for trailing ones.
void DateRangeCell::dateOfCell(int index, int shownMonthDays, SGTime* date) const {
    SGTime::copyTime(date, m_calendarTime);
    date->setDay(static_cast<unsigned short>(m_cells[index]->getTag()));
    if (index < m_leadingCount) {
        date->movedbackMonth(1, false);
    } else if (index >= m_leadingCount + shownMonthDays) {
        date->moveForwarMonth(1, false);
    }
}

void DateRangeCell::updateLayout(SGTime* start, SGTime* end) {
    TESS_CHECK(start && end, "a range needs both ends");
    setTitle(yearText(m_calendarTime) + " / " + m_calendarTime->getEnglishMonthString());
    if (!m_rangeStart) {
        m_rangeStart = new SGTime();
    }
    if (!m_rangeEnd) {
        m_rangeEnd = new SGTime();
    }
    // updateLayout() passes the members themselves, in which case there is nothing to copy.
    if (m_rangeStart != start) {
        SGTime::copyTime(m_rangeStart, start);
    }
    if (m_rangeEnd != end) {
        SGTime::copyTime(m_rangeEnd, end);
    }
    // Without a laid-out month the tags hold no days yet; the stored range is applied by the next
    // updateLayout().
    if (m_leadingCount < 0) {
        return;
    }
    const int shownDays = getDaysByMonth(m_calendarTime->getMonth(), m_calendarTime->getYear());
    SGTime date;
    for (int i = 0; i < kCellCount; ++i) {
        dateOfCell(i, shownDays, &date);
        DateCellStatus status;
        // compareTime gives 0 for equal and 1 when its first argument is the earlier one. The
        // start is tested first, so a range of a single day is marked as a start.
        if (compareTime(&date, m_rangeStart) == 0) {
            status = DATE_CELL_RANGE_START;
        } else if (compareTime(&date, m_rangeEnd) == 0) {
            status = DATE_CELL_RANGE_END;
        } else if (compareTime(m_rangeStart, &date) == 1 && compareTime(&date, m_rangeEnd) == 1) {
            status = DATE_CELL_RANGE_INSIDE;
        } else if (i < m_leadingCount || i >= m_leadingCount + shownDays) {
            status = DATE_CELL_OTHER_MONTH;
        } else {
            status = DATE_CELL_SHOWN_MONTH;
        }
        // Tested last so that today wins over every range or month state.
        if (compareTime(&date, m_today) == 0) {
            status = DATE_CELL_TODAY;
        }
        m_cells[i]->setStatus(status);
    }
}

void DateRangeCell::selectItemCallback(tess::Ref* sender) {
    auto* cell = dynamic_cast<DateCell*>(sender);
    TESS_CHECK(cell, "a day click needs its cell");
    // Neighbouring days are refused here, so the tag used below can be taken as a day of the shown
    // month.
    if (cell->getStatus() == DATE_CELL_OTHER_MONTH) {
        return;
    }
    // Comparing day numbers makes sense only in the present month; in earlier months every day has
    // already passed.
    if (compareTimeMonth(m_calendarTime, m_today) == 0 && cell->getTag() > m_today->getDay()) {
        return; // no days after today
    }
    if (m_selectedCell) {
        // The flag must fall first: getStatus then returns the stored kind, and setting it again
        // hides the highlight and restores the text colour. In the other order getStatus would
        // answer SELECTED and the highlight would stay.
        m_selectedCell->setSelect(false);
        m_selectedCell->setStatus(m_selectedCell->getStatus());
    }
    m_selectedCell = cell;
    cell->setStatus(DATE_CELL_SELECTED);
    // Makes getTime return the chosen date.
    m_calendarTime->setDay(static_cast<unsigned short>(cell->getTag()));
}

// Lowers the flag only; the old highlight disappears when the following updateLayout gives the
// cell its new state.
void DateRangeCell::dropSelection() {
    if (m_selectedCell) {
        m_selectedCell->setSelect(false);
        m_selectedCell = nullptr;
    }
}

// Reads the present time on each call, so a month that ends while the grid is open is noticed.
bool DateRangeCell::isBeforePresentMonth() const {
    SGTime now;
    now.init();
    return compareTimeMonth(m_calendarTime, &now) == 1;
}

void DateRangeCell::lastButtonCallback(tess::Ref*) {
    // After a step back from the present month or an earlier one, there is always a later month to
    // return to.
    m_nextButton->setVisible(true);
    movedbackMonth(1);
    dropSelection();
    updateLayout();
}

void DateRangeCell::nextButtonCallback(tess::Ref*) {
    // Checked again here, so a call while the present month is shown changes nothing.
    if (!isBeforePresentMonth()) {
        return;
    }
    moveForwarMonth(1);
    dropSelection();
    updateLayout();
    // With May as the present month, the step from April to May hides the button.
    if (!isBeforePresentMonth()) {
        m_nextButton->setVisible(false);
    }
}

// Changes neither the cells nor the selection; updateLayout must follow for the month to show, as
// setSelectTime does.
void DateRangeCell::setTime(SGTime* t) {
    TESS_CHECK(t, "setTime needs a time");
    SGTime::copyTime(m_calendarTime, t);
    m_nextButton->setVisible(isBeforePresentMonth());
}

void DateRangeCell::setSelectTime(SGTime* t) {
    if (!t) {
        return;
    }
    setTime(t);
    updateLayout();
    // The inverse of the layout's numbering: 3 leading cells and day 15 give index 17. The choice
    // goes through the click handler, so the same refusals apply.
    if (DateCell* cell = getDateCellByIndex(m_leadingCount + t->getDay() - 1)) {
        selectItemCallback(cell);
    }
}

DateCell* DateRangeCell::getDateCellByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(m_cells.size())) {
        return nullptr;
    }
    return m_cells[index];
}

// Moves the calendar time only, and the caller lays out afterwards. A negative count is refused
// because the cast to unsigned would turn it into a huge one.
void DateRangeCell::movedbackMonth(int months) {
    TESS_CHECK(months >= 0, "months to move must not be negative");
    m_calendarTime->movedbackMonth(static_cast<unsigned>(months), true);
}

void DateRangeCell::moveForwarMonth(int months) {
    TESS_CHECK(months >= 0, "months to move must not be negative");
    m_calendarTime->moveForwarMonth(static_cast<unsigned>(months), true);
}

void DateRangeCell::setOneDayPoint(tess::Vec2 point) {
    if (!m_cells.empty()) {
        m_cells[0]->setPosition(point);
    }
}

// Besides moving the first cell this changes m_leadingCount, by which dateOfCell tells the months
// apart. With an empty position list no index passes the check and nothing changes.
void DateRangeCell::setOneDayPoint(int index) {
    if (index >= 0 && index < static_cast<int>(m_cellPositions.size()) && !m_cells.empty()) {
        m_leadingCount = index;
        m_cells[0]->setPosition(m_cellPositions[index]);
    }
}

void DateRangeCell::setDateCellPoint(int index, tess::Vec2 point) {
    if (DateCell* cell = getDateCellByIndex(index)) {
        cell->setPosition(point);
    }
}

void DateRangeCell::setDateCellPoint(DateCell* cell, int positionIndex) {
    if (cell && positionIndex >= 0 && positionIndex < static_cast<int>(m_cellPositions.size())) {
        cell->setPosition(m_cellPositions[positionIndex]);
    }
}

void DateRangeCell::setDateCellPoint(DateCell* cell, tess::Vec2 point) {
    if (cell) {
        cell->setPosition(point);
    }
}
