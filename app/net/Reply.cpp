#include "app/net/Reply.h"

#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/SubscriptionTable.h"

#include <algorithm>

namespace netlink {

Reply Reply::read(const EventCustonServerFrame& frame) {
    Reply reply;
    reply.cmd = frame.m_cmd;
    reply.type = frame.m_type;
    reply.source = frame.m_src;
    reply.destination = frame.m_dst;
    reply.sequence = frame.m_seq;
    reply.crypto = frame.m_cry;
    reply.payload = frame.m_payload;
    reply.json = QelUtils::getJsonFromString(frame.m_payload);
    if (reply.json.isObject()) {
        reply.status = reply.json["status"].asInt();
        reply.message = reply.json["message"].asString();
    }
    return reply;
}

Subscription::Subscription(std::weak_ptr<detail::SubscriptionTable> table, uint64_t id)
    : m_table(std::move(table)), m_id(id) {}

Subscription::Subscription(Subscription&& other) noexcept
    : m_table(std::move(other.m_table)), m_id(other.m_id) {
    other.m_table.reset();
    other.m_id = 0;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        m_table = std::move(other.m_table);
        m_id = other.m_id;
        other.m_table.reset();
        other.m_id = 0;
    }
    return *this;
}

void Subscription::reset() {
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
