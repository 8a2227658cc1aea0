// Subscriptions by command, asks and their tokens on the server-frame bus,
// and the session's ask over the recording double.
#include "app/net/EventCustonServerFrame.h"
#include "app/net/PayloadBounds.h"
#include "app/net/Reply.h"
#include "app/net/Session.h"
#include "engine/base/Clock.h"
#include "engine/base/Scheduler.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bus = qel::EventCustonListenerManager;
using netlink::Reply;
using netlink::Subscription;

// The expected journals spell these numbers out ("bus:27:p", "bus:28:2"), so a change here has to
// be made in those strings too.
constexpr uint8_t kCmd = 27;
constexpr uint8_t kOther = 28;

// Writes "bus:<cmd>:<payload>" into the same journal the handlers of note() write to, so one list
// shows the order between listeners and subscribers. It neither registers nor removes itself; the
// test does both, and the journal must outlive it.
class Listener final : public qel::EventCustomDelegate {
public:
    explicit Listener(std::vector<std::string>& journal) : journal(journal) {}
    void onServerFrameEvent(EventCustonServerFrame* frame) override {
        journal.push_back("bus:" + std::to_string(frame->getCmd()) + ":" + frame->getPayload());
    }
    std::vector<std::string>& journal;
};

// Gives each test a bus and one journal that every handler writes to, so a single comparison
// checks what was heard, by whom and in what order. The tokens are locals of the test bodies, so
// they end before the bus and the journal go.
class SubscriptionTest : public ::testing::Test {
protected:
    Bus bus{nullptr}; // drained by hand
    std::vector<std::string> journal;

    // Puts a frame on the bus with source and destination 0; the tests look for its effect only
    // after drain(). The sequence matters only to asks that were made with one.
    void push(uint8_t cmd, uint8_t type, const std::string& payload, uint32_t sequence = 0) {
        bus.pushNetworkRecData(EventCustonServerFrame::CRYPTO_AES, sequence, 0, 0, cmd, type, payload);
    }
    // The name is captured by value, so a handler made from a temporary string stays good. The
    // fixture is captured by pointer, so no handler may run after the test has ended.
    netlink::ReplyHandler note(const std::string& name) {
        return [this, name](const Reply& reply) { journal.push_back(name + ":" + reply.payload); };
    }
    void drain() { bus.update(0); }
};

TEST_F(SubscriptionTest, SubscribersHearTheirCommandAndTypeInRegistrationOrderBesideListeners) {
    // The listener is registered between two subscriptions so that the journal shows one common
    // order for both kinds. The request "p" passes over "answers", which takes FRAME_CMD_RES only;
    // the answer "a" reaches all three in the order they were registered.
    Subscription first = bus.subscribe(kCmd, note("any"));
    Listener listener(journal);
    bus.addEventCustonListener(&listener);
    Subscription answers = bus.subscribe(kCmd, FRAME_CMD_RES, note("answers"));
    Subscription other = bus.subscribe(kOther, note("other"));

    push(kCmd, FRAME_CMD_REQ, "p");
    push(kCmd, FRAME_CMD_RES, "a");
    drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"any:p", "bus:27:p", "any:a", "bus:27:a", "answers:a"}));
    // The three are first, answers and other; the listener has a count of its own.
    EXPECT_EQ(bus.subscriberCount(), 3u);
    EXPECT_EQ(bus.listenerCount(), 1u);
    // This listener was added by pointer with no token to end it. It is a local while the bus
    // belongs to the fixture, so it must be taken out before it is destroyed.
    bus.removeEventCustonListener(&listener);
}

TEST_F(SubscriptionTest, AListenerHeldByATokenHearsEveryFrameUntilTheTokenGoes) {
    Listener listener(journal);
    {
        Subscription token = bus.listen(&listener);
        EXPECT_TRUE(token.active());
        // The refused second token is a temporary that dies at the end of this statement. Its end
        // must leave the first registration alone, which the frames and the listener count below
        // confirm.
        EXPECT_FALSE(bus.listen(&listener).active()) << "registered once, in its first place";
        push(kCmd, FRAME_CMD_REQ, "1");
        push(kOther, FRAME_CMD_RES, "2");
        drain();
        EXPECT_EQ(bus.listenerCount(), 1u);
    }
    push(kCmd, FRAME_CMD_REQ, "3");
    drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"bus:27:1", "bus:28:2"}));
    EXPECT_EQ(bus.listenerCount(), 0u);
}

