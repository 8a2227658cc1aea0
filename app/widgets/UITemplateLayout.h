// UITemplateLayout: the plain row of the list screens, created empty and
// filled once by one loader that sizes the row and places one, two or three
// texts in a fixed arrangement (left and right, centred, left, title with a
// subtitle, a tag in front of a text). A text wider than its loader's limit
// wraps and the row takes the wrapped height; after the loader the row's
// size is final, and the label setters change texts, colours and fonts
// without resizing it.
//
// CreateLine is the thin separator under nearly every list row; CreateLine2
// a plain coloured bar. UITemplateData is the name and value record the
// name/value loader and the edit rows carry.
//
// The label pointers are non-owning (the row's children); each is null
// unless the loader that ran made it, and setters aimed at a missing label
// do nothing (getters return ""). Factories return autoreleased rows, or
// null when the layout cannot be initialised. Main thread only.
#pragma once

#include "app/widgets/UIUtils.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"

#include <string>

class CustomText;

struct UITemplateData {
    std::string name;
    std::string value;
};

class UITemplateLayout : public tess::ui::Layout {
public:
    [[nodiscard]] static UITemplateLayout* create();
    [[nodiscard]] static UITemplateLayout* CreateLine(tess::Size size, const tess::Color3B& color,
                                                      unsigned char opacity, int indent);
    [[nodiscard]] static UITemplateLayout* CreateLine2(tess::Size size, const tess::Color3B& color,
                                                       unsigned char opacity);

    ~UITemplateLayout() override = default;
    bool init() override;

    // ---- loaders (one per row, on a row fresh from create) ----
    void loadLayout(tess::Size size, std::string left, std::string right, bool withButton);
    void loadLayout3(tess::Size size, std::string left, std::string right, bool withButton);
    void loadLayout(tess::Size size, UITemplateData data);
    void loadCenterLayout(tess::Size size, std::string text, int unused);
    void loadCenterLayout2(tess::Size size, std::string text, int fontSize);
    void loadCenterBGLayout(tess::Size size, std::string text, std::string bgImage);
    void loadTitleLayout(tess::Size size, std::string title, std::string subtitle, bool twoLines);
    void loadLeftTitleLayout(tess::Size size, std::string text, bool underline, int unused);
    void loadLeftLayout(tess::Size size, std::string text, int unused);
    void loadLeftLayout2(tess::Size size, std::string text, int unused);
    void loadLeftLayout3(tess::Size size, std::string text, int unused);
    void loadLeftLayout4(tess::Size size, std::string text, int offset);
    void loadLeftLayout5(tess::Size size, std::string text, int unused);
    void loadLeftTagLayout(tess::Size size, const std::string& tag, const std::string& text, int extraLines);

    // The click handler of the background button: does nothing.
    void showCallback(tess::Ref* sender);

    // ---- label access ----
    void setLeftLabel(std::string text);
    void setCenterLabel(std::string text);
    void setRightLabel(std::string text);
    std::string getLeftLabel();
    std::string getRightLabel();
    void setLeftLabelColor(tess::Color4B color);
    void setRightLabelColor(tess::Color4B color);
    void setLeftLabelColor(const tess::Color3B& color);
    void setRightLabelColor(const tess::Color3B& color);
    void setCenterLabelColor(const tess::Color3B& color);
    void setTextColor(const tess::Color3B& color);
    void setLeftLabelName(const std::string& name);
    void setRightLabelName(const std::string& name);
    void setCenterLabelName(const std::string& name);
    void setTextName(const std::string& name);
    void setLeftLabelSize(int size);
    void setRightLabelSize(int size);
    void setCenterLabelSize(int size);
    void setTextSize(int size);

    CustomText* getLeftLabelWidget() const { return m_leftLabel; }
    CustomText* getCenterLabelWidget() const { return m_centerLabel; }
    CustomText* getRightLabelWidget() const { return m_rightLabel; }
    tess::ui::Button* getButton() const { return m_button; }

protected:
    UITemplateLayout() = default;

    // The two-label rows: left and right texts at the given x positions.
    void loadTwoLabels(tess::Size size, const std::string& left, const std::string& right, float leftX,
                       float rightX, bool withButton);
    // The one centred text; wraps when its natural width exceeds the limit.
    void loadCenterText(const std::string& text, int fontSize, const tess::Color4B& color,
                        float wrapLimit, bool centreAlign);
    // The one-text rows at the left.
    void loadLeftText(tess::Size size, const std::string& text, int fontSize, const tess::Color4B& color,
                      float x, float wrapLimit, bool alwaysWrap);
    // Makes a stored label: anchor, text colour and position, then added.
    CustomText* makeLabel(const std::string& text, int fontSize, const tess::Vec2& anchor,
                          const tess::Color4B& color, const tess::Vec2& position);
    // Wraps the label at 0.9 of the row's width and gives the row its height.
    void wrapLabel(CustomText* label);
    // The two-label rows: the whole texts again, fitted so that neither
    // runs over the other or past the row's ends.
    void fitPair();
    // A text from outside on a one-text label: cut to room with "..." on a
    // one-line label, whole on a wrapped one (it wraps inside its area).
    static void showOnLabel(CustomText* label, const std::string& whole, float room);

    CustomText* m_leftLabel = nullptr;   // non-owning
    CustomText* m_centerLabel = nullptr; // non-owning
    CustomText* m_rightLabel = nullptr;  // non-owning
    tess::ui::Button* m_button = nullptr; // non-owning
    // What the left and right labels were given, whole.
    std::string m_leftWhole;
    std::string m_rightWhole;
    float m_pairLeft = 0.0f;    // where the two-label row's texts may stand
    float m_pairRight = -1.0f;  // < 0: not a two-label row
    float m_leftRoom = UIUtils::kAnyWidth;   // a one-line left label's room
    float m_centerRoom = UIUtils::kAnyWidth; // a one-line centred label's room
};
