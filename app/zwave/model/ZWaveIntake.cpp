// The Z-Wave model's intake of server frames: the sign-in replies fill the
// controllers and devices and ask for the two catalogues; the replies 149,
// 150, 160 and 161 replace a list or one device; the push 144 stores a
// changed value, or asks for the device data that changed.
#include "app/zwave/model/ZWaveData.h"

#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/zwave/model/ZWaveHex.h"
#include "app/zwave/model/ZWaveJson.h"
#include "app/zwave/model/ZWavePushKinds.h"
#include "app/zwave/model/ZWaveScreen.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Text tag of the box of a refused reply.

using zwave::kPushDeviceAdded;
using zwave::kPushDeviceListChanged;
using zwave::kPushDeviceRemoved;
using zwave::kPushValueChanged;

// The controller's own node, never listed as a device.
constexpr uint32_t kControllerNode = 1;

constexpr const char* kEmptyRequest = "{}";

std::string text(int tag) {
    return Language::GetShowStringByKey(tag);
}

ZWaveData::t_ZWaveDevice deviceRecord(const MYJson::Value& object) {
    ZWaveData::t_ZWaveDevice device;
    device.id = object["id"].asUInt();
    device.accountId = object["account_id"].asUInt();
    device.addrId = object["addr_id"].asUInt();
    device.hubId = object["hub_id"].asUInt();
    device.controllerId = object["controller_id"].asUInt();
    device.homeId = object["home_id"].asUInt();
    device.nodeId = object["node_id"].asUInt();
    device.name = object["name"].asString();
    device.customConfig = QelUtils::getJsonFromWire(object["custom_config"].asString());
    const MYJson::Value& config = device.customConfig;
    device.icon = config["icon"].asUInt();
    zwave::forEachElement(config["models"], [&](const MYJson::Value& id) { device.models.push_back(id.asUInt()); });
    device.sensorType = static_cast<uint8_t>(config["sensor_type"].asUInt() & 0xFF);
    device.parameters = QelUtils::getJsonFromWire(object["parameters"].asString());
    const MYJson::Value& parameters = device.parameters;
    device.manufacturerId = zwave::readHex(parameters["manufacturerId"].asString());
    device.productType = zwave::readHex(parameters["productType"].asString());
    device.productId = zwave::readHex(parameters["productId"].asString());
    device.isController = parameters["isController"].asBool();
    device.isAddingNode = parameters["isAddingNode"].asBool();
    device.deviceType = parameters["deviceType"].asUInt();
    device.role = parameters["role"].asUInt();
    device.nodeType = parameters["nodeType"].asUInt();
    device.deviceTypeName = parameters["deviceTypeName"].asString();
    device.roleName = parameters["roleName"].asString();
    device.nodeTypeName = parameters["nodeTypeName"].asString();
    return device;
}

// The record of a server's device object when it describes a node worth
// listing: values in its "classes", not the controller's own node, not
// still being added. None for anything else.
std::optional<ZWaveData::t_ZWaveDevice> listedDevice(const MYJson::Value& object) {
    if (!object.isObject()) {
        return std::nullopt;
    }
    ZWaveData::t_ZWaveDevice device = deviceRecord(object);
    const bool hasValues = device.parameters["classes"].size() > 0;
    if (!hasValues || object["node_id"].asUInt() == kControllerNode || device.isAddingNode) {
        return std::nullopt;
    }
    return device;
}

} // namespace

template <typename List>
void ZWaveData::replaceList(const MYJson::Value& reply, const char* key, List& list,
                            void (ZWaveData::*init)(MYJson::Value)) {
    // A reply without its list leaves the list as it was.
    if (reply.isMember(key)) {
        list.clear();
        (this->*init)(reply[key]);
    }
}

struct ZWaveData::Intake {
    uint8_t cmd;
    uint8_t type;
    void (ZWaveData::*take)(const netlink::Reply&);
};

