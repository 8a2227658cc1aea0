// The device panels and the device view built by the Director in the shared
// GL window (a NullView, no window input), on a model of the test's own:
// each panel starts from the device's stored values, follows only its own
// device's pushes, sends its set requests where its family says, takes the
// replies to 152, and the timers of the level and thermostat panels run on
// the stepped engine clock. The view rebuilds from each reply 150 and goes
// home when the device is gone.
#include "app/common/Globals.h"
#include "app/widgets/PopListView.h"
#include "app/zwave/panels/ZWaveDeviceModel.h"
#include "app/zwave/panels/ZWaveDeviceModelLevels.h"
#include "app/zwave/panels/ZWaveDeviceModelLocks.h"
#include "app/zwave/panels/ZWaveDeviceModelOnOff.h"
#include "app/zwave/panels/ZWaveDeviceModelRules.h"
#include "app/zwave/panels/ZWaveDeviceModelSensors.h"
#include "app/zwave/panels/ZWaveDeviceModelThermostat.h"
#include "app/zwave/panels/ZWaveDeviceView.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tess::test {
// Named, not anonymous: the test files of a program are built together.
namespace device_panels_gl_test {

// The panels report these as the device's hub, home id and node, although addDevice passes only
// the device id and the node. So kHub and kHome have to match what zwavetest::deviceObject puts
// into a record; changing them here alone breaks every push, since a panel drops pushes that carry
// another hub or home.
constexpr uint32_t kHub = 3001;
constexpr uint32_t kHome = 0xC0FFEE;
// Destination of frames meant for the server instead of the hub. The tests compare it with kHub to
// pin which way each panel family sends.
constexpr uint32_t kServer = 0xFFFFFFFFu;
constexpr uint32_t kDevice = 7001;
// Small on purpose: 258 is 0x102 and has 2 as its low byte, so a push for node 258 shows whether
// the node id is compared in full or cut to eight bits.
constexpr int kNode = 2;

// One value of the device at its instance, class and index. The ids are plain ints because they
// become JSON object keys here; setPayload narrows them to bytes later, so they must stay within 0
// to 255.
struct Stored {
    int instance, classId, index;
    MYJson::Value value;
};

// A device's parameters holding these values (each node with a "type"),
// and the version class's value, which no panel reads: the data model
// keeps no device without command classes.
MYJson::Value parametersWith(const std::vector<Stored>& values) {
    // The result is nested by instance, class and index, with text keys: {1, 37, 0, true} ends at
    // classes, "1", "37", "0". Two entries with the same address leave the later one, and an entry
    // at 1/134/0 would replace the version value written first.
    MYJson::Value parameters(MYJson::objectValue);
    parameters["classes"]["1"]["134"]["0"] = zwavetest::valueNode(1, MYJson::Value(1), "Version");
    for (const Stored& v : values) {
        // Node type 0 goes with a JSON bool and 1 with everything else, so the texts "Heat" and
        // "Cool" are stored under type 1 like the numbers.
        parameters["classes"][std::to_string(v.instance)][std::to_string(v.classId)][std::to_string(v.index)] =
            zwavetest::valueNode(v.value.isBool() ? 0 : 1, v.value);
    }
    return parameters;
}

// Shared by the panel tests and, through the derived class, the view tests. A test puts a device
// into the model with addDevice, shows a panel, then drives it with push, tap and runFor. What the
// panel sends is read from session, and what it asks of the screen from scoped->screen. Both
// gather over the whole test until cleared.
class ZWaveDevicePanelsGLTest : public DesignWindowGLTest {
protected:
    ZWaveDevicePanelsGLTest() : DesignWindowGLTest(1767225600, true) {}
    void SetUp() override {
        DesignWindowGLTest::SetUp();
        // The model needs the event manager of the running engine, so it comes after the base
        // SetUp. Panels reach the screen through a static pointer, which is set to this test's
        // recorder so that messages, shows and hides can be counted.
        scoped = std::make_unique<zwavetest::ScopedModel>(qel::EventCustonListenerManager::getInstance());
        ZWaveDeviceModel::setScreen(&scoped->screen);
    }
    void TearDown() override {
        // The panels go while the model, the recorder and the session still exist, because leaving
        // the scene can make a panel act: a thermostat with a pending set-point sends it then.
        // Without a scene there is nothing to take down.
        if (scene != nullptr) {
            scene->removeAllChildren();
        }
        DesignWindowGLTest::TearDown();
        // The static pointer is cleared before its target is destroyed by the reset below;
        // otherwise it would dangle into the next test.
        ZWaveDeviceModel::setScreen(nullptr);
        scoped.reset();
    }

    // The device in the model, with its models and values (the server's
    // sign-in reply).
    void addDevice(std::vector<int> models, const MYJson::Value& parameters, uint32_t id = kDevice, int node = kNode) {
        // Appends to devices and then delivers the whole list, so records pile up over several
        // calls. A test that wants the new record alone empties devices first. The sign-in reply
        // goes through the same path as in the app, so models and values are parsed from the JSON,
        // not set directly.
        MYJson::Value device = zwavetest::deviceObject(id, static_cast<uint32_t>(node), parameters);
        MYJson::Value config(MYJson::objectValue);
        config["icon"] = 1;
        config["models"] = MYJson::Value(MYJson::arrayValue);
        for (int model : models) {
            config["models"].append(model);
        }
        // custom_config travels as JSON text inside the record, not as a nested object, so it is
        // serialised before being stored.
        device["custom_config"] = QelUtils::getFastString(config);
        devices.append(device);
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["zwaveDeviceList"] = devices;
        scoped->deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, reply);
    }
    // Makes a panel directly by its class, whatever model ids the device lists, puts it on the
    // scene and runs one frame, so that what it does on entering has happened before the test
    // looks. A failed creation is reported with EXPECT, since ASSERT cannot be used in a function
    // that returns a value; the caller then gets null.
    template <class P>
    P* show(float y = 100, unsigned int deviceId = kDevice) {
        P* panel = P::createModel(deviceId);
        EXPECT_NE(panel, nullptr);
        if (panel != nullptr) {
            panel->setPosition(Vec2(32, y));
            scene->addChild(panel);
            frame();
        }
        return panel;
    }
    // One frame from the server, delivered by the bus as the link's are.
    void deliver(uint8_t cmd, uint8_t type, const std::string& payload) {
        // The push only hands the frame to the session; the drain delivers it. When deliver
        // returns, the panels have reacted, so expectations can follow without running a frame.
        session.push(cmd, payload, type, kHub, 1);
        session.drain();
    }
    // The hub's value push, with the fields that may differ.
    struct Push {
        // The address and value come first and have no defaults; the rest default to this test's
        // device. In aggregate initialisation the fields fill from the left, so Push{1, 37, 0, v,
        // kHub, kHome, 3} changes the node only. Reordering the fields would silently change the
        // meaning of those rows.
        int instance, classId, index;
        MYJson::Value value;
        uint32_t hub = kHub;
        uint32_t home = kHome;
        int node = kNode;
        // Kind 2 is the one the panels take as a value; kinds 1 and 6 are used below to show that
        // other kinds are dropped.
        int type = 2;
    };
    // The hub stands outside data as addrId, while the home, the node and the value's address
    // stand inside it. It is separate from push so that a test can send the same text with another
    // frame type.
    static std::string pushText(const Push& p) {
        MYJson::Value data(MYJson::objectValue);
        data["homeId"] = p.home;
        data["nodeId"] = p.node;
        data["instance"] = p.instance;
        data["classId"] = p.classId;
        data["index"] = p.index;
        data["value"] = p.value;
        MYJson::Value payload(MYJson::objectValue);
        payload["type"] = p.type;
        payload["addrId"] = p.hub;
        payload["data"] = data;
        return QelUtils::getFastString(payload);
    }
    void push(const Push& p) { deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, pushText(p)); }
    // Shorthand for a push from the device itself, with hub, home, node and kind left at their
    // defaults.
    void push(int instance, int classId, int index, const MYJson::Value& value) {
        push(Push{instance, classId, index, value});
    }
    // Advances the stepped engine clock, not real time. The set-point timer is 3 s, so the tests
    // run 3.25 s to be past it with a margin.
    void runFor(double seconds) { step(seconds); }
    // The value-set frames since the last session.clear(), in the order sent. It returns a fresh
    // copy on each call, so a test has to call it again after a tap to see new frames.
    std::vector<RecordingSession::Frame> sets() const { return session.frames(FRAME_CMD_ZWAVE_VALUE_SET); }
    std::string setPayload(int instance, int classId, int index, const MYJson::Value& value) const {
        // The expected text is built by zwave::setValueRequest instead of being spelled out, so
        // the tests pin the device, the address and the value, and the value's JSON type as far as
        // it shows in the text.
        return zwave::setValueRequest(kDevice, kNode,
                                      zwave::ValueAddress{static_cast<uint8_t>(instance),
                                                          static_cast<uint8_t>(classId), static_cast<uint8_t>(index)},
                                      value);
    }
    // A person's tap on the middle of the button.
    void tap(ui::Widget* button) {
        // A null button ends only this helper, not the calling test, which goes on with the
        // failure recorded. The using-declaration after it keeps the base class's tap overloads
        // visible, since a function of the same name here would hide them.
        ASSERT_NE(button, nullptr);
        tapOn(button);
    }
    using DesignWindowGLTest::tap;

    // Declared before scoped, so it is destroyed after it. It records the frames sent and delivers
    // the frames a test pushes.
    RecordingSession session;
    std::unique_ptr<zwavetest::ScopedModel> scoped;
    // The device records added so far, as the next sign-in reply will carry them. listOfDevice
    // also takes its record from here.
    MYJson::Value devices{MYJson::arrayValue};
};

