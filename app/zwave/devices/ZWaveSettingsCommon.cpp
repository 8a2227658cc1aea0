/*
 * Sends the requests of the settings screens, finds out what became of a change whose answer was
 * lost, and notices when the form's device disappears. askNode goes through askHub, and askHub and
 * askServer both end in askAt, while the read-back in readDevice uses askFor with a filter. A lost
 * change leads from changingStyle to readDevice and on to the settled callback, where
 * savingSettingsStyle compares the record with what was sent. followDevice keeps a watch on the
 * model, and the m_followed fields make sure the follow itself shows the removal box at most once.
 */
#include "app/zwave/devices/ZWaveSettingsCommon.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/PopListView.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/controllers/ZWaveControllerScreen.h"
#include "app/zwave/devices/ZWaveSettingsReplies.h"
#include "app/zwave/model/ZWaveDeviceDatabase.h"
#include "app/zwave/panels/ZWaveDeviceModelRules.h"
#include "engine/base/Log.h"

namespace zwave::settings {

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

bool isSensorClass(uint32_t genericClass) {
    return genericClass == 0x07 || genericClass == 0x20 || genericClass == 0x21 || genericClass == 0xA1;
}

std::vector<uint32_t> panelModelsFor(const std::vector<uint32_t>& models, const MYJson::Value& deviceParameters) {
    constexpr uint32_t kBatteryModel = 100;
    // Class numbers are member names in the JSON, so the number has to be turned into text before
    // it can be looked up.
    const std::string battery = std::to_string(zwave::kClassBattery);
    bool hasBattery = false;
    const MYJson::Value& classes = deviceParameters["classes"];
    if (classes.isObject()) {
        for (const std::string& instance : classes.getMemberNames()) {
            // One instance with the battery class is enough. An instance that is not an object is
            // passed over before isMember is asked.
            hasBattery = hasBattery || (classes[instance].isObject() && classes[instance].isMember(battery));
        }
    }
    std::vector<uint32_t> panels;
    // The order of the models is kept: 3, 100, 7 becomes 3, 7 for a device without a battery and
    // stays as it is for one with it.
    for (uint32_t model : models) {
        if (model != kBatteryModel || hasBattery) {
            panels.push_back(model);
        }
    }
    return panels;
}

int alarmTypePosition(uint32_t storedType) {
    // With four alarm types the last position is 3, so a stored 2 stays 2 and a stored 9 becomes
    // 3. The comparison is made unsigned, before the cast, so a huge stored number cannot turn
    // into a negative position.
    const uint32_t last = static_cast<uint32_t>(kAlarmTypes.size() - 1);
    return static_cast<int>(storedType > last ? last : storedType);
}

bool SettingsScreen::askAt(uint8_t cmd, const MYJson::Value& payload, uint32_t destination,
                           netlink::ReplyHandler onReply, const AskStyle& style) {
    return ask(zwave::controllerRequest(cmd, QelUtils::getFastString(payload), destination), std::move(onReply),
               style);
}

bool SettingsScreen::askHub(uint8_t cmd, const MYJson::Value& payload, const ZWaveData::t_ZWaveDevice& device,
                            netlink::ReplyHandler onReply, const AskStyle& style) {
    // Returning here drops onReply uncalled, so the false result is the caller's one sign that no
    // answer will come. askNode relies on this check too.
    if (device.id == 0) {
        tess::log("ZWaveSettings: no device in the model for request %d, nothing sent", cmd);
        return false;
    }
    const bool sent = askAt(cmd, payload, device.addrId, std::move(onReply), style);
    tess::log("ZWaveSettings: sent %d to hub %u: %s", cmd, device.addrId, sent ? "queued" : "refused");
    return sent;
}

bool SettingsScreen::askNode(uint8_t cmd, const ZWaveData::t_ZWaveDevice& device, netlink::ReplyHandler onReply,
                             const AskStyle& style) {
    MYJson::Value request(MYJson::objectValue);
    request["nodeId"] = device.nodeId;
    return askHub(cmd, request, device, std::move(onReply), style);
}

bool SettingsScreen::askServer(uint8_t cmd, const MYJson::Value& payload, netlink::ReplyHandler onReply,
                               const AskStyle& style) {
    const bool sent = askAt(cmd, payload, netlink::kServerAddress, std::move(onReply), style);
    tess::log("ZWaveSettings: sent %d to the server: %s", cmd, sent ? "queued" : "refused");
    return sent;
}

AskStyle SettingsScreen::changingStyle(uint32_t deviceId,
                                      std::function<void(const MYJson::Value& record)> settled) {
    // The callback is moved into the style's own function, so it is still there when the read-back
    // starts, long after this call has returned.
    return AskStyle::changing([this, deviceId, settled = std::move(settled)] { readDevice(deviceId, settled); });
}

AskStyle SettingsScreen::savingSettingsStyle(uint32_t deviceId, const std::string& name, const MYJson::Value& config,
                                             std::function<void(const MYJson::Value& saved)> onSaved) {
    // The name and configuration are captured by value: the form's fields may have changed by the
    // time the record arrives, and the comparison must be with what was sent.
    return changingStyle(deviceId, [this, deviceId, name, config, onSaved = std::move(onSaved)](const MYJson::Value& record) {
        // A null record, meaning the device was not found, fails this test too and ends as a
        // change that was not made.
        if (!holdsSettings(record, name, config)) {
            // Not saved: the form stays as it was, to be saved again (or the
            // save pressed meanwhile goes).
            tellChangeNotMade();
            return;
        }
        tess::log("ZWaveSettings: device %u was saved though the answer was lost", deviceId);
        // The values come from the record, not from the form, and "custom_config" is renamed to
        // "customConfig", so onSaved can treat this like an ordinary answer to the save.
        MYJson::Value saved(MYJson::objectValue);
        saved["deviceId"] = deviceId;
        saved["name"] = record["name"];
        saved["customConfig"] = record["custom_config"];
        onSaved(saved);
    });
}

void SettingsScreen::followDevice(uint32_t deviceId) {
    // The three fields are reset before the first look at the model, because deviceListChanged
    // reads them. A device missing at that first look leaves m_followedHeld false, so no removal
    // box appears for it.
    m_followedId = deviceId;
    m_followedGone = false;
    m_followedHeld = false;
    deviceListChanged(); // what the model holds now
    m_deviceWatch = ZWaveData::getInstance()->watchDevices([this](const MYJson::Value&) { deviceListChanged(); });
}

void SettingsScreen::deviceListChanged() {
    const ZWaveData* model = ZWaveData::getInstance();
    if (model->getIsDevice(m_followedId)) {
        m_followedHeld = true;
        // The name is refreshed while the record still exists; once the device is dropped, the
        // model can no longer supply it for the box.
        m_followedName = model->getDeviceInfoFromDeviceId(m_followedId).name;
        deviceRecordChanged();
        return;
    }
    // Leaving while the screen is not running does not set m_followedGone, so a later list told
    // while it is on the stage can still show the box.
    if (!m_followedHeld || m_followedGone || !isRunning()) {
        return;
    }
    m_followedGone = true;
    tess::log("ZWaveSettings: device %u is no longer the account's; its form goes", m_followedId);
    showDeviceRemoved(m_followedName);
}

void SettingsScreen::devicePushedAsRemoved(const MYJson::Value& push) {
    // Marked before the model is changed: if the erase makes the model tell its list,
    // deviceListChanged finds the flag set and does not add a second box. A push about another
    // device leaves the follow untouched.
    if (push["deviceId"].asUInt() == m_followedId) {
        m_followedGone = true;
    }
    removePushedDevice(push);
}

// The read carries a changingStyle built from the same callback, so if its own answer is lost too,
// the device is read once more and settled still waits.
void SettingsScreen::readDevice(uint32_t deviceId, const std::function<void(const MYJson::Value& record)>& settled) {
    MYJson::Value request(MYJson::objectValue);
    request["deviceId"] = deviceId;
    // The model's own device requests are answered alike: only the answer
    // about this device is this read's.
    const bool sent = askFor(
        zwave::controllerRequest(FRAME_CMD_ZWAVE_DEVICES, QelUtils::getFastString(request), netlink::kServerAddress),
        [deviceId](const netlink::Reply& reply) {
            // A failed reply is accepted without comparing the device id, as it may carry none.
            return !reply.ok() || (reply.json["deviceInfoList"].asBool() && reply.json["deviceId"].asUInt() == deviceId);
        },
        [this, deviceId, settled](const netlink::Reply& reply) {
            // This case is kept apart from "not found": without a list nothing is known about the
            // change, so settled is not called with a null that would read as a missing device.
            if (!reply.json["deviceList"].isArray()) {
                readBackTellsNothing(); // no list to look in
                return;
            }
            const MYJson::Value& record = reply.json["deviceList"][0];
            // The first entry must carry the id asked for. A failed reply that still brings a
            // list, or a first entry of another device, settles with null.
            const bool found = reply.ok() && record["id"].asUInt() == deviceId;
            tess::log("ZWaveSettings: device %u read again after a lost answer: %s", deviceId,
                      found ? "found" : "not found");
            settled(found ? record : MYJson::Value());
        },
        changingStyle(deviceId, settled));
    tess::log("ZWaveSettings: sent %d to the server: %s", FRAME_CMD_ZWAVE_DEVICES, sent ? "queued" : "refused");
}

bool holdsSettings(const MYJson::Value& record, const std::string& name, const MYJson::Value& config) {
    const MYJson::Value stored = QelUtils::getJsonFromWire(readText(record["custom_config"]));
    for (const char* key : {"icon", "models", "sensor_type"}) {
        // Comparing the written JSON lets one test cover numbers and arrays alike. Order counts:
        // models [1,2] and [2,1] are different. Other keys of the configuration are ignored.
        if (QelUtils::getFastString(stored[key]) != QelUtils::getFastString(config[key])) {
            return false;
        }
    }
    // The object check keeps a null record from passing when the name sent was empty and the
    // configuration held none of the three keys.
    return record.isObject() && readText(record["name"]) == name;
}

bool holdsParameter(const MYJson::Value& record, int index, const MYJson::Value& value) {
    const MYJson::Value parameters = QelUtils::getJsonFromWire(readText(record["parameters"]));
    // For index 7 the path is classes, "1", "112", "7". A step that is absent ends in a value that
    // is not an object, and the answer is false. Reading both sides as text makes a stored "5"
    // equal to a sent number 5.
    const MYJson::Value& node =
        parameters["classes"]["1"][std::to_string(zwave::kConfigurationClass)][std::to_string(index)];
    return node.isObject() && node.isMember("value") && readText(node["value"]) == readText(value);
}

std::string readText(const MYJson::Value& value) {
    // asString is called for these kinds alone, so an array or object in a reply gives empty text
    // instead of a conversion error.
    if (value.isString() || value.isNumeric() || value.isBool()) {
        return value.asString();
    }
    return std::string();
}

void openDeviceView(uint32_t deviceId, const char* part) {
    tess::log("ZWaveSettings: open the device view of %u under %s", deviceId, part);
    LoadMiddlePart(zwave::pages::deviceView(WINSIZE, deviceId), part, part, true);
}

} // namespace zwave::settings