// What the model takes in, by command and frame type; a frame matches one row at most.
const ZWaveData::Intake ZWaveData::kIntake[] = {
    {FRAME_CMD_SOCIAL_LOGIN, FRAME_CMD_RES, &ZWaveData::signInReply},
    {FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, &ZWaveData::signInReply},
    {FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, &ZWaveData::signInReply},
    {FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, &ZWaveData::pushReply},
    {FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, &ZWaveData::devicesReply},
    {FRAME_CMD_ZWAVE_CONTROLLERS, FRAME_CMD_RES, &ZWaveData::controllersReply},
    {FRAME_CMD_ZWAVE_ICONS, FRAME_CMD_RES, &ZWaveData::iconsReply},
    {FRAME_CMD_ZWAVE_MODELS, FRAME_CMD_RES, &ZWaveData::modelsReply},
};

void ZWaveData::subscribe(qel::EventCustonListenerManager* bus) {
    if (bus == nullptr) {
        return;
    }
    for (const Intake& intake : kIntake) {
        m_subscriptions.add(bus->subscribe(intake.cmd, intake.type,
                                           [this, take = intake.take](const netlink::Reply& reply) { (this->*take)(reply); }));
    }
}

void ZWaveData::onServerFrameEvent(EventCustonServerFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    const netlink::Reply reply = netlink::Reply::read(*frame);
    for (const Intake& intake : kIntake) {
        if (intake.cmd == reply.cmd && intake.type == reply.type) {
            (this->*intake.take)(reply);
            return;
        }
    }
}

bool ZWaveData::acceptReply(const netlink::Reply& reply) {
    screen().hideLoading();
    if (!reply.ok()) {
        screen().showMessage(text(kTextControllerMayBeOffline));
        return false;
    }
    return true;
}

void ZWaveData::controllersReply(const netlink::Reply& reply) {
    if (acceptReply(reply)) {
        replaceList(reply.json, "controllerList", m_controllerList, &ZWaveData::initControllerList);
    }
}

void ZWaveData::iconsReply(const netlink::Reply& reply) {
    if (acceptReply(reply)) {
        replaceList(reply.json, "icons", m_iconList, &ZWaveData::initIconList);
    }
}

void ZWaveData::modelsReply(const netlink::Reply& reply) {
    if (acceptReply(reply)) {
        replaceList(reply.json, "models", m_modelList, &ZWaveData::initModelList);
        if (reply.json.isMember("models")) {
            m_lastKnownModels.clear();
        }
    }
}

void ZWaveData::signInReply(const netlink::Reply& reply) {
    if (!reply.ok()) {
        return;
    }
    const MYJson::Value& json = reply.json;
    tess::log("ZWaveData:FRAME_CMD_USER_LOGIN");
    const DeviceRoll before = deviceRoll();
    // Kept for the views that still show what they showed of them, until
    // a list (a catalogue) comes again; another user's sign-in keeps none
    // of the devices.
    const int64_t user = json["userId"].asLargestInt();
    std::vector<t_ZWaveDevice> lastDevices;
    if (user == m_signedInUser) {
        lastDevices = m_hasDeviceList ? std::move(m_deviceList) : std::move(m_lastKnownDevices);
    }
    m_signedInUser = user;
    std::vector<t_ZWaveModel> lastModels = m_modelList.empty() ? std::move(m_lastKnownModels) : std::move(m_modelList);
    clear();
    initControllerList(json["zwaveControllerList"]);
    initDeviceList(json["zwaveDeviceList"]);
    m_hasDeviceList = json.isMember("zwaveDeviceList");
    if (!m_hasDeviceList) {
        m_lastKnownDevices = std::move(lastDevices);
    }
    m_lastKnownModels = std::move(lastModels);
    (void)send(FRAME_CMD_ZWAVE_ICONS, kEmptyRequest);
    (void)send(FRAME_CMD_ZWAVE_MODELS, kEmptyRequest);
    // The devices a sign-in brings are taken as a device list reply's: the
    // views of a device it dropped, or of the list, follow at once.
    tellIfDevicesChanged(before);
}

