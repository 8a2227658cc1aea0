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
// reply reaching the page to the home page. Either list presses only once
// the side menu is out and no busy overlay is left.
//
// BM_ScheduleListLeave: a camera of 3, 3,000 or 30,000 recording schedules
// (the store has them from the sign-in); from the press on the settings
// page's schedule row to the list shown, then from the back arrow (or
// Escape) to the settings page in its place.
//
// BM_ZWaveHome: the Z-Wave account with 11 (its own) or 3,000 devices
// (switches, dimmers, lights and thermostats, every hundredth a lock):
// from the sign-in to the home page's grid laid out, then from a press of
// the menu button to the side menu in. 30,000 such devices make a sign-in
// reply of about 30 MB, past the 4 MiB the link takes in a frame: the
// sign-in never completes, whatever the page would do with them.
//
// BM_TriggerDeviceList: the same account of 11, 300 or 3,000 devices; a new
// trigger's editor opened from the side menu's trigger list, then from the
// press on its Condition row to the device pick list on the scene (its log
// line), in wall time and the program's processor time.
//
// BM_TriggerSceneList: the Z-Wave account with 3 or 3,000 scenes; a new
// trigger's editor, its Scene row pressed and the cell's pick list whole
// (a list of more than 50 is given its entries 20 a frame). Then the wheel
// over the list, Wheel: 200 notches 30 ms apart, as a person turns it;
// SpinToEnd: past the end of 3,000 rows, 1 ms apart. A press on the row
// under the pointer (Wheel) or the last row (SpinToEnd) follows the last
// notch, so the time from the first notch to the press taken (its log line)
// is the time the program took the notches in; row_picked says where the
// list had gone, cpu_s what the program spent meanwhile.
#include "bench/app/ProcessCost.h"
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/Paths.h"
#include "engine/ui/UIScrollView.h"

#include <benchmark/benchmark.h>

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <iterator>
#include <map>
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

enum class Leave { BackArrow, Escape };

// From the list's reply reaching the page (the list opened at the mark
// `opened`): the side menu slides out and the page's busy overlays go (a
// press waits for both: an overlay takes every touch, and the scene list
// asks for its scenes and its triggers under one overlay each, the second
// answer sometimes a drain or more after the first), the back arrow or
// Escape is pressed, and the home page comes in the list's place. The
// iteration's time and the counters of that; whether the press was taken.
bool measureLeavingToHome(benchmark::State& state, ProgramSession& session, Leave leave, size_t opened) {
    const pid_t pid = session.program().pid();
    const long long ticksBefore = tess::bench::processTicks(pid);
    const auto replied = std::chrono::steady_clock::now();
    bool taken = session.program().waitFor(marks::kMenuOut, opened, kGiveUp) &&
                 session.program().waitFor(marks::kUncovered, opened, kGiveUp);
    state.counters["resident_mb"] = tess::bench::residentMegabytes(pid);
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
    return taken;
}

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
        const bool taken = measureLeavingToHome(state, session, leave, opened);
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
// The notches a person gives the trigger editor's Scene list at a time.
constexpr int kSceneListNotches = 200;

// The back end with the scenes' account of that many scenes, the program
// signed in and its side menu out; false (the benchmark told) when the back
// end did not start.
bool startSceneAccount(benchmark::State& state, tess::test::TempHome& home, ProgramSession& session, int scenes) {
    const std::string script = home.file("account.json");
    if (!tess::test::writeFile(script, sceneAccountScript(scenes)) || !session.startBackend({"--account", script})) {
        state.SkipWithError("the back end did not start");
        return false;
    }
    session.startProgram(false, true);
    session.signInWithCode(ProgramSession::kBackendAuthCode, kZWaveHomeGrid);
    session.clickAndWait(marks::kMenuButton, marks::kMenuIn);
    return true;
}

