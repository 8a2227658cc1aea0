// The device screens in the program as a user runs it: ./tessaview signed in
// against the fake back end with the Z-Wave account script
// (tests/support/ProgramSession.h), the back end's hub answering the set
// requests (the reply, then the value push). A tap on a tile opens the
// device's screen; "ON", the lock's buttons, the dimmer's and the
// thermostat's controls set the hub's values and the pushes redraw the
// panels; a refused request shows the offline box; a device removed on the
// server shows "This device has been removed" and goes home; the history of
// a device pages through a day and steps across three, and a recorded event
// opens the camera view on its camera.
#include "tests/app/zwave/ZWaveProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <json/json.h>
#include <sstream>

// Named, not anonymous: the test files of a program are built together.
namespace device_program_test {

using tess::test::ProgramSession;
using tess::Vec2;
namespace marks = tess::test::marks;

namespace logged {
using zwaveprogram::logged::kHomeGrid;
const std::string kViewLoaded = marks::pageLoaded("ZWaveDevice");
constexpr const char* kHomeLoaded = marks::kHomePage;
const std::string kHistoryLoaded = marks::pageLoaded("ZWaveDeviceEventListScene");
constexpr const char* kCameraOpened = marks::kFrontDoorOpened;
const std::string kOffline = marks::messageBox("Your Camera/Z-Wave controller may be offline!");
const std::string kRemoved = marks::messageBox("This device has been removed");
} // namespace logged

using marks::kTop;
using zwaveprogram::design::homeTile;
using zwaveprogram::design::homeTileAtEnd;
// A device screen's one panel of 200: its frame centred in the list under
// the title bar, 32 from the left.
constexpr float kListTop = kTop - marks::kTitleBarHeight;
constexpr float kPanelBottom = kListTop - (kListTop - 300) / 2 - 50 - 200;
constexpr Vec2 kUpper{32 + 426, kPanelBottom + 150};
constexpr Vec2 kLower{32 + 426, kPanelBottom + 50};
constexpr Vec2 kEventsButton{515, marks::kTopBarY};
using marks::kBackButton;
const Vec2 kBoxOk = marks::kOneLineBoxButton;

class ZWaveDeviceProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    // The Z-Wave script with the hallway motion sensor's (7008) history:
    // 65 events today (one with a recording of the front door camera), two
    // the day before, one the day before that (UTC days, the program's
    // zone here).
    std::string accountScript() {
        std::ifstream in(zwaveprogram::accountScript());
        Json::Value script;
        in >> script;
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        today = now - now % 86400;
        Json::Value events(Json::arrayValue);
        auto add = [&](int64_t id, int64_t time, const std::string& name, const std::string& extra) {
            Json::Value event;
            event["id"] = static_cast<Json::Int64>(id);
            event["object_id"] = 501; // the front door camera
            event["zwave_device_id"] = 7008;
            event["unixTimeStamp"] = static_cast<Json::Int64>(time);
            event["name"] = name;
            event["type"] = "zwave";
            event["extra"] = extra;
            events.append(event);
        };
        add(5000000000LL, today + 30, "Hallway motion detected", "{\"files\":[{\"name\":\"clip.mp4\"}]}");
        for (int i = 1; i < 65; ++i) {
            add(5000000000LL + i, today + 60 * i, i % 2 ? "Hallway motion restore" : "Hallway motion detected", "");
        }
        add(4000, today - 3600, "Hallway motion detected", "");
        add(4001, today - 7200, "Hallway motion restore", "");
        add(3000, today - 86400 - 3600, "Hallway motion detected", "");
        script["events"] = events;
        return Json::FastWriter().write(script);
    }
    void startSignedIn() {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, accountScript()));
        ASSERT_TRUE(tess::test::writeFile(pushes, ""));
        ASSERT_TRUE(session.startBackend({"--account", script, "--zwave-requests", pushes}))
            << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    void hub(const std::string& line) {
        std::ofstream out(pushes, std::ios::app);
        out << line << "\n";
    }
    // A tap on a tile of the home page, and the device's screen with its panels.
    void open(Vec2 at, uint32_t device) {
        const size_t before = program().mark();
        session.click(at);
        ASSERT_TRUE(program().waitFor("ZWaveMainIcon: device " + std::to_string(device) + " tapped", before))
            << program().output();
        ASSERT_TRUE(program().waitFor(logged::kViewLoaded, before));
        ASSERT_TRUE(program().waitFor("ZWaveDeviceView: device " + std::to_string(device) + " rebuilt", before))
            << program().output();
        settle();
    }
    // The window at rest (the pane's slide over, the busy overlay gone).
    void settle() {
        tess::test::WindowPicture picture;
        EXPECT_TRUE(session.pictureAtRest(&picture));
    }
    // A press, the hub's answer and the panel's redraw.
    void pressAndSee(Vec2 at, const std::string& hubLine, const std::string& redraw) {
        const size_t hubBefore = session.backend().mark();
        const size_t before = program().mark();
        session.click(at);
        EXPECT_TRUE(session.backend().waitFor(hubLine, hubBefore)) << session.backend().output();
        EXPECT_TRUE(program().waitFor(redraw, before)) << program().output();
    }
    void goHome() {
        const size_t before = program().mark();
        session.click(kBackButton);
        ASSERT_TRUE(program().waitFor(logged::kHomeLoaded, before));
        settle();
    }
    tess::test::ProgramRunner& program() { return session.program(); }

    ProgramSession session{home};
    std::string pushes = home.file("zwave-pushes");
    int64_t today = 0;
};

