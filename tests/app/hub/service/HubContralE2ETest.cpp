// The hub service relaying a LAN camera of the hub (GStreamer's RTSP server
// on loopback, tests/support/RtspCamera.h) to a viewer: a start makes
// one relay client on the address of the account's camera record and is
// answered, keep-alives hold the stream past the client's time-out, a stop
// ends it with the client's stop signal; a second viewer gets no reply, a
// stale client is retired, and an address forged into the request is never
// dialled.
#include "tests/app/hub/HubServiceFixture.h"

#include "app/hub/stream/CloudRecorder.h"
#include "app/hub/stream/RelayClient.h"
#include "app/net/FrameCommands.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RtspCamera.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace hubtest;

constexpr uint32_t kCamera = 2002;
constexpr const char* kUser = "cam";
constexpr const char* kPassword = "p@ss:/word";

class HubContralE2ETest : public HubServiceFixture {
protected:
    void SetUp() override {
        HubServiceFixture::SetUp();
        port = tess::test::startRtspCamera(camera, {"--user", kUser, "--password", kPassword},
                                           tess::test::artifactPath("hub-service-camera.log"));
        ASSERT_NE(port, 0) << camera.output();
        MYJson::Value list(MYJson::arrayValue);
        list.append(record());
        AccountData::getInstance()->setCameraList(list);
    }

    // The account's record of the hub's camera, as the server lists it.
    MYJson::Value record() const {
        MYJson::Value info(MYJson::objectValue);
        info["id"] = kCamera;
        info["name"] = "Garage";
        info["type"] = 2;
        info["hub_id"] = kOwnHub;
        info["addr_id"] = 3001;
        info["ip_address"] = "127.0.0.1";
        info["rtsp_port"] = port;
        info["username"] = kUser;
        info["password"] = kPassword;
        info["parameters"] = "{\"cameraHubId\":801,\"videoAddress\":\"live\"}";
        return info;
    }

    size_t blocksTo(uint32_t viewer, uint8_t kind) {
        size_t n = 0;
        for (const SentFrame& frame : clients.of(FRAME_CMD_VIDEO_DATA)) {
            n += frame.destination == viewer && !frame.payload.empty() &&
                 static_cast<uint8_t>(frame.payload[0]) == kind;
        }
        return n;
    }

    std::vector<SentFrame> repliesTo(uint32_t viewer) {
        std::vector<SentFrame> picked;
        for (const SentFrame& frame : service.of(83, 1)) {
            if (frame.destination == viewer) {
                picked.push_back(frame);
            }
        }
        return picked;
    }

    uint16_t port = 0;
    tess::test::ProgramRunner camera;
};

TEST_F(HubContralE2ETest, AStartIsServedKeptAliveAndStoppedForTheHubsCamera) {
    HubContral* hubService = HubContral::getInstance();
    live(1, record());
    ASSERT_EQ(hubService->videoClientCount(), 1u);
    EXPECT_EQ(videoOpens, 1);
    const std::vector<SentFrame> replies = repliesTo(kViewer);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].crypto, 0xFD);
    EXPECT_EQ(replies[0].payload, "{\"status\":1}\n");
    ASSERT_TRUE(clients.waitUntil([&] { return blocksTo(kViewer, PACKET_TYPE_HEADER) >= 1 &&
                                               blocksTo(kViewer, PACKET_TYPE_KEY) >= 2; }))
        << camera.output();
    EXPECT_EQ(clients.all().front().destination, kViewer);

    // Keep-alives carry it past the client's 20 s without one.
    EncryptVideoClient* client = hubService->getVideoClient(kCamera);
    for (int i = 0; i < 3; ++i) {
        hubService->update(15.0f);
        live(2, kCamera);
    }
    EXPECT_TRUE(client->IsRuning());
    EXPECT_EQ(hubService->getVideoClient(kCamera), client);

    // The stop switches the relay off; the client ends with its signal.
    live(3, kCamera);
    ASSERT_TRUE(clients.waitUntil([&] { return !clients.of(83).empty(); }));
    const SentFrame signal = clients.of(83).front();
    EXPECT_EQ(signal.destination, kViewer);
    EXPECT_EQ(QelUtils::getJsonFromString(signal.payload)["signal"].asInt(), 1);
    ASSERT_TRUE(clients.waitUntil([&] { return client->getIsDel(); }));
    hubService->update(0.1f);
    EXPECT_EQ(hubService->videoClientCount(), 0u);
    EXPECT_EQ(service.of(83, 1).size(), 1u); // the stop is not answered
}

TEST_F(HubContralE2ETest, WithoutKeepAlivesTheStreamEndsAtTheClientsTimeOut) {
    HubContral* hubService = HubContral::getInstance();
    live(1, record());
    ASSERT_TRUE(clients.waitUntil([&] { return blocksTo(kViewer, PACKET_TYPE_KEY) >= 1; })) << camera.output();
    hubService->update(15.0f);
    hubService->update(15.0f);
    ASSERT_TRUE(clients.waitUntil([&] { return !clients.of(83).empty(); }));
    EXPECT_EQ(clients.of(83).front().destination, kViewer);
}

TEST_F(HubContralE2ETest, ASecondViewerGetsNoReplyAndTheStreamStaysWithTheFirst) {
    HubContral* hubService = HubContral::getInstance();
    live(1, record());
    ASSERT_TRUE(clients.waitUntil([&] { return blocksTo(kViewer, PACKET_TYPE_KEY) >= 1; })) << camera.output();
    live(1, record(), kSecondViewer);
    EXPECT_EQ(hubService->videoClientCount(), 1u);
    EXPECT_TRUE(repliesTo(kSecondViewer).empty());
    EXPECT_EQ(repliesTo(kViewer).size(), 1u);
    const size_t before = blocksTo(kViewer, PACKET_TYPE_KEY);
    ASSERT_TRUE(clients.waitUntil([&] { return blocksTo(kViewer, PACKET_TYPE_KEY) > before; }));
    for (const SentFrame& frame : clients.all()) {
        EXPECT_EQ(frame.destination, kViewer);
    }
}

