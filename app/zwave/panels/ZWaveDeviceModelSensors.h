// The sensor panels: a picture at (0.45 x WIN_WIDTH, 130) and a word under
// it at (0.45 x WIN_WIDTH, 30), 0.9 x WIN_WIDTH by 200, no controls.
//
// The live ones pick their start value from what instance 1 of the
// device's value tree holds, ask the hub for it (151, at most one request)
// and show the stored state; then they follow the pushes of their values
// and gather the alarm reports of class 113 (any instance) that come in
// pieces (ZWaveAlarmReports.h):
//   ZWaveModelContactSensorAll (model 7): the alarm value 113/9, else the
//     binary sensor 48/0, else basic 32/0; "Open" / "Close" with the open
//     and closed pictures; the contact tile's report rules;
//   ZWaveModelMotionSensorAll (model 8): the alarm level or the motion
//     notification 113/10, else 48/0; "Motion detected" / "Motion restore";
//     the motion tile's report rules; a 48 push redraws without clearing
//     the gathered reports;
//   ZWaveModelOtherSensor (model 98): as the contact panel, with one fixed
//     picture and the panels' report rules (a level report always decides;
//     a notification of any other type than access control is its event).
//
// The single-class panels (made by nothing) show one value straight, never
// ask, and take the replies to 152 unless said:
//   ZWaveModelMotionSensor          48/0 true: "Motion detected", else "No motion"
//   ZWaveModelContactSensor         113/1 non-zero: "Safety", else "Close"
//   ZWaveModelContactSensorBasic    32/0 non-zero: "Open", else "Close"
//   ZWaveModelContactAccessControlAlarm  113/9 = 23: "Close", else "Open"; no replies
//   ZWaveModelMotionSensorAlarm     113/10 non-zero: "Motion detected", else "No motion"
//
// Main thread only.
#pragma once

#include "app/zwave/model/ZWaveAlarmReports.h"
#include "app/zwave/panels/ZWaveDeviceModel.h"

#include <cstdint>
#include <string>

namespace tess::ui {
class ImageView;
class Text;
} // namespace tess::ui

// The two widgets every sensor panel has.
class ZWaveSensorModel : public ZWaveDeviceModel {
public:
    static constexpr float kHeight = 200;
    static constexpr const char* kOpenPicture = "zwave_device/zwave_device_sensor_open.png";
    static constexpr const char* kClosePicture = "zwave_device/zwave_device_sensor_close.png";
    static constexpr const char* kMotionPicture = "zwave_device/zwave_device_sensor_motion.png";
    static constexpr const char* kStopPicture = "zwave_device/zwave_device_sensor_stop.png";
    static constexpr const char* kUnknownPicture = "zwave_device/zwave_device_unknow.png";

    tess::ui::ImageView* getSensorImage() const { return m_sensorImage; }
    tess::ui::Text* getStateText() const { return m_stateText; }
    const std::string& pictureFile() const { return m_pictureFile; }
    const std::string& stateWord() const { return m_stateWord; }

protected:
    bool initSensor(const char* picture, const char* word);
    void show(const char* picture, const char* word);

    tess::ui::ImageView* m_sensorImage = nullptr; // child
    tess::ui::Text* m_stateText = nullptr;        // child
    std::string m_pictureFile;
    std::string m_stateWord;
};

// The contact and other-sensor panels: one state from three sources.
class ZWaveContactModel : public ZWaveSensorModel {
public:
    bool init() override;
    void loadModel(unsigned int deviceId);
    // Draws m_isOpen and forgets the gathered reports.
    void updateValue();
    void getValueAlarm();
    void getValueBasic();
    void getValueBase();
    void onValuePush(const MYJson::Value& push) override;
    // Takes no reply to 152.
    void onSetReply(const netlink::Reply&) override {}

    bool isOpen() const { return m_isOpen; }
    const zwave::AlarmReports& reports() const { return m_reports; }

protected:
    ZWaveContactModel(const char* name, bool fixedPicture, zwave::AlarmReports::Rules rules)
        : m_name(name), m_fixedPicture(fixedPicture), m_reports(rules) {}

private:
    const char* m_name;
    bool m_fixedPicture;
    zwave::AlarmReports m_reports;
    bool m_isOpen = false;
};

