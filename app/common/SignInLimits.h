// SignInLimits: how often sign-ins may fail, per peer address and for all
// peers together, for the servers that answer anyone on the local network
// (the FTP alarm receiver, the local video server's picture stream).
//
// A peer that failed `perPeer` times within `windowSeconds` is locked out
// until the oldest of those failures is that old. Beside it, all peers
// together have a budget of `overall` failures in the window. While it is
// spent:
//   - peers that signed in before (the last `trustedPeers` of them) and the
//     account's own devices (`ownPeer`, e.g. its cameras' addresses) are
//     checked as ever;
//   - any other peer is checked at a low rate only: one check every
//     windowSeconds / overall seconds for all peers without a failure in the
//     window, and one as often for all peers with failures in it. A guesser
//     who keeps asking thus never takes the check of an address that has not
//     failed (a camera whose address changed, a new camera, a first-time
//     viewer), which gets in at last; strangers rotating addresses still get
//     no more than 2 * `overall` checks a window.
// A locked peer is never forgotten to make room for others (the table holds
// only peers failed within the window).
//
// The trusted peers are kept across starts under `settingsKey` in the user
// settings (their address texts, space-separated; nothing else); an empty
// key keeps them in memory only. Each object reads the key once, when it is
// made, and writes it when a sign-in adds a peer to the list (a known peer
// signing in again changes only the order, which is kept in memory).
//
// Times come from the engine clock. Any thread: every call takes the lock;
// `ownPeer` is called outside it, and only while the budget is spent.
// Nothing here logs what it is given.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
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
        std::string settingsKey;                         // empty: the trusted peers are not kept
        std::function<bool(const std::string&)> ownPeer; // the account's own devices; may be empty
    };
    // The longest peer text kept (an IPv6 address in full).
    static constexpr size_t kMaxPeerText = 45;

    explicit SignInLimits(Rules rules);

    // Whether a sign-in of the peer may be checked now. While the overall
    // budget is spent, a yes for a stranger uses up the low-rate check: ask
    // only when a check follows.
    [[nodiscard]] bool allowed(const std::string& peer);
    // Whether the peer is locked out by its own failures (the overall budget aside).
    [[nodiscard]] bool peerLocked(const std::string& peer);
    // Whether the peer signed in before (kept across starts).
    [[nodiscard]] bool signedInBefore(const std::string& peer);
    void recordFailure(const std::string& peer);
    // The peer's failures are forgotten and it counts as one that signed in.
    void recordSuccess(const std::string& peer);

    const Rules& rules() const { return m_rules; }

private:
    // Under m_lock.
    void forgetOld(double now);
    bool lockedLocked(const std::string& peer, double now) const;
    bool overallSpentLocked(double now) const;
    bool trustedLocked(const std::string& peer) const;
    bool failedWithinWindowLocked(const std::string& peer, double now) const;
    bool strangerCheckDueLocked(bool failedBefore, double now);
    void loadTrusted();
    void saveTrusted() const;

    const Rules m_rules;
    std::mutex m_lock;
    std::map<std::string, std::deque<double>> m_failures; // m_lock: the peer's last failure times
    std::deque<double> m_overall;                         // m_lock: the last failure times of all peers
    std::deque<std::string> m_trusted;                    // m_lock: peers that signed in, latest last
    // m_lock: for strangers without failures in the window ([0]) and with
    // them ([1]), the last low-rate check given and the last failure of one.
    double m_lastStrangerCheck[2];
    double m_lastStrangerFailure[2];
};

} // namespace common
