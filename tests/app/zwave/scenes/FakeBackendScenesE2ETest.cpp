// The fake back end's store of the account's scenes and triggers, on its
// own: a bare client on loopback signs in against the Z-Wave account
// script with scenes and triggers added, and asks what the scene and
// trigger screens ask. The texts stored (operation arrays, conditions)
// come back byte for byte, ids are the server's, a run sets the hub's
// values and the alarm panel, which push them, and the device list can be
// held back from the sign-in reply and sent later.
#include "tests/app/zwave/ZWaveHubFixture.h"
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeWireClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <json/json.h>
#include <mutex>
#include <vector>

// Named, not anonymous: the test files of a program are built together.
namespace fake_scenes_test {

using fakeserver::compactJson;
using fakeserver::FakeBackend;
using fakeserver::FakeWireClient;
using fakeserver::parseJson;
using fakeserver::WireFrame;

constexpr uint32_t kViewer = 7301;
constexpr const char* kKey = "scenes-key-16byt";

// Texts a client could store: unicode, escapes, a real, spacing and a
// member order that a re-encoding would change.
constexpr const char* kLockScene =
    "[{\"deviceId\":7005,\"modelId\":5,\"operation\":[{\"classId\":98,\"index\":0,\"instance\":1,\"value\":false}],"
    "\"type\":2},{\"operation\":{\"arm_level\":3,\"arm_level_name\":\"Arm away\"},\"type\":1}]\n";
constexpr const char* kOddScene =
    "[ {\"type\":7, \"z\":1.50, \"a\":\"Caf\xC3\xA9 \\u00e9 \\\"q\\\"\"} ]";
constexpr const char* kCondition = "{\"deviceId\":7007,\"modelId\":7,\"trigger\":[{\"value\":true}]}\n";

Json::Value script() {
    Json::Value account = parseJson(zwavetest::zwaveAccountScript());
    Json::Value lock(Json::objectValue);
    lock["id"] = 5001;
    lock["name"] = "Leave home";
    lock["parameters"] = kLockScene;
    Json::Value odd(Json::objectValue);
    odd["id"] = 5004;
    odd["name"] = "Odd";
    odd["parameters"] = kOddScene;
    account["scenes"].append(lock);
    account["scenes"].append(odd);
    Json::Value trigger(Json::objectValue);
    trigger["id"] = 8001;
    trigger["name"] = "Back door";
    trigger["scene_id"] = 5001;
    trigger["is_activated"] = 1;
    trigger["type"] = 2;
    trigger["object_id"] = 7007;
    trigger["parameters"] = kCondition;
    account["triggers"].append(trigger);
    account["security"]["exitDelay"] = 30;
    return account;
}

class FakeBackendScenes : public ::testing::Test {
protected:
    // The server with the script, and the client signed in to it.
    void start(const Json::Value& account) {
        server.setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> hold(linesMutex);
            lines.push_back(line);
        });
        ASSERT_TRUE(server.loadAccount(compactJson(account)));
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(client.connectTo(server.port()));
        ASSERT_TRUE(client.signIn(kViewer, "user@example.com", "secret", 1));
    }
    // A request to the server and its answer, parsed.
    Json::Value ask(uint8_t cmd, const std::string& payload) {
        WireFrame frame;
        frame.cmd = cmd;
        frame.type = FRAME_CMD_REQ;
        frame.dst = FakeBackend::kServerAddress;
        frame.crypto = kCryptoAES;
        frame.payload = payload;
        EXPECT_TRUE(client.send(frame));
        WireFrame answer;
        EXPECT_TRUE(client.nextOf(cmd, answer)) << "no answer to " << int(cmd);
        EXPECT_EQ(answer.type, FRAME_CMD_RES);
        return parseJson(answer.payload);
    }
    Json::Value sceneInfo(uint32_t id) {
        return ask(FRAME_CMD_SCENE_LIST, "{\"sceneId\":" + std::to_string(id) + "}\n");
    }

    // Whether the server logged the line (it logs before it answers).
    bool logged(const std::string& line) {
        std::lock_guard<std::mutex> hold(linesMutex);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::mutex linesMutex;
    std::vector<std::string> lines;
    FakeBackend server;
    FakeWireClient client{kKey};
};

