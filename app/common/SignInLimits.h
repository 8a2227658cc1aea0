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
//     windowSeconds / overall seconds (the interval) for all peers without
//     a failure in the window, and one as often for all peers with failures
//     in it, so strangers, whatever addresses they use, get no more than
//     2 * `overall` checks a window.
// The check of the peers without a failure goes by turns: each one refused
// is remembered with the time it first waited, and a due check goes only to
// the one waiting longest among those that asked since the last check and
// within the turn's grace (one interval, never under kMinTurnGraceSeconds);
// the others are refused meanwhile. A peer that stops asking loses the turn
// once its last ask is a grace old, and the next takes it. A guesser who
// keeps asking, even from a fresh address every few tries, thus never holds
// that check: an address that has not failed (a camera whose address
// changed, a new camera, a first-time viewer) waits only behind the
// addresses that began waiting before it and still ask, each of which it
// outlasts or sees checked, and gets in. At most kMaxWaitingPeers are
// remembered (those no longer asking make room first; past that a newcomer
// is refused unremembered), each until a window after its last ask; its
// check, failure or sign-in forgets it.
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
#include <cstdint>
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
    // The newcomers waiting for their turn that are remembered.
    static constexpr size_t kMaxWaitingPeers = 1024;
    // How long a turn waits for its holder to ask again, at the least: a
    // device retrying its sign-in up to every half minute keeps its turn
    // however short the interval.
    static constexpr double kMinTurnGraceSeconds = 30.0;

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
    double intervalLocked() const;
    bool checkDueLocked(int kind, double now) const;
    bool failedStrangerCheckLocked(double now);
    bool newcomerCheckLocked(const std::string& peer, double now);
    void forgetWaitingLocked(double now, double idleSeconds);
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
    struct Waiting {
        double since = 0.0;  // first refused
        uint64_t order = 0;  // among those first refused at the same time
        double lastAsked = 0.0;
    };
    std::map<std::string, Waiting> m_waiting; // m_lock: strangers without failures waiting for their turn
    uint64_t m_waitingCount = 0;              // m_lock: the order of the next one
};

} // namespace common
