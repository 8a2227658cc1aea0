// What a live view costs: the program's camera view playing "Porch", a
// 1920x1080, 25-picture-a-second, about 4 Mbit/s H.264 stream from an RTSP
// camera on loopback (tests/support/rtsp/rtsp_camera.py --clip: GStreamer's
// RTSP server sending a clip made once by gst-launch-1.0, so the server
// only reads and packetises), beside tess_live_bare_loop in the same run: a
// bare loop that reads and decodes the same stream on one thread, uploads
// each picture's three planes and draws them as one quad in a window of
// the program's size. Run in a release build under Xvfb with Mesa's
// software renderer:
//
//     xvfb-run -a -s '-screen 0 1280x1024x24' env LIBGL_ALWAYS_SOFTWARE=1 build-release/bench/tess_live_view_bench
//
// Each side plays kSettle, then is measured over kMeasure:
// - cpu_ms_per_picture: the process's processor time (user and system, all
//   threads, /proc/PID/stat) over the pictures its window showed;
//   core_percent the same time as a share of one core.
// - sent: the pictures the camera sent in the time (its payloader's count).
// - frames: the frames the window showed, counted from outside: the X
//   server's DAMAGE reports on the window (bench/app/window_frames.py).
// - shown: the frames after which a row of pixels across the picture
//   differed from the frame before: new pictures on screen (the clip's
//   rings move in every picture). missed = sent - shown.
// The thread shares of each side go to standard error, and a picture of
// the display after each side's measurement to test-artifacts/. The machine may be
// shared: read the program against the bare loop of the same run (the
// load average is given beside each figure).
//
// And a live view whose stream has stopped against the same view playing:
// "Front door" over the relay (the fake back end's live clip, 320x240, 15
// pictures a second), playing, then with the back end stopped (SIGSTOP)
// and the view waiting under its busy sign. Each side settles kSettle and
// is measured over kMeasure: core_percent as above; main_wakeups_per_s,
// the main thread's context switches a second; frames_per_s, the frames
// the window showed; pixels_per_frame, the window pixels each of them drew
// (the X server's damage rectangles). The stalled side also gives
// vs_playing, its core_percent over the playing side's of the same run.
// Each thread's milliseconds a second go to standard error.
//
//     xvfb-run -a -s '-screen 0 1280x1024x24' env LIBGL_ALWAYS_SOFTWARE=1 \
//         build-release/bench/tess_live_view_bench --benchmark_filter=RelayView
#include "bench/app/ProcessCost.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RtspCamera.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

using tess::Vec2;
using tess::test::ProgramRunner;
using tess::test::ProgramSession;

constexpr auto kSettle = std::chrono::seconds(5);
constexpr auto kMeasure = std::chrono::seconds(30);

constexpr const char* kCameraUser = "admin";
constexpr const char* kCameraPassword = "bench";
constexpr const char* kPath = "/porch";

// 75 s of 1920x1080 at 25 pictures a second, a key picture every 2 s, no
// B-pictures, about 4.1 Mbit/s: a zone plate whose rings move in every
// picture. Made once into the build folder.
std::string clipPath() { return tess::test::buildRoot() + "/bench/live-1080p25.mkv"; }

bool makeClip() {
    struct stat st {};
    if (stat(clipPath().c_str(), &st) == 0 && st.st_size > 0) return true;
    const std::string part = clipPath() + ".part";
    std::fprintf(stderr, "making %s once (about two minutes)\n", clipPath().c_str());
    const bool made = tess::test::runTool(
        {"gst-launch-1.0", "-q", "-e", "videotestsrc", "num-buffers=1875", "pattern=zone-plate", "kt=2", "kx2=8",
         "ky2=8", "!", "video/x-raw,width=1920,height=1080,framerate=25/1,format=I420", "!", "x264enc",
         "bitrate=5200", "speed-preset=veryfast", "key-int-max=50", "bframes=0", "!", "video/x-h264,profile=high",
         "!", "h264parse", "!", "matroskamux", "!", "filesink", "location=" + part});
    return made && std::rename(part.c_str(), clipPath().c_str()) == 0;
}

