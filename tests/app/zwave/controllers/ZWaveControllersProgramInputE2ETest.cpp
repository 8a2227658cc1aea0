// The controller screens in the program as a user runs them: ./tessaview
// signed in against the fake back end with the Z-Wave account script
// (tests/support/ProgramSession.h). From the side menu's "Zwave Device"
// row the user opens the hub's controller and includes a device (learn,
// adding, the kinds to choose from). Chosen, the kind goes to the
// new-device form, where the device is named and saved. Left at the
// choice instead, the device's tile shows on the home page; the user
// excludes it again and sees the tile go, updates the network, runs
// discovery, and resets the controller with a wrong and then the right
// password, the count-down ending as the hub answers the reset (its
// "skip": ZWaveControllersInputGLTest). The back end's log shows
// each inclusion and exclusion ending.
#include "tests/app/zwave/ZWaveProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

// Named, not anonymous: the test files of a program are built together.
namespace controllers_program_test {

using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
using namespace zwaveprogram::logged; // the home page's grid, the controller list and settings
constexpr const char* kHome = marks::kHomePage;
constexpr const char* kLearn = "ZWaveAddDevice: state LEARN";
constexpr const char* kAdding = "ZWaveAddDevice: state ADDING";
constexpr const char* kBinding = "ZWaveAddDevice: binding device 7101";
constexpr const char* kChoice = "ZWaveAddDevice: 2 kinds to choose from for device 7101";
constexpr const char* kHandedOff = "ZWaveAddDevice: device 7101 handed to the new-device form with icon 3";
constexpr const char* kNewDeviceForm = "ZWaveAddDeviceSetting: new device 7101 shown (no sensor)";
constexpr const char* kSaved = "ZWaveAddDeviceSetting: save of device 7101 accepted";
constexpr const char* kRemoveLearn = "ZWaveRemoveDevice: state LEARN";
constexpr const char* kRemoving = "ZWaveRemoveDevice: state REMOVING";
constexpr const char* kDeleted = "ZWaveRemoveDevice: device 7101 deleted";
constexpr const char* kUpdated = "ZWaveControllerSettings: network update answered";
constexpr const char* kDiscovered = "ZWaveControllerSettings: discovery answered";
constexpr const char* kPasswordForm = "ZWaveControllerSettings: password form";
constexpr const char* kPasswordSent = "ZWaveControllerSettings: password sent for checking";
constexpr const char* kRefused = "ZWaveControllerSettings: password refused";
constexpr const char* kResetting = "ZWaveControllerSettings: controller 3001 resetting";
constexpr const char* kResetLeft = "ZWaveControllerSettings: reset page left for the home page";
constexpr const char* kResetDone = "ZWaveControllerSettings: controller 3001 reports the reset done";
// The back end's.
constexpr const char* kIncluded = "zwave controller 3001: 145 inclusion completed: device 7101";
constexpr const char* kExcluded = "zwave controller 3001: 146 exclusion completed: device 7101";
constexpr const char* kReset = "zwave controller 3001: 148 reset: ";
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using namespace zwaveprogram::design; // the title bar, the menu's row, list rows, outside the boxes
// The password form: a tenth of the height, the cell, 20, the bar of 60
// whose button's right edge is at 95 % of the width.
const Vec2 kPasswordCell(320, kTop - marks::kTitleBarHeight - 0.1f * kTop - 50);
const Vec2 kResetButton(0.95f * 640 - 100, kTop - marks::kTitleBarHeight - 0.1f * kTop - 100 - 20 - 30);
// The confirmation's "OK" (its left button), as the window test finds it.
const Vec2 kConfirmOk(187.5f, kTop / 2 - 162.5f);
} // namespace design

class ZWaveControllersProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    void step(Vec2 at, const std::string& line) { zwaveprogram::step(session, at, line); }
    void openController() { zwaveprogram::openController(session); }
    void signIn() {
        pushes = home.file("zwave-pushes");
        ASSERT_TRUE(tess::test::writeFile(pushes, ""));
        ASSERT_TRUE(session.startBackend({"--account", zwaveprogram::accountScript(), "--zwave-requests", pushes}))
            << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    // "Add Device": the hub reports the device learnt, added and finished;
    // the two kinds of its class are offered.
    void include() {
        const size_t from = session.program().output().size();
        session.click(design::listRow(0));
        for (const char* line : {logged::kLearn, logged::kAdding, logged::kBinding, logged::kChoice}) {
            ASSERT_TRUE(session.program().waitFor(line, from)) << line << "\n" << session.program().output();
        }
        EXPECT_TRUE(session.backend().waitFor(logged::kIncluded)) << session.backend().output();
        session.screenshot("controllers-02-recommend");
    }
    // The grid line the home page logs next, after from.
    std::string nextGrid(size_t from) {
        if (!session.program().waitFor(logged::kAnyGrid, from)) {
            return "";
        }
        const size_t at = session.program().output().find(logged::kAnyGrid, from);
        // The line may still be on its way: read it once it is whole.
        if (!session.program().waitFor(")", at)) {
            return "";
        }
        const std::string output = session.program().output();
        return output.substr(at, output.find(')', at) - at + 1);
    }

    // Inclusion asked and running at the hub, which reports no device
    // (its silent run): the adding layout up, before its 100 s time-out.
    void inclusionRunning() {
        {
            std::ofstream out(pushes, std::ios::app);
            out << "silent\n";
        }
        ASSERT_TRUE(session.backend().waitFor("zwave hub pushes: silent")) << session.backend().output();
        const size_t from = session.program().output().size();
        session.click(design::listRow(0));
        ASSERT_TRUE(session.program().waitFor(logged::kAdding, from)) << session.program().output();
        EXPECT_TRUE(session.backend().waitFor("zwave controller 3001: 145 inclusion started, silent"));
    }

    ProgramSession session{home};
    std::string pushes;
};

