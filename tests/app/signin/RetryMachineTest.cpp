// The wait-and-retry machine of the silent re-login and social sign-in
// pages, on the engine's manual clock: whole wall-clock seconds decide.
#include "app/signin/RetryMachine.h"

#include "engine/base/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

namespace {

using signin::RetryMachine;

class RecordingHost : public signin::RetryHost {
public:
    int connectState() override { return state; }
    bool isRegisterServer() override { return onRegisterServer; }
    void changeRegisterServer() override {
        calls.push_back("changeRegisterServer");
        onRegisterServer = true;
    }
    void reconnectToRegisterServer() override { calls.push_back("reconnectToRegisterServer"); }
    void showBusyView() override { calls.push_back("busy"); }
    void showTryAgainView() override { calls.push_back("tryAgainView"); }
    void hideLoading() override { calls.push_back("hideLoading"); }
    void showTryAgainBox() override { calls.push_back("box612"); }
    void scheduleWatch(const char* key) override { calls.push_back(std::string("schedule:") + key); }
    void unscheduleWatch(const char* key) override { calls.push_back(std::string("unschedule:") + key); }
    void sendDispatch() override { calls.push_back("dispatch"); }
    int64_t reloginRoundsSince() override { return roundsSince; }
    void endReloginRounds() override {
        calls.push_back("endRounds");
        roundsSince = 0;
    }
    void holdReloginsUntilTryAgain(bool hold) override { holds.push_back(hold); }

    bool called(const std::string& line) const { return std::find(calls.begin(), calls.end(), line) != calls.end(); }

    int state = 1;
    bool onRegisterServer = true;
    int64_t roundsSince = 0; // the session's re-login rounds (0: none)
    std::vector<std::string> calls;
    std::vector<bool> holds; // the session's relogins held (true) or let go, in turn
};

class RetryMachineTest : public ::testing::Test {
public:
    // The attempt starts 0.9 s into wall second 1000.
    void SetUp() override { tess::Clock::setManual(1000900000LL, 5000000LL); }
    void TearDown() override { tess::Clock::useSystem(); }
    static void at(double wallSeconds) {
        const int64_t target = static_cast<int64_t>(wallSeconds * 1e6);
        tess::Clock::advance(target - tess::Clock::wallMicros());
    }

    RecordingHost host;
};

TEST_F(RetryMachineTest, ConnectedOnTheRegistrationServerSendsTheDispatchAndWatchesThirtySeconds) {
    RetryMachine machine(RetryMachine::Variant::Relogin, &host);
    machine.tryNetWork(true);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"busy", "schedule:login", "dispatch"}));
    EXPECT_EQ(machine.state(), RetryMachine::State::WaitingForSignIn);
    host.calls.clear();
    at(1030.99); // second 1030: 30 whole seconds, still waiting
    machine.loginWatch();
    EXPECT_TRUE(host.calls.empty());
    at(1031.0);
    machine.loginWatch();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"tryAgainView", "box612", "unschedule:login"}));
    EXPECT_EQ(machine.state(), RetryMachine::State::TryAgain);
}

TEST_F(RetryMachineTest, ReloginMovesToTheRegistrationServerBeforeItsDispatch) {
    host.onRegisterServer = false;
    RetryMachine machine(RetryMachine::Variant::Relogin, &host);
    machine.tryNetWork(true);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"busy", "schedule:login", "changeRegisterServer", "dispatch"}));
}

TEST_F(RetryMachineTest, LinkDownWaitsFifteenSecondsThenOffersTryAgain) {
    host.state = 2;
    RetryMachine machine(RetryMachine::Variant::Relogin, &host);
    machine.tryNetWork(true);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"busy", "schedule:net"}));
    host.calls.clear();
    at(1015.5);
    machine.netWatch();
    EXPECT_TRUE(host.calls.empty());
    at(1016.0);
    machine.netWatch();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"tryAgainView", "box612", "unschedule:net"}));
    // A watch that fires again after giving up does nothing.
    host.calls.clear();
    machine.netWatch();
    EXPECT_TRUE(host.calls.empty());
}

