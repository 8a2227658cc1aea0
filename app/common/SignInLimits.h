// SignInLimits: how often sign-ins may fail, per peer address and for all
// peers together, for the servers that answer anyone on the local network
// (the FTP alarm receiver, the local video server's picture stream).
//
// A peer that failed `perPeer` times within `windowSeconds` is locked out
// until the oldest of those failures is that old. Beside it, all peers
// together have a budget of `overall` failures in the window: while it is
// spent, only peers that signed in before (the last `trustedPeers` of them)
// are checked, so a stranger rotating addresses is never checked more than
// `overall` times a window, and a locked peer is never forgotten to make room
// for others (the table holds only peers failed within the window, at most
// `overall` strangers and the trusted ones).
//
// Times come from the engine clock. Any thread: every call takes the lock.
// Nothing here logs what it is given.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace common {

class SignInLimits {
public:
    struct Rules {
        int perPeer = 5;
        int overall = 20;
        double windowSeconds = 600.0;
        size_t trustedPeers = 64;
    };

    explicit SignInLimits(Rules rules);

    // Whether a sign-in of the peer may be checked now.
    [[nodiscard]] bool allowed(const std::string& peer);
    // Whether the peer is locked out by its own failures (the overall budget aside).
    [[nodiscard]] bool peerLocked(const std::string& peer);
    void recordFailure(const std::string& peer);
    // The peer's failures are forgotten and it counts as one that signed in.
    void recordSuccess(const std::string& peer);

    const Rules& rules() const { return m_rules; }

private:
    // Under m_lock.
    void forgetOld(double now);
    bool lockedLocked(const std::string& peer, double now) const;
    bool overallSpentLocked(double now) const;

    const Rules m_rules;
    std::mutex m_lock;
    std::map<std::string, std::deque<double>> m_failures; // m_lock: the peer's last failure times
    std::deque<double> m_overall;                         // m_lock: the last failure times of all peers
    std::deque<std::string> m_trusted;                    // m_lock: peers that signed in, latest last
};

} // namespace common
