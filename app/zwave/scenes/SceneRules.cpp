#include "app/zwave/scenes/SceneRules.h"

#include <algorithm>

#include "app/common/QelUtils.h"

#include <cmath>
#include <cstdio>

namespace scenes {

namespace {

const char* const kAddressKeys[] = {"classId", "index", "instance", "value"};

// The member, or null, without adding it.
const MYJson::Value& member(const MYJson::Value& object, const char* key) {
    static const MYJson::Value kNull;
    return object.isObject() && object.isMember(key) ? object[key] : kNull;
}

MYJson::Value wireElement(const SceneOperation& operation) {
    MYJson::Value element(MYJson::objectValue);
    if (operation.type == kZWaveOperation) {
        element["deviceId"] = member(operation.data, "deviceId");
        element["modelId"] = member(operation.data, "modelId");
        MYJson::Value address(MYJson::objectValue);
        for (const char* key : kAddressKeys) {
            address[key] = member(operation.data, key);
        }
        element["operation"] = MYJson::Value(MYJson::arrayValue);
        element["operation"].append(address);
    } else {
        element["operation"] = operation.data;
    }
    element["type"] = static_cast<int>(operation.type);
    return element;
}

SceneOperation memoryOperation(const MYJson::Value& element) {
    SceneOperation operation;
    operation.type = member(element, "type").asUInt();
    if (operation.type == kZWaveOperation) {
        operation.data = MYJson::Value(MYJson::objectValue);
        operation.data["deviceId"] = member(element, "deviceId");
        operation.data["modelId"] = member(element, "modelId");
        const MYJson::Value& nested = member(element, "operation");
        const MYJson::Value first = nested.isArray() && !nested.empty() ? nested[0u] : MYJson::Value();
        for (const char* key : kAddressKeys) {
            operation.data[key] = member(first, key);
        }
    } else {
        operation.data = member(element, "operation");
    }
    return operation;
}

template <typename Visit>
void forEachElement(const MYJson::Value& list, Visit visit) {
    if (list.isArray()) {
        for (MYJson::ArrayIndex i = 0; i < list.size(); ++i) {
            visit(list[i]);
        }
    } else if (list.isObject()) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            visit(*it);
        }
    }
}

bool sameNumber(int valueType, const MYJson::Value& a, const MYJson::Value& b) {
    switch (valueType) {
    case ZWaveData::VALUE_BOOL:
        return a.asBool() == b.asBool();
    case ZWaveData::VALUE_UINT:
        return a.asUInt() == b.asUInt();
    default:
        return a.asFloat() == b.asFloat();
    }
}

} // namespace

std::string genParameters(const std::vector<SceneOperation>& operations) {
    if (operations.empty()) {
        return "";
    }
    MYJson::Value array(MYJson::arrayValue);
    for (const SceneOperation& operation : operations) {
        array.append(wireElement(operation));
    }
    return QelUtils::getFastString(array);
}

std::vector<SceneOperation> readParameters(const std::string& text) {
    std::vector<SceneOperation> operations;
    const MYJson::Value array = QelUtils::getJsonFromWire(text);
    if (!array.isArray()) {
        return operations;
    }
    for (MYJson::ArrayIndex i = 0; i < array.size(); ++i) {
        operations.push_back(memoryOperation(array[i]));
    }
    return operations;
}

bool isRunnable(const std::string& parametersText, const std::function<bool(uint32_t)>& deviceExists) {
    bool runnable = false;
    forEachElement(QelUtils::getJsonFromWire(parametersText), [&](const MYJson::Value& element) {
        if (runnable || !element.isObject() || !element.isMember("type")) {
            return;
        }
        const uint32_t type = element["type"].asUInt();
        runnable = type == kSecurityOperation ||
                   (type == kZWaveOperation && element.isMember("deviceId") &&
                    deviceExists(element["deviceId"].asUInt()));
    });
    return runnable;
}

size_t dropGoneDevices(std::vector<SceneOperation>& operations, const std::function<bool(uint32_t)>& deviceExists) {
    const size_t before = operations.size();
    operations.erase(std::remove_if(operations.begin(), operations.end(),
                                    [&](const SceneOperation& operation) {
                                        return operation.type == kZWaveOperation &&
                                               !deviceExists(member(operation.data, "deviceId").asUInt());
                                    }),
                     operations.end());
    return before - operations.size();
}

// ---------------------------------------------------------------------------
// Security

std::string levelName(int level) {
    switch (level) {
    case 1:
        return "Disarm";
    case 2:
        return "Arm stay";
    case 3:
        return "Arm away";
    default:
        return "";
    }
}

int levelText(int level) { return level >= 1 && level <= kLevelCount ? 537 + level : 0; }

MYJson::Value securityData(int level) {
    MYJson::Value data(MYJson::objectValue);
    data["arm_level"] = level;
    data["arm_level_name"] = levelName(level);
    return data;
}

bool normaliseSecurity(MYJson::Value& data) {
    if (member(data, "arm_level").asInt() != 0 && !member(data, "arm_level_name").asString().empty()) {
        return false;
    }
    if (!data.isObject()) {
        data = MYJson::Value(MYJson::objectValue);
    }
    data["arm_level"] = 1;
    data["arm_level_name"] = levelName(1);
    return true;
}

// ---------------------------------------------------------------------------
// Z-Wave values

bool usesValue(const std::vector<SceneOperation>& operations, uint32_t deviceId,
               const ZWaveData::t_ZWaveSceneConfig& config) {
    for (const SceneOperation& operation : operations) {
        const MYJson::Value& data = operation.data;
        if (operation.type == kZWaveOperation && member(data, "deviceId").asUInt() == deviceId &&
            member(data, "instance").asUInt() == config.instance && member(data, "classId").asUInt() == config.classId &&
            member(data, "index").asUInt() == config.index) {
            return true;
        }
    }
    return false;
}

