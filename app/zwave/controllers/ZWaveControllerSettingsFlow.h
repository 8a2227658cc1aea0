// The logic of a controller's settings screen (ZWaveControllerSettings),
// without widgets: the reachability check on entering (4), network update
// (156) and discovery (162), the stop replies (147), and the controller
// reset: the account password checked by the server (125), the reset
// command to the hub (148) and the 120-second count-down to the home page,
// which the hub's good answer to the reset ends at once.
//
// Each request's answer goes to the flow alone, through its host, and only
// the answer to a request of its own counts (4 is also the camera mode
// query of other screens): Reset stays disabled while the password is
// checked, so the hub never gets two resets and the count-down page is
// built once. The stop that inclusion and exclusion send as they leave for
// this screen is heard: its answer ends the busy overlay. A reset that
// cannot be sent, and a password check that cannot be sent or whose answer
// never comes (the connection it went out on left, or its time passed),
// show the "Cannot connect" box and leave the password form in place,
// taking Reset again.
//
// The password is only sent (inside the AES frame); it is never kept or
// logged. Each state change logs one line "ZWaveControllerSettings: ...".
// Main thread only.
#pragma once

#include "app/net/Reply.h"
#include "app/zwave/controllers/ZWaveControllerScreen.h"

#include <cstdint>
#include <string>

namespace zwave {

class ZWaveControllerSettingsView {
public:
    virtual ~ZWaveControllerSettingsView() = default;

    // The five action rows.
    virtual void showRows() = 0;
    // Whether the password form's Reset button takes taps.
    virtual void setResetEnabled(bool enabled) = 0;
    // The reset page with its count-down label at seconds.
    virtual void showResetPage(int seconds) = 0;
    virtual void setCountdown(int seconds) = 0;
    // Stops the reset page's turning picture.
    virtual void stopResetSpinner() = 0;
    virtual void openHome() = 0;
};

class ZWaveControllerSettingsFlow {
public:
    enum class Phase { Checking, Rows, Password, Resetting };

    static constexpr int kCountdownSeconds = 120;
    static constexpr const char* kCountdownKey = "endTime";

    // The view shows and navigates; the host holds the overlay, boxes and
    // timers (the screen is both). Neither is owned.
    ZWaveControllerSettingsFlow(ZWaveControllerSettingsView& view, ControllerHost& host, uint32_t addrId, uint32_t homeId);

    // Entering: the check (4) to the server.
    void start();
    // The "update" and "Discovery" rows.
    void update();
    void discovery();
    // The "reset" row has replaced the rows with the password form.
    void passwordFormShown();
    // OK in the confirmation box: the password to check (already trimmed;
    // empty sends nothing).
    void confirmReset(const std::string& password);
    // The count-down's one-second tick and the "skip" button.
    void tick();
    void skip();

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] int countdown() const { return m_countdown; }
    [[nodiscard]] bool verifying() const { return m_verifyPending; }
    [[nodiscard]] uint32_t addrId() const { return m_addrId; }
    [[nodiscard]] uint32_t homeId() const { return m_homeId; }

private:
    // A command carried out by the hub: the busy overlay, or the 611 box;
    // its answer: the log line "<answered> answered" and the box of `done`
    // or of `failed`.
    void hubCommand(uint8_t cmd, const char* answered, int done, int failed);
    void checkReply(const netlink::Reply& reply);
    void passwordReply(const netlink::Reply& reply);
    // The check ended without its answer: the "Cannot connect" box, the
    // form taking Reset again.
    void passwordUnanswered();
    void resetReply(const netlink::Reply& reply);
    void endCountdown();

    ZWaveControllerSettingsView& m_view;
    ControllerHost& m_host;
    uint32_t m_addrId;
    uint32_t m_homeId;
    Phase m_phase = Phase::Checking;
    bool m_verifyPending = false;
    int m_countdown = kCountdownSeconds;
};

} // namespace zwave