void BM_SceneListLeave(benchmark::State& state, Leave leave) {
    const int scenes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        tess::test::TempHome home;
        ProgramSession session(home);
        if (!startSceneAccount(state, home, session, scenes)) {
            return;
        }
        const size_t opened = session.program().mark();
        session.click(kMenuScenesRow);
        if (!session.program().waitFor(kSceneListReply, opened, 60s)) {
            state.SkipWithError("the list's reply did not come");
            return;
        }
        (void)measureLeavingToHome(state, session, leave, opened);
        state.counters["load"] = tess::bench::loadAverage();
        state.counters["scenes"] = scenes;
    }
}

// ----- The schedule list -------------------------------------------------------

// One camera of the service's own make with that many schedules.
std::string scheduleAccountScript(int schedules) {
    std::string script = R"({"authCode":"","cameras":[{"id":501,"name":"Front door","type":1,"addr_id":2001,)"
                         R"("hub_id":0,"parameters":"{\"serial_number\":\"TV1-0501\",\"firmware\":\"002.002.030\",)"
                         R"(\"is_live\":1,\"ntsc_pal\":2}"}],"schedules":[)";
    for (int i = 0; i < schedules; ++i) {
        if (i > 0) script += ",";
        const int hour = i % 23;
        char range[32];
        std::snprintf(range, sizeof range, "%02d:00 - %02d:00", hour, hour + 1);
        char from[8];
        char to[8];
        std::snprintf(from, sizeof from, "%02d00", hour);
        std::snprintf(to, sizeof to, "%02d00", hour + 1);
        script += R"({"id":)" + std::to_string(1000 + i) + R"(,"account_id":42,"camera_id":501,"from":")" + from +
                  R"(","to":")" + to + R"(","name":")" + range + R"(
MON,TUE,WEB,THU,FRI","schedule_mask":32799})";
    }
    return script + "]}";
}

// A click given again until its line comes (a page still sliding in does
// not take it); false when it never does.
bool clickUntil(ProgramSession& session, tess::Vec2 at, const std::string& line, int tries = 10) {
    const size_t before = session.program().mark();
    for (int i = 0; i < tries; ++i) {
        session.click(at);
        if (session.program().waitFor(line, before, 3s)) return true;
    }
    return false;
}

void BM_ScheduleListLeave(benchmark::State& state, Leave leave) {
    const int schedules = static_cast<int>(state.range(0));
    const std::string listShown = "SchedulesList: camera 501 shows " + std::to_string(schedules) + " schedules";
    const std::string settingsPage = marks::pageLoaded("CameraSettingView");
    for (auto _ : state) {
        tess::test::TempHome home;
        ProgramSession session(home);
        const std::string script = home.file("account.json");
        if (!tess::test::writeFile(script, scheduleAccountScript(schedules)) ||
            !session.startBackend({"--account", script})) {
            state.SkipWithError("the back end did not start");
            return;
        }
        session.startProgram(false, true);
        session.signIn(marks::kHomeGridTwoRows);
        if (!clickUntil(session, marks::kFirstTile, marks::kFrontDoorOpened) ||
            !clickUntil(session, marks::kCameraSettingsButton, settingsPage) ||
            !session.program().waitFor(marks::settingsListOf(501), 0, 60s)) {
            state.SkipWithError("the camera's settings did not open");
            return;
        }
        // The settings list dragged up: its schedule row.
        settingstest::dragAndStop(session, tess::Vec2(320, 150), tess::Vec2(320, 750));
        const pid_t pid = session.program().pid();
        const long long ticksBefore = tess::bench::processTicks(pid);
        const auto pressed = std::chrono::steady_clock::now();
        const size_t opened = session.program().mark();
        session.click(tess::Vec2(320, 262));
        bool taken = session.program().waitFor(listShown, opened, kGiveUp);
        const auto shown = std::chrono::steady_clock::now();
        state.counters["resident_mb"] = tess::bench::residentMegabytes(pid);
        if (taken) {
            // The list has slid in when its page is loaded (a press waits for it).
            taken = session.program().waitFor(marks::pageLoaded("SchedulesList"), opened, kGiveUp);
        }
        const auto backAt = std::chrono::steady_clock::now();
        if (taken) {
            const size_t back = session.program().mark();
            if (leave == Leave::BackArrow) {
                session.click(marks::kBackButton);
            } else {
                session.key("Escape");
            }
            taken = session.program().waitFor(settingsPage, back, kGiveUp);
        }
        const auto done = std::chrono::steady_clock::now();
        const long long ticksAfter = tess::bench::processTicks(pid);
        const double wall = std::chrono::duration<double>(done - pressed).count();
        state.SetIterationTime(wall);
        state.counters["taken"] = taken ? 1 : 0;
        state.counters["press_to_list_s"] = std::chrono::duration<double>(shown - pressed).count();
        state.counters["back_to_settings_s"] = std::chrono::duration<double>(done - backAt).count();
        state.counters["cpu_s"] = tess::bench::ticksToSeconds(ticksAfter - ticksBefore);
        state.counters["load"] = tess::bench::loadAverage();
        state.counters["schedules"] = schedules;
    }
}

