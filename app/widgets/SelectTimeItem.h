// SelectTimeItem: one interval of the time-lapse picker, a square with an
// unselected icon, a selected icon over it (shown only while selected), a
// label and an image-less button over the whole item that reports clicks.
//
// Main thread only. createItem gives null when the layout cannot
// initialise.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>
#include <string>

namespace tess::ui {
class Button;
class ImageView;
class Text;
} // namespace tess::ui

class SelectTimeItem : public tess::ui::Layout {
public:
    [[nodiscard]] static SelectTimeItem* createItem(tess::Size size, std::string text);

    using tess::ui::Layout::init;
    virtual bool init(tess::Size size, std::string text);

    // Called with the item on each click.
    void addButtonCallback(const std::function<void(tess::Ref*)>& callback) { m_clickCallback = callback; }
    // Shows the selected icon exactly while selected.
    void setSelStatus(bool selected);
    bool getSelStatus() const { return m_selected; }
    // The click area's handler; the callback may remove the item.
    void buttonTouchEvent(tess::Ref* sender);

    tess::ui::Button* getClickArea() const { return m_clickArea; }
    tess::ui::ImageView* getSelectedIcon() const { return m_selectedIcon; }
    tess::ui::Text* getLabel() const { return m_label; }

protected:
    SelectTimeItem() = default;

private:
    tess::ui::Button* m_clickArea = nullptr;
    std::function<void(tess::Ref*)> m_clickCallback;
    tess::ui::ImageView* m_unselectedIcon = nullptr;
    tess::ui::ImageView* m_selectedIcon = nullptr;
    tess::ui::Text* m_label = nullptr;
    bool m_selected = false;
};
