/*
 * Decides whether a peer's sign-in may be checked, from failure times kept per peer and for all
 * peers together. A call to allowed passes through the peer's own lock, the shared budget, the
 * list of known peers and ownPeer, and only then reaches one of two low-rate paths, chosen by
 * whether the peer failed within the window. The caller reports each outcome through recordFailure
 * or recordSuccess, which update the tables that the next allowed reads. The private helpers don't
 * take m_lock themselves: the public calls hold it around them, and loadTrusted runs in the
 * constructor.
 */
#include "app/common/SignInLimits.h"

#include "engine/base/Clock.h"
#include "engine/base/UserDefault.h"

#include <algorithm>
#include <limits>
#include <sstream>

namespace common {

namespace {

// What the settings may hold for a peer: an address text, nothing longer.
bool peerTextFits(const std::string& peer) {
    // No space can pass, so a stored entry never splits in two when loadTrusted reads the
    // space-separated list back.
    return !peer.empty() && peer.size() <= SignInLimits::kMaxPeerText &&
           std::all_of(peer.begin(), peer.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' ||
                      c == ':';
           });
}

} // namespace

SignInLimits::SignInLimits(Rules rules)
    : m_rules(std::move(rules)) {
    // The lowest double lies so far back that the first check of either kind is due at once.
    for (int kind = 0; kind < 2; ++kind) {
        m_lastStrangerCheck[kind] = std::numeric_limits<double>::lowest();
        m_lastStrangerFailure[kind] = std::numeric_limits<double>::lowest();
    }
    loadTrusted();
}

void SignInLimits::loadTrusted() {
    if (m_rules.settingsKey.empty()) {
        return;
    }
    std::istringstream stored(tess::UserDefault::getInstance()->getStringForKey(m_rules.settingsKey.c_str(), ""));
    std::string peer;
    while (stored >> peer) {
        if (peerTextFits(peer) && std::find(m_trusted.begin(), m_trusted.end(), peer) == m_trusted.end()) {
            m_trusted.push_back(peer);
        }
    }
    while (m_trusted.size() > m_rules.trustedPeers) {
        m_trusted.pop_front();
    }
}

void SignInLimits::saveTrusted() const {
    if (m_rules.settingsKey.empty()) {
        return;
    }
    std::string text;
    for (const std::string& peer : m_trusted) {
        // A peer whose text doesn't fit stays trusted in memory but is left out of the settings,
        // so it is unknown after a restart.
        if (peerTextFits(peer)) {
            text += (text.empty() ? "" : " ") + peer;
        }
    }
    tess::UserDefault::getInstance()->setStringForKey(m_rules.settingsKey.c_str(), text);
}

// A peer's entry goes only when its latest failure is older than the window; until then its older
// times stay too.
void SignInLimits::forgetOld(double now) {
    while (!m_overall.empty() && now - m_overall.front() > m_rules.windowSeconds) {
        m_overall.pop_front();
    }
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        it = it->second.empty() || now - it->second.back() > m_rules.windowSeconds ? m_failures.erase(it) : ++it;
    }
}

// The front is the oldest of the last perPeer failures. With 5 and 600 s, failures at 0, 10, 20,
// 30 and 40 lock the peer through 600; one more at 601 pushes out the 0, and the front of 10 locks
// it again through 610.
bool SignInLimits::lockedLocked(const std::string& peer, double now) const {
    auto it = m_failures.find(peer);
    return it != m_failures.end() && static_cast<int>(it->second.size()) >= m_rules.perPeer &&
           now - it->second.front() <= m_rules.windowSeconds;
}

bool SignInLimits::overallSpentLocked(double now) const {
    // An overall of zero or less switches the shared budget off, and the low-rate paths are then
    // never reached.
    return m_rules.overall > 0 && static_cast<int>(m_overall.size()) >= m_rules.overall &&
           now - m_overall.front() <= m_rules.windowSeconds;
}

bool SignInLimits::trustedLocked(const std::string& peer) const {
    return std::find(m_trusted.begin(), m_trusted.end(), peer) != m_trusted.end();
}

bool SignInLimits::failedWithinWindowLocked(const std::string& peer, double now) const {
    auto it = m_failures.find(peer);
    return it != m_failures.end() && !it->second.empty() && now - it->second.back() <= m_rules.windowSeconds;
}

// The division relies on overall being above zero, which holds because allowed comes here only
// after overallSpentLocked returned true.
double SignInLimits::intervalLocked() const { return m_rules.windowSeconds / m_rules.overall; }

// With 600 s and 20 failures the interval is 30 s: a check given at 100 that fails at 104 makes
// the next of its kind due at 134.
bool SignInLimits::checkDueLocked(int kind, double now) const {
    // Each interval runs from the last check or failure of its kind, so a
    // guesser's failures never delay the other kind's check.
    return now - std::max(m_lastStrangerCheck[kind], m_lastStrangerFailure[kind]) >= intervalLocked();
}

