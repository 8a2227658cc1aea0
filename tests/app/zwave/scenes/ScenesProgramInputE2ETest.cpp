// Scenes and triggers in the program as a person uses them: ./tessaview
// signed in against the fake back end with the Z-Wave account script
// (tests/support/ProgramSession.h) and the scenes and triggers a test adds
// to it. A scene is built from the side menu with a security and a device
// operation, saved, run, and the simulated hub's push changes the device's
// tile; a stored scene is edited and deleted, with and without a trigger
// using it; a trigger is built, edited and deleted from its list; scenes
// and triggers that can no longer run are deleted on the back end's side
// once both lists are known, and kept while the device list has not
// arrived (a control-file line then sends it). A scene saved, and a scene
// a trigger uses deleted, while the back end is stopped, the answer lost
// with the connection the link gives up, are made once and found so once
// signed in again.
#include "tests/app/zwave/ZWaveProgramSteps.h"
#include "tests/support/DesignSpace.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeWire.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

// Named, not anonymous: the test files of a program are built together.
namespace scenes_program_test {

using fakeserver::compactJson;
using fakeserver::parseJson;
using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
using zwaveprogram::design::kBackButton;
using zwaveprogram::design::kDoneButton;
using zwaveprogram::design::kMenuButton;
using zwaveprogram::design::kTop;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeWithTiles = zwaveprogram::logged::kHomeGrid;
constexpr const char* kHomeWithoutTiles = marks::kHomeGridTwoRows;
using marks::kMenuIn;
using marks::kMenuOut;
constexpr const char* kHome = marks::kHomePage;
constexpr const char* kPickList = "scenes: pick list ";
// The link gave the silent connection up and signs in again on a new one.
constexpr const char* kReloginSent = "sendFrame(FRAME_CMD_USER_RELOGIN";
constexpr const char* kSignedInAgain = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES)";
std::string askLeft(int cmd) {
    return "The ask of command " + std::to_string(cmd) +
           " ends without its answer: the link left the connection its request went out on";
}
constexpr const char* kLockPush = R"(OnFrame(FRAME_CMD_UNKNOW(0x90),FRAME_CMD_REQ):{"addrId":3001,"data":{"classId":98,)";
std::string scenes(size_t n, int mode) {
    return "SceneListLayout: " + std::to_string(n) + " scenes in mode " + std::to_string(mode);
}
std::string triggers(size_t n) { return "TriggerListLayout: " + std::to_string(n) + " triggers"; }
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
// The side menu's sixth and seventh rows (rows 100 high, 1-unit lines).
const Vec2 kSceneRow(122, 51 + 2 * 101);
const Vec2 kTriggerRow(122, 51 + 101);
// The lists' right-hand title button (settings, "+").
const Vec2 kRightButton(570, marks::kTopBarY);
// A point of the form, this far below the title bar.
Vec2 below(float depth) { return Vec2(320, kTop - marks::kTitleBarHeight - depth); }
// The settings and delete buttons of an editing list's row i (rows of 100,
// the buttons' right edges at 0.8 and 0.9 of the width).
Vec2 editButton(int i) { return Vec2(640 * 0.8f - 25, below(100.0f * i + 50).y); }
Vec2 deleteButton(int i) { return Vec2(640 * 0.9f - 20, below(100.0f * i + 50).y); }
// The scene editor: the name row (100), operations of 150 whose tap areas
// are their lower 100, and the "+" row under them.
Vec2 operationTap(int i) { return below(100 + 150.0f * i + 100); }
Vec2 plusRow(int operations) { return below(100 + 150.0f * operations + 50); }
// The trigger editor: name, activation (its switch on the right), the
// condition (a plain row of 100, or a list row of 150 with its tap area
// below), the scene.
const Vec2 kActivatedSwitch(565, below(150).y);
const Vec2 kConditionRow = below(250);
const Vec2 kConditionTap = below(300);
Vec2 sceneRow(bool conditionRow) { return below(conditionRow ? 400 : 350); }
// A condition row's settings image (top right), which opens the device list.
const Vec2 kConditionSettings(600, below(225).y);
// The dining lamp's slider row (200: one compare line, "Greater than" and
// "Less than").
const Vec2 kLessThan(480, below(200 + 75).y);
// Row i (from 0) of a pick list of n rows, 70 high each, centred on the window.
Vec2 pickRow(size_t n, size_t i) {
    return Vec2(320, kTop / 2 + 35.0f * static_cast<float>(n) - 35.0f - 70.0f * static_cast<float>(i));
}
// The OK/Cancel question's buttons.
const Vec2 kQuestionOk = marks::kBoxLeftButton;
const Vec2 kQuestionCancel = marks::kBoxRightButton;
// Far from any box: a touch there closes a message box.
using zwaveprogram::design::kOutside;
} // namespace design

class ScenesProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    // The Z-Wave script with these members added.
    void start(const Json::Value& members, const std::string& homeLine) {
        std::ifstream in(zwaveprogram::accountScript());
        std::stringstream text;
        text << in.rdbuf();
        Json::Value script = parseJson(text.str());
        for (const std::string& name : members.getMemberNames()) {
            script[name] = members[name];
        }
        const std::string path = home.file("scenes.json");
        ASSERT_TRUE(tess::test::writeFile(path, compactJson(script)));
        ASSERT_TRUE(tess::test::writeFile(controls, ""));
        ASSERT_TRUE(session.startBackend({"--account", path, "--zwave-requests", controls}))
            << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, homeLine));
    }
    void control(const std::string& line) {
        std::ofstream out(controls, std::ios::app);
        out << line << "\n";
    }
    // A click, the line it leads to, and the window at rest: a list or
    // title bar rebuilt on a reply takes taps once it has been drawn.
    void step(Vec2 at, const std::string& line) {
        ASSERT_NO_FATAL_FAILURE(zwaveprogram::step(session, at, line));
        waitForRest();
    }
    // Each step has waited for its screen's log line; this waits for the
    // window to stop moving (a slide or a list build), not for a set time.
    void waitForRest() {
        tess::test::WindowPicture still;
        (void)session.pictureAtRest(&still);
    }
    // The side menu's row, the line its screen logs, and the menu gone
    // (a tap while it slides out is lost).
    void openFromMenu(Vec2 row, const std::string& line) {
        ASSERT_NO_FATAL_FAILURE(step(kMenuButton, logged::kMenuIn));
        const size_t from = programAt();
        ASSERT_NO_FATAL_FAILURE(step(row, line));
        ASSERT_TRUE(session.program().waitFor(logged::kMenuOut, from)) << session.program().output();
    }
    // A click on a name row, the input page up, the text typed over the old.
    void typeName(Vec2 row, const std::string& name, const std::string& line) {
        const std::string before = session.screenshot("before-input");
        session.click(row);
        ASSERT_TRUE(session.showsOtherThan(before, "input-page")) << "the input page is up";
        const size_t from = programAt();
        session.key("ctrl+a");
        session.type(name + "\n");
        ASSERT_TRUE(session.program().waitFor(line, from)) << session.program().output();
    }
    // The rows of the next pick list the program opens after `from`.
    std::vector<std::string> pickListAfter(size_t from) {
        EXPECT_TRUE(session.program().waitFor(logged::kPickList, from)) << session.program().output();
        const std::string output = session.program().output();
        const size_t at = output.find(logged::kPickList, from);
        if (at == std::string::npos) {
            return {};
        }
        const size_t colon = output.find(": ", at + std::string(logged::kPickList).size());
        const size_t end = output.find('\n', colon);
        std::vector<std::string> rows;
        std::stringstream list(output.substr(colon + 2, end - colon - 2));
        for (std::string row; std::getline(list, row, '|');) {
            rows.push_back(row);
        }
        return rows;
    }
    // A click on a point that opens a pick list, then a click on its row
    // and the line that leads to.
    void pick(Vec2 opener, const std::string& row, const std::string& line) {
        const size_t from = programAt();
        session.click(opener);
        const std::vector<std::string> rows = pickListAfter(from);
        const auto it = std::find(rows.begin(), rows.end(), row);
        ASSERT_NE(it, rows.end()) << row << " not offered";
        ASSERT_NO_FATAL_FAILURE(step(design::pickRow(rows.size(), static_cast<size_t>(it - rows.begin())), line));
    }
    // A click that sends a request; the back end's line answering it.
    void sendAndSee(Vec2 at, const std::string& programLine, const std::string& backendLine) {
        const size_t from = backendAt();
        ASSERT_NO_FATAL_FAILURE(step(at, programLine));
        ASSERT_TRUE(session.backend().waitFor(backendLine, from)) << session.backend().output();
    }
    // A click while the back end is stopped (SIGSTOP) for longer than the
    // link waits: the link gives the silent connection up, the ask of `cmd`
    // ending as it leaves, and signs in again once the back end is let go on
    // (SIGCONT). The program's output from the click on, at `clicked`.
    void clickWhileTheBackEndStalls(Vec2 at, int cmd, size_t* clicked) {
        *clicked = programAt();
        ASSERT_EQ(::kill(session.backend().pid(), SIGSTOP), 0);
        session.click(at);
        const bool relogin = session.program().waitFor(logged::kReloginSent, *clicked, 60s);
        const bool ended = session.program().output().find(logged::askLeft(cmd), *clicked) != std::string::npos;
        ASSERT_EQ(::kill(session.backend().pid(), SIGCONT), 0);
        ASSERT_TRUE(relogin) << "the link gave the silent connection up: " << session.program().output();
        EXPECT_TRUE(ended) << "the wait of " << cmd << " ended as the link left";
        ASSERT_TRUE(session.program().waitFor(logged::kSignedInAgain, *clicked, 60s)) << session.program().output();
    }
    bool backendHas(const std::string& line, size_t from = 0) {
        return session.backend().output().find(line, from) != std::string::npos;
    }
    size_t backendAt() { return session.backend().output().size(); }
    size_t programAt() { return session.program().output().size(); }

    ProgramSession session{home};
    std::string controls = home.file("zwave-controls");
};

