// A camera's recording schedules as a person reaches them in the program:
// ./tessaview signs in as a viewer against the fake back end; the camera's
// tile opens the camera view, whose settings button opens the camera's
// settings page, whose schedule row opens the list. There a schedule is
// added with the pickers and the day toggles, shown once the server
// announces it, changed and deleted. Screenshots go to test-artifacts/.
#include "tests/app/schedules/ScheduleProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

namespace {

using namespace std::chrono_literals;
using schedulestest::ScheduleSteps;
using settingstest::clickUntil;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kCameraView = marks::kFrontDoorOpened;
const std::string kSettingsList = marks::settingsListOf(501);
const std::string kSettingsPage = marks::pageLoaded("CameraSettingView");
const std::string kListPage = marks::pageLoaded("SchedulesList");
// The link gave the silent connection up and signs in again on a new one.
constexpr const char* kReloginSent = "sendFrame(FRAME_CMD_USER_RELOGIN";
constexpr const char* kSignedInAgain = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES)";
constexpr const char* kAskLeft =
    "The ask of command 96 ends without its answer: the link left the connection its request went out on";
constexpr const char* kDeleteLeft =
    "The ask of command 100 ends without its answer: the link left the connection its request went out on";
constexpr const char* kOverlayTimeUp = "LoadingLayer: the overlay ends at its time-out";
constexpr const char* kPressRefused =
    "BaseLayout: the page waits to read whether its change was made; the press is refused";
const std::string kCannotConnect = marks::messageBox("Cannot connect to server. Please try again Later!");
// What the box rule logs as a box's page leaves the stage.
constexpr const char* kQuestionWentWithItsPage = "\" goes with the page it was opened for";
constexpr const char* kBoxStays = "has left the stage; the box stays";
} // namespace logged

namespace design {
using marks::kTop;
const Vec2 kFrontDoorTile = marks::kFirstTile;
const Vec2 kSettingsButton = marks::kCameraSettingsButton;
// The settings list dragged up by kScheduleDrag: the schedule row.
constexpr float kScheduleDrag = 600;
const Vec2 kScheduleRow(320, 262);
} // namespace design

// One camera of the service's own make, switched on, with no schedule.
constexpr const char* kAccount = R"({"authCode":"",
  "cameras":[
    {"id":501,"name":"Front door","type":1,"addr_id":2001,"hub_id":0,
     "parameters":"{\"serial_number\":\"TV1-0501\",\"firmware\":\"002.002.030\",\"is_live\":1,\"ntsc_pal\":2}"}],
  "schedules":[]})";

// The same camera with one workday schedule stored (1000).
constexpr const char* kAccountWithSchedule = R"({"authCode":"",
  "cameras":[
    {"id":501,"name":"Front door","type":1,"addr_id":2001,"hub_id":0,
     "parameters":"{\"serial_number\":\"TV1-0501\",\"firmware\":\"002.002.030\",\"is_live\":1,\"ntsc_pal\":2}"}],
  "schedules":[
    {"id":1000,"account_id":42,"camera_id":501,"from":"0800","to":"1700",
     "name":"08:00 - 17:00\nMON,TUE,WEB,THU,FRI","schedule_mask":32799}]})";

class SchedulesE2ETest : public tess::test::TempHomeTest {
protected:
    virtual const char* account() const { return kAccount; }
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, account()));
        ASSERT_TRUE(session.startBackend({"--account", script})) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signIn(logged::kHomeGrid));
    }
    tess::test::ProgramRunner& program() { return session.program(); }
    // From the home page to the camera's schedule list, shown with this many rows.
    void openTheList(int count, const std::string& shot) {
        clickUntil(session, design::kFrontDoorTile, program(), logged::kCameraView);
        clickUntil(session, design::kSettingsButton, program(), logged::kSettingsPage);
        ASSERT_TRUE(program().waitFor(logged::kSettingsList)) << "the plans and the record came";
        settingstest::dragAndStop(session, Vec2(320, 150), Vec2(320, 150 + design::kScheduleDrag));
        const size_t opened = program().mark();
        clickUntil(session, design::kScheduleRow, program(), logged::kListPage);
        ASSERT_NO_FATAL_FAILURE(steps.expectList(count, opened, shot));
    }

    ProgramSession session{home};
    ScheduleSteps steps{session, 501};
};

