// The camera-mode device's own settings as a user reaches them: ./tessaview
// signs in as a viewer against the fake back end (tess-fake-backend), is
// restarted with the saved mode set to camera mode and opens the
// camera-mode page on the synthetic camera, with the tone microphone and
// the null speaker (no ALSA device opens). From there the settings button
// opens this device's settings page, whose end offers leaving camera mode
// and signing out instead of deleting the camera; and the server's error
// notices (command 0) reach the page while it runs. Every step waits for
// the line the program or the back end logs; screenshots go to
// test-artifacts/. In camera mode the program serves its camera on TCP
// 18080 of every address, so each test runs in a network namespace of its
// own.
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <string>

namespace {

using namespace std::chrono_literals;
using settingstest::clickUntil;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kCameraPage = marks::kCameraModePage;
// The camera of the back end's default account in camera mode: 700 + user 42.
const std::string kSettingsList = marks::settingsListOf(742);
constexpr const char* kLeaving = "CameraSettingView: leaving camera mode";
constexpr const char* kSigningOut = "CameraSettingView: signing out";
constexpr const char* kSignInPage = ProgramSession::kSignInPage;
constexpr const char* kFirmwareReply = "OnFrame(FRAME_CMD_UNKNOW(0x08),FRAME_CMD_RES)";
constexpr const char* kRates = marks::kCameraModeRates;
constexpr const char* kMessageBox = "PopListView: message box ";
std::string netError(int code) { return "CameraMain: FRAME_CMD_NET_ERROR " + std::to_string(code); }
std::string noticeSent(const std::string& payload) { return "sent 0 notice: " + payload; }
std::string noticeReceived(const std::string& payload) {
    return "OnFrame(FRAME_CMD_NET_ERROR,FRAME_CMD_RES):" + payload;
}
} // namespace logged

// The camera-mode page's bars have slid in.
constexpr const char* kBarsShown = marks::kCameraModeBars;

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using marks::kTop;
// The camera-mode page's bottom bar: the settings button right of the middle.
const Vec2 kSettingsButton(447, 40);
// The page a tap brings the bars back on.
const Vec2 kPageMiddle(320, 420);
const Vec2 kBackButton(40, kTop - 40);
// The settings list scrolled to its end: the "Logout" row (80 high) over a
// gap of 20, the "Switch to normal App mode" row above it.
const Vec2 kLogoutRow(320, 60);
const Vec2 kSwitchRow(320, 150);
// The two-button box in the page's middle: OK on the left.
const Vec2 kLeftBoxButton = marks::kBoxLeftButton;
using marks::kOneLineBoxButton;
} // namespace design

class CameraModeSettingsE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    // The program signed in as a viewer, then started again in camera mode:
    // its page is up and its own camera record completed on the server.
    void enterCameraMode(const std::string& name) {
        notices = home.file("notices");
        ASSERT_TRUE(tess::test::writeFile(notices, ""));
        ASSERT_TRUE(session.startBackend({"--net-error-file", notices})) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
        ASSERT_NO_FATAL_FAILURE(session.relaunchInMode(2, name + ".log"));
        ASSERT_TRUE(session.program().waitFor(logged::kCameraPage)) << "camera mode opens after the sign-in";
        ASSERT_TRUE(session.backend().waitFor("received 34 request")) << "the own camera completed and sent";
        // Camera mode's start asks for the firmware versions (8) too; a page
        // opened before that reply is handed out would take it for its own.
        ASSERT_TRUE(session.program().waitFor(logged::kFirmwareReply)) << "the start's requests answered";
        const size_t answered = session.program().output().find(logged::kFirmwareReply);
        ASSERT_TRUE(session.program().waitFor(logged::kRates, answered)) << "a page tick after the reply";
    }

    // The mode the program last saved in its settings file, -1 when none.
    int savedMode() {
        const std::string plist = tess::test::readFile(session.settingsPath());
        std::smatch found;
        const std::regex saved("<key>Mode</key>\\s*<integer>([0-9]+)</integer>");
        return std::regex_search(plist, found, saved) ? std::stoi(found[1]) : -1;
    }

    // The back end's servers send one error notice with the payload to
    // every client.
    void sendNotice(const std::string& payload) {
        const size_t before = session.backend().mark();
        std::ofstream out(notices, std::ios::app);
        out << payload << "\n";
        out.close();
        ASSERT_TRUE(session.backend().waitFor(logged::noticeSent(payload), before)) << payload;
    }

    // The settings button on the camera-mode page (the bars slide away a
    // moment after the last touch: a tap on the page brings them back),
    // until the settings page lists this device's rows.
    void openSettings(const std::string& shot) {
        const size_t before = session.program().mark();
        for (int i = 0; i < settingstest::kClickTries; ++i) {
            const size_t press = session.program().mark();
            session.click(design::kSettingsButton);
            if (session.program().waitFor("CameraSettingView: asked for camera", before, settingstest::kClickAnswer)) {
                break;
            }
            // The bars had slid away: a touch anywhere on the page, this
            // one too, brings them back (and one while they are up sends
            // them away), so the button is pressed again once they stand
            // still.
            if (session.program().output().find(kBarsShown, press) != std::string::npos) {
                continue;
            }
            const size_t tap = session.program().mark();
            session.click(design::kPageMiddle);
            (void)session.program().waitFor(kBarsShown, tap, settingstest::kClickAnswer);
        }
        if (!session.program().waitFor(logged::kSettingsList, before)) {
            session.screenshot(shot + "-not-opened");
            FAIL() << "the rows after the two replies";
        }
        session.screenshot(shot);
    }

    // The requests the back end received since a mark, in order, as "cmd payload".
    std::vector<std::string> requestsSince(size_t mark) {
        const std::string log = session.backend().output().substr(mark);
        const std::regex line("received ([0-9]+) request from [0-9]+ to [0-9]+, [0-9]+ bytes(: ([^\\n]*))?");
        std::vector<std::string> found;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
            found.push_back((*it)[1].str() + " " + (*it)[3].str());
        }
        return found;
    }

    // Whether the device signed in again (17 or 18) since the mark, within the deadline.
    bool signsInAgain(size_t mark, std::chrono::milliseconds deadline = 60s) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            const std::string log = session.backend().output().substr(mark);
            if (log.find("received 17 request") != std::string::npos ||
                log.find("received 18 request") != std::string::npos) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
            (void)session.backend().waitFor("received 1", session.backend().mark(), 500ms);
        }
    }

    ProgramSession session{home};
    std::string notices;
};