struct LinkWaitCase {
    const char* name;
    RetryMachine::Variant variant;
    bool onRegisterServer;      // where the link is pointed while it is down
    bool movesToRegistration;   // the first wait's end points it there and waits again
};

class LinkWaitTest : public RetryMachineTest, public ::testing::WithParamInterface<LinkWaitCase> {};

// The silent re-login page waiting for an application server that cannot
// be reached (the one saved at the last sign-in) goes to the registration
// server once, as Try Again does, and gives up only when that wait too runs
// out; on the registration server, and on the social sign-in page, the
// first wait's end gives up.
TEST_P(LinkWaitTest, ARunOutWaitForAnApplicationServerAsksTheRegistrationServerOnce) {
    host.state = 2;
    host.onRegisterServer = GetParam().onRegisterServer;
    RetryMachine machine(GetParam().variant, &host);
    machine.tryNetWork(true);
    host.calls.clear();
    at(1016.0);
    machine.netWatch();
    const std::vector<std::string> givenUp{"tryAgainView", "box612", "unschedule:net"};
    if (!GetParam().movesToRegistration) {
        EXPECT_EQ(host.calls, givenUp);
        return;
    }
    EXPECT_EQ(host.calls, std::vector<std::string>{"changeRegisterServer"});
    EXPECT_EQ(machine.state(), RetryMachine::State::WaitingForLink);
    host.calls.clear();
    at(1031.5);
    machine.netWatch();
    EXPECT_TRUE(host.calls.empty()) << "a whole wait of its own";
    at(1032.0);
    machine.netWatch();
    EXPECT_EQ(host.calls, givenUp);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, LinkWaitTest,
    ::testing::Values(LinkWaitCase{"ReloginOnAnApplicationServer", RetryMachine::Variant::Relogin, false, true},
                      LinkWaitCase{"ReloginOnTheRegistrationServer", RetryMachine::Variant::Relogin, true, false},
                      LinkWaitCase{"SocialSignInOnAnApplicationServer", RetryMachine::Variant::Oauth, false, false}),
    [](const ::testing::TestParamInfo<LinkWaitCase>& info) { return info.param.name; });

struct LinkUpCase {
    const char* name;
    int64_t roundsSince; // the session's re-login rounds (0: none)
    std::vector<std::string> calls;
    int64_t start;         // of the sign-in wait
    double lastWaitingAt;  // the last wall time at which it still waits
};

class LinkUpTest : public RetryMachineTest, public ::testing::WithParamInterface<LinkUpCase> {};

// The link comes up at 1010 during the link wait: the sign-in watch starts
// afresh from then, but during the re-login rounds it keeps their start
// and nothing is sent.
TEST_P(LinkUpTest, TheLinkComingUpDuringTheWaitStartsTheSignInWatch) {
    host.state = 3;
    host.roundsSince = GetParam().roundsSince;
    RetryMachine machine(RetryMachine::Variant::Relogin, &host);
    machine.tryNetWork(true);
    at(1010.0);
    host.state = 1;
    host.calls.clear();
    machine.netWatch();
    EXPECT_EQ(host.calls, GetParam().calls);
    EXPECT_EQ(machine.startTime(), GetParam().start);
    at(GetParam().lastWaitingAt);
    host.calls.clear();
    machine.loginWatch();
    EXPECT_TRUE(host.calls.empty());
    at(std::floor(GetParam().lastWaitingAt) + 1);
    machine.loginWatch();
    EXPECT_TRUE(host.called("box612"));
}

INSTANTIATE_TEST_SUITE_P(
    Up, LinkUpTest,
    ::testing::Values(LinkUpCase{"Afresh", 0,
                                 {"hideLoading", "unschedule:net", "busy", "schedule:login", "dispatch"}, 1010, 1040.5},
                      LinkUpCase{"DuringTheRounds", 995, {"hideLoading", "unschedule:net", "busy", "schedule:login"},
                                 995, 1025.5}),
    [](const ::testing::TestParamInfo<LinkUpCase>& info) { return info.param.name; });

