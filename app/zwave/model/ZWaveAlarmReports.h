// The alarm (notification, command class 113) reports of a Z-Wave sensor,
// gathered from the pushes they arrive in, and the choice of the value a
// sensor's tile or panel starts from. Plain values, no widgets: the contact
// and motion tiles, the other-sensor tile and the sensor panels each hold
// one collection with their own rules.
//
// The hub pushes one alarm report as several value changes of class 113:
// index 0 the alarm type, index 1 the alarm level, index 3 and above a
// notification (its type is the index minus 3) with its event as the
// value. Each holder redraws on a decision and every redraw clears the
// received flags (clearReceived), so only reports that came after the
// last redraw count, in the order they came:
//   - a level report decides when the type report came before it; under
//     the tiles' rules only when the type or the level is not 0 (the state
//     is then whether the level is not 0); under the panels' rules always,
//     and a level of 0 (no alarm) re-arms both flags after its redraw so a
//     notification that follows can still decide;
//   - a notification decides only when type and level both came and are
//     both 0: the contact tile takes Access Control (type 6) events 22
//     (open) and 23 (closed) and nothing else; the motion tile takes every
//     other type, motion being a non-zero event, and ignores event 254; the
//     panels take 22 and 23 of type 6 and, for every other type, whether
//     the event is not 0.
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/zwave/model/ZWaveValues.h"

#include <cstdint>
#include <optional>

namespace zwave {

class AlarmReports {
public:
    enum class Notifications {
        AccessControlOnly,   // the contact tile
        AnyButAccessControl, // the motion tile
        AccessControlThenAny // the sensor panels and the other-sensor tile
    };
    struct Rules {
        Notifications notifications = Notifications::AccessControlOnly;
        // A level report decides whatever the type and level, and a level
        // of 0 re-arms the type and level flags after its redraw.
        bool levelAlwaysDecides = false;
    };
    static Rules contactTile() { return Rules{Notifications::AccessControlOnly, false}; }
    static Rules motionTile() { return Rules{Notifications::AnyButAccessControl, false}; }
    static Rules sensorPanel() { return Rules{Notifications::AccessControlThenAny, true}; }

    // What a report decided: the new state, and whether the holder calls
    // reArm() after its redraw.
    struct Decision {
        bool state = false;
        bool reArm = false;
    };

    explicit AlarmReports(Rules rules) : m_rules(rules) {}

    // One class-113 report (its index and its value read as unsigned).
    std::optional<Decision> take(uint32_t index, uint32_t value);
    // The same for a value-change push: its "data" "index" and "value"
    // when its "classId" is the alarm class (any instance); nothing for
    // pushes of other classes.
    std::optional<Decision> takePush(const MYJson::Value& push);
    // Every redraw: the four received flags go, the values stay.
    void clearReceived();
    // After a level-0 decision under the panels' rules.
    void reArm();

    bool m_alarmTypeReceived = false;
    uint32_t m_alarmType = 0;
    bool m_alarmLevelReceived = false;
    uint32_t m_alarmLevel = 0;
    bool m_notificationTypeReceived = false;
    uint32_t m_notificationType = 0;
    bool m_notificationEventReceived = false;
    uint32_t m_notificationEvent = 0;

private:
    Rules m_rules;
};

// Where a sensor takes its start state from, the request it sends for a
// fresh reading, and the state the stored value gives.
struct StartReading {
    enum class Source { None, Alarm, Binary, Basic, AlarmLevel, AlarmNotification };
    Source source = Source::None;
    ValueAddress request; // meaningful unless source is None
    bool state = false;
    uint32_t stored = 0; // the stored value as the holder keeps it (low 8 bits or 0/1)
};

// The addresses the sensors follow.
constexpr ValueAddress kBasicValue{1, kClassBasic, 0};
constexpr ValueAddress kBinarySensorValue{1, kClassSensorBinary, 0};
constexpr ValueAddress kAccessControlValue{1, kClassAlarm, 9};
constexpr ValueAddress kMotionAlarmValue{1, kClassAlarm, 10};
constexpr ValueAddress kAlarmTypeValue{1, kClassAlarm, 0};
constexpr ValueAddress kAlarmLevelValue{1, kClassAlarm, 1};

// The contact tile, the other-sensor tile and the sensor panels: the alarm
// value (113, index 9), else the binary-sensor value (48, 0), else the
// basic value (32, 0), by what instance 1 of the value tree holds; with
// class 113 but neither its index 9 nor class 48, nothing. Alarm 22 is
// open, 23 closed; basic 255 open, 0 closed; other values leave it closed.
StartReading contactStart(const MYJson::Value& parameters);
// The motion tile: with class 113 holding indexes 0 and 1, the alarm
// level (request for index 1) unless type and level are both 0, then the
// notification at index 10 when there is one (else nothing); otherwise
// the binary-sensor value.
StartReading motionStart(const MYJson::Value& parameters);

// Whether instance 1 of the value tree holds the class (the presence log
// lines of the sensors).
bool holdsClass(const MYJson::Value& parameters, uint8_t classId);

} // namespace zwave
