/*
 * Renders each device of the model as one text and keeps those texts, so that a later comparison
 * of strings tells whether the devices still look the same. The constructor fills m_faces and then
 * starts the watch. From there takePush() renders again the devices a push names, while changed()
 * renders every device afresh and stores nothing. Texts and devices are paired by position alone,
 * so both methods compare the two sizes before they index.
 */
#include "app/zwave/tiles/ZWaveTileRoll.h"

#include "app/common/QelUtils.h"
#include "app/zwave/tiles/ZWaveTileRules.h"

namespace zwave {

namespace {

// The marks keep types apart: the number 5 gives 5, the string gives "5" in quotes, and null gives
// n. A real is written with six decimals, so 21.0 becomes 21.000000 and differs from the integer
// 21.
void appendValue(const MYJson::Value& value, std::string& text) {
    switch (value.type()) {
    case MYJson::nullValue:
        text += 'n';
        break;
    case MYJson::intValue:
        text += std::to_string(value.asLargestInt());
        break;
    case MYJson::uintValue:
        text += std::to_string(value.asLargestUInt());
        break;
    case MYJson::realValue:
        text += std::to_string(value.asDouble());
        break;
    case MYJson::booleanValue:
        text += value.asBool() ? 't' : 'f';
        break;
    case MYJson::stringValue:
        text += '"';
        text += value.asString();
        text += '"';
        break;
    default:
        text += QelUtils::getFastString(value);
        break;
    }
}

// Each value node of the tree "classes" (instance, class, index) with its "value".
void appendValues(const MYJson::Value& classes, std::string& text) {
    if (!classes.isObject()) {
        return;
    }
    for (auto instance = classes.begin(); instance != classes.end(); ++instance) {
        if (!instance->isObject()) {
            continue;
        }
        for (auto commandClass = instance->begin(); commandClass != instance->end(); ++commandClass) {
            if (!commandClass->isObject()) {
                continue;
            }
            for (auto index = commandClass->begin(); index != commandClass->end(); ++index) {
                // A true value at instance 1, class 37, index 0 adds "1/37/0=t;". A node that is
                // not an object is written as null.
                text += instance.name() + '/' + commandClass.name() + '/' + index.name() + '=';
                appendValue(index->isObject() ? (*index)["value"] : MYJson::Value::nullSingleton(), text);
                text += ';';
            }
        }
    }
}

} // namespace

TileRoll::TileRoll() {
    ZWaveData* model = ZWaveData::getInstance();
    const std::vector<ZWaveData::t_ZWaveDevice>& devices = model->lastKnownDevices();
    m_faces.reserve(devices.size());
    for (const ZWaveData::t_ZWaveDevice& device : devices) {
        m_faces.push_back(face(device));
    }
    // The callback holds this object's address. m_watch is declared after m_faces and so is
    // destroyed before it.
    m_watch = model->watchValues([this](const MYJson::Value& push) { takePush(push); });
}

std::string TileRoll::face(const ZWaveData::t_ZWaveDevice& device) {
    // The icon counts only through its tile kind: icons 2 and 4 both give Dimmer, so a swap
    // between them leaves the text equal.
    std::string text = std::to_string(device.id) + '|' + std::to_string(static_cast<int>(tileKindForIcon(device.icon))) +
                       '|' + std::to_string(device.addrId) + '|' + std::to_string(device.homeId) + '|' +
                       std::to_string(device.nodeId) + '|' + device.name + '|';
    const MYJson::Value& parameters = device.parameters;
    appendValues(parameters["classes"], text);
    return text;
}

void TileRoll::takePush(const MYJson::Value& push) {
    // The model has stored it in the devices of that hub, network and node.
    const MYJson::Value& data = push["data"];
    const uint32_t addrId = push["addrId"].asUInt();
    const uint32_t homeId = data["homeId"].asUInt();
    const uint32_t nodeId = data["nodeId"].asUInt();
    const std::vector<ZWaveData::t_ZWaveDevice>& devices = ZWaveData::getInstance()->lastKnownDevices();
    if (devices.size() != m_faces.size()) {
        return; // the list itself has changed: the grid goes anyway
    }
    for (size_t i = 0; i < devices.size(); ++i) {
        const ZWaveData::t_ZWaveDevice& device = devices[i];
        // The loop runs on after a match, since several devices may share one node. Differences in
        // other devices stay for changed() to find.
        if (device.addrId == addrId && device.homeId == homeId && device.nodeId == nodeId) {
            m_faces[i] = face(device);
        }
    }
}

bool TileRoll::changed() const {
    const std::vector<ZWaveData::t_ZWaveDevice>& devices = ZWaveData::getInstance()->lastKnownDevices();
    if (devices.size() != m_faces.size()) {
        return true;
    }
    for (size_t i = 0; i < devices.size(); ++i) {
        if (face(devices[i]) != m_faces[i]) {
            return true;
        }
    }
    return false;
}

} // namespace zwave
