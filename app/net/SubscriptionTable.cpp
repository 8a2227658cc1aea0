// The tokens' side of the bus's registrations.
#include "app/net/SubscriptionTable.h"

#include <algorithm>

namespace netlink {

Subscription::Subscription(std::weak_ptr<detail::SubscriptionTable> table, uint64_t id)
    : m_table(std::move(table)), m_id(id) {}

Subscription::Subscription(Subscription&& other) noexcept
    : m_table(std::move(other.m_table)), m_id(other.m_id) {
    // The source must end up inactive, or its destructor could remove the registration that now
    // belongs to this token.
    other.m_table.reset();
    other.m_id = 0;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Ends the registration held so far; overwriting it would leave it in the table with no
        // token to remove it.
        reset();
        m_table = std::move(other.m_table);
        m_id = other.m_id;
        other.m_table.reset();
        other.m_id = 0;
    }
    return *this;
}

void Subscription::reset() {
    // The token holds the table weakly, so it may outlive it; then there is nothing to remove. A
    // second reset does nothing.
    if (const std::shared_ptr<detail::SubscriptionTable> table = m_table.lock()) {
        table->remove(m_id);
    }
    m_table.reset();
    m_id = 0;
}

bool Subscription::active() const {
    const std::shared_ptr<detail::SubscriptionTable> table = m_table.lock();
    return table != nullptr && table->contains(m_id);
}

void Subscriptions::prune() {
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(), [](const Subscription& held) { return !held.active(); }),
                 m_held.end());
}

} // namespace netlink