class StoredScheduleE2ETest : public SchedulesE2ETest {
protected:
    const char* account() const override { return kAccountWithSchedule; }
};

TEST_F(SchedulesE2ETest, AScheduleIsAddedChangedAndDeletedFromTheCamerasSettings) {
    const std::string home = session.capture("schedules-00-home");
    clickUntil(session, design::kFrontDoorTile, program(), logged::kCameraView);
    EXPECT_TRUE(session.showsOtherThan(home, "schedules-01-camera-view"));
    clickUntil(session, design::kSettingsButton, program(), logged::kSettingsPage);
    ASSERT_TRUE(program().waitFor(logged::kSettingsList)) << "the plans and the record came";
    session.screenshot("schedules-02-settings");
    settingstest::dragAndStop(session, Vec2(320, 150), Vec2(320, 150 + design::kScheduleDrag));
    session.screenshot("schedules-03-settings-scrolled");

    const size_t opened = program().mark();
    const size_t asked = session.backend().mark();
    clickUntil(session, design::kScheduleRow, program(), logged::kListPage);
    ASSERT_NO_FATAL_FAILURE(steps.expectList(0, opened, "schedules-04-list-empty"));
    EXPECT_TRUE(session.backend().waitFor("received 131 request", asked)) << "the plans";
    EXPECT_EQ(session.backend().count("received 102 request", asked), 0u) << "the viewer's store is kept current";

    const size_t added = program().mark();
    (void)steps.addSchedule("schedules-05-add");
    ASSERT_TRUE(program().waitFor("OnFrame(FRAME_CMD_EVENT_BROADCAST,FRAME_CMD_REQ)", added)) << "the notice";
    ASSERT_NO_FATAL_FAILURE(steps.expectList(1, added, "schedules-06-list-added"));

    const size_t changed = program().mark();
    ASSERT_NO_FATAL_FAILURE(steps.changeSchedule("schedules-07-change"));
    ASSERT_TRUE(program().waitFor(logged::kListPage, changed));
    ASSERT_NO_FATAL_FAILURE(steps.expectList(1, changed, "schedules-08-list-changed"));

    const size_t deleted = program().mark();
    ASSERT_NO_FATAL_FAILURE(steps.deleteSchedule("schedules-09-delete"));
    ASSERT_NO_FATAL_FAILURE(steps.expectList(0, deleted, "schedules-10-list-deleted"));
    EXPECT_TRUE(program().running());
}

// A new schedule saved while the server is silent for longer than the link
// waits: the server stores it, but the answer is lost with the connection.
// Once signed in again the editor reads the server's schedules, finds the
// new one and returns to the list that shows it, without a word of failure
// and without storing it twice.
TEST_F(SchedulesE2ETest, ANewScheduleWhoseAnswerWentWithTheConnectionIsListedOnceSignedInAgain) {
    ASSERT_NO_FATAL_FAILURE(openTheList(0, "schedules-stall-01-list-empty"));
    clickUntil(session, schedulestest::design::kRightButton, program(), "EditScheduleView: new schedule");
    clickUntil(session, schedulestest::design::day(6), program(), schedulestest::logged::kDayToggled);
    (void)settingstest::scrollToEnd(session, "schedules-stall-02-saturday");

    const size_t stopped = program().mark();
    const size_t received = session.backend().mark();
    ASSERT_EQ(::kill(session.backend().pid(), SIGSTOP), 0);
    clickUntil(session, schedulestest::design::kSaveButton, program(), "schedules: request 96 sent");
    const bool relogin = program().waitFor(logged::kReloginSent, stopped, 60s);
    const bool ended = program().output().find(logged::kAskLeft, stopped) != std::string::npos;
    ASSERT_EQ(::kill(session.backend().pid(), SIGCONT), 0);
    ASSERT_TRUE(relogin) << "the link gave the silent connection up: " << program().output();
    EXPECT_TRUE(ended) << "the save's wait ended as the link left";
    ASSERT_TRUE(program().waitFor(logged::kSignedInAgain, stopped, 60s)) << program().output();
    EXPECT_TRUE(program().waitFor("EditScheduleView: the server holds the change whose answer was lost", stopped, 30s))
        << program().output();
    ASSERT_NO_FATAL_FAILURE(steps.expectList(1, stopped, "schedules-stall-03-list-added"));
    EXPECT_EQ(program().output().find("PopListView: message box ", stopped), std::string::npos) << "no box";
    EXPECT_EQ(session.backend().count("received 96 request", received), 1u) << "stored once";
    EXPECT_EQ(program().count("schedules: request 102 sent", stopped), 1u) << "read back once";
}