TEST_F(SubscriptionTest, AFrameIsReadOnceForAllItsSubscribers) {
    // Keeps addresses only, to compare them: two equal pointers mean that both handlers were given
    // the same parsed Reply. They are not followed after the drain, when the replies may be gone.
    std::vector<const Reply*> seen;
    Subscription a = bus.subscribe(kCmd, [&](const Reply& reply) { seen.push_back(&reply); });
    Subscription b = bus.subscribe(kCmd, [&](const Reply& reply) { seen.push_back(&reply); });
    push(kCmd, FRAME_CMD_RES, R"({"status":1,"message":"fine","userList":[1,2]})", 9);
    drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
}

// A stream record (84) is bytes for the camera view, whatever they begin
// with: its subscribers and the listeners that read every frame are handed
// them unparsed. A recording list (82) is JSON like any reply.
TEST_F(SubscriptionTest, AStreamRecordIsHandedAsItsBytesAndNeverReadAsJson) {
    // Parsing would show in either half of the condition: "[1,2,3]" would leave json set, and
    // {"status":1} would make status 1 as well.
    std::vector<std::string> read;
    Subscription video = bus.subscribe(FRAME_CMD_VIDEO_DATA, [&](const Reply& reply) {
        read.push_back(reply.payload + (reply.json.isNull() && reply.status == 0 ? " unread" : " read"));
    });
    Subscription archive = bus.subscribe(FRAME_CMD_ARCHIVE, [&](const Reply& reply) {
        read.push_back(reply.payload + (reply.ok() ? " read" : " unread"));
    });
    // The third text starts with white space, so a check of the first byte alone would not tell it
    // from the others. Each text goes out as answer and as request, which gives the six "unread"
    // entries expected below.
    for (const char* payload : {"[1,2,3]", R"({"status":1})", " \n{\"status\":1}"}) {
        push(FRAME_CMD_VIDEO_DATA, FRAME_CMD_RES, payload);
        push(FRAME_CMD_VIDEO_DATA, FRAME_CMD_REQ, payload);
        // Reads the same record without the bus, which shows that the rule holds in Reply::read
        // itself and does not depend on the way a frame is delivered.
        const Reply direct = Reply::read(EventCustonServerFrame(EventCustonServerFrame::CRYPTO_NONE, 1, 2, 3,
                                                                FRAME_CMD_VIDEO_DATA, FRAME_CMD_RES, payload));
        EXPECT_TRUE(direct.json.isNull()) << payload;
        EXPECT_EQ(direct.payload, payload);
    }
    // The counterpart: the text {"status":1} that stayed unread as a stream record is parsed under
    // this command, so ok() holds and the last entry says "read".
    push(FRAME_CMD_ARCHIVE, FRAME_CMD_RES, R"({"status":1})");
    drain();
    EXPECT_EQ(read, (std::vector<std::string>{"[1,2,3] unread", "[1,2,3] unread", R"({"status":1} unread)",
                                              R"({"status":1} unread)", " \n{\"status\":1} unread",
                                              " \n{\"status\":1} unread", R"({"status":1} read)"}));
}

