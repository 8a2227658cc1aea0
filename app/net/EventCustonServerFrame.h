// The server-frame event bus: frames received on network threads reach
// their listeners and subscribers on the main thread.
//
// Producers (the primary link, the video connection, the peer-to-peer and
// LAN transports) call pushNetworkRecData from any thread; it reads a
// payload's JSON text (netlink::jsonTextOf: a stream record has none, so
// its bytes are never parsed) into its reply there (so the parse of a
// large frame does not hold the window) and appends to a queue under a
// mutex. A 0.1-second timer of the scheduler the bus was
// given drains the queue on the main thread and hands each frame, oldest
// first, to what is registered, in registration order:
//   - whole-bus listeners (addEventCustonListener) hear every frame;
//   - subscribers (subscribe) hear the frames of one command (and type),
//     each frame parsed once into one netlink::Reply for all of them;
//   - an ask (expect, behind Session::ask) takes the next answer (type 1)
//     of its command, first in first out among the asks of that command
//     (or the answer echoing its sequence number), once: one answer goes
//     to one ask, while the subscribers of the command hear it too.
// An ask may also end without its answer, and then its unanswered handler
// is called once instead: when its time-out passes (checked at each drain,
// on the engine clock), when the session manager drops the queued frame it
// was sent as (endUnanswered), or when a frame is refused for its length
// (pushRefusedFrame: its command cannot be read, so every ask waiting
// ends). These notices go through the queue, in order with the frames.
// A frame that holds only for the connection it was read on (the server
// link's sign-in answers) carries that connection's number: once the link
// has left that connection (leaveConnection), such a frame still queued is
// not delivered, as the sign-in it reports went with the connection.
// The link numbers its connections (enterConnection) and says when it
// leaves one; an ask whose request went out on a connection (askWentOut)
// ends unanswered (ConnectionLeft) once that connection is left: its
// answer would come on the connection the link has left. The leave goes
// through the queue too, so an answer read on that connection before it is
// still handed to its ask, and a sign-in read on the next one comes after.
// Registering, removing and delivery all run on the main thread; the
// registrations have no lock.
//
// A registration ended during a delivery (by itself or another) is not
// called again, even later in the same drain, so its owner may be
// destroyed right after; one made during a delivery is first called with
// the next frame. The frame pointer and the reply are valid only during
// the call.
//
// What waits for the main thread is bounded, since a sender (anyone on
// the TCP path) may outrun it: once kFoldFrom frames wait, a Z-Wave value
// push (command 144, push kind 2) takes the place of the one still
// waiting for the same value address (hub, home, node, instance, class,
// index), so the newest value of each address is kept, queued where the
// newest came; past kMaxQueuedFrames frames or kMaxQueuedBytes (an
// estimate of what a frame holds with its reply) a frame that cannot take
// such a place is dropped. A queue holding nothing takes any frame. The
// drain says how many were dropped and folded in one line, at most one
// every kBoundLineInterval seconds of the engine clock.
//
// The process-wide bus takes its scheduler from setDefaultScheduler (the
// Director registers its own at start-up); until one is given, frames wait
// in the queue. Tests build their own bus over their own scheduler.
#pragma once

#include "app/net/FrameCommands.h"
#include "app/net/Reply.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tess {
class Scheduler;
}
namespace netlink::detail {
class SubscriptionTable;
}

// One received frame, copied by value.
class EventCustonServerFrame {
public:
    enum Crypto : int {
        CRYPTO_RSA = kCryptoRSA,
        CRYPTO_AES = kCryptoAES,
        CRYPTO_NONE = kCryptoNone,
    };

    EventCustonServerFrame(Crypto cry, uint32_t seq, uint32_t src, uint32_t dst, uint8_t cmd,
                           uint8_t type, std::string payload);
    EventCustonServerFrame(const EventCustonServerFrame&) = default;
    EventCustonServerFrame(EventCustonServerFrame&&) = default;
    EventCustonServerFrame& operator=(const EventCustonServerFrame&) = default;
    EventCustonServerFrame& operator=(EventCustonServerFrame&&) = default;
    virtual ~EventCustonServerFrame() = default;

