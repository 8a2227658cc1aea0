// A TCP listener on 127.0.0.1, on a port the system picks, that answers
// nothing: connects complete in its backlog, and a test may accept the
// connection to read the bytes written to it, or see whether anything
// dialled it at all.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace tess::test {

class LoopbackListener {
public:
    // `backlog` as listen takes it: 0 holds one connection waiting to be
    // accepted, and a connect beyond it waits until there is room.
    explicit LoopbackListener(int backlog = 8) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, backlog) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
    }
    ~LoopbackListener() {
        if (peer >= 0) {
            close(peer);
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Everything that arrives until `size` bytes are in or a second passes
    // with nothing new.
    std::string read(size_t size) {
        if (peer < 0) {
            peer = accept(fd, nullptr, nullptr);
        }
        std::string bytes;
        while (peer >= 0 && bytes.size() < size) {
            pollfd readable{peer, POLLIN, 0};
            if (poll(&readable, 1, 1000) <= 0) {
                break;
            }
            char buffer[4096];
            const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }

    // Whether a connection waits to be accepted within `ms` milliseconds.
    bool dialled(int ms) {
        pollfd waiting{fd, POLLIN, 0};
        return fd >= 0 && poll(&waiting, 1, ms) > 0;
    }

    int fd = -1;
    int peer = -1;
    uint16_t port = 0;
};

} // namespace tess::test
