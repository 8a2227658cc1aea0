/*
 * Moves bytes over non-blocking TCP sockets with bounded waits. An address from resolveStream gets
 * its port in addressWithPort and goes to connectWithin, on a socket that prepareSocket has made
 * non-blocking. Both writers share the loop in writeWholeBy, which sends until the socket is full
 * and then polls. WakeSignal supplies a descriptor that those polls can watch, so another thread
 * can end a wait early.
 */
#include "app/net/SocketIo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace netio {

void prepareSocket(int fd, int receiveBufferSize, int sendBufferSize) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferSize, sizeof receiveBufferSize);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBufferSize, sizeof sendBufferSize);
    const int flags = fcntl(fd, F_GETFL, 0);
    // On failure flags is -1, and OR-ing into that would ask for every flag at once.
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
}

addrinfo* resolveStream(const char* host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    // No service is passed, so the returned addresses carry port 0 until addressWithPort fills it
    // in.
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || list == nullptr) {
        if (list != nullptr) {
            freeaddrinfo(list);
        }
        return nullptr;
    }
    return list;
}

void addressWithPort(sockaddr_storage& target, const sockaddr* address, size_t length, int family,
                     uint16_t port) {
    target = sockaddr_storage{};
    std::memcpy(&target, address, length < sizeof target ? length : sizeof target);
    // Any family other than AF_INET is written as IPv6, so callers pass only those two.
    if (family == AF_INET) {
        reinterpret_cast<sockaddr_in*>(&target)->sin_port = htons(port);
    } else {
        reinterpret_cast<sockaddr_in6*>(&target)->sin6_port = htons(port);
    }
}

bool connectWithin(int fd, const sockaddr* target, size_t length, int wakeFd, int timeoutMs) {
    if (::connect(fd, target, static_cast<socklen_t>(length)) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
    // A wake alone leaves fds[0].revents at 0 and ends the attempt; if the socket is ready too,
    // its result counts.
    if (ready <= 0 || (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) == 0) {
        return false;
    }
    // A refused connect also makes the socket writable, so only SO_ERROR tells success from
    // failure.
    int error = 0;
    socklen_t errorLength = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0;
}

WriteResult writeWhole(int fd, const char* bytes, size_t length, int waitMs, size_t* written) {
    // Stays 0, meaning no deadline, so all threads can share it.
    static const std::atomic<int64_t> none{0};
    return writeWholeBy(fd, bytes, length, waitMs, none, -1, written);
}

int64_t steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {
// How long a full socket may be waited for now: waitMs, cut to what is left
// before the deadline; -1 once it has passed.
int waitWithin(int waitMs, int64_t deadline) {
    if (deadline == 0) {
        return waitMs;
    }
    const int64_t left = deadline - steadyMicros();
    if (left <= 0) {
        return -1;
    }
    // Rounded up: 1500 microseconds left gives 2 ms, and 1 gives 1 ms rather than a zero wait that
    // would time out early.
    const int64_t leftMs = (left + 999) / 1000;
    return leftMs < waitMs ? static_cast<int>(leftMs) : waitMs;
}
} // namespace

WriteResult writeWholeBy(int fd, const char* bytes, size_t length, int waitMs,
                         const std::atomic<int64_t>& deadline, int cutFd, size_t* written) {
    size_t sent = 0;
    WriteResult result = WriteResult::Done;
    while (sent < length) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(fd, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int64_t by = deadline.load();
            const int wait = waitWithin(waitMs, by);
            if (wait < 0) {
                result = WriteResult::TimedOut;
                break;
            }
            // Once a deadline is known the cut has told all it can.
            pollfd fds[2] = {{fd, POLLOUT, 0}, {cutFd, POLLIN, 0}};
            // cutFd is not drained here, so polling it after the deadline is known would return at
            // once and spin. The deadline must be stored before cutFd is raised, since the wake
            // leads to a fresh load.
            const int ready = poll(fds, by == 0 && cutFd >= 0 ? 2 : 1, wait);
            if (ready == 0) {
                result = WriteResult::TimedOut;
                break;
            }
            if (ready < 0 && errno != EINTR) {
                result = WriteResult::Failed;
                break;
            }
            continue;
        }
        result = WriteResult::Failed;
        break;
    }
    if (written != nullptr) {
        *written = sent;
    }
    return result;
}

int writeResultValue(size_t written) {
    if (written == 0) {
        return -1;
    }
    // Clamped because a size_t count may not fit the int result.
    return written > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(written);
}

WakeSignal::WakeSignal() : descriptor(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
    if (descriptor >= 0) {
        close(descriptor);
    }
}

// The eventfd adds up its writes, so several raises before a drain make one wake-up.
void WakeSignal::raise() {
    if (descriptor >= 0) {
        const uint64_t one = 1;
        (void)!write(descriptor, &one, sizeof one);
    }
}

void WakeSignal::drain() {
    if (descriptor >= 0) {
        // One read resets the whole count to zero; with nothing raised it returns at once, as the
        // descriptor is non-blocking.
        uint64_t drained = 0;
        (void)!read(descriptor, &drained, sizeof drained);
    }
}

void WakeSignal::pause(int socket, int milliseconds) {
    pollfd fds[2] = {{descriptor, POLLIN, 0}, {socket, POLLIN, 0}};
    // Data on the socket ends the pause but stays unread for the caller.
    if (poll(fds, socket >= 0 ? 2 : 1, milliseconds) > 0 && (fds[0].revents & POLLIN) != 0) {
        drain();
    }
}

} // namespace netio
