// The home page after a sign-in that brought other lists, in the shell's
// window with the Z-Wave area registered: the camera, hub and device lists
// of the reply are on its tiles at once, as a list reply's are, without the
// page being entered again. The reply is taken as the program takes an
// accepted silent sign-in: the account store saves it and the shown home
// page is told to refresh (what the session manager does with it), and the
// Z-Wave model hears it on the bus.
#include "app/account/AccountArea.h"
#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/net/NetHooks.h"
#include "app/shell/ShellArea.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "app/shell/MainIcon.h"
#include "app/zwave/ZWaveArea.h"
#include "app/zwave/tiles/ZWaveMainIcon.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIListView.h"
#include "tests/app/shell/HomeGrid.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace tess::test {
// Named, not anonymous: the test files of a program are built together.
namespace home_after_sign_in_test {

MYJson::Value accountScript() {
    std::ifstream in(sourceRoot() + "/tests/support/fakeserver/accounts/zwave.json");
    std::stringstream text;
    text << in.rdbuf();
    return QelUtils::getJsonFromString(text.str());
}

class ZWaveHomeAfterSignInGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // The hooks the home tiles' watch reaches, as the program has them.
        account::registerAccountArea();
        shell::registerShellArea();
        zwave::registerZWaveArea();
        scoped = std::make_unique<zwavetest::ScopedModel>(qel::EventCustonListenerManager::getInstance());
        shell::registry().startZWaveModel(); // the home tiles follow the devices of this model
        const MYJson::Value script = accountScript();
        scoped->deliver(FRAME_CMD_ZWAVE_ICONS, FRAME_CMD_RES,
                        "{\"status\":1,\"icons\":" + QelUtils::getFastString(script["zwave"]["icons"]) + "}");
        controllers = script["zwave"]["controllers"];
        devices = script["zwave"]["devices"];
    }
    void TearDown() override {
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        AccountData::getInstance()->setHubList(MYJson::Value(MYJson::arrayValue));
        AccountData::getInstance()->setCameraListChange(false);
        ShellWindowTest::TearDown();
        scoped.reset();
    }

    // A sign-in reply of a viewer with one camera of that name, the hub and
    // the devices given.
    MYJson::Value signInReply(const std::string& cameraName, const MYJson::Value& zwaveDevices) const {
        MYJson::Value camera(MYJson::objectValue);
        camera["id"] = 11;
        camera["name"] = cameraName;
        camera["addr_id"] = 5011;
        MYJson::Value hub(MYJson::objectValue);
        hub["id"] = 3;
        hub["name"] = "Hall hub";
        hub["is_activated"] = 1;
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["mode"] = 1;
        reply["userId"] = 42;
        reply["modeInfo"]["cameraList"].append(camera);
        reply["modeInfo"]["hubList"].append(hub);
        reply["zwaveControllerList"] = controllers;
        reply["zwaveDeviceList"] = zwaveDevices;
        return reply;
    }
    // The reply taken as the program takes an accepted silent sign-in.
    void signInAgain(const MYJson::Value& reply) {
        const std::string payload = QelUtils::getFastString(reply);
        AccountData::getInstance()->saveLoginInfo(payload);
        UpdateState("Main");
        scoped->deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, payload);
        frames(2);
    }
    // The home page shown, from a first sign-in with these lists.
    void showHome(const MYJson::Value& reply) {
        AccountData::getInstance()->saveLoginInfo(QelUtils::getFastString(reply));
        scoped->deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, reply);
        run(Scene::create());
        GotoBaseSence();
        frames(4);
        ASSERT_NE(home(), nullptr);
    }

    Main* home() const { return homegrid::page(); }
    std::vector<MainIcon*> homeTiles() const { return homegrid::tiles(); }
    // The names on every tile, the grid moved to its end first (the rows
    // that come into view are built then).
    std::vector<std::string> tileNames() {
        if (home() != nullptr && home()->getListView() != nullptr) {
            home()->getListView()->jumpToBottom();
            frames(2);
        }
        return homegrid::names();
    }
    // The names on every tile, each row of the grid brought into view.
    std::vector<std::string> everyTileName() {
        if (home() != nullptr && home()->getListView() != nullptr) {
            home()->getListView()->jumpToTop();
            frames(2);
        }
        return tileNames();
    }
    size_t zwaveTiles() const {
        size_t count = 0;
        for (MainIcon* tile : homeTiles()) {
            count += dynamic_cast<ZWaveMainIcon*>(tile) != nullptr ? 1 : 0;
        }
        return count;
    }

    ScopedRegistration<netlink::NetRegistry> savedLinkHooks{netlink::registry()};
    ScopedRegistration<account::AccountRegistry> savedAccountHooks{account::registry()};
    RecordingSession session; // what the pages and the model send
    std::unique_ptr<zwavetest::ScopedModel> scoped;
    MYJson::Value controllers;
    MYJson::Value devices;
};

