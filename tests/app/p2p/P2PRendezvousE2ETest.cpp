// Two real clients on the transport's fixed ports, in a network of the
// test's own, against the fake rendezvous server on loopback: registration
// bytes and replies, the link status, hole punching, the relay, and a
// stream of records cut from a real clip through a relay that drops,
// duplicates and reorders chunks.
#include "app/common/Globals.h"
#include "app/net/LinuxNetMgr.h"
#include "app/p2p/P2PArea.h"
#include "app/p2p/HttpRequest.h"
#include "app/p2p/P2PClient.h"
#include "tests/app/p2p/support/P2PTestSupport.h"
#include "tests/support/RecordingCameraView.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/MediaReference.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace p2ptest;
using std::chrono::seconds;

constexpr const char* kLoopback = "127.0.0.1";
constexpr uint32_t kCameraId = 77;
constexpr uint32_t kFillerCameraId = 99;
constexpr uint32_t kCookie = 4242;

// Records of a camera's live stream made from an H.264 clip: the stream
// header (the codec's set-up data), then each packet as a key-frame or
// other packet, the clip repeated until the stream passes `atLeast` bytes.
std::vector<std::string> clipRecords(const std::string& path, size_t atLeast) {
    std::vector<std::string> records;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return records;
    }
    std::vector<std::pair<bool, std::string>> packets;
    std::string header;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams > 0) {
        const AVCodecParameters* codec = format->streams[0]->codecpar;
        header.assign(reinterpret_cast<const char*>(codec->extradata),
                      static_cast<size_t>(codec->extradata_size));
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            packets.emplace_back((packet->flags & AV_PKT_FLAG_KEY) != 0,
                                 std::string(reinterpret_cast<const char*>(packet->data),
                                             static_cast<size_t>(packet->size)));
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    if (header.empty() || packets.empty()) {
        return records;
    }
    size_t total = 0;
    records.push_back(liveRecord(1, kCameraId, header));
    total += records.back().size();
    while (total < atLeast) {
        for (const auto& [key, data] : packets) {
            records.push_back(liveRecord(key ? 2 : 3, kCameraId, data));
            total += records.back().size();
        }
    }
    return records;
}

class P2PRendezvousE2E : public ::testing::Test {
protected:
    P2PRendezvousE2E() {
        netlink::registry().account = &account;
        savedAddressId = SRCADDRID.load();
        SRCADDRID = 16909060;
    }
    ~P2PRendezvousE2E() override {
        viewer.reset();
        camera.reset();
        SRCADDRID = savedAddressId;
    }

    void startBoth() {
        p2p::P2PClient::Options viewerOptions;
        viewerOptions.records = &delivered;
        viewer = std::make_unique<p2p::P2PClient>(kLoopback, 9000, 0, viewerOptions);
        camera = std::make_unique<p2p::P2PClient>(kLoopback, 9000, 1);
        ASSERT_TRUE(waitUntil([&] { return viewer->checkIsConnect() && camera->checkIsConnect(); }))
            << server.program().output();
        ASSERT_TRUE(viewer->getIsConeNat());
    }
    // Feeds the records to the camera's stream while the viewer keeps up
    // (at most `inFlight` bytes ahead of what it delivered), then filler
    // records of another camera until every record has come out.
    void stream(const std::vector<std::string>& records, size_t inFlight = 96 * 1024) {
        size_t fed = 0;
        size_t fedBytes = 0;
        const auto feed = [&] {
            while (fed < records.size() && fedBytes <= delivered.liveBytes() + inFlight) {
                fedBytes += records[fed].size();
                camera->sendP2PData(1, records[fed++]);
            }
            if (fed == records.size() && fedBytes <= delivered.liveBytes() + inFlight) {
                // Live streams go on: the filler pushes the last chunk out.
                const std::string filler = liveRecord(3, kFillerCameraId, std::string(500, 'f'));
                fedBytes += filler.size();
                camera->sendP2PData(1, filler);
            }
        };
        ASSERT_TRUE(waitUntil([&] { return delivered.liveCountOf(kCameraId) >= records.size(); }, seconds(90), feed))
            << "delivered " << delivered.liveCountOf(kCameraId) << " of " << records.size();
        const std::vector<std::string> received = delivered.liveOf(kCameraId);
        ASSERT_EQ(received.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            ASSERT_TRUE(received[i] == records[i]) << "record " << i << " differs";
        }
    }

