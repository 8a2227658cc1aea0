// The program as a user runs it: ./tessaview started as its own process
// against the fake back end (the tess-fake-backend program) on loopback,
// pointed there by the registration-server settings, and driven through
// its real window with xdotool: the first screen, the e-mail sign-in, the
// device authorisation, the home page, the side menu and its pages. Every
// step leaves a screenshot in test-artifacts/, and the program's log tells
// what it did.
#include "app/shell/AppDelegate.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using tess::test::artifactPath;
using tess::test::buildRoot;
using tess::test::readFile;
using tess::test::runProgram;
using tess::test::runTool;

// A loopback port that was free a moment ago.
uint16_t freePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(probe);
    return port;
}

// The window's pixels as a PNG, read with XGetImage (through the X library
// loaded at run time). ImageMagick's import holds the whole X server while
// it reads, which stalls every other window test on the same display.
bool captureWindow(unsigned long window, const std::string& path) {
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
    bool written = false;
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
        std::vector<tess::test::Rgba> pixels(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const unsigned long value = XGetPixel(image, x, y);
                tess::test::Rgba& pixel = pixels[static_cast<size_t>(image->height - 1 - y) * image->width + x];
                pixel.r = static_cast<uint8_t>((value & image->red_mask) >> redShift);
                pixel.g = static_cast<uint8_t>((value & image->green_mask) >> greenShift);
                pixel.b = static_cast<uint8_t>((value & image->blue_mask) >> blueShift);
                pixel.a = 255;
            }
        }
        written = tess::test::writePNG(path, image->width, image->height, pixels);
        XDestroyImage(image);
    }
    closeDisplay(display);
    return written;
}

// A program of the build run in the background, its standard output and
// error going to a file.
class Background {
public:
    bool start(const std::vector<std::string>& argv, const std::string& outputPath) {
        logPath = outputPath;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<std::string> copy = argv;
        std::vector<char*> raw;
        for (std::string& argument : copy) {
            raw.push_back(argument.data());
        }
        raw.push_back(nullptr);
        const bool spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!spawned) {
            pid = -1;
        }
        return spawned;
    }
    // Waits up to `seconds` for the text in the output; true when it came.
    bool waitFor(const std::string& text, double seconds) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (output().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return output().find(text) != std::string::npos;
    }
    // Waits up to `seconds` for the text to stand more than `than` times.
    bool waitForMore(const std::string& text, size_t than, double seconds) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (count(text) <= than && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return count(text) > than;
    }
    size_t count(const std::string& text) const {
        const std::string all = output();
        size_t found = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
            ++found;
        }
        return found;
    }
    std::string output() const { return readFile(logPath); }
    bool running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~Background() { stop(); }

private:
    pid_t pid = -1;
    std::string logPath;
};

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