TEST_F(FakeBackendScenes, ListsAndInformationCarryTheStoredTextsUnchanged) {
    ASSERT_NO_FATAL_FAILURE(start(script()));
    const Json::Value list = ask(FRAME_CMD_SCENE_LIST, "{}");
    EXPECT_EQ(list["status"].asInt(), 1);
    ASSERT_EQ(list["sceneList"].size(), 2u);
    EXPECT_EQ(list["sceneList"][0]["id"].asUInt(), 5001u);
    EXPECT_EQ(list["sceneList"][0]["name"].asString(), "Leave home");
    EXPECT_EQ(list["sceneList"][0]["parameters"].asString(), kLockScene);
    EXPECT_EQ(list["sceneList"][1]["parameters"].asString(), kOddScene) << "not re-encoded";
    EXPECT_EQ(list["sceneList"][0].getMemberNames(), (std::vector<std::string>{"id", "name", "parameters"}));

    const Json::Value info = sceneInfo(5004);
    EXPECT_EQ(info["status"].asInt(), 1);
    EXPECT_EQ(info["sceneInfo"]["parameters"].asString(), kOddScene);
    EXPECT_FALSE(info.isMember("sceneList")) << "information and list are told apart by their member";

    const Json::Value triggers = ask(FRAME_CMD_TRIGGER_LIST, "{}");
    ASSERT_EQ(triggers["triggerList"].size(), 1u);
    EXPECT_EQ(triggers["triggerList"][0]["scene_id"].asUInt(), 5001u);
    EXPECT_EQ(triggers["triggerList"][0]["parameters"].asString(), kCondition);
    const Json::Value trigger = ask(FRAME_CMD_TRIGGER_LIST, "{\"triggerId\":8001}\n");
    EXPECT_EQ(trigger["triggerInfo"]["name"].asString(), "Back door");
    EXPECT_EQ(trigger["sceneList"].size(), 2u) << "the editor's scene cell";
    EXPECT_FALSE(trigger.isMember("triggerList"));

    // What is not there, or not a request, is refused.
    struct Refused {
        uint8_t cmd;
        const char* payload;
    };
    for (const Refused& r : {Refused{FRAME_CMD_SCENE_LIST, "{\"sceneId\":5999}"},
                             Refused{FRAME_CMD_TRIGGER_LIST, "{\"triggerId\":8999}"},
                             Refused{FRAME_CMD_SCENE_RUN, "{\"sceneId\":5999}"},
                             Refused{FRAME_CMD_SCENE_EDIT, "{\"sceneId\":5999,\"name\":\"x\",\"parameters\":\"[]\"}"},
                             Refused{FRAME_CMD_SCENE_DELETE, "{\"sceneId\":5999}"},
                             Refused{FRAME_CMD_TRIGGER_DELETE, "{\"triggerId\":8999}"},
                             Refused{FRAME_CMD_SCENE_LIST, "not json"}}) {
        const Json::Value answer = ask(r.cmd, r.payload);
        EXPECT_EQ(answer["status"].asInt(), 0) << int(r.cmd) << " " << r.payload;
        EXPECT_EQ(answer.getMemberNames(), std::vector<std::string>{"status"}) << r.payload;
    }
}