    tess::test::ScopedRegistration<netlink::NetRegistry> savedNet{netlink::registry()};
    ModeAccount account;
    FakeRendezvous server;
    CollectingOutlet delivered;
    std::unique_ptr<p2p::P2PClient> viewer;
    std::unique_ptr<p2p::P2PClient> camera;
    uint32_t savedAddressId = 0;
};

TEST_F(P2PRendezvousE2E, RegistersThroughTheServerLinksMakerAndSignsOff) {
    P2P_TEST_IN_OWN_NETWORK();
    ASSERT_TRUE(server.start({"--first-id", "7", "--public", "203.0.113.5:40001", "--nat", "0"},
                             "p2p-register-rendezvous.log"));
    const std::string savedServer = REGISTER_SERVERR_IP;
    REGISTER_SERVERR_IP = kLoopback;
    p2p::registerP2PArea();
    std::unique_ptr<netlink::P2PClientLink> link =
        netlink::makeP2PClient(REGISTER_SERVERR_IP, 9000, 0);
    REGISTER_SERVERR_IP = savedServer;
    p2p::P2PClient* client = p2p::P2PClient::fromLink(link.get());
    ASSERT_NE(client, nullptr);
    const std::string registration = "01ffffffff000000000001020304a237";
    EXPECT_TRUE(server.program().waitFor("rx 9000 127.0.0.1:41527 " + registration + "\n"));
    EXPECT_TRUE(server.program().waitFor("rx 9001 127.0.0.1:41527 " + registration + "\n"));
    ASSERT_TRUE(waitUntil([&] { return client->checkIsConnect(); }));
    EXPECT_EQ(client->getOwnPeerId(), 7u);
    EXPECT_FALSE(client->getIsConeNat());
    EXPECT_TRUE(server.program().waitFor("rx 9000 127.0.0.1:41527 000000000700000000\n"));
    // Not a cone NAT: nothing goes to the server for a connection.
    EXPECT_FALSE(client->connectToPeer(5));
    link->stopConnect();
    EXPECT_TRUE(server.program().waitFor("rx 9000 127.0.0.1:41527 ff0000000700000000\n"));
    EXPECT_EQ(server.program().count("127.0.0.1:41527 03"), 0u);
    EXPECT_FALSE(client->checkIsConnect());
}

TEST_F(P2PRendezvousE2E, ChangeOfRoleRegistersAgainFromTheCameraPort) {
    P2P_TEST_IN_OWN_NETWORK();
    ASSERT_TRUE(server.start({}, "p2p-role-rendezvous.log"));
    p2p::P2PClient client(kLoopback, 9000, 0);
    ASSERT_TRUE(waitUntil([&] { return client.checkIsConnect(); }));
    const size_t mark = server.program().mark();
    client.setP2PClient(1);
    EXPECT_TRUE(server.program().waitFor("rx 9000 127.0.0.1:41528 01", mark));
    ASSERT_TRUE(waitUntil([&] { return client.checkIsConnect(); }));
    EXPECT_EQ(client.getLocalPort(), 41528);
    EXPECT_TRUE(server.program().waitFor("registered 101 type 1 addrid 16909060 local 41528", mark));
}

TEST_F(P2PRendezvousE2E, RelayedLinkGoesLinkedThenOfflineWhenThePeerSignsOff) {
    P2P_TEST_IN_OWN_NETWORK();
    ASSERT_TRUE(server.start({"--mode", "relay"}, "p2p-relay-rendezvous.log"));
    startBoth();
    const uint32_t cameraPeer = camera->getOwnPeerId();
    ASSERT_TRUE(viewer->connectToPeer(cameraPeer));
    const int first = viewer->checkConnectStatus(cameraPeer);
    EXPECT_TRUE(first == 0 || first == 1) << first;
    ASSERT_TRUE(waitUntil([&] { return viewer->checkConnectStatus(cameraPeer) == 1; }));
    p2p::Peer peer;
    ASSERT_TRUE(viewer->findPeer(cameraPeer, &peer));
    EXPECT_EQ(peer.ip, kLoopback);
    EXPECT_EQ(peer.port, 9000); // through the server
    viewer->sentRequestToPeer(cameraPeer, 1, kCookie);
    ASSERT_TRUE(waitUntil([&] { return camera->servedStreamCount() == 1; }));
    stream({liveRecord(1, kCameraId, "header"), liveRecord(2, kCameraId, std::string(3000, 'k'))});
    EXPECT_EQ(viewer->checkConnectStatus(cameraPeer), 2);
    camera->stopConnect();
    EXPECT_TRUE(waitUntil([&] { return viewer->checkConnectStatus(cameraPeer) == -1; }));
}

