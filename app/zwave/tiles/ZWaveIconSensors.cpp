#include "app/zwave/tiles/ZWaveIconSensors.h"

#include "engine/base/Log.h"

namespace {

constexpr uint8_t kBasicOn = 255;
constexpr uint8_t kBasicOff = 0;

} // namespace

// ---------------------------------------------------------------------------
// The three-source sensors

void ZWaveThreeSourceSensor::startFrom(const MYJson::Value& parameters, const char* format32, const char* format48,
                                       const char* format113) {
    tess::log(format32, zwave::holdsClass(parameters, zwave::kClassBasic) ? 1 : 0);
    tess::log(format48, zwave::holdsClass(parameters, zwave::kClassSensorBinary) ? 1 : 0);
    tess::log(format113, zwave::holdsClass(parameters, zwave::kClassAlarm) ? 1 : 0);
    const zwave::StartReading start = zwave::contactStart(parameters);
    switch (start.source) {
    case zwave::StartReading::Source::Alarm:
        getValueAlarm();
        m_alarmValue = static_cast<uint8_t>(start.stored);
        m_state = start.state;
        break;
    case zwave::StartReading::Source::Binary:
        getValueBasic();
        m_basicValue = start.state;
        m_state = start.state;
        break;
    case zwave::StartReading::Source::Basic:
        getValueBase();
        m_baseValue = static_cast<uint8_t>(start.stored);
        m_state = start.state;
        break;
    default:
        break;
    }
}

void ZWaveThreeSourceSensor::drawState(const char* tile, const char* whenTrue, const char* whenFalse) {
    tess::log("%s::updateValue::%d device %u", tile, m_state ? 1 : 0, m_deviceId);
    (void)showPicture(m_state ? whenTrue : whenFalse);
    m_reports.clearReceived();
}

void ZWaveThreeSourceSensor::followPush(const MYJson::Value& push) {
    if (!zwave::pushFromHub(push, m_addrId)) {
        return;
    }
    const bool fromNode = zwave::pushFromNode(push, m_homeId, m_nodeId);
    const MYJson::Value& value = push["data"]["value"];
    if (fromNode && zwave::pushAt(push, {m_baseInstanceId, m_baseClassId, m_baseIndex})) {
        m_baseValue = zwave::readLowByte(value);
        if (m_baseValue == kBasicOn) {
            m_state = true;
        } else if (m_baseValue == kBasicOff) {
            m_state = false;
        }
        redraw();
    } else if (fromNode && zwave::pushAt(push, {m_basicInstanceId, m_basicClassId, m_basicIndex})) {
        m_basicValue = zwave::readBoolean(value);
        m_state = m_basicValue;
        redraw();
    }
    if (!fromNode) {
        return;
    }
    if (const std::optional<zwave::AlarmReports::Decision> decision = m_reports.takePush(push)) {
        m_state = decision->state;
        redraw();
        if (decision->reArm) {
            m_reports.reArm();
        }
    }
}

// ---------------------------------------------------------------------------
// Contact sensor

ZWaveIconContactSensorAll::ZWaveIconContactSensorAll() : ZWaveTile(zwave::AlarmReports::contactTile()) {}

void ZWaveIconContactSensorAll::loadIcon(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    addNameText();
    startFrom(device.parameters, "\n 32 = %d", " 48 = %d", " 113 = %d\n");
    updateValue();
}

void ZWaveIconContactSensorAll::updateValue() {
    drawState("ZWaveIconContactSensorAll", "main_icon_close.png", "main_icon_open.png");
}

// ---------------------------------------------------------------------------
// Other sensor

ZWaveIconOtherSensor::ZWaveIconOtherSensor() : ZWaveTile(zwave::AlarmReports::sensorPanel()) {}

void ZWaveIconOtherSensor::loadIcon(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    addNameText();
    updateValue();
    startFrom(device.parameters, "\n 32 = %d", " 48 = %d", " 113 = %d\n");
    updateValue();
}

void ZWaveIconOtherSensor::updateValue() {
    drawState("ZWaveIconOtherSensor", "main_icon_switch_off.png", "main_icon_switch_on.png");
}

// ---------------------------------------------------------------------------
// Motion sensor

void ZWaveIconMotionSensorAll::loadIcon(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    addNameText();
    (void)showPicture("main_icon_stop.png");
    tess::log(" 32 = %d", zwave::holdsClass(device.parameters, zwave::kClassBasic) ? 1 : 0);
    tess::log(" 113 = %d", zwave::holdsClass(device.parameters, zwave::kClassAlarm) ? 1 : 0);
    const zwave::StartReading start = zwave::motionStart(device.parameters);
    switch (start.source) {
    case zwave::StartReading::Source::AlarmNotification:
        getValueAlarm();
        m_alarmValue = static_cast<uint8_t>(start.stored);
        break;
    case zwave::StartReading::Source::AlarmLevel:
        requestValue({m_alarmInstanceId, m_alarmClassId, zwave::kAlarmLevelValue.index});
        break;
    case zwave::StartReading::Source::Binary:
        getValueBasic();
        m_basicValue = start.state;
        break;
    default:
        return;
    }
    m_state = start.state;
    updateValueBasic();
}

void ZWaveIconMotionSensorAll::updateValueBasic() {
    (void)showPicture(m_state ? "main_icon_motion.png" : "main_icon_stop.png");
}

void ZWaveIconMotionSensorAll::updateValue() {
    (void)showPicture(m_alarmState ? "main_icon_motion.png" : "main_icon_stop.png");
    m_reports.clearReceived();
}

void ZWaveIconMotionSensorAll::onValuePush(const MYJson::Value& push) {
    if (!zwave::pushFromHub(push, m_addrId) || !zwave::pushFromNode(push, m_homeId, m_nodeId)) {
        return;
    }
    const MYJson::Value& value = push["data"]["value"];
    if (zwave::pushAt(push, {m_basicInstanceId, m_basicClassId, m_basicIndex})) {
        m_basicValue = zwave::readBoolean(value);
        m_state = m_basicValue;
        logPush("onMotionSensor", m_state ? 1 : 0);
        updateValueBasic();
    }
    if (const std::optional<zwave::AlarmReports::Decision> decision = m_reports.takePush(push)) {
        m_alarmState = decision->state;
        logPush("onMotionSensor", m_alarmState ? 1 : 0);
        updateValue();
    }
}
