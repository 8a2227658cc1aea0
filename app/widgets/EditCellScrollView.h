// EditCellScrollView: one drum-like column of a wheel picker. It shows a
// strip of values (numbers of a range, or the entries of a string list),
// three rows of it visible, with the value between two black lines being
// the current one. The user drags the strip; a drag shorter than 0.5 s
// throws it exactly five rows on in 0.5 s; every movement ends snapped so
// that one row stands in the middle band; with cycling the strip wraps at
// its ends, without it a release beyond an end clamps to that end.
//
// Values increase downwards. Five labels are recycled for any number of
// values: a label leaving one edge moves five rows to the other edge and
// takes the value five steps on. The per-frame update recycles labels and
// takes the current value from the label in the middle band.
//
// Use: create, loadLayout, setType, setNumber or pushbackString for each
// entry, updateData, then setCycle and setMovedEndCallback as wanted;
// setShowString followed by resetLayout jumps to another value.
//
// Main thread only. create gives null when the scroll view cannot
// initialise. The scroll view's own scrolling is not used.
#pragma once

#include "engine/ui/UIScrollView.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tess {
class LayerColor;
namespace ui {
class Text;
}
} // namespace tess

enum TextType : int {
    TEXT_TYPE_NONE = 0,   // nothing to show
    TEXT_TYPE_STRING = 1, // a string list
    TEXT_TYPE_NUMBER = 2, // an integer range
};

class EditCellScrollView : public tess::ui::ScrollView {
public:
    static constexpr int kLabelCount = 5;
    // A value that does not exist (beyond an end without cycling).
    static constexpr int kNoValue = -1;
    // A throw carries the strip this many rows in this many seconds.
    static constexpr int kThrowRows = 5;
    static constexpr float kThrowSeconds = 0.5f;
    // A drag is a throw when released sooner than this.
    static constexpr float kThrowMaxDragTime = 0.5f;
    // A first move of at most this many units does not start a drag.
    static constexpr int kDragStartDistance = 5;

    [[nodiscard]] static EditCellScrollView* create();

    ~EditCellScrollView() override;
    bool init() override;
    void update(float dt) override;
    // Its update lays the rows out and times a drag at every frame.
    [[nodiscard]] bool isUpdateIdle() const override { return false; }
    bool onTouchBegan(tess::Touch* touch, tess::Event* event) override;
    void onTouchMoved(tess::Touch* touch, tess::Event* event) override;
    void onTouchEnded(tess::Touch* touch, tess::Event* event) override;
    void onTouchCancelled(tess::Touch* touch, tess::Event* event) override;

    // Sets the size and the row height (a third of the height) and builds
    // the lines and labels; with values present, computes the bounds.
    void loadLayout(tess::Size size);

    void setType(TextType type) { m_type = type; }
    TextType getType() const { return m_type; }
    void setNumber(int current, int minimum, int maximum);
    void pushbackString(std::string text);
    // Stores a new current value; draws nothing.
    void setShowString(int value) { m_currentValue = value; }
    void setCycle(bool cycle) { m_cycle = cycle; }
    bool getCycle() const { return m_cycle; }

    // The current value for the list and range types, else 0.
    int getCurNumber() const;
    // A value's text: the list entry, or the number in at least two
    // digits ("" for kNoValue).
    std::string getCurString(int value) const;
    // The entry; "" and a log line for an index outside the list.
    std::string getStringByIndex(int index) const;
    int getTextNumber() const;
    int getMaxNumber() const;
    int getMinNumber() const;
    // The value that many steps before / after a value (wrapping once when
    // cycling), or kNoValue.
    int moveDown(int value, int steps) const;
    int moveUp(int value, int steps) const;

    // Fills the strip around the current value and computes the bounds.
    void updateData();
    // A fill, then the strip back to its home place.
    void resetLayout();
    // The recycling pass over the five labels.
    void updateLayout();
    // -1 beyond an edge (recycled when due), 1 in the middle band (the
    // current value follows the label), 0 otherwise.
    int checkCurIsVisable(tess::ui::Text* label);

    void setMovedEndCallback(std::function<void(tess::Ref*)> callback) { m_movedEndCallback = callback; }
    // The snap that ends a throw.
    void moveSpeed(float unused);

    // For tests and owners that draw around the column.
    tess::Node* getContentNode() const { return m_contentNode; }
    tess::ui::Text* getLabel(int index) const { return m_labels[index]; }
    int getLabelValue(int index) const { return m_labelValues[index]; }
    int getRowHeight() const { return m_rowHeight; }
    float getUpperBound() const { return m_upperBound; }
    float getLowerBound() const { return m_lowerBound; }
    bool isDragging() const { return m_dragging; }
    // Whether the person has dragged the strip since it was made.
    bool movedByPerson() const { return m_movedByPerson; }

protected:
    EditCellScrollView() = default;

private:
    int labelIndexOf(tess::ui::Text* label) const;
    void showValue(int labelIndex, int value);
    // The end of every movement: clamp or snap, then the callback.
    void settle();

    std::function<void(tess::Ref*)> m_movedEndCallback;
    bool m_movedByPerson = false;
    tess::LayerColor* m_upperLine = nullptr;
    tess::LayerColor* m_lowerLine = nullptr;
    tess::Node* m_contentNode = nullptr;
    std::array<tess::ui::Text*, kLabelCount> m_labels{};
    std::array<int, kLabelCount> m_labelValues{};  // kNoValue when empty
    std::array<tess::Vec2, kLabelCount> m_homes{}; // where loadLayout put them
    TextType m_type = TEXT_TYPE_NONE;
    std::vector<std::string> m_entries;
    int m_currentValue = 0;
    int m_minimum = 0;
    int m_maximum = 0;
    bool m_dragging = false;
    int m_direction = 0; // 0 none yet, 1 up, 2 down
    bool m_cycle = true;
    float m_upperBound = 0;
    float m_lowerBound = 0;
    int m_rowHeight = 0;
    float m_dragTime = 0;
};
