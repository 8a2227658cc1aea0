// The rows of a list whose length the server decides, built only while
// they are on view.
//
// A page that would push one row per entry of a reply (thousands of users,
// events, devices) fills its list through RowsOnView instead. The rows on
// view, and a screen of them above and below, are built by the page's own
// maker and are the list's items, in the rows' order; the rows above them
// and those below stand in the list as one bare widget each side, as high
// as the rows (and their gaps) it stands for, so the list is as long as it
// would be and scrolls the same. Rows more than two screens away are given
// back as the view moves on. So a reply of any length costs a frame a few
// screens of rows, and what the list holds and visits stays as small.
//
// A built row is made by the maker alone: its look, texts, tag and
// callbacks are the page's. The maker is called again whenever a row comes
// back on view, so it makes each row from the page's data. A row the maker
// cannot make (null) takes its place as a bare widget of its height.
// While every row is on view the list holds exactly the rows.
//
// The rows are the list's first items; a page may push items of its own
// after them. The check runs on the list's scheduler at each pass while the
// list is on the stage, and keeps no wait short while the list has not
// moved. Main thread only.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/UIListView.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace widgets {

class RowsOnView {
public:
    using Maker = std::function<tess::ui::Widget*(size_t index)>;
    using Height = std::function<float(size_t index)>;

    RowsOnView() = default;
    RowsOnView(const RowsOnView&) = delete;
    RowsOnView& operator=(const RowsOnView&) = delete;
    ~RowsOnView();

    // Empties the list and fills it with count rows of the given heights,
    // those on view built at once by make. A vertical list.
    void fill(tess::ui::ListView* list, size_t count, Height height, Maker make);
    // More rows after the last, as a list grows page by page; fill (with
    // any count) first.
    void append(size_t more, const Height& height);
    // Forgets the rows (the list keeps what it holds) and stops the check.
    void clear();

    size_t count() const { return m_heights.size(); }
    // The built rows: [firstBuilt, endBuilt).
    size_t firstBuilt() const { return m_lo; }
    size_t endBuilt() const { return m_hi; }
    // Row index's widget in the list while it is built, else null.
    tess::ui::Widget* rowAt(size_t index) const;
    // The row that the list's item at that index is; false for the widgets
    // standing for rows not built and for items after the rows.
    bool rowOfItem(ssize_t item, size_t* index) const;
    // Brings the built rows up to date with the view now (the check does
    // it at the next pass).
    void update();

    // The name of the list's check on its scheduler.
    static constexpr const char* kCheckKey = "RowsOnView";

private:
    void check();
    // The rows from first to end (exclusive) whose span meets [from, to),
    // distances from the list's top.
    void rowsWithin(float from, float to, size_t* first, size_t* end) const;
    // Builds exactly the rows [lo, hi), keeping those already built.
    void buildWindow(size_t lo, size_t hi);
    tess::ui::Widget* makeRow(size_t index);
    tess::ui::Widget* bareWidget(float height) const;
    // The height of the rows [from, to) with the gaps between them.
    float spanOf(size_t from, size_t to) const;
    void placeSpacers();
    // The check on the list's scheduler, once there are rows.
    void watch();
    size_t firstRowItem() const { return m_above ? 1 : 0; }

    tess::RefPtr<tess::ui::ListView> m_list;
    Maker m_make;
    std::vector<float> m_heights;
    std::vector<float> m_tops; // each row's top, down from the list's top
    size_t m_lo = 0;
    size_t m_hi = 0;
    tess::ui::Widget* m_above = nullptr; // stands for the rows [0, m_lo); an item of the list
    tess::ui::Widget* m_below = nullptr; // for [m_hi, count)
    float m_seenY = 0;
    float m_seenHeight = -1;
    bool m_watching = false;
};

} // namespace widgets