TEST_F(ZWaveControllersProgramE2ETest, AnIncludedDeviceIsNamedAndSavedInTheNewDeviceForm) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openController());
    session.screenshot("controllers-01-settings");
    ASSERT_NO_FATAL_FAILURE(include());
    size_t from = session.program().output().size();
    ASSERT_NO_FATAL_FAILURE(step(design::listRow(1), logged::kHandedOff)); // "On Off Light"
    ASSERT_TRUE(session.program().waitFor(logged::kNewDeviceForm, from)) << session.program().output();
    session.screenshot("controllers-03-new-device-form");
    // A name typed into the name row's page, then Done.
    session.click(design::listRow(0));
    session.screenshot("controllers-04-name-page");
    session.type("Desk lamp\n");
    session.screenshot("controllers-05-named");
    const size_t backendFrom = session.backend().output().size();
    ASSERT_NO_FATAL_FAILURE(step(design::kDoneButton, logged::kSaved));
    EXPECT_TRUE(session.backend().waitFor(logged::kSavedAtHub, backendFrom)) << session.backend().output();
    const std::string saved = session.backend().output().substr(backendFrom);
    EXPECT_NE(saved.find("Desk lamp"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\\\"icon\\\":3"), std::string::npos) << "the chosen kind's icon: " << saved;
    session.screenshot("controllers-06-saved");
}

TEST_F(ZWaveControllersProgramE2ETest, AUserIncludesADeviceSeesItsTileExcludesItAndResetsTheController) {
    ASSERT_NO_FATAL_FAILURE(signIn());

    // Inclusion, left at the choice: the device is on the home page.
    ASSERT_NO_FATAL_FAILURE(openController());
    ASSERT_NO_FATAL_FAILURE(include());
    size_t from = session.program().output().size();
    session.key("Escape");
    ASSERT_TRUE(session.program().waitFor(logged::kReachable, from)) << session.program().output();
    ASSERT_NO_FATAL_FAILURE(step(design::kBackButton, logged::kListShown));
    from = session.program().output().size();
    ASSERT_NO_FATAL_FAILURE(step(design::kBackButton, logged::kHome));
    const std::string grown = nextGrid(from);
    EXPECT_NE(grown, "");
    EXPECT_NE(grown, logged::kHomeGrid) << "a seventh row for the new device's tile";
    session.screenshot("controllers-06-home-with-new-tile");

    // Exclusion: the hub removes the device again.
    ASSERT_NO_FATAL_FAILURE(openController());
    from = session.program().output().size();
    session.click(design::listRow(1));
    for (const char* line : {logged::kRemoveLearn, logged::kRemoving, logged::kDeleted}) {
        ASSERT_TRUE(session.program().waitFor(line, from)) << line << "\n" << session.program().output();
    }
    EXPECT_TRUE(session.backend().waitFor(logged::kExcluded)) << session.backend().output();
    session.screenshot("controllers-07-deleted");
    from = session.program().output().size();
    ASSERT_NO_FATAL_FAILURE(step(design::kOutside, logged::kHome));
    EXPECT_EQ(nextGrid(from), logged::kHomeGrid) << "the tile is gone";

    // Update and discovery.
    ASSERT_NO_FATAL_FAILURE(openController());
    ASSERT_NO_FATAL_FAILURE(step(design::listRow(2), logged::kUpdated));
    session.screenshot("controllers-08-updated");
    session.click(design::kOutside);
    ASSERT_NO_FATAL_FAILURE(step(design::listRow(3), logged::kDiscovered));
    session.click(design::kOutside);

    // The reset: a wrong password, then the right one.
    ASSERT_NO_FATAL_FAILURE(step(design::listRow(4), logged::kPasswordForm));
    session.click(design::kPasswordCell);
    session.type("wrong");
    session.click(design::kResetButton);
    session.screenshot("controllers-09-confirm");
    ASSERT_NO_FATAL_FAILURE(step(design::kConfirmOk, logged::kPasswordSent));
    from = session.program().output().size();
    ASSERT_TRUE(session.program().waitFor(logged::kRefused)) << session.program().output();
    session.click(design::kOutside);
    session.click(design::kPasswordCell);
    for (int i = 0; i < 5; ++i) {
        session.key("BackSpace");
    }
    session.type(ProgramSession::kPassword);
    session.click(design::kResetButton);
    const size_t backendFrom = session.backend().output().size();
    const size_t resetFrom = session.program().mark();
    ASSERT_NO_FATAL_FAILURE(step(design::kConfirmOk, logged::kResetting));
    EXPECT_TRUE(session.backend().waitFor(logged::kReset, backendFrom)) << session.backend().output();
    // The hub answers once the controller is reset: the count-down ends
    // there, without "skip" and without waiting out its 120 seconds.
    ASSERT_TRUE(session.program().waitFor(logged::kResetDone, resetFrom)) << session.program().output();
    ASSERT_TRUE(session.program().waitFor(logged::kResetLeft, resetFrom)) << session.program().output();
    ASSERT_TRUE(session.program().waitFor(logged::kHome, from)) << session.program().output();
    // The hub's new list has none of its devices: the home page drops
    // their tiles, without being left first (a grid of two rows: the
    // cameras, the hub, chat and tutorial).
    std::string grid;
    for (size_t at = resetFrom; (grid = nextGrid(at)) == logged::kHomeGrid;) {
        at = session.program().output().find(logged::kAnyGrid, at) + 1;
    }
    EXPECT_NE(grid, "") << "the home page shows the devices the hub no longer has";
    tess::test::WindowPicture rest;
    EXPECT_TRUE(session.pictureAtRest(&rest));
    session.screenshot("controllers-10-home-after-reset");

    // Every inclusion and exclusion ended, by completion here.
    const std::string backendLog = session.backend().output();
    EXPECT_NE(backendLog.find(logged::kIncluded), std::string::npos);
    EXPECT_NE(backendLog.find(logged::kExcluded), std::string::npos);
    EXPECT_EQ(backendLog.find("silent"), std::string::npos);
    const std::string typed = std::string("\"password\":\"") + ProgramSession::kPassword + "\"";
    EXPECT_EQ(backendLog.find(typed), std::string::npos) << "no password in the back end's log";
    EXPECT_EQ(session.program().output().find(typed), std::string::npos) << "no password in the program's log";
}

