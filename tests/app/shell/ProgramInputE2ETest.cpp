// The program as a user runs it: ./tessaview started as its own process
// against the fake back end (the tess-fake-backend program) on loopback,
// pointed there by the registration-server settings, and driven through
// its real window with xdotool (tests/support/ProgramSession.h): the first
// screen, the e-mail sign-in, the device authorisation (the security code
// the program makes, or the code the back end keeps the camera key under),
// the home page, the side menu and its pages. Every step waits for the
// line the program logs when it gets there, and for the window's picture
// to come to rest before it is compared; each leaves a screenshot in
// test-artifacts/, and the program's log tells what it did.
#include "app/common/Globals.h"
#include "tests/support/FreePort.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;
using tess::test::runProgram;

// The lines the program logs when it reaches a state.
namespace logged {
using marks::kMenuIn;
using marks::kMenuOut;
const std::string kAboutPage = marks::pageLoaded("About");
const std::string kTutorialPage = marks::pageLoaded("TutorialScene");
const std::string kSettingsPage = marks::pageLoaded("Settings");
constexpr const char* kTimezoneShown = "ContactsScene: time zone UTC";
// The home page's grid of six tiles in two rows of three: the account's
// cameras "Front door", "Garage" and "Porch" and its hub "Hall hub", then
// chat and tutorial.
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
// The back end took the device key the program made with the typed code.
constexpr const char* kDeviceKeyTaken = "application server received 30 request";
} // namespace logged

// The widgets the test clicks, as points of the program's design space
// (640 units wide, origin bottom left) in its window of 525 x 700.
namespace design {
using marks::kTop;
// The title bar's buttons sit in the middle of the bar at the top.
using marks::kTopBarY;
using marks::kMenuButton;
using marks::kBackButton;
// Rows of the side menu: "Home" at the top; "Settings" and "About" with
// the menu scrolled to its end.
const Vec2 kHomeRow = marks::kMenuHomeRow;
const Vec2 kSettingsRow = marks::kMenuSettingsRowAtEnd;
const Vec2 kAboutRow = marks::kMenuAboutRowAtEnd;
// The home page's tutorial tile: the right of the second row.
using marks::kTutorialTile;
// The tutorial's "Skip", at the bottom right.
const Vec2 kSkipButton(540, 40);
// A drag up the menu, from near its bottom to near its top.
using marks::kMenuDragFrom;
using marks::kMenuDragTo;
} // namespace design

// A listener on a loopback port of its own, as another process holding a
// port a test probed as free; -1 when none could be made.
namespace heldport {
struct HeldPort {
    int fd = -1;
    uint16_t port = 0;
    HeldPort() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 1) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port = ntohs(address.sin_port);
    }
    ~HeldPort() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
};
} // namespace heldport

// The session's back end, when a port named for it was taken before the
// back end could bind it (either of the two): started again on the next
// pair (ports the system picks), so the test goes on.
TEST(ProgramSessionPorts, ABackEndWhosePortWasTakenStartsAgainOnNewPorts) {
    for (const bool registrationTaken : {true, false}) {
        SCOPED_TRACE(registrationTaken ? "the registration port taken" : "the application port taken");
        tess::test::TempHome home;
        ProgramSession session(home);
        heldport::HeldPort held;
        ASSERT_NE(held.port, 0);
        int picks = 0;
        session.setPortPicker([&]() {
            ++picks;
            if (picks > 1) {
                return std::make_pair(uint16_t{0}, uint16_t{0});
            }
            const uint16_t other = tess::test::freePort();
            return registrationTaken ? std::make_pair(held.port, other) : std::make_pair(other, held.port);
        });
        ASSERT_TRUE(session.startBackend()) << session.backend().output();
        EXPECT_EQ(picks, 2);
        EXPECT_NE(session.registrationPort(), held.port);
        EXPECT_NE(session.applicationPort(), held.port);
        EXPECT_TRUE(session.backend().running());
        EXPECT_NE(session.backend().output().find("application server on 127.0.0.1:" +
                                                   std::to_string(session.applicationPort())),
                  std::string::npos);
    }
}

// A back end that fails for another reason is not started again.
TEST(ProgramSessionPorts, ABackEndThatFailsOtherwiseIsNotStartedAgain) {
    tess::test::TempHome home;
    ProgramSession session(home);
    int picks = 0;
    session.setPortPicker([&]() {
        ++picks;
        return tess::test::freePortPair();
    });
    EXPECT_FALSE(session.startBackend({"--account", home.file("no-such-script.json")}));
    EXPECT_EQ(picks, 1);
}

class ProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
    }

    // The back end with an account whose server keeps no key: the program
    // makes its own at the first sign-in and shows its security code.
    void startBackendWithoutCode() {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, "{\"authCode\":\"\"}"));
        ASSERT_TRUE(session.startBackend({"--account", script})) << session.backend().output();
    }

    void openMenu() { session.clickAndWait(design::kMenuButton, logged::kMenuIn); }
    // Scrolls the open side menu to its end: two drags up, each longer than
    // the part out of sight, then the list comes to rest there.
    void scrollMenuToEnd() {
        session.dragUp(design::kMenuDragFrom, design::kMenuDragTo);
        session.dragUp(design::kMenuDragFrom, design::kMenuDragTo);
        tess::test::WindowPicture resting;
        EXPECT_TRUE(session.pictureAtRest(&resting)) << "the menu list stops";
    }
    // The home page at rest once its first tile is drawn: the page is logged
    // as built before its tiles' pictures are on screen, and on a busy
    // machine the window can rest in between.
    std::string homeWithTiles(const std::string& name) {
        const auto until = std::chrono::steady_clock::now() + ProgramSession::kRestDeadline;
        for (;;) {
            const std::string shot = session.screenshot(name);
            // The first tile's icon (white lines on its blue square); the
            // empty page is dark there.
            if (ProgramSession::brightest(shot, 60, 90, 76, 72) > 0.5 || std::chrono::steady_clock::now() >= until) {
                return shot;
            }
        }
    }
    tess::test::ProgramRunner& program() { return session.program(); }

    ProgramSession session{home};
};

TEST_F(ProgramE2ETest, FirstStartShowsTheTutorialInTheVelloriaWindow) {
    ASSERT_NO_FATAL_FAILURE(startBackendWithoutCode());
    ASSERT_NO_FATAL_FAILURE(session.startProgram(true));
    const std::string shot = session.screenshot("program-e2e-01-first-start");
    const tess::test::RunResult size = runProgram({"identify", "-format", "%wx%h", shot});
    EXPECT_EQ(size.output, "525x700");
    EXPECT_TRUE(program().waitFor("SRCADDRID 0", 1s));
    EXPECT_TRUE(program().waitFor("FRAME_CMD_GET_ADDR_ID")) << "the registration server is the first target";
    EXPECT_EQ(program().output().find("no first scene is registered"), std::string::npos);
    EXPECT_TRUE(program().running());
}

TEST_F(ProgramE2ETest, ViewerSignsInAndWalksThroughTheMenu) {
    const std::string grid = logged::kHomeGrid;
    ASSERT_NO_FATAL_FAILURE(startBackendWithoutCode());
    ASSERT_NO_FATAL_FAILURE(session.startProgram(false));
    session.screenshot("program-e2e-01-sign-in");
    ASSERT_NO_FATAL_FAILURE(session.signIn(logged::kHomeGrid));
    const std::string homeShot = homeWithTiles("program-e2e-04-home");
    // The account's cameras and hub are tiles, not the lone "add camera" tile.
    EXPECT_EQ(program().count("111("), program().count(grid)) << "every home page built has the account's tiles";
    EXPECT_TRUE(program().waitFor("Front door", 1s)) << "the cameras arrived with the sign-in";
    // The home page logs the latest-news reply it was answered with.
    EXPECT_TRUE(program().waitFor("{\"list\":[],\"status\":1,\"type\":\"latest\"}")) << "the news reply";

    // The menu button slides the side menu in.
    openMenu();
    EXPECT_TRUE(session.showsOtherThan(homeShot, "program-e2e-05-menu"));

    // "Home" builds a new home page and closes the menu.
    size_t before = program().mark();
    session.click(design::kHomeRow);
    EXPECT_TRUE(program().waitFor(grid, before));
    EXPECT_TRUE(program().waitFor(logged::kMenuOut, before));
    EXPECT_TRUE(session.showsAgain(homeShot, "program-e2e-06-home-again")) << "the home page, menu closed";

    // "About", in the lower part of the menu, and its back button.
    openMenu();
    scrollMenuToEnd();
    session.screenshot("program-e2e-07-menu-scrolled");
    before = program().mark();
    session.click(design::kAboutRow);
    EXPECT_TRUE(program().waitFor(logged::kAboutPage, before));
    EXPECT_TRUE(program().waitFor(logged::kMenuOut, before));
    EXPECT_TRUE(session.showsOtherThan(homeShot, "program-e2e-08-about"));
    session.clickAndWait(design::kBackButton, grid); // back opens a fresh home page
    EXPECT_TRUE(session.showsAgain(homeShot, "program-e2e-09-about-back"));

    // The tutorial tile opens the picture tutorial in the middle pane.
    session.clickAndWait(design::kTutorialTile, logged::kTutorialPage);
    EXPECT_TRUE(session.showsOtherThan(homeShot, "program-e2e-10-tutorial"));
    // "Skip": the tutorial opened from the menu ends on a new home page.
    session.clickAndWait(design::kSkipButton, grid);
    session.screenshot("program-e2e-11-tutorial-skipped");

    // "Settings" asks the server for the time zone.
    openMenu();
    scrollMenuToEnd();
    before = program().mark();
    session.click(design::kSettingsRow);
    EXPECT_TRUE(program().waitFor(logged::kSettingsPage, before));
    EXPECT_TRUE(program().waitFor("cmd=53", before)) << "the time-zone request";
    EXPECT_TRUE(program().waitFor(logged::kTimezoneShown, before)) << "the time-zone reply";
    EXPECT_TRUE(program().waitFor(logged::kMenuOut, before));
    const std::string settingsShot = session.screenshot("program-e2e-12-settings");
    // The rows are built from the server's answer: its time zone ("UTC",
    // grey on the dark page) stands at the right of the first row.
    EXPECT_GT(ProgramSession::brightest(settingsShot, 414, 93, 50, 26), 0.25) << "the time zone from the server's reply";
    EXPECT_LT(ProgramSession::brightest(settingsShot, 414, 400, 50, 26), 0.25) << "an empty part of the page";
    EXPECT_TRUE(program().running());
}

