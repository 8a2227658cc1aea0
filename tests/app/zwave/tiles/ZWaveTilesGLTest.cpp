// The Z-Wave tiles in the shell's window, on the fake hub's installation
// (the checked-in account script): the home page lists them after the
// cameras; each tile starts from its device's stored value and follows the
// hub's pushes as they arrive on the server-frame bus, which the pixels of
// its value node show; the lock tile asks for its state at build and after
// each lock event; a tile on the bus twice still takes each push once.
#include "app/account/AccountData.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "app/zwave/ZWaveArea.h"
#include "app/zwave/tiles/ZWaveIconLocks.h"
#include "app/zwave/tiles/ZWaveIconSensors.h"
#include "app/zwave/tiles/ZWaveIconValues.h"
#include "app/zwave/tiles/ZWaveMainIcon.h"
#include "engine/ui/UIListView.h"
#include "tests/app/shell/HomeGrid.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <json/json.h>
#include <memory>
#include <sstream>

namespace tess::test {
// Named, not anonymous: the test files of a program are built together.
namespace tiles_gl_test {

// The default sender in push(), and the destination that value requests are checked against.
constexpr uint32_t kHub = 3001;
// Devices of the account script.
constexpr uint32_t kSwitch = 7001;
constexpr uint32_t kFan = 7002; // dimmer, icon 2, level 40
constexpr uint32_t kLight = 7003;
constexpr uint32_t kLamp = 7004; // dimmer, icon 4, level 75
constexpr uint32_t kLock = 7005;
constexpr uint32_t kThermostat = 7006;
constexpr uint32_t kContact = 7007;
constexpr uint32_t kMotion = 7008;
constexpr uint32_t kWater = 7010;    // icon 98, basic and binary-sensor values
constexpr uint32_t kCoffee = 7011;   // icon 99

// The pictures' flat backgrounds.
const Rgba kAccent{0x3A, 0x86, 0xC8, 255};
const Rgba kSlate{0x28, 0x37, 0x47, 255};
const Rgba kAmber{0xC8, 0x8B, 0x30, 255};
const Rgba kRed{0xBE, 0x39, 0x3C, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kYellow{255, 255, 0, 255};

// Reads the script anew at each call. A script that cannot be opened gives an empty string; no
// error is raised here.
std::string accountScript() {
    std::ifstream in(sourceRoot() + "/tests/support/fakeserver/accounts/zwave.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Allows 3 steps per channel for rounding between drawing and reading back, and ignores alpha: a
// red of 0x3A (58) matches 55 to 61 but not 62. The colours above differ by more than 6 in at
// least one channel, so no pixel can match two of them.
bool near(const Rgba& a, const Rgba& b) {
    auto close = [](int x, int y) { return x - y <= 3 && y - x <= 3; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

// SetUp() fills the model by replaying server replies, push() sends later changes through the bus,
// and capture() followed by pixelOf() reads what the tiles drew. No helper hands a value to a
// tile, so a check on a pixel covers the whole way from frame to picture.
class ZWaveTilesGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        zwave::registerZWaveArea();
        scoped = std::make_unique<zwavetest::ScopedModel>(qel::EventCustonListenerManager::getInstance());
        const MYJson::Value script = QelUtils::getJsonFromString(accountScript());
        // The login reply names its lists differently from the script, so "controllers" and
        // "devices" are moved under the reply's own keys. The icons follow in a second reply.
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["zwaveControllerList"] = script["zwave"]["controllers"];
        reply["zwaveDeviceList"] = script["zwave"]["devices"];
        scoped->deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, reply);
        // getFastString() ends its text with a newline, which JSON allows before the closing
        // brace, so the icon list can be pasted in as it is.
        scoped->deliver(FRAME_CMD_ZWAVE_ICONS, FRAME_CMD_RES,
                        "{\"status\":1,\"icons\":" + QelUtils::getFastString(script["zwave"]["icons"]) + "}");
        // Drops what was recorded during the set-up, so that a test counts its own requests from
        // zero.
        session.clear();
    }
    void TearDown() override {
        // AccountData is one instance for the whole process: a camera or hub left in it would add
        // tiles to the next test's home page and shift the grid indices.
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        AccountData::getInstance()->setHubList(MYJson::Value(MYJson::arrayValue));
        ShellWindowTest::TearDown();
        // The model goes after the window's tear-down, because tiles on the stage watch it until
        // they leave.
        scoped.reset();
    }

    // The hub's push of one value, as the fake hub makes it: the device's
    // value node with the new value, whole, as "data"; delivered by the bus.
    void push(uint32_t deviceId, int instance, int classId, int index, const MYJson::Value& value,
              uint32_t hub = kHub) {
        // Home and node come from the model's record of the device, so a test names only the
        // device id and the value's address. The model must therefore hold the device before
        // anything is pushed for it.
        const ZWaveData::t_ZWaveDevice device = scoped->model.getDeviceInfoFromDeviceId(deviceId);
        MYJson::Value data(MYJson::objectValue);
        // Only a JSON boolean is sent as type 0. Integers and reals both go out as type 1, so 255
        // and -3.5 are marked alike.
        data["type"] = value.isBool() ? 0 : 1;
        data["homeId"] = device.homeId;
        data["nodeId"] = device.nodeId;
        data["instance"] = instance;
        data["classId"] = classId;
        data["index"] = index;
        data["value"] = value;
        MYJson::Value payload(MYJson::objectValue);
        payload["type"] = 2;
        payload["addrId"] = hub;
        payload["data"] = data;
        // The hub goes into the frame's source as well as into "addrId", so a push with hub 3002
        // is foreign in both places.
        serverPush(QelUtils::getFastString(payload), hub);
    }
    void serverPush(const std::string& payload, uint32_t hub = kHub) {
        // push() hands the frame to the session and drain() delivers it before returning. That is
        // why a test may read the log straight after a push, while pixels need a further frame.
        session.push(FRAME_CMD_ZWAVE_PUSH, payload, FRAME_CMD_REQ, hub, 1);
        session.drain();
    }
    size_t watchers() const { return scoped->model.watcherCount(); }

    // The home page's tiles, in grid order.
    std::vector<MainIcon*> homeTiles() const { return homegrid::tiles(); }
    static std::string nameOf(Node* tile) { return homegrid::nameOf(tile); }

    // The tiles placed on a plain scene, three to a row from the top.
    void place(const std::vector<ZWaveMainIcon*>& tiles) {
        // A failed ASSERT leaves only this helper, not the test that called it. Callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE so that they stop too.
        for (size_t i = 0; i < tiles.size(); ++i) {
            ASSERT_NE(tiles[i], nullptr) << i;
            // The extra reference is given back below once the scene holds the tile. Without it a
            // tile that nobody owns yet would be gone by the time run() has drawn its frames.
            tiles[i]->retain(); // past the frames that start the scene
        }
        Scene* scene = Scene::create();
        run(scene);
        for (size_t i = 0; i < tiles.size(); ++i) {
            // The row comes from an integer division made before the cast: tile 4 is column 1, row
            // 1, at x 320 and 310 below the top. The step of 200 leaves 20 units between tiles 180
            // wide, so no tile covers a neighbour's sample points.
            tiles[i]->setPosition(Vec2(120 + 200 * static_cast<float>(i % 3),
                                       WINSIZE.height - 110 - 200 * static_cast<float>(i / 3)));
            scene->addChild(tiles[i]);
            tiles[i]->release();
        }
        frame();
    }
    // Reads the next frame back (and keeps it as a screenshot when named).
    void capture(const std::string& name = "") {
        // The capture is asked for first and filled by the frame that follows, so changes made
        // after this call are not in the picture until the next capture().
        view->captureNextFrame(name.empty() ? "" : artifactPath(name + ".png"));
        frame();
        ASSERT_TRUE(view->captured());
    }
    // The captured pixel at a point of the tile (tile units from its lower left).
    Rgba pixelOf(Node* tile, Vec2 inTile) const {
        // Scales scene units to captured pixels, as the two sizes can differ: with a capture twice
        // as wide as WINSIZE, x 120 reads column 240. It reads the last capture, so capture() has
        // to come after the change under test.
        const Vec2 world = tile->convertToWorldSpace(inTile);
        const float sx = static_cast<float>(view->capturedWidth()) / WINSIZE.width;
        const float sy = static_cast<float>(view->capturedHeight()) / WINSIZE.height;
        return view->pixelAt(static_cast<int>(world.x * sx), static_cast<int>(world.y * sy));
    }
    // The flat background of the tile's picture, left of its middle.
    Rgba backgroundOf(Node* tile) const { return pixelOf(tile, Vec2(50, 117)); }

    // Holds only value requests, in the order they were sent since the last session.clear(); other
    // traffic does not disturb the counts.
    std::vector<RecordingSession::Frame> requests() const { return session.frames(FRAME_CMD_ZWAVE_VALUE_GET); }

    RecordingSession session;
    // A pointer, because the model is to be built after the window's own set-up and dropped after
    // its tear-down, which a plain member could not do.
    std::unique_ptr<zwavetest::ScopedModel> scoped;
};

// Builds the expected text with the program's own valueRequest(). The tests thus check which
// device and address a tile asks for, not the layout of the request. Node, instance, class and
// index are cut to one byte, so they must lie in 0 to 255.
std::string requestFor(uint32_t deviceId, int node, int instance, int classId, int index) {
    return zwave::valueRequest(deviceId, static_cast<uint8_t>(node),
                               zwave::ValueAddress{static_cast<uint8_t>(instance), static_cast<uint8_t>(classId),
                                                   static_cast<uint8_t>(index)});
}

// The grid holds 16 tiles: one camera, twelve devices, one hub, then "Chat" and "Tutorial".
// Devices stand with the highest id first, so those named above are found at index 7013 minus the
// id: the switch 7001 at 12, the motion sensor 7008 at 5.
TEST_F(ZWaveTilesGLTest, TheHomePageShowsATilePerDeviceAfterTheCameras) {
    MYJson::Value cameras(MYJson::arrayValue);
    MYJson::Value camera(MYJson::objectValue);
    camera["id"] = 11;
    camera["name"] = "Front door";
    camera["addr_id"] = 5011;
    cameras.append(camera);
    AccountData::getInstance()->setCameraList(cameras);
    MYJson::Value hubs(MYJson::arrayValue);
    MYJson::Value hub(MYJson::objectValue);
    hub["id"] = 3;
    hub["name"] = "Hall hub";
    hub["is_activated"] = 1;
    hubs.append(hub);
    AccountData::getInstance()->setHubList(hubs);
    run(Scene::create());
    GotoBaseSence();
    frames(4);
    // GotoBaseSence() may already have laid out a page and sent requests; only those from here on
    // are to be looked at.
    session.clear();
    GotoMainView();
    frames(3);
    // The page builds the rows that come into view: the last row comes with
    // a move to the bottom.
    auto* page = dynamic_cast<Main*>(GlobalMethod::getInstance()->getBaseSceneControl()->getMiddlePart()->getPage());
    ASSERT_NE(page, nullptr);
    page->getListView()->jumpToBottom();
    frames(2);

    const std::vector<MainIcon*> tiles = homeTiles();
    std::vector<std::string> names;
    for (MainIcon* tile : tiles) {
        names.push_back(nameOf(tile));
    }
    // Names wider than the tile end in "...", cut as their labels draw
    // them: each stays inside its tile.
    EXPECT_EQ(names, (std::vector<std::string>{"Front door", "Window sen...", "Coffee maker", "Basement w...",
                                               "Garage door", "Hallway motion", "Back door c...",
                                               "Living room ...", "Front door lock",
                                               "Dining lamp", "Porch light", "Fan speed", "Hall switch", "Hall hub",
                                               "Chat", "Tutorial"}));
    // Fatal, since the checks below index up to tiles[12].
    ASSERT_EQ(tiles.size(), 16u);
    for (MainIcon* tile : tiles) {
        for (Node* child : tile->getChildren()) {
            // The name label is the text child without a node name. A tile's value can be a text
            // too, as on the thermostat, but that child is called "value" and is passed over.
            if (auto* label = dynamic_cast<ui::Text*>(child); label != nullptr && label->getName().empty()) {
                EXPECT_LE(label->getContentSize().width, tile->getContentSize().width) << label->getString();
            }
        }
    }
    EXPECT_NE(dynamic_cast<ZWaveIconUnknow*>(tiles[1]), nullptr);
    EXPECT_NE(dynamic_cast<ZWaveIconUnknow*>(tiles[3]), nullptr) << "icon 98";
    EXPECT_NE(dynamic_cast<ZWaveIconUnknow*>(tiles[4]), nullptr) << "icon 9, the garage door: no tile of its own";
    EXPECT_NE(dynamic_cast<ZWaveIconMotionSensorAll*>(tiles[5]), nullptr);
    EXPECT_NE(dynamic_cast<ZWaveIconContactSensorAll*>(tiles[6]), nullptr);
    EXPECT_NE(dynamic_cast<ZWaveIconThermostat*>(tiles[7]), nullptr);
    EXPECT_NE(dynamic_cast<ZWaveIconLockAll*>(tiles[8]), nullptr);
    EXPECT_NE(dynamic_cast<ZWaveIconDimmer*>(tiles[9]), nullptr) << "icon 4";
    EXPECT_NE(dynamic_cast<ZWaveIconLight*>(tiles[10]), nullptr);
    EXPECT_NE(dynamic_cast<ZWaveIconDimmer*>(tiles[11]), nullptr) << "icon 2";
    EXPECT_NE(dynamic_cast<ZWaveIconSwitch*>(tiles[12]), nullptr);
    for (size_t i = 1; i <= 12; ++i) {
        EXPECT_TRUE(tiles[i]->getContentSize().equals(Size(180, 180))) << i;
        EXPECT_NE(tiles[i]->getChildByName("value"), nullptr) << i;
    }

    // One layout: the motion and contact tiles ask for their binary-sensor
    // value, the lock for its state, all AES to the hub.
    const std::vector<RecordingSession::Frame> asked = requests();
    // The page may be laid out more than once in these frames, so the total is checked as a
    // multiple of three and only the first three requests are compared. They follow the grid:
    // motion at 5, contact at 6, lock at 8.
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked.size() % 3, 0u) << "three a layout";
    EXPECT_EQ(asked[0].payload, requestFor(kMotion, 9, 1, 48, 0));
    EXPECT_EQ(asked[1].payload, requestFor(kContact, 8, 1, 48, 0));
    EXPECT_EQ(asked[2].payload, requestFor(kLock, 6, 1, 98, 0));
    for (const RecordingSession::Frame& frame : asked) {
        EXPECT_EQ(frame.type, FRAME_CMD_REQ);
        EXPECT_EQ(frame.crypto, kCryptoAES);
        EXPECT_EQ(frame.destination, kHub);
    }
    screenshot("zwave-tiles-home");

    LogCapture log;
    push(kSwitch, 1, 37, 0, MYJson::Value(true));
    EXPECT_TRUE(log.contains("onSwitch:0x1 device 7001"));
    // An equal count after the new layout means that as many old tiles left the model as new ones
    // joined. Tiles that stayed registered would raise it with every visit to the page.
    const size_t watching = watchers();
    const size_t before = requests().size();
    GotoMainView(); // a new layout: the old tiles stop watching the model
    frames(3);
    EXPECT_EQ(watchers(), watching);
    EXPECT_GT(requests().size(), before) << "each layout asks again";
    EXPECT_NE(dynamic_cast<ZWaveIconSwitch*>(homeTiles()[12]), nullptr);
}

// Puts one tile of each kind on a plain scene, with two kinds each for the lock, the contact and
// the motion sensor, so a single push has to reach both tiles of that device. The stored picture
// is checked first, then the same points after the pushes.
TEST_F(ZWaveTilesGLTest, EveryTileStartsFromItsStoredValueAndFollowsThePushes) {
    auto* switchTile = ZWaveIconSwitch::craeteIcon(kSwitch);
    auto* light = ZWaveIconLight::craeteIcon(kLight);
    auto* dimmer = ZWaveIconDimmer::craeteIcon(kFan);
    auto* thermostat = ZWaveIconThermostat::craeteIcon(kThermostat);
    auto* lock = ZWaveIconLockAll::craeteIcon(kLock);
    auto* contact = ZWaveIconContactSensorAll::craeteIcon(kContact);
    auto* motion = ZWaveIconMotionSensorAll::craeteIcon(kMotion);
    auto* other = ZWaveIconOtherSensor::craeteIcon(kWater);
    auto* unknown = ZWaveIconUnknow::craeteIcon(kCoffee);
    auto* plainLock = ZWaveIconLock::craeteIcon(kLock);
    auto* plainContact = ZWaveIconContactSensor::craeteIcon(kContact);
    auto* plainMotion = ZWaveIconMotionSensorAlarm::craeteIcon(kMotion);
    ASSERT_NO_FATAL_FAILURE(place({switchTile, light, dimmer, thermostat, lock, contact, motion, other, unknown,
                                   plainLock, plainContact, plainMotion}));
    // The offset is about 25.6 units long and points left, some 15 degrees below the horizontal.
    // The pixel is white only while the pointer lies across it, so it tells level 0 from any level
    // that turns the pointer away.
    const Vec2 needle(90 - 24.7f, 117 - 6.6f); // four fifths along the pointer at level 0
    const Vec2 bulb(90, 124);

    capture("zwave-tiles-stored");
    EXPECT_PRED2(near, backgroundOf(switchTile), kSlate) << "stored off";
    EXPECT_PRED2(near, pixelOf(light, bulb), kYellow) << "stored on";
    // Levels 0 to 99 spread over a turn of 210 degrees, so the stored 40 stands at 40 * 210 / 99,
    // about 84.8 degrees.
    EXPECT_FLOAT_EQ(dimmer->getChildByName("value")->getRotation(), 40 * 210.0f / 99);
    EXPECT_EQ(dynamic_cast<ui::Text*>(thermostat->getChildByName("value"))->getString(), "21\xC2\xB0");
    EXPECT_PRED2(near, backgroundOf(lock), kAccent) << "stored locked";
    EXPECT_PRED2(near, backgroundOf(contact), kSlate) << "closed: the closed door";
    EXPECT_PRED2(near, backgroundOf(motion), kSlate) << "no motion";
    EXPECT_PRED2(near, backgroundOf(other), kAccent) << "reads false: the switch-on picture";
    EXPECT_PRED2(near, backgroundOf(unknown), kSlate);
    EXPECT_PRED2(near, backgroundOf(plainLock), kAccent);

    LogCapture log;
    // Sent as a number although the switch also takes booleans: 255 counts as on and is logged as
    // 0x1.
    push(kSwitch, 1, 37, 0, MYJson::Value(255));
    push(kLight, 1, 37, 0, MYJson::Value(false));
    push(kFan, 1, 38, 0, MYJson::Value(0));
    push(kThermostat, 1, 49, 1, MYJson::Value(-3.5));
    push(kLock, 1, 98, 0, MYJson::Value(false));
    push(kContact, 1, 48, 0, MYJson::Value(true));
    push(kMotion, 1, 48, 0, MYJson::Value(true));
    push(kWater, 1, 32, 0, MYJson::Value(255));
    push(kCoffee, 1, 32, 0, MYJson::Value(255));
    push(kMotion, 1, 113, 10, MYJson::Value(8)); // only the single-value alarm tile
    frame();
    capture("zwave-tiles-pushed");
    EXPECT_PRED2(near, backgroundOf(switchTile), kAccent);
    EXPECT_PRED2(near, pixelOf(light, bulb), kWhite) << "off: the picture's own colours";
    EXPECT_PRED2(near, pixelOf(dimmer, needle), kWhite) << "level 0: the pointer upright";
    // The shown degrees are cut toward zero, so -3.5 reads -3 and not -4, while the log line
    // further down keeps the whole value. The two bytes at the end are the degree sign in UTF-8.
    EXPECT_EQ(dynamic_cast<ui::Text*>(thermostat->getChildByName("value"))->getString(), "-3\xC2\xB0");
    EXPECT_PRED2(near, backgroundOf(lock), kSlate);
    EXPECT_PRED2(near, backgroundOf(plainLock), kSlate);
    EXPECT_PRED2(near, backgroundOf(contact), kAmber) << "open: the open door";
    EXPECT_PRED2(near, backgroundOf(plainContact), kAmber);
    EXPECT_PRED2(near, backgroundOf(motion), kRed);
    EXPECT_PRED2(near, backgroundOf(plainMotion), kRed);
    EXPECT_PRED2(near, backgroundOf(other), kSlate) << "reads true: the switch-off picture";
    EXPECT_PRED2(near, backgroundOf(unknown), kSlate);
    for (const char* line : {"onSwitch:0x1 device 7001", "onSwitch:0x0 device 7003", "onDimmer:0x0 device 7002",
                             "onLock:0x0 device 7005", "onMotionSensor:0x1 device 7008",
                             "ZWaveIconContactSensorAll::updateValue::1 device 7007",
                             "ZWaveIconOtherSensor::updateValue::1 device 7010"}) {
        EXPECT_TRUE(log.contains(line)) << line;
    }
    EXPECT_TRUE(log.contains("onThermostate:0x-3.500000 device 7006"));

    push(kFan, 1, 38, 0, MYJson::Value(255));
    frame();
    capture();

    EXPECT_FLOAT_EQ(dimmer->getChildByName("value")->getRotation(), 210.0f) << "255 is shown as 99";
    EXPECT_PRED2(near, pixelOf(dimmer, needle), kSlate) << "the pointer has turned away";

    // Pushes for another hub, another address or of another kind change nothing.
    push(kSwitch, 1, 37, 0, MYJson::Value(false), 3002);
    // Each of these would show if it were taken: the switch would turn slate, the dimmer would go
    // back to about 84.8 degrees and the light would turn yellow. The switch listens at class 37
    // and the dimmer at 38, so each gets the other's class, and the light gets its own class on
    // instance 2.
    push(kSwitch, 1, 38, 0, MYJson::Value(false));
    push(kFan, 1, 37, 0, MYJson::Value(40));
    push(kLight, 2, 37, 0, MYJson::Value(true));
    frame();
    capture();
    EXPECT_PRED2(near, backgroundOf(switchTile), kAccent);
    EXPECT_PRED2(near, pixelOf(light, bulb), kWhite);
    EXPECT_FLOAT_EQ(dimmer->getChildByName("value")->getRotation(), 210.0f);
    int values = 0;
    for (Node* child : other->getChildren()) {
        values += child->getName() == "value" ? 1 : 0;
    }
    EXPECT_EQ(values, 1) << "one picture after any number of pushes";
}

// Guards the cost of a large home: tiles are made for the rows on view, apart from the locks,
// which are all made at the layout because each has to ask for its state.
TEST_F(ZWaveTilesGLTest, AHomeOfThousandsOfDevicesHoldsTheTilesOnViewAndTheLocksAsksAtEachLayout) {
    // 3,000 devices made from the script's switch, dimmer, light and
    // thermostat, every hundredth its lock, on the same hub.
    constexpr int kDevices = 3000;
    const MYJson::Value script = QelUtils::getJsonFromString(accountScript());
    std::map<uint32_t, MYJson::Value> byId;
    for (const MYJson::Value& device : script["zwave"]["devices"]) {
        byId[device["id"].asUInt()] = device;
    }
    const uint32_t plain[] = {kSwitch, kFan, kLight, kThermostat};
    MYJson::Value devices(MYJson::arrayValue);
    int locks = 0;
    for (int i = 0; i < kDevices; ++i) {
        // Gives 30 locks, at 0, 100 and so on to 2900. As 100 is a multiple of 4, they take the
        // place of switches and leave the other three kinds at 750 each.
        const bool lock = i % 100 == 0;
        locks += lock ? 1 : 0;
        MYJson::Value device = byId[lock ? kLock : plain[i % 4]];
        // Only id and name differ from the copied device; the node stays the template's. That is
        // why the request expected for each lock below names node 6.
        device["id"] = 20000 + i;
        device["name"] = "Device " + std::to_string(i);
        devices.append(device);
    }
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["zwaveControllerList"] = script["zwave"]["controllers"];
    reply["zwaveDeviceList"] = devices;
    scoped->deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, reply);
    // The login reply replaces the list rather than adding to it: the script's own devices from
    // SetUp() are no longer counted.
    ASSERT_EQ(scoped->model.deviceList().size(), size_t(kDevices));
    run(Scene::create());
    GotoBaseSence();
    frames(4);
    auto* page = dynamic_cast<Main*>(GlobalMethod::getInstance()->getBaseSceneControl()->getMiddlePart()->getPage());
    ASSERT_NE(page, nullptr);
    ui::ListView* list = page->getListView();
    // The division drops the part row and the 1 adds it back; two more rows are allowed as a
    // margin. For a list 1000 high that is 5 + 1 = 6 rows, and the bound becomes 30 locks + 3 * (6
    // + 2) = 54 tiles.
    const size_t rowsOnView = static_cast<size_t>(list->getContentSize().height / 190) + 1;
    const size_t bound = static_cast<size_t>(locks) + 3 * (rowsOnView + 2);

    // The second round shows that the tiles of the first are gone: if they lived on, the count of
    // living tiles would grow past the bound.
    for (int layout = 0; layout < 2; ++layout) {
        SCOPED_TRACE(layout);
        session.clear();
        GotoMainView(); // every layout makes its tiles anew
        frames(3);
        // Page and list are fetched again because the pointers taken earlier may belong to a page
        // that the new layout has replaced.
        page = dynamic_cast<Main*>(GlobalMethod::getInstance()->getBaseSceneControl()->getMiddlePart()->getPage());
        ASSERT_NE(page, nullptr);
        list = page->getListView();
        EXPECT_LE(ZWaveMainIcon::aliveCount(), bound) << "the tiles on view and the locks', not every device's";
        // Each lock's tile asks its hub for its state at the layout, the
        // others ask nothing.
        const std::vector<RecordingSession::Frame> asked = requests();
        ASSERT_EQ(asked.size(), size_t(locks));
        for (int i = 0; i < locks; ++i) {
            // The locks ask from the highest id down: i = 0 expects 22900 and i = 29 expects
            // 20000.
            EXPECT_EQ(asked[static_cast<size_t>(i)].payload,
                      requestFor(static_cast<uint32_t>(20000 + kDevices - 100 - 100 * i), 6, 1, 98, 0))
                << i;
        }
    }
    // Every device's tile once, in the model's order, scrolling a screen
    // at a time; asking again is the lock's only.
    session.clear();
    std::vector<uint32_t> seen;
    std::set<uint32_t> met;
    // The guard only ends the loop should the list never reach its bottom; normally the break
    // below does.
    for (int guard = 0; guard < kDevices; ++guard) {
        for (MainIcon* tile : homeTiles()) {
            auto* device = dynamic_cast<ZWaveMainIcon*>(tile);
            // Tiles still on view after a scroll turn up again, and insert() reports true only for
            // a new id, so each device is noted once, at its first sight. Tiles that are not
            // Z-Wave ones fail the cast and are skipped.
            if (device != nullptr && met.insert(device->getDeviceId()).second) {
                seen.push_back(device->getDeviceId());
                EXPECT_EQ(nameOf(tile), "Device " + std::to_string(device->getDeviceId() - 20000));
            }
        }
        // The inner container starts below zero and reaches 0 at the bottom. The test comes after
        // the tiles were read, so the last screen is included.
        if (list->getInnerContainerPosition().y >= 0) break;
        list->scrollChildren(0, list->getContentSize().height);
        frame();
    }
    std::vector<uint32_t> expected;
    for (const ZWaveData::t_ZWaveDevice& device : scoped->model.deviceList()) {
        expected.push_back(device.id);
    }
    // Comparing vectors rather than sets checks the order as well as that no device is missing.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(requests().size(), 0u) << "a tile made as its row comes asks nothing";
}

TEST_F(ZWaveTilesGLTest, TheLockAsksForItsStateAtBuildAndAfterEachLockEvent) {
    auto* lock = ZWaveIconLockAll::craeteIcon(kLock);
    ASSERT_NO_FATAL_FAILURE(place({lock}));
    const std::string state = requestFor(kLock, 6, 1, 98, 0);
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].payload, state);

