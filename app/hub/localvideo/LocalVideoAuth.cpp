#include "app/hub/localvideo/LocalVideoAuth.h"

#include "app/common/MD5.h"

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

namespace {

std::string peerKey(uint32_t peer) { return std::to_string(peer); }

} // namespace

bool CredentialGate::allowed(uint32_t peer) { return m_limits.allowed(peerKey(peer)); }

void CredentialGate::recordFailure(uint32_t peer) { m_limits.recordFailure(peerKey(peer)); }

void CredentialGate::recordSuccess(uint32_t peer) { m_limits.recordSuccess(peerKey(peer)); }

} // namespace localvideo