// The back end's own account: its server keeps the camera key under the
// code "tessaview", which the program asks for at the first sign-in; the
// key the back end protected with its own codec opens in the program, which
// sends its device key and goes on to the home page with the three cameras.
TEST_F(ProgramE2ETest, SignsInWithTheBackendsSecurityCodeAndLearnsTheCameraKey) {
    ASSERT_TRUE(session.startBackend()) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram(false));
    ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    EXPECT_TRUE(session.backend().waitFor(logged::kDeviceKeyTaken)) << session.backend().output();
    EXPECT_EQ(program().output().find("Auth Code Error"), std::string::npos);
    EXPECT_TRUE(program().waitFor("Porch", 1s)) << "the third camera arrived with the sign-in";
    homeWithTiles("program-e2e-code-home");
    EXPECT_TRUE(program().running());
}

// Damage as a user's disk may leave it: a settings file cut at 1000 bytes,
// then a secret store cut in half. Neither costs a key, a setting that came
// before the damage, or the next sign-in; the password is nowhere in the
// settings file.
TEST_F(ProgramE2ETest, DamagedSettingsAndSecretsCostNoSignIn) {
    ASSERT_NO_FATAL_FAILURE(startBackendWithoutCode());
    ASSERT_NO_FATAL_FAILURE(session.startProgram(false, true));
    ASSERT_NO_FATAL_FAILURE(session.signIn(logged::kHomeGrid));
    program().stop();
    const std::string settingsPath = session.settingsPath();
    const std::string secretsPath = home.file(".config/Tessaview/secrets/Secrets.plist");
    const std::string settings = tess::test::readFile(settingsPath);
    ASSERT_GT(settings.size(), 1000u);
    EXPECT_EQ(settings.find("<key>Password</key>"), std::string::npos);
    ASSERT_FALSE(tess::test::readFile(secretsPath).empty()) << "the file back end holds the secrets";

    // The settings cut short: the saved session (its token in the intact
    // secret store) signs in by itself, with the same private key.
    ASSERT_TRUE(tess::test::writeFile(settingsPath, settings.substr(0, 1000)));
    ASSERT_NO_FATAL_FAILURE(session.launch("program-e2e-damaged-settings.log"));
    EXPECT_TRUE(program().waitFor("is damaged;")) << program().output();
    if (settings.substr(0, 1000).find("<key>isFirstRun</key>") == std::string::npos) {
        EXPECT_TRUE(program().waitFor("initFirstRun: the stored private key is kept"));
    }
    ASSERT_TRUE(program().waitFor(logged::kHomeGrid)) << "the saved session reached the home page";
    session.screenshot("program-e2e-damaged-settings-home");
    program().stop();
    size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.file(".config/Tessaview"))) {
        kept += entry.path().filename().string().rfind("UserDefaults.plist.damaged-", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(kept, 1u);

    // The secret store cut in half: kept aside, a new key pair made, and the
    // sign-in takes the device authorisation again instead of failing.
    const std::string secrets = tess::test::readFile(secretsPath);
    ASSERT_TRUE(tess::test::writeFile(secretsPath, secrets.substr(0, secrets.size() / 2)));
    // Straight to the sign-in page (the cut settings lost this choice).
    std::string saved = tess::test::readFile(settingsPath);
    const size_t dict = saved.find("<dict>\n");
    ASSERT_NE(dict, std::string::npos);
    saved.insert(dict + 7, "\t<key>isShowTutorial</key>\n\t<false/>\n");
    ASSERT_TRUE(tess::test::writeFile(settingsPath, saved));
    ASSERT_NO_FATAL_FAILURE(session.launch("program-e2e-damaged-secrets.log"));
    EXPECT_TRUE(program().waitFor("is damaged and was not read; it was kept as")) << program().output();
    EXPECT_TRUE(program().waitFor("initFirstRun: the private key is lost; a new key pair is made"));
    ASSERT_TRUE(program().waitFor(ProgramSession::kSignInPage)) << program().output();
    const size_t before = program().mark();
    ASSERT_TRUE(session.submitSignIn());
    // The device key of the lost pair counts as absent: the page that asks
    // for the authorisation code written down at the first sign-in opens.
    ASSERT_TRUE(program().waitFor("the device key was made for a lost key pair", before)) << program().output();
    session.screenshot("program-e2e-damaged-secrets-authorisation-code");
    EXPECT_EQ(program().output().find("privateKey.pem error"), std::string::npos);
    EXPECT_EQ(program().output().find("Auth Code Error"), std::string::npos);
    EXPECT_TRUE(program().running());
}

} // namespace
