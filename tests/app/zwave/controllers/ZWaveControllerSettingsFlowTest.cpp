// A controller's settings without widgets: the reachability check and its
// replies, update and discovery, and the reset: the password check, the
// reset command, the 120-second count-down on the stepped engine clock and
// "skip".
#include "app/zwave/controllers/ZWaveControllerSettingsFlow.h"

#include "tests/app/zwave/ZWaveControllerTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

namespace controller_settings_flow_test {

using Flow = zwave::ZWaveControllerSettingsFlow;
using zwavetest::kControllerAddress;
using zwavetest::kHomeId;

// One text for each way a password reply can fail to verify: refused, incomplete or unreadable.
const std::string kInvalid = "The password is invalid!";

// Keeps what the flow asks of its page as counters and last values. The messages, the loading
// counts, the stepped clock and its timers come from the HostOf base, so one object can be handed
// to the flow for both of its view arguments.
class RecordingView : public zwavetest::HostOf<zwave::ZWaveControllerSettingsView> {
public:
    void showRows() override { ++rows; }
    void setResetEnabled(bool enabled) override { resetEnabled = enabled; }
    void showResetPage(int seconds) override {
        ++resetPages;
        // Written here and by setCountdown(), so a test reads one number whether the page has just
        // opened or the count has moved on.
        countdown = seconds;
        spinnerTurning = true;
    }
    void setCountdown(int seconds) override { countdown = seconds; }
    void stopResetSpinner() override { spinnerTurning = false; }
    void openHome() override { ++homeOpened; }

    int rows = 0;
    // Starts true, so a false value shows that the flow switched the button off.
    bool resetEnabled = true;
    int resetPages = 0;
    // Outside the 0 to 120 the count-down runs through, so a page that was never shown cannot be
    // mistaken for one that has reached 0.
    int countdown = -1;
    bool spinnerTurning = false;
    int homeOpened = 0;
};

class ZWaveControllerSettingsFlowTest : public ::testing::Test {
protected:
    // Plays a frame to whatever listens on the fixture's session. The type defaults to a reply; a
    // test that passes FRAME_CMD_REQ gets a request with the same number.
    void feed(uint8_t cmd, const std::string& payload, uint8_t type = FRAME_CMD_RES) {
        zwavetest::deliver(session, zwavetest::frameOf(cmd, type, payload));
    }
    // The first of three steps that build on each other: reachable(), passwordForm(), verified().
    // It leaves one loading counted in the view, which later expectations include. Status 1 is
    // enough for the check, even with an empty controllerList.
    void reachable() {
        flow.start();
        feed(FRAME_CMD_DEVICE_MODE, "{\"status\":1,\"controllerList\":[]}");
    }
    void passwordForm() {
        reachable();
        flow.passwordFormShown();
    }
    // Ends with the reset command sent, the reset page open and the count at 120, with no time
    // stepped yet.
    void verified() {
        passwordForm();
        flow.confirmReset("secret");
        feed(FRAME_CMD_USER_VERIFY_PASSWORD, "{\"status\":1,\"isVerified\":true}");
    }