TEST_F(ZWaveDevicePanelsGLTest, TheFactoryMakesThePanelOfEachModelInTheDevicesOrder) {
    // Model 50 has no panel, so four ids give three panels: the unknown id is left out and leaves
    // no null in the vector.
    addDevice({3, 50, 100, 3}, parametersWith({}));
    const std::vector<ZWaveDeviceModel*> panels = ZWaveDeviceModel::getZWaveDeviceModelVector(kDevice);
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_NE(dynamic_cast<ZWaveModelLight*>(panels[0]), nullptr);
    EXPECT_NE(dynamic_cast<ZWaveModelBattery*>(panels[1]), nullptr);
    EXPECT_NE(dynamic_cast<ZWaveModelLight*>(panels[2]), nullptr) << "a repeated id gives a second panel";

    // One row per model id. The type check is a plain function pointer, which lambdas without
    // captures convert to, and dynamic_cast accepts the named class or one derived from it.
    struct Made {
        unsigned int model;
        bool (*is)(ZWaveDeviceModel*);
        float height;
    };
    const Made table[] = {
        {1, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelSwitch*>(p) != nullptr; }, 200},
        {2, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelMultipleSwitch*>(p) != nullptr; }, 250},
        {3, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelLight*>(p) != nullptr; }, 200},
        {4, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelMultipleLight*>(p) != nullptr; }, 250},
        {5, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelLockAll*>(p) != nullptr; }, 200},
        {6, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelThermostat*>(p) != nullptr; }, 200},
        {7, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelContactSensorAll*>(p) != nullptr; }, 200},
        {8, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelMotionSensorAll*>(p) != nullptr; }, 200},
        {9, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelGarageDoor*>(p) != nullptr; }, 200},
        {98, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelOtherSensor*>(p) != nullptr; }, 200},
        {99, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelBasic*>(p) != nullptr; }, 200},
        {100, [](ZWaveDeviceModel* p) { return dynamic_cast<ZWaveModelBattery*>(p) != nullptr; }, 50},
    };
    // Besides type and size, each panel must have read its addressing from the device record,
    // since it filters pushes and builds requests with these four ids.
    for (const Made& made : table) {
        SCOPED_TRACE(made.model);
        ZWaveDeviceModel* panel = ZWaveDeviceModel::getZWaveDeviceModel(made.model, kDevice);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(made.is(panel));
        EXPECT_FLOAT_EQ(panel->getContentSize().width, 576);
        EXPECT_FLOAT_EQ(panel->getContentSize().height, made.height);
        EXPECT_EQ(panel->getDeviceId(), kDevice);
        EXPECT_EQ(panel->getAddrId(), kHub);
        EXPECT_EQ(panel->getHomeId(), kHome);
        EXPECT_EQ(panel->getNodeId(), kNode);
    }
    // The ids next to the known ones: 0 and 10 lie around 1 to 9, 97 just below 98, and 101 just
    // above 100. An unknown id gives null, which callers must expect.
    for (unsigned int none : {0u, 10u, 97u, 101u}) {
        EXPECT_EQ(ZWaveDeviceModel::getZWaveDeviceModel(none, kDevice), nullptr) << none;
    }
}

TEST_F(ZWaveDevicePanelsGLTest, OnOffPanelsShowTheStoredStateAndSendWhereTheirFamilySays) {
    // One on/off panel with the value that makes it start as on, and what its two buttons send.
    // The value stored and the value sent may differ in type or size: the light starts from 255
    // and sends true, the basic panel starts from 99 and sends 255.
    struct Case {
        const char* what;
        ZWaveOnOffModel* (*make)();
        Stored stored;
        const char* onPicture;  // null: the picture never changes
        MYJson::Value upperValue, lowerValue;
        uint32_t destination;
    };
    auto made = [](auto* panel) -> ZWaveOnOffModel* { return panel; };
    // Switch and garage door send to the server, the other three to the hub. The two that address
    // the server are also the ones whose picture changes with the state.
    const Case cases[] = {
        {"switch", [] { return static_cast<ZWaveOnOffModel*>(ZWaveModelSwitch::createModel(kDevice)); },
         {1, 37, 0, MYJson::Value(true)}, "zwave_device/zwave_device_switch_open.png", MYJson::Value(true),
         MYJson::Value(false), kServer},
        {"garage door", [] { return static_cast<ZWaveOnOffModel*>(ZWaveModelGarageDoor::createModel(kDevice)); },
         {1, 37, 0, MYJson::Value(true)}, "zwave_device/zwave_device_garage_door_open.png", MYJson::Value(true),
         MYJson::Value(false), kServer},
        {"light", [] { return static_cast<ZWaveOnOffModel*>(ZWaveModelLight::createModel(kDevice)); },
         {1, 37, 0, MYJson::Value(255)}, nullptr, MYJson::Value(true), MYJson::Value(false), kHub},
        {"basic", [] { return static_cast<ZWaveOnOffModel*>(ZWaveModelBasic::createModel(kDevice)); },
         {1, 32, 0, MYJson::Value(99)}, nullptr, MYJson::Value(255), MYJson::Value(0), kHub},
        {"tamper", [] { return static_cast<ZWaveOnOffModel*>(ZWaveModelTamper::createModel(kDevice)); },
         {1, 32, 0, MYJson::Value(255)}, nullptr, MYJson::Value(255), MYJson::Value(0), kHub},
    };
    (void)made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each row, so that the device has only this row's value. The model id passed
        // next does not matter, since the row's make function builds its panel directly.
        devices = MYJson::Value(MYJson::arrayValue);
        addDevice({1}, parametersWith({c.stored}));
        ZWaveOnOffModel* panel = c.make();
        ASSERT_NE(panel, nullptr);
        panel->setPosition(Vec2(32, 100));
        scene->addChild(panel);
        frame();
        EXPECT_TRUE(panel->isOn());
        if (c.onPicture != nullptr) {
            EXPECT_EQ(panel->pictureFile(), c.onPicture);
        }
        EXPECT_EQ(panel->upperFile(), ZWaveOnOffModel::kButtonOn) << "the upper button names the state";
        EXPECT_EQ(panel->lowerFile(), ZWaveOnOffModel::kButtonOff);

        // Drops what was sent while the panel was made and shown, so the two taps account for all
        // value-set frames counted below.
        session.clear();
        tap(panel->getUpperButton()); // "on" again while on: sent again
        tap(panel->getLowerButton());
        const auto sent = sets();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].payload, setPayload(c.stored.instance, c.stored.classId, c.stored.index, c.upperValue));
        EXPECT_EQ(sent[1].payload, setPayload(c.stored.instance, c.stored.classId, c.stored.index, c.lowerValue));
        for (const auto& frame : sent) {
            EXPECT_EQ(frame.destination, c.destination);
            EXPECT_EQ(frame.crypto, kCryptoAES);
            EXPECT_EQ(frame.type, FRAME_CMD_REQ);
        }
        EXPECT_TRUE(panel->isOn()) << "a tap changes nothing before the push";

        // Captured only from here, after the first draw and the taps, so that the count covers the
        // redraw caused by this one push.
        LogCapture log;
        // A plain number 0 reads as off for all five panels, including those whose stored value
        // was a bool.
        push(c.stored.instance, c.stored.classId, c.stored.index, MYJson::Value(0));
        EXPECT_FALSE(panel->isOn());
        EXPECT_EQ(panel->upperFile(), ZWaveOnOffModel::kButtonOff);
        EXPECT_EQ(panel->lowerFile(), ZWaveOnOffModel::kButtonOn);
        size_t redraws = 0;
        // Counts the lines in which this device reports a new state; the id in the text has to
        // follow kDevice. More than one would mean that a single push redraws the panel twice.
        for (const std::string& line : log.lines()) {
            redraws += line.find(": device 7001 shows ") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(redraws, 1u) << "one line for the redraw";
        // The next row places its panel at the same position, and this one would still listen to
        // the same device's pushes.
        panel->removeFromParent();
    }
}

TEST_F(ZWaveDevicePanelsGLTest, APanelTakesOnlyItsOwnDevicesPushAtItsAddress) {
    // No value is stored, so the light starts off and any push wrongly accepted would turn it on.
    addDevice({1}, parametersWith({}));
    auto* light = show<ZWaveModelLight>();
    ASSERT_NE(light, nullptr);
    // Each row is the push that would turn the light on, with exactly one field changed, so a
    // failure points at the one comparison that is missing.
    const Push others[] = {
        {1, 37, 0, MYJson::Value(true), 3002},                  // another hub
        {1, 37, 0, MYJson::Value(true), kHub, 0xBEEF},          // another network
        {1, 37, 0, MYJson::Value(true), kHub, kHome, 3},        // another node
        {1, 37, 0, MYJson::Value(true), kHub, kHome, 258},      // 258 is not node 2
        {2, 37, 0, MYJson::Value(true)},                        // instance 2
        {1, 38, 0, MYJson::Value(true)},                        // class 38
        {1, 37, 1, MYJson::Value(true)},                        // index 1
        {1, 37, 0, MYJson::Value(true), kHub, kHome, kNode, 1}, // kind 1
        {1, 37, 0, MYJson::Value(true), kHub, kHome, kNode, 6}, // kind 6
    };
    for (const Push& p : others) {
        push(p);
    }
    // Broken or misplaced frames: an array instead of an object, data as an array, data as a text,
    // a correct value push sent as a reply instead of a request, and text that is no JSON. The
    // panel must drop them without changing state.
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, "[2,3001]");
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":2,"addrId":3001,"data":[1,37,0]})");
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, R"({"type":2,"addrId":3001,"data":"homeId"})");
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_RES, pushText(Push{1, 37, 0, MYJson::Value(true)}));
    deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, "not json");
    EXPECT_FALSE(light->isOn());
    EXPECT_EQ(light->getPicture()->getColor(), Color3B::WHITE);
    // The control for all the pushes above: with every field right the same value is taken, so the
    // light was listening and ignored the others by choice.
    push(1, 37, 0, MYJson::Value(true));
    EXPECT_TRUE(light->isOn());
    EXPECT_EQ(light->getPicture()->getColor(), Color3B::YELLOW);
    // The light is on at this point, so the change to off shows that a text was accepted as a
    // value and read as false, not dropped.
    push(1, 37, 0, MYJson::Value("on"));
    EXPECT_FALSE(light->isOn()) << "a text reads false";
}

