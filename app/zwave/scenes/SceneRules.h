// What the scene screens decide without widgets: the scene's operation
// array as the server keeps it (JSON text inside the scene record), which
// scenes can still run, the security levels, the values of a device a
// scene may still set, the list row's current choice, the slider's
// arithmetic, the save checks and the request payloads.
//
// An operation is flat in memory and nested on the wire:
//   security (type 1): data {"arm_level","arm_level_name"}, sent as
//     {"operation":data,"type":1};
//   Z-Wave (type 2): data {"deviceId","modelId","instance","classId",
//     "index","value"}, sent as {"deviceId","modelId",
//     "operation":[{"classId","index","instance","value"}],"type":2};
//   any other type: data is the element's "operation", sent back whole.
// Every text is compact JSON with sorted keys and a final line feed
// (QelUtils::getFastString).
//
// No state; main thread or any.
#pragma once

#include "app/common/MYJson.h"
#include "app/zwave/model/ZWaveData.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scenes {

constexpr uint32_t kSecurityOperation = 1;
constexpr uint32_t kZWaveOperation = 2;

// One operation of a scene (SceneEditLayout::t_SceneOperation).
struct SceneOperation {
    uint32_t type = kSecurityOperation;
    MYJson::Value data;
};

// The operation array as text ("" for no operation).
std::string genParameters(const std::vector<SceneOperation>& operations);
// The operations of an array text, in order; text that does not parse, or
// is not an array, gives none. An element's "type" is read as unsigned
// (a negative or non-numeric type reads as 0 and travels back unchanged).
std::vector<SceneOperation> readParameters(const std::string& text);

// Whether a scene of that operation array text can still run: one
// element of type 1, or of type 2 whose "deviceId" the predicate knows.
// Elements of an array, or members of an object, are looked at.
bool isRunnable(const std::string& parametersText, const std::function<bool(uint32_t)>& deviceExists);
// Removes the Z-Wave operations whose "deviceId" the predicate no longer
// knows (a device the hub has removed); the others keep their order. How
// many went.
size_t dropGoneDevices(std::vector<SceneOperation>& operations, const std::function<bool(uint32_t)>& deviceExists);

// ----- Security operations ---------------------------------------------------

// The three levels: 1 disarm, 2 arm stay, 3 arm away.
constexpr int kLevelCount = 3;
// The fixed English name a record stores ("Disarm", "Arm stay", "Arm
// away"); "" for any other level.
std::string levelName(int level);
// The text tag of the level's localised text (538, 539, 540); 0 for any
// other level.
int levelText(int level);
// {"arm_level":level,"arm_level_name":name}.
MYJson::Value securityData(int level);
// A stored operation with level 0 or no name becomes level 1 "Disarm";
// true when it changed.
bool normaliseSecurity(MYJson::Value& data);

// ----- Z-Wave operations -----------------------------------------------------

// Whether an operation of the list sets that value of that device
// (device, instance, class and index; the model is not compared).
bool usesValue(const std::vector<SceneOperation>& operations, uint32_t deviceId,
               const ZWaveData::t_ZWaveSceneConfig& config);
// The model's record of that id, read in place (the first of that id), or
// null.
const ZWaveData::t_ZWaveModel* modelOf(const ZWaveData& model, uint32_t modelId);
// Whether freeValues of the device would give one, read in place: what the
// "+" list asks of each device of the account.
bool offersFreeValue(const ZWaveData& model, const ZWaveData::t_ZWaveDevice& device,
                     const std::vector<SceneOperation>& operations);
// The scene values of the device's models, in model and parameter order,
// less those the operations already set.
std::vector<ZWaveData::t_ZWaveSceneConfig> freeValues(const ZWaveData& model, uint32_t deviceId,
                                                      const std::vector<SceneOperation>& operations);
// A new Z-Wave operation for that device, value and live value.
SceneOperation zwaveOperation(uint32_t deviceId, const ZWaveData::t_ZWaveSceneConfig& config,
                              const MYJson::Value& liveValue);
// The index of the last "valueList" element whose "value" equals the
// stored one (as boolean, unsigned or float by the value type); 0 when
// none does; -1 for a value type other than 0, 1 or 2 (the caller logs and
// takes 0).
int valueIndexInList(int valueType, const MYJson::Value& stored, const MYJson::Value& valueList);

// ----- The slider (scene and trigger rows alike) --------------------------------

// Rounds half away from zero.
int roundHalfAway(float value);
// The percent a stored value shows: brought into min .. max, then
// 100 (v - min) / (max - min) rounded, with the 51/50 tie-break; 0 when
// min equals max.
int sliderPercentOf(float value, float min, float max);
// The slider's own position for a percent (it runs reversed).
inline int sliderPosition(int percent) { return 100 - percent; }
// What the slider at its own position stands for.
struct SliderReading {
    int percent = 0;   // 100 - the position, after the tie-break
    float value = 0;   // min + (max - min) p / 100, single precision
    int rounded = 0;   // value rounded half away from zero
};
SliderReading readSlider(int position, float min, float max, bool isInt);
// What the row shows is what it stores: an integer slider the whole value
// (with "%" on a level range, 0 to 99 or 100: a dimmer's brightness), a
// real one the value with six decimals and the slider's percent,
// "value(p%)".
std::string sliderText(const SliderReading& reading, bool isInt, float min, float max);
// The row as built, for a value already stored: the percent it stands at
// within min .. max, "p%", for integer and real sliders alike (a drag then
// shows what it will store, sliderText).
std::string builtSliderText(float stored, float min, float max);
// The stored value of a reading: an integer or a real.
MYJson::Value sliderValue(const SliderReading& reading, bool isInt);

// ----- Saving -----------------------------------------------------------------

// The text tag of the first failed check of "Done" (535 no name, 536 no
// operation), or 0.
int saveCheck(const std::string& name, const std::vector<SceneOperation>& operations);
// {"sceneId":id}.
std::string scenePayload(uint32_t sceneId);
// {"name","parameters"} (add, scene id 0) or with "sceneId" (edit).
std::string savePayload(const std::string& name, const std::vector<SceneOperation>& operations, uint32_t sceneId);

} // namespace scenes