TEST_F(RetryMachineTest, NoRetryWithTheLinkDownShowsTryAgainWithoutABox) {
    host.state = 2;
    RetryMachine machine(RetryMachine::Variant::Relogin, &host);
    machine.tryNetWork(false);
    EXPECT_EQ(host.calls, std::vector<std::string>{"tryAgainView"});
}

TEST_F(RetryMachineTest, TryAgainPointsTheReloginAtTheRegistrationServerFirst) {
    host.onRegisterServer = false;
    host.state = 2;
    RetryMachine machine(RetryMachine::Variant::Relogin, &host);
    machine.tryAgain();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"endRounds", "changeRegisterServer", "busy", "schedule:net"}));
    RecordingHost oauthHost;
    oauthHost.state = 2;
    RetryMachine oauth(RetryMachine::Variant::Oauth, &oauthHost);
    oauth.tryAgain();
    EXPECT_FALSE(oauthHost.called("changeRegisterServer"));
}

TEST_F(RetryMachineTest, SocialSignInAlwaysReconnectsToTheRegistrationServer) {
    RetryMachine machine(RetryMachine::Variant::Oauth, &host);
    machine.tryNetWork(true);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"busy", "schedule:login", "reconnectToRegisterServer", "dispatch"}));
    RecordingHost down;
    down.state = 2;
    RetryMachine offline(RetryMachine::Variant::Oauth, &down);
    offline.tryNetWork(false);
    EXPECT_EQ(down.calls, (std::vector<std::string>{"busy", "tryAgainView"}));
}

TEST_F(RetryMachineTest, StoppedSignInWatchNeverGivesUp) {
    RetryMachine machine(RetryMachine::Variant::Relogin, &host);
    machine.tryNetWork(true);
    machine.stopLoginWatch();
    at(1100.0);
    host.calls.clear();
    machine.loginWatch();
    EXPECT_TRUE(host.calls.empty());
}

struct RoundsCase {
    const char* name;
    int state;             // the link when the page's attempt starts
    int64_t roundsSince;   // the answer that began the rounds
    bool onRegisterServer; // where the link is
    const char* watch;     // the wait that runs
    double lastWaitingAt;  // the last wall time at which it still waits
};

class RoundsTest : public RetryMachineTest, public ::testing::WithParamInterface<RoundsCase> {};

