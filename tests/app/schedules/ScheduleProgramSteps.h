// Steps the schedules' program tests share: from a camera's settings page
// to its schedule list, and on the list and the editor a schedule added by
// the pickers and the day toggles, changed and deleted, each step waiting
// for the line the program or the back end logs. The program is
// tests/support/ProgramSession.h's, against the fake back end, which keeps
// the schedules and announces each change (command 64); one thread uses
// these.
#pragma once

#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

namespace schedulestest {

using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
inline std::string listShows(uint32_t camera, int count) {
    return "SchedulesList: camera " + std::to_string(camera) + " shows " + std::to_string(count) + " schedules";
}
inline std::string accepted(int cmd) { return "EditScheduleView: reply " + std::to_string(cmd) + " accepted"; }
inline std::string received(int cmd) { return "received " + std::to_string(cmd) + " request from "; }
constexpr const char* kStartPicked = "EditScheduleView: Start Time ";
constexpr const char* kEndPicked = "EditScheduleView: End Time ";
constexpr const char* kDayToggled = "tempHour_Minute = ";
constexpr const char* kPickerShown = "picker is shown";
constexpr const char* kDeleteAsked = "EditScheduleView: asks whether to delete schedule";
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using marks::kTop;
const Vec2 kBackButton(40, kTop - 40);
const Vec2 kRightButton(600, kTop - 40); // add on the list, delete in the editor
// The list's first row, under the title bar.
const Vec2 kFirstRow(320, kTop - 80 - 50);
// The editor's form from the top: the summary (100), a line, From (90), a
// line, To (90), the "Repeat" header (80), then the days (60 and a line each).
const Vec2 kFromCell(320, kTop - 80 - 101 - 45);
const Vec2 kToCell(320, kTop - 80 - 192 - 45);
inline Vec2 day(int n) { return Vec2(120, kTop - 80 - 363 - 61 * (n - 1) - 30); }
// The list scrolled to its end: Save at the bottom.
const Vec2 kSaveButton(320, 40);
// The picker: its hour wheel left of the middle; a tap above its panel closes it.
const Vec2 kHourWheel(220, kTop / 2);
const Vec2 kOutsidePicker(320, 80);
// The two-button box in the page's middle: OK on the left.
const Vec2 kLeftBoxButton = marks::kBoxLeftButton;
} // namespace design

// The payload the back end logged for the last request of a command since a mark.
inline std::string lastPayload(tess::test::ProgramRunner& backend, int cmd, size_t mark) {
    const std::string log = backend.output().substr(mark);
    const std::regex line("received " + std::to_string(cmd) + " request from [0-9]+ to [0-9]+, [0-9]+ bytes: ([^\\n]*)");
    std::string found;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        found = (*it)[1].str();
    }
    return found;
}

// The time a picker's close logged last since a mark ("HHMM"), "" for none.
inline std::string pickedTime(tess::test::ProgramRunner& program, const char* which, size_t mark) {
    const std::string log = program.output().substr(mark);
    const std::regex line(std::string(which) + "([0-9]{4})");
    std::string found;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        found = (*it)[1].str();
    }
    return found;
}

class ScheduleSteps {
public:
    ScheduleSteps(ProgramSession& session, uint32_t camera) : session(session), camera(camera) {}

    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    // The list is shown with this many rows (after any reply or notice).
    void expectList(int count, size_t mark, const std::string& shot) {
        ASSERT_TRUE(program().waitFor(logged::listShows(camera, count), mark)) << "the list with " << count;
        session.screenshot(shot);
    }

