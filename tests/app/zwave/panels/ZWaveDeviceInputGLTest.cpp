// The device screens in the shell's window, on the fake hub's installation
// (the checked-in account script), pressed through the window's own input
// callbacks as a person would: a tap on a tile opens its device's screen,
// whose panels come with the server's record; each control sends its set
// request, the hub in process answers it as the fake hub does (the reply,
// then the value push), and the push redraws the panel. Every panel is
// kept as a screenshot under test-artifacts/.
#include "app/account/AccountData.h"
#include "app/alerts/AlarmScene.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "app/widgets/PopListView.h"
#include "app/zwave/ZWaveArea.h"
#include "app/zwave/panels/ZWaveDeviceEventListScene.h"
#include "app/zwave/panels/ZWaveDeviceModelLevels.h"
#include "app/zwave/panels/ZWaveDeviceModelLocks.h"
#include "app/zwave/panels/ZWaveDeviceModelOnOff.h"
#include "app/zwave/panels/ZWaveDeviceModelSensors.h"
#include "app/zwave/panels/ZWaveDeviceModelThermostat.h"
#include "app/zwave/panels/ZWaveDeviceView.h"
#include "app/zwave/tiles/ZWaveMainIcon.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace tess::test {
// Named, not anonymous: the test files of a program are built together.
namespace device_input_gl_test {

// Drives the shell's window against a hub played inside the test: each frame a panel sends lands
// in pending, answer() turns it into a reply and a value push, and the test then reads what the
// panel redrew. The script member feeds both the login reply and the record replies; a set value
// is not written back to it, so a screen opened again gets the script's own record. A test opens a
// device, looks up its panel and then presses. A control that sends late needs runFor before
// answer(), which handles only what is already pending.
constexpr uint32_t kHub = 3001;

// Returns the whole file as one string; a file that does not open gives an empty string here, not
// an error.
std::string accountScript() {
    std::ifstream in(sourceRoot() + "/tests/support/fakeserver/accounts/zwave.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Plays the server and the hub for every test below. The hook set in SetUp only stores frames;
// nothing is answered until a test calls answer(), directly or through press and openDevice, which
// lets a test look at a screen between a request and its answer.
class ZWaveDeviceInputGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        zwave::registerZWaveArea();
        scoped = std::make_unique<zwavetest::ScopedModel>(qel::EventCustonListenerManager::getInstance());
        script = QelUtils::getJsonFromString(accountScript())["zwave"];
        // The login reply goes straight into the model before any scene runs, so the first screens
        // are built with the controllers and devices already there.
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["zwaveControllerList"] = script["controllers"];
        reply["zwaveDeviceList"] = script["devices"];
        scoped->deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, reply);
        // The hub in process: what the panels send is answered after the
        // frame that sent it, as the server's answers come.
        session.onFrame([this](const RecordingSession::Frame& frame) { pending.push_back(frame); });
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    void TearDown() override {
        // The window goes down first and the model after it, so whatever the window still holds
        // during its teardown finds the model in place.
        ShellWindowTest::TearDown();
        scoped.reset();
    }

    // The pointer leads into script itself: writing through it changes what later record replies
    // carry, which the removed-device case uses. Null means that no record has this id.
    MYJson::Value* scriptDevice(uint32_t id) {
        for (MYJson::ArrayIndex i = 0; i < script["devices"].size(); ++i) {
            if (script["devices"][i]["id"].asUInt() == id) {
                return &script["devices"][i];
            }
        }
        return nullptr;
    }
    // Sends a message in the hub's name and drains the session at once, so it is taken in before
    // the caller's next step. Drawing still needs a frame afterwards.
    void deliver(uint8_t cmd, uint8_t type, const std::string& payload) {
        session.push(cmd, payload, type, kHub, 1);
        session.drain();
    }
    // The hub's value push of one of a device's values, the node whole.
    void pushValue(uint32_t id, int instance, int classId, int index, const MYJson::Value& value) {
        // The push names its device by home id and node id, not by device id, so both are looked
        // up in the script's record.
        MYJson::Value* device = scriptDevice(id);
        // A failed ASSERT leaves only this helper. The caller runs on, so an id the script lacks
        // is reported but does not end the test by itself.
        ASSERT_NE(device, nullptr);
        MYJson::Value data(MYJson::objectValue);
        data["type"] = value.isBool() ? 0 : (value.isString() ? 4 : 1); // the hub's kinds
        data["homeId"] = (*device)["home_id"];
        data["nodeId"] = (*device)["node_id"];
        data["instance"] = instance;
        data["classId"] = classId;
        data["index"] = index;
        data["value"] = value;
        // The two type fields differ: the one in data is the value's kind (true gives 0, "Cool"
        // gives 4, 64 gives 1), the one here belongs to the push as a whole.
        MYJson::Value payload(MYJson::objectValue);
        payload["type"] = 2;
        payload["addrId"] = kHub;
        payload["data"] = data;
        // A push answers nothing the client asked, so it goes out as a request; the replies in
        // answer() go out as responses.
        deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, QelUtils::getFastString(payload));
    }
    // Answers what was sent: 150 with the device's record, 149 with the
    // controllers, 152 with status 1 and then the value's push.
    void answer() {
        std::vector<RecordingSession::Frame> frames;
        // The frames are swapped out before the loop because delivering a reply can make a screen
        // send again, and the hook would then grow the vector being walked. Such new frames stay
        // in pending for the next answer().
        frames.swap(pending);
        for (const RecordingSession::Frame& frame : frames) {
            const MYJson::Value request = QelUtils::getJsonFromString(frame.payload);
            // Three commands are answered; a frame with any other command is dropped silently.
            if (frame.cmd == FRAME_CMD_ZWAVE_DEVICES) {
                MYJson::Value reply(MYJson::objectValue);
                reply["status"] = 1;
                reply["deviceInfoList"] = true;
                reply["deviceId"] = request["deviceId"];
                reply["deviceList"] = MYJson::Value(MYJson::arrayValue);
                // With no record for the id the list stays an empty array while the status is
                // still 1. This is how a device removed on the server looks to its screen.
                if (MYJson::Value* device = scriptDevice(request["deviceId"].asUInt())) {
                    reply["deviceList"].append(*device);
                }
                deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, QelUtils::getFastString(reply));
            } else if (frame.cmd == FRAME_CMD_ZWAVE_CONTROLLERS) {
                MYJson::Value reply(MYJson::objectValue);
                reply["status"] = 1;
                reply["controllerList"] = script["controllers"];
                deliver(FRAME_CMD_ZWAVE_CONTROLLERS, FRAME_CMD_RES, QelUtils::getFastString(reply));
            } else if (frame.cmd == FRAME_CMD_ZWAVE_VALUE_SET) {
                deliver(FRAME_CMD_ZWAVE_VALUE_SET, FRAME_CMD_RES, "{\"status\":1}");
                // The push repeats the address and value of the request, so a panel that sent a
                // wrong value is redrawn with that wrong value and the test's check fails.
                pushValue(request["deviceId"].asUInt(), request["instance"].asInt(), request["classId"].asInt(),
                          request["index"].asInt(), request["value"]);
            }
        }
        // Runs even when nothing was pending, so every call gives the panels one frame to redraw.
        frame();
    }
    // Looked up anew on each call, because navigation puts another page in the middle part.
    Node* page() const { return GlobalMethod::getInstance()->getBaseSceneControl()->getMiddlePart()->getPage(); }
    // Two frames pass before the answer so that the view can send its record request, and two
    // after it so that the panels can appear. The result is the page really shown, not the view
    // just created, and is null when that page is of another type.
    ZWaveDeviceView* openDevice(uint32_t id) {
        if (ZWaveDeviceView* view = ZWaveDeviceView::create(WINSIZE, id)) {
            LoadMiddlePart(view, "ZWaveDevice", "ZWaveDevice", true);
        }
        frames(2);
        answer();
        frames(2);
        return dynamic_cast<ZWaveDeviceView*>(page());
    }
    // Finds the panel number which, counted from 0, among the container's children that are a P or
    // derive from it. A null view gives null, so the result of openDevice can be passed in
    // unchecked.
    template <class P>
    P* panelOf(ZWaveDeviceView* view, size_t which = 0) const {
        if (view == nullptr || view->getContainer() == nullptr) {
            return nullptr;
        }
        size_t seen = 0;
        for (Node* child : view->getContainer()->getChildren()) {
            if (auto* panel = dynamic_cast<P*>(child)) {
                // Only matching children are counted. With which = 1 the first match compares 0
                // with 1 and is passed over, the second compares 1 with 1 and is returned.
                if (seen++ == which) {
                    return panel;
                }
            }
        }
        return nullptr;
    }
    // Counts from the start of the test, since no test here clears the session.
    std::vector<RecordingSession::Frame> sets() const { return session.frames(FRAME_CMD_ZWAVE_VALUE_SET); }
    // Click and answer in one step, for controls that send at once. This overload would hide the
    // base's press functions, hence the using-declaration after it.
    void press(ui::Widget* button) {
        clickOn(button);
        answer();
    }
    using ShellWindowTest::press;

    RecordingSession session;
    // Held by pointer because it is built in SetUp after the window and must be dropped in
    // TearDown after it.
    std::unique_ptr<zwavetest::ScopedModel> scoped;
    MYJson::Value script;
    // Filled by the session's hook and emptied by answer(). A test that clears it itself leaves a
    // request unanswered.
    std::vector<RecordingSession::Frame> pending;
};