// The window closed (as a window manager's close button closes it) while
// inclusion runs, before its time-out box: the program stops it at the
// hub, one 147 written before the program ends, and ends cleanly; with
// the server gone the log says the stop cannot go.
TEST_F(ZWaveControllersProgramE2ETest, ClosingTheWindowWhileADeviceIsBeingAddedStopsTheInclusionOnce) {
    using namespace std::chrono_literals;
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openController());
    ASSERT_NO_FATAL_FAILURE(inclusionRunning());
    session.capture("controllers-10-adding-at-the-end"); // the turning picture never rests
    const size_t before = session.program().mark();
    const size_t backendBefore = session.backend().mark();
    ASSERT_TRUE(tess::test::closeWindow(session.window()));
    ASSERT_TRUE(session.program().waitForEnd(60s)) << session.program().output().substr(before);
    EXPECT_EQ(session.program().stop(), 0) << "a clean end";
    const std::string end = session.program().output().substr(before);
    EXPECT_EQ(session.program().count("ZWaveAddDevice: inclusion at controller 3001 still runs as the program ends",
                                      before),
              1u)
        << end;
    EXPECT_EQ(session.program().count("ZWaveAddDevice: inclusion stopped at controller 3001", before), 1u) << end;
    EXPECT_TRUE(session.backend().waitFor("zwave controller 3001: 147 stopped", backendBefore, 10s))
        << session.backend().output().substr(backendBefore);
    EXPECT_EQ(session.backend().count("received 147 request", backendBefore), 1u) << "once";
}

TEST_F(ZWaveControllersProgramE2ETest, WithTheServerGoneTheInclusionsStopAtTheEndIsSaidNotToGo) {
    using namespace std::chrono_literals;
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openController());
    ASSERT_NO_FATAL_FAILURE(inclusionRunning());
    const size_t before = session.program().mark();
    EXPECT_EQ(session.backend().stop(), 0);
    ASSERT_TRUE(session.program().waitFor(marks::kServerClosed, before)) << session.program().output().substr(before);
    ASSERT_TRUE(tess::test::closeWindow(session.window()));
    ASSERT_TRUE(session.program().waitForEnd(60s)) << session.program().output().substr(before);
    EXPECT_EQ(session.program().stop(), 0) << "a clean end";
    const std::string end = session.program().output().substr(before);
    EXPECT_EQ(session.program().count("ServerChangeMgr: Frame[cmd=147,type=0] is not sent: the program ends before "
                                      "the link is signed in again",
                                      before),
              1u)
        << end;
    EXPECT_EQ(session.program().count("ZWaveAddDevice: inclusion stopped at controller 3001", before), 0u) << end;
}

} // namespace controllers_program_test