// The settings button opens this device's settings: the camera list (36)
// goes out first, then the plans (131) and the record (35); the list ends
// with the camera-mode rows, the back button returns to a camera-mode page,
// and "Switch to normal App mode", once confirmed, sends mode 1 (19): the
// server's answer opens the viewer's home page and the mode is kept.
TEST_F(CameraModeSettingsE2ETest, TheSettingsPageOpensFromCameraModeAndLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(enterCameraMode("tessaview-camera"));
    const size_t opened = session.backend().mark();
    ASSERT_NO_FATAL_FAILURE(openSettings("camera-mode-settings-01-opened"));
    EXPECT_EQ(session.program().output().find(logged::kMessageBox), std::string::npos) << "no box on opening";
    // Camera mode's own start asks for the plans and the camera list too:
    // the page's requests are the last of those, one record request among them.
    // The page shows its rows once the replies are in, which may be before
    // the back end's log of the requests reaches the test: its line of the
    // record request (the last one sent) is waited for.
    ASSERT_TRUE(session.backend().waitFor("received 35 request", opened)) << "the record request heard";
    std::vector<int> asked;
    for (const std::string& request : requestsSince(opened)) {
        const int cmd = std::stoi(request);
        if (cmd == 36 || cmd == 131 || cmd == 35) {
            asked.push_back(cmd);
        }
    }
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(std::vector<int>(asked.end() - 3, asked.end()), (std::vector<int>{36, 131, 35})) << "36 first";
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 35), 1) << "one opening";

    // The back button: a camera-mode page again.
    const size_t back = session.program().mark();
    clickUntil(session, design::kBackButton, session.program(), logged::kCameraPage);
    EXPECT_GT(session.program().count(logged::kCameraPage, back), 0u);
    session.capture("camera-mode-settings-02-back");

    // The end of the list: leaving camera mode, asked first.
    ASSERT_NO_FATAL_FAILURE(openSettings("camera-mode-settings-03-opened-again"));
    const std::string end = settingstest::scrollToEnd(session, "camera-mode-settings-04-end");
    const size_t beforeSwitch = session.program().mark();
    session.click(design::kSwitchRow);
    ASSERT_TRUE(session.showsOtherThan(end, "camera-mode-settings-05-leave-box")) << "the question 383";
    EXPECT_EQ(session.program().output().find(logged::kLeaving, beforeSwitch), std::string::npos)
        << "nothing before the answer";
    const size_t beforeMode = session.backend().mark();
    clickUntil(session, design::kLeftBoxButton, session.program(), logged::kLeaving);
    ASSERT_TRUE(session.backend().waitFor("received 19 request", beforeMode)) << "the mode change to the server";
    ASSERT_TRUE(session.program().waitFor(logged::kHomeGrid, beforeSwitch)) << "the viewer's home page";
    session.screenshot("camera-mode-settings-06-home");
    EXPECT_TRUE(session.program().waitFor("OnFrame(FRAME_CMD_USER_SET_MODE,FRAME_CMD_RES):", beforeSwitch));
    EXPECT_EQ(savedMode(), 1) << "the viewer's mode kept for the next start";
    EXPECT_TRUE(session.program().running());
}

