// The program as a user runs it: ./tessaview started as its own process
// against the fake back end (the tess-fake-backend program) on loopback,
// pointed there by the registration-server settings, and driven through
// its real window with xdotool: the first screen, the e-mail sign-in, the
// device authorisation, the home page, the side menu and its pages. Every
// step waits for the line the program logs when it gets there, and for the
// window's picture to come to rest before it is compared; each leaves a
// screenshot in test-artifacts/, and the program's log tells what it did.
#include "app/common/Globals.h"
#include "app/shell/AppDelegate.h"
#include "tests/support/DesignSpace.h"
#include "tests/support/FreePort.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using tess::Vec2;

// Where a test's logs and screenshots go: named after the test, since the
// tests of this suite run side by side and a shared name would let one
// program's log be emptied under another's reader.
std::string artifactPath(const std::string& name) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return tess::test::artifactPath(std::string(test != nullptr ? test->name() : "suite") + "-" + name);
}

using tess::test::ProgramRunner;
using tess::test::runProgram;
using tess::test::runTool;

// A picture of the window: RGBA pixels, bottom row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<tess::test::Rgba> pixels;
    bool operator==(const Picture& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

// The window's pixels, read with XGetImage (through the X library loaded
// at run time). ImageMagick's import holds the whole X server while it
// reads, which stalls every other window test on the same display.
bool captureWindow(unsigned long window, Picture* picture) {
    static void* const xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (xlib == nullptr) {
        return false;
    }
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
    using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    auto attributesOf = reinterpret_cast<GetAttributes>(dlsym(xlib, "XGetWindowAttributes"));
    auto getImage = reinterpret_cast<GetImage>(dlsym(xlib, "XGetImage"));
    if (open == nullptr || closeDisplay == nullptr || attributesOf == nullptr || getImage == nullptr) {
        return false;
    }
    Display* display = open(nullptr);
    if (display == nullptr) {
        return false;
    }
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    if (attributesOf(display, window, &attributes) != 0) {
        image = getImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                         static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    }
    bool read = false;
    if (image != nullptr) {
        auto shiftOf = [](unsigned long mask) {
            int shift = 0;
            while (mask != 0 && (mask & 1) == 0) {
                mask >>= 1;
                ++shift;
            }
            return shift;
        };
        const int redShift = shiftOf(image->red_mask);
        const int greenShift = shiftOf(image->green_mask);
        const int blueShift = shiftOf(image->blue_mask);
        picture->width = image->width;
        picture->height = image->height;
        picture->pixels.assign(static_cast<size_t>(image->width) * static_cast<size_t>(image->height), {});
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const unsigned long value = XGetPixel(image, x, y);
                tess::test::Rgba& pixel =
                    picture->pixels[static_cast<size_t>(image->height - 1 - y) * image->width + x];
                pixel.r = static_cast<uint8_t>((value & image->red_mask) >> redShift);
                pixel.g = static_cast<uint8_t>((value & image->green_mask) >> greenShift);
                pixel.b = static_cast<uint8_t>((value & image->blue_mask) >> blueShift);
                pixel.a = 255;
            }
        }
        read = true;
        XDestroyImage(image);
    }
    closeDisplay(display);
    return read;
}

// The settings a developer writes to point the program at the fake back end.
std::string settingsPlist(uint16_t registrationPort) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>" + std::string(AppDelegate::kRegisterHostSetting) + "</key>\n\t<string>127.0.0.1</string>\n"
           "\t<key>" + std::string(AppDelegate::kRegisterAddressSetting) + "</key>\n\t<string>127.0.0.1</string>\n"
           "\t<key>" + std::string(AppDelegate::kRegisterPortSetting) + "</key>\n\t<integer>" +
           std::to_string(registrationPort) + "</integer>\n"
           "\t<key>isShowTutorial</key>\n\t<false/>\n"
           "</dict>\n</plist>\n";
}

