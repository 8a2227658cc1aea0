// The catalogue models' value descriptors for scenes and triggers, and
// their mutual-exclusion lists, from the models' JSON texts.
#include "app/zwave/model/ZWaveData.h"

#include "app/common/QelUtils.h"
#include "app/zwave/model/ZWaveJson.h"
#include "engine/base/Log.h"

namespace {

constexpr const char* kNotAnObject = "error not is Object";

uint8_t lowByte(const MYJson::Value& value) {
    return static_cast<uint8_t>(value.asUInt() & 0xFF);
}

// An item's "scene" or "trigger" makes a descriptor when it is an object.
// An item without that member is skipped quietly: most models offer a
// value to scenes or to triggers only. One that is no object, or a member
// of another type, is logged and skipped.
bool isDescriptor(const MYJson::Value& item, const char* member) {
    if (item.isObject() && !item.isMember(member)) {
        return false;
    }
    if (!item[member].isObject()) {
        tess::log("%s", kNotAnObject);
        return false;
    }
    return true;
}

} // namespace

std::vector<uint32_t> ZWaveData::genMutex(const std::string& text) {
    std::vector<uint32_t> list;
    zwave::forEachElement(QelUtils::getJsonFromWire(text),
                          [&](const MYJson::Value& id) { list.push_back(id.asUInt()); });
    return list;
}

std::vector<ZWaveData::t_ZWaveSceneConfig> ZWaveData::genSceneConfigList(uint32_t modelId,
                                                                         const std::string& modelName,
                                                                         const std::string& text) {
    std::vector<t_ZWaveSceneConfig> list;
    zwave::forEachElement(QelUtils::getJsonFromWire(text), [&](const MYJson::Value& item) {
        t_ZWaveSceneConfig config;
        config.modelId = modelId;
        config.modelName = modelName;
        config.valueName = item["valueName"].asString();
        config.scene = item["scene"];
        const MYJson::Value& scene = config.scene;
        config.instance = lowByte(scene["instance"]);
        config.classId = lowByte(scene["classId"]);
        config.index = lowByte(scene["index"]);
        config.valueType = static_cast<ValueType>(static_cast<int>(scene["valueType"].asUInt()));
        if (isDescriptor(item, "scene")) {
            list.push_back(std::move(config));
        }
    });
    return list;
}

std::vector<ZWaveData::t_ZWaveTriggerConfig> ZWaveData::genTriggerConfigList(uint32_t modelId,
                                                                             const std::string& modelName,
                                                                             const std::string& text) {
    std::vector<t_ZWaveTriggerConfig> list;
    zwave::forEachElement(QelUtils::getJsonFromWire(text), [&](const MYJson::Value& item) {
        t_ZWaveTriggerConfig config{modelId, modelName, item["valueName"].asString(), item["trigger"]};
        if (isDescriptor(item, "trigger")) {
            list.push_back(std::move(config));
        }
    });
    return list;
}

ZWaveData::t_ZWaveTriggerConfig ZWaveData::getTriggerConfigInfo(uint32_t modelId) const {
    const t_ZWaveModel model = getModelInfoFromModelId(modelId);
    for (const t_ZWaveTriggerConfig& config : model.triggerConfigs) {
        if (config.modelId == modelId) {
            return config;
        }
    }
    return t_ZWaveTriggerConfig{};
}
