// The Z-Wave model's instance, its lookups, the screens' edits of the device list and the value tree.
#include "app/zwave/model/ZWaveData.h"

#include "app/net/Session.h"
#include "app/zwave/model/ZWaveScreen.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Holds the process-wide model pointer and serves reads and edits of the lists that server frames
// fill. Devices are found by id through a position index, made lazily in findDevice and marked
// stale by devicesMoved, while the other lookups scan their list from the front. The edits change
// m_deviceList and, while m_hasDeviceList is false, the last known devices as well. Values are
// read by walking a device's JSON tree one key at a time.
ZWaveData* ZWaveData::m_instance = nullptr;

namespace {

// The first record whose field matches, or the empty record.
template <typename Record, typename Match>
Record firstOf(const std::vector<Record>& list, Match match) {
    // The first match wins when records share a key. A search for id 0 that finds nothing looks
    // the same as one that finds an empty record.
    for (const Record& record : list) {
        if (match(record)) {
            return record;
        }
    }
    return Record{};
}

} // namespace

ZWaveData* ZWaveData::getInstance() {
    if (m_instance == nullptr) {
        // The pointer is set only after the constructor returns, so nothing the constructor runs
        // may call getInstance: it would start a second construction.
        m_instance = new ZWaveData(&netlink::session().bus());
    }
    return m_instance;
}

ZWaveData::ZWaveData(qel::EventCustonListenerManager* bus) {
    tess::log("ZWaveData:FRAME_CMD_USER_LOGIN 2");
    tess::log("ZWaveData:FRAME_CMD_USER_LOGIN 2.1");
    subscribe(bus);
    std::string text;
    if (tess::FileUtils* files = tess::FileUtils::getInstance()) {
        text = files->getStringFromFile(kClassFile);
    }
    loadClassTable(text);
    tess::log("ZWaveData:FRAME_CMD_USER_LOGIN 3");
}

ZWaveData::~ZWaveData() {
    // A model that was never put in m_instance must leave the pointer to another one alone.
    if (m_instance == this) {
        m_instance = nullptr;
    }
}

void ZWaveData::setScreen(zwave::ZWaveScreen* screen) {
    m_screen = screen;
}

zwave::Watch ZWaveData::watchValues(zwave::ValueWatchers::Handler handler) {
    return m_valueWatchers.watch(std::move(handler));
}

zwave::Watch ZWaveData::watchDevices(zwave::ValueWatchers::Handler handler) {
    return m_deviceWatchers.watch(std::move(handler));
}

zwave::ZWaveScreen& ZWaveData::screen() const {
    return m_screen != nullptr ? *m_screen : zwave::liveScreen();
}

// ---------------------------------------------------------------------------
// The value tree

MYJson::Value ZWaveData::getValue(MYJson::Value parameters, uint8_t instance, uint8_t classId, uint8_t index) {
    // parameters is this call's own copy, so the non-const lookup cannot alter the caller's tree.
    const MYJson::Value& classes = parameters["classes"];
    // to_string widens the bytes to int, so instance 1, class 113, index 9 give the keys "1",
    // "113" and "9", not characters.
    const std::string keys[] = {std::to_string(instance), std::to_string(classId), std::to_string(index)};
    const MYJson::Value* node = &classes;
    for (const std::string& key : keys) {
        if (!node->isObject() || !node->isMember(key)) {
            return MYJson::Value();
        }
        node = &(*node)[key];
    }
    if (!node->isObject() || !node->isMember("type")) {
        return MYJson::Value();
    }
    return (*node)["value"];
}

MYJson::Value ZWaveData::getValue(uint32_t deviceId, uint8_t instance, uint8_t classId, uint8_t index) {
    // Reads the process-wide model, and copies the device's whole record to get at one value.
    return getValue(getInstance()->getDeviceInfoFromDeviceId(deviceId).parameters, instance, classId, index);
}

// ---------------------------------------------------------------------------
// Lookups

std::vector<ZWaveData::t_ZWaveDevice> ZWaveData::getDeviceList() const {
    return m_deviceList;
}

const ZWaveData::t_ZWaveDevice* ZWaveData::findDevice(uint32_t deviceId) const {
    // The first pass trusts the index as it stands; a stale entry costs one rebuild and a second
    // look. The pointer returned goes into m_deviceList and lasts only until that list changes.
    for (int pass = 0; pass < 2; ++pass) {
        if (!m_deviceAtValid) {
            m_deviceAt.clear();
            m_deviceAt.reserve(m_deviceList.size());
            for (size_t i = 0; i < m_deviceList.size(); ++i) {
                // emplace does not overwrite: ids 5, 7, 5 give 5 at position 0 and 7 at position
                // 1.
                m_deviceAt.emplace(m_deviceList[i].id, i); // the first of an id stays
            }
            m_deviceAtValid = true;
        }
        const auto found = m_deviceAt.find(deviceId);
        if (found == m_deviceAt.end()) {
            // A miss is final and not checked against the list, so additions depend on
            // devicesMoved having been called.
            return nullptr;
        }
        if (found->second < m_deviceList.size() && m_deviceList[found->second].id == deviceId) {
            return &m_deviceList[found->second];
        }
        m_deviceAtValid = false; // out of date: made again once
    }
    return nullptr;
}