// The lines the program logs when it reaches a state.
namespace logged {
constexpr const char* kWindowOpen = "STATUS_BAR_HEIGHT";
constexpr const char* kSignInPage = "LoginScene: the sign-in page is shown";
constexpr const char* kTutorial = "TutorialScene: the tutorial is shown";
constexpr const char* kSecurityCode = "GenAuthScene: the security code is shown";
constexpr const char* kMenuIn = "BaseSceneControl: MenuLayer slid in";
constexpr const char* kMenuOut = "BaseSceneControl: MenuLayer slid out";
constexpr const char* kAboutPage = "BaseSceneControl: About page loaded";
constexpr const char* kTutorialPage = "BaseSceneControl: TutorialScene page loaded";
constexpr const char* kSettingsPage = "BaseSceneControl: Settings page loaded";
constexpr const char* kTimezoneShown = "ContactsScene: time zone UTC";
// The home page's grid of five tiles in two rows of three: the account's
// cameras "Front door" and "Garage" and its hub "Hall hub", then chat and
// tutorial.
constexpr const char* kHomeGrid = "111(620.000000,390.000000)";
} // namespace logged

// The widgets the test clicks, as points of the program's design space
// (640 units wide, origin bottom left) in its window of 525 x 700.
namespace design {
const tess::Size kWindow(AppDelegate::kWindowWidth, AppDelegate::kWindowHeight);
const float kTop = tess::test::programDesignSize(kWindow).height;
// The title bar's buttons sit in the middle of the bar at the top.
const float kTopBarY = kTop - fTopBarHeight / 2;
const Vec2 kMenuButton(37, kTopBarY);
const Vec2 kBackButton(52, kTopBarY);
// The e-mail sign-in page: the two fields one above the other in the
// middle, the sign-in button below them at the right.
const Vec2 kEmailField(320, 496);
const Vec2 kPasswordField(320, 421);
const Vec2 kSignInButton(460, 326);
// The authorisation page: "Finish" under the security code.
const Vec2 kFinishButton(461, 63);
// Rows of the side menu: "Home" at the top; "Settings" and "About" with
// the menu scrolled to its end.
const Vec2 kHomeRow(122, 751);
const Vec2 kSettingsRow(134, 451);
const Vec2 kAboutRow(134, 150);
// The home page's tutorial tile: the middle of the second row.
const Vec2 kTutorialTile(320, 511);
// The tutorial's "Skip", at the bottom right.
const Vec2 kSkipButton(540, 40);
// A drag up the menu, from near its bottom to near its top.
const Vec2 kMenuDragFrom(146, 61);
const Vec2 kMenuDragTo(146, 792);
} // namespace design

