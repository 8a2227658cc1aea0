// What the way back up hands to the areas: one received frame read once,
// and the token of a subscription to the frames of one command.
//
// The server-frame bus (EventCustonServerFrame.h) parses each frame's
// payload once into a Reply and gives that one record to every subscriber
// of its command and to the one ask (Session::ask) it answers. A
// Subscription is that registration: it ends when the token goes (or is
// reset), so an owner that keeps its tokens as members never removes
// itself by hand and is never called after it is gone.
//
// Main thread only, as the bus's registrations are.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/FrameCommands.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EventCustonServerFrame;

namespace netlink {

// One frame from the server: its header, its payload as received and that
// payload's JSON text (netlink::jsonTextOf: a storage reply's L bytes)
// parsed with comments refused (null when it is not JSON), with the two
// members most replies carry.
struct Reply {
    uint8_t cmd = 0;
    uint8_t type = 0;
    uint32_t source = 0;
    uint32_t destination = 0;
    uint32_t sequence = 0;
    int crypto = 0;
    std::string payload;
    MYJson::Value json;
    // "status" (0 when missing) and "message" ("" when missing).
    int status = 0;
    std::string message;

    // The server's acceptance: "status" 1.
    [[nodiscard]] bool ok() const { return status == 1; }
    // An answer to a request (type 1), not a push or a request.
    [[nodiscard]] bool isAnswer() const { return type == FRAME_CMD_RES; }

    // Defined with the bus, which alone reads frames.
    [[nodiscard]] static Reply read(const EventCustonServerFrame& frame);
};

using ReplyHandler = std::function<void(const Reply&)>;

// Why an ask ended without its answer: the session manager dropped its
// queued frame (its expiry, or the queue cleared by a change of server),
// its time-out passed, a frame was refused for its length (its command
// cannot be read, so every ask waiting then ends), or the link left the
// connection its request went out on (an answer sent there reaches no one,
// though the server may have carried the request out).
enum class Unanswered { Dropped, TimedOut, Refused, ConnectionLeft };
using UnansweredHandler = std::function<void(Unanswered)>;

namespace detail {
class SubscriptionTable;
}

// A registration on a bus; default-made, it holds none. Moving it moves the
// registration; destroying or resetting it ends it (the handler is not called
// again, even later in a drain that is running). A token that outlives its
// bus ends nothing.
class Subscription {
public:
    Subscription() = default;
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void reset();
    // Whether it is still registered: an ask's token stops being so once its
    // answer has been handed over.
    [[nodiscard]] bool active() const;
    // The registration's number on its bus (0: none).
    [[nodiscard]] uint64_t id() const { return m_id; }

private:
    friend class detail::SubscriptionTable;
    Subscription(std::weak_ptr<detail::SubscriptionTable> table, uint64_t id);

    std::weak_ptr<detail::SubscriptionTable> m_table;
    uint64_t m_id = 0;
};

// The tokens of one owner, all ended together (when it goes, or by clear).
class Subscriptions {
public:
    void add(Subscription subscription) { m_held.push_back(std::move(subscription)); }
    // Ends every one.
    void clear() { m_held.clear(); }
    // Drops the tokens of answered asks.
    void prune();
    [[nodiscard]] size_t size() const { return m_held.size(); }

private:
    std::vector<Subscription> m_held;
};

} // namespace netlink
