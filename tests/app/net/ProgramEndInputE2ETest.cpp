// The program's end with a box up whose close does work for the program:
// the camera settings' "The camera will reboot to make this change
// effective!" after a saved PAL/NTSC change, its reboot (88, command 3, to
// the camera) its own. The window is closed as a window manager's close
// button closes it: the box ends with the program, and its reboot reaches
// the back end before the program ends while the link is up; with the
// server gone the log says it cannot go. The same box taken by the
// server's code 3: the re-login page's relogin answered with code 102 drops
// the reboot owed, which does not reach the camera when the same account
// signs in again by e-mail. Each step waits for a line the program or the
// back end logs; screenshots go to test-artifacts/.
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

// Named: the test programs compile their files in batches.
namespace programend {
namespace {

using namespace std::chrono_literals;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
const std::string kFirmwarePage = marks::pageLoaded("VideoPlayView");
constexpr const char* kOffline = "UpdateFirmware: camera 504 offline";
const std::string kSettingsPage = marks::pageLoaded("CameraSettingView");
const std::string kSettingsList = marks::settingsListOf(504);
constexpr const char* kSaved = "CameraSettingView: saved camera 504";
constexpr const char* kSaveReply = "CameraSettingView: camera 504 saved";
const std::string kRebootBox = marks::messageBox("The camera will reboot to make this change effective!");
constexpr const char* kEndedUnread = "ends with the program unread; its own work is done now";
constexpr const char* kWentAtTheEnd = "ServerChangeMgr: Frame[cmd=88,type=0] goes before the program ends";
constexpr const char* kCannotGo =
    "ServerChangeMgr: Frame[cmd=88,type=0] is not sent: the program ends before the link is signed in again";
constexpr const char* kWentUnread = "went unread; its own work is done all the same";
constexpr const char* kRefused102 = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES):{\"code\":102";
const std::string kErrorBox = marks::messageBox("Error");
constexpr const char* kSignInPage = "LoginScene: the sign-in page is shown";
constexpr const char* kLetOut = "(App)发送Frame[cmd=";
constexpr const char* kDropped =
    "ServerChangeMgr: Frame[cmd=88,type=0] is not sent: the account it was owed to has signed out";
constexpr const char* kOwedGoes = "ServerChangeMgr: Frame[cmd=88,type=0] owed since before the sign-in goes now";
} // namespace logged

namespace backend {
constexpr const char* kReboot = "received 88 request from 1001 to 2004";
} // namespace backend

constexpr const char* kAccount = settingstest::kUpgradableCamerasAccount;

enum class Link { Up, ServerGone };

// (Not a parameterised suite: the artifacts are named after the test.)
class ProgramEndE2ETest : public tess::test::TempHomeTest {
protected:
    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    void clickUntil(tess::Vec2 at, const std::string& line) {
        settingstest::clickUntil(session, at, program(), line);
    }

    // Signed in; "Attic"'s settings saved: the box asking for its reboot is
    // up. The back end takes these arguments besides its account.
    void rebootAsked(const std::vector<std::string>& arguments = {}) {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, kAccount));
        std::vector<std::string> all{"--account", script};
        all.insert(all.end(), arguments.begin(), arguments.end());
        ASSERT_TRUE(session.startBackend(all)) << backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signIn(marks::kHomeGridTwoRows));
        session.click(marks::kSecondTile);
        session.clickAndWait(marks::kTwoLineBoxButton, logged::kFirmwarePage);
        ASSERT_TRUE(program().waitFor(logged::kOffline)) << program().output();
        clickUntil(marks::kOneLineBoxButton, logged::kSettingsPage);
        ASSERT_TRUE(program().waitFor(logged::kSettingsList)) << "the plans (131) and the record (35) came";
        const size_t shown = program().mark();
        clickUntil(marks::kDoneButton, logged::kSaved);
        ASSERT_TRUE(program().waitFor(logged::kSaveReply, shown));
        ASSERT_TRUE(program().waitFor(logged::kRebootBox, shown)) << program().output().substr(shown);
    }

    // The reboot box up, the window closed: the program ends cleanly, the
    // box ending with it, its work done then and not put off to a frame.
    void closedWithTheRebootBoxUp(Link link, const std::string& shot) {
        ASSERT_NO_FATAL_FAILURE(rebootAsked());
        session.screenshot(shot);
        before = program().mark();
        backendBefore = backend().mark();
        if (link == Link::ServerGone) {
            EXPECT_EQ(backend().stop(), 0);
            ASSERT_TRUE(program().waitFor(marks::kServerClosed, before)) << program().output().substr(before);
        }
        ASSERT_TRUE(tess::test::closeWindow(session.window()));
        ASSERT_TRUE(program().waitForEnd(60s)) << program().output().substr(before);
        EXPECT_EQ(program().stop(), 0) << "a clean end";
        end = program().output().substr(before);
        EXPECT_EQ(program().count(logged::kEndedUnread, before), 1u) << end;
        EXPECT_EQ(program().count(logged::kWentUnread, before), 0u) << "no frame came to do the work then: " << end;
    }

    ProgramSession session{home};
    size_t before = 0;
    size_t backendBefore = 0;
    std::string end;
};

