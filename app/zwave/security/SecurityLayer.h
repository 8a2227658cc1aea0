// SecurityLayer: the security screen, where the user sees the alarm
// system's state and arms or disarms it. Under a title bar that names the
// state it shows, while disarmed, an "Arm Stay" and an "Arm Away" tile; in
// every other state one tile that shows the state and disarms when tapped
// (after an OK/Cancel question while armed or sounding an alarm; at once
// during an entry or exit delay). The page does not talk to the server: it
// reads the status name of the account's security state, sends through it,
// and is refreshed by it (UpdateState("SecurityLayer")) on every change.
//
// A tile that takes a new role (a state report turned "Arm Stay" into "Exit
// Delay") is marked as appeared, so the engine's double-click rule keeps
// the second click of a double click on "Arm Stay" from the exit delay's
// tile, which disarms without a question.
//
// The title bar holds the side-menu toggle at the left and the delay
// settings button at the right. Shown in the middle pane of the base
// scene as part type "SecurityLayer", name "Security".
//
// Main thread only; createLayout gives an autoreleased page, or null.
#pragma once

#include "app/widgets/BaseLayout.h"

#include <string>

class SecurityItem;
class TopBar;

class SecurityLayer : public BaseLayout {
public:
    [[nodiscard]] static SecurityLayer* createLayout(tess::Size size);

    ~SecurityLayer() override = default;
    bool init(tess::Size size);
    void loadLayer();
    void onEnter() override;

    // Shows the security state's current status name.
    void updateState() override;
    // Escape / the back key (after BaseLayout's boxes and overlays): the
    // side menu closes when it is open, otherwise the home page opens.
    void backCallback(tess::Ref* sender) override;
    void buttonCallback(tess::Ref* sender);
    void menuCallback(tess::Ref* sender);
    void settingCallback(tess::Ref* sender);

    SecurityItem* getFirstItem() const { return m_firstItem; }
    SecurityItem* getSecondItem() const { return m_secondItem; }
    TopBar* getTopBar() const { return m_topBar; }

protected:
    SecurityLayer() = default;

private:
    SecurityItem* m_firstItem = nullptr; // children of the page
    SecurityItem* m_secondItem = nullptr;
};
