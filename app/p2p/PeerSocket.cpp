/*
 * Runs one UDP socket on a receive thread and lets other threads send through it. netProcess
 * drives the socket's life: it binds when descriptor is -1, waits for a datagram, passes it to
 * handle_receive, and closes after an error or a reopen request. While that thread runs,
 * disConnect and stop called elsewhere only shut the socket down, which wakes the loop to do the
 * closing. descriptorLock is held shared by sends and shutdowns and exclusively where descriptor
 * changes, so a descriptor in use is not closed.
 */
#include "app/p2p/PeerSocket.h"

#include "app/p2p/P2PPacket.h"
#include "engine/base/Clock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace p2p {

namespace {

// The thread entry: runs the loop of a running socket.
void* recvUDPData2(void* object) {
    auto* socket = static_cast<PeerSocket*>(object);
    if (socket != nullptr && socket->isRuning()) {
        socket->netProcess();
    }
    return nullptr;
}

} // namespace

bool Peer::init(uint32_t id, const std::string& address, int peerPort) {
    isLinked = false;
    isOffline = false;
    isPaused = false;
    peerId = id;
    ip = address;
    port = peerPort;
    activeTime = static_cast<time_t>(tess::Clock::wallNow().seconds);
    return true;
}

PeerSocket::PeerSocket() = default;

PeerSocket::~PeerSocket() {
    stop();
    closeSocket();
}

bool PeerSocket::init() {
    // Set before the thread starts, since recvUDPData2 and the loop both test it and would return
    // at once.
    running = true;
    if (detached) {
        // No system socket: the bind only names the port.
        if (socketInit()) {
            onBound();
        }
    } else {
        receiveThread = std::thread(recvUDPData2, this);
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::fflush(stdout);
    return true;
}

void PeerSocket::stop() {
    {
        // Cleared under pauseMutex so that pauseBeforeRetry cannot test the flag, miss the notify
        // and then sleep its whole pause.
        std::lock_guard<std::mutex> lock(pauseMutex);
        running = false;
    }
    pauseWake.notify_all();
    {
        // The shared hold keeps closeSocket out, so the number cannot be closed and reused before
        // the shutdown reaches it.
        std::shared_lock<std::shared_mutex> lock(descriptorLock);
        const int fd = descriptor;
        if (fd != -1) {
            ::shutdown(fd, SHUT_RDWR); // wakes a receive at once
        }
    }
    if (receiveThread.joinable()) {
        receiveThread.join();
    }
}

bool PeerSocket::onReceiveThread() const {
    return receiveThread.get_id() == std::this_thread::get_id();
}

bool PeerSocket::socketInit() {
    // Client type 2, for example, gives port 41529.
    const int port = kBasePort + clientType;
    if (detached) {
        localPort = port;
        return true;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    {
        // Stored before the options and the bind are tried, so a failure further down leaves it
        // set; netProcess then calls closeSocket.
        std::unique_lock<std::shared_mutex> lock(descriptorLock);
        descriptor = fd;
    }
    // Sends hold descriptorLock, so a send without a time limit could hold up the close. The
    // receive limit bounds a recvfrom that finds nothing after poll reported data.
    struct timeval timeout = {kSocketTimeoutSeconds, 0};
    (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const int on = 1;
    // sendUDPDataAny depends on this option: without it the system refuses a send to the broadcast
    // address.
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        return false;
    }
    localPort = port;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        std::perror("setsockopt");
        return false;
    }
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

void PeerSocket::closeSocket() {
    std::unique_lock<std::shared_mutex> lock(descriptorLock);
    const int fd = descriptor;
    if (fd != -1) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        descriptor = -1;
    }
}

void PeerSocket::disConnect() {
    if (detached) {
        // Rebinding a detached socket is immediate.
        if (running && socketInit()) {
            onBound();
        }
        return;
    }
    // With no receive thread to wait for, or on that thread itself, the close is direct; the
    // loop's next pass then finds -1 and binds again.
    if (!receiveThread.joinable() || onReceiveThread()) {
        closeSocket();
        return;
    }
    // Set before the shutdown, so the loop finds the request when the shutdown wakes it.
    reopenRequested = true;
    std::shared_lock<std::shared_mutex> lock(descriptorLock);
    const int fd = descriptor;
    if (fd != -1) {
        ::shutdown(fd, SHUT_RDWR);
    }
}

void PeerSocket::pauseBeforeRetry() {
    std::unique_lock<std::mutex> lock(pauseMutex);
    pauseWake.wait_for(lock, std::chrono::milliseconds(kRetryPauseMs), [this] { return !running; });
}

void PeerSocket::netProcess() {
    std::string buffer(kReceiveBufferSize, '\0');
    struct sockaddr_in sender = {};
    while (running) {
        if (descriptor == -1) {
            // Cleared before the bind, which reads the current client type and so answers earlier
            // requests. One that arrives during the bind stays set and is served at the end of the
            // pass.
            reopenRequested = false;
            if (!socketInit()) {
                pauseBeforeRetry();
                // socketInit may have failed with descriptor already stored; without the reset to
                // -1 the next pass would take that socket for a bound one.
                closeSocket();
                continue;
            }
            onBound();
        }
        onPass();
        struct pollfd wait = {descriptor, POLLIN, 0};
        const int ready = ::poll(&wait, 1, passWaitMs());
        if (ready > 0) {
            socklen_t senderLength = sizeof sender;
            const ssize_t received =
                ::recvfrom(descriptor, &buffer[0], kReceiveBufferSize, 0,
                           reinterpret_cast<sockaddr*>(&sender), &senderLength);
            if (received > 0) {
                char text[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
                handle_receive(buffer.substr(0, static_cast<size_t>(received)), text,
                               ntohs(sender.sin_port));
            } else if (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                closeSocket();
            }
            // Zero bytes: an empty datagram, or a shut-down socket (below).
        } else if (ready < 0 && errno != EINTR) {
            closeSocket();
        }
        // A shut-down socket makes poll return at once and recvfrom give zero bytes, which the
        // branches above do not treat as an error, so the close for a reopen happens here.
        if (reopenRequested) {
            reopenRequested = false;
            closeSocket();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPassPauseMs));
    }
    closeSocket();
}

bool PeerSocket::sendPacket(const std::string& packet, const std::string& address, int port) {
    // Tested before anything that needs a descriptor, so a detached socket can send.
    if (outlet) {
        return outlet(packet, address, port);
    }
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
        return false;
    }
    std::shared_lock<std::shared_mutex> lock(descriptorLock);
    const int fd = descriptor;
    if (fd == -1) {
        return false;
    }
    // True means that the system took the datagram, not that it arrived. MSG_NOSIGNAL makes a
    // failed send return an error instead of raising SIGPIPE.
    return ::sendto(fd, packet.data(), packet.size(), MSG_NOSIGNAL,
                    reinterpret_cast<sockaddr*>(&to), sizeof to) >= 0;
}