// ----- The home page's Z-Wave tiles ---------------------------------------------

// The Z-Wave account of the tests, its devices made from its switch,
// dimmer, light and thermostat (every hundredth from its lock) when more
// are asked for: each its own id and name, on the same hub.
std::string zwaveAccountScript(int devices) {
    std::ifstream in(tess::test::sourceRoot() + "/tests/support/fakeserver/accounts/zwave.json");
    Json::Value script;
    std::string errors;
    Json::CharReaderBuilder reader;
    if (!Json::parseFromStream(reader, in, &script, &errors)) return "";
    Json::Value& listed = script["zwave"]["devices"];
    if (devices == static_cast<int>(listed.size())) return Json::writeString(Json::StreamWriterBuilder(), script);
    std::map<int, Json::Value> byId;
    for (const Json::Value& device : listed) byId[device["id"].asInt()] = device;
    const int plain[] = {7001, 7002, 7003, 7006};
    Json::Value made(Json::arrayValue);
    for (int i = 0; i < devices; ++i) {
        Json::Value device = byId[i % 100 == 0 ? 7005 : plain[i % 4]];
        device["id"] = 20000 + i;
        device["name"] = "Device " + std::to_string(i);
        made.append(device);
    }
    listed = made;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, script);
}

// The back end with the Z-Wave account of that many devices, and the
// program started; false (the benchmark told) when the back end did not.
bool startZWaveAccount(benchmark::State& state, tess::test::TempHome& home, ProgramSession& session, int devices) {
    const std::string script = home.file("account.json");
    const std::string text = zwaveAccountScript(devices);
    if (text.empty() || !tess::test::writeFile(script, text) || !session.startBackend({"--account", script})) {
        state.SkipWithError("the back end did not start");
        return false;
    }
    session.startProgram(false, true);
    return true;
}

void BM_ZWaveHome(benchmark::State& state) {
    const int devices = static_cast<int>(state.range(0));
    for (auto _ : state) {
        tess::test::TempHome home;
        ProgramSession session(home);
        if (!startZWaveAccount(state, home, session, devices)) {
            return;
        }
        // From the sign-in's start; a grid later than its wait still counts
        // up to kGiveUp.
        const size_t before = session.program().mark();
        const auto started = std::chrono::steady_clock::now();
        session.signInWithCode(ProgramSession::kBackendAuthCode, "111(620.000000,");
        const bool laid = session.program().waitFor("111(620.000000,", before, kGiveUp);
        const auto laidOut = std::chrono::steady_clock::now();
        const pid_t pid = session.program().pid();
        state.counters["resident_mb"] = tess::bench::residentMegabytes(pid);
        const long long ticksBefore = tess::bench::processTicks(pid);
        const auto pressedAt = std::chrono::steady_clock::now();
        const size_t pressed = session.program().mark();
        session.click(marks::kMenuButton);
        const bool taken = session.program().waitFor(marks::kMenuIn, pressed, kGiveUp);
        const auto done = std::chrono::steady_clock::now();
        const long long ticksAfter = tess::bench::processTicks(pid);
        state.SetIterationTime(std::chrono::duration<double>(done - started).count());
        state.counters["laid_out"] = laid ? 1 : 0;
        state.counters["taken"] = taken ? 1 : 0;
        state.counters["sign_in_to_grid_s"] = std::chrono::duration<double>(laidOut - started).count();
        state.counters["press_to_menu_s"] = std::chrono::duration<double>(done - pressedAt).count();
        state.counters["menu_cpu_s"] = tess::bench::ticksToSeconds(ticksAfter - ticksBefore);
        state.counters["load"] = tess::bench::loadAverage();
        state.counters["devices"] = devices;
    }
}