TEST_F(P2PRendezvousE2E, PunchedLinkCarriesTheStreamDirectly) {
    P2P_TEST_IN_OWN_NETWORK();
    ASSERT_TRUE(server.start({"--mode", "punch"}, "p2p-punch-rendezvous.log"));
    startBoth();
    const uint32_t cameraPeer = camera->getOwnPeerId();
    ASSERT_TRUE(viewer->connectToPeer(cameraPeer));
    ASSERT_TRUE(waitUntil([&] { return viewer->checkConnectStatus(cameraPeer) == 2; }));
    p2p::Peer peer;
    ASSERT_TRUE(viewer->findPeer(cameraPeer, &peer));
    EXPECT_EQ(peer.ip, kLoopback);
    EXPECT_EQ(peer.port, 41528); // the camera itself, not the server
    const size_t mark = server.program().mark();
    viewer->sentRequestToPeer(cameraPeer, 1, kCookie);
    ASSERT_TRUE(waitUntil([&] { return camera->servedStreamCount() == 1; }));
    stream({liveRecord(1, kCameraId, "header"), liveRecord(2, kCameraId, std::string(5000, 'k')),
            liveRecord(3, kCameraId, std::string(700, 'p'))});
    EXPECT_EQ(server.program().count(" 91", mark), 0u); // no chunk passed the server
    viewer->requestClosed(cameraPeer, kCookie);
    EXPECT_TRUE(waitUntil([&] { return camera->servedStreamCount() == 0; }));
}

TEST_F(P2PRendezvousE2E, ClipStreamCompletesThroughALossyRelay) {
    P2P_TEST_IN_OWN_NETWORK();
    tess::test::TempHome home;
    tess::test::media::ClipSpec spec;
    spec.audio = false;
    spec.videoFrames = 50;
    ASSERT_TRUE(tess::test::media::makeClip(spec, home.file("clip.mp4")));
    const std::vector<std::string> records = clipRecords(home.file("clip.mp4"), 3000000);
    ASSERT_GT(records.size(), 2u);
    ASSERT_TRUE(server.start({"--mode", "relay", "--drop", "23", "--duplicate", "31", "--reorder", "17"},
                             "p2p-lossy-relay-rendezvous.log"));
    startBoth();
    const uint32_t cameraPeer = camera->getOwnPeerId();
    ASSERT_TRUE(viewer->connectToPeer(cameraPeer));
    ASSERT_TRUE(waitUntil([&] { return viewer->checkConnectStatus(cameraPeer) >= 1; }));
    viewer->sentRequestToPeer(cameraPeer, 1, kCookie);
    ASSERT_TRUE(waitUntil([&] { return camera->servedStreamCount() == 1; }));
    stream(records);
    EXPECT_GT(server.program().count("dropped "), 0u);
    int64_t taken = 0;
    viewer->withCurrentRequest([&](p2p::HttpRequest* request) {
        ASSERT_NE(request, nullptr);
        EXPECT_FALSE(request->getIsClosed());
        taken = request->getConfirmPosition();
    });
    EXPECT_GT(taken, static_cast<int64_t>(2 * p2p::kRingSize));
}

} // namespace