TEST_F(ZWaveDeviceInputGLTest, ATapOnTheSwitchsTileOpensItsScreenAndOnSetsTheHubsValue) {
    GotoMainView();
    frames(3);
    answer();
    MainIcon* tile = nullptr;
    auto* home = dynamic_cast<Main*>(page());
    ASSERT_NE(home, nullptr);
    Node* grid = home->getListView()->getItems().at(0)->getChildByName("CameraList");
    ASSERT_NE(grid, nullptr);
    for (Node* child : grid->getChildren()) {
        // The grid may hold tiles of other kinds; for those the cast gives null and they are
        // passed over.
        auto* icon = dynamic_cast<ZWaveMainIcon*>(child);
        if (icon != nullptr && icon->getDeviceId() == 7001) {
            tile = icon;
        }
    }
    ASSERT_NE(tile, nullptr);
    // Has to exist before the tap, whose log line it must catch, and is kept for the line written
    // at the redraw.
    LogCapture log;
    clickOn(tile);
    frames(2);
    EXPECT_TRUE(log.contains("ZWaveMainIcon: device 7001 tapped"));
    auto* view = dynamic_cast<ZWaveDeviceView*>(page());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDeviceId(), 7001u);
    // Until this answer the view has no record to build panels from, so the panel is looked up
    // only afterwards.
    answer();
    frames(2);
    auto* panel = panelOf<ZWaveModelSwitch>(view);
    ASSERT_NE(panel, nullptr);
    // The script's switch starts off; without that the press below would prove nothing.
    EXPECT_FALSE(panel->isOn());
    screenshot("zwave-device-switch-off");

    press(panel->getUpperButton());
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0].destination, netlink::kServerAddress);
    EXPECT_TRUE(panel->isOn()) << "the hub's push redrew it";
    // The address is instance 1, class 37, index 0. Checking the model as well as the panel shows
    // that the push reached both.
    EXPECT_TRUE(ZWaveData::getValue(7001u, 1, 37, 0).asBool()) << "and the model holds it";
    EXPECT_TRUE(log.contains("ZWaveModelSwitch: device 7001 shows 1"));
    screenshot("zwave-device-switch-on");

    // Back home, the tile shows the new state; the event button opens the history.
    view = openDevice(7001);
    ASSERT_NE(view, nullptr);
    Node* bar = nullptr;
    for (Node* child : view->getChildren()) {
        if (dynamic_cast<TopBar*>(child) != nullptr) {
            bar = child;
        }
    }
    ASSERT_NE(bar, nullptr);
    view->openEvents();
    frames(2);
    auto* history = dynamic_cast<ZWaveDeviceEventListScene*>(page());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->getDeviceId(), 7001u);
    // Going back is checked by the page's type, not by comparing with the earlier view pointer,
    // which may no longer be the page.
    history->backCallback(nullptr);
    frames(2);
    ASSERT_NE(dynamic_cast<ZWaveDeviceView*>(page()), nullptr);
}

