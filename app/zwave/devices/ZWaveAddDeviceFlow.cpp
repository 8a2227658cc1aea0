/*
 * Runs inclusion as a state machine fed by frames: start asks the controller, pushes move the
 * state and record the node, and the device's record leads to a choice of kind or straight to the
 * form. The handlers share m_deviceId, which stays 0 until a push names the new device and then
 * filters records and manufacturer pushes. A record reaches choose only after a manufacturer or
 * device-added push has been seen. m_handedOff closes the flow to further records and taps, while
 * m_stopAtTheEnd holds the stop that is due as long as inclusion runs.
 */
#include "app/zwave/devices/ZWaveAddDeviceFlow.h"

#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/zwave/controllers/ZWaveControllerCommands.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveJson.h"
#include "app/zwave/model/ZWavePushKinds.h"
#include "engine/base/Log.h"

#include <string>

namespace zwave {

namespace {

// The controller's command and states in a progress push.
constexpr int kStateWaiting = 4;
constexpr int kStateCompleted = 7;
constexpr int kStateFailed = 8;


// What a device added by the controller is until its record comes.
constexpr uint32_t kNewDeviceIcon = 99;
constexpr uint32_t kNewDeviceModel = 99;
constexpr const char* kNewDeviceName = "Zwave Device";

const char* stateName(ZWaveAddDeviceView::State state) {
    switch (state) {
    case ZWaveAddDeviceView::STATE_LOADING:
        return "LOADING";
    case ZWaveAddDeviceView::STATE_LEARN:
        return "LEARN";
    case ZWaveAddDeviceView::STATE_FAILED:
        return "FAILED";
    case ZWaveAddDeviceView::STATE_ADDING:
        return "ADDING";
    default:
        return "NONE";
    }
}

// Used for the log lines around an append. Devices 5 and 9 give a tab, "5 ", a tab and "9 ".
std::string modelIds() {
    std::string ids;
    for (const ZWaveData::t_ZWaveDevice& device : ZWaveData::getInstance()->deviceList()) {
        ids += "\t" + std::to_string(device.id) + " ";
    }
    return ids;
}

} // namespace

std::vector<DeviceKind> deviceKinds(const MYJson::Value& list) {
    std::vector<DeviceKind> kinds;
    forEachElement(list, [&](const MYJson::Value& entry) {
        DeviceKind kind;
        kind.icon = entry["icon"].asUInt();
        kind.name = entry["name"].asString();
        forEachElement(entry["models"], [&](const MYJson::Value& id) { kind.models.push_back(id.asUInt()); });
        kinds.push_back(std::move(kind));
    });
    return kinds;
}

ZWaveAddDeviceFlow::ZWaveAddDeviceFlow(ZWaveAddDeviceView& view, ControllerHost& host, uint32_t addrId, uint32_t homeId)
    : m_view(view), m_host(host), m_addrId(addrId), m_homeId(homeId) {
    // Pushes are heard as requests, since they come unasked. The two below are heard as responses
    // whoever asked for them, so deviceRecord has to compare the device id itself.
    m_host.hear(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, [this](const netlink::Reply& reply) { push(reply.json); });
    m_host.hear(FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_RES,
                [this](const netlink::Reply& reply) { deviceSaved(reply.json); });
    m_host.hear(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES,
                [this](const netlink::Reply& reply) { deviceRecord(reply.json); });
}

void ZWaveAddDeviceFlow::start() {
    AskStyle style;
    style.refusalBox = false; // the flow's own box, below
    if (askController(m_host, FRAME_CMD_ZWAVE_ADD_DEVICE, kEmptyBody, m_addrId,
                      [this](const netlink::Reply& reply) { startReply(reply); }, style)) {
        tess::log("ZWaveAddDevice: inclusion asked of controller %u", m_addrId);
        // The owed work captures the address alone, so it needs nothing of this flow when it runs.
        // It is registered only when the request went out, as otherwise there is no inclusion to
        // stop.
        const uint32_t addrId = m_addrId;
        m_stopAtTheEnd.owe([addrId] {
            tess::log("ZWaveAddDevice: inclusion at controller %u still runs as the program ends", addrId);
            stopInclusion(addrId, true);
        });
    } else {
        // Nothing was started: the box leaves with its close, or the page
        // would stand empty.
        m_host.showMessage(controllerText(kTextCannotConnect), [this] { back(); });
    }
}

void ZWaveAddDeviceFlow::show(State state) {
    m_state = state;
    m_view.showState(state);
    tess::log("ZWaveAddDevice: state %s", stateName(state));
    // The time limit begins with the adding layout. Waiting for the button on the device has no
    // limit here.
    if (state == ZWaveAddDeviceView::STATE_ADDING) {
        m_host.startTimer(kTimeoutKey, kTimeoutSeconds, false, [this] { timeout(); });
    }
}

void ZWaveAddDeviceFlow::startReply(const netlink::Reply& reply) {
    if (reply.ok()) {
        // An accepted request only brings up the waiting text; the later states come from the
        // controller's pushes.
        show(ZWaveAddDeviceView::STATE_LOADING);
    } else {
        tess::log("ZWaveAddDevice: the controller refused inclusion");
        m_host.showMessage(controllerText(kTextControllerMayBeOffline), [this] { back(); });
    }
}

void ZWaveAddDeviceFlow::push(const MYJson::Value& push) {
    const int kind = push["type"].asInt();
    tess::log("type = %d \n", kind);
    // These three kinds are matched by address, and node-added also by home id: with the right
    // address but another home id, a node-added push is dropped while a progress push passes. A
    // manufacturer push is not checked here but by device id in its own handler.
    const bool nodePush = kind == kPushProgress || kind == kPushNodeAdded || kind == kPushDeviceAdded;
    // With several hubs, another controller's progress is not this screen's.
    if (nodePush && (push["addrId"].asUInt() != m_addrId ||
                     (kind == kPushNodeAdded && push["data"]["homeId"].asUInt() != m_homeId))) {
        tess::log("ZWaveAddDevice: push of kind %d from another controller ignored", kind);
        return;
    }
    switch (kind) {
    case kPushProgress:
        progress(push["data"]);
        break;
    case kPushNodeAdded:
        nodeAdded(push);
        break;
    case kPushDeviceAdded:
        tess::log("Game Over\t");
        tess::log("deviceId:%d\n", push["deviceId"].asInt());
        tess::log("type:%d\n", kind);
        // Only the id and the flag are kept here. The choice waits for the device's record, which
        // deviceRecord lets through once this flag or m_isGetManufacturer is set.
        m_deviceId = push["deviceId"].asUInt();
        m_isGameOver = true;
        break;
    case kPushManufacturer:
        manufacturer(push);
        break;
    default:
        break;
    }
}

void ZWaveAddDeviceFlow::progress(const MYJson::Value& data) {
    // Progress of the controller's other commands arrives with the same push kind and must not
    // move this screen.
    if (!isControllerCommand(data["command"].asInt(), ControllerCommand::AddDevice)) {
        return;
    }
    // Waiting and failed apply from any state, completed only from LEARN. So 4 followed by 7 gives
    // LEARN and then ADDING; a second 7 finds ADDING and neither rebuilds the list nor restarts
    // the timer, and a 7 straight after LOADING changes nothing.
    const int controllerState = data["commandStata"].asInt();
    if (controllerState == kStateWaiting) {
        show(ZWaveAddDeviceView::STATE_LEARN);
    } else if (controllerState == kStateFailed) {
        show(ZWaveAddDeviceView::STATE_FAILED);
    } else if (controllerState == kStateCompleted && m_state == ZWaveAddDeviceView::STATE_LEARN) {
        show(ZWaveAddDeviceView::STATE_ADDING);
    }
}

void ZWaveAddDeviceFlow::nodeAdded(const MYJson::Value& push) {
    tess::log("\n node_added = %s", QelUtils::getFastString(push).c_str());
    // A report without a device id still leads to the binding layout below, and m_deviceId keeps
    // the value it had.
    if (push.isMember("deviceId")) {
        m_deviceId = push["deviceId"].asUInt();
        ZWaveData* model = ZWaveData::getInstance();
        // A device already held keeps its data; appending it again would put a second entry with
        // placeholder icon, model and name beside it.
        if (model->getIsDevice(m_deviceId)) {
            tess::log("ZWaveAddDevice: device %u is in the model already", m_deviceId);
        } else {
            tess::log("add:%s\n", modelIds().c_str());
            ZWaveData::t_ZWaveDevice device;
            device.id = m_deviceId;
            device.accountId = push["accountId"].asUInt();
            device.addrId = push["addrId"].asUInt();
            device.hubId = push["hubId"].asUInt();
            device.controllerId = push["controllerId"].asUInt();
            device.homeId = push["data"]["homeId"].asUInt();
            device.nodeId = push["data"]["nodeId"].asUInt();
            device.icon = kNewDeviceIcon;
            device.models = {kNewDeviceModel};
            device.name = kNewDeviceName;
            model->appendDevice(std::move(device));
            tess::log("added:%s\n", modelIds().c_str());
        }
    }
    m_view.showBinding();
    tess::log("ZWaveAddDevice: binding device %u", m_deviceId);
}

void ZWaveAddDeviceFlow::manufacturer(const MYJson::Value& push) {
    tess::log("GET_MANUFACTURER>>>:%s\n", QelUtils::getFastString(push).c_str());
    // Only about the device being added (none yet: about nothing of ours).
    if (m_deviceId == 0 || static_cast<int>(m_deviceId) != push["deviceId"].asInt()) {
        return;
    }
    // Set before the record is asked for, because deviceRecord tests it when the reply comes. The
    // two lists are assigned, not extended, so a repeated push leaves no duplicates.
    m_isGetManufacturer = true;
    m_productUIList = deviceKinds(push["ui"]["product"]);
    m_specificUIList = deviceKinds(push["ui"]["specific"]);
    m_deviceId = push["deviceId"].asUInt();
    MYJson::Value request(MYJson::objectValue);
    request["deviceId"] = push["deviceId"].asInt();
    // The record is asked of the server, not of the controller. The answer comes through the
    // handler the constructor registered, not through a callback of this request.
    if (!sendToController(FRAME_CMD_ZWAVE_DEVICES, QelUtils::getFastString(request), netlink::kServerAddress)) {
        m_host.showMessage(controllerText(kTextCannotConnect), nullptr);
    }
}

void ZWaveAddDeviceFlow::deviceRecord(const MYJson::Value& reply) {
    // Done before any check, so the overlay also goes for a failed reply or one about another
    // device.
    m_host.hideLoading();
    tess::log("FRAME_CMD_ZWAVE_GET_DEVICE_LIST : %s\n", QelUtils::getFastString(reply).c_str());
    // After the hand-off a further record would open the form a second time.
    if (reply["status"].asInt() != 1 || m_handedOff) {
        return;
    }
    // Another device's record (a tile or another screen asked) is not the
    // new device's.
    const uint32_t deviceId = reply["deviceId"].asUInt();
    if (m_deviceId == 0 || deviceId != m_deviceId) {
        return;
    }
    // This is a copy, because custom_config is rewritten below before the record goes to the
    // model.
    MYJson::Value record = reply["deviceList"][0];
    const MYJson::Value parameters = QelUtils::getJsonFromWire(record["parameters"].asString());
    // One class is wrapped in a list because the form takes a list. The generic suggestions are
    // looked up from this class and not taken from a push, so they can be there when the
    // manufacturer push brought none or never came.
    m_genericList = {parameters["generic"].asUInt()};
    m_genericUIList = deviceKinds(QelUtils::getJsonFromString(getConfigUI(m_genericList.front())));
    MYJson::Value config = QelUtils::getJsonFromWire(record["custom_config"].asString());
    // Text that does not parse to an object is replaced by an empty object, as the next step sets
    // a named member on it.
    if (!config.isObject()) {
        config = MYJson::Value(MYJson::objectValue);
    }
    config["isAddingNode"] = false;
    record["custom_config"] = QelUtils::getFastString(config);
    ZWaveData::getInstance()->updateDevice(deviceId, record);
    // The model is already updated at this point. A record that arrives before either push
    // refreshes the model but does not yet start the choice.
    if (!m_isGetManufacturer && !m_isGameOver) {
        return;
    }
    choose();
}

// Takes the first list that is not empty and never mixes them: with no product kinds, two specific
// and one generic, the two specific ones are offered. A single kind skips the choice and goes
// straight to the form. When all three are empty the page stays as it is.
void ZWaveAddDeviceFlow::choose() {
    const std::vector<DeviceKind>* list = nullptr;
    for (const std::vector<DeviceKind>* candidate : {&m_productUIList, &m_specificUIList, &m_genericUIList}) {
        if (!candidate->empty()) {
            list = candidate;
            break;
        }
    }
    if (list == nullptr) {
        return;
    }
    if (list->size() == 1) {
        handOff(list->front());
        return;
    }
    // Choosing is up to the user and may take longer than the 100 seconds, so the time-out ends
    // here.
    m_host.stopTimer(kTimeoutKey);
    // The rows report indices into this copy. A later manufacturer push may replace the source
    // lists, and the indices must still mean the kinds that are on screen.
    m_choices = *list;
    m_view.showChoices(m_choices);
    tess::log("ZWaveAddDevice: %d kinds to choose from for device %u", static_cast<int>(m_choices.size()),
              m_deviceId);
}

void ZWaveAddDeviceFlow::chooseKind(size_t index) {
    // Ignores a tap that comes after the hand-off and an index outside the offered list.
    if (!m_handedOff && index < m_choices.size()) {
        handOff(m_choices[index]);
    }
}

void ZWaveAddDeviceFlow::handOff(const DeviceKind& kind) {
    // Icon and models are copied and the name stays empty, as the view's contract says.
    DeviceKind chosen;
    chosen.icon = kind.icon;
    chosen.models = kind.models;
    // The flag is set and the owed stop withdrawn before the view navigates, so whatever happens
    // while the form opens finds the flow already finished.
    m_handedOff = true;
    m_stopAtTheEnd.withdraw(); // the controller has ended inclusion with the device added
    tess::log("ZWaveAddDevice: device %u handed to the new-device form with icon %u", m_deviceId, chosen.icon);
    m_view.openNewDeviceForm(m_deviceId, m_genericList, chosen);
}

void ZWaveAddDeviceFlow::deviceSaved(const MYJson::Value& reply) {
    m_host.hideLoading();
    if (reply["status"].asInt() != 1) {
        m_host.showMessage(controllerText(kTextControllerMayBeOffline), nullptr);
        return;
    }
    const uint32_t deviceId = reply["deviceId"].asUInt();
    // customConfig is JSON text held inside the reply's JSON, so it is parsed on its own before
    // icon and models can be read.
    const MYJson::Value config = QelUtils::getJsonFromWire(reply["customConfig"].asString());
    std::vector<uint32_t> models;
    forEachElement(config["models"], [&](const MYJson::Value& id) { models.push_back(id.asUInt()); });
    const size_t saved = ZWaveData::getInstance()->applyDeviceSettings(deviceId, reply["name"].asString(),
                                                                       config["icon"].asUInt(), models);
    for (size_t i = 0; i < saved; ++i) {
        tess::log("==========================================");
    }
}

void ZWaveAddDeviceFlow::timeout() {
    // The timer may fire after the adding layout has gone, for example once FAILED is shown; the
    // missing picture tells so, and nothing is stopped. Binding keeps the adding picture, so the
    // time-out covers that step too.
    if (!m_view.spinnerShown()) {
        return;
    }
    m_view.stopSpinner();
    tess::log("ZWaveAddDevice: adding timed out");
    // Closing the box stops inclusion at the controller, and the stop is
    // owed however the box ends (its page or scene replaced before OK):
    // the controller would otherwise stay open to any device. The way to
    // the settings is the page's, and goes with it.
    const uint32_t addrId = m_addrId;
    m_stopAtTheEnd.withdraw(); // the box's own work stops it now
    m_host.showMessageDoing(
        controllerText(kTextAddDeviceTimeout), [addrId] { stopInclusion(addrId, true); }, [this] { leave(); });
}

// Static, so the time-out box and the owed work can call it without a flow. With owedIfDown false
// the stop is tried once and given up if it cannot go; with true it may be kept for the next
// sign-in.
void ZWaveAddDeviceFlow::stopInclusion(uint32_t addrId, bool owedIfDown) {
    if (!owedIfDown) {
        if (sendToController(FRAME_CMD_ZWAVE_STOP, kEmptyBody, addrId)) {
            tess::log("ZWaveAddDevice: inclusion stopped at controller %u", addrId);
        } else {
            tess::log("ZWaveAddDevice: the stop of inclusion could not go to controller %u", addrId);
        }
        return;
    }
    switch (sendToControllerOrOwe(FRAME_CMD_ZWAVE_STOP, kEmptyBody, addrId)) {
    case netlink::OwedRequest::Sent:
        tess::log("ZWaveAddDevice: inclusion stopped at controller %u", addrId);
        break;
    case netlink::OwedRequest::Kept:
        tess::log("ZWaveAddDevice: the stop of inclusion at controller %u goes once the link is signed in again",
                  addrId);
        break;
    case netlink::OwedRequest::Dropped:
        break; // the session's own line (or the controller's) says why
    }
}

void ZWaveAddDeviceFlow::back() {
    // Withdrawn first, so the program's end does not send a second stop. The stop below is a
    // single try, and the page is left whether or not it went.
    m_stopAtTheEnd.withdraw();
    stopInclusion(m_addrId, false);
    leave();
}

// Called on each exit from the stage, so back, the time-out or the hand-off may have withdrawn the
// work already.
void ZWaveAddDeviceFlow::leftTheStage() { m_stopAtTheEnd.withdraw(); }

void ZWaveAddDeviceFlow::leave() {
    tess::log("ZWaveAddDevice: left for the controller's settings");
    m_view.openControllerSettings();
}

} // namespace zwave
