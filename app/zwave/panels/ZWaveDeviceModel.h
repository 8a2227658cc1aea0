// The control panels of a Z-Wave device's screen (ZWaveDeviceView): one
// panel per model id of the device's "models" list, stacked in that order.
//
// ZWaveDeviceModel is the abstract panel: a layout 0.9 x WIN_WIDTH wide (its
// height is the panel's own). It holds the device's ids (m_deviceId, m_addrId
// the hub's address id, m_homeId, m_nodeId), which each panel copies from the
// device record in its loadModel. From onEnter to onExit a panel watches the
// Z-Wave model, which hands it each value-change push (144, "type" 2) once
// stored; it takes those of its own device (the hub's "addrId", "homeId" and
// "nodeId") and addresses (onValuePush), redraws and logs one line. For the
// same time it subscribes to the replies to 152 (onSetReply). A panel that changes values sends the set-value command 152
//   {"classId","deviceId","index","instance","nodeId","value"}
// with crypto 254, to the hub's address id or to the server, as its family
// says, and logs one line, and shows the busy overlay until a reply to 152
// or the push of the value it set at its address, whichever comes first
// (120 s at most, then "Oops! Please Try Again."); its look changes only
// when the push arrives. A refused send shows "Cannot connect to
// server..." (611). Panels that take
// the reply to 152 take every one, whoever sent it: it hides the busy
// overlay and, unless "status" is 1, shows "Your Camera/Z-Wave controller
// may be offline!" (431). A push or "data" that is not an object is no push
// for any panel.
//
// The factory (getZWaveDeviceModel, defined with the panel list in
// ZWavePanelFactory.cpp) maps model ids 1-9, 98, 99 and 100 to
// their panels (null for any other id, and for a device the model does not
// hold); the other panel classes (ZWaveModelLock, ZWaveModelDimmer,
// ZWaveModelMotionSensorAlarm, ZWaveModelLockAlarm, ZWaveModelTamper and
// the single-class sensors) are made by nothing but their own createModel.
// Every panel class has the static create() (null when init fails) and
// createModel(deviceId) (create, then loadModel), both autoreleased.
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/Reply.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveWatchers.h"
#include "app/zwave/tiles/ZWaveTileRules.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/ui/UILayout.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace zwave {
class ZWaveScreen;
}
namespace tess::ui {
class Button;
}

class ZWaveDeviceModel : public tess::ui::Layout {
public:
    // The model ids the factory makes panels for.
    enum ModelId : unsigned int {
        kModelSwitch = 1,
        kModelMultipleSwitch = 2,
        kModelLight = 3,
        kModelMultipleLight = 4,
        kModelLock = 5,
        kModelThermostat = 6,
        kModelContactSensor = 7,
        kModelMotionSensor = 8,
        kModelGarageDoor = 9,
        kModelOtherSensor = 98,
        kModelBasic = 99,
        kModelBattery = 100,
    };

    // A new autoreleased panel (the model id first), or null.
    static ZWaveDeviceModel* getZWaveDeviceModel(unsigned int modelId, unsigned int deviceId);
    // The device's panels in the order of its "models"; ids without a panel
    // are left out, a repeated id gives two panels.
    static std::vector<ZWaveDeviceModel*> getZWaveDeviceModelVector(unsigned int deviceId);
    // The model ids a device may be given: every id of the model catalogue,
    // in its order (the two tests answer true for every input).
    static bool isSupportModel(unsigned int modelId, MYJson::Value parameters);
    static std::vector<unsigned int> getSupportModelList(unsigned int deviceId);
    static bool isAdditionalSupportModel(unsigned int modelId, std::vector<unsigned int> genericClasses);
    static std::vector<unsigned int> getAdditionalSupportModelList(unsigned int deviceId,
                                                                   std::vector<unsigned int> genericClasses);

    // Where the panels, the device view and the event history show their
    // boxes and remove the busy overlay: the app-wide ones unless a test
    // gives a recorder (null: the live screen again).
    static zwave::ZWaveScreen& screen();
    static void setScreen(zwave::ZWaveScreen* screen);

    ~ZWaveDeviceModel() override;
    // Layout's onEnter, then the model watched and the replies to 152 heard.
    void onEnter() override;
    // Neither any more, then Layout's onExit.
    void onExit() override;
    // A value-change push of this panel's device (its hub, home and node),
    // an object with an object "data"; the panel checks the address.
    virtual void onValuePush(const MYJson::Value& push) = 0;
    // A reply to 152, whoever sent the request: takeSetReply unless the
    // panel takes none.
    virtual void onSetReply(const netlink::Reply& reply);

    uint32_t getDeviceId() const { return m_deviceId; }
    uint32_t getAddrId() const { return m_addrId; }
    uint32_t getHomeId() const { return m_homeId; }
    uint8_t getNodeId() const { return m_nodeId; }

protected:
    ZWaveDeviceModel() = default;

    // Layout's init and the panel's size: 0.9 x WIN_WIDTH by height.
    bool initPanel(float height);
    // The device's record, its four ids copied.
    ZWaveData::t_ZWaveDevice loadDevice(unsigned int deviceId);
    // The set-value command (152) for the address; to the hub when
    // toServer is false. False (with the 611 box) when it could not go.
    bool sendSetValue(const zwave::ValueAddress& address, const MYJson::Value& value, bool toServer = false);
    // The value request (151) to the hub; the 611 box when it cannot go.
    void requestValue(const zwave::ValueAddress& address);
    // Whether the value-change push is of this panel's device (its hub, home
    // and node), an object with an object "data".
    bool ownPush(const MYJson::Value& push) const;
    // The pushed "value" when the push is at the address.
    static std::optional<MYJson::Value> valueAt(const MYJson::Value& push, const zwave::ValueAddress& address);
    // A reply to 152: the overlay hidden and, unless "status" is 1, the box
    // with 431, or with the reply's own "message" ("Error" when it has none)
    // when replyMessage is set.
    static void takeSetReply(const netlink::Reply& reply, bool replyMessage = false);
    // One line for a redraw from a push: "<panel>: device <id> <what> <value>".
    void logRedraw(const char* what, const std::string& value) const;
    // The box with that text tag.
    static void showTag(int tag);
    // A button on that picture titled in the large font, centred at `at`.
    static tess::ui::Button* titledButton(const char* picture, const char* title, tess::Vec2 at);

    uint32_t m_deviceId = 0;
    uint32_t m_addrId = 0;
    uint32_t m_homeId = 0;
    uint8_t m_nodeId = 0;

private:
    // The value the last set-value command asked for, while its busy overlay
    // waits: a push of that value at that address is its outcome, and ends
    // the wait as the reply to 152 would (whose answer may be lost).
    struct AwaitedSet {
        zwave::ValueAddress address;
        MYJson::Value value;
    };
    std::optional<AwaitedSet> m_awaitedSet;
    void endWaitIfPushed(const MYJson::Value& push);

    zwave::Watch m_watch;               // from onEnter to onExit
    netlink::Subscription m_setReplies; // likewise
};

// create() and createModel() of each panel class P; Base is
// ZWaveDeviceModel or a panel family's class derived from it.
template <class P, class Base = ZWaveDeviceModel>
class ZWaveModelPanel : public Base {
public:
    using Base::Base;
    static P* create() { return tess::createAutoreleased<P>(); }
    static P* createModel(unsigned int deviceId) {
        P* panel = create();
        if (panel != nullptr) {
            panel->loadModel(deviceId);
        }
        return panel;
    }
};