TEST_F(FakeBackendScenes, AddedEditedAndDeletedRecordsKeepWhatWasSent) {
    ASSERT_NO_FATAL_FAILURE(start(script()));
    // A new scene takes the id after the highest.
    Json::Value add(Json::objectValue);
    add["name"] = "Night";
    add["parameters"] = kOddScene;
    Json::Value added = ask(FRAME_CMD_SCENE_ADD, compactJson(add) + "\n");
    EXPECT_EQ(added["status"].asInt(), 1);
    EXPECT_EQ(added["sceneId"].asUInt(), 5005u);
    EXPECT_EQ(sceneInfo(5005)["sceneInfo"]["parameters"].asString(), kOddScene);
    add["name"] = "";
    EXPECT_EQ(ask(FRAME_CMD_SCENE_ADD, compactJson(add))["status"].asInt(), 0) << "a scene needs a name";

    Json::Value edit(Json::objectValue);
    edit["sceneId"] = 5005;
    edit["name"] = "Night light";
    edit["parameters"] = kLockScene;
    EXPECT_EQ(ask(FRAME_CMD_SCENE_EDIT, compactJson(edit))["status"].asInt(), 1);
    const Json::Value info = sceneInfo(5005)["sceneInfo"];
    EXPECT_EQ(info["name"].asString(), "Night light");
    EXPECT_EQ(info["parameters"].asString(), kLockScene);

    // A trigger: refused for a scene the account does not have; stored
    // under the server's key names, activation as 0 or 1.
    Json::Value trigger = parseJson(R"({"isActivated":false,"name":"Door shut","objectId":7007,"sceneId":5999,"type":2})");
    trigger["parameters"] = kCondition;
    EXPECT_EQ(ask(FRAME_CMD_TRIGGER_ADD, compactJson(trigger))["status"].asInt(), 0);
    trigger["sceneId"] = 5005;
    added = ask(FRAME_CMD_TRIGGER_ADD, compactJson(trigger));
    EXPECT_EQ(added["status"].asInt(), 1);
    EXPECT_EQ(added["triggerId"].asUInt(), 8002u);
    Json::Value expected = parseJson(R"({"id":8002,"is_activated":0,"name":"Door shut","object_id":7007,"scene_id":5005,"type":2})");
    expected["parameters"] = kCondition;
    EXPECT_EQ(compactJson(ask(FRAME_CMD_TRIGGER_LIST, "{\"triggerId\":8002}")["triggerInfo"]), compactJson(expected));

    trigger["triggerId"] = 8002;
    trigger["isActivated"] = true;
    trigger["name"] = "Door open";
    EXPECT_EQ(ask(FRAME_CMD_TRIGGER_EDIT, compactJson(trigger))["status"].asInt(), 1);
    expected["is_activated"] = 1;
    expected["name"] = "Door open";
    EXPECT_EQ(compactJson(ask(FRAME_CMD_TRIGGER_LIST, "{\"triggerId\":8002}")["triggerInfo"]), compactJson(expected));

    // Deleting a scene leaves its triggers; each goes once.
    EXPECT_EQ(ask(FRAME_CMD_SCENE_DELETE, "{\"sceneId\":5005}\n")["status"].asInt(), 1);
    EXPECT_EQ(ask(FRAME_CMD_SCENE_DELETE, "{\"sceneId\":5005}\n")["status"].asInt(), 0);
    EXPECT_EQ(ask(FRAME_CMD_TRIGGER_LIST, "{}")["triggerList"].size(), 2u);
    EXPECT_EQ(ask(FRAME_CMD_TRIGGER_DELETE, "{\"triggerId\":8002}\n")["status"].asInt(), 1);
    EXPECT_EQ(ask(FRAME_CMD_TRIGGER_DELETE, "{\"triggerId\":8002}\n")["status"].asInt(), 0);
    const Json::Value triggers = ask(FRAME_CMD_TRIGGER_LIST, "{}")["triggerList"];
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0]["id"].asUInt(), 8001u);
    EXPECT_EQ(ask(FRAME_CMD_SCENE_LIST, "{}")["sceneList"].size(), 2u);
    // Every request stays in the received frames, in order.
    const std::vector<WireFrame> deletes = server.receivedOf(FRAME_CMD_SCENE_DELETE);
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(deletes[0].payload, "{\"sceneId\":5005}\n");
    // The account as the server now keeps it.
    EXPECT_EQ(server.currentAccount().scenes.size(), 2u);
    EXPECT_EQ(server.currentAccount().triggers.size(), 1u);
}

