/*
 * Tests the bus that takes server frames from any thread and delivers them to its listeners on the
 * main thread. pushNetworkRecData puts a frame in a queue, and a scheduler timer drains that queue
 * and offers its frames to the listeners in the order they registered. The tests move both the
 * scheduler and the engine clock by hand, so nothing is delivered until a test ticks. Listeners
 * write to a shared journal, and its order is what most tests compare. The later tests cover
 * frames of a connection that was left, and what the queue folds, drops and logs when frames come
 * faster than they are drained.
 */
#include "app/net/EventCustonServerFrame.h"

#include "app/net/FrameCommands.h"
#include "engine/base/Clock.h"
#include "engine/base/Scheduler.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bus = qel::EventCustonListenerManager;

// Records every delivery as "<name>:<payload>" in a shared journal, then
// runs its optional action.
class Listener final : public qel::EventCustomDelegate {
public:
    Listener(std::string name, std::vector<std::string>& journal) : name(std::move(name)), journal(journal) {}
    void onServerFrameEvent(EventCustonServerFrame* frame) override {
        // Recorded before the action runs, because an action may delete this listener. For the
        // same reason nothing here touches a member after the action.
        journal.push_back(name + ":" + frame->getPayload());
        if (action) {
            action(frame);
        }
    }
    std::string name;
    // Held by reference, so the journal must outlive the listener. Sharing one journal is what
    // makes the order between listeners visible.
    std::vector<std::string>& journal;
    std::function<void(EventCustonServerFrame*)> action;
};

// Gives each test a fresh scheduler and bus, with the drain timer already counting.
class BusTest : public ::testing::Test {
protected:
    tess::Scheduler* scheduler = new tess::Scheduler();
    Bus* bus = new Bus(scheduler);
    std::vector<std::string> journal;

    void SetUp() override {
        // With a manual clock, the interval between the bus's log lines passes only when a test
        // advances it.
        tess::Clock::setManual(1800000000LL * 1000000LL, 0);
        bus->init();
        scheduler->update(0.0f); // a timer's first pass only starts its count
    }
    // The bus was given the scheduler, so it goes first, while the scheduler still exists. The
    // system clock is put back so that later tests do not inherit the manual one.
    void TearDown() override {
        delete bus;
        scheduler->release();
        tess::Clock::useSystem();
    }
    void push(const std::string& payload) {
        // The header values are arbitrary. Tests that use this helper look only at the payload.
        bus->pushNetworkRecData(EventCustonServerFrame::CRYPTO_NONE, 1, 2, 3, 4, 1, payload);
    }
    // One scheduler frame long enough for the 0.1 s drain timer.
    void tick() { scheduler->update(0.11f); }
};

} // namespace

TEST_F(BusTest, FramesQueuedByThreadsArriveInQueueOrderWithinOneTick) {
    Listener a("a", journal);
    bus->addEventCustonListener(&a);
    for (int i = 0; i < 3; ++i) {
        // Each thread is joined before the next one starts, which fixes the queue order while the
        // pushes still come from threads other than the one that drains.
        std::thread([this, i] { push(std::to_string(i)); }).join();
    }
    EXPECT_TRUE(journal.empty()); // nothing before the timer runs
    tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:0", "a:1", "a:2"}));
    EXPECT_EQ(bus->queuedCount(), 0u);
}

TEST_F(BusTest, TheRecordKeepsEveryFieldOfThePush) {
    // Starts with a value different from the push in every field, so a field that was not carried
    // over cannot pass.
    EventCustonServerFrame seen(EventCustonServerFrame::CRYPTO_RSA, 0, 0, 0, 0, 0, "");
    Listener a("a", journal);
    a.action = [&](EventCustonServerFrame* f) { seen = *f; };
    bus->addEventCustonListener(&a);
    bus->pushNetworkRecData(EventCustonServerFrame::CRYPTO_AES, 11, 22, 0xFFFFFFFF, 0x30, 1, "p");
    tick();
    EXPECT_EQ(seen.getCry(), EventCustonServerFrame::CRYPTO_AES);
    EXPECT_EQ(seen.getSeq(), 11u);
    EXPECT_EQ(seen.getSrc(), 22u);
    EXPECT_EQ(seen.getDst(), 0xFFFFFFFFu);
    EXPECT_EQ(seen.getCmd(), 0x30);
    EXPECT_EQ(seen.getType(), 1);
    EXPECT_EQ(seen.getPayload(), "p");
}

