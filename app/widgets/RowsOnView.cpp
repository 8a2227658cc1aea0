#include "app/widgets/RowsOnView.h"

#include "engine/base/Scheduler.h"
#include "engine/ui/UIListView.h"

#include <algorithm>

namespace widgets {

namespace {
// Rows are built a screen ahead of the view on either side and kept until
// they are two screens away from it.
constexpr float kBuiltAround = 1;
constexpr float kKeptAround = 2;
} // namespace

RowsOnView::~RowsOnView() { clear(); }

void RowsOnView::clear() {
    if (m_list && m_watching) {
        m_list->unschedule(kCheckKey);
    }
    m_watching = false;
    m_list = nullptr;
    m_make = nullptr;
    m_heights.clear();
    m_tops.clear();
    m_lo = 0;
    m_hi = 0;
    m_above = nullptr;
    m_below = nullptr;
    m_seenHeight = -1;
}

void RowsOnView::fill(tess::ui::ListView* list, size_t count, Height height, Maker make) {
    clear();
    if (list == nullptr) {
        return;
    }
    list->removeAllItems();
    m_list = list;
    m_make = std::move(make);
    append(count, height);
}

void RowsOnView::append(size_t more, const Height& height) {
    if (!m_list || more == 0) {
        return;
    }
    const float margin = m_list->getItemsMargin();
    float top = m_tops.empty() ? 0 : m_tops.back() + m_heights.back() + margin;
    for (size_t added = 0; added < more; ++added) {
        const size_t index = m_heights.size();
        m_heights.push_back(height ? height(index) : 0);
        m_tops.push_back(top);
        top += m_heights.back() + margin;
    }
    // As long as the rows before any of them is built, so the view's place
    // in them is known before the next frame.
    placeSpacers();
    m_list->refreshView();
    watch();
    update();
}

void RowsOnView::watch() {
    if (m_watching || !m_list) {
        return;
    }
    m_watching = true;
    m_list->schedule([this](float) { check(); }, kCheckKey);
    if (tess::Scheduler* scheduler = m_list->getScheduler()) {
        scheduler->setTimersIdleWhen(m_list.get(), [this] {
            return !m_list || (m_list->getInnerContainerPosition().y == m_seenY &&
                               m_list->getInnerContainerSize().height == m_seenHeight);
        });
    }
}

void RowsOnView::update() {
    m_seenHeight = -1;
    check();
}

tess::ui::Widget* RowsOnView::rowAt(size_t index) const {
    if (!m_list || index < m_lo || index >= m_hi) {
        return nullptr;
    }
    return m_list->getItem(static_cast<ssize_t>(firstRowItem() + (index - m_lo)));
}

bool RowsOnView::rowOfItem(ssize_t item, size_t* index) const {
    const ssize_t first = static_cast<ssize_t>(firstRowItem());
    if (!m_list || item < first || item >= first + static_cast<ssize_t>(m_hi - m_lo)) {
        return false;
    }
    *index = m_lo + static_cast<size_t>(item - first);
    return true;
}

tess::ui::Widget* RowsOnView::bareWidget(float height) const {
    tess::ui::Widget* stand = tess::ui::Widget::create();
    if (stand != nullptr) {
        stand->setContentSize(tess::Size(m_list->getContentSize().width, height));
    }
    return stand;
}

float RowsOnView::spanOf(size_t from, size_t to) const {
    if (from >= to) {
        return 0;
    }
    return m_tops[to - 1] + m_heights[to - 1] - m_tops[from];
}

void RowsOnView::rowsWithin(float from, float to, size_t* first, size_t* end) const {
    // The first row reaching below `from`, then the first row starting at or below `to`.
    auto after = std::upper_bound(m_tops.begin(), m_tops.end(), from);
    size_t low = static_cast<size_t>(after - m_tops.begin());
    if (low > 0 && m_tops[low - 1] + m_heights[low - 1] > from) {
        --low;
    }
    const size_t high = static_cast<size_t>(std::lower_bound(m_tops.begin(), m_tops.end(), to) - m_tops.begin());
    *first = std::min(low, high);
    *end = high;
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
    size_t buildFrom = 0;
    size_t buildTo = 0;
    size_t keepFrom = 0;
    size_t keepTo = 0;
    rowsWithin(shown - kBuiltAround * view, shown + (1 + kBuiltAround) * view, &buildFrom, &buildTo);
    rowsWithin(shown - kKeptAround * view, shown + (1 + kKeptAround) * view, &keepFrom, &keepTo);
    size_t lo = buildFrom;
    size_t hi = buildTo;
    if (m_lo < m_hi) {
        // The built rows stay while they are near; the view's rows are built.
        lo = std::min(std::max(m_lo, keepFrom), buildFrom);
        hi = std::max(std::min(m_hi, keepTo), buildTo);
        if (lo >= hi) {
            lo = buildFrom;
            hi = buildTo;
        }
    }
    if (lo != m_lo || hi != m_hi) {
        buildWindow(lo, hi);
    }
}

tess::ui::Widget* RowsOnView::makeRow(size_t index) {
    tess::ui::Widget* row = m_make ? m_make(index) : nullptr;
    if (row == nullptr) {
        return bareWidget(m_heights[index]);
    }
    const float made = row->getContentSize().height;
    if (made != m_heights[index]) {
        // Not the height it was given: the rows below it move.
        const float moved = made - m_heights[index];
        m_heights[index] = made;
        for (size_t below = index + 1; below < m_tops.size(); ++below) {
            m_tops[below] += moved;
        }
    }
    return row;
}

void RowsOnView::buildWindow(size_t lo, size_t hi) {
    if (hi <= m_lo || lo >= m_hi) {
        // Nothing built stays: the view jumped.
        for (size_t index = m_lo; index < m_hi; ++index) {
            m_list->removeItem(static_cast<ssize_t>(firstRowItem()));
        }
        m_lo = lo;
        m_hi = lo;
    }
    for (; m_lo < lo; ++m_lo) {
        m_list->removeItem(static_cast<ssize_t>(firstRowItem()));
    }
    for (; m_hi > hi; --m_hi) {
        m_list->removeItem(static_cast<ssize_t>(firstRowItem() + (m_hi - m_lo) - 1));
    }
    while (m_lo > lo) {
        if (tess::ui::Widget* row = makeRow(m_lo - 1)) {
            m_list->insertCustomItem(row, static_cast<ssize_t>(firstRowItem()));
        }
        --m_lo;
    }
    for (; m_hi < hi; ++m_hi) {
        if (tess::ui::Widget* row = makeRow(m_hi)) {
            m_list->insertCustomItem(row, static_cast<ssize_t>(firstRowItem() + (m_hi - m_lo)));
        }
    }
    placeSpacers();
    m_list->requestRefreshView();
}

void RowsOnView::placeSpacers() {
    if (m_lo > 0) {
        const float height = spanOf(0, m_lo);
        if (m_above == nullptr) {
            m_above = bareWidget(height);
            if (m_above != nullptr) {
                m_list->insertCustomItem(m_above, 0);
            }
        } else {
            m_above->setContentSize(tess::Size(m_above->getContentSize().width, height));
        }
    } else if (m_above != nullptr) {
        m_list->removeItem(0);
        m_above = nullptr;
    }
    const ssize_t belowAt = static_cast<ssize_t>(firstRowItem() + (m_hi - m_lo));
    if (m_hi < m_heights.size()) {
        const float height = spanOf(m_hi, m_heights.size());
        if (m_below == nullptr) {
            m_below = bareWidget(height);
            if (m_below != nullptr) {
                m_list->insertCustomItem(m_below, belowAt);
            }
        } else {
            m_below->setContentSize(tess::Size(m_below->getContentSize().width, height));
        }
    } else if (m_below != nullptr) {
        m_list->removeItem(belowAt);
        m_below = nullptr;
    }
}

} // namespace widgets
