/*
 * Opens a loopback TCP listener and later shuts it down: the descriptor the first function returns
 * is the one the second closes, once the serving thread has ended.
 */
#include "tests/support/fakeserver/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fakeserver {

int openLoopbackListener(uint16_t port, int backlog, uint16_t& boundPort, int socketFlags) {
    const int listenFd = socket(AF_INET, SOCK_STREAM | socketFlags, 0);
    if (listenFd < 0) {
        return -1;
    }
    const int yes = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname rewrites `address`, so after a request for port 0 its sin_port holds the port
    // the system picked.
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd, backlog) != 0 ||
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listenFd);
        return -1;
    }
    boundPort = ntohs(address.sin_port);
    return listenFd;
}

void stopServing(std::atomic<bool>& running, std::thread& thread, int& listenFd) {
    running = false;
    // The descriptor stays open until the join returns, so its number cannot be reused under a
    // running thread; a repeated call finds nothing to do.
    if (thread.joinable()) {
        thread.join();
    }
    if (listenFd >= 0) {
        close(listenFd);
        listenFd = -1;
    }
}

} // namespace fakeserver
