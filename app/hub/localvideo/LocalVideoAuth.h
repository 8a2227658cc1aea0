// The credential check of the local video server's picture stream: the
// request's two query values against this computer's own camera record
// (the user name, and the lowercase hex MD5 of the password), compared in
// constant time, with a limit on failed attempts per peer address.
//
// A peer that failed kMaxFailures times within kFailureWindowSeconds is
// refused without a check until that window has passed; once all peers
// together failed kOverallFailures times in the window, only peers that
// signed in before are checked, so no number of addresses makes the gate
// forget a locked one (common::SignInLimits). Times come from the engine
// clock. The gate is shared by the server's workers: every call takes its
// lock. Nothing here logs a value it is given.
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

class CredentialGate {
public:
    static constexpr int kMaxFailures = 5;
    static constexpr double kFailureWindowSeconds = 60.0;
    static constexpr int kOverallFailures = 20; // all peers together, in the window

    // Whether the peer may be checked now.
    [[nodiscard]] bool allowed(uint32_t peer);
    void recordFailure(uint32_t peer);
    void recordSuccess(uint32_t peer);

private:
    common::SignInLimits m_limits{{kMaxFailures, kOverallFailures, kFailureWindowSeconds, 64}};
};

} // namespace localvideo