const ZWaveData::t_ZWaveModel* modelOf(const ZWaveData& model, uint32_t modelId) {
    for (const ZWaveData::t_ZWaveModel& record : model.modelList()) {
        if (record.id == modelId) {
            return &record;
        }
    }
    return nullptr;
}

bool offersFreeValue(const ZWaveData& model, const ZWaveData::t_ZWaveDevice& device,
                     const std::vector<SceneOperation>& operations) {
    for (uint32_t modelId : device.models) {
        if (const ZWaveData::t_ZWaveModel* record = modelOf(model, modelId)) {
            for (const ZWaveData::t_ZWaveSceneConfig& config : record->sceneConfigs) {
                if (!usesValue(operations, device.id, config)) {
                    return true;
                }
            }
        }
    }
    return false;
}

std::vector<ZWaveData::t_ZWaveSceneConfig> freeValues(const ZWaveData& model, uint32_t deviceId,
                                                      const std::vector<SceneOperation>& operations) {
    std::vector<ZWaveData::t_ZWaveSceneConfig> free;
    const ZWaveData::t_ZWaveDevice device = model.getDeviceInfoFromDeviceId(deviceId);
    for (uint32_t modelId : device.models) {
        const ZWaveData::t_ZWaveModel record = model.getModelInfoFromModelId(modelId);
        for (const ZWaveData::t_ZWaveSceneConfig& config : record.sceneConfigs) {
            if (!usesValue(operations, deviceId, config)) {
                free.push_back(config);
            }
        }
    }
    return free;
}

SceneOperation zwaveOperation(uint32_t deviceId, const ZWaveData::t_ZWaveSceneConfig& config,
                              const MYJson::Value& liveValue) {
    SceneOperation operation;
    operation.type = kZWaveOperation;
    operation.data = MYJson::Value(MYJson::objectValue);
    operation.data["deviceId"] = deviceId;
    operation.data["modelId"] = config.modelId;
    operation.data["instance"] = static_cast<int>(config.instance);
    operation.data["classId"] = static_cast<int>(config.classId);
    operation.data["index"] = static_cast<int>(config.index);
    operation.data["value"] = liveValue;
    return operation;
}

int valueIndexInList(int valueType, const MYJson::Value& stored, const MYJson::Value& valueList) {
    if (valueType != ZWaveData::VALUE_BOOL && valueType != ZWaveData::VALUE_UINT &&
        valueType != ZWaveData::VALUE_FLOAT) {
        return -1;
    }
    int found = 0;
    if (valueList.isArray()) {
        for (MYJson::ArrayIndex i = 0; i < valueList.size(); ++i) {
            if (sameNumber(valueType, member(valueList[i], "value"), stored)) {
                found = static_cast<int>(i);
            }
        }
    }
    return found;
}

// ---------------------------------------------------------------------------
// The slider

int roundHalfAway(float value) { return static_cast<int>(std::lround(value)); }

int sliderPercentOf(float value, float min, float max) {
    if (value > max) {
        value = max;
    }
    if (value < min) {
        value = min;
    }
    if (!(max - min != 0.0f)) {
        return 0; // one value only (or no range at all): the left end
    }
    int percent = roundHalfAway(100.0f * (value - min) / (max - min));
    if (percent == 51 && static_cast<int>(value) == 50) {
        percent = 50;
    }
    return percent;
}

SliderReading readSlider(int position, float min, float max, bool isInt) {
    SliderReading reading;
    reading.percent = 100 - position;
    reading.value = min == max ? min : min + (max - min) * static_cast<float>(reading.percent) / 100.0f;
    reading.rounded = roundHalfAway(reading.value);
    if (min == max) {
        reading.percent = 0;
    }
    if (isInt && reading.percent == 51 && reading.rounded == 50) {
        reading.percent = 50;
    }
    return reading;
}

namespace {
bool isLevelRange(float min, float max) {
    return min == 0.0f && (max == 99.0f || max == 100.0f);
}
} // namespace

std::string sliderText(const SliderReading& reading, bool isInt, float min, float max) {
    char text[96];
    if (isInt) {
        std::snprintf(text, sizeof text, isLevelRange(min, max) ? "%d%%" : "%d", reading.rounded);
    } else {
        std::snprintf(text, sizeof text, "%f(%d%%)", static_cast<double>(reading.value), reading.percent);
    }
    return text;
}

std::string builtSliderText(float stored, float min, float max) {
    return std::to_string(sliderPercentOf(stored, min, max)) + "%";
}

MYJson::Value sliderValue(const SliderReading& reading, bool isInt) {
    return isInt ? MYJson::Value(reading.rounded) : MYJson::Value(static_cast<double>(reading.value));
}

// ---------------------------------------------------------------------------
// Saving

int saveCheck(const std::string& name, const std::vector<SceneOperation>& operations) {
    if (name.empty()) {
        return 535;
    }
    if (operations.empty()) {
        return 536;
    }
    return 0;
}

std::string scenePayload(uint32_t sceneId) {
    MYJson::Value payload(MYJson::objectValue);
    payload["sceneId"] = sceneId;
    return QelUtils::getFastString(payload);
}

std::string savePayload(const std::string& name, const std::vector<SceneOperation>& operations, uint32_t sceneId) {
    MYJson::Value payload(MYJson::objectValue);
    payload["name"] = name;
    payload["parameters"] = genParameters(operations);
    if (sceneId != 0) {
        payload["sceneId"] = sceneId;
    }
    return QelUtils::getFastString(payload);
}

} // namespace scenes
