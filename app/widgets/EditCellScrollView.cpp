/*
 * Turns touches into an offset of one content node and reads the selection back from where the
 * labels land. The touch handlers drag or throw that node, a pass in every frame recycles labels
 * past an edge and stores the value found in the middle band, and settle ends the movement on a
 * whole row before it runs the callback. The two bounds are offsets from the home position,
 * computed at a fill and kept while the strip moves. A fill needs the labels, the type and the
 * values to be in place.
 */
#include "app/widgets/EditCellScrollView.h"

#include "app/common/Globals.h"
#include "app/common/SGTime.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Layer.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"
#include "engine/ui/UIText.h"

#include <cstdlib>
#include <new>

namespace {

enum Direction : int { kNoDirection = 0, kUp = 1, kDown = 2 };

constexpr float kLineWidthShare = 0.94f;
constexpr float kLineInsetShare = 0.03f;
constexpr float kLineHeight = 3;
constexpr float kUpperLineShare = 0.66f;
constexpr float kLowerLineShare = 0.33f;
// Label centres, top to bottom, as shares of the height; the first and the
// last lie outside the column until the strip moves.
constexpr float kLabelHomeShares[EditCellScrollView::kLabelCount] = {1.17f, 0.84f, 0.5f, 0.17f, -0.17f};

} // namespace

EditCellScrollView* EditCellScrollView::create() {
    return tess::initAutoreleased(new (std::nothrow) EditCellScrollView());
}

EditCellScrollView::~EditCellScrollView() = default;

// Leaves the label pointers null until loadLayout makes all five together, which is why other
// methods test just m_labels[0] before they touch the strip.
bool EditCellScrollView::init() {
    if (!tess::ui::ScrollView::init()) {
        return false;
    }
    m_movedEndCallback = nullptr;
    m_currentValue = 0;
    m_minimum = 0;
    m_maximum = 0;
    m_type = TEXT_TYPE_NONE;
    m_dragging = false;
    m_direction = kNoDirection;
    m_cycle = true;
    m_upperBound = 0;
    m_lowerBound = 0;
    m_rowHeight = 0;
    m_labelValues.fill(kNoValue);
    m_contentNode = tess::Node::create();
    addChild(m_contentNode);
    // Without the per-frame update no label would be recycled during a drag, and m_dragTime would
    // stay 0, so no release would count as a throw.
    scheduleUpdate();
    return true;
}

// Meant to run once per column: a second call would add another set of lines and labels while the
// first stays in the tree. The row height is cut to whole units, and bounds, throws and recycling
// are multiples of it. A height of 300 gives rows of 100 and a font size of 50.
void EditCellScrollView::loadLayout(tess::Size size) {
    setContentSize(size);
    const float width = size.width;
    const float height = size.height;
    m_rowHeight = static_cast<int>(height / 3);

    auto makeLine = [&](float share) {
        tess::LayerColor* line =
            tess::LayerColor::create(tess::Color4B::BLACK, kLineWidthShare * width, kLineHeight);
        line->setPosition(tess::Vec2(kLineInsetShare * width, share * height));
        addChild(line);
        return line;
    };
    m_upperLine = makeLine(kUpperLineShare);
    m_lowerLine = makeLine(kLowerLineShare);

    const int fontSize = static_cast<int>(height / 6);
    for (int i = 0; i < kLabelCount; ++i) {
        tess::ui::Text* label = tess::ui::Text::create("", FONT_Regular, static_cast<float>(fontSize));
        label->setTextColor(tess::Color4B::WHITE);
        label->setTag(i + 1);
        // Recycling moves a label away from this place, so it is kept for resetLayout to restore.
        m_homes[i] = tess::Vec2(width / 2, kLabelHomeShares[i] * height);
        label->setPosition(m_homes[i]);
        m_contentNode->addChild(label);
        m_labels[i] = label;
        m_labelValues[i] = kNoValue;
    }
    // When the type is set after this call, the count is still 0 here and the bounds wait for
    // updateData. The branch serves a column whose type and values came first.
    if (getTextNumber() > 0) {
        m_upperBound = static_cast<float>((getMaxNumber() - m_currentValue) * m_rowHeight);
        m_lowerBound = static_cast<float>((getMinNumber() - m_currentValue) * m_rowHeight);
    }
}