TEST_F(ScenesProgramE2ETest, ASceneBuiltFromTheSideMenuRunsAndTheHubsPushChangesTheTile) {
    ASSERT_NO_FATAL_FAILURE(start(Json::Value(Json::objectValue), logged::kHomeWithTiles));
    const std::string before = session.screenshot("scenes-program-01-home");

    ASSERT_NO_FATAL_FAILURE(openFromMenu(design::kSceneRow, logged::scenes(0, 0)));
    ASSERT_NO_FATAL_FAILURE(step(design::kRightButton, logged::scenes(0, 1)));
    ASSERT_NO_FATAL_FAILURE(step(design::kRightButton, "SceneEditLayout: 0 operations shown"));
    ASSERT_NO_FATAL_FAILURE(typeName(design::below(50), "Evening", "SceneEditLayout: name set to Evening"));

    // "+": Security, then its level list: Arm away.
    ASSERT_NO_FATAL_FAILURE(pick(design::plusRow(0), "Security", logged::kPickList));
    ASSERT_NO_FATAL_FAILURE(step(design::pickRow(3, 2), "SceneEditLayout: security operation Arm away added"));
    // "+" again, below the security row: the front door lock's one value,
    // locked now; its list row: Off.
    ASSERT_NO_FATAL_FAILURE(pick(design::plusRow(1), "Front door lock", logged::kPickList));
    ASSERT_NO_FATAL_FAILURE(step(design::pickRow(1, 0), "SceneEditLayout: device 7005 value Lock added"));
    ASSERT_NO_FATAL_FAILURE(pick(design::operationTap(1), "Off", "SceneEditLayout: operation 1 set to Off"));
    session.screenshot("scenes-program-02-editor");

    ASSERT_NO_FATAL_FAILURE(sendAndSee(kDoneButton, "SceneEditLayout: saved", "scenes: added scene 5001"));
    EXPECT_TRUE(backendHas(R"(\"operation\":{\"arm_level\":3,\"arm_level_name\":\"Arm away\"},\"type\":1})"))
        << "kept as sent: " << session.backend().output();
    EXPECT_TRUE(backendHas(R"(\"deviceId\":7005,\"modelId\":5,\"operation\":[{\"classId\":98,\"index\":0,\"instance\":1,\"value\":false}],\"type\":2})"))
        << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(step(design::kOutside, logged::scenes(1, 1)));
    ASSERT_NO_FATAL_FAILURE(step(kBackButton, logged::scenes(1, 0)));
    session.screenshot("scenes-program-03-run-list");

    // A tap runs it: the hub unlocks the lock and pushes the new value, the
    // panel arms away.
    const size_t ran = backendAt();
    const size_t pushed = programAt();
    ASSERT_NO_FATAL_FAILURE(step(design::below(50), marks::messageBox("Scene has been executed")));
    ASSERT_TRUE(session.backend().waitFor("scenes: ran scene 5001: 1 values, 1 security operations", ran))
        << session.backend().output();
    ASSERT_TRUE(session.program().waitFor(logged::kLockPush, pushed)) << session.program().output();
    session.screenshot("scenes-program-04-ran");
    session.click(design::kOutside); // the box goes; the list stays
    ASSERT_NO_FATAL_FAILURE(step(kBackButton, logged::kHome));
    const std::string after = session.screenshot("scenes-program-05-home-after");
    // The lock's tile: filled while locked, its outline and padlock once open.
    const std::string locked = ProgramSession::brightBox(before, 218, 548, 90, 90, 0.4);
    EXPECT_EQ(locked, "85x85+2+3") << "the locked tile is filled";
    EXPECT_NE(ProgramSession::brightBox(after, 218, 548, 90, 90, 0.4), locked) << "the lock's tile shows it open";
}

