#include "app/lan/IPDiscovery.h"

#include "engine/base/Log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

void IPDiscovery::addFound(const std::string& address) {
    if (std::find(m_foundIPs.begin(), m_foundIPs.end(), address) == m_foundIPs.end()) {
        m_foundIPs.push_back(address);
    }
}

std::vector<std::string> IPDiscovery::discovery() {
    std::vector<std::string> candidates;
    for (int n = m_scopeBegin; n < m_scopeEnd; ++n) {
        char text[100];
        snprintf(text, sizeof text, "%s.%d", m_networkID.c_str(), n);
        candidates.emplace_back(text);
    }
    std::vector<pollfd> entries;
    entries.reserve(candidates.size());
    std::map<int, std::string> candidateOf;
    for (const std::string& candidate : candidates) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) {
            tess::log("err1 : %s", strerror(errno));
            continue;
        }
        const int flags = fcntl(fd, F_GETFL, 0);
        if (flags < 0) {
            tess::log("failed to get socket flag ");
            close(fd);
            continue;
        }
        if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
            tess::log("failed to set socket noblock ");
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kPort);
        address.sin_addr.s_addr = inet_addr(candidate.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            addFound(candidate);
            close(fd);
        } else if (errno == EINPROGRESS) {
            entries.push_back({fd, POLLOUT, 0});
            candidateOf[fd] = candidate;
        } else {
            close(fd);
            tess::log("IP close: %s", candidate.c_str());
        }
    }
    // A network wait, measured on the system's monotonic clock.
    const auto start = std::chrono::steady_clock::now();
    size_t pending = entries.size();
    while (pending > 0 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kScanWindowMs)) {
        const int ready = poll(entries.data(), entries.size(), kPollSliceMs);
        if (ready < 0) {
            tess::log("poll error");
            continue;
        }
        for (pollfd& entry : entries) {
            if (entry.fd < 0 || entry.revents == 0) {
                continue;
            }
            // Exactly POLLOUT is a completed connection; an error or hang-up
            // flag beside it is a refusal. Either way the entry is done, and
            // a negative descriptor keeps poll from reporting it again.
            if (entry.revents == POLLOUT) {
                addFound(candidateOf[entry.fd]);
            }
            close(entry.fd);
            entry.fd = -1;
            entry.revents = 0;
            --pending;
        }
    }
    for (const pollfd& entry : entries) {
        if (entry.fd >= 0) {
            close(entry.fd);
        }
    }
    return m_foundIPs;
}