// Stores the values without drawing; the labels and bounds follow at the next updateData or
// resetLayout. The current value is not checked against the range, so the caller keeps it inside.
void EditCellScrollView::setNumber(int current, int minimum, int maximum) {
    m_currentValue = current;
    m_minimum = minimum;
    m_maximum = maximum;
}

void EditCellScrollView::pushbackString(std::string text) {
    m_entries.push_back(std::move(text));
}

int EditCellScrollView::getCurNumber() const {
    return (m_type == TEXT_TYPE_STRING || m_type == TEXT_TYPE_NUMBER) ? m_currentValue : 0;
}

std::string EditCellScrollView::getCurString(int value) const {
    switch (m_type) {
    case TEXT_TYPE_STRING:
        return getStringByIndex(value);
    case TEXT_TYPE_NUMBER:
        // The cast keeps 0 to 65535 intact, and -1 is taken for an absent value, so a range is
        // expected to start at 0 or above.
        return value == kNoValue ? std::string() : fillStringByInt(static_cast<unsigned short>(value));
    default:
        return std::string();
    }
}

std::string EditCellScrollView::getStringByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        tess::log("EditCellScrollView::getStringByIndex : index %d", index);
        return std::string();
    }
    return m_entries[index];
}

int EditCellScrollView::getTextNumber() const {
    switch (m_type) {
    case TEXT_TYPE_STRING:
        return static_cast<int>(m_entries.size());
    case TEXT_TYPE_NUMBER:
        // Both ends count: 0 to 23 gives 24 values.
        return m_maximum - m_minimum + 1;
    default:
        return 0;
    }
}

int EditCellScrollView::getMaxNumber() const {
    switch (m_type) {
    case TEXT_TYPE_STRING:
        // An empty list gives -1, so a fill checks getTextNumber before it uses this.
        return static_cast<int>(m_entries.size()) - 1;
    case TEXT_TYPE_NUMBER:
        return m_maximum;
    default:
        return 0;
    }
}

int EditCellScrollView::getMinNumber() const {
    return m_type == TEXT_TYPE_NUMBER ? m_minimum : 0;
}

// Expects a value inside the list or range. Since the wrap is applied once, a step count larger
// than the number of values can give a result outside them, which showValue handles for lists.
int EditCellScrollView::moveDown(int value, int steps) const {
    if (m_type == TEXT_TYPE_STRING) {
        const int count = static_cast<int>(m_entries.size());
        if (value >= steps) {
            return value - steps;
        }
        // Two steps back from entry 1 of 4 give 1 - 2 + 4 = 3, the last entry.
        return m_cycle ? value - steps + count : kNoValue;
    }
    if (m_type == TEXT_TYPE_NUMBER) {
        if (value - steps >= m_minimum) {
            return value - steps;
        }
        // The + 1 accounts for the step from the minimum over to the maximum. In 0 to 23, two
        // steps back from 1 give 23 + (1 - 2 - 0 + 1) = 23.
        return m_cycle ? m_maximum + (value - steps - m_minimum + 1) : kNoValue;
    }
    return kNoValue;
}

int EditCellScrollView::moveUp(int value, int steps) const {
    if (m_type == TEXT_TYPE_STRING) {
        const int count = static_cast<int>(m_entries.size());
        if (value + steps < count) {
            return value + steps;
        }
        return m_cycle ? value + steps - count : kNoValue;
    }
    if (m_type == TEXT_TYPE_NUMBER) {
        if (value + steps <= m_maximum) {
            return value + steps;
        }
        // The - 1 is the step from the maximum over to the minimum. In 0 to 23, three steps on
        // from 22 give 22 + 3 - 23 + 0 - 1 = 1.
        return m_cycle ? value + steps - m_maximum + m_minimum - 1 : kNoValue;
    }
    return kNoValue;
}

// Keeps a label's text and its entry in m_labelValues in step; the recycling pass reads the stored
// value, not the text. An empty string inside the list still counts as an existing value, while an
// index outside the list leaves the label empty.
void EditCellScrollView::showValue(int labelIndex, int value) {
    tess::ui::Text* label = m_labels[labelIndex];
    if (!label) {
        return;
    }
    bool exists = value != kNoValue;
    if (m_type == TEXT_TYPE_STRING && exists) {
        // A wrap applied once can still miss the list for long steps.
        exists = !getStringByIndex(value).empty() || (value >= 0 && value < getTextNumber());
    }
    m_labelValues[labelIndex] = exists ? value : kNoValue;
    label->setString(exists ? getCurString(value) : std::string());
    if (m_type == TEXT_TYPE_STRING) {
        label->setTag(m_labelValues[labelIndex]);
    }
}

