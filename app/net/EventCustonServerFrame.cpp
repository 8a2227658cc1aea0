/*
 * Moves received frames from the threads that push them to the handlers run by update, with one
 * list under queueMutex between the two. A push parses and prices its frame before taking the
 * lock; update swaps the whole list out under the lock and delivers without it, so a handler may
 * push or register. Frames, leaves and the notices that end asks share that list, and their order
 * in it decides whether an answer beats the notice that would end its ask. Delivery walks a
 * snapshot of the subscription table and looks each entry up again by id before calling it.
 */
#include "app/net/EventCustonServerFrame.h"

#include "app/common/QelUtils.h"
#include "app/net/PayloadBounds.h"
#include "app/net/SubscriptionTable.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

#include <algorithm>
#include <utility>
#include <vector>

EventCustonServerFrame::EventCustonServerFrame(Crypto cry, uint32_t seq, uint32_t src,
                                               uint32_t dst, uint8_t cmd, uint8_t type,
                                               std::string payload)
    : m_cry(cry), m_seq(seq), m_src(src), m_dst(dst), m_cmd(cmd), m_type(type),
      m_payload(std::move(payload)) {}

// The accessors are defined here, not in the class: a virtual defined there
// was compiled again into each of the ~50 files handling a frame.
EventCustonServerFrame::Crypto EventCustonServerFrame::getCry() const { return m_cry; }
void EventCustonServerFrame::setCry(Crypto cry) { m_cry = cry; }
uint32_t EventCustonServerFrame::getSeq() const { return m_seq; }
void EventCustonServerFrame::setSeq(uint32_t seq) { m_seq = seq; }
uint32_t EventCustonServerFrame::getSrc() const { return m_src; }
void EventCustonServerFrame::setSrc(uint32_t src) { m_src = src; }
uint32_t EventCustonServerFrame::getDst() const { return m_dst; }
void EventCustonServerFrame::setDst(uint32_t dst) { m_dst = dst; }
uint8_t EventCustonServerFrame::getCmd() const { return m_cmd; }
void EventCustonServerFrame::setCmd(uint8_t cmd) { m_cmd = cmd; }
uint8_t EventCustonServerFrame::getType() const { return m_type; }
void EventCustonServerFrame::setType(uint8_t type) { m_type = type; }
// Each call copies the whole payload; the bus itself reads m_payload directly.
std::string EventCustonServerFrame::getPayload() const { return m_payload; }
void EventCustonServerFrame::setPayload(std::string payload) { m_payload = std::move(payload); }

namespace netlink {

// Copies the payload and parses its text, so the cost grows with the frame. pushNetworkRecData
// pays it before locking; deliver pays it only for a frame that came without a prepared reply.
Reply Reply::read(const EventCustonServerFrame& frame) {
    Reply reply;
    reply.cmd = frame.m_cmd;
    reply.type = frame.m_type;
    reply.source = frame.m_src;
    reply.destination = frame.m_dst;
    reply.sequence = frame.m_seq;
    reply.crypto = frame.m_cry;
    reply.payload = frame.m_payload;
    reply.json = QelUtils::getJsonFromWire(jsonTextOf(frame.m_cmd, frame.m_type, frame.m_payload));
    // Read through a const view: the non-const lookup would add the two
    // members, as nulls, to every object that lacks them.
    const MYJson::Value& json = reply.json;
    // Only an object has members to look up by name. For an array or any other root, status and
    // message stay as a new Reply has them.
    if (json.isObject()) {
        reply.status = json["status"].asInt();
        reply.message = json["message"].asString();
    }
    return reply;
}

} // namespace netlink

