/*
 * Runs the settings screen's requests and its reset, calling the view to show things and the host
 * for sending, boxes and the timer. The reset is a chain guarded by m_phase and m_verifyPending:
 * the form is shown, the password goes to the server, and a verified answer sends the reset to the
 * hub and starts a one-second timer. The count reaching zero, skip, or the hub's good answer then
 * leads through endCountdown to the home page. Requests about the account or reachability go to
 * the server, the others to the controller's hub at m_addrId.
 */
#include "app/zwave/controllers/ZWaveControllerSettingsFlow.h"

#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "engine/base/Log.h"

namespace zwave {

// The home id takes no part in the requests here; the screen reads it back for the add and remove
// pages.
ZWaveControllerSettingsFlow::ZWaveControllerSettingsFlow(ZWaveControllerSettingsView& view, ControllerHost& host, uint32_t addrId,
                                                         uint32_t homeId)
    : m_view(view), m_host(host), m_addrId(addrId), m_homeId(homeId) {
    // The reply's result is not looked at: a failed stop ends the overlay too.
    m_host.hear(FRAME_CMD_ZWAVE_STOP, FRAME_CMD_RES, [this](const netlink::Reply&) { m_host.hideLoading(); });
}

void ZWaveControllerSettingsFlow::start() {
    MYJson::Value check(MYJson::objectValue);
    check["addrId"] = m_addrId;
    if (askController(m_host, FRAME_CMD_DEVICE_MODE, QelUtils::getFastString(check), netlink::kServerAddress,
                      [this](const netlink::Reply& reply) { checkReply(reply); })) {
        tess::log("ZWaveControllerSettings: checking controller %u", m_addrId);
    }
}

// A bad answer leaves the phase at Checking and the list without rows, so back is the way on.
void ZWaveControllerSettingsFlow::checkReply(const netlink::Reply& reply) {
    if (reply.ok()) {
        m_phase = Phase::Rows;
        m_view.showRows();
        tess::log("ZWaveControllerSettings: controller %u reachable", m_addrId);
    } else {
        tess::log("ZWaveControllerSettings: controller %u offline", m_addrId);
        m_host.showMessage(controllerText(kTextControllerMayBeOffline), nullptr);
    }
}

// The pointer `answered` is kept until the reply arrives, so it must outlive the request; the
// callers pass string literals. `done` and `failed` are text tags, looked up only when the answer
// is shown.
void ZWaveControllerSettingsFlow::hubCommand(uint8_t cmd, const char* answered, int done, int failed) {
    const bool sent =
        askController(m_host, cmd, kEmptyBody, m_addrId, [this, answered, done, failed](const netlink::Reply& reply) {
            tess::log("ZWaveControllerSettings: %s answered", answered);
            m_host.showMessage(controllerText(reply.ok() ? done : failed), nullptr);
        });
    if (sent) {
        tess::log("ZWaveControllerSettings: command %d sent to controller %u", cmd, m_addrId);
    }
}

void ZWaveControllerSettingsFlow::update() {
    hubCommand(FRAME_CMD_ZWAVE_UPDATE_NETWORK, "network update", kTextUpdateCompleted, kTextUpdateFailed);
}

void ZWaveControllerSettingsFlow::discovery() {
    hubCommand(FRAME_CMD_ZWAVE_DISCOVERY, "discovery", kTextOperationSuccessful, kTextControllerMayBeOffline);
}

void ZWaveControllerSettingsFlow::passwordFormShown() {
    m_phase = Phase::Password;
    tess::log("ZWaveControllerSettings: password form");
}

void ZWaveControllerSettingsFlow::confirmReset(const std::string& password) {
    // Checked again although the screen checks before its box: the box stays open for a while, and
    // the state may have changed by the time OK is tapped.
    if (password.empty() || m_verifyPending || m_phase != Phase::Password) {
        return;
    }
    MYJson::Value body(MYJson::objectValue);
    body["password"] = password;
    // A check whose answer never comes (lost with the connection, or past
    // its time) leaves the form as a check that could not be sent does.
    AskStyle style = AskStyle::withoutOverlay();
    style.onUnanswered = [this](netlink::Unanswered) { passwordUnanswered(); };
    if (!askController(m_host, FRAME_CMD_USER_VERIFY_PASSWORD, QelUtils::getFastString(body), netlink::kServerAddress,
                       [this](const netlink::Reply& reply) { passwordReply(reply); }, style)) {
        // Nothing was sent, so the flag and the button stay as they were and the form takes
        // another try.
        return;
    }
    m_verifyPending = true;
    m_view.setResetEnabled(false);
    tess::log("ZWaveControllerSettings: password sent for checking");
}

// Undoes what confirmReset set. The phase is still Password, so the same form can be sent again.
void ZWaveControllerSettingsFlow::passwordUnanswered() {
    m_verifyPending = false;
    m_view.setResetEnabled(true);
    tess::log("ZWaveControllerSettings: the password check went unanswered");
    m_host.showMessage(controllerText(kTextCannotConnect), nullptr);
}

void ZWaveControllerSettingsFlow::passwordReply(const netlink::Reply& reply) {
    m_verifyPending = false;
    m_view.setResetEnabled(true);
    // Both are needed: a good reply says the check was carried out, isVerified says the password
    // matched.
    if (!reply.ok() || !reply.json["isVerified"].asBool()) {
        tess::log("ZWaveControllerSettings: password refused");
        m_host.showMessage(controllerText(kTextPasswordInvalid), nullptr);
        return;
    }
    tess::log("ZWaveControllerSettings: password verified");
    // The hub may reset whatever becomes of the command or its answer (a
    // reset that went out just before the connection did is carried out
    // once the hub reads it): the count-down runs all the same and says
    // nothing of a send refused or an answer lost.
    (void)askController(m_host, FRAME_CMD_ZWAVE_RESET, kEmptyBody, m_addrId,
                        [this](const netlink::Reply& answer) { resetReply(answer); }, AskStyle::quiet());
    // tick and skip do nothing in other phases, so this must be set for the page to count down or
    // be left. The count is set back to 120 before the page reads it.
    m_phase = Phase::Resetting;
    m_countdown = kCountdownSeconds;
    m_view.showResetPage(m_countdown);
    m_host.startTimer(kCountdownKey, 1.0f, true, [this] { tick(); });
    tess::log("ZWaveControllerSettings: controller %u resetting", m_addrId);
}

// A failed answer shows a box but leaves the count-down running, so the page still ends by itself
// or by skip.
void ZWaveControllerSettingsFlow::resetReply(const netlink::Reply& reply) {
    m_host.hideLoading();
    if (!reply.ok()) {
        m_host.showMessage(controllerText(kTextControllerMayBeOffline), nullptr);
    } else if (m_phase == Phase::Resetting) {
        // The hub has reset the controller: nothing is left to wait for.
        tess::log("ZWaveControllerSettings: controller %u reports the reset done", m_addrId);
        endCountdown();
    }
}

void ZWaveControllerSettingsFlow::tick() {
    if (m_phase != Phase::Resetting) {
        return;
    }
    // Counts down before showing: the first tick turns 120 into 119, and the 120th shows 0 and
    // leaves the page.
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

// The common end of the timer, skip and the hub's good answer. The repeating timer is stopped
// first, so that no tick follows once the page is being left.
void ZWaveControllerSettingsFlow::endCountdown() {
    m_host.stopTimer(kCountdownKey);
    m_view.stopResetSpinner();
    tess::log("ZWaveControllerSettings: reset page left for the home page");
    m_view.openHome(); // last: it replaces the screen
}

} // namespace zwave
