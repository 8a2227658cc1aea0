// The client without a socket: registration, connection set-up and the
// dispatch's checks, each datagram handed in as the receive thread would.
#include "app/common/Globals.h"
#include "app/p2p/P2PClient.h"
#include "engine/base/Clock.h"
#include "tests/app/p2p/support/P2PTestSupport.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/StdoutCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace p2ptest;

constexpr uint32_t kOwnId = 7;
constexpr uint32_t kPeer = 5;

class P2PClientTest : public ::testing::Test {
protected:
    P2PClientTest() {
        netlink::registry().account = &account;
        p2p::registry().hub = &hub;
        savedAddressId = SRCADDRID.load();
        SRCADDRID = 16909060;
    }
    ~P2PClientTest() override {
        client.reset();
        SRCADDRID = savedAddressId;
        tess::Clock::useSystem();
    }

    p2p::P2PClient& make(uint8_t type = 0) {
        client = std::make_unique<p2p::P2PClient>(kServer, kServerPort, type, detachedOptions(sent));
        return *client;
    }
    // Registered as kOwnId behind a cone NAT.
    p2p::P2PClient& registered(uint8_t type = 0) {
        make(type);
        fromServer(registerDone(kOwnId, "203.0.113.5", 40001, 1));
        sent.clear();
        return *client;
    }
    void fromServer(const std::string& packet, int port = kServerPort) {
        client->handle_receive(packet, kServer, port);
    }
    void fromPeer(const std::string& packet, const std::string& address = "192.0.2.50", int port = 41528) {
        client->handle_receive(packet, address, port);
    }

    tess::test::ScopedRegistration<netlink::NetRegistry> savedNet{netlink::registry()};
    tess::test::ScopedRegistration<p2p::P2PRegistry> savedP2P{p2p::registry()};
    ModeAccount account;
    CountingHub hub;
    SentDatagrams sent;
    std::unique_ptr<p2p::P2PClient> client;
    uint32_t savedAddressId = 0;
};

TEST_F(P2PClientTest, TheAddressIdIsPrintedAsHexDigits) {
    const std::string printed = tess::test::captureStdout([this] { make(); });
    // 16909060 is 0x01020304, its bytes kept low first.
    EXPECT_NE(printed.find("My mac address: 04030201  session: "), std::string::npos) << printed;
}

TEST_F(P2PClientTest, EachStartUpLineEndsWithItsLineEnd) {
    const std::string printed = tess::test::captureStdout([this] { make(); });
    const size_t address = printed.find("My mac address: ");
    ASSERT_NE(address, std::string::npos) << printed;
    const size_t port = printed.find("My local udp port ", address);
    ASSERT_NE(port, std::string::npos) << printed;
    EXPECT_EQ(printed[port - 1], '\n') << "the address line ends before the port line: " << printed;
    EXPECT_NE(printed.find('\n', port), std::string::npos) << "and so does the port line: " << printed;
}

TEST_F(P2PClientTest, RegistersOnceFromTheBoundPortToBothServerPorts) {
    make(0);
    const std::vector<Datagram> all = sent.all();
    ASSERT_EQ(all.size(), 2u);
    const std::string expected = bytes({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x00, 0x01, 0x02,
                                        0x03, 0x04, 0xA2, 0x37});
    EXPECT_EQ(all[0].packet, expected);
    EXPECT_EQ(all[0].address, kServer);
    EXPECT_EQ(all[0].port, 9000);
    EXPECT_EQ(all[1].packet, expected);
    EXPECT_EQ(all[1].port, 9001);
    EXPECT_TRUE(client->getIsRegistering());
    EXPECT_FALSE(client->checkIsConnect());
}

