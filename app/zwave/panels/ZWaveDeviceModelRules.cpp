/*
 * Computes what the panels send and show from the arguments alone. The set-point functions form a
 * chain: setPointRange picks the limits, setPointStep applies one press within them, and
 * setPointCanStep runs that same step to see whether it would move. Level and percent are
 * converted by one mirrored clamp, and stackPanels turns panel heights into positions measured
 * from the container's bottom.
 */
#include "app/zwave/panels/ZWaveDeviceModelRules.h"

#include "app/common/QelUtils.h"
#include "app/recordings/DayListRules.h"

#include <algorithm>
#include <cmath>

namespace zwave {

// The address object supplies the other keys; only "value" is added here, with the JSON type the
// caller chose.
std::string setValueRequest(uint32_t deviceId, uint8_t nodeId, const ValueAddress& address,
                            const MYJson::Value& value) {
    MYJson::Value request = valueAddressObject(deviceId, nodeId, address);
    request["value"] = value;
    return QelUtils::getFastString(request);
}

// Clamps before mirroring, so 120 gives 0 and -5 gives 99. Within range percentLevel undoes it: 30
// becomes 69 and 69 becomes 30.
int levelPercent(int level) {
    return kLevelMax - std::clamp(level, 0, kLevelMax);
}

int percentLevel(int percent) {
    return kLevelMax - std::clamp(percent, 0, kLevelMax);
}

tess::Color3B levelTint(int level) {
    // Keeps blue within 0 to 255, as casting a float outside the byte's range is undefined. Level
    // 50 gives 49 x 255 / 99 = 126.2, cut to 126.
    const int clamped = std::clamp(level, 0, kLevelMax);
    const float blue = static_cast<float>(kLevelMax - clamped) * 255.0f / static_cast<float>(kLevelMax);
    return tess::Color3B(255, 255, static_cast<uint8_t>(blue));
}

// Scene configs are searched before trigger configs and the first usable entry wins. An entry
// whose limits aren't numbers or are reversed is skipped, so a later one can still supply the
// range.
SetPointRange setPointRange(const ZWaveData::t_ZWaveModel& model, const ValueAddress& address, bool cool) {
    const auto ranged = [&address](const MYJson::Value& value) {
        return value["instance"].asInt() == address.instance && value["classId"].asInt() == address.classId &&
               value["index"].asInt() == address.index && value["min"].isNumeric() && value["max"].isNumeric() &&
               value["min"].asDouble() <= value["max"].asDouble();
    };
    const auto rangeOf = [](const MYJson::Value& value) {
        return SetPointRange{static_cast<float>(value["min"].asDouble()), static_cast<float>(value["max"].asDouble())};
    };
    for (const ZWaveData::t_ZWaveSceneConfig& config : model.sceneConfigs) {
        if (ranged(config.scene)) {
            return rangeOf(config.scene);
        }
    }
    for (const ZWaveData::t_ZWaveTriggerConfig& config : model.triggerConfigs) {
        if (ranged(config.trigger)) {
            return rangeOf(config.trigger);
        }
    }
    return SetPointRange{kSetPointLow, cool ? kCoolHigh : kHeatHigh};
}

float setPointStep(float value, bool plus, SetPointRange range) {
    // Only the end a press moves towards holds it, so a set-point beyond
    // that end comes back to it in one press.
    if (plus) {
        return std::min(value + 1, range.high);
    }
    return std::max(value - 1, range.low);
}

bool showsCooling(const std::string& mode) {
    return mode == "Cool";
}

float pushedTemperature(float value) {
    return std::round(value);
}

// The exact float comparison works because a held step returns the limit itself: 90 plus stays 90,
// so false. A value of 95 steps back to 90 and gives true.
bool setPointCanStep(float value, bool plus, SetPointRange range) {
    return setPointStep(value, plus, range) != value;
}

DeviceEventKind deviceEventKind(const std::string& type, const std::string& name, const std::string& extra) {
    const daylist::EventKind kind = daylist::accountEventKind(type, name, extra);
    DeviceEventKind out;
    out.icon = kind.icon;
    out.hasVideo = kind.hasRecording;
    // Applies only when the shared event list found no picture, so its more specific arm icons
    // win.
    if (out.icon.empty() && type == "arm") {
        out.icon = kArmIcon;
    }
    return out;
}

// Heights 200 and 50 in a list of 600 give a total of 350, bottoms at 100 and 50, and a spacer of
// 125. No panels gives zeros and no margins.
PanelStack stackPanels(const std::vector<float>& heights, float listHeight) {
    PanelStack stack;
    if (heights.empty()) {
        return stack;
    }
    stack.total = 2 * kStackMargin;
    for (float height : heights) {
        stack.total += height;
    }
    // Walks down from the top edge, but y counts up from the bottom, so the total must be complete
    // before this loop.
    float top = kStackMargin;
    for (float height : heights) {
        top += height;
        stack.y.push_back(stack.total - top);
    }
    const float gap = (listHeight - stack.total) * 0.5f;
    stack.spacer = gap > 0 ? gap : 0;
    return stack;
}

} // namespace zwave
