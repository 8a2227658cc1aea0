// The fake back end forwards frames between signed-in connections by
// destination address id, as the service's servers do: bare clients on
// loopback sign in, address each other and read what arrives.
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeWireClient.h"

#include <gtest/gtest.h>

#include <json/json.h>
#include <memory>
#include <sstream>

namespace {

using fakeserver::FakeBackend;
using fakeserver::FakeWireClient;
using fakeserver::WireFrame;
using namespace std::chrono_literals;

constexpr uint32_t kViewerAddress = 7001;
constexpr uint32_t kHubAddress = 3001; // the default account's "Hall hub"
constexpr uint32_t kCameraAddress = 2001; // "Front door": no device connection holds it
constexpr uint32_t kNobody = 3005;

WireFrame frameOf(uint8_t cmd, uint8_t type, uint32_t dst, const std::string& payload, uint8_t crypto) {
    WireFrame frame;
    frame.cmd = cmd;
    frame.type = type;
    frame.dst = dst;
    frame.payload = payload;
    frame.crypto = crypto;
    return frame;
}

Json::Value parsed(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::istringstream in(text);
    std::string errors;
    Json::parseFromStream(builder, in, &value, &errors);
    return value;
}

// The record as text: numbers read back signed or unsigned compare alike.
std::string recordText(const Json::Value& value) {
    return Json::writeString(Json::StreamWriterBuilder(), value);
}

class FakeBackendRouting : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // A client signed in from the address id.
    std::unique_ptr<FakeWireClient> signedIn(uint32_t source, int mode, const std::string& key) {
        auto client = std::make_unique<FakeWireClient>(key);
        EXPECT_TRUE(client->connectTo(server.port()));
        EXPECT_TRUE(client->signIn(source, "user@example.com", "secret", mode)) << source;
        return client;
    }

    // The client reads nothing before the server's answer to a request of
    // its own (the serve thread handles a connection's frames in order, so
    // anything forwarded earlier would have come first).
    static void expectNothingPending(FakeWireClient& client) {
        ASSERT_TRUE(client.send(frameOf(FRAME_CMD_GET_TIMEZONE, FRAME_CMD_REQ, FakeBackend::kServerAddress, "{}",
                                        kCryptoAES)));
        WireFrame frame;
        ASSERT_TRUE(client.next(frame));
        EXPECT_EQ(frame.cmd, FRAME_CMD_GET_TIMEZONE) << "an unexpected frame " << int(frame.cmd) << " from "
                                                     << frame.src;
    }

    FakeBackend server;
};

TEST_F(FakeBackendRouting, SignedInPeersExchangeStorageFramesByAddress) {
    auto viewer = signedIn(kViewerAddress, 1, "viewer-key-16byt");
    auto hub = signedIn(kHubAddress, 3, "hub-key-16-bytes");

    // A request under the viewer's key reaches the hub under the hub's,
    // from the viewer's address.
    const std::string request = "{\"command\":1,\"fileName\":\"clip-1.bin\",\"offset\":0,\"fastSec\":0}\n";
    ASSERT_TRUE(viewer->send(frameOf(86, FRAME_CMD_REQ, kHubAddress, request, kCryptoAES)));
    WireFrame got;
    ASSERT_TRUE(hub->nextOf(86, got));
    EXPECT_EQ(got.type, FRAME_CMD_REQ);
    EXPECT_EQ(got.src, kViewerAddress);
    EXPECT_EQ(got.dst, kHubAddress);
    EXPECT_EQ(got.crypto, kCryptoAES);
    EXPECT_EQ(got.payload, request);

    // Replies go back to the named id, plain as sent, binary bytes intact,
    // under either storage command.
    std::string reply = std::string(1, '\x10') + "{\"command\":5}\n";
    reply += std::string("\0\xFF\xFE\xFD\x00\x01", 6) + std::string(3000, '\xAB');
    for (uint8_t cmd : {uint8_t{86}, uint8_t{93}}) {
        ASSERT_TRUE(hub->send(frameOf(cmd, FRAME_CMD_RES, got.src, reply, kCryptoNone)));
        WireFrame answer;
        ASSERT_TRUE(viewer->nextOf(cmd, answer));
        EXPECT_EQ(answer.type, FRAME_CMD_RES);
        EXPECT_EQ(answer.src, kHubAddress);
        EXPECT_EQ(answer.dst, kViewerAddress);
        EXPECT_EQ(answer.crypto, kCryptoNone);
        EXPECT_EQ(answer.payload, reply);
    }

    // Any command to a connected device goes to it, not to the script.
    ASSERT_TRUE(viewer->send(frameOf(FRAME_CMD_CAMERA_COMMAND, FRAME_CMD_REQ, kHubAddress, "{\"command\":3}",
                                     kCryptoAES)));
    ASSERT_TRUE(hub->nextOf(FRAME_CMD_CAMERA_COMMAND, got));
    EXPECT_EQ(got.src, kViewerAddress);
    EXPECT_EQ(server.framesRouted(), 4u);

    // The server's own address stays the server's: its answer comes from
    // the server, and the hub hears nothing of it.
    ASSERT_TRUE(viewer->send(frameOf(FRAME_CMD_CAMERA_LIST, FRAME_CMD_REQ, FakeBackend::kServerAddress, "{}",
                                     kCryptoAES)));
    ASSERT_TRUE(viewer->nextOf(FRAME_CMD_CAMERA_LIST, got));
    EXPECT_EQ(got.src, 0u);
    EXPECT_EQ(parsed(got.payload)["list"].size(), 3u);
    expectNothingPending(*hub);
    EXPECT_EQ(server.framesRouted(), 4u);
}