bool SignInLimits::failedStrangerCheckLocked(double now) {
    if (!checkDueLocked(1, now)) {
        return false;
    }
    m_lastStrangerCheck[1] = now;
    return true;
}

void SignInLimits::forgetWaitingLocked(double now, double idleSeconds) {
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        it = now - it->second.lastAsked > idleSeconds ? m_waiting.erase(it) : ++it;
    }
}

bool SignInLimits::newcomerCheckLocked(const std::string& peer, double now) {
    // With an overall of 100 the interval is 6 s, but the grace stays at 30 s.
    const double grace = std::max(intervalLocked(), kMinTurnGraceSeconds);
    forgetWaitingLocked(now, m_rules.windowSeconds);
    auto waiting = m_waiting.find(peer);
    if (waiting == m_waiting.end()) {
        // Only when the table is full are peers dropped after the shorter grace instead of a whole
        // window.
        if (m_waiting.size() >= kMaxWaitingPeers) {
            forgetWaitingLocked(now, grace);
        }
        if (m_waiting.size() < kMaxWaitingPeers) {
            waiting = m_waiting.emplace(peer, Waiting{now, m_waitingCount++, now}).first;
        }
    } else {
        // The since time stays as it was, so asking again keeps the peer's place in the queue.
        waiting->second.lastAsked = now;
    }
    if (!checkDueLocked(0, now)) {
        return false;
    }
    // The turn: the longest waiting of those still asking.
    auto turn = m_waiting.end();
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        const Waiting& candidate = it->second;
        if (candidate.lastAsked < m_lastStrangerCheck[0] || now - candidate.lastAsked > grace) {
            continue;
        }
        if (turn == m_waiting.end() || candidate.since < turn->second.since ||
            (candidate.since == turn->second.since && candidate.order < turn->second.order)) {
            turn = it;
        }
    }
    // A peer that found no room has waiting at end(), which would equal a turn nobody holds;
    // testing for end() first keeps the erase below from getting it.
    if (turn == m_waiting.end() || turn != waiting) {
        return false;
    }
    m_waiting.erase(turn);
    m_lastStrangerCheck[0] = now;
    return true;
}

bool SignInLimits::allowed(const std::string& peer) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const double now = tess::Clock::monotonicSeconds();
        // This comes before the trusted test, so a known peer is also locked out by its own
        // failures.
        if (lockedLocked(peer, now)) {
            return false;
        }
        if (!overallSpentLocked(now) || trustedLocked(peer)) {
            return true;
        }
    }
    // Asked only while the budget is spent, and without the lock: it reads
    // the account's records under their own.
    if (m_rules.ownPeer && m_rules.ownPeer(peer)) {
        return true;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    // The clock is read again because ownPeer and the wait for the lock may have taken time.
    const double now = tess::Clock::monotonicSeconds();
    return failedWithinWindowLocked(peer, now) ? failedStrangerCheckLocked(now) : newcomerCheckLocked(peer, now);
}

bool SignInLimits::peerLocked(const std::string& peer) {
    std::lock_guard<std::mutex> hold(m_lock);
    return lockedLocked(peer, tess::Clock::monotonicSeconds());
}

bool SignInLimits::signedInBefore(const std::string& peer) {
    std::lock_guard<std::mutex> hold(m_lock);
    return trustedLocked(peer);
}

void SignInLimits::recordFailure(const std::string& peer) {
    std::lock_guard<std::mutex> hold(m_lock);
    const double now = tess::Clock::monotonicSeconds();
    forgetOld(now);
    m_waiting.erase(peer);
    // The kind must be picked before this failure is stored: a peer's first failure in the window
    // counts under 0, its next under 1.
    m_lastStrangerFailure[failedWithinWindowLocked(peer, now) ? 1 : 0] = now;
    std::deque<double>& times = m_failures[peer];
    times.push_back(now);
    while (static_cast<int>(times.size()) > m_rules.perPeer) {
        times.pop_front();
    }
    m_overall.push_back(now);
    while (static_cast<int>(m_overall.size()) > std::max(m_rules.overall, 1)) {
        m_overall.pop_front();
    }
}

// The shared failure times stay, so a success doesn't give back any of the overall budget.
void SignInLimits::recordSuccess(const std::string& peer) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_failures.erase(peer);
    m_waiting.erase(peer);
    auto known = std::find(m_trusted.begin(), m_trusted.end(), peer);
    if (known != m_trusted.end()) {
        // Only the order changes: kept in memory, so peers signing in by
        // turns never rewrite the settings file at each sign-in.
        m_trusted.erase(known);
        m_trusted.push_back(peer);
        return;
    }
    m_trusted.push_back(peer);
    while (m_trusted.size() > m_rules.trustedPeers) {
        m_trusted.pop_front();
    }
    saveTrusted();
}

} // namespace common
