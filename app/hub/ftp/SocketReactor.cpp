/*
 * Runs the sockets of a server on one worker thread, which polls the listening sockets first and
 * then the accepted ones, pass after pass. Callbacks are kept per descriptor in tables with a
 * mutex each; the loop looks one up and calls it after releasing the mutex, except the send
 * callback, which runs under m_sendLock. An accepted connection is listed in m_connected before
 * the new-connection callback hears of it. A close or error event just calls back: the descriptor
 * stays open and polled until clearConnectedSocket or shutdown.
 */
#include "app/hub/ftp/SocketReactor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace hub {

namespace {

constexpr int kPollMs = 200;
// Connected sockets are polled for POLLOUT too, which is nearly always ready, so that poll seldom
// waits; this pause keeps a quiet loop from spinning.
constexpr auto kPause = std::chrono::milliseconds(100);
// At most this much is read from one socket in one pass, so a peer that
// sends without pause gets its turn like every other.
constexpr size_t kReadPiece = 64 * 1024;

} // namespace

SocketDelegate::~SocketDelegate() = default;

// Does nothing while a worker exists. m_running is set before the thread starts because doPoll
// tests it first and would return at once. The thread's own stop flag is ignored, so m_running
// alone ends the loop.
void SocketDelegate::start() {
    if (m_worker.joinable()) {
        return;
    }
    m_running = true;
    m_worker.start([this](const std::atomic<bool>&) { doPoll(); });
}

// Joins the worker before emptying the tables, so the loop cannot call back into half-cleared
// state. The sockets are closed without their close callbacks being called. Each lock is released
// before the next is taken, so no lock order arises here.
void SocketDelegate::shutdown() {
    if (m_worker.joinable()) {
        m_running = false;
        // The loop sees the flag only between passes: up to 200 ms in each of the two polls and
        // 100 ms of pause, so about half a second plus the time the callbacks take.
        m_worker.join();
    }
    {
        std::lock_guard<std::mutex> hold(m_newConnectionLock);
        for (const auto& entry : m_newConnection) {
            close(entry.first);
        }
        m_newConnection.clear();
    }
    {
        std::lock_guard<std::mutex> hold(m_connectedLock);
        for (int fd : m_connected) {
            close(fd);
        }
        m_connected.clear();
    }
    {
        std::lock_guard<std::mutex> hold(m_connectLock);
        m_connect.clear();
    }
    {
        std::lock_guard<std::mutex> hold(m_sendLock);
        m_send.clear();
        m_unsent.clear();
    }
    {
        std::lock_guard<std::mutex> hold(m_recvLock);
        m_recv.clear();
    }
    {
        std::lock_guard<std::mutex> hold(m_errorLock);
        m_error.clear();
    }
    {
        std::lock_guard<std::mutex> hold(m_closeLock);
        m_close.clear();
    }
    {
        std::lock_guard<std::mutex> hold(m_heldLock);
        m_held.clear();
    }
}

// Closes the descriptor when it fails, so a caller must not close it again.
int SocketDelegate::setNonblock(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        close(fd);
        return -1;
    }
    return 0;
}

