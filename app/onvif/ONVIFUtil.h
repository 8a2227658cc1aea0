// The ONVIF client's transport and text tools: the SOAP 1.2 exchange with
// one camera over plain HTTP, the WS-Security user-name token, the
// WS-Discovery multicast exchange, and the tag scanner that reads single
// values out of SOAP replies without building a document.
//
// Every operation is a blocking static call that keeps no state: an
// exchange lasts at most about 3 seconds, a discovery at most 10. Nothing in
// the program calls them yet; a caller must run them on a worker thread,
// never on the main thread. Failures are never thrown or returned as codes:
// the result is empty and the reason goes to the log. The log never carries
// the WS-Security header, a password digest or the user part of an address.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ONVIFUtil {
public:
    ONVIFUtil() = delete;

    // One element found in a reply: the local name looked up, its trimmed
    // text (entities decoded) when it holds no child element, and the
    // double-quoted attributes of its start tag (values decoded; the first
    // of two with one name wins).
    struct XMLElement {
        std::string name;
        std::string value;
        std::map<std::string, std::string> attributes;
    };

    // One camera found by discovery: the host, port ("80" when its address
    // names none) and device-service path of its first XAddrs address.
    struct CameraAddress {
        std::string address;
        std::string port;
        std::string serviceUrl;
    };

    // Posts the envelope (up to its first zero byte) to
    // http://host:port<path> and returns the reply body of a 200 reply, ""
    // otherwise (the reason logged). An empty user name means no HTTP
    // authentication; otherwise libcurl answers whichever scheme the camera
    // offers (Basic or Digest).
    static std::string unicastExcuteAction(std::string host, std::string port, std::string request,
                                           std::string path, std::string user, std::string password);

    // Sends the message twice to the multicast group and port, then reads
    // the unicast answers until four receives in a row time out (2 s each)
    // or 10 s have passed. An answer counts only when its RelatesTo names
    // the message's MessageID and its XAddrs host is the address it came
    // from; each host is listed once, in the order first seen. Empty when
    // nothing answered or the socket could not be set up (logged).
    static std::vector<CameraAddress> multicastExcuteAction(std::string group, std::string port,
                                                            std::string message);

    // The WS-Security "Security" element with a UsernameToken: the user name
    // (XML-escaped), a fresh random nonce, the creation time and
    // Base64(SHA-1(nonce + created + password)). Never fails. The element
    // uses the prefix "s" of the envelope it is pasted into.
    static std::string generateAuthStr(std::string user, std::string password);

    // A random version-4 UUID, 36 lower-case characters.
    static std::string getUUID();

    // Every element whose local name (prefix ignored) is `name`, in the
    // order of their end tags. Logs the (redacted) text it scans.
    static std::vector<XMLElement> getElementValueByName(std::string xml, std::string name);

    // The values of the elements that the "/"-separated path of local names
    // reaches, each name looked up inside the elements the one before it
    // found; an empty path gives an empty list.
    static std::vector<std::string> getElementValueByPath(std::string xml, std::string path);
};

// The positions of one element's tags in a scanned text; -1 is "none".
struct NodeScope {
    int64_t startTagBegin = -1; // the "<" of the start tag
    int64_t startTagEnd = -1;   // just after the ">" of the start tag
    int64_t endTagBegin = -1;   // the "<" of the end tag
    int64_t endTagEnd = -1;     // just after the ">" of the end tag

    NodeScope() = default;
    void clear() { *this = NodeScope(); }
};

// The tag scan behind the lookups: the elements of the local name, each
// start tag paired with the next end tag of that name (an end tag without
// a start keeps start positions of -1), in the order of their end tags.
std::vector<NodeScope> getNodeScope(std::string xml, std::string name);

// The name="value" pairs of one start tag, as written (no decoding); only
// double-quoted values are seen, and the first of two names wins.
std::map<std::string, std::string> getAttrs(std::string tag);

// Removes the spaces and tabs at both ends of the text.
void stripSpaceHeadAndTail(std::string& text);
