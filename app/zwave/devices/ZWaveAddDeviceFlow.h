// The logic of the inclusion screen (ZWaveAddDevice), without widgets: it
// asks the controller to start inclusion (145), follows the controller's
// progress pushes (144 kinds 3, 4, 6, 7) and the new device's record (150),
// records the new device in the Z-Wave model, runs the 100-second time-out
// of the adding layout, picks the device's kind (product, then specific,
// then generic suggestions) and hands it to the new-device form, or offers
// the choice when there are several.
//
// Pushes count only from this screen's controller: "addrId" must be the
// controller's address id, and for a node-added push "data"."homeId" its
// home id. A device id the model already holds is not appended again. A
// record reply (150) is acted on only for the device being added.
//
// The answer to 145 comes to the flow alone; the pushes, the record
// replies (150, which the model asks for too) and the save replies (153)
// it hears through its host. The flow decides; its view (the screen)
// shows and navigates. Each state change logs one
// line "ZWaveAddDevice: <what>". Inclusion once asked is stopped (147)
// by the back action, by the time-out box however it ends, and, while it
// still runs, by the program's end (a window closed, a termination
// signal); a screen replaced by another page leaves without it. Main
// thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/common/ProgramEnd.h"
#include "app/net/Reply.h"
#include "app/zwave/controllers/ZWaveControllerScreen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zwave {

// One device kind: an icon id and the panels (model ids) it shows.
struct DeviceKind {
    uint32_t icon = 0;
    std::string name;
    std::vector<uint32_t> models;
};

// The kinds of a JSON array of {"icon", "name", "models"} (anything else: none).
std::vector<DeviceKind> deviceKinds(const MYJson::Value& list);

class ZWaveAddDeviceView {
public:
    virtual ~ZWaveAddDeviceView() = default;

    enum State : int {
        STATE_NONE = 0,
        STATE_LOADING = 2,
        STATE_LEARN = 3,
        STATE_FAILED = 4,
        STATE_ADDING = 5,
    };

    // Rebuilds the list for the state (its status text; for ADDING also the
    // turning picture); forgets an earlier turning picture.
    virtual void showState(State state) = 0;
    // The status text becomes " The device is being bound. " and a second
    // picture turns below it.
    virtual void showBinding() = 0;
    // Whether the ADDING layout's turning picture is on screen.
    [[nodiscard]] virtual bool spinnerShown() = 0;
    virtual void stopSpinner() = 0;
    // The choice list titled "RECOMMEND" (a tap calls chooseKind).
    virtual void showChoices(const std::vector<DeviceKind>& kinds) = 0;
    // Opens the new-device form with one kind (its name empty).
    virtual void openNewDeviceForm(uint32_t deviceId, const std::vector<uint32_t>& genericClasses,
                                   const DeviceKind& kind) = 0;
    // Opens a new settings screen of the controller.
    virtual void openControllerSettings() = 0;
};

class ZWaveAddDeviceFlow {
public:
    using State = ZWaveAddDeviceView::State;

    static constexpr float kTimeoutSeconds = 100;
    static constexpr const char* kTimeoutKey = "ActionOverTime";

    // The view shows and navigates; the host holds the overlay, boxes and
    // timers (the screen is both). Neither is owned.
    ZWaveAddDeviceFlow(ZWaveAddDeviceView& view, ControllerHost& host, uint32_t addrId, uint32_t homeId);

    // Entering: 145 to the controller; the busy overlay, or the 611 box.
    void start();
    // The "ActionOverTime" time-out.
    void timeout();
    // Back: 147 to the controller, then its settings.
    void back();
    // The screen has left the stage (another page in its place): the
    // inclusion is not stopped for it, nor at the program's end.
    void leftTheStage();
    // A row of the choice list was tapped.
    void chooseKind(size_t index);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] uint32_t deviceId() const { return m_deviceId; }
    [[nodiscard]] bool isGetManufacturer() const { return m_isGetManufacturer; }
    [[nodiscard]] bool isGameOver() const { return m_isGameOver; }
    [[nodiscard]] const std::vector<DeviceKind>& productKinds() const { return m_productUIList; }
    [[nodiscard]] const std::vector<DeviceKind>& specificKinds() const { return m_specificUIList; }
    [[nodiscard]] const std::vector<DeviceKind>& genericKinds() const { return m_genericUIList; }
    [[nodiscard]] const std::vector<uint32_t>& genericClasses() const { return m_genericList; }
    [[nodiscard]] uint32_t addrId() const { return m_addrId; }
    [[nodiscard]] uint32_t homeId() const { return m_homeId; }

private:
    // 147 to the controller (its answer is not awaited); the time-out box's
    // is owed to the next sign-in when the link cannot take it now. The
    // log says it stopped only when it went.
    static void stopInclusion(uint32_t addrId, bool owedIfDown);
    // The controller's settings, in this screen's place.
    void leave();
    void show(State state);
    void startReply(const netlink::Reply& reply);
    void push(const MYJson::Value& push);
    void progress(const MYJson::Value& data);
    void nodeAdded(const MYJson::Value& push);
    void manufacturer(const MYJson::Value& push);
    void deviceRecord(const MYJson::Value& reply);
    void deviceSaved(const MYJson::Value& reply);
    void choose();
    void handOff(const DeviceKind& kind);

    // From the start asked until the back action, the time-out box (whose
    // own work stops it) or the hand-off: the program's end stops the
    // running inclusion as the box would, so the controller is not left
    // open to any device.
    programend::OwedWork m_stopAtTheEnd;
    ZWaveAddDeviceView& m_view;
    ControllerHost& m_host;
    uint32_t m_addrId;
    uint32_t m_homeId;
    State m_state = ZWaveAddDeviceView::STATE_NONE;
    bool m_isGetManufacturer = false;
    bool m_isGameOver = false;
    uint32_t m_deviceId = 0;
    std::vector<DeviceKind> m_productUIList;
    std::vector<DeviceKind> m_specificUIList;
    std::vector<DeviceKind> m_genericUIList;
    std::vector<DeviceKind> m_choices; // the list the choice rows stand for
    std::vector<uint32_t> m_genericList;
    bool m_handedOff = false;
};

} // namespace zwave