// The session link measures its frames before they come here; the video
// connection and the peer-to-peer and local links hand theirs straight to
// the bus, which takes no JSON text past the bounds of a payload.
TEST_F(SubscriptionTest, AFramePastTheBoundsOfAPayloadIsNotTakenWhateverRoadItCameBy) {
    // The leading 0 plus kMaxPayloadValues times ",0" makes kMaxPayloadValues + 1 numbers in one
    // flat array, so only the count is exceeded. The text in deep holds no values but nests
    // kMaxPayloadDepth + 1 arrays, so only the depth is.
    std::string many = "[0";
    for (size_t i = 0; i < netlink::kMaxPayloadValues; ++i) {
        many += ",0";
    }
    many += "]";
    const std::string deep = std::string(netlink::kMaxPayloadDepth + 1, '[') + std::string(netlink::kMaxPayloadDepth + 1, ']');
    Listener listener(journal);
    Subscription token = bus.listen(&listener);
    push(FRAME_CMD_PLAYER_CAMERA_CHANNEL, FRAME_CMD_REQ, many);
    push(kCmd, FRAME_CMD_RES, deep);
    // The same numbers one level further down: values inside nested arrays must count towards the
    // bound, not just the members of the outermost one.
    push(FRAME_CMD_PLAY_REQUEST, FRAME_CMD_RES, "[" + many + "]");
    push(FRAME_CMD_VIDEO_DATA, FRAME_CMD_RES, many); // bytes, never read as JSON
    push(kCmd, FRAME_CMD_RES, R"({"status":1})");
    drain();
    // Of five frames two arrive. The stream record carries the very text that was refused under
    // another command, and the small reply pushed last shows that refused frames do not hold up
    // those behind them.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0], "bus:" + std::to_string(FRAME_CMD_VIDEO_DATA) + ":" + many);
    EXPECT_EQ(journal[1], R"(bus:27:{"status":1})");
}

TEST(ReplyTest, ReadsTheHeaderAndTheMembersMostRepliesCarry) {
    struct Case {
        std::string payload;
        int status;
        std::string message;
        bool object;
        std::vector<std::string> members; // what the parsed object holds, nothing added
    };
    const std::vector<Case> cases = {
        {R"({"status":1,"message":"done"})", 1, "done", true, {"message", "status"}},
        {R"({"status":0})", 0, "", true, {"status"}},
        {R"({"status":"1"})", 0, "", true, {"status"}}, // a status as text is not an acceptance
        {R"({"userList":[]})", 0, "", true, {"userList"}},
        {"[1,2]", 0, "", false, {}},
        {"not json", 0, "", false, {}},
        {"", 0, "", false, {}},
    };
    for (const Case& c : cases) {
        const EventCustonServerFrame frame(EventCustonServerFrame::CRYPTO_AES, 7, 3, 4, kCmd, FRAME_CMD_RES, c.payload);
        const Reply reply = Reply::read(frame);
        EXPECT_EQ(reply.status, c.status) << c.payload;
        EXPECT_EQ(reply.message, c.message) << c.payload;
        EXPECT_EQ(reply.json.isObject(), c.object) << c.payload;
        // Member names exist for objects only; the array, the broken text and the empty payload
        // stop at the isObject() check above.
        if (c.object) {
            // A lookup that creates the member it does not find, as jsoncpp's operator[] does on a
            // non-const value, would leave a "message" in {"status":0}. Comparing the whole list
            // of names catches that; it is sorted because the expected lists are in alphabetical
            // order.
            std::vector<std::string> names = reply.json.getMemberNames();
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, c.members) << c.payload;
        }
        EXPECT_EQ(reply.ok(), c.status == 1) << c.payload;
        EXPECT_EQ(reply.payload, c.payload);
        EXPECT_EQ(reply.sequence, 7u);
        EXPECT_EQ(reply.source, 3u);
        EXPECT_EQ(reply.destination, 4u);
        EXPECT_EQ(reply.cmd, kCmd);
        EXPECT_TRUE(reply.isAnswer());
    }
}

TEST_F(SubscriptionTest, AnEndedTokenIsNotCalledEvenLaterInTheSameDrain) {
    // Declared ahead of first so that first's handler can capture it, and filled in afterwards.
    // When "x" is delivered both are registered, and first ends later before its turn comes, so
    // the bus has to check a registration again just before it calls it.
    Subscription later;
    Subscription first = bus.subscribe(kCmd, [&](const Reply& reply) {
        journal.push_back("first:" + reply.payload);
        later.reset();
    });
    later = bus.subscribe(kCmd, note("later"));
    push(kCmd, FRAME_CMD_REQ, "x");
    drain();
    EXPECT_EQ(journal, std::vector<std::string>{"first:x"});
    EXPECT_FALSE(later.active());

    // Going out of scope ends it too; a moved-from token holds nothing.
    {
        Subscription scoped = bus.subscribe(kOther, note("scoped"));
        // The registration passes to moved, and scoped must not end it when it is destroyed. It
        // ends with moved at the closing brace, so "y" finds no subscriber.
        Subscription moved = std::move(scoped);
        EXPECT_FALSE(scoped.active()); // NOLINT(bugprone-use-after-move): a moved token is empty by contract
        EXPECT_TRUE(moved.active());
    }
    push(kOther, FRAME_CMD_REQ, "y");
    drain();
    EXPECT_EQ(journal, std::vector<std::string>{"first:x"});
    // Only first is left: later was reset by the handler and the one for kOther went with its
    // scope.
    EXPECT_EQ(bus.subscriberCount(), 1u);
}

