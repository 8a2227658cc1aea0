// tess::ui::Text: the widget that shows one piece of text.
//
// It owns one label (a protected child kept for its whole life) and adds
// what the widget framework needs around it: a font that is a system font
// name or a TrueType file (a name that is an existing file is taken as one),
// a fixed text area, alignments, a text colour, label effects, an optional
// enlargement while pressed, and the sizing rule: a plain text is exactly
// as large as its label; with a custom size the label wraps inside that
// area and is scaled to fill it. The fitting happens at the next visit.
//
// Failure: nothing is reported; what a font that does not exist draws is
// up to the label. Main thread only.
#pragma once

#include "engine/2d/Label.h"
#include "engine/ui/UIWidget.h"

#include <string>

namespace tess {
namespace ui {

class Text : public Widget {
public:
    enum class Type : int32_t { SYSTEM = 0, TTF = 1 };

    // Autoreleased, or null when the init fails.
    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
    static Ref* createInstance();

    // "Label", as the class-name tools know it.
    std::string getDescription() const override;
    bool init() override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    // A new, empty control of this class, and the copy of this class's own
    // settings from another one (anything that is not of this class is ignored).
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // The text measured without the custom size's limits.
    virtual Size getAutoRenderSize();
    // Font name, then size, then text: a TrueType file is configured with
    // the stored size first, then resized.
    virtual bool init(const std::string& textContent, const std::string& fontName, float fontSize);

    // Unchanged text does nothing.
    void setString(const std::string& text);
    const std::string& getString() const;
    ssize_t getStringLength() const;

    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    Type getType() const { return _type; }

    // A zero dimension leaves that axis unlimited.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTextColor(const Color4B color);
    const Color4B& getTextColor() const;

    void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& outlineColor, int outlineSize = 1);
    // TrueType texts only.
    void enableGlow(const Color4B& glowColor);
    void disableEffect();
    void disableEffect(LabelEffect effect);

    // The label grows by the pressed offset while the widget is pressed.
    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

protected:
    Text() = default;
    ~Text() override = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;

    void labelScaleChangedWithSize();
    // The label's extent may have changed: the widget follows it.
    void updateSizeFromLabel();

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    float _fontSize = 10.0f;
    float _onSelectedScaleOffset = 0.5f;
    Label* _labelRenderer = nullptr; // a protected child
    bool _labelRendererAdaptDirty = true;
    Type _type = Type::SYSTEM;
};

} // namespace ui
} // namespace tess