    struct Step {
        int classId;
        int index;
        int value;
        int node; // 0: the lock's
        // A running total that includes the one request made at build, not the number sent by this
        // step.
        size_t asked;
        Rgba shown;
    };
    // The steps build on one another. The fourth leaves the tile slate, so the two after it, which
    // carry the value for locked, would turn it back to accent if the tile wrongly took them.
    const Step steps[] = {
        {113, 9, 2, 0, 2, kSlate},  // unlocked event
        {113, 9, 1, 0, 3, kAccent}, // locked event
        {113, 9, 6, 0, 4, kAccent}, // another event keeps the picture, still asks
        {98, 0, 0, 0, 4, kSlate},   // the state itself asks nothing
        {113, 9, 1, 7, 4, kSlate},  // another node's event
        {113, 8, 1, 0, 4, kSlate},  // another index
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.classId) + "/" + std::to_string(step.index) + "=" +
                     std::to_string(step.value));
        if (step.node == 0) {
            push(kLock, 1, step.classId, step.index, MYJson::Value(step.value));
        } else {
            // push() takes the node from the model and cannot send for another one, so this event
            // is written out by hand, with the node filled in from the step.
            MYJson::Value payload = QelUtils::getJsonFromString(
                R"({"type":2,"addrId":3001,"data":{"homeId":3534025159,"instance":1,"classId":113,"index":9,"value":1}})");
            payload["data"]["nodeId"] = step.node;
            serverPush(QelUtils::getFastString(payload));
        }
        capture();
        EXPECT_EQ(requests().size(), step.asked);
        EXPECT_EQ(requests().back().payload, state);
        EXPECT_PRED2(near, backgroundOf(lock), step.shown);
    }
}

