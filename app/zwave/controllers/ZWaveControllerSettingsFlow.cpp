#include "app/zwave/controllers/ZWaveControllerSettingsFlow.h"

#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "engine/base/Log.h"

namespace zwave {

namespace {

constexpr int kTextUpdateFailed = 514;    // "Update Failed!"
constexpr int kTextUpdateDone = 515;      // "Update Completed!"
constexpr int kTextOperationDone = 433;   // "Operation is successful!"
constexpr int kTextPasswordInvalid = 516; // "The password is invalid!"

} // namespace

ZWaveControllerSettingsFlow::ZWaveControllerSettingsFlow(ZWaveControllerSettingsView& view, ControllerHost& host, uint32_t addrId,
                                                         uint32_t homeId)
    : m_view(view), m_host(host), m_addrId(addrId), m_homeId(homeId) {}

void ZWaveControllerSettingsFlow::start() {
    MYJson::Value check(MYJson::objectValue);
    check["addrId"] = m_addrId;
    if (sendToController(FRAME_CMD_DEVICE_MODE, QelUtils::getFastString(check), netlink::kServerAddress)) {
        m_checkPending = true;
        tess::log("ZWaveControllerSettings: checking controller %u", m_addrId);
        m_host.showLoading();
    } else {
        m_host.showMessage(controllerText(kTextCannotConnect), nullptr);
    }
}

void ZWaveControllerSettingsFlow::onFrame(const EventCustonServerFrame& frame) {
    if (frame.getType() != FRAME_CMD_RES) {
        return;
    }
    switch (frame.getCmd()) {
    case FRAME_CMD_DEVICE_MODE:
        if (!m_checkPending) {
            return; // another screen's query
        }
        m_checkPending = false;
        m_host.hideLoading();
        if (replyOk(frame)) {
            m_phase = Phase::Rows;
            m_view.showRows();
            tess::log("ZWaveControllerSettings: controller %u reachable", m_addrId);
        } else {
            tess::log("ZWaveControllerSettings: controller %u offline", m_addrId);
            m_host.showMessage(controllerText(kTextOffline), nullptr);
        }
        break;
    case FRAME_CMD_ZWAVE_UPDATE_NETWORK:
        m_host.hideLoading();
        tess::log("ZWaveControllerSettings: network update answered");
        m_host.showMessage(controllerText(replyOk(frame) ? kTextUpdateDone : kTextUpdateFailed), nullptr);
        break;
    case FRAME_CMD_ZWAVE_STOP:
        m_host.hideLoading();
        break;
    case FRAME_CMD_ZWAVE_RESET:
        m_host.hideLoading();
        if (!replyOk(frame)) {
            m_host.showMessage(controllerText(kTextOffline), nullptr);
        } else if (m_phase == Phase::Resetting) {
            // The hub has reset the controller: nothing is left to wait for.
            tess::log("ZWaveControllerSettings: controller %u reports the reset done", m_addrId);
            endCountdown();
        }
        break;
    case FRAME_CMD_USER_VERIFY_PASSWORD:
        passwordReply(frame);
        break;
    case FRAME_CMD_ZWAVE_DISCOVERY:
        m_host.hideLoading();
        tess::log("ZWaveControllerSettings: discovery answered");
        m_host.showMessage(controllerText(replyOk(frame) ? kTextOperationDone : kTextOffline), nullptr);
        break;
    default:
        break;
    }
}

void ZWaveControllerSettingsFlow::hubCommand(uint8_t cmd) {
    if (sendToController(cmd, kEmptyBody, m_addrId)) {
        tess::log("ZWaveControllerSettings: command %d sent to controller %u", cmd, m_addrId);
        m_host.showLoading();
    } else {
        m_host.showMessage(controllerText(kTextCannotConnect), nullptr);
    }
}

void ZWaveControllerSettingsFlow::update() { hubCommand(FRAME_CMD_ZWAVE_UPDATE_NETWORK); }

void ZWaveControllerSettingsFlow::discovery() { hubCommand(FRAME_CMD_ZWAVE_DISCOVERY); }

void ZWaveControllerSettingsFlow::passwordFormShown() {
    m_phase = Phase::Password;
    tess::log("ZWaveControllerSettings: password form");
}

void ZWaveControllerSettingsFlow::confirmReset(const std::string& password) {
    if (password.empty() || m_verifyPending || m_phase != Phase::Password) {
        return;
    }
    MYJson::Value body(MYJson::objectValue);
    body["password"] = password;
    if (!sendToController(FRAME_CMD_USER_VERIFY_PASSWORD, QelUtils::getFastString(body), netlink::kServerAddress)) {
        m_host.showMessage(controllerText(kTextCannotConnect), nullptr);
        return;
    }
    m_verifyPending = true;
    m_view.setResetEnabled(false);
    tess::log("ZWaveControllerSettings: password sent for checking");
}

void ZWaveControllerSettingsFlow::passwordReply(const EventCustonServerFrame& frame) {
    if (!m_verifyPending) {
        return; // not ours, or a second answer
    }
    m_verifyPending = false;
    m_view.setResetEnabled(true);
    const MYJson::Value reply = QelUtils::getJsonFromString(frame.getPayload());
    if (reply["status"].asInt() != 1 || !reply["isVerified"].asBool()) {
        tess::log("ZWaveControllerSettings: password refused");
        m_host.showMessage(controllerText(kTextPasswordInvalid), nullptr);
        return;
    }
    tess::log("ZWaveControllerSettings: password verified");
    if (!sendToController(FRAME_CMD_ZWAVE_RESET, kEmptyBody, m_addrId)) {
        m_host.showMessage(controllerText(kTextCannotConnect), nullptr);
        return;
    }
    m_phase = Phase::Resetting;
    m_countdown = kCountdownSeconds;
    m_view.showResetPage(m_countdown);
    m_host.startTimer(kCountdownKey, 1.0f, true, [this] { tick(); });
    tess::log("ZWaveControllerSettings: controller %u resetting", m_addrId);
}

void ZWaveControllerSettingsFlow::tick() {
    if (m_phase != Phase::Resetting) {
        return;
    }
    --m_countdown;
    m_view.setCountdown(m_countdown);
    if (m_countdown > 0) {
        return;
    }
    tess::log("schedule over");
    endCountdown();
}

void ZWaveControllerSettingsFlow::skip() {
    if (m_phase == Phase::Resetting) {
        endCountdown();
    }
}

void ZWaveControllerSettingsFlow::endCountdown() {
    m_host.stopTimer(kCountdownKey);
    m_view.stopResetSpinner();
    tess::log("ZWaveControllerSettings: reset page left for the home page");
    m_view.openHome(); // last: it replaces the screen
}

} // namespace zwave