TEST_F(ZWaveDevicePanelsGLTest, EveryReplyTo152HidesTheOverlayAndARefusalShowsTheOfflineBox) {
    // Four panels are shown at once and the same reply reaches them all. It names no panel, so
    // each panel that takes replies reacts to it, whichever one sent the request.
    addDevice({1, 100}, parametersWith({}));
    (void)show<ZWaveModelSwitch>(0);
    (void)show<ZWaveModelBattery>(200);
    (void)show<ZWaveModelDimmer>(250);
    (void)show<ZWaveModelContactAccessControlAlarm>(500); // takes no reply
    const std::string offline = zwavetest::kOffline;
    // The reply text and the boxes it must raise, in order. On a refusal two panels show the
    // offline text and one shows the reply's message, or "Error" when there is none. A missing
    // status and unreadable text count as refusals.
    struct Case {
        const char* reply;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {R"({"status":1})", {}},
        {R"({"status":0,"message":"Busy"})", {offline, offline, "Busy"}},
        {R"({"deviceId":9})", {offline, offline, "Error"}},
        {"garbage", {offline, offline, "Error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The recorder adds up over the test, so both counts start anew for each reply.
        scoped->screen.messages.clear();
        scoped->screen.hides = 0;
        deliver(FRAME_CMD_ZWAVE_VALUE_SET, FRAME_CMD_RES, c.reply);
        // One hide each for the switch, the battery and the dimmer. The overlay goes on success
        // and on failure alike, or a refused request would leave the screen blocked.
        EXPECT_EQ(scoped->screen.hides, 3);
        EXPECT_EQ(scoped->screen.messages, c.boxes);
    }
}

TEST_F(ZWaveDevicePanelsGLTest, ASendTheLinkRefusesShowsCannotConnectAndChangesNothing) {
    addDevice({1}, parametersWith({{1, 37, 0, MYJson::Value(true)}}));
    auto* light = show<ZWaveModelLight>();
    // The link is down and the session also refuses each frame, so the send fails at once. The
    // panel learns of it from the send itself, not from a reply.
    session.setLinked(false);
    session.answerWith([](const RecordingSession::Frame&) { return false; });
    tap(light->getLowerButton());
    EXPECT_EQ(scoped->screen.messages, std::vector<std::string>{zwavetest::kCannotConnect});
    EXPECT_EQ(scoped->screen.shows, 0) << "nothing to wait for";
    // The state follows the device's pushes only, so a failed send has nothing to undo.
    EXPECT_TRUE(light->isOn());
}

// A request that went out waits under the busy overlay for its reply (whose
// time-out says "Oops! Please Try Again."): one overlay per request, every
// control alike.
TEST_F(ZWaveDevicePanelsGLTest, EveryRequestSentWaitsUnderTheBusyOverlay) {
    addDevice({1}, parametersWith({{1, 37, 0, MYJson::Value(true)}}));
    auto* light = show<ZWaveModelLight>();
    // The busy overlay is counted by the recorder's shows, which is not reset in this test: the
    // light brings it to 1, the thermostat later to 2.
    tap(light->getLowerButton());
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(scoped->screen.shows, 1);
    light->removeFromParent();

    addDevice({6}, parametersWith({{1, 67, 1, MYJson::Value(50)}, {1, 64, 0, MYJson::Value("Heat")}}));
    auto* thermostat = show<ZWaveModelThermostat>();
    // The press only starts the 3 s wait, so no frame has gone and no overlay may show yet. An
    // overlay raised on the press would block the buttons between presses.
    tap(thermostat->getAddButton());
    EXPECT_EQ(scoped->screen.shows, 1) << "not before the set-point goes";
    runFor(3.25f);
    ASSERT_EQ(sets().size(), 2u);
    EXPECT_EQ(scoped->screen.shows, 2);
}

// The reply to 152 may be lost while the hub's push of the value comes: a
// push of the value set, at its address, ends the wait as the reply would;
// another value or another address is no outcome of the request.
TEST_F(ZWaveDevicePanelsGLTest, ThePushOfTheValueSetEndsTheWaitOfASetWhoseReplyIsLost) {
    // A push that follows a request to turn the light off, and how many times it may hide the
    // overlay. Only the first row matches the request in both address and value.
    struct Case {
        const char* what;
        int instance, classId, index;
        MYJson::Value value;
        int hides;
    };
    const Case cases[] = {
        {"the value set", 1, 37, 0, MYJson::Value(false), 1},
        {"another value", 1, 37, 0, MYJson::Value(true), 0},
        {"another address", 1, 38, 0, MYJson::Value(false), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addDevice({1}, parametersWith({{1, 37, 0, MYJson::Value(true)}}));
        auto* light = show<ZWaveModelLight>();
        // Cleared before the tap, so that only this row's hides are counted; shows is put back to
        // 0 at the end of the row for the same reason.
        scoped->screen.hides = 0;
        tap(light->getLowerButton());
        ASSERT_EQ(scoped->screen.shows, 1);
        push(c.instance, c.classId, c.index, c.value);
        EXPECT_EQ(scoped->screen.hides, c.hides);
        // This push matches the request in each row. In the first row the wait is over and the
        // count stays 1; in the other two the request was still waiting and this push ends it, so
        // the count goes from 0 to 1.
        push(1, 37, 0, MYJson::Value(false)); // once ended, a later push ends nothing more
        EXPECT_EQ(scoped->screen.hides, 1);
        EXPECT_TRUE(scoped->screen.messages.empty()) << "no failure told";
        light->removeFromParent();
        scoped->screen.shows = 0;
    }

    // A number pushed as another JSON type than it was sent in.
    addDevice({6}, parametersWith({{1, 67, 1, MYJson::Value(50)}, {1, 64, 0, MYJson::Value("Heat")}}));
    auto* thermostat = show<ZWaveModelThermostat>();
    scoped->screen.hides = 0;
    tap(thermostat->getAddButton());
    runFor(3.25f);
    ASSERT_EQ(scoped->screen.shows, 1);
    // Reads the value back from the frame that went out, so the push carries what was really sent.
    // One press from 50 sends 51, and the push brings 51 as a double: the match must be by number,
    // not by JSON type.
    const MYJson::Value sent = QelUtils::getJsonFromString(sets().back().payload)["value"];
    ASSERT_TRUE(sent.isNumeric());
    push(1, 67, 1, MYJson::Value(sent.asDouble()));
    EXPECT_EQ(scoped->screen.hides, 1);
}

TEST_F(ZWaveDevicePanelsGLTest, TheBatteryShowsItsLevelsLowEightBits) {
    addDevice({100}, parametersWith({{1, 128, 0, MYJson::Value(87)}}));
    auto* battery = show<ZWaveModelBattery>();
    EXPECT_EQ(battery->getLevelText()->getString(), "87%");
    push(1, 128, 0, MYJson::Value(55));
    EXPECT_EQ(battery->getLevelText()->getString(), "55%");
    // Two pushes that must be ignored, one at index 1 and one from node 5. Both carry 12, so a
    // wrong match would show as 12%.
    push(1, 128, 1, MYJson::Value(12));
    push(Push{1, 128, 0, MYJson::Value(12), kHub, kHome, 5});
    EXPECT_EQ(battery->getLevelText()->getString(), "55%");
    // The level is cut to its low byte, not limited to 100: 300 - 256 = 44. 255 fits in a byte, so
    // it is shown as it is.
    push(1, 128, 0, MYJson::Value(300));
    EXPECT_EQ(battery->getLevelText()->getString(), "44%");
    push(1, 128, 0, MYJson::Value(255));
    EXPECT_EQ(battery->getLevelText()->getString(), "255%");
    // The battery panel has no button for this, so the test calls setValue itself. The frame goes
    // to the server, unlike those of the light or the lock.
    battery->setValue(20);
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0].destination, kServer);
}

TEST_F(ZWaveDevicePanelsGLTest, TheLockAsksAfterEachLockEventAndDrawsTheEventAtOnce) {
    addDevice({5}, parametersWith({{1, 98, 0, MYJson::Value(true)}, {1, 113, 9, MYJson::Value(0)}}));
    // Made before the panel, because the line about the stored value of class 98 is logged while
    // the panel is being shown.
    LogCapture log;
    auto* lock = show<ZWaveModelLockAll>();
    EXPECT_TRUE(log.contains(" 98 = 1"));
    auto asked = [&] { return session.frames(FRAME_CMD_ZWAVE_VALUE_GET); };
    // The one question this panel asks: the lock's state at 98/0. It is asked on entering and
    // again after an alarm event, because an event only hints at the state and the lock itself has
    // the last word.
    const std::string lockRequest = zwave::valueRequest(kDevice, kNode, zwave::ValueAddress{1, 98, 0});
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].payload, lockRequest);
    EXPECT_EQ(asked()[0].destination, kHub);
    EXPECT_TRUE(lock->isLocked());
    EXPECT_EQ(lock->pictureFile(), "zwave_device/zwave_device_lock.png");
    EXPECT_EQ(lock->lowerFile(), ZWaveOnOffModel::kButtonOn) << "\"Lock\" names the state";

    // A push of the state itself is drawn without a question: the count is still 1 here and
    // becomes 2 only with the event that follows.
    push(1, 98, 0, MYJson::Value(false));
    EXPECT_FALSE(lock->isLocked());
    push(1, 113, 9, MYJson::Value(1));
    EXPECT_TRUE(lock->isLocked()) << "a manual lock, drawn at once";
    EXPECT_EQ(asked().size(), 2u);
    // Event 5 says nothing about locked or unlocked, so the drawing stays, yet the panel asks the
    // lock again.
    push(1, 113, 9, MYJson::Value(5));
    EXPECT_TRUE(lock->isLocked());
    EXPECT_EQ(asked().size(), 3u) << "any event asks again";
    // The value 2 would draw the lock open, as it does a few lines below. From instance 2 or at
    // index 10 it must neither draw nor ask.
    push(2, 113, 9, MYJson::Value(2));
    push(1, 113, 10, MYJson::Value(2));
    EXPECT_TRUE(lock->isLocked());
    EXPECT_EQ(asked().size(), 3u);
    push(1, 113, 9, MYJson::Value(2));
    EXPECT_FALSE(lock->isLocked());

    // The panel shows unlocked, so the second "Lock" repeats the first and the "Unlock" asks for
    // the state already shown. All three go out, since this panel does not compare a tap with what
    // it shows.
    tap(lock->getLowerButton());
    tap(lock->getLowerButton());
    tap(lock->getUpperButton());
    ASSERT_EQ(sets().size(), 3u) << "every tap sends";
    EXPECT_EQ(sets()[0].payload, setPayload(1, 98, 0, MYJson::Value(true)));
    EXPECT_EQ(sets()[2].payload, setPayload(1, 98, 0, MYJson::Value(false)));
    EXPECT_EQ(sets()[0].destination, kHub);
}

