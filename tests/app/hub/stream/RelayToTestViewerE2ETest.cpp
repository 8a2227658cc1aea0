// The LAN camera relay client of a hub signed in to the fake back end: the
// camera's stream (tests/support/rtsp/rtsp_camera.py) goes over the server
// link's video connection as command 84 blocks addressed to the back end's
// test viewer, which keeps them; they decrypt under the camera key and
// their pictures decode. The camera stopped mid-stream ends the relay with
// one stop signal (83) to the viewer.
#include "app/hub/stream/RelayClient.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/recordings/ClipLayout.h"
#include "app/video/StreamAddress.h"
#include "tests/app/hub/RelaySession.h"
#include "tests/app/hub/ClipReadBack.h"
#include "tests/app/net/SignInFixture.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RtspCamera.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

constexpr const char* kKey = "fedcba9876543210";
constexpr uint32_t kCamera = 2002;
constexpr uint32_t kViewer = fakeserver::FakeBackend::kTestViewerAddress;

class RelayToTestViewerE2E : public nettest::SignInFixture {};

TEST_F(RelayToTestViewerE2E, TheCameraStreamReachesTheTestViewerAndTheCameraGoneEndsIt) {
    AccountData::getInstance()->setCameraKey(kKey);
    tess::test::ProgramRunner camera;
    const uint16_t port = tess::test::startRtspCamera(camera, {"--user", "cam", "--password", "p@ss:/word"},
                                                      tess::test::artifactPath("rtsp-camera.log"));
    ASSERT_NE(port, 0) << camera.output();
    signInMode = 3;
    signIn();
    ASSERT_TRUE(pumpUntil([&] { return link->VideoConnectIsLoginSuccess(); }, 15));

    // The relay's frames through the signed-in link.
    tess::test::RecordingSession relay;
    hub::test::forwardToLink(relay, link.get());
    const std::string url = "rtsp://cam:" + percentEncodeUserInfo("p@ss:/word") + "@127.0.0.1:" +
                            std::to_string(port) + "/live";
    EncryptVideoClient client(url, kViewer, kCamera, false);
    client.init();
    client.setService(true);
    client.start();
    auto keyBlocks = [&] {
        size_t n = 0;
        for (const auto& frame : application.testViewerVideo()) {
            n += !frame.payload.empty() && frame.payload[0] == PACKET_TYPE_KEY;
        }
        return n;
    };
    ASSERT_TRUE(pumpUntil([&] { return keyBlocks() >= 3; }, 60)) << camera.output();

    // The camera goes away: the stream ends, the next tick stops the client
    // and one stop signal goes to the viewer.
    camera.stop();
    ASSERT_TRUE(pumpUntil([&] {
        client.update(0.02f);
        return !client.IsRuning();
    }, 30));
    ASSERT_TRUE(pumpUntil([&] { return nettest::countReceived(application, 83) >= 1; }));
    size_t signals = 0;
    for (const auto& frame : application.received()) {
        if (frame.cmd == 83) {
            ++signals;
            EXPECT_EQ(frame.dst, kViewer);
            EXPECT_EQ(frame.payload, "{\"cameraId\":2002,\"signal\":1}\n");
        }
    }
    EXPECT_EQ(signals, 1u);

    // What the test viewer got: the header, then groups that open.
    const std::vector<fakeserver::WireFrame> frames = application.testViewerVideo();
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(frames[0].payload[0], PACKET_TYPE_HEADER);
    t_VideoHeader head;
    std::memcpy(&head, frames[0].payload.data() + 5, sizeof(head));
    const std::string videoExtradata = frames[0].payload.substr(5 + 589, ntohs(head.video_extra_size));
    std::vector<std::string> records;
    std::string chain;
    auto closeGroup = [&] {
        unsigned char iv[16] = {};
        if (!chain.empty()) {
            (void)cliplayout::cutRecords(DecodeCBCAES(kKey, chain, iv), records);
        }
        chain.clear();
    };
    bool grouped = false;
    for (size_t i = 1; i < frames.size(); ++i) {
        const std::string& b = frames[i].payload;
        EXPECT_EQ(frames[i].crypto, 0xFD);
        if (b[0] == PACKET_TYPE_KEY) {
            closeGroup();
            unsigned char iv[16] = {};
            (void)cliplayout::cutRecords(DecodeCBCAES(kKey, b.substr(9), iv), records);
            grouped = true;
        } else if (b[0] == PACKET_TYPE_DATA && grouped) {
            chain += b.substr(5);
        }
    }
    closeGroup();
    EXPECT_GT(hub::test::adtsRecords(records), 10u);
    const std::vector<std::string> units = hub::test::videoUnits(records);
    tess::test::media::VideoDecode decoded;
    ASSERT_TRUE(tess::test::media::decodeH264Units(videoExtradata, units, &decoded));
    EXPECT_EQ(decoded.width, 320);
    EXPECT_GE(decoded.pictures.size() + 2, units.size());
    AccountData::getInstance()->setCameraKey("");
}

} // namespace