namespace qel {

EventCustonListenerManager* EventCustonListenerManager::instancs = nullptr;

namespace {
// A JSON payload of 1,000 bytes is priced at 512 + 1,000 + 8,000 = 9,512 against kMaxQueuedBytes;
// the same size without a prepared reply is priced at 1,512.
constexpr size_t kFrameOverhead = 512; // the record, its reply and the queue's node
constexpr size_t kTreeFactor = 8;      // a parsed tree's size over its text, with the reply's copy
constexpr int kValuePushKind = 2;      // a Z-Wave push's "type" for a value that changed

// The value address of a Z-Wave value push, as its readers match it (hub,
// home, node, instance, class, index); empty for any other frame, and for
// a push whose address does not read as numbers.
std::string valuePushAddress(const EventCustonServerFrame& frame, const netlink::Reply* reply) {
    // The null test has to come before reply->json is touched: a push whose payload does not open
    // with a brace or bracket has no prepared reply.
    if (frame.m_cmd != FRAME_CMD_ZWAVE_PUSH || frame.m_type != FRAME_CMD_REQ || reply == nullptr) {
        return {};
    }
    const MYJson::Value& push = reply->json;
    if (!push.isObject() || !push["type"].isIntegral() || push["type"].asInt() != kValuePushKind ||
        !push["data"].isObject()) {
        return {};
    }
    const MYJson::Value& data = push["data"];
    std::string address;
    // The hub's addrId comes from the push itself, the other five parts from its data. Hub 12,
    // home 7, node 3, instance 1, class 37, index 0 give 12:7:3:1:37:0: as the key. The separator
    // keeps parts apart: 1 then 23 reads 1:23:, while 12 then 3 reads 12:3:.
    for (const MYJson::Value* part : {&push["addrId"], &data["homeId"], &data["nodeId"], &data["instance"],
                                      &data["classId"], &data["index"]}) {
        // One missing or non-numeric part empties the whole address. The push is then queued like
        // an ordinary frame and cannot replace a value of some other address.
        if (!part->isIntegral()) {
            return {};
        }
        address += std::to_string(part->asLargestInt());
        address += ':';
    }
    return address;
}

// Read and written under instanceMutex, together with instancs.
tess::Scheduler* defaultScheduler = nullptr;
std::mutex instanceMutex;
} // namespace

// The lock covers both the creation and init, so two threads calling first get the same bus with
// one timer. If no default scheduler is set yet, init schedules nothing and setDefaultScheduler
// starts the timer later.
EventCustonListenerManager* EventCustonListenerManager::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (instancs == nullptr) {
        instancs = new EventCustonListenerManager(defaultScheduler);
        instancs->init();
    }
    return instancs;
}

void EventCustonListenerManager::setDefaultScheduler(tess::Scheduler* scheduler) {
    std::lock_guard<std::mutex> lock(instanceMutex);
    defaultScheduler = scheduler;
    if (instancs != nullptr) {
        instancs->attachScheduler(scheduler);
    }
}

// Does not start the drain: init has to be called afterwards, as getInstance does.
EventCustonListenerManager::EventCustonListenerManager(tess::Scheduler* scheduler)
    : table(std::make_shared<netlink::detail::SubscriptionTable>()), scheduler(scheduler) {}

// The timer's callback holds this, so it must be gone before the bus is. The scheduler is not
// owned and has to outlive the bus, or be replaced first.
EventCustonListenerManager::~EventCustonListenerManager() {
    if (scheduler != nullptr) {
        scheduler->unschedule(kTimerKey, this);
    }
}

// The timer is filed under this and kTimerKey, the same pair that attachScheduler and the
// destructor use to remove it. Without a scheduler nothing is scheduled and the result is still
// true.
bool EventCustonListenerManager::init() {
    if (scheduler != nullptr) {
        scheduler->schedule([this](float dt) { update(dt); }, this, kDrainInterval, false,
                            kTimerKey);
    }
    return true;
}

// The old timer is removed before the new one starts, so two schedulers do not drain one bus.
// Given null, the bus is left without a timer and frames wait, up to the bound.
void EventCustonListenerManager::attachScheduler(tess::Scheduler* newScheduler) {
    if (scheduler == newScheduler) {
        return;
    }
    if (scheduler != nullptr) {
        scheduler->unschedule(kTimerKey, this);
    }
    scheduler = newScheduler;
    init();
}