TEST_F(FakeBackendScenes, ARunSetsTheHubsValuesAndThePanelWhichPushThem) {
    ASSERT_NO_FATAL_FAILURE(start(script()));
    const Json::Value answer = ask(FRAME_CMD_SCENE_RUN, "{\"sceneId\":5001}\n");
    EXPECT_EQ(answer["status"].asInt(), 1);
    // The lock's value from its hub, the whole node as "data", and the
    // panel's new state, in either order.
    WireFrame push;
    WireFrame status;
    for (WireFrame frame; push.payload.empty() || status.payload.empty();) {
        ASSERT_TRUE(client.next(frame)) << "pushed so far: " << push.payload << " " << status.payload;
        if (frame.cmd == FRAME_CMD_ZWAVE_PUSH) {
            push = frame;
        } else if (frame.cmd == FRAME_CMD_SECURITY_STATUS_BROADCAST) {
            status = frame;
        }
    }
    const Json::Value pushed = parseJson(push.payload);
    EXPECT_EQ(pushed["type"].asInt(), 2);
    EXPECT_EQ(pushed["addrId"].asUInt(), 3001u);
    EXPECT_EQ(pushed["data"]["classId"].asInt(), 98);
    EXPECT_EQ(pushed["data"]["label"].asString(), "Locked");
    EXPECT_EQ(pushed["data"]["value"], Json::Value(false));
    // The panel armed away at once, whatever its exit delay.
    EXPECT_EQ(parseJson(status.payload)["arm_level"].asInt(), 3) << status.payload;
    EXPECT_EQ(server.securityPanel().armLevel, 3);
    // The hub keeps the value: the device list says so.
    Json::Value lock;
    const fakeserver::Account account = server.currentAccount();
    for (const Json::Value& device : account.zwave["devices"]) {
        if (device["id"].asUInt() == 7005) {
            lock = parseJson(device["parameters"].asString());
        }
    }
    EXPECT_EQ(lock["classes"]["1"]["98"]["0"]["value"], Json::Value(false));

    // An operation on a device the account does not have sets nothing; the
    // run is still answered.
    Json::Value gone(Json::objectValue);
    gone["name"] = "Gone";
    gone["parameters"] = "[{\"deviceId\":9999,\"modelId\":1,\"operation\":[{\"classId\":37,\"index\":0,\"instance\":1,"
                         "\"value\":true}],\"type\":2}]\n";
    const uint32_t id = ask(FRAME_CMD_SCENE_ADD, compactJson(gone))["sceneId"].asUInt();
    EXPECT_EQ(ask(FRAME_CMD_SCENE_RUN, "{\"sceneId\":" + std::to_string(id) + "}")["status"].asInt(), 1);
    EXPECT_TRUE(logged("scenes: no device 9999 to set")) << "nothing to push";
}

TEST_F(FakeBackendScenes, TheDeviceListHeldBackFromTheSignInComesWhenSent) {
    Json::Value account = script();
    account["zwaveDeviceListAtSignIn"] = false;
    ASSERT_NO_FATAL_FAILURE(start(account));
    const Json::Value reply = parseJson(client.signInReply());
    EXPECT_TRUE(reply.isMember("zwaveControllerList")) << client.signInReply();
    EXPECT_FALSE(reply.isMember("zwaveDeviceList"));

    server.sendZWaveDeviceList();
    WireFrame list;
    ASSERT_TRUE(client.nextOf(FRAME_CMD_ZWAVE_DEVICES, list));
    EXPECT_EQ(list.type, FRAME_CMD_RES);
    const Json::Value devices = parseJson(list.payload);
    EXPECT_EQ(devices["status"].asInt(), 1);
    EXPECT_TRUE(devices["accountDeviceList"].asBool());
    EXPECT_EQ(devices["deviceList"].size(), 12u);

    // Signed in again with the list allowed: the reply carries it.
    account["zwaveDeviceListAtSignIn"] = true;
    ASSERT_TRUE(server.loadAccount(compactJson(account)));
    FakeWireClient again("scenes-key-2-16b");
    ASSERT_TRUE(again.connectTo(server.port()));
    ASSERT_TRUE(again.signIn(kViewer + 1, "user@example.com", "secret", 1));
    EXPECT_EQ(parseJson(again.signInReply())["zwaveDeviceList"].size(), 12u);
}

} // namespace fake_scenes_test
