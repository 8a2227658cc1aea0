// SecurityItem: the large square tile of the security screen: an icon with
// one or two lines of text under it. During an exit delay a small arrow
// slides back and forth beside the icon while icon and first line blink;
// during an entry delay or an alarm icon and first line blink. The tile
// knows nothing of the alarm state: the screen says what to show, makes
// the tile tappable and tells tiles apart by their node name.
//
// Layout of a tile of W x H (every element centred on its place): the icon
// at (W/2, 0.65 H), or (W/2, 0.5 H) without texts; one large first line at
// (W/2, 0.1 H), or with a second line two small ones at 0.3 H and 0.15 H;
// the arrow at (W/2 - 0.2 icon width, 0.65 H - 0.25 icon height), hidden.
// The tile's own background is transparent (the given colour, opacity 0).
//
// Main thread only; createLayout gives an autoreleased tile, or null.
#pragma once

#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <string>

class SecurityItem : public tess::ui::Layout {
public:
    // The arrow of the exit delay.
    static constexpr const char* kArrowImage = "icon-away-arrow.png";

    [[nodiscard]] static SecurityItem* createLayout(tess::Size size, tess::Color3B background,
                                                    const std::string& iconFile, const std::string& text1,
                                                    const std::string& text2);

    ~SecurityItem() override = default;
    bool init(tess::Size size, tess::Color3B background, const std::string& iconFile, const std::string& text1,
              const std::string& text2);
    void loadLayer() {}

    void updateBackGround(tess::Color3B color);
    void updateIcon(const std::string& file);
    void setIconScale(float scale);
    void updateText1(const std::string& text);
    void updateText2(const std::string& text);

    // The arrow turned 0 degrees (away) or 180 (stay) slides to and fro
    // while icon and first line blink, each for ever.
    void showExitDelay(bool isAway);
    void hideExitDelay();
    // Icon and first line blink for ever.
    void showEntryDelay();
    void hideEntryDelay();

    tess::ui::ImageView* getIcon() const { return m_icon; }
    tess::ui::ImageView* getArrow() const { return m_arrow; }
    tess::ui::Text* getText1() const { return m_text1; }
    tess::ui::Text* getText2() const { return m_text2; }
    const std::string& getIconFile() const { return m_iconFile; }

protected:
    SecurityItem() = default;

private:
    // Full opacity, then a fade to 0 and back in 0.5 s each, for ever.
    static void blink(tess::Node* node);
    static void stopBlinking(tess::Node* node);

    tess::ui::ImageView* m_icon = nullptr; // children of the tile
    tess::ui::ImageView* m_arrow = nullptr;
    tess::ui::Text* m_text1 = nullptr;
    tess::ui::Text* m_text2 = nullptr;
    std::string m_iconFile;
};