void EventCustonListenerManager::pushNetworkRecData(EventCustonServerFrame::Crypto cry,
                                                    uint32_t seq, uint32_t src, uint32_t dst,
                                                    uint8_t cmd, uint8_t type,
                                                    std::string payload, uint64_t boundConnection) {
    // The session link measures what it hands on; the video connection, the
    // peer-to-peer and local links hand their frames here, so nothing is
    // parsed past the bounds whatever road it came by.
    if (!netlink::jsonTextWithinBounds(cmd, type, payload)) {
        tess::log("bus: frame %u (type %u) of %zu bytes past the bounds of a payload; not taken",
                  static_cast<unsigned>(cmd), static_cast<unsigned>(type), payload.size());
        return;
    }
    Queued queued;
    queued.boundConnection = boundConnection;
    // payload is moved from here on; later steps must read queued.frame->m_payload.
    queued.frame.emplace(cry, seq, src, dst, cmd, type, std::move(payload));
    // Only JSON text is read here (a stream record's bytes never are, even
    // when they begin like an array).
    const std::string_view text = netlink::jsonTextOf(cmd, type, queued.frame->m_payload);
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Leading blanks are skipped before the test. Text that opens otherwise, such as a bare
    // number, gets no reply here and is read in deliver if a handler needs it.
    if (first != std::string_view::npos && (text[first] == '{' || text[first] == '[')) {
        queued.reply = std::make_shared<const netlink::Reply>(netlink::Reply::read(*queued.frame));
    }
    queued.valueAddress = valuePushAddress(*queued.frame, queued.reply.get());
    // The frame, the reply's copy of the payload, and the parsed tree,
    // which takes a few times its text.
    queued.cost = kFrameOverhead + queued.frame->m_payload.size() +
                  (queued.reply != nullptr ? queued.frame->m_payload.size() * kTreeFactor : 0);
    // Locked only after the parse, so a large frame holds up neither the other producers nor the
    // drain. Frames pushed in parallel are therefore ordered by when they reach this lock.
    std::lock_guard<std::mutex> lock(queueMutex);
    queueWithinBound(std::move(queued));
}

void EventCustonListenerManager::queueWithinBound(Queued queued) {
    // The test on queuedFrames lets a single frame of any price into a queue without frames.
    // Otherwise, with 67,000,000 of the 67,108,864 bytes counted, a frame priced at 100,000 still
    // fits and one at 200,000 makes the queue full.
    const bool full =
        queuedFrames > 0 && (queuedFrames >= kMaxQueuedFrames || queuedBytes + queued.cost > kMaxQueuedBytes);
    // Folding is tried before dropping, so even a full queue can take the newest value of an
    // address already waiting. Below 256 waiting frames with room left, each value is kept and
    // delivered.
    if (!queued.valueAddress.empty() && (full || queuedFrames >= kFoldFrom)) {
        const auto waiting = waitingValues.find(queued.valueAddress);
        if (waiting != waitingValues.end()) {
            // Its value is out of date: the newest goes where the newest came.
            queuedBytes -= waiting->second->cost;
            queuedBytes += queued.cost;
            // The erase leaves the map's iterator dangling until the next line points it at the
            // new element. The iterators of other addresses stay valid because the queue is a
            // std::list. One frame goes and one comes, so queuedFrames is unchanged.
            queue.erase(waiting->second);
            waiting->second = queue.insert(queue.end(), std::move(queued));
            ++foldedValues;
            return;
        }
    }
    // A value push also ends here when no older one of its address is waiting.
    if (full) {
        ++droppedFrames;
        return;
    }
    ++queuedFrames;
    queuedBytes += queued.cost;
    // Copied before the move on the next line takes the string away.
    const std::string address = queued.valueAddress;
    const QueuedList::iterator at = queue.insert(queue.end(), std::move(queued));
    // Two pushes of one address queued below kFoldFrom both stay, and the map then names the
    // newer. A later fold replaces that one alone.
    if (!address.empty()) {
        waitingValues[address] = at;
    }
}

