#include "app/lan/LanTcpConnection.h"

#include "engine/base/Log.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace lan {

LanTcpConnection::LanTcpConnection() = default;

LanTcpConnection::~LanTcpConnection() { stopWorker(); }

bool LanTcpConnection::onWorker() const { return std::this_thread::get_id() == workerId.load(); }

void LanTcpConnection::startWorker() {
    if (m_recvThread.joinable()) {
        return;
    }
    m_isRunning = true;
    m_recvThread = std::thread([this] { workerLoop(); });
}

void LanTcpConnection::stopWorker() {
    m_isRunning = false;
    m_stopRequested = true;
    Disconnect();
    wake.raise();
    if (m_recvThread.joinable()) {
        m_recvThread.join();
    }
    closeSocket();
}

void LanTcpConnection::workerLoop() {
    workerId = std::this_thread::get_id();
    while (m_isRunning) {
        closeIfDisconnected();
        if (!NetProcess() && m_isRunning) {
            pause(kIdlePauseMs);
        }
    }
}

void LanTcpConnection::pause(int milliseconds) {
    pollfd wait{wake.fd(), POLLIN, 0};
    poll(&wait, 1, milliseconds);
}

int LanTcpConnection::GetConnectState() {
    AutoLinuxLock lock(&m_stateLock);
    return m_nConnectState;
}

void LanTcpConnection::Disconnect() {
    const bool fromOwner = !onWorker();
    if (fromOwner) {
        m_stopRequested = true;
    }
    AutoLinuxLock lock(&m_stateLock);
    const int fd = m_socket;
    if (m_nConnectState == kDisconnected || fd == -1) {
        return;
    }
    shutdown(fd, SHUT_RDWR);
    m_nConnectState = kDisconnected;
    if (fromOwner) {
        wake.raise(); // a connect under way gives up at once
    } else {
        close(fd);
        m_socket = -1;
    }
}

void LanTcpConnection::closeSocket() {
    AutoLinuxLock sendLock(&m_sendLock);
    AutoLinuxLock lock(&m_stateLock);
    const int fd = m_socket.exchange(-1);
    if (fd != -1) {
        close(fd);
        if (m_nConnectState != kNeverConnected) {
            m_nConnectState = kDisconnected;
        }
    }
}

void LanTcpConnection::closeIfDisconnected() {
    if (m_socket != -1 && GetConnectState() == kDisconnected) {
        closeSocket();
    }
}

void LanTcpConnection::Send(const char* data, unsigned int length) {
    AutoLinuxLock lock(&m_sendLock);
    const int fd = m_socket;
    if (fd == -1 || data == nullptr) {
        return;
    }
    size_t written = 0;
    (void)netio::writeWhole(fd, data, length, kSendWaitMs, &written);
}

bool LanTcpConnection::connectOne(int family, const void* address, size_t length, unsigned int port,
                                  const char* failure) {
    if (m_stopRequested) {
        return false;
    }
    closeSocket();
    const int fd = socket(family, SOCK_STREAM, 0);
    if (fd < 0) {
        tess::log("%s", failure);
        return false;
    }
    netio::prepareSocket(fd, kReceiveBufferSize, kSendBufferSize);
    {
        AutoLinuxLock lock(&m_stateLock);
        m_socket = fd;
        m_nConnectState = kConnecting;
    }
    sockaddr_storage target{};
    netio::addressWithPort(target, static_cast<const sockaddr*>(address), length, family,
                           static_cast<uint16_t>(port));
    const bool connected = !m_stopRequested &&
                           netio::connectWithin(fd, reinterpret_cast<const sockaddr*>(&target), length, wake.fd(),
                                                kConnectTimeoutMs);
    {
        AutoLinuxLock lock(&m_stateLock);
        if (connected && m_nConnectState == kConnecting) {
            m_nConnectState = kConnected;
            return true;
        }
    }
    tess::log("%s", failure);
    Disconnect();
    closeSocket();
    return false;
}

bool LanTcpConnection::ConnectIpv4(void* address, unsigned int port) {
    return connectOne(AF_INET, address, sizeof(sockaddr_in), port, "ConnectIpv4 connect error");
}

bool LanTcpConnection::ConnectIpv6(void* address, unsigned int port) {
    return connectOne(AF_INET6, address, sizeof(sockaddr_in6), port, "ConnectIpv6 connect error");
}

bool LanTcpConnection::Connect(unsigned int ip, unsigned int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ip;
    return connectOne(AF_INET, &address, sizeof address, port, "Connect connect error");
}

bool LanTcpConnection::Connect(const char* host, unsigned int port) {
    closeSocket();
    addrinfo* list = netio::resolveStream(host);
    if (list == nullptr) {
        tess::log("getaddrinfo != 0");
        return Connect(static_cast<unsigned int>(inet_addr(host)), port);
    }
    bool connected = false;
    for (addrinfo* entry = list; entry != nullptr && !connected && !m_stopRequested; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            connected = ConnectIpv4(entry->ai_addr, port);
        } else if (entry->ai_family == AF_INET6) {
            connected = ConnectIpv6(entry->ai_addr, port);
        }
    }
    freeaddrinfo(list);
    return connected;
}

bool LanTcpConnection::NetProcess() {
    const bool wasConnected = GetConnectState() == kConnected;
    const int n = __ReadPack(readBuffer.data(), static_cast<int>(readBuffer.size()));
    if (n <= 0) {
        return !wasConnected && GetConnectState() == kConnected;
    }
    onBytes(readBuffer.data(), static_cast<size_t>(n));
    return true;
}

int LanTcpConnection::__ReadPack(void* buffer, int size) {
    if (GetConnectState() == kConnected) {
        const int n = receive(buffer, size);
        return n == kNothingRead ? 0 : n;
    }
    if (!m_stopRequested) {
        connectAttempt();
    }
    return 0;
}

int LanTcpConnection::receive(void* buffer, int size) {
    const int fd = m_socket;
    if (fd == -1) {
        return kNothingRead;
    }
    // Read first and wait only when nothing is there: a live stream mostly
    // has bytes waiting, and the wait would cost a second call per read.
    ssize_t n = recv(fd, buffer, static_cast<size_t>(size), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd waits[2] = {{fd, POLLIN, 0}, {wake.fd(), POLLIN, 0}};
        if (poll(waits, 2, -1) < 0 || (waits[0].revents & (POLLIN | POLLERR | POLLHUP)) == 0) {
            return kNothingRead;
        }
        n = recv(fd, buffer, static_cast<size_t>(size), 0);
    }
    if (n > 0) {
        return static_cast<int>(n);
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return kNothingRead;
    }
    tess::log("nErr < 0 : %d", static_cast<int>(n));
    // What follows a lost connection is queued before the link reads as
    // disconnected, so whoever sees it disconnected finds that already done.
    if (!m_stopRequested) {
        onConnectionLost();
    }
    Disconnect();
    return static_cast<int>(n);
}

} // namespace lan
