// Same-network detection across a real link: the viewer in the test's own
// network, the camera in a second one (this program started again there),
// the two joined by a veth pair with the test's own addresses. The
// server's detection message makes each side broadcast on the other's port;
// the camera's answer gives the viewer its address on the link, and a
// stream then crosses it.
#include "app/common/Globals.h"
#include "app/p2p/P2PClient.h"
#include "tests/app/p2p/support/P2PTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <ifaddrs.h>
#include <memory>
#include <netinet/in.h>
#include <unistd.h>

namespace {

using namespace p2ptest;
using std::chrono::seconds;

constexpr const char* kViewerAddress = "10.77.0.1";
constexpr const char* kCameraAddress = "10.77.0.2";
constexpr const char* kCameraSideVariable = "TESS_P2P_CAMERA_SIDE";
constexpr uint32_t kCameraId = 31;
constexpr uint32_t kCookie = 9;

bool hasAddress(const std::string& wanted) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return false;
    }
    bool found = false;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text,
                        sizeof text);
            found = found || wanted == text;
        }
    }
    ::freeifaddrs(list);
    return found;
}

std::vector<std::string> cameraRecords() {
    return {liveRecord(1, kCameraId, "stream header"), liveRecord(2, kCameraId, std::string(4000, 'k')),
            liveRecord(3, kCameraId, std::string(900, 'p')), liveRecord(3, kCameraId, std::string(2500, 'q'))};
}

std::string selfPath() {
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    return length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
}

// The camera's side, run only inside the second network by the test below:
// registers as a camera, serves its records to the first request and
// ends once the viewer closed it.
TEST(P2PSameNetworkE2E, DISABLED_CameraSide) {
    if (std::getenv(kCameraSideVariable) == nullptr) {
        GTEST_SKIP() << "started by P2PSameNetworkE2E.StreamCrossesTheLink";
    }
    std::printf("camera side waits for its address\n");
    std::fflush(stdout);
    ASSERT_TRUE(waitUntil([] { return hasAddress(kCameraAddress); }));
    SRCADDRID = 2002;
    p2p::P2PClient camera(kViewerAddress, 9000, 1);
    ASSERT_TRUE(waitUntil([&] { return camera.checkIsConnect(); }));
    std::printf("camera side registered as %u\n", camera.getOwnPeerId());
    std::fflush(stdout);
    ASSERT_TRUE(waitUntil([&] { return camera.servedStreamCount() == 1; }, seconds(60)));
    for (const std::string& record : cameraRecords()) {
        EXPECT_TRUE(camera.sendP2PData(1, record));
    }
    // Filler until the viewer has taken everything and closed the stream.
    EXPECT_TRUE(waitUntil(
        [&] {
            camera.sendP2PData(1, liveRecord(3, kCameraId + 1, std::string(600, 'f')));
            return camera.servedStreamCount() == 0;
        },
        seconds(60)));
}

TEST(P2PSameNetworkE2E, StreamCrossesTheLink) {
    P2P_TEST_IN_OWN_NETWORK();
    tess::test::ScopedRegistration<netlink::NetRegistry> savedNet(netlink::registry());
    ModeAccount account;
    netlink::registry().account = &account;
    // The camera's network: this program again, in a network of its own.
    tess::test::ProgramRunner cameraSide;
    ASSERT_TRUE(cameraSide.start({"unshare", "-n", selfPath(), "--gtest_also_run_disabled_tests",
                                  "--gtest_filter=P2PSameNetworkE2E.DISABLED_CameraSide"},
                                 tess::test::artifactPath("p2p-same-network-camera.log"),
                                 {std::string(kCameraSideVariable) + "=1"}));
    // Once it writes, the program runs in its own network.
    ASSERT_TRUE(cameraSide.waitFor("camera side waits for its address")) << cameraSide.output();
    const std::string pid = std::to_string(cameraSide.pid());
    const std::vector<std::string> inCamera = {"nsenter", "-t", pid, "-n", "--"};
    auto inCameraNetwork = [&](std::vector<std::string> command) {
        std::vector<std::string> argv = inCamera;
        argv.push_back(::access("/usr/sbin/ip", X_OK) == 0 ? "/usr/sbin/ip" : "ip");
        argv.insert(argv.end(), command.begin(), command.end());
        return tess::test::runTool(argv);
    };
    ASSERT_TRUE(ip({"link", "add", "p2pview", "type", "veth", "peer", "name", "p2pcam", "netns", pid}));
    ASSERT_TRUE(ip({"addr", "add", std::string(kViewerAddress) + "/24", "dev", "p2pview"}));
    ASSERT_TRUE(ip({"link", "set", "p2pview", "up"}));
    ASSERT_TRUE(ip({"route", "add", "default", "dev", "p2pview"}));
    // The server listens before the camera's side has its address, which
    // is what that side waits for before it registers.
    FakeRendezvous server;
    ASSERT_TRUE(server.start({"--address", kViewerAddress, "--mode", "lan"}, "p2p-same-network-rendezvous.log"));
    // The address comes last: the camera's side registers once it is there.
    ASSERT_TRUE(inCameraNetwork({"link", "set", "lo", "up"}));
    ASSERT_TRUE(inCameraNetwork({"link", "set", "p2pcam", "up"}));
    ASSERT_TRUE(inCameraNetwork({"route", "add", "default", "dev", "p2pcam"}));
    ASSERT_TRUE(inCameraNetwork({"addr", "add", std::string(kCameraAddress) + "/24", "dev", "p2pcam"}));

    SRCADDRID = 1001;
    CollectingOutlet delivered;
    p2p::P2PClient::Options options;
    options.records = &delivered;
    p2p::P2PClient viewer(kViewerAddress, 9000, 0, options);
    ASSERT_TRUE(waitUntil([&] { return viewer.checkIsConnect(); }));
    ASSERT_TRUE(cameraSide.waitFor("camera side registered as ")) << cameraSide.output();
    const std::string output = cameraSide.output();
    const size_t at = output.find("camera side registered as ") + std::string("camera side registered as ").size();
    const uint32_t cameraPeer = static_cast<uint32_t>(std::stoul(output.substr(at)));

    ASSERT_TRUE(viewer.connectToPeer(cameraPeer));
    ASSERT_TRUE(waitUntil([&] { return viewer.checkConnectStatus(cameraPeer) == 2; }))
        << server.program().output() << cameraSide.output();
    p2p::Peer peer;
    ASSERT_TRUE(viewer.findPeer(cameraPeer, &peer));
    EXPECT_EQ(peer.ip, kCameraAddress);
    EXPECT_EQ(peer.port, 41528);
    // The camera heard the viewer's broadcast and answered it.
    EXPECT_TRUE(cameraSide.waitFor("internal detect received, from 10.77.0.1:41527"));

    viewer.sentRequestToPeer(cameraPeer, 1, kCookie);
    const std::vector<std::string> records = cameraRecords();
    ASSERT_TRUE(waitUntil([&] { return delivered.liveCountOf(kCameraId) >= records.size(); }))
        << cameraSide.output();
    EXPECT_EQ(delivered.liveOf(kCameraId), records);
    viewer.requestClosed(cameraPeer, kCookie);
    EXPECT_TRUE(cameraSide.waitFor("[  PASSED  ] 1 test")) << cameraSide.output();
    EXPECT_TRUE(waitUntil([&] { return !cameraSide.running(); }));
    EXPECT_EQ(cameraSide.stop(), 0) << cameraSide.output();
}

} // namespace