void EventCustonListenerManager::tellOfTheBound(uint64_t dropped, uint64_t folded) {
    const double now = tess::Clock::monotonicSeconds();
    if (dropped == 0 && folded == 0) {
        return;
    }
    // lastBoundLine starts at -1, so the first line goes out at once. After a line at 100.0
    // seconds, counts from 103.0 are held back and told at the first drain from 105.0 on.
    if (lastBoundLine >= 0 && now - lastBoundLine < kBoundLineInterval) {
        // Counted into the next line.
        std::lock_guard<std::mutex> lock(queueMutex);
        // Added rather than assigned, since producers may have counted more after update took
        // these. The caller must not hold queueMutex, which is locked here.
        droppedFrames += dropped;
        foldedValues += folded;
        return;
    }
    lastBoundLine = now;
    tess::log("bus: frames came faster than the main thread took them: %llu dropped past %zu frames or %zu MB "
              "waiting, %llu Z-Wave values given way to a newer one of the same address",
              static_cast<unsigned long long>(dropped), kMaxQueuedFrames, kMaxQueuedBytes >> 20,
              static_cast<unsigned long long>(folded));
}

// The loop only ever raises leftConnection: with 5 stored, a leave of 4 queues nothing. A failed
// exchange reloads left and the test runs again. The number is raised before the notice is queued,
// so frames bound to the connection are turned away at once, while asks wait for the notice.
void EventCustonListenerManager::leaveConnection(uint64_t connection) {
    uint64_t left = leftConnection.load();
    while (left < connection) {
        if (leftConnection.compare_exchange_weak(left, connection)) {
            Queued queued;
            queued.leftUpTo = connection;
            std::lock_guard<std::mutex> lock(queueMutex);
            // Appended directly, not through queueWithinBound, so a leave is neither counted nor
            // dropped when the queue is full.
            queue.push_back(std::move(queued));
            return;
        }
    }
}

// Raises the number in the same way; a late call with a lower one changes nothing.
void EventCustonListenerManager::enterConnection(uint64_t connection) {
    uint64_t current = currentConnection.load();
    while (current < connection && !currentConnection.compare_exchange_weak(current, connection)) {
    }
}

// Leaving does not reset currentConnection, so a request sent between a leave and the next
// enterConnection is marked with the connection already left. Its ask then ends at a drain that
// has reached that leave.
void EventCustonListenerManager::askWentOut(uint64_t askId) {
    const uint64_t connection = currentConnection.load();
    if (askId != 0 && connection != 0) {
        table->setConnection(askId, connection);
    }
}

// Zero is the mark that endAsksOfLeftConnections passes over.
void EventCustonListenerManager::askWaitsAgain(uint64_t askId) {
    if (askId != 0) {
        table->setConnection(askId, 0);
    }
}

// Leaving connection 7 counts 1 to 7 as left. An unbound frame carries 0 and is never held back.
bool EventCustonListenerManager::connectionLeft(uint64_t connection) const {
    return connection != 0 && connection <= leftConnection.load();
}

// An id of 0 is what update takes to mean every waiting ask.
void EventCustonListenerManager::pushRefusedFrame() {
    pushNotice(0, netlink::Unanswered::Refused);
}

// Zero must not get through: in the queue it would end every ask instead of one.
void EventCustonListenerManager::endUnanswered(uint64_t askId, netlink::Unanswered why) {
    if (askId != 0) {
        pushNotice(askId, why);
    }
}

void EventCustonListenerManager::pushNotice(uint64_t askId, netlink::Unanswered why) {
    Queued queued;
    queued.askId = askId;
    queued.why = why;
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.push_back(std::move(queued));
}

