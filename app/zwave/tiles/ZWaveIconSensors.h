// The Z-Wave sensor tiles (ZWaveMainIcon.h).
//
// Contact sensors show "main_icon_close.png" while the contact is open and
// "main_icon_open.png" while it is closed (those two files picture the
// state on screen: an open door, a closed door).
//   - ZWaveIconContactSensorAll (icon 7) starts from the alarm value
//     (1, 113, 9), else the binary-sensor value (1, 48, 0), else the basic
//     value (1, 32, 0) (contactStart, ZWaveAlarmReports.h), asks the hub for
//     a fresh reading of it, and follows basic and binary-sensor pushes and
//     the class-113 alarm reports with the contact tile's rules.
//   - ZWaveIconContactSensor (1, 48, 0), ZWaveIconContactSensorBasic
//     (1, 32, 0) and ZWaveIconContactAccessControlAlarm (1, 113, 9) each
//     follow one value and ask for nothing.
// Motion sensors show "main_icon_motion.png" for motion, "main_icon_stop.png"
// otherwise.
//   - ZWaveIconMotionSensorAll (icon 8) starts from the alarm level or the
//     notification at (1, 113, 10), else the binary-sensor value
//     (motionStart), asks for a fresh reading of it, and follows
//     binary-sensor pushes and the alarm reports with the motion tile's
//     rules; the picture shows the last of the two decisions.
//   - ZWaveIconMotionSensor (1, 48, 0) and ZWaveIconMotionSensorAlarm
//     (1, 113, 10) each follow one value.
// ZWaveIconOtherSensor reads and follows the sensor as the other-sensor
// panel does (the contact tile's sources, the panels' alarm rules) and
// shows "main_icon_switch_off.png" while the sensor reads true and
// "main_icon_switch_on.png" while it reads false.
//
// No icon id gives the single-value tiles or the other-sensor tile.
//
// Main thread only.
#pragma once

#include "app/zwave/model/ZWaveAlarmReports.h"
#include "app/zwave/tiles/ZWaveIconValues.h"

// The basic, binary-sensor and alarm values a contact-like sensor follows.
class ZWaveThreeSourceSensor : public ZWaveMainIcon {
public:
    // The value requests for the three addresses.
    void getValueAlarm() { requestValue(zwave::kAccessControlValue); }
    void getValueBasic() { requestValue(zwave::kBinarySensorValue); }
    void getValueBase() { requestValue(zwave::kBasicValue); }

    uint8_t m_baseInstanceId = zwave::kBasicValue.instance;
    uint8_t m_baseClassId = zwave::kBasicValue.classId;
    uint8_t m_baseIndex = zwave::kBasicValue.index;
    uint8_t m_baseValue = 0;
    uint8_t m_basicInstanceId = zwave::kBinarySensorValue.instance;
    uint8_t m_basicClassId = zwave::kBinarySensorValue.classId;
    uint8_t m_basicIndex = zwave::kBinarySensorValue.index;
    bool m_basicValue = false;
    uint8_t m_alarmInstanceId = zwave::kAccessControlValue.instance;
    uint8_t m_alarmClassId = zwave::kAccessControlValue.classId;
    uint8_t m_alarmIndex = zwave::kAccessControlValue.index;
    uint8_t m_alarmValue = 0;
    bool m_state = false; // open (the other sensor: reads true)
    zwave::AlarmReports m_reports;

protected:
    explicit ZWaveThreeSourceSensor(zwave::AlarmReports::Rules rules) : m_reports(rules) {}
    // Logs the three presence lines, sends the request for the chosen
    // source and takes its stored state.
    void startFrom(const MYJson::Value& parameters, const char* format32, const char* format48,
                   const char* format113);
    // The basic and binary-sensor steps and the alarm reports of a push.
    void followPush(const MYJson::Value& push);
    // A redraw: the log line "<tile>::updateValue::<state> device <id>",
    // the picture of the state, the alarm reports' flags cleared.
    void drawState(const char* tile, const char* whenTrue, const char* whenFalse);
    // The tile's updateValue.
    virtual void redraw() = 0;
};

class ZWaveIconContactSensorAll : public ZWaveTile<ZWaveIconContactSensorAll, ZWaveThreeSourceSensor> {
public:
    ZWaveIconContactSensorAll();
    void loadIcon(unsigned int deviceId);
    void updateValue();
    void onValuePush(const MYJson::Value& push) override { followPush(push); }

private:
    void redraw() override { updateValue(); }
};