TEST_F(ZWaveDeviceProgramE2ETest, EveryControlSetsTheHubsValueAndThePushRedrawsIt) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    // The switch: its tile is in the fifth row, at the end of the grid.
    for (int drag = 0; drag < 2; ++drag) {
        session.dragUp(Vec2(320, 120), Vec2(320, 700));
    }
    const std::string homeBefore = session.screenshot("home-end");
    ASSERT_NO_FATAL_FAILURE(open(homeTileAtEnd(14), 7001));
    session.screenshot("switch-off");
    pressAndSee(kUpper, "zwave hub 3001 answered 152 status 1", "ZWaveModelSwitch: device 7001 shows 1");
    EXPECT_TRUE(session.backend().waitFor("\"classId\":37,\"deviceId\":7001")) << "to the server, by deviceId";
    session.screenshot("switch-on");
    ASSERT_NO_FATAL_FAILURE(goHome());

    // The lock (fourth row, middle): unlock, then lock, to its hub.
    ASSERT_NO_FATAL_FAILURE(open(homeTile(10), 7005));
    pressAndSee(kUpper, "zwave hub 3001 answered 152 status 1", "ZWaveModelLockAll: device 7005 shows unlocked");
    pressAndSee(kLower, "zwave hub 3001 answered 152 status 1", "ZWaveModelLockAll: device 7005 shows locked");
    session.screenshot("lock");
    ASSERT_NO_FATAL_FAILURE(goHome());

    // The dining lamp (fourth row, right): off and on again.
    ASSERT_NO_FATAL_FAILURE(open(homeTile(11), 7004));
    const Vec2 levelOn(32 + 426, kListTop - (kListTop - 350) / 2 - 50 - 50);
    const Vec2 levelOff(levelOn.x, levelOn.y - 100);
    pressAndSee(levelOff, "zwave hub 3001 answered 152 status 1", "ZWaveModelMultipleLight: device 7004 shows 0");
    pressAndSee(levelOn, "zwave hub 3001 answered 152 status 1", "ZWaveModelMultipleLight: device 7004 shows 75");
    session.screenshot("lamp");
    ASSERT_NO_FATAL_FAILURE(goHome());

    // The thermostat (fourth row, left): plus, sent three seconds later.
    ASSERT_NO_FATAL_FAILURE(open(homeTile(9), 7006));
    pressAndSee(Vec2(32 + 86, kPanelBottom + 50), "zwave hub 3001 answered 152 status 1",
                "ZWaveModelThermostat: device 7006 shows ");
    session.screenshot("thermostat");
    // Turned to "Cool" by the hub: this thermostat has no cooling set-point,
    // so none is shown and plus sends nothing; a pushed 21.5 reads as the
    // tile reads it.
    size_t pushed = program().mark();
    hub("2 7006 1 64 0 \"Cool\"");
    ASSERT_TRUE(program().waitFor("ZWaveModelThermostat: device 7006 shows \"Cool\"", pushed)) << program().output();
    hub("2 7006 1 49 1 21.5");
    ASSERT_TRUE(program().waitFor("ZWaveModelThermostat: device 7006 shows 21.5", pushed)) << program().output();
    const size_t pressed = program().mark();
    session.click(Vec2(32 + 86, kPanelBottom + 50));
    ASSERT_TRUE(program().waitFor("ZWaveModelThermostat: device 7006 has no cooling set-point", pressed))
        << program().output();
    session.screenshot("thermostat-cool");
    pushed = program().mark();
    hub("2 7006 1 64 0 \"Heat\"");
    ASSERT_TRUE(program().waitFor("ZWaveModelThermostat: device 7006 shows \"Heat\"", pushed)) << program().output();

    // A refused request: the offline box.
    hub("refuse 152");
    ASSERT_TRUE(session.backend().waitFor("zwave hub: refuse 152")) << session.backend().output();
    const size_t before = program().mark();
    session.click(Vec2(32 + 86, kPanelBottom + 50));
    EXPECT_TRUE(session.backend().waitFor("zwave hub 3001 answered 152 status 0")) << session.backend().output();
    EXPECT_TRUE(program().waitFor(logged::kOffline, before)) << program().output();
    session.screenshot("refused");
    EXPECT_TRUE(program().running());
}