namespace {
const char* unansweredReason(netlink::Unanswered why) {
    switch (why) {
    case netlink::Unanswered::Dropped:
        return "its queued frame was dropped";
    case netlink::Unanswered::TimedOut:
        return "its time passed";
    case netlink::Unanswered::Refused:
        return "a frame was refused for its length";
    case netlink::Unanswered::ConnectionLeft:
        return "the link left the connection its request went out on";
    }
    return "";
}
} // namespace

void EventCustonListenerManager::endAsk(uint64_t askId, netlink::Unanswered why) {
    // Held for the call: the handler may end the bus's last registrations.
    const std::shared_ptr<netlink::detail::SubscriptionTable> current = table;
    // Looked up by id at the moment of ending, because the notice may have waited behind the very
    // answer that removed the ask.
    const netlink::detail::SubscriptionTable::Entry* entry = current->entry(askId);
    if (entry == nullptr || entry->kind != netlink::detail::SubscriptionTable::Kind::Ask) {
        return; // answered, or given up by its owner
    }
    // The handler and command are copied out first, since entry points into the table and must not
    // be used after the remove.
    const std::shared_ptr<netlink::UnansweredHandler> handler = entry->unanswered;
    const int cmd = entry->cmd;
    // Removed before the handler runs, so the ask cannot end twice and the handler may register a
    // new ask of the same command.
    current->remove(askId);
    tess::log("The ask of command %d ends without its answer: %s", cmd, unansweredReason(why));
    if (handler != nullptr && *handler) {
        (*handler)(why);
    }
}

// Works on a snapshot because handlers may change the table. An ask made by one of them is not
// ended in this pass, and one already removed is skipped by endAsk.
void EventCustonListenerManager::endEveryAsk(netlink::Unanswered why) {
    for (const netlink::detail::SubscriptionTable::Entry& entry : table->snapshot()) {
        if (entry.kind == netlink::detail::SubscriptionTable::Kind::Ask) {
            endAsk(entry.id, why);
        }
    }
}

void EventCustonListenerManager::endAsksPastTheirTime() {
    const double current = tess::Clock::monotonicSeconds();
    for (const netlink::detail::SubscriptionTable::Entry& entry : table->snapshot()) {
        if (entry.kind == netlink::detail::SubscriptionTable::Kind::Ask && entry.deadline >= 0 &&
            current >= entry.deadline) {
            endAsk(entry.id, netlink::Unanswered::TimedOut);
        }
    }
}

void EventCustonListenerManager::endAsksOfLeftConnections() {
    // No leave has been drained yet, so the snapshot can be spared.
    if (leftDrained == 0) {
        return;
    }
    for (const netlink::detail::SubscriptionTable::Entry& entry : table->snapshot()) {
        // With leftDrained at 3, asks marked 1 to 3 end, while those marked 4 or not marked stay.
        if (entry.kind == netlink::detail::SubscriptionTable::Kind::Ask && entry.connection != 0 &&
            entry.connection <= leftDrained) {
            endAsk(entry.id, netlink::Unanswered::ConnectionLeft);
        }
    }
}

size_t EventCustonListenerManager::queuedCount() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return static_cast<size_t>(
        std::count_if(queue.begin(), queue.end(), [](const Queued& queued) { return queued.frame.has_value(); }));
}