    // The order of these members matters. The session is built on the bus and the flow last, so on
    // destruction the flow goes first, while the view and the session it works with still exist.
    qel::EventCustonListenerManager bus{nullptr};
    tess::test::RecordingSession session{&bus};
    RecordingView view;
    Flow flow{view, view, kControllerAddress, kHomeId};
};

TEST_F(ZWaveControllerSettingsFlowTest, TheCheckGoesToTheServerNamingTheController) {
    flow.start();
    ASSERT_EQ(session.count(FRAME_CMD_DEVICE_MODE), 1u);
    const auto sent = session.frames(FRAME_CMD_DEVICE_MODE).front();
    EXPECT_EQ(sent.destination, netlink::kServerAddress);
    // The expected text is made by Python and not by the program's own JSON writer. It is
    // {"addrId":3001} followed by a line feed, compared byte for byte.
    EXPECT_EQ(sent.payload, zwavetest::pythonCompact("{'addrId': 3001}"));
    EXPECT_EQ(sent.crypto, kCryptoAES);
    EXPECT_EQ(view.loadings, 1);
    feed(FRAME_CMD_DEVICE_MODE, "{\"status\":1}");
    EXPECT_EQ(view.rows, 1);
    EXPECT_EQ(view.hides, 1);
}

TEST_F(ZWaveControllerSettingsFlowTest, CheckRepliesThatAreNotOursOrNotGoodShowNoRows) {
    struct Case {
        const char* name;
        // When false, start() is not called, so the flow has no check open and must ignore even a
        // reply with status 1.
        bool asked;
        uint8_t type;
        std::string payload;
        int rows;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"status 0", true, FRAME_CMD_RES, "{\"status\":0}", 0, {zwavetest::kOffline}},
        {"no status", true, FRAME_CMD_RES, "{}", 0, {zwavetest::kOffline}},
        {"not json", true, FRAME_CMD_RES, "<html>", 0, {zwavetest::kOffline}},
        {"a request, not a reply", true, FRAME_CMD_REQ, "{\"status\":1}", 0, {}},
        {"another screen's mode query", false, FRAME_CMD_RES, "{\"status\":1,\"mode\":2}", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view and flow for each case keep counts from carrying over. The fixture's own
        // flow has not been started yet, so these replies leave it alone and its row count is
        // still 0 when reachable() runs below.
        RecordingView caseView;
        Flow caseFlow(caseView, caseView, kControllerAddress, kHomeId);
        if (c.asked) {
            caseFlow.start();
        }
        zwavetest::deliver(session, zwavetest::frameOf(FRAME_CMD_DEVICE_MODE, c.type, c.payload));
        EXPECT_EQ(caseView.rows, c.rows);
        EXPECT_EQ(caseView.messages, c.messages);
    }
    reachable();
    feed(FRAME_CMD_DEVICE_MODE, "{\"status\":1}");
    EXPECT_EQ(view.rows, 1) << "a second reply builds no second set of rows";
}

TEST_F(ZWaveControllerSettingsFlowTest, AStopReplyEndsTheOverlayAndTheCheckStillComes) {
    flow.start();
    // This flow sent no stop itself. The reply takes the overlay down but does not count as the
    // check's answer, so the rows still wait for the DEVICE_MODE reply.
    feed(FRAME_CMD_ZWAVE_STOP, "{\"status\":1}");
    EXPECT_EQ(view.hides, 1);
    EXPECT_EQ(view.rows, 0);
    feed(FRAME_CMD_DEVICE_MODE, "{\"status\":1}");
    EXPECT_EQ(view.rows, 1);
}

TEST_F(ZWaveControllerSettingsFlowTest, UpdateAndDiscoveryGoToTheHubAndReport) {
    struct Case {
        const char* name;
        void (Flow::*action)();
        uint8_t cmd;
        const char* reply;
        std::string message;
    };
    // Both commands take only status 1 as success, but their failures differ: update has a text of
    // its own, while discovery shows the offline box. Status 3 stands for a failure other than 0.
    const std::vector<Case> cases = {
        {"update done", &Flow::update, FRAME_CMD_ZWAVE_UPDATE_NETWORK, "{\"status\":1}", "Update Completed!"},
        {"update failed", &Flow::update, FRAME_CMD_ZWAVE_UPDATE_NETWORK, "{\"status\":0}", "Update Failed!"},
        {"discovery done", &Flow::discovery, FRAME_CMD_ZWAVE_DISCOVERY, "{\"status\":1}", "Operation is successful!"},
        {"discovery failed", &Flow::discovery, FRAME_CMD_ZWAVE_DISCOVERY, "{\"status\":3}", zwavetest::kOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session outlives the cases and update appears twice, so without this the second case
        // would count two frames.
        session.clear();
        RecordingView caseView;
        Flow caseFlow(caseView, caseView, kControllerAddress, kHomeId);
        (caseFlow.*c.action)();
        ASSERT_EQ(session.count(c.cmd), 1u);
        EXPECT_EQ(session.frames(c.cmd).front().destination, kControllerAddress);
        // Two bare characters, without the line feed that ends the check's payload.
        EXPECT_EQ(session.frames(c.cmd).front().payload, "{}");
        EXPECT_EQ(caseView.loadings, 1);
        // The request carries the same body as the reply that follows, so the type alone decides
        // that it is passed over.
        zwavetest::deliver(session, zwavetest::frameOf(c.cmd, FRAME_CMD_REQ, c.reply));
        EXPECT_TRUE(caseView.messages.empty()) << "a request of that number is no reply";
        zwavetest::deliver(session, zwavetest::replyOf(c.cmd, c.reply));
        EXPECT_EQ(caseView.hides, 1);
        EXPECT_EQ(caseView.messages, std::vector<std::string>{c.message});
    }
    // Comes last because the fixture's session stays unlinked from here on. No overlay may appear,
    // since no reply would come to take it down again.
    session.setLinked(false);
    RecordingView offline;
    Flow down(offline, offline, kControllerAddress, kHomeId);
    down.update();
    EXPECT_EQ(offline.loadings, 0);
    EXPECT_EQ(offline.messages, std::vector<std::string>{zwavetest::kCannotConnect});
}

TEST_F(ZWaveControllerSettingsFlowTest, TheConfirmedPasswordIsCheckedOnceAndNeverLogged) {
    // Set up before the form opens, so it takes in the lines written during the whole exchange.
    tess::test::LogCapture log;
    passwordForm();
    flow.confirmReset("");
    EXPECT_EQ(session.count(FRAME_CMD_USER_VERIFY_PASSWORD), 0u) << "an empty password sends nothing";
    // The quote and the space make the payload show its escaping: the text sent is
    // {"password":"pa\"ss word"} and a line feed.
    flow.confirmReset("pa\"ss word");
    flow.confirmReset("pa\"ss word");
    ASSERT_EQ(session.count(FRAME_CMD_USER_VERIFY_PASSWORD), 1u) << "no second check while one is open";
    const auto sent = session.frames(FRAME_CMD_USER_VERIFY_PASSWORD).front();
    EXPECT_EQ(sent.destination, netlink::kServerAddress);
    EXPECT_EQ(sent.crypto, kCryptoAES);
    EXPECT_EQ(sent.payload, zwavetest::pythonCompact("{'password': 'pa\"ss word'}"));
    EXPECT_FALSE(view.resetEnabled);
    EXPECT_EQ(view.loadings, 1) << "only the check's overlay: the password check has none";
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("pa\"ss"), std::string::npos) << line;
    }

