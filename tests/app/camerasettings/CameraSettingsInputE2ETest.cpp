// The settings and firmware pages in the program as a user runs it,
// against the fake back end acting as the server and as the cameras'
// devices (answering frames sent to a camera's address id from that id).
// The way in is the home page's: a camera tile whose firmware is older than
// the server's offers "Update Now"; the firmware page follows the install,
// and when the camera is offline it opens the camera's settings page.
#include "app/common/Globals.h"
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>

namespace {

using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
// The home page's grid of two rows of three tiles.
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
const std::string kFirmwarePage = marks::pageLoaded("VideoPlayView");
constexpr const char* kUpgraded = "UpdateFirmware: camera 501 upgraded";
constexpr const char* kOffline = "UpdateFirmware: camera 504 offline";
const std::string kSettingsPage = marks::pageLoaded("CameraSettingView");
const std::string kSettingsList = marks::settingsListOf(504);
constexpr const char* kSaved = "CameraSettingView: saved camera 504";
constexpr const char* kSaveReply = "CameraSettingView: camera 504 saved";
using marks::kHomePage;
constexpr const char* kDeviceModeAsked = "sendFrame[cmd=4,type=0]";
constexpr const char* kAskLeft =
    "The ask of command 4 ends without its answer: the link left the connection its request went out on";
constexpr const char* kCannotConnectBox = "PopListView: message box \"Cannot connect to server";
constexpr const char* kReloginSent = "sendFrame(FRAME_CMD_USER_RELOGIN";
constexpr const char* kSignedInAgain = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES)";
constexpr const char* kAccountChanged = "account changed, connections dropped";
constexpr const char* kRowsFollow = "CameraSettingView: camera 504 as the account lists it now";
constexpr const char* kRenamedSaved = "34 request from 1001 to 2004";
} // namespace logged

namespace design {
using marks::kTop;
using marks::kDoneButton;
// The first row of the home page's tiles: "Front door", then "Attic".
const Vec2 kFrontDoorTile = marks::kFirstTile;
const Vec2 kAtticTile = marks::kSecondTile;
// The one button of a box with two lines of text, and of one with one.
using marks::kTwoLineBoxButton;
using marks::kOneLineBoxButton;
// The settings list's switch of its fifth row (Flip Vertically), under the
// name, address, on/off and audio rows of 100 each.
const Vec2 kFlipSwitch(564, kTop - 529);
} // namespace design

constexpr const char* kAccount = settingstest::kUpgradableCamerasAccount;

class CameraSettingsE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, kAccount));
        notices = home.file("notices");
        ASSERT_TRUE(tess::test::writeFile(notices, ""));
        changes = home.file("account-changes");
        ASSERT_TRUE(tess::test::writeFile(changes, ""));
        ASSERT_TRUE(session.startBackend({"--account", script, "--net-error-file", notices, "--account-changes", changes}))
            << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signIn(logged::kHomeGrid));
    }
    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    void clickUntil(Vec2 at, tess::test::ProgramRunner& runner, const std::string& line) {
        settingstest::clickUntil(session, at, runner, line);
    }

    // The offline camera's firmware page leads to its settings: their list is up.
    void openOfflineCamerasSettings() {
        session.click(design::kAtticTile);
        session.clickAndWait(design::kTwoLineBoxButton, logged::kFirmwarePage);
        ASSERT_TRUE(program().waitFor(logged::kOffline)) << program().output();
        clickUntil(design::kOneLineBoxButton, program(), logged::kSettingsPage);
        ASSERT_TRUE(program().waitFor(logged::kSettingsList)) << "the plans (131) and the record (35) came";
    }

    // The offline camera's settings saved: the box that asks for its reboot is up.
    void savedAndAskedForTheReboot() {
        ASSERT_NO_FATAL_FAILURE(openOfflineCamerasSettings());
        const size_t shown = program().mark();
        clickUntil(design::kDoneButton, program(), logged::kSaved);
        ASSERT_TRUE(program().waitFor(logged::kSaveReply, shown));
    }

    // The back end's servers send one error notice with the payload to every client.
    void sendNotice(const std::string& payload) {
        const size_t before = backend().mark();
        {
            std::ofstream out(notices, std::ios::app);
            out << payload << "\n";
        }
        ASSERT_TRUE(backend().waitFor("sent 0 notice: " + payload, before)) << payload;
    }

    // The account changed on another device: the back end takes the
    // fragment in and drops its connections, so the program hears of it in
    // the sign-in that follows.
    void changeAccount(const std::string& fragment) {
        const size_t before = backend().mark();
        {
            std::ofstream out(changes, std::ios::app);
            out << fragment << "\n";
        }
        ASSERT_TRUE(backend().waitFor(logged::kAccountChanged, before)) << backend().output();
    }

    ProgramSession session{home};
    std::string notices;
    std::string changes;
};

