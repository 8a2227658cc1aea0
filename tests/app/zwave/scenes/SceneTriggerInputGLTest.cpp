// The scene and trigger screens in the shell's window, driven by clicks as
// a person would, on the fake hub's installation (the checked-in account
// script) held by a Z-Wave model on the server-frame bus. What the screens
// send is caught by the recording session, which also puts the server's
// answers on the bus.
// The saves of the Z-Wave pages whose answers go with the connection are
// played here too, against the fake back end's server and hub in-process.
// The screenshots land in test-artifacts/ ("scenes-*", "triggers-*").
#include "app/common/ShownText.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/zwave/ZWaveArea.h"
#include "app/zwave/devices/ZWaveAddDeviceSetting.h"
#include "app/zwave/devices/ZWaveDeviceSetConfiguration.h"
#include "app/zwave/devices/ZWaveDeviceSettings.h"
#include "app/zwave/devices/ZWaveRemoveDevice.h"
#include "app/zwave/scenes/SceneEditLayout.h"
#include "app/zwave/scenes/SceneListLayout.h"
#include "app/zwave/triggers/TriggerEditLayout.h"
#include "app/zwave/triggers/TriggerListLayout.h"
#include "app/zwave/triggers/TriggerRules.h"
#include "engine/base/EventKeyboard.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UISlider.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LostAnswer.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/TextPlaces.h"
#include "tests/support/fakeserver/FakeBackend.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace tess::test {
// Named, not anonymous: the test files of a program are built together.
namespace scenes_gl_test {

constexpr uint32_t kSwitch = 7001;     // model 1: list row On/Off at 1/37/0
constexpr uint32_t kFan = 7002;        // model 2: slider 0..99 at 1/38/0
constexpr uint32_t kThermostat = 7006; // model 6: real slider, item list, threshold values
constexpr uint32_t kGarage = 7009;     // model 9: list of texts
constexpr uint32_t kContact = 7007;    // model 7: trigger list row only

std::string accountScript() {
    std::ifstream in(sourceRoot() + "/tests/support/fakeserver/accounts/zwave.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ScenesGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        zwave::registerZWaveArea();
        scoped = std::make_unique<zwavetest::ScopedModel>(qel::EventCustonListenerManager::getInstance());
        script = QelUtils::getJsonFromString(accountScript());
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    void TearDown() override {
        ShellWindowTest::TearDown();
        scoped.reset();
    }

    // Devices the next sign-ins bring under another name (by id).
    std::map<uint32_t, std::string> renamedElsewhere;

    // Model 120 offers a trigger value of each remaining kind: a fixed
    // test (0), a temperature threshold (5) and an edit box (4); and a
    // scene value of the device's own items (3).
    static MYJson::Value extraModel() {
        const char* parameters =
            R"([{"trigger":{"classId":113,"compareValueType":[3,4],"generateValueType":0,"index":9,"instance":1,"value":"Opened"},"valueName":"Door opened"},)"
            R"({"trigger":{"classId":49,"compareValueType":[3,4],"generateValueType":5,"index":1,"instance":1,"max":30,"min":10},"valueName":"Temperature"},)"
            R"({"trigger":{"classId":49,"compareValueType":4,"generateValueType":4,"index":2,"instance":1},"valueName":"Note"},)"
            R"({"scene":{"classId":68,"generateValueType":3,"index":0,"instance":1,"valueType":4},"valueName":"Fan mode"}])";
        MYJson::Value model(MYJson::objectValue);
        model["id"] = 120;
        model["name"] = "Every kind";
        model["mutex"] = "[]";
        model["parameters"] = parameters;
        return model;
    }

    // The sign-in reply's device list (all twelve devices, 7012 with models
    // 100 and 120, 7006 with 6 and 120); without it the model has not seen
    // a device list.
    MYJson::Value signInDevices() const {
        MYJson::Value devices = script["zwave"]["devices"];
        for (MYJson::ArrayIndex i = 0; i < devices.size(); ++i) {
            const auto renamed = renamedElsewhere.find(devices[i]["id"].asUInt());
            if (renamed != renamedElsewhere.end()) {
                devices[i]["name"] = renamed->second;
            }
            if (devices[i]["id"].asUInt() == 7012) {
                devices[i]["custom_config"] = "{\"icon\":99,\"models\":[100,120],\"sensor_type\":0}";
            }
            if (devices[i]["id"].asUInt() == kThermostat) {
                devices[i]["custom_config"] = "{\"icon\":6,\"models\":[6,120],\"sensor_type\":0}";
            }
        }
        return devices;
    }
    void signIn(bool withDevices = true) {
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["zwaveControllerList"] = script["zwave"]["controllers"];
        if (withDevices) {
            reply["zwaveDeviceList"] = signInDevices();
        }
        scoped->deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, reply);
        // The catalogue the model asks for after a sign-in.
        MYJson::Value models = script["zwave"]["models"];
        models.append(extraModel());
        scoped->deliver(FRAME_CMD_ZWAVE_MODELS, FRAME_CMD_RES,
                        "{\"status\":1,\"models\":" + QelUtils::getFastString(models) + "}");
    }

    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    Node* middlePage() const { return control() ? control()->getMiddlePart()->getPage() : nullptr; }
    template <typename T>
    T* shown() const {
        auto* page = dynamic_cast<T*>(middlePage());
        return page != nullptr && page->isRunning() ? page : nullptr;
    }
    Node* scene() const { return director->getRunningScene(); }
    Node* box() const { return scene() ? scene()->getChildByName("PopListView") : nullptr; }
    bool boxShows(const std::string& text) const { return box() != nullptr && nodeShows(box(), text); }
    int overlays() const {
        int count = 0;
        for (Node* child : scene()->getChildren()) {
            count += child->getName() == "loading" ? 1 : 0;
        }
        return count;
    }
    void closeBox() {
        auto* open = dynamic_cast<PopListView*>(box());
        ASSERT_NE(open, nullptr);
        clickOn(open->getLeftButton());
        frames(3);
    }

    // The server's answer (or push) now: through the bus's next drain.
    void deliver(uint8_t cmd, const std::string& payload, uint8_t type = FRAME_CMD_RES) {
        session.push(cmd, payload, type, 0, 1);
        session.drain();
        frames(3);
    }
    // The hub's push that it removed a device of controller 3001, and the
    // device list's answer without it.
    void hubRemoves(uint32_t device, const std::string& name) {
        const std::string id = std::to_string(device);
        deliver(FRAME_CMD_ZWAVE_PUSH, R"({"type":5,"addrId":3001,"deviceId":)" + id + R"(,"name":")" + name + "\"}",
                FRAME_CMD_REQ);
        deliver(FRAME_CMD_ZWAVE_DEVICES, R"({"status":1,"deviceInfoList":true,"deviceId":)" + id + R"(,"deviceList":[]})");
    }
    // The server's whole device list (a 150 reply): the sign-in's devices
    // but one.
    void wholeListWithout(uint32_t gone) {
        MYJson::Value devices(MYJson::arrayValue);
        for (const MYJson::Value& device : signInDevices()) {
            if (device["id"].asUInt() != gone) {
                devices.append(device);
            }
        }
        deliver(FRAME_CMD_ZWAVE_DEVICES,
                "{\"status\":1,\"accountDeviceList\":true,\"deviceList\":" + QelUtils::getFastString(devices) + "}");
    }
    // A deletion's accepted answer, and the fresh page of that kind it put
    // in place of `before` (null when none is shown).
    template <typename T>
    T* reloadedByDeletion(uint8_t cmd, T* before) {
        deliver(cmd, R"({"status":1})");
        T* fresh = shown<T>();
        EXPECT_NE(fresh, before) << "a fresh page";
        return fresh;
    }
    void openPage(Node* page, const char* name) {
        ASSERT_NE(page, nullptr);
        session.clear();
        LoadMiddlePart(page, name, name, true);
        frames(3);
    }

    // Escape and typed text as the window hands them on, without a frame
    // between two presses.
    void pressEscape() {
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    }
    void typeText(const std::string& text) {
        for (unsigned char c : text) {
            if (c == '\n') {
                GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ENTER, 0, GLFW_PRESS, 0);
                GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ENTER, 0, GLFW_RELEASE, 0);
            } else {
                GLFWEventHandler::onGLFWCharCallback(view->getWindow(), c);
            }
        }
        frame();
    }

    // The open pick list of that name, its rows' texts, and a pick.
    PopListView* pickList(const char* name) const {
        return dynamic_cast<PopListView*>(scene() ? scene()->getChildByName(name) : nullptr);
    }
    std::vector<std::string> rowsOf(const char* name) const {
        std::vector<std::string> texts;
        if (PopListView* list = pickList(name)) {
            for (ui::Widget* row : list->getItemList()) {
                if (auto* item = dynamic_cast<PopListItem*>(row)) {
                    texts.push_back(item->getString());
                }
            }
        }
        return texts;
    }
    void pick(const char* name, const std::string& text) {
        PopListView* list = pickList(name);
        ASSERT_NE(list, nullptr) << "no pick list " << name;
        for (ui::Widget* row : list->getItemList()) {
            if (auto* item = dynamic_cast<PopListItem*>(row); item != nullptr && item->getString() == text) {
                clickOn(item);
                runFor(0.5f); // the list closes 0.2 s after the pick
                return;
            }
        }
        FAIL() << "no row " << text << " in " << name;
    }
    // A widget of the page, by its name, whose parent satisfies the test.
    template <typename T>
    T* named(Node* root, const std::string& name, const std::function<bool(T*)>& also = [](T*) { return true; }) {
        return findInTree<T>(root, [&](T* node) { return node->getName() == name && also(node); });
    }
    // A drag of the slider's ball to x on its bar, released there.
    void dragSlider(ui::Slider* slider, float toX) {
        ASSERT_NE(slider, nullptr);
        const float length = slider->getContentSize().width;
        const float y = slider->getContentSize().height / 2;
        press(slider->convertToWorldSpace(Vec2(length * static_cast<float>(slider->getPercent()) / 100.0f, y)));
        frame();
        moveTo(slider->convertToWorldSpace(Vec2(toX, y)));
        frame();
        release(slider->convertToWorldSpace(Vec2(toX, y)));
        frames(2);
    }
    std::string lastPayload(uint8_t cmd) const {
        const std::vector<RecordingSession::Frame> sent = session.frames(cmd);
        return sent.empty() ? "" : sent.back().payload;
    }

    // ----- Lists of many rows ---------------------------------------------------
    // A list reply of n records from id `first` on: {"id","name":"<prefix> i", ...extra}.
    static std::string manyRecords(const char* member, int n, uint32_t first, const std::string& prefix,
                                   const std::string& extra) {
        std::string json = std::string(R"({"status":1,")") + member + R"(":[)";
        for (int i = 0; i < n; ++i) {
            json += (i > 0 ? "," : "") + std::string(R"({"id":)") + std::to_string(first + static_cast<uint32_t>(i)) +
                    R"(,"name":")" + prefix + " " + std::to_string(i) + "\"," + extra + "}";
        }
        return json + "]}";
    }
    // The rows' tags (ids) from the top of the list to its end, scrolling a
    // screen at a time; at every step the list holds at most a few screens
    // of items, and at most 4 screens on entry.
    std::vector<int> tagsByScrolling(ui::ListView* list, float rowHeight, size_t count) {
        const size_t screen = static_cast<size_t>(list->getContentSize().height / rowHeight) + 1;
        EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, static_cast<float>(count) * rowHeight);
        EXPECT_LE(list->getItems().size(), 4 * screen) << "a few screens of rows, not every record";
        std::vector<int> seen;
        for (size_t guard = 0; guard < count; ++guard) {
            for (ui::Widget* item : list->getItems()) {
                if (item->getTag() > 0 && (seen.empty() || item->getTag() > seen.back())) seen.push_back(item->getTag());
            }
            EXPECT_LE(list->getItems().size(), 8 * screen);
            if (list->getInnerContainerPosition().y >= 0) break;
            list->scrollChildren(0, list->getContentSize().height);
            frame();
        }
        return seen;
    }
    static std::vector<int> idsFrom(int first, int n) {
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) ids.push_back(first + i);
        return ids;
    }
    // The account's devices: n switches (model 1, its one value "Switch"),
    // "Device 0" to "Device n-1" of ids from kManyFirst on, signed in.
    static constexpr uint32_t kManyFirst = 100000;
    void signInWithSwitches(int n) {
        const MYJson::Value hallSwitch = script["zwave"]["devices"][0u];
        MYJson::Value devices(MYJson::arrayValue);
        for (int i = 0; i < n; ++i) {
            MYJson::Value device = hallSwitch;
            device["id"] = kManyFirst + static_cast<uint32_t>(i);
            device["name"] = "Device " + std::to_string(i);
            devices.append(device);
        }
        script["zwave"]["devices"] = devices;
        signIn();
    }
    ui::Widget* backArrowOf(Node* page) {
        auto* bar = findInTree<TopBar>(page, [](TopBar*) { return true; });
        return bar != nullptr ? bar->getLeftButton() : nullptr;
    }

    // ----- Against the fake back end's server and hub, in-process --------------
    // Their answer to what a page sent (none: no one answers it).
    static std::optional<std::string> answerBy(fakeserver::FakeBackend& server, const RecordingSession::Frame& frame) {
        const Json::Value answered =
            server.answerZWaveRequest(frame.cmd, frame.destination, fakeserver::parseJson(frame.payload));
        return answered.isNull() ? std::nullopt : std::optional<std::string>(fakeserver::compactJson(answered));
    }
    // The server's answers (and what they bring about) delivered.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            session.drain();
            frames(3);
        }
    }
    // The engine clock stepped and the scheduler run with it (the overlay's
    // time-out and the bus's drain are its), without drawing each step.
    void stepClock(int seconds) {
        for (int step = 0; step < seconds * 8; ++step) {
            Clock::advance(kFrameMicros);
            director->getScheduler()->update(static_cast<float>(kFrameMicros) / 1e6f);
        }
    }
    // The link's sign-in again, as that server gives it, and what follows it.
    void signInAgainTo(fakeserver::FakeBackend& server) {
        Json::Value signedIn(Json::objectValue);
        signedIn["status"] = 1;
        signedIn["zwaveControllerList"] = server.currentAccount().zwave["controllers"];
        signedIn["zwaveDeviceList"] = server.currentAccount().zwave["devices"];
        session.push(FRAME_CMD_USER_RELOGIN, fakeserver::compactJson(signedIn), FRAME_CMD_RES);
        settle();
    }
    // A change whose answer goes with the connection: `change` sends `lost`,
    // which the server carries out or never gets; the connection is left,
    // and the sign-in on the next one, as the server gives it, comes 30 s
    // after, or 130 s when past the overlay's time. Until then the overlay
    // stays without a word (or goes at its time, without one); after it the
    // overlay is gone and nothing was sent twice.
    void loseTheAnswer(fakeserver::FakeBackend& server, uint8_t lost, bool carriedOut,
                       const std::function<void()>& change, bool pastOverlay) {
        const auto answer = [&server](const RecordingSession::Frame& frame) { return answerBy(server, frame); };
        session.replyWith([answer, lost, carriedOut](const RecordingSession::Frame& frame) -> std::optional<std::string> {
            if (frame.cmd != lost) {
                return answer(frame);
            }
            if (carriedOut) {
                (void)answer(frame);
            }
            return std::nullopt; // sent on the connection about to be left
        });
        lostanswer::enterNewConnection(session);
        change();
        settle();
        ASSERT_EQ(session.count(lost), 1u);
        session.bus().leaveConnection(lostanswer::connectionInUse());
        lostanswer::enterNewConnection(session);
        settle();
        EXPECT_EQ(overlays(), 1) << "the overlay stays while the outcome is unknown";
        EXPECT_EQ(box(), nullptr);
        stepClock(pastOverlay ? 130 : 30); // signed in again 30 s later, or past the overlay's 120 s
        settle();
        EXPECT_EQ(overlays(), pastOverlay ? 0 : 1) << "the overlay goes at its time, not before";
        EXPECT_EQ(box(), nullptr) << "no word of failure: the change may have been made";
        session.replyWith(answer);
        signInAgainTo(server);
        EXPECT_EQ(overlays(), 0);
        EXPECT_EQ(session.count(lost), 1u) << "nothing sent twice";
    }

    // The installation the lost deletes start from: the scenes "Evening"
    // (used by the trigger "Door") and "Night", the triggers "Door" and
    // "Warm", put on that server as its own pages would.
    void addScenesAndTriggers(fakeserver::FakeBackend& server) {
        ASSERT_TRUE(server.loadAccount(accountScript()));
        const auto serverDoes = [&server](uint8_t cmd, const std::string& payload) {
            return server.answerZWaveRequest(cmd, netlink::kServerAddress, fakeserver::parseJson(payload));
        };
        const char* security = R"(,"parameters":"[{\"operation\":{\"arm_level\":2},\"type\":1}]\n"})";
        const uint32_t evening =
            serverDoes(FRAME_CMD_SCENE_ADD, std::string(R"({"name":"Evening")") + security)["sceneId"].asUInt();
        ASSERT_NE(serverDoes(FRAME_CMD_SCENE_ADD, std::string(R"({"name":"Night")") + security)["sceneId"], 0);
        for (const char* trigger : {"Door", "Warm"}) {
            ASSERT_EQ(serverDoes(FRAME_CMD_TRIGGER_ADD,
                                 std::string(R"({"isActivated":true,"name":")") + trigger +
                                     R"(","objectId":7007,"parameters":"{\"deviceId\":7007}","sceneId":)" +
                                     std::to_string(evening) + R"(,"type":2})")["status"],
                      1);
        }
    }
    // How many of the server's records of that list ("scenes", "triggers")
    // have that name.
    static long recordsNamed(fakeserver::FakeBackend& server, const char* list, const std::string& name) {
        const Json::Value records =
            std::string(list) == "scenes" ? server.currentAccount().scenes : server.currentAccount().triggers;
        return std::count_if(records.begin(), records.end(),
                             [&](const Json::Value& record) { return record["name"].asString() == name; });
    }
    // A case against its own server done: that server goes, and the next
    // starts from the script's installation again.
    void nextCase() {
        session.replyWith(nullptr);
        session.clear();
        signIn();
    }
    // The row of that name on the list shown, and a click on its delete.
    static ui::Widget* rowNamed(ui::ListView* list, const std::string& name) {
        if (list == nullptr) {
            return nullptr;
        }
        for (ui::Widget* row : list->getItems()) {
            if (nodeShows(row, name)) {
                return row;
            }
        }
        return nullptr;
    }
    // The list of the page of that kind shown (null: none is).
    template <typename T>
    ui::ListView* listOf() const {
        T* page = shown<T>();
        return page != nullptr ? page->getListView() : nullptr;
    }
    void deleteRow(ui::ListView* list, const std::string& name) {
        ASSERT_NE(list, nullptr);
        ui::Widget* row = rowNamed(list, name);
        ASSERT_NE(row, nullptr) << name;
        clickOn(row->getChildByName("delete"));
    }

    RecordingSession session;
    std::unique_ptr<zwavetest::ScopedModel> scoped;
    MYJson::Value script;
};

// ----- The scene list ---------------------------------------------------------

constexpr const char* kSceneList =
    R"({"status":1,"sceneList":[)"
    R"({"id":5001,"name":"Evening","parameters":"[{\"operation\":{\"arm_level\":2,\"arm_level_name\":\"Arm stay\"},\"type\":1}]\n"},)"
    R"({"id":5002,"name":"Fan low","parameters":"[{\"deviceId\":7002,\"modelId\":2,\"operation\":[{\"classId\":38,\"index\":0,\"instance\":1,\"value\":20}],\"type\":2}]\n"},)"
    R"({"id":5003,"name":"Old lamp","parameters":"[{\"deviceId\":9999,\"modelId\":3,\"operation\":[{\"classId\":37,\"index\":0,\"instance\":1,\"value\":true}],\"type\":2}]\n"},)"
    R"({"id":5004,"name":"Empty","parameters":""}]})";
