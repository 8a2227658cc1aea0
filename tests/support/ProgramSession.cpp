#include "tests/support/ProgramSession.h"

#include "app/shell/AppDelegate.h"
#include "engine/base/DoubleClick.h"
#include "tests/support/DesignSpace.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

namespace tess::test {

namespace {

// The last lines of a log, enough to show what led up to a failure.
std::string tailOf(const std::string& log) {
    constexpr size_t kTailLines = 150;
    size_t start = log.size();
    for (size_t lines = 0; start > 0 && lines <= kTailLines; --start) {
        if (log[start - 1] == '\n') {
            ++lines;
        }
    }
    return log.substr(start);
}

} // namespace

bool captureWindow(unsigned long window, WindowPicture* picture) {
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
                Rgba& pixel = picture->pixels[static_cast<size_t>(image->height - 1 - y) * image->width + x];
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

std::string testArtifactPath(const std::string& name) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return artifactPath(std::string(test != nullptr ? test->name() : "suite") + "-" + name);
}

ProgramSession::ProgramSession(TempHome& testHome) : home(testHome) {}

ProgramSession::~ProgramSession() {
    client.stop();
    server.stop();
    // A sanitizer's report in the program's log fails the test that ran it,
    // also one written at exit or after the last line the test waited for.
    const std::string log = client.output();
    for (const char* report : {"runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer"}) {
        if (log.find(report) != std::string::npos) {
            ADD_FAILURE() << "the program's log holds a sanitizer report (\"" << report << "\")";
            break;
        }
    }
    // A failed program test says what the program and the back end logged:
    // the failure's cause is rarely in the line the test waited for.
    if (::testing::Test::HasFailure()) {
        std::cerr << "---- the program's log (its end) ----\n" << tailOf(client.output()) << "\n"
                  << "---- the back end's log (its end) ----\n" << tailOf(server.output()) << "\n";
    }
}

static_assert(ProgramSession::kWindowWidth == AppDelegate::kWindowWidth &&
                  ProgramSession::kWindowHeight == AppDelegate::kWindowHeight,
              "the program's window size");

Size ProgramSession::windowSize() {
    return Size(kWindowWidth, kWindowHeight);
}

bool ProgramSession::startBackend(const std::vector<std::string>& extraArguments, const std::string& logName) {
    // Ports named beforehand were free when probed; among tests run side by
    // side another process (a client's own end of a connection, say) can
    // take one before the back end binds it. The back end then says so and
    // ends, and is started again on the next two. Ports the system picks
    // (0) cannot be taken so.
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const auto ports = pickPorts();
        registration = ports.first;
        application = ports.second;
        backendArguments = extraArguments;
        if (!server.start(backendCommand(), testArtifactPath(logName))) {
            return false;
        }
        registration = server.waitForPort("listening on 127.0.0.1:");
        application = registration == 0 ? 0 : server.waitForPort("application server on 127.0.0.1:");
        if (registration != 0 && application != 0) {
            return true;
        }
        if (server.output().find("cannot listen on") == std::string::npos) {
            return false;
        }
        (void)server.stop();
    }
    return false;
}

std::vector<std::string> ProgramSession::backendCommand() const {
    std::vector<std::string> argv = {fakeBackendProgramPath(), "--port", std::to_string(registration), "--app-port",
                                     std::to_string(application)};
    argv.insert(argv.end(), backendArguments.begin(), backendArguments.end());
    return argv;
}

bool ProgramSession::restartBackend(const std::string& logName) {
    if (registration == 0 || application == 0) {
        return false;
    }
    (void)server.stop();
    return server.start(backendCommand(), testArtifactPath(logName)) && server.waitFor("application server on");
}

std::string ProgramSession::settingsFolder() const {
    return home.file(".config/Tessaview");
}

std::string ProgramSession::settingsPath() const {
    return settingsFolder() + "/UserDefaults.plist";
}

