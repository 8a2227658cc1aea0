#include "app/hub/localvideo/LocalVideoAuth.h"

#include "app/common/MD5.h"
#include "engine/base/Clock.h"

#include <algorithm>

namespace localvideo {

bool constantTimeEquals(const std::string& a, const std::string& b) {
    const size_t length = std::max(a.size(), b.size());
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (size_t index = 0; index < length; ++index) {
        const auto left = static_cast<unsigned char>(index < a.size() ? a[index] : 0);
        const auto right = static_cast<unsigned char>(index < b.size() ? b[index] : 0);
        difference |= static_cast<unsigned char>(left ^ right);
    }
    return difference == 0;
}

bool credentialsMatch(const Token& user, const Token& digest, const std::string& recordUser,
                      const std::string& recordPassword) {
    if (recordUser.empty() || recordPassword.empty()) {
        return false;
    }
    // Both compared whatever the first gives, so the time tells nothing.
    const bool userMatches = constantTimeEquals(user.text, recordUser);
    const bool digestMatches = constantTimeEquals(digest.text, md5(recordPassword));
    return userMatches && digestMatches && !user.cut && !digest.cut;
}

bool CredentialGate::allowed(uint32_t peer) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_peers.find(peer);
    if (it == m_peers.end()) {
        return true;
    }
    if (tess::Clock::monotonicSeconds() - it->second.windowStart > kFailureWindowSeconds) {
        m_peers.erase(it);
        return true;
    }
    return it->second.count < kMaxFailures;
}

void CredentialGate::recordFailure(uint32_t peer) {
    std::lock_guard<std::mutex> lock(m_lock);
    const double now = tess::Clock::monotonicSeconds();
    auto it = m_peers.find(peer);
    if (it == m_peers.end()) {
        if (m_peers.size() >= kMaxPeers) {
            auto oldest = std::min_element(m_peers.begin(), m_peers.end(), [](const auto& a, const auto& b) {
                return a.second.windowStart < b.second.windowStart;
            });
            m_peers.erase(oldest);
        }
        it = m_peers.emplace(peer, Failures{0, now}).first;
    } else if (now - it->second.windowStart > kFailureWindowSeconds) {
        it->second = Failures{0, now};
    }
    ++it->second.count;
}

void CredentialGate::recordSuccess(uint32_t peer) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_peers.erase(peer);
}

} // namespace localvideo
