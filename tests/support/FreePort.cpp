#include "tests/support/FreePort.h"

#include <algorithm>
#include <fstream>
#include <random>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tess::test {

namespace {

// A socket bound to an ephemeral loopback port, and the port (-1 and 0 on failure).
std::pair<int, uint16_t> bindEphemeral() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return {-1, 0};
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return {-1, 0};
    }
    return {fd, ntohs(address.sin_port)};
}

// A socket bound to that loopback port (-1 when it is taken).
int bindPort(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The lowest port the kernel hands out to outgoing connections.
int ephemeralLow() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    return range >> low && low > 0 ? low : 32768;
}

} // namespace

uint16_t freePortAndNext() {
    // Below the ephemeral range, where nothing connecting takes a port, and
    // above the fixed ports of the tests and their peers.
    constexpr int kFirst = 29000;
    const int last = std::min(ephemeralLow(), 65535) - 2;
    if (last <= kFirst) {
        return 0;
    }
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(kFirst, last);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = static_cast<uint16_t>(pick(random));
        const int first = bindPort(port);
        const int second = first >= 0 ? bindPort(static_cast<uint16_t>(port + 1)) : -1;
        for (int fd : {first, second}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (second >= 0) {
            return port;
        }
    }
    return 0;
}

uint16_t freePort() {
    const auto [fd, port] = bindEphemeral();
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

std::pair<uint16_t, uint16_t> freePortPair() {
    // Both held open together, the kernel cannot hand out the same one twice.
    const auto first = bindEphemeral();
    const auto second = bindEphemeral();
    for (int fd : {first.first, second.first}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (first.second == 0 || second.second == 0) {
        return {0, 0};
    }
    return {first.second, second.second};
}

} // namespace tess::test