// Returns a non-blocking descriptor the caller owns, or -1 with nothing left open. The address
// must be numeric, since inet_pton resolves no names; port 0 lets the system choose when
// listening. For an outgoing socket EINPROGRESS counts as success: the connection may still be
// under way on return.
int SocketDelegate::createNewUnicastStreamSocket(std::string address, int port, SocketVersion version, bool listen) {
    if ((version != IPV4 && version != IPV6) || port < 0 || port > 65535) {
        return -1;
    }
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (version == IPV4) {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(static_cast<uint16_t>(port));
        if (inet_pton(AF_INET, address.c_str(), &in->sin_addr) != 1) {
            return -1;
        }
        length = sizeof(sockaddr_in);
    } else {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<uint16_t>(port));
        if (inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr) != 1) {
            return -1;
        }
        length = sizeof(sockaddr_in6);
    }
    const int fd = socket(version == IPV4 ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || setNonblock(fd) != 0) {
        return -1;
    }
    const sockaddr* target = reinterpret_cast<const sockaddr*>(&storage);
    if (listen) {
        // Connections this side closed wait out TIME_WAIT on the port; a
        // restarted receiver takes its port back at once.
        const int reuse = 1;
        // The parameter named listen hides the library function, hence the :: on the call.
        if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) != 0 || bind(fd, target, length) != 0 ||
            ::listen(fd, 5) != 0) {
            close(fd);
            return -1;
        }
    } else if (connect(fd, target, length) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// The table filled here is also the list of listening sockets that doPollListenSocket polls.
void SocketDelegate::setnewConnectionCallback(int fd, NewConnectionCallback callback) {
    add(m_newConnectionLock, m_newConnection, fd, std::move(callback));
}
void SocketDelegate::setConnectCallback(int fd, SocketCallback callback) {
    add(m_connectLock, m_connect, fd, std::move(callback));
}
void SocketDelegate::setSendCallback(int fd, DataCallback callback) { add(m_sendLock, m_send, fd, std::move(callback)); }
void SocketDelegate::setRecvCallback(int fd, DataCallback callback) { add(m_recvLock, m_recv, fd, std::move(callback)); }
void SocketDelegate::setCloseCallback(int fd, SocketCallback callback) {
    add(m_closeLock, m_close, fd, std::move(callback));
}
void SocketDelegate::setErrCallback(int fd, SocketCallback callback) { add(m_errorLock, m_error, fd, std::move(callback)); }

void SocketDelegate::clearListenSocket(int fd) {
    {
        std::lock_guard<std::mutex> hold(m_newConnectionLock);
        m_newConnection.erase(fd);
    }
    {
        std::lock_guard<std::mutex> hold(m_errorLock);
        m_error.erase(fd);
    }
    // Closed last: the system may reuse the number at once, and erasing afterwards could remove a
    // new socket's entries.
    close(fd);
}

// Takes effect when the next pass builds its poll list. A hold set from another thread may
// therefore still be followed by one piece of input from the pass under way.
void SocketDelegate::holdInput(int fd, bool held) {
    std::lock_guard<std::mutex> hold(m_heldLock);
    if (held) {
        m_held.insert(fd);
    } else {
        m_held.erase(fd);
    }
}

// Also drops replies not yet sent and any hold on the input, so a later socket with the same
// number inherits neither. It takes m_sendLock, which is not recursive, so a send callback must
// not call it.
void SocketDelegate::clearConnectedSocket(int fd) {
    {
        std::lock_guard<std::mutex> hold(m_connectedLock);
        m_connected.remove(fd);
    }
    holdInput(fd, false);
    {
        std::lock_guard<std::mutex> hold(m_sendLock);
        m_send.erase(fd);
        m_unsent.erase(fd);
    }
    {
        std::lock_guard<std::mutex> hold(m_recvLock);
        m_recv.erase(fd);
    }
    {
        std::lock_guard<std::mutex> hold(m_errorLock);
        m_error.erase(fd);
    }
    {
        std::lock_guard<std::mutex> hold(m_closeLock);
        m_close.erase(fd);
    }
    {
        std::lock_guard<std::mutex> hold(m_connectLock);
        m_connect.erase(fd);
    }
    close(fd);
}

int SocketDelegate::doPoll() {
    while (m_running) {
        doPollListenSocket();
        // Cleared only after the listen poll has used the previous pass's value: with input
        // flowing that poll has timeout 0, otherwise up to 200 ms. Cleared earlier, every pass of
        // an upload could wait the full time.
        m_inputLeft = false;
        doPollConnectedSocket();
        if (!m_inputLeft) {
            std::this_thread::sleep_for(kPause);
        }
    }
    return 0;
}

int SocketDelegate::doPollListenSocket() {
    std::vector<pollfd> entries;
    {
        // Copied under the lock, which is released before polling, so callbacks can add or clear
        // listening sockets.
        std::lock_guard<std::mutex> hold(m_newConnectionLock);
        for (const auto& entry : m_newConnection) {
            entries.push_back({entry.first, POLLIN, 0});
        }
    }
    // A socket left with unread input is served again at once.
    if (poll(entries.data(), entries.size(), m_inputLeft ? 0 : kPollMs) <= 0) {
        return -1;
    }
    for (const pollfd& entry : entries) {
        if (entry.revents & POLLERR) {
            if (SocketCallback onError = find(m_errorLock, m_error, entry.fd)) {
                onError(entry.fd);
            }
            continue;
        }
        // A socket cleared since the snapshot is not touched: its number may
        // already name another socket.
        if (!(entry.revents & POLLIN) || !find(m_newConnectionLock, m_newConnection, entry.fd)) {
            continue;
        }
        // Takes one connection per listening socket and pass; others stay in the backlog and make
        // the next poll ready again. The accepted socket does not inherit O_NONBLOCK on Linux,
        // which is why reads and sends pass MSG_DONTWAIT.
        const int accepted = accept4(entry.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0) {
            continue;
        }
        bool listed = false;
        {
            std::lock_guard<std::mutex> hold(m_connectedLock);
            // Connections from all listening sockets share this limit.
            if (m_connected.size() < kMaxConnections) {
                m_connected.push_back(accepted);
                listed = true;
            }
        }
        if (!listed) {
            close(accepted); // over the limit: not served
            continue;
        }
        if (NewConnectionCallback onNew = find(m_newConnectionLock, m_newConnection, entry.fd)) {
            onNew(entry.fd, accepted);
        }
    }
    return 0;
}

// Under m_sendLock: sends what it can; the rest stays for the next pass.
void SocketDelegate::sendPending(int fd, std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break; // full (EAGAIN) or failing: a later pass shows which
        }
    }
    // If 4096 of 10000 bytes went out, 5904 remain, and the send callback is not asked again until
    // they are gone.
    bytes.erase(0, sent);
}