TEST_F(ZWaveHomeAfterSignInGLTest, ASignInThatRenamesACameraAndDropsTheDevicesShowsSoAtOnce) {
    ASSERT_NO_FATAL_FAILURE(showHome(signInReply("Front door", devices)));
    std::vector<std::string> names = tileNames();
    ASSERT_EQ(names.size(), devices.size() + 4);
    EXPECT_EQ(names[0], "Front door");
    EXPECT_EQ(names[devices.size() + 1], "Hall hub");
    EXPECT_EQ(zwaveTiles(), devices.size());

    // The camera renamed and the controller reset while the link was down:
    // the sign-in that follows carries the new name and no device.
    signInAgain(signInReply("Back door", MYJson::Value(MYJson::arrayValue)));
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"Back door", "Hall hub", "Chat", "Tutorial"}));
    EXPECT_EQ(zwaveTiles(), 0u);
    EXPECT_FALSE(AccountData::getInstance()->getCameraListChange()) << "the grid shows the lists";
    screenshot("zwave-home-after-sign-in-renamed");
}

TEST_F(ZWaveHomeAfterSignInGLTest, ASignInThatBringsDevicesShowsTheirTilesAtOnce) {
    ASSERT_NO_FATAL_FAILURE(showHome(signInReply("Front door", MYJson::Value(MYJson::arrayValue))));
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"Front door", "Hall hub", "Chat", "Tutorial"}));

    signInAgain(signInReply("Front door", devices));
    const std::vector<std::string> names = tileNames();
    ASSERT_EQ(names.size(), devices.size() + 4);
    EXPECT_EQ(names[0], "Front door");
    EXPECT_EQ(names[devices.size() + 1], "Hall hub");
    EXPECT_EQ(zwaveTiles(), devices.size()) << "a tile per device, after the camera";
    screenshot("zwave-home-after-sign-in-devices");
}

// A relogin rebuilds the grid only when what it shows changed: with the
// lists it had, the tiles stay and no tile asks its hub again; with a change
// (however many of its lists changed) the grid is built once, and nothing of
// the grid it replaced stays.
struct ReloginCase {
    const char* what;
    const char* cameraName;
    const char* deviceName; // the first device's, or null: as it was
    int lightOn;            // the porch light's stored switch: 0 off, 1 on, -1 as it was
    int firstIcon;          // the first device's icon (its tile kind), or 0: as it was
    int rebuilds;
};

constexpr uint32_t kPorchLight = 7003; // a light tile, on in the account script

// The hall hub's push of a node's value (instance 1, index 0).
MYJson::Value valuePush(int nodeId, int classId, bool value) {
    MYJson::Value push(MYJson::objectValue);
    push["type"] = 2;
    push["addrId"] = 3001;
    MYJson::Value& data = push["data"];
    data["homeId"] = MYJson::Value(static_cast<MYJson::UInt>(3534025159u));
    data["nodeId"] = nodeId;
    data["instance"] = 1;
    data["classId"] = classId;
    data["index"] = 0;
    data["value"] = value;
    return push;
}

