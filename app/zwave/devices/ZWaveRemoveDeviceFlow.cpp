/*
 * Runs the removal of a device from a controller as a small state machine fed by replies, pushes
 * and a timer. The request's answer sets the first state, progress pushes set the later ones, and
 * show is where the state, the timer and the view are changed together. A device's removal ends in
 * removed, whether a push reports it or the device list read after a lost answer reveals it. The
 * id kept there stops the same removal from being told twice.
 */
#include "app/zwave/devices/ZWaveRemoveDeviceFlow.h"

#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/zwave/controllers/ZWaveControllerCommands.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWavePushKinds.h"
#include "engine/base/Log.h"

#include <string>

namespace zwave {

namespace {

// Values of a progress push's "commandStata" field, which push turns into view states.
constexpr int kStateWaiting = 4;
constexpr int kStateInProgress = 7;
constexpr int kStateDone = 8;


const char* stateName(ZWaveRemoveDeviceView::State state) {
    switch (state) {
    case ZWaveRemoveDeviceView::STATE_LOADING:
        return "LOADING";
    case ZWaveRemoveDeviceView::STATE_LEARN:
        return "LEARN";
    case ZWaveRemoveDeviceView::STATE_REMOVED:
        return "REMOVED";
    case ZWaveRemoveDeviceView::STATE_REMOVING:
        return "REMOVING";
    default:
        return "NONE";
    }
}

void logModelIds(const char* head) {
    tess::log("%s", head);
    for (const ZWaveData::t_ZWaveDevice& device : ZWaveData::getInstance()->deviceList()) {
        tess::log("%d ", static_cast<int>(device.id));
    }
    tess::log("\n");
}

} // namespace

// Listening begins on construction, before start sends anything, so progress that follows the
// request at once is heard.
ZWaveRemoveDeviceFlow::ZWaveRemoveDeviceFlow(ZWaveRemoveDeviceView& view, ControllerHost& host, uint32_t addrId, uint32_t homeId)
    : m_view(view), m_host(host), m_addrId(addrId), m_homeId(homeId) {
    m_host.hear(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, [this](const netlink::Reply& reply) { push(reply.json); });
}

void ZWaveRemoveDeviceFlow::start() {
    // The screen can be entered again, so the earlier snapshot is dropped. readBackReply compares
    // this list with the server's; it holds this controller's devices alone, so another hub's
    // missing device is not taken for the one removed here.
    m_devicesBefore.clear();
    for (const ZWaveData::t_ZWaveDevice& device : ZWaveData::getInstance()->deviceList()) {
        if (device.addrId == m_addrId) {
            m_devicesBefore.emplace_back(device.id, device.name);
        }
    }
    if (askController(m_host, FRAME_CMD_ZWAVE_REMOVE_DEVICE, kEmptyBody, m_addrId,
                      [this](const netlink::Reply& reply) { startReply(reply); }, startingStyle())) {
        tess::log("ZWaveRemoveDevice: exclusion asked of controller %u", m_addrId);
    }
}

// readBack passes this same style for its own request, so a read whose answer is lost as well
// leads to another read.
AskStyle ZWaveRemoveDeviceFlow::startingStyle() {
    // The hub may have removed a device though the answer was lost.
    return AskStyle::changing([this] { readBack(); });
}

void ZWaveRemoveDeviceFlow::readBack() {
    const bool sent = m_host.requestFor(
        controllerRequest(FRAME_CMD_ZWAVE_DEVICES, kEmptyBody, netlink::kServerAddress),
        // The model's requests for one device are answered alike.
        [](const netlink::Reply& reply) { return !reply.ok() || reply.json["accountDeviceList"].asBool(); },
        [this](const netlink::Reply& reply) { readBackReply(reply); }, startingStyle());
    tess::log("ZWaveRemoveDevice: the device list %s after a lost answer", sent ? "asked" : "not asked");
}

void ZWaveRemoveDeviceFlow::readBackReply(const netlink::Reply& reply) {
    if (m_toldRemoved != 0) {
        return; // the server's removal push came first
    }
    if (reply.ok()) {
        const MYJson::Value& list = reply.json["deviceList"];
        // The first snapshot device missing from the list is told and the search ends. With 5 and
        // 9 before and only 9 listed now, 5 is reported as removed.
        for (const auto& [id, name] : m_devicesBefore) {
            bool listed = false;
            for (MYJson::ArrayIndex i = 0; list.isArray() && i < list.size() && !listed; ++i) {
                listed = list[i]["id"].asUInt() == id;
            }
            if (!listed) {
                tess::log("ZWaveRemoveDevice: device %u was removed, though the answer was lost", id);
                // Carries the two fields that removed reads from a push, so both routes share the
                // same model update and box.
                MYJson::Value removal(MYJson::objectValue);
                removal["deviceId"] = id;
                removal["name"] = name;
                removed(removal);
                return;
            }
        }
    }
    if (m_state != ZWaveRemoveDeviceView::STATE_NONE) {
        return; // the controller's progress came: it is removing
    }
    tess::log("ZWaveRemoveDevice: no device was removed");
    // The server answered the read: what went unanswered is the start of
    // removal, told as its overlay's time-out tells it.
    m_host.showMessage(controllerText(kTextOopsTryAgain), nullptr);
}

void ZWaveRemoveDeviceFlow::show(State state) {
    // The old state is tested before it is overwritten, since only leaving REMOVING has a timer to
    // cancel. A further REMOVING push skips this and reaches startTimer again under the same key.
    if (m_state == ZWaveRemoveDeviceView::STATE_REMOVING && state != ZWaveRemoveDeviceView::STATE_REMOVING) {
        m_host.stopTimer(kTimeoutKey);
    }
    m_state = state;
    m_view.showState(state);
    tess::log("ZWaveRemoveDevice: state %s", stateName(state));
    if (state == ZWaveRemoveDeviceView::STATE_REMOVED) {
        m_host.showMessage(controllerText(kTextDeviceRemoved), [this] { m_view.openControllerSettings(); });
    } else if (state == ZWaveRemoveDeviceView::STATE_REMOVING) {
        // A new run of removing clears an earlier time-out, as back would otherwise send the stop
        // command during it.
        m_timedOut = false;
        m_host.startTimer(kTimeoutKey, kTimeoutSeconds, false, [this] { timeout(); });
    }
}

void ZWaveRemoveDeviceFlow::startReply(const netlink::Reply& reply) {
    if (reply.ok()) {
        show(ZWaveRemoveDeviceView::STATE_LOADING);
    } else {
        m_host.showMessage(controllerText(kTextControllerMayBeOffline), nullptr);
    }
}

void ZWaveRemoveDeviceFlow::push(const MYJson::Value& push) {
    const int kind = push["type"].asInt();
    if (kind != kPushProgress && kind != kPushDeviceRemoved) {
        return;
    }
    // With several hubs, another controller's progress is not this screen's.
    if (push["addrId"].asUInt() != m_addrId) {
        tess::log("ZWaveRemoveDevice: push of kind %d from another controller ignored", kind);
        return;
    }
    if (kind == kPushDeviceRemoved) {
        // Once device 5 has been told, a later push for 5 is dropped while one for 7 is still
        // handled. The test for 0 keeps "none yet" from matching an id in the push.
        if (m_toldRemoved != 0 && push["deviceId"].asUInt() == m_toldRemoved) {
            tess::log("ZWaveRemoveDevice: the removal of device %u was told already", m_toldRemoved);
            return;
        }
        removed(push);
        return;
    }
    const MYJson::Value& data = push["data"];
    // Progress of the controller's other commands arrives as the same kind of push and must not
    // move this screen's state.
    if (!isControllerCommand(data["command"].asInt(), ControllerCommand::RemoveDevice)) {
        return;
    }
    // Values 4, 7 and 8 in turn show LEARN, REMOVING and REMOVED; any other value leaves the state
    // as it was.
    switch (data["commandStata"].asInt()) {
    case kStateWaiting:
        show(ZWaveRemoveDeviceView::STATE_LEARN);
        break;
    case kStateDone:
        show(ZWaveRemoveDeviceView::STATE_REMOVED);
        break;
    case kStateInProgress:
        show(ZWaveRemoveDeviceView::STATE_REMOVING);
        break;
    default:
        break;
    }
}

void ZWaveRemoveDeviceFlow::removed(const MYJson::Value& push) {
    const uint32_t deviceId = push["deviceId"].asUInt();
    // Noted before anything else, so a repeated push or a late device list finds the removal
    // already told.
    m_toldRemoved = deviceId;
    logModelIds("remove1:");
    (void)ZWaveData::getInstance()->eraseFirstDevice(deviceId);
    logModelIds("remove2:");
    // The name is taken from the push because the model's record has been erased by now.
    const std::string message = controllerText(kTextTheZwaveDeviceOnRemove) + "(" + push["name"].asString() + ")" +
                                controllerText(kTextHasBeenDeletedOnRemove);
    m_view.stopSpinner();
    m_host.stopTimer(kTimeoutKey); // the removal came: no time-out box over its box
    tess::log("ZWaveRemoveDevice: device %u deleted", deviceId);
    m_host.showMessage(message, [this] { m_view.openHome(); });
}

void ZWaveRemoveDeviceFlow::timeout() {
    // The state stays REMOVING; this flag alone tells back that the controller still has to be
    // stopped.
    m_timedOut = true;
    m_view.stopSpinner();
    tess::log("ZWaveRemoveDevice: removing timed out");
    m_host.showMessage(controllerText(kTextRemoveDeviceTimeout), nullptr);
}

void ZWaveRemoveDeviceFlow::back() {
    // REMOVING within its 30 seconds sends no stop, while REMOVING after the time-out, LEARN,
    // LOADING and NONE do. The settings open in either case, without waiting for the outcome of
    // the stop.
    const bool underWay = m_state == ZWaveRemoveDeviceView::STATE_REMOVED ||
                          (m_state == ZWaveRemoveDeviceView::STATE_REMOVING && !m_timedOut);
    if (!underWay) {
        (void)sendToController(FRAME_CMD_ZWAVE_STOP, kEmptyBody, m_addrId);
    }
    tess::log("ZWaveRemoveDevice: left for the controller's settings");
    m_view.openControllerSettings();
}

} // namespace zwave
