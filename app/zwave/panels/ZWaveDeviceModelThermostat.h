// The thermostat panel (model 6): the room temperature (1/49/1) large above
// one set-point, with plus and minus beside it, and at the right the mode
// (1/64/0) and fan mode (1/68/0) buttons, which open pick lists of the
// labels the device offers ("items" of those values). The set-point shown
// and stepped is the cooling one (1/67/2) when the mode is exactly "Cool",
// else the heating one (1/67/1). Numbers are whole, cut toward zero, with
// "°", whether read from the model or pushed. A set-point the device does
// not have shows "--", and its plus and minus, dimmed, send nothing.
//
// A press moves the set-point by one within the range the device's model
// gives it in the catalogue (for a Celsius thermostat 5-35), or else 35-90
// (heating) and 35-112 (cooling); a set-point beyond the end a press moves
// towards comes to that end in one press (zwave::setPointStep). A button
// whose press would leave the set-point as it is, at the end of its range,
// is dimmed and takes no press (it does not grow under the finger and
// sends nothing). Each set-point sends its value 3 s after its last press,
// under a key of its own, so a press on one never drops the other's
// pending send; a pending send goes out at once when the panel leaves the
// stage. Picking a label sends it (also the one shown). Every enter asks
// the hub for the temperature (151); all requests go to the hub.
//
// Main thread only.
#pragma once

#include "app/zwave/panels/ZWaveDeviceModel.h"
#include "app/zwave/panels/ZWaveDeviceModelRules.h"

#include <string>
#include <vector>

namespace tess::ui {
class Button;
class Text;
} // namespace tess::ui

class PopListView;

class ZWaveModelThermostat : public ZWaveModelPanel<ZWaveModelThermostat> {
public:
    static constexpr float kHeight = 200;
    static constexpr float kSendDelay = 3.0f;
    static constexpr const char* kHeatKey = "setThermostatHeat";
    static constexpr const char* kCoolKey = "setThermostatCool";

    ~ZWaveModelThermostat() override;
    bool init() override;
    void loadModel(unsigned int deviceId);
    void updateValue();
    // Watches the model first, then asks the hub for the temperature, so the
    // answer is heard.
    void onEnter() override;
    // Watches no more; a pending set-point goes out now; then the layout's exit.
    void onExit() override;
    void onValuePush(const MYJson::Value& push) override;

    // The plus and minus presses, and the two lists.
    void stepSetPoint(bool plus);
    void showModeList();
    void showFanModeList();

    // 151 for each value; 152 for the set-points (integers) and the modes (texts).
    void getTemperatureValue();
    void getHeatValue();
    void getCoolValue();
    void getThermostatModeValue();
    void getThermostatFanModeValue();
    void setHeatValue(int value);
    void setCoolValue(int value);
    void setThermostatModeValue(std::string value);
    void setThermostatFanModeValue(std::string value);

    float temperature() const { return m_temperatureValue; }
    float heatSetPoint() const { return m_heatValue; }
    float coolSetPoint() const { return m_coolValue; }
    const std::string& getModeValue() const { return m_thermostatModeValue; }
    const std::string& getFanModeValue() const { return m_thermostatFanModeValue; }
    const std::vector<std::string>& getModeList() const { return m_thermostatModeList; }
    const std::vector<std::string>& getFanModeList() const { return m_thermostatFanModeList; }
    tess::ui::Text* getTemperatureText() const { return m_temperatureText; }
    tess::ui::Text* getSetPointText() const { return m_setPointText; }
    tess::ui::Button* getAddButton() const { return m_addButton; }
    tess::ui::Button* getSubButton() const { return m_subButton; }
    tess::ui::Button* getModeButton() const { return m_modeButton; }
    tess::ui::Button* getFanModeButton() const { return m_fanModeButton; }

protected:
    // A refused set request: the set-points the device has, unless a step
    // is still waiting to be sent.
    void onSetReply(const netlink::Reply& reply) override;

private:
    void sendSetPoint(bool cool);
    // The set-points back to the device's (the model's) after a request
    // that failed: a value the hub did not take never stays on screen.
    void showDeviceSetPoints();
    void flushPending();
    void showList(const std::vector<std::string>& labels, const std::string& shown, bool fan);

    float m_temperatureValue = 0;
    float m_heatValue = 0;
    float m_coolValue = 0;
    bool m_hasHeat = false; // the device reports a heating set-point
    bool m_hasCool = false; // and a cooling one
    zwave::SetPointRange m_heatRange;
    zwave::SetPointRange m_coolRange;
    std::string m_thermostatModeValue;
    std::vector<std::string> m_thermostatModeList;
    std::string m_thermostatFanModeValue;
    std::vector<std::string> m_thermostatFanModeList;
    tess::ui::Text* m_temperatureText = nullptr; // child
    tess::ui::Text* m_setPointText = nullptr;    // child
    tess::ui::Button* m_addButton = nullptr;     // child
    tess::ui::Button* m_subButton = nullptr;     // child
    tess::ui::Button* m_modeButton = nullptr;    // child
    tess::ui::Button* m_fanModeButton = nullptr; // child
    float m_stepZoom = 0; // how much plus and minus grow while pressed, when lit
};
