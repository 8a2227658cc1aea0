// What the Z-Wave controller screens share (the controller list, a
// controller's settings with its reset, inclusion, exclusion and the
// invalid-device page).
//
// - ControllerHost: what a screen's logic asks of the screen around it: its
//   requests and the frames it hears, the busy overlay, the message box
//   with an optional close action, and the screen's named timers. The
//   screens implement it over their own ask and subscriptions (heard only
//   while the screen is on the stage), the widgets and their own node's
//   scheduler (so tests step the timers on the engine clock); headless
//   tests implement it with a recorder over the session seam.
// - controllerRequest, askController, sendToController: the requests of
//   these screens (written now, type 0, AES). A destination of 0, the id of
//   a controller or device record that is not there, is logged and never
//   sent: it counts as refused.
// - ZWaveControllerScreen: the frame of every such screen: a BaseLayout
//   with its title bar (title, back button bound to backCallback), a
//   vertical list below it, the host over the widgets, and the row and
//   spinner builders the layouts share.
//
// Main thread only. Screens are made by their create functions
// (autoreleased, null when init fails).
#pragma once

#include "app/net/Reply.h"
#include "app/net/Session.h"
#include "app/widgets/BaseLayout.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zwave {

// Seconds the busy overlay waits for a reply before its own box.
constexpr int kBusySeconds = 120;

constexpr const char* kEmptyBody = "{}";

// The text of a tag in the chosen language.
std::string controllerText(int tag);

class ControllerHost;

// One request of the controller screens (see the file comment).
[[nodiscard]] netlink::Request controllerRequest(uint8_t cmd, const std::string& payload, uint32_t destination);
// Sent by the host's request, its answer to onReply; false when refused
// (also for destination 0, with the style's "Cannot connect" box).
bool askController(ControllerHost& host, uint8_t cmd, const std::string& payload, uint32_t destination,
                   netlink::ReplyHandler onReply, const AskStyle& style = AskStyle());
// Sent with no answer awaited (the stop of inclusion and exclusion).
bool sendToController(uint8_t cmd, const std::string& payload, uint32_t destination);
// A box's own request to the controller, no answer awaited: sent now while
// the link is up and signed in, else owed to the next sign-in or dropped
// (Session::sendOrOwe); Dropped for destination 0, where nothing goes.
netlink::OwedRequest sendToControllerOrOwe(uint8_t cmd, const std::string& payload, uint32_t destination);

class ControllerHost {
public:
    virtual ~ControllerHost() = default;
    // Sends the request and hands its answer to onReply, the style's busy
    // overlay removed first; refused: the style's "Cannot connect" box and
    // false.
    virtual bool request(const netlink::Request& request, netlink::ReplyHandler onReply, const AskStyle& style) = 0;
    // As request, but an answer that `fits` turns down (the answer to
    // another asker of the same command) is passed by, the wait going on.
    virtual bool requestFor(const netlink::Request& request, std::function<bool(const netlink::Reply&)> fits,
                            netlink::ReplyHandler onReply, const AskStyle& style) = 0;
    // The frames of the command and type, for as long as the host lasts.
    virtual void hear(uint8_t cmd, uint8_t type, netlink::ReplyHandler handler) = 0;
    // ShowLoading(false, true, kBusySeconds) and HideLoading().
    virtual void showLoading() = 0;
    virtual void hideLoading() = 0;
    // showMessageBox(text, "", ...): closed (may be empty) runs when the box
    // closes, and only while the screen is still on the stage.
    virtual void showMessage(const std::string& text, std::function<void()> closed) = 0;
    // The same box with its own work (the box's close work): done once
    // however the box ends, closed or taken away unread, before closed; it
    // must not reach the screen, which may be gone.
    virtual void showMessageDoing(const std::string& text, std::function<void()> work,
                                  std::function<void()> closed) = 0;
    // A timer of the screen under key: once after seconds, or every seconds
    // until stopped; scheduling a key again replaces it.
    virtual void startTimer(const std::string& key, float seconds, bool repeat, std::function<void()> fire) = 0;
    virtual void stopTimer(const std::string& key) = 0;
    [[nodiscard]] virtual bool timerScheduled(const std::string& key) = 0;
};

class ZWaveControllerScreen : public BaseLayout, public ControllerHost {
public:
    tess::ui::ListView* getListView() const { return m_listView; }
    TopBar* getTopBar() const { return m_topBar; }

    // ControllerHost over the screen's ask and subscriptions (heard while it
    // is on the stage), the widgets and this node's scheduler.
    bool request(const netlink::Request& request, netlink::ReplyHandler onReply, const AskStyle& style) override;
    bool requestFor(const netlink::Request& request, std::function<bool(const netlink::Reply&)> fits,
                    netlink::ReplyHandler onReply, const AskStyle& style) override;
    void hear(uint8_t cmd, uint8_t type, netlink::ReplyHandler handler) override;
    void showLoading() override;
    void hideLoading() override;
    void showMessage(const std::string& text, std::function<void()> closed) override;
    void showMessageDoing(const std::string& text, std::function<void()> work,
                          std::function<void()> closed) override;
    void startTimer(const std::string& key, float seconds, bool repeat, std::function<void()> fire) override;
    void stopTimer(const std::string& key) override;
    [[nodiscard]] bool timerScheduled(const std::string& key) override;

protected:
    ZWaveControllerScreen() = default;
    ~ZWaveControllerScreen() override = default;

    // Content size, the title bar with the title at the top (the back button
    // at its left runs back), the list filling the rest. False only when
    // the layout base fails.
    [[nodiscard]] bool initFrame(tess::Size size, const std::string& title, const std::function<void()>& back);
    // The status row of the progress screens: a row of (list width, 100)
    // holding an empty text of size 30, 0.8 of the width wide, from 0.1 of
    // the width; appended to the list. The text, or null.
    tess::ui::Text* pushStatusRow();
    // The turning picture under the status rows: spacer, kProgressPicture
    // with "camera_loading_imperfect.png" turning once a second at its
    // centre (z-order and tag 10), spacer; appended to the list. The area,
    // or null; spinner (may be null) receives the turning picture.
    tess::ui::Layout* pushSpinnerArea(tess::ui::ImageView** spinner);
    // The area alone, for a container of the caller's (the reset page).
    tess::ui::Layout* makeSpinnerArea(tess::ui::ImageView** spinner, tess::ui::ImageView** picture);

    tess::ui::ListView* m_listView = nullptr; // child of the screen
};

// The layout sizes the progress screens share.
constexpr float kRowHeight = 100;
constexpr float kStatusFontSize = 30;
constexpr float kSpacerShare = 0.15f; // of the screen's height, above and below the picture
constexpr int kSpinnerTag = 10;
// The picture the turning arc runs over.
constexpr const char* kProgressPicture = "zwave_device/zwave_device_loading.png";

} // namespace zwave
