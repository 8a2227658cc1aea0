// The alerts in the program as a user runs it against the fake back end
// (tests/support/ProgramSession.h): the back end's alarm panel goes into
// alarm (a line of its control file) and its push brings the alarm overlay
// up over the home page; a click anywhere and OK disarm the panel (50 with
// the PIN of the settings), an alarm raised while the window is minimised
// sounds at once and outlasts the re-login of the window's return; the
// notification settings are changed and saved
// from the side menu and read back from the server after a restart; a
// system message is read and answered.
#include "app/common/Globals.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace alerts_program_test {

using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
using marks::kMenuIn;
constexpr const char* kHome = marks::kHomePage;
constexpr const char* kOverlayShown = "AlarmHelp: the alarm overlay is shown";
constexpr const char* kTapped = "Alarm: tapped; asking to disarm";
constexpr const char* kOverlayGone = "Alarm: the alarm overlay is gone";
constexpr const char* kDisarmSent = "Alarm: sending disarm";
constexpr const char* kDisarmAccepted = "security panel: 50 accepted";
constexpr const char* kDisarmed = "SecurityData: status disarmed";
constexpr const char* kOverlayBack = "AlarmHelp: the alarm goes on; the overlay comes back";
constexpr const char* kSirenPlays = "AudioController: playing received sound";
constexpr const char* kMinimised = "AppDelegate::applicationDidEnterBackground()";
using marks::kForeground;
constexpr const char* kOptionsShown = "Notifications: the options are shown";
constexpr const char* kSaving = "Notifications: saving the notification options";
constexpr const char* kMessagesAsked = "MessageView: asking for the system messages";
constexpr const char* kNewsShown = "PopNewsView: showing the message \"Firmware 2.1\"";
// The answer as the link logs it, whichever page sent it.
constexpr const char* kLaterSent = "FRAME_CMD_REQ):[{\"action\":\"later\",\"news_id\":7}]";
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using marks::kTop;
using marks::kTopBarY;
using marks::kMenuButton;
const Vec2 kRightButton(570, kTopBarY); // "Done"
const Vec2 kMiddle(320, 200);           // anywhere on the overlay
const Vec2 kConfirmOk = marks::kBoxLeftButton; // the disarm question's "OK"
const Vec2 kConfirmCancel = marks::kBoxRightButton;
// The menu's "Notifications" row, and "System Messages" with the menu at its end.
const Vec2 kNotificationsRow = marks::kMenuNotificationsRow;
const Vec2 kMessagesRow = marks::kMenuMessagesRowAtEnd;
using marks::kMenuDragFrom;
using marks::kMenuDragTo;
// The first row under the title bar: its switch at the right; a list row.
const Vec2 kMasterSwitch(564, kTop - fTopBarHeight - 49);
const Vec2 kFirstMessage(320, kTop - fTopBarHeight - 50);
// The news pop-up's "Later" (left of the two buttons under a one-line box).
const Vec2 kLater(179, 364);
} // namespace design

class AlertsProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    void start(const std::string& script) {
        const std::string path = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(path, script));
        ASSERT_TRUE(tess::test::writeFile(controls, ""));
        ASSERT_TRUE(session.startBackend({"--account", path, "--zwave-requests", controls}))
            << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram(false));
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    void control(const std::string& line) {
        std::ofstream out(controls, std::ios::app);
        out << line << "\n";
    }
    void openMenu() { session.clickAndWait(design::kMenuButton, logged::kMenuIn); }
    void openNotifications() {
        openMenu();
        const size_t before = session.program().mark();
        session.click(design::kNotificationsRow);
        ASSERT_TRUE(session.program().waitFor(logged::kOptionsShown, before)) << session.program().output();
    }
    bool backendGot(int cmd, size_t from) {
        return session.backend().waitFor("application server received " + std::to_string(cmd) + " request", from);
    }

    ProgramSession session{home};
    std::string controls = home.file("controls");
};

TEST_F(AlertsProgramE2ETest, ThePanelsAlarmCoversTheWindowUntilAPersonDisarmsIt) {
    ASSERT_NO_FATAL_FAILURE(start("{}"));
    size_t before = session.program().mark();
    control("security alarm");
    ASSERT_TRUE(session.program().waitFor(logged::kOverlayShown, before)) << session.program().output();
    // The bell pulses for as long as the overlay stays: never at rest.
    const std::string alarm = session.capture("alerts-program-01-alarm");
    // The overlay's bell in the middle: bright on the dark page.
    EXPECT_GT(ProgramSession::brightest(alarm, 200, 300, 130, 100), 0.8);

    // Cancel sends nothing and the overlay stays away: the home page comes
    // to rest, which the pulsing bell never lets it do. The panel still
    // sounds; the next alarm raises a new overlay.
    before = session.program().mark();
    session.clickAndWait(design::kMiddle, logged::kTapped);
    size_t backend = session.backend().mark();
    session.click(design::kConfirmCancel);
    tess::test::WindowPicture resting;
    EXPECT_TRUE(session.pictureAtRest(&resting)) << "no bell";
    session.keep(resting, "alerts-program-02-cancelled");
    EXPECT_EQ(session.program().output().find(logged::kOverlayShown, before), std::string::npos);
    EXPECT_EQ(session.backend().output().find("received 50 request", backend), std::string::npos);
    control("security disarm");
    ASSERT_TRUE(session.program().waitFor(logged::kDisarmed, before)) << session.program().output().substr(before);
    control("security alarm");
    ASSERT_TRUE(session.program().waitFor(logged::kOverlayShown, before)) << "a new alarm, a new overlay";

    before = session.program().mark();
    session.clickAndWait(design::kMiddle, logged::kTapped);
    EXPECT_TRUE(session.program().waitFor(logged::kOverlayGone, before));
    session.screenshot("alerts-program-02-disarm-question");
    backend = session.backend().mark();
    session.clickAndWait(design::kConfirmOk, logged::kDisarmSent);
    ASSERT_TRUE(session.backend().waitFor(logged::kDisarmAccepted, backend)) << session.backend().output();
    session.screenshot("alerts-program-03-disarmed");
    EXPECT_EQ(session.program().output().find(logged::kOverlayShown, before), std::string::npos)
        << "after OK the overlay stays away";
    EXPECT_TRUE(session.program().running());
}

