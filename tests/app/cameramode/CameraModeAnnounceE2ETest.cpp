// The camera-mode page's local-network announcement, sent through the
// program's own links (LinuxNetMgr and the LAN socket on UDP port 6161), is
// heard by a python3 listener in a second network namespace across a veth
// pair, as the broadcast frame FF FD 02 03 with the page's payload.
#include "app/cameramode/CameraMain.h"
#include "app/lan/LinuxUDP.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/Session.h"
#include "tests/app/lan/LanNamespace.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Prints every datagram on port 6161 with its sender.
constexpr const char* kListener = "import socket\n"
                                  "sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                                  "sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)\n"
                                  "sock.bind(('0.0.0.0', 6161))\n"
                                  "print('ready', flush=True)\n"
                                  "while True:\n"
                                  "    data, sender = sock.recvfrom(4096)\n"
                                  "    print('got %s from %s' % (data.hex(), sender[0]), flush=True)\n";

std::string hex(const std::string& bytes) {
    std::string out;
    char digits[3];
    for (const unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out;
}

TEST(CameraModeAnnounce, TheAnnouncementIsHeardAcrossAVethPair) {
    LAN_TEST_IN_NAMESPACE();
    lantest::PeerNamespace peer;
    ASSERT_TRUE(peer.ready());
    peer.addLink("v0", {"10.77.0.1/24"}, "v1", {"10.77.0.2/24"});
    // Only the broadcast leaves by v0: the server link finds no route and
    // gives up at once.
    lantest::mustRun({"ip", "route", "add", "255.255.255.255/32", "dev", "v0"});

    tess::test::ProgramRunner listener;
    ASSERT_TRUE(listener.start(peer.inside({"/usr/bin/python3", "-c", kListener}),
                               tess::test::artifactPath(std::to_string(getpid()) + "-camera-announce-listener.log")));
    ASSERT_TRUE(listener.waitFor("ready")) << listener.output();

    // The program's LAN socket, as the LAN area makes it, but handing what
    // it hears (its own broadcasts too) to nothing: the manager never ends,
    // so its receive thread outlives the test, and the account it would
    // reach is gone at exit.
    netlink::registry().lanUdpFactory = [] {
        LinuxUDP::Hooks hooks;
        hooks.receive = [](uint8_t, uint8_t, uint8_t, const std::string&, const std::string&) {};
        hooks.wantIpv6 = [] { return false; };
        hooks.privateKey = [] { return std::string(); };
        return std::make_unique<LinuxUDP>(std::move(hooks));
    };
    LinuxNetMgr::getInstance();
    // One JSON line, as the fast writer ends it.
    const std::string payload = CameraMain::announcement(700);
    EXPECT_EQ(payload, "{\"association\":true,\"name\":\"norvale_camera\",\"publickey\":\"\",\"serial_number\":\"700\"}\n");

    // Once a second, as the page does, until the listener hears one (the
    // socket opens on the manager's thread; a send before that sends nothing).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool heard = false;
    while (!heard && std::chrono::steady_clock::now() < deadline) {
        netlink::session().sendUDPFrame(CameraMain::kAnnounceCommand, CameraMain::kAnnounceType,
                                        CameraMain::kAnnounceFlag, payload, "");
        heard = listener.waitFor("got ", std::chrono::milliseconds(1000));
    }
    LinuxNetMgr::getInstance()->stopThreads();
    ASSERT_TRUE(heard) << listener.output();

    char length[9];
    std::snprintf(length, sizeof length, "%08zx", payload.size());
    EXPECT_NE(listener.output().find("got fffd0203" + std::string(length) + hex(payload) + " from 10.77.0.1"),
              std::string::npos)
        << listener.output();
}

} // namespace
