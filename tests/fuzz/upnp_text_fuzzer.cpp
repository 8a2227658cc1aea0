// What gateways send, through the UPnP readers: the SSDP answer's
// Location, the HTTP status code, element values and the control URL of a
// description. Each result lies within the input; a trusted gateway is a
// dotted IPv4 address.
#include "app/lan/UPnPText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    upnp::Location location;
    if (upnp::cutLocation(text, location)) {
        if (location.path.empty() || location.path[0] != '/' || location.path.find("\r\n") != std::string::npos ||
            location.host.size() + location.path.size() > text.size()) {
            std::abort();
        }
        if (upnp::trustedGateway(location.host, location.host) && !upnp::validIPv4(location.host)) {
            std::abort();
        }
    }
    if (upnp::statusCode(text).size() > text.size()) {
        std::abort();
    }
    for (const char* name : {"NewExternalIPAddress", "NewExternalPort", "NewPortMappingDescription"}) {
        if (upnp::elementValue(text, name).size() > text.size()) {
            std::abort();
        }
    }
    std::string url;
    if (upnp::findControlURL(text, url) && url.size() > text.size()) {
        std::abort();
    }
    const std::string escaped = upnp::xmlEscape(text);
    if (escaped.find('<') != std::string::npos || escaped.find('>') != std::string::npos) {
        std::abort();
    }
    (void)upnp::validPort(text);
    return 0;
}