TEST_F(FakeBackendRouting, AFrameToAnAddressNoConnectionHolds) {
    auto viewer = signedIn(kViewerAddress, 1, "viewer-key-16byt");
    auto hub = signedIn(kHubAddress, 3, "hub-key-16-bytes");

    // A storage request to nobody is answered by the server itself.
    ASSERT_TRUE(viewer->send(frameOf(86, FRAME_CMD_REQ, kNobody, "{\"command\":1}\n", kCryptoAES)));
    WireFrame got;
    ASSERT_TRUE(viewer->nextOf(86, got));
    EXPECT_EQ(got.type, FRAME_CMD_RES);
    EXPECT_EQ(got.src, FakeBackend::kServerAddress);
    EXPECT_EQ(got.dst, kViewerAddress);
    EXPECT_EQ(parsed(got.payload)["status"].asInt(), 0) << "the client's link drops a frame without a payload";

    // A reply to nobody is dropped.
    ASSERT_TRUE(hub->send(frameOf(93, FRAME_CMD_RES, kNobody, std::string(1, '\x02') + "{}", kCryptoNone)));
    expectNothingPending(*hub);

    // A camera command to a camera without a device connection is still
    // answered by the scripted device, from the camera's address.
    ASSERT_TRUE(viewer->send(frameOf(FRAME_CMD_CAMERA_COMMAND, FRAME_CMD_REQ, kCameraAddress, "{\"command\":3}",
                                     kCryptoAES)));
    ASSERT_TRUE(viewer->nextOf(FRAME_CMD_CAMERA_COMMAND, got));
    EXPECT_EQ(got.src, kCameraAddress);
    EXPECT_EQ(parsed(got.payload)["status"].asInt(), 1);

    EXPECT_EQ(server.framesRouted(), 0u);

    // Once the hub has gone, its address holds nobody.
    hub->close();
    WireFrame answer;
    bool fromServer = false;
    for (int attempt = 0; attempt < 50 && !fromServer; ++attempt) { // until the server has seen the close
        ASSERT_TRUE(viewer->send(frameOf(86, FRAME_CMD_REQ, kHubAddress, "{\"command\":9}\n", kCryptoAES)));
        fromServer = viewer->nextOf(86, answer, 100ms) && answer.src == FakeBackend::kServerAddress;
    }
    EXPECT_TRUE(fromServer);
}

