// ItemButtonStd: a whole list row that is itself a button: the row
// background with a pressed look, a title clipped to its area, an optional
// icon at the left and an arrow at the right, reporting each click to one
// callback (an empty callback reports nothing).
//
// The icon and title pointers are non-owning. createItem returns an
// autoreleased row, or null when the button cannot be initialised. Main
// thread only.
#pragma once

#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class ItemButtonStd : public tess::ui::Button {
public:
    [[nodiscard]] static ItemButtonStd* createItem(const std::function<void(tess::Ref*)>& callback,
                                                   std::string title, std::string icon);
    [[nodiscard]] static ItemButtonStd* create();

    ~ItemButtonStd() override = default;
    bool init() override;

    void loadButton(const std::function<void(tess::Ref*)>& callback, std::string title, std::string icon);
    // Replaces the icon (or adds one) at (50, 50).
    void setIcon(std::string icon);
    void setTilte(std::string title);

    tess::ui::ImageView* getIcon() const { return m_icon; }
    tess::ui::Text* getTitle() const { return m_title; }

protected:
    ItemButtonStd() = default;
    using tess::ui::Button::init;

    tess::ui::ImageView* m_icon = nullptr; // non-owning
    tess::ui::Text* m_title = nullptr;     // non-owning
};