TEST_F(P2PClientTest, RegisterDoneGivesIdAddressAndKindOfNat) {
    make(0);
    sent.clear();
    const std::string output = tess::test::captureStdout([&] {
        fromServer(packet(p2p::kRegisterDone, 0, 7, bytes({0xCB, 0x00, 0x71, 0x05, 0x9C, 0x41, 0x00})));
    });
    EXPECT_NE(output.find("My peer id assigned by server is 7\n"), std::string::npos);
    EXPECT_NE(output.find("My public IP 203.0.113.5 port 40001, Cone NAT: 0\n"), std::string::npos);
    EXPECT_EQ(client->getOwnPeerId(), 7u);
    EXPECT_TRUE(client->checkIsConnect());
    EXPECT_FALSE(client->getIsRegistering());
    EXPECT_FALSE(client->getIsConeNat());
    // One heartbeat, already from the new id.
    const std::vector<Datagram> heartbeats = sent.ofType(p2p::kHeartBeat);
    ASSERT_EQ(heartbeats.size(), 1u);
    EXPECT_EQ(heartbeats[0].packet, packet(p2p::kHeartBeat, 7, 0));
    sent.clear();
    // Not a cone NAT: no connection is tried and nothing is sent.
    EXPECT_FALSE(client->connectToPeer(kPeer));
    EXPECT_EQ(sent.count(), 0u);
    EXPECT_EQ(client->checkConnectStatus(kPeer), -1);
    // Registered: another registration sends nothing.
    client->registToServer();
    EXPECT_EQ(sent.count(), 0u);
}

TEST_F(P2PClientTest, UnregisteredClientDoesNotConnect) {
    make(0);
    sent.clear();
    EXPECT_FALSE(client->connectToPeer(kPeer));
    EXPECT_EQ(sent.count(), 0u);
}

TEST_F(P2PClientTest, ReRegisterRequestFollowsTheRegistrationState) {
    make(0);
    sent.clear();
    fromServer(packet(p2p::kReRegister, 0, 0)); // registering: ignored
    EXPECT_EQ(sent.count(), 0u);
    fromServer(registerDone(kOwnId, "203.0.113.5", 40001, 1));
    sent.clear();
    fromServer(packet(p2p::kReRegister, 0, kOwnId));
    EXPECT_EQ(sent.ofType(p2p::kRegister).size(), 2u);
    EXPECT_FALSE(client->checkIsConnect());
    fromServer(registerDone(kOwnId, "203.0.113.5", 40001, 1));
    client->stopConnect();
    sent.clear();
    fromServer(packet(p2p::kReRegister, 0, kOwnId)); // unregistered after stopConnect
    EXPECT_EQ(sent.ofType(p2p::kRegister).size(), 2u);
}

TEST_F(P2PClientTest, UnansweredRegistrationIsSentAgainBackingOffToAMinute) {
    tess::Clock::setManual(1700000000000000, 1000000000);
    make(0);
    sent.clear();
    // Retries after 5, 10, 20, 40, then every 60 seconds.
    const double steps[] = {5, 10, 20, 40, 60, 60};
    for (double step : steps) {
        SCOPED_TRACE(step);
        tess::Clock::advance(static_cast<int64_t>((step - 0.5) * 1e6));
        client->runTimers();
        EXPECT_EQ(sent.count(), 0u);
        tess::Clock::advance(500000);
        client->runTimers();
        EXPECT_EQ(sent.ofType(p2p::kRegister).size(), 2u);
        sent.clear();
    }
    // The reply ends the retries.
    fromServer(registerDone(kOwnId, "203.0.113.5", 40001, 1));
    sent.clear();
    tess::Clock::advance(120000000);
    client->runTimers();
    EXPECT_EQ(sent.count(), 0u);
}

TEST_F(P2PClientTest, StartConnectRegistersAnUnregisteredClient) {
    registered(0);
    client->stopConnect();
    const std::vector<Datagram> signOffs = sent.ofType(p2p::kSignOff);
    ASSERT_EQ(signOffs.size(), 1u);
    EXPECT_EQ(signOffs[0].packet, packet(p2p::kSignOff, kOwnId, 0));
    EXPECT_EQ(signOffs[0].port, 9000);
    EXPECT_FALSE(client->checkIsConnect());
    sent.clear();
    client->startConnect();
    EXPECT_EQ(sent.ofType(p2p::kRegister).size(), 2u);
    sent.clear();
    client->startConnect(); // already registering
    EXPECT_EQ(sent.count(), 0u);
}

