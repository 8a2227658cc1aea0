// WS-Discovery: the Probe sent to the multicast group and the unicast
// answers read into a list of cameras.
#include "app/onvif/ONVIFDiscovery.h"
#include "app/onvif/ONVIFEnvelopes.h"
#include "app/onvif/ONVIFHelper.h"
#include "app/onvif/ONVIFText.h"

#include "engine/base/Log.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

namespace {

constexpr const char* kDiscoveryGroup = "239.255.255.250";
constexpr const char* kDiscoveryPort = "3702";
constexpr const char* kDefaultCameraPort = "80";
constexpr const char* kAddressScheme = "http://";
constexpr int kSendsPerSearch = 2;
constexpr int kReceiveTimeoutSeconds = 2;
constexpr int kMissesThatEndTheSearch = 4;
// However chatty the network, a search ends after this long.
constexpr std::chrono::seconds kSearchDeadline{10};
// A longer datagram is cut to this many bytes.
constexpr size_t kReceiveBufferBytes = 10240;

std::string errorText(int error) {
    return std::generic_category().message(error);
}

// Closes the socket on every way out.
struct SocketCloser {
    int fd;
    ~SocketCloser() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

std::vector<ONVIFUtil::CameraAddress> probe(const char* templateText, bool logMessage) {
    const std::string message =
        onvif::fillPlaceholders(templateText, {{"[MessageID]", "urn:uuid:" + ONVIFUtil::getUUID()}});
    if (logMessage) {
        tess::log("actionProbeStr %s\n", message.c_str());
    }
    return ONVIFUtil::multicastExcuteAction(kDiscoveryGroup, kDiscoveryPort, message);
}

} // namespace

namespace onvif {

DiscoveryReply readDiscoveryReply(const std::string& reply, const std::string& sourceAddress,
                                  const std::string& messageId, std::vector<ONVIFUtil::CameraAddress>& cameras) {
    const size_t addresses = reply.find("XAddrs");
    if (addresses == std::string::npos) {
        return DiscoveryReply::Unreadable;
    }
    const size_t scheme = reply.find(kAddressScheme, addresses);
    if (scheme == std::string::npos) {
        return DiscoveryReply::Unreadable;
    }
    const size_t hostStart = scheme + std::char_traits<char>::length(kAddressScheme);
    const size_t slash = reply.find('/', hostStart);
    if (slash == std::string::npos) {
        return DiscoveryReply::Unreadable;
    }
    const size_t end = reply.find("</", slash);
    if (end == std::string::npos) {
        return DiscoveryReply::Unreadable;
    }
    const std::string hostPort = reply.substr(hostStart, slash - hostStart);
    std::string path = reply.substr(slash, end - slash);
    // Of several addresses in one XAddrs only the first is used.
    const size_t space = path.find(' ');
    if (space != std::string::npos) {
        path.erase(space);
    }
    ONVIFUtil::CameraAddress camera;
    const size_t colon = hostPort.find(':');
    if (colon != std::string::npos) {
        camera.address = hostPort.substr(0, colon);
        camera.port = hostPort.substr(colon + 1);
    } else {
        camera.address = hostPort;
        camera.port = kDefaultCameraPort;
    }
    camera.serviceUrl = path;

    const std::vector<ONVIFUtil::XMLElement> relatesTo = findElements(reply, "RelatesTo");
    if (relatesTo.empty() || messageId.empty() || relatesTo.front().value != messageId) {
        return DiscoveryReply::NotOurs;
    }
    if (camera.address != sourceAddress) {
        return DiscoveryReply::ForgedSender;
    }
    for (const ONVIFUtil::CameraAddress& known : cameras) {
        if (known.address == camera.address) {
            return DiscoveryReply::Known;
        }
    }
    tess::log("found camera - address: %s, port: %s, service url: %s", camera.address.c_str(), camera.port.c_str(),
              camera.serviceUrl.c_str());
    cameras.push_back(std::move(camera));
    return DiscoveryReply::Added;
}

} // namespace onvif

std::vector<ONVIFUtil::CameraAddress> ONVIFUtil::multicastExcuteAction(std::string group, std::string port,
                                                                       std::string message) {
    std::vector<CameraAddress> cameras;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return cameras;
    }
    SocketCloser closer{fd};

    ip_mreq membership = {};
    if (inet_pton(AF_INET, group.c_str(), &membership.imr_multiaddr) != 1) {
        tess::log("multicastExcuteAction err1 : %s", errorText(EINVAL).c_str());
        return cameras;
    }
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
        tess::log("multicastExcuteAction err1 : %s", errorText(errno).c_str());
        return cameras;
    }
    timeval timeout = {};
    timeout.tv_sec = kReceiveTimeoutSeconds;
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        tess::log("multicastExcuteAction err2 : %s", errorText(errno).c_str());
        return cameras;
    }

    sockaddr_in destination = {};
    destination.sin_family = AF_INET;
    destination.sin_addr = membership.imr_multiaddr;
    destination.sin_port = htons(static_cast<uint16_t>(atoi(port.c_str())));
    ssize_t sent = 0;
    for (int copy = 0; copy < kSendsPerSearch; ++copy) {
        sent = sendto(fd, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&destination),
                      sizeof destination);
    }
    if (sent < 0) {
        tess::log("multicastExcuteAction err3 : %s", errorText(errno).c_str());
        return cameras;
    }

    // Our probe's id, which every answer must name in its RelatesTo.
    const std::vector<XMLElement> ids = onvif::findElements(message, "MessageID");
    const std::string messageId = ids.empty() ? "" : ids.front().value;
    const auto deadline = std::chrono::steady_clock::now() + kSearchDeadline;
    char buffer[kReceiveBufferBytes];
    int misses = 0;
    while (misses < kMissesThatEndTheSearch) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd readable = {fd, POLLIN, 0};
        const int wait = static_cast<int>(std::min<int64_t>(left.count(), kReceiveTimeoutSeconds * 1000));
        if (poll(&readable, 1, wait) <= 0) {
            ++misses;
            continue;
        }
        sockaddr_in from = {};
        socklen_t fromLength = sizeof from;
        const ssize_t received =
            recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0) {
            ++misses;
            continue;
        }
        const std::string reply(buffer, static_cast<size_t>(received));
        tess::log("onvif discovery respone:[%s]", onvif::redactForLog(reply).c_str());
        char sender[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, sender, sizeof sender);
        const onvif::DiscoveryReply outcome = onvif::readDiscoveryReply(reply, sender, messageId, cameras);
        if (outcome == onvif::DiscoveryReply::NotOurs) {
            tess::log("onvif discovery: an answer to another probe from %s ignored", sender);
        } else if (outcome == onvif::DiscoveryReply::ForgedSender) {
            tess::log("onvif discovery: an answer from %s naming another host ignored", sender);
        }
    }
    return cameras;
}

std::vector<ONVIFUtil::CameraAddress> ONVIFHelper::search() {
    return probe(onvif::envelope::actionProbeFmtStr, true);
}

std::vector<ONVIFUtil::CameraAddress> ONVIFHelper::search2() {
    return probe(onvif::envelope::actionProbeFmtStr2, false);
}