// A schedule deleted while the server is silent for longer than the link
// waits: the server deletes it, but the answer is lost with the
// connection. Once the busy overlay's time is up the editor looks idle
// while it waits to learn whether the delete was made: its delete button,
// pressed again, is refused with "Cannot connect" before any question
// opens. Signed in again, the editor reads the server's schedules, finds
// the delete made and returns to the list, which has no box over it and
// takes the next press.
TEST_F(StoredScheduleE2ETest, ASecondDeleteWhileTheFirstIsCheckedIsRefusedAndTheListTakesItsPlace) {
    ASSERT_NO_FATAL_FAILURE(openTheList(1, "schedules-second-01-list"));
    clickUntil(session, schedulestest::design::kFirstRow, program(), "EditScheduleView: existing schedule 1000");
    clickUntil(session, schedulestest::design::kRightButton, program(), schedulestest::logged::kDeleteAsked);
    session.screenshot("schedules-second-02-question");

    const size_t stopped = program().mark();
    const size_t received = session.backend().mark();
    ASSERT_EQ(::kill(session.backend().pid(), SIGSTOP), 0);
    session.click(schedulestest::design::kLeftBoxButton);
    const bool left = program().waitFor(logged::kDeleteLeft, stopped, 60s);
    // The overlay's own time, from the click.
    const bool idle = left && program().waitFor(logged::kOverlayTimeUp, stopped, 150s);
    size_t pressed = program().mark();
    if (idle) {
        session.capture("schedules-second-03-checking");
        session.click(schedulestest::design::kRightButton);
    }
    const bool refused = idle && program().waitFor(logged::kPressRefused, pressed);
    const bool told = refused && program().waitFor(logged::kCannotConnect, pressed);
    if (told) {
        session.capture("schedules-second-04-refused");
        pressed = program().mark();
        session.click(marks::kTwoLineBoxButton); // its OK
    }
    ASSERT_EQ(::kill(session.backend().pid(), SIGCONT), 0);
    ASSERT_TRUE(left) << "the link gave the silent connection up: " << program().output().substr(stopped);
    ASSERT_TRUE(idle) << "the overlay went at its time-out";
    EXPECT_TRUE(refused) << program().output().substr(pressed);
    EXPECT_TRUE(told) << "the press is told it cannot go";
    EXPECT_EQ(program().count(schedulestest::logged::kDeleteAsked, stopped), 0u) << "no second question";

    ASSERT_TRUE(program().waitFor(logged::kSignedInAgain, stopped, 60s)) << program().output().substr(stopped);
    EXPECT_TRUE(program().waitFor("EditScheduleView: the server holds the change whose answer was lost", stopped, 30s))
        << program().output().substr(stopped);
    const size_t listed = program().mark();
    ASSERT_NO_FATAL_FAILURE(steps.expectList(0, stopped, "schedules-second-05-list"));
    EXPECT_EQ(program().count(logged::kQuestionWentWithItsPage, stopped), 0u) << "no question was left to go";
    EXPECT_EQ(program().count(logged::kBoxStays, stopped), 0u) << "the box was closed before";
    EXPECT_EQ(session.backend().count(schedulestest::logged::received(100), received), 1u) << "deleted once";
    EXPECT_EQ(program().count("schedules: request 102 sent", stopped), 1u) << "read back once";

    // Where a question's OK would stand there is the list, and "+" opens a
    // new schedule.
    session.click(schedulestest::design::kLeftBoxButton);
    clickUntil(session, schedulestest::design::kRightButton, program(), "EditScheduleView: new schedule");
    EXPECT_EQ(program().count(logged::kPressRefused, listed), 0u);
    session.screenshot("schedules-second-06-new");
    EXPECT_EQ(program().stop(), 0) << "the program ends as asked";
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
}

} // namespace
