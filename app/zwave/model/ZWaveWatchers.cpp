#include "app/zwave/model/ZWaveWatchers.h"

#include <algorithm>
#include <utility>

namespace zwave {

namespace detail {

struct WatchTable {
    struct Entry {
        uint64_t id = 0;
        // Shared with a round's snapshot, so a handler that ends its own
        // watch (or its view) is not destroyed while it runs.
        std::shared_ptr<ValueWatchers::Handler> handler;
    };
    std::vector<Entry> entries; // in id order: ids only grow, entries are only appended
    uint64_t nextId = 1;

    std::vector<Entry>::const_iterator find(uint64_t id) const {
        const auto found = std::lower_bound(entries.begin(), entries.end(), id,
                                            [](const Entry& entry, uint64_t key) { return entry.id < key; });
        return found != entries.end() && found->id == id ? found : entries.end();
    }
    bool contains(uint64_t id) const { return find(id) != entries.end(); }
    void remove(uint64_t id) {
        const auto found = find(id);
        if (found != entries.end()) {
            entries.erase(found);
        }
    }
};

} // namespace detail

Watch::Watch(std::weak_ptr<detail::WatchTable> table, uint64_t id) : m_table(std::move(table)), m_id(id) {}

Watch::Watch(Watch&& other) noexcept : m_table(std::move(other.m_table)), m_id(other.m_id) {
    other.m_table.reset();
    other.m_id = 0;
}

Watch& Watch::operator=(Watch&& other) noexcept {
    if (this != &other) {
        reset();
        m_table = std::move(other.m_table);
        m_id = other.m_id;
        other.m_table.reset();
        other.m_id = 0;
    }
    return *this;
}

void Watch::reset() {
    if (const std::shared_ptr<detail::WatchTable> table = m_table.lock()) {
        table->remove(m_id);
    }
    m_table.reset();
    m_id = 0;
}

bool Watch::active() const {
    const std::shared_ptr<detail::WatchTable> table = m_table.lock();
    return table != nullptr && table->contains(m_id);
}

ValueWatchers::ValueWatchers() : m_table(std::make_shared<detail::WatchTable>()) {}

Watch ValueWatchers::watch(Handler handler) {
    if (!handler) {
        return Watch();
    }
    const uint64_t id = m_table->nextId++;
    m_table->entries.push_back(detail::WatchTable::Entry{id, std::make_shared<Handler>(std::move(handler))});
    return Watch(m_table, id);
}

void ValueWatchers::tell(const MYJson::Value& push) const {
    // Held for the round: a handler may end the list's owner's last watch.
    const std::shared_ptr<detail::WatchTable> table = m_table;
    const std::vector<detail::WatchTable::Entry> snapshot = table->entries;
    for (const detail::WatchTable::Entry& entry : snapshot) {
        if (table->contains(entry.id)) {
            (*entry.handler)(push);
        }
    }
}

size_t ValueWatchers::size() const {
    return m_table->entries.size();
}

} // namespace zwave