TEST_F(ZWaveDevicePanelsGLTest, TheOlderLocksSendOnlyAChangeAndNeverAsk) {
    addDevice({5}, parametersWith({{1, 98, 0, MYJson::Value(true)}}));
    // The panels stand apart, so a tap on one cannot land on the other. Both follow the same
    // device and both start as locked.
    auto* alarm = show<ZWaveModelLockAlarm>(50);
    auto* lock = show<ZWaveModelLock>(400);
    EXPECT_TRUE(session.frames(FRAME_CMD_ZWAVE_VALUE_GET).empty());
    for (ZWaveOnOffModel* panel : {static_cast<ZWaveOnOffModel*>(alarm), static_cast<ZWaveOnOffModel*>(lock)}) {
        // Cleared for each panel, so the two frames counted below come from this panel's taps
        // alone.
        session.clear();
        tap(panel->getLowerButton()); // "Lock" while locked
        EXPECT_TRUE(sets().empty());
        tap(panel->getUpperButton());
        // The comparison is made with the shown state, which only a push changes. Without a push
        // the second tap is still a change from locked to unlocked and is sent too.
        tap(panel->getUpperButton()); // no push yet: still shown locked
        ASSERT_EQ(sets().size(), 2u);
        EXPECT_EQ(sets()[0].payload, setPayload(1, 98, 0, MYJson::Value(false)));
        EXPECT_EQ(sets()[0].destination, kHub);
    }
    // An event tells the two panels apart: 2 means unlocked for the alarm panel, which follows
    // 113/9, while the plain lock does not listen there and keeps the state from 98/0.
    push(1, 113, 9, MYJson::Value(2));
    EXPECT_FALSE(alarm->isOn()) << "a lock event sets the lock-alarm panel's value";
    EXPECT_TRUE(lock->isOn()) << "the plain lock follows 98/0 only";
    EXPECT_TRUE(session.frames(FRAME_CMD_ZWAVE_VALUE_GET).empty());
}

TEST_F(ZWaveDevicePanelsGLTest, TheLevelPanelMirrorsItsSlidersAndRemembersTheLevelOffLeft) {
    addDevice({2}, parametersWith({{1, 38, 0, MYJson::Value(40)}}));
    auto* level = show<ZWaveModelMultipleSwitch>();
    // The sliders run against the level: percent = 99 - level. Level 40 stands at 59, full level
    // 99 at 0, and off at 99.
    EXPECT_EQ(level->getValue(), 40);
    EXPECT_EQ(level->getSlider()->getPercent(), 59);
    EXPECT_EQ(level->getDisplaySlider()->getPercent(), 59);
    // The image goes from white at level 0 to yellow at 99 by losing blue. At level 40 the blue
    // part is 151, which is 255 * 59 / 99 cut to a whole number.
    EXPECT_EQ(level->getLightImage()->getColor(), Color3B(255, 255, 151));
    EXPECT_EQ(level->upperFile(), ZWaveOnOffModel::kButtonOn);

    LogCapture log;
    // "Off" keeps the current percent, sends level 0 and moves the control slider to 99 at once.
    // The display slider follows slowly, so for a while the two differ: the control slider holds
    // the target, the display slider what is drawn.
    tap(level->getLowerButton());
    EXPECT_EQ(level->getOffPercent(), 59);
    EXPECT_TRUE(log.contains("num = 59"));
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0].payload, setPayload(1, 38, 0, MYJson::Value(0)));
    EXPECT_EQ(sets()[0].destination, kHub);
    EXPECT_EQ(level->getSlider()->getPercent(), 99);
    EXPECT_EQ(level->getDisplaySlider()->getPercent(), 59) << "it glides, one percent a tick";
    // The way is 99 - 59 = 40 steps. Half a second must end inside it and two more seconds must
    // complete it, so a change of the tick rate has to keep both true.
    runFor(0.5f);
    const int midway = level->getDisplaySlider()->getPercent();
    EXPECT_GT(midway, 59);
    EXPECT_LT(midway, 99);
    runFor(2);
    EXPECT_EQ(level->getDisplaySlider()->getPercent(), 99);

    // The control slider already stands at 99, so the tap would change nothing and no frame goes.
    tap(level->getLowerButton()); // already off: nothing
    EXPECT_EQ(sets().size(), 1u);
    push(1, 38, 0, MYJson::Value(0));
    EXPECT_EQ(level->getLightImage()->getColor(), Color3B::WHITE);
    EXPECT_EQ(level->lowerFile(), ZWaveOnOffModel::kButtonOn);
    // "On" goes back to the percent kept by "Off": 99 - 59 gives level 40 again, not full level.
    tap(level->getUpperButton());
    ASSERT_EQ(sets().size(), 2u);
    EXPECT_EQ(sets()[1].payload, setPayload(1, 38, 0, MYJson::Value(40))) << "the level it had";
    // No push has come since the last tap, so the panel still counts as off. The second tap is
    // dropped because of the slider's position, not because of the device's state.
    tap(level->getUpperButton()); // the control slider stands at the remembered percent
    EXPECT_EQ(sets().size(), 2u);

    // A push stops the glide and puts both balls on the device's level.
    push(1, 38, 0, MYJson::Value(255));
    EXPECT_EQ(level->getValue(), 99);
    EXPECT_EQ(level->getSlider()->getPercent(), 0);
    EXPECT_EQ(level->getDisplaySlider()->getPercent(), 0);
    EXPECT_EQ(level->getLightImage()->getColor(), Color3B::YELLOW);
    // Cut to the low byte like the battery: 300 - 256 = 44, which is within 0 to 99 and kept as it
    // is.
    push(1, 38, 0, MYJson::Value(300));
    EXPECT_EQ(level->getValue(), 44);
}

TEST_F(ZWaveDevicePanelsGLTest, ANewGlideStartsWhereTheDisplayBallStands) {
    addDevice({4}, parametersWith({{1, 38, 0, MYJson::Value(99)}}));
    auto* level = show<ZWaveModelMultipleLight>();
    EXPECT_EQ(level->getDisplaySlider()->getPercent(), 0);
    // Level 99 stands at percent 0, so this starts a glide over the whole track, long enough to be
    // interrupted midway.
    level->setValue(0); // toward 99 percent
    runFor(0.5f);
    const int reached = level->getDisplaySlider()->getPercent();
    ASSERT_GT(reached, 0);
    ASSERT_LT(reached, 99);
    // Reversed while the ball is on its way. The new glide has to start from the drawn position;
    // the check shortly after allows it at most the percent already reached.
    level->setValue(99); // back toward 0 percent, from where the ball is
    runFor(0.125f);
    EXPECT_LE(level->getDisplaySlider()->getPercent(), reached) << "never back to the old start";
    runFor(4);
    EXPECT_EQ(level->getDisplaySlider()->getPercent(), 0);
    // The glide is drawing only: each setValue sent its level, and turning back midway neither
    // held back nor doubled a request.
    ASSERT_EQ(sets().size(), 2u);
    EXPECT_EQ(sets()[1].payload, setPayload(1, 38, 0, MYJson::Value(99)));
}

TEST_F(ZWaveDevicePanelsGLTest, TheThermostatSendsEachSetPointAfterItsLastPressAndOnLeaving) {
    // 49/1 is the temperature, 67/1 the heating and 67/2 the cooling set-point, and 64/0 the mode,
    // which chooses the set-point shown. The half degree in 70.5 tests how a set-point is cut for
    // display.
    MYJson::Value parameters = parametersWith({{1, 49, 1, MYJson::Value(21.7)},
                                               {1, 67, 1, MYJson::Value(70.5)},
                                               {1, 67, 2, MYJson::Value(80)},
                                               {1, 64, 0, MYJson::Value("Heat")}});
    parameters["classes"]["1"]["64"]["0"]["items"].append("Heat");
    parameters["classes"]["1"]["64"]["0"]["items"].append("Cool");
    addDevice({6}, parameters);
    auto* thermostat = show<ZWaveModelThermostat>();
    EXPECT_EQ(thermostat->getTemperatureText()->getString(), "21\u00B0") << "stored: cut toward zero";
    EXPECT_EQ(thermostat->getSetPointText()->getString(), "70\u00B0");
    // The device has no value for its fan mode, so this is the panel's own default.
    EXPECT_EQ(thermostat->getFanModeValue(), "Auto Low");
    const auto asked = session.frames(FRAME_CMD_ZWAVE_VALUE_GET);
    ASSERT_EQ(asked.size(), 1u) << "the temperature, on entering";
    EXPECT_EQ(asked[0].payload, zwave::valueRequest(kDevice, kNode, zwave::ValueAddress{1, 49, 1}));

    // A pushed temperature is rounded, halves away from zero, then shown.
    push(1, 49, 1, MYJson::Value(21.7));
    EXPECT_EQ(thermostat->getTemperatureText()->getString(), "22\u00B0") << "pushed: rounded";
    push(1, 49, 1, MYJson::Value(-0.5));
    EXPECT_EQ(thermostat->getTemperatureText()->getString(), "-1\u00B0");
    push(1, 49, 1, MYJson::Value(21.4));
    EXPECT_EQ(thermostat->getTemperatureText()->getString(), "21\u00B0");

    // At an end of its range a step's button is dimmed; both are lit inside.
    EXPECT_EQ(thermostat->getAddButton()->getOpacity(), 255);
    EXPECT_EQ(thermostat->getSubButton()->getOpacity(), 255);
    // 90 and 35 are the ends of the heating range. Only the button that would leave the range is
    // dimmed, and a push alone is enough to update both.
    push(1, 67, 1, MYJson::Value(90));
    EXPECT_LT(thermostat->getAddButton()->getOpacity(), 255) << "at the top";
    EXPECT_EQ(thermostat->getSubButton()->getOpacity(), 255);
    push(1, 67, 1, MYJson::Value(35));
    EXPECT_EQ(thermostat->getAddButton()->getOpacity(), 255);
    EXPECT_LT(thermostat->getSubButton()->getOpacity(), 255) << "at the bottom";
    // Back inside the range, so that both buttons take presses again for the steps below.
    push(1, 67, 1, MYJson::Value(70.5));

    // Three presses a second apart: one request, 3 s after the last.
    for (int i = 0; i < 3; ++i) {
        tap(thermostat->getAddButton());
        runFor(1);
    }
    EXPECT_EQ(thermostat->getSetPointText()->getString(), "73\u00B0");
    EXPECT_TRUE(sets().empty());
    runFor(2.25f);
    ASSERT_EQ(sets().size(), 1u);
    // Starting at 70.5, three steps up send the whole number 73, the same as the text shows.
    EXPECT_EQ(sets()[0].payload, setPayload(1, 67, 1, MYJson::Value(73)));
    EXPECT_EQ(sets()[0].destination, kHub);

    // A heating press, then the mode turns to "Cool" and a cooling press:
    // both go, each after its own last press.
    tap(thermostat->getSubButton());
    // The mode changes while the heating request is still waiting. The text turns to the cooling
    // set-point, but the pending 72 must still go to 67/1, so the two set-points need separate
    // timers.
    push(1, 64, 0, MYJson::Value("Cool"));
    EXPECT_EQ(thermostat->getSetPointText()->getString(), "80\u00B0");
    tap(thermostat->getAddButton());
    runFor(3.25f);
    ASSERT_EQ(sets().size(), 3u);
    EXPECT_EQ(sets()[1].payload, setPayload(1, 67, 1, MYJson::Value(72)));
    EXPECT_EQ(sets()[2].payload, setPayload(1, 67, 2, MYJson::Value(81)));

    // A press just before the panel leaves (a rebuild) still goes, at once.
    tap(thermostat->getAddButton());
    thermostat->removeFromParent();
    ASSERT_EQ(sets().size(), 4u);
    EXPECT_EQ(sets()[3].payload, setPayload(1, 67, 2, MYJson::Value(82)));
    runFor(4);
    EXPECT_EQ(sets().size(), 4u) << "and only once";
}