TEST_F(CameraSettingsE2ETest, AnUpgradeFollowedToItsEndReturnsHome) {
    session.screenshot("camera-settings-e2e-01-home");
    session.click(design::kFrontDoorTile);
    session.screenshot("camera-settings-e2e-02-update-offer");
    session.clickAndWait(design::kTwoLineBoxButton, logged::kFirmwarePage);
    EXPECT_TRUE(backend().waitFor("received 88 request from")) << backend().output();
    ASSERT_TRUE(program().waitFor(logged::kUpgraded)) << "the camera at 2001 answered the install";
    EXPECT_TRUE(program().waitFor(logged::kHomePage));
    session.screenshot("camera-settings-e2e-03-upgraded");
}

TEST_F(CameraSettingsE2ETest, AnOfflineCameraLeadsToItsSettingsWhoseSaveGoesToTheDevice) {
    ASSERT_NO_FATAL_FAILURE(openOfflineCamerasSettings());
    EXPECT_TRUE(backend().waitFor("received 131 request")) << backend().output();
    EXPECT_TRUE(backend().waitFor("received 35 request")) << backend().output();

    const size_t before = backend().mark();
    const size_t shown = program().mark();
    ASSERT_NE(shown, 0u);
    clickUntil(design::kDoneButton, program(), logged::kSaved);
    EXPECT_TRUE(backend().waitFor("received 4 request", before)) << backend().output();
    EXPECT_TRUE(backend().waitFor("received 34 request", before)) << "the record went to the device";
    EXPECT_TRUE(backend().waitFor("34 request from 1001 to 2004", before)) << backend().output();
    // The camera had no PAL/NTSC choice stored, so the save wrote one
    // (NTSC): it asks for the reboot that makes it effective.
    EXPECT_TRUE(program().waitFor(logged::kSaveReply, shown));
    session.screenshot("camera-settings-e2e-06-reboot-asked");
    const size_t asked = backend().mark();
    clickUntil(design::kTwoLineBoxButton, program(), logged::kHomePage);
    EXPECT_TRUE(backend().waitFor("received 88 request from 1001 to 2004", asked)) << "the reboot went to the device";
    session.screenshot("camera-settings-e2e-07-home");
}

// The reboot box taken by the server's code 3 (sign in again): the link
// is dropped with it, and the reboot goes once the program has signed in
// again, once.
TEST_F(CameraSettingsE2ETest, TheRebootBoxTakenByACode3RebootsTheCameraOnceSignedInAgain) {
    ASSERT_NO_FATAL_FAILURE(savedAndAskedForTheReboot());
    session.screenshot("camera-settings-e2e-08-reboot-asked");
    const size_t before = program().mark();
    const size_t backendBefore = backend().mark();
    ASSERT_NO_FATAL_FAILURE(sendNotice("{\"code\":3}"));
    ASSERT_TRUE(backend().waitFor("received 88 request from 1001 to 2004", backendBefore)) << backend().output();
    EXPECT_EQ(program().count("CameraSettingView: the reboot of the camera at 2004 goes once the link is signed in "
                              "again",
                              before),
              1u)
        << program().output().substr(before);
    EXPECT_EQ(program().count("ServerChangeMgr: Frame[cmd=88,type=0] owed since before the sign-in goes now", before),
              1u);
    const size_t signedIn = backend().output().find("application server received 18 request", backendBefore);
    const size_t rebooted = backend().output().find("received 88 request from 1001 to 2004", backendBefore);
    EXPECT_LT(signedIn, rebooted) << "after the sign-in";
    EXPECT_TRUE(program().waitFor(logged::kHomePage, before));
    session.screenshot("camera-settings-e2e-09-signed-in-again");
    EXPECT_EQ(backend().count("received 88 request from 1001 to 2004", backendBefore), 1u) << "once";
}