// A drain handles only the frames that were waiting when it began. If it also took those pushed by
// handlers, a listener that answers each frame with another would keep the drain from ending.
TEST_F(BusTest, AFrameQueuedDuringADrainWaitsForTheNextTick) {
    Listener a("a", journal);
    a.action = [&](EventCustonServerFrame* f) {
        if (f->getPayload() == "first") {
            push("second");
        }
    };
    bus->addEventCustonListener(&a);
    push("first");
    tick();
    EXPECT_EQ(journal, std::vector<std::string>{"a:first"});
    tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:first", "a:second"}));
}

TEST_F(BusTest, WithNoListenerADrainLosesTheFrames) {
    push("lost");
    // The drain empties the queue whether or not anyone listens, and a listener that registers
    // afterwards gets nothing from before.
    tick();
    EXPECT_EQ(bus->queuedCount(), 0u);
    Listener a("a", journal);
    bus->addEventCustonListener(&a);
    tick();
    EXPECT_TRUE(journal.empty());
}

TEST_F(BusTest, RegisteringTwiceDeliversOnceAndOneRemoveUnregisters) {
    Listener a("a", journal);
    Listener b("b", journal);
    bus->addEventCustonListener(&a);
    bus->addEventCustonListener(&b);
    bus->addEventCustonListener(&a); // keeps its first place
    push("x");
    tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:x", "b:x"}));
    // The second add was ignored, so one remove is enough; a duplicate entry would still deliver
    // "a:y".
    bus->removeEventCustonListener(&a);
    push("y");
    tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:x", "b:x", "b:y"}));
}

