// What the trigger screens decide without widgets: the condition object
// (which device, which model, the value tests in "trigger"), what each row
// kind writes into it, the slider row's text, the temperature steps, the compare codes, the save
// checks and the trigger record sent to the server.
//
// The condition:
//   {"deviceId":u,"modelId":u,"trigger":[{"instance":u,"classId":u,
//    "index":u,"value":..,"compare":n}, ...]}
// Reading it never adds members (only the writers below do), so what is
// sent is what the rows wrote or the server gave.
//
// No state; main thread or any.
#pragma once

#include "app/common/MYJson.h"
#include "app/zwave/model/ZWaveData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace triggers {

// The row kinds of a descriptor's "generateValueType".
enum RowKind : int {
    kFixedRow = 0,
    kListRow = 1,
    kSliderRow = 2,
    kValueListRow = 3, // builds nothing
    kEditBoxRow = 4,   // builds nothing
    kTemperatureRow = 5,
};

constexpr uint32_t kLessThan = 3;
constexpr uint32_t kGreaterThan = 4;
constexpr int kTriggerType = 2; // a condition on a Z-Wave device value

// The member, or null, without adding it.
const MYJson::Value& member(const MYJson::Value& object, const char* key);
// The condition's first value test (null when there is none), unchanged.
const MYJson::Value& firstTest(const MYJson::Value& condition);
// The first value test, made (with "trigger" as an array) when missing.
MYJson::Value& firstTestForWriting(MYJson::Value& condition);

// Whether deviceValues of the device would give one, read in place: what
// the Condition list asks of each device of the account.
bool offersValue(const ZWaveData& model, const ZWaveData::t_ZWaveDevice& device);
// Every trigger value of the device's models, in model and parameter order.
std::vector<ZWaveData::t_ZWaveTriggerConfig> deviceValues(const ZWaveData& model, uint32_t deviceId);
// The descriptor a condition's rows are built from: of the model's
// trigger values, the one at the address of the first value test, else
// the model's first; the empty descriptor when the model offers none.
ZWaveData::t_ZWaveTriggerConfig conditionConfig(const ZWaveData& model, const MYJson::Value& condition);
// The same of that model record (the empty descriptor for a record of
// another id).
ZWaveData::t_ZWaveTriggerConfig conditionConfigOf(const ZWaveData::t_ZWaveModel& record,
                                                  const MYJson::Value& condition);

// A fresh condition: only "deviceId" and "modelId".
MYJson::Value freshCondition(uint32_t deviceId, uint32_t modelId);

// The comparison codes a descriptor offers, in order (one for a single number).
std::vector<uint32_t> compareCodes(const MYJson::Value& compareValueType);
// "compareValueType" as unsigned, or its first element.
uint32_t firstCompare(const MYJson::Value& compareValueType);
// Lines of the compare block: 1 for a single number, n / 2 rounded up for an array.
int compareLines(const MYJson::Value& compareValueType);
// "Less than", "Greater than", or "" for another code.
std::string compareName(uint32_t code);

// The fixed row's writes: the descriptor's address, its "value" (text,
// boolean or integer; another type writes none) and its first code.
void writeFixed(MYJson::Value& condition, const MYJson::Value& trigger);
// The threshold rows' fresh writes: the address, the live value read as
// unsigned (0 when there is none, or it is negative) and the first code.
void writeFresh(MYJson::Value& condition, const MYJson::Value& trigger, const MYJson::Value& liveValue);
// A list element chosen: "trigger" emptied (null when it was missing),
// then a copy of each test of the element's "append".
void writeListChoice(MYJson::Value& condition, const MYJson::Value& element);

// The slider row as built: the percent the stored threshold stands at
// ("p%", for integer and real sliders alike; a drag shows what it will
// store, scenes::sliderText).
std::string sliderRowText(const MYJson::Value& stored, float min, float max);

// The temperature row: the threshold shown for a stored value (cut toward
// zero, brought into the range), and the one a plus (+1) or minus (-1)
// stores.
int temperatureShown(const MYJson::Value& stored, float min, float max);
int temperatureStep(const MYJson::Value& stored, float min, float max, int step);

// Whether the condition holds at least one value test.
bool hasValueTest(const MYJson::Value& condition);

// The text tag of the first failed check of "Done" (552 no name, 553 no
// condition or no value test, 554 no scene, 555 a scene no longer
// listed), or 0.
int saveCheck(const std::string& name, const MYJson::Value& condition, uint32_t sceneId, bool sceneListed);

// The trigger record of an add (trigger id 0) or an edit request.
std::string savePayload(const std::string& name, bool isActivated, uint32_t sceneId, const MYJson::Value& condition,
                        uint32_t triggerId);
// {"triggerId":id}.
std::string triggerPayload(uint32_t triggerId);

} // namespace triggers
