// Gateway discovery and the one HTTP exchange every action uses.
#include "app/lan/UPnPPortMap.h"

#include "app/lan/UPnPText.h"
#include "app/net/SocketIo.h"
#include "engine/base/StdoutLog.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

int remainingMs(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void printError(const char* label, int error) { tess::logToStdout("%s%s\n", label, strerror(error)); }

// One socket for the scope of an exchange.
struct OwnedSocket {
    int fd;
    explicit OwnedSocket(int fd) : fd(fd) {}
    ~OwnedSocket() {
        if (fd >= 0) {
            close(fd);
        }
    }
    OwnedSocket(const OwnedSocket&) = delete;
    OwnedSocket& operator=(const OwnedSocket&) = delete;
};

} // namespace

int UPnPPortMap::init() { return GetRouterInfo(); }

int UPnPPortMap::GetRouterInfo() {
    OwnedSocket udp(socket(AF_INET, SOCK_DGRAM, 0));
    if (udp.fd < 0) {
        printError("err5 : ", errno);
        return -1;
    }
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(upnp::kSsdpPort);
    inet_pton(AF_INET, upnp::kSsdpGroup, &group.sin_addr);

    ip_mreq membership{};
    membership.imr_multiaddr = group.sin_addr;
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    int result = setsockopt(udp.fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
    if (result < 0) {
        printError("err5 : ", errno);
        return result;
    }
    const unsigned char ttl = upnp::kSsdpTtl;
    result = setsockopt(udp.fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    if (result < 0) {
        printError("err6 : ", errno);
        return result;
    }
    if (sendto(udp.fd, upnp::MSearchRequest, upnp::kMSearchRequestSize, 0, reinterpret_cast<sockaddr*>(&group),
               sizeof group) < 0) {
        printError("err7 : ", errno);
        return -1;
    }

    // The first trusted answer within the search's wait is used.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(waits.ssdpMs);
    upnp::Location location;
    for (;;) {
        pollfd wait{udp.fd, POLLIN, 0};
        const int ready = poll(&wait, 1, remainingMs(deadline));
        if (ready <= 0) {
            printError("err8 : ", ready == 0 ? ETIMEDOUT : errno);
            return -1;
        }
        std::vector<char> answer(upnp::kSsdpAnswerSize, '\0');
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t n = recvfrom(udp.fd, answer.data(), answer.size() - 1, 0, reinterpret_cast<sockaddr*>(&sender),
                                   &senderLength);
        if (n < 0) {
            printError("err8 : ", errno);
            return -1;
        }
        const std::string text(answer.data());
        tess::logToStdout("MSearchRespone : %s\n", text.c_str());
        char senderText[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &sender.sin_addr, senderText, sizeof senderText);
        if (!upnp::cutLocation(text, location)) {
            continue;
        }
        if (!upnp::trustedGateway(location.host, senderText)) {
            tess::logToStdout("error : an answer from %s naming %s is not used\n", senderText, location.host.c_str());
            continue;
        }
        break;
    }
    routerIP = location.host;
    routerPort = location.port;
    const std::string description = httpGet(routerIP, routerPort, location.path);
    if (!upnp::succeeded(description) || !upnp::findControlURL(description, controlURL)) {
        controlURL.clear();
        return -1;
    }
    return 0;
}

std::string UPnPPortMap::httpGet(std::string host, std::string port, std::string path) {
    std::string request = upnp::httpGetFmtStr;
    upnp::replaceFirst(request, "[PATH]", path);
    upnp::replaceFirst(request, "[HOST]", host + ":" + port);
    return exchange(host, port, request, Reading::UntilClosed).reply;
}

UPnPPortMap::Exchange UPnPPortMap::exchange(const std::string& ip, const std::string& port,
                                            const std::string& request, Reading reading) {
    Exchange result;
    OwnedSocket tcp(socket(AF_INET, SOCK_STREAM, 0));
    if (tcp.fd < 0) {
        result.writeError = errno;
        result.lastRead = -1;
        result.readError = errno;
        return result;
    }
    netio::prepareSocket(tcp.fd, static_cast<int>(upnp::kReadChunk) * 8, static_cast<int>(upnp::kReadChunk) * 8);
    sockaddr_in gateway{};
    gateway.sin_family = AF_INET;
    gateway.sin_port = htons(static_cast<uint16_t>(atoi(port.c_str())));
    const bool addressed = inet_pton(AF_INET, ip.c_str(), &gateway.sin_addr) == 1;
    errno = 0;
    const bool connected =
        addressed && netio::connectWithin(tcp.fd, reinterpret_cast<sockaddr*>(&gateway), sizeof gateway, -1,
                                          waits.connectMs);
    if (!connected) {
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(tcp.fd, SOL_SOCKET, SO_ERROR, &error, &length);
        result.writeError = !addressed ? EINVAL : (error != 0 ? error : (errno != 0 ? errno : ETIMEDOUT));
        result.lastRead = -1;
        result.readError = result.writeError;
        return result;
    }
    size_t written = 0;
    if (netio::writeWhole(tcp.fd, request.data(), request.size(), waits.answerMs, &written) ==
        netio::WriteResult::Done) {
        result.written = true;
    } else {
        result.writeError = errno != 0 ? errno : ETIMEDOUT;
    }
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(waits.answerMs);
    char chunk[upnp::kReadChunk];
    for (;;) {
        pollfd wait{tcp.fd, POLLIN, 0};
        const int ready = poll(&wait, 1, remainingMs(deadline));
        if (ready <= 0) {
            result.lastRead = -1;
            result.readError = ready == 0 ? ETIMEDOUT : errno;
            break;
        }
        const ssize_t n = recv(tcp.fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        result.lastRead = static_cast<int>(n);
        if (n <= 0) {
            result.readError = n < 0 ? errno : 0;
            break;
        }
        result.reply.append(chunk, static_cast<size_t>(n));
        if (reading == Reading::OneRead || result.reply.size() >= kMaxReplySize) {
            break;
        }
    }
    return result;
}