constexpr const char* kTriggerList =
    R"({"status":1,"triggerList":[{"id":8001,"name":"Door","scene_id":5001,"parameters":"{\"deviceId\":7007}"},)"
    R"({"id":8002,"name":"Gone","scene_id":5003,"parameters":"{\"deviceId\":9998}"}]})";

TEST_F(ScenesGLTest, TheRunListRunsASceneWithATap) {
    signIn();
    openPage(shell::registry().sceneListPage(WINSIZE, 0), "Scene");
    SceneListLayout* list = shown<SceneListLayout>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(session.count(FRAME_CMD_SCENE_LIST), 1u);
    EXPECT_EQ(session.count(FRAME_CMD_TRIGGER_LIST), 1u);
    EXPECT_EQ(lastPayload(FRAME_CMD_SCENE_LIST), "{}");
    EXPECT_EQ(session.frames().front().crypto, kCryptoAES);
    EXPECT_EQ(session.frames().front().destination, netlink::kServerAddress);
    EXPECT_EQ(overlays(), 2) << "one busy overlay per request";
    deliver(FRAME_CMD_SCENE_LIST, R"({"status":1,"sceneList":[{"id":5001,"name":"Evening","parameters":"[{\"type\":1}]"},)"
                                  R"({"id":5002,"name":"Fan low","parameters":"[{\"deviceId\":7002,\"type\":2}]"}]})");
    deliver(FRAME_CMD_TRIGGER_LIST, R"({"status":1,"triggerList":[]})");
    EXPECT_EQ(overlays(), 0);
    ASSERT_EQ(list->getScenes().size(), 2u);
    ASSERT_EQ(list->getListView()->getItems().size(), 2u);
    screenshot("scenes-run-list");

    session.clear();
    clickOn(list->getListView()->getItems().at(1));
    ASSERT_EQ(session.count(FRAME_CMD_SCENE_RUN), 1u);
    EXPECT_EQ(lastPayload(FRAME_CMD_SCENE_RUN), "{\"sceneId\":5002}\n");
    deliver(FRAME_CMD_SCENE_RUN, R"({"status":1})");
    EXPECT_TRUE(boxShows("Scene has been executed"));
    closeBox();
    clickOn(list->getListView()->getItems().at(0));
    deliver(FRAME_CMD_SCENE_RUN, R"({"status":0})");
    EXPECT_TRUE(boxShows("Oops! Something went wrong. Try again!"));
}

TEST_F(ScenesGLTest, TheEditingListDeletesAndAsksForAUsedScene) {
    signIn();
    openPage(shell::registry().sceneListPage(WINSIZE, 1), "SceneList");
    SceneListLayout* list = shown<SceneListLayout>();
    ASSERT_NE(list, nullptr);
    deliver(FRAME_CMD_TRIGGER_LIST, kTriggerList);
    deliver(FRAME_CMD_SCENE_LIST, kSceneList);
    // 5003 (a gone device) and 5004 (nothing) are not listed and go: 5003
    // is used by a trigger and asks first; 5004 is deleted at once.
    EXPECT_EQ(list->getScenes().size(), 2u);
    ASSERT_EQ(session.count(FRAME_CMD_SCENE_DELETE), 1u);
    EXPECT_EQ(lastPayload(FRAME_CMD_SCENE_DELETE), "{\"sceneId\":5004}\n");
    EXPECT_TRUE(boxShows("This scene is being used."));
    screenshot("scenes-editing-list-question");
    closeBox(); // "OK"
    ASSERT_EQ(session.count(FRAME_CMD_SCENE_DELETE), 2u);
    EXPECT_EQ(lastPayload(FRAME_CMD_SCENE_DELETE), "{\"sceneId\":5003}\n");
    deliver(FRAME_CMD_SCENE_DELETE, R"({"status":0})");
    EXPECT_TRUE(boxShows("Oops!"));
    closeBox();
    deliver(FRAME_CMD_SCENE_DELETE, R"({"status":0})");
    closeBox();

    // The delete button of the used scene "Evening": the question, Cancel.
    session.clear();
    ui::Widget* evening = list->getListView()->getItems().at(0);
    clickOn(evening->getChildByName("delete"));
    EXPECT_TRUE(boxShows("This scene is being used."));
    auto* question = dynamic_cast<PopListView*>(box());
    ASSERT_NE(question, nullptr);
    clickOn(question->getRightButton());
    frames(3);
    EXPECT_EQ(session.count(FRAME_CMD_SCENE_DELETE), 0u) << "Cancel sends nothing";
    // "Fan low" is not used: deleted at once; a good reply reloads the
    // screen in its mode.
    clickOn(list->getListView()->getItems().at(1)->getChildByName("delete"));
    ASSERT_EQ(session.count(FRAME_CMD_SCENE_DELETE), 1u);
    EXPECT_EQ(lastPayload(FRAME_CMD_SCENE_DELETE), "{\"sceneId\":5002}\n");
    session.clear();
    deliver(FRAME_CMD_SCENE_DELETE, R"({"status":1})");
    SceneListLayout* fresh = shown<SceneListLayout>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, list);
    EXPECT_EQ(fresh->getMode(), SceneListLayout::EDIT);
    EXPECT_EQ(session.count(FRAME_CMD_SCENE_LIST), 1u) << "the fresh screen asks again";
}

TEST_F(ScenesGLTest, EscapeOnTheEditingListGoesWhereItsBackButtonGoes) {
    signIn();
    openPage(shell::registry().sceneListPage(WINSIZE, 1), "SceneList");
    SceneListLayout* list = shown<SceneListLayout>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getMode(), SceneListLayout::EDIT);
    deliver(FRAME_CMD_TRIGGER_LIST, R"({"status":1,"triggerList":[]})");
    deliver(FRAME_CMD_SCENE_LIST,
            R"({"status":1,"sceneList":[{"id":5001,"name":"Evening","parameters":"[{\"operation\":{\"arm_level\":2},\"type\":1}]\n"}]})");
    ASSERT_EQ(overlays(), 0);
    list->onKeyPressed(EventKeyboard::KeyCode::KEY_ESCAPE, nullptr);
    frames(3);
    SceneListLayout* runList = shown<SceneListLayout>();
    ASSERT_EQ(runList, list) << "the run list, as the back button gives it";
    EXPECT_EQ(runList->getMode(), SceneListLayout::RUN);
    runList->onKeyPressed(EventKeyboard::KeyCode::KEY_ESCAPE, nullptr);
    frames(3);
    EXPECT_EQ(shown<SceneListLayout>(), nullptr) << "the run list's Escape goes home";
}

TEST_F(ScenesGLTest, ALongSceneListBuildsTheRowsOnViewReachesEveryOneAndLeavesAtOnce) {
    constexpr int kScenes = 600;
    signIn();
    openPage(shell::registry().sceneListPage(WINSIZE, 1), "SceneList");
    SceneListLayout* list = shown<SceneListLayout>();
    ASSERT_NE(list, nullptr);
    deliver(FRAME_CMD_TRIGGER_LIST, R"({"status":1,"triggerList":[]})");
    deliver(FRAME_CMD_SCENE_LIST, manyRecords("sceneList", kScenes, 5001, "Scene", R"("parameters":"[{\"type\":1}]")"));
    ASSERT_EQ(list->getScenes().size(), size_t(kScenes));
    ASSERT_EQ(overlays(), 0);
    EXPECT_EQ(tagsByScrolling(list->getListView(), 100, kScenes), idsFrom(5001, kScenes))
        << "every scene once, in the server's order";
    // The last scene's row, on view at the bottom, deletes that scene.
    ui::Widget* last = list->getListView()->getItems().back();
    ASSERT_EQ(last->getTag(), 5001 + kScenes - 1);
    session.clear();
    clickOn(last->getChildByName("delete"));
    ASSERT_EQ(session.count(FRAME_CMD_SCENE_DELETE), 1u);
    EXPECT_EQ(lastPayload(FRAME_CMD_SCENE_DELETE), "{\"sceneId\":" + std::to_string(5001 + kScenes - 1) + "}\n");
    deliver(FRAME_CMD_SCENE_DELETE, R"({"status":0})");
    closeBox();

    // Escape: the run list in its place, as long and as few rows built;
    // its back arrow goes home.
    pressEscape();
    frames(2);
    ASSERT_EQ(shown<SceneListLayout>(), list);
    EXPECT_EQ(list->getMode(), SceneListLayout::RUN);
    list->getListView()->jumpToTop(); // the rows made again where the list stood
    frame();
    EXPECT_EQ(tagsByScrolling(list->getListView(), 100, kScenes), idsFrom(5001, kScenes));
    clickOn(backArrowOf(list));
    frames(2);
    EXPECT_EQ(shown<SceneListLayout>(), nullptr) << "home in the frames after the press";
}

// The back arrow of a long run list pressed in the frame after its
// scenes' answer was taken in: while the trigger list's answer is still
// out, its overlay takes the press and the list stays; pressed in the
// frame after that answer, the arrow goes home.
TEST_F(ScenesGLTest, TheBackArrowRightAfterALongListIsTakenOnceNoOverlayIsLeft) {
    constexpr int kScenes = 3000;
    signIn();
    openPage(shell::registry().sceneListPage(WINSIZE, 0), "Scene");
    SceneListLayout* list = shown<SceneListLayout>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(overlays(), 2);
    session.push(FRAME_CMD_SCENE_LIST,
                 manyRecords("sceneList", kScenes, 5001, "Scene", R"("parameters":"[{\"type\":1}]")"), FRAME_CMD_RES, 0,
                 1);
    session.drain();
    ASSERT_EQ(list->getScenes().size(), size_t(kScenes));
    EXPECT_EQ(overlays(), 1) << "the trigger list's";
    clickOn(backArrowOf(list));
    frames(2);
    EXPECT_EQ(shown<SceneListLayout>(), list) << "the overlay took the press";
    session.push(FRAME_CMD_TRIGGER_LIST, R"({"status":1,"triggerList":[]})", FRAME_CMD_RES, 0, 1);
    session.drain();
    EXPECT_EQ(overlays(), 0);
    clickOn(backArrowOf(list));
    frames(2);
    EXPECT_EQ(shown<SceneListLayout>(), nullptr) << "home";
}

TEST_F(ScenesGLTest, EachDeletionAnsweredReloadsTheSceneListInItsModeAndNoOverlayIsLeft) {
    signIn();
    openPage(shell::registry().sceneListPage(WINSIZE, 1), "SceneList");
    SceneListLayout* list = shown<SceneListLayout>();
    ASSERT_NE(list, nullptr);
    deliver(FRAME_CMD_TRIGGER_LIST, R"({"status":1,"triggerList":[]})");
    deliver(FRAME_CMD_SCENE_LIST, kSceneList);
    ASSERT_EQ(session.count(FRAME_CMD_SCENE_DELETE), 2u) << "5003 and 5004, used by no trigger";
    EXPECT_EQ(overlays(), 2);
    session.clear();
    SceneListLayout* fresh = reloadedByDeletion(FRAME_CMD_SCENE_DELETE, list);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getMode(), SceneListLayout::EDIT);
    EXPECT_EQ(overlays(), 3) << "the other deletion's and the fresh list's two";
    SceneListLayout* again = reloadedByDeletion(FRAME_CMD_SCENE_DELETE, fresh);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getMode(), SceneListLayout::EDIT);
    EXPECT_EQ(session.count(FRAME_CMD_SCENE_LIST), 2u);
    EXPECT_EQ(overlays(), 2) << "only the newest list's";
    deliver(FRAME_CMD_SCENE_LIST, R"({"status":1,"sceneList":[]})");
    deliver(FRAME_CMD_TRIGGER_LIST, R"({"status":1,"triggerList":[]})");
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(shown<SceneListLayout>(), again);
}

TEST_F(ScenesGLTest, NothingIsDeletedBeforeEveryListIsKnown) {
    signIn(false); // no device list yet
    openPage(shell::registry().sceneListPage(WINSIZE, 1), "SceneList");
    SceneListLayout* list = shown<SceneListLayout>();
    ASSERT_NE(list, nullptr);
    deliver(FRAME_CMD_SCENE_LIST, kSceneList);
    EXPECT_EQ(list->getScenes().size(), 3u) << "a Z-Wave scene is listed while the devices are unknown";
    deliver(FRAME_CMD_TRIGGER_LIST, kTriggerList);
    EXPECT_EQ(session.count(FRAME_CMD_SCENE_DELETE), 0u);
    EXPECT_EQ(box(), nullptr);
    // The device list comes (a whole-list reply to 150): now they go.
    MYJson::Value devices(MYJson::objectValue);
    devices["status"] = 1;
    devices["accountDeviceList"] = true;
    devices["deviceList"] = script["zwave"]["devices"];
    deliver(FRAME_CMD_ZWAVE_DEVICES, QelUtils::getFastString(devices));
    EXPECT_EQ(list->getScenes().size(), 2u);
    EXPECT_EQ(session.count(FRAME_CMD_SCENE_DELETE), 1u);
    EXPECT_TRUE(boxShows("This scene is being used.")) << "a scene named by a trigger is still asked about";
}

TEST_F(ScenesGLTest, TheListsPassOtherScreensRepliesBy) {
    signIn();
    openPage(shell::registry().sceneListPage(WINSIZE, 0), "Scene");
    SceneListLayout* list = shown<SceneListLayout>();
    ASSERT_NE(list, nullptr);
    deliver(FRAME_CMD_SCENE_LIST, kSceneList);
    deliver(FRAME_CMD_TRIGGER_LIST, kTriggerList);
    const size_t scenes = list->getScenes().size();
    // A scene's information and a trigger's information are not lists.
    deliver(FRAME_CMD_SCENE_LIST, R"({"status":1,"sceneInfo":{"name":"X","parameters":""}})");
    deliver(FRAME_CMD_TRIGGER_LIST, R"({"status":1,"triggerInfo":{"name":"T","scene_id":5002},"sceneList":[]})");
    EXPECT_EQ(list->getScenes().size(), scenes);
    EXPECT_EQ(list->getUsedSceneIds(), (std::vector<uint32_t>{5001, 5003}));
}

// ----- The scene editor --------------------------------------------------------

TEST_F(ScenesGLTest, ANewSceneIsBuiltFromTheAddRowAndSaved) {
    signIn();
    openPage(SceneEditLayout::create(WINSIZE, 0), "Scene Edit");
    SceneEditLayout* editor = shown<SceneEditLayout>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(session.size(), 0u) << "a new scene asks for nothing";
    ASSERT_EQ(editor->getListView()->getItems().size(), 2u) << "the name row and the + row";
    editor->doneCallback(nullptr);
    EXPECT_TRUE(boxShows("Name can't be empty"));
    closeBox();
    editor->setSceneName("Night");
    editor->doneCallback(nullptr);
    EXPECT_TRUE(boxShows("Contains at least one operation"));
    closeBox();

    // + : Security, then Arm stay.
    clickOn(named<Node>(editor, "add"));
    std::vector<std::string> offered = rowsOf("SceneList");
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "Security");
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "Back door contact"), 0) << "no scene value";
    pick("SceneList", "Security");
    EXPECT_EQ(rowsOf("SceneList"), (std::vector<std::string>{"Disarm", "Arm stay", "Arm away"}));
    pick("SceneList", "Arm stay");
    ASSERT_EQ(editor->getOperations().size(), 1u);
    // + again: no Security; the switch's one value, then the fan's level.
    clickOn(named<Node>(editor, "add"));
    offered = rowsOf("SceneList");
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "Security"), 0);
    pick("SceneList", "Hall switch");
    EXPECT_EQ(rowsOf("SceneList"), (std::vector<std::string>{"Switch"}));
    pick("SceneList", "Switch");
    clickOn(named<Node>(editor, "add"));
    offered = rowsOf("SceneList");
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "Hall switch"), 0) << "its only value is in use";
    pick("SceneList", "Fan speed");
    pick("SceneList", "Level");
    ASSERT_EQ(editor->getOperations().size(), 3u);
    screenshot("scenes-editor-new");

    // The switch's list row: pick "Off".
    ui::Widget* switchRow = editor->getListView()->getItems().at(2);
    clickOn(switchRow->getChildByName("tap"));
    pick("SceneList", "Off");
    EXPECT_TRUE(nodeShows(switchRow, "Off"));

    session.clear();
    editor->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_SCENE_ADD), 1u);
    // The fan's live level in the script is 40.
    EXPECT_EQ(lastPayload(FRAME_CMD_SCENE_ADD),
              zwavetest::pythonCompact(
                  R"({"name":"Night","parameters":"[{\"operation\":{\"arm_level\":2,\"arm_level_name\":\"Arm stay\"},\"type\":1},)"
                  R"({\"deviceId\":7001,\"modelId\":1,\"operation\":[{\"classId\":37,\"index\":0,\"instance\":1,\"value\":false}],\"type\":2},)"
                  R"({\"deviceId\":7002,\"modelId\":2,\"operation\":[{\"classId\":38,\"index\":0,\"instance\":1,\"value\":40}],\"type\":2}]\n"})"));
    deliver(FRAME_CMD_SCENE_ADD, R"({"status":1})");
    EXPECT_TRUE(boxShows("Add Success"));
    EXPECT_EQ(shown<SceneEditLayout>(), editor) << "the editor stays until the box closes";
    closeBox();
    SceneListLayout* list = shown<SceneListLayout>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getMode(), SceneListLayout::EDIT);
}

constexpr const char* kStoredScene =
    R"({"status":1,"sceneInfo":{"name":"Morning","parameters":"[{\"operation\":{},\"type\":1},)"
    R"({\"deviceId\":7002,\"modelId\":2,\"operation\":[{\"classId\":38,\"index\":0,\"instance\":1,\"value\":50}],\"type\":2},)"
    R"({\"deviceId\":7006,\"modelId\":6,\"operation\":[{\"classId\":64,\"index\":0,\"instance\":1,\"value\":\"Heat\"}],\"type\":2},)"
    R"({\"deviceId\":7009,\"modelId\":9,\"operation\":[{\"classId\":102,\"index\":0,\"instance\":1,\"value\":\"Closed\"}],\"type\":2},)"
    R"({\"deviceId\":7006,\"modelId\":6,\"operation\":[{\"classId\":67,\"index\":1,\"instance\":1,\"value\":21.5}],\"type\":2},)"
    R"({\"deviceId\":7006,\"modelId\":120,\"operation\":[{\"classId\":68,\"index\":0,\"instance\":1,\"value\":\"On Low\"}],\"type\":2},)"
    R"({\"operation\":{\"zone\":3},\"type\":7}]\n"}})";

