// The administrator's user list with a long list from the server: the
// program against the fake back end on loopback, the account scripted with
// 3, 3,000 or 30,000 users (the first is the reference of the same run).
// Each run signs in, opens the list from the side menu and waits until the
// list's reply has reached the page; then it presses the back arrow (or
// Escape) and measures, in wall time and the program's processor time,
// until the home page is loaded in its place. A press the program has not
// taken after kGiveUp counts as not taken (taken 0). The resident memory
// is read just before the press. After the back arrow the list is opened
// once more for its picture at rest (test-artifacts/user-list-<users>.png). Run in a release build under Xvfb with
// Mesa's software renderer:
//
//     xvfb-run -a -s '-screen 0 1280x1024x24' env LIBGL_ALWAYS_SOFTWARE=1 build-release/bench/tess_user_list_bench
//
// The machine may be shared: read the long lists against the three users
// of the same run.
//
// BM_SceneListLeave does the same with the Z-Wave account's scene list of
// 3, 3,000 or 30,000 scenes (the side menu's scenes row), from the list's
// reply reaching the page to the home page.
#include "bench/app/ProcessCost.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/Paths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace std::chrono_literals;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

constexpr auto kGiveUp = 120s;
// The busy overlay swallows every press until the reply has reached the page.
constexpr const char* kListReply = "---------response___FRAME_CMD_USER_LIST{\"status\":1,\"userList\"";

// The signed-in administrator and users - 1 more, administrators and
// users mixed as a server lists them.
std::string accountScript(int users) {
    std::string script = R"({"authCode":"","role":"admin","users":[)";
    for (int i = 0; i < users; ++i) {
        const std::string n = std::to_string(i);
        if (i > 0) script += ",";
        script += R"({"id":)" + std::to_string(1000 + i) + R"(,"first_name":"F)" + n + R"(","last_name":"L)" + n +
                  R"(","role":")" + (i % 7 == 0 ? "admin" : "user") + R"(","username":"u)" + n +
                  R"(","is_activated":1})";
    }
    return script + "]}";
}

long residentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    }
    return -1;
}

enum class Leave { BackArrow, Escape };

void BM_UserListLeave(benchmark::State& state, Leave leave) {
    const int users = static_cast<int>(state.range(0));
    for (auto _ : state) {
        tess::test::TempHome home;
        ProgramSession session(home);
        const std::string script = home.file("account.json");
        if (!tess::test::writeFile(script, accountScript(users)) || !session.startBackend({"--account", script})) {
            state.SkipWithError("the back end did not start");
            return;
        }
        session.startProgram(false, true);
        session.signIn(marks::kHomeGridTwoRows);
        session.clickAndWait(marks::kMenuButton, marks::kMenuIn);
        const size_t opened = session.program().mark();
        session.click(marks::kMenuPeopleRow);
        if (!session.program().waitFor(kListReply, opened, 60s)) {
            state.SkipWithError("the list's reply did not come");
            return;
        }
        // From here the program has the list; the side menu slides out
        // (a press waits for it) and the back arrow or Escape is pressed.
        const pid_t pid = session.program().pid();
        const long long ticksBefore = tess::bench::processTicks(pid);
        const auto replied = std::chrono::steady_clock::now();
        bool taken = session.program().waitFor(marks::kMenuOut, opened, kGiveUp);
        state.counters["resident_mb"] = double(residentMegabytes(pid));
        const auto pressedAt = std::chrono::steady_clock::now();
        if (taken) {
            const size_t pressed = session.program().mark();
            if (leave == Leave::BackArrow) {
                session.click(marks::kBackButton);
            } else {
                session.key("Escape");
            }
            taken = session.program().waitFor(marks::kHomePage, pressed, kGiveUp);
        }
        const auto done = std::chrono::steady_clock::now();
        const long long ticksAfter = tess::bench::processTicks(pid);
        const double wall = std::chrono::duration<double>(done - replied).count();
        state.SetIterationTime(wall);
        state.counters["taken"] = taken ? 1 : 0;
        state.counters["reply_to_home_s"] = wall;
        state.counters["press_to_home_s"] = std::chrono::duration<double>(done - pressedAt).count();
        state.counters["cpu_s"] = tess::bench::ticksToSeconds(ticksAfter - ticksBefore);
        if (taken && leave == Leave::BackArrow) {
            // The list once more, for its picture at rest (not measured).
            session.clickAndWait(marks::kMenuButton, marks::kMenuIn);
            const size_t again = session.program().mark();
            session.click(marks::kMenuPeopleRow);
            if (session.program().waitFor(kListReply, again, kGiveUp)) {
                session.screenshot("user-list-" + std::to_string(users));
            }
        }
        state.counters["load"] = tess::bench::loadAverage();
        state.counters["users"] = users;
    }
}
// The scenes' account: the Z-Wave installation of the tests with scenes
// that can run (an arm level each), as a server lists them.
std::string sceneAccountScript(int scenes) {
    std::ifstream in(tess::test::sourceRoot() + "/tests/support/fakeserver/accounts/zwave.json");
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string list = R"("scenes":[)";
    for (int i = 0; i < scenes; ++i) {
        if (i > 0) list += ",";
        list += R"({"id":)" + std::to_string(5001 + i) + R"(,"name":"Scene )" + std::to_string(i) +
                R"(","parameters":"[{\"operation\":{\"arm_level\":2},\"type\":1}]"})";
    }
    const size_t open = script.find('{');
    return open == std::string::npos ? "" : script.insert(open + 1, list + "],");
}

