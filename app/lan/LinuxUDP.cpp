#include "app/lan/LinuxUDP.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"
#include "app/lan/LanFrame.h"
#include "app/net/Session.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

constexpr const char* kAllNodesGroup = "FF02::1";

LinuxUDP::Hooks withDefaults(LinuxUDP::Hooks hooks) {
    if (!hooks.receive) {
        hooks.receive = [](uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                           const std::string& address) {
            AccountData::getInstance()->recvUDPData(cmd, type, crypto, payload, address);
        };
    }
    if (!hooks.wantIpv6) {
        hooks.wantIpv6 = [] { return netlink::session().isIpv6(); };
    }
    if (!hooks.privateKey) {
        hooks.privateKey = [] { return QelUtils::UserGetStringForKey("privateKey"); };
    }
    return hooks;
}

// Interfaces that are up, can multicast and carry an IPv6 link-local
// address, by index, each once.
std::vector<unsigned> linkLocalInterfaces() {
    std::vector<unsigned> indexes;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return indexes;
    }
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET6) {
            continue;
        }
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_MULTICAST) == 0 || (flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
        if (!IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr)) {
            continue;
        }
        const unsigned index = if_nametoindex(entry->ifa_name);
        if (index != 0 && std::find(indexes.begin(), indexes.end(), index) == indexes.end()) {
            indexes.push_back(index);
        }
    }
    freeifaddrs(list);
    return indexes;
}

void setReceiveTimeout(int fd) {
    timeval timeout{LinuxUDP::kReceiveTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

} // namespace

LinuxUDP::LinuxUDP() : LinuxUDP(Hooks{}) {}

LinuxUDP::LinuxUDP(Hooks given) : hooks(withDefaults(std::move(given))) {}

LinuxUDP::~LinuxUDP() {
    m_isRunning = false;
    wake.raise();
    if (m_recvThread.joinable()) {
        m_recvThread.join();
    }
    closeSockets();
}

bool LinuxUDP::init() {
    if (m_recvThread.joinable()) {
        return true;
    }
    m_isRunning = true;
    m_recvThread = std::thread([this] { netProcess(); });
    setvbuf(stdout, nullptr, _IONBF, 0);
    fflush(stdout);
    return true;
}

void LinuxUDP::disConnect() {
    tess::log("LinuxUDP::disConnect");
    if (std::this_thread::get_id() == receiveThreadId.load()) {
        closeSockets();
        return;
    }
    // The receive thread owns the sockets: it closes them at once and
    // opens them again in the family the link uses then.
    reopenRequested = true;
    wake.raise();
}

void LinuxUDP::closeSockets() {
    AutoLinuxLock lock(&m_socketLock);
    for (std::atomic<int>* socketField : {&m_socket, &m_sendSocket6}) {
        const int fd = socketField->exchange(-1);
        if (fd != -1) {
            shutdown(fd, SHUT_RDWR);
            close(fd);
        }
    }
    m_groupInterfaces.clear();
}

std::vector<unsigned> LinuxUDP::ipv6Interfaces() {
    AutoLinuxLock lock(&m_socketLock);
    return m_groupInterfaces;
}

bool LinuxUDP::socketInit() { return hooks.wantIpv6() ? ipv6UdpInit() : ipv4UdpInit(); }

bool LinuxUDP::ipv4UdpInit() {
    AutoLinuxLock lock(&m_socketLock);
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        tess::logToStdout("socket end\n");
        return false;
    }
    m_socket = fd;
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        tess::log("set socket error...");
        return false;
    }
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        perror("setsockopt SO_REUSEADDR");
        return false;
    }
    setReceiveTimeout(fd);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(lanframe::kPort);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        tess::log("bind error...");
        return false;
    }
    m_isIpv6 = false;
    return true;
}