class ProgramE2ETest : public tess::test::TempHomeTest {
protected:
    // How long the window's picture may take to come to rest (or to show
    // what a step expects), and how far apart the looks at it are. The
    // picture is at rest once the looks agree while the program has drawn
    // frames: its main thread has had kRestProcessorTime of the processor
    // since the first of them (a busy machine may hold the program for
    // seconds, and a program that did not run has not drawn its new state).
    static constexpr auto kRestDeadline = 60s;
    static constexpr auto kRestLook = 200ms;
    static constexpr auto kRestProcessorTime = 150ms;
    // The pace of a person's drag: the pointer moves in steps this far apart.
    static constexpr auto kDragStepPause = 50ms;
    static constexpr float kDragStep = 48; // design units

    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        const auto ports = tess::test::freePortPair();
        registrationPort = ports.first;
        applicationPort = ports.second;
        ASSERT_NE(registrationPort, 0);
        ASSERT_TRUE(backend.start({tess::test::fakeBackendProgramPath(), "--port", std::to_string(registrationPort),
                                   "--app-port", std::to_string(applicationPort)},
                                  artifactPath("program-e2e-backend.log")));
        ASSERT_TRUE(backend.waitFor("application server on")) << backend.output();
    }

    // With fileSecrets the secrets go to the file back end, whatever
    // keyring the session offers.
    void startProgram(bool showTutorial, bool fileSecrets = false) {
        const std::string folder = home.file(".config/Tessaview");
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        ASSERT_FALSE(error) << error.message();
        std::string plist = settingsPlist(registrationPort);
        if (showTutorial) {
            plist.replace(plist.find("<false/>"), 8, "<true/>");
        }
        if (fileSecrets) {
            plist.insert(plist.find("<dict>\n") + 7, "\t<key>SecretStoreBackend</key>\n\t<string>file</string>\n");
        }
        ASSERT_TRUE(tess::test::writeFile(folder + "/UserDefaults.plist", plist));
        launch("program-e2e-tessaview.log");
        ASSERT_TRUE(program.waitFor(showTutorial ? logged::kTutorial : logged::kSignInPage)) << program.output();
    }

    // Starts the program on the settings and secrets it finds and waits for
    // its window.
    void launch(const std::string& logName) {
        ASSERT_TRUE(program.start({tess::test::clientProgramPath()}, artifactPath(logName)));
        ASSERT_TRUE(program.waitFor(logged::kWindowOpen)) << program.output();
        // The log line comes as the window is made; the server may map and
        // name it a moment later, so the search waits for it (bounded).
        const tess::test::RunResult found =
            runProgram({"timeout", "60", "xdotool", "search", "--sync", "--name", "^Velloria$"});
        window = found.output.substr(0, found.output.find('\n'));
        ASSERT_FALSE(window.empty()) << program.output();
        // Away from the corner where the other window tests open theirs, so
        // the pointer moved here never crosses one of them.
        EXPECT_TRUE(runTool({"xdotool", "windowmove", "--sync", window, "720", "240"}));
    }

    // A left click on a point of the program's design space.
    void click(Vec2 at) {
        const Vec2 pixel = tess::test::programWindowPixelOf(at, design::kWindow);
        EXPECT_TRUE(runTool({"xdotool", "mousemove", "--window", window, std::to_string(static_cast<int>(pixel.x)),
                             std::to_string(static_cast<int>(pixel.y)), "click", "1"}));
    }
    // A click, then the line it leads to, logged after the click.
    void clickAndWait(Vec2 at, const std::string& line) {
        const size_t before = program.mark();
        click(at);
        EXPECT_TRUE(program.waitFor(line, before)) << line;
    }
    // Typed into the window: other tests' windows on the same display may
    // take the keyboard focus whenever they open, so it is taken back first.
    void type(const std::string& text) {
        runTool({"xdotool", "windowfocus", "--sync", window});
        EXPECT_TRUE(runTool({"xdotool", "type", "--window", window, "--delay", "30", text}));
    }
    // Opens the side menu with the title bar's menu button.
    void openMenu() { clickAndWait(design::kMenuButton, logged::kMenuIn); }
    // Scrolls the open side menu to its end: two drags up, each longer than
    // the part out of sight, then the list comes to rest there.
    void scrollMenuToEnd() {
        dragUp(design::kMenuDragFrom, design::kMenuDragTo);
        dragUp(design::kMenuDragFrom, design::kMenuDragTo);
        Picture resting;
        EXPECT_TRUE(pictureAtRest(&resting)) << "the menu list stops";
    }
    // A drag straight up the window (scrolls a list down), at a person's pace.
    void dragUp(Vec2 from, Vec2 to) {
        auto pixel = [](Vec2 at) { return tess::test::programWindowPixelOf(at, design::kWindow); };
        auto arguments = [&](Vec2 at) {
            const Vec2 p = pixel(at);
            return std::vector<std::string>{std::to_string(static_cast<int>(p.x)), std::to_string(static_cast<int>(p.y))};
        };
        std::vector<std::string> press = {"xdotool", "mousemove", "--window", window};
        for (const std::string& value : arguments(from)) {
            press.push_back(value);
        }
        press.insert(press.end(), {"mousedown", "1"});
        EXPECT_TRUE(runTool(press));
        for (float y = from.y; y < to.y + kDragStep; y += kDragStep) {
            std::vector<std::string> move = {"xdotool", "mousemove", "--window", window};
            for (const std::string& value : arguments(Vec2(from.x, std::min(y, to.y)))) {
                move.push_back(value);
            }
            runTool(move);
            std::this_thread::sleep_for(kDragStepPause);
        }
        EXPECT_TRUE(runTool({"xdotool", "mouseup", "1"}));
    }

    // The processor time the program's main thread (the one that draws) has
    // had so far; the link's and the GL driver's threads do not count.
    std::chrono::milliseconds programProcessorTime() const {
        const std::string id = std::to_string(program.pid());
        const std::string stat = tess::test::readFile("/proc/" + id + "/task/" + id + "/stat");
        const size_t afterName = stat.rfind(')');
        if (afterName == std::string::npos) {
            return std::chrono::milliseconds(0);
        }
        // After the name: state, then 10 fields up to utime and stime.
        std::istringstream fields(stat.substr(afterName + 2));
        std::string field;
        long long ticks = 0;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index >= 14) {
                ticks += std::atoll(field.c_str());
            }
        }
        return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
    }

    // The window's picture once it is at rest (the last look when the
    // deadline passes first); false in that case.
    bool pictureAtRest(Picture* picture) {
        const auto until = std::chrono::steady_clock::now() + kRestDeadline;
        Picture last;
        if (!captureWindow(std::stoul(window), &last)) {
            return false;
        }
        auto restingSince = programProcessorTime();
        for (;;) {
            std::this_thread::sleep_for(kRestLook);
            Picture next;
            if (!captureWindow(std::stoul(window), &next)) {
                return false;
            }
            const auto now = programProcessorTime();
            if (!(next == last)) {
                restingSince = now;
            }
            last = std::move(next);
            const bool resting = now - restingSince >= kRestProcessorTime;
            if (resting || std::chrono::steady_clock::now() >= until) {
                *picture = std::move(last);
                return resting;
            }
        }
    }
    // The window at rest, written to test-artifacts/<name>.png.
    std::string screenshot(const std::string& name) {
        const std::string path = artifactPath(name + ".png");
        Picture picture;
        EXPECT_TRUE(pictureAtRest(&picture)) << name << ": the window never came to rest";
        EXPECT_TRUE(tess::test::writePNG(path, picture.width, picture.height, picture.pixels)) << name;
        return path;
    }
    // The home page at rest once its first tile is drawn: the page is logged
    // as built before its tiles' pictures are on screen, and on a busy
    // machine the window can rest in between.
    std::string homeWithTiles(const std::string& name) {
        const auto until = std::chrono::steady_clock::now() + kRestDeadline;
        for (;;) {
            const std::string shot = screenshot(name);
            // The first tile's icon (white lines on its blue square); the
            // empty page is dark there.
            if (brightest(shot, 60, 90, 76, 72) > 0.5 || std::chrono::steady_clock::now() >= until) {
                return shot;
            }
        }
    }
    // Screenshots until the window shows the reference again (true), or
    // something other than it (false: the step never changes anything), or
    // the deadline passes; the last one is test-artifacts/<name>.png.
    bool showsAgain(const std::string& reference, const std::string& name) {
        return waitForPicture(reference, name, false);
    }
    bool showsOtherThan(const std::string& reference, const std::string& name) {
        return waitForPicture(reference, name, true);
    }
    bool waitForPicture(const std::string& reference, const std::string& name, bool other) {
        const auto until = std::chrono::steady_clock::now() + kRestDeadline;
        for (;;) {
            if (differ(reference, screenshot(name)) == other) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
        }
    }
    // Whether two screenshots differ anywhere.
    static bool differ(const std::string& a, const std::string& b) {
        const tess::test::RunResult result = runProgram({"compare", "-metric", "AE", a, b, "null:"});
        return result.exitCode == 1;
    }

    // The brightest grey (0 to 1) in a rectangle of a screenshot, in window pixels.
    static double brightest(const std::string& shot, int x, int y, int width, int height) {
        const tess::test::RunResult result =
            runProgram({"convert", shot, "-crop",
                        std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                            std::to_string(y),
                        "+repage", "-colorspace", "gray", "-format", "%[fx:maxima]", "info:"});
        return result.exitCode == 0 ? std::atof(result.output.c_str()) : -1.0;
    }

    void signIn() {
        click(design::kEmailField);
        type("user@example.com");
        click(design::kPasswordField);
        type("secret");
        screenshot("program-e2e-02-sign-in-filled");
        const size_t before = program.mark();
        click(design::kSignInButton);
        ASSERT_TRUE(program.waitFor("FRAME_CMD_USER_LOGIN", before)) << "the sign-in request";
        ASSERT_TRUE(program.waitFor(logged::kSecurityCode, before)) << "the authorisation page";
        screenshot("program-e2e-03-authorization");
        clickAndWait(design::kFinishButton, logged::kHomeGrid);
    }

    uint16_t registrationPort = 0;
    uint16_t applicationPort = 0;
    ProgramRunner backend;
    ProgramRunner program;
    std::string window;
};