    virtual Crypto getCry() const;
    virtual void setCry(Crypto cry);
    virtual uint32_t getSeq() const;
    virtual void setSeq(uint32_t seq);
    virtual uint32_t getSrc() const;
    virtual void setSrc(uint32_t src);
    virtual uint32_t getDst() const;
    virtual void setDst(uint32_t dst);
    virtual uint8_t getCmd() const;
    virtual void setCmd(uint8_t cmd);
    virtual uint8_t getType() const;
    virtual void setType(uint8_t type);
    virtual std::string getPayload() const;
    virtual void setPayload(std::string payload);

    Crypto m_cry;
    uint32_t m_seq;
    uint32_t m_src;
    uint32_t m_dst;
    uint8_t m_cmd;
    uint8_t m_type;
    std::string m_payload;
};

namespace qel {

class EventCustomDelegate {
public:
    virtual void onServerFrameEvent(EventCustonServerFrame* frame) = 0;

protected:
    // Listeners are never destroyed through this interface.
    ~EventCustomDelegate() = default;
};

class EventCustonListenerManager {
public:
    static constexpr float kDrainInterval = 0.1f; // seconds
    static constexpr const char* kTimerKey = "EventCustonListenerManager::updateData";
    static constexpr size_t kFoldFrom = 256;
    static constexpr size_t kMaxQueuedFrames = 8192;
    static constexpr size_t kMaxQueuedBytes = size_t{64} << 20;
    static constexpr double kBoundLineInterval = 5.0; // seconds

    // The process-wide bus, made on the first call.
    static EventCustonListenerManager* getInstance();
    // The scheduler the process-wide bus drains on; a bus made before it
    // starts draining when it is given. Main thread.
    static void setDefaultScheduler(tess::Scheduler* scheduler);

    // A bus of its own, draining on the given scheduler (tests); null
    // leaves it undrained until update is called by hand.
    explicit EventCustonListenerManager(tess::Scheduler* scheduler);
    // Removes its timer.
    ~EventCustonListenerManager();
    EventCustonListenerManager(const EventCustonListenerManager&) = delete;
    EventCustonListenerManager& operator=(const EventCustonListenerManager&) = delete;

    // Schedules the drain on the bus's scheduler; true.
    bool init();

    // Any thread. A frame bound to a connection (a number above 0) is
    // dropped at the drain once that connection is left.
    void pushNetworkRecData(EventCustonServerFrame::Crypto cry, uint32_t seq, uint32_t src,
                            uint32_t dst, uint8_t cmd, uint8_t type, std::string payload,
                            uint64_t boundConnection = 0);
    // Any thread: the link's connections up to that number are left; the
    // numbers only grow. The asks whose requests went out on them end at
    // the drain that reaches the leave in the queue.
    void leaveConnection(uint64_t connection);
    [[nodiscard]] bool connectionLeft(uint64_t connection) const;
    // Any thread: the link is on the connection of that number now.
    void enterConnection(uint64_t connection);
    // A frame refused for its length: at the drain every ask then waiting
    // ends unanswered (Refused).
    void pushRefusedFrame();
    // The ask of that id (Subscription::id) ends unanswered for that reason
    // at the next drain, unless its answer or its owner comes first.
    void endUnanswered(uint64_t askId, netlink::Unanswered why);

    // Main thread from here on.
    void update(float dt);
    void onServerFrameEvent(EventCustonServerFrame* frame);
    // Null is refused; a listener already registered keeps its place.
    void addEventCustonListener(EventCustomDelegate* listener);
    void removeEventCustonListener(EventCustomDelegate* listener);
    void autoRemoveNullNode();