TEST_F(ScenesGLTest, AStoredSceneShowsEveryRowKindAndSavesItsEdits) {
    signIn();
    openPage(SceneEditLayout::create(WINSIZE, 5010), "Scene Edit");
    SceneEditLayout* editor = shown<SceneEditLayout>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(lastPayload(FRAME_CMD_SCENE_LIST), "{\"sceneId\":5010}\n");
    EXPECT_EQ(editor->getListView()->getItems().size(), 0u) << "nothing before the information";
    // The scene list's late list is not this scene's information.
    deliver(FRAME_CMD_SCENE_LIST, kSceneList);
    EXPECT_EQ(overlays(), 1);
    deliver(FRAME_CMD_SCENE_LIST, kStoredScene);
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(editor->getSceneName(), "Morning");
    // Name, security, slider, thermostat mode (a list row of texts: its
    // value type has no match rule, so the first), garage items, real
    // slider, the fan mode's own items, + ; the type-7 operation has no row.
    ASSERT_EQ(editor->getListView()->getItems().size(), 8u);
    EXPECT_TRUE(nodeShows(editor->getListView()->getItems().at(1), "Disarm")) << "normalised";
    EXPECT_TRUE(nodeShows(editor->getListView()->getItems().at(2), "50%"));
    EXPECT_TRUE(nodeShows(editor->getListView()->getItems().at(4), "Closed"));
    EXPECT_TRUE(nodeShows(editor->getListView()->getItems().at(5), "55%")) << "21.5 in 5..35, as built";
    EXPECT_TRUE(nodeShows(editor->getListView()->getItems().at(6), "On Low")) << "the stored item, not the live one";
    screenshot("scenes-editor-stored");

    // The fan's slider, released at its left end: 99 (max).
    auto* slider = named<ui::Slider>(editor->getListView()->getItems().at(2), "slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getPercent(), 50);
    dragSlider(slider, -10);
    EXPECT_TRUE(nodeShows(editor->getListView()->getItems().at(2), "99%")) << "what it stores";
    // The garage door's items: "Opened".
    clickOn(editor->getListView()->getItems().at(4)->getChildByName("tap"));
    EXPECT_EQ(rowsOf("SceneList"), (std::vector<std::string>{"Closed", "Opened"}));
    pick("SceneList", "Opened");
    // The fan mode's items, as the device lists them (below the fold).
    editor->getListView()->jumpToBottom();
    frames(2);
    clickOn(editor->getListView()->getItems().at(6)->getChildByName("tap"));
    EXPECT_EQ(rowsOf("SceneList"), (std::vector<std::string>{"Auto Low", "On Low"}));
    pick("SceneList", "Auto Low");
    EXPECT_TRUE(nodeShows(editor->getListView()->getItems().at(6), "Auto Low"));
    // The security level: Arm away, only that row's text changes.
    editor->getListView()->jumpToTop();
    frames(2);
    clickOn(editor->getListView()->getItems().at(1)->getChildByName("tap"));
    pick("SceneList", "Arm away");
    EXPECT_TRUE(nodeShows(editor->getListView()->getItems().at(1), "Arm away"));

    session.clear();
    editor->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_SCENE_EDIT), 1u);
    EXPECT_EQ(lastPayload(FRAME_CMD_SCENE_EDIT),
              zwavetest::pythonCompact(
                  R"({"name":"Morning","sceneId":5010,"parameters":"[{\"operation\":{\"arm_level\":3,\"arm_level_name\":\"Arm away\"},\"type\":1},)"
                  R"({\"deviceId\":7002,\"modelId\":2,\"operation\":[{\"classId\":38,\"index\":0,\"instance\":1,\"value\":99}],\"type\":2},)"
                  R"({\"deviceId\":7006,\"modelId\":6,\"operation\":[{\"classId\":64,\"index\":0,\"instance\":1,\"value\":\"Heat\"}],\"type\":2},)"
                  R"({\"deviceId\":7009,\"modelId\":9,\"operation\":[{\"classId\":102,\"index\":0,\"instance\":1,\"value\":\"Opened\"}],\"type\":2},)"
                  R"({\"deviceId\":7006,\"modelId\":6,\"operation\":[{\"classId\":67,\"index\":1,\"instance\":1,\"value\":21.5}],\"type\":2},)"
                  R"({\"deviceId\":7006,\"modelId\":120,\"operation\":[{\"classId\":68,\"index\":0,\"instance\":1,\"value\":\"Auto Low\"}],\"type\":2},)"
                  R"({\"operation\":{\"zone\":3},\"type\":7}]\n"})"));
    deliver(FRAME_CMD_SCENE_EDIT, R"({"status":0})");
    EXPECT_TRUE(boxShows("Oops!"));
    EXPECT_EQ(shown<SceneEditLayout>(), editor) << "the editor stays for another try";
    closeBox();

    // Deleting the security operation offers Security in + again.
    clickOn(editor->getListView()->getItems().at(1)->getChildByName("delete"));
    EXPECT_EQ(editor->getOperations().size(), 6u);
    editor->getListView()->jumpToBottom();
    frames(2);
    clickOn(named<Node>(editor, "add"));
    EXPECT_EQ(rowsOf("SceneList").front(), "Security");
}

TEST_F(ScenesGLTest, EscapeWithAnOpenPickListClosesItAndKeepsTheNewScene) {
    signIn();
    openPage(SceneEditLayout::create(WINSIZE, 0), "Scene Edit");
    SceneEditLayout* editor = shown<SceneEditLayout>();
    ASSERT_NE(editor, nullptr);
    editor->setSceneName("Evening");
    clickOn(named<Node>(editor, "add"));
    ASSERT_NE(pickList("SceneList"), nullptr);
    editor->onKeyPressed(EventKeyboard::KeyCode::KEY_ESCAPE, nullptr);
    frames(3);
    EXPECT_EQ(pickList("SceneList"), nullptr) << "the list is closed";
    EXPECT_EQ(shown<SceneEditLayout>(), editor) << "the new scene stays in its editor";
    EXPECT_EQ(editor->getSceneName(), "Evening");
    runFor(1.0f);
    editor->onKeyPressed(EventKeyboard::KeyCode::KEY_ESCAPE, nullptr);
    frames(3);
    EXPECT_NE(shown<SceneListLayout>(), nullptr) << "a second Escape leaves, as the back arrow does";
}

// The name typed on the input page, the + list, a device picked and its
// value list (the second list) up: two Escapes pressed at once close that
// list, then leave as the back arrow does (which drops an unsaved scene
// without a question); neither Escape takes two steps.
TEST_F(ScenesGLTest, TwoQuickEscapesOverTheSecondListCloseItThenLeaveAsTheArrowDoes) {
    signIn();
    openPage(SceneEditLayout::create(WINSIZE, 0), "Scene Edit");
    SceneEditLayout* editor = shown<SceneEditLayout>();
    ASSERT_NE(editor, nullptr);
    clickOn(named<Node>(editor, "name"));
    frames(3);
    typeText("Evening\n");
    runFor(0.5f);
    ASSERT_EQ(editor->getSceneName(), "Evening");
    clickOn(named<Node>(editor, "add"));
    pick("SceneList", "Hall switch");
    ASSERT_EQ(rowsOf("SceneList"), (std::vector<std::string>{"Switch"}));
    screenshot("scenes-editor-second-list");
    pressEscape();
    EXPECT_EQ(pickList("SceneList"), nullptr) << "the first Escape closes the value list";
    EXPECT_EQ(shown<SceneEditLayout>(), editor) << "and only that";
    EXPECT_EQ(editor->getSceneName(), "Evening");
    EXPECT_TRUE(editor->getOperations().empty()) << "nothing was picked";
    pressEscape();
    frames(3);
    EXPECT_NE(shown<SceneListLayout>(), nullptr) << "the second leaves, as the arrow would";
    EXPECT_EQ(session.count(FRAME_CMD_SCENE_ADD), 0u) << "nothing is saved";
}

TEST_F(ScenesGLTest, ADeviceTheHubRemovesLeavesTheSceneBeingEdited) {
    signIn();
    openPage(SceneEditLayout::create(WINSIZE, 5010), "Scene Edit");
    SceneEditLayout* editor = shown<SceneEditLayout>();
    ASSERT_NE(editor, nullptr);
    deliver(FRAME_CMD_SCENE_LIST, kStoredScene);
    ASSERT_EQ(editor->getOperations().size(), 7u);
    ASSERT_EQ(editor->getListView()->getItems().size(), 8u);
    auto uses = [editor](uint32_t device) {
        for (const scenes::SceneOperation& operation : editor->getOperations()) {
            if (operation.type == scenes::kZWaveOperation && operation.data["deviceId"].asUInt() == device) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(uses(kGarage));
    // The "+" list is open when the hub's new list comes without the garage door.
    editor->getListView()->jumpToBottom();
    frames(2);
    clickOn(named<Node>(editor, "add"));
    ASSERT_NE(pickList("SceneList"), nullptr);
    wholeListWithout(kGarage);
    EXPECT_FALSE(uses(kGarage));
    EXPECT_EQ(editor->getOperations().size(), 6u) << "the other operations stay";
    EXPECT_EQ(editor->getListView()->getItems().size(), 7u) << "its row is gone";
    EXPECT_EQ(pickList("SceneList"), nullptr) << "the list that offered it is closed";
    // A list that changes nothing of the scene leaves it as it is.
    wholeListWithout(kGarage);
    EXPECT_EQ(editor->getOperations().size(), 6u);
    session.clear();
    editor->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_SCENE_EDIT), 1u);
    EXPECT_EQ(lastPayload(FRAME_CMD_SCENE_EDIT).find("7009"), std::string::npos) << lastPayload(FRAME_CMD_SCENE_EDIT);
}

// A sign-in reply without the device list (by each of the three sign-in
// commands) empties the model but says nothing of the devices: a new
// scene's operations not yet saved stay and are saved, and a device's
// open form stays; a device list that comes later without the device
// takes the form away as a removal.
TEST_F(ScenesGLTest, ASignInWithoutTheDeviceListLeavesTheUnsavedSceneAndTheDevicesFormAsTheyAre) {
    MYJson::Value withoutList(MYJson::objectValue);
    withoutList["status"] = 1;
    withoutList["zwaveControllerList"] = script["zwave"]["controllers"];
    const std::string signInWithoutList = QelUtils::getFastString(withoutList);
    const uint8_t signIns[] = {FRAME_CMD_SOCIAL_LOGIN, FRAME_CMD_USER_LOGIN, FRAME_CMD_USER_RELOGIN};

    signIn();
    openPage(SceneEditLayout::create(WINSIZE, 0), "Scene Edit");
    SceneEditLayout* editor = shown<SceneEditLayout>();
    ASSERT_NE(editor, nullptr);
    editor->setSceneName("Night");
    clickOn(named<Node>(editor, "add"));
    pick("SceneList", "Hall switch");
    pick("SceneList", "Switch");
    clickOn(named<Node>(editor, "add"));
    pick("SceneList", "Fan speed");
    pick("SceneList", "Level");
    ASSERT_EQ(editor->getOperations().size(), 2u);
    {
        const LogCapture log;
        for (uint8_t cmd : signIns) {
            SCOPED_TRACE(static_cast<int>(cmd));
            deliver(cmd, signInWithoutList);
            ASSERT_TRUE(ZWaveData::getInstance()->deviceList().empty());
            EXPECT_EQ(shown<SceneEditLayout>(), editor);
            EXPECT_EQ(editor->getOperations().size(), 2u) << "nothing dropped";
            EXPECT_EQ(editor->getListView()->getItems().size(), 4u) << "the name, both operations and the + row";
        }
        EXPECT_FALSE(log.contains("operations of removed devices dropped"));
    }
    session.clear();
    editor->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_SCENE_ADD), 1u);
    const std::string saved = lastPayload(FRAME_CMD_SCENE_ADD);
    EXPECT_NE(saved.find("7001"), std::string::npos) << saved;
    EXPECT_NE(saved.find("7002"), std::string::npos) << saved;

    signIn();
    openPage(ZWaveDeviceSettings::create(WINSIZE, kSwitch), "ZWaveDeviceSettings");
    ZWaveDeviceSettings* form = shown<ZWaveDeviceSettings>();
    ASSERT_NE(form, nullptr);
    {
        const LogCapture log;
        for (uint8_t cmd : signIns) {
            SCOPED_TRACE(static_cast<int>(cmd));
            deliver(cmd, signInWithoutList);
            EXPECT_EQ(shown<ZWaveDeviceSettings>(), form);
            EXPECT_EQ(box(), nullptr) << "no removal box";
        }
        EXPECT_FALSE(log.contains("is no longer the account's"));
    }
    wholeListWithout(kSwitch);
    EXPECT_TRUE(boxShows("The zwave Device(Hall switch) has been deleted"));
}

// A new scene's pick list open when the hub removes the switch (its push,
// then the model's look-up of the device finding none): a list that offers
// the switch, or its values, goes; the security levels, which do not, stay.
TEST_F(ScenesGLTest, APickListOfferingADeviceTheHubRemovesGoes) {
    const struct {
        const char* name;
        const char* picked; // in the "+" list first, or nothing
        bool goes;
    } cases[] = {
        {"the + list", nullptr, true},
        {"the switch's values", "Hall switch", true},
        {"the security levels", "Security", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn();
        openPage(SceneEditLayout::create(WINSIZE, 0), "Scene Edit");
        SceneEditLayout* editor = shown<SceneEditLayout>();
        ASSERT_NE(editor, nullptr);
        clickOn(named<Node>(editor, "add"));
        const std::vector<std::string> offered = rowsOf("SceneList");
        ASSERT_NE(std::find(offered.begin(), offered.end(), "Hall switch"), offered.end());
        if (c.picked != nullptr) {
            pick("SceneList", c.picked);
        }
        const std::vector<std::string> before = rowsOf("SceneList");
        ASSERT_FALSE(before.empty());
        hubRemoves(7001, "Hall switch");
        ASSERT_FALSE(ZWaveData::getInstance()->getIsDevice(kSwitch));
        if (c.goes) {
            EXPECT_EQ(pickList("SceneList"), nullptr) << "the list that offered the switch is gone";
        } else {
            EXPECT_EQ(rowsOf("SceneList"), before) << "a list that does not offer it stays";
        }
        EXPECT_EQ(shown<SceneEditLayout>(), editor);
        EXPECT_TRUE(editor->getOperations().empty());
        if (PopListView* list = pickList("SceneList")) {
            list->removeFromParent();
        }
        frames(2);
    }
}

// ----- Triggers ----------------------------------------------------------------

TEST_F(ScenesGLTest, TheTriggerListDeletesAtOnceAndRemovesTriggersOnGoneDevices) {
    signIn();
    openPage(shell::registry().triggerListPage(WINSIZE), "Trigger");
    TriggerListLayout* list = shown<TriggerListLayout>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(lastPayload(FRAME_CMD_TRIGGER_LIST), "{}");
    deliver(FRAME_CMD_TRIGGER_LIST, R"({"status":1,"triggerInfo":{"name":"T"},"sceneList":[]})");
    EXPECT_EQ(overlays(), 1) << "another screen's trigger information passes by";
    deliver(FRAME_CMD_TRIGGER_LIST, kTriggerList);
    ASSERT_EQ(list->getTriggers().size(), 1u);
    EXPECT_EQ(list->getTriggers()[0].name, "Door");
    ASSERT_EQ(session.count(FRAME_CMD_TRIGGER_DELETE), 1u) << "device 9998 is gone: no question";
    EXPECT_EQ(lastPayload(FRAME_CMD_TRIGGER_DELETE), "{\"triggerId\":8002}\n");
    EXPECT_EQ(box(), nullptr);
    deliver(FRAME_CMD_TRIGGER_DELETE, R"({"status":0})");
    closeBox();
    screenshot("triggers-list");
    session.clear();
    clickOn(list->getListView()->getItems().at(0)->getChildByName("delete"));
    EXPECT_EQ(lastPayload(FRAME_CMD_TRIGGER_DELETE), "{\"triggerId\":8001}\n");
    deliver(FRAME_CMD_TRIGGER_DELETE, R"({"status":1})");
    EXPECT_NE(shown<TriggerListLayout>(), list) << "a fresh list";
    // The fresh list; its edit button opens the editor on that trigger.
    deliver(FRAME_CMD_TRIGGER_LIST,
            R"({"status":1,"triggerList":[{"id":8001,"name":"Door","scene_id":5001,"parameters":"{\"deviceId\":7007}"}]})");
    ASSERT_NE(shown<TriggerListLayout>(), nullptr);
    EXPECT_EQ(overlays(), 0);
    session.clear();
    clickOn(shown<TriggerListLayout>()->getListView()->getItems().at(0)->getChildByName("edit"));
    ASSERT_NE(shown<TriggerEditLayout>(), nullptr);
    EXPECT_EQ(shown<TriggerEditLayout>()->getTriggerId(), 8001u);
    EXPECT_EQ(lastPayload(FRAME_CMD_TRIGGER_LIST), "{\"triggerId\":8001}\n");
}

TEST_F(ScenesGLTest, ALongTriggerListBuildsTheRowsOnViewReachesEveryOneAndLeavesAtOnce) {
    constexpr int kTriggers = 600;
    const std::string reply =
        manyRecords("triggerList", kTriggers, 8001, "Trigger", R"("scene_id":5001,"parameters":"{\"deviceId\":7007}")");
    signIn();
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "back arrow");
        openPage(shell::registry().triggerListPage(WINSIZE), "Trigger");
        TriggerListLayout* list = shown<TriggerListLayout>();
        ASSERT_NE(list, nullptr);
        deliver(FRAME_CMD_TRIGGER_LIST, reply);
        ASSERT_EQ(list->getTriggers().size(), size_t(kTriggers));
        ASSERT_EQ(overlays(), 0);
        EXPECT_EQ(session.count(FRAME_CMD_TRIGGER_DELETE), 0u);
        if (escape) {
            EXPECT_EQ(tagsByScrolling(list->getListView(), 100, kTriggers), idsFrom(8001, kTriggers))
                << "every trigger once, in the server's order";
            ui::Widget* last = list->getListView()->getItems().back();
            ASSERT_EQ(last->getTag(), 8001 + kTriggers - 1);
            clickOn(last->getChildByName("delete"));
            ASSERT_EQ(session.count(FRAME_CMD_TRIGGER_DELETE), 1u);
            EXPECT_EQ(lastPayload(FRAME_CMD_TRIGGER_DELETE),
                      "{\"triggerId\":" + std::to_string(8001 + kTriggers - 1) + "}\n");
            deliver(FRAME_CMD_TRIGGER_DELETE, R"({"status":0})");
            closeBox();
            pressEscape();
        } else {
            clickOn(backArrowOf(list));
        }
        frames(2);
        EXPECT_EQ(shown<TriggerListLayout>(), nullptr) << "home in the frames after the press";
    }
}

TEST_F(ScenesGLTest, EachDeletionAnsweredReloadsTheTriggerListAndNoOverlayIsLeft) {
    signIn();
    openPage(shell::registry().triggerListPage(WINSIZE), "Trigger");
    TriggerListLayout* list = shown<TriggerListLayout>();
    ASSERT_NE(list, nullptr);
    deliver(FRAME_CMD_TRIGGER_LIST,
            R"({"status":1,"triggerList":[{"id":8002,"name":"Gone","scene_id":5003,"parameters":"{\"deviceId\":9998}"},)"
            R"({"id":8003,"name":"Gone too","scene_id":5001,"parameters":"{\"deviceId\":9997}"}]})");
    EXPECT_TRUE(list->getTriggers().empty());
    ASSERT_EQ(session.count(FRAME_CMD_TRIGGER_DELETE), 2u) << "one per trigger, no question";
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(overlays(), 2);
    session.clear();
    TriggerListLayout* fresh = reloadedByDeletion(FRAME_CMD_TRIGGER_DELETE, list);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(session.count(FRAME_CMD_TRIGGER_LIST), 1u);
    EXPECT_EQ(overlays(), 2) << "the other deletion's and the fresh list's";
    // The other deletion's answer reaches the fresh list, which reloads too.
    TriggerListLayout* again = reloadedByDeletion(FRAME_CMD_TRIGGER_DELETE, fresh);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(session.count(FRAME_CMD_TRIGGER_LIST), 2u);
    EXPECT_EQ(overlays(), 1);
    deliver(FRAME_CMD_TRIGGER_LIST, R"({"status":1,"triggerList":[]})");
    EXPECT_EQ(overlays(), 0);
    ASSERT_EQ(shown<TriggerListLayout>(), again);
    EXPECT_EQ(again->getListView()->getItems().size(), 0u);
}

TEST_F(ScenesGLTest, TriggersKeepEveryoneWhileTheDevicesAreUnknown) {
    signIn(false);
    openPage(shell::registry().triggerListPage(WINSIZE), "Trigger");
    TriggerListLayout* list = shown<TriggerListLayout>();
    ASSERT_NE(list, nullptr);
    deliver(FRAME_CMD_TRIGGER_LIST, kTriggerList);
    EXPECT_EQ(list->getTriggers().size(), 2u);
    EXPECT_EQ(session.count(FRAME_CMD_TRIGGER_DELETE), 0u);
}

