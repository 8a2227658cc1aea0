// The alarm overlay's disarm in camera mode and hub mode, as a user runs it
// against the fake back end: the panel goes into alarm (a line of the back
// end's control file), its push brings the overlay up over the mode's page,
// a click anywhere and OK send the disarm, the panel takes it at once and
// pushes the disarmed state. Nothing then waits for an answer: the page
// under the overlay takes the next key at once (camera mode asks whether to
// leave the program; the hub page comes to rest, its list's look).
// And the server's sign-out during the alarm, in the viewer, camera mode
// and hub mode (each hands the notice on its own way): with the disarm
// question up, the notice's box stands alone, one click closes it for the
// sign-in page, the overlay never comes back and no disarm goes.
// Camera mode serves its camera on TCP 18080 (and the hub service may), a
// fixed address, so each test runs in a network namespace of its own.
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace alarm_disarm_device_modes_test {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kCameraPage = marks::kCameraModePage;
constexpr const char* kOverlayShown = "AlarmHelp: the alarm overlay is shown";
constexpr const char* kTapped = "Alarm: tapped; asking to disarm";
constexpr const char* kDisarmSent = "Alarm: sending disarm";
constexpr const char* kDisarmAccepted = "security panel: 50 accepted";
constexpr const char* kExitAsked = "CameraMain: asks \"Are you sure to exit the app?\"";
constexpr const char* kOverlayBack = "AlarmHelp: the alarm goes on; the overlay comes back";
constexpr const char* kNoOverlay = "AlarmHelp: the server has signed the account out; no alarm overlay";
const std::string kOops = marks::messageBox("Oops! Please Try Again.");
const std::string kNoticeBox = marks::messageBox("Login error, please login again!");
} // namespace logged

namespace backend {
constexpr const char* kCameraList = "application server received 36 request"; // the hub page's first ask
constexpr const char* kNotice = "sent 0 notice: {\"code\":4}";
constexpr const char* kDisarmReceived = "received 50 request";
} // namespace backend

namespace design {
const Vec2 kMiddle(320, 200); // anywhere on the overlay
const Vec2 kConfirmOk = marks::kBoxLeftButton;
const Vec2 kNoticeOk = marks::kOneLineBoxButton;
} // namespace design

class AlarmDisarmInDeviceModesE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    // Signed in once as a viewer, then (camera or hub mode) started again
    // in the mode, whose page is up once the program (camera mode) or the
    // back end (the hub page's ask) logs the line.
    void startInMode(int mode, const char* programLine, const char* backendLine) {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, "{}"));
        ASSERT_TRUE(tess::test::writeFile(controls, ""));
        ASSERT_TRUE(tess::test::writeFile(notices, ""));
        ASSERT_TRUE(session.startBackend(
            {"--account", script, "--zwave-requests", controls, "--net-error-file", notices}))
            << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram(false));
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
        if (mode == 1) {
            return;
        }
        const size_t backendFrom = session.backend().mark();
        ASSERT_NO_FATAL_FAILURE(session.relaunchInMode(mode, "alarm-disarm-mode-" + std::to_string(mode) + ".log"));
        if (programLine != nullptr) {
            ASSERT_TRUE(session.program().waitFor(programLine)) << session.program().output();
        }
        if (backendLine != nullptr) {
            ASSERT_TRUE(session.backend().waitFor(backendLine, backendFrom)) << session.backend().output();
        }
    }
    void control(const std::string& line) {
        std::ofstream out(controls, std::ios::app);
        out << line << "\n";
    }
    // The alarm, its overlay, a click on it and OK: the panel disarms.
    void alarmAndDisarm(const std::string& shotPrefix) {
        size_t from = session.program().mark();
        control("security alarm");
        ASSERT_TRUE(session.program().waitFor(logged::kOverlayShown, from)) << session.program().output();
        session.capture(shotPrefix + "-1-alarm");
        from = session.program().mark();
        session.clickAndWait(design::kMiddle, logged::kTapped);
        session.capture(shotPrefix + "-2-disarm-question");
        const size_t backend = session.backend().mark();
        session.clickAndWait(design::kConfirmOk, logged::kDisarmSent);
        ASSERT_TRUE(session.backend().waitFor(logged::kDisarmAccepted, backend)) << session.backend().output();
    }

    // The alarm, its overlay, a click on it; with the disarm question up
    // the server signs the account out (code 4) and the panel reports the
    // alarm again: the notice's box stands alone, one click on its OK
    // opens the sign-in page, the overlay never comes back and no disarm
    // goes.
    void signOutDuringTheAlarm(const std::string& shot) {
        size_t from = session.program().mark();
        control("security alarm");
        ASSERT_TRUE(session.program().waitFor(logged::kOverlayShown, from)) << session.program().output();
        session.clickAndWait(design::kMiddle, logged::kTapped);
        session.capture(shot + "-1-disarm-question");

        const size_t backendFrom = session.backend().mark();
        from = session.program().mark();
        {
            std::ofstream out(notices, std::ios::app);
            out << "{\"code\":4}\n";
        }
        ASSERT_TRUE(session.backend().waitFor(backend::kNotice, backendFrom)) << session.backend().output();
        ASSERT_TRUE(session.program().waitFor(logged::kNoticeBox, from)) << session.program().output().substr(from);
        control("security pair 2 9");
        EXPECT_TRUE(session.program().waitFor(logged::kNoOverlay, from)) << "the report raises no overlay";
        session.capture(shot + "-2-notice");

        session.click(design::kNoticeOk);
        ASSERT_TRUE(session.program().waitFor(ProgramSession::kSignInPage, from))
            << session.program().output().substr(from);
        session.capture(shot + "-3-signed-out");
        const std::string since = session.program().output().substr(from);
        EXPECT_EQ(since.find(logged::kOverlayShown), std::string::npos) << since;
        EXPECT_EQ(since.find(logged::kOverlayBack), std::string::npos) << since;
        EXPECT_EQ(since.find(logged::kDisarmSent), std::string::npos) << since;
        EXPECT_EQ(session.backend().output().find(backend::kDisarmReceived, backendFrom), std::string::npos)
            << "no disarm for the signed-out account";
        EXPECT_TRUE(session.program().running());
    }

    ProgramSession session{home};
    const std::string controls = home.file("controls");
    const std::string notices = home.file("notices");
};