    // A whole-bus listener held by a token: registered as by
    // addEventCustonListener (one already registered keeps its place, and
    // the token then holds nothing), removed when the token goes.
    [[nodiscard]] netlink::Subscription listen(EventCustomDelegate* listener);
    // The frames of one command (every type, or one), read once, until the
    // token goes.
    [[nodiscard]] netlink::Subscription subscribe(uint8_t cmd, netlink::ReplyHandler handler);
    [[nodiscard]] netlink::Subscription subscribe(uint8_t cmd, uint8_t type, netlink::ReplyHandler handler);
    // The next answer (type 1) of the command not taken by an earlier ask, or
    // with a sequence (>= 0) the answer that echoes it; the handler is called
    // once and the token is then inactive. Ending the token gives the wait up.
    // With an unanswered handler it hears the ask's end without an answer;
    // with seconds above 0 the ask gives up (TimedOut) that long from now.
    [[nodiscard]] netlink::Subscription expect(uint8_t cmd, netlink::ReplyHandler handler, int64_t sequence = -1,
                                               netlink::UnansweredHandler unanswered = nullptr,
                                               double seconds = 0);
    // The request of the ask of that id (0: none) went out now, on the
    // connection the link is on (none known: nothing changes); the ask ends
    // once the link leaves it, unless its answer comes first. A later call
    // moves it to the connection of that time.
    void askWentOut(uint64_t askId);
    // Its request waits to go out again: no leave ends it until it has.
    void askWaitsAgain(uint64_t askId);
    // The ask whose frame is being handed to a send road now (0: none):
    // Session::ask marks it around the send, so the session manager can
    // tell which ask a queued frame belongs to.
    void setAskBeingSent(uint64_t askId) { askBeingSent = askId; }
    [[nodiscard]] uint64_t getAskBeingSent() const { return askBeingSent; }

    [[nodiscard]] size_t listenerCount() const;
    [[nodiscard]] size_t subscriberCount() const;
    [[nodiscard]] size_t askCount() const;
    // The received frames waiting for the next drain (not the notices that
    // end asks or tell of a leave).
    [[nodiscard]] size_t queuedCount();

    static EventCustonListenerManager* instancs;

private:
    // A received frame, or a notice that ends asks unanswered.
    struct Queued {
        std::optional<EventCustonServerFrame> frame;
        // The frame read into a reply on the pushing thread, so a large
        // payload is parsed off the main thread (null: read when needed).
        std::shared_ptr<const netlink::Reply> reply;
        uint64_t boundConnection = 0; // 0: holds whatever the link does after
        uint64_t askId = 0; // a notice for one ask; 0 with Refused: every ask
        netlink::Unanswered why = netlink::Unanswered::Dropped;
        uint64_t leftUpTo = 0; // a leave: the connections up to it are left
        std::string valueAddress; // a value push's address; empty for any other
        size_t cost = 0;          // what it holds, as counted against kMaxQueuedBytes
    };
    using QueuedList = std::list<Queued>;

    void attachScheduler(tess::Scheduler* scheduler);
    // Appends a received frame within the bound, folds it or drops it;
    // under queueMutex.
    void queueWithinBound(Queued queued);
    // The line of what the bound dropped and folded, when one is due.
    void tellOfTheBound(uint64_t dropped, uint64_t folded);
    void deliver(EventCustonServerFrame* frame, const netlink::Reply* prepared);
    void pushNotice(uint64_t askId, netlink::Unanswered why);
    void endAsk(uint64_t askId, netlink::Unanswered why);
    void endEveryAsk(netlink::Unanswered why);
    void endAsksPastTheirTime();
    // Ends the asks whose requests went out on a connection up to
    // leftDrained.
    void endAsksOfLeftConnections();

    std::shared_ptr<netlink::detail::SubscriptionTable> table;
    QueuedList queue; // guarded by queueMutex, as the five below
    // The newest value push of each address waiting in the queue.
    std::unordered_map<std::string, QueuedList::iterator> waitingValues;
    size_t queuedFrames = 0;
    size_t queuedBytes = 0;
    uint64_t droppedFrames = 0; // since the last line
    uint64_t foldedValues = 0;  // since the last line
    double lastBoundLine = -1; // engine seconds of the last line (main thread)
    uint64_t askBeingSent = 0; // main thread
    std::mutex queueMutex;
    std::atomic<uint64_t> leftConnection{0};
    std::atomic<uint64_t> currentConnection{0};
    // The last leave the drain has reached (main thread): what ends asks,
    // so an answer queued before the leave still reaches its ask.
    uint64_t leftDrained = 0;
    tess::Scheduler* scheduler = nullptr; // not owned
};

} // namespace qel
