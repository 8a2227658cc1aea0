// The texts of the UPnP gateway client: the SSDP search, the HTTP GET and
// the SOAP templates, and the readers of what gateways send back (the SSDP
// answer's Location, an HTTP status code, an element's value, the control
// URL of the WANIPConnection service), with the checks that decide what is
// trusted or sent. Free of state; any thread; every reader works on any
// bytes and fails by returning false or an empty text.
#pragma once

#include <string>

namespace upnp {

constexpr const char* kSsdpGroup = "239.255.255.250";
constexpr int kSsdpPort = 1900;
constexpr int kSsdpTtl = 4;
constexpr size_t kSsdpAnswerSize = 2048;
constexpr size_t kReadChunk = 2048;
constexpr const char* kDefaultHttpPort = "80";

// The SSDP search, 138 bytes, sent without a terminator.
extern const char* const MSearchRequest;
constexpr size_t kMSearchRequestSize = 138;
extern const char* const httpGetFmtStr;

extern const char* const WANNIPConnectionHeaderFmtStr;
extern const char* const addPortMappingBodyFmtStr;
extern const char* const deletePortMappingBodyFmtStr;
extern const char* const getGenericPortMappingEntryBodyFmtStr;
extern const char* const getExternalIPAddressFmtStr;

extern const char* const kAddPortMappingAction;
extern const char* const kDeletePortMappingAction;
extern const char* const kGetGenericPortMappingEntryAction;
extern const char* const kGetExternalIPAddressAction;

// Replaces the first occurrence of the placeholder, if any.
void replaceFirst(std::string& text, const std::string& placeholder, const std::string& value);

struct Location {
    std::string host;
    std::string port;
    std::string path;
};
// The Location URL of an SSDP answer: "Location" in any letter case, then
// "//", the host up to ":" or "/", the port up to "/" ("80" when the URL
// names none), the path (with its leading slash) up to the line's end.
// False when any part is missing.
[[nodiscard]] bool cutLocation(const std::string& answer, Location& location);

// The text between the reply's first space and the next one (or the end).
[[nodiscard]] std::string statusCode(const std::string& reply);
[[nodiscard]] inline bool succeeded(const std::string& reply) { return statusCode(reply) == "200"; }

// The value of the first <name> element, up to the next </name> or the
// end of the text; "" without one. Exact, case-sensitive, undecoded.
[[nodiscard]] std::string elementValue(const std::string& text, const std::string& name);

// The <controlURL> that follows the WANIPConnection service type.
[[nodiscard]] bool findControlURL(const std::string& description, std::string& controlURL);

// Text safe inside an XML element.
[[nodiscard]] std::string xmlEscape(const std::string& text);
// A decimal port 1 to 65535, digits only.
[[nodiscard]] bool validPort(const std::string& text);
// A dotted IPv4 address.
[[nodiscard]] bool validIPv4(const std::string& text);
// An answer is trusted only when the Location's host is the answer's
// sender and a private, link-local or loopback IPv4 address.
[[nodiscard]] bool trustedGateway(const std::string& locationHost, const std::string& sender);

} // namespace upnp