void ZWaveData::pushReply(const netlink::Reply& reply) {
    push(reply.json);
}

void ZWaveData::push(const MYJson::Value& push) {
    switch (push["type"].asInt()) {
    case kPushValueChanged:
        valueChange(push);
        break;
    case kPushDeviceListChanged:
        (void)send(FRAME_CMD_ZWAVE_DEVICES, kEmptyRequest);
        break;
    case kPushDeviceRemoved:
    case kPushDeviceAdded: {
        MYJson::Value request(MYJson::objectValue);
        request["deviceId"] = push["deviceId"].asInt();
        const bool sent = send(FRAME_CMD_ZWAVE_DEVICES, QelUtils::getFastString(request));
        if (push["type"].asInt() == kPushDeviceAdded) {
            if (!sent) {
                screen().showMessage(text(kTextCannotConnect));
            }
            tess::log("Device add complete.");
        }
        break;
    }
    default: // the other kinds are the screens'
        break;
    }
}

void ZWaveData::valueChange(const MYJson::Value& push) {
    const MYJson::Value& data = push["data"];
    // One line a value: a hub reports values often, and the log is kept.
    tess::log("ValueChange: type:%d label:%s nodeId:%d instance:%d classId:%d index:%d value:%d",
              push["type"].asInt(), data["label"].asString().c_str(), data["nodeId"].asInt(),
              data["instance"].asInt(), data["classId"].asInt(), data["index"].asInt(), data["value"].asInt());
    const uint32_t addrId = push["addrId"].asUInt();
    const uint32_t homeId = data["homeId"].asUInt();
    const uint32_t nodeId = data["nodeId"].asUInt();
    const std::string instance = std::to_string(data["instance"].asUInt());
    const std::string classId = std::to_string(data["classId"].asUInt());
    const std::string index = std::to_string(data["index"].asUInt());
    for (std::vector<t_ZWaveDevice>* list : {&m_deviceList, &m_lastKnownDevices}) {
        for (t_ZWaveDevice& device : *list) {
            if (device.addrId == addrId && device.homeId == homeId && device.nodeId == nodeId) {
                device.parameters["classes"][instance][classId][index] = data;
            }
        }
    }
    m_valueWatchers.tell(push);
}

void ZWaveData::devicesReply(const netlink::Reply& answer) {
    if (!acceptReply(answer)) {
        return;
    }
    const MYJson::Value& reply = answer.json;
    const DeviceRoll before = deviceRoll();
    if (reply.isMember("accountDeviceList") && reply["accountDeviceList"].asBool()) {
        m_deviceList.clear();
        devicesMoved();
        initDeviceList(reply["deviceList"]);
        m_hasDeviceList = true;
        m_lastKnownDevices = std::vector<t_ZWaveDevice>();
    } else if (reply.isMember("deviceInfoList") && reply["deviceInfoList"].asBool()) {
        updateDevice(reply["deviceId"].asUInt(), reply["deviceList"][0]);
        if (!m_hasDeviceList && !m_lastKnownDevices.empty()) {
            editLastKnownDevices([&] { updateDevice(reply["deviceId"].asUInt(), reply["deviceList"][0]); });
        }
    }
    tellIfDevicesChanged(before);
}

ZWaveData::DeviceRoll ZWaveData::deviceRoll() const {
    DeviceRoll roll;
    roll.reserve(m_deviceList.size());
    for (const t_ZWaveDevice& device : m_deviceList) {
        roll.push_back({device.id, device.name, device.icon, device.models, device.sensorType});
    }
    return roll;
}

