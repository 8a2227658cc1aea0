#include "tests/support/FreePort.h"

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

} // namespace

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