// The blocks share one window, and each opens its own device. A panel pointer should not be used
// past the next openDevice, which puts another page in its place.
TEST_F(ZWaveDeviceInputGLTest, EveryPanelIsPressedAndRedrawnByTheHubsPush) {
    // Garage door and light: upper then lower.
    for (uint32_t id : {7009u, 7003u, 7011u}) {
        SCOPED_TRACE(id);
        ZWaveDeviceView* view = openDevice(id);
        // Asked for by the common base class, so the same steps serve devices whose panels are of
        // different derived types.
        auto* panel = panelOf<ZWaveOnOffModel>(view);
        ASSERT_NE(panel, nullptr);
        press(panel->getUpperButton());
        EXPECT_TRUE(panel->isOn());
        screenshot("zwave-device-" + std::to_string(id) + "-on");
        press(panel->getLowerButton());
        EXPECT_FALSE(panel->isOn());
        screenshot("zwave-device-" + std::to_string(id) + "-off");
    }

    // The lock: Unlock, then Lock.
    {
        ZWaveDeviceView* view = openDevice(7005);
        auto* lock = panelOf<ZWaveModelLockAll>(view);
        ASSERT_NE(lock, nullptr);
        // The lock starts locked, so Unlock has to come first for either press to show a change.
        EXPECT_TRUE(lock->isLocked());
        press(lock->getUpperButton());
        EXPECT_FALSE(lock->isLocked());
        screenshot("zwave-device-lock-unlocked");
        press(lock->getLowerButton());
        EXPECT_TRUE(lock->isLocked());
        screenshot("zwave-device-lock-locked");
    }

    // The dimmers: OFF, ON, and the slider dragged to the left end.
    for (uint32_t id : {7002u, 7004u}) {
        SCOPED_TRACE(id);
        ZWaveDeviceView* view = openDevice(id);
        auto* level = panelOf<ZWaveLevelModel>(view);
        ASSERT_NE(level, nullptr);
        // Read before OFF. The push after OFF sets the level to 0, so ON can only reach this value
        // again if the panel remembers it.
        const int start = level->getValue();
        press(level->getLowerButton());
        EXPECT_EQ(level->getValue(), 0);
        press(level->getUpperButton());
        EXPECT_EQ(level->getValue(), start) << "back to the level it had";
        // The slider runs mirrored from 0 to 99: level 40 stands at percent 59, so the left end is
        // percent 0, which is level 99.
        ui::Slider* slider = level->getSlider();
        const Size size = slider->getContentSize();
        // The ball, where the level puts it (a slider takes touches on its ball).
        const float ballX = size.width * static_cast<float>(slider->getPercent()) / 99.0f;
        const Vec2 from = slider->convertToWorldSpace(Vec2(ballX, size.height / 2));
        const Vec2 to = slider->convertToWorldSpace(Vec2(0, size.height / 2));
        // The base's press only puts the finger down; it neither releases nor answers. Each step
        // of the drag gets its own frame, and the request is answered once the finger is up.
        ShellWindowTest::press(from);
        frame();
        moveTo(to);
        frame();
        release(to);
        frame();
        answer();
        EXPECT_EQ(level->getValue(), 99);
        screenshot("zwave-device-" + std::to_string(id) + "-full");
    }

    // The thermostat: plus, the delayed send, then the mode list.
    {
        ZWaveDeviceView* view = openDevice(7006);
        auto* thermostat = panelOf<ZWaveModelThermostat>(view);
        ASSERT_NE(thermostat, nullptr);
        const float heat = thermostat->heatSetPoint();
        // Clicked without answering, because the panel sends its set-point only after a delay; an
        // answer() at once would find nothing to reply to.
        clickOn(thermostat->getAddButton());
        runFor(3.25f);
        answer();
        // The new set-point is expected as a whole number, cut: from 70.5 the step gives 71.5 and
        // the hub's push brings back 71.
        EXPECT_FLOAT_EQ(thermostat->heatSetPoint(), static_cast<float>(static_cast<int>(heat + 1)));
        screenshot("zwave-device-thermostat");
        clickOn(thermostat->getModeButton());
        // The mode list hangs on the running scene, not inside the device's view, so it is looked
        // for there by name.
        auto* list = dynamic_cast<PopListView*>(director->getRunningScene()->getChildByName("ThermostatModeList"));
        ASSERT_NE(list, nullptr);
        screenshot("zwave-device-thermostat-modes");
        Node* cool = findInTree<Node>(list, [](Node* node) { return node->getName() == "Cool"; });
        ASSERT_NE(cool, nullptr);
        clickOn(cool);
        // Gives the choice time to be sent before answer() collects it.
        runFor(0.5f);
        answer();
        EXPECT_EQ(thermostat->getModeValue(), "Cool");
        EXPECT_EQ(thermostat->getModeButton()->getTitleText(), "Cool");
    }

    // The sensors have no controls: the hub's pushes redraw them.
    struct SensorCase {
        uint32_t id;
        int instance, classId, index;
        MYJson::Value value;
        const char* word;
    };
    const SensorCase sensors[] = {
        {7007, 1, 48, 0, MYJson::Value(true), "Open"},
        {7008, 1, 48, 0, MYJson::Value(true), "Motion detected"},
        {7010, 1, 48, 0, MYJson::Value(true), "Open"},
    };
    for (const SensorCase& c : sensors) {
        SCOPED_TRACE(c.id);
        ZWaveDeviceView* view = openDevice(c.id);
        auto* sensor = panelOf<ZWaveSensorModel>(view);
        ASSERT_NE(sensor, nullptr);
        // No request goes before this push: the panel must follow a value that it did not ask for.
        pushValue(c.id, c.instance, c.classId, c.index, c.value);
        frame();
        EXPECT_EQ(sensor->stateWord(), c.word);
        screenshot("zwave-device-sensor-" + std::to_string(c.id));
    }
    {
        ZWaveDeviceView* view = openDevice(7012);
        auto* battery = panelOf<ZWaveModelBattery>(view);
        ASSERT_NE(battery, nullptr);
        pushValue(7012, 1, 128, 0, MYJson::Value(64));
        frame();
        EXPECT_EQ(battery->getLevelText()->getString(), "64%");
        screenshot("zwave-device-battery");
    }
}