void ZWaveData::tellIfDevicesChanged(const DeviceRoll& before) {
    if (!m_hasDeviceList) {
        // A sign-in without the device list empties the model, but no device
        // is known to be gone: until a list comes, a device counts as there,
        // so the views keep what they show of it (a scene's unsaved
        // operations, an open form, the tiles). The list that comes is told
        // if it differs from the model before it, for a view made meanwhile
        // from the empty model.
        return;
    }
    if (deviceRoll() == before) {
        return;
    }
    tess::log("ZWaveData: the account now has %zu devices", m_deviceList.size());
    m_deviceWatchers.tell(MYJson::Value(MYJson::objectValue));
}

bool ZWaveData::send(uint8_t cmd, const std::string& payload) {
    return netlink::session().sendFrame(cmd, FRAME_CMD_REQ, payload, kCryptoAES, netlink::kServerAddress);
}

// ---------------------------------------------------------------------------
// The lists

void ZWaveData::clear() {
    m_controllerList.clear();
    m_deviceList.clear();
    devicesMoved();
    m_modelList.clear();
    m_iconList.clear();
    m_hasDeviceList = false;
    m_lastKnownDevices = std::vector<t_ZWaveDevice>();
    m_lastKnownModels = std::vector<t_ZWaveModel>();
}

void ZWaveData::editLastKnownDevices(const std::function<void()>& edit) {
    m_deviceList.swap(m_lastKnownDevices);
    devicesMoved();
    edit();
    m_deviceList.swap(m_lastKnownDevices);
    devicesMoved();
}

const std::vector<ZWaveData::t_ZWaveDevice>& ZWaveData::lastKnownDevices() const {
    return m_hasDeviceList || m_lastKnownDevices.empty() ? m_deviceList : m_lastKnownDevices;
}

ZWaveData::t_ZWaveDevice ZWaveData::deviceAsLastKnown(uint32_t deviceId) const {
    if (&lastKnownDevices() == &m_deviceList) {
        return getDeviceInfoFromDeviceId(deviceId);
    }
    const t_ZWaveDevice* device = lastKnownDevice(deviceId);
    return device != nullptr ? *device : t_ZWaveDevice{};
}

void ZWaveData::initControllerList(MYJson::Value list) {
    zwave::forEachElement(list, [&](const MYJson::Value& object) {
        t_ZWaveController controller;
        controller.id = object["id"].asUInt();
        controller.accountId = object["account_id"].asUInt();
        controller.addrId = object["addr_id"].asUInt();
        controller.homeId = object["home_id"].asUInt();
        controller.hubId = object["hub_id"].asUInt();
        controller.hubName = object["hub_name"].asString();
        controller.name = object["name"].asString();
        controller.parameters = QelUtils::getJsonFromWire(object["parameters"].asString());
        m_controllerList.push_back(std::move(controller));
    });
}

