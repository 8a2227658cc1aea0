// ChangeMode: the mode chooser, where the user decides what this computer
// is for the account: the viewer app (mode 1), a camera of the account
// (mode 2) or a hub of its LAN cameras (mode 3). Three large mode buttons,
// each followed by a short explanation, under a title bar and the logo.
//
// Two forms, told apart by the type:
//   1  createScene(): a scene of its own while nobody is signed in. A mode
//      button records the mode for the next sign-in and opens the sign-in
//      scene; nothing is sent.
//   0  create(size): a page while signed in, which the caller puts alone
//      in a new scene. A mode button asks the server to switch the account
//      (command 19, AES) under the busy overlay; the confirmation opens the
//      mode's start screen (camera mode, the hub screen or the viewer's
//      home page). Its title bar carries a Logout button (command 29, then
//      the type-1 scene).
// Both forms handle the network errors (command 0) while on the stage.
// Escape closes what lies over the chooser (the screen base's back
// handling), then asks whether to end the program.
//
// Listens to the whole server-frame bus from onEnter to onExit (and never
// after its destructor): every frame, whatever its command, takes the busy
// overlay down, so the chooser hears them all rather than its commands'. Main thread only. The factories give null when the
// layout cannot be set up.
#pragma once

#include "app/net/EventCustonServerFrame.h"
#include "app/net/Reply.h"
#include "app/signin/LoginScene.h"
#include "app/widgets/BaseLayout.h"
#include "engine/ui/UIButton.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tess {
class Scene;
}
class TopBar;

class ChangeMode : public BaseLayout, public qel::EventCustomDelegate {
public:
    enum Type : int32_t { TYPE_SIGNED_IN = 0, TYPE_SIGNED_OUT = 1 };

    static constexpr int kBusySeconds = 120;
    static constexpr float kLogoutWidth = 120.0f;

    // A new scene holding a type-1 chooser laid out for WINSIZE.
    static tess::Scene* createScene();
    // Allocated and initialised (type 1, nothing built), autoreleased.
    static ChangeMode* create();
    // A type-0 chooser laid out for size, autoreleased; the caller adds it.
    static ChangeMode* create(tess::Size size);

    ~ChangeMode() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onServerFrameEvent(EventCustonServerFrame* frame) override;
    // Escape, after what lies over the chooser: the chooser leads nowhere
    // back (it is the start of a mode), so it asks, as the mode's start
    // screens do, whether to end the program.
    void backCallback(tess::Ref* sender) override;

    void loadLayer(tess::Size size);
    void logoutCallback(tess::Ref* sender);

    // One explanation block: a plain layout of size holding text wrapped
    // in it (the one-field input page's note block).
    static tess::ui::Layout* createModeExplain(std::string text, tess::Size size);

    Type getType() const { return m_type; }
    TopBar* getTopBar() const { return m_topBar; }
    // The mode buttons in the order shown (viewer, camera, hub); null
    // before loadLayer.
    tess::ui::Button* getModeButton(int index) const;

protected:
    ChangeMode() = default;

private:
    void onModeReply(const netlink::Reply& reply);
    void onNetError(const netlink::Reply& reply);

    Type m_type = TYPE_SIGNED_OUT;
    tess::ui::Button* m_modeButtons[3] = {nullptr, nullptr, nullptr}; // children
    // The screen on the whole bus while it is on the stage: any frame takes
    // its busy overlay down.
    netlink::Subscription m_hearing;
};

// One mode button: "Login_Login_button.png" with the icon at its left, the
// title beside it and an arrow at its right; callback is its click.
tess::ui::Button* createModeButton(std::string icon, std::string title,
                                   const std::function<void(tess::Ref*)>& callback);

// A mode button's action: type 1 records the mode for the sign-in and
// opens the sign-in scene; type 0 asks the server for modes 1 to 3.
void ChangeModeCallback(ChangeMode::Type type, LoginScene::Mode mode);