// The camera, started once for the run.
struct Camera {
    ProgramRunner server;
    uint16_t port = 0;
    bool ok = false;

    // The pictures it has sent so far; -1 when it does not say.
    long long sent() {
        const size_t before = server.mark();
        ::kill(server.pid(), SIGUSR1);
        if (!server.waitFor("pictures sent", before, std::chrono::seconds(5))) return -1;
        const auto lines = server.linesWith("pictures sent", before);
        return lines.empty() ? -1 : std::atoll(lines.back().c_str() + std::string("pictures sent ").size());
    }
    std::string url() const {
        return "rtsp://" + std::string(kCameraUser) + ":" + kCameraPassword + "@127.0.0.1:" + std::to_string(port) +
               kPath;
    }
};

Camera& camera() {
    static Camera made;
    static bool started = false;
    if (!started) {
        started = true;
        if (!makeClip()) return made;
        made.port = tess::test::startRtspCamera(
            made.server, {"--user", kCameraUser, "--password", kCameraPassword, "--path", kPath, "--clip", clipPath()},
            tess::test::artifactPath("live-camera.log"));
        made.ok = made.port != 0;
    }
    return made;
}

// The window's counts of frames and of changed pictures so far.
struct WindowCounts {
    long long frames = -1;
    long long changes = -1;
    long long pixels = -1;
};

WindowCounts windowCounts(ProgramRunner& watcher) {
    const size_t before = watcher.mark();
    ::kill(watcher.pid(), SIGUSR1);
    WindowCounts counts;
    if (!watcher.waitFor("changes", before, std::chrono::seconds(5))) return counts;
    const auto lines = watcher.linesWith("frames ", before);
    if (lines.empty() || std::sscanf(lines.back().c_str(), "frames %lld changes %lld pixels %lld", &counts.frames,
                                     &counts.changes, &counts.pixels) != 3) {
        return WindowCounts();
    }
    return counts;
}

// A row of window pixels across the picture: from x, at height y, width wide.
struct PictureRow {
    int x;
    int y;
    int width;
};

