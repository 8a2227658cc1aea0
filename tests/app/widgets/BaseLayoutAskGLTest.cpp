// A screen's requests and the answers that come back: the busy overlay
// while one is out, the "Cannot connect" box when the link refuses it, the
// answer handed over with the overlay gone, an ask that passes answers of
// another kind by, asks given up, and nothing heard while the screen is off the stage or
// after it has gone.
#include "app/net/EventCustonServerFrame.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "engine/base/Clock.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/RecordingSession.h"

namespace tess::test {
namespace {

constexpr uint8_t kCmd = 27;
constexpr uint8_t kPush = 40;

// A screen that asks and subscribes as the pages do.
class AskingScreen : public BaseLayout {
public:
    static AskingScreen* create() {
        auto* screen = new AskingScreen();
        if (!screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->autorelease();
        screen->setContentSize(WINSIZE);
        return screen;
    }
    using BaseLayout::ask;
    using BaseLayout::askFor;
    using BaseLayout::askQuietly;
    using BaseLayout::awaits;
    using BaseLayout::giveUpAsks;
    using BaseLayout::subscribe;
};

class BaseLayoutAskTest : public FrameInputTest {
protected:
    void fillScene() override {
        screen = AskingScreen::create();
        scene->addChild(screen);
    }
    size_t count(const std::string& name) const { return childrenNamed(name).size(); }