// "Done" while the back end is stopped (SIGSTOP) for longer than the link
// waits: the link gives the silent connection up, and the back end, let go
// on (SIGCONT), adds the scene, whose answer goes with that connection.
// Once signed in again the editor finds the scene in the list and goes on
// as on the answer: one scene, no word of failure.
TEST_F(ScenesProgramE2ETest, ASceneSavedWhileTheBackEndStallsIsMadeOnceAndFoundOnceSignedInAgain) {
    ASSERT_NO_FATAL_FAILURE(start(Json::Value(Json::objectValue), logged::kHomeWithTiles));
    ASSERT_NO_FATAL_FAILURE(openFromMenu(design::kSceneRow, logged::scenes(0, 0)));
    ASSERT_NO_FATAL_FAILURE(step(design::kRightButton, logged::scenes(0, 1)));
    ASSERT_NO_FATAL_FAILURE(step(design::kRightButton, "SceneEditLayout: 0 operations shown"));
    // A name the keyboard map holds: xdotool types a character the map lacks
    // through a key it maps for it, and a program busy elsewhere may read that
    // key before the new map (the Japanese name is the window table's).
    ASSERT_NO_FATAL_FAILURE(typeName(design::below(50), "Night scene", "SceneEditLayout: name set to Night scene"));
    ASSERT_NO_FATAL_FAILURE(pick(design::plusRow(0), "Security", logged::kPickList));
    ASSERT_NO_FATAL_FAILURE(step(design::pickRow(3, 2), "SceneEditLayout: security operation Arm away added"));

    const size_t received = backendAt();
    size_t saved = 0;
    ASSERT_NO_FATAL_FAILURE(clickWhileTheBackEndStalls(kDoneButton, 101, &saved));
    ASSERT_TRUE(session.program().waitFor("SceneEditLayout: saved, though the answer was lost", saved, 30s))
        << session.program().output();
    ASSERT_TRUE(session.program().waitFor(marks::messageBox("Add Success"), saved)) << session.program().output();
    EXPECT_EQ(session.program().output().find(marks::messageBox("Cannot connect to server. Please try again Later!"),
                                              saved),
              std::string::npos);
    waitForRest();
    session.screenshot("scenes-program-stall-01-added");
    ASSERT_NO_FATAL_FAILURE(step(design::kOutside, logged::scenes(1, 1)));
    session.screenshot("scenes-program-stall-02-list");
    EXPECT_EQ(session.backend().count("scenes: added scene", received), 1u) << session.backend().output();
    EXPECT_EQ(session.backend().count("received 101 request", received), 1u) << "sent once";
}

// Two scenes and a trigger on the account; the first scene is the trigger's.
Json::Value storedScript() {
    return parseJson(R"({
      "scenes": [
        {"id": 5001, "name": "Hall on", "parameters": "[{\"deviceId\":7001,\"modelId\":1,\"operation\":[{\"classId\":37,\"index\":0,\"instance\":1,\"value\":true,\"valueName\":\"On\"}],\"type\":2}]\n"},
        {"id": 5002, "name": "Quiet", "parameters": "[{\"operation\":{\"arm_level\":1,\"arm_level_name\":\"Disarm\"},\"type\":1}]\n"}
      ],
      "triggers": [
        {"id": 8001, "name": "Door", "scene_id": 5001, "is_activated": 1, "type": 2, "object_id": 7007,
         "parameters": "{\"deviceId\":7007,\"modelId\":7,\"trigger\":[{\"classId\":48,\"index\":0,\"instance\":1,\"value\":true}]}\n"}
      ]})");
}

