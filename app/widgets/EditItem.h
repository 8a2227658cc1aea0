// EditItem: a list row with an icon, a text and an arrow button at the
// right, between two thin separator lines. A tap on the arrow runs the set
// callback with the row; the delete callback is stored, and only
// deletebuttonCallback (bound to no widget) runs it. An empty text shows
// "Unknow".
//
// create returns an autoreleased row, or null when the layout cannot be
// initialised. Main thread only.
#pragma once

#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class EditItem : public tess::ui::Layout {
public:
    [[nodiscard]] static EditItem* create(tess::Size size, const std::string& text);
    ~EditItem() override = default;

    virtual bool init(tess::Size size, const std::string& text);
    void loadLayout();
    void setString(const std::string& text);
    std::string getString();
    void addsetClickCallback(const std::function<void(tess::Ref*)>& callback) { m_setCallback = callback; }
    void adddeleteClickCallback(const std::function<void(tess::Ref*)>& callback) { m_deleteCallback = callback; }
    void setbuttonCallback(tess::Ref* sender);
    void deletebuttonCallback(tess::Ref* sender);

    tess::ui::Button* getSetButton() const { return m_setButton; }
    tess::ui::Text* getText() const { return m_text; }

protected:
    EditItem() = default;
    using tess::ui::Layout::init;

    tess::ui::ImageView* m_icon = nullptr; // non-owning
    tess::ui::Text* m_text = nullptr;      // non-owning
    tess::ui::Button* m_setButton = nullptr; // non-owning
    std::function<void(tess::Ref*)> m_setCallback;
    std::function<void(tess::Ref*)> m_deleteCallback;
};
