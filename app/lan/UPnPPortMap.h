// UPnPPortMap: the client of the router's UPnP Internet gateway device.
//
// init finds the gateway (an SSDP search to 239.255.255.250:1900, the
// device description fetched from the answer's Location, the control URL
// of its WANIPConnection service); the SOAP actions then add, delete and
// list port mappings and read the external address. Every exchange is one
// TCP connection of its own; an action succeeds on status "200" exactly.
//
// Trust and limits: an SSDP answer counts only when its Location's host is
// its sender and a private, link-local or loopback address (others are
// passed over while the search waits); the description only with status
// 200. Ports (1-65535) and the internal client's IPv4 address are checked
// before a body is built, and every text put into a body is XML-escaped.
//
// Threads: synchronous and blocking; every wait is bounded (Waits), so
// the whole search takes at most the SSDP wait plus two HTTP waits, and
// the listing at most kMaxListedEntries exchanges. Run it off the main
// thread. One thread uses an object. Diagnostics ("err5 : " ...,
// "error : ", "request : ", "response : ") go to standard output.
#pragma once

#include <list>
#include <string>

class UPnPPortMap {
public:
    struct PortMapInfo {
        std::string localIP;
        std::string localPort;
        std::string externalPort;
        std::string protocolName;
        std::string description;
    };

    struct Waits {
        int ssdpMs = 30000;   // the search's MX: gateways may wait 30 s to answer
        int connectMs = 5000; // each HTTP connect
        int answerMs = 5000;  // each HTTP answer, from the request to the close
    };
    static constexpr int kMaxListedEntries = 256;
    static constexpr size_t kMaxReplySize = 1024 * 1024;

    UPnPPortMap() = default;
    // Other waits (tests).
    explicit UPnPPortMap(Waits waits) : waits(waits) {}

    // 0 when the gateway and its control URL were found; negative otherwise.
    [[nodiscard]] int init();
    [[nodiscard]] int GetRouterInfo();
    // Everything the server sent (head and body), "" when nothing came.
    std::string httpGet(std::string host, std::string port, std::string path);

    // 0 on status "200"; -1 otherwise, also for a refused port or address.
    [[nodiscard]] int addPortMapping(PortMapInfo info);
    // The byte count of the one read of the reply (0: closed at once,
    // negative: failed); -1 for a refused port.
    int deletePortMapping(PortMapInfo info);
    PortMapInfo getGenericPortMappingEntry(int index, bool& success);
    // The table in index order, up to kMaxListedEntries entries.
    std::list<PortMapInfo> getPortMappingList();
    // "" on failure.
    std::string getExternalIPAddress();

    void fillPortMapInfoFromXMLString(std::string& text, PortMapInfo& info);
    std::string getElementValueByName(std::string& text, std::string name);

    // The gateway found by init.
    [[nodiscard]] const std::string& getRouterIP() const { return routerIP; }
    [[nodiscard]] const std::string& getRouterPort() const { return routerPort; }
    [[nodiscard]] const std::string& getControlURL() const { return controlURL; }

private:
    enum class Reading { UntilClosed, OneRead };
    struct Exchange {
        bool written = false;
        int writeError = 0;
        int lastRead = 0; // the last read's result (the only one for OneRead)
        int readError = 0;
        std::string reply;
    };
    std::string buildRequest(const char* action, const std::string& body) const;
    Exchange exchange(const std::string& ip, const std::string& port, const std::string& request,
                      Reading reading);
    // An action's exchange with the gateway init found.
    Exchange post(const char* action, const std::string& body, Reading reading);

    Waits waits;
    std::string routerIP;
    std::string routerPort;
    std::string controlURL;
};