// Watches the window, lets the player settle, then measures it.
void measure(benchmark::State& state, const char* name, pid_t pid, const std::string& window, PictureRow row) {
    ProgramRunner watcher;
    const std::string script = tess::test::sourceRoot() + "/bench/app/window_frames.py";
    if (!watcher.start({"/usr/bin/python3", script, window, std::to_string(row.x), std::to_string(row.y),
                        std::to_string(row.width)},
                       tess::test::artifactPath(std::string("live-") + name + "-frames.log")) ||
        !watcher.waitFor("watching")) {
        state.SkipWithError("the window cannot be watched");
        return;
    }
    std::this_thread::sleep_for(kSettle);
    const WindowCounts firstCounts = windowCounts(watcher);
    const long long firstSent = camera().sent();
    const tess::bench::ThreadTicks firstThreads = tess::bench::threadTicks(pid);
    const long long before = tess::bench::processTicks(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasure);
    const long long after = tess::bench::processTicks(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const tess::bench::ThreadTicks lastThreads = tess::bench::threadTicks(pid);
    const long long lastSent = camera().sent();
    const WindowCounts lastCounts = windowCounts(watcher);
    (void)watcher.stop();
    // The whole display as a person would see it, once the figures are in.
    (void)tess::test::runTool({"import", "-window", "root",
                               tess::test::artifactPath(std::string("live-") + name + "-screen.png")});
    if (before < 0 || after < 0 || firstCounts.frames < 0 || lastCounts.frames < 0 || firstSent < 0 ||
        lastSent < 0) {
        state.SkipWithError("the player, its window's watcher or the camera is gone");
        return;
    }
    const double cpu = tess::bench::ticksToSeconds(after - before);
    const long long shown = lastCounts.changes - firstCounts.changes;
    const long long sent = lastSent - firstSent;
    state.counters["cpu_ms_per_picture"] = shown > 0 ? 1000.0 * cpu / double(shown) : 0.0;
    state.counters["core_percent"] = 100.0 * cpu / wall;
    state.counters["sent"] = double(sent);
    state.counters["frames"] = double(lastCounts.frames - firstCounts.frames);
    state.counters["shown"] = double(shown);
    state.counters["missed"] = double(sent - shown);
    state.counters["load1"] = tess::bench::loadAverage();
    tess::bench::printThreadShares(name, firstThreads, lastThreads, shown > 0 ? double(shown) : 1.0);
}

void BM_BareLiveLoop(benchmark::State& state) {
    for (auto _ : state) {
        if (!camera().ok) {
            state.SkipWithError("the camera did not start (its clip, python3-gi)");
            return;
        }
        ProgramRunner loop;
        const std::string program = tess::test::buildRoot() + "/bench/tess_live_bare_loop";
        if (!loop.start({program, camera().url()}, tess::test::artifactPath("live-bare-loop.log")) ||
            !loop.waitFor("bare live loop window ")) {
            state.SkipWithError("the bare loop did not play");
            return;
        }
        const auto lines = loop.linesWith("bare live loop window ");
        const std::string window = lines.front().substr(lines.front().rfind(' ') + 1);
        // The quad spans the window's width in its middle.
        measure(state, "bare", loop.pid(), window, PictureRow{0, 350, 525});
        (void)loop.stop();
    }
}
BENCHMARK(BM_BareLiveLoop)->Iterations(1)->Unit(benchmark::kSecond);

// "Porch" alone on the account, at the camera's address; the back end
// keeps no key for it, so the sign-in ends on the home page.
std::string accountScript(uint16_t port) {
    return std::string(R"({"authCode":"","cameras":[
    {"id":503,"name":"Porch","type":0,"addr_id":2003,"hub_id":0,"ip_address":"127.0.0.1","rtsp_port":)") +
           std::to_string(port) + R"(,"username":")" + kCameraUser + R"(","password":")" + kCameraPassword +
           R"(","parameters":"{\"videoAddress\":\")" + kPath + R"(\"}"}]})";
}

constexpr const char* kHomeGrid = "111(620.000000,390.000000)";
constexpr const char* kPorchOpened = "VideoPlayView::onEnter camera 503 type 0";
constexpr const char* kStreamOpened = "RTSP URL opened";
const Vec2 kPorchTile(114, 700);

void BM_ProgramLiveView(benchmark::State& state) {
    for (auto _ : state) {
        if (!camera().ok) {
            state.SkipWithError("the camera did not start (its clip, python3-gi)");
            return;
        }
        tess::test::TempHome home;
        ProgramSession session(home);
        const std::string script = home.file("account.json");
        if (!tess::test::writeFile(script, accountScript(camera().port)) ||
            !session.startBackend({"--account", script}, "live-backend.log")) {
            state.SkipWithError("the back end did not start");
            return;
        }
        session.startProgram(false, true, "live-tessaview.log");
        session.signIn(kHomeGrid);
        const size_t before = session.program().mark();
        session.click(kPorchTile);
        if (!session.program().waitFor(kPorchOpened, before) || !session.program().waitFor(kStreamOpened, before)) {
            state.SkipWithError("the camera view did not open the stream");
            return;
        }
        // The picture is fitted into the band under the title bar; the row
        // crosses its middle.
        measure(state, "program", session.program().pid(), session.window(), PictureRow{65, 204, 393});
        session.capture("live-view");
    }
}
BENCHMARK(BM_ProgramLiveView)->Iterations(1)->Unit(benchmark::kSecond);

// ----- A stalled view against a playing one ------------------------------------

namespace relay {
namespace marks = tess::test::marks;
constexpr const char* kFirstKey = "bFirstKey = true";
constexpr const char* kWaiting = "VideoPlayView: no live picture for 3 s: waiting for it";
// The core share of the playing side, for the stalled side's ratio.
double playingCorePercent = 0;
} // namespace relay

