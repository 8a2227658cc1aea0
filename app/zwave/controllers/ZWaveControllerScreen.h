// What the Z-Wave controller screens share (the controller list, a
// controller's settings with its reset, inclusion, exclusion and the
// invalid-device page).
//
// - ControllerHost: what a screen's logic asks of the screen around it: the
//   busy overlay, the message box with an optional close action, and the
//   screen's named timers. The screens implement it over the widgets and
//   their own node's scheduler (so tests step the timers on the engine
//   clock); headless tests implement it with a recorder.
// - sendToController: the one send of these screens, through the session
//   seam (written now, type 0 request, AES): false when the link refuses
//   the frame, and also when the destination is 0, the id of a controller
//   or device record that is not there, which is logged and never sent.
// - ZWaveControllerScreen: the frame of every such screen: a BaseLayout
//   with its title bar (title, back button bound to backCallback), a
//   vertical list below it, the server-frame bus of the session joined from
//   onEnter to onExit, the host over the widgets, and the row and spinner
//   builders the layouts share.
//
// Main thread only. Screens are made by their create functions
// (autoreleased, null when init fails).
#pragma once

#include "app/net/EventCustonServerFrame.h"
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

// Text tags the controller screens share.
constexpr int kTextZWaveHub = 498;        // "ZWAVE HUB"
constexpr int kTextOffline = 431;         // "Your Camera/Z-Wave controller may be offline!"
constexpr int kTextCannotConnect = 611;   // "Cannot connect to server. Please try again Later!"

constexpr const char* kEmptyBody = "{}";

// The text of a tag in the chosen language.
std::string controllerText(int tag);

// One request of the controller screens (see the file comment).
[[nodiscard]] bool sendToController(uint8_t cmd, const std::string& payload, uint32_t destination);

// The payload's "status" read as an integer is 1 (anything unparsable is not).
[[nodiscard]] bool replyOk(const EventCustonServerFrame& frame);

class ControllerHost {
public:
    virtual ~ControllerHost() = default;
    // ShowLoading(false, true, kBusySeconds) and HideLoading().
    virtual void showLoading() = 0;
    virtual void hideLoading() = 0;
    // showMessageBox(text, "", ...): closed (may be empty) runs when the box
    // closes, and only while the screen is still on the stage.
    virtual void showMessage(const std::string& text, std::function<void()> closed) = 0;
    // A timer of the screen under key: once after seconds, or every seconds
    // until stopped; scheduling a key again replaces it.
    virtual void startTimer(const std::string& key, float seconds, bool repeat, std::function<void()> fire) = 0;
    virtual void stopTimer(const std::string& key) = 0;
    [[nodiscard]] virtual bool timerScheduled(const std::string& key) = 0;
};

class ZWaveControllerScreen : public BaseLayout, public qel::EventCustomDelegate, public ControllerHost {
public:
    void onEnter() override;
    void onExit() override;

    tess::ui::ListView* getListView() const { return m_listView; }
    TopBar* getTopBar() const { return m_topBar; }

    // ControllerHost over the widgets and this node's scheduler.
    void showLoading() override;
    void hideLoading() override;
    void showMessage(const std::string& text, std::function<void()> closed) override;
    void startTimer(const std::string& key, float seconds, bool repeat, std::function<void()> fire) override;
    void stopTimer(const std::string& key) override;
    [[nodiscard]] bool timerScheduled(const std::string& key) override;

protected:
    ZWaveControllerScreen() = default;
    ~ZWaveControllerScreen() override;

    // Content size, the title bar with the title at the top (the back button
    // at its left runs back), the list filling the rest. False only when
    // the layout base fails.
    [[nodiscard]] bool initFrame(tess::Size size, const std::string& title, const std::function<void()>& back);
    // The joined bus hands frames here (onServerFrameEvent of the screens).
    void onServerFrameEvent(EventCustonServerFrame* frame) override = 0;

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

private:
    bool m_listening = false;
};

// The layout sizes the progress screens share.
constexpr float kRowHeight = 100;
constexpr float kStatusFontSize = 30;
constexpr float kSpacerShare = 0.15f; // of the screen's height, above and below the picture
constexpr int kSpinnerTag = 10;
// The picture the turning arc runs over.
constexpr const char* kProgressPicture = "zwave_device/zwave_device_loading.png";

} // namespace zwave
