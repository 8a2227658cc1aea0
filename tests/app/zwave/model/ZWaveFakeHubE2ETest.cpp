// The Z-Wave model signed in through the real link and session manager
// against the fake back end's Z-Wave hub (the checked-in account script):
// the sign-in fills it and it asks for both catalogues, the hub's pushes
// reach it, and broken payloads change nothing.
#include "tests/app/zwave/ZWaveHubFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <json/json.h>
#include <memory>
#include <sstream>

namespace {

using tess::test::RecordingSession;

// The controller and each of the script's devices carry this address id, and the broken frames
// further down give it as their source.
constexpr uint32_t kHub = 3001;
constexpr size_t kScriptDevices = 12; // one per panel model

class ZWaveFakeHubE2ETest : public zwavetest::ZWaveHubFixture {
protected:
    // The ASSERT macros return from this function alone, so a test has to call it inside
    // ASSERT_NO_FATAL_FAILURE or it would run on with an empty model. Both lists are waited for
    // because the catalogues come in two separate replies.
    void signInAndLoad() {
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_TRUE(pumpUntil([&] { return !model().iconList().empty() && !model().modelList().empty(); }));
    }
};

TEST_F(ZWaveFakeHubE2ETest, SignInFillsTheModelAndAsksForBothCatalogues) {
    ASSERT_NO_FATAL_FAILURE(signInAndLoad());
    const ZWaveData& m = model();
    ASSERT_EQ(m.controllerList().size(), 1u);
    EXPECT_EQ(m.controllerList()[0].hubName, "Hall hub");
    EXPECT_EQ(m.controllerList()[0].addrId, kHub);
    EXPECT_EQ(m.controllerList()[0].hubId, 601u);
    ASSERT_EQ(m.deviceList().size(), kScriptDevices);
    EXPECT_EQ(m.deviceList().front().id, 7012u) << "the server's order reversed";
    EXPECT_EQ(m.deviceList().back().id, 7001u);
    EXPECT_TRUE(m.hasDeviceList());
    // Inserting at the front undoes the reversal of the device list: the model of 7012, read
    // first, ends up last as 100, and that of 7001 ends up first as 1. The expected list can then
    // be written in the script's order.
    std::vector<uint32_t> models;
    for (const ZWaveData::t_ZWaveDevice& device : m.deviceList()) {
        ASSERT_EQ(device.models.size(), 1u) << device.id;
        models.insert(models.begin(), device.models[0]);
        EXPECT_EQ(device.addrId, kHub);
    }
    EXPECT_EQ(models, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 98, 99, 100}));
    EXPECT_EQ(m.iconList().size(), 11u);
    EXPECT_EQ(m.modelList().size(), kScriptDevices);
    EXPECT_EQ(m.getModelInfoFromModelId(6).sceneConfigs.size(), 2u) << "set point and mode";
    EXPECT_EQ(m.getTriggerConfigInfo(6).valueName, "Set Point");
    EXPECT_EQ(m.getModelInfoFromModelId(7).mutex, (std::vector<uint32_t>{8, 98}));
    // The arguments are device id, instance, class id and index, so this reads index 1 of class 49
    // on instance 1 of device 7006.
    EXPECT_DOUBLE_EQ(ZWaveData::getValue(7006u, 1, 49, 1).asDouble(), 21.5);
    // 160 first, then 161, both to the server; the server answered both.
    const auto sent = session.frames();
    // Fatal on purpose, since the next two lines index into the frames.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, FRAME_CMD_ZWAVE_ICONS);
    EXPECT_EQ(sent[1].cmd, FRAME_CMD_ZWAVE_MODELS);
    EXPECT_EQ(nettest::countReceived(application, FRAME_CMD_ZWAVE_ICONS), 1u);
    EXPECT_EQ(nettest::countReceived(application, FRAME_CMD_ZWAVE_MODELS), 1u);
    EXPECT_TRUE(scoped->screen.messages.empty());
    EXPECT_EQ(scoped->screen.hides, 2);
}