TEST_F(SubscriptionTest, AHandlerMayEndItsOwnRegistrationAndItsOwner) {
    struct Owner {
        Subscription token;
        std::vector<std::string>* journal = nullptr;
    };
    auto owner = std::make_unique<Owner>();
    owner->journal = &journal;
    // The handler destroys the Owner whose token keeps it registered, so the bus must keep the
    // running function alive until it returns. The journal entry has to come before the reset,
    // because the journal is reached through the owner.
    owner->token = bus.subscribe(kCmd, [&owner](const Reply& reply) {
        owner->journal->push_back("owner:" + reply.payload);
        owner.reset(); // the token, and the handler's owner, go while it runs
    });
    push(kCmd, FRAME_CMD_REQ, "1");
    // Already on the bus when "1" ends the registration, and still not to be heard.
    push(kCmd, FRAME_CMD_REQ, "2");
    drain();
    EXPECT_EQ(journal, std::vector<std::string>{"owner:1"});
    EXPECT_EQ(bus.subscriberCount(), 0u);
}

TEST_F(SubscriptionTest, ATokenMayOutliveItsBus) {
    // Declared outside the block so that the bus is destroyed first. The token must notice that by
    // itself, since active() and reset() are both called on it afterwards.
    Subscription token;
    {
        Bus shortLived(nullptr);
        token = shortLived.subscribe(kCmd, note("gone"));
        EXPECT_TRUE(token.active());
    }
    EXPECT_FALSE(token.active());
    token.reset(); // nothing to end, no access to the bus
}

TEST_F(SubscriptionTest, AsksTakeTheAnswersOfTheirCommandFirstInFirstOutWhileSubscribersHearThemAll) {
    Subscription heard = bus.subscribe(kCmd, note("sub"));
    // An ask is used up by one answer: "a" ends the first and "b" the second, in the order they
    // were made, and "c" finds none left for this command. The subscriber hears all four frames,
    // and the ask for kOther is untouched.
    Subscription one = bus.expect(kCmd, note("ask1"));
    Subscription two = bus.expect(kCmd, note("ask2"));
    Subscription otherAsk = bus.expect(kOther, note("askOther"));

    push(kCmd, FRAME_CMD_REQ, "push"); // not an answer: no ask takes it
    push(kCmd, FRAME_CMD_RES, "a");
    push(kCmd, FRAME_CMD_RES, "b");
    push(kCmd, FRAME_CMD_RES, "c"); // no ask left
    drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"sub:push", "sub:a", "ask1:a", "sub:b", "ask2:b", "sub:c"}));
    EXPECT_FALSE(one.active());
    EXPECT_FALSE(two.active());
    EXPECT_TRUE(otherAsk.active());
    EXPECT_EQ(bus.askCount(), 1u);
}

TEST_F(SubscriptionTest, AnAskGivenUpOrMatchedBySequenceTakesOnlyItsOwn) {
    // Made without a sequence and first in line, this ask would take the first answer, "for8", if
    // it were still waiting.
    Subscription givenUp = bus.expect(kCmd, note("givenUp"));
    Subscription seven = bus.expect(kCmd, note("seq7"), 7);
    Subscription eight = bus.expect(kCmd, note("seq8"), 8);
    givenUp.reset();
    // The answers come in the reverse order of the asks, so only a match by sequence gives this
    // journal. Sequence 9 belongs to no ask and is left unheard.
    push(kCmd, FRAME_CMD_RES, "for8", 8);
    push(kCmd, FRAME_CMD_RES, "for9", 9);
    push(kCmd, FRAME_CMD_RES, "for7", 7);
    drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"seq8:for8", "seq7:for7"}));
}

