#include "app/lan/UPnPText.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace upnp {

const char* const MSearchRequest = "M-SEARCH * HTTP/1.1\r\n"
                                   "HOST: 239.255.255.250:1900\r\n"
                                   "MAN: \"ssdp:discover\"\r\n"
                                   "MX: 30\r\n"
                                   "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n"
                                   "\r\n";

const char* const httpGetFmtStr = "GET [PATH] HTTP/1.1\r\nHOST: [HOST]\r\n\r\n";

const char* const WANNIPConnectionHeaderFmtStr =
    "POST [URL] HTTP/1.1\r\nHost: [HostIP]\r\nUser-Agent: UPnP/1.1\r\nContent-Length: [ContentLength]\r\n"
    "Content-Type: text/xml\r\nSOAPAction: \"[Action]\"\r\nConnection: Close\r\nCache-Control: no-cache\r\n"
    "Pragma: no-cache\r\n\r\n";

#define TESS_SOAP_ENVELOPE_OPEN                                                                                    \
    "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "                    \
    "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
#define TESS_SOAP_ENVELOPE_CLOSE "</s:Body></s:Envelope>"

const char* const addPortMappingBodyFmtStr =
    TESS_SOAP_ENVELOPE_OPEN
    "<u:AddPortMapping xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"><NewRemoteHost></NewRemoteHost>"
    "<NewExternalPort>[PM_ExternalPort]</NewExternalPort><NewProtocol>[PM_ProtocolName]</NewProtocol>"
    "<NewInternalPort>[PM_LocalPort]</NewInternalPort><NewInternalClient>[PM_LocalIP]</NewInternalClient>"
    "<NewEnabled>1</NewEnabled><NewLeaseDuration>0</NewLeaseDuration>"
    "<NewPortMappingDescription>Velloria</NewPortMappingDescription></u:AddPortMapping>" TESS_SOAP_ENVELOPE_CLOSE;

const char* const deletePortMappingBodyFmtStr =
    TESS_SOAP_ENVELOPE_OPEN
    "<u:DeletePortMapping xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"><NewRemoteHost></NewRemoteHost>"
    "<NewExternalPort>[PM_ExternalPort]</NewExternalPort><NewProtocol>[PM_ProtocolName]</NewProtocol>"
    "</u:DeletePortMapping>" TESS_SOAP_ENVELOPE_CLOSE;

const char* const getGenericPortMappingEntryBodyFmtStr =
    TESS_SOAP_ENVELOPE_OPEN
    "<u:GetGenericPortMappingEntry xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\">"
    "<NewPortMappingIndex>[PM_Index]</NewPortMappingIndex></u:GetGenericPortMappingEntry>" TESS_SOAP_ENVELOPE_CLOSE;

const char* const getExternalIPAddressFmtStr =
    TESS_SOAP_ENVELOPE_OPEN
    "<u:GetExternalIPAddress xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"></u:GetExternalIPAddress>"
    TESS_SOAP_ENVELOPE_CLOSE;

#undef TESS_SOAP_ENVELOPE_OPEN
#undef TESS_SOAP_ENVELOPE_CLOSE

const char* const kAddPortMappingAction = "urn:schemas-upnp-org:service:WANIPConnection:1#AddPortMapping";
const char* const kDeletePortMappingAction = "urn:schemas-upnp-org:service:WANIPConnection:1#DeletePortMapping";
const char* const kGetGenericPortMappingEntryAction =
    "urn:schemas-upnp-org:service:WANIPConnection:1#GetGenericPortMappingEntry";
const char* const kGetExternalIPAddressAction = "urn:schemas-upnp-org:service:WANIPConnection:1#GetExternalIPAddress";

namespace {

size_t findNoCase(const std::string& text, const std::string& needle, size_t from) {
    if (from > text.size()) {
        return std::string::npos;
    }
    const auto lower = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                                   needle.end(), lower);
    return found == text.end() ? std::string::npos : static_cast<size_t>(found - text.begin());
}

} // namespace

void replaceFirst(std::string& text, const std::string& placeholder, const std::string& value) {
    const size_t at = text.find(placeholder);
    if (at != std::string::npos) {
        text.replace(at, placeholder.size(), value);
    }
}

bool cutLocation(const std::string& answer, Location& location) {
    const size_t key = findNoCase(answer, "location", 0);
    if (key == std::string::npos) {
        return false;
    }
    const size_t slashes = answer.find("//", key + 8);
    if (slashes == std::string::npos) {
        return false;
    }
    const size_t hostStart = slashes + 2;
    const size_t lineEnd = answer.find("\r\n", hostStart);
    if (lineEnd == std::string::npos) {
        return false;
    }
    const size_t pathStart = answer.find('/', hostStart);
    if (pathStart == std::string::npos || pathStart >= lineEnd) {
        return false;
    }
    const size_t colon = answer.find(':', hostStart);
    if (colon != std::string::npos && colon < pathStart) {
        location.host = answer.substr(hostStart, colon - hostStart);
        location.port = answer.substr(colon + 1, pathStart - colon - 1);
    } else {
        location.host = answer.substr(hostStart, pathStart - hostStart);
        location.port = kDefaultHttpPort; // a URL without a port: HTTP's own
    }
    location.path = answer.substr(pathStart, lineEnd - pathStart);
    return true;
}

std::string statusCode(const std::string& reply) {
    const size_t first = reply.find(' ');
    if (first == std::string::npos) {
        return reply;
    }
    const size_t next = reply.find(' ', first + 1);
    return reply.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
}

std::string elementValue(const std::string& text, const std::string& name) {
    const std::string open = "<" + name + ">";
    const std::string closing = "</" + name + ">";
    const size_t at = text.find(open);
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = at + open.size();
    const size_t end = text.find(closing, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool findControlURL(const std::string& description, std::string& controlURL) {
    constexpr const char* kService = "urn:schemas-upnp-org:service:WANIPConnection:";
    constexpr const char* kOpen = "<controlURL>";
    constexpr size_t kOpenSize = 12;
    const size_t service = description.find(kService);
    if (service == std::string::npos) {
        return false;
    }
    const size_t open = description.find(kOpen, service);
    if (open == std::string::npos) {
        return false;
    }
    const size_t start = open + kOpenSize;
    const size_t end = description.find("</controlURL>", start);
    if (end == std::string::npos) {
        return false;
    }
    controlURL = description.substr(start, end - start);
    return true;
}

std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

bool validPort(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const long value = std::stol(text);
    return value >= 1 && value <= 65535;
}

bool validIPv4(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool trustedGateway(const std::string& locationHost, const std::string& sender) {
    in_addr address{};
    if (locationHost != sender || inet_pton(AF_INET, locationHost.c_str(), &address) != 1) {
        return false;
    }
    const uint32_t ip = ntohl(address.s_addr);
    const auto in = [ip](uint32_t network, int bits) { return (ip >> (32 - bits)) == (network >> (32 - bits)); };
    return in(0x0A000000, 8) ||    // 10/8
           in(0xAC100000, 12) ||   // 172.16/12
           in(0xC0A80000, 16) ||   // 192.168/16
           in(0xA9FE0000, 16) ||   // 169.254/16, link-local
           in(0x7F000000, 8);      // 127/8, loopback
}

} // namespace upnp
