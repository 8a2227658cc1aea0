// The packet socket on its own, bound in a network of the test's own: the
// port of each client type, what reaches the handler, and the three sends
// as a plain socket on loopback sees them.
#include "app/p2p/P2PPacket.h"
#include "app/p2p/PeerSocket.h"
#include "tests/app/p2p/support/P2PTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace p2ptest;

// Keeps what the receive thread hands over.
class RecordingSocket : public p2p::PeerSocket {
public:
    explicit RecordingSocket(uint8_t type) {
        clientType = type;
        init();
    }
    ~RecordingSocket() { stop(); }
    void handle_receive(std::string data, std::string address, int port) override {
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back({data, address, port});
    }
    std::vector<Datagram> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    void addPeer(const p2p::Peer& peer) {
        AutoLinuxLock lock(&tableLock);
        peers[peer.peerId] = peer;
    }

private:
    std::mutex mutex;
    std::vector<Datagram> received;
};

// A plain socket on 127.0.0.1 and a free port.
struct PlainSocket {
    PlainSocket() {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        timeval wait = {10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~PlainSocket() { ::close(fd); }
    void sendTo(int toPort, const std::string& data) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(toPort));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    std::string receive() const {
        std::string buffer(65536, '\0');
        const ssize_t got = ::recv(fd, &buffer[0], buffer.size(), 0);
        return got < 0 ? "" : buffer.substr(0, static_cast<size_t>(got));
    }
    int fd = -1;
    int port = 0;
};

TEST(PeerSocketE2E, BindsItsTypesPortAndHandsOverWhatArrives) {
    P2P_TEST_IN_OWN_NETWORK();
    for (uint8_t type : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(type));
        RecordingSocket socket(type);
        ASSERT_TRUE(waitUntil([&] { return socket.getLocalPort() == 41527 + type; }));
        PlainSocket peer;
        // Sent until the receive thread has bound and takes them.
        ASSERT_TRUE(waitUntil([&] {
            peer.sendTo(41527 + type, "hello");
            return !socket.all().empty();
        }));
        const Datagram first = socket.all().front();
        EXPECT_EQ(first.packet, "hello");
        EXPECT_EQ(first.address, "127.0.0.1");
        EXPECT_EQ(first.port, peer.port);
        peer.sendTo(41527 + type, std::string(20481, 'x'));
        ASSERT_TRUE(waitUntil([&] { return socket.all().back().packet.size() != 5; }));
        EXPECT_EQ(socket.all().back().packet, std::string(20480, 'x'));
    }
}

TEST(PeerSocketE2E, SendsToTablePeersExplicitAddressesAndNoWhereElse) {
    P2P_TEST_IN_OWN_NETWORK();
    RecordingSocket socket(0);
    ASSERT_TRUE(waitUntil([&] { return socket.getLocalPort() == 41527; }));
    PlainSocket peer;
    ASSERT_TRUE(waitUntil([&] {
        peer.sendTo(41527, "up?");
        return !socket.all().empty();
    }));
    p2p::Peer known;
    known.init(5, "127.0.0.1", peer.port);
    socket.addPeer(known);
    p2p::Peer noAddress;
    noAddress.init(6, "", peer.port);
    socket.addPeer(noAddress);
    p2p::Peer noPort;
    noPort.init(8, "127.0.0.1", 0);
    socket.addPeer(noPort);
    EXPECT_FALSE(socket.sendUDPData(p2p::kPunch, 9, "a"));
    EXPECT_FALSE(socket.sendUDPData(p2p::kPunch, 6, "a"));
    EXPECT_FALSE(socket.sendUDPData(p2p::kPunch, 8, "a"));
    EXPECT_FALSE(socket.sendUDPData(p2p::kPunch, 5, "a", "", peer.port));
    ASSERT_TRUE(socket.sendUDPData(p2p::kPunch, 5, "table"));
    // Before registration the source id is FF FF FF FF.
    EXPECT_EQ(peer.receive(), p2p::header(p2p::kPunch, 0xFFFFFFFF, 5) + "table");
    ASSERT_TRUE(socket.sendUDPData(p2p::kPunch, 7, "explicit", "127.0.0.1", peer.port));
    EXPECT_EQ(peer.receive(), p2p::header(p2p::kPunch, 0xFFFFFFFF, 7) + "explicit");
}

} // namespace