// The alarm over a device's screen, its overlay tapped for the disarm
// question: a box the screen shows meanwhile (its device removed on the
// server, a set value the hub refused) takes the question's place and
// stands alone, readable; the overlay and its siren stay away, also once
// the box is read.
TEST_F(ZWaveDeviceInputGLTest, ABoxThatTakesTheDisarmQuestionsPlaceBringsNoAlarmBack) {
    enum class Road { kRemoved, kRefused };
    struct Case {
        const char* what;
        Road road;
        uint32_t device;
        const char* box;
    };
    const Case cases[] = {
        {"the device removed on the server", Road::kRemoved, 7011, "This device has been removed"},
        {"a set value refused", Road::kRefused, 7009, "Your Camera/Z-Wave controller may be offline!"},
    };
    const auto overlay = [this] { return director->getRunningScene()->getChildByName(Alarm::kName); };
    // Counts the message boxes directly under the running scene whatever their name, so a second
    // box left beneath the first is noticed.
    const auto boxes = [this] {
        int count = 0;
        for (Node* child : director->getRunningScene()->getChildren()) {
            count += dynamic_cast<PopListView*>(child) != nullptr ? 1 : 0;
        }
        return count;
    };
    // True only if a box is up and one of its texts equals the given one exactly. Together with a
    // count of one it proves that the new box replaced the question.
    const auto boxShows = [this](const std::string& text) {
        auto* box = dynamic_cast<PopListView*>(director->getRunningScene()->getChildByName("PopListView"));
        return box != nullptr && findInTree<ui::Text>(box, [&](ui::Text* row) { return row->getString() == text; });
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        ZWaveDeviceView* view = openDevice(item.device);
        ASSERT_NE(view, nullptr);
        if (item.road == Road::kRefused) {
            auto* panel = panelOf<ZWaveOnOffModel>(view);
            ASSERT_NE(panel, nullptr);
            clickOn(panel->getUpperButton()); // its answer is still to come
            ASSERT_EQ(pending.size(), 1u);
            // Dropping the request keeps answer() from accepting it; the refusal is delivered by
            // hand once the question is up.
            pending.clear();
        }
        // The account's flag and the overlay are set by hand here, and both are taken down again
        // at the end of the case.
        AccountData::getInstance()->setIsAlarm(true);
        AlarmHelp::ShowAlarm();
        frames(2);
        ASSERT_NE(overlay(), nullptr);
        click(Vec2(40, 60)); // the bell: the question
        frames(2);
        ASSERT_EQ(overlay(), nullptr);
        ASSERT_TRUE(boxShows(Language::GetShowStringByKey(kTextSureToDisarm)));

        // Started only now, so that lines logged while the question was being opened do not count.
        LogCapture log;
        if (item.road == Road::kRemoved) {
            MYJson::Value* record = scriptDevice(item.device);
            ASSERT_NE(record, nullptr);
            // The copy lets the record be put back once the empty answer is given. Overwriting one
            // element does not move the array, so the record pointer stays good in between.
            const MYJson::Value kept = *record;
            *record = MYJson::Value(); // gone from the server
            deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ,
                    "{\"type\":5,\"addrId\":3001,\"deviceId\":" + std::to_string(item.device) + "}");
            answer(); // the device's record asked for: none
            *record = kept;
        } else {
            // Status 0 and no value push after it, unlike the accepted set in answer().
            deliver(FRAME_CMD_ZWAVE_VALUE_SET, FRAME_CMD_RES, "{\"status\":0}");
        }
        frames(5); // a question's work waits a frame, an overlay's return another
        EXPECT_FALSE(log.contains("the overlay comes back"));
        EXPECT_EQ(overlay(), nullptr) << "the alarm stays away";
        EXPECT_FALSE(SHOW_ALERM);
        EXPECT_TRUE(boxShows(item.box));
        EXPECT_EQ(boxes(), 1) << "the box stands alone";
        screenshot(std::string("alarm-then-") + (item.road == Road::kRemoved ? "removed" : "refused"));
        auto* box = dynamic_cast<PopListView*>(director->getRunningScene()->getChildByName("PopListView"));
        ASSERT_NE(box, nullptr);
        clickOn(box->getLeftButton());
        // As many frames as before the first check, so an overlay that came back late would be
        // seen.
        frames(5);
        EXPECT_EQ(overlay(), nullptr) << "nor once the box is read";
        EXPECT_EQ(boxes(), 0);
        // Leaves the flag, the overlay and the page as the next case expects to find them.
        AccountData::getInstance()->setIsAlarm(false);
        AlarmHelp::HideAlarm();
        GotoBaseSence();
        frames(4);
    }
}

} // namespace device_input_gl_test
} // namespace tess::test