TEST_F(ProgramE2ETest, FirstStartShowsTheTutorialInTheVelloriaWindow) {
    ASSERT_NO_FATAL_FAILURE(startProgram(true));
    const std::string shot = screenshot("program-e2e-01-first-start");
    const tess::test::RunResult size = runProgram({"identify", "-format", "%wx%h", shot});
    EXPECT_EQ(size.output, "525x700");
    EXPECT_TRUE(program.waitFor("SRCADDRID 0", 1s));
    EXPECT_TRUE(program.waitFor("FRAME_CMD_GET_ADDR_ID")) << "the registration server is the first target";
    EXPECT_EQ(program.output().find("no first scene is registered"), std::string::npos);
    EXPECT_TRUE(program.running());
}

TEST_F(ProgramE2ETest, ViewerSignsInAndWalksThroughTheMenu) {
    const std::string grid = logged::kHomeGrid;
    ASSERT_NO_FATAL_FAILURE(startProgram(false));
    screenshot("program-e2e-01-sign-in");
    ASSERT_NO_FATAL_FAILURE(signIn());
    const std::string homeShot = homeWithTiles("program-e2e-04-home");
    // The account's cameras and hub are tiles, not the lone "add camera" tile.
    EXPECT_EQ(program.count("111("), program.count(grid)) << "every home page built has the account's tiles";
    EXPECT_TRUE(program.waitFor("Front door", 1s)) << "the cameras arrived with the sign-in";
    // The home page logs the latest-news reply it was answered with.
    EXPECT_TRUE(program.waitFor("{\"list\":[],\"status\":1,\"type\":\"latest\"}")) << "the news reply";

    // The menu button slides the side menu in.
    openMenu();
    EXPECT_TRUE(showsOtherThan(homeShot, "program-e2e-05-menu"));

    // "Home" builds a new home page and closes the menu.
    size_t before = program.mark();
    click(design::kHomeRow);
    EXPECT_TRUE(program.waitFor(grid, before));
    EXPECT_TRUE(program.waitFor(logged::kMenuOut, before));
    EXPECT_TRUE(showsAgain(homeShot, "program-e2e-06-home-again")) << "the home page, menu closed";

    // "About", in the lower part of the menu, and its back button.
    openMenu();
    scrollMenuToEnd();
    screenshot("program-e2e-07-menu-scrolled");
    before = program.mark();
    click(design::kAboutRow);
    EXPECT_TRUE(program.waitFor(logged::kAboutPage, before));
    EXPECT_TRUE(program.waitFor(logged::kMenuOut, before));
    EXPECT_TRUE(showsOtherThan(homeShot, "program-e2e-08-about"));
    clickAndWait(design::kBackButton, grid); // back opens a fresh home page
    EXPECT_TRUE(showsAgain(homeShot, "program-e2e-09-about-back"));

    // The tutorial tile opens the picture tutorial in the middle pane.
    clickAndWait(design::kTutorialTile, logged::kTutorialPage);
    EXPECT_TRUE(showsOtherThan(homeShot, "program-e2e-10-tutorial"));
    // "Skip": the tutorial opened from the menu ends on a new home page.
    clickAndWait(design::kSkipButton, grid);
    screenshot("program-e2e-11-tutorial-skipped");

    // "Settings" asks the server for the time zone.
    openMenu();
    scrollMenuToEnd();
    before = program.mark();
    click(design::kSettingsRow);
    EXPECT_TRUE(program.waitFor(logged::kSettingsPage, before));
    EXPECT_TRUE(program.waitFor("cmd=53", before)) << "the time-zone request";
    EXPECT_TRUE(program.waitFor(logged::kTimezoneShown, before)) << "the time-zone reply";
    EXPECT_TRUE(program.waitFor(logged::kMenuOut, before));
    const std::string settingsShot = screenshot("program-e2e-12-settings");
    // The rows are built from the server's answer: its time zone ("UTC",
    // grey on the dark page) stands at the right of the first row.
    EXPECT_GT(brightest(settingsShot, 414, 93, 50, 26), 0.25) << "the time zone from the server's reply";
    EXPECT_LT(brightest(settingsShot, 414, 400, 50, 26), 0.25) << "an empty part of the page";
    EXPECT_TRUE(program.running());
}