// The side menu's scenes row (the sixth, rows 100 high with 1-unit lines).
constexpr tess::Vec2 kMenuScenesRow{122, 51 + 2 * 101};
// Logged as the scene list's reply reaches the page, before its rows.
constexpr const char* kSceneListReply = "parameters ==>";
// The home page of the Z-Wave account, its tiles laid out.
constexpr const char* kZWaveHomeGrid = "111(620.000000,1150.000000)";

void BM_SceneListLeave(benchmark::State& state, Leave leave) {
    const int scenes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        tess::test::TempHome home;
        ProgramSession session(home);
        const std::string script = home.file("account.json");
        if (!tess::test::writeFile(script, sceneAccountScript(scenes)) || !session.startBackend({"--account", script})) {
            state.SkipWithError("the back end did not start");
            return;
        }
        session.startProgram(false, true);
        session.signInWithCode(ProgramSession::kBackendAuthCode, kZWaveHomeGrid);
        session.clickAndWait(marks::kMenuButton, marks::kMenuIn);
        const size_t opened = session.program().mark();
        session.click(kMenuScenesRow);
        if (!session.program().waitFor(kSceneListReply, opened, 60s)) {
            state.SkipWithError("the list's reply did not come");
            return;
        }
        const pid_t pid = session.program().pid();
        const long long ticksBefore = tess::bench::processTicks(pid);
        const auto replied = std::chrono::steady_clock::now();
        bool taken = session.program().waitFor(marks::kMenuOut, opened, kGiveUp);
        state.counters["resident_mb"] = double(residentMegabytes(pid));
        const auto pressedAt = std::chrono::steady_clock::now();
        if (taken) {
            const size_t pressed = session.program().mark();
            if (leave == Leave::BackArrow) {
                session.click(marks::kBackButton);
            } else {
                session.key("Escape");
            }
            taken = session.program().waitFor(marks::kHomePage, pressed, kGiveUp);
        }
        const auto done = std::chrono::steady_clock::now();
        const long long ticksAfter = tess::bench::processTicks(pid);
        const double wall = std::chrono::duration<double>(done - replied).count();
        state.SetIterationTime(wall);
        state.counters["taken"] = taken ? 1 : 0;
        state.counters["reply_to_home_s"] = wall;
        state.counters["press_to_home_s"] = std::chrono::duration<double>(done - pressedAt).count();
        state.counters["cpu_s"] = tess::bench::ticksToSeconds(ticksAfter - ticksBefore);
        state.counters["load"] = tess::bench::loadAverage();
        state.counters["scenes"] = scenes;
    }
}

BENCHMARK_CAPTURE(BM_UserListLeave, BackArrow, Leave::BackArrow)
    ->Arg(3)->Arg(3000)->Arg(30000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UserListLeave, Escape, Leave::Escape)
    ->Arg(3)->Arg(3000)->Arg(30000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneListLeave, BackArrow, Leave::BackArrow)
    ->Arg(3)->Arg(3000)->Arg(30000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneListLeave, Escape, Leave::Escape)
    ->Arg(3)->Arg(3000)->Arg(30000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// Its own main: the test support's library carries the tests' one.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
