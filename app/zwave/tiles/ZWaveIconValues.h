// The Z-Wave tiles that show one value of their device (ZWaveMainIcon.h):
//   - ZWaveIconSwitch (icon 1): on/off at (1, 37, 0), "main_icon_switch_on.png"
//     or "main_icon_switch_off.png";
//   - ZWaveIconLight (icon 3): the same value, "main_icon_light.png" tinted
//     yellow when on, its own colours when off;
//   - ZWaveIconDimmer (icons 2 and 4): the level at (1, 38, 0), 0 to 99, as
//     the turn of the pointer "main_icon_dimmer_point.png" over the dial
//     "main_icon_dimmer.png" (0 upright, 99 turned 210 degrees clockwise);
//   - ZWaveIconThermostat (icon 6): the temperature at (1, 49, 1) as whole
//     degrees over "main_icon_empty.png";
// and ZWavePictureTile, the one-value, two-picture tile that the switch and
// the single-value lock, contact and motion tiles are made of.
//
// Main thread only.
#pragma once

#include "app/zwave/tiles/ZWaveMainIcon.h"

// A tile of one value shown as a picture. V gives its address (kAddress),
// how a value is read (read), the picture of a value (picture) and the name
// of its push log line (kLogName).
template <class V>
class ZWavePictureTile : public ZWaveTile<V> {
public:
    void loadIcon(unsigned int deviceId) {
        const ZWaveData::t_ZWaveDevice device = this->loadDevice(deviceId);
        m_value = V::read(zwave::storedValue(device.parameters, address()));
        this->addNameText();
        updateValue();
    }
    void updateValue() { (void)this->showPicture(V::picture(m_value)); }
    void onValuePush(const MYJson::Value& push) override {
        if (const std::optional<MYJson::Value> value = this->pushedValue(push, address())) {
            m_value = V::read(*value);
            this->logPush(V::kLogName, m_value);
            updateValue();
        }
    }

    uint8_t m_instanceId = V::kAddress.instance;
    uint8_t m_classId = V::kAddress.classId;
    uint8_t m_index = V::kAddress.index;
    uint8_t m_value = 0; // 0 or 1 for a value read as a boolean

private:
    zwave::ValueAddress address() const { return zwave::ValueAddress{m_instanceId, m_classId, m_index}; }
};

class ZWaveIconSwitch : public ZWavePictureTile<ZWaveIconSwitch> {
public:
    static constexpr zwave::ValueAddress kAddress{1, zwave::kClassSwitchBinary, 0};
    static constexpr const char* kLogName = "onSwitch";
    static uint8_t read(const MYJson::Value& value) { return zwave::readBoolean(value) ? 1 : 0; }
    static const char* picture(uint8_t on) { return on != 0 ? "main_icon_switch_on.png" : "main_icon_switch_off.png"; }
};

class ZWaveIconLight : public ZWaveTile<ZWaveIconLight> {
public:
    void loadIcon(unsigned int deviceId);
    void updateValue();
    void onValuePush(const MYJson::Value& push) override;

    uint8_t m_instanceId = 1;
    uint8_t m_classId = zwave::kClassSwitchBinary;
    uint8_t m_index = 0;
    bool m_value = false;
};

class ZWaveIconDimmer : public ZWaveTile<ZWaveIconDimmer> {
public:
    void loadIcon(unsigned int deviceId);
    void updateValue();
    void onValuePush(const MYJson::Value& push) override;

    uint8_t m_instanceId = 1;
    uint8_t m_classId = zwave::kClassSwitchMultilevel;
    uint8_t m_index = 0;
    uint8_t m_value = 0; // 0 to 99
};

class ZWaveIconThermostat : public ZWaveTile<ZWaveIconThermostat> {
public:
    void loadIcon(unsigned int deviceId);
    void updateValue();
    void onValuePush(const MYJson::Value& push) override;

    uint8_t m_instanceId = 1;
    uint8_t m_classId = zwave::kClassSensorMultilevel;
    uint8_t m_index = 1;
    float m_value = 0.0f;
};