std::string ProgramSession::settingsPlist(bool showTutorial, bool fileSecrets) const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           std::string(fileSecrets ? "\t<key>SecretStoreBackend</key>\n\t<string>file</string>\n" : "") + "\t<key>" +
           AppDelegate::kRegisterHostSetting + "</key>\n\t<string>127.0.0.1</string>\n" + "\t<key>" +
           AppDelegate::kRegisterAddressSetting + "</key>\n\t<string>127.0.0.1</string>\n" + "\t<key>" +
           AppDelegate::kRegisterPortSetting + "</key>\n\t<integer>" + std::to_string(registration) +
           "</integer>\n" + "\t<key>isShowTutorial</key>\n\t" + (showTutorial ? "<true/>" : "<false/>") +
           "\n</dict>\n</plist>\n";
}

void ProgramSession::startProgram(bool showTutorial, bool fileSecrets, const std::string& logName) {
    std::error_code error;
    std::filesystem::create_directories(settingsFolder(), error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_TRUE(writeFile(settingsPath(), settingsPlist(showTutorial, fileSecrets)));
    ASSERT_NO_FATAL_FAILURE(launch(logName));
    ASSERT_TRUE(client.waitFor(showTutorial ? kTutorial : kSignInPage)) << client.output();
}

void ProgramSession::launch(const std::string& logName) {
    // The program's end is checked for memory errors, not for leaks: the GL
    // driver and fontconfig leave blocks of their own at exit, which the
    // test programs' suppressions cover, but the program has none, and once
    // the window library has unloaded the driver the checker cannot even
    // name its module.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
    std::vector<std::string> argv = programLauncher;
    argv.push_back(clientProgramPath());
    ASSERT_TRUE(client.start(argv, testArtifactPath(logName), {"ASAN_OPTIONS=" + options}));
    ASSERT_TRUE(client.waitFor(kWindowOpen)) << client.output();
    // The log line comes as the window is made; the server may map and
    // name it a moment later, so the search waits for it (bounded).
    const RunResult found = runProgram(
        {"timeout", "60", "xdotool", "search", "--sync", "--name", std::string("^") + AppDelegate::kWindowTitle + "$"});
    windowId = found.output.substr(0, found.output.find('\n'));
    ASSERT_FALSE(windowId.empty()) << client.output();
    // Away from the corner where window tests open theirs, so the pointer
    // moved here never crosses one of them.
    EXPECT_TRUE(runTool({"xdotool", "windowmove", "--sync", windowId, "720", "240"}));
}

void ProgramSession::relaunchInMode(int mode, const std::string& logName) {
    (void)client.stop();
    ASSERT_TRUE(writeFile(home.file(".asoundrc"), "pcm.!default {\n  type hw\n  card \"NoSuchCard\"\n}\n"));
    std::string plist = readFile(settingsPath());
    const std::regex saved("<key>Mode</key>(\\s*)<integer>[0-9]+</integer>");
    ASSERT_TRUE(std::regex_search(plist, saved)) << plist;
    plist = std::regex_replace(plist, saved, "<key>Mode</key>$1<integer>" + std::to_string(mode) + "</integer>");
    ASSERT_TRUE(writeFile(settingsPath(), plist));
    ASSERT_NO_FATAL_FAILURE(launch(logName));
}

bool ProgramSession::submitSignIn(const std::string& email, const std::string& password) {
    click(marks::kEmailField);
    type(email);
    click(marks::kPasswordField);
    type(password);
    // A capture, not a picture at rest: the password field's caret blinks,
    // and an idle program may draw too little between blinks to count as
    // at rest.
    capture("sign-in-filled");
    const size_t before = client.mark();
    click(marks::kSignInButton);
    return client.waitFor(kLoginReply, before);
}

void ProgramSession::signIn(const std::string& homeLine) {
    const size_t before = client.mark();
    ASSERT_TRUE(submitSignIn()) << "the sign-in reply";
    ASSERT_TRUE(client.waitFor(kSecurityCode, before)) << "the security code page";
    screenshot("security-code");
    clickAndWait(marks::kFinishButton, homeLine);
}

void ProgramSession::signInWithCode(const std::string& code, const std::string& homeLine) {
    ASSERT_TRUE(submitSignIn()) << "the sign-in reply";
    screenshot("authorisation-code"); // at rest: the page is up
    click(marks::kCodeField);
    type(code);
    // No picture of the filled field: its caret's blink keeps the window
    // from coming to rest.
    clickAndWait(marks::kSubmitButton, homeLine);
}

void ProgramSession::paceAt(Vec2 at) {
    // Two presses at one place within the double-click time are a double
    // click to the program: its second press reaches nothing that the first
    // brought up. A test's separate clicks on one place come at a person's
    // pace instead; there is no event to wait for, only time.
    constexpr auto kDoubleClickTime =
        std::chrono::milliseconds(static_cast<int>(DoubleClick::kSeconds * 1000) + kPaceMarginMillis);
    const auto now = std::chrono::steady_clock::now();
    if (lastPress && at.getDistance(lastPressAt) <= 2 * DoubleClick::kRadius && now - *lastPress < kDoubleClickTime) {
        std::this_thread::sleep_for(kDoubleClickTime - (now - *lastPress));
    }
}

void ProgramSession::pressedAt(Vec2 at) {
    lastPress = std::chrono::steady_clock::now();
    lastPressAt = at;
}

void ProgramSession::click(Vec2 at) {
    paceAt(at);
    const Vec2 pixel = programWindowPixelOf(at, windowSize());
    EXPECT_TRUE(runTool({"xdotool", "mousemove", "--window", windowId, std::to_string(static_cast<int>(pixel.x)),
                         std::to_string(static_cast<int>(pixel.y)), "click", "1"}));
    pressedAt(at);
}

void ProgramSession::clickAndWait(Vec2 at, const std::string& line) {
    const size_t before = client.mark();
    click(at);
    EXPECT_TRUE(client.waitFor(line, before)) << line;
}

void ProgramSession::type(const std::string& text) {
    // Other tests' windows on the same display may take the keyboard focus
    // whenever they open, so it is taken back first.
    runTool({"xdotool", "windowfocus", "--sync", windowId});
    // xdotool types a line break as a key the display server's map does not
    // hold, which the window library reports as an unknown key: each one is
    // pressed as the Return key instead.
    size_t start = 0;
    while (start <= text.size()) {
        const size_t lineEnd = std::min(text.find('\n', start), text.size());
        if (lineEnd > start) {
            EXPECT_TRUE(runTool(
                {"xdotool", "type", "--window", windowId, "--delay", "30", text.substr(start, lineEnd - start)}));
        }
        if (lineEnd < text.size()) {
            EXPECT_TRUE(runTool({"xdotool", "key", "--window", windowId, "Return"}));
        }
        start = lineEnd + 1;
    }
}

void ProgramSession::key(const std::string& keys) {
    runTool({"xdotool", "windowfocus", "--sync", windowId});
    EXPECT_TRUE(runTool({"xdotool", "key", "--window", windowId, keys}));
}

void ProgramSession::doubleClick(Vec2 at, std::chrono::milliseconds apart) {
    paceAt(at);
    const Vec2 pixel = programWindowPixelOf(at, windowSize());
    EXPECT_TRUE(runTool({"xdotool", "mousemove", "--window", windowId, std::to_string(static_cast<int>(pixel.x)),
                         std::to_string(static_cast<int>(pixel.y)), "click", "--repeat", "2", "--delay",
                         std::to_string(apart.count()), "1"}));
    pressedAt(at);
}

void ProgramSession::wheel(Vec2 at, int notches, std::chrono::milliseconds apart) {
    if (notches == 0) {
        return;
    }
    const Vec2 pixel = programWindowPixelOf(at, windowSize());
    EXPECT_TRUE(runTool({"xdotool", "mousemove", "--window", windowId, std::to_string(static_cast<int>(pixel.x)),
                         std::to_string(static_cast<int>(pixel.y)), "click", "--repeat",
                         std::to_string(std::abs(notches)), "--delay", std::to_string(apart.count()),
                         notches > 0 ? "5" : "4"}));
}

void ProgramSession::pressAndMove(Vec2 from, Vec2 to) {
    paceAt(from);
    auto moveTo = [&](Vec2 at, std::initializer_list<std::string> then) {
        const Vec2 p = programWindowPixelOf(at, windowSize());
        std::vector<std::string> argv = {"xdotool", "mousemove", "--window", windowId,
                                         std::to_string(static_cast<int>(p.x)), std::to_string(static_cast<int>(p.y))};
        argv.insert(argv.end(), then);
        return runTool(argv);
    };
    EXPECT_TRUE(moveTo(from, {"mousedown", "1"}));
    const Vec2 path = to - from;
    const int steps = std::max(1, static_cast<int>(std::ceil(path.length() / kDragStep)));
    for (int step = 1; step <= steps; ++step) {
        moveTo(from + path * (static_cast<float>(step) / static_cast<float>(steps)), {});
        std::this_thread::sleep_for(kDragStepPause);
    }
}

void ProgramSession::release() { EXPECT_TRUE(runTool({"xdotool", "mouseup", "1"})); }

void ProgramSession::drag(Vec2 from, Vec2 to) {
    pressAndMove(from, to);
    release();
}

long long processorTicks(const std::string& statPath) {
    const std::string stat = readFile(statPath);
    const size_t afterName = stat.rfind(')');
    if (afterName == std::string::npos) {
        return -1;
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
    return ticks;
}

std::chrono::milliseconds ProgramSession::programProcessorTime() const {
    const std::string id = std::to_string(client.pid());
    const long long ticks = processorTicks("/proc/" + id + "/task/" + id + "/stat");
    return std::chrono::milliseconds(ticks < 0 ? 0 : ticks * 1000 / sysconf(_SC_CLK_TCK));
}

bool ProgramSession::programWaiting() const {
    // The frame loop's wait: the window library's poll on the display
    // connection and its own wake-up pipe (and more). A main thread asleep
    // anywhere else is not idle: a poll on one descriptor is the display
    // library waiting for the server's reply (to a frame it has not shown
    // yet, under load), a futex a lock or a worker, a nanosleep the pause
    // between two frames drawn.
    const std::string id = std::to_string(client.pid());
    std::istringstream call(readFile("/proc/" + id + "/task/" + id + "/syscall"));
    long number = -1;
    std::string descriptors;
    std::string count;
    if (!(call >> number >> descriptors >> count)) {
        return false; // "running"
    }
#ifdef SYS_poll
    const bool polls = number == SYS_poll || number == SYS_ppoll;
#else
    const bool polls = number == SYS_ppoll;
#endif
    if (!polls) {
        return false;
    }
    return std::strtoul(count.c_str(), nullptr, 16) >= 2;
}

bool ProgramSession::pictureAtRest(WindowPicture* picture) {
    const auto until = std::chrono::steady_clock::now() + kRestDeadline;
    WindowPicture last;
    if (!captureWindow(std::stoul(windowId), &last)) {
        return false;
    }
    auto restingSince = programProcessorTime();
    auto previous = restingSince;
    for (;;) {
        std::this_thread::sleep_for(kRestLook);
        WindowPicture next;
        if (!captureWindow(std::stoul(windowId), &next)) {
            return false;
        }
        const auto now = programProcessorTime();
        const bool same = next == last;
        const bool quiet = same && programWaiting() && now - previous < kQuietProcessorTime;
        previous = now;
        if (!same) {
            restingSince = now;
        }
        last = std::move(next);
        const bool resting = now - restingSince >= kRestProcessorTime || quiet;
        if (resting || std::chrono::steady_clock::now() >= until) {
            *picture = std::move(last);
            return resting;
        }
    }
}

std::string ProgramSession::screenshot(const std::string& name) {
    const std::string path = testArtifactPath(name + ".png");
    WindowPicture picture;
    EXPECT_TRUE(pictureAtRest(&picture)) << name << ": the window never came to rest";
    EXPECT_TRUE(writePNG(path, picture.width, picture.height, picture.pixels)) << name;
    return path;
}

std::string ProgramSession::capture(const std::string& name) {
    const std::string path = testArtifactPath(name + ".png");
    WindowPicture picture;
    EXPECT_TRUE(captureWindow(std::stoul(windowId), &picture)) << name;
    EXPECT_TRUE(writePNG(path, picture.width, picture.height, picture.pixels)) << name;
    return path;
}

bool ProgramSession::showsAgain(const std::string& reference, const std::string& name) {
    return waitForPicture(reference, name, false);
}

bool ProgramSession::showsOtherThan(const std::string& reference, const std::string& name) {
    return waitForPicture(reference, name, true);
}

bool ProgramSession::waitForPicture(const std::string& reference, const std::string& name, bool other) {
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

bool ProgramSession::differ(const std::string& a, const std::string& b) {
    const RunResult result = runProgram({"compare", "-metric", "AE", a, b, "null:"});
    return result.exitCode == 1;
}

bool ProgramSession::look(WindowPicture* picture) {
    return captureWindow(std::stoul(windowId), picture);
}

std::string ProgramSession::keep(const WindowPicture& picture, const std::string& name) {
    const std::string path = testArtifactPath(name + ".png");
    EXPECT_TRUE(writePNG(path, picture.width, picture.height, picture.pixels)) << name;
    return path;
}

namespace {

// The greys of a rectangle of a picture, handed one by one to `take`; false
// when the rectangle is empty or not wholly inside the picture.
template <typename Take>
bool eachGrey(const WindowPicture& picture, int x, int y, int width, int height, Take take) {
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > picture.width || y + height > picture.height ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
        return false;
    }
    for (int row = y; row < y + height; ++row) {
        const Rgba* line = &picture.pixels[static_cast<size_t>(picture.height - 1 - row) * picture.width];
        for (int column = x; column < x + width; ++column) {
            const Rgba& pixel = line[column];
            take((0.212656 * pixel.r + 0.715158 * pixel.g + 0.072186 * pixel.b) / 255.0);
        }
    }
    return true;
}

} // namespace

double ProgramSession::brightest(const WindowPicture& picture, int x, int y, int width, int height) {
    double most = 0;
    return eachGrey(picture, x, y, width, height, [&](double grey) { most = std::max(most, grey); }) ? most : -1.0;
}

double ProgramSession::meanGrey(const WindowPicture& picture, int x, int y, int width, int height) {
    double sum = 0;
    return eachGrey(picture, x, y, width, height, [&](double grey) { sum += grey; })
               ? sum / (static_cast<double>(width) * height)
               : -1.0;
}

std::string ProgramSession::brightBox(const WindowPicture& picture, int x, int y, int width, int height,
                                      double threshold) {
    std::vector<uint8_t> bright;
    if (!eachGrey(picture, x, y, width, height, [&](double grey) { bright.push_back(grey > threshold); })) {
        return std::string();
    }
    // The box of the pixels on the other side of the threshold from the
    // top-left one.
    const uint8_t corner = bright[0];
    int left = width;
    int top = height;
    int right = -1;
    int bottom = -1;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (bright[static_cast<size_t>(row) * width + column] != corner) {
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
    }
    if (right < 0) {
        return "0x0+0+0";
    }
    return std::to_string(right - left + 1) + "x" + std::to_string(bottom - top + 1) + "+" + std::to_string(left) +
           "+" + std::to_string(top);
}

double ProgramSession::brightest(const std::string& shot, int x, int y, int width, int height) {
    const RunResult result =
        runProgram({"convert", shot, "-crop",
                    std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                        std::to_string(y),
                    "+repage", "-colorspace", "gray", "-format", "%[fx:maxima]", "info:"});
    return result.exitCode == 0 ? std::atof(result.output.c_str()) : -1.0;
}

std::string ProgramSession::brightBox(const std::string& shot, int x, int y, int width, int height,
                                      double threshold) {
    const RunResult result = runProgram(
        {"convert", shot, "-crop",
         std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y),
         "+repage", "-colorspace", "gray", "-threshold", std::to_string(threshold * 100) + "%", "-format", "%@",
         "info:"});
    return result.exitCode == 0 ? result.output : std::string();
}

} // namespace tess::test
