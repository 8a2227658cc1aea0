// The program as a user runs it, for the tests that drive it through its
// window: ./tessaview started as its own process against the fake back end
// (the tess-fake-backend program) on loopback, pointed there by the
// registration-server settings in its settings file, and driven with
// xdotool: clicks and drags on points of the program's design space, typed
// text, and pictures of its window read straight from the display server.
// Every step waits for the line the program logs when it gets there, or for
// the window's picture to come to rest, never for a fixed time; the logs
// and screenshots are test artifacts named after the test.
//
//     class CameraViewE2ETest : public tess::test::TempHomeTest {
//     protected:
//         tess::test::ProgramSession session{home};
//     };
//     TEST_F(CameraViewE2ETest, ...) {
//         ASSERT_TRUE(session.startBackend());
//         ASSERT_NO_FATAL_FAILURE(session.startProgram());
//         ASSERT_NO_FATAL_FAILURE(session.signInWithCode(tess::test::ProgramSession::kBackendAuthCode));
//         session.clickAndWait({320, 600}, "the line the click leads to");
//         session.screenshot("camera-view-01-live");
//     }
//
// Tests that use it run under a display server of their own (files named
// *InputE2ETest.cpp) and depend on the tessaview and tess-fake-backend
// targets. One thread uses an object.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/DesignSpace.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempHome.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tess::test {

// A picture of a window: RGBA pixels, bottom row first.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    bool operator==(const WindowPicture& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

// The window's pixels, read with XGetImage (the X library loaded at run
// time); ImageMagick's import would hold the whole display server while it
// reads. False when the window cannot be read.
bool captureWindow(unsigned long window, WindowPicture* picture);

// Where a test's log or screenshot goes: test-artifacts/<test name>-<name>,
// since the tests of a suite run side by side.
std::string testArtifactPath(const std::string& name);

// The user and system clock ticks in a /proc stat file (a process's, all
// its threads, or one thread's under task/); -1 when it cannot be read.
long long processorTicks(const std::string& statPath);

class ProgramSession {
public:
    // The security code under which the back end program keeps the
    // account's camera key by default.
    static constexpr const char* kBackendAuthCode = "tessaview";
    // The back end's default account.
    static constexpr const char* kEmail = "user@example.com";
    static constexpr const char* kPassword = "secret";

    // How long the window's picture may take to come to rest (or to show
    // what a step expects), and how far apart the looks at it are. The
    // picture is at rest once the looks agree while the program has drawn
    // frames: its main thread has had kRestProcessorTime of the processor
    // since the first of them (a busy machine may hold the program for
    // seconds, and a program that did not run has not drawn its new state).
    // A program with nothing to draw draws nothing: its picture is also at
    // rest once two looks in a row agree and at the second one its main
    // thread waits for events (in the frame loop's wait: not for the
    // display server's reply, say), having used less than kQuietProcessorTime
    // since the first (one that was held is not found waiting; a blinking
    // caret leaves the picture alone for less than 150 ms of drawing).
    static constexpr auto kRestDeadline = std::chrono::seconds(60);
    static constexpr auto kRestLook = std::chrono::milliseconds(200);
    static constexpr auto kRestProcessorTime = std::chrono::milliseconds(150);
    static constexpr auto kQuietProcessorTime = std::chrono::milliseconds(100);
    // The pace of a person's drag: the pointer moves in steps this far apart.
    static constexpr auto kDragStepPause = std::chrono::milliseconds(50);
    static constexpr float kDragStep = 48; // design units

    // The lines the program logs when it reaches a state.
    static constexpr const char* kWindowOpen = "STATUS_BAR_HEIGHT";
    static constexpr const char* kSignInPage = "LoginScene: the sign-in page is shown";
    static constexpr const char* kTutorial = "TutorialScene: the tutorial is shown";
    static constexpr const char* kSecurityCode = "GenAuthScene: the security code is shown";
    static constexpr const char* kLoginReply = "OnFrame(FRAME_CMD_USER_LOGIN,FRAME_CMD_RES)";

