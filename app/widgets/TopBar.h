// TopBar: the title bar of a screen.
//
// A transparent strip as wide as the design window and fTopBarHeight (80)
// high, anchored at its lower-left corner, with a centred title in the
// interface font at the large size and room for one widget at each end:
// as a rule the back button at the left and an action button at the right.
// An end widget sits UI_MARGIN from the bar's edge, vertically centred,
// moved by the offset it was added with; adding another replaces it.
// The title (often a name from outside: a hub's, a camera's) is cut with
// "..." to the room the end widgets leave it about the centre, shown or
// hidden, and fitted again whenever the title or an end widget changes.
//
// The bar owns its title and end widgets through the node tree; the
// members are plain pointers. Main thread only. create gives null when the
// layout base cannot be set up; the other operations skip what is missing.
#pragma once

#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <string>

class TopBar : public tess::ui::Layout {
public:
    // create, then loadLayout(title) (autoreleased), or null.
    [[nodiscard]] static TopBar* createLayout(std::string title);
    // A bar without title (autoreleased), or null.
    [[nodiscard]] static TopBar* create();

    bool init() override;
    // Adds the centred title.
    void loadLayout(std::string title);
    // Only on a bar that has a title (made by createLayout).
    void setTitle(std::string text);

    // Replace the widget at that end (null leaves it empty); the old one is
    // removed with clean-up.
    void addRightButtion(tess::ui::Widget* widget, tess::Size offset);
    void addLeftButtion(tess::ui::Widget* widget, tess::Size offset);
    void setRightButtonVisiable(bool visible);
    void setLeftButtonVisiable(bool visible);
    // Switches the end widgets' touch off and on again, so that their
    // listeners are registered anew (after an overlay that swallowed
    // touches went away).
    void setButtonEnableTouch();

    tess::ui::Widget* getLeftButton() const { return m_leftButton; }
    tess::ui::Widget* getRightButton() const { return m_rightButton; }
    tess::ui::Text* getTitleText() const { return m_title; }

protected:
    TopBar() = default;
    ~TopBar() override = default;

private:
    // Removes the widget held in slot, stores the new one and places it at
    // x (before the offset).
    void placeEndWidget(tess::ui::Widget*& slot, tess::ui::Widget* widget, bool right, tess::Size offset);
    // Shows m_titleWhole cut to the width the end widgets leave about the
    // bar's centre.
    void fitTitle();

    tess::ui::Text* m_title = nullptr;         // children of the bar
    tess::ui::Widget* m_rightButton = nullptr;
    tess::ui::Widget* m_leftButton = nullptr;
    std::string m_titleWhole; // what the title was given
};