TEST_F(ZWaveTilesGLTest, WithTheLinkDownTheHomePageShowsOneBoxAndTheStoredStates) {
    run(Scene::create());
    GotoBaseSence();
    frames(4);
    // The first layout runs with the link up, so its requests are counted here. The same total
    // after the second layout means that nothing was sent while the link was down.
    const size_t before = requests().size();
    session.setLinked(false);
    GotoMainView();
    frames(3);
    Node* box = director->getRunningScene()->getChildByName("PopListView");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(nodeShows(box, "Cannot connect to server. Please try again Later!"));
    int boxes = 0;
    for (Node* child : director->getRunningScene()->getChildren()) {
        boxes += child->getName() == "PopListView" ? 1 : 0;
    }
    EXPECT_EQ(boxes, 1) << "three tiles could not ask; one box";
    EXPECT_EQ(requests().size(), before);
    screenshot("zwave-tiles-link-down");
}

TEST_F(ZWaveTilesGLTest, ATileEnteredTwiceTakesEachPushOnceAndStopsWatchingOnExit) {
    auto* tile = ZWaveIconSwitch::craeteIcon(kSwitch);
    ASSERT_NO_FATAL_FAILURE(place({tile}));
    const size_t onStage = watchers();
    tile->onEnter(); // entered again without leaving
    // A second registration would raise this count and log the next push twice, which is why the
    // lines are counted below instead of merely searched for.
    EXPECT_EQ(watchers(), onStage);
    {
        LogCapture log;
        push(kSwitch, 1, 37, 0, MYJson::Value(true));
        const std::vector<std::string> lines = log.lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "onSwitch:0x1 device 7001"), 1);
    }
    // removeFromParent() gives up the scene's reference, so the tile needs one of its own to live
    // until it is added again. It is released once the scene holds it.
    tile->retain();
    tile->removeFromParent();
    EXPECT_EQ(watchers(), onStage - 1);
    {
        LogCapture log;
        push(kSwitch, 1, 37, 0, MYJson::Value(false));
        EXPECT_FALSE(log.contains("onSwitch:0x0 device 7001")) << "off the stage, not watching";
    }
    director->getRunningScene()->addChild(tile);
    tile->release();
    EXPECT_EQ(watchers(), onStage);

    LogCapture log;
    clickOn(tile);
    EXPECT_TRUE(log.contains("ZWaveMainIcon: device 7001 tapped"));
}

