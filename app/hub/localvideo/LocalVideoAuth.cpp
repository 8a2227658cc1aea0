#include "app/hub/localvideo/LocalVideoAuth.h"

#include "app/common/MD5.h"
#include "app/hub/OwnDevices.h"

#include <arpa/inet.h>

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

std::string peerText(uint32_t peer) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr address{};
    address.s_addr = peer;
    return inet_ntop(AF_INET, &address, text, sizeof(text)) != nullptr ? std::string(text) : std::string();
}

CredentialGate::CredentialGate()
    : m_limits({kMaxFailures, kOverallFailures, kFailureWindowSeconds, kTrustedPeers, kTrustedPeersKey,
                hub::isOwnCameraAddress}) {}

bool CredentialGate::allowed(uint32_t peer) { return m_limits.allowed(peerText(peer)); }

void CredentialGate::recordFailure(uint32_t peer) { m_limits.recordFailure(peerText(peer)); }

void CredentialGate::recordSuccess(uint32_t peer) { m_limits.recordSuccess(peerText(peer)); }

bool CredentialGate::signedInBefore(uint32_t peer) { return m_limits.signedInBefore(peerText(peer)); }

} // namespace localvideo