ZWaveData::t_ZWaveDevice ZWaveData::getDeviceInfoFromDeviceId(uint32_t deviceId) const {
    const t_ZWaveDevice* device = findDevice(deviceId);
    return device != nullptr ? *device : t_ZWaveDevice{};
}

bool ZWaveData::getIsDevice(uint32_t deviceId) const { return findDevice(deviceId) != nullptr; }

ZWaveData::t_ZWaveController ZWaveData::getControllerInfoFromControllerId(uint32_t controllerId) const {
    return firstOf(m_controllerList, [&](const t_ZWaveController& c) { return c.id == controllerId; });
}

ZWaveData::t_ZWaveController ZWaveData::getControllerInfoFromHomeIdAndAddId(uint32_t homeId, uint32_t addrId) const {
    return firstOf(m_controllerList,
                   [&](const t_ZWaveController& c) { return c.homeId == homeId && c.addrId == addrId; });
}

ZWaveData::t_ZWaveIcon ZWaveData::getIconInfoFromIconId(uint32_t iconId) const {
    return firstOf(m_iconList, [&](const t_ZWaveIcon& i) { return i.id == iconId; });
}

ZWaveData::t_ZWaveModel ZWaveData::getModelInfoFromModelId(uint32_t modelId) const {
    return firstOf(m_modelList, [&](const t_ZWaveModel& m) { return m.id == modelId; });
}

const ZWaveData::t_ZWaveDevice* ZWaveData::lastKnownDevice(uint32_t deviceId) const {
    // m_hasDeviceList is not consulted here; the answer follows only from what m_lastKnownDevices
    // holds.
    const auto at = std::find_if(m_lastKnownDevices.begin(), m_lastKnownDevices.end(),
                                 [deviceId](const t_ZWaveDevice& device) { return device.id == deviceId; });
    return at != m_lastKnownDevices.end() ? &*at : nullptr;
}

const ZWaveData::t_ZWaveModel* ZWaveData::lastKnownModel(uint32_t modelId) const {
    const auto at = std::find_if(m_lastKnownModels.begin(), m_lastKnownModels.end(),
                                 [modelId](const t_ZWaveModel& model) { return model.id == modelId; });
    return at != m_lastKnownModels.end() ? &*at : nullptr;
}

// ---------------------------------------------------------------------------
// The screens' edits of the device list

// While the list is unknown the screens' edits reach the devices held as
// last known too: the home page shows them.

void ZWaveData::appendDevice(t_ZWaveDevice device) {
    if (!m_hasDeviceList && !m_lastKnownDevices.empty()) {
        // This copy has to come before the move below, which leaves device emptied.
        m_lastKnownDevices.push_back(device);
    }
    m_deviceList.push_back(std::move(device));
    // Without this, an index made earlier would report the new id as absent.
    devicesMoved();
}

size_t ZWaveData::applyDeviceSettings(uint32_t deviceId, const std::string& name, uint32_t icon,
                                      const std::vector<uint32_t>& models) {
    size_t changed = 0;
    // Ids and positions stay as they are, so the index remains valid and devicesMoved is not
    // needed.
    for (t_ZWaveDevice& device : m_deviceList) {
        if (device.id == deviceId) {
            device.name = name;
            device.icon = icon;
            device.models = models;
            ++changed;
        }
    }
    for (t_ZWaveDevice& device : m_lastKnownDevices) {
        if (device.id == deviceId) {
            device.name = name;
            device.icon = icon;
            device.models = models;
        }
    }
    // Counts records of m_deviceList only, so it can be 0 although a last known device was
    // changed.
    return changed;
}

bool ZWaveData::eraseFirstDevice(uint32_t deviceId) {
    if (!m_hasDeviceList) {
        for (auto it = m_lastKnownDevices.begin(); it != m_lastKnownDevices.end(); ++it) {
            if (it->id == deviceId) {
                m_lastKnownDevices.erase(it);
                // erase invalidates the iterator, so the loop has to end here.
                break;
            }
        }
    }
    for (auto it = m_deviceList.begin(); it != m_deviceList.end(); ++it) {
        if (it->id == deviceId) {
            m_deviceList.erase(it);
            devicesMoved();
            return true;
        }
    }
    // Also the result when only the last known devices held the id.
    return false;
}