TEST_F(P2PClientTest, ChangeOfRoleSignsOffAndRegistersOnTheNewPort) {
    registered(0);
    client->setP2PClient(0);
    EXPECT_EQ(sent.count(), 0u);
    client->setP2PClient(1);
    const std::vector<Datagram> all = sent.all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].type(), p2p::kSignOff);
    EXPECT_EQ(all[1].packet.substr(9), bytes({0x01, 0x01, 0x02, 0x03, 0x04, 0xA2, 0x38}));
    EXPECT_EQ(client->getLocalPort(), 41528);
    EXPECT_EQ(client->getClientType(), 1);
}

TEST_F(P2PClientTest, ServerMessagesCountOnlyFromTheRendezvousPorts) {
    struct Source {
        const char* address;
        int port;
    };
    const Source spoofed[] = {{kServer, 9002}, {kServer, 41527}, {"10.9.8.8", 9000}};
    for (const Source& from : spoofed) {
        SCOPED_TRACE(std::string(from.address) + ":" + std::to_string(from.port));
        make(0);
        client->handle_receive(registerDone(kOwnId, "203.0.113.5", 40001, 1), from.address, from.port);
        EXPECT_FALSE(client->checkIsConnect());
        EXPECT_TRUE(client->getIsRegistering());
        fromServer(registerDone(kOwnId, "203.0.113.5", 40001, 1));
        ASSERT_TRUE(client->checkIsConnect());
        ASSERT_TRUE(client->connectToPeer(kPeer));
        sent.clear();
        const std::string messages[] = {
            packet(p2p::kReRegister, 0, kOwnId),
            peerAddressPacket(p2p::kPunchRequest, "192.0.2.50", 41528, kPeer),
            peerAddressPacket(p2p::kPeerReady, "192.0.2.50", 41528, kPeer),
            namedPeer(p2p::kServerRelayReady, 0, kPeer),
            namedPeer(p2p::kRemoteOffline, 0, kPeer),
            detectInternal(41528, kPeer),
        };
        for (const std::string& message : messages) {
            client->handle_receive(message, from.address, from.port);
        }
        EXPECT_EQ(sent.count(), 0u);
        EXPECT_TRUE(client->checkIsConnect());
        EXPECT_EQ(client->checkConnectStatus(kPeer), 0);
        EXPECT_FALSE(client->isIntroduced(kPeer));
    }
    // The second port counts as the server's.
    make(0);
    fromServer(registerDone(kOwnId, "203.0.113.5", 40001, 1), 9001);
    EXPECT_TRUE(client->checkIsConnect());
}

TEST_F(P2PClientTest, TruncatedDatagramsAreDroppedUnread) {
    registered(0);
    ASSERT_TRUE(client->connectToPeer(kPeer));
    fromServer(namedPeer(p2p::kServerRelayReady, 0, kPeer));
    ASSERT_EQ(client->checkConnectStatus(kPeer), 1);
    sent.clear();
    const std::string whole[] = {
        registerDone(99, "198.51.100.1", 1, 0),
        peerAddressPacket(p2p::kPunchRequest, "192.0.2.50", 41528, kPeer),
        peerAddressPacket(p2p::kPeerReady, "192.0.2.51", 41528, kPeer),
        namedPeer(p2p::kServerRelayReady, 0, kPeer),
        namedPeer(p2p::kRemoteOffline, 0, kPeer),
        detectInternal(41528, kPeer),
        namedPeer(p2p::kPeerOffline, kPeer, kPeer),
        dataRequest(kPeer, kOwnId, 1, 3),
        dataConfirm(kPeer, kOwnId, 3, 0, 1),
        cookieOnly(p2p::kRequestClosed, kPeer, kOwnId, 3),
        cookieOnly(p2p::kPause, kPeer, kOwnId, 3),
    };
    for (const std::string& message : whole) {
        for (size_t length = 1; length < message.size(); ++length) {
            fromServer(message.substr(0, length));
        }
    }
    for (size_t length = 1; length < 9; ++length) {
        fromServer(std::string(length, '\x05'));
    }
    EXPECT_EQ(sent.count(), 0u);
    EXPECT_EQ(client->getOwnPeerId(), kOwnId);
    EXPECT_EQ(client->servedStreamCount(), 0u);
    p2p::Peer peer;
    ASSERT_TRUE(client->findPeer(kPeer, &peer));
    EXPECT_EQ(peer.ip, kServer);
    EXPECT_FALSE(peer.isLinked);
    EXPECT_FALSE(peer.isOffline);
}