// What a press on plus or minus sends, 3 s later: nothing from a dimmed
// button (the set-point at the end its press moves towards), and the end
// itself for a set-point beyond it (the default ranges: heating 35-90,
// cooling 35-112).
TEST_F(ZWaveDevicePanelsGLTest, ADimmedStepTakesNoPressAndASetPointBeyondItsRangeComesToItsEndInOnePress) {
    MYJson::Value parameters = parametersWith({{1, 49, 1, MYJson::Value(21.0)},
                                               {1, 67, 1, MYJson::Value(70)},
                                               {1, 67, 2, MYJson::Value(80)},
                                               {1, 64, 0, MYJson::Value("Heat")}});
    addDevice({6}, parameters);
    auto* thermostat = show<ZWaveModelThermostat>();
    // One press per row on a single panel. A row gives the mode, the set-point pushed before the
    // press, the button, the text afterwards and the value sent. Each row runs past the 3 s wait,
    // so nothing pending reaches the next one.
    struct Case {
        const char* mode;
        float setPoint;
        bool plus;
        const char* shown; // after the press
        int sent;          // the value sent 3 s later; -1: nothing
    } cases[] = {
        {"Heat", 90, true, "90\u00B0", -1},  {"Heat", 35, false, "35\u00B0", -1},
        {"Cool", 112, true, "112\u00B0", -1}, {"Cool", 35, false, "35\u00B0", -1},
        {"Heat", 95, true, "90\u00B0", 90},   {"Heat", 20, false, "35\u00B0", 35},
        {"Heat", 95, false, "94\u00B0", 94},  {"Cool", 120, true, "112\u00B0", 112},
        {"Heat", 89.5f, true, "90\u00B0", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.setPoint << (c.plus ? " plus" : " minus"));
        const bool cool = std::string(c.mode) == "Cool";
        // The mode is pushed before the set-point, so the panel shows the set-point under test:
        // index 2 in "Cool", index 1 in "Heat".
        push(1, 64, 0, MYJson::Value(c.mode));
        push(1, 67, cool ? 2 : 1, MYJson::Value(c.setPoint));
        const size_t before = sets().size();
        ui::Button* step = c.plus ? thermostat->getAddButton() : thermostat->getSubButton();
        // Looked at before the tap, because the press changes the set-point and with it which
        // button is dimmed. 95 is beyond the range but not at its end, so its plus button stays
        // lit.
        if (c.sent < 0) {
            EXPECT_LT(step->getOpacity(), 255);
            EXPECT_EQ(step->getZoomScale(), 0.0f) << "it does not grow under the finger";
        } else {
            EXPECT_EQ(step->getOpacity(), 255);
            EXPECT_GT(step->getZoomScale(), 0.0f);
        }
        tap(step);
        EXPECT_EQ(thermostat->getSetPointText()->getString(), c.shown);
        runFor(3.25f);
        // The tap did reach the button's place, yet the text and the number of frames must be the
        // same as before.
        if (c.sent < 0) {
            EXPECT_EQ(sets().size(), before) << "a dimmed button sends nothing";
            continue;
        }
        ASSERT_EQ(sets().size(), before + 1);
        EXPECT_EQ(sets().back().payload, setPayload(1, 67, cool ? 2 : 1, MYJson::Value(c.sent)));
    }
}

// A set-point the hub did not take never stays on screen: unsent (the link
// down) or refused, the panel shows the device's value again.
TEST_F(ZWaveDevicePanelsGLTest, TheThermostatShowsTheDevicesSetPointAfterAFailedRequest) {
    MYJson::Value parameters = parametersWith({{1, 49, 1, MYJson::Value(21.0)},
                                               {1, 67, 1, MYJson::Value(50)},
                                               {1, 64, 0, MYJson::Value("Heat")}});
    addDevice({6}, parameters);
    auto* thermostat = show<ZWaveModelThermostat>();
    ASSERT_EQ(thermostat->getSetPointText()->getString(), "50\u00B0");

    // Here only the link is down and frames are not refused one by one. The press itself needs no
    // link, so the step is shown, and the failure comes up when the 3 s timer tries to send.
    session.setLinked(false);
    tap(thermostat->getAddButton());
    EXPECT_EQ(thermostat->getSetPointText()->getString(), "51\u00B0") << "the step shows at once";
    runFor(3.25f);
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(thermostat->getSetPointText()->getString(), "50\u00B0") << "unsent: the device's value";
    // The stored number went back as well, not only the text; otherwise the next press would step
    // from 51 and send 52.
    EXPECT_FLOAT_EQ(thermostat->heatSetPoint(), 50);
    session.setLinked(true);

    tap(thermostat->getAddButton());
    runFor(3.25f);
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(thermostat->getSetPointText()->getString(), "51\u00B0") << "sent: shown while the hub works";
    // The reply names neither a value nor an address. The panel therefore has to remember what the
    // device last reported, 50, to be able to show it again.
    deliver(FRAME_CMD_ZWAVE_VALUE_SET, FRAME_CMD_RES, R"({"status":0})");
    frame();
    EXPECT_EQ(thermostat->getSetPointText()->getString(), "50\u00B0") << "refused: the device's value";
}

TEST_F(ZWaveDevicePanelsGLTest, AThermostatWithoutACoolingSetPointShowsNoneInCoolAndSendsNothing) {
    // There is no value at 67/2, and the mode makes the panel want it. The heating set-point is
    // present, so showing 20 here would mean the panel fell back to the wrong one.
    MYJson::Value parameters = parametersWith({{1, 49, 1, MYJson::Value(21.5)},
                                               {1, 67, 1, MYJson::Value(20.0)},
                                               {1, 64, 0, MYJson::Value("Cool")}});
    addDevice({6}, parameters);
    auto* thermostat = show<ZWaveModelThermostat>();
    EXPECT_EQ(thermostat->getTemperatureText()->getString(), "21\u00B0");
    EXPECT_EQ(thermostat->getSetPointText()->getString(), "--");
    // With no set-point there is no number to step from. The presses must not start a timer
    // either, which the wait and the removal below would bring out as a frame.
    tap(thermostat->getAddButton());
    tap(thermostat->getSubButton());
    runFor(4);
    EXPECT_TRUE(sets().empty()) << "no set-point the device lacks";
    thermostat->removeFromParent();
    EXPECT_TRUE(sets().empty());
}

TEST_F(ZWaveDevicePanelsGLTest, TheThermostatsListsSendThePickedLabel) {
    MYJson::Value parameters = parametersWith({{1, 64, 0, MYJson::Value("Heat")}, {1, 68, 0, MYJson::Value("On")}});
    // Only the mode gets a list of items. The fan mode has a value but no items, so its button has
    // nothing to offer and opens no list.
    for (const char* mode : {"Off", "Heat", "Cool"}) {
        parameters["classes"]["1"]["64"]["0"]["items"].append(mode);
    }
    addDevice({6}, parameters);
    auto* thermostat = show<ZWaveModelThermostat>();
    EXPECT_EQ(thermostat->getModeList(), (std::vector<std::string>{"Off", "Heat", "Cool"}));
    EXPECT_TRUE(thermostat->getFanModeList().empty()) << "no items: no list";
    tap(thermostat->getFanModeButton());
    EXPECT_EQ(scene->getChildByName("ThermostatFanModeList"), nullptr);
    tap(thermostat->getModeButton());
    // The list hangs on the scene, not on the panel, which is why it can outlive the panel. Index
    // 1 is "Heat" among "Off", "Heat" and "Cool".
    auto* list = dynamic_cast<PopListView*>(scene->getChildByName("ThermostatModeList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getCurSelItemIndex(), 1) << "the shown label is marked";
    // The panel goes (a rebuild) while the list is open: the pick still sends.
    thermostat->removeFromParent();
    frame();
    // A row is found by its node name, which is the label. The label's text is also what is sent,
    // not its index.
    Node* cool = findInTree<Node>(list, [](Node* node) { return node->getName() == "Cool"; });
    ASSERT_NE(cool, nullptr);
    tapOn(cool);
    runFor(0.5f);
    EXPECT_EQ(scene->getChildByName("ThermostatModeList"), nullptr);
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0].payload, setPayload(1, 64, 0, MYJson::Value("Cool")));
}