TEST_F(FakeBackendRouting, TheNewestSignInHoldsAnAddressAndUnsignedConnectionsAreNotForwarded) {
    auto viewer = signedIn(kViewerAddress, 1, "viewer-key-16byt");
    auto oldHub = signedIn(kHubAddress, 3, "hub-key-16-bytes");
    auto newHub = signedIn(kHubAddress, 3, "hub-key-again-16");

    ASSERT_TRUE(viewer->send(frameOf(86, FRAME_CMD_REQ, kHubAddress, "{\"command\":7}\n", kCryptoAES)));
    WireFrame got;
    ASSERT_TRUE(newHub->nextOf(86, got));
    EXPECT_EQ(got.src, kViewerAddress);
    expectNothingPending(*oldHub);

    // The older connection keeps an id of its own as a source.
    ASSERT_TRUE(oldHub->send(frameOf(86, FRAME_CMD_RES, kViewerAddress, "\x01{", kCryptoNone)));
    ASSERT_TRUE(viewer->nextOf(86, got));
    EXPECT_NE(got.src, kHubAddress);
    EXPECT_NE(got.src, 0u);
    EXPECT_NE(got.src, kViewerAddress);

    // A connection that has not signed in is not forwarded.
    FakeWireClient stranger("stranger-key-16b");
    ASSERT_TRUE(stranger.connectTo(server.port()));
    ASSERT_TRUE(stranger.send(frameOf(86, FRAME_CMD_REQ, kViewerAddress, "{}", kCryptoNone)));
    ASSERT_TRUE(stranger.send(frameOf(FRAME_CMD_GET_SERVER_KEY, FRAME_CMD_REQ, FakeBackend::kServerAddress, "{}",
                                      kCryptoNone)));
    ASSERT_TRUE(stranger.nextOf(FRAME_CMD_GET_SERVER_KEY, got));
    expectNothingPending(*viewer);
    EXPECT_EQ(server.framesRouted(), 2u);
}

TEST_F(FakeBackendRouting, EachInstallGetsAnAddressOfItsOwnAndKeepsIt) {
    FakeWireClient client("registering-16by");
    ASSERT_TRUE(client.connectTo(server.port()));
    auto addressFor = [&](const std::string& publicKey) {
        EXPECT_TRUE(client.send(frameOf(FRAME_CMD_GET_ADDR_ID, FRAME_CMD_REQ, FakeBackend::kServerAddress,
                                        "{\"publicKey\":\"" + publicKey + "\"}", kCryptoNone)));
        WireFrame got;
        EXPECT_TRUE(client.nextOf(FRAME_CMD_GET_ADDR_ID, got));
        return parsed(got.payload)["addrId"].asUInt();
    };
    EXPECT_EQ(addressFor("first"), 1001u) << "the account's own id";
    EXPECT_EQ(addressFor("second"), 1002u);
    EXPECT_EQ(addressFor("first"), 1001u);
    EXPECT_EQ(addressFor("third"), 1003u);
}

// An edit sent to a camera the back end answers for is taken as the camera
// takes it: the account's record changes, the answer comes from the
// camera's id, and every signed-in connection is told of the new record.
TEST_F(FakeBackendRouting, AnEditSentToACameraChangesItsRecordAndIsNoticed) {
    auto editor = signedIn(kViewerAddress, 1, "viewer-key-16byt");
    auto other = signedIn(7002, 1, "other-key-16byte");

    Json::Value edit(Json::objectValue);
    edit["cameraId"] = 501;
    edit["name"] = "Front step";
    edit["ip_address"] = "192.168.1.40";
    edit["rtsp_port"] = 554;
    edit["parameters"] = R"({"serial_number":"TV1-0501","firmware":"1.0.0","is_live":1,"has_audio":0})";
    ASSERT_TRUE(editor->send(frameOf(FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, kCameraAddress,
                                     recordText(edit), kCryptoAES)));
    WireFrame got;
    ASSERT_TRUE(editor->nextOf(FRAME_CMD_CAMERA_EDIT, got));
    EXPECT_EQ(got.type, FRAME_CMD_RES);
    EXPECT_EQ(got.src, kCameraAddress) << "the camera answers";
    EXPECT_EQ(parsed(got.payload)["status"].asInt(), 1) << got.payload;
    EXPECT_EQ(server.framesRouted(), 0u);

    const Json::Value stored = server.currentAccount().cameras[0];
    EXPECT_EQ(stored["id"].asUInt(), 501u);
    EXPECT_EQ(stored["name"].asString(), "Front step");
    EXPECT_EQ(stored["ip_address"].asString(), "192.168.1.40");
    EXPECT_EQ(stored["rtsp_port"].asInt(), 554);
    EXPECT_EQ(parsed(stored["parameters"].asString())["has_audio"].asInt(), 0) << stored["parameters"];
    EXPECT_EQ(stored["addr_id"].asUInt(), kCameraAddress) << "the camera keeps its address id";

    for (FakeWireClient* client : {editor.get(), other.get()}) {
        ASSERT_TRUE(client->nextOf(FRAME_CMD_EVENT_BROADCAST, got)) << client->source();
        EXPECT_EQ(got.dst, client->source());
        const Json::Value pushed = parsed(got.payload);
        EXPECT_EQ(pushed["type"].asString(), "camera edit") << got.payload;
        EXPECT_EQ(recordText(pushed["info"]), recordText(stored));
    }
}