class ZWaveIconOtherSensor : public ZWaveTile<ZWaveIconOtherSensor, ZWaveThreeSourceSensor> {
public:
    ZWaveIconOtherSensor();
    void loadIcon(unsigned int deviceId);
    void updateValue();
    void onValuePush(const MYJson::Value& push) override { followPush(push); }

private:
    void redraw() override { updateValue(); }
};

class ZWaveIconContactSensor : public ZWavePictureTile<ZWaveIconContactSensor> {
public:
    static constexpr zwave::ValueAddress kAddress = zwave::kBinarySensorValue;
    static constexpr const char* kLogName = "onContactSensor";
    static uint8_t read(const MYJson::Value& value) { return zwave::readBoolean(value) ? 1 : 0; }
    static const char* picture(uint8_t open) { return open != 0 ? "main_icon_close.png" : "main_icon_open.png"; }
};

class ZWaveIconContactSensorBasic : public ZWavePictureTile<ZWaveIconContactSensorBasic> {
public:
    static constexpr zwave::ValueAddress kAddress = zwave::kBasicValue;
    static constexpr const char* kLogName = "onContactSensor";
    static uint8_t read(const MYJson::Value& value) { return zwave::readLowByte(value); }
    static const char* picture(uint8_t value) { return value != 0 ? "main_icon_close.png" : "main_icon_open.png"; }
};

class ZWaveIconContactAccessControlAlarm : public ZWavePictureTile<ZWaveIconContactAccessControlAlarm> {
public:
    static constexpr uint8_t kClosed = 23;
    static constexpr zwave::ValueAddress kAddress = zwave::kAccessControlValue;
    static constexpr const char* kLogName = "onContactSensor";
    static uint8_t read(const MYJson::Value& value) { return zwave::readLowByte(value); }
    static const char* picture(uint8_t value) { return value == kClosed ? "main_icon_open.png" : "main_icon_close.png"; }
};

class ZWaveIconMotionSensorAll : public ZWaveTile<ZWaveIconMotionSensorAll> {
public:
    void loadIcon(unsigned int deviceId);
    void getValueAlarm() { requestValue(zwave::kMotionAlarmValue); }
    void getValueBasic() { requestValue(zwave::kBinarySensorValue); }
    // Draws m_state.
    void updateValueBasic();
    // Draws m_alarmState and clears the alarm reports' received flags.
    void updateValue();
    void onValuePush(const MYJson::Value& push) override;

    uint8_t m_basicInstanceId = zwave::kBinarySensorValue.instance;
    uint8_t m_basicClassId = zwave::kBinarySensorValue.classId;
    uint8_t m_basicIndex = zwave::kBinarySensorValue.index;
    bool m_basicValue = false;
    uint8_t m_alarmInstanceId = zwave::kMotionAlarmValue.instance;
    uint8_t m_alarmClassId = zwave::kMotionAlarmValue.classId;
    uint8_t m_alarmIndex = zwave::kMotionAlarmValue.index;
    uint8_t m_alarmValue = 0;
    bool m_state = false;
    zwave::AlarmReports m_reports{zwave::AlarmReports::motionTile()};
    bool m_alarmState = false;
};

class ZWaveIconMotionSensor : public ZWavePictureTile<ZWaveIconMotionSensor> {
public:
    static constexpr zwave::ValueAddress kAddress = zwave::kBinarySensorValue;
    static constexpr const char* kLogName = "onMotionSensor";
    static uint8_t read(const MYJson::Value& value) { return zwave::readBoolean(value) ? 1 : 0; }
    static const char* picture(uint8_t motion) { return motion != 0 ? "main_icon_motion.png" : "main_icon_stop.png"; }
};

class ZWaveIconMotionSensorAlarm : public ZWavePictureTile<ZWaveIconMotionSensorAlarm> {
public:
    static constexpr zwave::ValueAddress kAddress = zwave::kMotionAlarmValue;
    static constexpr const char* kLogName = "onMotionSensor";
    static uint8_t read(const MYJson::Value& value) { return zwave::readLowByte(value); }
    static const char* picture(uint8_t value) { return value != 0 ? "main_icon_motion.png" : "main_icon_stop.png"; }
};
