#include "app/widgets/RowsOnView.h"

#include "engine/base/Scheduler.h"
#include "engine/ui/UIListView.h"

#include <algorithm>

namespace widgets {

namespace {
// Built ahead of the view on either side, and kept past it, in screens.
constexpr float kBuiltAround = 1;
constexpr float kKeptAround = 2;
} // namespace

RowsOnView::~RowsOnView() { clear(); }

void RowsOnView::clear() {
    if (m_list) {
        m_list->unschedule(kCheckKey);
    }
    m_list = nullptr;
    m_make = nullptr;
    m_heights.clear();
    m_tops.clear();
    m_built.clear();
    m_shown.clear();
}

void RowsOnView::fill(tess::ui::ListView* list, size_t count, Height height, Maker make) {
    clear();
    if (list == nullptr) {
        return;
    }
    list->removeAllItems();
    m_list = list;
    m_make = std::move(make);
    m_heights.resize(count);
    m_tops.resize(count);
    m_built.assign(count, false);
    const float margin = list->getItemsMargin();
    float top = 0;
    for (size_t index = 0; index < count; ++index) {
        m_heights[index] = height ? height(index) : 0;
        m_tops[index] = top;
        top += m_heights[index] + margin;
    }
    for (size_t index = 0; index < count; ++index) {
        list->pushBackCustomItem(placeholder(index));
    }
    if (count == 0) {
        return;
    }
    // Sized now, so the rows on view are known before the first frame.
    list->refreshView();
    list->schedule([this](float) { check(); }, kCheckKey);
    if (tess::Scheduler* scheduler = list->getScheduler()) {
        scheduler->setTimersIdleWhen(list, [this] {
            return !m_list || (m_list->getInnerContainerPosition().y == m_seenY &&
                               m_list->getInnerContainerSize().height == m_seenHeight);
        });
    }
    update();
}

void RowsOnView::update() {
    m_seenHeight = -1;
    check();
}

tess::ui::Widget* RowsOnView::placeholder(size_t index) const {
    tess::ui::Widget* stand = tess::ui::Widget::create();
    if (stand != nullptr) {
        stand->setContentSize(tess::Size(m_list->getContentSize().width, m_heights[index]));
    }
    return stand;
}

bool RowsOnView::rowsWithin(float from, float to, size_t* first, size_t* last) const {
    if (m_tops.empty() || to <= from) {
        return false;
    }
    // The first row whose bottom is below `from`, the last whose top is above `to`.
    auto begin = std::upper_bound(m_tops.begin(), m_tops.end(), from);
    size_t low = begin == m_tops.begin() ? 0 : static_cast<size_t>(begin - m_tops.begin()) - 1;
    if (m_tops[low] + m_heights[low] <= from) {
        ++low;
    }
    auto end = std::lower_bound(m_tops.begin(), m_tops.end(), to);
    if (end == m_tops.begin() || low >= m_tops.size()) {
        return false;
    }
    const size_t high = static_cast<size_t>(end - m_tops.begin()) - 1;
    if (high < low) {
        return false;
    }
    *first = low;
    *last = high;
    return true;
}

void RowsOnView::check() {
    if (!m_list || m_heights.empty()) {
        return;
    }
    const float y = m_list->getInnerContainerPosition().y;
    const float height = m_list->getInnerContainerSize().height;
    if (y == m_seenY && height == m_seenHeight) {
        return;
    }
    m_seenY = y;
    m_seenHeight = height;
    const float view = m_list->getContentSize().height;
    // How far the view's top edge is below the content's top.
    const float shown = height - view + y;

    size_t first = 0;
    size_t last = 0;
    const bool keep = rowsWithin(shown - kKeptAround * view, shown + (1 + kKeptAround) * view, &first, &last);
    std::vector<size_t> stay;
    for (const size_t index : m_shown) {
        if ((keep && index >= first && index <= last) || !giveBack(index)) {
            stay.push_back(index);
        }
    }
    m_shown.swap(stay);
    if (rowsWithin(shown - kBuiltAround * view, shown + (1 + kBuiltAround) * view, &first, &last)) {
        for (size_t index = first; index <= last; ++index) {
            if (!m_built[index]) {
                build(index);
            }
        }
    }
}

void RowsOnView::build(size_t index) {
    tess::ui::Widget* row = m_make ? m_make(index) : nullptr;
    if (row == nullptr || !m_list) {
        return;
    }
    const tess::RefPtr<tess::ui::Widget> hold(row);
    m_list->removeItem(static_cast<ssize_t>(index));
    m_list->insertCustomItem(row, static_cast<ssize_t>(index));
    m_built[index] = true;
    m_shown.push_back(index);
    const float made = row->getContentSize().height;
    if (made != m_heights[index]) {
        // The row is not the height it was given: the rows below move.
        const float moved = made - m_heights[index];
        m_heights[index] = made;
        for (size_t below = index + 1; below < m_tops.size(); ++below) {
            m_tops[below] += moved;
        }
    }
}

bool RowsOnView::giveBack(size_t index) {
    tess::ui::Widget* stand = placeholder(index);
    if (stand == nullptr || !m_list) {
        return false;
    }
    const tess::RefPtr<tess::ui::Widget> hold(stand);
    m_list->removeItem(static_cast<ssize_t>(index));
    m_list->insertCustomItem(stand, static_cast<ssize_t>(index));
    m_built[index] = false;
    return true;
}

} // namespace widgets