bool LinuxUDP::ipv6UdpInit() {
    AutoLinuxLock lock(&m_socketLock);
    const int fd = socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
    tess::logToStdout("socket end\n");
    if (fd < 0) {
        return false;
    }
    m_socket = fd;
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        return false;
    }
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    setReceiveTimeout(fd);
    sockaddr_in6 local{};
    local.sin6_family = AF_INET6;
    local.sin6_addr = in6addr_any;
    local.sin6_port = htons(lanframe::kPort);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        tess::log("bind error...");
        return false;
    }
    tess::logToStdout("Joining IPv6 multicast group...\n");
    m_groupInterfaces = linkLocalInterfaces();
    for (unsigned index : m_groupInterfaces) {
        ipv6_mreq membership{};
        inet_pton(AF_INET6, kAllNodesGroup, &membership.ipv6mr_multiaddr);
        membership.ipv6mr_interface = index;
        setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &membership, sizeof membership); // may be joined already
    }
    const int sendFd = socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
    m_sendSocket6 = sendFd;
    const int hops = kMulticastHops;
    if (sendFd >= 0 && setsockopt(sendFd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops) != 0) {
        fprintf(stderr, "setsockopt:\n");
    }
    m_isIpv6 = true;
    return true;
}

void LinuxUDP::netProcess() {
    receiveThreadId = std::this_thread::get_id();
    std::vector<char> buffer(lanframe::kDatagramSize);
    while (m_isRunning) {
        if (reopenRequested.exchange(false)) {
            closeSockets();
        }
        if (m_socket == -1 && !socketInit()) {
            disConnect();
            pollfd pause{wake.fd(), POLLIN, 0};
            poll(&pause, 1, kReopenPauseMs);
            wake.drain();
            continue;
        }
        receiveOne(buffer.data(), buffer.size());
        usleep(kPassPauseMs * 1000);
    }
}

void LinuxUDP::receiveOne(char* buffer, size_t size) {
    const int fd = m_socket;
    pollfd waits[2] = {{fd, POLLIN, 0}, {wake.fd(), POLLIN, 0}};
    const int ready = poll(waits, 2, kReceiveTimeoutSeconds * 1000);
    if (waits[1].revents != 0) {
        wake.drain();
    }
    if (ready <= 0 || (waits[0].revents & (POLLIN | POLLERR)) == 0) {
        return; // quiet for 5 s, or woken to stop or reopen
    }
    sockaddr_storage source{};
    socklen_t sourceLength = sizeof source;
    const ssize_t n = recvfrom(fd, buffer, size, 0, reinterpret_cast<sockaddr*>(&source), &sourceLength);
    if (n < 1) {
        if (errno != EAGAIN && errno != EINTR) {
            disConnect();
        }
        return;
    }
    char text[INET6_ADDRSTRLEN] = "";
    if (source.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&source)->sin_addr, text, sizeof text);
    } else if (source.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&source)->sin6_addr, text, sizeof text);
    }
    const std::string address = text;
    lanframe::forEachFrame(buffer, static_cast<size_t>(n), [&](const lanframe::Frame& frame) {
        if (frame.crypto == lanframe::kCryptoRsa) {
            const std::string plain = DecodeRSAData(hooks.privateKey(), frame.payload, lanframe::kRsaBlockLength);
            hooks.receive(frame.command, frame.type, frame.crypto, plain, address);
        } else {
            hooks.receive(frame.command, frame.type, frame.crypto, frame.payload, address);
        }
    });
}

bool LinuxUDP::sendToAll(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload) {
    return sendBuilt(lanframe::buildFrame(cmd, type, crypto, payload), nullptr);
}

bool LinuxUDP::sendTo(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                      const std::string& destination) {
    return sendBuilt(lanframe::buildFrame(cmd, type, crypto, payload), &destination);
}

bool LinuxUDP::sendBuilt(const std::string& frame, const std::string* destination) {
    AutoLinuxLock lock(&m_socketLock);
    bool sent = false;
    if (m_isIpv6) {
        const int fd = m_sendSocket6;
        if (fd == -1) {
            return false;
        }
        for (unsigned index : m_groupInterfaces) {
            sockaddr_in6 group{};
            group.sin6_family = AF_INET6;
            group.sin6_port = htons(lanframe::kPort);
            inet_pton(AF_INET6, kAllNodesGroup, &group.sin6_addr);
            group.sin6_scope_id = index;
            sent = sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group) >= 0 ||
                   sent;
        }
    } else {
        const int fd = m_socket;
        if (fd == -1) {
            return false;
        }
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(lanframe::kPort);
        target.sin_addr.s_addr = destination == nullptr ? htonl(INADDR_BROADCAST) : inet_addr(destination->c_str());
        sent = sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target) >= 0;
    }
    if (!sent) {
        perror("send error");
        return false;
    }
    tess::log("ok ");
    return true;
}
