// The hub service signed in to the fake back end in hub mode (3): the back
// end's test viewer starts, keeps alive and stops the hub's LAN camera
// (GStreamer's RTSP server on loopback); the back end passes each request
// to the hub as the service's servers do, with the viewer's address id as
// the source and the account's record as "cameraInfo"; the hub answers the
// start, relays the camera to the test viewer as 84 blocks that decrypt
// under the camera key, and the stop ends the stream with the relay's
// stop signal.
#include "app/hub/service/HubContral.h"

#include "app/hub/HubRegistry.h"
#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/hub/stream/RelayClient.h"
#include "app/hub/stream/StreamPacker.h"
#include "app/recordings/ClipLayout.h"
#include "tests/app/hub/RelaySession.h"
#include "tests/app/net/SignInFixture.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RtspCamera.h"

namespace {

constexpr uint32_t kCamera = 2002;
constexpr uint32_t kViewer = fakeserver::FakeBackend::kTestViewerAddress;

class HubServiceFakeBackendE2E : public nettest::SignInFixture {
protected:
    void TearDown() override {
        HubContral::Destory();
        EXPECT_TRUE(HubContral::waitForTeardown(60));
        AccountData::getInstance()->setCameraKey("");
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        nettest::SignInFixture::TearDown();
    }
    tess::test::ScopedRegistration<hub::HubRegistry> savedHub{hub::registry()};
    // Installed until after the teardown, which stops the video connection
    // through it.
    tess::test::RecordingSession relay{&bus, &scheduler};
};

TEST_F(HubServiceFakeBackendE2E, TheTestViewerStartsKeepsAndStopsTheHubsCameraThroughTheBackEnd) {
    tess::test::ProgramRunner camera;
    const uint16_t port = tess::test::startRtspCamera(camera, {"--user", "cam", "--password", "p@ss:/word"},
                                                      tess::test::artifactPath("hub-backend-camera.log"));
    ASSERT_NE(port, 0) << camera.output();

    // The account: its hub holds the address id this install signs in with.
    fakeserver::Account scripted = application.currentAccount();
    scripted.hubs[0]["addr_id"] = scripted.addressId;
    Json::Value cameras(Json::arrayValue);
    cameras.append(fakeserver::Account::hubCamera(kCamera, "Garage", scripted.hubs[0], port, "live", "cam",
                                                  "p@ss:/word"));
    scripted.cameras = cameras;
    application.setAccount(scripted);
    registration.setAccount(scripted);

    signInMode = 3;
    signIn();
    ASSERT_TRUE(pumpUntil([&] { return link->VideoConnectIsLoginSuccess(); }, 15));

    // What the store learns from the hub-mode sign-in.
    AccountData* store = AccountData::getInstance();
    store->setCameraKey(scripted.cameraKey);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    store->setHubInfo("{\"hubInfo\":" + Json::writeString(builder, scripted.hubs[0]) + "}");
    store->setCameraList(QelUtils::getJsonFromString(Json::writeString(builder, cameras)));

    // The service's and its stream clients' frames through the signed-in link.
    hub::test::forwardToLink(relay, link.get());
    hub::registry().makeVideoServer = nullptr;
    HubContral::setMainThread(std::this_thread::get_id());
    HubContral* service = HubContral::getInstance();

    auto repliesToViewer = [&] {
        size_t n = 0;
        for (const auto& frame : application.received()) {
            n += frame.cmd == 83 && frame.type == 1 && frame.dst == kViewer;
        }
        return n;
    };
    auto keyBlocks = [&] {
        size_t n = 0;
        for (const auto& frame : application.testViewerVideo()) {
            n += !frame.payload.empty() && frame.payload[0] == PACKET_TYPE_KEY;
        }
        return n;
    };
    application.sendLiveRequestAsTestViewer(kCamera, 1);
    ASSERT_TRUE(pumpUntil([&] { return repliesToViewer() == 1; }, 15));
    EXPECT_EQ(service->videoClientCount(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return keyBlocks() >= 2; }, 60)) << camera.output();
    application.sendLiveRequestAsTestViewer(kCamera, 2);
    application.sendLiveRequestAsTestViewer(kCamera, 1); // a start while it runs: no second reply
    ASSERT_TRUE(pumpUntil([&] { return keyBlocks() >= 3; }, 30));
    EXPECT_EQ(repliesToViewer(), 1u);

    // The blocks decrypt under the camera key into stream records.
    const std::vector<fakeserver::WireFrame> frames = application.testViewerVideo();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].payload[0], PACKET_TYPE_HEADER);
    size_t records = 0;
    for (const auto& frame : frames) {
        if (frame.payload.size() > 9 && frame.payload[0] == PACKET_TYPE_KEY) {
            unsigned char iv[16] = {};
            std::vector<std::string> cut;
            (void)cliplayout::cutRecords(DecodeCBCAES(scripted.cameraKey, frame.payload.substr(9), iv), cut);
            records += cut.size();
        }
    }
    EXPECT_GE(records, 3u);

    application.sendLiveRequestAsTestViewer(kCamera, 3);
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& frame : application.received()) {
            if (frame.cmd == 83 && frame.type == 0 && frame.dst == kViewer) {
                return true;
            }
        }
        return false;
    }, 30));
    ASSERT_TRUE(pumpUntil([&] { return service->videoClientCount() == 0; }, 30));
}

} // namespace