// "Done" asks the camera's device for its mode first; the server falls
// silent for longer than the link waits just then, so that answer would
// come on the connection the link leaves. The page says at once that the
// server cannot be reached (instead of spinning for two minutes with the
// edit never sent), and once the server is back a Done saves as ever.
TEST_F(CameraSettingsE2ETest, ADoneWhoseFirstStepWentWithTheConnectionSaysSoAtOnceAndSavesWhenTriedAgain) {
    using namespace std::chrono_literals;
    ASSERT_NO_FATAL_FAILURE(openOfflineCamerasSettings());

    const size_t stalled = backend().mark();
    const size_t stopped = program().mark();
    ASSERT_EQ(::kill(backend().pid(), SIGSTOP), 0);
    clickUntil(design::kDoneButton, program(), logged::kDeviceModeAsked);
    const bool relogin = program().waitFor(logged::kReloginSent, stopped, 60s);
    const bool said = relogin && program().waitFor(logged::kCannotConnectBox, stopped, 5s);
    const bool ended = program().output().find(logged::kAskLeft, stopped) != std::string::npos;
    ASSERT_EQ(::kill(backend().pid(), SIGCONT), 0);
    ASSERT_TRUE(relogin) << "the link gave the silent connection up: " << program().output();
    EXPECT_TRUE(ended) << "the question ended with the connection";
    EXPECT_TRUE(said) << "the page said so while the server was still silent";
    session.screenshot("camera-settings-e2e-11-cannot-connect");
    ASSERT_TRUE(program().waitFor(logged::kSignedInAgain, stopped, 60s)) << program().output();
    EXPECT_TRUE(backend().waitFor("received 4 request", stalled)) << "the question reached the back end";
    EXPECT_EQ(backend().output().find("received 34 request", stalled), std::string::npos) << "no edit went";

    session.key("Escape"); // the box
    const size_t again = backend().mark();
    const size_t shown = program().mark();
    clickUntil(design::kDoneButton, program(), logged::kSaved);
    EXPECT_TRUE(backend().waitFor("34 request from 1001 to 2004", again)) << "the record went to the device";
    EXPECT_TRUE(program().waitFor(logged::kSaveReply, shown));
    session.screenshot("camera-settings-e2e-12-saved-after-the-silence");
}

// "Attic" renamed "Side door" and its audio switched on elsewhere while
// its settings page is open here, Flip Vertically switched on: the
// sign-in that follows shows the new name on the page, and Done sends it
// with the person's flip and the record's audio, never the name the page
// was opened with.
TEST_F(CameraSettingsE2ETest, ARenameMadeElsewhereIsShownAndSavedWithThePersonsFlip) {
    ASSERT_NO_FATAL_FAILURE(openOfflineCamerasSettings());
    session.screenshot("camera-settings-e2e-10-attic");
    session.click(design::kFlipSwitch);
    const std::string account = kAccount;
    std::string fragment = account.substr(account.find("\"cameras\""));
    fragment = "{" + fragment;
    const std::string attic = "\"name\":\"Attic\"";
    fragment.replace(fragment.find(attic), attic.size(), "\"name\":\"Side door\"");
    const std::string offAir = "\\\"is_live\\\":0";
    fragment.replace(fragment.find(offAir), offAir.size(), "\\\"is_live\\\":0,\\\"has_audio\\\":1");
    fragment.erase(std::remove(fragment.begin(), fragment.end(), '\n'), fragment.end());
    const size_t changed = program().mark();
    ASSERT_NO_FATAL_FAILURE(changeAccount(fragment));
    ASSERT_TRUE(program().waitFor(logged::kRowsFollow, changed)) << program().output().substr(changed);
    session.screenshot("camera-settings-e2e-11-renamed-elsewhere");

    const size_t before = backend().mark();
    clickUntil(design::kDoneButton, program(), logged::kSaved);
    ASSERT_TRUE(backend().waitFor(logged::kRenamedSaved, before)) << backend().output();
    const std::string sent = backend().output().substr(backend().output().find(logged::kRenamedSaved, before));
    const std::string line = sent.substr(0, sent.find('\n'));
    EXPECT_NE(line.find("\"name\":\"Side door\""), std::string::npos) << line;
    EXPECT_EQ(line.find("\"name\":\"Attic\""), std::string::npos) << "no stale name: " << line;
    EXPECT_NE(line.find("\\\"has_audio\\\":1"), std::string::npos) << line;
    EXPECT_NE(line.find("\\\"IsOvertrunCamera\\\":true"), std::string::npos) << line;
}

} // namespace