TEST_F(AlertsProgramE2ETest, AnAlarmSoundsWhileMinimisedAndOutlastsTheReloginOfTheReturn) {
    ASSERT_NO_FATAL_FAILURE(start("{}"));
    size_t before = session.program().mark();
    ASSERT_TRUE(tess::test::setWindowState(session.window(), 3 /* IconicState */));
    ASSERT_TRUE(session.program().waitFor(logged::kMinimised, before)) << session.program().output();
    const auto minimisedAt = std::chrono::system_clock::now();
    control("security alarm");
    ASSERT_TRUE(session.program().waitFor(logged::kOverlayShown, before)) << "acted on while minimised";
    EXPECT_TRUE(session.program().waitFor(logged::kSirenPlays, before)) << "the siren sounds while minimised";

    // The program measures the time away on the wall clock: past 10 s the
    // return drops the link and signs in again.
    std::this_thread::sleep_until(minimisedAt + std::chrono::seconds(11));
    before = session.program().mark();
    ASSERT_TRUE(tess::test::setWindowState(session.window(), 1 /* NormalState */));
    ASSERT_TRUE(session.program().waitFor(logged::kForeground, before));
    ASSERT_TRUE(session.program().waitFor(logged::kHome, before)) << session.program().output().substr(before);
    // The overlay went with the page it covered and comes back on each new
    // one: the re-login's and then the home page's.
    const size_t home = session.program().output().find(logged::kHome, before);
    ASSERT_TRUE(session.program().waitFor(logged::kOverlayBack, home)) << "the alarm still covers the window";
    const size_t back = session.program().output().find(logged::kOverlayBack, home);
    EXPECT_TRUE(session.program().waitFor(logged::kSirenPlays, back)) << "and still sounds";
    session.capture("alerts-program-04-alarm-after-return");
    EXPECT_TRUE(session.program().running());
}

TEST_F(AlertsProgramE2ETest, TheNotificationSettingsAreSavedAndReadBackAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(start(R"({"notificationSettings":{"notification_option":{"activated":false,"when":0,
                                     "interval":10}}})"));
    ASSERT_NO_FATAL_FAILURE(openNotifications());
    session.screenshot("alerts-program-04-notifications");
    session.click(design::kMasterSwitch);
    size_t backend = session.backend().mark();
    size_t before = session.program().mark();
    session.clickAndWait(design::kRightButton, logged::kSaving);
    EXPECT_TRUE(session.program().waitFor("notificationOption.activated:true", before)) << session.program().output();
    EXPECT_TRUE(session.program().waitFor(logged::kHome, before));
    ASSERT_TRUE(backendGot(54, backend)) << session.backend().output();

    // Started again on the saved session: the server's copy fills the page.
    session.program().stop();
    ASSERT_NO_FATAL_FAILURE(session.launch("tessaview-again.log"));
    ASSERT_TRUE(session.program().waitFor(logged::kHomeGrid)) << session.program().output();
    ASSERT_NO_FATAL_FAILURE(openNotifications());
    session.screenshot("alerts-program-05-notifications-again");
    before = session.program().mark();
    session.clickAndWait(design::kRightButton, logged::kSaving);
    EXPECT_TRUE(session.program().waitFor("notificationOption.activated:true", before)) << session.program().output();
    EXPECT_TRUE(session.program().waitFor("notificationOption.interval:10", before));
}

TEST_F(AlertsProgramE2ETest, ASystemMessageIsReadAndAnsweredLater) {
    ASSERT_NO_FATAL_FAILURE(start(R"({"news":[{"id":7,"title":"Firmware 2.1","content":"New firmware is out.",
                                     "url":"https://example.com/fw"}]})"));
    // The home page shows the newest message at once: answered later.
    ASSERT_TRUE(session.program().waitFor(logged::kNewsShown)) << session.program().output();
    size_t backend = session.backend().mark();
    session.clickAndWait(design::kLater, logged::kLaterSent);
    EXPECT_TRUE(backendGot(14, backend));

    openMenu();
    session.dragUp(design::kMenuDragFrom, design::kMenuDragTo);
    session.dragUp(design::kMenuDragFrom, design::kMenuDragTo);
    tess::test::WindowPicture resting;
    EXPECT_TRUE(session.pictureAtRest(&resting));
    backend = session.backend().mark();
    size_t before = session.program().mark();
    session.click(design::kMessagesRow);
    ASSERT_TRUE(session.program().waitFor(logged::kMessagesAsked, before)) << session.program().output();
    EXPECT_TRUE(backendGot(180, backend));
    session.screenshot("alerts-program-06-messages");
    before = session.program().mark();
    session.clickAndWait(design::kFirstMessage, logged::kNewsShown);
    session.screenshot("alerts-program-07-message");
    backend = session.backend().mark();
    session.clickAndWait(design::kLater, logged::kLaterSent);
    EXPECT_TRUE(backendGot(14, backend));
}

} // namespace alerts_program_test