void ZWaveData::initDeviceList(MYJson::Value list) {
    if (!list.isArray()) {
        return;
    }
    // Each element is updateDevice(its "id", it): a device listed already is
    // replaced where it stands (or dropped), a new one goes to the front.
    // Element by element that rebuilds the whole list each time, seconds
    // for an account of thousands; here the list is settled in one pass and
    // laid out once, in the same order. Each id holds one slot: the record
    // it has now, and since which element it stands at the front (-1: a
    // device of the list before, still in its old place).
    struct Slot {
        t_ZWaveDevice device;
        bool listed;
        std::ptrdiff_t frontSince;
    };
    std::unordered_map<uint32_t, size_t> slotOf;
    slotOf.reserve(m_deviceList.size() + list.size());
    for (size_t i = 0; i < m_deviceList.size(); ++i) {
        if (!slotOf.emplace(m_deviceList[i].id, i).second) {
            // Several records of one id (an inclusion's append) are dropped
            // together and put back at the last one's place: taken one by
            // one, as that place moves with every removal.
            zwave::forEachElement(list,
                                  [&](const MYJson::Value& object) { updateDevice(object["id"].asUInt(), object); });
            return;
        }
    }
    std::vector<Slot> slots;
    slots.reserve(m_deviceList.size() + list.size());
    for (t_ZWaveDevice& device : m_deviceList) {
        slots.push_back(Slot{std::move(device), true, -1});
    }
    const size_t before = slots.size();
    for (MYJson::ArrayIndex i = 0; i < list.size(); ++i) {
        const MYJson::Value& object = list[i];
        std::optional<t_ZWaveDevice> device = listedDevice(object);
        const auto [at, isNew] = slotOf.try_emplace(object["id"].asUInt(), slots.size());
        if (isNew) {
            slots.push_back(Slot{device ? std::move(*device) : t_ZWaveDevice{}, device.has_value(),
                                 static_cast<std::ptrdiff_t>(i)});
            continue;
        }
        Slot& slot = slots[at->second];
        if (!device) {
            slot.listed = false;
        } else if (slot.listed) {
            slot.device = std::move(*device);
        } else {
            slot = Slot{std::move(*device), true, static_cast<std::ptrdiff_t>(i)};
        }
    }
    // The later a device came to the front, the nearer the front it is.
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> frontSlot(list.size(), kNone);
    for (size_t s = 0; s < slots.size(); ++s) {
        if (slots[s].listed && slots[s].frontSince >= 0) {
            frontSlot[static_cast<size_t>(slots[s].frontSince)] = s;
        }
    }
    m_deviceList.clear();
    for (size_t i = frontSlot.size(); i-- > 0;) {
        if (frontSlot[i] != kNone) {
            m_deviceList.push_back(std::move(slots[frontSlot[i]].device));
        }
    }
    for (size_t s = 0; s < before; ++s) {
        if (slots[s].listed && slots[s].frontSince < 0) {
            m_deviceList.push_back(std::move(slots[s].device));
        }
    }
    devicesMoved();
}

void ZWaveData::initIconList(MYJson::Value list) {
    zwave::forEachElement(list, [&](const MYJson::Value& object) {
        m_iconList.push_back(t_ZWaveIcon{object["id"].asUInt(), object["name"].asString()});
    });
}

void ZWaveData::initModelList(MYJson::Value list) {
    zwave::forEachElement(list, [&](const MYJson::Value& object) {
        t_ZWaveModel model;
        model.id = object["id"].asUInt();
        model.name = object["name"].asString();
        model.mutex = genMutex(object["mutex"].asString());
        const std::string parameters = object["parameters"].asString();
        model.sceneConfigs = genSceneConfigList(model.id, model.name, parameters);
        model.triggerConfigs = genTriggerConfigList(model.id, model.name, parameters);
        m_modelList.push_back(std::move(model));
    });
}

void ZWaveData::updateDevice(uint32_t deviceId, MYJson::Value object) {
    // The full position, not its 8-bit cut: a device past the 256th keeps
    // its place too.
    const size_t position = removeDevice(deviceId);
    std::optional<t_ZWaveDevice> device = listedDevice(object);
    if (!device) {
        return;
    }
    // With several devices of the id, the last one's place may lie past
    // the end of the shortened list.
    const size_t at = std::min(position, m_deviceList.size());
    m_deviceList.insert(m_deviceList.begin() + static_cast<std::ptrdiff_t>(at), std::move(*device));
    devicesMoved();
}

uint8_t ZWaveData::deleteDevice(uint32_t deviceId) {
    return static_cast<uint8_t>(removeDevice(deviceId) & 0xFF);
}

size_t ZWaveData::removeDevice(uint32_t deviceId) {
    size_t position = 0;
    std::vector<t_ZWaveDevice> kept;
    kept.reserve(m_deviceList.size());
    for (size_t i = 0; i < m_deviceList.size(); ++i) {
        if (m_deviceList[i].id == deviceId) {
            position = i;
        } else {
            kept.push_back(std::move(m_deviceList[i]));
        }
    }
    m_deviceList = std::move(kept);
    devicesMoved();
    return position;
}