TEST_F(ScenesProgramE2ETest, AStoredSceneIsEditedAndScenesAreDeletedWithAndWithoutATriggerUsingThem) {
    ASSERT_NO_FATAL_FAILURE(start(storedScript(), logged::kHomeWithTiles));
    ASSERT_NO_FATAL_FAILURE(openFromMenu(design::kSceneRow, logged::scenes(2, 0)));
    ASSERT_NO_FATAL_FAILURE(step(design::kRightButton, logged::scenes(2, 1)));
    session.screenshot("scenes-program-06-editing-list");

    // The first scene in its editor: renamed, its switch set to Off.
    ASSERT_NO_FATAL_FAILURE(step(design::editButton(0), "SceneEditLayout: 1 operations shown"));
    ASSERT_NO_FATAL_FAILURE(typeName(design::below(50), "Hall off", "SceneEditLayout: name set to Hall off"));
    ASSERT_NO_FATAL_FAILURE(pick(design::operationTap(0), "Off", "SceneEditLayout: operation 0 set to Off"));
    session.screenshot("scenes-program-07-stored-scene");
    ASSERT_NO_FATAL_FAILURE(sendAndSee(kDoneButton, "SceneEditLayout: saved", "scenes: edited scene 5001"));
    EXPECT_TRUE(backendHas(R"("name":"Hall off")")) << session.backend().output();
    EXPECT_TRUE(backendHas(R"(\"instance\":1,\"value\":false}])")) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(step(design::kOutside, logged::scenes(2, 1)));

    // The unused scene goes at once.
    ASSERT_NO_FATAL_FAILURE(sendAndSee(design::deleteButton(1), "SceneListLayout: the scene was deleted",
                                       "scenes: deleted scene 5002"));
    ASSERT_TRUE(session.program().waitFor(logged::scenes(1, 1))) << "a fresh list in its mode";

    // The trigger's scene asks first: Cancel keeps it, OK deletes it.
    const size_t asked = backendAt();
    ASSERT_NO_FATAL_FAILURE(step(design::deleteButton(0), "delete==>[5001]"));
    session.screenshot("scenes-program-08-question");
    session.click(design::kQuestionCancel);
    ASSERT_NO_FATAL_FAILURE(step(design::deleteButton(0), "delete==>[5001]"));
    EXPECT_FALSE(backendHas("deleted scene 5001", asked)) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(sendAndSee(design::kQuestionOk, "SceneListLayout: the scene was deleted",
                                       "scenes: deleted scene 5001"));
    ASSERT_TRUE(session.program().waitFor(logged::scenes(0, 1))) << session.program().output();
    EXPECT_TRUE(backendHas("scenes: trigger list, 1 triggers")) << "the trigger stays";
}

