// Network address helpers.
#include "app/common/QelUtils.h"

#include "app/common/Globals.h"
#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Small IPv4 helpers that resolve this machine's host name, cut or test address texts, and give
// SRCADDRID as bytes. They do not depend on one another, and the lookup may block while the name
// is resolved.
constexpr size_t hostNameBytes = 128;
} // namespace

std::string QelUtils::getHostIp() {
    char hostName[hostNameBytes] = {0};
    // One byte less than the buffer is offered, so the zero from the initializer still ends a name
    // that was cut.
    if (gethostname(hostName, sizeof hostName - 1) != 0) {
        return "";
    }
    // The thread-safe lookup in place of the process-wide one.
    addrinfo hints{};
    // Limits the results to IPv4, which is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName, nullptr, &hints, &found) != 0 || found == nullptr) {
        return "";
    }
    tess::log("hostname: %s/naddress list: ",
              found->ai_canonname != nullptr ? found->ai_canonname : hostName);
    std::string address;
    char text[hostNameBytes] = {0};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (found->ai_addr != nullptr && inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) {
        address = text;
    }
    // The address has been copied out as text by now; nothing may use the list after this.
    freeaddrinfo(found);
    return address;
}

std::string QelUtils::getHostIPNetWorkID(std::string address) {
    const size_t lastDot = address.rfind('.');
    if (lastDot == std::string::npos) {
        return "";
    }
    return address.substr(0, lastDot);
}

bool QelUtils::checkInternalIP(std::string address) {
    const std::vector<std::string> parts = split(address, ".");
    if (parts.size() != 4) {
        return false;
    }
    return parts[0] == "10" || (parts[0] == "172" && parts[1] == "16") ||
           (parts[0] == "192" && parts[1] == "168");
}

std::string QelUtils::getMacAddr() {
    std::string bytes;
    // A single load, so all four bytes come from one value: 0x01020304 becomes 04 03 02 01.
    tess::bytes::appendU32LE(bytes, SRCADDRID.load());
    return bytes;
}