TEST_F(SubscriptionTest, HeldTokensEndTogetherAndAnsweredAsksArePruned) {
    netlink::Subscriptions held;
    held.add(bus.subscribe(kCmd, note("s")));
    held.add(bus.expect(kCmd, note("a")));
    push(kCmd, FRAME_CMD_RES, "x");
    drain();
    // The answer ended the ask but its token is still held; prune() lets go of such ended tokens,
    // so of the two only the subscription's remains.
    held.prune();
    EXPECT_EQ(held.size(), 1u);
    held.clear();
    EXPECT_EQ(bus.subscriberCount() + bus.askCount(), 0u);
}

// ----- The session's ask ----------------------------------------------------------

class SessionAskTest : public SubscriptionTest {
protected:
    // Stands in for netlink::session(): the tests ask through that function and look up here what
    // was sent. As a member of the derived class it is destroyed before the bus it points to.
    tess::test::RecordingSession session{&bus};
};

TEST_F(SessionAskTest, ARequestRefusedOnItsRoadWaitsForNothing) {
    // With the link down the default road refuses the request. Nothing is recorded as sent, and no
    // ask may stay on the bus, where it would take an answer meant for a later one.
    session.setLinked(false);
    Subscription token = netlink::session().ask(kCmd, "{}", note("never"));
    EXPECT_FALSE(token.active());
    EXPECT_EQ(session.size(), 0u);
    EXPECT_EQ(bus.askCount(), 0u);

    // The queue that takes frames with the link down waits all the same.
    netlink::Request queued;
    queued.cmd = kCmd;
    queued.road = netlink::Request::Road::Queue;
    Subscription waiting = netlink::session().ask(queued, note("queued"));
    EXPECT_TRUE(waiting.active());
    EXPECT_EQ(session.last().road, tess::test::RecordingSession::Road::Queued);
}

TEST_F(SessionAskTest, TheDoubleAnswersAsTheServerWouldAndTheAnswerReachesTheAskerAlone) {
    session.reply(kCmd, R"({"status":1,"userList":[]})");
    Subscription bystander = bus.subscribe(kCmd, note("bystander"));
    Subscription mine = netlink::session().ask(kCmd, R"({"want":"list"})", note("mine"));
    // Asked directly on the bus, so it sends no frame and the session counts one request. It
    // stands behind mine in the line, so the single answer must pass it by.
    Subscription yours = bus.expect(kCmd, note("yours"));
    ASSERT_EQ(session.count(kCmd), 1u);
    EXPECT_EQ(session.last().payload, R"({"want":"list"})");
    // These four are what the short form of ask() fills in when the caller gives only a command
    // and a payload.
    EXPECT_EQ(session.last().road, tess::test::RecordingSession::Road::QueuedIfLinked);
    EXPECT_EQ(session.last().crypto, kCryptoAES);
    EXPECT_EQ(session.last().destination, netlink::kServerAddress);
    session.drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"bystander:" R"({"status":1,"userList":[]})",
                                                 "mine:" R"({"status":1,"userList":[]})"}));
    EXPECT_TRUE(yours.active());
}

