// The bus's registrations, in the order they were made: whole-bus listeners,
// subscriptions by command and the asks waiting for their answers share one
// list, so a frame reaches them in registration order. Internal to the bus
// and the tokens (Reply.h); main thread only.
#pragma once

#include "app/net/Reply.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace qel {
class EventCustomDelegate;
}

namespace netlink::detail {

class SubscriptionTable : public std::enable_shared_from_this<SubscriptionTable> {
public:
    enum class Kind { Listener, Subscriber, Ask };
    static constexpr int kAny = -1;

    struct Entry {
        uint64_t id = 0;
        Kind kind = Kind::Subscriber;
        qel::EventCustomDelegate* listener = nullptr; // Listener
        int cmd = kAny;                               // Subscriber, Ask
        int type = kAny;                              // Subscriber
        int64_t sequence = kAny;                      // Ask: the sequence its answer echoes
        // Shared with the delivery's snapshot, so a handler that ends its own
        // registration (or its owner) is not destroyed while it runs.
        std::shared_ptr<ReplyHandler> handler;
        // Ask: called when it ends without its answer (may be null), and the
        // engine clock's monotonic second it gives up at (below 0: never).
        std::shared_ptr<UnansweredHandler> unanswered;
        double deadline = -1;
        // Ask: the number of the link's connection its request went out
        // on (0: not known, or waiting to go out); ended when it is left.
        uint64_t connection = 0;
    };

    // Registers the entry (its id is given here) and answers its token.
    Subscription add(Entry entry) {
        entry.id = m_nextId++;
        const uint64_t id = entry.id;
        m_entries.push_back(std::move(entry));
        return Subscription(weak_from_this(), id);
    }
    void addListener(qel::EventCustomDelegate* listener) {
        Entry entry;
        entry.id = m_nextId++;
        entry.kind = Kind::Listener;
        entry.listener = listener;
        m_entries.push_back(std::move(entry));
    }
    void remove(uint64_t id) {
        const auto found = find(id);
        if (found != m_entries.end()) {
            m_entries.erase(found);
        }
    }
    [[nodiscard]] bool contains(uint64_t id) const { return find(id) != m_entries.end(); }
    void removeListener(const qel::EventCustomDelegate* listener) {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [&](const Entry& entry) {
                                           return entry.kind == Kind::Listener && entry.listener == listener;
                                       }),
                        m_entries.end());
    }
    [[nodiscard]] bool hasListener(const qel::EventCustomDelegate* listener) const {
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
            return entry.kind == Kind::Listener && entry.listener == listener;
        });
    }
    [[nodiscard]] size_t count(Kind kind) const {
        return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                                 [&](const Entry& entry) { return entry.kind == kind; }));
    }
    [[nodiscard]] std::vector<Entry> snapshot() const { return m_entries; }
    // The entry of that id, or null.
    [[nodiscard]] const Entry* entry(uint64_t id) const {
        const auto found = find(id);
        return found != m_entries.end() ? &*found : nullptr;
    }
    // Sets the connection of the ask of that id; false when there is none.
    bool setConnection(uint64_t id, uint64_t connection) {
        const auto found = find(id);
        if (found == m_entries.end() || found->kind != Kind::Ask) {
            return false;
        }
        m_entries[static_cast<size_t>(found - m_entries.cbegin())].connection = connection;
        return true;
    }

private:
    // The entries stay in id order (ids only grow and entries are only
    // appended), so a lookup is a binary search.
    std::vector<Entry>::const_iterator find(uint64_t id) const {
        const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                            [](const Entry& entry, uint64_t key) { return entry.id < key; });
        return found != m_entries.end() && found->id == id ? found : m_entries.end();
    }

    std::vector<Entry> m_entries;
    uint64_t m_nextId = 1;
};

} // namespace netlink::detail