constexpr const char* kScenes = R"({"status":1,"sceneList":[{"id":5001,"name":"Evening"},{"id":5002,"name":"Fan low"}]})";

TEST_F(ScenesGLTest, ANewTriggerIsCheckedInOrderAndSavedWithAListCondition) {
    signIn();
    openPage(TriggerEditLayout::create(WINSIZE, 0), "TriggerAdd");
    TriggerEditLayout* editor = shown<TriggerEditLayout>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(lastPayload(FRAME_CMD_SCENE_LIST), "{}");
    deliver(FRAME_CMD_SCENE_LIST, kScenes);
    ASSERT_EQ(editor->getListView()->getItems().size(), 4u);
    screenshot("triggers-editor-new");
    editor->doneCallback(nullptr);
    EXPECT_TRUE(boxShows("Name cannot be empty"));
    closeBox();
    editor->setTriggerName("Door opens");
    editor->doneCallback(nullptr);
    EXPECT_TRUE(boxShows("Condition cannot be empty"));
    closeBox();

    // The condition: device, then value; the list row writes its first test.
    clickOn(named<Node>(editor, "condition"));
    const std::vector<std::string> devices = rowsOf("TriggerList");
    EXPECT_EQ(std::count(devices.begin(), devices.end(), "Garage door"), 0) << "no trigger value";
    pick("TriggerList", "Back door contact");
    pick("TriggerList", "Contact");
    EXPECT_EQ(QelUtils::getFastString(editor->getCondition()),
              "{\"deviceId\":7007,\"modelId\":7,\"trigger\":[{\"value\":true}]}\n");
    ui::Widget* condition = editor->getListView()->getItems().at(2);
    EXPECT_TRUE(nodeShows(condition, "Open"));
    clickOn(condition->getChildByName("tap"));
    pick("TriggerList", "Close");
    EXPECT_EQ(QelUtils::getFastString(editor->getCondition()),
              "{\"deviceId\":7007,\"modelId\":7,\"trigger\":[{\"value\":false}]}\n");
    editor->doneCallback(nullptr);
    EXPECT_TRUE(boxShows("Please choose a scene"));
    closeBox();
    // The scene cell's own pick list.
    clickOn(named<Node>(editor, "scene"));
    PopListView* scenesList = pickList("UIEditCellButton::showCallback");
    ASSERT_NE(scenesList, nullptr);
    pick("UIEditCellButton::showCallback", "Fan low");
    EXPECT_EQ(editor->getSceneId(), 5002u);
    // The activation switch.
    clickOn(named<Node>(editor, "activated"));
    session.clear();
    editor->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_TRIGGER_ADD), 1u);
    const bool active = editor->getIsActivated();
    EXPECT_EQ(lastPayload(FRAME_CMD_TRIGGER_ADD),
              zwavetest::pythonCompact(std::string(R"({"isActivated":)") + (active ? "True" : "False") +
                                       R"(,"name":"Door opens","objectId":7007,)"
                                       R"("parameters":"{\"deviceId\":7007,\"modelId\":7,\"trigger\":[{\"value\":false}]}\n",)"
                                       R"("sceneId":5002,"type":2})"));
    deliver(FRAME_CMD_TRIGGER_ADD, R"({"status":1})");
    EXPECT_TRUE(boxShows("Add Success"));
    closeBox();
    EXPECT_NE(shown<TriggerListLayout>(), nullptr);
}

// The trigger editor's Scene cell with 3,000 scenes in the account: its
// list fills 20 scenes a frame, holds a few screens of rows however many
// scenes it has, and a spin of the wheel to its end shows the last scene at
// once, picked there as the trigger's scene.
TEST_F(ScenesGLTest, TheSceneCellOfThousandsOfScenesBuildsWhatIsOnViewAndPicksTheLastAfterASpin) {
    constexpr int kMany = 3000;
    const char* const name = UIEditCellButton::kListName;
    signIn();
    openPage(TriggerEditLayout::create(WINSIZE, 0), "TriggerAdd");
    TriggerEditLayout* editor = shown<TriggerEditLayout>();
    ASSERT_NE(editor, nullptr);
    deliver(FRAME_CMD_SCENE_LIST, manyRecords("sceneList", kMany, 5001, "Scene", R"("parameters":"[{\"type\":1}]")"));
    clickOn(named<Node>(editor, "scene"));
    PopListView* list = pickList(name);
    ASSERT_NE(list, nullptr);
    ui::ListView* shownList = list->getListView();
    const size_t screen = static_cast<size_t>(shownList->getContentSize().height / PopListItem::kRowHeight) + 1;
    for (int guard = 0; guard < kMany && list->getRowCount() < static_cast<size_t>(kMany); ++guard) {
        ASSERT_LE(shownList->getItems().size(), 3 * screen) << "at " << list->getRowCount() << " scenes";
        frame();
    }
    ASSERT_EQ(list->getRowCount(), static_cast<size_t>(kMany));
    EXPECT_EQ(rowsOf(name).front(), "Scene 0");

    const Size size = shownList->getContentSize();
    moveTo(shownList->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    const int notches = static_cast<int>(kMany * PopListItem::kRowHeight / ui::ScrollView::kWheelStep) + 10;
    for (int i = 0; i < notches; ++i) {
        GLFWEventHandler::onGLFWMouseScrollCallback(view->getWindow(), 0, -1);
    }
    frame();
    EXPECT_LE(shownList->getItems().size(), 3 * screen);
    ASSERT_EQ(rowsOf(name).back(), "Scene 2999");
    screenshot("triggers-editor-scene-list-end");
    pick(name, "Scene 2999");
    EXPECT_EQ(pickList(name), nullptr);
    EXPECT_EQ(editor->getSceneId(), 8000u);
    EXPECT_TRUE(nodeShows(named<Node>(editor, "scene"), "Scene 2999"));
}

// The trigger editor's device list, a device's value list, or the tests of
// a stored condition on the device, open when the hub removes the contact
// (its push, then the model's look-up finding none): a list that offers the
// contact, or its values, goes, and the device list opened again no longer
// offers it; another device's values stay. In English and in Japanese.
TEST_F(ScenesGLTest, ATriggerPickListOfferingADeviceTheHubRemovesGoes) {
    const char* storedOnContact =
        R"({"status":1,"sceneList":[{"id":5001,"name":"Evening"}],"triggerInfo":{"name":"Door","scene_id":5001,)"
        R"("is_activated":1,"parameters":"{\"deviceId\":7007,\"modelId\":7,\"trigger\":[{\"value\":true}]}"}})";
    const struct {
        const char* name;
        uint32_t picked; // in the device list opened on a new trigger; 0: none
        bool stored;     // else the stored trigger's condition tests opened
        bool goes;
    } cases[] = {
        {"the device list", 0, false, true},
        {"the contact's values", kContact, false, true},
        {"the stored contact condition's tests", 0, true, true},
        {"the fan's values", kFan, false, false},
    };
    for (Language::LanguageType language : {Language::LANGUAGE_ENGLISH, Language::LANGUAGE_JAPANESE}) {
        Language::getInstance()->setLanguageType(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (language == Language::LANGUAGE_JAPANESE ? " (Japanese)" : ""));
            signIn();
            const std::string contact = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(kContact).name;
            openPage(TriggerEditLayout::create(WINSIZE, c.stored ? 8006 : 0), "Trigger");
            TriggerEditLayout* editor = shown<TriggerEditLayout>();
            ASSERT_NE(editor, nullptr);
            if (c.stored) {
                deliver(FRAME_CMD_TRIGGER_LIST, storedOnContact);
                ASSERT_EQ(editor->getListView()->getItems().size(), 4u);
                clickOn(editor->getListView()->getItems().at(2)->getChildByName("tap"));
            } else {
                deliver(FRAME_CMD_SCENE_LIST, kScenes);
                clickOn(named<Node>(editor, "condition"));
                const std::vector<std::string> offered = rowsOf("TriggerList");
                ASSERT_NE(std::find(offered.begin(), offered.end(), contact), offered.end());
                if (c.picked != 0) {
                    pick("TriggerList", ZWaveData::getInstance()->getDeviceInfoFromDeviceId(c.picked).name);
                }
            }
            const std::vector<std::string> before = rowsOf("TriggerList");
            ASSERT_FALSE(before.empty());
            const bool shot = c.picked == 0 && !c.stored;
            if (shot) {
                screenshot(language == Language::LANGUAGE_JAPANESE ? "triggers-devices-before-removal-ja"
                                                                   : "triggers-devices-before-removal");
            }
            hubRemoves(7007, "Back door contact");
            ASSERT_FALSE(ZWaveData::getInstance()->getIsDevice(kContact));
            if (c.goes) {
                EXPECT_EQ(pickList("TriggerList"), nullptr) << "the list that offered the contact is gone";
            } else {
                EXPECT_EQ(rowsOf("TriggerList"), before) << "a list that does not offer it stays";
            }
            EXPECT_EQ(shown<TriggerEditLayout>(), editor);
            if (PopListView* list = pickList("TriggerList")) {
                list->removeFromParent();
            }
            frames(2);
            // The device list again: from the condition row's settings image, or the empty condition row.
            Node* settings = named<Node>(editor, "settings");
            clickOn(settings != nullptr ? settings : named<Node>(editor, "condition"));
            const std::vector<std::string> again = rowsOf("TriggerList");
            EXPECT_FALSE(again.empty());
            EXPECT_EQ(std::find(again.begin(), again.end(), contact), again.end()) << "no longer offered";
            if (shot) {
                screenshot(language == Language::LANGUAGE_JAPANESE ? "triggers-devices-after-removal-ja"
                                                                   : "triggers-devices-after-removal");
            }
            if (PopListView* list = pickList("TriggerList")) {
                list->removeFromParent();
            }
            frames(2);
        }
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

// A sign-in that brings a device renamed elsewhere: an open list that
// shows the device by its name goes, as for a device removed, so no pick
// is made of a name the device no longer has; one of the device's values
// stays. The list opened again shows the new name, and so does the row
// its pick makes.
TEST_F(ScenesGLTest, APickListShowingADeviceASignInRenamesGoes) {
    const struct {
        const char* name;
        bool scene;      // the scene editor's + list, else the trigger editor's device list
        uint32_t device; // renamed
        bool values;     // the list of its values (picked from the devices first)
        bool goes;
    } cases[] = {
        {"the trigger's device list", false, kContact, false, true},
        {"the trigger's list of the contact's values", false, kContact, true, false},
        {"the scene's + list", true, kFan, false, true},
    };
    for (Language::LanguageType language : {Language::LANGUAGE_ENGLISH, Language::LANGUAGE_CHINESE}) {
        Language::getInstance()->setLanguageType(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (language == Language::LANGUAGE_CHINESE ? " (Chinese)" : ""));
            renamedElsewhere.clear();
            signIn();
            const char* list = c.scene ? "SceneList" : "TriggerList";
            const std::string before = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(c.device).name;
            const std::string after = language == Language::LANGUAGE_CHINESE ? "楼梯" + before : "Stair " + before;
            BaseLayout* editor = nullptr;
            Node* opener = nullptr;
            if (c.scene) {
                openPage(SceneEditLayout::create(WINSIZE, 0), "Scene Edit");
                editor = shown<SceneEditLayout>();
                ASSERT_NE(editor, nullptr);
                opener = named<Node>(editor, "add");
            } else {
                openPage(TriggerEditLayout::create(WINSIZE, 0), "Trigger");
                editor = shown<TriggerEditLayout>();
                ASSERT_NE(editor, nullptr);
                deliver(FRAME_CMD_SCENE_LIST, kScenes);
                opener = named<Node>(editor, "condition");
            }
            clickOn(opener);
            std::vector<std::string> offered = rowsOf(list);
            ASSERT_NE(std::find(offered.begin(), offered.end(), before), offered.end());
            if (c.values) {
                pick(list, before);
            }
            const std::vector<std::string> shownBefore = rowsOf(list);
            ASSERT_FALSE(shownBefore.empty());
            if (!c.values && !c.scene) {
                screenshot(language == Language::LANGUAGE_CHINESE ? "triggers-devices-before-rename-zh"
                                                                  : "triggers-devices-before-rename");
            }

            renamedElsewhere[c.device] = after;
            signIn();
            ASSERT_EQ(ZWaveData::getInstance()->getDeviceInfoFromDeviceId(c.device).name, after);
            if (c.goes) {
                EXPECT_EQ(pickList(list), nullptr) << "the list that showed the old name is gone";
            } else {
                EXPECT_EQ(rowsOf(list), shownBefore) << "a list of the device's values stays";
            }
            if (PopListView* open = pickList(list)) {
                open->removeFromParent();
            }
            frames(2);

            // Opened again: the new name, and a pick of it heads the row with it.
            Node* settings = c.scene ? nullptr : named<Node>(editor, "settings");
            clickOn(settings != nullptr ? settings : opener);
            offered = rowsOf(list);
            EXPECT_NE(std::find(offered.begin(), offered.end(), after), offered.end());
            EXPECT_EQ(std::find(offered.begin(), offered.end(), before), offered.end()) << "the old name is gone";
            if (c.goes && !c.scene) {
                screenshot(language == Language::LANGUAGE_CHINESE ? "triggers-devices-after-rename-zh"
                                                                  : "triggers-devices-after-rename");
            }
            pick(list, after);
            if (PopListView* values = pickList(list)) {
                clickOn(values->getItemList().front());
                runFor(0.5f);
            }
            frames(2);
            EXPECT_TRUE(nodeShows(editor, after)) << "the row the pick makes";
            if (PopListView* open = pickList(list)) {
                open->removeFromParent();
            }
            frames(2);
        }
    }
    renamedElsewhere.clear();
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

TEST_F(ScenesGLTest, TheThresholdRowsWriteTheConditionAndTheCompareBlockIsARadioGroup) {
    signIn();
    openPage(TriggerEditLayout::create(WINSIZE, 0), "TriggerAdd");
    TriggerEditLayout* editor = shown<TriggerEditLayout>();
    ASSERT_NE(editor, nullptr);
    deliver(FRAME_CMD_SCENE_LIST, kScenes);
    // The fan's level: a slider 0..99, codes [4,3]; a fresh condition takes
    // the first.
    clickOn(named<Node>(editor, "condition"));
    pick("TriggerList", "Fan speed");
    pick("TriggerList", "Level");
    EXPECT_EQ(QelUtils::getFastString(editor->getCondition()),
              "{\"deviceId\":7002,\"modelId\":2,\"trigger\":[{\"classId\":38,\"compare\":4,\"index\":0,\"instance\":1,"
              "\"value\":40}]}\n");
    ui::Widget* row = editor->getListView()->getItems().at(2);
    EXPECT_TRUE(nodeShows(row, "40%"));
    EXPECT_TRUE(nodeShows(row, "Less than"));
    screenshot("triggers-slider-row");
    auto* slider = named<ui::Slider>(row, "slider");
    ASSERT_NE(slider, nullptr);
    dragSlider(slider, slider->getContentSize().width + 10);
    EXPECT_EQ(triggers::firstTest(editor->getCondition())["value"].asInt(), 0) << "the right end is min";
    EXPECT_TRUE(nodeShows(row, "Greater than"));
    // The compare block of [4,3]: the "Less than" button (tag 1).
    Node* block = named<Node>(row, "compare");
    ASSERT_NE(block, nullptr);
    clickOn(block->getChildByTag(1));
    EXPECT_EQ(triggers::firstTest(editor->getCondition())["compare"].asInt(), 3);

    // The temperature row of device 7012's model 120: 10..30, codes [3,4].
    clickOn(named<Node>(row, "settings"));
    pick("TriggerList", "Window sensor battery");
    EXPECT_EQ(rowsOf("TriggerList"), (std::vector<std::string>{"Battery", "Door opened", "Temperature", "Note"}));
    pick("TriggerList", "Temperature");
    row = editor->getListView()->getItems().at(2);
    EXPECT_EQ(QelUtils::getFastString(editor->getCondition()),
              "{\"deviceId\":7012,\"modelId\":120,\"trigger\":[{\"classId\":49,\"compare\":3,\"index\":1,\"instance\":1,"
              "\"value\":0}]}\n")
        << "built from the value picked, not the model's first";
    EXPECT_TRUE(nodeShows(row, "10")) << "no live value: 0, shown at min";
    clickOn(named<Node>(row, "plus"));
    EXPECT_EQ(triggers::firstTest(editor->getCondition())["value"].asInt(), 11);
    clickOn(named<Node>(row, "minus"));
    clickOn(named<Node>(row, "minus"));
    EXPECT_EQ(triggers::firstTest(editor->getCondition())["value"].asInt(), 10);
    block = named<Node>(row, "compare");
    ASSERT_NE(block, nullptr);
    clickOn(block->getChildByTag(1)); // Greater than
    EXPECT_EQ(triggers::firstTest(editor->getCondition())["compare"].asInt(), 4);
    screenshot("triggers-temperature-row");

    // The fixed value: a text shown in grey.
    clickOn(named<Node>(row, "settings"));
    pick("TriggerList", "Window sensor battery");
    pick("TriggerList", "Door opened");
    EXPECT_EQ(QelUtils::getFastString(editor->getCondition()),
              "{\"deviceId\":7012,\"modelId\":120,\"trigger\":[{\"classId\":113,\"compare\":3,\"index\":9,\"instance\":1,"
              "\"value\":\"Opened\"}]}\n");
    EXPECT_TRUE(nodeShows(editor->getListView()->getItems().at(2), "Opened"));
    screenshot("triggers-fixed-row");

    // An edit box value builds no row: refused at Done.
    clickOn(named<Node>(editor->getListView()->getItems().at(2), "settings"));
    pick("TriggerList", "Window sensor battery");
    pick("TriggerList", "Note");
    EXPECT_EQ(editor->getListView()->getItems().size(), 3u) << "no condition row";
    editor->setTriggerName("Note");
    editor->doneCallback(nullptr);
    EXPECT_TRUE(boxShows("Condition cannot be empty"));
}

// The thermostat's heating set-point stores reals (5..35): built, its row
// shows the percent the threshold stands at, like an integer slider's; a
// drag shows the value it will store beside the percent.
TEST_F(ScenesGLTest, ARealThresholdRowShowsItsPercentWhenBuiltAndTheValueOnceDragged) {
    signIn();
    openPage(TriggerEditLayout::create(WINSIZE, 0), "TriggerAdd");
    TriggerEditLayout* editor = shown<TriggerEditLayout>();
    ASSERT_NE(editor, nullptr);
    deliver(FRAME_CMD_SCENE_LIST, kScenes);
    clickOn(named<Node>(editor, "condition"));
    pick("TriggerList", "Living room thermostat");
    pick("TriggerList", "Set Point");
    EXPECT_EQ(QelUtils::getFastString(triggers::firstTest(editor->getCondition())["value"]), "20\n")
        << "the live 20.0, read as unsigned";
    ui::Widget* row = editor->getListView()->getItems().at(2);
    auto* shown = named<ui::Text>(row, "value");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getString(), "50%");
    screenshot("triggers-real-slider-row");
    auto* slider = named<ui::Slider>(row, "slider");
    ASSERT_NE(slider, nullptr);
    dragSlider(slider, slider->getContentSize().width * 0.3f);
    EXPECT_EQ(shown->getString(), "26.000000(70%)") << "70 % of 5..35";
    EXPECT_FLOAT_EQ(triggers::firstTest(editor->getCondition())["value"].asFloat(), 26.0f);
}

constexpr const char* kStoredTrigger =
    R"({"status":1,"sceneList":[{"id":5001,"name":"Evening"}],"triggerInfo":{"name":"Dim","scene_id":5001,"is_activated":0,)"
    R"("parameters":"{\"deviceId\":7004,\"modelId\":4,\"trigger\":[{\"classId\":38,\"compare\":3,\"index\":0,\"instance\":1,\"value\":120}]}"}})";