// What happens to A, B and C (registered in that order) when B's handler
// changes the list while the first frame is delivered; two frames drain in
// the same tick.
TEST_F(BusTest, ListChangesInsideAHandlerFollowTheSnapshotAndRecheckRules) {
    struct Case {
        const char* name;
        // Arguments are the bus and then listeners a, b, c and d. Only d is not registered
        // beforehand.
        std::function<void(Bus*, Listener&, Listener&, Listener&, Listener&)> duringB;
        std::vector<std::string> expected;
    };
    // Each frame goes through the list as it stood when its delivery began, and each listener is
    // checked again just before its call. So when B removes C, C misses even frame 1, while a D
    // that B adds is not in that frame's snapshot and first hears frame 2. When B removes A, A has
    // already had frame 1 and misses only frame 2.
    const Case cases[] = {
        {"B removes C",
         [](Bus* bus, Listener&, Listener&, Listener& c, Listener&) { bus->removeEventCustonListener(&c); },
         {"a:1", "b:1", "a:2", "b:2"}},
        {"B removes itself",
         [](Bus* bus, Listener&, Listener& b, Listener&, Listener&) { bus->removeEventCustonListener(&b); },
         {"a:1", "b:1", "c:1", "a:2", "c:2"}},
        {"B removes A",
         [](Bus* bus, Listener& a, Listener&, Listener&, Listener&) { bus->removeEventCustonListener(&a); },
         {"a:1", "b:1", "c:1", "b:2", "c:2"}},
        {"B adds D",
         [](Bus* bus, Listener&, Listener&, Listener&, Listener& d) { bus->addEventCustonListener(&d); },
         {"a:1", "b:1", "c:1", "a:2", "b:2", "c:2", "d:2"}},
        {"B replaces itself with D",
         [](Bus* bus, Listener&, Listener& b, Listener&, Listener& d) {
             bus->removeEventCustonListener(&b);
             bus->addEventCustonListener(&d);
         },
         {"a:1", "b:1", "c:1", "a:2", "c:2", "d:2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        // Each row gets its own scheduler and bus, so a list changed by one row does not reach the
        // next.
        tess::Scheduler* ownScheduler = new tess::Scheduler();
        {
            // Lives in an inner scope so that the bus is destroyed before its scheduler is
            // released below. The log stands outside that scope and can still be compared
            // afterwards.
            Bus ownBus(ownScheduler);
            ownBus.init();
            ownScheduler->update(0.0f);
            Listener a("a", log), b("b", log), cl("c", log), d("d", log);
            // The list changes only on the first frame, so the second shows the effect of that one
            // change.
            bool done = false;
            b.action = [&](EventCustonServerFrame*) {
                if (!done) {
                    done = true;
                    c.duringB(&ownBus, a, b, cl, d);
                }
            };
            ownBus.addEventCustonListener(&a);
            ownBus.addEventCustonListener(&b);
            ownBus.addEventCustonListener(&cl);
            ownBus.pushNetworkRecData(EventCustonServerFrame::CRYPTO_NONE, 0, 0, 0, 0, 0, "1");
            ownBus.pushNetworkRecData(EventCustonServerFrame::CRYPTO_NONE, 0, 0, 0, 0, 0, "2");
            ownScheduler->update(0.11f);
        }
        ownScheduler->release();
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST_F(BusTest, AListenerThatDeletesItselfInItsHandlerIsNeverCalledAgain) {
    Listener a("a", journal);
    auto* self = new Listener("s", journal);
    self->action = [this, self](EventCustonServerFrame*) {
        // The bus keeps a bare pointer, so a listener must be unregistered before it is deleted.
        // The second frame, drained in the same tick, then no longer finds it, and the listener
        // after it still gets both frames.
        bus->removeEventCustonListener(self);
        delete self;
    };
    bus->addEventCustonListener(self);
    bus->addEventCustonListener(&a);
    push("1");
    push("2");
    tick(); // ASan reports any use of the deleted listener
    EXPECT_EQ(journal, (std::vector<std::string>{"s:1", "a:1", "a:2"}));
}

TEST_F(BusTest, RemovingWhatIsNotThereAndNullEntriesChangeNothing) {
    tess::test::LogCapture::expectBrokenPrecondition("EventCustonListenerManager: a listener cannot be null");
    Listener a("a", journal);
    bus->removeEventCustonListener(&a);
    EXPECT_EQ(bus->listenerCount(), 0u);
    // The null is refused when it is added, so the sweep on the next line finds nothing to remove
    // and the count stays 0.
    bus->addEventCustonListener(nullptr); // refused, never called
    bus->autoRemoveNullNode();
    EXPECT_EQ(bus->listenerCount(), 0u);
    bus->addEventCustonListener(&a);
    bus->removeEventCustonListener(nullptr);
    EXPECT_EQ(bus->listenerCount(), 1u);
}

TEST_F(BusTest, TheDrainTimerRunsEveryTenthOfASecond) {
    Listener a("a", journal);
    bus->addEventCustonListener(&a);
    push("x");
    // The timer adds up the time of the updates: 0.05 s is short of its 0.1 s, and the further
    // 0.06 s brings it to 0.11 s and fires it.
    scheduler->update(0.05f);
    EXPECT_TRUE(journal.empty());
    scheduler->update(0.06f);
    EXPECT_EQ(journal, std::vector<std::string>{"a:x"});
}

TEST_F(BusTest, AFrameBoundToAConnectionIsDroppedOnceTheLinkLeavesIt) {
    Listener a("a", journal);
    bus->addEventCustonListener(&a);
    struct Case {
        const char* payload;
        // The number of the connection the frame was read on; 0 ties it to none.
        uint64_t bound;
        bool delivered;
    };
    // Connection 3 is left while its frames still wait; 4 is the next one.
    const Case cases[] = {
        {"unbound", 0, true},       // holds whatever the link does
        {"of-the-left", 3, false},  // the connection that was left
        {"of-an-older", 2, false},  // one left before it
        {"of-the-next", 4, true},   // the connection made after
    };
    for (const Case& c : cases) {
        bus->pushNetworkRecData(EventCustonServerFrame::CRYPTO_AES, 1, 2, 3, 18, 1, c.payload, c.bound);
    }
    // Comes after the pushes, so the test shows that the connection is checked when frames are
    // drained and not only when they are queued. Leaving 3 covers every bound number from 1 to 3.
    bus->leaveConnection(3);
    // If this lowered the mark to 1, the frames of connections 2 and 3 would be delivered after
    // all.
    bus->leaveConnection(1); // the mark never goes back
    tess::test::LogCapture log;
    tick();
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // connectionLeft must give the same answer as the drain for each frame, including false
        // for the unbound 0.
        EXPECT_EQ(bus->connectionLeft(c.bound), !c.delivered) << c.payload;
        if (c.delivered) {
            expected.push_back(std::string("a:") + c.payload);
        }
    }
    EXPECT_EQ(journal, expected);
    EXPECT_TRUE(log.contains("A frame of command 18 read on a connection left since is not taken"));
}

namespace {

// A hub's value push for one value address, as the server sends it.
std::string valuePush(uint32_t node, int value, uint32_t index = 0) {
    // Only the node, the index and the value vary. Two pushes share an address when node and index
    // agree, whatever their values.
    return "{\"type\":2,\"addrId\":3001,\"data\":{\"homeId\":12648430,\"nodeId\":" + std::to_string(node) +
           ",\"instance\":1,\"classId\":37,\"index\":" + std::to_string(index) +
           ",\"label\":\"Switch\",\"value\":" + std::to_string(value) + "}}";
}

// Counts the lines that contain the text, so a line that holds it twice still counts once.
size_t linesWith(const tess::test::LogCapture& log, const std::string& part) {
    size_t count = 0;
    for (const std::string& line : log.lines()) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// The text shared by the bus's reports about its full queue; the counts in the same line are
// checked separately.
constexpr const char* kBoundLine = "bus: frames came faster than the main thread took them";

} // namespace

// A sender outrunning the main thread: past the fold mark the value pushes
// of one address keep only the newest, queued where it came; below the mark
// every push is kept, as every other frame is.
TEST_F(BusTest, PastTheFoldMarkEachValueAddressKeepsOnlyItsNewestValue) {
    Listener a("a", journal);
    bus->addEventCustonListener(&a);
    auto pushValue = [this](const std::string& payload) {
        bus->pushNetworkRecData(EventCustonServerFrame::CRYPTO_AES, 1, 2, 3, FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ,
                                payload);
    };
    std::vector<std::string> expected;
    // These come while the queue is short, so all three must survive although they share one
    // address.
    for (int value = 0; value < 3; ++value) { // a light switched on, off, on
        pushValue(valuePush(4, value));
        expected.push_back("a:" + valuePush(4, value));
    }
    // Fills the queue up to the mark exactly, with kFoldFrom - 3 fillers behind the three values.
    // Every push after this loop meets the folding rule.
    while (bus->queuedCount() < Bus::kFoldFrom) {
        push("filler");
        expected.push_back("a:filler");
    }
    const std::string progress = "{\"type\":3,\"addrId\":3001,\"data\":{\"nodeId\":5}}"; // another kind
    // Runs 97 rounds, each pushing four value addresses and one progress frame. A newer value
    // removes the one waiting for its address and joins at the end of the queue, so the values
    // keep moving behind the progress frames.
    for (int value = 3; value < 100; ++value) {
        for (uint32_t node = 5; node < 8; ++node) {
            pushValue(valuePush(node, value));
        }
        pushValue(valuePush(5, value, 1)); // the same node's other value
        pushValue(progress);
    }
    // The last round puts its four values before its own progress frame, so 96 progress frames
    // stand ahead of the values and the 97th comes after them.
    for (int kept = 0; kept < 96; ++kept) {
        expected.push_back("a:" + progress);
    }
    // The newest of each address, in the order their newest came.
    for (const std::string& newest :
         {valuePush(5, 99), valuePush(6, 99), valuePush(7, 99), valuePush(5, 99, 1), progress}) {
        expected.push_back("a:" + newest);
    }
    tess::test::LogCapture log;
    tick();
    // The total, the two ends and the counts of the repeated frames together pin down the journal.
    // The total is kFoldFrom frames, 97 progress frames and the four values kept.
    EXPECT_EQ(journal.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 3),
              std::vector<std::string>(expected.begin(), expected.begin() + 3))
        << "below the mark every value is kept";
    EXPECT_EQ(std::vector<std::string>(journal.end() - 5, journal.end()),
              std::vector<std::string>(expected.end() - 5, expected.end()));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:" + progress), 97) << "other kinds are never folded";
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:filler"), static_cast<long>(Bus::kFoldFrom - 3));
    ASSERT_EQ(linesWith(log, kBoundLine), 1u);
    EXPECT_EQ(linesWith(log, "0 dropped"), 1u);
    EXPECT_EQ(linesWith(log, ", 384 Z-Wave values given way"), 1u); // 97 x 4, less the 4 kept
    // Drained, the queue takes every push again.
    journal.clear();
    // The drain brought the queue below the mark, so two values of one address are both delivered
    // again.
    pushValue(valuePush(5, 1));
    pushValue(valuePush(5, 0));
    tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:" + valuePush(5, 1), "a:" + valuePush(5, 0)}));
}

// Past its count or its bytes the queue takes no frame that cannot fold,
// and the drain says how many it dropped; a value push whose address waits
// still takes its place.
TEST_F(BusTest, PastItsBoundTheQueueDropsWhatCannotFoldAndSaysHowMany) {
    Listener a("a", journal);
    bus->addEventCustonListener(&a);
    struct Flood {
        std::string payload; // not JSON: no tree
        size_t frames;
    };
    struct Case {
        const char* name;
        std::vector<Flood> floods;
    };
    const Case cases[] = {
        {"count", {{"f", Bus::kMaxQueuedFrames + 25}}},
        // Large frames, then small ones until not even they fit.
        {"bytes", {{std::string(size_t{1} << 20, 'x'), 80}, {"f", 4000}}},
    };
    for (const Case& c : cases) {
        journal.clear();
        // Queued ahead of the flood, so that its address is already waiting once the queue is
        // full.
        bus->pushNetworkRecData(EventCustonServerFrame::CRYPTO_AES, 1, 2, 3, FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ,
                                valuePush(5, 0));
        size_t pushed = 0;
        for (const Flood& flood : c.floods) {
            for (size_t i = 0; i < flood.frames; ++i) {
                push(flood.payload);
            }
            pushed += flood.frames;
        }
        const size_t queued = bus->queuedCount();
        // Shows that the bound was really reached. The byte case stops on size, so only the upper
        // limit on the count is checked for both rows.
        EXPECT_LT(queued, pushed) << c.name;
        EXPECT_LE(queued, Bus::kMaxQueuedFrames) << c.name;
        for (int value = 1; value <= 10; ++value) { // past the bound, it folds
            bus->pushNetworkRecData(EventCustonServerFrame::CRYPTO_AES, 1, 2, 3, FRAME_CMD_ZWAVE_PUSH,
                                    FRAME_CMD_REQ, valuePush(5, value));
        }
        // Each of the ten pushes replaces the one before it, so the queue neither grows nor
        // refuses them.
        EXPECT_EQ(bus->queuedCount(), queued) << c.name;
        tess::test::LogCapture log;
        tick();
        ASSERT_EQ(journal.size(), queued) << c.name;
        // The newest value took its place at the end of the queue, although the address was first
        // queued ahead of the whole flood.
        EXPECT_EQ(journal.back(), "a:" + valuePush(5, 10)) << c.name;
        EXPECT_EQ(linesWith(log, kBoundLine), 1u) << c.name;
        // One queued frame is the value push, so queued - 1 frames of the flood got in. In the
        // count case kMaxQueuedFrames + 25 were pushed and kMaxQueuedFrames - 1 were taken, which
        // leaves 26 dropped.
        const size_t dropped = pushed - (queued - 1);
        EXPECT_EQ(linesWith(log, ": " + std::to_string(dropped) + " dropped"), 1u) << c.name;
        EXPECT_EQ(linesWith(log, ", 10 Z-Wave values given way"), 1u) << c.name;
        tess::Clock::advance(static_cast<int64_t>(Bus::kBoundLineInterval * 1e6)); // the next line is due
    }
}

// Under a flood that goes on, one line every interval of the engine clock,
// each counting what the bound did since the last.
TEST_F(BusTest, TheBoundsLineComesOnceAnIntervalCountingWhatCameBetween) {
    // Pushes everything before it ticks, so each flood meets an empty queue and drops only what
    // exceeds the bound.
    const auto flood = [this](size_t frames) {
        for (size_t i = 0; i < frames; ++i) {
            push("f");
        }
        tick();
    };
    tess::test::LogCapture log;
    // The first overflow is reported in its own drain, without waiting for an interval to pass.
    flood(Bus::kMaxQueuedFrames + 3);
    EXPECT_EQ(linesWith(log, kBoundLine), 1u);
    EXPECT_EQ(linesWith(log, ": 3 dropped"), 1u);
    // The interval is in seconds and the clock counts microseconds, so this stops one step short
    // of the next line.
    tess::Clock::advance(static_cast<int64_t>(Bus::kBoundLineInterval * 1e6) - 1);
    flood(Bus::kMaxQueuedFrames + 4);
    // Adds 5 drops to the 4 of the flood before. Neither is logged yet, but both stay counted.
    flood(Bus::kMaxQueuedFrames + 5);
    EXPECT_EQ(linesWith(log, kBoundLine), 1u) << "within the interval";
    tess::Clock::advance(1);
    // The queue is empty here, so the report must come from the timer's pass itself and not depend
    // on a frame being drained. It tells 4 + 5 = 9, without the 3 already reported.
    tick(); // nothing new dropped: what was counted is told now
    EXPECT_EQ(linesWith(log, kBoundLine), 2u);
    EXPECT_EQ(linesWith(log, ": 9 dropped"), 1u);
    tick();
    flood(10);
    EXPECT_EQ(linesWith(log, kBoundLine), 2u) << "nothing to tell";
}

TEST(EventCustonServerFrameTest, CopiesAreIndependentOfTheirSource) {
    // The five numbers all differ, so a copy that mixed up two fields would be caught.
    EventCustonServerFrame source(EventCustonServerFrame::CRYPTO_AES, 1, 2, 3, 4, 5, "payload");
    EventCustonServerFrame copy(source);
    EventCustonServerFrame assigned(EventCustonServerFrame::CRYPTO_NONE, 0, 0, 0, 0, 0, "");
    assigned = source;
    // Goes through the copy constructor's result and the assignment's alike. Each payload is
    // changed after its fields are checked, and the source's text, compared last, shows that
    // neither copy shares it.
    for (EventCustonServerFrame* f : {&copy, &assigned}) {
        EXPECT_EQ(f->m_cry, source.m_cry);
        EXPECT_EQ(f->m_seq, 1u);
        EXPECT_EQ(f->m_src, 2u);
        EXPECT_EQ(f->m_dst, 3u);
        EXPECT_EQ(f->m_cmd, 4);
        EXPECT_EQ(f->m_type, 5);
        f->setPayload("changed");
    }
    EXPECT_EQ(source.getPayload(), "payload");
}
