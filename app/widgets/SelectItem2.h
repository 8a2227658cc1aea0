// SelectItem2: a tile of a given size with a background colour (stored,
// drawn transparent until the layout's opacity is raised), an icon and up
// to two centred text lines under it. It takes no taps and has no state.
//
// The widget pointers are non-owning; the updates do nothing when their
// widget is missing. createLayout returns an autoreleased tile, or null
// when the layout cannot be initialised. Main thread only.
#pragma once

#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <string>

class SelectItem2 : public tess::ui::Layout {
public:
    [[nodiscard]] static SelectItem2* createLayout(tess::Size size, const tess::Color3B& colour,
                                                   const std::string& icon, const std::string& text1,
                                                   const std::string& text2);
    ~SelectItem2() override = default;

    bool init(tess::Size size, const tess::Color3B& colour, const std::string& icon, const std::string& text1,
              const std::string& text2);
    void loadLayer() {}
    void updateBackGround(const tess::Color3B& colour);
    void updateIcon(const std::string& icon);
    void setIconScale(float scale);
    void updateText1(const std::string& text);
    void updateText2(const std::string& text);

    tess::ui::ImageView* getIcon() const { return m_icon; }
    tess::ui::Text* getText1() const { return m_text1; }
    tess::ui::Text* getText2() const { return m_text2; }

protected:
    SelectItem2() = default;
    using tess::ui::Layout::init;

    tess::ui::ImageView* m_icon = nullptr; // non-owning
    tess::ui::Text* m_text1 = nullptr;     // non-owning
    tess::ui::Text* m_text2 = nullptr;     // non-owning
};