// "Logout" at the end of the list signs out (29) and opens the sign-in
// page; the next sign-in asks for the viewer's mode and opens its home page.
TEST_F(CameraModeSettingsE2ETest, TheSettingsPageOfCameraModeSignsOut) {
    ASSERT_NO_FATAL_FAILURE(enterCameraMode("tessaview-camera"));
    ASSERT_NO_FATAL_FAILURE(openSettings("camera-mode-logout-01-opened"));
    (void)settingstest::scrollToEnd(session, "camera-mode-logout-02-end");
    const size_t beforeProgram = session.program().mark();
    const size_t beforeBackend = session.backend().mark();
    clickUntil(session, design::kLogoutRow, session.program(), logged::kSigningOut);
    // The sign-out (29) reaches the server before the link goes back to
    // the registration server.
    EXPECT_TRUE(session.program().waitFor("sendFrame[cmd=29,type=0]", beforeProgram)) << "the sign-out queued";
    EXPECT_TRUE(session.backend().waitFor("received 29 request", beforeBackend)) << "and heard by the server";
    ASSERT_TRUE(session.program().waitFor(logged::kSignInPage, beforeProgram)) << "the sign-in page";
    session.screenshot("camera-mode-logout-03-sign-in");

    const size_t signIn = session.program().mark();
    ASSERT_TRUE(session.submitSignIn()) << "the sign-in reply";
    const std::string output = session.program().output().substr(signIn);
    std::smatch reply;
    ASSERT_TRUE(std::regex_search(output, reply, std::regex("OnFrame\\(FRAME_CMD_USER_LOGIN,FRAME_CMD_RES\\):([^\\n]*)")));
    EXPECT_NE(reply[1].str().find("\"mode\":1"), std::string::npos) << "signed in as a viewer: " << reply[1];
    EXPECT_EQ(session.program().output().find(logged::kCameraPage, signIn), std::string::npos)
        << "no camera-mode page after the sign-out";
}

// The server's error notices: codes 0 and 8 and a payload that is not JSON
// change nothing, 2 and 1 are logged and the link is dropped and made again
// (the device signs in anew), 5 shows the sign-in-again box, whose OK signs
// out to the sign-in page.
TEST_F(CameraModeSettingsE2ETest, TheServersErrorNoticesReachTheCameraModePage) {
    ASSERT_NO_FATAL_FAILURE(enterCameraMode("tessaview-camera"));
    const size_t start = session.program().mark();
    const size_t startBackend = session.backend().mark();
    for (const char* ignored : {R"({"code":0})", R"({"code":8})", "nonsense"}) {
        ASSERT_NO_FATAL_FAILURE(sendNotice(ignored));
        ASSERT_TRUE(session.program().waitFor(logged::noticeReceived(ignored), start)) << ignored;
    }
    session.capture("camera-mode-notices-01-ignored");
    EXPECT_EQ(session.program().output().find("CameraMain: FRAME_CMD_NET_ERROR", start), std::string::npos);
    EXPECT_EQ(session.program().output().find(logged::kMessageBox, start), std::string::npos) << "no box";
    EXPECT_FALSE(signsInAgain(startBackend, 2s)) << "the link kept";

    for (int code : {2, 1}) {
        const size_t before = session.program().mark();
        const size_t beforeBackend = session.backend().mark();
        const std::string payload = "{\"code\":" + std::to_string(code) + "}";
        ASSERT_NO_FATAL_FAILURE(sendNotice(payload));
        ASSERT_TRUE(session.program().waitFor(logged::netError(code), before)) << payload;
        EXPECT_TRUE(signsInAgain(beforeBackend)) << "the link dropped and signed in again after " << payload;
        EXPECT_EQ(session.program().count(logged::netError(code), before), 1u);
    }
    session.capture("camera-mode-notices-02-reconnected");

    const size_t beforeBox = session.program().mark();
    ASSERT_NO_FATAL_FAILURE(sendNotice(R"({"code":5})"));
    ASSERT_TRUE(session.program().waitFor(logged::noticeReceived(R"({"code":5})"), beforeBox));
    ASSERT_TRUE(session.program().waitFor(logged::kMessageBox, beforeBox)) << "the sign-in-again box";
    // Drawn by the page tick that follows.
    ASSERT_TRUE(session.program().waitFor(logged::kRates, session.program().mark()));
    session.capture("camera-mode-notices-03-box");
    EXPECT_EQ(session.program().output().find(logged::kSignInPage, beforeBox), std::string::npos)
        << "the box waits for its OK";
    clickUntil(session, design::kOneLineBoxButton, session.program(), logged::kSignInPage);
    session.screenshot("camera-mode-notices-04-sign-in");
    EXPECT_TRUE(session.program().running());
}

} // namespace
