// The LAN discovery socket on UDP port 6161, in a network namespace of its
// own, against a python3 device in a second namespace on the far side of
// one or two veth pairs.
#include "app/lan/LanFrame.h"
#include "app/lan/LinuxUDP.h"
#include "tests/app/lan/LanNamespace.h"
#include "tests/app/lan/LanTestView.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace {

struct Received {
    int cmd;
    int type;
    int crypto;
    std::string payload;
    std::string address;
    bool operator==(const Received& other) const {
        return cmd == other.cmd && type == other.type && crypto == other.crypto && payload == other.payload &&
               address == other.address;
    }
};

std::ostream& operator<<(std::ostream& out, const Received& r) {
    return out << "(" << r.cmd << "," << r.type << "," << r.crypto << "," << r.payload.size() << " bytes," << r.address
               << ")";
}

// What the socket hands on, from its receive thread.
class Inbox {
public:
    void add(Received frame) {
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back(std::move(frame));
    }
    std::vector<Received> from(const std::string& address) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Received> out;
        for (const Received& frame : frames) {
            if (frame.address == address) {
                out.push_back(frame);
            }
        }
        return out;
    }
    bool has(const std::string& address, int cmd) {
        for (const Received& frame : from(address)) {
            if (frame.cmd == cmd) {
                return true;
            }
        }
        return false;
    }

private:
    std::mutex mutex;
    std::vector<Received> frames;
};

struct KeyPair {
    std::string privatePem;
    std::string publicPath;
};

KeyPair makeKeyPair() {
    KeyPair keys;
    // Per test: tests run side by side.
    const std::string name = std::string("lan-discovery-key-") +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                             std::to_string(getpid());
    const std::string privatePath = tess::test::artifactPath(name + ".pem");
    keys.publicPath = tess::test::artifactPath(name + ".pub");
    EXPECT_TRUE(tess::test::runTool({"openssl", "genrsa", "-out", privatePath, "1024"}));
    EXPECT_TRUE(tess::test::runTool({"openssl", "rsa", "-in", privatePath, "-pubout", "-out", keys.publicPath}));
    std::ifstream in(privatePath);
    std::stringstream text;
    text << in.rdbuf();
    keys.privatePem = text.str();
    return keys;
}