    RecordingSession session; // the process-wide bus, drained by hand here
    AskingScreen* screen = nullptr;
    std::vector<std::string> journal;
};

TEST_F(BaseLayoutAskTest, TheAnswerTakesTheOverlayAwayAndThenReachesTheHandler) {
    session.reply(kCmd, R"({"status":1,"message":"listed"})");
    size_t overlaysAtAnswer = 99;
    ASSERT_TRUE(screen->ask(kCmd, "{}", [&](const netlink::Reply& reply) {
        overlaysAtAnswer = count("loading");
        journal.push_back(reply.message);
    }));
    EXPECT_EQ(count("loading"), 1u);
    EXPECT_TRUE(screen->awaits(kCmd));
    ASSERT_EQ(session.count(kCmd), 1u);
    EXPECT_EQ(session.last().road, RecordingSession::Road::QueuedIfLinked);

    session.drain();
    EXPECT_EQ(journal, std::vector<std::string>{"listed"});
    EXPECT_EQ(overlaysAtAnswer, 0u);
    EXPECT_FALSE(screen->awaits(kCmd));
    EXPECT_EQ(count("PopListView"), 0u);
}

TEST_F(BaseLayoutAskTest, AnOverlayKeptPastTheAnswerWaitsForWhatTakesItDown) {
    AskStyle kept;
    kept.hideOnAnswer = false;
    session.reply(kCmd, R"({"status":1})");
    size_t overlaysAtAnswer = 99;
    ASSERT_TRUE(screen->ask(kCmd, "{}", [&](const netlink::Reply&) { overlaysAtAnswer = count("loading"); }, kept));
    session.drain();
    EXPECT_EQ(overlaysAtAnswer, 1u);
    frame();
    EXPECT_EQ(count("loading"), 1u) << "the answer leaves it up";
    HideLoading();
    EXPECT_EQ(count("loading"), 0u);

    // Without the overlay a refusal still says so.
    session.setLinked(false);
    EXPECT_FALSE(screen->ask(kCmd, "{}", [&](const netlink::Reply&) {}, AskStyle::withoutOverlay()));
    frame();
    EXPECT_EQ(count("PopListView"), 1u);
    session.setLinked(true);
    hideMessageBox();
    EXPECT_TRUE(screen->ask(kCmd, "{}", [&](const netlink::Reply&) {}, AskStyle::withoutOverlay()));
    frame();
    EXPECT_EQ(count("loading"), 0u);
}

TEST_F(BaseLayoutAskTest, ARefusedRequestShowsCannotConnectAndWaitsForNothing) {
    session.setLinked(false);
    EXPECT_FALSE(screen->ask(kCmd, "{}", [&](const netlink::Reply&) { journal.push_back("answer"); }));
    frame();
    ASSERT_EQ(count("PopListView"), 1u);
    EXPECT_NE(textsIn(childrenNamed("PopListView").front()).find("Cannot connect to server"), std::string::npos);
    EXPECT_EQ(count("loading"), 0u);
    EXPECT_FALSE(screen->awaits(kCmd));
    screenshot("ask-refused");
    hideMessageBox();

    // Quiet: neither the box nor, once sent, the overlay.
    EXPECT_FALSE(screen->askQuietly(kCmd, "{}", [&](const netlink::Reply&) {}));
    session.setLinked(true);
    EXPECT_TRUE(screen->askQuietly(kCmd, "{}", [&](const netlink::Reply&) { journal.push_back("quiet"); }));
    frame();
    EXPECT_EQ(count("PopListView") + count("loading"), 0u);
    session.push(kCmd, "{}", FRAME_CMD_RES);
    session.drain();
    EXPECT_EQ(journal, std::vector<std::string>{"quiet"});
}

TEST_F(BaseLayoutAskTest, NothingIsHeardOffTheStageAndAGoneScreenEndsItsRegistrations) {
    screen->subscribe(kPush, [&](const netlink::Reply& reply) { journal.push_back("push:" + reply.payload); });
    ASSERT_TRUE(screen->askQuietly(kCmd, "{}", [&](const netlink::Reply&) { journal.push_back("answer"); }));
    RefPtr<AskingScreen> held(screen);
    screen->removeFromParent();
    session.push(kPush, "away");
    session.push(kCmd, "{}", FRAME_CMD_RES);
    session.drain();
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(screen->awaits(kCmd)) << "the answer came and was dropped";

    scene->addChild(screen);
    session.push(kPush, "back");
    session.drain();
    EXPECT_EQ(journal, std::vector<std::string>{"push:back"});

    ASSERT_TRUE(screen->askQuietly(kCmd, "{}", [&](const netlink::Reply&) { journal.push_back("late"); }));
    qel::EventCustonListenerManager& bus = session.bus();
    const size_t registered = bus.subscriberCount() + bus.askCount();
    EXPECT_GE(registered, 2u);
    screen->removeFromParent();
    held.reset(); // the screen goes
    screen = nullptr;
    EXPECT_EQ(bus.subscriberCount() + bus.askCount(), registered - 2);
    session.push(kCmd, "{}", FRAME_CMD_RES);
    session.push(kPush, "after");
    session.drain();
    EXPECT_EQ(journal, std::vector<std::string>{"push:back"});
}

TEST_F(BaseLayoutAskTest, AsksGivenUpLeaveTheNextAnswerToTheNextAsker) {
    AskingScreen* other = AskingScreen::create();
    ASSERT_NE(other, nullptr);
    scene->addChild(other);
    ASSERT_TRUE(screen->askQuietly(kCmd, "{}", [&](const netlink::Reply&) { journal.push_back("given up"); }));
    ASSERT_TRUE(screen->askQuietly(kCmd, "{}", [&](const netlink::Reply&) { journal.push_back("given up too"); }));
    screen->giveUpAsks();
    EXPECT_FALSE(screen->awaits(kCmd));
    ASSERT_TRUE(other->askQuietly(kCmd, "{}", [&](const netlink::Reply& reply) { journal.push_back(reply.message); }));
    session.push(kCmd, R"({"status":1,"message":"for the other"})", FRAME_CMD_RES);
    session.drain();
    EXPECT_EQ(journal, std::vector<std::string>{"for the other"});
    EXPECT_FALSE(other->awaits(kCmd));
}

TEST_F(BaseLayoutAskTest, AnAnswerOfAnotherKindIsPassedByAndTheWaitGoesOn) {
    netlink::Request request;
    request.cmd = kCmd;
    request.payload = "{\"id\":7}";
    const auto mine = [](const netlink::Reply& reply) { return reply.json.isMember("record"); };
    ASSERT_TRUE(screen->askFor(request, mine, [&](const netlink::Reply& reply) {
        journal.push_back(reply.json["record"].asString() + " with " + std::to_string(count("loading")) + " overlays");
    }));
    EXPECT_EQ(count("loading"), 1u);
    ASSERT_EQ(session.count(kCmd), 1u);
    EXPECT_EQ(session.last().payload, "{\"id\":7}");

    // Two answers of another kind (a list, say): the overlay stays, the
    // handler hears nothing, and the screen still waits.
    session.push(kCmd, R"({"status":1,"list":[]})", FRAME_CMD_RES);
    session.push(kCmd, R"({"status":1,"list":[1]})", FRAME_CMD_RES);
    session.drain();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(count("loading"), 1u);
    EXPECT_TRUE(screen->awaits(kCmd));

    session.push(kCmd, R"({"status":1,"record":"seven"})", FRAME_CMD_RES);
    session.push(kCmd, R"({"status":1,"record":"late"})", FRAME_CMD_RES);
    session.drain();
    EXPECT_EQ(journal, std::vector<std::string>{"seven with 0 overlays"}) << "once, after the overlay went";
    EXPECT_FALSE(screen->awaits(kCmd));
    EXPECT_EQ(session.count(kCmd), 1u) << "waiting on sends nothing again";

    // Refused by the link: the box, no overlay, no wait.
    session.setLinked(false);
    EXPECT_FALSE(screen->askFor(request, mine, [&](const netlink::Reply&) { journal.push_back("refused"); }));
    frame();
    EXPECT_EQ(count("PopListView"), 1u);
    EXPECT_EQ(count("loading"), 0u);
    EXPECT_FALSE(screen->awaits(kCmd));
    hideMessageBox();
}

TEST_F(BaseLayoutAskTest, AScreenThatGoesWhileItsAskPassesAnswersByHearsNoMore) {
    ASSERT_TRUE(screen->askFor(
        [] {
            netlink::Request request;
            request.cmd = kCmd;
            return request;
        }(),
        [](const netlink::Reply& reply) { return reply.ok(); }, [&](const netlink::Reply&) { journal.push_back("x"); },
        AskStyle::quiet()));
    session.push(kCmd, R"({"status":0})", FRAME_CMD_RES);
    session.drain();
    ASSERT_TRUE(screen->awaits(kCmd)) << "waiting again after a refusal it passed by";
    const size_t asks = session.bus().askCount();
    RefPtr<AskingScreen> held(screen);
    screen->removeFromParent();
    held.reset(); // the screen goes
    screen = nullptr;
    EXPECT_EQ(session.bus().askCount(), asks - 1);
    session.push(kCmd, R"({"status":1})", FRAME_CMD_RES);
    session.drain();
    EXPECT_TRUE(journal.empty());
}

// An ask that ends without its answer (its queued frame dropped, a frame
// refused for its length): the overlay goes and the "Cannot connect" box
// says so, or the page's own word is called; the answer that comes later
// is no longer taken by it.
TEST_F(BaseLayoutAskTest, AnAskEndedWithoutItsAnswerTakesTheOverlayDownAndSaysSo) {
    ASSERT_TRUE(screen->ask(kCmd, "{}", [&](const netlink::Reply&) { journal.push_back("answer"); }));
    EXPECT_EQ(count("loading"), 1u);
    session.bus().pushRefusedFrame();
    session.drain();
    frame();
    EXPECT_EQ(count("loading"), 0u);
    ASSERT_EQ(count("PopListView"), 1u);
    EXPECT_NE(textsIn(childrenNamed("PopListView").front()).find("Cannot connect to server"), std::string::npos);
    EXPECT_FALSE(screen->awaits(kCmd));
    screenshot("ask-unanswered");
    hideMessageBox();

    AskStyle own;
    own.onUnanswered = [&](netlink::Unanswered why) {
        journal.push_back("own word " + std::to_string(static_cast<int>(why)) + " over " +
                          std::to_string(count("loading")) + " overlays");
    };
    netlink::Request request;
    request.cmd = kCmd;
    ASSERT_TRUE(screen->askFor(request, [](const netlink::Reply& reply) { return reply.ok(); },
                               [&](const netlink::Reply&) { journal.push_back("fitting"); }, own));
    session.push(kCmd, R"({"status":0})", FRAME_CMD_RES); // passed by: the wait goes on
    session.drain();
    EXPECT_EQ(count("loading"), 1u);
    session.bus().pushRefusedFrame();
    session.drain();
    frame();
    EXPECT_EQ(journal, std::vector<std::string>{"own word 2 over 0 overlays"});
    EXPECT_EQ(count("PopListView"), 0u);
    session.push(kCmd, R"({"status":1})", FRAME_CMD_RES);
    session.drain();
    EXPECT_EQ(journal.size(), 1u) << "the late answer is no one's";
}

// At its time-out an ask whose overlay has its own time-out leaves the word
// to the overlay ("Oops! Please Try Again."); one whose overlay stays takes
// it down and says "Cannot connect".
TEST_F(BaseLayoutAskTest, AtItsTimeOutTheAskLeavesTheWordToAnOverlayThatHasOne) {
    AskStyle stays; // the fixture's clock stands still until advanced
    stays.noPopView = true;
    stays.removeOnTimeout = false;
    stays.seconds = 5;
    ASSERT_TRUE(screen->ask(kCmd, "{}", [&](const netlink::Reply&) { journal.push_back("answer"); }, stays));
    tess::Clock::advance(5 * 1000000LL);
    session.drain();
    frame();
    EXPECT_EQ(count("loading"), 0u);
    EXPECT_EQ(count("PopListView"), 1u);
    hideMessageBox();

    AskStyle speaks;
    speaks.seconds = 5;
    ASSERT_TRUE(screen->ask(kCmd, "{}", [&](const netlink::Reply&) { journal.push_back("answer"); }, speaks));
    tess::Clock::advance(5 * 1000000LL);
    session.drain();
    EXPECT_TRUE(screen->awaits(kCmd)) << "the overlay speaks first";
    tess::Clock::advance(1 * 1000000LL);
    session.drain();
    EXPECT_FALSE(screen->awaits(kCmd));
    EXPECT_EQ(count("PopListView"), 0u) << "no second box beside the overlay's";
    HideLoading();
    EXPECT_TRUE(journal.empty());
}

// A change whose answer is lost (the connection it went out on left, or no
// answer in time) may have been made: the page reads what the server holds
// once signed in, within the overlay's time or past it, and the overlay
// never says the change failed. A page that left reads nothing.
TEST_F(BaseLayoutAskTest, AChangeWhoseAnswerIsLostIsReadBackOnceSignedInWhileThePageIsOnTheStage) {
    enum class Loss { ConnectionLeft, NoAnswerInTime };
    struct Case {
        const char* name;
        Loss loss;
        bool signedInAtTheLoss; // the link at the ask's time-out
        double secondsBeforeSignIn;
        bool refusedSignInFirst;
        bool leavesTheStage;
        int readBacks; // once signed in again
    };
    const Case cases[] = {
        {"connection left, signed in again within the overlay's time", Loss::ConnectionLeft, false, 20, false, false, 1},
        {"connection left, signed in again past the overlay's time", Loss::ConnectionLeft, false, 130, false, false, 1},
        {"connection left, a refused sign-in first", Loss::ConnectionLeft, false, 20, true, false, 1},
        {"connection left, the page gone before the sign-in", Loss::ConnectionLeft, false, 20, false, true, 0},
        {"connection left, the page gone past the overlay's time", Loss::ConnectionLeft, false, 130, false, true, 0},
        {"no answer in time while signed in: read at once", Loss::NoAnswerInTime, true, 130, false, false, 1},
        {"no answer in time, signed out: read once signed in", Loss::NoAnswerInTime, false, 130, false, false, 1},
    };
    qel::EventCustonListenerManager& bus = session.bus();
    uint64_t connection = 500;
    const auto signIn = [&](int status) {
        session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":" + std::to_string(status) + "}", FRAME_CMD_RES);
        session.drain();
        frame();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int readBacks = 0;
        AskStyle change;
        change.recheck = [&] { ++readBacks; };
        bus.enterConnection(++connection);
        const size_t sentBefore = session.count(kCmd);
        ASSERT_TRUE(screen->ask(kCmd, "{}", [&](const netlink::Reply&) { journal.push_back("answer"); }, change));
        EXPECT_EQ(count("loading"), 1u);
        if (c.loss == Loss::ConnectionLeft) {
            bus.leaveConnection(connection);
            bus.enterConnection(++connection);
            session.drain();
            frame();
            EXPECT_EQ(count("loading"), 1u) << "the overlay stays while the outcome is unknown";
        }
        session.setLoginSuccess(c.signedInAtTheLoss);
        // The clock in frames, the bus drained as the program's loop does.
        for (double left = c.secondsBeforeSignIn; left > 0; left -= 0.125) {
            frame();
            session.drain();
        }
        EXPECT_EQ(count("PopListView"), 0u) << "no word of failure, within or past the overlay's time";
        if (c.secondsBeforeSignIn > 120) {
            EXPECT_EQ(count("loading"), 0u) << "the overlay went at its time-out";
        }
        EXPECT_EQ(readBacks, c.signedInAtTheLoss ? 1 : 0);
        if (!c.signedInAtTheLoss) {
            // Another change before the outcome is known is not sent.
            EXPECT_FALSE(screen->ask(kCmd, "{}", [&](const netlink::Reply&) { journal.push_back("twice"); }, change));
            frame();
            EXPECT_EQ(count("PopListView"), 1u);
            hideMessageBox();
        }
        RefPtr<AskingScreen> held(screen);
        if (c.leavesTheStage) {
            screen->removeFromParent();
        }
        session.setLoginSuccess(true);
        if (c.refusedSignInFirst) {
            signIn(0);
            EXPECT_EQ(readBacks, 0);
            EXPECT_EQ(count("loading"), 1u);
        }
        signIn(1);
        if (c.leavesTheStage) {
            scene->addChild(screen);
            signIn(1);
        }
        EXPECT_EQ(readBacks, c.readBacks);
        if (!c.leavesTheStage) {
            EXPECT_EQ(count("loading"), 0u);
        }
        EXPECT_EQ(count("PopListView"), 0u);
        signIn(1);
        EXPECT_EQ(readBacks, c.readBacks) << "read back once";
        EXPECT_EQ(session.count(kCmd), sentBefore + 1) << "the change went once";
        EXPECT_TRUE(journal.empty());
        HideLoading();
        hideMessageBox();
    }
}

} // namespace
} // namespace tess::test
