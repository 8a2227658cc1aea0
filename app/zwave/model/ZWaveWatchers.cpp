#include "app/zwave/model/ZWaveWatchers.h"

#include <algorithm>
#include <utility>

namespace zwave {

Watch ValueWatchers::watch(Handler handler) {
    Watch token;
    if (handler) {
        token.m_handler = std::make_shared<Handler>(std::move(handler));
        m_handlers.push_back(token.m_handler);
    }
    return token;
}

void ValueWatchers::tell(const MYJson::Value& push) {
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                    [](const std::weak_ptr<Handler>& held) { return held.expired(); }),
                     m_handlers.end());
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
