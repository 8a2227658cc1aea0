// The security modes in the program as a user runs them against the fake
// back end's alarm panel (short delays): arming stay and away, the exit
// delay running to armed, an intrusion's entry delay running to the alarm
// and its overlay, disarming through each question; then the delays and
// the PIN changed on the delay page, in force after a restart, the panel
// taking the new PIN. The PIN is in neither the log nor the settings file.
#include "app/zwave/security/SecurityLayer.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

namespace security_program_e2e_test {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
using marks::kMenuIn;
using marks::kMenuOut;
const std::string kScreen = marks::pageLoaded("SecurityLayer");
const std::string kDelayPage = marks::pageLoaded("SecuritySettingLayer");
constexpr const char* kKeypad = "SecuritySettingLayer: PIN keypad shown";
constexpr const char* kPinChanged = "SecurityData: the security PIN was changed";
constexpr const char* kDelaysSent = "SecuritySettingLayer: delays sent";
constexpr const char* kOverlayShown = "AlarmHelp: the alarm overlay is shown";
constexpr const char* kOverlayTapped = "Alarm: tapped; asking to disarm";
const std::string kWrongPinBox = marks::messageBox("Wrong PIN");
const std::string kConfirmPinBox = marks::messageBox("Enter the new PIN again.");
const std::string kPinChangedBox = marks::messageBox("Operation is successful!");
constexpr const char* kReloginSent = "sendFrame(FRAME_CMD_USER_RELOGIN";
constexpr const char* kSignedInAgain = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES)";
const std::string kCannotConnectBox = marks::messageBox("Cannot connect to server. Please try again Later!");
const std::string kOopsBox = marks::messageBox("Oops! Please Try Again.");
std::string status(const char* name) { return std::string("SecurityData: status ") + name + " "; }
std::string panel(const std::string& what) { return "application server security panel: " + what; }
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using marks::kBackButton;
using marks::kDoneButton;
using marks::kMenuButton;
using marks::kTop;
const Vec2 kSettingButton(586, marks::kTopBarY);
const Vec2 kSecurityRow(122, 651); // the side menu's second row
// The tiles: the first at (W/2, 0.66 H), the second at (W/2 + 1, 0.4 H).
const Vec2 kFirstTile(320, 0.66f * kTop);
const Vec2 kSecondTile(321, 0.4f * kTop);
// The buttons of the OK/Cancel questions (one line or three of text).
const Vec2 kBoxOk = marks::kBoxLeftButton;
const Vec2 kBoxCancel = marks::kBoxRightButton;
const Vec2 kMessageOk = marks::kOneLineBoxButton;
// The delay page's rows under the title bar: switch 100, band 80, slider 100.
const float kListTop = kTop - marks::kTitleBarHeight;
const float kExitSliderY = kListTop - 100 - 80 - 50;
const float kEntrySwitchY = kListTop - 280 - 50;
const float kPinRowY = kListTop - 2 * 280 - 50;
// The exit slider's bar runs from x 90 to 550 for 0 to 120; only its ball
// takes a touch: dragged from 30 to the middle of 3.
Vec2 exitSlider(float value) { return Vec2(90 + value * 460 / 120, kExitSliderY); }
const Vec2 kEntrySwitch(565, kEntrySwitchY);
const Vec2 kPinRow(320, kPinRowY);
// The keypad's keys: its panel 576 x 0.5 of the list's height, centred on
// the list; four rows of keys in its lower 0.8.
Vec2 key(int row, int column) {
    const float w = 576;
    const float h = 0.5f * kListTop;
    const float b = w / 3 - 1.3f;
    const float c = 0.2f * h - 1;
    return Vec2(32 + b * (column + 0.5f) + column + 1, kListTop / 2 - h / 2 + c * (row + 0.5f) + row + 1);
}
const Vec2 kKey2 = key(3, 1);
const Vec2 kKey4 = key(2, 0);
const Vec2 kKey6 = key(2, 2);
const Vec2 kKey8 = key(1, 1);
const Vec2 kKeyEnter = key(0, 2);
} // namespace design

class SecurityProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    void start(const std::string& security, const std::vector<std::string>& backendOptions = {}) {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, "{\"security\":" + security + "}"));
        ASSERT_TRUE(tess::test::writeFile(control, ""));
        std::vector<std::string> arguments = {"--account", script, "--zwave-requests", control};
        arguments.insert(arguments.end(), backendOptions.begin(), backendOptions.end());
        ASSERT_TRUE(session.startBackend(arguments)) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram(false));
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    void openScreen(const std::string& shows) {
        const size_t before = session.program().mark();
        session.clickAndWait(design::kMenuButton, logged::kMenuIn);
        session.clickAndWait(design::kSecurityRow, logged::kScreen);
        ASSERT_TRUE(session.program().waitFor("SecurityLayer: shows " + shows, before)) << session.program().output();
        // Taps land once the menu has gone and the page stands still.
        ASSERT_TRUE(session.program().waitFor(logged::kMenuOut, before)) << session.program().output();
        tess::test::WindowPicture still;
        EXPECT_TRUE(session.pictureAtRest(&still));
    }
    // A click, then the state's line and the panel's, both after the click.
    void tapAndSee(Vec2 at, const std::string& panelLine, const std::string& state) {
        const size_t program = session.program().mark();
        const size_t backend = session.backend().mark();
        session.click(at);
        EXPECT_TRUE(session.backend().waitFor(logged::panel(panelLine), backend)) << session.backend().output();
        waitState(state.c_str(), program);
    }
    // The state's line after `from`, then the screen's.
    void waitState(const char* state, size_t from) {
        ASSERT_TRUE(session.program().waitFor(logged::status(state), from, 60s)) << session.program().output();
        const size_t taken = session.program().output().find(logged::status(state), from);
        ASSERT_TRUE(session.program().waitFor(std::string("SecurityLayer: shows ") + state, taken))
            << session.program().output();
    }
    void panelLine(const std::string& line) {
        std::ofstream out(control, std::ios::app);
        out << line << "\n";
    }
    // Where the four digits stand as a number of their own in the text (a
    // log line's time or an address may hold them inside a longer number).
    static size_t pinAt(const std::string& text, const std::string& pin) {
        const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        for (size_t at = text.find(pin); at != std::string::npos; at = text.find(pin, at + 1)) {
            const bool digitBefore = at > 0 && isDigit(text[at - 1]);
            const bool digitAfter = at + pin.size() < text.size() && isDigit(text[at + pin.size()]);
            if (!digitBefore && !digitAfter) {
                return at;
            }
        }
        return std::string::npos;
    }
    void expectPinNowhere(const std::string& pin) {
        EXPECT_EQ(pinAt(session.program().output(), pin), std::string::npos) << "the PIN is never logged";
        EXPECT_EQ(pinAt(tess::test::readFile(session.settingsPath()), pin), std::string::npos)
            << "nor kept in the plain settings";
    }

    ProgramSession session{home};
    const std::string control = home.file("panel-control.txt");
};

TEST_F(SecurityProgramE2ETest, ArmsStayAndAwayRunsTheDelaysAndDisarmsThroughEachQuestion) {
    ASSERT_NO_FATAL_FAILURE(start(R"({"armLevel":1,"armStatus":0,"exitDelay":3,"entryDelay":3})"));
    ASSERT_NO_FATAL_FAILURE(openScreen("disarmed"));
    session.screenshot("security-program-01-disarmed");

    // Stay: the exit delay runs on the panel and ends armed.
    size_t from = session.program().mark();
    tapAndSee(design::kFirstTile, "52 accepted", "exit_delay_stay");
    session.capture("security-program-02-exit-delay");
    waitState("armed_stay", from);
    session.screenshot("security-program-03-armed-stay");

    // Disarming an armed system asks first; Cancel keeps it armed.
    from = session.backend().mark();
    session.click(design::kFirstTile);
    session.screenshot("security-program-04-disarm-question");
    session.click(design::kBoxCancel);
    session.screenshot("security-program-05-cancelled");
    EXPECT_FALSE(session.backend().waitFor(logged::panel("50 accepted"), from, 1s)) << "Cancel sends nothing";
    session.click(design::kFirstTile);
    session.screenshot("security-program-06-asked-again");
    tapAndSee(design::kBoxOk, "50 accepted", "disarmed");

    // Away, then an intrusion: the entry delay runs to the alarm, whose
    // overlay asks to disarm; Cancel leaves the screen in alarm, and its
    // tile asks again (the siren warning) before it disarms.
    from = session.program().mark();
    tapAndSee(design::kSecondTile, "51 accepted", "exit_delay_away");
    waitState("armed_away", from);
    from = session.program().mark();
    panelLine("security entry");
    waitState("entry_delay", from);
    session.capture("security-program-07-entry-delay");
    waitState("alarm", from);
    ASSERT_TRUE(session.program().waitFor(logged::kOverlayShown, from)) << session.program().output();
    session.capture("security-program-08-alarm-overlay");
    session.clickAndWait(design::kFirstTile, logged::kOverlayTapped);
    session.click(design::kBoxCancel);
    session.capture("security-program-09-alarm-screen");
    session.click(design::kFirstTile);
    session.capture("security-program-10-alarm-question"); // the tile blinks behind the box
    tapAndSee(design::kBoxOk, "50 accepted", "disarmed");
    session.screenshot("security-program-11-disarmed-again");
    expectPinNowhere("3916");
    EXPECT_TRUE(session.program().running());
}

