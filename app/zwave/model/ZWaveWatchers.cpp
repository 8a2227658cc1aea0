#include "app/zwave/model/ZWaveWatchers.h"

#include <algorithm>
#include <utility>

namespace zwave {

Watch ValueWatchers::watch(Handler handler) {
    Watch token;
    if (handler) {
        token.m_handler = std::make_shared<Handler>(std::move(handler));
        // Checked once the list has doubled since: a list of n live handlers
        // keeps at most about n ended ones, at a constant cost per watch.
        if (m_handlers.size() >= std::max(kFewestKeptUnchecked, 2 * m_heldAtLastCheck)) {
            forgetEnded();
        }
        m_handlers.push_back(token.m_handler);
    }
    return token;
}

void ValueWatchers::forgetEnded() {
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                    [](const std::weak_ptr<Handler>& held) { return held.expired(); }),
                     m_handlers.end());
    m_heldAtLastCheck = m_handlers.size();
}

void ValueWatchers::tell(const MYJson::Value& push) {
    forgetEnded();
    const std::vector<std::weak_ptr<Handler>> round = m_handlers;
    for (const std::weak_ptr<Handler>& held : round) {
        // Locked for the call: a handler may end its own watch.
        if (const std::shared_ptr<Handler> handler = held.lock()) {
            (*handler)(push);
        }
    }
}

size_t ValueWatchers::size() const {
    return static_cast<size_t>(std::count_if(m_handlers.begin(), m_handlers.end(),
                                             [](const std::weak_ptr<Handler>& held) { return !held.expired(); }));
}

} // namespace zwave