// From the side menu out: the trigger list (its row of the menu), then a
// new trigger's editor (the list's "+") with its scenes read, the line
// `scenes` logged; the mark the editor was asked at, or npos (the
// benchmark told) when either did not open.
size_t openNewTrigger(benchmark::State& state, ProgramSession& session, const std::string& scenes) {
    const tess::Vec2 triggerRow(122, 51 + 101);
    const tess::Vec2 addButton(570, marks::kTopBarY);
    if (!clickUntil(session, triggerRow, marks::pageLoaded("Trigger"))) {
        state.SkipWithError("the trigger list did not open");
        return std::string::npos;
    }
    const size_t listed = session.program().mark();
    if (!clickUntil(session, addButton, "TriggerEditLayout: shown") ||
        !session.program().waitFor(scenes, listed, 60s)) {
        state.SkipWithError("the trigger editor did not open");
        return std::string::npos;
    }
    return listed;
}

void BM_TriggerDeviceList(benchmark::State& state) {
    const int devices = static_cast<int>(state.range(0));
    // The new trigger's Condition row (under the name and activation rows of 100).
    const tess::Vec2 conditionRow(320, marks::kTop - marks::kTitleBarHeight - 250);
    for (auto _ : state) {
        tess::test::TempHome home;
        ProgramSession session(home);
        if (!startZWaveAccount(state, home, session, devices)) {
            return;
        }
        session.signInWithCode(ProgramSession::kBackendAuthCode, "111(620.000000,");
        session.clickAndWait(marks::kMenuButton, marks::kMenuIn);
        if (openNewTrigger(state, session, "scenes to pick") == std::string::npos) {
            return;
        }
        const pid_t pid = session.program().pid();
        const long long ticksBefore = tess::bench::processTicks(pid);
        const size_t pressed = session.program().mark();
        const auto pressedAt = std::chrono::steady_clock::now();
        session.click(conditionRow);
        const bool shown = session.program().waitFor("scenes: pick list TriggerList", pressed, kGiveUp);
        const auto done = std::chrono::steady_clock::now();
        const long long ticksAfter = tess::bench::processTicks(pid);
        state.SetIterationTime(std::chrono::duration<double>(done - pressedAt).count());
        state.counters["shown"] = shown ? 1 : 0;
        state.counters["cpu_s"] = tess::bench::ticksToSeconds(ticksAfter - ticksBefore);
        state.counters["resident_mb"] = tess::bench::residentMegabytes(pid);
        state.counters["load"] = tess::bench::loadAverage();
        state.counters["devices"] = devices;
    }
}

// ----- The trigger editor's Scene list -----------------------------------------

enum class Scroll { Wheel, SpinToEnd };

// The pick list of n rows (70 high) as the design window centres it: its
// height, capped at the window less 80; the point of its middle, and of its
// last row once the list is at its end.
constexpr float kPickRowHeight = 70;
constexpr float kPickListMaxHeight = 853 - 80;
constexpr float kPickListMiddleY = 853.0f / 2;
float pickListHeight(int rows) { return std::min(kPickRowHeight * static_cast<float>(rows), kPickListMaxHeight); }