// A re-login page opened while the session tries a server a relogin's
// answer named (the attempt starts 0.9 s into second 1000): nothing moves
// the link, nothing is sent, and the wait counts from the answer that
// began the rounds, not from the page; the link wait gives up without
// asking the registration server. Try Again ends the rounds and goes
// through the registration server afresh.
TEST_P(RoundsTest, ThePageWaitsForTheNamedServerFromTheFirstAnswerAndTryAgainStartsAfresh) {
    host.state = GetParam().state;
    host.roundsSince = GetParam().roundsSince;
    host.onRegisterServer = GetParam().onRegisterServer;
    RetryMachine machine(RetryMachine::Variant::Relogin, &host);
    machine.tryNetWork(true);
    const std::string watch = GetParam().watch;
    EXPECT_EQ(host.calls, (std::vector<std::string>{"busy", "schedule:" + watch}));
    EXPECT_EQ(machine.startTime(), GetParam().roundsSince);
    host.calls.clear();
    at(GetParam().lastWaitingAt);
    watch == RetryMachine::kNetWatch ? machine.netWatch() : machine.loginWatch();
    EXPECT_TRUE(host.calls.empty());
    at(std::floor(GetParam().lastWaitingAt) + 1);
    watch == RetryMachine::kNetWatch ? machine.netWatch() : machine.loginWatch();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"tryAgainView", "box612", "unschedule:" + watch}));
    ASSERT_EQ(machine.state(), RetryMachine::State::TryAgain);

    host.calls.clear();
    host.state = 1;
    host.onRegisterServer = false;
    machine.tryAgain();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"endRounds", "changeRegisterServer", "busy", "schedule:login",
                                                    "dispatch"}));
    EXPECT_EQ(machine.startTime(), static_cast<int64_t>(std::floor(GetParam().lastWaitingAt) + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, RoundsTest,
    ::testing::Values(RoundsCase{"LinkedToTheNamedServer", 1, 990, false, RetryMachine::kLoginWatch, 1020.99},
                      RoundsCase{"LinkedToTheRegistrationServer", 1, 995, true, RetryMachine::kLoginWatch, 1025.5},
                      RoundsCase{"BeganThisSecond", 1, 1000, false, RetryMachine::kLoginWatch, 1030.99},
                      RoundsCase{"NamedServerUnreachable", 2, 990, false, RetryMachine::kNetWatch, 1005.99},
                      RoundsCase{"NamedServerConnecting", 3, 998, false, RetryMachine::kNetWatch, 1013.5}),
    [](const ::testing::TestParamInfo<RoundsCase>& info) { return info.param.name; });

struct TryAgainViewCase {
    const char* name;
    int state; // the link at the attempt
    // Brings the attempt to its Try Again view.
    std::function<void(RetryMachine&)> end;
};

class TryAgainViewTest : public RetryMachineTest, public ::testing::WithParamInterface<TryAgainViewCase> {};

// The Try Again view ends the attempt however it comes: the session holds
// the attempt's relogins from then on, and lets them go only when the
// next attempt begins, at the press.
TEST_P(TryAgainViewTest, HoldsTheSessionsReloginsUntilTheNextAttempt) {
    host.state = GetParam().state;
    RetryMachine machine(RetryMachine::Variant::Relogin, &host);
    GetParam().end(machine);
    ASSERT_EQ(machine.state(), RetryMachine::State::TryAgain);
    ASSERT_FALSE(host.holds.empty());
    EXPECT_TRUE(host.holds.back()) << "held at the Try Again view";
    const size_t held = host.holds.size();
    machine.netWatch();
    machine.loginWatch();
    EXPECT_EQ(host.holds.size(), held) << "nothing lets them go but the press";
    host.state = 1;
    machine.tryAgain();
    ASSERT_EQ(host.holds.size(), held + 1);
    EXPECT_FALSE(host.holds.back()) << "the press begins the next attempt";
    EXPECT_EQ(machine.state(), RetryMachine::State::WaitingForSignIn);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TryAgainViewTest,
    ::testing::Values(TryAgainViewCase{"NoSignInWithinThirtySeconds", 1,
                                       [](RetryMachine& machine) {
                                           machine.tryNetWork(true);
                                           RetryMachineTest::at(1031.0);
                                           machine.loginWatch();
                                       }},
                      TryAgainViewCase{"NoLinkWithinFifteenSeconds", 2,
                                       [](RetryMachine& machine) {
                                           machine.tryNetWork(true);
                                           RetryMachineTest::at(1016.0);
                                           machine.netWatch();
                                       }},
                      TryAgainViewCase{"NoLinkAndNoRetry", 2,
                                       [](RetryMachine& machine) { machine.tryNetWork(false); }}),
    [](const ::testing::TestParamInfo<TryAgainViewCase>& info) { return info.param.name; });

TEST_F(RetryMachineTest, TheSocialSignInPageHoldsNoRelogins) {
    host.state = 2;
    RetryMachine machine(RetryMachine::Variant::Oauth, &host);
    machine.tryNetWork(true);
    at(1016.0);
    machine.netWatch();
    ASSERT_EQ(machine.state(), RetryMachine::State::TryAgain);
    EXPECT_TRUE(host.holds.empty());
}

// The social sign-in page has no rounds: it asks the registration server.
TEST_F(RetryMachineTest, SocialSignInIgnoresTheRounds) {
    host.roundsSince = 990;
    RetryMachine machine(RetryMachine::Variant::Oauth, &host);
    machine.tryNetWork(true);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"busy", "schedule:login", "reconnectToRegisterServer", "dispatch"}));
    EXPECT_EQ(machine.startTime(), 1000);
}

TEST(RetryMachineWithoutHost, DoesNothing) {
    RetryMachine machine(RetryMachine::Variant::Relogin, nullptr);
    machine.tryNetWork(true);
    machine.netWatch();
    machine.loginWatch();
    machine.tryAgain();
    EXPECT_EQ(machine.state(), RetryMachine::State::Idle);
}

} // namespace