// The devices with the porch light's stored switch value set.
MYJson::Value withPorchLight(MYJson::Value devices, bool on) {
    for (MYJson::ArrayIndex i = 0; i < devices.size(); ++i) {
        if (devices[i]["id"].asUInt() == kPorchLight) {
            MYJson::Value parameters = QelUtils::getJsonFromString(devices[i]["parameters"].asString());
            parameters["classes"]["1"]["37"]["0"]["value"] = on;
            devices[i]["parameters"] = QelUtils::getFastString(parameters);
        }
    }
    return devices;
}

class ZWaveHomeReloginGLTest : public ZWaveHomeAfterSignInGLTest,
                               public ::testing::WithParamInterface<ReloginCase> {};

TEST_P(ZWaveHomeReloginGLTest, RebuildsTheGridOnlyForAChange) {
    const ReloginCase& relogin = GetParam();
    ASSERT_NO_FATAL_FAILURE(showHome(signInReply("Front door", devices)));
    const std::vector<std::string> before = everyTileName();
    const std::vector<MainIcon*> shown = homeTiles();
    ASSERT_FALSE(shown.empty());
    const tess::RefPtr<MainIcon> firstTile(shown.front());
    // What one grid asks the hubs for: its lock and sensor tiles read their values.
    const size_t asksOfOneGrid = session.count(FRAME_CMD_ZWAVE_VALUE_GET);
    ASSERT_GT(asksOfOneGrid, 0u);
    session.clear();

    MYJson::Value changedDevices = relogin.lightOn < 0 ? devices : withPorchLight(devices, relogin.lightOn == 1);
    if (relogin.deviceName != nullptr) {
        changedDevices[0u]["name"] = relogin.deviceName;
    }
    if (relogin.firstIcon != 0) {
        MYJson::Value config = QelUtils::getJsonFromString(changedDevices[0u]["custom_config"].asString());
        config["icon"] = relogin.firstIcon;
        changedDevices[0u]["custom_config"] = QelUtils::getFastString(config);
    }
    signInAgain(signInReply(relogin.cameraName, changedDevices));

    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_GET), asksOfOneGrid * static_cast<size_t>(relogin.rebuilds))
        << relogin.what;
    EXPECT_EQ(homeTiles().front() == firstTile.get(), relogin.rebuilds == 0) << relogin.what;
    std::vector<std::string> expected = before;
    expected[0] = relogin.cameraName;
    if (relogin.deviceName != nullptr) {
        std::replace(expected.begin(), expected.end(), devices[0u]["name"].asString(),
                     std::string(relogin.deviceName));
    }
    EXPECT_EQ(everyTileName(), expected) << relogin.what;
    EXPECT_FALSE(AccountData::getInstance()->getCameraListChange()) << relogin.what;
    EXPECT_LE(ZWaveMainIcon::aliveCount(), devices.size()) << relogin.what << ": one grid's tiles, no more";
}

INSTANTIATE_TEST_SUITE_P(
    Relogins, ZWaveHomeReloginGLTest,
    ::testing::Values(ReloginCase{"the lists it had", "Front door", nullptr, -1, 0, 0},
                      ReloginCase{"the light on, as it was", "Front door", nullptr, 1, 0, 0},
                      ReloginCase{"a camera renamed", "Back door", nullptr, -1, 0, 1},
                      ReloginCase{"a device renamed", "Front door", "Stair switch", -1, 0, 1},
                      ReloginCase{"a camera and a device renamed", "Back door", "Stair switch", -1, 0, 1},
                      ReloginCase{"the light switched off while away", "Front door", nullptr, 0, 0, 1},
                      ReloginCase{"a switch given the light's tile", "Front door", nullptr, -1, 3, 1}),
    [](const ::testing::TestParamInfo<ReloginCase>& info) { return "Case" + std::to_string(info.index); });

