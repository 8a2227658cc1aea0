// The logic of the exclusion screen (ZWaveRemoveDevice), without widgets:
// it asks the controller to start removing a device (146), follows the
// controller's progress (144 kind 3, command 4) and the server's removal
// of the device (kind 5), which erases the device from the Z-Wave model,
// and runs the 30-second time-out of the removing layout.
//
// Pushes count only from this screen's controller ("addrId"). The time-out
// is cancelled when the state leaves REMOVING and when the removal comes;
// leaving from REMOVING after its time-out stops the controller (147),
// as leaving from the earlier states does, so it does not stay in removal
// mode.
//
// When the answer to 146 goes with the connection, 146 is not sent again:
// once signed in again (while the screen is shown) the flow reads the
// account's device list, which the model takes too, and tells what the
// server holds. A device of this controller that was there at the start and
// is gone is the removal, told as the server's removal push tells it; with
// none, the "Oops! Please Try Again." box says it failed (the server
// answered: it is not out of reach), unless the controller's progress has
// come meanwhile. A removal told either way is told once. The screen sends
// 146 only as it enters, and leaving ends the wait for its outcome, so no
// start of removal is pressed again while that outcome is unknown.
//
// The answer to 146 comes to the flow alone; the pushes it hears through
// its host. The flow decides; its view (the screen) shows and navigates. Each state
// change logs one line "ZWaveRemoveDevice: <what>". Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/Reply.h"
#include "app/zwave/controllers/ZWaveControllerScreen.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zwave {

class ZWaveRemoveDeviceView {
public:
    virtual ~ZWaveRemoveDeviceView() = default;

    enum State : int {
        STATE_NONE = 0,
        STATE_LOADING = 2,
        STATE_LEARN = 3,
        STATE_REMOVED = 4,
        STATE_REMOVING = 5,
    };

    // Rebuilds the list for the state (for REMOVING the turning picture
    // above the text); forgets an earlier turning picture.
    virtual void showState(State state) = 0;
    // Stops the turning picture, when one is shown.
    virtual void stopSpinner() = 0;
    virtual void openControllerSettings() = 0;
    virtual void openHome() = 0;
};

class ZWaveRemoveDeviceFlow {
public:
    using State = ZWaveRemoveDeviceView::State;

    static constexpr float kTimeoutSeconds = 30;
    static constexpr const char* kTimeoutKey = "pImperfect_StopAction";

    // The view shows and navigates; the host holds the overlay, boxes and
    // timers (the screen is both). Neither is owned.
    ZWaveRemoveDeviceFlow(ZWaveRemoveDeviceView& view, ControllerHost& host, uint32_t addrId, uint32_t homeId);

    // Entering: 146 to the controller; the busy overlay, or the 611 box.
    void start();
    void timeout();
    // Back: 147 unless the removal is under way or done, then the settings.
    void back();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool timedOut() const { return m_timedOut; }
    [[nodiscard]] uint32_t addrId() const { return m_addrId; }
    [[nodiscard]] uint32_t homeId() const { return m_homeId; }

private:
    void show(State state);
    void startReply(const netlink::Reply& reply);
    void push(const MYJson::Value& push);
    void removed(const MYJson::Value& push);
    // The read of the device list after a lost answer to 146, and its answer.
    [[nodiscard]] AskStyle startingStyle();
    void readBack();
    void readBackReply(const netlink::Reply& reply);

    ZWaveRemoveDeviceView& m_view;
    ControllerHost& m_host;
    uint32_t m_addrId;
    uint32_t m_homeId;
    State m_state = ZWaveRemoveDeviceView::STATE_NONE;
    bool m_timedOut = false;
    // The controller's devices in the model when 146 went (id, name).
    std::vector<std::pair<uint32_t, std::string>> m_devicesBefore;
    // The device whose removal was told (0: none yet).
    uint32_t m_toldRemoved = 0;
};

} // namespace zwave