    // A new schedule: the start picker's hour wheel turned, the end picker
    // opened and closed as it was, Saturday added; saved (96) and listed
    // after the server's notice. Returns the name sent.
    std::string addSchedule(const std::string& shot) {
        settingstest::clickUntil(session, design::kRightButton, program(), "EditScheduleView: new schedule");
        session.screenshot(shot + "-01-editor");
        const size_t picked = program().mark();
        settingstest::clickUntil(session, design::kFromCell, program(), logged::kPickerShown);
        session.screenshot(shot + "-02-picker");
        settingstest::dragAndStop(session, design::kHourWheel, Vec2(design::kHourWheel.x, design::kHourWheel.y + 130));
        session.screenshot(shot + "-03-turned");
        settingstest::clickUntil(session, design::kOutsidePicker, program(), logged::kStartPicked);
        const std::string from = pickedTime(program(), logged::kStartPicked, picked);
        EXPECT_NE(from, "0000") << "the hour wheel turned";
        settingstest::clickUntil(session, design::kToCell, program(), logged::kPickerShown);
        settingstest::clickUntil(session, design::kOutsidePicker, program(), logged::kEndPicked);
        EXPECT_EQ(pickedTime(program(), logged::kEndPicked, picked), "2400");
        settingstest::clickUntil(session, design::day(6), program(), logged::kDayToggled);
        session.screenshot(shot + "-04-saturday");
        (void)settingstest::scrollToEnd(session, shot + "-05-end");
        const size_t sent = backend().mark();
        const size_t shown = program().mark();
        settingstest::clickUntil(session, design::kSaveButton, program(), "schedules: request 96 sent");
        EXPECT_TRUE(backend().waitFor(logged::received(96), sent));
        EXPECT_TRUE(program().waitFor(logged::accepted(96), shown));
        const std::string name = from.substr(0, 2) + ":" + from.substr(2, 2) + " - 24:00\\nMON,TUE,WEB,THU,FRI,SAT";
        EXPECT_EQ(lastPayload(backend(), 96, sent),
                  "{\"cameraId\":" + std::to_string(camera) + ",\"from\":\"" + from +
                      "\",\"input_data\":\"\",\"lua_script\":\"\",\"name\":\"" + name +
                      "\",\"schedule_mask\":32831,\"to\":\"2400\"}");
        return name;
    }

    // The listed schedule: Saturday taken away, Sunday added; saved (99).
    void changeSchedule(const std::string& shot) {
        settingstest::clickUntil(session, design::kFirstRow, program(), "EditScheduleView: existing schedule");
        session.screenshot(shot + "-01-editor");
        settingstest::clickUntil(session, design::day(6), program(), logged::kDayToggled);
        const size_t sunday = program().mark();
        settingstest::clickUntil(session, design::day(7), program(), logged::kDayToggled);
        EXPECT_TRUE(program().waitFor(logged::kDayToggled, sunday));
        (void)settingstest::scrollToEnd(session, shot + "-02-end");
        const size_t sent = backend().mark();
        const size_t shown = program().mark();
        settingstest::clickUntil(session, design::kSaveButton, program(), "schedules: request 99 sent");
        EXPECT_TRUE(backend().waitFor(logged::received(99), sent));
        EXPECT_TRUE(program().waitFor(logged::accepted(99), shown));
        const std::string payload = lastPayload(backend(), 99, sent);
        EXPECT_NE(payload.find("MON,TUE,WEB,THU,FRI,SUN\""), std::string::npos) << payload;
        EXPECT_NE(payload.find("\"schedule_mask\":32863"), std::string::npos) << payload;
        EXPECT_NE(payload.find("\"scheduleId\":1000"), std::string::npos) << payload;
    }

    // The listed schedule deleted after the question (100).
    void deleteSchedule(const std::string& shot) {
        settingstest::clickUntil(session, design::kFirstRow, program(), "EditScheduleView: existing schedule");
        const size_t asked = program().mark();
        settingstest::clickUntil(session, design::kRightButton, program(), logged::kDeleteAsked);
        session.screenshot(shot + "-01-question");
        const size_t sent = backend().mark();
        settingstest::clickUntil(session, design::kLeftBoxButton, program(), "schedules: request 100 sent");
        EXPECT_TRUE(backend().waitFor(logged::received(100), sent));
        EXPECT_TRUE(program().waitFor(logged::accepted(100), asked));
        EXPECT_EQ(lastPayload(backend(), 100, sent),
                  "{\"cameraId\":" + std::to_string(camera) + ",\"scheduleId\":1000}");
    }

private:
    ProgramSession& session;
    uint32_t camera;
};

} // namespace schedulestest