TEST_F(SessionAskTest, AnEchoedAnswerFindsItsRequestBySequence) {
    // Builds each answer from the request's own payload, so the journal shows which request an
    // answer belongs to.
    session.replyWith([](const tess::test::RecordingSession::Frame& frame) -> std::optional<std::string> {
        return "answer to " + frame.payload;
    });
    std::vector<uint32_t> sequences;
    netlink::Request request;
    request.cmd = kCmd;
    request.road = netlink::Request::Road::SendEchoed;
    request.payload = "first";
    Subscription first = netlink::session().ask(request, [&](const Reply& reply) {
        journal.push_back(reply.payload);
        sequences.push_back(reply.sequence);
    });
    request.payload = "second";
    Subscription second = netlink::session().ask(request, [&](const Reply& reply) {
        journal.push_back(reply.payload);
        sequences.push_back(reply.sequence);
    });
    std::vector<tess::test::RecordingSession::Frame> sent = session.frames(kCmd);
    ASSERT_EQ(sent.size(), 2u);
    bus.update(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"answer to first", "answer to second"}));
    EXPECT_EQ(sequences, (std::vector<uint32_t>{sent[0].sequence, sent[1].sequence}));
    // Without this check the comparison above would also pass if both requests had gone out under
    // one sequence, and then it would prove nothing about the matching.
    EXPECT_NE(sent[0].sequence, sent[1].sequence);

    // A push from the server reaches subscribers, not asks.
    Subscription pending = bus.expect(kOther, note("ask"));
    Subscription pushes = bus.subscribe(kOther, note("push"));
    session.push(kOther, "unasked");
    session.drain();
    EXPECT_EQ(journal.back(), "push:unasked");
    EXPECT_TRUE(pending.active());
}

} // namespace

// ----- Asks that end without their answer ----------------------------------------

namespace {

// How an ask is brought to its end without an answer, and the reason it hears.
struct UnansweredCase {
    const char* name;
    netlink::Unanswered why;
    // Sets the end off on the given bus. The test drains once afterwards, so an end that shows
    // only in the next update() counts as well.
    std::function<void(Bus&, const Subscription&)> end;
};

class AskEndTest : public SubscriptionTest, public ::testing::WithParamInterface<UnansweredCase> {
protected:
    // From here time moves only by Clock::advance(), which counts in microseconds: 30 * 1000000 is
    // 30 s. Waits can thus be tested to the exact second without sleeping.
    void SetUp() override { tess::Clock::setManual(1800000000LL * 1000000LL, 0); }
    // The clock is shared by the whole program, so a test run after this one would otherwise find
    // it standing still.
    void TearDown() override { tess::Clock::useSystem(); }

    // Writes the reason as its number. The expectations further down spell these out: 1 for
    // TimedOut, 2 for Refused and 3 for ConnectionLeft, so the order of the enum matters to them.
    netlink::UnansweredHandler noteEnd(const std::string& name) {
        return [this, name](netlink::Unanswered why) {
            journal.push_back(name + " ended:" + std::to_string(static_cast<int>(why)));
        };
    }
};

} // namespace

TEST_P(AskEndTest, AnAskEndsOnceAndTheLateAnswerGoesToTheNextAsk) {
    const UnansweredCase& c = GetParam();
    // The -1 accepts an answer of any sequence, and 30 is the wait in seconds. The time-out case
    // advances the clock by exactly 30 s, so an ask must end when its wait is reached, not only
    // once it is exceeded.
    Subscription first = bus.expect(kCmd, note("first"), -1, noteEnd("first"), 30);
    c.end(bus, first);
    drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"first ended:" + std::to_string(static_cast<int>(c.why))}));
    EXPECT_FALSE(first.active());

    Subscription second = bus.expect(kCmd, note("second"), -1, noteEnd("second"), 30);
    push(kCmd, FRAME_CMD_RES, "late");
    drain();
    // A second drain with nothing new pushed: together with the size check it shows that neither
    // an end nor an answer is reported twice.
    drain();
    EXPECT_EQ(journal.back(), "second:late") << "the first ask's answer came too late for it";
    EXPECT_EQ(journal.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AskEndTest,
    ::testing::Values(
        UnansweredCase{"TimeOut", netlink::Unanswered::TimedOut,
                       [](Bus&, const Subscription&) { tess::Clock::advance(30 * 1000000LL); }},
        UnansweredCase{"FrameDropped", netlink::Unanswered::Dropped,
                       [](Bus& bus, const Subscription& ask) {
                           bus.endUnanswered(ask.id(), netlink::Unanswered::Dropped);
                       }},
        UnansweredCase{"FrameRefusedForItsLength", netlink::Unanswered::Refused,
                       [](Bus& bus, const Subscription&) { bus.pushRefusedFrame(); }},
        UnansweredCase{"ConnectionLeft", netlink::Unanswered::ConnectionLeft,
                       [](Bus& bus, const Subscription& ask) {
                           // The order counts: the ask must be marked as gone out while connection
                           // 1 is the current one, or leaving that connection would not concern
                           // it.
                           bus.enterConnection(1);
                           bus.askWentOut(ask.id());
                           bus.leaveConnection(1);
                       }}),
    [](const ::testing::TestParamInfo<UnansweredCase>& info) { return std::string(info.param.name); });