    // The home of the test (the program's settings and secrets go there).
    explicit ProgramSession(TempHome& home);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // Starts tess-fake-backend with the extra arguments (an "--account"
    // script, say), its output to test-artifacts/<test>-<logName>; true
    // once both servers listen. Its two servers bind ports the system picks
    // and the session reads them from the back end's lines, so no other
    // process can take one before the back end has it. Ports a test names
    // instead (setPortPicker) can be taken meanwhile: the back end then says
    // so and is started again on the next pair (three tries in all).
    [[nodiscard]] bool startBackend(const std::vector<std::string>& extraArguments = {},
                                    const std::string& logName = "backend.log");
    // The back end stopped (SIGTERM, as a server is stopped) and started
    // again on the same two ports with the same arguments, its output to
    // test-artifacts/<test>-<logName>: a server replaced, with a key of
    // its own and no sessions. True once both servers listen again.
    [[nodiscard]] bool restartBackend(const std::string& logName);
    // Where startBackend gets its ports: {0, 0}, ports the system picks,
    // unless a test of the session itself names others.
    using PortPicker = std::function<std::pair<uint16_t, uint16_t>()>;
    void setPortPicker(PortPicker picker) { pickPorts = std::move(picker); }
    // Writes the settings file pointing at the back end (the tutorial
    // skipped unless asked for; with fileSecrets the secrets go to the
    // file back end, whatever keyring the session offers), starts the
    // program and waits for its first screen.
    void startProgram(bool showTutorial = false, bool fileSecrets = false,
                      const std::string& logName = "tessaview.log");
    // Starts the program on the settings and secrets it finds and waits for
    // its window, which is moved to the middle of the display.
    void launch(const std::string& logName);
    // The program started through a launcher from now on: these arguments
    // first, the program's path last (the launcher ends by executing it).
    void setLauncher(std::vector<std::string> launcher) { programLauncher = std::move(launcher); }
    // The program, signed in before, stopped and started again in the
    // given saved mode (2 camera, 3 hub), as the mode chooser leaves the
    // settings; ALSA opens no device then, so camera mode takes its tone
    // microphone and its null speaker, both at the pace of real time.
    void relaunchInMode(int mode, const std::string& logName);

    // The sign-in page filled in with the account and sent; then the
    // device authorisation: the security code page's "Finish" (an account
    // whose server keeps no key: the program makes one), or the code typed
    // into the authorisation page and submitted (the back end's default
    // account: the program learns the camera key by it). Each waits for
    // the line that ends it: the home page's grid for signIn, the device
    // key's acceptance for signInWithCode.
    void signIn(const std::string& homeLine);
    void signInWithCode(const std::string& code, const std::string& homeLine);
    // The e-mail sign-in page filled in and its button clicked; true once
    // the sign-in reply came.
    bool submitSignIn(const std::string& email = kEmail, const std::string& password = kPassword);

    // A left click on a point of the program's design space (640 units
    // wide, origin bottom left). A click where the last click or double
    // click was waits until the program's double-click time has passed.
    void click(Vec2 at);
    // A click, then the line it leads to, logged after the click.
    void clickAndWait(Vec2 at, const std::string& line);
    // Typed into the window (the keyboard focus taken back first); a line
    // break is the Return key.
    void type(const std::string& text);
    // A key or chord pressed in the window, by xdotool's names ("Return",
    // "ctrl+a"), the keyboard focus taken back first.
    void key(const std::string& keys);
    // Two clicks in quick succession, 80 ms apart unless asked otherwise: a
    // double click.
    static constexpr auto kDoubleClickApart = std::chrono::milliseconds(80);
    void doubleClick(Vec2 at, std::chrono::milliseconds apart = kDoubleClickApart);
    // The mouse wheel at a point: notches > 0 towards the user (down, X
    // button 5), < 0 away (up, button 4), the given time apart.
    static constexpr auto kWheelNotchApart = std::chrono::milliseconds(30);
    void wheel(Vec2 at, int notches, std::chrono::milliseconds apart = kWheelNotchApart);
    // A drag from one point to another in steps of kDragStep, at a
    // person's pace; dragUp goes straight up from `from` to the height of
    // `to` (scrolls a list down).
    void drag(Vec2 from, Vec2 to);
    void dragUp(Vec2 from, Vec2 to) { drag(from, Vec2(from.x, to.y)); }
    // The first part of a drag: the pointer pressed at one point, moved to
    // another at the same pace and held there; release() lets go.
    void pressAndMove(Vec2 from, Vec2 to);
    void release();

