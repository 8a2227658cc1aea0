// The camera view's peer-to-peer road on the real page in the desktop
// window, in a network of the test's own (the transport's fixed ports):
// the server link's peer client and a camera's client register with the
// fake rendezvous server (tests/app/p2p/support/fake_rendezvous.py, relay
// mode); the page, with its peer-to-peer play switched on as only tests do,
// links to the camera's peer, asks for the live source, and the camera
// sends the fake back end's clip as a camera's sender packs it (the header
// in the clear, key records and one CBC chain under the camera key). The
// header starts the player, the packets go through the intake to it, and
// leaving closes the request at the camera.
#include "app/account/AccountData.h"
#include "app/cameraview/VideoPlayView.h"
#include "app/common/Globals.h"
#include "app/net/LinuxNetMgr.h"
#include "app/p2p/P2PArea.h"
#include "app/p2p/P2PClient.h"
#include "tests/app/p2p/support/P2PTestSupport.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeLiveStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace tess::test {
namespace {

const std::string kCameraKey("camera-key-16byt", 16);
constexpr uint32_t kCameraId = 41;
constexpr size_t kRelayPrefix = 5;     // kind and camera id of a relay payload
constexpr size_t kRelayKeyPrefix = 9;  // and the time, before a key record
constexpr uint8_t kKeyRecordKind = 2;

// A relay payload of the fake back end's packing as the live record a
// camera's peer sends: kind, camera id, size, then the header block, the
// key record or the run.
std::string peerRecord(const std::string& relayPayload) {
    const uint8_t kind = static_cast<uint8_t>(relayPayload[0]);
    const size_t body = kind == kKeyRecordKind ? kRelayKeyPrefix : kRelayPrefix;
    return p2ptest::liveRecord(kind, kCameraId, relayPayload.substr(std::min(body, relayPayload.size())));
}

class VideoPlayViewPeerE2ETest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        qel::EventCustonListenerManager::setDefaultScheduler(director->getScheduler());
        AccountData::getInstance()->setCameraKey(kCameraKey);
        netlink::registry().account = &account;
    }
    void TearDown() override {
        AccountData::getInstance()->setCameraKey("");
        qel::EventCustonListenerManager::setDefaultScheduler(nullptr);
        ShellWindowTest::TearDown();
        camera.reset();
        LinuxNetMgr::getInstance()->stopVideoConnect();
        LinuxNetMgr::getInstance()->stopThreads();
        SRCADDRID = 0;
    }

    p2p::P2PClient* linkClient() { return p2p::P2PClient::fromLink(LinuxNetMgr::getInstance()->getP2PClient()); }

    // Frames of 2 ms of engine time until `done` or `limit` frames.
    template <class Done>
    bool framesUntil(Done done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            frame(2000);
            std::this_thread::yield();
        }
        return done();
    }

    ScopedRegistration<netlink::NetRegistry> savedNet{netlink::registry()};
    p2ptest::ModeAccount account;
    p2ptest::FakeRendezvous server;
    std::unique_ptr<p2p::P2PClient> camera;
    TempHome home;
};

TEST_F(VideoPlayViewPeerE2ETest, PageLinksToTheCameraPeerAndPlaysItsStream) {
    P2P_TEST_IN_OWN_NETWORK();
    ASSERT_TRUE(server.start({"--address", "127.0.0.1", "--mode", "relay"}, "view-peer-rendezvous.log"));
    std::string error;
    const std::shared_ptr<const fakeserver::LiveClip> clip = fakeserver::LiveClip::make(home.path(), 2, &error);
    ASSERT_NE(clip, nullptr) << error;

    // The server link, once connected, makes its peer client (viewer role).
    p2p::registerP2PArea();
    SRCADDRID = 1001;
    LinuxNetMgr::getInstance()->Run();
    ASSERT_TRUE(p2ptest::waitUntil([&] { return linkClient() != nullptr && linkClient()->checkIsConnect(); }))
        << server.program().output();
    camera = std::make_unique<p2p::P2PClient>("127.0.0.1", p2ptest::kServerPort, 1);
    ASSERT_TRUE(p2ptest::waitUntil([&] { return camera->checkIsConnect(); })) << server.program().output();

    strTag_Camera_Info record;
    record.id = kCameraId;
    record.type = 1;
    record.name = "Front door";
    record.addrId = 2001;
    record.isLive = true;
    record.parameters = R"({"is_live":1,"serial_number":"SN-41","peerId":)" +
                        std::to_string(camera->getOwnPeerId()) + "}";
    Scene* scene = Scene::create();
    run(scene);
    VideoPlayView* page = VideoPlayView::createLayout(WINSIZE, record, false, 0, false);
    ASSERT_NE(page, nullptr);
    LogCapture log;
    scene->addChild(page);
    // Entering a live camera switches peer-to-peer play off; the test
    // switches it on and starts live play again.
    page->m_isP2PPlay = true;
    page->startRealVideo();
    ASSERT_TRUE(framesUntil([&] { return camera->servedStreamCount() == 1; }, 5000))
        << "the page asked the camera's peer for its live source";
    EXPECT_TRUE(page->m_isP2PPlay) << "the page stayed on the peer-to-peer road";
    EXPECT_FALSE(log.contains("getP2PClient No"));

    // The camera streams; the page plays what it sends.
    fakeserver::LiveStream stream(clip, kCameraKey, kCameraId, fakeserver::LiveStream::Clock::now());
    const auto playerTookVideo = [&] {
        for (const std::string& payload : stream.due(fakeserver::LiveStream::Clock::now())) {
            camera->sendP2PData(1, peerRecord(payload));
        }
        return page->m_liveFeed.hasPlayed();
    };
    ASSERT_TRUE(framesUntil(playerTookVideo, 10000)) << "no packet of the peer's stream reached the player";
    EXPECT_TRUE(page->m_isVideoStarted);
    EXPECT_EQ(+page->getVideoHeader().width, 320);
    EXPECT_TRUE(log.contains("VideoPlayView::startVideo1"));
    EXPECT_FALSE(log.contains("StreamIntake:")) << "the chain never broke";
    runFor(0.5f);
    screenshot("cameraview-peer-to-peer");

    // Leaving closes the request at the camera.
    page->removeFromParent();
    EXPECT_EQ(LinuxNetMgr::getInstance()->getVideoPlayView(), nullptr);
    EXPECT_TRUE(p2ptest::waitUntil([&] { return camera->servedStreamCount() == 0; }));
    AccountData::getInstance()->update(3.5f);
}

} // namespace
} // namespace tess::test
