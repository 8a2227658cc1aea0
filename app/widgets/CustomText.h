// CustomText: a text widget whose text area can take its height from its own
// wrapped content. The caller fixes the width of the area; with auto height
// on, the text measures how tall its string is when wrapped at that width
// (with a throwaway TrueType label of its string, font, size and
// alignments) and takes that height.
//
// The three setters below are new virtual operations: through a
// CustomText* they measure again; through a plain tess::ui::Text* the base
// behaviour runs. A change of the string measures nothing: set the area
// again or call autoSize().
//
// Main thread only. create returns null when the text cannot be made.
#pragma once

#include "engine/ui/UIText.h"

#include <string>

class CustomText : public tess::ui::Text {
public:
    [[nodiscard]] static CustomText* create(const std::string& text, const std::string& fontName, int fontSize);

    // Stores the flag, then measures again (autoSize).
    void setAutoHeight(bool autoHeight);
    bool isAutoHeight() const { return m_autoHeight; }

    // With auto height on, the height of the size is replaced by the
    // measured height at its width.
    virtual void setTextAreaSize(const tess::Size& size);
    virtual void setFontName(const std::string& name);
    virtual void setFontSize(int size);

    // The height the current string needs wrapped at the width (0 when the
    // font cannot be loaded).
    float getAutoHeight(float width);
    // Measures again at the current area's width, when auto height is on
    // and that width is above 0.
    void autoSize();
    // Lays the inner label out in the size, stops content adaptation and
    // takes the label's resulting size as the text area.
    void setTextSize(tess::Size size);

protected:
    CustomText() = default;
    ~CustomText() override = default;

    bool m_autoHeight = false;
};
