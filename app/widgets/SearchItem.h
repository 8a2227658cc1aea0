// SearchItem: one row of the filterable search list: a button over the
// whole row that reports taps, an unselected mark, a selected mark over it
// (shown only while the row is selected) and the row's text.
//
// Main thread only. create gives null when the layout cannot initialise.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>
#include <string>

namespace tess::ui {
class Button;
class ImageView;
class Text;
} // namespace tess::ui

class SearchItem : public tess::ui::Layout {
public:
    [[nodiscard]] static SearchItem* create(tess::Size size, const std::string& text);

    using tess::ui::Layout::init;
    virtual bool init(tess::Size size);

    void setString(const std::string& text);
    // "" when the row has no text object.
    std::string getString() const;
    // Shows the selected mark exactly while selected.
    void setSelStatus(bool selected);
    bool getSelStatus() const { return m_selected; }
    // Called with the row when its button is clicked.
    void addButtonCallback(const std::function<void(tess::Ref*)>& callback) { m_callback = callback; }
    void buttonCallback(tess::Ref* sender);

    tess::ui::Button* getButton() const { return m_button; }
    tess::ui::ImageView* getSelectedMark() const { return m_selectedMark; }

protected:
    SearchItem() = default;

private:
    tess::ui::Button* m_button = nullptr;
    tess::ui::ImageView* m_unselectedMark = nullptr;
    tess::ui::ImageView* m_selectedMark = nullptr;
    tess::ui::Text* m_text = nullptr;
    bool m_selected = false;
    std::function<void(tess::Ref*)> m_callback;
};