TEST_F(ScenesProgramE2ETest, ATriggerIsBuiltEditedAndDeletedFromItsList) {
    Json::Value script = storedScript();
    script["triggers"] = Json::Value(Json::arrayValue);
    ASSERT_NO_FATAL_FAILURE(start(script, logged::kHomeWithTiles));
    ASSERT_NO_FATAL_FAILURE(openFromMenu(design::kTriggerRow, logged::triggers(0)));
    ASSERT_NO_FATAL_FAILURE(step(design::kRightButton, "TriggerEditLayout: 2 scenes to pick"));
    ASSERT_NO_FATAL_FAILURE(typeName(design::below(50), "Back door", "TriggerEditLayout: name set to Back door"));
    // Done checks the condition before the scene.
    ASSERT_NO_FATAL_FAILURE(step(kDoneButton, "TriggerEditLayout: not saved"));
    session.click(design::kOutside);

    // The condition: the back door contact's one value, a list row; Close.
    ASSERT_NO_FATAL_FAILURE(pick(design::kConditionRow, "Back door contact", logged::kPickList));
    ASSERT_NO_FATAL_FAILURE(step(design::pickRow(1, 0), "TriggerEditLayout: condition on device 7007 value Contact"));
    ASSERT_NO_FATAL_FAILURE(pick(design::kConditionTap, "Close", "TriggerEditLayout: condition test Close"));
    ASSERT_NO_FATAL_FAILURE(step(kDoneButton, "TriggerEditLayout: not saved"));
    session.click(design::kOutside);
    // The scene, from the cell's own pick list of both scenes.
    const std::string form = session.screenshot("triggers-program-01-form");
    session.click(design::sceneRow(true));
    ASSERT_TRUE(session.showsOtherThan(form, "triggers-program-02-scene-list"));
    ASSERT_NO_FATAL_FAILURE(step(design::pickRow(2, 0), "TriggerEditLayout: scene 5001 chosen"));
    ASSERT_NO_FATAL_FAILURE(step(design::kActivatedSwitch, "TriggerEditLayout: activated 0"));
    session.screenshot("triggers-program-03-new-trigger");
    ASSERT_NO_FATAL_FAILURE(sendAndSee(kDoneButton, "TriggerEditLayout: saved", "scenes: added trigger 8001"));
    EXPECT_TRUE(backendHas(R"("is_activated":0,"name":"Back door","object_id":7007)")) << session.backend().output();
    EXPECT_TRUE(backendHas(R"(\"deviceId\":7007,\"modelId\":7,\"trigger\":[{\"value\":false}])")) << session.backend().output();
    EXPECT_TRUE(backendHas(R"("scene_id":5001)")) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(step(design::kOutside, logged::triggers(1)));

    // Edited: the dining lamp's brightness below its level, a slider row
    // with the compare block; activated again.
    ASSERT_NO_FATAL_FAILURE(step(design::editButton(0), "TriggerEditLayout: 2 scenes to pick"));
    ASSERT_NO_FATAL_FAILURE(pick(design::kConditionSettings, "Dining lamp", logged::kPickList));
    ASSERT_NO_FATAL_FAILURE(step(design::pickRow(1, 0), "TriggerEditLayout: condition on device 7004 value Brightness"));
    ASSERT_NO_FATAL_FAILURE(step(design::kLessThan, "TriggerEditLayout: compare 3"));
    ASSERT_NO_FATAL_FAILURE(step(design::kActivatedSwitch, "TriggerEditLayout: activated 1"));
    session.screenshot("triggers-program-04-edited-trigger");
    ASSERT_NO_FATAL_FAILURE(sendAndSee(kDoneButton, "TriggerEditLayout: saved", "scenes: edited trigger 8001"));
    EXPECT_TRUE(backendHas(R"("is_activated":1,"name":"Back door","object_id":7004)")) << session.backend().output();
    EXPECT_TRUE(backendHas(R"(\"deviceId\":7004,\"modelId\":4,\"trigger\":[{\"classId\":38,\"compare\":3,)")) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(step(design::kOutside, logged::triggers(1)));

    // Deleted at once, no question.
    ASSERT_NO_FATAL_FAILURE(sendAndSee(design::deleteButton(0), "TriggerListLayout: the trigger was deleted",
                                       "scenes: deleted trigger 8001"));
    ASSERT_TRUE(session.program().waitFor(logged::triggers(0))) << session.program().output();
}

