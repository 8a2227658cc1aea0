// The failed sign-in counts per peer and for all peers together, on the
// engine clock stepped by hand, and the peers that signed in kept in the
// user settings across a new object.
#include "app/common/SignInLimits.h"

#include "engine/base/Clock.h"
#include "engine/base/UserDefault.h"

#include <gtest/gtest.h>

#include <string>

namespace signinlimitstest {

using common::SignInLimits;

constexpr int64_t kSecond = 1000000;
constexpr const char* kKey = "SignInLimitsTestPeers";

// perPeer 3, overall 6 in 100 s: a stranger is checked every 100 / 6 s
// while the budget is spent.
SignInLimits::Rules rules(std::string key = "", std::function<bool(const std::string&)> own = nullptr) {
    return {3, 6, 100.0, 2, std::move(key), std::move(own)};
}

class SignInLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tess::Clock::setManual(1700000000 * kSecond, 1000 * kSecond);
        tess::UserDefault::getInstance()->deleteValueForKey(kKey);
    }
    void TearDown() override {
        tess::UserDefault::getInstance()->deleteValueForKey(kKey);
        tess::Clock::useSystem();
    }
    static void spendTheBudget(SignInLimits& limits) {
        for (int n = 0; n < 6; ++n) {
            limits.recordFailure("s" + std::to_string(n));
        }
    }
    SignInLimits limits{rules()};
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

TEST_F(SignInLimitsTest, TheOverallBudgetSparesPeersThatSignedInBefore) {
    for (const char* peer : {"t1", "t2", "t3"}) {
        limits.recordSuccess(peer); // two are kept: t1 is forgotten
    }
    spendTheBudget(limits);
    EXPECT_FALSE(limits.allowed("s9"));
    EXPECT_FALSE(limits.allowed("t1"));
    EXPECT_TRUE(limits.allowed("t2"));
    EXPECT_TRUE(limits.allowed("t3"));
    EXPECT_TRUE(limits.allowed("t3")) << "as often as they come";
    EXPECT_FALSE(limits.peerLocked("s0")) << "one failure of its own";
    tess::Clock::advance(101 * kSecond);
    EXPECT_TRUE(limits.allowed("s9"));
    EXPECT_TRUE(limits.allowed("t1"));
}

// The budget spent, strangers together get one check each 100 / 6 s,
// counted from the last failure or check; a locked peer gets none.
TEST_F(SignInLimitsTest, WhileTheBudgetIsSpentStrangersAreCheckedAtALowRate) {
    for (int n = 0; n < 3; ++n) {
        limits.recordFailure("locked");
    }
    for (int n = 0; n < 3; ++n) {
        limits.recordFailure("s" + std::to_string(n));
    }
    tess::Clock::advance(16 * kSecond);
    EXPECT_FALSE(limits.allowed("x"));
    tess::Clock::advance(kSecond); // 17 s since the last failure
    EXPECT_FALSE(limits.allowed("locked"));
    EXPECT_TRUE(limits.allowed("x"));
    EXPECT_FALSE(limits.allowed("y")) << "the check is used up";
    EXPECT_FALSE(limits.allowed("x"));
    tess::Clock::advance(17 * kSecond);
    EXPECT_TRUE(limits.allowed("y")) << "a check that did not fail starts the interval too";
    limits.recordFailure("y");
    tess::Clock::advance(16 * kSecond);
    EXPECT_FALSE(limits.allowed("z"));
    tess::Clock::advance(kSecond);
    EXPECT_TRUE(limits.allowed("z"));
}

// Peers with failures in the window and peers without have a check each:
// a guesser asking first and failing each time never delays a newcomer.
TEST_F(SignInLimitsTest, APeerWithFailuresNeverTakesTheCheckOfOneWithout) {
    for (int n = 0; n < 6; ++n) {
        limits.recordFailure("g" + std::to_string(n % 3)); // two each: none locked
    }
    for (int round = 0; round < 3; ++round) {
        tess::Clock::advance(17 * kSecond);
        const std::string guesser = "g" + std::to_string(round);
        EXPECT_TRUE(limits.allowed(guesser)) << round;
        limits.recordFailure(guesser);
        EXPECT_FALSE(limits.allowed("g" + std::to_string((round + 1) % 3)));
        EXPECT_TRUE(limits.allowed("new" + std::to_string(round))) << round;
        EXPECT_FALSE(limits.allowed("other")) << "one check for all newcomers";
    }
}

// The account's own devices are checked whatever strangers did; their own
// failures still count against them.
TEST_F(SignInLimitsTest, TheAccountsOwnPeersAreNeverShutOutByOthersFailures) {
    SignInLimits own(rules("", [](const std::string& peer) { return peer == "camera"; }));
    spendTheBudget(own);
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(own.allowed("camera")) << n;
    }
    EXPECT_FALSE(own.allowed("stranger"));
    for (int n = 0; n < 3; ++n) {
        own.recordFailure("camera");
    }
    EXPECT_FALSE(own.allowed("camera"));
}

TEST_F(SignInLimitsTest, ASuccessClearsThePeersFailures) {
    limits.recordFailure("a");
    limits.recordFailure("a");
    limits.recordSuccess("a");
    limits.recordFailure("a");
    limits.recordFailure("a");
    EXPECT_TRUE(limits.allowed("a"));
}

// A new object reading the same key knows who signed in: the latest two,
// as address texts and nothing else.
TEST_F(SignInLimitsTest, ThePeersThatSignedInSurviveANewObject) {
    {
        SignInLimits first(rules(kKey));
        for (const char* peer : {"10.0.0.1", "10.0.0.2", "10.0.0.1", "10.0.0.3"}) {
            first.recordSuccess(peer);
        }
    }
    EXPECT_EQ("10.0.0.1 10.0.0.3", tess::UserDefault::getInstance()->getStringForKey(kKey, ""));
    SignInLimits second(rules(kKey));
    EXPECT_TRUE(second.signedInBefore("10.0.0.1"));
    EXPECT_FALSE(second.signedInBefore("10.0.0.2"));
    spendTheBudget(second);
    EXPECT_TRUE(second.allowed("10.0.0.1"));
    EXPECT_TRUE(second.allowed("10.0.0.3"));
    EXPECT_FALSE(second.allowed("10.0.0.2"));
    SignInLimits unkept(rules());
    EXPECT_FALSE(unkept.signedInBefore("10.0.0.1")) << "no key, nothing read";
}

// What does not read as an address is no trusted peer, and the list stays
// within its bound whatever the file holds.
TEST_F(SignInLimitsTest, ADamagedSettingTrustsOnlyAddressTexts) {
    tess::UserDefault::getInstance()->setStringForKey(
        kKey, "  10.0.0.7\t<script> 10.0.0.8;rm fe80::1 " + std::string(60, '1') + " 10.0.0.9 ");
    SignInLimits limits(rules(kKey));
    EXPECT_FALSE(limits.signedInBefore("10.0.0.7")) << "the first of three kept is dropped for the bound";
    EXPECT_TRUE(limits.signedInBefore("fe80::1"));
    EXPECT_TRUE(limits.signedInBefore("10.0.0.9"));
    EXPECT_FALSE(limits.signedInBefore("<script>"));
    EXPECT_FALSE(limits.signedInBefore("10.0.0.8;rm"));
    EXPECT_FALSE(limits.signedInBefore(std::string(60, '1')));
}

} // namespace signinlimitstest
