// The credential check of the local video server's picture stream: the
// request's two query values against this computer's own camera record
// (the user name, and the lowercase hex MD5 of the password), compared in
// constant time, with a limit on failed attempts per peer address.
//
// A peer that failed kMaxFailures times within kFailureWindowSeconds is
// refused without a check until that window has passed; once all peers
// together failed kOverallFailures times in the window, peers that signed
// in before and the account's cameras are checked as ever and any other
// peer at a low rate only, so no number of addresses makes the gate forget
// a locked one (common::SignInLimits). The peers that signed in are kept
// across starts in the settings (kTrustedPeersKey). Times come from the
// engine clock. The gate is shared by the server's workers: every call takes
// its lock. Nothing here logs a value it is given.
#pragma once

#include "app/common/SignInLimits.h"
#include "app/hub/localvideo/LocalVideoRequest.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace localvideo {

// Equal texts, in a time that depends on their lengths only.
[[nodiscard]] bool constantTimeEquals(const std::string& a, const std::string& b);

// Whether the values open the stream for a camera record's credentials. A
// record without a user name or password opens nothing; a cut value never
// matches.
[[nodiscard]] bool credentialsMatch(const Token& user, const Token& digest, const std::string& recordUser,
                                    const std::string& recordPassword);

// An IPv4 address in network order as its dotted text.
[[nodiscard]] std::string peerText(uint32_t peer);

class CredentialGate {
public:
    static constexpr int kMaxFailures = 5;
    static constexpr double kFailureWindowSeconds = 60.0;
    static constexpr int kOverallFailures = 20; // all peers together, in the window

    static constexpr size_t kTrustedPeers = 64;
    static constexpr const char* kTrustedPeersKey = "LocalVideoTrustedPeers";

    CredentialGate();

    // peer: an IPv4 address in network order. Whether it may be checked now
    // (a yes may use up the low-rate check of strangers: ask only to check).
    [[nodiscard]] bool allowed(uint32_t peer);
    void recordFailure(uint32_t peer);
    void recordSuccess(uint32_t peer);
    // Whether the peer signed in before (kept across starts).
    [[nodiscard]] bool signedInBefore(uint32_t peer);

private:
    common::SignInLimits m_limits;
};

} // namespace localvideo