    feed(FRAME_CMD_USER_VERIFY_PASSWORD, "{\"status\":1,\"isVerified\":false}");
    EXPECT_EQ(view.messages, std::vector<std::string>{kInvalid});
    // The refused password closes the check and gives the button back; without that the next
    // confirmReset() could not be tapped.
    EXPECT_TRUE(view.resetEnabled);
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_RESET), 0u);
    flow.confirmReset("again");
    // The count is 2 because the session was not cleared: one check for the first password and one
    // for this.
    EXPECT_EQ(session.count(FRAME_CMD_USER_VERIFY_PASSWORD), 2u) << "each confirmed Reset checks anew";
}

TEST_F(ZWaveControllerSettingsFlowTest, PasswordRepliesThatDoNotVerifySendNoReset) {
    // Verification needs both status 1 and isVerified true. The first reply lacks the one, the
    // second the other, and the third is not JSON at all.
    for (const char* reply : {"{\"status\":0,\"isVerified\":true}", "{\"status\":1}", "garbage"}) {
        SCOPED_TRACE(reply);
        session.clear();
        RecordingView caseView;
        Flow caseFlow(caseView, caseView, kControllerAddress, kHomeId);
        caseFlow.passwordFormShown();
        caseFlow.confirmReset("secret");
        zwavetest::deliver(session, zwavetest::replyOf(FRAME_CMD_USER_VERIFY_PASSWORD, reply));
        EXPECT_EQ(caseView.messages, std::vector<std::string>{kInvalid});
        EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_RESET), 0u);
        EXPECT_EQ(caseView.resetPages, 0);
    }
    RecordingView unasked;
    // This flow never asked for a password check, so even a fully verifying reply must not make it
    // reset the hub.
    Flow quiet(unasked, unasked, kControllerAddress, kHomeId);
    zwavetest::deliver(session, zwavetest::replyOf(FRAME_CMD_USER_VERIFY_PASSWORD, "{\"status\":1,\"isVerified\":true}"));
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_RESET), 0u) << "another page's password check";
}

