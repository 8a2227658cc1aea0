// The failed sign-in counts per peer and for all peers together, on the
// engine clock stepped by hand.
#include "app/common/SignInLimits.h"

#include "engine/base/Clock.h"

#include <gtest/gtest.h>

#include <string>

namespace signinlimitstest {

using common::SignInLimits;

constexpr int64_t kSecond = 1000000;

class SignInLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { tess::Clock::setManual(1700000000 * kSecond, 1000 * kSecond); }
    void TearDown() override { tess::Clock::useSystem(); }
    SignInLimits limits{{3, 6, 100.0, 2}};
};

// The lock lasts until the oldest of the peer's last failures leaves the
// window, so failures spread over time keep a peer that goes on locked.
TEST_F(SignInLimitsTest, APeerIsLockedWhileItsLastFailuresLieWithinTheWindow) {
    limits.recordFailure("a");
    tess::Clock::advance(50 * kSecond);
    limits.recordFailure("a");
    EXPECT_TRUE(limits.allowed("a"));
    limits.recordFailure("a");
    EXPECT_TRUE(limits.peerLocked("a"));
    EXPECT_FALSE(limits.allowed("a"));
    EXPECT_TRUE(limits.allowed("b"));
    tess::Clock::advance(51 * kSecond); // the first failure has left the window
    EXPECT_FALSE(limits.peerLocked("a"));
    limits.recordFailure("a");
    EXPECT_FALSE(limits.allowed("a")) << "the next failure locks it again at once";
}

TEST_F(SignInLimitsTest, TheOverallBudgetSparesOnlyPeersThatSignedInBefore) {
    for (const char* peer : {"t1", "t2", "t3"}) {
        limits.recordSuccess(peer); // two are kept: t1 is forgotten
    }
    for (int n = 0; n < 6; ++n) {
        limits.recordFailure("s" + std::to_string(n));
    }
    EXPECT_FALSE(limits.allowed("s9"));
    EXPECT_FALSE(limits.allowed("t1"));
    EXPECT_TRUE(limits.allowed("t2"));
    EXPECT_TRUE(limits.allowed("t3"));
    EXPECT_FALSE(limits.peerLocked("s0")) << "one failure of its own";
    tess::Clock::advance(101 * kSecond);
    EXPECT_TRUE(limits.allowed("s9"));
    EXPECT_TRUE(limits.allowed("t1"));
}

TEST_F(SignInLimitsTest, ASuccessClearsThePeersFailures) {
    limits.recordFailure("a");
    limits.recordFailure("a");
    limits.recordSuccess("a");
    limits.recordFailure("a");
    limits.recordFailure("a");
    EXPECT_TRUE(limits.allowed("a"));
}

} // namespace signinlimitstest