namespace {

// Packets keep coming to both of the client's ports while the account
// store switches its role back and forth, one change at a time and several
// back to back: the receive thread rebinds each time, and the client ends
// registered from the port of its last role. Each change sends a burst to
// both ports at once, while the rebind is under way; each run of changes
// ends when the server hears the registration from the last role's port.
TEST_F(P2PRendezvousE2E, ChangesOfRoleWhilePacketsArrive) {
    P2P_TEST_IN_OWN_NETWORK();
    ASSERT_TRUE(server.start({}, "p2p-role-flood-rendezvous.log"));
    p2p::P2PClient client(kLoopback, 9000, 0);
    ASSERT_TRUE(waitUntil([&] { return client.checkIsConnect(); }));
    constexpr int kDatagramsPerPort = 15; // to each port, per burst
    // The test asks for a burst at each change; the flood sends one per ask.
    struct Bursts {
        int asked = 0;
        bool done = false;
    };
    // The flood waits for the next ask as long as a run of changes may take.
    constexpr auto kAskAtMost = std::chrono::minutes(10);
    tess::test::Awaited<Bursts> bursts;
    std::thread flood([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const std::string packets[] = {
            packet(p2p::kPunch, 5, 100), dataRequest(5, 100, 1, 3), std::string(4, '\x91'),
            responseData(5, 100, 3, 0, std::string(1380, 'x')), packet(p2p::kReRegister, 0, 100)};
        int burstsSent = 0;
        size_t turn = 0;
        while (bursts.waitFor([&](const Bursts& now) { return now.done || now.asked > burstsSent; }, kAskAtMost) &&
               !bursts.read([](const Bursts& now) { return now.done; })) {
            ++burstsSent;
            for (int sent = 0; sent < kDatagramsPerPort; ++sent) {
                for (int port : {p2p::kBasePort, p2p::kBasePort + 1}) {
                    sockaddr_in to{};
                    to.sin_family = AF_INET;
                    to.sin_port = htons(static_cast<uint16_t>(port));
                    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    const std::string& data = packets[turn++ % 5];
                    ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                }
            }
        }
        ::close(fd);
    });
    auto stopFlood = [&] {
        bursts.change([](Bursts& now) { now.done = true; });
        flood.join();
    };
    // Runs of one, two and three changes back to back: 21 changes, ending
    // on the camera's role.
    constexpr int kRuns[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 3};
    uint8_t type = 0;
    for (int changes : kRuns) {
        const size_t mark = server.program().mark();
        for (int change = 0; change < changes; ++change) {
            type = static_cast<uint8_t>(1 - type);
            client.setP2PClient(type);
            bursts.change([](Bursts& now) { ++now.asked; });
            (void)client.checkConnectStatus(5);
        }
        const std::string registration = "rx 9000 127.0.0.1:" + std::to_string(p2p::kBasePort + type) + " 01";
        EXPECT_TRUE(server.program().waitFor(registration, mark)) << registration;
    }
    stopFlood();
    EXPECT_EQ(client.getClientType(), 1);
    ASSERT_TRUE(waitUntil([&] { return client.checkIsConnect() && client.getLocalPort() == 41528; }))
        << server.program().output();
    const size_t mark = server.program().mark();
    client.stopConnect();
    EXPECT_TRUE(server.program().waitFor("rx 9000 127.0.0.1:41528 ff", mark));
}

} // namespace

namespace {

// The camera view as the server link sees it: what reaches it.
using RecordingView = tess::test::RecordingCameraView;

// Without an outlet of its own the viewer hands live records to the server
// link, which passes those of the view's camera on to the camera view.
TEST_F(P2PRendezvousE2E, LiveRecordsReachTheCameraViewThroughTheServerLink) {
    P2P_TEST_IN_OWN_NETWORK();
    ASSERT_TRUE(server.start({"--mode", "relay"}, "p2p-server-link-rendezvous.log"));
    RecordingView view(static_cast<int>(kCameraId));
    LinuxNetMgr::getInstance()->setVideoPlayView(&view);
    viewer = std::make_unique<p2p::P2PClient>(kLoopback, 9000, 0);
    camera = std::make_unique<p2p::P2PClient>(kLoopback, 9000, 1);
    ASSERT_TRUE(waitUntil([&] { return viewer->checkIsConnect() && camera->checkIsConnect(); }));
    const uint32_t cameraPeer = camera->getOwnPeerId();
    ASSERT_TRUE(viewer->connectToPeer(cameraPeer));
    ASSERT_TRUE(waitUntil([&] { return viewer->checkConnectStatus(cameraPeer) >= 1; }));
    viewer->sentRequestToPeer(cameraPeer, 1, kCookie);
    ASSERT_TRUE(waitUntil([&] { return camera->servedStreamCount() == 1; }));
    camera->sendP2PData(1, liveRecord(1, kCameraId, "the header"));
    camera->sendP2PData(1, liveRecord(2, kFillerCameraId, "another camera's"));
    camera->sendP2PData(1, liveRecord(2, kCameraId, "key packet"));
    camera->sendP2PData(1, liveRecord(3, kCameraId, "packet"));
    EXPECT_TRUE(waitUntil([&] {
        camera->sendP2PData(1, liveRecord(3, kFillerCameraId, std::string(400, 'f')));
        return view.peerLog().size() >= 3;
    }));
    LinuxNetMgr::getInstance()->setVideoPlayView(nullptr);
    // The link's threads read the registry, which the fixture puts back.
    LinuxNetMgr::getInstance()->stopThreads();
    EXPECT_EQ(view.peerHeaders(), std::vector<std::string>({"the header"}));
    const std::vector<tess::test::ViewPacket> packets = view.peerPackets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0], (tess::test::ViewPacket{"key packet", true}));
    EXPECT_EQ(packets[1], (tess::test::ViewPacket{"packet", false}));
}

} // namespace