TEST_F(ZWaveFakeHubE2ETest, AValuePushReachesEveryDeviceOfTheNode) {
    // The node of 7001 listed a second time, under another id.
    fakeserver::Account withTwin = application.currentAccount();
    Json::Value twin = scriptDevice(7001);
    // Only the id changes. The copy keeps the node id of 7001, and that shared node is what lets
    // one push reach both devices. The account is set before the sign-in, so the twin is already
    // in the first device list.
    twin["id"] = 7101;
    withTwin.zwave["devices"].append(twin);
    application.setAccount(withTwin);
    ASSERT_NO_FATAL_FAILURE(signInAndLoad());
    ASSERT_TRUE(model().getIsDevice(7101));
    // Checked beforehand, because a value that was already true would let the wait below end
    // without any push.
    EXPECT_FALSE(ZWaveData::getValue(7001u, 1, 37, 0).asBool());
    ASSERT_TRUE(application.pushZWaveValue(7001, 1, 37, 0, Json::Value(true)));
    ASSERT_TRUE(pumpUntil([&] {
        return ZWaveData::getValue(7001u, 1, 37, 0).asBool() && ZWaveData::getValue(7101u, 1, 37, 0).asBool();
    }));
    EXPECT_TRUE(ZWaveData::getValue(7003u, 1, 37, 0).asBool()) << "its own value, untouched";
    // A level the node had not reported yet.
    ASSERT_TRUE(application.pushZWaveValue(7002, 2, 38, 1, Json::Value(55)));
    // Instance and index count along with the class: 55 is stored under instance 2, index 1, while
    // the 40 under instance 1, index 0 of the same class 38 stays.
    ASSERT_TRUE(pumpUntil([&] { return ZWaveData::getValue(7002u, 2, 38, 1).asInt() == 55; }));
    EXPECT_EQ(ZWaveData::getValue(7002u, 1, 38, 0).asInt(), 40);
    // A value push carries all the model needs, so it must not lead to a new device request.
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICES), 0u);
}

TEST_F(ZWaveFakeHubE2ETest, DeviceSetPushesBringTheModelUpToDate) {
    ASSERT_NO_FATAL_FAILURE(signInAndLoad());
    // Push type 5 takes the device out on the server. The model reacts by asking for 7004, as the
    // first recorded request below shows.
    ASSERT_TRUE(application.pushZWave(5, 7004));
    ASSERT_TRUE(pumpUntil([&] { return !model().getIsDevice(7004); }));
    EXPECT_EQ(model().deviceList().size(), kScriptDevices - 1);

    Json::Value added = scriptDevice(7001);
    added["id"] = 7200;
    // A node id of its own, so that this device is not another twin of 7001.
    added["node_id"] = 40;
    added["name"] = "Attic switch";
    ASSERT_TRUE(application.addZWaveDevice(added));
    ASSERT_TRUE(pumpUntil([&] { return model().getIsDevice(7200); }));
    EXPECT_EQ(model().deviceList().front().name, "Attic switch") << "a new device goes to the front";

    // The whole list again: the server's order, reversed.
    ASSERT_TRUE(application.pushZWave(1, 0));
    const size_t before = session.count(FRAME_CMD_ZWAVE_DEVICES);
    // The device count cannot show that the reload is done, as it is 12 before and after (12 - 1 +
    // 1). The wait therefore looks for one more request sent and for the fifth hide: two from the
    // sign-in and one for each of the three device requests.
    ASSERT_TRUE(pumpUntil([&] { return session.count(FRAME_CMD_ZWAVE_DEVICES) > before && scoped->screen.hides >= 5; }));
    EXPECT_EQ(model().deviceList().front().id, 7200u);
    EXPECT_EQ(model().deviceList().back().id, 7001u);
    EXPECT_EQ(model().deviceList().size(), kScriptDevices);
    const auto requests = application.receivedOf(FRAME_CMD_ZWAVE_DEVICES);
    ASSERT_EQ(requests.size(), 3u);
    // Payloads are compared as exact text: a request for one device ends in a newline, the one for
    // the whole list is a bare empty object without it.
    EXPECT_EQ(requests[0].payload, "{\"deviceId\":7004}\n");
    EXPECT_EQ(requests[1].payload, "{\"deviceId\":7200}\n");
    EXPECT_EQ(requests[2].payload, "{}");
    EXPECT_TRUE(scoped->screen.messages.empty());
}