// Starts the python3 device in the peer's namespace and waits until it
// listens.
void startDevice(tess::test::ProgramRunner& device, const lantest::PeerNamespace& peer,
                 const std::vector<std::string>& arguments, const std::string& log) {
    std::vector<std::string> argv = {"/usr/bin/python3", tess::test::inputPath("app/lan", "lan_discovery_peer.py")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ASSERT_TRUE(device.start(peer.inside(argv), tess::test::artifactPath(std::to_string(getpid()) + "-" + log)));
    ASSERT_TRUE(device.waitFor("ready")) << device.output();
}

LinuxUDP::Hooks hooksFor(Inbox& inbox, const std::string& privateKey, std::atomic<bool>& ipv6) {
    LinuxUDP::Hooks hooks;
    hooks.receive = [&inbox](uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                             const std::string& address) { inbox.add({cmd, type, crypto, payload, address}); };
    hooks.wantIpv6 = [&ipv6] { return ipv6.load(); };
    hooks.privateKey = [privateKey] { return privateKey; };
    return hooks;
}

// What the device sends, as the socket must hand it on: the frames whole
// within their datagram, in order, the binding frame decrypted.
std::vector<Received> expectedFrom(const std::string& address) {
    std::string binding = "{\"userId\":7}";
    binding.resize(128, '\0');
    return {
        {2, 3, 0xFD, "{}", address},
        {3, 2, 0xFD, "{\"status\":1}", address},
        {4, 2, 0xFD, "{\"status\":2}", address},
        {1, 1, 0xFF, binding, address},
        {9, 9, 0xFD, "{\"end\":1}", address},
    };
}

TEST(LinuxUDP, Ipv4BroadcastAndUnicastWithADeviceAcrossAVethPair) {
    LAN_TEST_IN_NAMESPACE();
    const KeyPair keys = makeKeyPair();
    lantest::PeerNamespace peer;
    ASSERT_TRUE(peer.ready());
    peer.addLink("v0", {"10.77.0.1/24"}, "v1", {"10.77.0.2/24"});
    lantest::mustRun({"ip", "route", "add", "default", "dev", "v0"});

    tess::test::ProgramRunner device;
    ASSERT_NO_FATAL_FAILURE(startDevice(device, peer, {"4", keys.publicPath}, "lan-discovery-peer-4.log"));

    Inbox inbox;
    std::atomic<bool> ipv6{false};
    LinuxUDP udp(hooksFor(inbox, keys.privatePem, ipv6));
    ASSERT_TRUE(udp.init());
    // Broadcast, a few times a second, until the device has heard us (a
    // send before the socket is open sends nothing; a stream of them would
    // fill the socket's own queue, as each comes back to it).
    ASSERT_TRUE(tess::test::waitUntil([&] {
        return udp.sendToAll(5, 2, 0xFD, "{\"hello\":1}") && device.waitFor("got ", std::chrono::milliseconds(250));
    })) << device.output();
    EXPECT_FALSE(udp.getIsIpv6());
    EXPECT_NE(device.output().find("got " + std::string("fffd0502000000") + "0b"), std::string::npos);

    ASSERT_TRUE(tess::test::waitUntil([&] { return inbox.has("10.77.0.2", 2) && inbox.from("10.77.0.2").size() >= 6; }))
        << device.output() << testing::PrintToString(inbox.from("10.77.0.2"))
        << testing::PrintToString(inbox.from("10.77.0.1"));
    std::vector<Received> expected = expectedFrom("10.77.0.2");
    expected.push_back({2, 3, 0xFD, "{\"broadcast\":1}", "10.77.0.2"});
    EXPECT_EQ(inbox.from("10.77.0.2"), expected);

    const size_t mark = device.mark();
    EXPECT_TRUE(udp.sendTo(4, 2, 0xFD, "{}", "10.77.0.2"));
    EXPECT_TRUE(device.waitFor("got fffd0402000000027b7d from 10.77.0.1", mark)) << device.output();
}

TEST(LinuxUDP, Ipv6MulticastOnEveryLinkLocalInterfaceAfterAFamilyChange) {
    LAN_TEST_IN_NAMESPACE();
    const KeyPair keys = makeKeyPair();
    lantest::PeerNamespace peer;
    ASSERT_TRUE(peer.ready());
    peer.addLink("v0", {"10.77.0.1/24", "fe80::1/64"}, "v1", {"10.77.0.2/24", "fe80::2/64"});
    peer.addLink("v2", {"fe80::3/64"}, "v3", {"fe80::4/64"});
    lantest::mustRun({"ip", "route", "add", "default", "dev", "v0"});
    for (const auto& [device, remote] : std::vector<std::pair<std::string, bool>>{
             {"v0", false}, {"v2", false}, {"v1", true}, {"v3", true}}) {
        peer.waitForMulticast(device, remote);
    }

    tess::test::ProgramRunner device;
    ASSERT_NO_FATAL_FAILURE(startDevice(device, peer, {"6", keys.publicPath, "v1", "v3"}, "lan-discovery-peer-6.log"));

    Inbox inbox;
    std::atomic<bool> ipv6{false};
    LinuxUDP udp(hooksFor(inbox, keys.privatePem, ipv6));
    ASSERT_TRUE(udp.init());
    ASSERT_TRUE(tess::test::waitUntil([&] { return udp.sendToAll(5, 2, 0xFD, "{}"); })); // open as IPv4
    EXPECT_FALSE(udp.getIsIpv6());

    // The server link now uses IPv6: the socket reopens in that family.
    ipv6 = true;
    udp.disConnect();
    ASSERT_TRUE(tess::test::waitUntil([&] { return udp.getIsIpv6() && udp.ipv6Interfaces().size() == 2; }));
    const size_t mark = device.mark();
    ASSERT_TRUE(udp.sendToAll(5, 2, 0xFD, "{\"six\":1}"));
    ASSERT_TRUE(device.waitFor("got ", mark)) << device.output();

    // The device answers on both links; each copy is handed on.
    ASSERT_TRUE(tess::test::waitUntil([&] { return inbox.has("fe80::2", 9) && inbox.has("fe80::4", 9); }))
        << device.output();
    EXPECT_EQ(inbox.from("fe80::2"), expectedFrom("fe80::2"));
    EXPECT_EQ(inbox.from("fe80::4"), expectedFrom("fe80::4"));

    // One send reaches the group on each interface; the address is ignored.
    const size_t before = device.mark();
    EXPECT_TRUE(udp.sendTo(4, 2, 0xFD, "{}", "10.77.0.2"));
    EXPECT_TRUE(device.waitFor("got fffd0402000000027b7d from fe80::1 on v1", before)) << device.output();
    EXPECT_TRUE(device.waitFor("got fffd0402000000027b7d from fe80::3 on v3", before)) << device.output();
}

} // namespace
