// The camera view as a person uses it: ./tessaview against the fake back
// end (tess-fake-backend) on loopback, driven through its window with
// xdotool. The person signs in with the account's security code, opens
// "Front door" from the home page and watches it live over the relay (the
// back end streams its clip encrypted under the camera key). They switch the
// camera off with the switch of the portrait control bar, open and cancel
// the record question, switch the camera on again and leave while the
// stream runs. (A double click zooms only while pictures arrive, which never
// lets the window rest for a screenshot: the window tests cover the zoom.)
// Every step waits for the line it leads to; the steps with a still window
// leave a screenshot (a running stream never lets the window come to rest).
#include "tests/app/cameraview/LivePicture.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
// The home page's grid with the account's cameras, hub, chat and tutorial.
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
using marks::kFrontDoorOpened;
// A key record of the relayed stream reached the page.
using marks::kKeyRecord;
constexpr const char* kRelayStart = "received 83 request";
constexpr const char* kCameraEdit = "received 34 request";
constexpr const char* kRelayStop = "\"command\":3";
} // namespace logged

// Points of the program's design space (640 units wide, origin bottom left).
namespace design {
// The home page's first tile: "Front door".
const Vec2 kFrontDoorTile = marks::kFirstTile;
// The portrait control bar: nine controls in equal slots between the side
// margins of 30; the camera switch is the eighth.
constexpr float kSlot = (640.0f - 60.0f) / 9.0f;
const Vec2 kRecordButton(30 + kSlot * 6.5f, 35);
const Vec2 kCameraSwitch(30 + kSlot * 7.5f, 35);
// The back button at the left of the title bar.
Vec2 backButton() { return marks::kCameraViewBackButton; }
// The confirm box's right button ("Cancel"), on the box in the page's middle.
const Vec2 kConfirmCancel = marks::kBoxRightButton;
} // namespace design

class CameraViewE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    ProgramSession session{home};
};

TEST_F(CameraViewE2ETest, FrontDoorLiveSwitchRecordQuestionAndLeave) {
    ASSERT_TRUE(session.startBackend()) << backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    const std::string home = session.screenshot("camera-view-e2e-01-home");

    const size_t beforeOpen = backend().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(backend().waitFor(logged::kRelayStart, beforeOpen)) << "the page asks the relay for the stream";
    ASSERT_TRUE(program().waitFor(logged::kKeyRecord)) << "the stream reaches the page";
    EXPECT_TRUE(backend().waitFor("\"camera_activity\":\"live_start\"", beforeOpen)) << "the activity report";
    EXPECT_TRUE(cameraviewtest::livePictureMoves(session, "camera-view-e2e-01-live"))
        << "the live picture shows and moves";

    // Off: one camera edit, and the relay's stream ends.
    const size_t beforeOff = backend().mark();
    session.click(design::kCameraSwitch);
    ASSERT_TRUE(backend().waitFor(logged::kCameraEdit, beforeOff));
    ASSERT_TRUE(backend().waitFor(logged::kRelayStop, beforeOff));
    const std::string off = session.screenshot("camera-view-e2e-02-switched-off");
    EXPECT_TRUE(ProgramSession::differ(home, off));

    // The record button asks first; "Cancel" closes the question.
    session.click(design::kRecordButton);
    EXPECT_TRUE(session.showsOtherThan(off, "camera-view-e2e-03-record-question"));
    const std::string question = session.screenshot("camera-view-e2e-03-record-question");
    session.click(design::kConfirmCancel);
    EXPECT_TRUE(session.showsOtherThan(question, "camera-view-e2e-04-record-cancelled"));

    // On again: a second camera edit, and the page asks for the stream anew.
    const size_t beforeOn = backend().mark();
    const size_t programBeforeOn = program().mark();
    session.click(design::kCameraSwitch);
    ASSERT_TRUE(backend().waitFor(logged::kCameraEdit, beforeOn));
    EXPECT_EQ(backend().count(logged::kCameraEdit, beforeOff), 2u);
    ASSERT_TRUE(backend().waitFor(logged::kRelayStart, beforeOn));
    ASSERT_TRUE(program().waitFor(logged::kKeyRecord, programBeforeOn)) << "the stream comes back";

    // Leaving while the stream runs stops it at the relay.
    const size_t beforeLeave = backend().mark();
    const size_t beforeLeaveProgram = program().mark();
    session.click(design::backButton());
    EXPECT_TRUE(backend().waitFor(logged::kRelayStop, beforeLeave)) << backend().output();
    EXPECT_TRUE(backend().waitFor("\"camera_activity\":\"live_end\"", beforeLeave));
    EXPECT_TRUE(program().waitFor(marks::kHomePage, beforeLeaveProgram));
    session.screenshot("camera-view-e2e-05-left");
    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

} // namespace
