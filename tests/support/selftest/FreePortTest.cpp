// Free loopback ports: each can be bound at once, and a pair differs.
#include "tests/support/FreePort.h"

#include <gtest/gtest.h>

#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tess::test {
namespace {

// Whether a listener can be bound to the loopback port now.
bool bindable(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::listen(fd, 1) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return bound;
}

TEST(FreePort, NamesAPortAServerCanListenOn) {
    const uint16_t port = freePort();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(bindable(port));
}

TEST(FreePort, APairNamesTwoDifferentPortsBothFree) {
    for (int round = 0; round < 20; ++round) {
        const auto [first, second] = freePortPair();
        ASSERT_NE(first, 0);
        ASSERT_NE(second, 0);
        ASSERT_NE(first, second);
        EXPECT_TRUE(bindable(first));
        EXPECT_TRUE(bindable(second));
    }
}

// The port and the next are free, and out of the range outgoing
// connections take theirs from; a taken one is passed over.
TEST(FreePort, APortAndTheNextAreFreeBelowTheConnectionsRange) {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 32768;
    range >> low;
    for (int round = 0; round < 20; ++round) {
        const uint16_t port = freePortAndNext();
        ASSERT_NE(port, 0);
        EXPECT_LT(port + 1, low);
        EXPECT_TRUE(bindable(port));
        EXPECT_TRUE(bindable(static_cast<uint16_t>(port + 1)));
    }
}

} // namespace
} // namespace tess::test
