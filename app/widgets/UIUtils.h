// UIUtils: static layout helpers; never instantiated, no state.
//
// createLayout makes an empty layout of a size (a spacer, or the container
// of a group of rows); checkLayoutContextSize stacks a container's children
// from its top and sets its height to their sum, in whole units;
// cutStrByLength shortens a display text by whole UTF-8 characters and ends
// it with "..." so that it fits a width in a font (measured as system-font
// labels). The rest are ready-made pieces: a spinning busy image, an endless
// frame animation, a vertical list, a tinted button and two one-line edit
// box presets (plain and password) on a nine-slice background that give
// their size from the background when a side of the asked size is 0.
//
// Every function returns a new autoreleased object (or a string) that the
// caller adds to a parent; null when the object cannot be made (a missing
// image included). Main thread only.
#pragma once

#include "engine/2d/Sprite.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEditBox.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <limits>
#include <string>
#include <vector>

class UIUtils {
public:
    UIUtils() = delete;

    // What a field's placeholder is drawn in: a hint, not a value, so grey
    // on the light and the dark fields alike, whatever the text's colour.
    static constexpr tess::Color4B kPlaceholderColor{150, 150, 150, 255};

    [[nodiscard]] static tess::ui::Layout* createLayout(tess::Size size);
    // Re-stacks the node's children from the top (null is ignored).
    static void checkLayoutContextSize(tess::Node* node);
    static std::string cutStrByLength(std::string text, std::string fontName, int fontSize, float width);
    // Shortens what the text shows by whole characters, ending it with
    // "...", until it is at most width wide in its own font; a text that
    // fits is left as it is. For a text from outside kept inside its row.
    static void fitTextToWidth(tess::ui::Text* text, float width);
    // The room of a label that is not cut to a width (it wraps inside an
    // area of its own, or its width is fitted afterwards).
    static constexpr float kAnyWidth = std::numeric_limits<float>::infinity();
    // How a text from outside (a name, a server's value) goes on a label:
    // bounded first, then cut with "..." to at most room wide in the
    // label's own font. room is what the label's place leaves beside its
    // neighbours (below 0 counts as none).
    static void showFitted(tess::ui::Text* text, const std::string& whole, float room);
    // Whether the text's string, wrapped at the area's width, keeps inside
    // the area (no word wider than it, no more lines than it holds).
    [[nodiscard]] static bool wrapsWithin(tess::ui::Text* text, tess::Size area);
    // A text from outside in a text area of its own: shown whole (bounded)
    // when it wraps inside the area, else as one line fitted to its width.
    static void showWrappedOrFitted(tess::ui::Text* text, const std::string& whole, tess::Size area);
    // A row's name and value from outside, shown whole again (bounded) and
    // fitted between nameLeft and valueRight, half a margin apart.
    static void showNameAndValue(tess::ui::Text* name, const std::string& nameWhole, tess::ui::Text* value,
                                 const std::string& valueWhole, float nameLeft, float valueRight);
    // A text in the interface font at fontSize showing whole fitted to
    // room (null when it cannot be made).
    [[nodiscard]] static tess::ui::Text* createFittedText(const std::string& whole, float fontSize, float room);
    // A row's name, left-aligned at nameLeft, and its value, right-aligned
    // at valueRight, fitted so that neither runs over the other: the name
    // keeps at least half of the room when the value is wider.
    static void fitNameAndValue(tess::ui::Text* name, tess::ui::Text* value, float nameLeft, float valueRight,
                                float gap);
    // The width of the text drawn in the font at the size, in design units.
    [[nodiscard]] static float textWidth(const std::string& text, const std::string& fontName, int fontSize);

    // The image turning clockwise once a second for ever, at the window's
    // centre.
    [[nodiscard]] static tess::Sprite* createLoading(const char* image);
    // The images shown in turn, delay seconds each, for ever; null with
    // fewer than two images or when one cannot be loaded.
    [[nodiscard]] static tess::Sprite* createDelay(std::vector<std::string> images, float delay);
    // A vertical list of the rectangle's size at its origin, items centred
    // across and margin apart.
    [[nodiscard]] static tess::ui::ListView* createList(tess::Rect rect, float margin);
    [[nodiscard]] static tess::ui::EditBox* getNormalEditBox(tess::ui::EditBoxDelegate* delegate, std::string background,
                                                             std::string placeholder, tess::Size size, int fontSize);
    [[nodiscard]] static tess::ui::EditBox* getPasswordEditBox(tess::ui::EditBoxDelegate* delegate,
                                                               std::string background, std::string placeholder,
                                                               tess::Size size);
    [[nodiscard]] static tess::ui::Button* createButtonItem(std::string title, tess::Size size, tess::Color3B color,
                                                            tess::Color3B titleColor);
};