TEST_F(AlarmDisarmInDeviceModesE2ETest, InCameraModeTheDisarmLeavesThePageTakingKeysAtOnce) {
    ASSERT_NO_FATAL_FAILURE(startInMode(2, logged::kCameraPage, nullptr));
    ASSERT_NO_FATAL_FAILURE(alarmAndDisarm("alarm-disarm-camera"));
    const size_t from = session.program().mark();
    session.capture("alarm-disarm-camera-3-disarmed");
    // A busy overlay would take Escape for as long as it waits.
    session.key("Escape");
    EXPECT_TRUE(session.program().waitFor(logged::kExitAsked, from, 10s)) << session.program().output();
    session.capture("alarm-disarm-camera-4-exit-question");
    EXPECT_EQ(session.program().output().find(logged::kOverlayShown, from), std::string::npos);
    EXPECT_EQ(session.program().output().find(logged::kOops, from), std::string::npos);
    EXPECT_TRUE(session.program().running());
}

TEST_F(AlarmDisarmInDeviceModesE2ETest, InHubModeTheDisarmLeavesThePageAtRest) {
    ASSERT_NO_FATAL_FAILURE(startInMode(3, nullptr, backend::kCameraList));
    ASSERT_NO_FATAL_FAILURE(alarmAndDisarm("alarm-disarm-hub"));
    const size_t from = session.program().mark();
    // The busy overlay's picture turns for as long as it waits: the page
    // comes to rest only without it.
    tess::test::WindowPicture still;
    EXPECT_TRUE(session.pictureAtRest(&still));
    session.keep(still, "alarm-disarm-hub-3-disarmed");
    EXPECT_EQ(session.program().output().find(logged::kOverlayShown, from), std::string::npos);
    EXPECT_EQ(session.program().output().find(logged::kOops, from), std::string::npos);
    EXPECT_TRUE(session.program().running());
}

// The server's sign-out during the alarm, handed on by each mode's own
// screen: the viewer's security state, camera mode's page, the hub page.
TEST_F(AlarmDisarmInDeviceModesE2ETest, TheServersSignOutDuringTheAlarmIsOneClickAwayInTheViewer) {
    ASSERT_NO_FATAL_FAILURE(startInMode(1, nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(signOutDuringTheAlarm("alarm-sign-out-viewer"));
}

TEST_F(AlarmDisarmInDeviceModesE2ETest, TheServersSignOutDuringTheAlarmIsOneClickAwayInCameraMode) {
    ASSERT_NO_FATAL_FAILURE(startInMode(2, logged::kCameraPage, nullptr));
    ASSERT_NO_FATAL_FAILURE(signOutDuringTheAlarm("alarm-sign-out-camera"));
}

TEST_F(AlarmDisarmInDeviceModesE2ETest, TheServersSignOutDuringTheAlarmIsOneClickAwayInHubMode) {
    ASSERT_NO_FATAL_FAILURE(startInMode(3, nullptr, backend::kCameraList));
    ASSERT_NO_FATAL_FAILURE(signOutDuringTheAlarm("alarm-sign-out-hub"));
}

} // namespace alarm_disarm_device_modes_test
