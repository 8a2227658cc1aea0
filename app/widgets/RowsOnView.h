// The rows of a list whose length the server decides, built only while
// they are on view.
//
// A page that would push one row per entry of a reply (thousands of users,
// events, devices) fills its list through RowsOnView instead: every row
// first takes its place as a bare widget of the row's height, so the list
// is as long as it would be, scrolls the same and keeps the rows' order;
// the rows on view, and a screen of them above and below, are built by
// the page's own maker and take their placeholders' places, and rows more
// than two screens away give theirs back. So a reply of any length costs
// one frame a few screens of rows, and what is kept stays bounded too.
//
// A built row is the list's item at its index, as it would be without
// this: its look, texts, tag and callbacks are the maker's. The maker is
// called again whenever a row comes back on view, so it makes each row from
// the page's data alone. A row the maker cannot make (null) keeps its
// placeholder.
//
// The check runs on the list's scheduler at each pass while the list is
// on the stage, and keeps no wait short while the list has not moved.
// Main thread only.
#pragma once

#include "engine/base/RefPtr.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tess::ui {
class ListView;
class Widget;
} // namespace tess::ui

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
    // Forgets the rows (the list keeps what it holds) and stops the check.
    void clear();

    size_t count() const { return m_heights.size(); }
    // Whether the row at index is built (not its placeholder).
    bool built(size_t index) const { return index < m_built.size() && m_built[index]; }
    // Brings the rows on view up to date now (the check does it at the
    // next pass).
    void update();

    // The name of the list's check on its scheduler.
    static constexpr const char* kCheckKey = "RowsOnView";

private:
    void check();
    // The rows from first to last (inclusive) whose span meets [from, to),
    // distances from the list's top; false when none.
    bool rowsWithin(float from, float to, size_t* first, size_t* last) const;
    void build(size_t index);
    // False when the row stays (no placeholder could be made).
    bool giveBack(size_t index);
    tess::ui::Widget* placeholder(size_t index) const;

    tess::RefPtr<tess::ui::ListView> m_list;
    Maker m_make;
    std::vector<float> m_heights;
    std::vector<float> m_tops; // each row's top, down from the list's top
    std::vector<bool> m_built;
    std::vector<size_t> m_shown; // the built rows' indices
    float m_seenY = 0;
    float m_seenHeight = -1;
};

} // namespace widgets
