/*
 * Works out from alarm reports and stored parameters whether a sensor is on. AlarmReports gathers
 * reports one at a time: type and level are remembered, and a notification may decide once both
 * have been received and both are 0. takePush feeds it from pushes of the alarm class, while
 * clearReceived and reArm change the received flags and leave the remembered values alone.
 * contactStart and motionStart keep no state; they choose which stored value a screen starts from
 * and derive the first state from it.
 */
#include "app/zwave/model/ZWaveAlarmReports.h"

#include <string>

namespace zwave {

namespace {

constexpr uint32_t kIndexAlarmType = 0;
constexpr uint32_t kIndexAlarmLevel = 1;
constexpr uint32_t kFirstNotificationIndex = 3;
constexpr uint32_t kAccessControl = 6;
constexpr uint32_t kDoorOpen = 22;
constexpr uint32_t kDoorClosed = 23;
constexpr uint32_t kUnknownEvent = 254;
constexpr uint8_t kBasicOn = 255;

const MYJson::Value& instanceOne(const MYJson::Value& parameters) {
    return parameters["classes"]["1"];
}

bool holds(const MYJson::Value& object, uint32_t key) {
    // The object check comes first, so an absent class or instance simply counts as not holding
    // the key.
    return object.isObject() && object.isMember(std::to_string(key));
}

StartReading reading(StartReading::Source source, ValueAddress request) {
    StartReading start;
    start.source = source;
    start.request = request;
    return start;
}

} // namespace

// A decision is returned just when a report settles the state; otherwise the result is empty and
// the report is merely remembered. Example under AccessControlOnly: index 0 value 0 and index 1
// value 0 decide nothing, then index 9 value 22 gives type 9 - 3 = 6 and the decision on.
std::optional<AlarmReports::Decision> AlarmReports::take(uint32_t index, uint32_t value) {
    if (index == kIndexAlarmType) {
        m_alarmType = value;
        m_alarmTypeReceived = true;
        return std::nullopt;
    }
    if (index == kIndexAlarmLevel) {
        m_alarmLevel = value;
        m_alarmLevelReceived = true;
        // A level that arrives before any type is kept but decides nothing, since its meaning
        // depends on the type.
        if (!m_alarmTypeReceived) {
            return std::nullopt;
        }
        // Under this rule a level of 0 is a decision as well: off, with the second flag set.
        // Without the rule, level 0 with a type other than 0 gives off with that flag clear.
        if (m_rules.levelAlwaysDecides) {
            return Decision{m_alarmLevel != 0, m_alarmLevel == 0};
        }
        // When type and level are both 0 the decision is left to the notification that follows,
        // which is the very condition tested further down.
        if (m_alarmType != 0 || m_alarmLevel != 0) {
            return Decision{m_alarmLevel != 0, false};
        }
        return std::nullopt;
    }
    // Just index 2 ends here, as 0 and 1 were handled above. The check also keeps the unsigned
    // subtraction below from wrapping round.
    if (index < kFirstNotificationIndex) {
        return std::nullopt;
    }
    m_notificationType = index - kFirstNotificationIndex;
    m_notificationEvent = value;
    m_notificationTypeReceived = true;
    m_notificationEventReceived = true;
    // The notification has been stored already, but it may not decide while the type or level is
    // outstanding or either is other than 0; in the latter case the level report has the say.
    if (!m_alarmTypeReceived || !m_alarmLevelReceived || m_alarmType != 0 || m_alarmLevel != 0) {
        return std::nullopt;
    }
    const bool accessControl = m_notificationType == kAccessControl;
    switch (m_rules.notifications) {
    case Notifications::AnyButAccessControl:
        if (accessControl || m_notificationEvent == kUnknownEvent) {
            return std::nullopt;
        }
        return Decision{m_notificationEvent != 0, false};
    // Other notification types are decided here, with any event but 0 meaning on. Access control
    // falls through to share the door events below.
    case Notifications::AccessControlThenAny:
        if (!accessControl) {
            return Decision{m_notificationEvent != 0, false};
        }
        [[fallthrough]];
    case Notifications::AccessControlOnly:
        // The accessControl test is needed for entry straight from AccessControlOnly, where other
        // types have not been filtered out. Events besides 22 and 23 leave the state undecided.
        if (accessControl && m_notificationEvent == kDoorOpen) {
            return Decision{true, false};
        }
        if (accessControl && m_notificationEvent == kDoorClosed) {
            return Decision{false, false};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<AlarmReports::Decision> AlarmReports::takePush(const MYJson::Value& push) {
    const MYJson::Value& data = push["data"];
    const MYJson::Value& classId = data["classId"];
    // A class id that is absent or is text is refused before it is read as a number, so such a
    // push never reaches take.
    if (!classId.isNumeric() || classId.asLargestInt() != kClassAlarm) {
        return std::nullopt;
    }
    return take(data["index"].asUInt(), data["value"].asUInt());
}

// After this a fresh type and a fresh level must both arrive before a notification can decide
// again.
void AlarmReports::clearReceived() {
    m_alarmTypeReceived = false;
    m_alarmLevelReceived = false;
    m_notificationTypeReceived = false;
    m_notificationEventReceived = false;
}

// Marks type and level as received without new reports, so the next notification can decide at
// once. That works while the remembered type and level are both 0; other values still block it.
void AlarmReports::reArm() {
    m_alarmTypeReceived = true;
    m_alarmLevelReceived = true;
}

bool holdsClass(const MYJson::Value& parameters, uint8_t classId) {
    return holds(instanceOne(parameters), classId);
}

// The source is chosen in order: the access control value of the alarm class, then the binary
// sensor, then basic. Basic stands in where the binary class has no value at index 0. With an
// alarm class that lacks the access control value and no binary class, no source is chosen, even
// if basic is present.
StartReading contactStart(const MYJson::Value& parameters) {
    const MYJson::Value& classes = instanceOne(parameters);
    const bool basic = holds(classes, kClassBasic) && holds(classes[std::to_string(kClassBasic)], 0);
    const bool binary = holds(classes, kClassSensorBinary) && holds(classes[std::to_string(kClassSensorBinary)], 0);
    StartReading start;
    if (holds(classes, kClassAlarm)) {
        if (holds(classes[std::to_string(kClassAlarm)], kAccessControlValue.index)) {
            start = reading(StartReading::Source::Alarm, kAccessControlValue);
        } else if (holds(classes, kClassSensorBinary)) {
            start = binary ? reading(StartReading::Source::Binary, kBinarySensorValue)
                           : (basic ? reading(StartReading::Source::Basic, kBasicValue) : start);
        }
    } else if (holds(classes, kClassSensorBinary)) {
        start = binary ? reading(StartReading::Source::Binary, kBinarySensorValue)
                       : (basic ? reading(StartReading::Source::Basic, kBasicValue) : start);
    } else if (basic) {
        start = reading(StartReading::Source::Basic, kBasicValue);
    }
    switch (start.source) {
    case StartReading::Source::Alarm:
        start.stored = readLowByte(storedValue(parameters, kAccessControlValue));
        // On means exactly 22: a stored 23 or 0 starts as off.
        start.state = start.stored == kDoorOpen;
        break;
    case StartReading::Source::Binary:
        start.state = readBoolean(storedValue(parameters, kBinarySensorValue));
        // The stored number is made from the boolean, so it is 1 or 0 here, never a raw byte.
        start.stored = start.state ? 1 : 0;
        break;
    case StartReading::Source::Basic:
        start.stored = readLowByte(storedValue(parameters, kBasicValue));
        // Just 255 counts as on; a stored 99 starts as off.
        start.state = start.stored == kBasicOn;
        break;
    default:
        break;
    }
    return start;
}

StartReading motionStart(const MYJson::Value& parameters) {
    const MYJson::Value& classes = instanceOne(parameters);
    const MYJson::Value& alarm = classes[std::to_string(kClassAlarm)];
    if (holds(classes, kClassAlarm) && holds(alarm, 0) && holds(alarm, 1)) {
        const uint32_t type = storedValue(parameters, kAlarmTypeValue).asUInt();
        // The level is read here just to test for the case where both are 0. With type 7 and level
        // 255 it stays 0, the test fails on the type, and the level is read again below: stored
        // 255, on.
        const uint32_t level = type == 0 ? storedValue(parameters, kAlarmLevelValue).asUInt() : 0;
        if (type == 0 && level == 0) {
            // Type and level at 0 without a motion notification give an empty reading; the binary
            // sensor is not tried in its place.
            if (!holds(alarm, kMotionAlarmValue.index)) {
                return StartReading{};
            }
            StartReading start = reading(StartReading::Source::AlarmNotification, kMotionAlarmValue);
            start.stored = readLowByte(storedValue(parameters, kMotionAlarmValue));
            start.state = start.stored != 0;
            return start;
        }
        StartReading start = reading(StartReading::Source::AlarmLevel, kAlarmLevelValue);
        start.stored = storedValue(parameters, kAlarmLevelValue).asUInt();
        start.state = start.stored != 0;
        return start;
    }
    // Reached when the alarm class is absent or lacks its type or level value; an alarm class with
    // both has already returned above.
    if (holds(classes, kClassSensorBinary) && holds(classes[std::to_string(kClassSensorBinary)], 0)) {
        StartReading start = reading(StartReading::Source::Binary, kBinarySensorValue);
        start.state = readBoolean(storedValue(parameters, kBinarySensorValue));
        start.stored = start.state ? 1 : 0;
        return start;
    }
    return StartReading{};
}

} // namespace zwave
