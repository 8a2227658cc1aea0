// The rules the device panels and the device view work by, apart from any
// widget: the set-value payload, the level panels' percent mirror and
// tint, the thermostat's steps and rounding, the event history's pictures,
// and the device view's stacking of its panels.
//
// Main thread or any: no state.
#pragma once

#include "app/common/MYJson.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/tiles/ZWaveTileRules.h"
#include "engine/base/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zwave {

// The payload of command 152: {"classId","deviceId","index","instance",
// "nodeId","value"} as compact JSON text.
std::string setValueRequest(uint32_t deviceId, uint8_t nodeId, const ValueAddress& address,
                            const MYJson::Value& value);

// ----- Level panels -----------------------------------------------------------

// Levels run 0 to 99; a slider's percent mirrors them: percent = 99 - level
// (a level above 99 counts as 99).
constexpr int kLevelMax = 99;
int levelPercent(int level);
int percentLevel(int percent);
// The bulb's tint for a level: (255, 255, b), b = (99 - level) x 255 / 99 in
// single precision cut toward zero: white when off, yellow at 99.
tess::Color3B levelTint(int level);

// ----- Thermostat ----------------------------------------------------------------

// The set-point limits (they carry no unit): plus adds one but never leaves
// the set-point above the top, minus takes one but never leaves it below
// the bottom, so one beyond the end a press moves towards comes to that end
// in one press (95 becomes 90 after plus, 20 becomes 35 after minus). A
// device model of the catalogue that gives a range ("min" and "max") for
// the set-point's address is held to that range; any other to 35-90
// (heating) or 35-112 (cooling).
constexpr float kSetPointLow = 35;
constexpr float kHeatHigh = 90;
constexpr float kCoolHigh = 112;
struct SetPointRange {
    float low = kSetPointLow;
    float high = kHeatHigh;
};
SetPointRange setPointRange(const ZWaveData::t_ZWaveModel& model, const ValueAddress& address, bool cool);
float setPointStep(float value, bool plus, SetPointRange range);
// "Cool" exactly (case and length): the panel shows the cooling set-point.
bool showsCooling(const std::string& mode);
// A room temperature the hub pushes, as the panel keeps it: rounded to the
// nearest whole number, halves away from zero (21.5 gives 22, -0.5 gives
// -1). One read from the device record is kept as it is; both are shown
// cut toward zero (zwave::thermostatText).
float pushedTemperature(float value);
// Whether a step moves the set-point at all (not at the end of its range).
bool setPointCanStep(float value, bool plus, SetPointRange range);

// ----- Event history -----------------------------------------------------------

// The picture and the play mark of one event of a device's history: the
// account event list's kinds, and "events-arm-icon.png" for an arm event
// whose name holds none of "arm stay", "arm away" and "disarm".
struct DeviceEventKind {
    std::string icon;
    bool hasVideo = false;
};
DeviceEventKind deviceEventKind(const std::string& type, const std::string& name, const std::string& extra);
constexpr const char* kArmIcon = "events-arm-icon.png";

// ----- Device view ---------------------------------------------------------------

// The panels stacked in one container: 50 above the first and below the
// last, touching each other; the spacer that centres the container in a
// list of that height (0: none, the list scrolls).
struct PanelStack {
    float total = 0;
    float spacer = 0;
    std::vector<float> y; // each panel's bottom inside the container
};
constexpr float kStackMargin = 50;
PanelStack stackPanels(const std::vector<float>& heights, float listHeight);

} // namespace zwave