TEST_F(AskEndTest, OnlyWaitingAsksEndAndATimeOutCountsFromTheAsk) {
    Subscription answered = bus.expect(kCmd, note("answered"), -1, noteEnd("answered"), 30);
    push(kCmd, FRAME_CMD_RES, "a");
    drain();
    Subscription givenUp = bus.expect(kCmd, note("given up"), -1, noteEnd("given up"), 30);
    // Copied while the token still stands for the ask. Ending by this id after the reset must do
    // nothing: the asker gave up and is to hear neither an answer nor an end.
    const uint64_t givenUpId = givenUp.id();
    givenUp.reset();
    bus.endUnanswered(givenUpId, netlink::Unanswered::Dropped);
    tess::Clock::advance(20 * 1000000LL);
    // Asked when the clock stands at 20 s, so it is due at 50 s. The drain at 30 s would end it if
    // waits were counted from the start of the test; the drain at 50 s does end it. The next ask
    // names no wait and so does not time out.
    Subscription later = bus.expect(kOther, note("later"), -1, noteEnd("later"), 30);
    Subscription forever = bus.expect(kOther, note("forever"), -1, noteEnd("forever"));
    Subscription heard = bus.subscribe(kCmd, note("subscriber"));
    tess::Clock::advance(10 * 1000000LL);
    drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"answered:a"})) << "a wait of 30 s, 10 s old, goes on";
    tess::Clock::advance(20 * 1000000LL);
    drain();
    EXPECT_EQ(journal.back(), "later ended:1");
    EXPECT_TRUE(forever.active());
    bus.pushRefusedFrame();
    drain();
    EXPECT_EQ(journal.back(), "forever ended:2");
    EXPECT_TRUE(heard.active()) << "subscriptions are no asks";
    EXPECT_EQ(bus.askCount(), 0u);
}

TEST_F(SessionAskTest, AnAskWaitsAsLongAsItsRequestSays) {
    // This fixture leaves the clock alone, so the test stops it itself, and does so before asking
    // because the wait counts from the ask. At 4 s nothing has ended; at 5 s, the value of
    // answerWithin, the ask has.
    tess::Clock::setManual(1800000000LL * 1000000LL, 0);
    netlink::Request request;
    request.cmd = kCmd;
    request.answerWithin = 5;
    std::vector<netlink::Unanswered> ends;
    Subscription token =
        netlink::session().ask(request, note("answer"), [&](netlink::Unanswered why) { ends.push_back(why); });
    ASSERT_TRUE(token.active());
    tess::Clock::advance(4 * 1000000LL);
    drain();
    EXPECT_TRUE(ends.empty());
    tess::Clock::advance(1 * 1000000LL);
    drain();
    EXPECT_EQ(ends, (std::vector<netlink::Unanswered>{netlink::Unanswered::TimedOut}));
    tess::Clock::useSystem();
}