TEST_F(ScenesGLTest, AStoredTriggerIsShownAsItIsAndALateListLeavesItsScenes) {
    signIn();
    openPage(TriggerEditLayout::create(WINSIZE, 8005), "TriggerEdit");
    TriggerEditLayout* editor = shown<TriggerEditLayout>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(lastPayload(FRAME_CMD_TRIGGER_LIST), "{\"triggerId\":8005}\n");
    deliver(FRAME_CMD_TRIGGER_LIST, kStoredTrigger);
    EXPECT_EQ(editor->getTriggerName(), "Dim");
    EXPECT_FALSE(editor->getIsActivated());
    ui::Widget* row = editor->getListView()->getItems().at(2);
    EXPECT_TRUE(nodeShows(row, "100%")) << "120 beyond max shows at max";
    EXPECT_TRUE(nodeShows(editor->getListView()->getItems().at(3), "Evening"));
    screenshot("triggers-editor-stored");
    // The trigger list's own late reply, and a scene's information: no
    // change to the offered scenes.
    deliver(FRAME_CMD_TRIGGER_LIST, kTriggerList);
    deliver(FRAME_CMD_SCENE_LIST, R"({"status":1,"sceneInfo":{"name":"X"}})");
    EXPECT_EQ(editor->getSceneList().size(), 1u);
    session.clear();
    editor->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_TRIGGER_EDIT), 1u);
    EXPECT_EQ(lastPayload(FRAME_CMD_TRIGGER_EDIT),
              zwavetest::pythonCompact(
                  R"({"isActivated":False,"name":"Dim","objectId":7004,)"
                  R"("parameters":"{\"deviceId\":7004,\"modelId\":4,\"trigger\":[{\"classId\":38,\"compare\":3,\"index\":0,\"instance\":1,\"value\":120}]}\n",)"
                  R"("sceneId":5001,"triggerId":8005,"type":2})"))
        << "the stored condition is sent as it came, nothing added";
    deliver(FRAME_CMD_TRIGGER_EDIT, R"({"status":1})");
    EXPECT_TRUE(boxShows("Edit Success"));
}

// Every "valueName" inside a value (the model catalogue's parameters, a
// text of JSON) replaced by name.
void renameValues(MYJson::Value& value, const std::string& name) {
    if (value.isArray()) {
        for (MYJson::ArrayIndex i = 0; i < value.size(); ++i) {
            renameValues(value[i], name);
        }
    } else if (value.isObject()) {
        for (const std::string& member : value.getMemberNames()) {
            if (member == "valueName") {
                value[member] = name;
            } else {
                renameValues(value[member], name);
            }
        }
    }
}

// The longest text the node shows, in bytes.
size_t longestText(Node* node) {
    const std::string texts = textsIn(node, "|");
    size_t longest = 0;
    for (size_t from = 0, to = 0; (to = texts.find('|', from)) != std::string::npos; from = to + 1) {
        longest = std::max(longest, to - from);
    }
    return longest;
}

// Whether the node shows the hub's name cut: a start of it ending with the
// ellipsis, at most the shared bound of characters.
bool showsNameCut(Node* node, char letter) {
    const std::string texts = textsIn(node, "|");
    const std::string ellipsis = shown::kEllipsis;
    for (size_t from = 0, to = 0; (to = texts.find('|', from)) != std::string::npos; from = to + 1) {
        const std::string text = texts.substr(from, to - from);
        if (text.size() > ellipsis.size() && text.size() <= shown::kMaxShownCharacters + ellipsis.size() &&
            text.compare(text.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0 &&
            text.find_first_not_of(letter) == text.size() - ellipsis.size()) {
            return true;
        }
    }
    return false;
}

// "" when every text of the row that shows a name from outside (a run of
// `letter`) stands inside the row, clear of the row's other texts, images,
// buttons and sliders (but the plates it stands on); else where one runs.
std::string namesOutOfPlace(Node* row, char letter) {
    std::vector<Node*> nodes;
    const std::function<void(Node*)> collect = [&](Node* node) {
        nodes.push_back(node);
        for (Node* child : node->getChildren()) {
            collect(child);
        }
    };
    collect(row);
    const auto holds = [](Node* outer, Node* inner) {
        for (Node* node = inner; node != nullptr; node = node->getParent()) {
            if (node == outer) {
                return true;
            }
        }
        return false;
    };
    std::string wrong;
    for (Node* node : nodes) {
        auto* text = dynamic_cast<ui::Text*>(node);
        if (text == nullptr || text->getString().find(std::string(3, letter)) == std::string::npos) {
            continue;
        }
        std::vector<Node*> others;
        const Rect shown = worldBox(text);
        for (Node* other : nodes) {
            const bool drawn = dynamic_cast<ui::Text*>(other) != nullptr || dynamic_cast<ui::ImageView*>(other) != nullptr ||
                               dynamic_cast<ui::Slider*>(other) != nullptr || dynamic_cast<Sprite*>(other) != nullptr ||
                               dynamic_cast<ui::Button*>(other) != nullptr;
            // A plate the text stands on (the row's, a tap area's) is no other.
            const Rect taken = worldBox(other);
            const bool plate = taken.getMinX() <= shown.getMinX() && taken.getMaxX() >= shown.getMaxX() &&
                               taken.getMinY() <= shown.getMinY() && taken.getMaxY() >= shown.getMaxY();
            if (drawn && !plate && other != row && !holds(other, text) && !holds(text, other)) {
                others.push_back(other);
            }
        }
        wrong += placeOf(text, row, others);
    }
    return wrong;
}

TEST_F(ScenesGLTest, TheEditorsShowTheHubsNamesOfAnyLengthCutWithAnEllipsis) {
    const std::string huge(200000, 'N');
    const std::string cut = std::string(shown::kMaxShownCharacters, 'N') + shown::kEllipsis;
    MYJson::Value& devices = script["zwave"]["devices"];
    for (MYJson::ArrayIndex i = 0; i < devices.size(); ++i) {
        devices[i]["name"] = huge;
    }
    MYJson::Value& models = script["zwave"]["models"];
    for (MYJson::ArrayIndex i = 0; i < models.size(); ++i) {
        MYJson::Value parameters = QelUtils::getJsonFromString(models[i]["parameters"].asString());
        renameValues(parameters, huge);
        models[i]["parameters"] = QelUtils::getFastString(parameters);
    }
    signIn();

    // The scene editor: the device names over the rows, the slider's value
    // name, and an item picked for the garage door.
    openPage(SceneEditLayout::create(WINSIZE, 5010), "Scene Edit");
    SceneEditLayout* scenes = shown<SceneEditLayout>();
    ASSERT_NE(scenes, nullptr);
    deliver(FRAME_CMD_SCENE_LIST, kStoredScene);
    ASSERT_EQ(scenes->getListView()->getItems().size(), 8u);
    clickOn(scenes->getListView()->getItems().at(4)->getChildByName("tap"));
    PopListView* items = pickList("SceneList");
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->getItemList().size(), 2u);
    clickOn(items->getItemList().at(1));
    runFor(0.5f);
    for (size_t row : {size_t{2}, size_t{3}, size_t{4}}) {
        SCOPED_TRACE(row);
        Node* shownRow = scenes->getListView()->getItems().at(row);
        EXPECT_TRUE(showsNameCut(shownRow, 'N')) << textsIn(shownRow, "|").substr(0, 200);
        EXPECT_LE(longestText(shownRow), cut.size());
    }
    EXPECT_LE(longestText(scenes), cut.size());
    // Each name inside its row, short of the row's buttons and values: the
    // device names over the delete buttons, the slider's value name beside
    // its reading, the value names beside the values picked.
    for (ui::Widget* row : scenes->getListView()->getItems()) {
        SCOPED_TRACE(row->getName());
        EXPECT_EQ(namesOutOfPlace(row, 'N'), "");
    }
    // The "+" list's rows.
    scenes->getListView()->jumpToBottom();
    frame();
    clickOn(named<Node>(scenes, "add"));
    PopListView* offered = pickList("SceneList");
    ASSERT_NE(offered, nullptr);
    ASSERT_GT(offered->getItemList().size(), 1u);
    for (ui::Widget* row : offered->getItemList()) {
        EXPECT_EQ(namesOutOfPlace(row, 'N'), "");
    }
    offered->removeFromParent();

    // The trigger editor: the device's name and its condition's value name.
    openPage(TriggerEditLayout::create(WINSIZE, 8005), "TriggerEdit");
    TriggerEditLayout* triggers = shown<TriggerEditLayout>();
    ASSERT_NE(triggers, nullptr);
    deliver(FRAME_CMD_TRIGGER_LIST, kStoredTrigger);
    EXPECT_TRUE(showsNameCut(triggers, 'N'));
    EXPECT_LE(longestText(triggers), cut.size());
    // The slider condition's row, and a temperature condition's: the device
    // name short of the settings image, the value name of its reading and
    // of "+".
    const std::string temperature =
        R"({"status":1,"sceneList":[{"id":5001,"name":"Evening"}],"triggerInfo":{"name":"Warm","scene_id":5001,"is_activated":1,)"
        R"("parameters":"{\"deviceId\":7012,\"modelId\":120,\"trigger\":[{\"classId\":49,\"compare\":4,\"index\":1,\"instance\":1,\"value\":20}]}"}})";
    for (const std::string& stored : {std::string(kStoredTrigger), temperature}) {
        openPage(TriggerEditLayout::create(WINSIZE, 8005), "TriggerEdit");
        TriggerEditLayout* editor = shown<TriggerEditLayout>();
        ASSERT_NE(editor, nullptr);
        deliver(FRAME_CMD_TRIGGER_LIST, stored);
        ui::Widget* condition = named<ui::Widget>(editor, "condition");
        ASSERT_NE(condition, nullptr);
        EXPECT_TRUE(showsNameCut(condition, 'N'));
        EXPECT_EQ(namesOutOfPlace(condition, 'N'), "");
    }
}

TEST_F(ScenesGLTest, EscapeInTheTriggerEditorClosesItsPickListThenLeaves) {
    signIn();
    openPage(TriggerEditLayout::create(WINSIZE, 0), "TriggerAdd");
    TriggerEditLayout* editor = shown<TriggerEditLayout>();
    ASSERT_NE(editor, nullptr);
    deliver(FRAME_CMD_SCENE_LIST, kScenes);
    clickOn(named<Node>(editor, "condition"));
    pick("TriggerList", "Fan speed");
    ASSERT_NE(pickList("TriggerList"), nullptr);
    editor->onKeyPressed(EventKeyboard::KeyCode::KEY_ESCAPE, nullptr);
    frames(3);
    EXPECT_EQ(pickList("TriggerList"), nullptr);
    EXPECT_EQ(shown<TriggerEditLayout>(), editor) << "Escape closes the list first";
    runFor(1.0f);
    editor->onKeyPressed(EventKeyboard::KeyCode::KEY_ESCAPE, nullptr);
    frames(3);
    EXPECT_NE(shown<TriggerListLayout>(), nullptr);
}

// ----- A save whose answer went with the connection ----------------------------