// An alarm reaches the tile in parts, as single values at class 113, and flags remember which have
// come. The pushes show which sets of parts decide and that a redraw forgets those gathered so
// far.
TEST_F(ZWaveTilesGLTest, TheContactTileGathersAlarmReportsAndEveryRedrawClearsThem) {
    auto* contact = ZWaveIconContactSensorAll::craeteIcon(kContact);
    ASSERT_NO_FATAL_FAILURE(place({contact}));
    // Renders a new frame at every call, so it shows the pushes made up to that point.
    auto shown = [&] {
        capture();
        return backgroundOf(contact);
    };
    push(kContact, 1, 113, 0, MYJson::Value(0));
    push(kContact, 1, 113, 1, MYJson::Value(0));
    push(kContact, 1, 113, 9, MYJson::Value(22));
    EXPECT_PRED2(near, shown(), kAmber) << "opened by the notification";
    // The redraw just made has cleared the flags, so the first two parts must be sent again for a
    // second report. After the redraw by class 32, the 23 stands alone and the door stays open.
    push(kContact, 1, 113, 0, MYJson::Value(0));
    push(kContact, 1, 113, 1, MYJson::Value(0));
    push(kContact, 1, 32, 0, MYJson::Value(128)); // redraws unchanged, clearing the flags
    push(kContact, 1, 113, 9, MYJson::Value(23));
    EXPECT_PRED2(near, shown(), kAmber) << "the basic redraw in between cleared the report";
    // Index 0 and index 1 are enough here: 6 with level 0 closes the door without any value at
    // index 9.
    push(kContact, 1, 113, 0, MYJson::Value(6));
    push(kContact, 1, 113, 1, MYJson::Value(0));
    EXPECT_PRED2(near, shown(), kSlate) << "an alarm with level 0 closes";
    // 255 at class 32 opens the door, whereas 128 above left the picture as it was.
    push(kContact, 1, 32, 0, MYJson::Value(255));
    EXPECT_PRED2(near, shown(), kAmber);
    push(kContact, 1, 48, 0, MYJson::Value(false));
    EXPECT_PRED2(near, shown(), kSlate);
}