TEST_F(HubContralE2ETest, AStaleClientIsRetiredAndANewOneServesTheNextStart) {
    HubContral* hubService = HubContral::getInstance();
    live(1, record());
    ASSERT_TRUE(clients.waitUntil([&] { return blocksTo(kViewer, PACKET_TYPE_KEY) >= 1; })) << camera.output();
    EncryptVideoClient* stale = hubService->getVideoClient(kCamera);
    live(3, kCamera);
    ASSERT_TRUE(clients.waitUntil([&] { return !stale->IsRuning(); }));

    // No tick between: the stopped client is still listed when the next start comes.
    live(1, record(), kSecondViewer);
    EXPECT_EQ(hubService->retiringClientCount(), 1u);
    ASSERT_EQ(hubService->videoClientCount(), 1u);
    EXPECT_NE(hubService->getVideoClient(kCamera), stale);
    EXPECT_EQ(repliesTo(kSecondViewer).size(), 1u);
    ASSERT_TRUE(clients.waitUntil([&] { return blocksTo(kSecondViewer, PACKET_TYPE_KEY) >= 1; }));
    ASSERT_TRUE(clients.waitUntil([&] { return stale->getIsDel(); }));
    hubService->update(0.1f);
    EXPECT_EQ(hubService->retiringClientCount(), 0u);
    EXPECT_EQ(hubService->videoClientCount(), 1u);
}

TEST_F(HubContralE2ETest, AnAddressForgedIntoTheRequestIsNeverDialled) {
    tess::test::LoopbackListener trap; // where a dial would show
    ASSERT_NE(trap.port, 0);
    const uint16_t trapPort = trap.port;

    MYJson::Value forged = record();
    forged["ip_address"] = "127.0.0.1";
    forged["rtsp_port"] = trapPort;
    forged["username"] = "evil";
    forged["password"] = "evil";
    forged["type"] = 1; // would select the loopback address
    forged["parameters"] = "{\"cameraHubId\":801,\"videoAddress\":\"/elsewhere\"}";
    HubContral* hubService = HubContral::getInstance();
    live(1, forged);
    ASSERT_EQ(hubService->videoClientCount(), 1u);
    EXPECT_EQ(hubService->getVideoClient(kCamera)->getVideoUrl().find("evil"), std::string::npos);
    ASSERT_TRUE(clients.waitUntil([&] { return blocksTo(kViewer, PACKET_TYPE_KEY) >= 1; })) << camera.output();
    EXPECT_FALSE(trap.dialled(0));
}

TEST_F(HubContralE2ETest, WithTheLinkDownTheRelayIsStoppedByTheTick) {
    HubContral* hubService = HubContral::getInstance();
    live(1, record());
    ASSERT_TRUE(clients.waitUntil([&] { return blocksTo(kViewer, PACKET_TYPE_KEY) >= 1; })) << camera.output();
    session.setLinked(false);
    hubService->update(0.1f);
    EncryptVideoClient* client = hubService->getVideoClient(kCamera);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(clients.waitUntil([&] { return client->getIsDel(); }));
    hubService->update(0.1f);
    EXPECT_EQ(hubService->videoClientCount(), 0u);
}

} // namespace

namespace {

using namespace hubtest;

TEST_F(HubContralE2ETest, UnderTypeOneACameraCountsAsRecordedWhileItsRelayRuns) {
    HubContral* hubService = HubContral::getInstance();
    EXPECT_FALSE(hubService->getIsRecording(kCamera));
    live(1, record());
    ASSERT_TRUE(clients.waitUntil([&] { return blocksTo(kViewer, PACKET_TYPE_KEY) >= 1; })) << camera.output();
    EXPECT_TRUE(hubService->getIsRecording(kCamera));
    live(3, kCamera);
    ASSERT_TRUE(clients.waitUntil([&] { return !hubService->getIsRecording(kCamera); }));
    EXPECT_EQ(hubService->recorderCount(), 0u); // no recorder under type 1
}

TEST_F(HubContralE2ETest, TheRecordingCheckGivesTheHubsCameraOneRecorderAndDropsItWhenTheCameraGoes) {
    AccountData::getInstance()->setRecordingType(RECORDING_TYPE_B2);
    HubContral* hubService = HubContral::getInstance();
    hubService->update(0.1f); // the first tick checks at once
    ASSERT_EQ(hubService->recorderCount(), 1u);
    EncryptVideoB2Client* recorder = hubService->getVideoB2ClientByCameraId(kCamera);
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->getVideoUrl().find("evil"), std::string::npos);
    for (int i = 0; i < 25; ++i) { // two checks more
        hubService->update(0.1f);
    }
    EXPECT_EQ(hubService->recorderCount(), 1u);
    EXPECT_EQ(hubService->getVideoB2ClientByCameraId(kCamera), recorder);
    // Upload addresses reach it without harm, whatever their sequence.
    deliver(176, 1, "{\"status\":1,\"uploadUrl\":\"http://127.0.0.1:1/up\",\"authorizationToken\":\"t\"}", 0xFFFFFFFF, 99);

    AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
    for (int i = 0; i < 21; ++i) {
        hubService->update(0.1f);
    }
    EXPECT_EQ(hubService->recorderCount(), 0u);
}

} // namespace
