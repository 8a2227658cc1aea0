// The catalogue models' value descriptors for scenes and triggers, and
// their mutual-exclusion lists, from the models' JSON texts.
#include "app/zwave/ZWaveData.h"

#include "app/common/QelUtils.h"
#include "engine/base/Log.h"

namespace {

constexpr const char* kNotAnObject = "error not is Object";

// Keeps the lowest eight bits, so 258 (0x102) becomes 2.
uint8_t lowByte(const MYJson::Value& value) {
    return static_cast<uint8_t>(value.asUInt() & 0xFF);
}

} // namespace

// Order and duplicates are kept as they stand in the text. A text that does not hold an array
// gives an empty list, which reads the same as a model with no exclusions.
std::vector<uint32_t> ZWaveData::genMutex(const std::string& text) {
    const MYJson::Value ids = QelUtils::getJsonFromString(text);
    std::vector<uint32_t> list;
    if (!ids.isArray()) {
        return list;
    }
    for (MYJson::ArrayIndex i = 0; i < ids.size(); ++i) {
        list.push_back(ids[i].asUInt());
    }
    return list;
}

// Every descriptor repeats the model's id and name, so it can be used apart from its model. The
// whole "scene" object is kept beside the fields read out of it.
std::vector<ZWaveData::t_ZWaveSceneConfig> ZWaveData::genSceneConfigList(uint32_t modelId,
                                                                         const std::string& modelName,
                                                                         const std::string& text) {
    const MYJson::Value items = QelUtils::getJsonFromString(text);
    std::vector<t_ZWaveSceneConfig> list;
    if (!items.isArray()) {
        return list;
    }
    for (MYJson::ArrayIndex i = 0; i < items.size(); ++i) {
        t_ZWaveSceneConfig config;
        config.valueName = items[i]["valueName"].asString();
        config.modelId = modelId;
        config.modelName = modelName;
        config.scene = items[i]["scene"];
        // Refers into config, so it must not be read after the push_back below has moved config
        // into the list.
        const MYJson::Value& scene = config.scene;
        config.instance = lowByte(scene["instance"]);
        config.classId = lowByte(scene["classId"]);
        config.index = lowByte(scene["index"]);
        config.valueType = static_cast<ValueType>(static_cast<int>(scene["valueType"].asUInt()));
        if (!scene.isObject()) {
            tess::log("%s", kNotAnObject);
            continue;
        }
        list.push_back(std::move(config));
    }
    return list;
}

// Unlike the scene descriptors, these keep the "trigger" object whole and read no fields out of
// it.
std::vector<ZWaveData::t_ZWaveTriggerConfig> ZWaveData::genTriggerConfigList(uint32_t modelId,
                                                                             const std::string& modelName,
                                                                             const std::string& text) {
    const MYJson::Value items = QelUtils::getJsonFromString(text);
    std::vector<t_ZWaveTriggerConfig> list;
    if (!items.isArray()) {
        return list;
    }
    for (MYJson::ArrayIndex i = 0; i < items.size(); ++i) {
        t_ZWaveTriggerConfig config;
        config.valueName = items[i]["valueName"].asString();
        config.modelId = modelId;
        config.modelName = modelName;
        config.trigger = items[i]["trigger"];
        // A bad item is dropped and the rest are kept, so positions may shift: of three items
        // whose second has a number as "trigger", the third ends up at index 1.
        if (!config.trigger.isObject()) {
            tess::log("%s", kNotAnObject);
            continue;
        }
        list.push_back(std::move(config));
    }
    return list;
}

// Gives the model's first trigger descriptor with that id, even when the model has several. The
// result is a copy, because model is local to this call; with no match it is a default-made
// descriptor, not an error.
ZWaveData::t_ZWaveTriggerConfig ZWaveData::getTriggerConfigInfo(uint32_t modelId) const {
    const t_ZWaveModel model = getModelInfoFromModelId(modelId);
    for (const t_ZWaveTriggerConfig& config : model.triggerConfigs) {
        if (config.modelId == modelId) {
            return config;
        }
    }
    return t_ZWaveTriggerConfig{};
}