void BM_TriggerSceneList(benchmark::State& state, Scroll scroll) {
    const int scenes = static_cast<int>(state.range(0));
    // Under the name, activation and condition rows of 100.
    const tess::Vec2 sceneRow(320, marks::kTop - marks::kTitleBarHeight - 350);
    const tess::Vec2 middle(320, kPickListMiddleY);
    // Past the end of the longest list; the list of three does not move.
    const int notches = scroll == Scroll::Wheel
                            ? kSceneListNotches
                            : static_cast<int>(3000 * kPickRowHeight / tess::ui::ScrollView::kWheelStep) + 10;
    const tess::Vec2 pressAt =
        scroll == Scroll::Wheel
            ? middle
            : tess::Vec2(320, kPickListMiddleY - pickListHeight(scenes) / 2 + kPickRowHeight / 2);
    for (auto _ : state) {
        tess::test::TempHome home;
        ProgramSession session(home);
        if (!startSceneAccount(state, home, session, scenes)) {
            return;
        }
        const size_t listed = openNewTrigger(state, session, std::to_string(scenes) + " scenes to pick");
        if (listed == std::string::npos) {
            return;
        }
        if (!session.program().waitFor(marks::kUncovered, listed, 60s)) {
            state.SkipWithError("the trigger editor stayed covered");
            return;
        }
        const size_t opened = session.program().mark();
        const std::string listOpen = "UIEditCellButton: pick list of " + std::to_string(scenes) + " entries";
        // A list of more than 50 is filled 20 entries a frame: it is whole first.
        const std::string listWhole =
            scenes > 50 ? "UIEditCellButton: the pick list holds its " + std::to_string(scenes) + " entries" : listOpen;
        if (!clickUntil(session, sceneRow, listOpen) || !session.program().waitFor(listWhole, opened, kGiveUp)) {
            state.SkipWithError("the Scene list did not open");
            return;
        }
        const pid_t pid = session.program().pid();
        const long long ticksBefore = tess::bench::processTicks(pid);
        const size_t before = session.program().mark();
        const auto started = std::chrono::steady_clock::now();
        session.wheel(middle, notches, scroll == Scroll::Wheel ? ProgramSession::kWheelNotchApart : 1ms);
        const auto sent = std::chrono::steady_clock::now();
        // The press comes after every notch: taken, they all were.
        session.click(pressAt);
        const std::string picked = "select child end index = ";
        const bool taken = session.program().waitFor(picked, before, kGiveUp);
        const auto done = std::chrono::steady_clock::now();
        const long long ticksAfter = tess::bench::processTicks(pid);
        const std::string output = session.program().output();
        const size_t at = output.find(picked, before);
        state.SetIterationTime(std::chrono::duration<double>(done - started).count());
        state.counters["taken"] = taken ? 1 : 0;
        state.counters["row_picked"] = at == std::string::npos ? -1 : std::atof(output.c_str() + at + picked.size());
        state.counters["sending_s"] = std::chrono::duration<double>(sent - started).count();
        state.counters["cpu_s"] = tess::bench::ticksToSeconds(ticksAfter - ticksBefore);
        state.counters["resident_mb"] = tess::bench::residentMegabytes(pid);
        state.counters["load"] = tess::bench::loadAverage();
        state.counters["scenes"] = scenes;
        state.counters["notches"] = notches;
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
BENCHMARK_CAPTURE(BM_ScheduleListLeave, BackArrow, Leave::BackArrow)
    ->Arg(3)->Arg(3000)->Arg(30000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScheduleListLeave, Escape, Leave::Escape)
    ->Arg(3)->Arg(3000)->Arg(30000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZWaveHome)->Arg(11)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriggerDeviceList)->Arg(11)->Arg(300)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TriggerSceneList, Wheel, Scroll::Wheel)
    ->Arg(3)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TriggerSceneList, SpinToEnd, Scroll::SpinToEnd)
    ->Arg(3)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// Its own main: the test support's library carries the tests' one.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