// An ask whose request went out on a connection ends when the link leaves
// that connection, and only then: its answer would come there. The leave
// takes its place among the frames, so an answer read before it still
// reaches the ask and a frame read on the next connection comes after the end.
TEST_F(AskEndTest, AnAskEndsWhenTheLinkLeavesTheConnectionItsRequestWentOutOn) {
    // What happens on a bus of its own, with the ask of kCmd waiting.
    using Steps = std::function<void(Bus&, const Subscription&)>;
    struct Case {
        const char* name;
        Steps steps;
        std::vector<std::string> journal; // after two drains
    };
    // An ask belongs to the connection that is current when askWentOut() is called, so the
    // connection has to be entered first.
    const auto sentOn = [](Bus& bus, const Subscription& ask, uint64_t connection) {
        bus.enterConnection(connection);
        bus.askWentOut(ask.id());
    };
    // Does what push() does, but on the bus it is given, since each case runs on its own and not
    // on the fixture's.
    const auto read = [](Bus& bus, uint8_t cmd, const std::string& payload) {
        bus.pushNetworkRecData(EventCustonServerFrame::CRYPTO_AES, 0, 0, 0, cmd, FRAME_CMD_RES, payload);
    };
    const Case cases[] = {
        {"sent on the connection left",
         [&](Bus& bus, const Subscription& ask) {
             sentOn(bus, ask, 1);
             bus.leaveConnection(1);
         },
         {"ask ended:3"}},
        {"sent on a later one than the one left",
         [&](Bus& bus, const Subscription& ask) {
             // The leave of connection 1 is still undrained when the ask goes out on 2. It must be
             // matched by connection number, not applied to every ask that is out when it is
             // drained.
             bus.enterConnection(1);
             bus.leaveConnection(1);
             sentOn(bus, ask, 2);
         },
         {}},
        {"still queued, not yet out",
         [&](Bus& bus, const Subscription&) {
             // The ask was never marked as gone out, so its request can still be sent on the next
             // connection and the ask goes on waiting.
             bus.enterConnection(1);
             bus.leaveConnection(1);
         },
         {}},
        {"no connection known to the bus (a test's double)",
         [&](Bus& bus, const Subscription& ask) {
             bus.askWentOut(ask.id());
             bus.leaveConnection(1);
         },
         {}},
        {"answered on it before the leave",
         [&](Bus& bus, const Subscription& ask) {
             // Answer and leave are handled in the order they came in, within one update(): the
             // answer uses the ask up, and the leave then finds nothing to end.
             sentOn(bus, ask, 1);
             read(bus, kCmd, "answer");
             bus.leaveConnection(1);
         },
         {"ask:answer"}},
        {"waiting to go out again when it is left",
         [&](Bus& bus, const Subscription& ask) {
             sentOn(bus, ask, 1);
             // Takes back the mark of connection 1. Without this step the case would be the first
             // one over again and end with reason 3.
             bus.askWaitsAgain(ask.id());
             bus.leaveConnection(1);
         },
         {}},
        {"sent again on the next one before the leave is drained",
         [&](Bus& bus, const Subscription& ask) {
             // The second sentOn() moves the ask from connection 1 to 2 before the leave is
             // drained, so what counts is the ask's connection at the time of the drain.
             sentOn(bus, ask, 1);
             bus.leaveConnection(1);
             sentOn(bus, ask, 2);
         },
         {}},
        {"marked out once the leave was drained",
         [&](Bus& bus, const Subscription& ask) {
             bus.enterConnection(1);
             bus.leaveConnection(1);
             // Drains the leave while the ask is not yet out, so it passes without effect. The ask
             // is then marked out with no new connection entered, which ties it to the one already
             // gone; no further leave will come, so the next update() has to end it.
             bus.update(0);
             bus.askWentOut(ask.id());
         },
         {"ask ended:3"}},
        {"ended before what the next connection reads",
         [&](Bus& bus, const Subscription& ask) {
             sentOn(bus, ask, 1);
             bus.leaveConnection(1);
             bus.enterConnection(2);
             // This frame follows the leave on the bus, so the end of the old ask must be in the
             // journal before it.
             read(bus, kOther, "signed in again");
         },
         {"ask ended:3", "next:signed in again"}},
    };
    for (const Case& c : cases) {
        journal.clear();
        // A new bus for each case, so no connection number or waiting ask is carried over. The
        // journal is the fixture's, because note() writes there, and is therefore cleared instead.
        Bus own{nullptr};
        // The wait of 0 must not mean an end at once: the cases that expect an empty journal rely
        // on it, so what ends an ask here is the leave alone.
        Subscription ask = own.expect(kCmd, note("ask"), -1, noteEnd("ask"), 0);
        Subscription next = own.subscribe(kOther, note("next"));
        c.steps(own, ask);
        own.update(0);
        // The second update would bring out an end that is reported twice or comes late.
        own.update(0);
        EXPECT_EQ(journal, c.journal) << c.name;
    }
}