void EventCustonListenerManager::update(float /*dt*/) {
    QueuedList drained;
    uint64_t dropped = 0;
    uint64_t folded = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // The swap keeps the lock short. Whatever handlers push during the loop below lands in the
        // emptied queue and waits for the next drain.
        drained.swap(queue);
        // Must be cleared together with the swap: its iterators now point into drained, and a fold
        // through one of them would erase an element from the wrong list.
        waitingValues.clear();
        queuedFrames = 0;
        queuedBytes = 0;
        dropped = std::exchange(droppedFrames, 0);
        folded = std::exchange(foldedValues, 0);
    }
    // Called after the lock is released, as it may take queueMutex itself.
    tellOfTheBound(dropped, folded);
    for (Queued& queued : drained) {
        // Asks the live number, not leftDrained, so a bound frame is turned away even when its
        // leave still stands behind it in the list.
        if (queued.frame.has_value() && connectionLeft(queued.boundConnection)) {
            tess::log("A frame of command %d read on a connection left since is not taken",
                      static_cast<int>(queued.frame->m_cmd));
        } else if (queued.frame.has_value()) {
            deliver(&*queued.frame, queued.reply.get());
        } else if (queued.leftUpTo != 0) {
            // Two threads may raise leftConnection in order yet queue their notices the other way
            // round; the maximum keeps a late 4 from undoing a 5.
            leftDrained = std::max(leftDrained, queued.leftUpTo);
            endAsksOfLeftConnections();
        } else if (queued.askId != 0) {
            endAsk(queued.askId, queued.why);
        } else {
            // No frame, no leave and no id: the notice that pushRefusedFrame queues.
            endEveryAsk(queued.why);
        }
    }
    // An ask marked after the leave was drained: its request went out on a
    // connection already left.
    endAsksOfLeftConnections();
    // Deadlines come last, so an answer drained in this same pass still reaches an ask whose time
    // has just run out.
    endAsksPastTheirTime();
}

// Delivers at once on the caller's stack, past the queue, its bounds and the check for left
// connections.
void EventCustonListenerManager::onServerFrameEvent(EventCustonServerFrame* frame) {
    deliver(frame, nullptr);
}

void EventCustonListenerManager::deliver(EventCustonServerFrame* frame, const netlink::Reply* prepared) {
    using netlink::detail::SubscriptionTable;
    TESS_CHECK(frame != nullptr, "EventCustonListenerManager: no frame to deliver");
    // Held for the drain: a handler may end the bus's last registrations.
    const std::shared_ptr<SubscriptionTable> current = table;
    // Handlers may add or remove entries while the loop runs, so it walks a copy. The copy shares
    // each stored handler, which keeps a function alive until it returns even if it ends its own
    // registration.
    const std::vector<SubscriptionTable::Entry> snapshot = current->snapshot();
    std::unique_ptr<netlink::Reply> reply; // read when a subscriber first needs it
    // Gives the prepared reply if there is one; otherwise the first call parses the frame and
    // later subscribers get the same object.
    const auto read = [&]() -> const netlink::Reply& {
        if (prepared != nullptr) {
            return *prepared;
        }
        if (reply == nullptr) {
            reply = std::make_unique<netlink::Reply>(netlink::Reply::read(*frame));
        }
        return *reply;
    };
    bool answered = false; // one answer goes to one ask
    for (const SubscriptionTable::Entry& entry : snapshot) {
        // Re-checked against the live table: a handler may have ended it.
        if (!current->contains(entry.id)) {
            continue;
        }
        switch (entry.kind) {
        case SubscriptionTable::Kind::Listener:
            entry.listener->onServerFrameEvent(frame);
            break;
        case SubscriptionTable::Kind::Subscriber:
            if (entry.cmd == frame->m_cmd && (entry.type == SubscriptionTable::kAny || entry.type == frame->m_type)) {
                (*entry.handler)(read());
            }
            break;
        case SubscriptionTable::Kind::Ask:
            // Two asks of command 40 without a sequence get the first and second answer in the
            // order they were made. An ask for sequence 17 passes over an answer of 16, which a
            // later ask may then take.
            if (!answered && entry.cmd == frame->m_cmd && frame->m_type == FRAME_CMD_RES &&
                (entry.sequence == SubscriptionTable::kAny || entry.sequence == frame->m_seq)) {
                answered = true;
                // Taken off the live table before the call, so its handler can ask again at once;
                // entry belongs to the snapshot and stays usable.
                current->remove(entry.id);
                (*entry.handler)(read());
            }
            break;
        }
    }
}

