// The failed sign-in counts per peer and for all peers together, on the
// engine clock stepped by hand, and the peers that signed in kept in the
// user settings across a new object.
#include "app/common/SignInLimits.h"

#include "engine/base/Clock.h"
#include "engine/base/UserDefault.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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
// a guesser asking first and failing each time never delays a newcomer. The
// newcomer refused in one round has the next round's check.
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
        EXPECT_TRUE(limits.allowed(round == 0 ? "new" : "other" + std::to_string(round - 1))) << round;
        EXPECT_FALSE(limits.allowed("other" + std::to_string(round))) << "one check for all newcomers";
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

namespace signinlimitsturns {

using common::SignInLimits;
using signinlimitstest::kSecond;

// A receiver's rules: 5 failures an address, 20 for all in 600 s, so a
// stranger's check comes every 30 s while the budget is spent.
constexpr int kOverall = 20;
constexpr double kWindow = 600.0;
constexpr int kInterval = 30;

struct GuessingCase {
    const char* name;
    int sessions;        // guessing at once, each trying once a second
    int triesPerAddress; // then the session takes a fresh address (0: never)
    int pool;            // the addresses the sessions cycle through (0: ever fresh ones)
    int cameraWithin;    // the camera, asking every 10 s, is checked this many intervals after its first ask
};

class SignInTurnsTest : public ::testing::TestWithParam<GuessingCase> {
protected:
    void SetUp() override { tess::Clock::setManual(1700000000 * kSecond, 1000 * kSecond); }
    void TearDown() override { tess::Clock::useSystem(); }
    // All addresses together fail as often as the window allows, now.
    static void spendTheBudget(SignInLimits& limits) {
        for (int n = 0; n < kOverall; ++n) {
            limits.recordFailure("10.0.9." + std::to_string(n));
        }
    }
};

// Ten minutes of guessing with the budget spent at the start; in each second
// the guessers ask before the camera (a camera whose address changed: no
// failure, not the account's, never signed in from there).
TEST_P(SignInTurnsTest, ACameraWithoutFailuresGetsItsCheckWhateverAddressesTheGuessersUse) {
    const GuessingCase& c = GetParam();
    SignInLimits limits({5, kOverall, kWindow, 64, "", nullptr});
    spendTheBudget(limits);
    std::map<std::string, int> lastFailure; // guessers' addresses, second of their last failure
    int nextAddress = 0;
    auto freshAddress = [&] {
        const int n = c.pool > 0 ? nextAddress++ % c.pool : nextAddress++;
        return "10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250);
    };
    std::vector<std::string> address(c.sessions);
    std::vector<int> tries(c.sessions, 0);
    for (std::string& a : address) {
        a = freshAddress();
    }
    const int cameraFirstAsk = 5;
    int cameraChecked = -1;
    int checks[2] = {0, 0}; // given to addresses without and with failures in the window
    for (int second = 1; second <= static_cast<int>(kWindow); ++second) {
        tess::Clock::advance(kSecond);
        for (int s = 0; s < c.sessions; ++s) {
            auto failed = lastFailure.find(address[s]);
            const bool failedBefore = failed != lastFailure.end() && second - failed->second <= kWindow;
            if (limits.allowed(address[s])) {
                ++checks[failedBefore ? 1 : 0];
                limits.recordFailure(address[s]);
                lastFailure[address[s]] = second;
            }
            if (c.triesPerAddress > 0 && ++tries[s] == c.triesPerAddress) {
                tries[s] = 0;
                address[s] = freshAddress();
            }
        }
        if (cameraChecked < 0 && second >= cameraFirstAsk && (second - cameraFirstAsk) % 10 == 0 &&
            limits.allowed("10.0.0.100")) {
            cameraChecked = second;
            ++checks[0];
            limits.recordSuccess("10.0.0.100");
        }
    }
    ASSERT_GE(cameraChecked, 0) << "the camera was never checked";
    EXPECT_LE(cameraChecked - cameraFirstAsk, c.cameraWithin * kInterval);
    // Whoever takes them, a window holds one check an interval of each kind.
    EXPECT_LE(checks[0], kOverall + 1);
    EXPECT_LE(checks[1], kOverall + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Guessers, SignInTurnsTest,
    ::testing::Values(
        GuessingCase{"TenSessionsAFreshAddressEveryThreeTries", 10, 3, 0, 2},
        GuessingCase{"TenSessionsAFreshAddressEveryTry", 10, 1, 0, 2},
        GuessingCase{"OneSessionAFreshAddressEveryTry", 1, 1, 0, 2},
        // Addresses kept asking wait before the camera only once each.
        GuessingCase{"TenSessionsCyclingFiveAddresses", 10, 1, 5, 7},
        GuessingCase{"OneGuesserAtOneAddress", 1, 0, 0, 2}),
    [](const ::testing::TestParamInfo<GuessingCase>& info) { return std::string(info.param.name); });

class SignInTurnsOrderTest : public SignInTurnsTest {};

// Newcomers are checked in the order they began to wait; one that no longer
// asks gives up its turn a grace after its last ask.
TEST_F(SignInTurnsOrderTest, NewcomersTakeTurnsAndOneThatLeftGivesItsTurnUp) {
    SignInLimits limits({5, kOverall, kWindow, 64, "", nullptr});
    spendTheBudget(limits);
    EXPECT_FALSE(limits.allowed("first"));
    tess::Clock::advance(kSecond);
    EXPECT_FALSE(limits.allowed("left"));
    tess::Clock::advance(kSecond);
    EXPECT_FALSE(limits.allowed("second"));
    tess::Clock::advance((kInterval - 2) * kSecond); // due
    EXPECT_FALSE(limits.allowed("second")) << "the turn is the first's";
    EXPECT_TRUE(limits.allowed("first"));
    tess::Clock::advance(kSecond);
    EXPECT_FALSE(limits.allowed("left")); // its last ask
    tess::Clock::advance(kSecond);
    EXPECT_FALSE(limits.allowed("second"));
    tess::Clock::advance((kInterval - 2) * kSecond); // due again
    EXPECT_FALSE(limits.allowed("second")) << "the one that left holds the turn a grace long";
    tess::Clock::advance(2 * kSecond);
    EXPECT_TRUE(limits.allowed("second"));
    EXPECT_FALSE(limits.allowed("left")) << "one check an interval";
}

// The table of those waiting is bounded; once full, those no longer asking
// make room for a newcomer.
TEST_F(SignInTurnsOrderTest, AFullTableMakesRoomWithThoseNoLongerAsking) {
    SignInLimits limits({5, kOverall, kWindow, 64, "", nullptr});
    spendTheBudget(limits);
    tess::Clock::advance(kSecond);
    for (size_t n = 0; n < SignInLimits::kMaxWaitingPeers; ++n) {
        EXPECT_FALSE(limits.allowed("10.2." + std::to_string(n / 250) + "." + std::to_string(n % 250)));
    }
    EXPECT_FALSE(limits.allowed("camera"));
    tess::Clock::advance((kInterval + 1) * kSecond); // due; the others' asks are more than a grace old
    EXPECT_TRUE(limits.allowed("camera"));
}

} // namespace signinlimitsturns
