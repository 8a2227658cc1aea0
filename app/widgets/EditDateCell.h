// EditDateCell: holds one wheel column of the wheel time editor and
// forwards to it. Two image-less buttons above and below the column
// reserve no space and do nothing, so the column fills the cell.
//
// Every forwarding operation does nothing (and gives 0, "" or true for
// getCycle) until loadLayout has made the column. Main thread only.
#pragma once

#include "app/widgets/EditCellScrollView.h"
#include "engine/2d/Node.h"

#include <functional>
#include <string>

namespace tess::ui {
class Button;
}

class EditDateCell : public tess::Node {
public:
    [[nodiscard]] static EditDateCell* create();

    bool init() override;
    // Sets the size and builds the buttons and the column.
    void loadLayout(tess::Size size);

    void setType(TextType type);
    TextType getType() const;
    void setNumber(int current, int minimum, int maximum);
    void setCycle(bool cycle);
    bool getCycle() const;
    void pushbackString(std::string text);
    int getCurNumber() const;
    void setMovedEndCallback(std::function<void(tess::Ref*)> callback);
    // The column's fill.
    void updateLayout();
    // Jumps the column to the value.
    void setShowString(int value);
    // Turns the column's touch handling on or off.
    void setEnable(bool enable);
    // The text of the column's current value (the argument plays no part).
    std::string getCurString(int unused) const;

    // Whether the person has moved the column.
    bool movedByPerson() const { return m_column != nullptr && m_column->movedByPerson(); }

    EditCellScrollView* getScrollView() const { return m_column; }

protected:
    EditDateCell() = default;

private:
    tess::ui::Button* m_upperButton = nullptr;
    tess::ui::Button* m_lowerButton = nullptr;
    EditCellScrollView* m_column = nullptr;
};