// An edit the camera refuses changes nothing and tells nobody; so does an
// edit of another camera sent to this camera's id.
TEST_F(FakeBackendRouting, ARefusedOrMisaddressedCameraEditIsNotNoticed) {
    struct Case {
        const char* what;
        const char* payload;
        int status;
    };
    const Case cases[] = {
        {"parameters that are not an object", R"({"cameraId":501,"name":"Front step","parameters":"[1]"})", 0},
        {"a name over 32 bytes", R"({"cameraId":501,"name":"A name far longer than the camera takes","parameters":"{}"})",
         0},
        {"no such camera", R"({"cameraId":999,"name":"Front step","parameters":"{}"})", 0},
        {"another camera's id", R"({"cameraId":502,"name":"Garage","parameters":"{\"videoAddress\":\"/garage\"}"})",
         -1},
    };
    auto editor = signedIn(kViewerAddress, 1, "viewer-key-16byt");
    auto other = signedIn(7002, 1, "other-key-16byte");
    const std::string frontDoor = recordText(server.currentAccount().cameras[0]);
    for (const Case& c : cases) {
        ASSERT_TRUE(editor->send(frameOf(FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, kCameraAddress, c.payload, kCryptoAES)));
        WireFrame got;
        ASSERT_TRUE(editor->nextOf(FRAME_CMD_CAMERA_EDIT, got)) << c.what;
        if (c.status >= 0) { // -1: whatever the answer, no notice follows
            EXPECT_EQ(parsed(got.payload)["status"].asInt(), c.status) << c.what << ": " << got.payload;
        }
        expectNothingPending(*editor);
        expectNothingPending(*other);
    }
    EXPECT_EQ(recordText(server.currentAccount().cameras[0]), frontDoor);
}

} // namespace

