// This computer's own recording schedules in camera mode: ./tessaview signs
// in as a viewer against the fake back end, is started again with the
// saved mode set to camera mode (the synthetic camera, the tone microphone,
// the null speaker) and opens the camera-mode page; its settings button
// opens this device's settings page, whose schedule row opens the list in
// a scene of its own. The list asks the server for the schedules on every
// entry; a schedule is added, changed and deleted as in the viewer, and
// Back returns to the settings page. In camera mode the program serves its
// camera on TCP 18080, so each test runs in a network namespace of its own.
#include "tests/app/schedules/ScheduleProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using schedulestest::ScheduleSteps;
using settingstest::clickUntil;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kCameraPage = marks::kCameraModePage;
constexpr const char* kBarsShown = marks::kCameraModeBars;
constexpr const char* kSettingsAsked = "CameraSettingView: asked for camera";
// The camera of the back end's default account in camera mode: 700 + user 42.
const std::string kSettingsList = marks::settingsListOf(742);
constexpr const char* kFirmwareReply = "OnFrame(FRAME_CMD_UNKNOW(0x08),FRAME_CMD_RES)";
constexpr const char* kRates = marks::kCameraModeRates;
} // namespace logged

namespace design {
const Vec2 kSettingsButton(447, 40);
const Vec2 kPageMiddle(320, 420);
// The settings list dragged up by kScheduleDrag: the schedule row.
constexpr float kScheduleDrag = 600;
const Vec2 kScheduleRow(320, 262);
} // namespace design

constexpr uint32_t kOwnCamera = 742;

class CameraModeSchedulesE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    // Signed in as a viewer, then started again in camera mode, its start's
    // requests answered.
    void enterCameraMode() {
        ASSERT_TRUE(session.startBackend()) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
        ASSERT_NO_FATAL_FAILURE(session.relaunchInMode(2, "tessaview-camera.log"));
        ASSERT_TRUE(session.program().waitFor(logged::kCameraPage)) << "camera mode opens after the sign-in";
        ASSERT_TRUE(session.program().waitFor(logged::kFirmwareReply)) << "the start's requests answered";
        const size_t answered = session.program().output().find(logged::kFirmwareReply);
        ASSERT_TRUE(session.program().waitFor(logged::kRates, answered)) << "a page tick after the reply";
    }

    // The settings button (the bars slide away a moment after the last
    // touch: a tap on the page brings them back) until the page lists rows.
    void openSettings() {
        const size_t before = session.program().mark();
        for (int i = 0; i < settingstest::kClickTries; ++i) {
            const size_t press = session.program().mark();
            session.click(design::kSettingsButton);
            if (session.program().waitFor(logged::kSettingsAsked, before, settingstest::kClickAnswer)) {
                break;
            }
            if (session.program().output().find(logged::kBarsShown, press) != std::string::npos) {
                continue;
            }
            const size_t tap = session.program().mark();
            session.click(design::kPageMiddle);
            (void)session.program().waitFor(logged::kBarsShown, tap, settingstest::kClickAnswer);
        }
        ASSERT_TRUE(session.program().waitFor(logged::kSettingsList, before)) << "the settings rows";
    }

    ProgramSession session{home};
};

TEST_F(CameraModeSchedulesE2ETest, TheDevicesOwnSchedulesAreAddedChangedAndDeleted) {
    ASSERT_NO_FATAL_FAILURE(enterCameraMode());
    ASSERT_NO_FATAL_FAILURE(openSettings());
    session.screenshot("camera-mode-schedules-01-settings");
    settingstest::dragAndStop(session, Vec2(320, 150), Vec2(320, 150 + design::kScheduleDrag));
    session.screenshot("camera-mode-schedules-02-settings-scrolled");

    ScheduleSteps steps(session, kOwnCamera);
    const size_t opened = session.program().mark();
    const size_t asked = session.backend().mark();
    clickUntil(session, design::kScheduleRow, session.program(), "SchedulesList: camera 742 shows");
    EXPECT_TRUE(session.backend().waitFor("received 102 request", asked)) << "the schedules asked for";
    ASSERT_NO_FATAL_FAILURE(steps.expectList(0, opened, "camera-mode-schedules-03-list"));

    // After each reply the list comes back and asks again, so it shows the
    // server's schedules.
    const size_t added = session.program().mark();
    const size_t addedAsked = session.backend().mark();
    (void)steps.addSchedule("camera-mode-schedules-04-add");
    EXPECT_TRUE(session.backend().waitFor("received 102 request", addedAsked));
    ASSERT_NO_FATAL_FAILURE(steps.expectList(1, added, "camera-mode-schedules-05-added"));

    const size_t changed = session.program().mark();
    ASSERT_NO_FATAL_FAILURE(steps.changeSchedule("camera-mode-schedules-06-change"));
    ASSERT_TRUE(session.program().waitFor("OnFrame(FRAME_CMD_UNKNOW(0x66),FRAME_CMD_RES)", changed));
    ASSERT_NO_FATAL_FAILURE(steps.expectList(1, changed, "camera-mode-schedules-07-changed"));

    const size_t deleted = session.program().mark();
    ASSERT_NO_FATAL_FAILURE(steps.deleteSchedule("camera-mode-schedules-08-delete"));
    ASSERT_NO_FATAL_FAILURE(steps.expectList(0, deleted, "camera-mode-schedules-09-deleted"));

    // Back: this device's settings page again.
    const size_t back = session.program().mark();
    clickUntil(session, schedulestest::design::kBackButton, session.program(), "CameraSettingView: asked for camera");
    EXPECT_TRUE(session.program().waitFor(logged::kSettingsList, back));
    session.screenshot("camera-mode-schedules-10-back");
    EXPECT_TRUE(session.program().running());
}

} // namespace