TEST_F(ZWaveControllerSettingsFlowTest, AVerifiedPasswordResetsTheHubOnceAndCountsDown) {
    verified();
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_RESET), 1u);
    EXPECT_EQ(session.frames(FRAME_CMD_ZWAVE_RESET).front().destination, kControllerAddress);
    EXPECT_EQ(session.frames(FRAME_CMD_ZWAVE_RESET).front().payload, "{}");
    EXPECT_EQ(view.resetPages, 1);
    EXPECT_EQ(view.countdown, 120);
    // A repeated reply must neither send a second reset nor open the page again, which would start
    // the count over.
    feed(FRAME_CMD_USER_VERIFY_PASSWORD, "{\"status\":1,\"isVerified\":true}");
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_RESET), 1u) << "a second verifying reply is ignored";
    EXPECT_EQ(view.resetPages, 1);

    view.step(1);
    EXPECT_EQ(view.countdown, 119);
    // A failed reset only shows the box; the count keeps running. From 119, the 118 seconds below
    // bring it to 1, and one more second to 0, where home opens.
    feed(FRAME_CMD_ZWAVE_RESET, "{\"status\":0}");
    EXPECT_EQ(view.messages, std::vector<std::string>{zwavetest::kOffline});
    view.step(118);
    EXPECT_EQ(view.countdown, 1);
    EXPECT_EQ(view.homeOpened, 0);
    view.step(1);
    EXPECT_EQ(view.countdown, 0);
    EXPECT_EQ(view.homeOpened, 1);
    EXPECT_FALSE(view.spinnerTurning);
    EXPECT_FALSE(view.timerScheduled(Flow::kCountdownKey));
    // Time after the end must not open home a second time, which a timer left running could do.
    view.step(5);
    EXPECT_EQ(view.homeOpened, 1);
}

TEST_F(ZWaveControllerSettingsFlowTest, TheHubsAnswerThatTheResetIsDoneEndsTheCountDown) {
    // The flow is not resetting yet, so a done reply that belongs to someone else must not send
    // this page home.
    feed(FRAME_CMD_ZWAVE_RESET, "{\"status\":1}"); // before any reset of this screen: nothing
    EXPECT_EQ(view.homeOpened, 0);
    verified();
    view.step(4);
    EXPECT_EQ(view.countdown, 116);
    feed(FRAME_CMD_ZWAVE_RESET, "{\"status\":1}");
    EXPECT_EQ(view.homeOpened, 1) << "home at once, not at 0";
    EXPECT_FALSE(view.spinnerTurning);
    EXPECT_FALSE(view.timerScheduled(Flow::kCountdownKey));
    // Far longer than the 116 seconds that were left, so a count-down still alive would reach 0 in
    // here and open home again.
    view.step(200);
    EXPECT_EQ(view.homeOpened, 1);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(ZWaveControllerSettingsFlowTest, SkipLeavesAtOnceAndStopsTheCountDown) {
    verified();
    view.step(3);
    flow.skip();
    EXPECT_EQ(view.homeOpened, 1);
    // 120 less the 3 seconds stepped. Skipping leaves the number where it stood and does not run
    // it down to 0.
    EXPECT_EQ(view.countdown, 117);
    EXPECT_FALSE(view.timerScheduled(Flow::kCountdownKey));
    view.step(200);
    EXPECT_EQ(view.countdown, 117);
    EXPECT_EQ(view.homeOpened, 1);
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_RESET), 1u) << "skip sends nothing";
}

