// PopListItem: the standard row of a pick list: one line of text on a
// nine-slice plate with a tick box in front of it.
//
// The row is as wide as the modal box (the design window's width - 80, or
// half of it in a window wider than high) and 70 high. It keeps a selected
// state that shows or hides the tick; it has no click handler of its own:
// a touch on it travels up to the enclosing list, which reports the pick.
//
// Main thread only. create gives null when the layout base cannot be set
// up; the setters do nothing on a child that is missing.
#pragma once

#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <string>

class PopListItem : public tess::ui::Layout {
public:
    static constexpr float kRowHeight = 70.0f;

    // A row showing text, unselected (autoreleased), or null.
    [[nodiscard]] static PopListItem* create(const std::string& text);

    bool init() override;
    // Builds the plate, the two tick boxes and the (empty) text.
    void loadLayout();

    // The row shows the text cut with "..." to the row's width; getString
    // gives it back whole, as it was picked.
    void setString(const std::string& text);
    std::string getString() const;

    // Shows the tick exactly while the state is true; an unchanged state
    // does nothing.
    void setSelStatus(bool state);
    bool getSelStatus() const { return m_selStatus; }
    void updateLayout();

    // Kept for the dialog kit's shape; nothing registers it.
    void buttonTouchEvent(tess::Ref* sender, tess::ui::Widget::TouchEventType type);

    tess::ui::Button* getBackgroundButton() const { return m_bgButton; }
    tess::ui::ImageView* getUnselectedImage() const { return m_unselectedImage; }
    tess::ui::ImageView* getSelectedImage() const { return m_selectedImage; }
    tess::ui::Text* getTextLabel() const { return m_textLabel; }

protected:
    PopListItem() = default;
    ~PopListItem() override;

private:
    tess::ui::Button* m_bgButton = nullptr;          // children of the row
    tess::ui::ImageView* m_unselectedImage = nullptr;
    tess::ui::ImageView* m_selectedImage = nullptr;
    tess::ui::Text* m_textLabel = nullptr;
    bool m_selStatus = false;
    std::string m_text; // as given, whole
};

// The width of the modal boxes and their rows for the current design
// window: its width - 80, or half its width when it is wider than high.
float popBoxWidth();