TEST_F(P2PClientTest, StatusGoesFromNoAddressToRelayToLinkedToOffline) {
    registered(0);
    EXPECT_EQ(client->checkConnectStatus(kPeer), -1);
    ASSERT_TRUE(client->connectToPeer(kPeer));
    const std::vector<Datagram> asks = sent.ofType(p2p::kConnectRequest);
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(asks[0].packet, packet(p2p::kConnectRequest, kOwnId, 0, p2p::u32(kPeer)));
    EXPECT_EQ(asks[1].packet, asks[0].packet);
    EXPECT_EQ(client->checkConnectStatus(kPeer), 0);
    fromServer(namedPeer(p2p::kServerRelayReady, 0, kPeer));
    EXPECT_EQ(client->checkConnectStatus(kPeer), 1);
    p2p::Peer peer;
    ASSERT_TRUE(client->findPeer(kPeer, &peer));
    EXPECT_EQ(peer.ip, kServer);
    EXPECT_EQ(peer.port, kServerPort);
    // A relayed punch from the peer links it, though its handler only prints.
    fromServer(packet(p2p::kPunch, kPeer, kOwnId));
    EXPECT_EQ(client->checkConnectStatus(kPeer), 2);
    fromServer(namedPeer(p2p::kRemoteOffline, 0, kPeer));
    EXPECT_EQ(client->checkConnectStatus(kPeer), -1);
    fromServer(packet(p2p::kPunch, kPeer, kOwnId));
    EXPECT_EQ(client->checkConnectStatus(kPeer), 2);
    // A new attempt starts over.
    ASSERT_TRUE(client->connectToPeer(kPeer));
    EXPECT_EQ(client->checkConnectStatus(kPeer), 0);
    EXPECT_FALSE(client->isIntroduced(kPeer));
    EXPECT_EQ(client->checkConnectStatus(0), -1);
}

TEST_F(P2PClientTest, SameNetworkDetectionBroadcastsAndAnswers) {
    registered(0);
    ASSERT_TRUE(client->connectToPeer(kPeer));
    sent.clear();
    fromServer(detectInternal(41528, kPeer));
    std::vector<Datagram> all = sent.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].packet, packet(p2p::kInternalDetect, kOwnId, kPeer));
    EXPECT_EQ(all[0].address, "255.255.255.255");
    EXPECT_EQ(all[0].port, 41528);
    sent.clear();
    // The peer's own broadcast: answered only when it names this client.
    fromPeer(packet(p2p::kInternalDetect, kPeer, kOwnId + 1), "192.168.7.2", 41528);
    EXPECT_EQ(sent.count(), 0u);
    fromPeer(packet(p2p::kInternalDetect, kPeer, kOwnId), "192.168.7.2", 41528);
    all = sent.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].packet, packet(p2p::kRemoteReady, kOwnId, kPeer));
    EXPECT_EQ(all[0].address, "192.168.7.2");
    // The peer's answer re-points the entry to where it came from.
    fromPeer(packet(p2p::kRemoteReady, kPeer, kOwnId), "192.168.7.2", 41528);
    p2p::Peer peer;
    ASSERT_TRUE(client->findPeer(kPeer, &peer));
    EXPECT_EQ(peer.ip, "192.168.7.2");
    EXPECT_EQ(peer.port, 41528);
    EXPECT_EQ(client->checkConnectStatus(kPeer), 2);
}