int SocketDelegate::doPollConnectedSocket() {
    std::vector<pollfd> entries;
    {
        std::lock_guard<std::mutex> hold(m_connectedLock);
        for (int fd : m_connected) {
            entries.push_back({fd, POLLIN | POLLOUT, 0});
        }
    }
    {
        std::lock_guard<std::mutex> hold(m_heldLock);
        for (pollfd& entry : entries) {
            if (m_held.count(entry.fd)) {
                // Without POLLIN the bytes stay in the kernel, and TCP in time slows the sender.
                // POLLERR and POLLHUP are reported even when not requested, but a peer's orderly
                // end, seen as a read of 0 bytes, waits until the hold is lifted.
                entry.events = POLLOUT;
            }
        }
    }
    if (poll(entries.data(), entries.size(), kPollMs) <= 0) {
        return -1;
    }
    for (const pollfd& entry : entries) {
        const int fd = entry.fd;
        if (entry.revents & POLLERR) {
            if (SocketCallback onError = find(m_errorLock, m_error, fd)) {
                onError(fd);
            }
            continue;
        }
        // The first event without POLLERR counts as connected. The callback fires once, and
        // reading and sending begin with the next pass; a refused connection shows POLLERR and
        // goes to the error callback instead.
        if (SocketCallback onConnect = find(m_connectLock, m_connect, fd)) {
            onConnect(fd);
            std::lock_guard<std::mutex> hold(m_connectLock);
            m_connect.erase(fd);
            continue;
        }
        if (entry.revents & POLLIN) {
            if (DataCallback onData = find(m_recvLock, m_recv, fd)) {
                std::string received(kReadPiece, '\0');
                ssize_t n;
                do {
                    n = recv(fd, &received[0], kReadPiece, MSG_DONTWAIT);
                } while (n < 0 && errno == EINTR);
                // 0 bytes means the peer ended its stream. Read errors also go to the close
                // callback; EAGAIN just means nothing was there, and the socket is left as it is.
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    if (SocketCallback onClose = find(m_closeLock, m_close, fd)) {
                        onClose(fd);
                    }
                } else if (n > 0) {
                    m_inputLeft = true; // bytes flow: the next pass looks again at once
                    received.resize(static_cast<size_t>(n));
                    int length = static_cast<int>(n);
                    onData(fd, received, length);
                }
            }
        }
        if (entry.revents & POLLOUT) {
            // Held through the callback and the send, so clearConnectedSocket on another thread
            // waits here and cannot close the descriptor midway.
            std::lock_guard<std::mutex> hold(m_sendLock);
            auto it = m_send.find(fd);
            if (it != m_send.end()) {
                std::string& unsent = m_unsent[fd];
                if (unsent.empty()) {
                    std::string data;
                    int length = 0;
                    it->second(fd, data, length);
                    if (length > 0) {
                        // The smaller of the two lengths counts: a length of 10 with 4 bytes of
                        // data sends 4. A length of 0 means nothing to send, the usual answer on a
                        // quiet connection.
                        unsent = data.substr(0, std::min(static_cast<size_t>(length), data.size()));
                    }
                }
                sendPending(fd, unsent);
            }
        }
        if (entry.revents & POLLHUP) {
            // Looked up afresh: if the read above already led to a close callback that cleared the
            // socket, the table has no entry and no second call is made.
            if (SocketCallback onClose = find(m_closeLock, m_close, fd)) {
                onClose(fd);
            }
        }
    }
    return 0;
}

} // namespace hub