// The alarm values at class 113 and the binary sensor at class 48 each decide on their own, and
// neither outranks the other: whichever decided last is what the tile shows.
TEST_F(ZWaveTilesGLTest, TheMotionTileShowsTheLastOfItsTwoDecisions) {
    auto* motion = ZWaveIconMotionSensorAll::craeteIcon(kMotion);
    ASSERT_NO_FATAL_FAILURE(place({motion}));
    auto shown = [&] {
        capture();
        return backgroundOf(motion);
    };
    push(kMotion, 1, 113, 0, MYJson::Value(0));
    push(kMotion, 1, 113, 1, MYJson::Value(0));
    push(kMotion, 1, 113, 10, MYJson::Value(0));
    EXPECT_PRED2(near, shown(), kSlate) << "the alarm says no motion";
    push(kMotion, 1, 48, 0, MYJson::Value(true));
    EXPECT_PRED2(near, shown(), kRed) << "the binary sensor says motion";
    push(kMotion, 1, 113, 0, MYJson::Value(0));
    push(kMotion, 1, 113, 1, MYJson::Value(0));
    push(kMotion, 2, 113, 9, MYJson::Value(22));
    EXPECT_PRED2(near, shown(), kRed) << "access control is not motion";
    // The binary sensor's last value is still true, yet this alarm value turns the tile to slate.
    // Index 0 and index 1 are not sent again after the access control value.
    push(kMotion, 2, 113, 11, MYJson::Value(0));
    EXPECT_PRED2(near, shown(), kSlate) << "a notification of type 8 on instance 2";
}

} // namespace tiles_gl_test
} // namespace tess::test