// Writes the current value into label 2 and its neighbours around it without moving anything, so
// it fits a strip still at home. After a movement label 2 may stand in another row, and
// resetLayout is the call to use.
void EditCellScrollView::updateData() {
    if (getTextNumber() <= 0 || !m_labels[0]) {
        return;
    }
    // With 10 current in 0 to 23 and rows of 100, the strip may rise by 1300 until 23 is in the
    // middle and sink by 1000 until 0 is.
    m_upperBound = static_cast<float>((getMaxNumber() - m_currentValue) * m_rowHeight);
    m_lowerBound = static_cast<float>((getMinNumber() - m_currentValue) * m_rowHeight);
    // With three values or fewer the two outer labels are left as they were, which is empty after
    // loadLayout. Empty labels are skipped by the recycling pass.
    if (getTextNumber() > 3) {
        showValue(0, moveDown(m_currentValue, 2));
        showValue(4, moveUp(m_currentValue, 2));
    }
    showValue(1, moveDown(m_currentValue, 1));
    showValue(2, m_currentValue);
    showValue(3, moveUp(m_currentValue, 1));
}

void EditCellScrollView::resetLayout() {
    updateData();
    if (!m_labels[0]) {
        return;
    }
    // The bounds just computed are measured from offset zero, so the content node has to return
    // there along with the labels.
    m_contentNode->setPosition(tess::Vec2::ZERO);
    for (int i = 0; i < kLabelCount; ++i) {
        m_labels[i]->setPosition(m_homes[i]);
    }
}

void EditCellScrollView::update(float dt) {
    updateLayout();
    if (m_dragging) {
        m_dragTime += dt;
    }
}

void EditCellScrollView::updateLayout() {
    if (!m_labels[0]) {
        return;
    }
    // One or two entries cannot fill the three visible rows, so such a list is not recycled and
    // its current value does not follow the strip.
    if (m_type == TEXT_TYPE_STRING && m_entries.size() < 3) {
        return;
    }
    for (tess::ui::Text* label : m_labels) {
        checkCurIsVisable(label);
    }
}

int EditCellScrollView::labelIndexOf(tess::ui::Text* label) const {
    for (int i = 0; i < kLabelCount; ++i) {
        if (m_labels[i] == label) {
            return i;
        }
    }
    return -1;
}

// Works in the column's own coordinates, so the label's y already includes the content node's
// offset. A recycled label shifts by exactly five rows, which keeps it in step with the other four
// however far the strip travels.
int EditCellScrollView::checkCurIsVisable(tess::ui::Text* label) {
    const int index = labelIndexOf(label);
    TESS_CHECK(index >= 0, "checkCurIsVisable needs one of the column's labels", 0);
    const float y = convertToNodeSpace(label->convertToWorldSpace(tess::Vec2::ZERO)).y;
    const float labelHeight = label->getContentSize().height;
    const float height = getContentSize().height;
    const int halfRow = m_rowHeight / 2;
    const int value = m_labelValues[index];
    const float rows = static_cast<float>(kLabelCount * m_rowHeight);

    if (y < -labelHeight) {
        // A strip moving down recycles the label as soon as it is past the edge; otherwise it must
        // be half a row further. With rows of 100 and a label 40 high, the limits are -40 and -90.
        if (m_direction != kDown && !(y < -labelHeight - halfRow)) {
            return -1;
        }
        if (value != kNoValue) {
            // A label leaving the bottom reappears on top with a smaller value: 12 becomes 7, and
            // in a cycling range of 0 to 23, 3 becomes 22. At an end without cycling there is no
            // such value, so the label keeps its text and place for when the strip comes back.
            const int recycled = moveDown(value, kLabelCount);
            if (recycled != kNoValue) {
                showValue(index, recycled);
                label->setPositionY(label->getPositionY() + rows);
            }
        }
        return -1;
    }
    if (y > height) {
        if (m_direction != kUp && !(y > height + halfRow)) {
            return -1;
        }
        if (value != kNoValue) {
            const int recycled = moveUp(value, kLabelCount);
            if (recycled != kNoValue) {
                showValue(index, recycled);
                label->setPositionY(label->getPositionY() - rows);
            }
        }
        return -1;
    }
    if (height / 3 < y && y < 2 * height / 3) {
        if (value != kNoValue) {
            m_currentValue = value;
        }
        return 1;
    }
    return 0;
}