    // The window's picture once it is at rest (the last look when the
    // deadline passes first); false in that case.
    bool pictureAtRest(WindowPicture* picture);
    // The window at rest, written to test-artifacts/<test>-<name>.png.
    std::string screenshot(const std::string& name);
    // The window as it is now, moving or not (a live picture never rests),
    // written to test-artifacts/<test>-<name>.png.
    std::string capture(const std::string& name);
    // Screenshots until the window shows the reference again (true), or
    // something other than it (false), or the deadline passes; the last one
    // is test-artifacts/<test>-<name>.png.
    bool showsAgain(const std::string& reference, const std::string& name);
    bool showsOtherThan(const std::string& reference, const std::string& name);
    // Whether two screenshots differ anywhere.
    static bool differ(const std::string& a, const std::string& b);
    // The brightest grey (0 to 1) in a rectangle of a screenshot, in window pixels.
    static double brightest(const std::string& shot, int x, int y, int width, int height);
    // The window as it is now, in memory only: for a test that looks again
    // and again until something shows (keep() writes the one it settles on).
    bool look(WindowPicture* picture);
    std::string keep(const WindowPicture& picture, const std::string& name);
    // The brightest and the mean grey (0 to 1) of a rectangle of a picture,
    // in window pixels (origin top left), the grey of a pixel being its
    // Rec. 709 luma over its 8-bit values, as ImageMagick's
    // "-colorspace gray" makes it; -1 for a rectangle not wholly inside.
    static double brightest(const WindowPicture& picture, int x, int y, int width, int height);
    static double meanGrey(const WindowPicture& picture, int x, int y, int width, int height);
    // The box ("WxH+X+Y", relative to the rectangle) of the pixels of a
    // rectangle of a picture on the other side of the threshold (0 to 1)
    // from its top-left pixel: the bright ones on a dark ground, as
    // brightBox reads a screenshot whose rectangle's corners are alike;
    // "0x0+0+0" when there are none, empty for a rectangle not wholly inside.
    static std::string brightBox(const WindowPicture& picture, int x, int y, int width, int height, double threshold);
    // The bounding box ("WxH+X+Y", relative to the rectangle) of the pixels
    // brighter than the threshold (0 to 1) in a rectangle of a screenshot;
    // empty when the tool fails.
    static std::string brightBox(const std::string& shot, int x, int y, int width, int height, double threshold);

    // The processor time the program's main thread (the one that draws)
    // has had so far.
    std::chrono::milliseconds programProcessorTime() const;
    // Whether the program's main thread waits for events now (asleep in the
    // frame loop's wait, not in any other).
    bool programWaiting() const;

    ProgramRunner& program() { return client; }
    ProgramRunner& backend() { return server; }
    uint16_t registrationPort() const { return registration; }
    uint16_t applicationPort() const { return application; }
    const std::string& window() const { return windowId; }
    // The program's settings file and its folder.
    std::string settingsFolder() const;
    std::string settingsPath() const;
    // The settings a developer writes to point the program at the back end.
    std::string settingsPlist(bool showTutorial, bool fileSecrets) const;

    // The window's size and the program's design height in it. The height is
    // a constant expression: tests' constants made from it are set before
    // any other, whatever order the compiler starts a program's in.
    static constexpr float kWindowWidth = 525.0f;
    static constexpr float kWindowHeight = 700.0f;
    static Size windowSize();
    static constexpr float designTop() { return programDesignHeight(kWindowWidth, kWindowHeight); }

private:
    // How much longer than the program's double-click time a test's separate
    // clicks on one place stay apart (the display server's delivery varies).
    static constexpr int kPaceMarginMillis = 150;
    void paceAt(Vec2 at);
    void pressedAt(Vec2 at);
    // The back end's command line: its program, its ports, the extra arguments.
    std::vector<std::string> backendCommand() const;
    bool waitForPicture(const std::string& reference, const std::string& name, bool other);

    TempHome& home;
    ProgramRunner server;
    std::vector<std::string> programLauncher; // see setLauncher
    ProgramRunner client;
    uint16_t registration = 0;
    uint16_t application = 0;
    PortPicker pickPorts = [] { return std::make_pair(uint16_t{0}, uint16_t{0}); };
    std::vector<std::string> backendArguments; // the extra ones of the last startBackend
    std::string windowId;
    std::optional<std::chrono::steady_clock::time_point> lastPress;
    Vec2 lastPressAt;
};

} // namespace tess::test
