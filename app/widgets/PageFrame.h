// PageFrame: the frame of a full page: its title bar, the buttons at the
// bar's ends and the list filling the page below the bar.
//
// One call builds what a page asks for, on a screen (BaseLayout's
// addPageFrame keeps the bar in m_topBar) or on a plain layout page:
// - the bar (TopBar: as wide as the window, fTopBarHeight high, the title
//   centred) just below the status bar, either by its lower-left corner at
//   (0, page height - fTopBarHeight - STATUS_BAR_HEIGHT), or, on a page
//   that lays its children out relatively, by a top-centre layout parameter
//   STATUS_BAR_HEIGHT below the page's top;
// - at the left the widget given, else the back button ("pub_back.png",
//   named "Back") when the frame has a back action, else nothing;
// - at the right the widget given (a Done button from barTextButton, an
//   icon from barImageButton), or nothing;
// - when asked, a vertical list at the page's origin, as wide as the page
//   and as high as the bar and the status bar leave of it.
//
// The page's content size must be set first. Everything is added to the
// page and owned by it through the node tree; the parts come back as plain
// pointers, null for a part that was not asked for or could not be made
// (no bar: no end widgets, and the list takes the page's height less the
// status bar). Main thread only.
#pragma once

#include "engine/math/Geometry.h"

#include <functional>
#include <string>
#include <utility>

class TopBar;
namespace tess {
class Ref;
namespace ui {
class Button;
class Layout;
class ListView;
class Widget;
} // namespace ui
} // namespace tess

namespace widgets {

using ClickAction = std::function<void(tess::Ref*)>;

enum class BarPlacement {
    PageTop,     // positioned by its lower-left corner
    RelativeTop, // by a relative layout parameter (the page's layout type is RELATIVE)
};

struct PageFrame {
    explicit PageFrame(std::string barTitle, ClickAction backAction = nullptr)
        : title(std::move(barTitle)), onBack(std::move(backAction)) {}

    std::string title;
    // The back button's click; empty: no back button.
    ClickAction onBack;
    // The widget at the left end in place of the back button.
    tess::ui::Widget* left = nullptr;
    // The widget at the right end.
    tess::ui::Widget* right = nullptr;
    // Whether a list goes below the bar.
    bool list = false;
    BarPlacement placement = BarPlacement::PageTop;
    // The bar's node name, and under relative placement its relative name
    // (for siblings placed against it); empty: none.
    std::string barName;
    int barZOrder = 0;
};

struct FrameParts {
    TopBar* bar = nullptr;
    tess::ui::ListView* list = nullptr;
};

// Adds the frame to page (null: nothing is made).
FrameParts addPageFrame(tess::ui::Layout* page, const PageFrame& frame);

// A button of one image for a bar end, calling onClick; null when the
// image cannot be loaded.
[[nodiscard]] tess::ui::Button* barImageButton(const std::string& image, ClickAction onClick,
                                               const std::string& name = "");
// A button whose title is all there is (the interface font at the large
// size), width wide and BUTTON_HIGHT high, calling onClick: Done, Logout.
[[nodiscard]] tess::ui::Button* barTextButton(const std::string& title, float width, ClickAction onClick,
                                              const std::string& name = "");

} // namespace widgets