// The question's OK on a scene the trigger uses while the back end is
// stopped (SIGSTOP) for longer than the link waits: the link gives the
// silent connection up, and the back end, let go on (SIGCONT), deletes the
// scene, whose answer goes with that connection. Once signed in again the
// list read back shows the scene gone, with no word of failure; it was
// deleted once, and the scene left is deleted at the next press.
TEST_F(ScenesProgramE2ETest, AUsedSceneDeletedWhileTheBackEndStallsIsDeletedOnceAndShownGoneOnceSignedInAgain) {
    ASSERT_NO_FATAL_FAILURE(start(storedScript(), logged::kHomeWithTiles));
    ASSERT_NO_FATAL_FAILURE(openFromMenu(design::kSceneRow, logged::scenes(2, 0)));
    ASSERT_NO_FATAL_FAILURE(step(design::kRightButton, logged::scenes(2, 1)));
    ASSERT_NO_FATAL_FAILURE(step(design::deleteButton(0), "delete==>[5001]")); // the question, at rest

    const size_t received = backendAt();
    size_t deleted = 0;
    ASSERT_NO_FATAL_FAILURE(clickWhileTheBackEndStalls(design::kQuestionOk, 104, &deleted));
    ASSERT_TRUE(session.program().waitFor("SceneListLayout: scene 5001 was deleted, though the answer was lost", deleted,
                                          30s))
        << session.program().output();
    ASSERT_TRUE(session.program().waitFor(logged::scenes(1, 1), deleted)) << session.program().output();
    EXPECT_EQ(session.program().output().find(marks::messageBox("Cannot connect to server. Please try again Later!"),
                                              deleted),
              std::string::npos);
    waitForRest();
    session.screenshot("scenes-program-stall-03-deleted");
    EXPECT_EQ(session.backend().count("scenes: deleted scene 5001", received), 1u) << session.backend().output();
    EXPECT_EQ(session.backend().count("received 104 request", received), 1u) << "sent once";

    // The row left is the other scene's: deleted at once, as the server has it.
    ASSERT_NO_FATAL_FAILURE(sendAndSee(design::deleteButton(0), "SceneListLayout: the scene was deleted",
                                       "scenes: deleted scene 5002"));
    EXPECT_EQ(session.program().output().find(marks::messageBox("Oops! Something went wrong. Try again!"), deleted),
              std::string::npos);
}

// A scene on a device the account no longer has, used by a trigger on a
// device that is there; a trigger on a gone device; an unused scene.
Json::Value removalScript() {
    return parseJson(R"({
      "zwaveDeviceListAtSignIn": false,
      "scenes": [
        {"id": 5001, "name": "Hall on", "parameters": "[{\"deviceId\":7001,\"modelId\":1,\"operation\":[{\"classId\":37,\"index\":0,\"instance\":1,\"value\":true}],\"type\":2}]\n"},
        {"id": 5002, "name": "Old lamp", "parameters": "[{\"deviceId\":9999,\"modelId\":3,\"operation\":[{\"classId\":37,\"index\":0,\"instance\":1,\"value\":true}],\"type\":2}]\n"},
        {"id": 5003, "name": "Unused", "parameters": "[{\"operation\":{\"arm_level\":1,\"arm_level_name\":\"Disarm\"},\"type\":1}]\n"}
      ],
      "triggers": [
        {"id": 8001, "name": "Door", "scene_id": 5002, "is_activated": 1, "type": 2, "object_id": 7007,
         "parameters": "{\"deviceId\":7007,\"modelId\":7,\"trigger\":[{\"value\":true}]}\n"},
        {"id": 8002, "name": "Gone sensor", "scene_id": 5001, "is_activated": 1, "type": 2, "object_id": 9998,
         "parameters": "{\"deviceId\":9998,\"modelId\":7,\"trigger\":[{\"value\":true}]}\n"}
      ]})");
}

TEST_F(ScenesProgramE2ETest, WhatCanNoLongerRunIsKeptUntilTheDeviceListIsKnown) {
    ASSERT_NO_FATAL_FAILURE(start(removalScript(), logged::kHomeWithoutTiles));
    ASSERT_NO_FATAL_FAILURE(openFromMenu(design::kTriggerRow, logged::triggers(2)));
    ASSERT_NO_FATAL_FAILURE(step(kBackButton, logged::kHome));
    ASSERT_NO_FATAL_FAILURE(openFromMenu(design::kSceneRow, logged::scenes(3, 0)));
    session.screenshot("scenes-program-10-kept");
    EXPECT_FALSE(backendHas("scenes: deleted")) << "nothing deleted while the device list is unknown";

    // The device list comes: the scene on the gone device is used by a
    // trigger, so the program asks first.
    const size_t listed = backendAt();
    const size_t asked = programAt();
    control("150");
    ASSERT_TRUE(session.backend().waitFor("sent 150", listed)) << session.backend().output();
    ASSERT_TRUE(session.program().waitFor("SceneListLayout: removes scene 5002 on its own", asked))
        << session.program().output();
    ASSERT_TRUE(session.program().waitFor(logged::scenes(2, 0), asked)) << session.program().output();
    session.screenshot("scenes-program-11-question");
    EXPECT_FALSE(backendHas("scenes: deleted scene 5002")) << "nothing sent before the answer";
    ASSERT_NO_FATAL_FAILURE(sendAndSee(design::kQuestionOk, "SceneListLayout: the scene was deleted",
                                       "scenes: deleted scene 5002"));
}

