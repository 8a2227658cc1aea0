// The class-113 alarm reports under the contact tile's, the motion tile's
// and the panels' rules, fed push by push as a holder does (each decision
// redraws, which clears the received flags, and re-arms when asked), with
// reports in pieces, out of order and between pushes of other classes; and
// the choice of the value a sensor starts from.
#include "app/zwave/model/ZWaveAlarmReports.h"

#include "app/common/QelUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, not anonymous: the test files of a program are built together.
namespace alarm_reports_test {

using zwave::AlarmReports;
using zwave::StartReading;

struct Piece {
    int classId;
    int index;
    int value;
    int instance = 1;
};

MYJson::Value pushOf(const Piece& piece) {
    MYJson::Value push(MYJson::objectValue);
    push["type"] = 2;
    push["addrId"] = 3001;
    push["data"]["homeId"] = 1;
    push["data"]["nodeId"] = 8;
    push["data"]["instance"] = piece.instance;
    push["data"]["classId"] = piece.classId;
    push["data"]["index"] = piece.index;
    push["data"]["value"] = piece.value;
    return push;
}

// One letter per piece: '.' no decision, 'T' or 'F' the state decided.
std::string run(AlarmReports::Rules rules, const std::vector<Piece>& pieces) {
    AlarmReports reports(rules);
    std::string decided;
    for (const Piece& piece : pieces) {
        const std::optional<AlarmReports::Decision> decision = reports.takePush(pushOf(piece));
        if (!decision) {
            decided += '.';
            continue;
        }
        decided += decision->state ? 'T' : 'F';
        reports.clearReceived(); // the holder's redraw
        if (decision->reArm) {
            reports.reArm();
        }
    }
    return decided;
}

struct Case {
    const char* what;
    std::vector<Piece> pieces;
    const char* decided;
};

void check(AlarmReports::Rules rules, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(run(rules, c.pieces), c.decided) << c.what;
    }
}

constexpr int kAlarm = 113;

TEST(ZWaveAlarmReportsTest, ContactTileRules) {
    check(AlarmReports::contactTile(),
          {
              {"type 0, level 0, then the door opens", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 9, 22}}, "..T"},
              {"type 0, level 0, then the door closes", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 9, 23}}, "..F"},
              {"a notification alone", {{kAlarm, 9, 22}}, "."},
              {"a notification before type and level", {{kAlarm, 9, 22}, {kAlarm, 0, 0}, {kAlarm, 1, 0}}, "..."},
              {"the level before the type", {{kAlarm, 1, 255}, {kAlarm, 0, 6}}, ".."},
              {"an alarm with a level opens", {{kAlarm, 0, 6}, {kAlarm, 1, 255}}, ".T"},
              {"an alarm with level 0 closes", {{kAlarm, 0, 6}, {kAlarm, 1, 0}}, ".F"},
              {"its notification finds the flags cleared",
               {{kAlarm, 0, 6}, {kAlarm, 1, 255}, {kAlarm, 9, 22}},
               ".T."},
              {"a second level without a new type", {{kAlarm, 0, 6}, {kAlarm, 1, 255}, {kAlarm, 1, 0}}, ".T."},
              {"another notification type", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 10, 8}}, "..."},
              {"another access control event", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 9, 5}}, "..."},
              {"index 2 plays no part", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 2, 9}, {kAlarm, 9, 22}}, "...T"},
              {"between pushes of other classes",
               {{kAlarm, 0, 0}, {37, 1, 5}, {kAlarm, 1, 0}, {48, 0, 1}, {32, 0, 255}, {kAlarm, 9, 22}},
               ".....T"},
              {"a level alone", {{kAlarm, 1, 5}}, "."},
              {"pieces of another instance count", {{kAlarm, 0, 6, 2}, {kAlarm, 1, 255, 3}}, ".T"},
              {"a class above a byte is not the alarm class", {{kAlarm + 256, 0, 6}, {kAlarm + 256, 1, 9}}, ".."},
          });
}