TEST_F(ZWaveDevicePanelsGLTest, ContactAndOtherSensorsStartFromTheirBestSourceAndGatherReports) {
    // A set of stored values, the address both sensors must ask for, written as
    // instance/class/index, and the word they start with.
    struct Case {
        const char* what;
        std::vector<Stored> stored;
        const char* request; // null: none
        const char* word;
    };
    // The source is chosen in the order 113/9, 48/0, 32/0. In the first row the alarm's 22 gives
    // "Open" although the other two say closed. For the basic value only 255 is open. A class 113
    // without index 9 does not fall through to basic: that row asks nothing and stays "Close".
    const Case cases[] = {
        {"alarm first", {{1, 113, 9, MYJson::Value(22)}, {1, 48, 0, MYJson::Value(false)}, {1, 32, 0, MYJson::Value(0)}},
         "1/113/9", "Open"},
        {"alarm 23", {{1, 113, 9, MYJson::Value(23)}}, "1/113/9", "Close"},
        {"binary", {{1, 48, 0, MYJson::Value(true)}}, "1/48/0", "Open"},
        {"basic 255", {{1, 32, 0, MYJson::Value(255)}}, "1/32/0", "Open"},
        {"basic 99", {{1, 32, 0, MYJson::Value(99)}}, "1/32/0", "Close"},
        {"48 without 0, then basic", {{1, 48, 3, MYJson::Value(true)}, {1, 32, 0, MYJson::Value(255)}}, "1/32/0", "Open"},
        {"113 without 9 and no 48", {{1, 113, 1, MYJson::Value(5)}, {1, 32, 0, MYJson::Value(255)}}, nullptr, "Close"},
        {"nothing", {}, nullptr, "Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devices = MYJson::Value(MYJson::arrayValue);
        addDevice({7}, parametersWith(c.stored));
        // The sign-in may send requests of its own, so the session is emptied after it and before
        // the panels enter.
        session.clear();
        auto* contact = show<ZWaveModelContactSensorAll>(50);
        auto* other = show<ZWaveModelOtherSensor>(400);
        const auto asked = session.frames(FRAME_CMD_ZWAVE_VALUE_GET);
        if (c.request == nullptr) {
            EXPECT_TRUE(asked.empty());
        } else {
            ASSERT_EQ(asked.size(), 2u) << "one each";
            // The table's address text is taken apart here; the check for three numbers catches a
            // mistyped row before it is compared.
            int i = 0, k = 0, x = 0;
            ASSERT_EQ(std::sscanf(c.request, "%d/%d/%d", &i, &k, &x), 3);
            const zwave::ValueAddress address{static_cast<uint8_t>(i), static_cast<uint8_t>(k), static_cast<uint8_t>(x)};
            EXPECT_EQ(asked[0].payload, zwave::valueRequest(kDevice, kNode, address));
            EXPECT_EQ(asked[1].payload, asked[0].payload);
        }
        EXPECT_EQ(contact->stateWord(), c.word);
        EXPECT_EQ(other->stateWord(), c.word);
        EXPECT_EQ(other->pictureFile(), ZWaveSensorModel::kUnknownPicture) << "one picture for both states";
        contact->removeFromParent();
        other->removeFromParent();
    }

    // Both sensors now start with nothing stored and nothing gathered, so each word below comes
    // from the pushes alone.
    devices = MYJson::Value(MYJson::arrayValue);
    addDevice({7}, parametersWith({}));
    auto* contact = show<ZWaveModelContactSensorAll>(50);
    auto* other = show<ZWaveModelOtherSensor>(400);
    push(1, 32, 0, MYJson::Value(255));
    EXPECT_EQ(contact->stateWord(), "Open");
    EXPECT_EQ(contact->pictureFile(), ZWaveSensorModel::kOpenPicture);
    // For the contact sensor 255 is open and 0 closed; other basic values such as 1 are no
    // statement and leave the word as it was.
    push(1, 32, 0, MYJson::Value(1));
    EXPECT_EQ(contact->stateWord(), "Open") << "basic 1 leaves it";
    // A report in pieces, on another instance too.
    push(1, 113, 0, MYJson::Value(0));
    push(2, 113, 1, MYJson::Value(0));
    EXPECT_EQ(contact->stateWord(), "Open") << "type and level 0 wait for their notification";
    EXPECT_EQ(other->stateWord(), "Close") << "the other sensor takes a level 0 at once";
    // 23 completes the report and closes the contact. Drawing uses up the pieces, so the 22 that
    // follows stands alone and opens nothing.
    push(1, 113, 9, MYJson::Value(23));
    EXPECT_EQ(contact->stateWord(), "Close");
    EXPECT_EQ(other->stateWord(), "Close");
    push(1, 113, 9, MYJson::Value(22));
    EXPECT_EQ(contact->stateWord(), "Close") << "the pieces went with the redraw";
    // The other sensor takes any other notification type's event.
    push(1, 113, 0, MYJson::Value(0));
    push(1, 113, 1, MYJson::Value(0));
    push(1, 113, 10, MYJson::Value(8));
    EXPECT_EQ(other->stateWord(), "Open");
    EXPECT_EQ(contact->stateWord(), "Close") << "type 7 is no door";
    // A basic push clears what was gathered.
    push(1, 113, 0, MYJson::Value(0));
    push(1, 113, 1, MYJson::Value(0));
    push(1, 32, 0, MYJson::Value(0));
    push(1, 113, 9, MYJson::Value(22));
    EXPECT_EQ(contact->stateWord(), "Close");
    push(Push{1, 113, 1, MYJson::Value(5), kHub, kHome, 9});
    EXPECT_EQ(contact->stateWord(), "Close") << "another node's report";
}

TEST_F(ZWaveDevicePanelsGLTest, TheMotionPanelFollowsTheBinarySensorAndItsAlarmReports) {
    // Like the contact table, for the single motion panel: stored values, the address asked for,
    // or null for no question, and the starting word.
    struct Case {
        const char* what;
        std::vector<Stored> stored;
        const char* request;
        const char* word;
    };
    // Type 0 and level 0 make the panel look at the event at index 10: 8 is motion, 0 its end.
    // With another type, here 7, the level decides: 255 is motion, 0 its end. Without a level at
    // index 1 the binary sensor at 48/0 is used, and with nothing stored the panel starts at rest.
    const Case cases[] = {
        {"notification 8", {{1, 113, 0, MYJson::Value(0)}, {1, 113, 1, MYJson::Value(0)}, {1, 113, 10, MYJson::Value(8)}},
         "1/113/10", "Motion detected"},
        {"notification 0", {{1, 113, 0, MYJson::Value(0)}, {1, 113, 1, MYJson::Value(0)}, {1, 113, 10, MYJson::Value(0)}},
         "1/113/10", "Motion restore"},
        {"alarm level", {{1, 113, 0, MYJson::Value(7)}, {1, 113, 1, MYJson::Value(255)}}, "1/113/1", "Motion detected"},
        {"level 0", {{1, 113, 0, MYJson::Value(7)}, {1, 113, 1, MYJson::Value(0)}}, "1/113/1", "Motion restore"},
        {"no index 1: binary", {{1, 113, 0, MYJson::Value(7)}, {1, 48, 0, MYJson::Value(true)}}, "1/48/0",
         "Motion detected"},
        {"nothing", {}, nullptr, "Motion restore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devices = MYJson::Value(MYJson::arrayValue);
        addDevice({8}, parametersWith(c.stored));
        session.clear();
        auto* motion = show<ZWaveModelMotionSensorAll>();
        const auto asked = session.frames(FRAME_CMD_ZWAVE_VALUE_GET);
        if (c.request == nullptr) {
            EXPECT_TRUE(asked.empty());
        } else {
            ASSERT_EQ(asked.size(), 1u);
            int i = 0, k = 0, x = 0;
            ASSERT_EQ(std::sscanf(c.request, "%d/%d/%d", &i, &k, &x), 3);
            EXPECT_EQ(asked[0].payload,
                      zwave::valueRequest(kDevice, kNode,
                                          zwave::ValueAddress{static_cast<uint8_t>(i), static_cast<uint8_t>(k),
                                                              static_cast<uint8_t>(x)}));
        }
        EXPECT_EQ(motion->stateWord(), c.word);
        motion->removeFromParent();
    }
    devices = MYJson::Value(MYJson::arrayValue);
    addDevice({8}, parametersWith({}));
    auto* motion = show<ZWaveModelMotionSensorAll>();
    LogCapture log;
    push(1, 48, 0, MYJson::Value(true));
    EXPECT_EQ(motion->stateWord(), "Motion detected");
    EXPECT_TRUE(log.contains("----1"));
    // Two pieces of a report are gathered, then the binary sensor speaks. Unlike a basic push on
    // the contact sensor, this redraws without clearing them, so the 8 that follows completes the
    // report and is drawn.
    push(1, 113, 0, MYJson::Value(0));
    push(1, 113, 1, MYJson::Value(0));
    push(1, 48, 0, MYJson::Value(false)); // redraws, keeps the pieces
    EXPECT_EQ(motion->stateWord(), "Motion restore");
    push(1, 113, 10, MYJson::Value(8));
    EXPECT_EQ(motion->stateWord(), "Motion detected");
    // The report was used up by the last drawing, so a 0 without type and level before it must not
    // end the motion.
    push(1, 113, 10, MYJson::Value(0));
    EXPECT_EQ(motion->stateWord(), "Motion detected") << "alone after a redraw: nothing";
    // Type and level are in place this time, so it is the events themselves that do not count: 22
    // at index 9 belongs to doors, and 254 is neither motion nor its end.
    push(1, 113, 0, MYJson::Value(0));
    push(1, 113, 1, MYJson::Value(0));
    push(1, 113, 9, MYJson::Value(22));
    push(1, 113, 10, MYJson::Value(254));
    EXPECT_EQ(motion->stateWord(), "Motion detected") << "access control and event 254 change nothing";
    // With type 7 the level is enough: 0 ends the motion at once, without waiting for an event.
    push(1, 113, 0, MYJson::Value(7));
    push(1, 113, 1, MYJson::Value(0));
    EXPECT_EQ(motion->stateWord(), "Motion restore");
}

TEST_F(ZWaveDevicePanelsGLTest, SingleClassSensorsShowTheirOneValue) {
    // One panel that follows a single address, a value there, and the word and picture it must
    // give. The same row is used for a stored and for a pushed value.
    struct Case {
        const char* what;
        ZWaveSingleSensorModel* (*make)();
        int instance, classId, index;
        MYJson::Value value;
        const char* word;
        const char* picture;
    };
    // The panels have different classes, so each lambda casts to the common base; that gives all
    // of them the one function pointer type the table needs.
    auto motion = [] { return static_cast<ZWaveSingleSensorModel*>(ZWaveModelMotionSensor::createModel(kDevice)); };
    auto contact = [] { return static_cast<ZWaveSingleSensorModel*>(ZWaveModelContactSensor::createModel(kDevice)); };
    auto basic = [] { return static_cast<ZWaveSingleSensorModel*>(ZWaveModelContactSensorBasic::createModel(kDevice)); };
    auto access = [] {
        return static_cast<ZWaveSingleSensorModel*>(ZWaveModelContactAccessControlAlarm::createModel(kDevice));
    };
    auto alarm = [] { return static_cast<ZWaveSingleSensorModel*>(ZWaveModelMotionSensorAlarm::createModel(kDevice)); };
    // The contact panel reads an alarm level and says "Safety" for 5, where the other contact
    // panels say "Open". 256 reads as no motion, as its low eight bits, all zero, would.
    const Case cases[] = {
        {"motion false", motion, 1, 48, 0, MYJson::Value(false), "No motion", ZWaveSensorModel::kStopPicture},
        {"motion true", motion, 1, 48, 0, MYJson::Value(true), "Motion detected", ZWaveSensorModel::kMotionPicture},
        {"contact level 0", contact, 1, 113, 1, MYJson::Value(0), "Close", ZWaveSensorModel::kClosePicture},
        {"contact level 5", contact, 1, 113, 1, MYJson::Value(5), "Safety", ZWaveSensorModel::kOpenPicture},
        {"basic 0", basic, 1, 32, 0, MYJson::Value(0), "Close", ZWaveSensorModel::kClosePicture},
        {"basic 255", basic, 1, 32, 0, MYJson::Value(255), "Open", ZWaveSensorModel::kOpenPicture},
        {"access 23", access, 1, 113, 9, MYJson::Value(23), "Close", ZWaveSensorModel::kClosePicture},
        {"access 22", access, 1, 113, 9, MYJson::Value(22), "Open", ZWaveSensorModel::kOpenPicture},
        {"alarm 8", alarm, 1, 113, 10, MYJson::Value(8), "Motion detected", ZWaveSensorModel::kMotionPicture},
        {"alarm 256", alarm, 1, 113, 10, MYJson::Value(256), "No motion", ZWaveSensorModel::kStopPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devices = MYJson::Value(MYJson::arrayValue);
        addDevice({98}, parametersWith({{c.instance, c.classId, c.index, c.value}}));
        ZWaveSingleSensorModel* panel = c.make();
        ASSERT_NE(panel, nullptr);
        scene->addChild(panel);
        frame();
        EXPECT_EQ(panel->stateWord(), c.word);
        EXPECT_EQ(panel->pictureFile(), c.picture);
        // The same value pushed onto a panel loaded without it.
        panel->removeFromParent();
        // A second device record without the value, and a new panel on it, so the word can only
        // come from the push. It must match the word the stored value gave.
        devices = MYJson::Value(MYJson::arrayValue);
        addDevice({98}, parametersWith({}));
        panel = c.make();
        scene->addChild(panel);
        frame();
        push(c.instance, c.classId, c.index, c.value);
        EXPECT_EQ(panel->stateWord(), c.word);
        panel->removeFromParent();
    }
    EXPECT_TRUE(session.frames(FRAME_CMD_ZWAVE_VALUE_GET).empty()) << "they never ask";
}

// ----- The device view --------------------------------------------------------

class ZWaveDeviceViewGLTest : public ZWaveDevicePanelsGLTest {
protected:
    // The busy overlays on the running scene.
    int overlays() const {
        // Counts the real overlay nodes on the running scene. They are separate from
        // scoped->screen.shows, which counts what goes to the test's recorder, so the view tests
        // can tell the view's overlays from the data model's.
        int shown = 0;
        for (Node* child : director->getRunningScene()->getChildren()) {
            shown += child->getName() == "loading" ? 1 : 0;
        }
        return shown;
    }
    bool boxShows(const std::string& text) const {
        return nodeShows(director->getRunningScene()->getChildByName("PopListView"), text);
    }
    ZWaveDeviceView* showView() {
        // Creates the view at full design size and runs one frame, so that its requests on
        // entering have been sent when this returns.
        ZWaveDeviceView* view = ZWaveDeviceView::create(Size(kDesignWidth, kDesignHeight), kDevice);
        EXPECT_NE(view, nullptr);
        if (view != nullptr) {
            scene->addChild(view);
            frame();
        }
        return view;
    }
    // The server's answer to 150 for the device, as the data model and the
    // view both receive it.
    void answerRecord(const MYJson::Value& list, uint32_t id = kDevice, int status = 1) {
        // A reply for one device: deviceInfoList and deviceId say whose record it is, and the list
        // holds the records. The id is separate from the list, so a test can send this device's
        // record under another id.
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = status;
        reply["deviceInfoList"] = true;
        reply["deviceId"] = id;
        reply["deviceList"] = list;
        deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, QelUtils::getFastString(reply));
    }
    MYJson::Value listOfDevice() const {
        MYJson::Value list(MYJson::arrayValue);
        // Takes the record added last, so addDevice must have been called before: with an empty
        // array the index would wrap around. After a second device has been added this is the
        // second one's record.
        list.append(devices[devices.size() - 1]);
        return list;
    }
};

TEST_F(ZWaveDeviceViewGLTest, EachEntryAsksForTheRecordAndTheControllersWhenNoHubNameIsKnown) {
    addDevice({3, 100}, parametersWith({}));
    session.clear(); // the catalogue requests of the sign-in
    ZWaveDeviceView* view = showView();
    ASSERT_NE(view, nullptr);
    // Both requests go in the same frame, the device's record first. The second is sent only
    // because no controller record gives the hub a name.
    const auto asked = session.frames();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].cmd, FRAME_CMD_ZWAVE_DEVICES);
    EXPECT_EQ(asked[0].payload, "{\"deviceId\":7001}\n");
    EXPECT_EQ(asked[0].destination, kServer);
    EXPECT_EQ(asked[1].cmd, FRAME_CMD_ZWAVE_CONTROLLERS) << "no controller record yet";
    EXPECT_EQ(asked[1].payload, "{}");
    EXPECT_EQ(overlays(), 2);
    EXPECT_EQ(view->getContainer(), nullptr) << "empty until the reply";
    // The time-out is checked from both sides: at 119.5 s both overlays stand, at 120.5 s both are
    // gone without any reply.
    idle(119.5);
    EXPECT_EQ(overlays(), 2) << "each waits 120 s";
    idle(1);
    EXPECT_EQ(overlays(), 0);

    MYJson::Value controllers(MYJson::arrayValue);
    // A controller record for this hub and home, with a name. The data model keeps it, so the next
    // view has no reason to ask for the controllers.
    controllers.append(zwavetest::controllerObject(9001, kHub, kHome, "Hall hub"));
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["controllerList"] = controllers;
    deliver(FRAME_CMD_ZWAVE_CONTROLLERS, FRAME_CMD_RES, QelUtils::getFastString(reply));
    view->removeFromParent();
    session.clear();
    view = showView();
    ASSERT_EQ(session.frames().size(), 1u) << "the hub's name is known now";
    EXPECT_EQ(session.frames()[0].cmd, FRAME_CMD_ZWAVE_DEVICES);

    session.clear();
    // Each send fails from now on, so the new view's request is refused at once and must end in a
    // message, not in waiting.
    session.answerWith([](const RecordingSession::Frame&) { return false; });
    scoped->screen.messages.clear();
    view->removeFromParent();
    // Removing the view does not take down the overlay of its unanswered request, so the count
    // before the refused one serves as the base.
    const int waiting = overlays(); // the unanswered ask's
    (void)showView();
    EXPECT_TRUE(boxShows(zwavetest::kCannotConnect));
    EXPECT_TRUE(scoped->screen.messages.empty()) << "one box, the screen's";
    EXPECT_EQ(overlays(), waiting) << "a refused ask shows no overlay";
}