// A value the hub pushed is on its tile already: the relogin that brings the
// device list as the push left it rebuilds nothing.
TEST_F(ZWaveHomeAfterSignInGLTest, ASignInHoldingWhatAPushShowedRebuildsNothing) {
    ASSERT_NO_FATAL_FAILURE(showHome(signInReply("Front door", devices)));
    const tess::RefPtr<MainIcon> firstTile(homeTiles().front());
    scoped->deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, valuePush(4, 37, false)); // the porch light off
    frames(2);
    session.clear();

    signInAgain(signInReply("Front door", withPorchLight(devices, false)));
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_GET), 0u);
    EXPECT_EQ(homeTiles().front(), firstTile.get()) << "the grid it had";

    signInAgain(signInReply("Front door", withPorchLight(devices, true)));
    EXPECT_GT(session.count(FRAME_CMD_ZWAVE_VALUE_GET), 0u) << "switched on again while away: the grid is new";
    EXPECT_NE(homeTiles().front(), firstTile.get());
}

// A tile made before its row comes into view, as one that asks its hub for
// a reading is, takes the answer all the same, and shows it when its row
// comes: a relogin no longer makes it anew.
TEST_F(ZWaveHomeAfterSignInGLTest, ATileBelowTheViewTakesThePushesBeforeItsRowIsBuilt) {
    MYJson::Value sensor;
    for (MYJson::ArrayIndex i = 0; i < devices.size(); ++i) {
        if (devices[i]["id"].asUInt() == 7008) { // the hallway motion sensor, which asks for its reading
            sensor = devices[i];
        }
    }
    ASSERT_TRUE(sensor.isObject());
    sensor["id"] = 7100;
    sensor["node_id"] = 20;
    sensor["name"] = "Cellar motion";
    MYJson::Value withSensor(MYJson::arrayValue);
    withSensor.append(sensor); // the model puts it last
    for (MYJson::ArrayIndex i = 0; i < devices.size(); ++i) {
        withSensor.append(devices[i]);
    }
    for (int extra = 0; extra < 9; ++extra) { // switches, three rows more above it
        MYJson::Value light = devices[0u];
        light["id"] = 7200 + extra;
        light["node_id"] = 30 + extra;
        withSensor.append(light);
    }
    ASSERT_NO_FATAL_FAILURE(showHome(signInReply("Front door", withSensor)));
    const std::vector<std::string> onView = homegrid::names();
    ASSERT_EQ(std::count(onView.begin(), onView.end(), "Cellar motion"), 0)
        << "its row is below the view: " << ::testing::PrintToString(onView);

    LogCapture log;
    scoped->deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, valuePush(20, 48, true)); // motion
    EXPECT_TRUE(log.contains("onMotionSensor:0x1 device 7100"));
    const std::vector<std::string> names = tileNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Cellar motion"), 1);
}

// A sign-in without "zwaveDeviceList" says nothing of the devices: the
// grid keeps its tiles (none made anew, none asking its hub), values pushed
// meanwhile shown on them. The list that comes later rebuilds it only when
// it differs from what the tiles show. A grid rebuilt meanwhile for a
// camera makes its tiles from the devices last known; another user's
// sign-in keeps none of them.
struct UnknownListCase {
    const char* what;
    const char* cameraName;  // at the sign-in without the list
    int userId;              // of that sign-in (42: the one signed in)
    bool pushMeanwhile;      // the porch light switched off while the list is unknown
    bool secondSignIn;       // a second sign-in without the list
    const char* listBy;      // how the list comes: "sign-in", "list" (150), or null: it does not
    const char* deviceName;  // the first device's name in it, or null: as it was
    int rebuildsAtSignIn;    // grids built by the sign-in without the list
    int rebuildsAtList;      // and by the list that follows
};

class ZWaveHomeUnknownListGLTest : public ZWaveHomeAfterSignInGLTest,
                                   public ::testing::WithParamInterface<UnknownListCase> {
protected:
    MYJson::Value withoutTheList(const std::string& cameraName, int userId) const {
        MYJson::Value reply = signInReply(cameraName, devices);
        reply.removeMember("zwaveDeviceList");
        reply["userId"] = userId;
        return reply;
    }
};