TEST(ZWaveAlarmReportsTest, MotionTileRules) {
    check(AlarmReports::motionTile(),
          {
              {"a notification of type 7 with an event",
               {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 10, 8}, {kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 10, 0}},
               "..T..F"},
              {"access control is not motion", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 9, 22}}, "..."},
              {"event 254 is ignored", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 10, 254}}, "..."},
              {"every type but 6 counts", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 11, 1}}, "..T"},
              {"type 0 notifications count", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 3, 1}}, "..T"},
              {"an alarm with a level", {{kAlarm, 0, 7}, {kAlarm, 1, 255}}, ".T"},
              {"an alarm with level 0", {{kAlarm, 0, 7}, {kAlarm, 1, 0}}, ".F"},
              {"out of order", {{kAlarm, 10, 8}, {kAlarm, 1, 0}, {kAlarm, 0, 0}}, "..."},
          });
}

TEST(ZWaveAlarmReportsTest, PanelRulesReArmAfterLevelZero) {
    check(AlarmReports::sensorPanel(),
          {
              {"a level opens", {{kAlarm, 0, 0}, {kAlarm, 1, 5}}, ".T"},
              {"level 0 closes and a door report still decides",
               {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 9, 22}},
               ".FT"},
              {"after the door report nothing is armed",
               {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 9, 22}, {kAlarm, 9, 23}},
               ".FT."},
              {"another type with an event", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 10, 8}}, ".FT"},
              {"another type without an event", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 10, 0}}, ".FF"},
              {"access control with another event", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 9, 5}}, ".F."},
              {"a level alone", {{kAlarm, 1, 1}}, "."},
              {"an alarm type keeps the notification out",
               {{kAlarm, 0, 7}, {kAlarm, 1, 0}, {kAlarm, 10, 8}},
               ".F."},
              {"event 254 of another type counts", {{kAlarm, 0, 0}, {kAlarm, 1, 0}, {kAlarm, 10, 254}}, ".FT"},
              {"instance 2 takes part", {{kAlarm, 0, 0, 2}, {kAlarm, 1, 5, 2}}, ".T"},
          });
}

TEST(ZWaveAlarmReportsTest, ClearingKeepsTheValues) {
    AlarmReports reports(AlarmReports::contactTile());
    (void)reports.take(0, 6);
    (void)reports.take(12, 44);
    reports.clearReceived();
    EXPECT_FALSE(reports.m_alarmTypeReceived || reports.m_alarmLevelReceived || reports.m_notificationTypeReceived ||
                 reports.m_notificationEventReceived);
    EXPECT_EQ(reports.m_alarmType, 6u);
    EXPECT_EQ(reports.m_notificationType, 9u);
    EXPECT_EQ(reports.m_notificationEvent, 44u);
}

// ----- Where a sensor starts ----------------------------------------------------------

MYJson::Value parametersWith(const char* classes) {
    return QelUtils::getJsonFromString(std::string("{\"classes\":{\"1\":") + classes + "}}");
}

struct StartCase {
    const char* classes;
    StartReading::Source source;
    uint8_t requestIndex;
    bool state;
};