TEST_F(ZWaveDeviceViewGLTest, AReplyForTheDeviceRebuildsItsPanelsInTheirFrame) {
    addDevice({3, 100}, parametersWith({{1, 37, 0, MYJson::Value(true)}}));
    ZWaveDeviceView* view = showView();
    // Captured after the view has entered, so the line about two panels belongs to the reply and
    // not to the opening.
    LogCapture log;
    answerRecord(listOfDevice());
    EXPECT_TRUE(log.contains("ZWaveDeviceView: device 7001 rebuilt with 2 panels"));
    ui::Layout* container = view->getContainer();
    ASSERT_NE(container, nullptr);
    const float listHeight = view->getListView()->getContentSize().height;
    // The light's 200 and the battery's 50 make 250; the frame around them adds the other 100.
    EXPECT_FLOAT_EQ(container->getContentSize().height, 350);
    EXPECT_FLOAT_EQ(container->getContentSize().width, 576);
    ASSERT_EQ(view->getListView()->getItems().size(), 2u) << "a spacer, then the frame";
    // The spacer takes half of the height left over, which centres the frame in the list.
    EXPECT_FLOAT_EQ(view->getListView()->getItems().at(0)->getContentSize().height, (listHeight - 350) / 2);
    std::vector<ZWaveDeviceModel*> panels;
    // The frame has children of its own besides the panels, so the panels are picked out by type,
    // in the order they were added.
    for (Node* child : container->getChildren()) {
        if (auto* panel = dynamic_cast<ZWaveDeviceModel*>(child)) {
            panels.push_back(panel);
        }
    }
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_NE(dynamic_cast<ZWaveModelLight*>(panels[0]), nullptr);
    // The battery stands at 50 and is 50 high, so the light starts at 100, right above it: the
    // first model of the device is placed highest.
    EXPECT_FLOAT_EQ(panels[0]->getPosition().y, 100);
    EXPECT_FLOAT_EQ(panels[1]->getPosition().y, 50);
    EXPECT_TRUE(dynamic_cast<ZWaveModelLight*>(panels[0])->isOn());
    EXPECT_EQ(scoped->screen.hides, 1) << "the data model's";
    EXPECT_EQ(overlays(), 1) << "the view's answered ask took its overlay; the data model's went to its recorder";

    // Another device's reply changes nothing; a refusal keeps the list.
    const size_t watchers = scoped->model.watcherCount();
    const size_t subscribers = qel::EventCustonListenerManager::getInstance()->subscriberCount();
    // The list holds this device's own record, so only the id in the reply can make the view
    // ignore it.
    answerRecord(listOfDevice(), 7002);
    EXPECT_EQ(view->getContainer(), container);
    answerRecord(MYJson::Value(MYJson::arrayValue), kDevice, 0);
    EXPECT_EQ(view->getContainer(), container);
    EXPECT_EQ(scoped->screen.messages, (std::vector<std::string>{zwavetest::kOffline, zwavetest::kOffline}))
        << "the data model's and the view's: one box on screen, the second in place of the first";
    // The same device again: new panels, the old ones off the bus.
    answerRecord(listOfDevice());
    EXPECT_NE(view->getContainer(), nullptr);
    EXPECT_EQ(scoped->model.watcherCount(), watchers);
    EXPECT_EQ(qel::EventCustonListenerManager::getInstance()->subscriberCount(), subscribers);
}

