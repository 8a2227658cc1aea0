/*
 * Turns a trigger descriptor and the user's choices into the condition JSON that is saved, and
 * reads that JSON back to find the descriptor its rows are built from. Reads go through member()
 * and firstTest(), which answer with a shared null instead of failing, so a half-filled or wrongly
 * shaped condition can be passed to them. Writes go through firstTestForWriting(), which repairs
 * the shape first, except a list choice, which replaces the tests outright. Before sending,
 * saveCheck() names the first thing missing and savePayload() wraps the condition into the
 * request.
 */
#include "app/zwave/triggers/TriggerRules.h"

#include "app/common/QelUtils.h"
#include "app/zwave/scenes/SceneRules.h"

#include <algorithm>
#include <cmath>

namespace triggers {

namespace {

// Has static lifetime because member() and firstTest() return references: a null made inside them
// would be gone when the caller read it.
const MYJson::Value kNull;

// Fills only the three address members, so "value" and "compare" already in the test stay until
// the caller overwrites them.
void writeAddress(MYJson::Value& test, const MYJson::Value& trigger) {
    test["instance"] = member(trigger, "instance").asUInt();
    test["classId"] = member(trigger, "classId").asUInt();
    test["index"] = member(trigger, "index").asUInt();
}

} // namespace

const MYJson::Value& member(const MYJson::Value& object, const char* key) {
    // isObject() is asked first, so an array, text or number ends at kNull without being searched
    // by key. A found member is returned by reference into the object and lasts no longer than it
    // does.
    return object.isObject() && object.isMember(key) ? object[key] : kNull;
}

const MYJson::Value& firstTest(const MYJson::Value& condition) {
    const MYJson::Value& tests = member(condition, "trigger");
    return tests.isArray() && !tests.empty() ? tests[0u] : kNull;
}

// Repairs from the outside in: the condition becomes an object, "trigger" an array, its first
// element an object. Anything of the wrong type is replaced and lost, while tests after the first
// are kept. The reference points into the condition, so it must not be used once "trigger" is
// replaced.
MYJson::Value& firstTestForWriting(MYJson::Value& condition) {
    if (!condition.isObject()) {
        condition = MYJson::Value(MYJson::objectValue);
    }
    MYJson::Value& tests = condition["trigger"];
    if (!tests.isArray()) {
        tests = MYJson::Value(MYJson::arrayValue);
    }
    if (tests.empty()) {
        tests.append(MYJson::Value(MYJson::objectValue));
    }
    MYJson::Value& first = tests[0u];
    if (!first.isObject()) {
        first = MYJson::Value(MYJson::objectValue);
    }
    return first;
}

bool offersValue(const ZWaveData& model, const ZWaveData::t_ZWaveDevice& device) {
    // Stops at the first model with a trigger value; an id without a record is passed over.
    return std::any_of(device.models.begin(), device.models.end(), [&model](uint32_t modelId) {
        const ZWaveData::t_ZWaveModel* record = scenes::modelOf(model, modelId);
        return record != nullptr && !record->triggerConfigs.empty();
    });
}

std::vector<ZWaveData::t_ZWaveTriggerConfig> deviceValues(const ZWaveData& model, uint32_t deviceId) {
    std::vector<ZWaveData::t_ZWaveTriggerConfig> values;
    // Held in a named local so that its list of models outlives the loop over it.
    const ZWaveData::t_ZWaveDevice device = model.getDeviceInfoFromDeviceId(deviceId);
    for (uint32_t modelId : device.models) {
        const ZWaveData::t_ZWaveModel record = model.getModelInfoFromModelId(modelId);
        values.insert(values.end(), record.triggerConfigs.begin(), record.triggerConfigs.end());
    }
    return values;
}

ZWaveData::t_ZWaveTriggerConfig conditionConfig(const ZWaveData& model, const MYJson::Value& condition) {
    return conditionConfigOf(model.getModelInfoFromModelId(member(condition, "modelId").asUInt()), condition);
}

ZWaveData::t_ZWaveTriggerConfig conditionConfigOf(const ZWaveData::t_ZWaveModel& record,
                                                  const MYJson::Value& condition) {
    const uint32_t modelId = member(condition, "modelId").asUInt();
    if (record.id != modelId) {
        return ZWaveData::t_ZWaveTriggerConfig{};
    }
    const MYJson::Value& test = firstTest(condition);
    // All three members must be present: a missing one would read as 0 and could match a
    // descriptor whose address really holds a 0.
    if (test.isObject() && test.isMember("instance") && test.isMember("classId") && test.isMember("index")) {
        for (const ZWaveData::t_ZWaveTriggerConfig& config : record.triggerConfigs) {
            if (config.modelId == modelId &&
                member(config.trigger, "instance").asUInt() == member(test, "instance").asUInt() &&
                member(config.trigger, "classId").asUInt() == member(test, "classId").asUInt() &&
                member(config.trigger, "index").asUInt() == member(test, "index").asUInt()) {
                return config;
            }
        }
    }
    // No exact match, as with a fresh condition that has no test yet: the first descriptor of this
    // model stands in.
    for (const ZWaveData::t_ZWaveTriggerConfig& config : record.triggerConfigs) {
        if (config.modelId == modelId) {
            return config;
        }
    }
    return ZWaveData::t_ZWaveTriggerConfig{};
}

MYJson::Value freshCondition(uint32_t deviceId, uint32_t modelId) {
    MYJson::Value condition(MYJson::objectValue);
    condition["deviceId"] = deviceId;
    condition["modelId"] = modelId;
    return condition;
}

std::vector<uint32_t> compareCodes(const MYJson::Value& compareValueType) {
    std::vector<uint32_t> codes;
    if (compareValueType.isArray()) {
        for (MYJson::ArrayIndex i = 0; i < compareValueType.size(); ++i) {
            codes.push_back(compareValueType[i].asUInt());
        }
    } else {
        codes.push_back(compareValueType.asUInt());
    }
    return codes;
}

uint32_t firstCompare(const MYJson::Value& compareValueType) {
    if (compareValueType.isArray()) {
        // An empty array gives 0, a code that compareName() shows as "".
        return compareValueType.empty() ? 0 : compareValueType[0u].asUInt();
    }
    return compareValueType.asUInt();
}

int compareLines(const MYJson::Value& compareValueType) {
    if (!compareValueType.isArray()) {
        return 1;
    }
    // Two codes share a line: 3 codes give 1.5, rounded up to 2 lines; an empty array gives 0.
    return static_cast<int>(std::ceil(static_cast<float>(compareValueType.size()) / 2.0f));
}

std::string compareName(uint32_t code) {
    if (code == kLessThan) {
        return "Less than";
    }
    if (code == kGreaterThan) {
        return "Greater than";
    }
    return "";
}

void writeFixed(MYJson::Value& condition, const MYJson::Value& trigger) {
    MYJson::Value& test = firstTestForWriting(condition);
    writeAddress(test, trigger);
    // When the descriptor's value is of none of these types, a "value" already in the test stays
    // as it was.
    const MYJson::Value& value = member(trigger, "value");
    if (value.isString() || value.isBool()) {
        test["value"] = value;
    } else if (value.isIntegral()) {
        test["value"] = value.asInt();
    }
    test["compare"] = firstCompare(member(trigger, "compareValueType"));
}

void writeFresh(MYJson::Value& condition, const MYJson::Value& trigger, const MYJson::Value& liveValue) {
    MYJson::Value& test = firstTestForWriting(condition);
    writeAddress(test, trigger);
    test["value"] = liveValue.asUInt();
    test["compare"] = firstCompare(member(trigger, "compareValueType"));
}

void writeListChoice(MYJson::Value& condition, const MYJson::Value& element) {
    if (!condition.isObject()) {
        condition = MYJson::Value(MYJson::objectValue);
    }
    // Emptied before the copy, so tests of the previous choice don't mix with the new ones. With
    // nothing in "append" the condition is left without a test, and saveCheck() answers 553.
    if (condition.isMember("trigger") && condition["trigger"].isArray()) {
        condition["trigger"] = MYJson::Value(MYJson::arrayValue);
    } else {
        condition["trigger"] = MYJson::Value();
    }
    const MYJson::Value& append = member(element, "append");
    if (append.isArray() && !append.empty()) {
        MYJson::Value& tests = condition["trigger"];
        for (MYJson::ArrayIndex i = 0; i < append.size(); ++i) {
            tests.append(append[i]);
        }
    }
}

std::string sliderRowText(const MYJson::Value& stored, float min, float max) {
    return scenes::builtSliderText(stored.asFloat(), min, max);
}

int temperatureShown(const MYJson::Value& stored, float min, float max) {
    int t = static_cast<int>(stored.asFloat());
    if (static_cast<float>(t) > max) {
        t = static_cast<int>(max);
    }
    if (static_cast<float>(t) < min) {
        t = static_cast<int>(min);
    }
    return t;
}

// Brought into the range before the step, so the step counts from the number temperatureShown()
// displays: with a range of 5 to 30, a stored 40 and a step of -1 give 29, not 39. Afterwards the
// bound in the direction of the step is checked again, so 30 and +1 stay at 30.
int temperatureStep(const MYJson::Value& stored, float min, float max, int step) {
    int t = static_cast<int>(stored.asFloat());
    if (static_cast<float>(t) < min) {
        t = static_cast<int>(min);
    }
    if (static_cast<float>(t) > max) {
        t = static_cast<int>(max);
    }
    t += step;
    if (step > 0 && static_cast<float>(t) > max) {
        t = static_cast<int>(max);
    }
    if (step < 0 && static_cast<float>(t) < min) {
        t = static_cast<int>(min);
    }
    return t;
}

bool hasValueTest(const MYJson::Value& condition) {
    const MYJson::Value& tests = member(condition, "trigger");
    return tests.isArray() && !tests.empty();
}

// The order decides what the user is told: with both the name and the scene missing, the answer is
// 552.
int saveCheck(const std::string& name, const MYJson::Value& condition, uint32_t sceneId, bool sceneListed) {
    if (name.empty()) {
        return 552;
    }
    if (condition.isNull() || !hasValueTest(condition)) {
        return 553;
    }
    if (sceneId == 0) {
        return 554;
    }
    if (!sceneListed) {
        return 555;
    }
    return 0;
}

std::string savePayload(const std::string& name, bool isActivated, uint32_t sceneId, const MYJson::Value& condition,
                        uint32_t triggerId) {
    MYJson::Value payload(MYJson::objectValue);
    payload["name"] = name;
    payload["isActivated"] = isActivated;
    payload["sceneId"] = sceneId;
    payload["type"] = kTriggerType;
    // The condition is serialised on its own first, so "parameters" travels as a string holding
    // JSON, not as a nested object.
    payload["parameters"] = QelUtils::getFastString(condition);
    payload["objectId"] = member(condition, "deviceId");
    // The member is left out for id 0, which is what tells an add from an edit.
    if (triggerId != 0) {
        payload["triggerId"] = triggerId;
    }
    return QelUtils::getFastString(payload);
}

std::string triggerPayload(uint32_t triggerId) {
    MYJson::Value payload(MYJson::objectValue);
    payload["triggerId"] = triggerId;
    return QelUtils::getFastString(payload);
}

} // namespace triggers
