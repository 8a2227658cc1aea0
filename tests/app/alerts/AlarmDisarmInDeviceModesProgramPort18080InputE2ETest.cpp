// The alarm overlay's disarm in camera mode and hub mode, as a user runs it
// against the fake back end: the panel goes into alarm (a line of the back
// end's control file), its push brings the overlay up over the mode's page,
// a click anywhere and OK send the disarm, the panel takes it at once and
// pushes the disarmed state. Nothing then waits for an answer: the page
// under the overlay takes the next key at once (camera mode asks whether to
// leave the program; the hub page comes to rest, its list's look).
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
const std::string kOops = marks::messageBox("Oops! Please Try Again.");
} // namespace logged

namespace backend {
constexpr const char* kCameraList = "application server received 36 request"; // the hub page's first ask
} // namespace backend

namespace design {
const Vec2 kMiddle(320, 200); // anywhere on the overlay
const Vec2 kConfirmOk = marks::kBoxLeftButton;
} // namespace design

class AlarmDisarmInDeviceModesE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    // Signed in once as a viewer, then started again in the mode, whose
    // page is up once the program (camera mode) or the back end (the hub
    // page's ask) logs the line.
    void startInMode(int mode, const char* programLine, const char* backendLine) {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, "{}"));
        ASSERT_TRUE(tess::test::writeFile(controls, ""));
        ASSERT_TRUE(session.startBackend({"--account", script, "--zwave-requests", controls}))
            << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram(false));
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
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

    ProgramSession session{home};
    const std::string controls = home.file("controls");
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

} // namespace alarm_disarm_device_modes_test