TEST_P(ZWaveHomeUnknownListGLTest, KeepsTheTilesAndRebuildsOnlyForAListThatDiffers) {
    const UnknownListCase& relogin = GetParam();
    ASSERT_NO_FATAL_FAILURE(showHome(signInReply("Front door", devices)));
    const std::vector<std::string> before = everyTileName();
    ASSERT_EQ(before.size(), devices.size() + 4);
    const tess::RefPtr<MainIcon> firstTile(homeTiles().front());
    const size_t asksOfOneGrid = session.count(FRAME_CMD_ZWAVE_VALUE_GET);
    ASSERT_GT(asksOfOneGrid, 0u);
    session.clear();

    signInAgain(withoutTheList(relogin.cameraName, relogin.userId));
    if (relogin.pushMeanwhile) {
        scoped->deliver(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, valuePush(4, 37, false)); // the porch light off
        frames(2);
    }
    if (relogin.secondSignIn) {
        signInAgain(withoutTheList(relogin.cameraName, relogin.userId));
    }
    EXPECT_FALSE(ZWaveData::getInstance()->hasDeviceList());
    const bool sameUser = relogin.userId == 42;
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_GET),
              sameUser ? asksOfOneGrid * static_cast<size_t>(relogin.rebuildsAtSignIn) : 0u)
        << relogin.what;
    EXPECT_EQ(homeTiles().front() == firstTile.get(), relogin.rebuildsAtSignIn == 0) << relogin.what;
    std::vector<std::string> expected = before;
    expected[0] = relogin.cameraName;
    const std::vector<std::string> withoutDevices = {relogin.cameraName, "Hall hub", "Chat", "Tutorial"};
    EXPECT_EQ(everyTileName(), sameUser ? expected : withoutDevices) << relogin.what;
    EXPECT_EQ(zwaveTiles(), sameUser ? devices.size() : 0u) << relogin.what;
    if (sameUser && relogin.what == std::string("the list unchanged")) {
        screenshot("zwave-home-after-a-sign-in-without-the-device-list");
    }
    if (relogin.listBy == nullptr) {
        return;
    }

    const MYJson::Value shownDevices = relogin.pushMeanwhile ? withPorchLight(devices, false) : devices;
    MYJson::Value list = shownDevices;
    if (relogin.deviceName != nullptr) {
        list[0u]["name"] = relogin.deviceName;
        std::replace(expected.begin(), expected.end(), devices[0u]["name"].asString(),
                     std::string(relogin.deviceName));
    }
    const tess::RefPtr<MainIcon> tileBeforeTheList(homeTiles().front());
    session.clear();
    if (std::string(relogin.listBy) == "sign-in") {
        signInAgain(signInReply(relogin.cameraName, list));
    } else {
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["accountDeviceList"] = true;
        reply["deviceList"] = list;
        scoped->deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, reply);
        frames(2);
    }
    EXPECT_TRUE(ZWaveData::getInstance()->hasDeviceList());
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_GET), asksOfOneGrid * static_cast<size_t>(relogin.rebuildsAtList))
        << relogin.what;
    EXPECT_EQ(homeTiles().front() == tileBeforeTheList.get(), relogin.rebuildsAtList == 0) << relogin.what;
    EXPECT_EQ(everyTileName(), expected) << relogin.what;
    EXPECT_EQ(zwaveTiles(), devices.size()) << relogin.what;
    EXPECT_FALSE(AccountData::getInstance()->getCameraListChange()) << relogin.what;
    EXPECT_LE(ZWaveMainIcon::aliveCount(), devices.size()) << relogin.what << ": one grid's tiles, no more";
}

