// What the peer-to-peer tests share: packets built from the packet table,
// a recorder of the datagrams a detached client sends, an outlet that
// collects delivered records, an account whose mode the test sets, a hub
// that counts its calls, waits on a condition with a deadline, and the
// private network: tests that bind the transport's fixed ports run again
// in a network namespace of their own (unshare -rn, loopback up), and the
// fake rendezvous server (support/fake_rendezvous.py).
#pragma once

#include "app/net/NetHooks.h"
#include "app/p2p/P2PClient.h"
#include "app/p2p/P2PHooks.h"
#include "app/p2p/P2PPacket.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace p2ptest {

constexpr const char* kServer = "10.9.8.7"; // the rendezvous address of detached tests
constexpr int kServerPort = 9000;

// ----- Packets -----------------------------------------------------------------

std::string bytes(std::initializer_list<int> values);
std::string packet(uint8_t type, uint32_t source, uint32_t destination,
                   const std::string& payload = "");
// 0x02 to `id`: address a.b.c.d, port, NAT kind.
std::string registerDone(uint32_t id, const std::string& address, uint16_t port, uint8_t nat);
// 0x04 / 0x07: the peer's address, port and id.
std::string peerAddressPacket(uint8_t type, const std::string& address, uint16_t port, uint32_t peerId);
// 0x09, 0x10, 0x94 naming a peer.
std::string namedPeer(uint8_t type, uint32_t source, uint32_t peerId);
std::string detectInternal(uint16_t localPort, uint32_t peerId);
std::string dataRequest(uint32_t requester, uint32_t destination, uint32_t sourceId, uint32_t cookieId);
std::string responseData(uint32_t source, uint32_t destination, uint32_t cookieId, uint32_t position,
                         const std::string& chunk);
std::string dataConfirm(uint32_t source, uint32_t destination, uint32_t cookieId, uint32_t position,
                        uint32_t lost);
std::string cookieOnly(uint8_t type, uint32_t source, uint32_t destination, uint32_t cookieId);
// A live record: type, camera id, size, data.
std::string liveRecord(uint8_t type, uint32_t cameraId, const std::string& data);

// ----- Doubles ----------------------------------------------------------------------

struct Datagram {
    std::string packet;
    std::string address;
    int port = 0;
    [[nodiscard]] uint8_t type() const { return static_cast<uint8_t>(packet[0]); }
};

// The outlet of a detached client: keeps every datagram (any thread).
class SentDatagrams {
public:
    p2p::PeerSocket::Outlet outlet();
    [[nodiscard]] std::vector<Datagram> all();
    [[nodiscard]] std::vector<Datagram> ofType(uint8_t type);
    [[nodiscard]] size_t count();
    void clear();

private:
    std::mutex mutex;
    std::vector<Datagram> sent;
};

class CollectingOutlet : public p2p::RecordOutlet {
public:
    void liveRecord(const std::string& record) override;
    void storedRecord(uint32_t peerId, const std::string& payload) override;
    [[nodiscard]] std::vector<std::string> live();
    [[nodiscard]] std::vector<std::string> stored();
    [[nodiscard]] size_t liveCount();
    // Bytes of all live records, and the number of those of one camera.
    [[nodiscard]] size_t liveBytes();
    [[nodiscard]] size_t liveCountOf(uint32_t cameraId);
    // The live records of one camera, in order.
    [[nodiscard]] std::vector<std::string> liveOf(uint32_t cameraId);

private:
    struct Records {
        std::vector<std::string> live;
        std::vector<std::string> stored;
        size_t liveBytes = 0;
        std::map<uint32_t, size_t> liveCountByCamera;
    };
    tess::test::Awaited<Records> records;
};

class ModeAccount : public netlink::AccountHooks {
public:
    int getCurMode() override { return mode; }
    std::atomic<int> mode{1};
};

class CountingHub : public p2p::HubContralLink {
public:
    void p2pPlayAck() override { ++acks; }
    void startP2PPlay() override { ++starts; }
    void stopP2PPlay() override { ++stops; }
    std::atomic<int> acks{0};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
};

// A detached client (no socket, no thread) whose datagrams the test reads.
p2p::P2PClient::Options detachedOptions(SentDatagrams& sent, p2p::RecordOutlet* records = nullptr);

using tess::test::waitUntil;

// ----- The private network -------------------------------------------------------------

// True inside the namespace the test was started again in.
bool inOwnNetwork();
// Starts the current test again inside `unshare -rn` and reports how it ended.
::testing::AssertionResult rerunInOwnNetwork();
bool bringUpLoopback();
// ip with the arguments given (no shell).
bool ip(const std::vector<std::string>& arguments);

// The fake rendezvous server, started with the arguments given, and ready.
class FakeRendezvous {
public:
    ~FakeRendezvous();
    [[nodiscard]] bool start(const std::vector<std::string>& arguments, const std::string& logName);
    tess::test::ProgramRunner& program() { return runner; }

private:
    tess::test::ProgramRunner runner;
};

} // namespace p2ptest

// The first line of a test that binds the transport's ports: outside the
// namespace it runs the test again inside one and returns.
#define P2P_TEST_IN_OWN_NETWORK()                                           \
    do {                                                                    \
        if (!::p2ptest::inOwnNetwork()) {                                   \
            EXPECT_TRUE(::p2ptest::rerunInOwnNetwork());                    \
            return;                                                         \
        }                                                                   \
        ASSERT_TRUE(::p2ptest::bringUpLoopback());                          \
    } while (0)
