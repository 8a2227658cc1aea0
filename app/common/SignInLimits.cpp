#include "app/common/SignInLimits.h"

#include "engine/base/Clock.h"

#include <algorithm>

namespace common {

SignInLimits::SignInLimits(Rules rules) : m_rules(rules) {}

void SignInLimits::forgetOld(double now) {
    while (!m_overall.empty() && now - m_overall.front() > m_rules.windowSeconds) {
        m_overall.pop_front();
    }
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        it = it->second.empty() || now - it->second.back() > m_rules.windowSeconds ? m_failures.erase(it) : ++it;
    }
}

bool SignInLimits::lockedLocked(const std::string& peer, double now) const {
    auto it = m_failures.find(peer);
    return it != m_failures.end() && static_cast<int>(it->second.size()) >= m_rules.perPeer &&
           now - it->second.front() <= m_rules.windowSeconds;
}

bool SignInLimits::overallSpentLocked(double now) const {
    return static_cast<int>(m_overall.size()) >= m_rules.overall && now - m_overall.front() <= m_rules.windowSeconds;
}

bool SignInLimits::allowed(const std::string& peer) {
    std::lock_guard<std::mutex> hold(m_lock);
    const double now = tess::Clock::monotonicSeconds();
    if (lockedLocked(peer, now)) {
        return false;
    }
    return !overallSpentLocked(now) || std::find(m_trusted.begin(), m_trusted.end(), peer) != m_trusted.end();
}

bool SignInLimits::peerLocked(const std::string& peer) {
    std::lock_guard<std::mutex> hold(m_lock);
    return lockedLocked(peer, tess::Clock::monotonicSeconds());
}

void SignInLimits::recordFailure(const std::string& peer) {
    std::lock_guard<std::mutex> hold(m_lock);
    const double now = tess::Clock::monotonicSeconds();
    forgetOld(now);
    std::deque<double>& times = m_failures[peer];
    times.push_back(now);
    while (static_cast<int>(times.size()) > m_rules.perPeer) {
        times.pop_front();
    }
    m_overall.push_back(now);
    while (static_cast<int>(m_overall.size()) > m_rules.overall) {
        m_overall.pop_front();
    }
}

void SignInLimits::recordSuccess(const std::string& peer) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_failures.erase(peer);
    m_trusted.erase(std::remove(m_trusted.begin(), m_trusted.end(), peer), m_trusted.end());
    m_trusted.push_back(peer);
    while (m_trusted.size() > m_rules.trustedPeers) {
        m_trusted.pop_front();
    }
}

} // namespace common