// The hub may reset though the command could not be handed to the link
// (it may have gone before the link let go): no word, the count-down runs.
TEST_F(ZWaveControllerSettingsFlowTest, AResetThatCannotGoOutStillCountsDownWithoutAWord) {
    passwordForm();
    flow.confirmReset("secret");
    // Installed after confirmReset(), and it turns away just the reset command, so the password
    // check has already gone out normally and its reply is still awaited.
    session.answerWith([](const tess::test::RecordingSession::Frame& frame) { return frame.cmd != FRAME_CMD_ZWAVE_RESET; });
    feed(FRAME_CMD_USER_VERIFY_PASSWORD, "{\"status\":1,\"isVerified\":true}");
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.resetPages, 1);
    // The phase moves on though the send failed, so a later answer from the hub can still end the
    // count-down.
    EXPECT_EQ(flow.phase(), Flow::Phase::Resetting);
    EXPECT_TRUE(view.timerScheduled(Flow::kCountdownKey));
}

TEST_F(ZWaveControllerSettingsFlowTest, ACheckThatCannotGoOutSaysSoAndKeepsTheForm) {
    passwordForm();
    // The link goes only after the form is open, so the send that fails is the password check and
    // not the reachability check.
    session.setLinked(false);
    flow.confirmReset("secret");
    EXPECT_EQ(view.messages, std::vector<std::string>{zwavetest::kCannotConnect});
    // The open-check mark must be cleared on a failed send, because confirmReset() sends nothing
    // while a check is open.
    EXPECT_FALSE(flow.verifying());
    EXPECT_TRUE(view.resetEnabled);
}

// A check whose answer never comes (the connection it went out on left,
// or no answer within its time) leaves the form as a check that cannot go
// out does: the box, and Reset taking the next try, which checks anew.
TEST_F(ZWaveControllerSettingsFlowTest, ACheckLeftUnansweredSaysSoAndTheFormTakesResetAgain) {
    struct Case {
        const char* name;
        // Takes both the bus and the view because the two losses come from different sides: the
        // connection is left on the bus, the waiting time passes on the view's clock.
        std::function<void(qel::EventCustonListenerManager&, RecordingView&)> loseTheAnswer;
    };
    const std::vector<Case> cases = {
        {"the connection left", [](qel::EventCustonListenerManager& caseBus, RecordingView&) {
             caseBus.leaveConnection(1);
             caseBus.enterConnection(2);
         }},
        {"no answer in its time", [](qel::EventCustonListenerManager&, RecordingView& caseView) {
             // One second past the limit, so the wait has surely run out.
             caseView.step(static_cast<float>(netlink::kAnswerWaitSeconds) + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own bus and session, so the connection numbers and frame counts of one
        // do not reach the other.
        qel::EventCustonListenerManager caseBus{nullptr};
        tess::test::RecordingSession caseSession{&caseBus};
        // Must come before the password is sent: the check then belongs to connection 1, and the
        // first case can leave that one and enter 2.
        caseBus.enterConnection(1);
        RecordingView caseView;
        Flow caseFlow(caseView, caseView, kControllerAddress, kHomeId);
        caseFlow.passwordFormShown();
        caseFlow.confirmReset("secret");
        ASSERT_FALSE(caseView.resetEnabled);

        c.loseTheAnswer(caseBus, caseView);
        // Delivers what is still queued on the bus, so a loss announced through it has reached the
        // flow before the expectations below.
        caseSession.drain();
        EXPECT_EQ(caseView.messages, std::vector<std::string>{zwavetest::kCannotConnect});
        EXPECT_FALSE(caseFlow.verifying());
        EXPECT_TRUE(caseView.resetEnabled) << "Reset takes taps again";
        EXPECT_EQ(caseFlow.phase(), Flow::Phase::Password) << "the form stays";
        EXPECT_EQ(caseSession.count(FRAME_CMD_ZWAVE_RESET), 0u);

        // Shows that the lost check blocks nothing: the same password goes out again, and its
        // answer leads on to exactly one reset.
        caseFlow.confirmReset("secret");
        EXPECT_EQ(caseSession.count(FRAME_CMD_USER_VERIFY_PASSWORD), 2u) << "the next Reset checks anew";
        zwavetest::deliver(caseSession,
                           zwavetest::replyOf(FRAME_CMD_USER_VERIFY_PASSWORD, "{\"status\":1,\"isVerified\":true}"));
        EXPECT_EQ(caseSession.count(FRAME_CMD_ZWAVE_RESET), 1u);
        EXPECT_EQ(caseView.resetPages, 1);
    }
}

} // namespace controller_settings_flow_test