INSTANTIATE_TEST_SUITE_P(
    SignInsWithoutTheList, ZWaveHomeUnknownListGLTest,
    ::testing::Values(
        UnknownListCase{"no list comes", "Front door", 42, false, false, nullptr, nullptr, 0, 0},
        UnknownListCase{"the list unchanged", "Front door", 42, false, false, "list", nullptr, 0, 0},
        UnknownListCase{"the list unchanged, by a sign-in", "Front door", 42, false, false, "sign-in", nullptr, 0, 0},
        UnknownListCase{"a device renamed in the list", "Front door", 42, false, false, "list", "Stair switch", 0, 1},
        UnknownListCase{"a value pushed meanwhile, the list as it left it", "Front door", 42, true, false, "list",
                        nullptr, 0, 0},
        UnknownListCase{"two sign-ins without the list", "Front door", 42, false, true, "sign-in", nullptr, 0, 0},
        UnknownListCase{"a camera renamed meanwhile", "Back door", 42, false, false, "list", nullptr, 1, 0},
        UnknownListCase{"another user", "Front door", 77, false, false, "list", nullptr, 1, 1}),
    [](const ::testing::TestParamInfo<UnknownListCase>& info) { return "Case" + std::to_string(info.index); });

// A device's panels ("models") and alarm type are on no tile: a sign-in or a
// device reply that changes only those leaves the grid as it is, no tile
// asking its hub again.
TEST_F(ZWaveHomeAfterSignInGLTest, AChangeOfADevicesPanelsOrAlarmTypeOnlyRebuildsNothing) {
    enum class Road { kSignIn, kWholeList, kOneDevice };
    struct Case {
        const char* what;
        Road road;
        const char* member; // of "custom_config"
    };
    const Case cases[] = {
        {"panels, by a sign-in", Road::kSignIn, "models"},
        {"alarm type, by a sign-in", Road::kSignIn, "sensor_type"},
        {"panels, by the whole list", Road::kWholeList, "models"},
        {"alarm type, by the whole list", Road::kWholeList, "sensor_type"},
        {"panels, by the device's reply", Road::kOneDevice, "models"},
        {"alarm type, by the device's reply", Road::kOneDevice, "sensor_type"},
    };
    ASSERT_NO_FATAL_FAILURE(showHome(signInReply("Front door", devices)));
    const std::vector<std::string> before = everyTileName();
    const tess::RefPtr<MainIcon> firstTile(homeTiles().front());
    MYJson::Value changed = devices;
    uint32_t step = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        session.clear();
        ++step;
        MYJson::Value config = QelUtils::getJsonFromString(changed[0u]["custom_config"].asString());
        if (std::string(item.member) == "models") {
            config["models"].append(100 + step);
        } else {
            config["sensor_type"] = step;
        }
        changed[0u]["custom_config"] = QelUtils::getFastString(config);
        switch (item.road) {
        case Road::kSignIn:
            signInAgain(signInReply("Front door", changed));
            break;
        case Road::kWholeList:
        case Road::kOneDevice: {
            MYJson::Value reply(MYJson::objectValue);
            reply["status"] = 1;
            if (item.road == Road::kWholeList) {
                reply["accountDeviceList"] = true;
                reply["deviceList"] = changed;
            } else {
                reply["deviceInfoList"] = true;
                reply["deviceId"] = changed[0u]["id"];
                reply["deviceList"].append(changed[0u]);
            }
            scoped->deliver(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, reply);
            frames(2);
            break;
        }
        }
        const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(
            changed[0u]["id"].asUInt());
        ASSERT_EQ(std::string(item.member) == "models" ? device.models.size() : device.sensorType,
                  std::string(item.member) == "models" ? config["models"].size() : step)
            << "the model took it in";
        EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_VALUE_GET), 0u);
        EXPECT_EQ(homeTiles().front(), firstTile.get()) << "the grid it had";
        EXPECT_EQ(everyTileName(), before);
        EXPECT_FALSE(AccountData::getInstance()->getCameraListChange());
    }
}

} // namespace home_after_sign_in_test
} // namespace tess::test