TEST_F(P2PClientTest, PunchRequestOpensTheHoleAndTellsTheServer) {
    registered(0);
    ASSERT_TRUE(client->connectToPeer(kPeer));
    sent.clear();
    fromServer(peerAddressPacket(p2p::kPunchRequest, "198.51.100.9", 40002, kPeer));
    const std::vector<Datagram> all = sent.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].packet, packet(p2p::kPunch, kOwnId, kPeer));
    EXPECT_EQ(all[0].address, "198.51.100.9");
    EXPECT_EQ(all[0].port, 40002);
    EXPECT_EQ(all[1].packet, packet(p2p::kPunchSent, kOwnId, 0, p2p::u32(kPeer)));
    EXPECT_EQ(all[1].address, kServer);
    fromServer(peerAddressPacket(p2p::kPeerReady, "198.51.100.9", 40002, kPeer));
    EXPECT_EQ(client->checkConnectStatus(kPeer), 1);
}

TEST_F(P2PClientTest, CameraSideAnswersPeerReadyWithoutATableEntry) {
    registered(1);
    fromServer(peerAddressPacket(p2p::kPeerReady, "198.51.100.9", 40002, 9));
    const std::vector<Datagram> all = sent.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].packet, packet(p2p::kRemoteReady, kOwnId, 9));
    EXPECT_EQ(all[0].address, "198.51.100.9");
    EXPECT_EQ(client->peerCount(), 0u);
}

TEST_F(P2PClientTest, PeerPacketsCountOnlyForIntroducedPeers) {
    registered(0);
    ASSERT_TRUE(client->connectToPeer(kPeer));
    sent.clear();
    // Not introduced yet: a remote-ready, a punch and a data request change nothing.
    fromPeer(packet(p2p::kRemoteReady, kPeer, kOwnId), "192.0.2.66", 4444);
    fromPeer(packet(p2p::kPunch, kPeer, kOwnId), "192.0.2.66", 4444);
    fromPeer(dataRequest(kPeer, kOwnId, 1, 3), "192.0.2.66", 4444);
    fromPeer(dataRequest(42, kOwnId, 1, 3), "192.0.2.66", 4444);
    EXPECT_EQ(client->checkConnectStatus(kPeer), 0);
    EXPECT_EQ(client->servedStreamCount(), 0u);
    EXPECT_FALSE(client->findPeer(42, nullptr));
    EXPECT_EQ(sent.count(), 0u);
    // A remote-ready for a peer never asked for changes no entry either.
    fromServer(namedPeer(p2p::kServerRelayReady, 0, 6));
    fromPeer(packet(p2p::kRemoteReady, 6, kOwnId));
    EXPECT_FALSE(client->findPeer(6, nullptr));
}

TEST_F(P2PClientTest, PeerOfflineCountsFromTheServerOrThePeersAddress) {
    registered(0);
    ASSERT_TRUE(client->connectToPeer(kPeer));
    fromServer(peerAddressPacket(p2p::kPeerReady, "192.0.2.50", 41528, kPeer));
    fromPeer(namedPeer(p2p::kPeerOffline, kPeer, kPeer), "192.0.2.99", 41528);
    EXPECT_EQ(client->checkConnectStatus(kPeer), 1);
    fromPeer(namedPeer(p2p::kPeerOffline, kPeer, kPeer), "192.0.2.50", 41528);
    p2p::Peer peer;
    ASSERT_TRUE(client->findPeer(kPeer, &peer));
    EXPECT_TRUE(peer.isOffline);
    EXPECT_TRUE(peer.isLinked);
    EXPECT_EQ(client->checkConnectStatus(kPeer), -1);
}

TEST_F(P2PClientTest, CameraModeAcksTheHubForEveryPacketOfAKnownPeer) {
    registered(0);
    ASSERT_TRUE(client->connectToPeer(kPeer));
    fromServer(namedPeer(p2p::kServerRelayReady, 0, kPeer));
    for (int mode : {1, 3, 2}) {
        account.mode = mode;
        fromServer(packet(p2p::kPunch, kPeer, kOwnId));
        fromServer(packet(p2p::kHeartBeat, kPeer, kOwnId));
        fromServer(packet(p2p::kPunch, 6, kOwnId)); // not in the table
    }
    EXPECT_EQ(hub.acks, 2);
}

} // namespace
