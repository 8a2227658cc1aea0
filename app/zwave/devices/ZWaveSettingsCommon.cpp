#include "app/zwave/devices/ZWaveSettingsCommon.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/panels/ZWaveDeviceModelRules.h"
#include "engine/base/Log.h"

namespace zwave::settings {

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

bool isSensorClass(uint32_t genericClass) {
    return genericClass == 0x07 || genericClass == 0x20 || genericClass == 0x21 || genericClass == 0xA1;
}

std::vector<uint32_t> panelModelsFor(const std::vector<uint32_t>& models, const MYJson::Value& deviceParameters) {
    constexpr uint32_t kBatteryModel = 100;
    const std::string battery = std::to_string(zwave::kClassBattery);
    bool hasBattery = false;
    const MYJson::Value& classes = deviceParameters["classes"];
    if (classes.isObject()) {
        for (const std::string& instance : classes.getMemberNames()) {
            hasBattery = hasBattery || (classes[instance].isObject() && classes[instance].isMember(battery));
        }
    }
    std::vector<uint32_t> panels;
    for (uint32_t model : models) {
        if (model != kBatteryModel || hasBattery) {
            panels.push_back(model);
        }
    }
    return panels;
}

int alarmTypePosition(uint32_t storedType) {
    const uint32_t last = static_cast<uint32_t>(kAlarmTypes.size() - 1);
    return static_cast<int>(storedType > last ? last : storedType);
}

SendResult sendToHub(uint8_t cmd, const MYJson::Value& payload, const ZWaveData::t_ZWaveDevice& device) {
    if (device.id == 0) {
        tess::log("ZWaveSettings: no device in the model for request %d, nothing sent", cmd);
        return SendResult::kNoDevice;
    }
    const bool sent = netlink::session().sendFrame(cmd, FRAME_CMD_REQ, QelUtils::getFastString(payload), kCryptoAES,
                                                   device.addrId);
    tess::log("ZWaveSettings: sent %d to hub %u: %s", cmd, device.addrId, sent ? "queued" : "refused");
    return sent ? SendResult::kSent : SendResult::kLinkDown;
}

SendResult sendToServer(uint8_t cmd, const MYJson::Value& payload) {
    const bool sent = netlink::session().sendFrame(cmd, FRAME_CMD_REQ, QelUtils::getFastString(payload), kCryptoAES,
                                                   netlink::kServerAddress);
    tess::log("ZWaveSettings: sent %d to the server: %s", cmd, sent ? "queued" : "refused");
    return sent ? SendResult::kSent : SendResult::kLinkDown;
}

void showSendResult(SendResult result, bool waitForReply) {
    if (result == SendResult::kSent) {
        if (waitForReply) {
            ShowLoading(false, true, kBusySeconds);
        }
    } else if (result == SendResult::kLinkDown) {
        showMessageBox(text(kCannotConnectText), "", nullptr);
    }
}

std::string readText(const MYJson::Value& value) {
    if (value.isString() || value.isNumeric() || value.isBool()) {
        return value.asString();
    }
    return std::string();
}

int replyStatus(const MYJson::Value& reply) { return reply.isObject() ? reply["status"].asInt() : 0; }

void openDeviceView(uint32_t deviceId, const char* part) {
    tess::log("ZWaveSettings: open the device view of %u under %s", deviceId, part);
    LoadMiddlePart(zwave::pages::deviceView(WINSIZE, deviceId), part, part, true);
}

} // namespace zwave::settings