// Starts a watcher of the window's frames; false when it cannot watch.
bool watchFrames(ProgramRunner& watcher, const std::string& window, const char* name) {
    const std::string script = tess::test::sourceRoot() + "/bench/app/window_frames.py";
    return watcher.start({"/usr/bin/python3", script, window, "0", "0", "1"},
                         tess::test::artifactPath(std::string("relay-") + name + "-frames.log")) &&
           watcher.waitFor("watching");
}

// What the window drew in each stretch of a long wait, to standard error:
// when its frames grow from the busy sign's box to more.
void reportStretches(ProgramRunner& watcher, const char* name, std::chrono::seconds wait) {
    constexpr auto kStretch = std::chrono::seconds(30);
    WindowCounts before = windowCounts(watcher);
    for (auto waited = std::chrono::seconds(0); waited < wait; waited += kStretch) {
        std::this_thread::sleep_for(std::min<std::chrono::seconds>(kStretch, wait - waited));
        const WindowCounts now = windowCounts(watcher);
        const long long frames = now.frames - before.frames;
        std::fprintf(stderr, "%s: %4lld s into the wait: %lld frames, %.0f pixels a frame\n", name,
                     static_cast<long long>((waited + kStretch).count()), frames,
                     frames > 0 ? double(now.pixels - before.pixels) / double(frames) : 0.0);
        before = now;
    }
}

// Watches the program's window, lets it settle kSettle (or reports the
// stretches of a long wait), then measures it over kMeasure into the
// state's counters; the program's share of a core, or -1 when it or the
// watcher is gone (the state says so).
double measureProgram(benchmark::State& state, ProgramSession& session, const char* name, std::chrono::seconds wait) {
    const pid_t pid = session.program().pid();
    ProgramRunner watcher;
    if (!watchFrames(watcher, session.window(), name)) {
        state.SkipWithError("the window cannot be watched");
        return -1;
    }
    if (wait.count() > 0) {
        reportStretches(watcher, name, wait);
    } else {
        std::this_thread::sleep_for(kSettle);
    }
    const WindowCounts first = windowCounts(watcher);
    const tess::bench::ThreadTicks firstThreads = tess::bench::threadTicks(pid);
    const long long firstWakeUps = tess::bench::threadSwitches(pid, pid);
    const long long firstTicks = tess::bench::processTicks(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasure);
    const long long lastTicks = tess::bench::processTicks(pid);
    const long long lastWakeUps = tess::bench::threadSwitches(pid, pid);
    const tess::bench::ThreadTicks lastThreads = tess::bench::threadTicks(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const WindowCounts last = windowCounts(watcher);
    (void)watcher.stop();
    session.capture(std::string("relay-") + name);
    if (firstTicks < 0 || lastTicks < 0 || firstWakeUps < 0 || lastWakeUps < 0 || first.frames < 0 ||
        last.frames < 0) {
        state.SkipWithError("the program or its window's watcher is gone");
        return -1;
    }
    const double core = 100.0 * tess::bench::ticksToSeconds(lastTicks - firstTicks) / wall;
    const long long frames = last.frames - first.frames;
    state.counters["core_percent"] = core;
    state.counters["main_wakeups_per_s"] = double(lastWakeUps - firstWakeUps) / wall;
    state.counters["frames_per_s"] = double(frames) / wall;
    state.counters["pixels_per_frame"] = frames > 0 ? double(last.pixels - first.pixels) / double(frames) : 0.0;
    state.counters["load1"] = tess::bench::loadAverage();
    tess::bench::printThreadShares(name, firstThreads, lastThreads, wall);
    return core;
}

// Its share of a core over the playing view's of the same run.
void comparedWithPlaying(benchmark::State& state, double core) {
    if (core >= 0 && relay::playingCorePercent > 0) {
        state.counters["vs_playing"] = core / relay::playingCorePercent;
    }
}

void BM_RelayView(benchmark::State& state, const char* name, bool stalled, std::chrono::seconds wait) {
    for (auto _ : state) {
        tess::test::TempHome home;
        ProgramSession session(home);
        if (!session.startBackend({}, std::string("relay-") + name + "-backend.log")) {
            state.SkipWithError("the back end did not start");
            return;
        }
        session.startProgram(false, true, std::string("relay-") + name + ".log");
        session.signInWithCode(ProgramSession::kBackendAuthCode, relay::marks::kHomeGridTwoRows);
        const size_t before = session.program().mark();
        session.click(relay::marks::kFirstTile);
        if (!session.program().waitFor(relay::marks::kFrontDoorOpened, before) ||
            !session.program().waitFor(relay::kFirstKey, before, std::chrono::seconds(30))) {
            state.SkipWithError("the relay view did not play");
            return;
        }
        if (stalled) {
            const size_t stopped = session.program().mark();
            ::kill(session.backend().pid(), SIGSTOP);
            if (!session.program().waitFor(relay::kWaiting, stopped, std::chrono::seconds(30))) {
                ::kill(session.backend().pid(), SIGCONT);
                state.SkipWithError("the view did not wait for its picture");
                return;
            }
        }
        const double core = measureProgram(state, session, name, wait);
        if (stalled) {
            ::kill(session.backend().pid(), SIGCONT);
        }
        if (!stalled) {
            relay::playingCorePercent = core;
        } else {
            comparedWithPlaying(state, core);
        }
    }
}
BENCHMARK_CAPTURE(BM_RelayView, Playing, "playing", false, std::chrono::seconds(0))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RelayView, Stalled, "stalled", true, std::chrono::seconds(0))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
// The same after ten minutes of waiting: past the timeline's and the
// page's slower rounds.
BENCHMARK_CAPTURE(BM_RelayView, StalledTenMinutes, "stalled-10min", true, std::chrono::seconds(600))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The security page while the alarm sounds: the panel armed away, the page
// opened from the side menu, then the alarm set off by the back end (its
// control file's "security alarm"): the page's tile blinks under the alarm
// overlay, whose icon pulses, while the siren plays. Measured as the relay
// views are, against the playing one of the same run.
namespace alarm {
constexpr const char* kScreen = "BaseSceneControl: SecurityLayer page loaded";
constexpr const char* kArmedAway = "SecurityLayer: shows armed_away";
constexpr const char* kAlarm = "SecurityLayer: shows alarm";
constexpr const char* kOverlayShown = "AlarmHelp: the alarm overlay is shown";
const Vec2 kSecurityRow(122, 651); // the side menu's second row
} // namespace alarm

