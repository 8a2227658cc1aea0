// A camera's settings saved as a person saves them in the program, against
// the fake back end losing answers while the link holds (as behind a relay
// that drops the server's frames): "Front door", the gear, Audio off and
// Done, the save made by the camera but its answer lost, and the record
// the page then reads back lost too. Flip Vertically switched on and Done
// once more: the page reads the record first, under its checking sign (no
// second busy overlay), finds the save pressed not held and sends it once.
// Real time: two of the page's 120 s waits.
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace lostsavetest {
namespace {

using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;
using namespace std::chrono_literals;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
const std::string kSettingsPage = marks::pageLoaded("CameraSettingView");
const std::string kSettingsList = marks::settingsListOf(501);
constexpr const char* kSaved = "CameraSettingView: saved camera 501";
constexpr const char* kSaveAnswered = "CameraSettingView: camera 501 saved";
constexpr const char* kReadNow = "BaseLayout: no answer in time; what the server holds is read now";
constexpr const char* kToldNothing = "BaseLayout: the read-back went unanswered; it is asked again at the next sign-in";
constexpr const char* kReadFirst =
    "BaseLayout: a change waits to be told whether the last one was made; what the server holds is read first";
constexpr const char* kNotHeld = "CameraSettingView: the server does not hold the save of camera 501";
constexpr const char* kSentNow = "BaseLayout: the server does not hold the change pressed meanwhile; it is sent now";
constexpr const char* kOverlayTimedOut = "LoadingLayer: the overlay ends at its time-out of 120 s";
const std::string kOops = marks::messageBox("Oops! Please Try Again.");
using marks::kHomePage;
} // namespace logged

namespace backend {
constexpr const char* kArmed = "losing answers: 34:1,35:1";
constexpr const char* kSave = "received 34 request from 1001 to 2001";
constexpr const char* kRecordAsked = "received 35 request";
constexpr const char* kSaveLost = "lost the answer to 34";
constexpr const char* kRecordLost = "lost the answer to 35";
} // namespace backend

namespace design {
using marks::kDoneButton;
using marks::kTop;
const Vec2 kFrontDoorTile = marks::kFirstTile;
const Vec2 kSettingsButton = marks::kCameraSettingsButton;
// The switches of the list's fourth and fifth rows (100 high under the
// title bar): Audio, then Flip Vertically.
const Vec2 kAudioSwitch(564, kTop - 429);
const Vec2 kFlipSwitch(564, kTop - 529);
} // namespace design

// A little over the page's wait for an answer (its overlay's 120 s and one more).
constexpr auto kPastTheWait = 135s;

class CameraSettingsLostSaveE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        toLose = home.file("lose");
        ASSERT_TRUE(tess::test::writeFile(toLose, ""));
        ASSERT_TRUE(session.startBackend({"--lose-answers-file", toLose})) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }
    void clickUntil(Vec2 at, tess::test::ProgramRunner& runner, const std::string& line) {
        settingstest::clickUntil(session, at, runner, line);
    }
    // The back end loses the answers of the list from now on.
    void lose(const std::string& list, const std::string& armed) {
        const size_t before = backend().mark();
        {
            std::ofstream out(toLose, std::ios::app);
            out << list << "\n";
        }
        ASSERT_TRUE(backend().waitFor(armed, before)) << backend().output();
    }

    ProgramSession session{home};
    std::string toLose;
};

TEST_F(CameraSettingsLostSaveE2ETest, ADonePressedAfterALostSaveIsReadBackFirstAndReachesTheCameraOnce) {
    clickUntil(design::kFrontDoorTile, program(), marks::kFrontDoorOpened);
    clickUntil(design::kSettingsButton, program(), logged::kSettingsPage);
    ASSERT_TRUE(program().waitFor(logged::kSettingsList)) << program().output();
    const size_t opened = program().mark();
    const size_t served = backend().mark();
    ASSERT_NO_FATAL_FAILURE(lose("34:1,35:1", backend::kArmed));

    session.click(design::kAudioSwitch);
    clickUntil(design::kDoneButton, program(), logged::kSaved);
    ASSERT_TRUE(backend().waitFor(backend::kSaveLost, served)) << "the save made, its answer lost";
    session.capture("01-saving"); // the busy overlay turns

    // At the wait's end the record is read back, its answer lost too: it
    // runs under the checking sign, then the page takes presses again.
    ASSERT_TRUE(program().waitFor(logged::kReadNow, opened, kPastTheWait)) << program().output().substr(opened);
    ASSERT_TRUE(backend().waitFor(backend::kRecordLost, served)) << backend().output().substr(served);
    session.capture("02-reading-back"); // the checking sign turns
    ASSERT_TRUE(program().waitFor(logged::kToldNothing, opened, kPastTheWait)) << program().output().substr(opened);
    EXPECT_EQ(program().count(logged::kOverlayTimedOut, opened), 1u) << "the save's overlay alone";
    EXPECT_EQ(program().count(logged::kOops, opened), 0u) << "nothing said while the outcome is unknown";
    session.screenshot("03-told-nothing");

    const size_t pressed = program().mark();
    const size_t read = backend().mark();
    session.click(design::kFlipSwitch);
    clickUntil(design::kDoneButton, program(), logged::kReadFirst);
    ASSERT_TRUE(program().waitFor(logged::kNotHeld, pressed)) << program().output().substr(pressed);
    ASSERT_TRUE(program().waitFor(logged::kSentNow, pressed));
    ASSERT_TRUE(program().waitFor(logged::kSaveAnswered, pressed)) << program().output().substr(pressed);
    EXPECT_TRUE(program().waitFor(logged::kHomePage, pressed));
    session.screenshot("04-saved");

    const std::vector<std::string> asked = backend().linesWith("received", read);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_NE(asked[0].find(backend::kRecordAsked), std::string::npos) << "the record read first: " << asked[0];
    EXPECT_EQ(backend().count(backend::kSave, read), 1u) << "the save pressed sent once";
    const std::vector<std::string> saves = backend().linesWith(backend::kSave, read);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].find(R"(\"IsOvertrunCamera\":true)"), std::string::npos) << saves[0];
    EXPECT_NE(saves[0].find(R"(\"has_audio\":0)"), std::string::npos) << saves[0];
    EXPECT_EQ(backend().count(backend::kSave, served), 2u) << "two saves in all";
    EXPECT_EQ(program().count(logged::kSaved, opened), 2u) << "said for each save sent";
    EXPECT_EQ(program().count(logged::kOverlayTimedOut, opened), 1u);
    EXPECT_EQ(program().count(logged::kOops, opened), 0u);
}

} // namespace
} // namespace lostsavetest
