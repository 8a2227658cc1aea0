// The installed device's settings form and the server: save replies,
// the failed-node dialogue and the pushes it follows.
#include "app/zwave/devices/ZWaveDeviceSettings.h"

#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"
#include "app/zwave/devices/ZWaveSettingsReplies.h"
#include "app/zwave/model/ZWaveData.h"
#include "engine/base/Log.h"

using namespace zwave::settings;

// Only the push arrives as a request frame; the other three subscriptions wait for response
// frames. The last two handlers capture nothing, so they show boxes without touching the form's
// own state.
void ZWaveDeviceSettings::hearTheHub() {
    subscribe(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, [this](const netlink::Reply& reply) { pushed(reply.json); });
    // The configuration editor's save and the controller's commands end here too.
    subscribe(FRAME_CMD_ZWAVE_CONFIG_SET, FRAME_CMD_RES, [this](const netlink::Reply& reply) {
        HideLoading();
        if (!reply.ok()) {
            showMessageBox(text(kTextControllerMayBeOffline), "", nullptr);
        } else if (m_isSettingSaved) {
            // Before the form's own save has been accepted, a good answer here only takes the
            // overlay down.
            showSaved();
        }
    });
    subscribe(FRAME_CMD_ZWAVE_UNSENT_REPLY, FRAME_CMD_RES, [](const netlink::Reply& reply) {
        HideLoading();
        if (!reply.ok()) {
            showMessageBox(text(kTextControllerMayBeOffline), "", nullptr);
        }
    });
    subscribe(FRAME_CMD_ZWAVE_DISCOVERY, FRAME_CMD_RES, [](const netlink::Reply& reply) {
        HideLoading();
        showMessageBox(text(reply.ok() ? kTextOperationSuccessful : kTextPasswordInvalid), "", nullptr);
    });
}

void ZWaveDeviceSettings::pushed(const MYJson::Value& push) {
    const int kind = push["type"].asInt();
    if (kind == kPushProgress) {
        // The record is looked up again at each push, so the progress is judged against the model
        // as it stands now.
        const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
        // A true result is what sends the removal request; otherwise the push leads to no further
        // request from here.
        if (followProgress(push, device, true)) {
            // The hub's removal, which its own progress pushes follow.
            (void)askNode(FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE, device, reportNodeRequest, AskStyle::withoutOverlay());
        }
    } else if (kind == kPushDeviceRemoved) {
        devicePushedAsRemoved(push);
    } else if (kind == kPushValueChanged) {
        logValueReport(push);
        // Without an accepted save the report is only logged.
        if (m_isSettingSaved) {
            showSaved();
        }
    }
}

void ZWaveDeviceSettings::saveReply(const netlink::Reply& reply) {
    tess::log("ZWaveDeviceSettings: save of device %u %s", m_deviceId, reply.ok() ? "accepted" : "refused");
    if (reply.ok()) {
        settingsSaved(reply.json);
    } else {
        showMessageBox(text(kTextControllerMayBeOffline), "", nullptr);
    }
}

void ZWaveDeviceSettings::settingsSaved(const MYJson::Value& saved) {
    // From here on, a good configuration answer or a value report shows the saved box too. The
    // model is updated before the box appears, so whatever its close opens finds the new name.
    m_isSettingSaved = true;
    applySavedDevice(saved);
    showSaved();
}

void ZWaveDeviceSettings::failedNodeTestReply(const netlink::Reply& reply) {
    // Accepted, the overlay waits for the hub's progress.
    if (!reply.ok()) {
        // After a refusal no progress is to be expected, so the overlay is taken down here;
        // reportNodeRequest is given both outcomes.
        HideLoading();
    }
    reportNodeRequest(reply);
}
