// What the program costs while nobody touches it: the sign-in page, the
// home page and a camera's settings page, each left alone, against the fake
// back end on loopback, beside three bare GLFW windows of the same size in
// the same run (one clearing and swapping at 60 frames a second, one
// waiting in glfwWaitEvents, one waiting in glfwWaitEventsTimeout of
// 0.1 s). Each figure is the process's processor time (user and system,
// all threads, from /proc/PID/stat) over kMeasure after kSettle, as a
// share of one core (core_percent; run_core_percent the same from the
// threads' run times in nanoseconds, which suit a process at rest better
// than clock ticks), and the main thread's wake-ups a second (its context
// switches); every thread's wake-ups a second go to standard error. Run
// in a release build under Xvfb with Mesa's software renderer:
//
//     xvfb-run -a -s '-screen 0 1280x1024x24' env LIBGL_ALWAYS_SOFTWARE=1 build-release/bench/tess_idle_bench
//
// The machine may be shared: read the pages against the references of the
// same run (the load average is reported beside each figure).
#include "bench/app/ProcessCost.h"
#include "tests/support/DesignSpace.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using tess::bench::residentMegabytes;

using tess::Vec2;
using tess::test::ProgramSession;

constexpr auto kSettle = std::chrono::seconds(5);
constexpr auto kMeasure = std::chrono::seconds(30);

// Two cameras of the service's own make, "Front door" and "Hall camera";
// the tiles of the first row open their camera views.
constexpr const char* kAccount = R"({"authCode":"",
  "cameras":[
    {"id":501,"name":"Front door","type":1,"addr_id":2001,"hub_id":0,
     "parameters":"{\"serial_number\":\"TV1-0501\",\"firmware\":\"002.002.030\",\"is_live\":1,\"ntsc_pal\":2,\"cameraVideoSizes\":[\"1280:720\"],\"video_size\":\"1280:720\"}"},
    {"id":505,"name":"Hall camera","type":1,"addr_id":2005,"hub_id":0,
     "parameters":"{\"serial_number\":\"TV1-0505\",\"firmware\":\"002.002.030\",\"is_live\":1,\"ntsc_pal\":2,\"cameraVideoSizes\":[\"1280:720\"],\"video_size\":\"1280:720\"}"}]})";

constexpr const char* kHomeGrid = "111(620.000000,390.000000)";
constexpr const char* kFrontDoorView = "VideoPlayView::onEnter camera 501 type 1";
constexpr const char* kSettingsList = "CameraSettingView: settings list of camera 501";
const Vec2 kFrontDoorTile(114, 706);
const Vec2 kSettingsButton(590, ProgramSession::designTop() - 35);
const Vec2 kBackButton(52, ProgramSession::designTop() - 35);
constexpr const char* kHomePageLoaded = "BaseSceneControl: Main page loaded";

using tess::bench::loadAverage;
using tess::bench::processTicks;

// Settles, then measures the process over kMeasure; the counters of the
// benchmark carry the share of one core (percent) and the load average.
void measure(benchmark::State& state, const char* name, pid_t pid) {
    std::this_thread::sleep_for(kSettle);
    const auto threadsBefore = tess::bench::threadWakeUps(pid);
    std::map<long, long long> ranBy;
    for (const auto& entry : threadsBefore) ranBy[entry.first] = tess::bench::threadRunNanos(pid, entry.first);
    const long long before = processTicks(pid);
    const long long ranBefore = tess::bench::processRunNanos(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasure);
    const long long after = processTicks(pid);
    const long long ranAfter = tess::bench::processRunNanos(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto threadsAfter = tess::bench::threadWakeUps(pid);
    if (before < 0 || after < 0 || ranBefore < 0 || ranAfter < 0) {
        state.SkipWithError("the process is gone");
        return;
    }
    const double cpu = tess::bench::ticksToSeconds(after - before);
    state.counters["core_percent"] = 100.0 * cpu / wall;
    state.counters["cpu_s"] = cpu;
    // The same from the threads' run times, in nanoseconds.
    state.counters["run_core_percent"] = 100.0 * double(ranAfter - ranBefore) * 1e-9 / wall;
    state.counters["load1"] = loadAverage();
    for (const auto& [id, thread] : threadsAfter) {
        const auto earlier = threadsBefore.find(id);
        if (earlier == threadsBefore.end() || thread.second < 0 || earlier->second.second < 0) continue;
        const double perSecond = double(thread.second - earlier->second.second) / wall;
        if (id == pid) state.counters["main_wakeups_per_s"] = perSecond;
        const long long ran = tess::bench::threadRunNanos(pid, id);
        const double usPerSecond = ran >= 0 && ranBy[id] >= 0 ? double(ran - ranBy[id]) * 1e-3 / wall : -1.0;
        std::fprintf(stderr, "%s thread %-24s %7.1f wake-ups/s %8.1f us/s\n", name,
                     (thread.first + "/" + std::to_string(id)).c_str(), perSecond, usPerSecond);
    }
}

void BM_BareWindow(benchmark::State& state, const char* mode) {
    for (auto _ : state) {
        tess::test::ProgramRunner window;
        const std::string program = tess::test::buildRoot() + "/bench/tess_bare_window";
        if (!window.start({program, mode}, tess::test::artifactPath(std::string("idle-bare") + mode + ".log")) ||
            !window.waitFor("bare window open")) {
            state.SkipWithError("the bare window did not open");
            return;
        }
        measure(state, mode, window.pid());
        state.counters["resident_mb"] = residentMegabytes(window.pid());
        window.stop();
    }
}
BENCHMARK_CAPTURE(BM_BareWindow, Swapping60Hz, "--swap")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_BareWindow, WaitingForEvents, "--wait")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_BareWindow, WaitingTenthOfASecond, "--wait-timeout")->Iterations(1)->Unit(benchmark::kSecond);