// Arm Away whose answer is lost on the way back while the panel's pushes
// come: the exit delay and then the armed state end the wait, so the page
// stands still without its spinner and takes the next tap at once (the
// question before a disarm); no "Oops! Please Try Again." for an arm made.
TEST_F(SecurityProgramE2ETest, AnArmWhoseAnswerIsLostEndsItsWaitWithThePushOfTheArmedState) {
    ASSERT_NO_FATAL_FAILURE(start(R"({"armLevel":1,"armStatus":0,"exitDelay":2,"entryDelay":3})",
                                  {"--lose-answers", "51:1"}));
    ASSERT_NO_FATAL_FAILURE(openScreen("disarmed"));
    const size_t from = session.program().mark();
    const size_t backend = session.backend().mark();
    tapAndSee(design::kSecondTile, "51 accepted", "exit_delay_away");
    EXPECT_TRUE(session.backend().waitFor("lost the answer to 51", backend)) << session.backend().output();
    waitState("armed_away", from);
    // The busy overlay's spinner turns for as long as it is up.
    tess::test::WindowPicture still;
    EXPECT_TRUE(session.pictureAtRest(&still)) << "no spinner over the armed page";
    session.keep(still, "security-program-40-armed-away-answer-lost");
    // Its question's OK disarms only if the tap on the tile was taken.
    session.click(design::kFirstTile);
    session.screenshot("security-program-41-disarm-question");
    tapAndSee(design::kBoxOk, "50 accepted", "disarmed");
    EXPECT_EQ(session.program().output().find(logged::kOopsBox, from), std::string::npos);
    EXPECT_TRUE(session.program().running());
}

// The panel answers at once, so the exit delay's tile may have taken the
// place of "Arm Stay" by the time the second click of a double click
// comes: 80 ms after the first (the server's frames reach the screen within
// a tenth of a second), or 300 ms, a slow double click, by which time it
// always has.
TEST_F(SecurityProgramE2ETest, ADoubleClickOnArmStayArmsOnceAndDisarmsNothing) {
    ASSERT_NO_FATAL_FAILURE(start(R"({"armLevel":1,"armStatus":0,"exitDelay":2,"entryDelay":3})"));
    ASSERT_NO_FATAL_FAILURE(openScreen("disarmed"));
    for (const auto apart : {ProgramSession::kDoubleClickApart, std::chrono::milliseconds(300)}) {
        SCOPED_TRACE(apart.count());
        const size_t program = session.program().mark();
        const size_t backend = session.backend().mark();
        session.doubleClick(design::kFirstTile, apart);
        EXPECT_TRUE(session.backend().waitFor(logged::panel("52 accepted"), backend)) << session.backend().output();
        waitState("exit_delay_stay", program);
        session.capture("security-program-30-double-click-" + std::to_string(apart.count()));
        waitState("armed_stay", program);
        session.screenshot("security-program-31-armed-after-a-double-click");
        // Both clicks have long been handled once the exit delay has run out.
        EXPECT_EQ(session.backend().count(logged::panel("52 accepted"), backend), 1u);
        EXPECT_EQ(session.backend().count(logged::panel("50 accepted"), backend), 0u) << "nothing disarmed";
        EXPECT_EQ(session.program().count("SecurityData: asks for disarm", program), 0u)
            << session.program().output();
        // Disarmed through its question for the next double click.
        const size_t disarming = session.program().mark();
        session.click(design::kFirstTile);
        session.screenshot("security-program-32-disarm-question");
        tapAndSee(design::kBoxOk, "50 accepted", "disarmed");
        EXPECT_EQ(session.program().count(logged::status("disarmed"), disarming), 1u);
    }
    EXPECT_TRUE(session.program().running());
}