class ProgramE2ETest : public tess::test::TempHomeTest {
protected:
    static constexpr float kWindowWidth = 525;
    static constexpr float kWindowHeight = 700;
    // Rows of the side menu scrolled to its end, in window pixels.
    static constexpr int kSettingsRowY = 330;
    static constexpr int kAboutRowY = 577;
    // The home page's grid of five tiles in two rows of three: the
    // account's cameras "Front door" and "Garage" and its hub "Hall hub",
    // then chat and tutorial.
    static constexpr const char* kHomeGrid = "111(620.000000,390.000000)";
    // Tile centres in window pixels: columns at 99, 262, 426; rows at 125, 281.
    static constexpr int kTutorialTileX = 262;
    static constexpr int kTutorialTileY = 281;

    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        registrationPort = freePort();
        applicationPort = freePort();
        ASSERT_NE(registrationPort, 0);
        ASSERT_NE(applicationPort, applicationPort == registrationPort ? applicationPort : 0);
        ASSERT_TRUE(backend.start({buildRoot() + "/tests/support/fakeserver/tess-fake-backend", "--port",
                                   std::to_string(registrationPort), "--app-port", std::to_string(applicationPort)},
                                  artifactPath("program-e2e-backend.log")));
        ASSERT_TRUE(backend.waitFor("application server on", 10)) << backend.output();
    }

    void startProgram(bool showTutorial) {
        const std::string folder = home.file(".config/Tessaview");
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        ASSERT_FALSE(error) << error.message();
        std::string plist = settingsPlist(registrationPort);
        if (showTutorial) {
            plist.replace(plist.find("<false/>"), 8, "<true/>");
        }
        ASSERT_TRUE(tess::test::writeFile(folder + "/UserDefaults.plist", plist));
        ASSERT_TRUE(program.start({buildRoot() + "/tessaview"}, artifactPath("program-e2e-tessaview.log")));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (window.empty() && std::chrono::steady_clock::now() < until) {
            const tess::test::RunResult found = runProgram({"xdotool", "search", "--name", "^Velloria$"});
            window = found.output.substr(0, found.output.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ASSERT_FALSE(window.empty()) << program.output();
        // Away from the corner where the other window tests open theirs, so
        // the pointer moved here never crosses one of them.
        EXPECT_TRUE(runTool({"xdotool", "windowmove", window, "720", "240"}));
        settle(3.0);
    }

    static void settle(double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    // A left click at a point of the window, in window pixels.
    void click(int x, int y, double settleSeconds = 1.0) {
        EXPECT_TRUE(runTool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
                             "click", "1"}));
        settle(settleSeconds);
    }
    // A click at a point given in the program's design units.
    void clickDesign(float x, float y, double settleSeconds = 1.0) {
        click(static_cast<int>(x * kWindowWidth / 640.0f),
              static_cast<int>((853.333f - y) * kWindowHeight / 853.333f), settleSeconds);
    }
    // Typed into the window: other tests' windows on the same display may
    // take the keyboard focus whenever they open, so it is taken back first.
    void type(const std::string& text) {
        runTool({"xdotool", "windowfocus", "--sync", window});
        EXPECT_TRUE(runTool({"xdotool", "type", "--window", window, "--delay", "30", text}));
        settle(0.3);
    }
    // Scrolls the open side menu to its end: two drags up, each longer than
    // the part out of sight, then time for the list to come to rest there.
    void scrollMenuToEnd() {
        dragUp(120, 650, 50);
        dragUp(120, 650, 50);
        settle(1.0);
    }
    // A drag straight up the window (scrolls a list down).
    void dragUp(int x, int fromY, int toY) {
        EXPECT_TRUE(runTool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(fromY),
                             "mousedown", "1"}));
        for (int y = fromY; y >= toY; y -= 40) {
            runTool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)});
            settle(0.05);
        }
        EXPECT_TRUE(runTool({"xdotool", "mouseup", "1"}));
        settle(1.5);
    }
    std::string screenshot(const std::string& name) {
        const std::string path = artifactPath(name + ".png");
        EXPECT_TRUE(captureWindow(std::stoul(window), path)) << name;
        return path;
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
        click(262, 293, 0.5);
        type("user@example.com");
        click(262, 355, 0.5);
        type("secret");
        screenshot("program-e2e-02-sign-in-filled");
        click(377, 433, 0.5);
        ASSERT_TRUE(program.waitFor("FRAME_CMD_USER_LOGIN", 20)) << "the sign-in request";
        settle(4.0);
        screenshot("program-e2e-03-authorization");
        click(378, 648, 0.5); // "Finish" under the security code
        ASSERT_TRUE(program.waitFor(kHomeGrid, 20)) << "the home page's grid";
        settle(1.0);
    }

    uint16_t registrationPort = 0;
    uint16_t applicationPort = 0;
    Background backend;
    Background program;
    std::string window;
};