TEST(ZWaveAlarmReportsTest, ContactStartsFromAlarmThenBinaryThenBasic) {
    using S = StartReading::Source;
    const StartCase cases[] = {
        {R"({"113":{"9":{"type":1,"value":22}},"48":{"0":{"type":0,"value":false}}})", S::Alarm, 9, true},
        {R"({"113":{"9":{"type":1,"value":23}}})", S::Alarm, 9, false},
        {R"({"113":{"9":{"type":1,"value":278}}})", S::Alarm, 9, true}, // 278 keeps 22
        {R"({"113":{"9":{"type":1,"value":5}}})", S::Alarm, 9, false},
        {R"({"113":{"1":{"type":1,"value":0}},"32":{"0":{"type":1,"value":255}}})", S::None, 0, false},
        {R"({"113":{"1":{}},"48":{"0":{"type":0,"value":true}}})", S::Binary, 0, true},
        {R"({"113":{"1":{}},"48":{"1":{}},"32":{"0":{"type":1,"value":255}}})", S::Basic, 0, true},
        {R"({"48":{"0":{"type":0,"value":true}}})", S::Binary, 0, true},
        {R"({"48":{"0":{"type":0,"value":1}}})", S::Binary, 0, true},
        {R"({"48":{"2":{}},"32":{"0":{"type":1,"value":255}}})", S::Basic, 0, true},
        {R"({"32":{"0":{"type":1,"value":255}}})", S::Basic, 0, true},
        {R"({"32":{"0":{"type":1,"value":0}}})", S::Basic, 0, false},
        {R"({"32":{"0":{"type":1,"value":99}}})", S::Basic, 0, false},
        {R"({"32":{"0":{"value":255}}})", S::Basic, 0, false}, // a node without "type" is not there
        {R"({"37":{"0":{"type":0,"value":true}}})", S::None, 0, false},
        {R"({})", S::None, 0, false},
    };
    for (const StartCase& c : cases) {
        const StartReading start = zwave::contactStart(parametersWith(c.classes));
        EXPECT_EQ(start.source, c.source) << c.classes;
        EXPECT_EQ(start.state, c.state) << c.classes;
        if (c.source != S::None) {
            EXPECT_EQ(start.request.instance, 1) << c.classes;
            EXPECT_EQ(start.request.index, c.requestIndex) << c.classes;
        }
    }
    EXPECT_EQ(zwave::contactStart(parametersWith(R"({"32":{"0":{"type":1,"value":255}}})")).request,
              zwave::kBasicValue);
    EXPECT_EQ(zwave::contactStart(MYJson::Value()).source, S::None) << "no device: no classes";
}

TEST(ZWaveAlarmReportsTest, MotionStartsFromTheAlarmReportThenTheBinarySensor) {
    using S = StartReading::Source;
    const StartCase cases[] = {
        {R"({"113":{"0":{"type":1,"value":0},"1":{"type":1,"value":0},"10":{"type":1,"value":8}}})",
         S::AlarmNotification, 10, true},
        {R"({"113":{"0":{"type":1,"value":0},"1":{"type":1,"value":0},"10":{"type":1,"value":256}}})",
         S::AlarmNotification, 10, false},
        {R"({"113":{"0":{"type":1,"value":7},"1":{"type":1,"value":0}}})", S::AlarmLevel, 1, false},
        {R"({"113":{"0":{"type":1,"value":7},"1":{"type":1,"value":255}}})", S::AlarmLevel, 1, true},
        {R"({"113":{"0":{"type":1,"value":0},"1":{"type":1,"value":3}}})", S::AlarmLevel, 1, true},
        {R"({"113":{"0":{"type":1,"value":0},"1":{"type":1,"value":0}},"48":{"0":{"type":0,"value":true}}})",
         S::None, 0, false},
        {R"({"113":{"0":{"type":1,"value":0}},"48":{"0":{"type":0,"value":true}}})", S::Binary, 0, true},
        {R"({"48":{"0":{"type":0,"value":false}}})", S::Binary, 0, false},
        {R"({"32":{"0":{"type":1,"value":255}}})", S::None, 0, false},
    };
    for (const StartCase& c : cases) {
        const StartReading start = zwave::motionStart(parametersWith(c.classes));
        EXPECT_EQ(start.source, c.source) << c.classes;
        EXPECT_EQ(start.state, c.state) << c.classes;
        if (c.source != S::None) {
            EXPECT_EQ(start.request.index, c.requestIndex) << c.classes;
        }
    }
}

} // namespace alarm_reports_test