TEST_F(SecurityProgramE2ETest, NewDelaysAndANewPinHoldAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(start(R"({"armLevel":1,"armStatus":0,"pin":"2468","exitDelay":30,"entryDelay":30})"));
    ASSERT_NO_FATAL_FAILURE(openScreen("disarmed"));
    // The panel wants another PIN than the default one.
    size_t backend = session.backend().mark();
    size_t program = session.program().mark();
    session.click(design::kFirstTile);
    EXPECT_TRUE(session.backend().waitFor(logged::panel("wrong PIN for 52"), backend)) << session.backend().output();
    // The refusal is told, not left looking like a slow network.
    ASSERT_TRUE(session.program().waitFor(logged::kWrongPinBox, program)) << session.program().output();
    session.screenshot("security-program-20-wrong-pin");
    session.click(design::kMessageOk);

    session.clickAndWait(design::kSettingButton, logged::kDelayPage);
    ASSERT_TRUE(session.program().waitFor("SecuritySettingLayer: delays read (exit on 30, entry on 30)"));
    tess::test::WindowPicture still;
    EXPECT_TRUE(session.pictureAtRest(&still));
    session.drag(design::exitSlider(30), design::exitSlider(3.5f));
    session.click(design::kEntrySwitch);
    session.clickAndWait(design::kPinRow, logged::kKeypad);
    for (Vec2 digit : {design::kKey2, design::kKey4, design::kKey6, design::kKey8}) {
        session.click(digit);
    }
    session.screenshot("security-program-21-keypad");
    // Typed twice alike before it is taken.
    session.clickAndWait(design::kKeyEnter, logged::kConfirmPinBox);
    session.screenshot("security-program-21-confirm-pin");
    session.click(design::kMessageOk);
    for (Vec2 digit : {design::kKey2, design::kKey4, design::kKey6, design::kKey8}) {
        session.click(digit);
    }
    program = session.program().mark();
    session.clickAndWait(design::kKeyEnter, logged::kPinChanged);
    ASSERT_TRUE(session.program().waitFor(logged::kPinChangedBox, program)) << "the change is told";
    session.screenshot("security-program-22-pin-changed");
    session.click(design::kMessageOk);
    session.screenshot("security-program-22-delays-changed");
    backend = session.backend().mark();
    program = session.program().mark();
    session.clickAndWait(design::kDoneButton, logged::kDelaysSent);
    ASSERT_TRUE(session.program().waitFor(logged::kScreen, program));
    EXPECT_TRUE(session.backend().waitFor("application server received 54 request", backend));

    expectPinNowhere("2468");
    session.program().stop();
    ASSERT_NO_FATAL_FAILURE(session.launch("security-program-restarted.log"));
    ASSERT_TRUE(session.program().waitFor(logged::kHomeGrid)) << session.program().output();
    ASSERT_NO_FATAL_FAILURE(openScreen("disarmed"));
    program = session.program().mark();
    session.clickAndWait(design::kSettingButton, logged::kDelayPage);
    EXPECT_TRUE(session.program().waitFor("SecuritySettingLayer: delays read (exit on 3, entry off 30)", program))
        << session.program().output();
    session.screenshot("security-program-23-delays-after-restart");
    program = session.program().mark();
    session.clickAndWait(design::kBackButton, logged::kScreen);

    // The new PIN opens the panel, and the exit delay is the new one.
    program = session.program().mark();
    tapAndSee(design::kSecondTile, "51 accepted", "exit_delay_away");
    waitState("armed_away", program);
    session.screenshot("security-program-24-armed-with-new-pin");
    expectPinNowhere("2468");
}