TEST_F(ProgramE2ETest, FirstStartShowsTheTutorialInTheVelloriaWindow) {
    startProgram(true);
    const std::string shot = screenshot("program-e2e-01-first-start");
    const tess::test::RunResult size = runProgram({"identify", "-format", "%wx%h", shot});
    EXPECT_EQ(size.output, "525x700");
    EXPECT_TRUE(program.waitFor("SRCADDRID 0", 1));
    EXPECT_TRUE(program.waitFor("FRAME_CMD_GET_ADDR_ID", 10)) << "the registration server is the first target";
    EXPECT_EQ(program.output().find("no first scene is registered"), std::string::npos);
    EXPECT_TRUE(program.running());
}

TEST_F(ProgramE2ETest, ViewerSignsInAndWalksThroughTheMenu) {
    const std::string grid = kHomeGrid;
    startProgram(false);
    screenshot("program-e2e-01-sign-in");
    signIn();
    const std::string homeShot = screenshot("program-e2e-04-home");
    // The account's cameras and hub are tiles, not the lone "add camera" tile.
    EXPECT_EQ(program.count("111("), program.count(grid)) << "every home page built has the account's tiles";
    EXPECT_TRUE(program.waitFor("Front door", 1)) << "the cameras arrived with the sign-in";
    // The home page logs the latest-news reply it was answered with.
    EXPECT_TRUE(program.waitFor("{\"list\":[],\"status\":1,\"type\":\"latest\"}", 10)) << "the news reply";

    // The menu button slides the side menu in.
    click(30, 32, 1.5);
    const std::string menuShot = screenshot("program-e2e-05-menu");
    EXPECT_TRUE(differ(homeShot, menuShot));

    // "Home" builds a new home page and closes the menu.
    size_t grids = program.count(grid);
    click(100, 84, 0.5);
    EXPECT_TRUE(program.waitForMore(grid, grids, 10));
    settle(1.0);
    EXPECT_FALSE(differ(homeShot, screenshot("program-e2e-06-home-again"))) << "the home page, menu closed";

    // "About", in the lower part of the menu, and its back button.
    click(30, 32, 1.5);
    scrollMenuToEnd();
    screenshot("program-e2e-07-menu-scrolled");
    click(110, kAboutRowY, 1.5);
    EXPECT_TRUE(differ(homeShot, screenshot("program-e2e-08-about")));
    grids = program.count(grid);
    click(43, 32, 0.5);
    EXPECT_TRUE(program.waitForMore(grid, grids, 10)) << "back opens a fresh home page";
    settle(1.0);
    EXPECT_FALSE(differ(homeShot, screenshot("program-e2e-09-about-back")));

    // The tutorial tile opens the picture tutorial in the middle pane.
    click(kTutorialTileX, kTutorialTileY, 2.0);
    EXPECT_TRUE(differ(homeShot, screenshot("program-e2e-10-tutorial")));
    grids = program.count(grid);
    click(443, 667, 0.5); // "Skip": the tutorial opened from the menu ends on a new home page
    EXPECT_TRUE(program.waitForMore(grid, grids, 10));
    settle(1.0);
    screenshot("program-e2e-11-tutorial-skipped");

    // "Settings" asks the server for the time zone.
    click(30, 32, 1.5);
    scrollMenuToEnd();
    click(110, kSettingsRowY, 1.5);
    EXPECT_TRUE(program.waitFor("cmd=53", 5)) << "the time-zone request";
    settle(1.0);
    const std::string settingsShot = screenshot("program-e2e-12-settings");
    // The rows are built from the server's answer: its time zone ("UTC",
    // grey on the dark page) stands at the right of the first row.
    EXPECT_GT(brightest(settingsShot, 414, 93, 50, 26), 0.25) << "the time zone from the server's reply";
    EXPECT_LT(brightest(settingsShot, 414, 400, 50, 26), 0.25) << "an empty part of the page";
    EXPECT_TRUE(program.running());
}

} // namespace