bool EditCellScrollView::onTouchBegan(tess::Touch* touch, tess::Event*) {
    const tess::Vec2 point = convertToNodeSpace(touch->getLocation());
    const tess::Size& size = getContentSize();
    if (point.x < 0 || point.x > size.width || point.y < 0 || point.y > size.height) {
        return false;
    }
    // The pending moveSpeed call is not cancelled, so a throw stopped by a touch that never
    // becomes a drag still ends in a snap.
    m_contentNode->stopAllActions(); // a throw in progress halts here
    return true;
}

void EditCellScrollView::onTouchMoved(tess::Touch* touch, tess::Event*) {
    const tess::Vec2 current = convertToNodeSpace(touch->getLocation());
    const tess::Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
    // Measured between two consecutive touch positions and cut to whole units: 5.9 does not start
    // a drag, 6 does. Once dragging, moves of any size pass.
    const int distance = static_cast<int>(current.getDistance(previous));
    const float dy = current.y - previous.y;
    if (!m_dragging) {
        if (distance <= kDragStartDistance) {
            return;
        }
        m_dragTime = 0;
        m_dragging = true;
        m_movedByPerson = true;
    }
    // A purely sideways move has dy 0 and counts as down. The last move before the release decides
    // the direction of a throw.
    m_direction = dy > 0 ? kUp : kDown;
    m_contentNode->setPositionY(m_contentNode->getPositionY() + dy);
}

void EditCellScrollView::onTouchEnded(tess::Touch*, tess::Event*) {
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    // The time grows in update, so a drag that begins and ends between two frames still has 0 and
    // just snaps.
    if (m_dragTime > 0 && m_dragTime < kThrowMaxDragTime) {
        const float distance = static_cast<float>(kThrowRows * m_rowHeight);
        const tess::Vec2 by(0, m_direction == kUp ? distance : -distance);
        m_contentNode->runAction(tess::MoveBy::create(kThrowSeconds, by));
        // The snap is timed to the length of the throw. Five whole rows do not change the
        // remainder to snap, and a throw past an end without cycling is clamped then.
        scheduleOnce(TESS_SCHEDULE_SELECTOR(EditCellScrollView::moveSpeed), kThrowSeconds);
        return;
    }
    settle();
}

void EditCellScrollView::onTouchCancelled(tess::Touch* touch, tess::Event* event) {
    onTouchEnded(touch, event);
}

void EditCellScrollView::moveSpeed(float) {
    settle();
}

void EditCellScrollView::settle() {
    const int offset = static_cast<int>(m_contentNode->getPositionY());
    if (!m_cycle && offset > m_upperBound) {
        m_currentValue = getMaxNumber();
        m_contentNode->setPositionY(m_upperBound);
    } else if (!m_cycle && offset < m_lowerBound) {
        m_currentValue = getMinNumber();
        m_contentNode->setPositionY(m_lowerBound);
    } else if (m_rowHeight > 0) {
        // The upper bound is a whole number of rows, so the remainder is the distance to a row
        // position. With bound 1300, rows of 100 and offset 130, 1170 % 100 is 70; being over half
        // a row it becomes -30, and the strip ends at 100.
        int snap = (static_cast<int>(m_upperBound) - offset) % m_rowHeight;
        if (snap > 0.5f * m_rowHeight) {
            snap = -(m_rowHeight - snap);
        }
        // Above the upper bound the remainder is negative: offset 1370 gives -70, which becomes 30
        // and leads to 1400.
        if (snap < 0 && -snap > 0.5f * m_rowHeight) {
            snap = m_rowHeight + snap;
        }
        m_contentNode->setPositionY(m_contentNode->getPositionY() + snap);
    }
    if (m_movedEndCallback) {
        // The snap may have brought another label into the middle band, so the current value is
        // refreshed before the callback reads it.
        updateLayout();
        retain(); // the callback may remove the column
        m_movedEndCallback(this);
        release();
    }
}
