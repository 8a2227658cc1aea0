// The process-wide server link at the end of a test program: its LAN
// socket's receive thread (and every other thread of the link) has ended by
// the time the program's static objects go, so a datagram that arrives
// while they are destroyed reaches nothing. The test runs in a network
// namespace of its own (port 6161), started as a test program of its own,
// and that program's exit is what is checked.
#include "app/lan/LanFrame.h"
#include "app/lan/LinuxUDP.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/ProcessLink.h"
#include "app/net/NetHooks.h"
#include "tests/app/lan/LanNamespace.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

constexpr uint8_t kAnnouncementCommand = 0x01;
constexpr uint8_t kAnnouncementType = 3;
constexpr int kFirstFrameWaitMs = 5000;
// How long the program's end waits for a frame that must not come.
constexpr int kLateFrameWaitMs = 500;

// The receive hook reports each frame by one byte into this pipe.
int framePipe[2] = {-1, -1};

// Sends one plain LAN frame to the link's socket on loopback.
bool sendFrameToLink() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(lanframe::kPort);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string frame =
        lanframe::buildFrame(kAnnouncementCommand, kAnnouncementType, lanframe::kCryptoPlain, "{\"status\":1}");
    const ssize_t sent =
        sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    close(fd);
    return sent == static_cast<ssize_t>(frame.size());
}

// True when the hook reported a frame within the time given.
bool frameArrivedWithin(int milliseconds) {
    pollfd wait{framePipe[0], POLLIN, 0};
    if (poll(&wait, 1, milliseconds) != 1) {
        return false;
    }
    char byte = 0;
    return read(framePipe[0], &byte, 1) == 1;
}

// Armed by the test; at the program's end, after the objects below it are
// gone, it sends the link one more frame and fails the program when the
// link still takes it.
class EndOfProgramWatch {
public:
    ~EndOfProgramWatch() {
        if (!armed || !sendFrameToLink()) {
            return;
        }
        if (frameArrivedWithin(kLateFrameWaitMs)) {
            std::fputs("a LAN frame reached the link while the program's static objects went\n", stderr);
            _exit(3);
        }
    }
    std::atomic<bool> armed{false};
};

// Made first, so destroyed last.
EndOfProgramWatch endWatch;
// What the receive hook reads: gone before the watch sends its last frame
// (long enough to live on the heap, so a read after its end is caught).
const std::string hookState = "the receive hook's state, destroyed with the program's statics";

LinuxUDP::Hooks hooksReadingState() {
    LinuxUDP::Hooks hooks;
    hooks.receive = [](uint8_t, uint8_t, uint8_t, const std::string&, const std::string&) {
        const std::string copy = hookState;
        const char byte = copy.empty() ? '0' : '1';
        (void)!write(framePipe[1], &byte, 1);
    };
    hooks.wantIpv6 = [] { return false; };
    hooks.privateKey = [] { return std::string(); };
    return hooks;
}

} // namespace

TEST(LinkExit, NoThreadOfTheLinkCallsInWhileTheProgramsStaticsGo) {
    LAN_TEST_IN_NAMESPACE();
    ASSERT_EQ(pipe2(framePipe, O_CLOEXEC), 0);
    netlink::registry().lanUdpFactory = [] { return std::make_unique<LinuxUDP>(hooksReadingState()); };
    LinuxNetMgr* link = LinuxNetMgr::getInstance();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->IsRunning());

    // The LAN socket's thread runs and hands frames on: resend until one
    // arrives (the socket opens on its thread, a moment after the start).
    bool arrived = false;
    for (int attempt = 0; attempt < kFirstFrameWaitMs / 100 && !arrived; ++attempt) {
        ASSERT_TRUE(sendFrameToLink());
        arrived = frameArrivedWithin(100);
    }
    ASSERT_TRUE(arrived) << "the link's LAN socket never handed a frame on";
    while (frameArrivedWithin(0)) {
    }
    endWatch.armed = true;
}

TEST(LinkExit, TheLinksEndEndsEveryThreadAndNoneStartsAgain) {
    LAN_TEST_IN_NAMESPACE();
    ASSERT_EQ(pipe2(framePipe, O_CLOEXEC), 0);
    netlink::registry().lanUdpFactory = [] { return std::make_unique<LinuxUDP>(hooksReadingState()); };
    LinuxNetMgr* link = LinuxNetMgr::getInstance();
    bool arrived = false;
    for (int attempt = 0; attempt < kFirstFrameWaitMs / 100 && !arrived; ++attempt) {
        ASSERT_TRUE(sendFrameToLink());
        arrived = frameArrivedWithin(100);
    }
    ASSERT_TRUE(arrived);

    netlink::endProcessLink();
    EXPECT_TRUE(link->isShutDown());
    EXPECT_FALSE(link->IsRunning());
    EXPECT_FALSE(link->IsRunning2());
    EXPECT_FALSE(link->IsRunning3());
    while (frameArrivedWithin(0)) {
    }
    ASSERT_TRUE(sendFrameToLink());
    EXPECT_FALSE(frameArrivedWithin(kLateFrameWaitMs)) << "the LAN socket still receives after the link's end";
    // Nothing starts a thread again; LAN sends find no socket.
    link->Run();
    EXPECT_FALSE(link->IsRunning());
    link->openVideoConnect();
    EXPECT_FALSE(link->checkVideoConnect());
    link->sendUDPFrame(kAnnouncementCommand, kAnnouncementType, lanframe::kCryptoPlain, "{}");
    netlink::endProcessLink(); // a second end does nothing more
    EXPECT_FALSE(link->IsRunning());
}