enum class Page { SignIn, Home, CameraSettings };

// The back end with the two cameras and the program on it (the secrets in
// the file back end: no keyring is needed), signed in unless `signIn` is
// false; false, the benchmark skipped, when the back end does not start.
bool startSession(benchmark::State& state, tess::test::TempHome& home, ProgramSession& session, bool signIn) {
    const std::string script = home.file("account.json");
    if (!tess::test::writeFile(script, kAccount) || !session.startBackend({"--account", script})) {
        state.SkipWithError("the back end did not start");
        return false;
    }
    session.startProgram(false, true);
    if (signIn) {
        session.signIn(kHomeGrid);
    }
    return true;
}

void BM_ProgramAtRest(benchmark::State& state, Page page) {
    for (auto _ : state) {
        tess::test::TempHome home;
        ProgramSession session(home);
        if (!startSession(state, home, session, page != Page::SignIn)) {
            return;
        }
        if (page == Page::CameraSettings) {
            const size_t before = session.program().mark();
            session.click(kFrontDoorTile);
            if (!session.program().waitFor(kFrontDoorView, before)) {
                state.SkipWithError("the camera view did not open");
                return;
            }
            for (int i = 0; i < 10 && !session.program().waitFor(kSettingsList, before, std::chrono::seconds(3)); ++i) {
                session.click(kSettingsButton);
            }
        }
        const char* name = page == Page::SignIn ? "idle-sign-in" : page == Page::Home ? "idle-home" : "idle-settings";
        measure(state, name, session.program().pid());
        session.capture(name);
    }
}
BENCHMARK_CAPTURE(BM_ProgramAtRest, SignInPage, Page::SignIn)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ProgramAtRest, HomePage, Page::Home)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ProgramAtRest, CameraSettingsPage, Page::CameraSettings)->Iterations(1)->Unit(benchmark::kSecond);

// The home page's resident memory at rest, then while "Front door" plays
// live, then at rest on the home page again after it; the bare window's of
// the same driver is the reference (BM_BareWindow's resident_mb).
void BM_HomePageMemoryAroundOneLiveView(benchmark::State& state) {
    for (auto _ : state) {
        tess::test::TempHome home;
        ProgramSession session(home);
        if (!startSession(state, home, session, true)) {
            return;
        }
        std::this_thread::sleep_for(kSettle);
        const pid_t pid = session.program().pid();
        state.counters["home_before_mb"] = residentMegabytes(pid);
        size_t before = session.program().mark();
        session.click(kFrontDoorTile);
        if (!session.program().waitFor(kFrontDoorView, before)) {
            state.SkipWithError("the camera view did not open");
            return;
        }
        std::this_thread::sleep_for(kSettle);
        state.counters["live_view_mb"] = residentMegabytes(pid);
        before = session.program().mark();
        for (int i = 0; i < 10 && !session.program().waitFor(kHomePageLoaded, before, std::chrono::seconds(3)); ++i) {
            session.click(kBackButton);
        }
        std::this_thread::sleep_for(kSettle);
        state.counters["home_after_mb"] = residentMegabytes(pid);
        session.capture("idle-home-after-live-view");
    }
}
BENCHMARK(BM_HomePageMemoryAroundOneLiveView)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

// Its own main: the test support's library carries the tests' one.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