TEST_F(ZWaveFakeHubE2ETest, AnAddedDeviceWhoseRequestCannotGoShowsTheBox) {
    ASSERT_NO_FATAL_FAILURE(signInAndLoad());
    // Cut only after the load, which needs the session to send. The hub's push still comes in;
    // what fails is the request the model makes in answer to it.
    session.setLinked(false);
    Json::Value added = scriptDevice(7001);
    added["id"] = 7300;
    ASSERT_TRUE(application.addZWaveDevice(added));
    ASSERT_TRUE(pumpUntil([&] { return !scoped->screen.messages.empty(); }));
    EXPECT_EQ(scoped->screen.messages, (std::vector<std::string>{zwavetest::kCannotConnect}));
    EXPECT_FALSE(model().getIsDevice(7300));
    EXPECT_EQ(nettest::countReceived(application, FRAME_CMD_ZWAVE_DEVICES), 0u);
}

TEST_F(ZWaveFakeHubE2ETest, ABrokenPayloadForEachCommandChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(signInAndLoad());
    // A copy taken by value, because the marker push below changes the model's own list.
    const std::vector<ZWaveData::t_ZWaveDevice> before = model().getDeviceList();
    const size_t sentBefore = session.size();
    // Replies travel as RES and the push as REQ. Of the eight frames, the four for controllers,
    // devices, icons and models each put up a box, while the three sign-in replies and the push
    // put up none, hence the four messages expected at the end.
    const std::pair<uint8_t, uint8_t> frames[] = {
        {FRAME_CMD_SOCIAL_LOGIN, FRAME_CMD_RES}, {FRAME_CMD_USER_LOGIN, FRAME_CMD_RES},
        {FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES}, {FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ},
        {FRAME_CMD_ZWAVE_CONTROLLERS, FRAME_CMD_RES}, {FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES},
        {FRAME_CMD_ZWAVE_ICONS, FRAME_CMD_RES}, {FRAME_CMD_ZWAVE_MODELS, FRAME_CMD_RES},
    };
    for (const auto& [cmd, type] : frames) {
        fakeserver::WireFrame frame;
        frame.cmd = cmd;
        frame.type = type;
        frame.src = kHub;
        // Cut off in the middle of the first device. The start reads like a success and a value
        // push, so acting on it before the whole text has parsed would show up as a change.
        frame.payload = "{\"status\":1,\"type\":2,\"zwaveDeviceList\":[{\"id\":";
        application.sendFrameToAll(frame);
    }
    // A value push after them, as a marker: once it is in, they are too.
    ASSERT_TRUE(application.pushZWaveValue(7005, 1, 98, 0, Json::Value(false)));
    ASSERT_TRUE(pumpUntil([&] { return !ZWaveData::getValue(7005u, 1, 98, 0).asBool(); }));
    const ZWaveData& m = model();
    ASSERT_EQ(m.deviceList().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(m.deviceList()[i].id, before[i].id);
        // The marker push has changed a value of 7005, so its parameters are left out of the
        // comparison.
        if (m.deviceList()[i].id != 7005) {
            EXPECT_EQ(m.deviceList()[i].parameters, before[i].parameters) << before[i].id;
        }
    }
    EXPECT_EQ(m.controllerList().size(), 1u);
    EXPECT_EQ(m.iconList().size(), 11u);
    EXPECT_EQ(m.modelList().size(), kScriptDevices);
    EXPECT_EQ(session.size(), sentBefore) << "nothing asked";
    // Each reply is refused with the offline box; the push and the sign-in
    // replies leave no box.
    EXPECT_EQ(scoped->screen.messages, std::vector<std::string>(4, zwavetest::kOffline));
}

} // namespace