// The fake back end's server and hub answer what the pages send; the
// answer to the save goes with the connection (the server carried it out,
// or never got it), and the sign-in on the next one settles it.
TEST_F(ScenesGLTest, ASaveWhoseAnswerWentWithTheConnectionIsSettledByWhatTheServerHolds) {
    signIn();
    // The sign-in comes 30 s after the save, or 130 s after it, when the
    // overlay's time is over; each time against a server as the script has it.
    for (const bool pastOverlay : {false, true}) {
        SCOPED_TRACE(pastOverlay ? "signed in past the overlay's time" : "signed in 30 s after");
        fakeserver::FakeBackend server;
        ASSERT_TRUE(server.loadAccount(accountScript()));
        const auto serverDoes = [&server](uint8_t cmd, const std::string& payload) {
            return server.answerZWaveRequest(cmd, netlink::kServerAddress, fakeserver::parseJson(payload));
        };
        // What the server holds now.
        const auto held = [&server](Json::Value fakeserver::Account::*list, const std::string& name) {
            const Json::Value records = server.currentAccount().*list;
            return std::count_if(records.begin(), records.end(),
                                 [&](const Json::Value& record) { return record["name"].asString() == name; });
        };
        const auto scenesNamed = [&held](const std::string& name) { return held(&fakeserver::Account::scenes, name); };
        const auto triggersNamed = [&held](const std::string& name) {
            return held(&fakeserver::Account::triggers, name);
        };
        const auto device = [&server](uint32_t id) {
            const Json::Value devices = server.currentAccount().zwave["devices"];
            for (const Json::Value& record : devices) {
                if (record["id"].asUInt() == id) {
                    return record;
                }
            }
            return Json::Value();
        };
        const auto parameter = [&device](int index) {
            return fakeserver::parseJson(device(kSwitch)["parameters"].asString())["classes"]["1"]["112"]
                                        [std::to_string(index)]["value"]
                                            .asString();
        };
        // A row of the configuration editor by its label.
        const auto configRow = [this](const std::string& label) -> ui::Widget* {
            auto* editor = shown<ZWaveDeviceSetConfiguration>();
            if (editor == nullptr) {
                return nullptr;
            }
            for (ui::Widget* row : editor->getListView()->getItems()) {
                if (findInTree<ui::Text>(row, [&](ui::Text* text) { return text->getString() == label; }) != nullptr) {
                    return row;
                }
            }
            return nullptr;
        };
        const Json::Value evening = serverDoes(FRAME_CMD_SCENE_ADD,
                                               R"({"name":"Evening","parameters":"[{\"operation\":{\"arm_level\":2,)"
                                               R"(\"arm_level_name\":\"Arm stay\"},\"type\":1}]\n"})");
        const uint32_t eveningId = evening["sceneId"].asUInt();
        const Json::Value door = serverDoes(
            FRAME_CMD_TRIGGER_ADD, R"({"isActivated":true,"name":"Door","objectId":7007,"parameters":)"
                                   R"("{\"deviceId\":7007,\"modelId\":7,\"trigger\":[{\"value\":true}]}\n",)"
                                   R"("sceneId":)" +
                                       std::to_string(eveningId) + R"(,"type":2})");
        const uint32_t doorId = door["triggerId"].asUInt();
        ASSERT_NE(doorId, 0u);

        // A new scene of that name from the editing list's "+" ("Arm away"),
        // `listed` run once the list is shown.
        const auto addScene = [this](const std::string& name, const std::function<void()>& listed) {
            openPage(SceneListLayout::create(WINSIZE, SceneListLayout::EDIT), "SceneList");
            settle();
            if (listed) {
                listed();
            }
            clickOn(findInTree<TopBar>(shown<SceneListLayout>(), [](TopBar*) { return true; })->getRightButton());
            SceneEditLayout* editor = shown<SceneEditLayout>();
            ASSERT_NE(editor, nullptr);
            editor->setSceneName(name);
            clickOn(named<Node>(editor, "add"));
            pick("SceneList", "Security");
            pick("SceneList", "Arm away");
            editor->doneCallback(nullptr);
        };
        const auto newScene = [&addScene] { addScene("夜のシーン", nullptr); };
        // Another client deletes the newest scene after the list was shown;
        // the server, numbering from the highest id, gives the new scene its id.
        uint32_t deletedId = 0;
        const auto newSceneUnderADeletedId = [this, &addScene, &server, &serverDoes, &deletedId] {
            addScene("Yoru", [&] {
                for (const Json::Value& scene : server.currentAccount().scenes) {
                    deletedId = std::max(deletedId, scene["id"].asUInt());
                }
                EXPECT_TRUE(nodeShows(shown<SceneListLayout>(), "夜のシーン")) << "the newest scene is listed";
                EXPECT_EQ(serverDoes(FRAME_CMD_SCENE_DELETE, "{\"sceneId\":" + std::to_string(deletedId) + "}")["status"],
                          1);
            });
        };
        const auto editScene = [this, eveningId] {
            openPage(SceneEditLayout::create(WINSIZE, eveningId), "Scene Edit");
            settle();
            ASSERT_NE(shown<SceneEditLayout>(), nullptr);
            ASSERT_EQ(shown<SceneEditLayout>()->getSceneName(), "Evening");
            shown<SceneEditLayout>()->setSceneName("夜のシーン");
            shown<SceneEditLayout>()->doneCallback(nullptr);
        };
        const auto newTrigger = [this] {
            openPage(TriggerListLayout::create(WINSIZE), "TriggerList");
            settle();
            clickOn(findInTree<TopBar>(shown<TriggerListLayout>(), [](TopBar*) { return true; })->getRightButton());
            settle();
            TriggerEditLayout* editor = shown<TriggerEditLayout>();
            ASSERT_NE(editor, nullptr);
            editor->setTriggerName("Warm");
            clickOn(named<Node>(editor, "condition"));
            pick("TriggerList", "Back door contact");
            pick("TriggerList", "Contact");
            clickOn(named<Node>(editor, "scene"));
            pick("UIEditCellButton::showCallback", "夜のシーン"); // the scene edited above
            editor->doneCallback(nullptr);
        };
        const auto editTrigger = [this, doorId] {
            openPage(TriggerEditLayout::create(WINSIZE, doorId), "TriggerEdit");
            settle();
            ASSERT_NE(shown<TriggerEditLayout>(), nullptr);
            ASSERT_EQ(shown<TriggerEditLayout>()->getTriggerName(), "Door");
            shown<TriggerEditLayout>()->setTriggerName("Warm");
            shown<TriggerEditLayout>()->doneCallback(nullptr);
        };
        const auto setParameter = [this, &configRow] {
            openPage(ZWaveDeviceSetConfiguration::create(WINSIZE, kSwitch), "ZWaveDeviceSetConfiguration");
            settle();
            ui::Widget* row = configRow("Current Overload Protection");
            ASSERT_NE(row, nullptr);
            clickOn(row->getChildByName(ZWaveDeviceSetConfiguration::kValueButtonName));
            pick("select", "Enable");
        };
        const auto rename = [this] {
            openPage(ZWaveDeviceSettings::create(WINSIZE, kSwitch), "ZWaveDeviceSettings");
            settle();
            ASSERT_NE(shown<ZWaveDeviceSettings>(), nullptr);
            shown<ZWaveDeviceSettings>()->getNameItem()->setString("夜の照明");
            shown<ZWaveDeviceSettings>()->doneCallback(nullptr);
        };
        // The form after the inclusion names the device anew and stores its
        // presentation with the bypass alarm type.
        const auto newDevice = [this] {
            const ZWaveData::t_ZWaveDevice record = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(kSwitch);
            openPage(ZWaveAddDeviceSetting::create(WINSIZE, kSwitch, record.addrId, record.homeId, {0x10},
                                                   {{2, "Light", {1}}}),
                     "ZWaveAddDeviceSetting");
            settle();
            ASSERT_NE(shown<ZWaveAddDeviceSetting>(), nullptr);
            shown<ZWaveAddDeviceSetting>()->getNameItem()->setString("玄関の照明");
            shown<ZWaveAddDeviceSetting>()->doneCallback(nullptr);
        };
        const auto storedIcon = [&device] {
            return fakeserver::parseJson(device(kSwitch)["custom_config"].asString())["icon"];
        };

        struct Case {
            const char* name;
            uint8_t lost;    // the save whose answer goes with the connection
            bool carriedOut; // whether the server took it all the same
            std::function<void()> save;
            std::function<void()> settled; // what the server holds and the page shows once signed in again
        };
        // Not made: the read-back was answered, so the link is up.
        const std::string tryAgain = Language::GetShowStringByKey(kTextOopsTryAgain);
        const Case cases[] = {
            {"scene add never got", FRAME_CMD_SCENE_ADD, false, newScene,
             [&] {
                 EXPECT_EQ(scenesNamed("夜のシーン"), 0);
                 EXPECT_TRUE(boxShows(tryAgain));
                 ASSERT_NE(shown<SceneEditLayout>(), nullptr) << "the form stays, to be saved again";
                 EXPECT_EQ(shown<SceneEditLayout>()->getSceneName(), "夜のシーン");
             }},
            {"scene added", FRAME_CMD_SCENE_ADD, true, newScene,
             [&] {
                 EXPECT_EQ(scenesNamed("夜のシーン"), 1);
                 EXPECT_TRUE(boxShows("Add Success"));
                 closeBox();
                 settle();
                 ASSERT_NE(shown<SceneListLayout>(), nullptr);
                 EXPECT_TRUE(nodeShows(shown<SceneListLayout>(), "夜のシーン")) << "the new scene in its list";
             }},
            {"scene edit never got", FRAME_CMD_SCENE_EDIT, false, editScene,
             [&] {
                 EXPECT_EQ(scenesNamed("Evening"), 1);
                 EXPECT_TRUE(boxShows(tryAgain));
                 ASSERT_NE(shown<SceneEditLayout>(), nullptr);
                 EXPECT_EQ(shown<SceneEditLayout>()->getSceneName(), "夜のシーン") << "the form kept";
             }},
            {"scene edited", FRAME_CMD_SCENE_EDIT, true, editScene,
             [&] {
                 EXPECT_EQ(scenesNamed("Evening"), 0);
                 EXPECT_EQ(scenesNamed("夜のシーン"), 2) << "the one added above and this one";
                 EXPECT_TRUE(boxShows("Edit Success"));
             }},
            {"trigger add never got", FRAME_CMD_TRIGGER_ADD, false, newTrigger,
             [&] {
                 EXPECT_EQ(triggersNamed("Warm"), 0);
                 EXPECT_TRUE(boxShows(tryAgain));
                 ASSERT_NE(shown<TriggerEditLayout>(), nullptr);
                 EXPECT_EQ(shown<TriggerEditLayout>()->getTriggerName(), "Warm");
             }},
            {"trigger added", FRAME_CMD_TRIGGER_ADD, true, newTrigger,
             [&] {
                 EXPECT_EQ(triggersNamed("Warm"), 1);
                 EXPECT_TRUE(boxShows("Add Success"));
                 closeBox();
                 settle();
                 ASSERT_NE(shown<TriggerListLayout>(), nullptr);
                 EXPECT_TRUE(nodeShows(shown<TriggerListLayout>(), "Warm"));
             }},
            {"trigger edit never got", FRAME_CMD_TRIGGER_EDIT, false, editTrigger,
             [&] {
                 EXPECT_EQ(triggersNamed("Door"), 1);
                 EXPECT_TRUE(boxShows(tryAgain));
                 ASSERT_NE(shown<TriggerEditLayout>(), nullptr);
                 EXPECT_EQ(shown<TriggerEditLayout>()->getTriggerName(), "Warm");
             }},
            {"trigger edited", FRAME_CMD_TRIGGER_EDIT, true, editTrigger,
             [&] {
                 EXPECT_EQ(triggersNamed("Door"), 0);
                 EXPECT_EQ(triggersNamed("Warm"), 2);
                 EXPECT_TRUE(boxShows("Edit Success"));
             }},
            {"parameter never got", FRAME_CMD_ZWAVE_VALUE_SET, false, setParameter,
             [&] {
                 EXPECT_EQ(parameter(3), "Disable");
                 EXPECT_TRUE(boxShows(tryAgain));
                 EXPECT_TRUE(nodeShows(configRow("Current Overload Protection"), "Disable")) << "the device's value";
             }},
            {"parameter set", FRAME_CMD_ZWAVE_VALUE_SET, true, setParameter,
             [&] {
                 EXPECT_EQ(parameter(3), "Enable");
                 EXPECT_EQ(box(), nullptr) << "no word of failure";
                 EXPECT_TRUE(nodeShows(configRow("Current Overload Protection"), "Enable"));
             }},
            {"rename never got", FRAME_CMD_ZWAVE_DEVICE_SAVE, false, rename,
             [&] {
                 EXPECT_EQ(device(kSwitch)["name"].asString(), "Hall switch");
                 EXPECT_TRUE(boxShows(tryAgain));
                 ASSERT_NE(shown<ZWaveDeviceSettings>(), nullptr);
                 EXPECT_EQ(shown<ZWaveDeviceSettings>()->getNameItem()->getString(), "夜の照明");
             }},
            {"renamed", FRAME_CMD_ZWAVE_DEVICE_SAVE, true, rename,
             [&] {
                 EXPECT_EQ(device(kSwitch)["name"].asString(), "夜の照明");
                 EXPECT_TRUE(boxShows("Saved successfully!"));
                 EXPECT_EQ(ZWaveData::getInstance()->getDeviceInfoFromDeviceId(kSwitch).name, "夜の照明");
             }},
            {"new device never got", FRAME_CMD_ZWAVE_DEVICE_SAVE, false, newDevice,
             [&] {
                 EXPECT_EQ(device(kSwitch)["name"].asString(), "夜の照明") << "as renamed above";
                 EXPECT_NE(storedIcon(), Json::Value(2));
                 EXPECT_TRUE(boxShows(tryAgain));
                 ASSERT_NE(shown<ZWaveAddDeviceSetting>(), nullptr) << "the form stays, to be saved again";
                 EXPECT_FALSE(shown<ZWaveAddDeviceSetting>()->isSettingSaved());
                 EXPECT_EQ(shown<ZWaveAddDeviceSetting>()->getNameItem()->getString(), "玄関の照明");
             }},
            {"new device saved", FRAME_CMD_ZWAVE_DEVICE_SAVE, true, newDevice,
             [&] {
                 EXPECT_EQ(device(kSwitch)["name"].asString(), "玄関の照明");
                 EXPECT_EQ(storedIcon(), Json::Value(2));
                 EXPECT_TRUE(boxShows("Saved successfully!"));
                 ASSERT_NE(shown<ZWaveAddDeviceSetting>(), nullptr);
                 EXPECT_TRUE(shown<ZWaveAddDeviceSetting>()->isSettingSaved());
                 const ZWaveData::t_ZWaveDevice stored = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(kSwitch);
                 EXPECT_EQ(stored.name, "玄関の照明");
                 EXPECT_EQ(stored.icon, 2u);
             }},
            {"scene added under a deleted one's id", FRAME_CMD_SCENE_ADD, true, newSceneUnderADeletedId,
             [&] {
                 ASSERT_EQ(scenesNamed("Yoru"), 1) << "stored once";
                 for (const Json::Value& scene : server.currentAccount().scenes) {
                     if (scene["name"].asString() == "Yoru") {
                         EXPECT_EQ(scene["id"].asUInt(), deletedId) << "the id given again";
                     }
                 }
                 EXPECT_TRUE(boxShows("Add Success"));
                 closeBox();
                 settle();
                 ASSERT_NE(shown<SceneListLayout>(), nullptr);
                 EXPECT_TRUE(nodeShows(shown<SceneListLayout>(), "Yoru"));
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_NO_FATAL_FAILURE(loseTheAnswer(server, c.lost, c.carriedOut, c.save, pastOverlay));
            c.settled();
            screenshot(std::string("zwave-readback-") + (pastOverlay ? "late-" : "") + c.name);
            if (box() != nullptr) {
                closeBox();
            }
            settle();
            EXPECT_EQ(overlays(), 0);
            session.clear();
        }
    }
}

// A stored scene's or trigger's save whose answer went with the
// connection, not carried out, while another client changed the record:
// the read-back finds the server's record without the save, and the form
// follows it in the fields the person left, keeping the person's own; the
// next Done sends the person's changes over the record as it is now.
TEST_F(ScenesGLTest, AStoredRecordReadBackAfterALostSaveIsFollowedInTheFieldsThePersonLeft) {
    const auto security = [](int level) {
        return std::string(R"([{\"operation\":{\"arm_level\":)") + std::to_string(level) +
               R"(,\"arm_level_name\":\")" + scenes::levelName(level) + R"(\"},\"type\":1}]\n)";
    };
    const auto sceneLevel = [](const MYJson::Value& sent) {
        const std::vector<scenes::SceneOperation> operations = scenes::readParameters(sent["parameters"].asString());
        return operations.size() == 1 ? operations[0].data["arm_level"].asInt() : -1;
    };
    const auto condition = [](bool value) {
        MYJson::Value held = QelUtils::getJsonFromString(R"({"deviceId":7007,"modelId":7,"trigger":[{"value":true}]})");
        held["trigger"][0u]["value"] = value;
        return held;
    };
    signIn();
    struct Case {
        const char* name;
        bool scene;
        std::function<void()> personChanges;
        // The change another client makes (its request), to the record of
        // that id (a trigger's of that scene).
        std::function<std::string(uint32_t id, uint32_t sceneId)> elsewhere;
        std::function<void(const MYJson::Value& sent)> expect;
    };
    const Case cases[] = {
        {"a scene renamed here, its operations changed elsewhere", true,
         [this] { shown<SceneEditLayout>()->setSceneName("夜のシーン"); },
         [&](uint32_t id, uint32_t) {
             return R"({"name":"Evening","parameters":")" + security(3) + R"(","sceneId":)" + std::to_string(id) + "}";
         },
         [&](const MYJson::Value& sent) {
             EXPECT_EQ(sent["name"].asString(), "夜のシーン") << "the person's";
             EXPECT_EQ(sceneLevel(sent), 3) << "the server's now";
         }},
        {"a scene's level changed here, renamed elsewhere", true,
         [this] {
             SceneEditLayout* editor = shown<SceneEditLayout>();
             clickOn(editor->getListView()->getItems().at(1)->getChildByName("tap"));
             pick("SceneList", "Disarm");
         },
         [&](uint32_t id, uint32_t) {
             return R"({"name":"晩","parameters":")" + security(2) + R"(","sceneId":)" + std::to_string(id) + "}";
         },
         [&](const MYJson::Value& sent) {
             EXPECT_EQ(sent["name"].asString(), "晩") << "the server's now";
             EXPECT_EQ(sceneLevel(sent), 1) << "the person's";
         }},
        {"a trigger renamed here, its condition and activation changed elsewhere", false,
         [this] { shown<TriggerEditLayout>()->setTriggerName("Warm"); },
         [&](uint32_t id, uint32_t sceneId) {
             return triggers::savePayload("Door", false, sceneId, condition(false), id);
         },
         [&](const MYJson::Value& sent) {
             EXPECT_EQ(sent["name"].asString(), "Warm") << "the person's";
             EXPECT_FALSE(sent["isActivated"].asBool()) << "the server's now";
             EXPECT_EQ(sent["parameters"].asString(), QelUtils::getFastString(condition(false)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeserver::FakeBackend server;
        ASSERT_TRUE(server.loadAccount(accountScript()));
        const auto serverDoes = [&server](uint8_t cmd, const std::string& payload) {
            return server.answerZWaveRequest(cmd, netlink::kServerAddress, fakeserver::parseJson(payload));
        };
        const uint32_t sceneId =
            serverDoes(FRAME_CMD_SCENE_ADD, R"({"name":"Evening","parameters":")" + security(2) + "\"}")["sceneId"].asUInt();
        ASSERT_NE(sceneId, 0u);
        const uint32_t triggerId =
            serverDoes(FRAME_CMD_TRIGGER_ADD, triggers::savePayload("Door", true, sceneId, condition(true), 0))["triggerId"]
                .asUInt();
        ASSERT_NE(triggerId, 0u);
        const uint8_t lost = c.scene ? FRAME_CMD_SCENE_EDIT : FRAME_CMD_TRIGGER_EDIT;
        const auto save = [&] {
            if (c.scene) {
                openPage(SceneEditLayout::create(WINSIZE, sceneId), "Scene Edit");
            } else {
                openPage(TriggerEditLayout::create(WINSIZE, triggerId), "TriggerEdit");
            }
            settle();
            c.personChanges();
            if (c.scene) {
                shown<SceneEditLayout>()->doneCallback(nullptr);
            } else {
                shown<TriggerEditLayout>()->doneCallback(nullptr);
            }
            // Another client's change, while this one's answer is lost.
            EXPECT_EQ(serverDoes(lost, c.elsewhere(c.scene ? sceneId : triggerId, sceneId))["status"], 1);
        };
        ASSERT_NO_FATAL_FAILURE(loseTheAnswer(server, lost, false, save, false));
        EXPECT_TRUE(boxShows(Language::GetShowStringByKey(kTextOopsTryAgain)));
        closeBox();
        session.clear();
        if (c.scene) {
            ASSERT_NE(shown<SceneEditLayout>(), nullptr);
            shown<SceneEditLayout>()->doneCallback(nullptr);
        } else {
            ASSERT_NE(shown<TriggerEditLayout>(), nullptr);
            shown<TriggerEditLayout>()->doneCallback(nullptr);
        }
        settle();
        ASSERT_EQ(session.count(lost), 1u);
        c.expect(QelUtils::getJsonFromString(lastPayload(lost)));
        EXPECT_TRUE(boxShows("Edit Success"));
        closeBox();
        settle();
        session.replyWith(nullptr);
        session.clear();
    }
}

// A scene's delete (also one a trigger uses, after its question), a
// trigger's delete and the exclusion, whose answer goes with the
// connection, the server having carried it out or never got it: once
// signed in again the page reads what the server holds and shows it, says
// the change failed only when the server does not hold it, with "Oops!
// Please Try Again." (it answered: it is not out of reach), and nothing is
// done twice (a row still there is deleted again at a press, without
// "Oops! Something went wrong. Try again!"; a row that is gone is not shown).
TEST_F(ScenesGLTest, ADeleteOrExclusionWhoseAnswerWentWithTheConnectionIsShownAsTheServerHoldsIt) {
    signIn();
    const std::string cannotConnect = Language::GetShowStringByKey(kTextCannotConnect);
    const std::string tryAgain = Language::GetShowStringByKey(kTextOopsTryAgain);
    const std::string somethingWrong = Language::GetShowStringByKey(kTextSomethingWentWrong);
    constexpr uint32_t kNewestDevice = 7012; // the one the fake hub's exclusion removes
    for (const bool pastOverlay : {false, true}) {
        SCOPED_TRACE(pastOverlay ? "signed in past the overlay's time" : "signed in 30 s after");
        struct Case {
            const char* name;
            uint8_t lost;
            bool carriedOut;
            std::function<void(fakeserver::FakeBackend&)> change;
            std::function<void(fakeserver::FakeBackend&)> settled;
        };
        const auto scenesNamed = [](fakeserver::FakeBackend& server, const std::string& name) {
            return recordsNamed(server, "scenes", name);
        };
        const auto triggersNamed = [](fakeserver::FakeBackend& server, const std::string& name) {
            return recordsNamed(server, "triggers", name);
        };
        const auto hasDevice = [](fakeserver::FakeBackend& server, uint32_t id) {
            const Json::Value devices = server.currentAccount().zwave["devices"];
            return std::any_of(devices.begin(), devices.end(),
                               [&](const Json::Value& device) { return device["id"].asUInt() == id; });
        };
        const auto sceneList = [this](fakeserver::FakeBackend&) {
            openPage(SceneListLayout::create(WINSIZE, SceneListLayout::EDIT), "SceneList");
            settle();
            ASSERT_NE(shown<SceneListLayout>(), nullptr);
        };
        const auto deleteNight = [&](fakeserver::FakeBackend& server) {
            ASSERT_NO_FATAL_FAILURE(sceneList(server));
            deleteRow(shown<SceneListLayout>()->getListView(), "Night");
        };
        const auto deleteUsedEvening = [&](fakeserver::FakeBackend& server) {
            ASSERT_NO_FATAL_FAILURE(sceneList(server));
            deleteRow(shown<SceneListLayout>()->getListView(), "Evening");
            ASSERT_TRUE(boxShows("This scene is being used."));
            closeBox(); // "OK"
        };
        const auto deleteDoor = [&](fakeserver::FakeBackend&) {
            openPage(TriggerListLayout::create(WINSIZE), "TriggerList");
            settle();
            ASSERT_NE(shown<TriggerListLayout>(), nullptr);
            deleteRow(shown<TriggerListLayout>()->getListView(), "Door");
        };
        const auto exclude = [&](fakeserver::FakeBackend&) {
            const MYJson::Value hub = script["zwave"]["controllers"][0];
            openPage(ZWaveRemoveDevice::create(WINSIZE, hub["addr_id"].asUInt(), hub["home_id"].asUInt()),
                     "ZWaveRemoveDevice");
        };
        // Settled as not made: the row stays, the failure is told, and a
        // second press deletes it.
        const auto sceneStays = [&](const std::string& name, bool asked) {
            return [&, name, asked](fakeserver::FakeBackend& server) {
                EXPECT_EQ(scenesNamed(server, name), 1);
                EXPECT_TRUE(boxShows(tryAgain)) << "the server answered: not out of reach";
                closeBox();
                ASSERT_NE(shown<SceneListLayout>(), nullptr);
                deleteRow(shown<SceneListLayout>()->getListView(), name);
                if (asked) {
                    ASSERT_TRUE(boxShows("This scene is being used."));
                    closeBox();
                }
                settle();
                EXPECT_EQ(scenesNamed(server, name), 0) << "deleted at the second press";
                EXPECT_FALSE(boxShows(somethingWrong));
            };
        };
        const auto sceneGone = [&](const std::string& name) {
            return [&, name](fakeserver::FakeBackend& server) {
                EXPECT_EQ(scenesNamed(server, name), 0);
                EXPECT_EQ(box(), nullptr) << "no word of failure";
                ASSERT_NE(shown<SceneListLayout>(), nullptr);
                EXPECT_EQ(rowNamed(shown<SceneListLayout>()->getListView(), name), nullptr) << "the list as held";
                EXPECT_NE(rowNamed(shown<SceneListLayout>()->getListView(), name == "Night" ? "Evening" : "Night"),
                          nullptr);
            };
        };
        const Case cases[] = {
            {"scene delete never got", FRAME_CMD_SCENE_DELETE, false, deleteNight, sceneStays("Night", false)},
            {"scene deleted", FRAME_CMD_SCENE_DELETE, true, deleteNight, sceneGone("Night")},
            {"used scene delete never got", FRAME_CMD_SCENE_DELETE, false, deleteUsedEvening,
             sceneStays("Evening", true)},
            {"used scene deleted", FRAME_CMD_SCENE_DELETE, true, deleteUsedEvening, sceneGone("Evening")},
            {"trigger delete never got", FRAME_CMD_TRIGGER_DELETE, false, deleteDoor,
             [&](fakeserver::FakeBackend& server) {
                 EXPECT_EQ(triggersNamed(server, "Door"), 1);
                 EXPECT_TRUE(boxShows(tryAgain)) << "the server answered: not out of reach";
                 closeBox();
                 ASSERT_NE(shown<TriggerListLayout>(), nullptr);
                 deleteRow(shown<TriggerListLayout>()->getListView(), "Door");
                 settle();
                 EXPECT_EQ(triggersNamed(server, "Door"), 0) << "deleted at the second press";
                 EXPECT_FALSE(boxShows(somethingWrong));
             }},
            {"trigger deleted", FRAME_CMD_TRIGGER_DELETE, true, deleteDoor,
             [&](fakeserver::FakeBackend& server) {
                 EXPECT_EQ(triggersNamed(server, "Door"), 0);
                 EXPECT_EQ(box(), nullptr) << "no word of failure";
                 ASSERT_NE(shown<TriggerListLayout>(), nullptr);
                 EXPECT_EQ(rowNamed(shown<TriggerListLayout>()->getListView(), "Door"), nullptr);
                 EXPECT_NE(rowNamed(shown<TriggerListLayout>()->getListView(), "Warm"), nullptr);
             }},
            {"exclusion never got", FRAME_CMD_ZWAVE_REMOVE_DEVICE, false, exclude,
             [&](fakeserver::FakeBackend& server) {
                 EXPECT_TRUE(hasDevice(server, kNewestDevice));
                 EXPECT_TRUE(ZWaveData::getInstance()->getIsDevice(kNewestDevice));
                 EXPECT_TRUE(boxShows(tryAgain)) << "the server answered: not out of reach";
                 closeBox();
                 ASSERT_NE(shown<ZWaveRemoveDevice>(), nullptr) << "the page stays";
                 EXPECT_EQ(shown<ZWaveRemoveDevice>()->flow().state(), zwave::ZWaveRemoveDeviceView::STATE_NONE);
             }},
            {"device removed", FRAME_CMD_ZWAVE_REMOVE_DEVICE, true, exclude,
             [&](fakeserver::FakeBackend& server) {
                 EXPECT_FALSE(hasDevice(server, kNewestDevice));
                 EXPECT_FALSE(ZWaveData::getInstance()->getIsDevice(kNewestDevice));
                 EXPECT_TRUE(boxShows("(Window sensor battery)")) << "told as the server's removal push tells it";
                 EXPECT_FALSE(boxShows(cannotConnect));
                 // The hub's removal push, late on the new connection.
                 const LogCapture log;
                 session.push(FRAME_CMD_ZWAVE_PUSH,
                              R"({"type":5,"addrId":3001,"deviceId":7012,"name":"Window sensor battery"})",
                              FRAME_CMD_REQ);
                 settle();
                 const std::vector<std::string> lines = log.lines();
                 EXPECT_EQ(std::count(lines.begin(), lines.end(), "ZWaveRemoveDevice: device 7012 deleted"), 0)
                     << "told once";
                 closeBox();
                 EXPECT_EQ(box(), nullptr) << "told once";
                 EXPECT_EQ(shown<ZWaveRemoveDevice>(), nullptr) << "its box leads home";
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each from the same installation: the scenes "Evening" (used by
            // the trigger "Door") and "Night", the triggers "Door" and "Warm".
            fakeserver::FakeBackend server;
            ASSERT_NO_FATAL_FAILURE(addScenesAndTriggers(server));
            ASSERT_NO_FATAL_FAILURE(loseTheAnswer(
                server, c.lost, c.carriedOut, [&] { c.change(server); }, pastOverlay));
            c.settled(server);
            screenshot(std::string("zwave-readback-delete-") + (pastOverlay ? "late-" : "") + c.name);
            if (box() != nullptr) {
                closeBox();
            }
            settle();
            EXPECT_EQ(overlays(), 0);
            nextCase();
        }
    }
}

// A scene's delete (also one a trigger uses, after its question) and a
// trigger's delete whose answer and read-back both go unanswered while the
// link answers everything else: the page is the person's again once the
// read-back has had its time, and the delete pressed again reads what the
// server holds first, is sent only when the server still holds the row
// (once), and is not sent when it is gone; no box says the server cannot be
// reached, nor any failure. The log says "sends" for each delete that went
// and for no other.
TEST_F(ScenesGLTest, ADeleteAndItsReadBackUnansweredOnALiveLinkThenPressedAgainReadsFirstAndSendsOnce) {
    signIn();
    struct LiveDelete {
        const char* name;
        uint8_t lost; // the delete
        uint8_t read; // its read-back
        std::function<ui::ListView*()> open;
        const char* records; // the server's list ("scenes", "triggers")
        const char* row;
        bool asked; // the delete asks first (a scene a trigger uses)
        const char* sends; // the log line of the delete sent
    };
    const auto sceneList = [this] {
        openPage(SceneListLayout::create(WINSIZE, SceneListLayout::EDIT), "SceneList");
        settle();
        return listOf<SceneListLayout>();
    };
    const auto triggerList = [this] {
        openPage(TriggerListLayout::create(WINSIZE), "TriggerList");
        settle();
        return listOf<TriggerListLayout>();
    };
    const LiveDelete deletes[] = {
        {"a scene", FRAME_CMD_SCENE_DELETE, FRAME_CMD_SCENE_LIST, sceneList, "scenes", "Night", false,
         "SceneListLayout: sends 104 "},
        {"a used scene", FRAME_CMD_SCENE_DELETE, FRAME_CMD_SCENE_LIST, sceneList, "scenes", "Evening", true,
         "SceneListLayout: sends 104 "},
        {"a trigger", FRAME_CMD_TRIGGER_DELETE, FRAME_CMD_TRIGGER_LIST, triggerList, "triggers", "Door", false,
         "TriggerListLayout: sends 108 "},
    };
    // The log says a delete was sent as often as one went, with its payload.
    const auto sendsLogged = [](const LogCapture& log, const LiveDelete& c, uint8_t cmd,
                                const RecordingSession& sent) {
        std::vector<std::string> logged;
        for (const std::string& line : log.lines()) {
            if (line.rfind(c.sends, 0) == 0) {
                logged.push_back(line.substr(std::string(c.sends).size()));
            }
        }
        std::vector<std::string> payloads;
        for (const RecordingSession::Frame& frame : sent.frames(cmd)) {
            payloads.push_back(frame.payload);
        }
        EXPECT_EQ(logged, payloads);
    };
    for (const LiveDelete& c : deletes) {
        for (const bool carriedOut : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (carriedOut ? ", made" : ", not made"));
            fakeserver::FakeBackend server;
            ASSERT_NO_FATAL_FAILURE(addScenesAndTriggers(server));
            bool readAnswered = true;
            int deletesSeen = 0;
            session.replyWith([&](const RecordingSession::Frame& frame) -> std::optional<std::string> {
                if (frame.cmd == c.lost && ++deletesSeen == 1) {
                    if (carriedOut) {
                        (void)answerBy(server, frame);
                    }
                    return std::nullopt;
                }
                if (frame.cmd == c.read && !readAnswered) {
                    return std::nullopt;
                }
                return answerBy(server, frame);
            });
            const auto press = [&](ui::ListView* list) {
                ASSERT_NO_FATAL_FAILURE(deleteRow(list, c.row));
                if (c.asked) {
                    ASSERT_TRUE(boxShows("This scene is being used."));
                    closeBox(); // "OK"
                }
            };
            ui::ListView* list = c.open();
            ASSERT_NE(list, nullptr);
            readAnswered = false;
            const size_t readsBefore = session.count(c.read);
            const LogCapture log;
            ASSERT_NO_FATAL_FAILURE(press(list));
            settle();
            ASSERT_EQ(session.count(c.lost), 1u);
            stepClock(116); // 118.5 s after the delete went, with the settles
            settle();
            EXPECT_EQ(overlays(), 1) << "the delete's own overlay";
            stepClock(3);
            settle();
            ASSERT_EQ(session.count(c.read), readsBefore + 1) << "read back at the delete's time-out";
            EXPECT_EQ(overlays(), 0) << "the read-back without an overlay of its own";
            EXPECT_EQ(box(), nullptr);
            stepClock(122);
            settle();
            EXPECT_EQ(overlays(), 0);
            ASSERT_EQ(box(), nullptr) << "the read-back told nothing: no word of failure";
            ASSERT_NE(rowNamed(list, c.row), nullptr) << "the rows as they were";

            readAnswered = true;
            ASSERT_NO_FATAL_FAILURE(press(list));
            settle();
            settle();
            EXPECT_EQ(session.count(c.lost), carriedOut ? 1u : 2u) << "sent once, and only when not made";
            sendsLogged(log, c, c.lost, session);
            EXPECT_EQ(recordsNamed(server, c.records, c.row), 0);
            // In the order sent: the read at the press, then the delete.
            size_t reads = 0;
            size_t deletesSent = 0;
            std::vector<std::string> order;
            for (const RecordingSession::Frame& frame : session.frames()) {
                if (frame.cmd == c.read && ++reads == readsBefore + 2) {
                    order.emplace_back("read at the press");
                } else if (frame.cmd == c.lost && ++deletesSent == 2) {
                    order.emplace_back("delete again");
                }
            }
            const std::vector<std::string> expected = carriedOut
                                                          ? std::vector<std::string>{"read at the press"}
                                                          : std::vector<std::string>{"read at the press", "delete again"};
            EXPECT_EQ(order, expected);
            EXPECT_EQ(box(), nullptr) << "neither \"Cannot connect\" nor a failure";
            EXPECT_EQ(overlays(), 0);
            auto* page = dynamic_cast<BaseLayout*>(middlePage());
            ASSERT_NE(page, nullptr);
            ui::ListView* shownList = findInTree<ui::ListView>(page, [](ui::ListView*) { return true; });
            ASSERT_NE(shownList, nullptr);
            EXPECT_EQ(rowNamed(shownList, c.row), nullptr) << "the list as the server holds it";
            if (carriedOut && &c == &deletes[0]) {
                screenshot("scenes-delete-pressed-again-made");
            }
            nextCase();
        }
    }
}

// The same deletes and the exclusion, never answered on a live link, and
// the read at their time-out finding them not made: the page says so with
// "Oops! Please Try Again.", not that the server cannot be reached (it has
// just answered), and the row (or the exclusion page) stays.
TEST_F(ScenesGLTest, AChangeNeverAnsweredOnALiveLinkAndReadBackNotMadeSaysTryAgain) {
    signIn();
    struct Case {
        const char* name;
        uint8_t lost;
        uint8_t read;
        std::function<void()> change;
        std::function<void()> stays;
    };
    const Case cases[] = {
        {"a scene's delete", FRAME_CMD_SCENE_DELETE, FRAME_CMD_SCENE_LIST,
         [this] {
             openPage(SceneListLayout::create(WINSIZE, SceneListLayout::EDIT), "SceneList");
             settle();
             deleteRow(listOf<SceneListLayout>(), "Night");
         },
         [this] { EXPECT_NE(rowNamed(listOf<SceneListLayout>(), "Night"), nullptr); }},
        {"a trigger's delete", FRAME_CMD_TRIGGER_DELETE, FRAME_CMD_TRIGGER_LIST,
         [this] {
             openPage(TriggerListLayout::create(WINSIZE), "TriggerList");
             settle();
             deleteRow(listOf<TriggerListLayout>(), "Door");
         },
         [this] { EXPECT_NE(rowNamed(listOf<TriggerListLayout>(), "Door"), nullptr); }},
        {"the exclusion", FRAME_CMD_ZWAVE_REMOVE_DEVICE, FRAME_CMD_ZWAVE_DEVICES,
         [this] {
             const MYJson::Value hub = script["zwave"]["controllers"][0];
             openPage(ZWaveRemoveDevice::create(WINSIZE, hub["addr_id"].asUInt(), hub["home_id"].asUInt()),
                      "ZWaveRemoveDevice");
         },
         [this] {
             ASSERT_NE(shown<ZWaveRemoveDevice>(), nullptr);
             EXPECT_EQ(shown<ZWaveRemoveDevice>()->flow().state(), zwave::ZWaveRemoveDeviceView::STATE_NONE);
         }},
    };
    const std::pair<Language::LanguageType, const char*> languages[] = {
        {Language::LANGUAGE_ENGLISH, "en"}, {Language::LANGUAGE_JAPANESE, "ja"}, {Language::LANGUAGE_CHINESE, "zh"}};
    for (const auto& [language, languageName] : languages) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + languageName);
            Language::getInstance()->setLanguageType(language);
            const std::string tryAgain = Language::GetShowStringByKey(kTextOopsTryAgain);
            const std::string cannotConnect = Language::GetShowStringByKey(kTextCannotConnect);
            fakeserver::FakeBackend server;
            ASSERT_NO_FATAL_FAILURE(addScenesAndTriggers(server));
            session.replyWith([&](const RecordingSession::Frame& frame) -> std::optional<std::string> {
                if (frame.cmd == c.lost) {
                    return std::nullopt; // never got
                }
                return answerBy(server, frame);
            });
            ASSERT_NO_FATAL_FAILURE(c.change());
            settle();
            ASSERT_EQ(session.count(c.lost), 1u);
            const size_t readsBefore = session.count(c.read);
            stepClock(122);
            settle();
            EXPECT_EQ(session.count(c.read), readsBefore + 1) << "read back at the time-out";
            EXPECT_FALSE(boxShows(cannotConnect)) << "the link is up";
            EXPECT_TRUE(boxShows(tryAgain));
            if (&c == &cases[0] || &c == &cases[2]) {
                screenshot(std::string(&c == &cases[0] ? "scenes-delete" : "zwave-exclusion") + "-read-back-not-made-" +
                           languageName);
            }
            closeBox();
            c.stays();
            EXPECT_EQ(session.count(c.lost), 1u);
            EXPECT_EQ(overlays(), 0);
            nextCase();
        }
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

// Each scene and trigger screen whose own load went with the connection:
// the "Cannot connect" box at the drop, and once signed in again while it
// is shown it asks for the same again and shows what the server holds,
// asked once.
TEST_F(ScenesGLTest, AScreenWhoseLoadWentWithTheConnectionLoadsOnceSignedInAgain) {
    signIn();
    fakeserver::FakeBackend server;
    ASSERT_TRUE(server.loadAccount(accountScript()));
    const auto serverDoes = [&server](uint8_t cmd, const std::string& payload) {
        return server.answerZWaveRequest(cmd, netlink::kServerAddress, fakeserver::parseJson(payload));
    };
    const uint32_t evening = serverDoes(FRAME_CMD_SCENE_ADD, R"({"name":"Evening","parameters":"[{\"operation\":)"
                                                             R"({\"arm_level\":2,\"arm_level_name\":\"Arm stay\"},)"
                                                             R"(\"type\":1}]\n"})")["sceneId"]
                                 .asUInt();
    const uint32_t door =
        serverDoes(FRAME_CMD_TRIGGER_ADD, R"({"isActivated":true,"name":"Door","objectId":7007,"parameters":)"
                                          R"("{\"deviceId\":7007,\"modelId\":7,\"trigger\":[{\"value\":true}]}\n",)"
                                          R"("sceneId":)" + std::to_string(evening) + R"(,"type":2})")["triggerId"]
            .asUInt();
    ASSERT_NE(evening, 0u);
    ASSERT_NE(door, 0u);
    struct Case {
        const char* name;
        std::function<Node*()> open;
        std::vector<uint8_t> loads;
        std::function<void()> shows;
    };
    const Case cases[] = {
        {"the scene list", [] { return shell::registry().sceneListPage(WINSIZE, 0); },
         {FRAME_CMD_SCENE_LIST, FRAME_CMD_TRIGGER_LIST},
         [this] {
             ASSERT_NE(shown<SceneListLayout>(), nullptr);
             EXPECT_EQ(shown<SceneListLayout>()->getScenes().size(), 1u);
             EXPECT_TRUE(nodeShows(shown<SceneListLayout>()->getListView(), "Evening"));
         }},
        {"the trigger list", [] { return shell::registry().triggerListPage(WINSIZE); }, {FRAME_CMD_TRIGGER_LIST},
         [this] {
             ASSERT_NE(shown<TriggerListLayout>(), nullptr);
             EXPECT_EQ(shown<TriggerListLayout>()->getTriggers().size(), 1u);
         }},
        {"a stored scene's editor", [evening] { return SceneEditLayout::create(WINSIZE, evening); },
         {FRAME_CMD_SCENE_LIST},
         [this] {
             ASSERT_NE(shown<SceneEditLayout>(), nullptr);
             EXPECT_EQ(shown<SceneEditLayout>()->getSceneName(), "Evening");
         }},
        {"a stored trigger's editor", [door] { return TriggerEditLayout::create(WINSIZE, door); },
         {FRAME_CMD_TRIGGER_LIST},
         [this] {
             ASSERT_NE(shown<TriggerEditLayout>(), nullptr);
             EXPECT_EQ(shown<TriggerEditLayout>()->getTriggerName(), "Door");
         }},
        {"a new trigger's editor", [] { return TriggerEditLayout::create(WINSIZE, 0); }, {FRAME_CMD_SCENE_LIST},
         [this] {
             ASSERT_NE(shown<TriggerEditLayout>(), nullptr);
             EXPECT_EQ(shown<TriggerEditLayout>()->getSceneList().size(), 1u);
         }},
    };
    const auto counts = [this](const std::vector<uint8_t>& loads) {
        std::vector<size_t> asked;
        for (const uint8_t cmd : loads) {
            asked.push_back(session.count(cmd));
        }
        return asked;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.replyWith(nullptr); // the loads go with the connection
        lostanswer::enterNewConnection(session);
        openPage(c.open(), c.name);
        EXPECT_EQ(counts(c.loads), std::vector<size_t>(c.loads.size(), 1u));
        session.bus().leaveConnection(lostanswer::connectionInUse());
        lostanswer::enterNewConnection(session);
        settle();
        EXPECT_TRUE(boxShows(Language::GetShowStringByKey(kTextCannotConnect)));
        while (box() != nullptr) {
            closeBox();
        }
        EXPECT_EQ(overlays(), 0);
        session.replyWith([&server](const RecordingSession::Frame& frame) { return answerBy(server, frame); });
        signInAgainTo(server);
        EXPECT_EQ(counts(c.loads), std::vector<size_t>(c.loads.size(), 2u)) << "asked again";
        EXPECT_EQ(overlays(), 0);
        EXPECT_EQ(box(), nullptr);
        c.shows();
        signInAgainTo(server);
        EXPECT_EQ(counts(c.loads), std::vector<size_t>(c.loads.size(), 2u)) << "once";
    }
    session.replyWith(nullptr); // the server above goes with this test
}


// The editors' device lists (the trigger editor's Condition list, the
// scene editor's "+" list) with 3, 40 and 3,000 switches in the account:
// the list is as long as its rows, and opens with the rows on view built,
// as many for 3,000 as for 40 (a few screens), all three for three. At the
// end of the 3,000, scrolled to ten screens at a time, the last device picked,
// and its value, give that device's condition or operation.
TEST_F(ScenesGLTest, ADeviceListOfThousandsBuildsTheRowsOnViewAndPicksTheLastRight) {
    struct Editor {
        const char* name;
        const char* list;
        size_t ownRows; // rows before the devices' ("Security")
        std::function<void()> open;
        std::function<uint32_t()> pickedDevice; // of the condition or operation made
    };
    const Editor editors[] = {
        {"the trigger editor's Condition list", "TriggerList", 0,
         [this] {
             openPage(TriggerEditLayout::create(WINSIZE, 0), "TriggerAdd");
             deliver(FRAME_CMD_SCENE_LIST, kScenes);
             clickOn(named<Node>(shown<TriggerEditLayout>(), "condition"));
         },
         [this] { return shown<TriggerEditLayout>()->getCondition()["deviceId"].asUInt(); }},
        {"the scene editor's + list", "SceneList", 1,
         [this] {
             openPage(SceneEditLayout::create(WINSIZE, 0), "Scene Edit");
             clickOn(named<Node>(shown<SceneEditLayout>(), "add"));
         },
         [this] {
             const std::vector<scenes::SceneOperation>& made = shown<SceneEditLayout>()->getOperations();
             return made.empty() ? 0u : made.back().data["deviceId"].asUInt();
         }},
    };
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.name);
        std::map<int, size_t> built; // devices -> rows built at the opening
        for (const int devices : {3, 40, 3000}) {
            SCOPED_TRACE(devices);
            signInWithSwitches(devices);
            e.open();
            PopListView* list = pickList(e.list);
            ASSERT_NE(list, nullptr);
            frame();
            const size_t rows = e.ownRows + static_cast<size_t>(devices);
            ui::ListView* shownList = list->getListView();
            EXPECT_FLOAT_EQ(shownList->getInnerContainerSize().height, PopListItem::kRowHeight * static_cast<float>(rows))
                << "as long as every row";
            built[devices] = list->getItemList().size();
            EXPECT_LE(shownList->getItems().size(), built[devices] + 2) << "the rows built, and one stand-in below";
            if (devices < 3000) {
                list->removeFromParent();
                frames(2);
                continue;
            }
            // To the end, ten screens at a time: a few screens built at every step.
            const size_t screen = static_cast<size_t>(shownList->getContentSize().height / PopListItem::kRowHeight) + 1;
            for (size_t guard = 0; guard < rows && shownList->getInnerContainerPosition().y < 0; ++guard) {
                shownList->scrollChildren(0, 10 * shownList->getContentSize().height);
                frame();
                ASSERT_LE(shownList->getItems().size(), 6 * screen);
            }
            const ZWaveData::t_ZWaveDevice last = ZWaveData::getInstance()->getDeviceList().back();
            ASSERT_EQ(rowsOf(e.list).back(), last.name) << "the model's last device ends the list";
            pick(e.list, last.name);
            pick(e.list, "Switch");
            EXPECT_EQ(pickList(e.list), nullptr);
            EXPECT_EQ(e.pickedDevice(), last.id);
        }
        EXPECT_EQ(built[3], 3 + e.ownRows) << "a short list holds its rows";
        EXPECT_EQ(built[3000], built[40]) << "3,000 devices cost what 40 do";
        EXPECT_LT(built[40], 40u);
    }
}

// ----- Rows kept through a sign-in without the device list ---------------------

// The scene's operations as the save sends them, and the rows that draw
// them: every saved operation of a known kind has a row.
struct SavedAndDrawn {
    size_t saved = 0;
    size_t drawn = 0;
};
SavedAndDrawn savedAndDrawn(const std::string& payload, ui::ListView* list) {
    SavedAndDrawn counts;
    const MYJson::Value request = QelUtils::getJsonFromString(payload);
    counts.saved = scenes::readParameters(request["parameters"].asString()).size();
    for (ui::Widget* row : list->getItems()) {
        counts.drawn += row->getName() == "zwave" || row->getName() == "security" ? 1 : 0;
    }
    return counts;
}

// A scene's device operation (a new scene's, Chinese; a stored scene's,
// Japanese) through a sign-in without the device list, whose reply also
// empties the model catalogue until it is read again: adding Security
// lays the rows out again, and the operation stays drawn under its
// device's name; Save sends what is drawn. The list back (a whole 150
// list, or a sign-in with it) draws it as it is.
TEST_F(ScenesGLTest, AnOperationKeptThroughASignInWithoutTheDeviceListStaysDrawnAndSavedAsShown) {
    MYJson::Value withoutList(MYJson::objectValue);
    withoutList["status"] = 1;
    withoutList["zwaveControllerList"] = script["zwave"]["controllers"];
    const std::string signInWithoutList = QelUtils::getFastString(withoutList);
    const struct {
        const char* name;
        Language::LanguageType language;
        uint32_t device;
        const char* deviceName;
        uint32_t sceneId; // 0: a new scene, its operation picked
        const char* value; // in the save
        bool listBySignIn; // else a whole 150 list
        bool readAfter = false; // the stored scene's record comes after the sign-in
    } cases[] = {
        {"a new scene's brightness, the list by 150", Language::LANGUAGE_CHINESE, kFan, "餐厅灯 Table", 0,
         "\\\"value\\\":", false},
        {"a new scene's brightness, the list by a sign-in", Language::LANGUAGE_CHINESE, kFan, "餐厅灯 Table", 0,
         "\\\"value\\\":", true},
        {"the stored Hall on, the list by 150", Language::LANGUAGE_JAPANESE, kSwitch, "玄関の照明", 5105,
         "\\\"value\\\":true", false},
        {"the stored Hall on, the list by a sign-in", Language::LANGUAGE_JAPANESE, kSwitch, "玄関の照明", 5105,
         "\\\"value\\\":true", true},
        {"the stored Hall on read after the sign-in", Language::LANGUAGE_JAPANESE, kSwitch, "玄関の照明", 5105,
         "\\\"value\\\":true", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Language::getInstance()->setLanguageType(c.language);
        renamedElsewhere = {{c.device, c.deviceName}};
        signIn();
        openPage(SceneEditLayout::create(WINSIZE, c.sceneId), "Scene Edit");
        SceneEditLayout* editor = shown<SceneEditLayout>();
        ASSERT_NE(editor, nullptr);
        if (c.sceneId == 0) {
            editor->setSceneName("晚餐");
            clickOn(named<Node>(editor, "add"));
            pick("SceneList", c.deviceName);
            ASSERT_NE(pickList("SceneList"), nullptr);
            clickOn(pickList("SceneList")->getItemList().front());
            runFor(0.5f);
        } else {
            if (c.readAfter) {
                deliver(FRAME_CMD_USER_RELOGIN, signInWithoutList);
            }
            deliver(FRAME_CMD_SCENE_LIST,
                    R"({"status":1,"sceneInfo":{"name":"玄関オン","parameters":"[{\"deviceId\":7001,\"modelId\":1,)"
                    R"(\"operation\":[{\"classId\":37,\"index\":0,\"instance\":1,\"value\":true}],\"type\":2}]\n"}})");
        }
        ASSERT_EQ(editor->getOperations().size(), 1u);
        ui::ListView* rows = editor->getListView();
        ASSERT_EQ(rows->getItems().size(), 3u) << "the name, the operation and +";
        ASSERT_TRUE(nodeShows(rows->getItems().at(1), c.deviceName));

        if (!c.readAfter) {
            deliver(FRAME_CMD_USER_RELOGIN, signInWithoutList);
        }
        ASSERT_TRUE(ZWaveData::getInstance()->deviceList().empty());
        clickOn(named<Node>(editor, "add"));
        EXPECT_EQ(rowsOf("SceneList"), (std::vector<std::string>{scenes::text(kTextSecurity)}));
        pick("SceneList", scenes::text(kTextSecurity));
        pick("SceneList", scenes::text(scenes::levelText(1)));
        ASSERT_EQ(editor->getOperations().size(), 2u);
        ASSERT_EQ(rows->getItems().size(), 4u) << "laid out again, the kept operation still has its row";
        EXPECT_TRUE(nodeShows(rows->getItems().at(1), c.deviceName)) << "under the device's last known name";
        EXPECT_NE(rows->getItems().at(1)->getChildByName("delete"), nullptr);
        screenshot(c.sceneId == 0 ? "scenes-kept-without-list-zh" : "scenes-kept-without-list-ja");

        session.clear();
        editor->doneCallback(nullptr);
        const uint8_t save = c.sceneId == 0 ? FRAME_CMD_SCENE_ADD : FRAME_CMD_SCENE_EDIT;
        ASSERT_EQ(session.count(save), 1u);
        std::string sent = lastPayload(save);
        EXPECT_NE(sent.find("\\\"deviceId\\\":" + std::to_string(c.device)), std::string::npos) << sent;
        EXPECT_NE(sent.find(c.value), std::string::npos) << sent;
        SavedAndDrawn counts = savedAndDrawn(sent, rows);
        EXPECT_EQ(counts.saved, 2u);
        EXPECT_EQ(counts.drawn, counts.saved) << "Save sends what is drawn";
        deliver(save, R"({"status":0})");
        closeBox();

        if (c.listBySignIn) {
            signIn();
        } else {
            wholeListWithout(0);
        }
        ASSERT_TRUE(ZWaveData::getInstance()->getIsDevice(c.device));
        EXPECT_EQ(editor->getOperations().size(), 2u);
        ASSERT_EQ(rows->getItems().size(), 4u);
        EXPECT_TRUE(nodeShows(rows->getItems().at(1), c.deviceName));
        session.clear();
        editor->doneCallback(nullptr);
        ASSERT_EQ(session.count(save), 1u);
        EXPECT_EQ(lastPayload(save), sent) << "the same scene, as drawn";
        counts = savedAndDrawn(lastPayload(save), rows);
        EXPECT_EQ(counts.drawn, counts.saved);
        deliver(save, R"({"status":0})");
        closeBox();
        // A whole list without the device takes its operation, and its row, away.
        wholeListWithout(c.device);
        EXPECT_EQ(editor->getOperations().size(), 1u);
        EXPECT_EQ(rows->getItems().size(), 3u);
        EXPECT_FALSE(nodeShows(editor, c.deviceName));
    }
    renamedElsewhere.clear();
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

// A stored scene's operations whose rows cannot be built from the model
// (a device the list no longer holds, a model the catalogue lacks, a value
// the device does not have), beside one that can: each is still saved
// with the scene, so each has a row, under the device's name (or its id
// when the editor never saw it), with its stored value and the delete
// image; Save sends what is drawn, and a delete takes one away.
TEST_F(ScenesGLTest, EveryOperationAStoredSceneSavesHasARowThoughTheModelCannotBuildIt) {
    signIn();
    openPage(SceneEditLayout::create(WINSIZE, 5003), "Scene Edit");
    SceneEditLayout* editor = shown<SceneEditLayout>();
    ASSERT_NE(editor, nullptr);
    deliver(FRAME_CMD_SCENE_LIST,
            R"({"status":1,"sceneInfo":{"name":"Old lamp","parameters":"[)"
            R"({\"operation\":{\"arm_level\":2,\"arm_level_name\":\"Arm stay\"},\"type\":1},)"
            R"({\"deviceId\":9999,\"modelId\":3,\"operation\":[{\"classId\":37,\"index\":0,\"instance\":1,\"value\":true}],\"type\":2},)"
            R"({\"deviceId\":7001,\"modelId\":999,\"operation\":[{\"classId\":37,\"index\":0,\"instance\":1,\"value\":false}],\"type\":2},)"
            R"({\"deviceId\":7002,\"modelId\":2,\"operation\":[{\"classId\":38,\"index\":0,\"instance\":1,\"value\":30}],\"type\":2},)"
            R"({\"deviceId\":7002,\"modelId\":1,\"operation\":[{\"classId\":37,\"index\":0,\"instance\":1,\"value\":true}],\"type\":2}]\n"}})");
    ASSERT_EQ(editor->getOperations().size(), 5u);
    ui::ListView* rows = editor->getListView();
    ASSERT_EQ(rows->getItems().size(), 7u) << "the name, every operation and +";
    const struct {
        size_t row;
        const char* heading;
        const char* value;
    } shownAs[] = {
        {2, "#9999", "true"},       // the device is not in the list
        {3, "Hall switch", "false"}, // model 999 is not in the catalogue
        {4, "Fan speed", "30%"},     // built as ever
        {5, "Fan speed", "true"},    // the fan has no switch value
    };
    for (const auto& r : shownAs) {
        SCOPED_TRACE(r.heading);
        ui::Widget* row = rows->getItems().at(r.row);
        EXPECT_TRUE(nodeShows(row, r.heading));
        EXPECT_TRUE(nodeShows(row, r.value));
        EXPECT_NE(row->getChildByName("delete"), nullptr);
    }
    screenshot("scenes-editor-rows-without-records");
    session.clear();
    editor->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_SCENE_EDIT), 1u);
    const SavedAndDrawn counts = savedAndDrawn(lastPayload(FRAME_CMD_SCENE_EDIT), rows);
    EXPECT_EQ(counts.saved, 5u);
    EXPECT_EQ(counts.drawn, counts.saved) << "Save sends what is drawn";
    deliver(FRAME_CMD_SCENE_EDIT, R"({"status":0})");
    closeBox();
    clickOn(rows->getItems().at(2)->getChildByName("delete"));
    EXPECT_EQ(editor->getOperations().size(), 4u);
    EXPECT_FALSE(nodeShows(editor, "#9999"));
    EXPECT_EQ(rows->getItems().size(), 6u);
}

// A stored trigger whose record comes after a sign-in without the device
// list (asked again once signed in, or only slow), the model catalogue
// emptied with it: its condition row is drawn under the device's last
// known name, and Done sends the condition; the list back leaves the row
// as it is. Before, the row was the empty Condition cell while the
// condition was saved all the same.
TEST_F(ScenesGLTest, AConditionReadAfterASignInWithoutTheDeviceListIsDrawnUnderItsDevicesLastName) {
    MYJson::Value withoutList(MYJson::objectValue);
    withoutList["status"] = 1;
    withoutList["zwaveControllerList"] = script["zwave"]["controllers"];
    Language::getInstance()->setLanguageType(Language::LANGUAGE_CHINESE);
    renamedElsewhere = {{kContact, "后门磁"}};
    signIn();
    openPage(TriggerEditLayout::create(WINSIZE, 8001), "TriggerEdit");
    TriggerEditLayout* editor = shown<TriggerEditLayout>();
    ASSERT_NE(editor, nullptr);
    deliver(FRAME_CMD_USER_RELOGIN, QelUtils::getFastString(withoutList));
    ASSERT_TRUE(ZWaveData::getInstance()->deviceList().empty());
    ASSERT_TRUE(ZWaveData::getInstance()->modelList().empty());
    const std::string stored = R"({\"deviceId\":7007,\"modelId\":7,\"trigger\":[{\"value\":false}]})";
    deliver(FRAME_CMD_TRIGGER_LIST, std::string(R"({"status":1,"triggerInfo":{"name":"开门","scene_id":5001,)") +
                                        R"("is_activated":1,"parameters":")" + stored + R"("},)" +
                                        R"("sceneList":[{"id":5001,"name":"Evening"}]})");
    ASSERT_EQ(editor->getListView()->getItems().size(), 4u);
    ui::Widget* condition = editor->getListView()->getItems().at(2);
    EXPECT_NE(condition->getChildByName("settings"), nullptr) << "the condition's own row, not the empty cell";
    EXPECT_TRUE(nodeShows(condition, "后门磁")) << "the device's last known name";
    screenshot("triggers-read-without-list-zh");
    session.clear();
    editor->doneCallback(nullptr);
    ASSERT_EQ(session.count(FRAME_CMD_TRIGGER_EDIT), 1u);
    EXPECT_NE(lastPayload(FRAME_CMD_TRIGGER_EDIT).find(R"(\"deviceId\":7007,\"modelId\":7)"), std::string::npos)
        << lastPayload(FRAME_CMD_TRIGGER_EDIT);
    deliver(FRAME_CMD_TRIGGER_EDIT, R"({"status":0})");
    closeBox();

    wholeListWithout(0);
    EXPECT_EQ(editor->getListView()->getItems().at(2), condition) << "nothing to build again";
    EXPECT_TRUE(nodeShows(condition, "后门磁"));
    renamedElsewhere.clear();
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

// A device renamed elsewhere while an editor shows a row of it, brought by
// a sign-in, a whole 150 list, a push and its 150 answer, or a sign-in
// without the list then the list: the row is headed with the new name,
// the same row (nothing built again), and what is being edited in it and
// in the form stays.
TEST_F(ScenesGLTest, ARenamedDeviceHeadsTheEditorsRowsWithItsNewNameAndKeepsWhatIsBeingEdited) {
    enum class Road { SignIn, WholeList, Push, AfterASignInWithoutTheList };
    const struct {
        const char* name;
        Road road;
    } roads[] = {
        {"a sign-in", Road::SignIn},
        {"a whole 150 list", Road::WholeList},
        {"a push and its 150 answer", Road::Push},
        {"a sign-in without the list, then the list", Road::AfterASignInWithoutTheList},
    };
    const auto rename = [this](Road road, uint32_t device, const std::string& name) {
        renamedElsewhere[device] = name;
        switch (road) {
        case Road::SignIn:
            signIn();
            break;
        case Road::WholeList:
            wholeListWithout(0);
            break;
        case Road::Push: {
            MYJson::Value renamed;
            for (const MYJson::Value& record : signInDevices()) {
                if (record["id"].asUInt() == device) {
                    renamed = record;
                }
            }
            session.clear();
            deliver(FRAME_CMD_ZWAVE_PUSH,
                    R"({"type":6,"addrId":3001,"deviceId":)" + std::to_string(device) + "}", FRAME_CMD_REQ);
            ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICES), 1u);
            deliver(FRAME_CMD_ZWAVE_DEVICES, R"({"status":1,"deviceInfoList":true,"deviceId":)" +
                                                 std::to_string(device) + R"(,"deviceList":[)" +
                                                 QelUtils::getFastString(renamed) + "]}");
            break;
        }
        case Road::AfterASignInWithoutTheList: {
            MYJson::Value withoutList(MYJson::objectValue);
            withoutList["status"] = 1;
            withoutList["zwaveControllerList"] = script["zwave"]["controllers"];
            deliver(FRAME_CMD_USER_RELOGIN, QelUtils::getFastString(withoutList));
            signIn();
            break;
        }
        }
    };
    for (const auto& r : roads) {
        for (Language::LanguageType language : {Language::LANGUAGE_ENGLISH, Language::LANGUAGE_JAPANESE}) {
            const bool japanese = language == Language::LANGUAGE_JAPANESE;
            SCOPED_TRACE(std::string(r.name) + (japanese ? " (Japanese)" : ""));
            Language::getInstance()->setLanguageType(language);
            const std::string fanName = japanese ? "食堂の扇風機" : "Dining fan";
            const std::string contactName = japanese ? "勝手口の扉" : "Kitchen door contact";

            // The scene editor: the fan's level dragged, the name typed.
            renamedElsewhere.clear();
            signIn();
            openPage(SceneEditLayout::create(WINSIZE, 0), "Scene Edit");
            SceneEditLayout* scene = shown<SceneEditLayout>();
            ASSERT_NE(scene, nullptr);
            clickOn(named<Node>(scene, "add"));
            pick("SceneList", "Fan speed");
            pick("SceneList", "Level");
            ui::Widget* row = scene->getListView()->getItems().at(1);
            dragSlider(named<ui::Slider>(row, "slider"), -10);
            ASSERT_TRUE(nodeShows(row, "99%"));
            const std::string operations = scenes::genParameters(scene->getOperations());
            scene->setSceneName("Supper");
            rename(r.road, kFan, fanName);
            ASSERT_EQ(ZWaveData::getInstance()->getDeviceInfoFromDeviceId(kFan).name, fanName);
            EXPECT_EQ(scene->getListView()->getItems().at(1), row) << "the same row";
            EXPECT_TRUE(nodeShows(row, fanName));
            EXPECT_FALSE(nodeShows(row, "Fan speed"));
            EXPECT_TRUE(nodeShows(row, "99%")) << "the dragged level as it was";
            EXPECT_EQ(scenes::genParameters(scene->getOperations()), operations);
            EXPECT_EQ(scene->getSceneName(), "Supper");
            if (r.road == Road::SignIn) {
                screenshot(japanese ? "scenes-heading-renamed-ja" : "scenes-heading-renamed");
            }

            // The trigger editor: the contact's condition, its test picked.
            renamedElsewhere.clear();
            signIn();
            openPage(TriggerEditLayout::create(WINSIZE, 0), "TriggerAdd");
            TriggerEditLayout* trigger = shown<TriggerEditLayout>();
            ASSERT_NE(trigger, nullptr);
            deliver(FRAME_CMD_SCENE_LIST, kScenes);
            clickOn(named<Node>(trigger, "condition"));
            pick("TriggerList", "Back door contact");
            pick("TriggerList", "Contact");
            ui::Widget* condition = trigger->getListView()->getItems().at(2);
            clickOn(condition->getChildByName("tap"));
            pick("TriggerList", "Close");
            const std::string tested = QelUtils::getFastString(trigger->getCondition());
            rename(r.road, kContact, contactName);
            EXPECT_EQ(trigger->getListView()->getItems().at(2), condition) << "the same row";
            EXPECT_TRUE(nodeShows(condition, contactName));
            EXPECT_FALSE(nodeShows(condition, "Back door contact"));
            EXPECT_TRUE(nodeShows(condition, "Close")) << "the pick as it was";
            EXPECT_EQ(QelUtils::getFastString(trigger->getCondition()), tested);
        }
    }
    renamedElsewhere.clear();
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

} // namespace scenes_gl_test
} // namespace tess::test
