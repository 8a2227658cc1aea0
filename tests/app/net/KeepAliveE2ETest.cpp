// The fake back end keeps an idle session up as the service's servers do:
// it writes the keep-alive byte on every connection that has had nothing
// from it for a while, so a signed-in link left alone keeps its session.
#include "tests/app/net/SignInFixture.h"

#include "app/net/FrameCommands.h"
#include "app/net/LinuxNetConnect.h"
#include "tests/support/LogCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using nettest::countReceived;
using namespace std::chrono_literals;

// The default interval leaves the client's silence time-outs far behind.
constexpr auto kServerInterval = fakeserver::FakeBackend::kKeepAliveInterval;
// A signed-in link with video: the primary connection and the video one.
constexpr size_t kLinkConnections = 2;
static_assert(kServerInterval * 2 < std::chrono::seconds(LinuxNetMgr::kDefaultSocketTimeout));
static_assert(kServerInterval * 2 < std::chrono::seconds(LinuxNetConnect::kIdleTimeout));

int connectTo(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The first byte the server writes, or -1 when none comes within five seconds.
int firstByte(int fd) {
    pollfd readable{fd, POLLIN, 0};
    unsigned char byte = 0;
    if (poll(&readable, 1, 5000) != 1 || recv(fd, &byte, 1, 0) != 1) {
        return -1;
    }
    return byte;
}

TEST(FakeBackendKeepAlive, EveryIdleConnectionGetsTheKeepAliveByte) {
    fakeserver::FakeBackend server;
    server.setKeepAliveInterval(50ms);
    ASSERT_TRUE(server.start());
    const int first = connectTo(server.port());
    const int second = connectTo(server.port());
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(firstByte(first), 0xFE);
    EXPECT_EQ(firstByte(second), 0xFE);
    // The count follows the write, so a reader may see the byte first.
    EXPECT_TRUE(server.waitForKeepAlives(2, 5s));
    close(first);
    close(second);
}

class KeepAliveE2E : public nettest::SignInFixture {
protected:
    // The back end's keep-alives come on a short real interval here, and
    // each round of them (one byte on each of the link's connections)
    // stands for one service interval of the link's own clock: the link
    // lives through kServerInterval of silence, in steps, between rounds.
    // With the back end's keep-alive off the link's clock just runs. True
    // as soon as `happened` holds; false once `linkSeconds` have passed.
    bool idleUntil(const std::function<bool()>& happened, float linkSeconds, size_t connections = 0) {
        const float interval = std::chrono::duration<float>(kServerInterval).count();
        constexpr float step = 0.25f;
        size_t seen = application.keepAlivesSent();
        for (float elapsed = 0; elapsed < linkSeconds;) {
            if (connections != 0) {
                // The next round: a real event of the back end's, not a pause.
                if (!application.waitForKeepAlives(seen + connections, 10s)) {
                    ADD_FAILURE() << "the back end sent no keep-alive round";
                    return happened();
                }
                seen = application.keepAlivesSent();
            }
            for (float lived = 0; lived < interval && elapsed < linkSeconds; lived += step, elapsed += step) {
                scheduler.update(0.02f);
                link->Process(step);
                if (happened()) {
                    return true;
                }
            }
        }
        return happened();
    }

    void signInWithVideo() {
        signIn();
        ASSERT_TRUE(pumpUntil([&] { return link->VideoConnectIsLoginSuccess(); }, 15));
        ASSERT_EQ(countReceived(application, FRAME_CMD_USER_LOGIN), 1u);
        ASSERT_EQ(application.videoLoginsAccepted(), 1u);
    }
};

TEST_F(KeepAliveE2E, AnIdleSignedInLinkKeepsItsOneSessionOnBothConnections) {
    application.setKeepAliveInterval(100ms);
    signInWithVideo();
    const size_t connections = application.connectionsAccepted();
    tess::test::LogCapture log;
    const bool lost = idleUntil(
        [&] {
            return countReceived(application, FRAME_CMD_USER_RELOGIN) != 0 || !link->getIsLoginSuccess() ||
                   !link->VideoConnectIsLoginSuccess() || application.connectionsAccepted() != connections;
        },
        static_cast<float>(LinuxNetConnect::kIdleTimeout) + 3, kLinkConnections);
    EXPECT_FALSE(lost);
    EXPECT_FALSE(log.contains("iTimeout > m_iSocketTimeout"));
    EXPECT_FALSE(log.contains("LinuxNetConnect socket timeout"));
    EXPECT_EQ(countReceived(application, FRAME_CMD_USER_LOGIN), 1u);
    EXPECT_EQ(countReceived(application, FRAME_CMD_USER_RELOGIN), 0u);
    EXPECT_EQ(application.videoLoginsAccepted(), 1u);
    EXPECT_GT(application.keepAlivesSent(), 2u);
}

// Without the server's byte the same silence ends the link and the client
// signs in again: what the keep-alive above prevents.
TEST_F(KeepAliveE2E, WithoutTheServersKeepAliveAnIdleLinkTimesOutAndSignsInAgain) {
    registration.setKeepAliveInterval(0ms);
    application.setKeepAliveInterval(0ms);
    signInWithVideo();
    tess::test::LogCapture log;
    ASSERT_TRUE(idleUntil([&] { return log.contains("iTimeout > m_iSocketTimeout"); },
                          static_cast<float>(LinuxNetMgr::kDefaultSocketTimeout) + 5));
    EXPECT_TRUE(pumpUntil([&] { return countReceived(application, FRAME_CMD_USER_RELOGIN) == 1; }));
    EXPECT_EQ(application.keepAlivesSent(), 0u);
}

} // namespace