bool PeerSocket::sendUDPData(uint8_t type, uint32_t destination, const std::string& data) {
    // findPeer fills a copy, so tableLock is already released when the packet goes out and a table
    // change cannot alter the address midway.
    Peer peer;
    if (!findPeer(destination, &peer) || peer.ip.empty() || peer.port <= 0) {
        return false;
    }
    std::string packet = header(type, ownPeerId, destination);
    packet += data;
    return sendPacket(packet, peer.ip, peer.port);
}

bool PeerSocket::sendUDPData(uint8_t type, uint32_t destination, const std::string& data,
                             const std::string& address, int port) {
    if (address.empty()) {
        return false;
    }
    std::string packet = header(type, ownPeerId, destination);
    packet += data;
    return sendPacket(packet, address, port);
}

bool PeerSocket::sendUDPDataAny(uint8_t type, uint32_t destination, const std::string& data, int port) {
    std::string packet = header(type, ownPeerId, destination);
    packet += data;
    return sendPacket(packet, kBroadcastAddress, port);
}

void PeerSocket::handle_receive(std::string /*data*/, std::string /*address*/, int /*port*/) {}

void PeerSocket::registToServer() {}

bool PeerSocket::findPeer(uint32_t peerId, Peer* out) {
    AutoLinuxLock lock(&tableLock);
    auto found = peers.find(peerId);
    if (found == peers.end()) {
        return false;
    }
    // A null out makes this a plain test of whether the id is present.
    if (out != nullptr) {
        *out = found->second;
    }
    return true;
}

size_t PeerSocket::peerCount() {
    AutoLinuxLock lock(&tableLock);
    return peers.size();
}

} // namespace p2p
