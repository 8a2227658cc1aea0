// BGTextLayout: a text on a nine-slice background, the heading strip of a
// group of rows. Six factories build six variants through one sequence;
// they differ in the background image and tint, the starting sizes, the
// wrap limit, how a wrapped text is measured and where it starts. The text
// is measured once, when the block is built: a text wider than the limit
// wraps, the background grows to its height and (except in the sixth
// variant) the block too. Nothing is measured again later.
//
// The text is a child of the background, the background of the block; the
// pointers are non-owning. Factories return an autoreleased block, or null
// when the layout cannot be initialised. Main thread only.
#pragma once

#include "app/widgets/UIUtils.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <string>

class BGTextLayout : public tess::ui::Layout {
public:
    [[nodiscard]] static BGTextLayout* create(tess::Size size, std::string bgImage, unsigned char opacity,
                                              std::string text, int fontSize, int extraHeight);
    [[nodiscard]] static BGTextLayout* create2(tess::Size size, std::string bgImage, unsigned char opacity,
                                               std::string text, int fontSize, int extraHeight);
    [[nodiscard]] static BGTextLayout* create3(tess::Size size, std::string bgImage, unsigned char opacity,
                                               std::string text, int fontSize, int extraHeight);
    [[nodiscard]] static BGTextLayout* create4(tess::Size size, tess::Color3B color, unsigned char opacity,
                                               std::string text, int fontSize, int extraHeight);
    [[nodiscard]] static BGTextLayout* create5(tess::Size size, tess::Color3B color, unsigned char opacity,
                                               std::string text, int fontSize, int extraHeight);
    [[nodiscard]] static BGTextLayout* create6(tess::Size size, tess::Color3B color, unsigned char opacity,
                                               std::string text, int fontSize, int extraHeight);

    ~BGTextLayout() override = default;
    bool init() override;

    void loadLayout(tess::Size size, std::string bgImage, unsigned char opacity, std::string text, int fontSize,
                    int extraHeight);
    void loadLayout2(tess::Size size, std::string bgImage, unsigned char opacity, std::string text, int fontSize,
                     int extraHeight);
    void loadLayout3(tess::Size size, std::string bgImage, unsigned char opacity, std::string text, int fontSize,
                     int extraHeight);
    void loadLayout4(tess::Size size, tess::Color3B color, unsigned char opacity, std::string text, int fontSize,
                     int extraHeight);
    void loadLayout5(tess::Size size, tess::Color3B color, unsigned char opacity, std::string text, int fontSize,
                     int extraHeight);
    void loadLayout6(tess::Size size, tess::Color3B color, unsigned char opacity, std::string text, int fontSize,
                     int extraHeight);

    void setErrorText(std::string text);
    void showErrorView();
    void hideErrorView();
    void setTextName(const std::string& name);

    tess::ui::ImageView* getBackground() const { return m_bgImage; }
    tess::ui::Text* getText() const { return m_text; }

protected:
    BGTextLayout() = default;

    enum class Variant { Lines, SystemMeasure, Narrowing, Tinted, TintedAtFour, TintedFixedBlock };
    void build(Variant variant, tess::Size size, const std::string& bgImage, const tess::Color3B* tint,
               unsigned char opacity, const std::string& text, int fontSize, int extraHeight);

    tess::ui::ImageView* m_bgImage = nullptr; // non-owning
    tess::ui::Text* m_text = nullptr;         // non-owning, a child of the background
    float m_oneLineRoom = UIUtils::kAnyWidth; // a one-line text's room on its plate
};