// The link came back after a drop: the view asks for its device again and
// its panels show what the hub did meanwhile.
TEST_F(ZWaveDeviceViewGLTest, AfterTheSilentSignInTheViewShowsTheDeviceAsItIsNow) {
    addDevice({3}, parametersWith({{1, 37, 0, MYJson::Value(true)}}));
    ZWaveDeviceView* view = showView();
    answerRecord(listOfDevice());
    ASSERT_NE(view->getContainer(), nullptr);
    // Looks the light up anew on each call, because a rebuild replaces the panels and a kept
    // pointer would be left pointing at a removed one. It gives null when the frame has no light.
    auto light = [&] {
        for (Node* child : view->getContainer()->getChildren()) {
            if (auto* panel = dynamic_cast<ZWaveModelLight*>(child)) {
                return panel;
            }
        }
        return static_cast<ZWaveModelLight*>(nullptr);
    };
    ASSERT_NE(light(), nullptr);
    EXPECT_TRUE(light()->isOn());

    session.clear();
    // The view reacts to the reply of the repeated sign-in by asking once for its record. The
    // panels are not changed until that record comes.
    deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, R"({"status":1})");
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICES), 1u) << "asked for anew";
    MYJson::Value now = listOfDevice();
    // The record is a copy with its parameters replaced as JSON text. The light was on before, so
    // only the new record can turn it off.
    now[0]["parameters"] = QelUtils::getFastString(parametersWith({{1, 37, 0, MYJson::Value(false)}}));
    answerRecord(now);
    ASSERT_NE(light(), nullptr);
    EXPECT_FALSE(light()->isOn()) << "the hub's state, not the one before the drop";

    session.clear();
    deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, R"({"status":0})");
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICES), 0u) << "a refused sign-in asks nothing";
}

TEST_F(ZWaveDeviceViewGLTest, ADeviceTheServerNoLongerHasIsRemovedAndTheViewGoesHome) {
    // No record and two records for one id are handled the same: only exactly one counts as the
    // device still being there.
    for (int records : {0, 2}) {
        SCOPED_TRACE(records);
        devices = MYJson::Value(MYJson::arrayValue);
        addDevice({3}, parametersWith({}));
        ZWaveDeviceView* view = showView();
        // Both lists are compared in full below, so what the previous round and the sign-in left
        // in them has to go first.
        scoped->screen.messages.clear();
        scoped->screen.closes.clear();
        MYJson::Value list(MYJson::arrayValue);
        for (int i = 0; i < records; ++i) {
            list.append(devices[0]);
        }
        answerRecord(list);
        EXPECT_FALSE(scoped->model.getIsDevice(kDevice));
        ASSERT_EQ(scoped->screen.messages, std::vector<std::string>{"This device has been removed"});
        ASSERT_EQ(scoped->screen.closes.size(), 1u);
        // The box hands over a function to run when it is closed. The test checks only that there
        // is one and does not call it, so the view is still there to be looked at.
        EXPECT_TRUE(static_cast<bool>(scoped->screen.closes[0])) << "its close goes home";
        EXPECT_EQ(view->getContainer(), nullptr);
        view->removeFromParent();
    }
}

TEST_F(ZWaveDeviceViewGLTest, ADeviceStillBeingAddedLeavesTheListEmpty) {
    MYJson::Value parameters = parametersWith({});
    parameters["isAddingNode"] = true;
    // The device is a normal one at first; only the record in the reply has isAddingNode set, so
    // the reply is what takes it out of the model.
    addDevice({3}, parametersWith({}));
    ZWaveDeviceView* view = showView();
    MYJson::Value adding = devices[0];
    adding["parameters"] = QelUtils::getFastString(parameters);
    MYJson::Value list(MYJson::arrayValue);
    list.append(adding);
    answerRecord(list);
    EXPECT_FALSE(scoped->model.getIsDevice(kDevice));
    EXPECT_EQ(view->getContainer(), nullptr);
    // The model drops the device just as in the test before, but here the user must not be told
    // that it was removed.
    EXPECT_TRUE(scoped->screen.messages.empty());
}

TEST_F(ZWaveDeviceViewGLTest, ASavedDeviceTakesItsNameIconAndModelsInTheModel) {
    addDevice({3}, parametersWith({}));
    // A second device on node 3, so that a save of one can be told from a change to the other.
    addDevice({1}, parametersWith({}), 7002, 3);
    (void)showView();
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["deviceId"] = 7002; // another device's save still reopens this view
    reply["name"] = "Kitchen";
    // The saved settings come as JSON text within the reply and have to be parsed once more before
    // icon and models can be taken.
    reply["customConfig"] = R"({"icon":4,"models":[4,100],"sensor_type":2})";
    LogCapture log;
    deliver(FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_RES, QelUtils::getFastString(reply));
    const ZWaveData::t_ZWaveDevice saved = scoped->model.getDeviceInfoFromDeviceId(7002);
    EXPECT_EQ(saved.name, "Kitchen");
    EXPECT_EQ(saved.icon, 4u);
    EXPECT_EQ(saved.models, (std::vector<uint32_t>{4, 100}));
    // The device on view keeps its own models: the id in the reply chooses the record to change,
    // not the view that happens to be open.
    EXPECT_EQ(scoped->model.getDeviceInfoFromDeviceId(kDevice).models, (std::vector<uint32_t>{3}));
    EXPECT_TRUE(log.contains("ZWaveDeviceView: device 7002 saved, view of 7001 again"));
    scoped->screen.messages.clear();
    deliver(FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_RES, R"({"status":0})");
    EXPECT_EQ(scoped->screen.messages, std::vector<std::string>{zwavetest::kOffline});
}

TEST_F(ZWaveDeviceViewGLTest, APushAndAPendingSendAfterARebuildReachOnlyTheLivingPanels) {
    // Two panels with something unfinished at the same time: the thermostat a waiting request, the
    // level panel a running glide. Both are tied to panels that the next reply removes.
    addDevice({6, 2}, parametersWith({{1, 67, 1, MYJson::Value(70)}, {1, 38, 0, MYJson::Value(10)}}));
    ZWaveDeviceView* view = showView();
    answerRecord(listOfDevice());
    auto panelsOf = [&] {
        std::vector<ZWaveDeviceModel*> panels;
        for (Node* child : view->getContainer()->getChildren()) {
            if (auto* panel = dynamic_cast<ZWaveDeviceModel*>(child)) {
                panels.push_back(panel);
            }
        }
        return panels;
    };
    // The panels come in the order of the models, 6 then 2. A missing panel makes at() throw,
    // which fails the test instead of reading past the end.
    auto* thermostat = dynamic_cast<ZWaveModelThermostat*>(panelsOf().at(0));
    auto* level = dynamic_cast<ZWaveModelMultipleSwitch*>(panelsOf().at(1));
    ASSERT_NE(thermostat, nullptr);
    ASSERT_NE(level, nullptr);
    session.clear();
    // Both are called directly, without taps. The level is sent at once, the set-point only after
    // its wait, which the rebuild a quarter of a second later cuts short.
    thermostat->stepSetPoint(true); // sent 3 s later...
    level->setValue(99);            // ...and a glide under way
    runFor(0.25);

    answerRecord(listOfDevice()); // the record again: new panels
    frame();                      // the old ones are gone now
    ASSERT_EQ(sets().size(), 2u) << "the level, then the thermostat's pending set-point at once";
    // One step from 70. It is second because it goes only when the old thermostat leaves, after
    // the level's frame.
    EXPECT_EQ(sets()[1].payload, setPayload(1, 67, 1, MYJson::Value(71)));
    auto* fresh = dynamic_cast<ZWaveModelThermostat*>(panelsOf().at(0));
    ASSERT_NE(fresh, nullptr);
    // The record of the rebuild still says 70, so the 71 read from the new thermostat can only
    // have come with this push.
    push(1, 67, 1, MYJson::Value(71));
    EXPECT_FLOAT_EQ(fresh->heatSetPoint(), 71);
    // Longer than the old thermostat's 3 s wait, so a timer that outlived its panel would show up
    // as a third frame.
    runFor(4);
    EXPECT_EQ(sets().size(), 2u) << "nothing more from the panels that went";
}

} // namespace device_panels_gl_test
} // namespace tess::test