TEST_F(ScenesProgramE2ETest, ScenesAndTriggersOnGoneDevicesAreDeletedOnceBothListsAreKnown) {
    Json::Value script = removalScript();
    script["zwaveDeviceListAtSignIn"] = true;
    ASSERT_NO_FATAL_FAILURE(start(script, logged::kHomeWithTiles));
    const size_t opened = backendAt();
    ASSERT_NO_FATAL_FAILURE(openFromMenu(design::kTriggerRow,
                                         "TriggerListLayout: removes trigger 8002 on its own, device 9998 is gone"));
    ASSERT_TRUE(session.backend().waitFor("scenes: deleted trigger 8002", opened)) << session.backend().output();
    ASSERT_TRUE(session.program().waitFor(logged::triggers(1))) << session.program().output();
    session.screenshot("scenes-program-12-triggers");

    // The scene on the gone device is used by trigger 8001: asked first; a
    // touch outside the question answers nothing.
    ASSERT_NO_FATAL_FAILURE(step(kBackButton, logged::kHome));
    ASSERT_NO_FATAL_FAILURE(openFromMenu(design::kSceneRow, "SceneListLayout: removes scene 5002 on its own"));
    ASSERT_TRUE(session.program().waitFor(logged::scenes(2, 0))) << session.program().output();
    session.screenshot("scenes-program-13-question");
    session.click(design::kOutside);
    // The unused scene goes at once from the editing list's delete button.
    ASSERT_NO_FATAL_FAILURE(step(design::kRightButton, logged::scenes(2, 1)));
    const size_t reloading = programAt();
    ASSERT_NO_FATAL_FAILURE(sendAndSee(design::deleteButton(1), "SceneListLayout: the scene was deleted",
                                       "scenes: deleted scene 5003"));
    EXPECT_FALSE(backendHas("scenes: deleted scene 5002"));
    EXPECT_TRUE(session.program().waitFor(logged::scenes(1, 1), reloading))
        << "a fresh list in its mode: " << session.program().output();
}

// A scene named by another client with a hundred thousand letters: in the
// editing list its row stops short of its settings and delete buttons, so
// that part of its row looks as that of a scene with a short name.
TEST_F(ScenesProgramE2ETest, ASceneNameOfAnyLengthStopsShortOfItsRowsButtons) {
    Json::Value script = storedScript();
    script["scenes"][0]["name"] = std::string(100000, 'N');
    script["triggers"] = Json::Value(Json::arrayValue);
    ASSERT_NO_FATAL_FAILURE(start(script, logged::kHomeWithTiles));
    ASSERT_NO_FATAL_FAILURE(openFromMenu(design::kSceneRow, logged::scenes(2, 0)));
    session.screenshot("scenes-program-long-name-list");
    ASSERT_NO_FATAL_FAILURE(step(design::kRightButton, logged::scenes(2, 1)));
    tess::test::WindowPicture shown;
    ASSERT_TRUE(session.pictureAtRest(&shown));
    (void)session.keep(shown, "scenes-program-long-name-editing-list");
    const tess::Size window(static_cast<float>(shown.width), static_cast<float>(shown.height));
    // From a little left of the settings button to the row's right end,
    // over the middle of the row (clear of its separator lines): the long
    // name's row looks there as the short name's does.
    const auto band = [&](int row) {
        const Vec2 from = tess::test::programWindowPixelOf(Vec2(440, design::editButton(row).y + 35), window);
        const Vec2 to = tess::test::programWindowPixelOf(Vec2(640, design::editButton(row).y - 35), window);
        return ProgramSession::meanGrey(shown, static_cast<int>(from.x), static_cast<int>(from.y),
                                        static_cast<int>(to.x - from.x), static_cast<int>(to.y - from.y));
    };
    ASSERT_GT(band(1), 0.0) << "the short name's row, its buttons";
    EXPECT_NEAR(band(0), band(1), 0.002) << "the long name runs under the buttons of its row";
}

} // namespace scenes_program_test