TEST_F(ProgramEndE2ETest, TheRebootBoxsRequestGoesBeforeTheProgramEnds) {
    ASSERT_NO_FATAL_FAILURE(closedWithTheRebootBoxUp(Link::Up, "program-end-01-reboot-asked"));
    EXPECT_EQ(program().count(logged::kWentAtTheEnd, before), 1u) << end;
    EXPECT_TRUE(backend().waitFor(backend::kReboot, backendBefore, 10s)) << backend().output();
    EXPECT_EQ(backend().count(backend::kReboot, backendBefore), 1u) << "once";
}

TEST_F(ProgramEndE2ETest, WithTheServerGoneTheLogSaysTheRebootCannotGo) {
    ASSERT_NO_FATAL_FAILURE(closedWithTheRebootBoxUp(Link::ServerGone, "program-end-02-reboot-asked"));
    EXPECT_EQ(program().count(logged::kCannotGo, before), 1u) << end;
    EXPECT_EQ(program().count(logged::kWentAtTheEnd, before), 0u) << end;
}

// The reboot box taken by the server's code 3: the re-login page's relogin
// is answered with code 102 (the back end's first relogin refusal), the
// page's box and then the sign-in page follow, and the account signs in
// again by e-mail: the reboot owed went with the 102.
TEST_F(ProgramEndE2ETest, ARebootOwedPastARelogin102OnTheReloginPageGoesNoMore) {
    const std::string notices = home.file("notices");
    ASSERT_TRUE(tess::test::writeFile(notices, ""));
    ASSERT_NO_FATAL_FAILURE(
        rebootAsked({"--net-error-file", notices, "--refuse-relogins", "1", "--relogin-refusal", "102"}));
    before = program().mark();
    backendBefore = backend().mark();
    {
        std::ofstream out(notices, std::ios::app);
        out << "{\"code\":3}\n";
    }
    ASSERT_TRUE(program().waitFor(logged::kRefused102, before, 60s)) << program().output().substr(before);
    ASSERT_TRUE(program().waitFor(logged::kErrorBox, before)) << program().output().substr(before);
    session.screenshot("program-end-03-relogin-102");
    clickUntil(marks::kOneLineBoxButton, logged::kSignInPage);
    const size_t signingIn = program().mark();
    ASSERT_TRUE(session.submitSignIn()) << program().output().substr(signingIn);
    ASSERT_TRUE(program().waitFor(marks::kHomeGridTwoRows, signingIn)) << program().output().substr(signingIn);
    // A tick of the session signed in has let a request of the sign-in's
    // loads out: what was owed would have gone before it, in that tick.
    const size_t accepted = program().output().find(ProgramSession::kLoginReply, signingIn);
    ASSERT_NE(accepted, std::string::npos);
    ASSERT_TRUE(program().waitFor(logged::kLetOut, accepted)) << program().output().substr(accepted);
    EXPECT_EQ(program().count(logged::kDropped, before), 1u) << program().output().substr(before);
    EXPECT_EQ(program().count(logged::kOwedGoes, before), 0u) << program().output().substr(before);
    EXPECT_EQ(backend().count(backend::kReboot, backendBefore), 0u) << backend().output();
}

} // namespace
} // namespace programend