namespace {

// A hub-mode computer's settings page asks the server for its hub's record
// (115) and saves it (114): the record comes back as the account keeps it,
// the saved name in it; a hub the account does not have is refused.
TEST_F(FakeBackendRouting, AHubsRecordIsAnsweredAsTheAccountKeepsIt) {
    std::unique_ptr<FakeWireClient> hub = signedIn(kHubAddress, 3, "hub-key-16-bytes");
    const auto ask = [&](uint8_t cmd, const std::string& payload) {
        EXPECT_TRUE(hub->send(frameOf(cmd, FRAME_CMD_REQ, FakeBackend::kServerAddress, payload, kCryptoAES)));
        WireFrame got;
        EXPECT_TRUE(hub->nextOf(cmd, got)) << int(cmd);
        return parsed(got.payload);
    };
    Json::Value record = ask(FRAME_CMD_HUB_RECORD, "{\"hubId\":601}");
    EXPECT_EQ(record["status"].asInt(), 1);
    EXPECT_EQ(record["info"]["name"].asString(), "Hall hub");
    EXPECT_EQ(record["info"]["addr_id"].asUInt(), kHubAddress);
    EXPECT_EQ(ask(FRAME_CMD_HUB_UPDATE, "{\"hubId\":601,\"name\":\"Attic hub\",\"parameters\":\"{\\\"siren\\\":0}\"}")["status"]
                  .asInt(),
              1);
    record = ask(FRAME_CMD_HUB_RECORD, "{\"hubId\":601}");
    EXPECT_EQ(record["info"]["name"].asString(), "Attic hub");
    EXPECT_EQ(parsed(record["info"]["parameters"].asString())["siren"].asInt(), 0);
    EXPECT_EQ(ask(FRAME_CMD_HUB_RECORD, "{\"hubId\":999}")["status"].asInt(), 0);
    EXPECT_EQ(ask(FRAME_CMD_HUB_RECORD, "[]")["status"].asInt(), 0);
}

// The account's mode is switched as the service does: modes 1 to 3 are
// confirmed with their description, mode 0 (leaving camera or hub mode)
// with none, anything else refused.
TEST_F(FakeBackendRouting, ModeSwitchesAreConfirmedFromZeroToThree) {
    struct Case {
        int mode;
        int status;
        const char* described;
    };
    const Case cases[] = {
        {0, 1, nullptr}, {1, 1, "cameraList"}, {2, 1, "cameraInfo"}, {3, 1, "hubInfo"}, {4, 0, nullptr}, {-1, 0, nullptr},
    };
    std::unique_ptr<FakeWireClient> device = signedIn(7002, 1, "0123456789abcdef");
    for (const Case& c : cases) {
        ASSERT_TRUE(device->send(frameOf(FRAME_CMD_USER_SET_MODE, FRAME_CMD_REQ, FakeBackend::kServerAddress,
                                         "{\"mode\":" + std::to_string(c.mode) + "}\n", kCryptoAES)));
        WireFrame got;
        ASSERT_TRUE(device->nextOf(FRAME_CMD_USER_SET_MODE, got)) << c.mode;
        const Json::Value reply = parsed(got.payload);
        EXPECT_EQ(reply["status"].asInt(), c.status) << c.mode;
        if (c.status == 1) {
            EXPECT_EQ(reply["mode"].asInt(), c.mode);
        }
        if (c.mode == 2) {
            // The device's own camera, live with sound, as at a camera-mode
            // sign-in: the device captures at once, and its edits of it are kept.
            const Json::Value camera = reply["modeInfo"]["cameraInfo"];
            EXPECT_EQ(camera["addr_id"].asUInt(), 7002u) << got.payload;
            EXPECT_EQ(parsed(camera["parameters"].asString())["is_live"].asInt(), 1) << got.payload;
            EXPECT_EQ(parsed(camera["parameters"].asString())["has_audio"].asInt(), 1) << got.payload;
            Json::Value edit;
            edit["cameraId"] = camera["id"];
            edit["name"] = "Desk camera";
            ASSERT_TRUE(device->send(frameOf(FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, FakeBackend::kServerAddress,
                                             Json::FastWriter().write(edit), kCryptoAES)));
            WireFrame edited;
            ASSERT_TRUE(device->nextOf(FRAME_CMD_CAMERA_EDIT, edited));
            EXPECT_EQ(parsed(edited.payload)["status"].asInt(), 1) << edited.payload;
            ASSERT_TRUE(device->send(frameOf(FRAME_CMD_CAMERA_GET, FRAME_CMD_REQ, FakeBackend::kServerAddress,
                                             "{\"cameraId\":" + camera["id"].asString() + "}", kCryptoAES)));
            WireFrame record;
            ASSERT_TRUE(device->nextOf(FRAME_CMD_CAMERA_GET, record));
            EXPECT_EQ(parsed(record.payload)["info"]["name"].asString(), "Desk camera") << record.payload;
        }
        if (c.mode == 3) {
            // The account's own hub, taken over by the device that switched.
            EXPECT_EQ(reply["modeInfo"]["hubInfo"]["name"].asString(), "Hall hub") << got.payload;
            EXPECT_EQ(reply["modeInfo"]["hubInfo"]["addr_id"].asUInt(), 7002u) << got.payload;
        }
        if (c.described != nullptr) {
            EXPECT_TRUE(reply["modeInfo"].isMember(c.described)) << c.mode << " " << got.payload;
        } else {
            EXPECT_FALSE(reply.isMember("modeInfo")) << c.mode << " " << got.payload;
        }
    }
}

} // namespace
