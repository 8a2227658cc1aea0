// MenuLayer: the viewer's side menu, a scrolling list of thirteen rows in
// the base scene's left pane.
//
// Made anew at every opening (the home and security pages' menu buttons,
// at the size (fMenuLayerWidth, window height)) and built when it enters
// the stage, so the rows reflect the account at that moment: the eighth row
// is "Accounts" for a user whose role is exactly "admin" and "Contact" for
// everyone else. A tap on a row builds its page at the window size and
// puts it into the middle pane (closing the menu), "Chat" opens the
// community page in the browser instead, and the tap then slides the
// middle pane home. A row takes a single press: the second press of a
// double click opens nothing again. Pages of areas not built yet come from the shell
// registry and are null until registered: a tap on such a row changes
// nothing (the menu stays open over the page it covers) and is logged.
//
// The menu sends nothing and listens to no server frame, except its
// sign-out operation, which no row calls.
//
// Main thread only. create gives null when the layout cannot be set up.
#pragma once

#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"

#include <functional>
#include <string>
#include <vector>

// The menu button of the home and security pages: with the side menu open,
// closes it, names the button "hide" and slides the page back; otherwise
// opens a new menu in the left pane, names the button "hideTwo" and slides
// the page aside. A null button is not renamed.
void toggleSideMenu(tess::Node* button);

class MenuLayer : public tess::ui::Layout {
public:
    struct t_MenuItem {
        std::string icon;
        std::string text;
        std::string name;
    };

    static constexpr float kRowWidthShare = 0.38f; // of the window, the default size
    static constexpr float kRowHeight = 100.0f;
    static constexpr float kHeaderHeight = 40.0f;
    static constexpr float kFooterHeight = 100.0f;
    static constexpr float kLevelIndent = 0.06f;   // of the row width per level

    static MenuLayer* create();
    static MenuLayer* create(tess::Size size);
    static tess::Scene* createScene();

    ~MenuLayer() override = default;
    bool init() override;
    void onEnter() override;

    void loadLayer(tess::Size size);
    tess::ui::Button* createMenuItemButton(const std::function<void(tess::Ref*)>& callback, tess::Size size,
                                           const std::string& icon, const std::string& text,
                                           const std::string& name, int level);
    void clickEvent(tess::Ref* sender);
    void signoutCallback(tess::Ref* sender);

    // The rows for a user role, in order.
    static std::vector<t_MenuItem> menuItems(const std::string& role);

    tess::Size getMenuSize() const { return menuSize; }

private:
    tess::Size menuSize;
};
