// The installed device's settings form and the server: save replies,
// the failed-node dialogue and the pushes it follows.
#include "app/zwave/devices/ZWaveDeviceSettings.h"

#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"
#include "app/zwave/devices/ZWaveSettingsReplies.h"
#include "app/zwave/model/ZWaveData.h"
#include "engine/base/Log.h"

using namespace zwave::settings;

void ZWaveDeviceSettings::onServerFrameEvent(EventCustonServerFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    const uint8_t cmd = frame->getCmd();
    const uint8_t type = frame->getType();
    const MYJson::Value payload = QelUtils::getJsonFromString(frame->getPayload());
    if (cmd == FRAME_CMD_ZWAVE_PUSH && type == FRAME_CMD_REQ) {
        const int kind = payload["type"].asInt();
        if (kind == kPushProgress) {
            followProgress(payload, ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId), true, false);
        } else if (kind == kPushDeviceRemoved) {
            removePushedDevice(payload);
        } else if (kind == kPushValueChanged) {
            logValueReport(payload);
            if (m_isSettingSaved) {
                showSaved();
            }
        }
        return;
    }
    if (type != FRAME_CMD_RES) {
        return;
    }
    const bool accepted = replyStatus(payload) == 1;
    switch (cmd) {
    case FRAME_CMD_ZWAVE_DEVICE_SAVE:
        HideLoading();
        tess::log("ZWaveDeviceSettings: save of device %u %s", m_deviceId, accepted ? "accepted" : "refused");
        if (accepted) {
            m_isSettingSaved = true;
            applySavedDevice(payload);
            showSaved();
        } else {
            showMessageBox(text(kOfflineText), "", nullptr);
        }
        break;
    case FRAME_CMD_ZWAVE_NODE_FAILED_TEST:
        if (accepted) {
            tess::log("The request is successful!");
        } else {
            HideLoading();
            showMessageBox(text(kCannotConnectText), "", nullptr);
        }
        break;
    case FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE:
        if (accepted) {
            tess::log("The request is successful!");
        } else {
            showMessageBox(text(kCannotConnectText), "", nullptr);
        }
        break;
    case FRAME_CMD_ZWAVE_CONFIG_SET:
        HideLoading();
        if (!accepted) {
            showMessageBox(text(kOfflineText), "", nullptr);
        } else if (m_isSettingSaved) {
            showSaved();
        }
        break;
    case FRAME_CMD_ZWAVE_UNSENT_REPLY:
        HideLoading();
        if (!accepted) {
            showMessageBox(text(kOfflineText), "", nullptr);
        }
        break;
    case FRAME_CMD_ZWAVE_DISCOVERY:
        HideLoading();
        showMessageBox(text(accepted ? kOperationDoneText : kPasswordInvalidText), "", nullptr);
        break;
    default:
        break;
    }
}