void BM_SecurityPageInAlarm(benchmark::State& state) {
    for (auto _ : state) {
        tess::test::TempHome home;
        ProgramSession session(home);
        const std::string script = home.file("account.json");
        const std::string control = home.file("panel-control.txt");
        if (!tess::test::writeFile(script, R"({"security":{"armLevel":3,"armStatus":0}})") ||
            !tess::test::writeFile(control, "") ||
            !session.startBackend({"--account", script, "--zwave-requests", control}, "security-alarm-backend.log")) {
            state.SkipWithError("the back end did not start");
            return;
        }
        session.startProgram(false, true, "security-alarm.log");
        session.signInWithCode(ProgramSession::kBackendAuthCode, relay::marks::kHomeGridTwoRows);
        const size_t before = session.program().mark();
        session.clickAndWait(relay::marks::kMenuButton, relay::marks::kMenuIn);
        session.clickAndWait(alarm::kSecurityRow, alarm::kScreen);
        if (!session.program().waitFor(alarm::kArmedAway, before) ||
            !session.program().waitFor(relay::marks::kMenuOut, before)) {
            state.SkipWithError("the security page did not open armed");
            return;
        }
        const size_t armed = session.program().mark();
        if (!tess::test::writeFile(control, "security alarm\n") ||
            !session.program().waitFor(alarm::kAlarm, armed, std::chrono::seconds(30)) ||
            !session.program().waitFor(alarm::kOverlayShown, armed)) {
            state.SkipWithError("the alarm did not sound");
            return;
        }
        comparedWithPlaying(state, measureProgram(state, session, "security-alarm", std::chrono::seconds(0)));
    }
}
BENCHMARK(BM_SecurityPageInAlarm)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

// Its own main: the test support's library carries the tests' one.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)camera().server.stop();
    return 0;
}