void EventCustonListenerManager::addEventCustonListener(EventCustomDelegate* listener) {
    TESS_CHECK(listener != nullptr, "EventCustonListenerManager: a listener cannot be null");
    if (!table->hasListener(listener)) {
        table->addListener(listener);
    }
}

void EventCustonListenerManager::removeEventCustonListener(EventCustomDelegate* listener) {
    table->removeListener(listener);
}

void EventCustonListenerManager::autoRemoveNullNode() {
    table->removeListener(nullptr);
}

netlink::Subscription EventCustonListenerManager::listen(EventCustomDelegate* listener) {
    TESS_CHECK(listener != nullptr, "EventCustonListenerManager: a listener cannot be null", netlink::Subscription());
    if (table->hasListener(listener)) {
        // Dropping this empty token leaves the earlier registration in place.
        return netlink::Subscription();
    }
    netlink::detail::SubscriptionTable::Entry entry;
    entry.kind = netlink::detail::SubscriptionTable::Kind::Listener;
    entry.listener = listener;
    return table->add(std::move(entry));
}

netlink::Subscription EventCustonListenerManager::subscribe(uint8_t cmd, netlink::ReplyHandler handler) {
    TESS_CHECK(handler != nullptr, "EventCustonListenerManager: a subscription needs a handler", netlink::Subscription());
    netlink::detail::SubscriptionTable::Entry entry;
    entry.kind = netlink::detail::SubscriptionTable::Kind::Subscriber;
    entry.cmd = cmd;
    entry.handler = std::make_shared<netlink::ReplyHandler>(std::move(handler));
    return table->add(std::move(entry));
}

netlink::Subscription EventCustonListenerManager::subscribe(uint8_t cmd, uint8_t type,
                                                            netlink::ReplyHandler handler) {
    TESS_CHECK(handler != nullptr, "EventCustonListenerManager: a subscription needs a handler", netlink::Subscription());
    netlink::detail::SubscriptionTable::Entry entry;
    entry.kind = netlink::detail::SubscriptionTable::Kind::Subscriber;
    entry.cmd = cmd;
    entry.type = type;
    entry.handler = std::make_shared<netlink::ReplyHandler>(std::move(handler));
    return table->add(std::move(entry));
}

netlink::Subscription EventCustonListenerManager::expect(uint8_t cmd, netlink::ReplyHandler handler,
                                                         int64_t sequence, netlink::UnansweredHandler unanswered,
                                                         double seconds) {
    TESS_CHECK(handler != nullptr, "EventCustonListenerManager: an ask needs a handler", netlink::Subscription());
    netlink::detail::SubscriptionTable::Entry entry;
    entry.kind = netlink::detail::SubscriptionTable::Kind::Ask;
    entry.cmd = cmd;
    // The 64-bit parameter holds every 32-bit sequence, up to 4,294,967,295, beside the negative
    // values that mean any.
    entry.sequence = sequence < 0 ? netlink::detail::SubscriptionTable::kAny : sequence;
    entry.handler = std::make_shared<netlink::ReplyHandler>(std::move(handler));
    if (unanswered) {
        entry.unanswered = std::make_shared<netlink::UnansweredHandler>(std::move(unanswered));
    }
    // Fixed at registration, so time the request spends waiting to be sent counts too.
    if (seconds > 0) {
        entry.deadline = tess::Clock::monotonicSeconds() + seconds;
    }
    return table->add(std::move(entry));
}

size_t EventCustonListenerManager::listenerCount() const {
    return table->count(netlink::detail::SubscriptionTable::Kind::Listener);
}

size_t EventCustonListenerManager::subscriberCount() const {
    return table->count(netlink::detail::SubscriptionTable::Kind::Subscriber);
}

// An ask is out of this count before its handler, for an answer or for its end, is called.
size_t EventCustonListenerManager::askCount() const {
    return table->count(netlink::detail::SubscriptionTable::Kind::Ask);
}

} // namespace qel
