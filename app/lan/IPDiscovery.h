// IPDiscovery: the hosts of one IPv4 /24 network, within a range of last
// address parts, that accept a TCP connection on port 80. All connects
// start at once without blocking; those complete within kScanWindowMs are
// found. Found addresses are kept from one scan to the next, each once.
//
// Self-contained; blocks its caller for the scan window (run it off the
// main thread). One thread uses an object.
#pragma once

#include <string>
#include <vector>

class IPDiscovery {
public:
    static constexpr int kPort = 80;
    static constexpr int kScanWindowMs = 400;
    static constexpr int kPollSliceMs = 100;

    void setNetworkID(std::string networkId) { m_networkID = std::move(networkId); }
    // Last parts from begin up to, not including, end.
    void setScope(int begin, int end) {
        m_scopeBegin = begin;
        m_scopeEnd = end;
    }
    // One scan; a copy of every address found so far.
    std::vector<std::string> discovery();

private:
    void addFound(const std::string& address);

    std::string m_networkID;
    std::vector<std::string> m_foundIPs;
    int m_scopeBegin = 0;
    int m_scopeEnd = 0;
};
