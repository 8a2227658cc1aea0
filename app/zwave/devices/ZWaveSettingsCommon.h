// What the Z-Wave device settings screens share: the alarm types, the
// sensor classes, the screen frame whose requests go out by its ask (the
// busy overlay and the "cannot connect" box of the style), the lenient text
// reading of reply keys, and the way to the device's own screen.
//
// Requests are written now, with crypto 254 (AES with the account key),
// type 0. A request for a device the model does not hold is not sent at
// all (it would go to node 0 at destination 0): it is logged, and no box
// is shown.
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/Reply.h"
#include "app/widgets/BaseLayout.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWavePushKinds.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zwave::settings {

inline constexpr const char* kSavedMessage = "Saved successfully!";
inline constexpr const char* kAlarmTypeTitle = "Alarm Type";
inline constexpr std::array<const char*, 4> kAlarmTypes = {"Perimeter sensor", "Interior sensor", "Bypass",
                                                            "Alarm sensor"};
inline constexpr int kNotASensorType = 2; // "Bypass", saved for every device that is not a sensor
inline constexpr float kRowHeight = 100.0f;
inline constexpr uint8_t kLineOpacity = 100;

// The push kinds these screens follow.
using zwave::kPushDeviceRemoved;
using zwave::kPushProgress;
using zwave::kPushValueChanged;

// Controller command progress (push 144 kind 3): the hub's command and state numbers.
inline constexpr int kStateStarting = 1;
inline constexpr int kStateInProgress = 6;
inline constexpr int kStateCompleted = 7;
inline constexpr int kStateFailed = 8;
inline constexpr int kStateNodeOK = 9;
inline constexpr int kStateNodeFailed = 10;

// Part types and names of the pages these screens open.
inline constexpr const char* kSettingsPart = "ZWaveDeviceSettings";
inline constexpr const char* kConfigurationPart = "ZWaveDeviceSetConfiguration";
inline constexpr const char* kDeviceViewPart = "ZWaveDeviceView";
inline constexpr const char* kDeviceViewFromNewDevicePart = "ZWaveDevice";

std::string text(int tag);

// True for the sensor generic classes 0x07, 0x20, 0x21 and 0xA1.
bool isSensorClass(uint32_t genericClass);

// The panels a chosen presentation brings to a device: its models in
// order, less the battery panel (100) where the device reports no battery
// (command class 128 at no instance), which would show a level of 0%.
std::vector<uint32_t> panelModelsFor(const std::vector<uint32_t>& models, const MYJson::Value& deviceParameters);

// A stored alarm type as the row's position: 4 and above show (and save)
// the last entry, "Alarm sensor".
int alarmTypePosition(uint32_t storedType);

// The frame of the device settings screens: BaseLayout with the requests
// they send.
class SettingsScreen : public BaseLayout {
protected:
    // The request to the device's hub (its addr_id), the answer to onReply;
    // false when nothing went out (the empty record: no box either).
    bool askHub(uint8_t cmd, const MYJson::Value& payload, const ZWaveData::t_ZWaveDevice& device,
                netlink::ReplyHandler onReply, const AskStyle& style = AskStyle());
    // {"nodeId": the device's node} to its hub: the failed-node test and removal.
    bool askNode(uint8_t cmd, const ZWaveData::t_ZWaveDevice& device, netlink::ReplyHandler onReply,
                 const AskStyle& style = AskStyle());
    // The request to the server.
    bool askServer(uint8_t cmd, const MYJson::Value& payload, netlink::ReplyHandler onReply,
                   const AskStyle& style = AskStyle());

    // ----- A change whose answer went with the connection ----------------------
    // The style of a request that changes what the server or the hub keeps
    // of the device: when the link leaves the connection it went out on, the
    // overlay stays and, once signed in again while the screen is shown, the
    // device is read as the server holds it (150 {"deviceId"}) instead of the
    // change being sent again; `settled` then gets the device's record, null
    // when the server has none or refused the read. The read waits the same
    // way for an answer lost with the connection.
    AskStyle changingStyle(uint32_t deviceId, std::function<void(const MYJson::Value& record)> settled);
    // changingStyle for a settings form's save (153) of that name and
    // custom configuration: when the record read holds them (holdsSettings),
    // onSaved gets the save as the server took it, shaped as 153 answers it
    // ({"deviceId","name","customConfig"}); otherwise "Oops! Please Try
    // Again." is shown and the form stays, to be saved again.
    AskStyle savingSettingsStyle(uint32_t deviceId, const std::string& name, const MYJson::Value& config,
                                 std::function<void(const MYJson::Value& saved)> onSaved);

    // ----- A device the account no longer has -------------------------------
    // Follows the model's device list for the form's device: once a sign-in
    // or a device list has dropped it while the form is on the stage, the
    // form goes as for the hub's removal push (the device-removed box with
    // the name it last had, whose close opens the home page). A device the
    // model did not hold when the form began is followed from when it has
    // it. Called once, by the form's init. While the model holds the
    // device, each list it tells is handed to deviceRecordChanged.
    void followDevice(uint32_t deviceId);
    // The model has told a device list that still holds the followed
    // device (its name, say, changed by a sign-in): a form that shows the
    // record takes it into the fields the person has not changed. Nothing
    // here.
    virtual void deviceRecordChanged() {}
    // Push 144 kind 5, as both forms take it: the box of the pushed device
    // (which, when it is the form's own, is not shown again by the follow).
    void devicePushedAsRemoved(const MYJson::Value& push);

private:
    void deviceListChanged();
    void readDevice(uint32_t deviceId, const std::function<void(const MYJson::Value& record)>& settled);
    bool askAt(uint8_t cmd, const MYJson::Value& payload, uint32_t destination, netlink::ReplyHandler onReply,
               const AskStyle& style);

    zwave::Watch m_deviceWatch; // the model's device list, for followDevice
    uint32_t m_followedId = 0;
    std::string m_followedName; // as the model last had it
    bool m_followedHeld = false; // the model has held the device since the follow began
    bool m_followedGone = false; // its removal box has been shown
};

// Whether the device's record (150's) holds what a save of the settings
// form sent: the name, and the "icon", "models" and "sensor_type" of the
// custom configuration.
[[nodiscard]] bool holdsSettings(const MYJson::Value& record, const std::string& name, const MYJson::Value& config);
// Whether the device's record holds the value at that configuration
// parameter (instance 1, class 112), both read as text.
[[nodiscard]] bool holdsParameter(const MYJson::Value& record, int index, const MYJson::Value& value);

// A reply key read as text: a string unchanged, a number its decimal text,
// a boolean "true" / "false", anything else (absent, null, an array, an
// object) the empty text.
std::string readText(const MYJson::Value& value);

// The device's own screen in the middle pane under `part` (part type and name).
void openDeviceView(uint32_t deviceId, const char* part);

} // namespace zwave::settings