TEST_F(ZWaveDeviceProgramE2ETest, ADeviceRemovedOnTheServerIsGoneAndTheScreenGoesHome) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    ASSERT_NO_FATAL_FAILURE(open(homeTile(8), 7007));
    size_t before = program().mark();
    hub("5 7007");
    ASSERT_TRUE(program().waitFor("ZWaveDeviceView: device 7007 is gone", before)) << program().output();
    ASSERT_TRUE(program().waitFor(logged::kRemoved, before));
    session.screenshot("removed");
    before = program().mark();
    session.click(kBoxOk);
    ASSERT_TRUE(program().waitFor(logged::kHomeLoaded, before)) << program().output();
    EXPECT_TRUE(program().running());
}

TEST_F(ZWaveDeviceProgramE2ETest, TheHistoryPagesThroughTheDayStepsBackAndPlaysARecording) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    ASSERT_NO_FATAL_FAILURE(open(homeTile(7), 7008));
    size_t before = program().mark();
    session.click(kEventsButton);
    ASSERT_TRUE(program().waitFor(logged::kHistoryLoaded, before)) << program().output();
    ASSERT_TRUE(program().waitFor("DayListFrame: 60 rows built", before)) << "today's first page";
    settle();
    EXPECT_TRUE(session.backend().waitFor("\"zwaveDeviceId\":7008")) << session.backend().output();
    session.screenshot("history-today");

    before = program().mark();
    bool paged = false;
    for (int drag = 0; drag < 30 && !paged; ++drag) {
        session.dragUp(Vec2(320, 60), Vec2(320, kTop - marks::kTitleBarHeight - 80));
        paged = program().waitFor("DayListFrame: 65 rows built", before, std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(paged) << "the second page";
    EXPECT_TRUE(program().waitFor("ZWaveDeviceEventListScene: device 7008 asks for", before));
    EXPECT_TRUE(session.backend().waitFor("\"eventId\":5000000059")) << "the last id, whole";

    const float dayBarY = kTop - marks::kTitleBarHeight - 25;
    for (int rows : {2, 1}) {
        before = program().mark();
        session.click(Vec2(50, dayBarY));
        EXPECT_TRUE(program().waitFor("DayListFrame: " + std::to_string(rows) + " rows built", before))
            << program().output();
        settle();
    }
    session.screenshot("history-two-days-back");
    // Forward again, each day's answer in before the next tap (its busy
    // overlay takes the touches until then).
    for (int rows : {2, 60}) {
        before = program().mark();
        session.click(Vec2(580, dayBarY));
        ASSERT_TRUE(program().waitFor("ZWaveDeviceEventListScene: device 7008 asks for", before));
        ASSERT_TRUE(program().waitFor("DayListFrame: " + std::to_string(rows) + " rows built", before))
            << program().output();
    }
    settle();

    // The first event of today has a recording of the front door.
    before = program().mark();
    session.click(Vec2(320, kTop - marks::kTitleBarHeight - 50 - 65));
    EXPECT_TRUE(program().waitFor(logged::kCameraOpened, before)) << program().output();
    session.screenshot("history-recording");
    EXPECT_TRUE(program().running());
}

} // namespace device_program_test
