// A screen's requests and the answers that come back: the busy overlay
// while one is out, the "Cannot connect" box when the link refuses it, the
// answer handed over with the overlay gone, an ask that passes answers of
// another kind by, asks given up, and nothing heard while the screen is off the stage or
// after it has gone.
#include "app/net/EventCustonServerFrame.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SwitchButton.h"
#include "engine/base/Clock.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/FrameTestSupport.h"
#include "tests/support/IdleFrames.h"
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
    // The clock in frames, the bus drained after each as the program's loop
    // does. Only the last frame is drawn (a scene switch as it comes), as
    // the idle waits are (tests/support/IdleFrames.h): the minutes these
    // waits cover drew a busy sign nobody looks at.
    void runAndDrain(double seconds) {
        for (double left = seconds; left > 0; left -= 0.125) {
            idleTickOrFrame(*director, kFrameMicros, left <= 0.125, [this](int64_t micros) { frame(micros); });
            session.drain();
        }
    }
    // The link's answer to its sign-in, as it reaches the pages.
    void signIn(int status) {
        session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":" + std::to_string(status) + "}", FRAME_CMD_RES);
        session.drain();
        frame();
    }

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
        runAndDrain(c.secondsBeforeSignIn);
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

// A page that changes what the server keeps as the pages do: "Done" sends
// the change, whose lost answer is read back; "Delete" first asks whether
// to; more rows than the page shows, so that its list scrolls.
class ChangingScreen : public BaseLayout {
public:
    static constexpr uint8_t kChange = 29;
    static constexpr uint8_t kRead = 27;
    static constexpr float kRowHeight = 100;

    static ChangingScreen* create() {
        auto* screen = new ChangingScreen();
        if (!screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->autorelease();
        screen->setContentSize(WINSIZE);
        widgets::PageFrame frame("Contact", screen->backToCallback());
        frame.right = widgets::barTextButton("Done", 120, [screen](Ref*) { screen->save(); }, "Done");
        frame.list = true;
        screen->list = screen->addPageFrame(frame).list;
        for (int i = 0; i < 14; ++i) {
            auto* row = ui::Layout::create();
            row->setContentSize(Size(WINSIZE.width, kRowHeight));
            row->setTouchEnabled(true);
            row->setName(i == 0 ? "Delete" : "Row " + std::to_string(i));
            row->addClickEventListener([screen, i](Ref*) { screen->pressed(i); });
            if (i == 1) {
                // A switch that sends as it is flipped.
                screen->active = SwitchButton::create([screen](Ref*) { screen->save(); }, false, "ON", "OFF",
                                                      "ListView/SwitchButton_BG.png", "ListView/SwitchButton_Btn.png");
                screen->active->setPosition(Vec2(0.7f * WINSIZE.width, kRowHeight / 2));
                row->addChild(screen->active);
            }
            screen->list->pushBackCustomItem(row);
        }
        return screen;
    }
    void backCallback(Ref*) override { calls.push_back("back"); }
    void save() {
        (void)ask(kChange, "{}", [this](const netlink::Reply&) { calls.push_back("saved"); },
                  AskStyle::changing([this] { readBack(); }));
    }
    // As the pages read back: an ask of the same style. What reads
    // "unreadable" cannot be read, as a list that is not one.
    void readBack() {
        (void)ask(kRead, "{}",
                  [this](const netlink::Reply& reply) {
                      if (reply.message == "unreadable") {
                          readBackTellsNothing();
                          return;
                      }
                      calls.push_back("read " + reply.message);
                      if (reply.message == "not held") {
                          tellChangeNotMade();
                      }
                  },
                  AskStyle::changing([this] { readBack(); }));
    }
    // A question the page puts on itself (as a screen's exit question).
    void askOnThePage() {
        showOKCancelBox("Are you sure to exit?", "", this, [this](Ref*, PopListView::ButtonType) { calls.push_back("exit"); },
                        nullptr);
    }
    // Another view of the page's node takes the place of the one that made
    // the change.
    void showAnotherView() { changedViewLeft(); }
    void pressed(int row) {
        if (row != 0) {
            calls.push_back("row " + std::to_string(row));
            return;
        }
        showOKCancelBox("Are you sure to delete this contact?", "", nullptr,
                        [this](Ref*, PopListView::ButtonType) { save(); }, nullptr);
    }
    Node* sign() const { return getChildByName("checking"); }
    TopBar* topBar() const { return m_topBar; }

    ui::ListView* list = nullptr;
    SwitchButton* active = nullptr; // on row 1
    std::vector<std::string> calls;
};

class BaseLayoutReadBackTest : public BaseLayoutAskTest {
protected:
    void fillScene() override {
        page = ChangingScreen::create();
        scene->addChild(page);
    }
    bool boxSays(const std::string& text) const {
        const std::vector<Node*> boxes = childrenNamed("PopListView");
        return boxes.size() == 1 && textsIn(boxes.front()).find(text) != std::string::npos;
    }
    void leaveTheConnection() {
        bus().leaveConnection(connection);
        bus().enterConnection(++connection);
        session.drain();
        frame();
    }
    // "Done" pressed, its answer gone with the connection, and the overlay
    // gone at its time-out: the page waits for the sign-in to read back.
    void loseASave() {
        bus().enterConnection(++connection);
        clickOn(page->topBar()->getChildByName("Done"));
        ASSERT_EQ(session.count(ChangingScreen::kChange), 1u);
        leaveTheConnection();
        runAndDrain(121);
        ASSERT_EQ(count("loading"), 0u);
        ASSERT_EQ(count("PopListView"), 0u);
    }
    // A case of its own: nothing sent or called yet, then "Done" pressed on
    // a new connection.
    void pressDoneAfresh() {
        session.clear();
        page->calls.clear();
        bus().enterConnection(++connection);
        clickOn(page->topBar()->getChildByName("Done"));
    }
    qel::EventCustonListenerManager& bus() { return session.bus(); }
    bool signShows() const { return page->sign() != nullptr && page->sign()->isVisible(); }
    Node* row(const std::string& name) const { return page->list->getChildByName(name); }

