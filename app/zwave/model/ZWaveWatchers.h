// How the Z-Wave model tells the tiles and panels that show it: a list of
// handlers, each held by a token that ends it when the token goes, so a view
// that keeps its token as a member is never called after it is gone and
// never removes itself by hand.
//
// A handler ended while the list is telling (by itself or another) is not
// called again, even later in the same round; one added meanwhile is first
// called in the next round. A token that outlives its list ends nothing.
//
// Main thread only, as the model is.
#pragma once

#include "app/common/MYJson.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zwave {

namespace detail {
struct WatchTable;
}

// One handler on a watcher list; default-made, it holds none.
class Watch {
public:
    Watch() = default;
    ~Watch() { reset(); }
    Watch(Watch&& other) noexcept;
    Watch& operator=(Watch&& other) noexcept;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    void reset();
    [[nodiscard]] bool active() const;

private:
    friend class ValueWatchers;
    Watch(std::weak_ptr<detail::WatchTable> table, uint64_t id);

    std::weak_ptr<detail::WatchTable> m_table;
    uint64_t m_id = 0;
};

// The views told of each value push the model has stored: the push as the
// model read it ("type" 2, the hub's "addrId" and the value node "data").
class ValueWatchers {
public:
    using Handler = std::function<void(const MYJson::Value& push)>;

    ValueWatchers();
    // Null is refused (the token holds none).
    [[nodiscard]] Watch watch(Handler handler);
    // Every handler, in the order they were added.
    void tell(const MYJson::Value& push) const;
    [[nodiscard]] size_t size() const;

private:
    std::shared_ptr<detail::WatchTable> m_table;
};

} // namespace zwave