class ZWaveModelContactSensorAll : public ZWaveModelPanel<ZWaveModelContactSensorAll, ZWaveContactModel> {
public:
    ZWaveModelContactSensorAll()
        : ZWaveModelPanel("ZWaveModelContactSensorAll", false, zwave::AlarmReports::contactTile()) {}
};

class ZWaveModelOtherSensor : public ZWaveModelPanel<ZWaveModelOtherSensor, ZWaveContactModel> {
public:
    ZWaveModelOtherSensor() : ZWaveModelPanel("ZWaveModelOtherSensor", true, zwave::AlarmReports::sensorPanel()) {}
};

class ZWaveModelMotionSensorAll : public ZWaveModelPanel<ZWaveModelMotionSensorAll, ZWaveSensorModel> {
public:
    ZWaveModelMotionSensorAll() : m_reports(zwave::AlarmReports::motionTile()) {}
    bool init() override;
    void loadModel(unsigned int deviceId);
    // Draws the binary sensor's state; the gathered reports stay.
    void updateValueBasic();
    // Draws the alarm reports' state and forgets them.
    void updateValue();
    void getValueAlarm();
    void getValueBasic();
    void onValuePush(const MYJson::Value& push) override;
    // Takes no reply to 152.
    void onSetReply(const netlink::Reply&) override {}

    bool showsMotion() const { return m_shown; }
    const zwave::AlarmReports& reports() const { return m_reports; }

private:
    void draw(bool motion);
    zwave::AlarmReports m_reports;
    bool m_isMotion = false;      // the start and the binary sensor's pushes
    bool m_isAlarmMotion = false; // the alarm reports
    bool m_shown = false;
};

// What tells one single-class panel from another.
struct ZWaveSingleSensorLook {
    zwave::ValueAddress address;
    bool byteValue = false;
    const char* initPicture = "";
    const char* initWord = "";
    uint32_t match = 0;       // the rule: value == match when exact, else value != 0
    bool exact = false;
    const char* truePicture = "";
    const char* trueWord = "";
    const char* falsePicture = "";
    const char* falseWord = "";
    bool takesReplies = true;
    const char* name = "";
};

class ZWaveSingleSensorModel : public ZWaveSensorModel {
public:
    bool init() override;
    void loadModel(unsigned int deviceId);
    void updateValue();
    void onValuePush(const MYJson::Value& push) override;
    void onSetReply(const netlink::Reply& reply) override;

    uint8_t getValue() const { return m_value; }
    bool ruleHolds() const;

protected:
    explicit ZWaveSingleSensorModel(const ZWaveSingleSensorLook& look) : m_look(look) {}

private:
    uint8_t read(const MYJson::Value& value) const;
    const ZWaveSingleSensorLook& m_look;
    uint8_t m_value = 0;
};

class ZWaveModelMotionSensor : public ZWaveModelPanel<ZWaveModelMotionSensor, ZWaveSingleSensorModel> {
public:
    ZWaveModelMotionSensor();
};
class ZWaveModelContactSensor : public ZWaveModelPanel<ZWaveModelContactSensor, ZWaveSingleSensorModel> {
public:
    ZWaveModelContactSensor();
};
class ZWaveModelContactSensorBasic : public ZWaveModelPanel<ZWaveModelContactSensorBasic, ZWaveSingleSensorModel> {
public:
    ZWaveModelContactSensorBasic();
};
class ZWaveModelContactAccessControlAlarm
    : public ZWaveModelPanel<ZWaveModelContactAccessControlAlarm, ZWaveSingleSensorModel> {
public:
    ZWaveModelContactAccessControlAlarm();
};
class ZWaveModelMotionSensorAlarm : public ZWaveModelPanel<ZWaveModelMotionSensorAlarm, ZWaveSingleSensorModel> {
public:
    ZWaveModelMotionSensorAlarm();
};