// Damage as a user's disk may leave it: a settings file cut at 1000 bytes,
// then a secret store cut in half. Neither costs a key, a setting that came
// before the damage, or the next sign-in; the password is nowhere in the
// settings file.
TEST_F(ProgramE2ETest, DamagedSettingsAndSecretsCostNoSignIn) {
    ASSERT_NO_FATAL_FAILURE(startProgram(false, true));
    ASSERT_NO_FATAL_FAILURE(signIn());
    program.stop();
    const std::string settingsPath = home.file(".config/Tessaview/UserDefaults.plist");
    const std::string secretsPath = home.file(".config/Tessaview/secrets/Secrets.plist");
    const std::string settings = tess::test::readFile(settingsPath);
    ASSERT_GT(settings.size(), 1000u);
    EXPECT_EQ(settings.find("<key>Password</key>"), std::string::npos);
    ASSERT_FALSE(tess::test::readFile(secretsPath).empty()) << "the file back end holds the secrets";

    // The settings cut short: the saved session (its token in the intact
    // secret store) signs in by itself, with the same private key.
    ASSERT_TRUE(tess::test::writeFile(settingsPath, settings.substr(0, 1000)));
    ASSERT_NO_FATAL_FAILURE(launch("program-e2e-damaged-settings.log"));
    EXPECT_TRUE(program.waitFor("is damaged;")) << program.output();
    if (settings.substr(0, 1000).find("<key>isFirstRun</key>") == std::string::npos) {
        EXPECT_TRUE(program.waitFor("initFirstRun: the stored private key is kept"));
    }
    ASSERT_TRUE(program.waitFor(logged::kHomeGrid)) << "the saved session reached the home page";
    screenshot("program-e2e-damaged-settings-home");
    program.stop();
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
    ASSERT_NO_FATAL_FAILURE(launch("program-e2e-damaged-secrets.log"));
    EXPECT_TRUE(program.waitFor("is damaged and was not read; it was kept as")) << program.output();
    EXPECT_TRUE(program.waitFor("initFirstRun: the private key is lost; a new key pair is made"));
    ASSERT_TRUE(program.waitFor(logged::kSignInPage)) << program.output();
    click(design::kEmailField);
    type("user@example.com");
    click(design::kPasswordField);
    type("secret");
    const size_t before = program.mark();
    click(design::kSignInButton);
    // The device key of the lost pair counts as absent: the page that asks
    // for the authorisation code written down at the first sign-in opens.
    ASSERT_TRUE(program.waitFor("the device key was made for a lost key pair", before)) << program.output();
    screenshot("program-e2e-damaged-secrets-authorisation-code");
    EXPECT_EQ(program.output().find("privateKey.pem error"), std::string::npos);
    EXPECT_EQ(program.output().find("Auth Code Error"), std::string::npos);
    EXPECT_TRUE(program.running());
}

} // namespace