// The delay page's "Done" stands where the security screen's gear stands:
// a double click on it saves once and goes back, and the second click does
// not open the delay page again (which would read the delays a second time).
TEST_F(SecurityProgramE2ETest, ADoubleClickOnTheDelayPagesDoneSavesOnceAndOpensItNoMore) {
    ASSERT_NO_FATAL_FAILURE(start(R"({"armLevel":1,"armStatus":0,"exitDelay":30,"entryDelay":30})"));
    ASSERT_NO_FATAL_FAILURE(openScreen("disarmed"));
    for (const auto apart : {ProgramSession::kDoubleClickApart, std::chrono::milliseconds(300)}) {
        SCOPED_TRACE(apart.count());
        const size_t opened = session.program().mark();
        session.clickAndWait(design::kSettingButton, logged::kDelayPage);
        ASSERT_TRUE(session.program().waitFor("SecuritySettingLayer: delays read", opened))
            << session.program().output();
        tess::test::WindowPicture still;
        EXPECT_TRUE(session.pictureAtRest(&still));
        const size_t program = session.program().mark();
        const size_t backend = session.backend().mark();
        session.doubleClick(design::kDoneButton, apart);
        ASSERT_TRUE(session.program().waitFor(logged::kDelaysSent, program)) << session.program().output();
        ASSERT_TRUE(session.program().waitFor(logged::kScreen, program)) << session.program().output();
        // At rest, the window has long taken both clicks.
        EXPECT_TRUE(session.pictureAtRest(&still));
        session.keep(still, "security-program-45-after-a-double-click-on-done-" + std::to_string(apart.count()));
        EXPECT_TRUE(session.backend().waitFor("application server received 54 request", backend));
        EXPECT_EQ(session.backend().count("application server received 54 request", backend), 1u) << "saved once";
        EXPECT_EQ(session.program().count(logged::kDelayPage, program), 0u) << "not opened again";
        EXPECT_EQ(session.backend().count("application server received 53 request", backend), 0u)
            << session.backend().output();
    }
    EXPECT_TRUE(session.program().running());
}

// "Done" while the back end is stopped (SIGSTOP) for longer than the link
// waits: the save is not awaited, so the page goes back to the security
// screen at once and tells nothing; the link gives the silent connection
// up, the back end, let go on (SIGCONT), keeps the delays, and once signed
// in again the delay page reads them as the server holds them. One save.
TEST_F(SecurityProgramE2ETest, DelaysSavedWhileTheBackEndStallsAreKeptOnceAndReadAsHeld) {
    ASSERT_NO_FATAL_FAILURE(start(R"({"armLevel":1,"armStatus":0,"exitDelay":30,"entryDelay":30})"));
    ASSERT_NO_FATAL_FAILURE(openScreen("disarmed"));
    session.clickAndWait(design::kSettingButton, logged::kDelayPage);
    ASSERT_TRUE(session.program().waitFor("SecuritySettingLayer: delays read (exit on 30, entry on 30)"));
    tess::test::WindowPicture still;
    EXPECT_TRUE(session.pictureAtRest(&still));
    session.click(design::kEntrySwitch);

    const size_t program = session.program().mark();
    const size_t backend = session.backend().mark();
    ASSERT_EQ(::kill(session.backend().pid(), SIGSTOP), 0);
    session.click(design::kDoneButton);
    const bool sent = session.program().waitFor(logged::kDelaysSent, program);
    const bool left = session.program().waitFor(logged::kScreen, program);
    const bool relogin = session.program().waitFor(logged::kReloginSent, program, 60s);
    ASSERT_EQ(::kill(session.backend().pid(), SIGCONT), 0);
    ASSERT_TRUE(sent && left) << "Done sends and leaves at once: " << session.program().output();
    ASSERT_TRUE(relogin) << "the link gave the silent connection up: " << session.program().output();
    ASSERT_TRUE(session.program().waitFor(logged::kSignedInAgain, program, 60s)) << session.program().output();
    session.screenshot("security-program-40-after-a-stalled-save");

    const size_t reopened = session.program().mark();
    session.clickAndWait(design::kSettingButton, logged::kDelayPage);
    EXPECT_TRUE(session.program().waitFor("SecuritySettingLayer: delays read (exit on 30, entry off 30)", reopened))
        << session.program().output();
    EXPECT_TRUE(session.pictureAtRest(&still));
    session.keep(still, "security-program-41-delays-as-held");
    EXPECT_EQ(session.backend().count("application server received 54 request", backend), 1u) << "kept once";
    for (const std::string& box : {logged::kCannotConnectBox, logged::kOopsBox}) {
        EXPECT_EQ(session.program().output().find(box, program), std::string::npos) << box;
    }
    EXPECT_TRUE(session.program().running());
}

} // namespace security_program_e2e_test