    ChangingScreen* page = nullptr;
    // The process-wide bus takes a connection once left for good: every
    // test of the program goes on from the last one's number.
    static inline uint64_t connection = 10000;
};

// A read-back that is never answered is asked once for each sign-in, and
// the next accepted sign-in reads back again. Gone with the connection, its
// overlay goes with its ask and the page waits for that sign-in (its sign
// shown, its controls refused, the back arrow and Escape reaching it); timed
// out while the connection holds, its overlay ends at its own time-out and
// the page is the person's again: no sign, its controls take presses.
TEST_F(BaseLayoutReadBackTest, AReadBackNeverAnsweredIsAskedOnceForEachSignInAndLeavesThePageUsable) {
    struct Case {
        const char* name;
        bool connectionLeaves; // the read-back's answer goes with the connection too
    };
    const Case cases[] = {
        {"no answer while the connection holds", false},
        {"its answer gone with the connection", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.clear();
        page->calls.clear();
        loseASave();
        EXPECT_TRUE(signShows()) << "the page shows it is being checked";
        signIn(1);
        EXPECT_EQ(session.count(ChangingScreen::kRead), 1u);
        EXPECT_EQ(count("loading"), 0u) << "the read-back has no overlay of its own";
        frame();
        EXPECT_TRUE(signShows()) << "it runs under the checking sign";
        if (c.connectionLeaves) {
            leaveTheConnection();
            EXPECT_EQ(count("loading"), 0u) << "the overlay goes with the read-back's ask";
            EXPECT_TRUE(signShows()) << "waiting for the next sign-in";
        }
        runAndDrain(121);
        EXPECT_EQ(count("loading"), 0u) << "the overlay ended at its time-out";
        EXPECT_EQ(count("PopListView"), 0u);
        runAndDrain(300);
        EXPECT_EQ(session.count(ChangingScreen::kRead), 1u) << "asked once for the sign-in";
        EXPECT_EQ(count("loading"), 0u);
        EXPECT_EQ(signShows(), c.connectionLeaves) << "being checked only while the link is to sign in again";

        clickOn(row("Row 2"));
        if (c.connectionLeaves) {
            EXPECT_TRUE(boxSays("Cannot connect to server")) << "refused until the sign-in reads back";
            EXPECT_TRUE(page->calls.empty());
            hideMessageBox();
            frame();
        } else {
            EXPECT_EQ(count("PopListView"), 0u) << "taken";
            EXPECT_EQ(page->calls, std::vector<std::string>{"row 2"});
            page->calls.clear();
        }

        clickOn(page->topBar()->getLeftButton());
        key(GLFW_KEY_ESCAPE);
        EXPECT_EQ(page->calls, (std::vector<std::string>{"back", "back"}));

        signIn(0);
        EXPECT_EQ(session.count(ChangingScreen::kRead), 1u) << "a refused sign-in reads nothing";
        signIn(1);
        EXPECT_EQ(session.count(ChangingScreen::kRead), 2u) << "the next sign-in reads back again";
        session.push(ChangingScreen::kRead, R"({"status":1,"message":"held"})", FRAME_CMD_RES);
        session.drain();
        frame();
        EXPECT_EQ(page->calls.back(), "read held");
        EXPECT_EQ(count("loading"), 0u);
        EXPECT_EQ(page->sign(), nullptr) << "checked";
        EXPECT_EQ(session.count(ChangingScreen::kChange), 1u) << "the change went once";
        signIn(1);
        EXPECT_EQ(session.count(ChangingScreen::kRead), 2u) << "nothing more to read";
    }
}

// While a change waits for its read-back, a press let go on any control of
// the page but its back button is refused with the "Cannot connect" box
// before the control acts: no question opens, nothing is sent. The back
// arrow and scrolling work; once the read-back is answered the page takes
// presses again.
TEST_F(BaseLayoutReadBackTest, WhileAChangeWaitsForItsReadBackThePagesControlsTakeNoPress) {
    loseASave();
    struct Press {
        const char* name;
        std::function<Node*()> control;
    };
    const Press presses[] = {
        {"Delete, which asks first", [&] { return row("Delete"); }},
        {"Done, which sends", [&] { return page->topBar()->getChildByName("Done"); }},
        {"another row", [&] { return row("Row 2"); }},
        {"a switch, which sends as it flips", [&] { return page->active; }},
    };
    const size_t sent = session.size();
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        clickOn(p.control());
        EXPECT_TRUE(boxSays("Cannot connect to server")) << "refused, and no question opened";
        EXPECT_EQ(count("PopListView"), 1u);
        EXPECT_EQ(session.size(), sent) << "nothing sent";
        EXPECT_TRUE(page->calls.empty());
        hideMessageBox();
        frame();
    }
    EXPECT_FALSE(page->active->getState()) << "the switch did not flip";
    EXPECT_TRUE(signShows());
    screenshot("read-back-waiting");

    // Scrolling the list from a row is no press of it.
    const Vec2 before = page->list->getInnerContainerPosition();
    const Vec2 from = centreOf(row("Row 3"));
    press(from);
    for (int step = 1; step <= 8; ++step) {
        moveTo(from + Vec2(0, 40.0f * step));
    }
    release(from + Vec2(0, 320));
    runAndDrain(1);
    EXPECT_GT(page->list->getInnerContainerPosition().y, before.y) << "the list scrolled";
    EXPECT_EQ(count("PopListView"), 0u);
    EXPECT_TRUE(page->calls.empty());
    page->list->jumpToTop();
    frame();

    clickOn(page->topBar()->getLeftButton());
    EXPECT_EQ(page->calls, std::vector<std::string>{"back"});
    page->calls.clear();

    // Read back: the server does not hold it, and the page is as before.
    signIn(1);
    session.push(ChangingScreen::kRead, R"({"status":1,"message":"not held"})", FRAME_CMD_RES);
    session.drain();
    frame();
    EXPECT_EQ(page->calls, std::vector<std::string>{"read not held"});
    EXPECT_TRUE(boxSays("Oops! Please Try Again.")) << "the change failed";
    hideMessageBox();
    frame();
    clickOn(row("Delete"));
    EXPECT_TRUE(boxSays("Are you sure to delete this contact?"));
    hideMessageBox();
    frame();
}

// The "Cannot connect" box of a press refused during the wait goes when the
// wait it refused for ends: the read-back answered, the page off the stage,
// or the read-back timed out while the connection holds. So does the box of
// a second change refused for the same wait.
TEST_F(BaseLayoutReadBackTest, TheRefusalBoxGoesWhenTheWaitItRefusedForEnds) {
    enum class End { Answered, PageLeaves, TimedOut };
    struct Case {
        const char* name;
        bool pressed; // else a second change, refused by its ask
        End end;
    };
    const Case cases[] = {
        {"a press, the read-back answered", true, End::Answered},
        {"a press, the page off the stage", true, End::PageLeaves},
        {"a press, the read-back timed out with the connection kept", true, End::TimedOut},
        {"a second change, the read-back answered", false, End::Answered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.clear();
        page->calls.clear();
        loseASave();
        if (c.pressed) {
            clickOn(row("Row 2"));
        } else {
            page->save();
        }
        ASSERT_TRUE(boxSays("Cannot connect to server"));
        RefPtr<ChangingScreen> held(page);
        switch (c.end) {
        case End::Answered:
            signIn(1);
            EXPECT_EQ(count("PopListView"), 1u) << "still waiting";
            session.push(ChangingScreen::kRead, R"({"status":1,"message":"held"})", FRAME_CMD_RES);
            session.drain();
            frame();
            EXPECT_EQ(page->calls, std::vector<std::string>{"read held"});
            break;
        case End::PageLeaves:
            page->removeFromParent();
            frame();
            break;
        case End::TimedOut:
            signIn(1);
            runAndDrain(121);
            EXPECT_EQ(session.count(ChangingScreen::kRead), 1u);
            break;
        }
        EXPECT_EQ(count("PopListView"), 0u) << "no box over the outcome";
        EXPECT_EQ(session.count(ChangingScreen::kChange), 1u) << "the change went once";
        if (page->getParent() == nullptr) {
            scene->addChild(page);
            frame();
        }
        // Whatever is left of the wait ends with the next read-back's answer.
        signIn(1);
        session.push(ChangingScreen::kRead, R"({"status":1,"message":"held"})", FRAME_CMD_RES);
        session.drain();
        HideLoading();
        hideMessageBox();
        frame();
    }
}

// A read-back answered with an error status, or with what the page cannot
// read, says nothing of the change: it is taken as unanswered while the
// connection holds (the page is the person's, though a second change still
// waits for the first's outcome) and read again at the next sign-in.
TEST_F(BaseLayoutReadBackTest, AReadBackThatTellsNothingIsAskedAgainAtTheNextSignIn) {
    struct Case {
        const char* name;
        const char* answer;
    };
    const Case cases[] = {
        {"an error status", R"({"status":0,"message":"busy"})"},
        {"a status of none", R"({"message":"busy"})"},
        {"what the page cannot read", R"({"status":1,"message":"unreadable"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.clear();
        page->calls.clear();
        loseASave();
        signIn(1);
        ASSERT_EQ(session.count(ChangingScreen::kRead), 1u);
        session.push(ChangingScreen::kRead, c.answer, FRAME_CMD_RES);
        session.drain();
        frame();
        EXPECT_TRUE(page->calls.empty()) << "not taken as the change's outcome";
        EXPECT_EQ(count("PopListView"), 0u) << "no word of failure";
        EXPECT_EQ(count("loading"), 0u);
        EXPECT_FALSE(signShows());
        clickOn(row("Row 2"));
        EXPECT_EQ(page->calls, std::vector<std::string>{"row 2"}) << "the page takes presses";
        page->calls.clear();

        signIn(1);
        EXPECT_EQ(session.count(ChangingScreen::kRead), 2u) << "read again at the next sign-in";
        session.push(ChangingScreen::kRead, R"({"status":1,"message":"held"})", FRAME_CMD_RES);
        session.drain();
        frame();
        EXPECT_EQ(page->calls, std::vector<std::string>{"read held"});
        EXPECT_EQ(page->sign(), nullptr) << "checked";
        EXPECT_EQ(count("PopListView"), 0u);
        signIn(1);
        EXPECT_EQ(session.count(ChangingScreen::kRead), 2u) << "nothing more to read";
    }
}

// A change whose answer never came on a live link: its overlay has its 120 s
// and goes without a word, and the read-back asked at once runs under the
// page's checking sign alone, no second overlay over the page.
TEST_F(BaseLayoutReadBackTest, TheReadBackAfterTheOverlaysTimeOutRunsUnderTheCheckingSignAlone) {
    bus().enterConnection(++connection);
    clickOn(page->topBar()->getChildByName("Done"));
    ASSERT_EQ(session.count(ChangingScreen::kChange), 1u);
    runAndDrain(119.5);
    EXPECT_EQ(count("loading"), 1u) << "the change's own overlay";
    runAndDrain(2);
    ASSERT_EQ(session.count(ChangingScreen::kRead), 1u) << "read back at the ask's time-out";
    for (int second = 0; second < 110; second += 10) {
        runAndDrain(10);
        EXPECT_EQ(count("loading"), 0u) << "no overlay " << second << " s into the read-back";
        EXPECT_TRUE(signShows());
    }
    EXPECT_EQ(count("PopListView"), 0u);
    clickOn(row("Row 2"));
    EXPECT_EQ(count("PopListView"), 0u) << "refused under the sign, no word of a link that is up";
    EXPECT_TRUE(page->calls.empty());
    session.push(ChangingScreen::kRead, R"({"status":1,"message":"held"})", FRAME_CMD_RES);
    session.drain();
    frame();
    EXPECT_EQ(page->calls, std::vector<std::string>{"read held"});
    EXPECT_EQ(page->sign(), nullptr);
}

// A change whose answer and read-back both went unanswered on a live link:
// the page takes presses, and the next change pressed is read back first
// (at once, under the checking sign, no box) and sent only when the server
// does not hold it, so it is never made twice. A read-back at the press that
// tells nothing ends the refusal within its time: the change is not sent,
// the person is told to try again, and the next press reads again.
TEST_F(BaseLayoutReadBackTest, AChangePressedAfterAReadBackToldNothingIsReadFirstAndSentOnlyWhenNotMade) {
    struct Case {
        const char* name;
        const char* answer; // to the read-back at the press; null: none
        size_t changes;     // sent in all
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"the server holds it", R"({"status":1,"message":"held"})", 1, {"read held"}},
        {"the server does not hold it", R"({"status":1,"message":"not held"})", 2, {"read not held", "saved"}},
        {"an error status", R"({"status":0,"message":"busy"})", 1, {}},
        {"never answered", nullptr, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressDoneAfresh();
        runAndDrain(121.5);
        ASSERT_EQ(session.count(ChangingScreen::kRead), 1u);
        runAndDrain(121);
        ASSERT_EQ(count("loading"), 0u);
        ASSERT_EQ(count("PopListView"), 0u);
        ASSERT_FALSE(signShows()) << "the read-back told nothing: the page is the person's";

        clickOn(page->topBar()->getChildByName("Done"));
        EXPECT_EQ(count("PopListView"), 0u) << "no refusal";
        EXPECT_EQ(session.count(ChangingScreen::kRead), 2u) << "read back at the press";
        EXPECT_EQ(session.count(ChangingScreen::kChange), 1u) << "not sent before the read";
        EXPECT_EQ(count("loading"), 0u);
        frame();
        EXPECT_TRUE(signShows());
        clickOn(row("Row 2"));
        EXPECT_EQ(count("PopListView"), 0u) << "refused under the sign, without Cannot connect";
        EXPECT_TRUE(page->calls.empty());
        if (c.answer != nullptr) {
            session.push(ChangingScreen::kRead, c.answer, FRAME_CMD_RES);
            session.drain();
            frame();
        } else {
            runAndDrain(119);
            EXPECT_EQ(count("PopListView"), 0u);
            runAndDrain(1.5);
        }
        if (c.changes == 2) {
            ASSERT_EQ(session.count(ChangingScreen::kChange), 2u) << "sent once, after the read";
            EXPECT_EQ(session.frames().back().cmd, ChangingScreen::kChange);
            EXPECT_EQ(count("loading"), 1u) << "under its own overlay";
            session.push(ChangingScreen::kChange, R"({"status":1})", FRAME_CMD_RES);
            session.drain();
            frame();
        }
        EXPECT_EQ(session.count(ChangingScreen::kChange), c.changes);
        EXPECT_EQ(page->calls, c.calls);
        if (c.calls.empty()) {
            EXPECT_TRUE(boxSays("Oops! Please Try Again.")) << "not sent: the person may try again";
            hideMessageBox();
            frame();
            clickOn(page->topBar()->getChildByName("Done"));
            EXPECT_EQ(session.count(ChangingScreen::kRead), 3u) << "the next press reads again";
            session.push(ChangingScreen::kRead, R"({"status":1,"message":"held"})", FRAME_CMD_RES);
            session.drain();
            frame();
            EXPECT_EQ(session.count(ChangingScreen::kChange), 1u);
        }
        EXPECT_EQ(count("loading"), 0u);
        EXPECT_EQ(count("PopListView"), 0u);
        EXPECT_EQ(page->sign(), nullptr) << "settled";
    }
}

// A change whose answer was lost, read back and found not made with nothing
// pressed meanwhile: the page says it failed with "Oops! Please Try Again.",
// never "Cannot connect", for the server has just answered the read, whether
// the change went unanswered on a live link (read at its time-out) or went
// with the connection (read at the next sign-in). The page is the person's
// again, and the change went once.
TEST_F(BaseLayoutReadBackTest, AChangeReadBackNotMadeSaysTryAgainForTheServerHasJustAnswered) {
    struct Case {
        const char* name;
        bool connectionLeaves;
        double secondsBeforeTheRead; // after the press
    };
    const Case cases[] = {
        {"never answered on a live link", false, 121.5},
        {"gone with the connection, signed in again within the overlay's time", true, 30},
        {"gone with the connection, signed in again past the overlay's time", true, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressDoneAfresh();
        ASSERT_EQ(session.count(ChangingScreen::kChange), 1u);
        if (c.connectionLeaves) {
            leaveTheConnection();
        }
        runAndDrain(c.secondsBeforeTheRead);
        if (c.connectionLeaves) {
            EXPECT_EQ(session.count(ChangingScreen::kRead), 0u) << "nothing read while signed out";
            signIn(1);
        }
        ASSERT_EQ(session.count(ChangingScreen::kRead), 1u);
        ASSERT_EQ(count("PopListView"), 0u) << "nothing told while the outcome is unknown";
        session.push(ChangingScreen::kRead, R"({"status":1,"message":"not held"})", FRAME_CMD_RES);
        session.drain();
        frame();
        EXPECT_EQ(page->calls, std::vector<std::string>{"read not held"});
        EXPECT_TRUE(boxSays("Oops! Please Try Again.")) << "the change failed";
        EXPECT_FALSE(boxSays("Cannot connect to server")) << "the server has just answered";
        EXPECT_EQ(count("PopListView"), 1u);
        EXPECT_EQ(count("loading"), 0u);
        EXPECT_EQ(page->sign(), nullptr) << "settled";
        EXPECT_EQ(session.count(ChangingScreen::kChange), 1u) << "nothing sent again";
        hideMessageBox();
        frame();
        clickOn(row("Row 2"));
        EXPECT_EQ(page->calls, (std::vector<std::string>{"read not held", "row 2"})) << "the page takes presses";
        EXPECT_EQ(count("PopListView"), 0u);
    }
}

// A box the page put on itself is the answer to its question (a screen's
// exit question): never refused. Once another view takes the place of the
// one that made the change, the page's presses are taken, though the
// read-back goes on and is told when it comes.
TEST_F(BaseLayoutReadBackTest, AQuestionOnThePageAndAnotherViewTakePressesDuringTheWait) {
    loseASave();
    page->askOnThePage();
    frame();
    Node* question = nullptr;
    for (Node* child : page->getChildren()) {
        if (auto* box = dynamic_cast<PopListView*>(child)) {
            question = box->getLeftButton();
        }
    }
    ASSERT_NE(question, nullptr);
    clickOn(question);
    EXPECT_EQ(page->calls, std::vector<std::string>{"exit"});
    EXPECT_EQ(count("PopListView"), 0u) << "no refusal";
    page->calls.clear();
    runAndDrain(1);

    EXPECT_TRUE(signShows());
    page->showAnotherView();
    frame();
    EXPECT_FALSE(signShows());
    clickOn(row("Row 2"));
    EXPECT_EQ(page->calls, std::vector<std::string>{"row 2"});
    EXPECT_EQ(count("PopListView"), 0u);
    page->calls.clear();
    signIn(1);
    EXPECT_EQ(session.count(ChangingScreen::kRead), 1u) << "the read-back goes on";
    session.push(ChangingScreen::kRead, R"({"status":1,"message":"held"})", FRAME_CMD_RES);
    session.drain();
    frame();
    EXPECT_EQ(page->calls, std::vector<std::string>{"read held"});
}

// A page's load whose request went with the connection, or could not go
// at all, is asked again once signed in while the page is on the stage;
// one that only timed out, or a page off the stage, asks nothing again.
TEST_F(BaseLayoutAskTest, APageLoadThatWentWithTheConnectionIsAskedAgainOnceSignedIn) {
    enum class Loss { ConnectionLeft, LinkDown, NoAnswerInTime };
    struct Case {
        const char* name;
        Loss loss;
        bool offTheStageAtTheSignIn;
        size_t askedAgain;
    };
    const Case cases[] = {
        {"connection left", Loss::ConnectionLeft, false, 1},
        {"the link down when asked", Loss::LinkDown, false, 1},
        {"no answer in time", Loss::NoAnswerInTime, false, 0},
        {"connection left, the page off the stage", Loss::ConnectionLeft, true, 0},
    };
    qel::EventCustonListenerManager& bus = session.bus();
    uint64_t connection = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        session.clear();
        bus.enterConnection(++connection);
        session.setLinked(c.loss != Loss::LinkDown);
        AskStyle load = AskStyle::loading();
        load.seconds = 5;
        const bool sent =
            screen->ask(kCmd, "{\"page\":1}", [&](const netlink::Reply& reply) { journal.push_back(reply.message); },
                        load);
        EXPECT_EQ(sent, c.loss != Loss::LinkDown);
        if (c.loss == Loss::ConnectionLeft) {
            bus.leaveConnection(connection);
            bus.enterConnection(++connection);
        } else if (c.loss == Loss::NoAnswerInTime) {
            runAndDrain(7);
        }
        session.drain();
        frame();
        EXPECT_EQ(count("loading"), 0u);
        EXPECT_EQ(count("PopListView"), 1u) << "the page says so as ever";
        hideMessageBox();
        session.setLinked(true);
        RefPtr<AskingScreen> held(screen);
        if (c.offTheStageAtTheSignIn) {
            screen->removeFromParent();
        }
        signIn(0);
        const size_t before = session.count(kCmd);
        EXPECT_EQ(before, c.loss == Loss::LinkDown ? 0u : 1u);
        signIn(1);
        if (c.offTheStageAtTheSignIn) {
            scene->addChild(screen);
            signIn(1);
        }
        EXPECT_EQ(session.count(kCmd), before + c.askedAgain);
        if (c.askedAgain > 0) {
            EXPECT_EQ(session.last().payload, "{\"page\":1}");
            EXPECT_EQ(count("loading"), 1u) << "the same way";
            session.push(kCmd, R"({"status":1,"message":"rows"})", FRAME_CMD_RES);
            session.drain();
            EXPECT_EQ(journal, std::vector<std::string>{"rows"});
        }
        signIn(1);
        EXPECT_EQ(session.count(kCmd), before + c.askedAgain) << "asked again once";
        HideLoading();
        hideMessageBox();
        frame();
    }
}

// A load the page asks by a step of its own (its own overlay, its own
// state) is asked again by that step, once, through ask and askFor alike.
TEST_F(BaseLayoutAskTest, ALoadAskedByAStepOfThePagesOwnIsAskedAgainByThatStep) {
    qel::EventCustonListenerManager& bus = session.bus();
    uint64_t connection = 940;
    for (const bool fitting : {false, true}) {
        SCOPED_TRACE(fitting ? "askFor" : "ask");
        session.clear();
        journal.clear();
        bus.enterConnection(++connection);
        int steps = 0;
        std::function<void()> step = [&] {
            ++steps;
            AskStyle load = AskStyle::loading();
            load.overlay = false;
            load.askAgain = step;
            netlink::Request request;
            request.cmd = kCmd;
            request.payload = "{\"page\":" + std::to_string(steps) + "}";
            const auto heard = [&](const netlink::Reply& reply) { journal.push_back(reply.message); };
            if (fitting) {
                (void)screen->askFor(request, [](const netlink::Reply&) { return true; }, heard, load);
            } else {
                (void)screen->ask(request, heard, load);
            }
        };
        step();
        bus.leaveConnection(connection);
        bus.enterConnection(++connection);
        session.drain();
        frame();
        hideMessageBox();
        signIn(1);
        EXPECT_EQ(steps, 2) << "the page's step, not the same ask";
        ASSERT_EQ(session.count(kCmd), 2u);
        EXPECT_EQ(session.last().payload, "{\"page\":2}");
        session.push(kCmd, R"({"status":1,"message":"rows"})", FRAME_CMD_RES);
        session.drain();
        EXPECT_EQ(journal, std::vector<std::string>{"rows"});
        signIn(1);
        EXPECT_EQ(steps, 2) << "once";
        hideMessageBox();
        frame();
    }
}

// The "Cannot connect" box of a load that went with the connection, or
// could not go, goes once the load asked again at the sign-in is answered.
TEST_F(BaseLayoutAskTest, TheBoxOfALostLoadGoesWhenTheLoadAskedAgainIsAnswered) {
    qel::EventCustonListenerManager& bus = session.bus();
    uint64_t connection = 980; // after the other load tests' connections
    for (const bool linkDown : {false, true}) {
        SCOPED_TRACE(linkDown ? "the link down when asked" : "connection left");
        session.clear();
        journal.clear();
        bus.enterConnection(++connection);
        session.setLinked(!linkDown);
        AskStyle load = AskStyle::loading();
        (void)screen->ask(kCmd, "{}", [&](const netlink::Reply& reply) { journal.push_back(reply.message); }, load);
        if (!linkDown) {
            bus.leaveConnection(connection);
            bus.enterConnection(++connection);
        }
        session.drain();
        frame();
        ASSERT_EQ(count("PopListView"), 1u);
        session.setLinked(true);
        signIn(1);
        EXPECT_EQ(count("PopListView"), 1u) << "asked again, not answered yet";
        session.push(kCmd, R"({"status":1,"message":"rows"})", FRAME_CMD_RES);
        session.drain();
        frame();
        EXPECT_EQ(journal, std::vector<std::string>{"rows"});
        EXPECT_EQ(count("PopListView"), 0u) << "no box over the rows";
    }
}

} // namespace
} // namespace tess::test
